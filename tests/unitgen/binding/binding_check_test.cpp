// The binding check itself, on small hand-written units over hand-made class files: each fault the
// bridge would meet is caught and counted under its reason, and what binds is not flagged.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "support/ClassFileBuilder.h"
#include "unitgen/binding/BindingCheck.h"

namespace brastok::testing {
namespace {

constexpr uint16_t kPublic = 0x0001;
constexpr uint16_t kStatic = 0x0008;
constexpr uint16_t kInterface = 0x0200 | 0x0400;

const char kInventory[] =
    "# a few classes of the RTL\n"
    "java_class\tpascal_name\tunit\n"
    "java/lang/Object\tJObject\tAndroidapi.JNI.JavaTypes\n"
    "java/lang/String\tJString\tAndroidapi.JNI.JavaTypes\n";

// java/lang/Object with two of its methods, so that lookups end inside the set.
std::string ObjectClass() {
  ClassFileBuilder b;
  b.SetClass("java/lang/Object", "", 0x0021);
  b.AddMethod(kPublic, "toString", "()Ljava/lang/String;");
  b.AddMethod(kPublic, "hashCode", "()I");
  return b.Build();
}

// com/example/Box, the class most cases bind against.
std::string BoxClass() {
  ClassFileBuilder b;
  b.SetClass("com/example/Box", "java/lang/Object", 0x0021);
  b.AddInterface("com/example/Sized");
  b.AddField(kPublic | kStatic, "EMPTY", "Lcom/example/Box;");
  b.AddField(kPublic, "count", "I");
  b.AddMethod(kPublic, "<init>", "(I)V");
  b.AddMethod(kPublic | kStatic, "of", "(I)Lcom/example/Box;");
  b.AddMethod(kPublic | kStatic, "init", "(Ljava/lang/String;)V");  // a static method named init
  b.AddMethod(kPublic, "size", "()I");
  b.AddMethod(kPublic, "grid", "()[[I");
  b.AddMethod(kPublic, "label", "()Ljava/lang/String;");
  b.AddMethod(kPublic, "fill", "(S)V");
  b.AddMethod(kPublic, "name$lambda", "()V");
  return b.Build();
}

// An interface of Box's, with a default method and a constant.
std::string SizedInterface() {
  ClassFileBuilder b;
  b.SetClass("com/example/Sized", "java/lang/Object", kPublic | kInterface);
  b.AddField(kPublic | kStatic, "LIMIT", "I");
  b.AddMethod(kPublic, "isEmpty", "()Z");
  b.AddMethod(kPublic | kStatic, "none", "()Lcom/example/Sized;");
  return b.Build();
}

// A subclass of Box with a constructor of its own only.
std::string BigBoxClass() {
  ClassFileBuilder b;
  b.SetClass("com/example/BigBox", "com/example/Box", 0x0021);
  b.AddMethod(kPublic, "<init>", "()V");
  b.AddMethod(kPublic, "weight", "()D");
  // Box has a constructor of these parameters: BigBox's init(n: Integer), inherited, is still that.
  b.AddMethod(kPublic | kStatic, "init", "(I)V");
  return b.Build();
}

// A class whose super class is not in the set.
std::string OutsiderClass() {
  ClassFileBuilder b;
  b.SetClass("com/example/Outsider", "org/elsewhere/Base", 0x0021);
  b.AddMethod(kPublic, "own", "()V");
  return b.Build();
}

JavaClassSet TestClasses() {
  JavaClassSet classes;
  classes.AddClassFile(ObjectClass(), "java/lang/Object.class");
  classes.AddClassFile(BoxClass(), "com/example/Box.class");
  classes.AddClassFile(SizedInterface(), "com/example/Sized.class");
  classes.AddClassFile(BigBoxClass(), "com/example/BigBox.class");
  classes.AddClassFile(OutsiderClass(), "com/example/Outsider.class");
  return classes;
}

// The block of one class, as the writer lays it out.
std::string ClassBlock(const std::string& name, const std::string& javaName, const std::string& parent,
                       const std::string& classLines, const std::string& instanceLines) {
  return "  J" + name + "Class = interface(J" + parent + "Class)\r\n" +
         "  ['{6EFD6BEA-9683-4D06-A4D7-519CFAF510C7}']\r\n"
         "    { static Methods }\r\n" +
         classLines + "  end;\r\n\r\n  [JavaSignature('" + javaName + "')]\r\n  J" + name + " = interface(J" +
         parent + ") // or JObject\r\n  ['{7B3AF4C2-9847-4275-8842-C19A3C2799FB}']\r\n    { methods }\r\n" +
         instanceLines + "  end;\r\n\r\n  TJ" + name + " = class(TJavaGenericImport<J" + name + "Class, J" +
         name + ">) end;\r\n\r\n";
}

std::string Unit(const std::string& name, const std::string& uses, const std::string& blocks) {
  return "\xEF\xBB\xBF//====\r\nunit " + name +
         ";\r\n\r\ninterface\r\n\r\nuses\r\n  Androidapi.JNIBridge, \r\n" + uses +
         "  Androidapi.JNI.JavaTypes;\r\n\r\ntype\r\n" + blocks +
         "implementation\r\n\r\nprocedure RegisterTypes;\r\nbegin\r\nend;\r\n\r\nend.\r\n";
}

std::string BoxUnit(const std::string& classLines, const std::string& instanceLines) {
  return Unit("Androidapi.JNI.box", "",
              "  JBox = interface; //com.example.Box\r\n\r\n" +
                  ClassBlock("Box", "com/example/Box", "Object", classLines, instanceLines));
}

UnitBindingReport CheckOne(const std::string& unitText, const JavaClassSet& classes) {
  const std::vector<UnitBindingReport> reports =
      CheckBindings({ReadDeclaredUnit(unitText)}, ReadInventory(kInventory), classes);
  EXPECT_EQ(reports.size(), 1u);
  return reports.at(0);
}

using Faults = std::map<BindingFault, size_t>;

struct BindingCase {
  const char* what;
  std::string classLines;
  std::string instanceLines;
  size_t bound;
  Faults faults;
  size_t unbuildable;
};

// Each case adds its declaration to a unit of com.example.Box whose instance side also holds a
// member that binds (size), so that a broken table shows as that member failing too.
const std::string kControl = "    function size: Integer; cdecl;\r\n";

TEST(BindingCheck, FindsEachFaultTheBridgeWouldMeet) {
  const std::vector<BindingCase> cases = {
      {"an instance method that the class has", "", "    function label: JString; cdecl;\r\n", 2, {}, 0},
      {"a static method, its escaped name without &",
       "    {class} function &of(n: Integer): JBox; cdecl; overload;\r\n",
       "",
       2,
       {},
       0},
      {"a constructor as init", "    {class} function init(n: Integer): JBox; cdecl;\r\n", "", 2, {}, 0},
      {"a static method named init: looked for as a constructor",
       "    {class} function init(s: JString): JBox; cdecl;\r\n",
       "",
       1,
       {{BindingFault::kStaticInitTakenForConstructor, 1}},
       0},
      {"a name the class does not have",
       "",
       "    function volume: Integer; cdecl;\r\n",
       1,
       {{BindingFault::kNoJavaMember, 1}},
       0},
      {"a Java name with $ written with _",
       "",
       "    procedure name_lambda; cdecl;\r\n",
       1,
       {{BindingFault::kNoJavaMember, 1}},
       0},
      {"a two-dimensional array as a BiArray: [I is not [[I",
       "",
       "    function grid: TJavaBiArray<Integer>; cdecl;\r\n",
       1,
       {{BindingFault::kNoJavaMember, 1}},
       0},
      {"an instance method declared on the class side",
       "    {class} function size: Integer; cdecl;\r\n",
       "",
       1,
       {{BindingFault::kNoJavaMember, 1}},
       0},
      {"a nested generic breaks the whole instance table",
       "",
       "    function grid: TJavaArray<TJavaArray<Integer>>; cdecl; //Deprecated\r\n",
       0,
       {{BindingFault::kNestedGenericType, 1}, {BindingFault::kTableNotBuilt, 1}},
       1},
      {"a type without JavaSignature breaks the table",
       "",
       "    function self: JBoxClass; cdecl;\r\n",
       0,
       {{BindingFault::kNoJavaSignature, 1}, {BindingFault::kTableNotBuilt, 1}},
       1},
      {"a type the unit does not see breaks the table",
       "",
       "    procedure take(x: JUnknown); cdecl;\r\n",
       0,
       {{BindingFault::kUnknownType, 1}, {BindingFault::kTableNotBuilt, 1}},
       1},
      {"a broken class table leaves the instance table alone",
       "    {class} function init(n: Integer): JBox; cdecl;\r\n"
       "    {class} procedure put(v: TJavaObjectArray<TJavaArray<JString>>); cdecl;\r\n",
       "",
       1,
       {{BindingFault::kNestedGenericType, 1}, {BindingFault::kTableNotBuilt, 1}},
       1},
      {"fields: a static one on the class side, an instance one read and written",
       "    {class} function _GetEMPTY: JBox;\r\n    {class} property EMPTY: JBox read _GetEMPTY;\r\n",
       "    function _Getcount: Integer;\r\n    procedure _Setcount(acount: Integer);\r\n"
       "    property count: Integer read _Getcount write _Setcount;\r\n",
       4,
       {},
       0},
      {"a field of another type, and an instance field on the class side",
       "    {class} function _Getcount: Integer;\r\n",
       "    function _Getcount: Int64;\r\n",
       1,
       {{BindingFault::kNoJavaMember, 2}},
       0},
      {"Word binds as S", "", "    procedure fill(v: Word); cdecl;\r\n", 2, {}, 0},
      {"inherited from java/lang/Object, named by a qualified type",
       "",
       "    function toString: Androidapi.JNI.JavaTypes.JString; cdecl;\r\n",
       2,
       {},
       0},
      {"a name qualified by a unit that the uses clause does not name",
       "",
       "    function label: Androidapi.JNI.Other.JString; cdecl;\r\n",
       0,
       {{BindingFault::kUnknownType, 1}, {BindingFault::kTableNotBuilt, 1}},
       1},
      {"a default method and a constant of an interface of the class",
       "    {class} function _GetLIMIT: Integer;\r\n",
       "    function isEmpty: Boolean; cdecl;\r\n",
       3,
       {},
       0},
      {"an interface's static method is not inherited",
       "    {class} function none: JObject; cdecl;\r\n",
       "",
       1,
       {{BindingFault::kNoJavaMember, 1}},
       0},
  };
  const JavaClassSet classes = TestClasses();
  for (const BindingCase& c : cases) {
    SCOPED_TRACE(c.what);
    const UnitBindingReport report = CheckOne(BoxUnit(c.classLines, c.instanceLines + kControl), classes);
    EXPECT_EQ(report.bound, c.bound);
    EXPECT_EQ(report.notBinding, c.faults);
    EXPECT_EQ(report.unbuildableTables.size(), c.unbuildable);
    EXPECT_EQ(report.assumed, 0u);
    EXPECT_EQ(report.membersChecked, report.bound + report.NotBinding());
  }
}

TEST(BindingCheck, ReportNamesTheFailingDeclarationAndWhatWasLookedUp) {
  const UnitBindingReport report =
      CheckOne(BoxUnit("",
                       "    function volume(scale: Double): Integer; cdecl;\r\n"
                       "    function grid: TJavaArray<TJavaArray<Integer>>; cdecl;\r\n"),
               TestClasses());
  ASSERT_EQ(report.unbuildableTables.size(), 1u);
  EXPECT_EQ(report.unbuildableTables[0].table, "JBox");
  EXPECT_EQ(report.unbuildableTables[0].detail, "TJavaArray<TJavaArray<Integer>>");
  ASSERT_EQ(report.samples.at(BindingFault::kTableNotBuilt).size(), 1u);
  EXPECT_EQ(report.samples.at(BindingFault::kTableNotBuilt)[0].declaration,
            "function volume(scale: Double): Integer; cdecl;");

  const UnitBindingReport missing =
      CheckOne(BoxUnit("", "    function volume(scale: Double): Integer; cdecl;\r\n"), TestClasses());
  ASSERT_EQ(missing.samples.at(BindingFault::kNoJavaMember).size(), 1u);
  EXPECT_EQ(missing.samples.at(BindingFault::kNoJavaMember)[0].detail,
            "method volume(D)I in com/example/Box");
  const std::string text = missing.Describe();
  EXPECT_NE(text.find("no Java member of that name and descriptor: 1"), std::string::npos) << text;
  EXPECT_NE(text.find("JBox, line 22: function volume(scale: Double): Integer; cdecl;"), std::string::npos)
      << text;
}

// JBigBox = interface(JBox): the bridge walks JBox's members too and looks them up in BigBox.
TEST(BindingCheck, ParentMembersAreLookedUpInTheSubclass) {
  const std::string boxBlock =
      ClassBlock("Box", "com/example/Box", "Object",
                 "    {class} function init(n: Integer): JBox; cdecl;\r\n", kControl);
  const std::string bigBlock =
      ClassBlock("BigBox", "com/example/BigBox", "Box", "    {class} function init: JBigBox; cdecl;\r\n",
                 "    function weight: Double; cdecl;\r\n");
  const UnitBindingReport report =
      CheckOne(Unit("Androidapi.JNI.box", "",
                    "  JBox = interface;\r\n  JBigBox = interface;\r\n" + boxBlock + bigBlock),
               TestClasses());
  EXPECT_EQ(report.membersChecked, 4u);
  EXPECT_EQ(report.inheritedChecked, 2u);
  // Box's init and size in Box; BigBox's init and weight, and the inherited size, in BigBox. Box's
  // constructor is no constructor of BigBox.
  EXPECT_EQ(report.bound, 5u);
  EXPECT_EQ(report.notBinding, (Faults{{BindingFault::kNoJavaMember, 1}}));
  EXPECT_EQ(report.notBindingInherited, (Faults{{BindingFault::kNoJavaMember, 1}}));
  ASSERT_EQ(report.inheritedSamples.at(BindingFault::kNoJavaMember).size(), 1u);
  EXPECT_EQ(report.inheritedSamples.at(BindingFault::kNoJavaMember)[0].table, "JBigBoxClass");
  EXPECT_EQ(report.inheritedSamples.at(BindingFault::kNoJavaMember)[0].declaredIn, "JBoxClass");
}

TEST(BindingCheck, ParentThatCannotBeBuiltBreaksTheSubclassToo) {
  const std::string boxBlock = ClassBlock("Box", "com/example/Box", "Object", "",
                                          "    function grid: TJavaArray<TJavaArray<Integer>>; cdecl;\r\n");
  const std::string bigBlock =
      ClassBlock("BigBox", "com/example/BigBox", "Box", "", "    function weight: Double; cdecl;\r\n");
  const UnitBindingReport report =
      CheckOne(Unit("Androidapi.JNI.box", "", boxBlock + bigBlock), TestClasses());
  EXPECT_EQ(report.unbuildableTables.size(), 2u);
  EXPECT_EQ(report.bound, 0u);
  EXPECT_EQ(report.notBinding,
            (Faults{{BindingFault::kNestedGenericType, 2}, {BindingFault::kTableNotBuilt, 1}}));
}

// In single mode a unit names the classes of other units of the run through its uses clause.
TEST(BindingCheck, NamesResolveThroughTheUsesClauseOnly) {
  const std::string boxUnit = Unit("Androidapi.JNI.com.example.Box", "",
                                   ClassBlock("Box", "com/example/Box", "Object", "", kControl));
  const std::string bigBlock =
      ClassBlock("BigBox", "com/example/BigBox", "Box", "", "    function weight: Double; cdecl;\r\n");
  const std::string usingBox =
      Unit("Androidapi.JNI.com.example.BigBox", "  Androidapi.JNI.com.example.Box, \r\n", bigBlock);
  const std::string notUsingBox = Unit("Androidapi.JNI.com.example.BigBox", "", bigBlock);
  const KnownDeclarations known = ReadInventory(kInventory);
  const JavaClassSet classes = TestClasses();

  const auto seen = CheckBindings({ReadDeclaredUnit(boxUnit), ReadDeclaredUnit(usingBox)}, known, classes);
  ASSERT_EQ(seen.size(), 2u);
  EXPECT_EQ(seen[1].bound, 2u);  // weight, and size from JBox
  EXPECT_EQ(seen[1].inheritedChecked, 1u);
  EXPECT_TRUE(seen[1].unresolvedParents.empty());

  const auto unseen =
      CheckBindings({ReadDeclaredUnit(boxUnit), ReadDeclaredUnit(notUsingBox)}, known, classes);
  ASSERT_EQ(unseen[1].unresolvedParents.size(), 2u);  // JBigBoxClass's and JBigBox's
  EXPECT_EQ(unseen[1].unresolvedParents[0].declaration, "JBoxClass");
  EXPECT_EQ(unseen[1].bound, 1u);
}

TEST(BindingCheck, MemberOfAClassWithAnAncestorOutsideTheSetIsAssumed) {
  const std::string unit =
      Unit("Androidapi.JNI.outsider", "",
           ClassBlock("Outsider", "com/example/Outsider", "Object", "",
                      "    procedure own; cdecl;\r\n    procedure inherited_; cdecl;\r\n"));
  const UnitBindingReport report = CheckOne(unit, TestClasses());
  EXPECT_EQ(report.bound, 1u);
  EXPECT_EQ(report.assumed, 1u);
  EXPECT_EQ(report.NotBinding(), 0u);
}

TEST(BindingCheck, ReaderRefusesLinesItDoesNotKnow) {
  const std::vector<std::pair<const char*, std::string>> cases = {
      {"an unknown member line", "    var x: Integer;\r\n"},
      {"a parameter without a type", "    procedure put(x); cdecl;\r\n"},
      {"a function without a result", "    function get; cdecl;\r\n"},
  };
  for (const auto& [what, line] : cases) {
    SCOPED_TRACE(what);
    try {
      ReadDeclaredUnit(BoxUnit("", line));
      ADD_FAILURE() << "read without an error";
    } catch (const std::runtime_error& e) {
      EXPECT_NE(std::string(e.what()).find("unit line "), std::string::npos) << e.what();
    }
  }
  EXPECT_THROW(ReadInventory("java/lang/Object\tJObject\n"), std::runtime_error);
}

}  // namespace
}  // namespace brastok::testing
