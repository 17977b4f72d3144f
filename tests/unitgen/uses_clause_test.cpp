// The uses clause: which units the types of the visible members bring in, through the built-in
// entries for java.util, java.io and java.lang and the UsesChangeList section of the settings file.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <iostream>
#include <string>
#include <vector>

#include "support/ClassSpecs.h"
#include "support/SanitizerBuild.h"
#include "support/TempDir.h"
#include "support/UnitgenText.h"

namespace brastok {
namespace {

using namespace std::string_literals;

using testing::ClassFileBuilder;
using testing::TestClasses;
using testing::MaskedLines;
using testing::TempDir;

using testing::Build;
using testing::ClassSpec;
using testing::Field;
using testing::kPrivate;
using testing::kProtected;
using testing::kPublic;
using testing::kStatic;
using testing::Method;

using testing::UsesLines;
// A using-declaration cannot rename, so this reference gives the shared helper its shorter name.
// It takes the units that follow the two built-in ones.
const auto& ExpectedClause = testing::ExpectedUsesClause;

TEST(UsesClause, UnitsOfTheTypesThatVisibleMembersUse) {
  TempDir dir("brastok-unitgen");
  struct Case {
    const char* name;
    std::string section;  // lines of [UsesChangeList]
    std::vector<ClassSpec> classes;
    std::vector<std::string> units;  // after the two built-in ones
    bool usesSuperClass = false;     // the option that derives interfaces from the super class's
  };
  const std::string bundle = "Landroid/os/Bundle;";
  const std::vector<Case> cases = {
      {"java.util, java.io, java.lang and their sub-packages stay out",
       "",
       {{"p/A",
         {Method("()Ljava/util/List;"), Method("(Ljava/util/concurrent/Future;Ljava/io/File;)V"),
          Field("Ljava/lang/String;"), Method("()Ljava/lang/reflect/Method;"),
          Field("Ljava/io/ObjectInputStream$GetField;")}}},
       {}},
      {"other packages of java come in by their dotted names",
       "",
       {{"p/A", {Method("()Ljava/nio/file/Path;"), Method("(Ljava/net/URI;)V")}}},
       {"Androidapi.JNI.java.nio.file_.Path", "Androidapi.JNI.java.net.URI"}},
      {"no section entry: the class's own unit",
       "",
       {{"p/A", {Field(bundle)}}},
       {"Androidapi.JNI.android.os.Bundle"}},
      {"a package entry: its unit once however many types",
       "android.os.=Androidapi.JNI.Os\n",
       {{"p/A",
         {Field(bundle), Method("(Landroid/os/Parcel;Landroid/os/Bundle;)Landroid/os/Handler;"),
          Method("()Landroid/os/Looper;", kPublic | kStatic)}}},
       {"Androidapi.JNI.Os"}},
      {"a shorter prefix first takes every type of the longer",
       "android.=Androidapi.JNI.Base\nandroid.os.=Androidapi.JNI.Os\n",
       {{"p/A", {Field(bundle), Method("()Landroid/app/Activity;")}}},
       {"Androidapi.JNI.Base"}},
      {"the longer prefix first keeps its types",
       "android.os.=Androidapi.JNI.Os\nandroid.=Androidapi.JNI.Base\n",
       {{"p/A", {Method("()Landroid/app/Activity;"), Field(bundle)}}},
       {"Androidapi.JNI.Os", "Androidapi.JNI.Base"}},  // fields are looked at before methods
      {"an entry below java.util never takes effect",
       "java.util.concurrent.=Androidapi.JNI.Concurrent\n",
       {{"p/A", {Method("()Ljava/util/concurrent/Future;")}}},
       {}},
      {"arrays bring in their element class",
       "",
       {{"p/A", {Method("()[Landroid/os/Bundle;"), Method("([Landroid/graphics/Point;[I[J)V")}}},
       {"Androidapi.JNI.android.os.Bundle", "Androidapi.JNI.android.graphics.Point"}},
      {"members with arrays of arrays are left out and bring in nothing",
       "",
       {{"p/A", {Method("()[[Landroid/os/Bundle;"), Method("([[[Landroid/graphics/Point;[[I[J)V")}}},
       {}},
      {"nested class types",
       "",
       {{"p/A", {Method("()Landroid/app/Notification$Builder;")}}},
       {"Androidapi.JNI.android.app.Notification_Builder"}},
      {"invisible members, super class and interfaces bring in nothing",
       "",
       {{"p/A",
         {Method("()Landroid/os/Bundle;", kPrivate), Field("Landroid/os/Parcel;", kProtected),
          Field("Landroid/os/Looper;", 0), Method("()Landroid/os/Handler;", kStatic)},
         "android/app/Activity",
         {"android/os/Parcelable"}}},
       {}},
      {"constructor parameters count",
       "",
       {{"p/A", {Method("(Landroid/os/Bundle;)V", kPublic, "<init>")}}},
       {"Androidapi.JNI.android.os.Bundle"}},
      {"descriptors that differ only in case count once",
       "",
       {{"p/A",
         {Field("Landroid/os/Bundle;"), Field("Landroid/os/BUNDLE;"), Method("()Landroid/OS/Bundle;")}}},
       {"Androidapi.JNI.android.os.Bundle"}},
      {"units that differ only in case count once",
       "android.os.Bundle=Androidapi.JNI.OS\nandroid.os.=Androidapi.JNI.Os\n",
       {{"p/A", {Field(bundle), Field("Landroid/os/Parcel;")}}},
       {"Androidapi.JNI.OS"}},
      {"a key may be part of a package name",
       "android.o=Androidapi.JNI.O\n",
       {{"p/A", {Field(bundle), Field("Landroid/opengl/GLES20;"), Field("Landroid/app/Activity;")}}},
       {"Androidapi.JNI.O", "Androidapi.JNI.android.app.Activity"}},
      {"a key may be a whole class name",
       "android.os.Bundle=Androidapi.JNI.BundleUnit\n",
       {{"p/A", {Field(bundle), Field("Landroid/os/Parcel;")}}},
       {"Androidapi.JNI.BundleUnit", "Androidapi.JNI.android.os.Parcel"}},
      {"keys match ignoring case",
       "ANDROID.OS.=Androidapi.JNI.Os\n",
       {{"p/A", {Field(bundle)}}},
       {"Androidapi.JNI.Os"}},
      {"an empty value maps to no unit",
       "android.os.=\n",
       {{"p/A", {Field(bundle), Field("Landroid/app/Activity;")}}},
       {"Androidapi.JNI.android.app.Activity"}},
      {"a single class does not use its own unit",
       "",
       {{"p/A", {Method("()Lp/A;"), Method("()Lp/B;")}}},
       {"Androidapi.JNI.p.B"}},
      {"merged: classes of the list bring in no unit",
       "",
       {{"p/A", {Method("()Lp/B;"), Method("()Lq/C;")}}, {"p/B", {Method("()Lp/A;"), Method("()Lq/D;")}}},
       {"Androidapi.JNI.q.C", "Androidapi.JNI.q.D"}},
      {"merged: a matching entry still brings in its unit",
       "p.=Androidapi.JNI.P\n",
       {{"p/A", {Method("()Lp/B;")}}, {"p/B", {Method("()Lp/A;")}}},
       {"Androidapi.JNI.P"}},
      {"a reserved word between the dots gets \"_\"",
       "",
       {{"p/A",
         {Field("Lp/type/Kind;"), Field("Lp/Set;"),
          Method("()Lorg/apache/commons/lang3/function/Failable;")}}},
       {"Androidapi.JNI.p.type_.Kind", "Androidapi.JNI.p.Set_",
        "Androidapi.JNI.org.apache.commons.lang3.function_.Failable"}},
      {"a section entry's unit is used as it stands",
       "p.type.=Androidapi.JNI.function.Types\n",
       {{"p/A", {Field("Lp/type/Kind;")}}},
       {"Androidapi.JNI.function.Types"}},
      {"a single class in a package named by a reserved word does not use its own unit",
       "",
       {{"p/function/A", {Method("()Lp/function/A;"), Method("()Lp/function/B;")}}},
       {"Androidapi.JNI.p.function_.B"}},
      {"merged: classes of the list in such a package bring in no unit",
       "",
       {{"p/function/A", {Method("()Lp/function/B;")}},
        {"p/function/B", {Method("()Lp/function/A;"), Method("()Lq/end/C;")}}},
       {"Androidapi.JNI.q.end_.C"}},
      {"merged: units in the order of first use over the list",
       "",
       {{"p/A", {Method("(Lq/Z;)Lq/Y;")}}, {"p/B", {Field("Lq/X;"), Method("(Lq/Z;Lq/W;)V")}}},
       {"Androidapi.JNI.q.Y", "Androidapi.JNI.q.Z", "Androidapi.JNI.q.X", "Androidapi.JNI.q.W"}},
      // An interface that derives from the super class's interfaces needs the unit declaring them.
      {"deriving from super classes: each super class before its class's member types",
       "",
       {{"p/A", {Field(bundle)}, "android/app/Activity"}, {"p/B", {Field("Landroid/os/Parcel;")}, "q/Base"}},
       {"Androidapi.JNI.android.app.Activity", "Androidapi.JNI.android.os.Bundle", "Androidapi.JNI.q.Base",
        "Androidapi.JNI.android.os.Parcel"},
       true},
      {"deriving from super classes: an entry maps a super class like a member type",
       "android.app.=Androidapi.JNI.App\n",
       {{"p/A", {Method("()Landroid/app/Dialog;")}, "android/app/Activity"}},
       {"Androidapi.JNI.App"},
       true},
      {"deriving from super classes: java.lang and classes of the list bring in none",
       "",
       {{"p/A", {}, "p/B"}, {"p/B", {}, "java/lang/Thread"}, {"p/C", {}, "android/view/View"}},
       {"Androidapi.JNI.android.view.View"},
       true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string ini = dir.WriteFile("uses.ini", "[UsesChangeList]\n" + c.section);
    TestClasses list;
    for (const ClassSpec& spec : c.classes) list.AddBytes(Build(spec));
    list[0].settingsFile = ini;
    list[0].options.IsUsesSuperClass = c.usesSuperClass;
    const std::vector<std::string> lines = MaskedLines(list.Write("merged.jar"));
    EXPECT_EQ(UsesLines(lines), ExpectedClause(c.units));
  }
}

// Members without access flags bring in their units only if the option lets them into the
// interface. A unit for a type that the text never mentions would be a needless dependency.
TEST(UsesClause, PackageAccessMembersCountWithTheirEntrysFilter) {
  // The trailing 0 replaces the default public flag, which makes both members package access.
  ClassSpec spec{"p/A", {Field("Landroid/os/Bundle;", 0), Method("()Landroid/os/Parcel;", 0)}};
  for (bool on : {false, true}) {
    SCOPED_TRACE(on ? "filter lets package access through" : "public only");
    TestClasses list;
    list.AddBytes(Build(spec));
    list[0].options.IsGetNoAccessForItem = on;
    // Bundle comes first because it is a field's type. With the filter off only the two built-in
    // units remain.
    const std::vector<std::string> expected =
        on ? ExpectedClause({"Androidapi.JNI.android.os.Bundle", "Androidapi.JNI.android.os.Parcel"})
           : ExpectedClause({});
    EXPECT_EQ(UsesLines(MaskedLines(list.Write())), expected);
  }
}

TEST(UsesClause, MergedUnitOverManyClassesStaysFast) {
  // Six thousand classes of one simple name, each using eight types of its own package: the
  // duplicate test and the descriptor and unit lists grow with the list. Looked up by hash, this
  // takes about a second; compared pairwise it takes a billion comparisons per list.
  constexpr int kClasses = 6000;
  // Must be even: the loop below goes up in steps of two and uses T<t> and T<t+1> in one method,
  // so eight types need four methods.
  constexpr int kTypes = 8;
  TestClasses list;
  for (int i = 0; i < kClasses; ++i) {
    // The start of a descriptor, "Lpkg0/T" for the first class; the number and the semicolon are
    // added per type. The s suffix makes one operand a std::string, as two plain literals cannot
    // be joined with +.
    const std::string pkg = "L" + "pkg"s + std::to_string(i) + "/T";
    // Packages differ but the simple name is always Same, so every class after the first clashes
    // with an earlier one and the duplicate test has to work for each.
    ClassSpec spec{"pkg" + std::to_string(i) + "/Same", {}};
    for (int t = 0; t < kTypes; t += 2) {
      // For class 0 and t = 0 this is (Lpkg0/T0;)Lpkg0/T1;. No type is shared between classes or
      // declared by the list, so each adds a unit of its own and the lists grow to full length.
      spec.members.push_back(
          Method("(" + pkg + std::to_string(t) + ";)" + pkg + std::to_string(t + 1) + ";"));
    }
    list.AddBytes(Build(spec));
  }
  // Without numbering the equal simple names, the merged unit would have no JSame_5999 for the
  // last check to find. Setting it on the first entry covers the whole list.
  list[0].options.RenameDuplicateClassNameTo_NNN = true;

  // Only Write is timed: building the class files comes before and splitting the text comes after.
  // The steady clock cannot jump when the system time is adjusted.
  const auto start = std::chrono::steady_clock::now();
  const std::string text = list.Write("many.jar");
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  // Printed on success too, so that a slow drift shows up in the log before the limit is reached.
  std::cout << "[ timing   ] merged unit over " << kClasses << " classes using " << kClasses * kTypes
            << " types: " << seconds << " s, " << text.size() << " bytes\n";

  const std::vector<std::string> lines = MaskedLines(text);
  const std::vector<std::string> clause = UsesLines(lines);
  // Two built-in units plus 8 * 6000 is 48002 lines. A shorter clause stops the test here, before
  // the fixed indexes below are read.
  ASSERT_EQ(clause.size(), 2u + kTypes * kClasses);
  // T1 stands before T0 because the return type is looked at before the parameter. Indexes 0 and 1
  // hold the built-in units.
  EXPECT_EQ(clause[2], "  Androidapi.JNI.pkg0.T1, ");
  EXPECT_EQ(clause[3], "  Androidapi.JNI.pkg0.T0, ");
  // The last method is (T6)T7, so its parameter T6 closes the clause, with a semicolon where the
  // other lines have a comma.
  EXPECT_EQ(clause.back(), "  Androidapi.JNI.pkg5999.T6;");
  // The suffix of the last class equals its index counted from zero, which shows that the
  // numbering ran through all the clashes without a gap or a repeat.
  EXPECT_NE(std::find(lines.begin(), lines.end(), "  JSame_5999 = interface; //pkg5999.Same"), lines.end());
  // Far below what pairwise comparisons would take, also in the several times slower sanitizer builds.
  EXPECT_LT(seconds, 8.0 * testing::kSanitizerSlowdown);
}

}  // namespace
}  // namespace brastok
