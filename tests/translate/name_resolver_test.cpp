// What a class is called in a unit and which unit declares it: the names a unit decided first, then
// the default name through the class-name change list; the uses rules' order.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <memory>
#include <stdexcept>

#include "translate/KnownDeclarations.h"
#include "translate/NameResolver.h"

namespace brastok {
namespace {

NameResolver Resolver(const std::vector<IniEntry>& classNameChanges, const std::vector<IniEntry>& uses = {}) {
  return NameResolver(ClassNameChanges(classNameChanges), UsesRules(uses));
}

TEST(NameResolver, DecidedNameWinsOverTheDefaultAndTheChangeList) {
  NameResolver names = Resolver({{"JFoo", "JChanged"}});
  EXPECT_EQ(names.TypeName("Lp/Foo;"), "JChanged") << "the change list applies to the default name";
  names.Decide("p/Foo", "JFoo_003");
  EXPECT_EQ(names.TypeName("Lp/Foo;"), "JFoo_003") << "a decided name is written as it is";
  EXPECT_EQ(names.TypeName("[[Lp/Foo;"), "JFoo_003") << "arrays of it too";
  EXPECT_EQ(names.TypeName("p/Foo"), "JFoo_003") << "and its internal name";
  EXPECT_EQ(names.TypeName("Lq/Foo;"), "JChanged") << "another class of the same simple name keeps its default";
  EXPECT_EQ(names.ChangedDefaultName("p/Foo"), "JChanged");
}

TEST(NameResolver, FirstDecisionStandsUnlessReplaced) {
  NameResolver names;
  names.Decide("p/Foo", "JFoo_001");
  names.Decide("p/Foo", "JFoo_007");
  EXPECT_EQ(names.TypeName("Lp/Foo;"), "JFoo_001");
  names.Decide("p/Foo", "Androidapi.JNI.p.Foo.JFoo", true);
  EXPECT_EQ(names.TypeName("Lp/Foo;"), "Androidapi.JNI.p.Foo.JFoo");
  ASSERT_NE(names.Decided("p/Foo"), nullptr);
  EXPECT_EQ(names.Decided("p/Bar"), nullptr);
}

TEST(DefaultNames, AreTheSimpleNameWithNestingAsUnderscore) {
  EXPECT_EQ(DefaultBaseName("com/example/Outer$Inner"), "Outer_Inner");
  EXPECT_EQ(DefaultBaseName("Top"), "Top");
  EXPECT_EQ(DefaultInterfaceName("java/util/Map$Entry"), "JMap_Entry");
}

TEST(UsesRules, JavaTypesPackagesComeFirstThenTheListInItsOrder) {
  const UsesRules rules({{"android.os.", "Androidapi.JNI.Os"},
                         {"android.", "Androidapi.JNI.GraphicsContentViewText"},
                         {"java.util.concurrent.", "Androidapi.JNI.Concurrent"},
                         {"org.nothing.", ""}});
  struct Case {
    const char* descriptor;
    std::string unit;
    std::string declaringUnit;
  };
  const std::vector<Case> cases = {
      {"Ljava/lang/String", "", "Androidapi.JNI.JavaTypes"},
      {"Ljava/util/concurrent/Future", "", "Androidapi.JNI.JavaTypes"},  // java.util. comes first
      {"Landroid/os/Bundle", "Androidapi.JNI.Os", "Androidapi.JNI.Os"},
      {"Landroid/view/View", "Androidapi.JNI.GraphicsContentViewText", "Androidapi.JNI.GraphicsContentViewText"},
      {"LANDROID/OS/Bundle", "Androidapi.JNI.Os", "Androidapi.JNI.Os"},  // ignoring case
      {"Lorg/nothing/Here", "", ""},
      {"Lcom/acme/Outer$Inner", "Androidapi.JNI.com.acme.Outer_Inner", "Androidapi.JNI.com.acme.Outer_Inner"},
      {"Lorg/begin/Thing", "Androidapi.JNI.org.begin_.Thing", "Androidapi.JNI.org.begin_.Thing"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.descriptor);
    EXPECT_EQ(rules.UnitOf(c.descriptor), c.unit);
    EXPECT_EQ(rules.DeclaringUnitOf(c.descriptor), c.declaringUnit);
  }
  EXPECT_TRUE(rules.Matches("Landroid/os/Bundle"));
  EXPECT_FALSE(rules.Matches("Lcom/acme/Thing"));
  EXPECT_TRUE(UsesRules::ComesWithJavaTypes("Ljava/io/File"));
  EXPECT_FALSE(UsesRules::ComesWithJavaTypes("Ljava/nio/Buffer"));
}

}  // namespace
}  // namespace brastok

namespace brastok {
namespace {

TEST(NameResolver, KnownNamesComeAfterTheUnitsOwnAndBeforeTheDefault) {
  auto known = std::make_shared<KnownDeclarations>();
  known->Add({"java/lang/Class", "Jlang_Class", "Androidapi.JNI.JavaTypes"});
  known->Add({"p/Mine", "Jp_Mine", "Androidapi.JNI.earlier"});
  NameResolver names(ClassNameChanges(), UsesRules(std::vector<IniEntry>{}, false), known);
  names.DeclareOwn("p/Mine");
  EXPECT_EQ(names.TypeName("Ljava/lang/Class;"), "Jlang_Class");
  EXPECT_EQ(names.UnitOf("Ljava/lang/Class"), "Androidapi.JNI.JavaTypes");
  EXPECT_EQ(names.TypeName("Lp/Mine;"), "JMine") << "the unit's own class keeps its own name";
  EXPECT_EQ(names.UnitOf("Lp/Mine"), "Androidapi.JNI.p.Mine");
  EXPECT_EQ(names.UnitOf("Ljava/lang/Character"), "Androidapi.JNI.java.lang.Character")
      << "without JavaTypes' packages an unknown java.lang class is like any other";
  EXPECT_TRUE(names.DeclaredElsewhere("Ljava/lang/Class"));
  EXPECT_FALSE(names.DeclaredElsewhere("Ljava/lang/Character"));
}

}  // namespace
}  // namespace brastok
