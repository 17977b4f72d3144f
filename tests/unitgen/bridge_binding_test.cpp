// What a unit declares so that Delphi's JNI bridge can bind it: members it could never bind are left
// out with the reason, and a Java interface derives from one of its super-interfaces.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "support/ClassSpecs.h"
#include "support/TestClass.h"
#include "support/UnitgenText.h"
#include "unitgen/UnitPlan.h"

namespace brastok {
namespace {

using testing::Build;
using testing::ClassFileBuilder;
using testing::Field;
using testing::Method;
using testing::TestClasses;

constexpr uint16_t kPublicInterface = 0x0601;  // public, interface, abstract

bool HasLine(const std::vector<std::string>& lines, const std::string& line) {
  return std::find(lines.begin(), lines.end(), line) != lines.end();
}

std::string Interface(const std::string& name, const std::vector<std::string>& supers,
                      const std::vector<std::pair<std::string, std::string>>& methods) {
  ClassFileBuilder b;
  b.SetClass(name, "java/lang/Object", kPublicInterface);
  for (const std::string& s : supers) b.AddInterface(s);
  for (const auto& [methodName, descriptor] : methods) b.AddMethod(0x0401, methodName, descriptor);  // public abstract
  return b.Build();
}

TEST(BridgeBinding, MembersTheBridgeCouldNeverBindAreLeftOutWithWhy) {
  ClassFileBuilder b;
  b.SetClass("p/Grid", "java/lang/Object", 0x0021);
  b.AddField(0x0001, "cells", "[[F");
  b.AddField(0x0009, "$stable", "I");
  b.AddMethod(0x0001, "<init>", "([[[I)V");
  b.AddMethod(0x0009, "init", "(Ljava/util/Map;)V");
  b.AddMethod(0x0001, "checkElementIndex$kotlin_stdlib", "(II)V");
  b.AddMethod(0x0001, "row", "(I)[F");
  b.AddMethod(0x0001, "row", "([[Ljava/lang/String;)V");
  b.AddMethod(0x0001, "size", "()S");
  TestClasses list;
  list.AddBytes(b.Build());
  list[0].options.IsDeclareExternalTypes = true;
  const std::vector<std::string> lines = testing::MaskedLines(testing::MergedUnitText(list.List(), ""));
  for (const char* expected : {
           "    // cells: left out, a two-dimensional array (float[][]) has no type the bridge can call",
           "    // $stable: left out, the bridge calls members by their Java name, which is no Pascal identifier",
           "    // init: left out, a three-dimensional array (int[][][]) has no type the bridge can call",
           "    // init: left out, the bridge reads init on the class side as a constructor",
           "    // checkElementIndex$kotlin_stdlib: left out, the bridge calls members by their Java name, which "
           "is no Pascal identifier",
           "    // row: left out, a two-dimensional array (java.lang.String[][]) has no type the bridge can call",
           // The row left standing is alone with its name: no overload mark.
           "    function row(P1: Integer): TJavaArray<Single>; cdecl;",
           "    function size: SmallInt; cdecl;",
       }) {
    EXPECT_TRUE(HasLine(lines, expected)) << expected;
  }
  // A left-out member brings no type in: java.util.Map is neither declared nor used.
  for (const std::string& line : lines) EXPECT_EQ(line.find("JMap"), std::string::npos) << line;
  // Nothing else of a left-out field is declared: its comment is the one line that names it.
  EXPECT_EQ(std::count_if(lines.begin(), lines.end(),
                          [](const std::string& line) { return line.find("cells") != std::string::npos; }),
            1);
}

TEST(BridgeBinding, InterfaceDerivesFromItsFirstNameableSuperInterfaceAndRepeatsTheOthers) {
  TestClasses list;
  list.AddBytes(Interface("p/Both", {"java/lang/Runnable", "p/Named", "p/Sized"}, {{"both", "()V"}}));
  list.AddBytes(Interface("p/Named", {"p/Base"}, {{"name", "()Ljava/lang/String;"}}));
  list.AddBytes(Interface("p/Sized", {}, {{"size", "()I"}, {"both", "()V"}}));
  list.AddBytes(Interface("p/Base", {}, {{"base", "()V"}}));
  list.ForEach([](testing::TestClass& c) {
    c.options.IsUsesSuperClass = true;
    c.options.IsDeclareExternalTypes = true;
  });
  const UnitPlan plan = testing::PlanTestUnit(list.List(), "Androidapi.JNI.both");
  const std::vector<std::string> lines = testing::MaskedLines(testing::MergedUnitText(list.List(), "Androidapi.JNI.both"));
  // java.lang.Runnable is taken to come with JavaTypes here (no known declarations).
  EXPECT_TRUE(HasLine(lines, "  JBothClass = interface(JRunnableClass) // or JObjectClass"));
  EXPECT_TRUE(HasLine(lines, "  JBoth = interface(JRunnable) // or IJavaInstance"));
  EXPECT_TRUE(HasLine(lines, "  JNamed = interface(JBase) // or IJavaInstance"));
  EXPECT_TRUE(HasLine(lines, "  JSized = interface(IJavaInstance)"));
  // Both repeats what Named, Base and Sized declare, but not what it declares itself.
  const auto methods = std::find(lines.begin(), lines.end(), "  JBoth = interface(JRunnable) // or IJavaInstance");
  ASSERT_NE(methods, lines.end());
  const std::vector<std::string> block(methods, std::find(methods, lines.end(), "  end;"));
  for (const char* expected : {"    procedure both; cdecl;", "    function name: JString; cdecl;",
                               "    procedure base; cdecl;", "    function size: Integer; cdecl;",
                               "    // both: left out, its name repeats both with the same parameter types"}) {
    EXPECT_TRUE(HasLine(block, expected)) << expected;
  }
  // Parents first: Base before Named, Named and Sized before Both.
  std::vector<std::string> order;
  for (size_t index : plan.blockOrder) order.push_back(plan.classes[index].baseName);
  EXPECT_LT(std::find(order.begin(), order.end(), "Base"), std::find(order.begin(), order.end(), "Named"));

  // Without the option, as before: the default bases, nothing repeated.
  list.ForEach([](testing::TestClass& c) { c.options.IsUsesSuperClass = false; });
  const std::vector<std::string> plain = testing::MaskedLines(testing::MergedUnitText(list.List(), "Androidapi.JNI.both"));
  EXPECT_TRUE(HasLine(plain, "  JBoth = interface(IJavaInstance)"));
  EXPECT_EQ(std::count(plain.begin(), plain.end(), "    procedure base; cdecl;"), 1) << "only in Base's own block";
}

TEST(BridgeBinding, InterfaceWithoutANameableSuperInterfaceKeepsTheDefaultBases) {
  TestClasses list;
  list.AddBytes(Interface("p/Lonely", {"q/Elsewhere"}, {{"go", "()V"}}));
  list.AddBytes(Interface("p/Other", {}, {}));
  list.ForEach([](testing::TestClass& c) {
    c.options.IsUsesSuperClass = true;
    c.options.IsDeclareExternalTypes = false;
  });
  const std::vector<std::string> lines = testing::MaskedLines(testing::MergedUnitText(list.List(), "Androidapi.JNI.x"));
  EXPECT_TRUE(HasLine(lines, "  JLonely = interface(IJavaInstance)"));
  EXPECT_TRUE(HasLine(lines, "  JLonelyClass = interface(JObjectClass)"));
}

}  // namespace
}  // namespace brastok
