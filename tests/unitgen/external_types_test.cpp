// Classes that a unit only refers to: with the option, the unit declares each of them itself, without
// members, instead of naming a unit that would declare it.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <unordered_set>
#include <vector>

#include "support/ClassSpecs.h"
#include "support/TempDir.h"
#include "support/UnitgenText.h"

namespace brastok {
namespace {

using testing::Build;
using testing::ClassSpec;
using testing::TestClasses;
using testing::ExpectedUsesClause;
using testing::Field;
using testing::MaskedLines;
using testing::Method;
using testing::TempDir;
using testing::UsesLines;

// The forward declarations: the lines between the heading "// ===== Forward declarations ====="
// (and the blank line after it) and the next blank line.
std::vector<std::string> ForwardLines(const std::vector<std::string>& lines) {
  // Stays empty if the heading is missing or is the last line, so a comparison with expected
  // declarations then fails in the usual way.
  std::vector<std::string> forward;
  auto it = std::find(lines.begin(), lines.end(), "// ===== Forward declarations =====");
  // The increment in the condition moves from the heading to the blank line after it; the loop's
  // own first step then moves to the first declaration.
  if (it == lines.end() || ++it == lines.end()) return forward;
  for (++it; it != lines.end() && !it->empty(); ++it) forward.push_back(*it);
  return forward;
}

// Compares whole lines, leading and trailing spaces included, so a line that merely contains the
// text does not count.
bool HasLine(const std::vector<std::string>& lines, const std::string& line) {
  return std::find(lines.begin(), lines.end(), line) != lines.end();
}

// The Pascal name may carry a number while the comment keeps the Java name: "Bar_002" with "r.Bar"
// gives "  JBar_002 = interface; //r.Bar".
std::string Forward(const std::string& name, const std::string& dotted) {
  return "  J" + name + " = interface; //" + dotted;
}

// One merged unit with every kind of reference, as a whole.
TEST(ExternalTypes, MergedUnitDeclaresWhatItOnlyRefersToBeforeItsOwnClasses) {
  TempDir dir("brastok-unitgen");
  // Maps one package to a unit of its own, so android.os.Bundle must turn up as a unit in the uses
  // clause and not as a declaration.
  const std::string ini = dir.WriteFile("settings.ini", "[UsesChangeList]\nandroid.os.=Androidapi.JNI.Os\n");
  TestClasses list;
  // Members are named by their position, with fields and methods counted together: the field is f0
  // and the methods that follow are m1 to m3. The super class q/Base is given last.
  list.AddBytes(Build({"p/Widget",
                       {Field("Ljava/math/BigDecimal;"), Method("(Lq/Bar;Lr/Bar;)[Lq/Bar;"),
                        Method("(Landroid/os/Bundle;)Lq/Widget;"), Method("()Lp/Helper;")},
                       "q/Base"}));
  // Helper belongs to the list, so Widget's reference to it must lead to this full declaration and
  // not to an external one without members. Its String result comes from the JavaTypes unit.
  list.AddBytes(Build({"p/Helper", {Method("()Ljava/lang/String;")}}));
  list[0].settingsFile = ini;
  // The options are set on the first entry only; the choices that concern the unit as a whole are
  // taken from there.
  list[0].options.IsDeclareExternalTypes = true;
  list[0].options.IsUsesSuperClass = true;
  list[0].options.RenameDuplicateClassNameTo_NNN = true;

  // The number of a renamed class counts the unit's own classes and the externals before it. With
  // two own classes, q.Base, BigDecimal and q.Bar stand at 2, 3 and 4 and need no number; r.Bar at
  // 5 clashes and becomes JBar_005, and q.Widget at 6 becomes JWidget_006. The unit's own Widget
  // keeps its plain name although it is written later.
  const std::vector<std::string> expected = {
      "unit Androidapi.JNI.app;",
      "",
      "interface",
      "",
      "uses",
      "  Androidapi.JNIBridge, ",
      "  Androidapi.JNI.JavaTypes, ",
      "  Androidapi.JNI.Os;",
      "",
      "",
      "type",
      "// ===== Forward declarations =====",
      "",
      "  JBase = interface; //q.Base",
      "  JBigDecimal = interface; //java.math.BigDecimal",
      "  JBar = interface; //q.Bar",
      "  JBar_005 = interface; //r.Bar",
      "  JWidget_006 = interface; //q.Widget",
      "  JWidget = interface; //p.Widget",
      "  JHelper = interface; //p.Helper",
      "",
      "// ===== Interface declarations =====",
      "",
      "  JBaseClass = interface(JObjectClass)",
      "  ['{GUID}']",
      "  end;",
      "",
      "  [JavaSignature('q/Base')]",
      "  JBase = interface(JObject)",
      "  ['{GUID}']",
      "  end;",
      "",
      "  TJBase = class(TJavaGenericImport<JBaseClass, JBase>) end;",
      "",
      "  JBigDecimalClass = interface(JObjectClass)",
      "  ['{GUID}']",
      "  end;",
      "",
      "  [JavaSignature('java/math/BigDecimal')]",
      "  JBigDecimal = interface(JObject)",
      "  ['{GUID}']",
      "  end;",
      "",
      "  TJBigDecimal = class(TJavaGenericImport<JBigDecimalClass, JBigDecimal>) end;",
      "",
      "  JBarClass = interface(JObjectClass)",
      "  ['{GUID}']",
      "  end;",
      "",
      "  [JavaSignature('q/Bar')]",
      "  JBar = interface(JObject)",
      "  ['{GUID}']",
      "  end;",
      "",
      "  TJBar = class(TJavaGenericImport<JBarClass, JBar>) end;",
      "",
      "  JBar_005Class = interface(JObjectClass)",
      "  ['{GUID}']",
      "  end;",
      "",
      "  [JavaSignature('r/Bar')]",
      "  JBar_005 = interface(JObject)",
      "  ['{GUID}']",
      "  end;",
      "",
      "  TJBar_005 = class(TJavaGenericImport<JBar_005Class, JBar_005>) end;",
      "",
      "  JWidget_006Class = interface(JObjectClass)",
      "  ['{GUID}']",
      "  end;",
      "",
      "  [JavaSignature('q/Widget')]",
      "  JWidget_006 = interface(JObject)",
      "  ['{GUID}']",
      "  end;",
      "",
      "  TJWidget_006 = class(TJavaGenericImport<JWidget_006Class, JWidget_006>) end;",
      "",
      "  JWidgetClass = interface(JBaseClass) // or JObjectClass",
      "  ['{GUID}']",
      "    { static Property Methods }",
      "",
      "    { static Methods }",
      "",
      "    { static Property }",
      "  end;",
      "",
      "  [JavaSignature('p/Widget')]",
      "  JWidget = interface(JBase) // or JObject",
      "  ['{GUID}']",
      "    { Property Methods }",
      "    function _Getf0: JBigDecimal;",
      "    procedure _Setf0(af0: JBigDecimal);",
      "",
      "    { methods }",
      "    function m1(P1: JBar; P2: JBar_005): TJavaObjectArray<JBar>; cdecl;",
      "    function m2(P1: JBundle): JWidget_006; cdecl;",
      "    function m3: JHelper; cdecl;",
      "",
      "    { Property }",
      "    property f0: JBigDecimal read _Getf0 write _Setf0;",
      "  end;",
      "",
      "  TJWidget = class(TJavaGenericImport<JWidgetClass, JWidget>) end;",
      "",
      "  JHelperClass = interface(JObjectClass)",
      "  ['{GUID}']",
      "    { static Property Methods }",
      "",
      "    { static Methods }",
      "",
      "    { static Property }",
      "  end;",
      "",
      "  [JavaSignature('p/Helper')]",
      "  JHelper = interface(JObject)",
      "  ['{GUID}']",
      "    { Property Methods }",
      "",
      "    { methods }",
      "    function m0: JString; cdecl;",
      "",
      "    { Property }",
      "  end;",
      "",
      "  TJHelper = class(TJavaGenericImport<JHelperClass, JHelper>) end;",
      "",
      "implementation",
      "",
      "procedure RegisterTypes;",
      "begin",
      "  TRegTypes.RegisterType('Androidapi.JNI.app.JBase', ",
      "    TypeInfo(Androidapi.JNI.app.JBase));",
      "  TRegTypes.RegisterType('Androidapi.JNI.app.JBigDecimal', ",
      "    TypeInfo(Androidapi.JNI.app.JBigDecimal));",
      "  TRegTypes.RegisterType('Androidapi.JNI.app.JBar', ",
      "    TypeInfo(Androidapi.JNI.app.JBar));",
      "  TRegTypes.RegisterType('Androidapi.JNI.app.JBar_005', ",
      "    TypeInfo(Androidapi.JNI.app.JBar_005));",
      "  TRegTypes.RegisterType('Androidapi.JNI.app.JWidget_006', ",
      "    TypeInfo(Androidapi.JNI.app.JWidget_006));",
      "  TRegTypes.RegisterType('Androidapi.JNI.app.JWidget', ",
      "    TypeInfo(Androidapi.JNI.app.JWidget));",
      "  TRegTypes.RegisterType('Androidapi.JNI.app.JHelper', ",
      "    TypeInfo(Androidapi.JNI.app.JHelper));",
      "end;",
      "",
      "",
      "initialization",
      "  RegisterTypes;",
      "",
      "end.",
  };
  // The unit takes its name from the archive, so app.jar leads to Androidapi.JNI.app.
  std::vector<std::string> lines = MaskedLines(list.Write("/out/app.jar"));
  const auto heading = std::find(lines.begin(), lines.end(), "unit Androidapi.JNI.app;");
  // If the heading were missing, the erase below would remove the whole text and the comparison
  // would only show an empty unit.
  ASSERT_NE(heading, lines.end());
  lines.erase(lines.begin(), heading);  // the banner is another test's
  EXPECT_SAME_LINES(expected, lines);
}

// Which classes are external, what they are called and where references find them: the forward
// declarations show the first two, the uses clause and member lines the rest. Externals come in the
// order the uses clause meets types: per class its super class, its fields, then per method the
// result before the parameters; the element class of an array of arrays comes after all of those.
TEST(ExternalTypes, WhatIsDeclaredUnderWhichName) {
  TempDir dir("brastok-unitgen");
  struct Case {
    const char* name;
    std::vector<ClassSpec> classes;
    std::vector<std::string> forward;     // every forward declaration line
    std::vector<std::string> units;       // the uses clause after the two built-in units
    std::vector<std::string> lines = {};  // further lines the unit must hold
    std::string settings = "";            // the settings file's sections
    bool rename = true;                   // RenameDuplicateClassNameTo_NNN
    bool usesSuperClass = true;
    bool option = true;      // IsDeclareExternalTypes
    bool nullEntry = false;  // a second place of the list that yielded nothing
  };
  const std::vector<Case> cases = {
      {"option off: nothing changes",
       {{"p/A", {Method("(Lq/Bar;)V")}, "q/Base"}},
       {Forward("A", "p.A")},
       {"Androidapi.JNI.q.Base", "Androidapi.JNI.q.Bar"},
       {"  JAClass = interface(JBaseClass) // or JObjectClass"},
       "",
       true,
       true,
       false},
      {"an external super class comes before its heir",
       {{"p/A", {}, "q/Base"}},
       {Forward("Base", "q.Base"), Forward("A", "p.A")},
       {},
       {"  JAClass = interface(JBaseClass) // or JObjectClass", "  JA = interface(JBase) // or JObject"}},
      {"a super class the unit does not derive from is not declared",
       {{"p/A", {}, "q/Base"}},
       {Forward("A", "p.A")},
       {},
       {"  JAClass = interface(JObjectClass) // SuperClass: JBaseClass"},
       "",
       true,
       false},
      {"parameter, result, field and array element types, fields first",
       {{"p/A", {Field("[Lq/E;"), Method("(Lq/P;[I)Lq/R;"), Method("([Lq/Q;)V")}}},
       {Forward("E", "q.E"), Forward("R", "q.R"), Forward("P", "q.P"), Forward("Q", "q.Q"),
        Forward("A", "p.A")},
       {}},
      {"a member with an array of arrays is left out, and its types are not declared",
       {{"p/A", {Field("[[Lq/E;"), Method("()[[Lq/R;")}}},
       {Forward("A", "p.A")},
       {},
       {"    // f0: left out, a two-dimensional array (q.E[][]) has no type the bridge can call",
        "    // m1: left out, a two-dimensional array (q.R[][]) has no type the bridge can call"}},
      {"nested classes",
       {{"p/A", {Method("()Lq/Outer$Inner;")}}},
       {Forward("Outer_Inner", "q.Outer$Inner"), Forward("A", "p.A")},
       {},
       {"  [JavaSignature('q/Outer$Inner')]", "    function m0: JOuter_Inner; cdecl;"}},
      {"classes of the list, java.lang, java.io and java.util are not external",
       {{"p/A", {Method("(Lp/B;Ljava/util/concurrent/Future;Ljava/io/File;)Ljava/lang/Runnable;")}},
        {"p/B", {}}},
       {Forward("A", "p.A"), Forward("B", "p.B")},
       {}},
      {"a place of the list that yielded nothing is external",
       {{"p/A", {Method("()Lp/Gone;")}}},
       {Forward("Gone", "p.Gone"), Forward("A", "p.A")},
       {},
       {},
       "",
       true,
       true,
       true,
       true},
      {"a mapped package stays in the uses clause, an empty value leaves it out of both",
       {{"p/A", {Method("(Landroid/os/Bundle;Landroid/app/Activity;)Landroid/view/View;")}}},
       {Forward("A", "p.A")},
       {"Androidapi.JNI.Os", "Androidapi.JNI.App"},
       {},
       "[UsesChangeList]\nandroid.os.=Androidapi.JNI.Os\nandroid.app.=Androidapi.JNI.App\nandroid.view.=\n"},
      {"a type the class-name change list renames is left to the name it is given",
       {{"p/A", {Method("()Lq/Old;")}}},
       {Forward("A", "p.A")},
       {"Androidapi.JNI.q.Old"},
       {"    function m0: JNew; cdecl;"},
       "[JavaClassNameChangeList]\nJOld=JNew\n"},
      {"a class whose name holds ArrayList is declared under its own name",
       {{"p/A", {Method("()[Lq/MyArrayList;")}}},
       {Forward("MyArrayList", "q.MyArrayList"), Forward("A", "p.A")},
       {},
       {"    function m0: TJavaObjectArray<JMyArrayList>; cdecl;"}},
      {"two externals of one simple name",
       {{"p/A", {Method("(Lq/Bar;Lr/Bar;Ls/BAR;)V")}}},
       {Forward("Bar", "q.Bar"), Forward("Bar_002", "r.Bar"), Forward("BAR_003", "s.BAR"),
        Forward("A", "p.A")},
       {},
       {"    procedure m0(P1: JBar; P2: JBar_002; P3: JBAR_003); cdecl;"}},
      {"an external named like a class of the unit",
       {{"p/A", {Method("(Lq/A;)Lq/B;")}}, {"p/B", {}}},
       {Forward("B_002", "q.B"), Forward("A_003", "q.A"), Forward("A", "p.A"), Forward("B", "p.B")},
       {},
       {"    function m0(P1: JA_003): JB_002; cdecl;"}},
      {"an external named like a type of JavaTypes that the unit sees",
       {{"p/A", {Method("(Lq/String;)Ljava/lang/String;")}}},
       {Forward("String_001", "q.String"), Forward("A", "p.A")},
       {},
       {"    function m0(P1: JString_001): JString; cdecl;"}},
      {"without numbered names a clashing external of a merged unit is not declared and brings in no unit",
       {{"p/A", {Method("(Lq/Bar;Lr/Bar;Lq/A;)V")}}, {"p/B", {}}},
       {Forward("Bar", "q.Bar"), Forward("A", "p.A"), Forward("B", "p.B")},
       {},
       {"    procedure m0(P1: JBar; P2: JBar; P3: JA); cdecl;"},
       "",
       false},
      // A unit of one class names such a class by its unit, qualified, as it names every class whose
      // name it already has.
      {"without numbered names a clashing external of a single unit is named by its unit",
       {{"p/A", {Method("(Lq/Bar;Lr/Bar;Lq/A;)V")}}},
       {Forward("Bar", "q.Bar"), Forward("A", "p.A")},
       {"Androidapi.JNI.r.Bar", "Androidapi.JNI.q.A"},
       {"    procedure m0(P1: JBar; P2: Androidapi.JNI.r.Bar.JBar; P3: Androidapi.JNI.q.A.JA); cdecl;"},
       "",
       false},
      {"an external super class renamed for a clash is derived from under its new name",
       {{"p/A", {}, "q/A"}},
       {Forward("A_001", "q.A"), Forward("A", "p.A")},
       {},
       {"  JAClass = interface(JA_001Class) // or JObjectClass", "  JA = interface(JA_001) // or JObject"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string ini = dir.WriteFile("settings.ini", c.settings);
    TestClasses list;
    for (const ClassSpec& spec : c.classes) list.AddBytes(Build(spec));
    if (c.nullEntry) list.AddNull();
    list[0].settingsFile = ini;
    list[0].options.IsDeclareExternalTypes = c.option;
    list[0].options.IsUsesSuperClass = c.usesSuperClass;
    list[0].options.RenameDuplicateClassNameTo_NNN = c.rename;
    const std::vector<std::string> lines = MaskedLines(list.Write("merged.jar"));
    EXPECT_SAME_LINES(c.forward, ForwardLines(lines));
    EXPECT_EQ(UsesLines(lines), ExpectedUsesClause(c.units));
    for (const std::string& line : c.lines) EXPECT_TRUE(HasLine(lines, line)) << line;
  }
}

// A unit of one class: the other classes of its run have units of their own, which it uses; only
// what no unit of the run declares is declared in it.
TEST(ExternalTypes, SingleUnitLeavesTheRunsClassesToTheirUnits) {
  // The class refers to p/B twice, as its super class and as a parameter, and to p/C and q/D once
  // each. Only p/B is put among the classes of the run below, so p/C shows that sharing a package
  // is not enough to be left out.
  const std::string bytes = Build({"p/A", {Method("(Lp/B;Lp/C;)Lq/D;")}, "p/B"});
  for (bool withRun : {false, true}) {
    SCOPED_TRACE(withRun ? "p/B is a class of the run" : "no run classes given");
    TestClasses list;
    list.AddBytes(bytes);
    list[0].options.IsDeclareExternalTypes = true;
    // Needed for p/B to count as a super class the unit derives from, which puts it first among
    // the externals when no run is given.
    list[0].options.IsUsesSuperClass = true;
    if (withRun)
      list[0].runClasses = std::make_shared<const RunClassSet>(RunClassSet{{"p/A", "p/B"}, {}});
    // No archive name is given, so the unit is named after its one class.
    const std::vector<std::string> lines = MaskedLines(list.Write());
    ASSERT_TRUE(HasLine(lines, "unit Androidapi.JNI.p.A;"));
    // The run has p/B in a unit of its own, so it moves to the uses clause. The rest are declared
    // with the result D before the parameter C, and A last.
    if (withRun) {
      EXPECT_SAME_LINES(
          (std::vector<std::string>{Forward("D", "q.D"), Forward("C", "p.C"), Forward("A", "p.A")}),
          ForwardLines(lines));
      EXPECT_EQ(UsesLines(lines), ExpectedUsesClause({"Androidapi.JNI.p.B"}));
    } else {
      // Without a run p/B is declared like the others. It comes first as the super class, and its
      // second mention as a parameter adds no further line.
      EXPECT_SAME_LINES((std::vector<std::string>{Forward("B", "p.B"), Forward("D", "q.D"),
                                                  Forward("C", "p.C"), Forward("A", "p.A")}),
                        ForwardLines(lines));
      EXPECT_EQ(UsesLines(lines), ExpectedUsesClause({}));
    }
    // Holds with and without the run: a class declared as external is registered under this unit's
    // name just like the unit's own class.
    EXPECT_TRUE(HasLine(lines, "  TRegTypes.RegisterType('Androidapi.JNI.p.A.JD', "));
  }
}

}  // namespace
}  // namespace brastok
