// Classes that units the user has declare (the RTL's, the user's own): a unit names them as those
// units do, uses those units, and never declares them itself; the input's own classes stay its own.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "support/ClassSpecs.h"
#include "support/TempDir.h"
#include "support/TestClass.h"
#include "support/UnitgenText.h"
#include "unitgen/UnitPlan.h"

namespace brastok {
namespace {

using testing::Build;
using testing::Field;
using testing::Method;
using testing::TestClasses;

// A few classes as Delphi 11's RTL declares them.
std::shared_ptr<const KnownDeclarations> SomeRtl() {
  auto known = std::make_shared<KnownDeclarations>();
  known->Add({"java/lang/Object", "JObject", "Androidapi.JNI.JavaTypes"});
  known->Add({"java/lang/String", "JString", "Androidapi.JNI.JavaTypes"});
  known->Add({"java/lang/Class", "Jlang_Class", "Androidapi.JNI.JavaTypes"});
  known->Add({"java/lang/reflect/Type", "Jreflect_Type", "Androidapi.JNI.JavaTypes"});
  known->Add({"java/util/Optional", "JOptional", "Androidapi.JNI.JavaTypes"});
  known->Add({"android/os/Bundle", "JBundle", "Androidapi.JNI.Os"});
  known->Add({"android/app/Activity", "JActivity", "Androidapi.JNI.App"});
  known->Add({"android/content/Context", "JContext", "Androidapi.JNI.GraphicsContentViewText"});
  known->Add({"android/view/View$OnClickListener", "JView_OnClickListener", "Androidapi.JNI.GraphicsContentViewText"});
  known->Add({"p/Widget", "Jp_Widget", "Androidapi.JNI.earlier"});  // an earlier conversion of the input
  return known;
}

struct Unit {
  UnitPlan plan;
  std::vector<std::string> lines;
};

// The merged unit of `specs`, converted with the default options but for `configure`.
Unit MergedUnitOf(const std::vector<testing::ClassSpec>& specs, const std::string& settings = "",
                  void (*configure)(ConversionOptions&) = nullptr) {
  testing::TempDir dir("brastok-known");
  TestClasses list;
  for (const testing::ClassSpec& spec : specs) list.AddBytes(Build(spec));
  list.ForEach([&](testing::TestClass& c) {
    c.options.IsDeclareExternalTypes = true;
    c.options.IsUsesSuperClass = true;
    c.options.RenameDuplicateClassNameTo_NNN = true;
    if (configure != nullptr) configure(c.options);
    c.known = SomeRtl();
    if (!settings.empty()) c.settingsFile = dir.WriteFile("settings.ini", settings);
  });
  Unit unit{testing::PlanTestUnit(list.List(), "Androidapi.JNI.app"), {}};
  unit.lines = testing::MaskedLines(testing::MergedUnitText(list.List(), "Androidapi.JNI.app"));
  return unit;
}

bool HasLine(const std::vector<std::string>& lines, const std::string& line) {
  return std::find(lines.begin(), lines.end(), line) != lines.end();
}

std::vector<std::string> ExternalNames(const UnitPlan& plan) {
  std::vector<std::string> names;
  for (const ExternalClass& e : plan.externals) names.push_back(e.javaName + " J" + e.baseName);
  return names;
}

TEST(KnownDeclarations, KnownClassesTakeTheirUnitsNamesAndUnitsAndAreNotDeclared) {
  const Unit unit = MergedUnitOf({{"p/Widget",
                                   {Method("(Ljava/lang/Class;)Ljava/lang/reflect/Type;"),
                                    Method("(Landroid/os/Bundle;Landroid/view/View$OnClickListener;)V"),
                                    Method("()Ljava/lang/Character;"), Field("Ljava/util/Map$Entry;")}}});
  EXPECT_TRUE(HasLine(unit.lines, "    function m0(P1: Jlang_Class): Jreflect_Type; cdecl;"));
  EXPECT_TRUE(HasLine(unit.lines, "    procedure m1(P1: JBundle; P2: JView_OnClickListener); cdecl;"));
  EXPECT_EQ(unit.plan.usedUnits, (std::vector<std::string>{"Androidapi.JNIBridge", "Androidapi.JNI.JavaTypes",
                                                           "Androidapi.JNI.Os",
                                                           "Androidapi.JNI.GraphicsContentViewText"}));
  // java.lang.Character and java.util.Map$Entry are no RTL classes: the unit declares them, in the
  // order it first names them (fields before methods).
  EXPECT_EQ(ExternalNames(unit.plan),
            (std::vector<std::string>{"java/util/Map$Entry JMap_Entry", "java/lang/Character JCharacter"}));
  // The input's own class is its own, though an earlier conversion declared it too.
  ASSERT_EQ(unit.plan.classes.size(), 1u);
  EXPECT_EQ(unit.plan.classes[0].baseName, "Widget");
}

TEST(KnownDeclarations, WithoutExternalTypesAnUnknownClassNamesItsOwnUnit) {
  const Unit unit = MergedUnitOf({{"p/Widget", {Method("()Ljava/lang/Character;"), Method("()Ljava/lang/Class;")}}}, "",
                                 [](ConversionOptions& o) { o.IsDeclareExternalTypes = false; });
  EXPECT_TRUE(unit.plan.externals.empty());
  EXPECT_EQ(unit.plan.usedUnits, (std::vector<std::string>{"Androidapi.JNIBridge", "Androidapi.JNI.JavaTypes",
                                                           "Androidapi.JNI.java.lang.Character"}));
}

TEST(KnownDeclarations, UsesEntryForTheWholeClassWinsThenTheKnownUnitThenAPackageEntry) {
  struct Case {
    const char* why;
    std::string settings;
    std::string unit;  // the unit used for android.os.Bundle
  };
  const std::vector<Case> cases = {
      {"a package entry gives way to the known unit", "[UsesChangeList]\nandroid.=Androidapi.JNI.Everything\n",
       "Androidapi.JNI.Os"},
      {"an entry for the class itself wins", "[UsesChangeList]\nandroid.os.Bundle=My.Bundles\nandroid.=Androidapi.JNI.X\n",
       "My.Bundles"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    const Unit unit = MergedUnitOf({{"p/Widget", {Method("(Landroid/os/Bundle;)V")}}}, c.settings);
    EXPECT_EQ(unit.plan.usedUnits,
              (std::vector<std::string>{"Androidapi.JNIBridge", "Androidapi.JNI.JavaTypes", c.unit}));
    EXPECT_TRUE(unit.plan.externals.empty());
  }
  // An unknown class of a mapped package follows the package entry.
  const Unit mapped =
      MergedUnitOf({{"p/Widget", {Method("(Landroid/os/Parcel;)V")}}}, "[UsesChangeList]\nandroid.os.=Androidapi.JNI.Os\n");
  EXPECT_EQ(mapped.plan.usedUnits,
            (std::vector<std::string>{"Androidapi.JNIBridge", "Androidapi.JNI.JavaTypes", "Androidapi.JNI.Os"}));
  EXPECT_TRUE(mapped.plan.externals.empty());
}

TEST(KnownDeclarations, SuperClassComesFromItsKnownUnit) {
  const Unit unit = MergedUnitOf({{"p/Main", {}, "android/app/Activity"}});
  EXPECT_TRUE(HasLine(unit.lines, "  JMainClass = interface(JActivityClass) // or JObjectClass"));
  EXPECT_TRUE(HasLine(unit.lines, "  JMain = interface(JActivity) // or JObject"));
  EXPECT_EQ(unit.plan.usedUnits,
            (std::vector<std::string>{"Androidapi.JNIBridge", "Androidapi.JNI.JavaTypes", "Androidapi.JNI.App"}));
}

TEST(KnownDeclarations, OwnClassNamedLikeAKnownOneItRefersToIsNumbered) {
  const Unit unit = MergedUnitOf({{"p/Context", {Method("(Landroid/content/Context;)V")}}, {"p/Other", {}}});
  ASSERT_EQ(unit.plan.classes.size(), 2u);
  EXPECT_EQ(unit.plan.classes[0].baseName, "Context_000");
  EXPECT_TRUE(HasLine(unit.lines, "    procedure m0(P1: JContext); cdecl;"));
}

TEST(KnownDeclarations, ClassNameChangeListAppliesToTheKnownName) {
  const Unit unit = MergedUnitOf({{"p/Widget", {Method("()Ljava/lang/Class;")}}},
                                 "[JavaClassNameChangeList]\nJlang_Class=JTheClass\n");
  EXPECT_TRUE(HasLine(unit.lines, "    function m0: JTheClass; cdecl;"));
}

TEST(KnownDeclarations, UnitOfOneClassQualifiesAKnownNameItsOwnNameHides) {
  testing::TestClasses list;
  list.AddBytes(Build({"com/x/Optional", {Method("()Ljava/util/Optional;")}}));
  list[0].options.IsDeclareExternalTypes = true;
  list[0].known = SomeRtl();
  const std::vector<std::string> lines = testing::MaskedLines(testing::MergedUnitText(list.List(), ""));
  EXPECT_TRUE(HasLine(lines, "    function m0: Androidapi.JNI.JavaTypes.JOptional; cdecl;"));
}

}  // namespace
}  // namespace brastok
