// One interface declares each identifier once, ignoring case, except for overloads of a method with
// different parameter types. The parameter types are compared as the unit writes them, ignoring
// case, and the parameter names do not count. (Whole blocks of such classes, and that they compile,
// are in tests/unitgen/pascal/names_test.cpp.)
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "support/TestClass.h"
#include "support/UnitgenText.h"
#include "unitgen/UnitPlan.h"

namespace brastok {
namespace {

using testing::ClassFileBuilder;
using testing::TestClasses;
using testing::MaskedLines;

constexpr uint16_t kPublic = 0x0001;
constexpr uint16_t kStatic = 0x0008;

struct MethodSpec {
  std::string name;
  std::string descriptor;
  std::vector<ClassFileBuilder::LocalVariable> locals;  // parameter names (slot 0 is "this")
};

std::string ClassWithMethods(const std::vector<MethodSpec>& methods) {
  ClassFileBuilder b;
  b.SetClass("p/Host", "java/lang/Object", 0x0021);
  for (const MethodSpec& m : methods) {
    auto& method = b.AddMethod(kPublic, m.name, m.descriptor);
    if (!m.locals.empty()) method.attributes.push_back(b.CodeWithLocals(m.locals));
  }
  return b.Build();
}

// The lines under "    { methods }" of the instance interface.
std::vector<std::string> MethodLines(const std::vector<std::string>& unit) {
  std::vector<std::string> lines;
  auto it = std::find(unit.begin(), unit.end(), "    { methods }");
  if (it == unit.end()) return lines;
  for (++it; it != unit.end() && !it->empty(); ++it) lines.push_back(*it);
  return lines;
}

// What is left out leaves a comment in its place that says which declaration took its name.
TEST(InterfaceNames, OverloadsWithTheSameParameterTypesIgnoringCaseAreWrittenOnce) {
  struct Case {
    const char* what;
    std::vector<MethodSpec> methods;
    std::vector<std::string> lines;
    std::vector<std::string> singleLines = {};  // where a unit of one class differs
  };
  const Case cases[] = {
      // A unit of one class tells the two apart by their units' names.
      {"class types whose names differ only in case are one Pascal type",
       {{"take", "(La/Foo;)V", {}}, {"take", "(Lb/FOO;)V", {}}, {"take", "([La/Foo;)V", {}}},
       {"    procedure take(P1: JFoo); cdecl; overload;",
        "    // take: left out, its name repeats take with the same parameter types",
        "    procedure take(P1: TJavaObjectArray<JFoo>); cdecl; overload;"},
       {"    procedure take(P1: Androidapi.JNI.a.Foo.JFoo); cdecl; overload;",
        "    procedure take(P1: Androidapi.JNI.b.FOO.JFOO); cdecl; overload;",
        "    procedure take(P1: TJavaObjectArray<Androidapi.JNI.a.Foo.JFoo>); cdecl; overload;"}},
      {"parameter names do not count, their order of types does",
       {{"put", "(ILa/Foo;)V", {{"this", "Lp/Host;", 0}, {"index", "I", 1}, {"item", "La/Foo;", 2}}},
        {"put", "(La/Foo;I)V", {}},
        {"Put", "(ILa/Foo;)V", {{"this", "Lp/Host;", 0}, {"at", "I", 1}, {"what", "La/Foo;", 2}}}},
       {"    procedure put(index: Integer; item: JFoo); cdecl; overload;",
        "    procedure put(P1: JFoo; P2: Integer); cdecl; overload;",
        "    // Put: left out, its name repeats put (Pascal ignores case)"}},
      {"a parameter list is not taken for a shorter one that it starts with",
       {{"add", "(II)I", {}}, {"add", "(I)I", {}}, {"add", "()I", {}}, {"ADD", "(I)J", {}}},
       {"    function add(P1: Integer; P2: Integer): Integer; cdecl; overload;",
        "    function add(P1: Integer): Integer; cdecl; overload;",
        "    function add: Integer; cdecl; overload;",
        "    // ADD: left out, its name repeats add (Pascal ignores case)"}},
      {"a result type alone tells nothing apart",
       {{"get", "()Ljava/lang/String;", {}}, {"get", "()V", {}}, {"get", "()[I", {}}},
       {"    function get: JString; cdecl; overload;",
        "    // get: left out, its name repeats get with the same parameter types",
        "    // get: left out, its name repeats get with the same parameter types"}},
  };
  for (const Case& c : cases) {
    for (bool merged : {false, true}) {
      SCOPED_TRACE(std::string(c.what) + (merged ? ", merged" : ", single"));
      TestClasses list;
      list.AddBytes(ClassWithMethods(c.methods), "p/Host.class");
      if (merged) list.AddBytes(testing::HandMadeClass("p/Other"), "p/Other.class");
      EXPECT_EQ(MethodLines(MaskedLines(list.Write(merged ? "/libs/host.jar" : ""))),
                merged || c.singleLines.empty() ? c.lines : c.singleLines);
    }
  }
}

}  // namespace
}  // namespace brastok

namespace brastok {
namespace {

// The plan says which members each interface declares and which it leaves out, before any text.
TEST(DeclareMembers, LaterNamesThatPascalTakesForEarlierOnesAreLeftOutWithWhy) {
  testing::ClassFileBuilder b;
  b.SetClass("p/Host", "java/lang/Object", 0x0021);
  b.AddField(0x0001, "CD_long", "J");
  b.AddField(0x0001, "CD_LONG", "J");
  b.AddMethod(0x0001, "cd_long", "()V");
  b.AddMethod(0x0001, "run", "(I)V");
  b.AddMethod(0x0001, "RUN", "(I)V");
  b.AddMethod(0x0001, "run", "(J)V");
  testing::TestClasses list;
  list.AddBytes(b.Build());
  const UnitPlan plan = testing::PlanTestUnit(list.List(), "");
  ASSERT_EQ(plan.classes.size(), 1u);
  const NameResolver& names = plan.names;
  PascalTypeCache types(names);
  ClassDeclarations d;
  DeclareMembers(plan, plan.classes[0], types, d);

  std::vector<std::string> accessors;
  for (const MemberDeclaration& m : d.accessors) accessors.push_back(m.leftOut.empty() ? "written" : m.leftOut);
  EXPECT_EQ(accessors, (std::vector<std::string>{
                           "written", "written",
                           "    // _GetCD_LONG: left out, its name repeats _GetCD_long (Pascal ignores case)",
                           "    // _SetCD_LONG: left out, its name repeats _SetCD_long (Pascal ignores case)"}));
  // The methods come before the properties, so the method cd_long keeps the name of both fields.
  std::vector<std::string> properties;
  for (const MemberDeclaration& m : d.properties) properties.push_back(m.leftOut.empty() ? "written" : m.leftOut);
  EXPECT_EQ(properties,
            (std::vector<std::string>{
                "    // CD_long: left out, its name repeats the method cd_long (Pascal ignores case)",
                "    // CD_LONG: left out, its name repeats the method cd_long (Pascal ignores case)"}));
  std::vector<std::string> methods;
  for (const MemberDeclaration& m : d.methods) {
    methods.push_back(m.leftOut.empty() ? plan.classes[0].prepared->members.Methods[m.member].Name + m.parameters
                                        : m.leftOut);
  }
  EXPECT_EQ(methods, (std::vector<std::string>{
                         "cd_long",
                         "run(P1: Integer)",
                         "    // RUN: left out, its name repeats run (Pascal ignores case)",
                         "run(P1: Int64)"}));
}

}  // namespace
}  // namespace brastok
