// Java and Kotlin names that are no Pascal identifiers: members named like Kotlin's "box-impl" are
// not written, parameter names from local-variable tables lose their "$" or fall back to the
// default name, and a setter whose parameter "a" + name is a reserved word escapes it with "&".
// Names that Java tells apart and Pascal does not (case, a field and a method of one name, overloads
// that differ only in their result): the first declaration of an interface stays, later ones that
// Pascal would take for it are left out. Each shape is shown with its exact lines in a single-class
// unit and in a merged unit, and both kinds of unit compile.
#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "PascalCheck.h"
#include "support/ClassFileBuilder.h"
#include "support/Fixtures.h"

namespace brastok {

using testing::MergedUnitOfArchive;
using testing::TestClass;
using testing::TestClassList;
namespace {

using testing::CheckWithFreePascal;
using testing::ClassFileBuilder;
using testing::CompiledClass;
using testing::PascalCheckReport;
using testing::ReadFileBytes;

constexpr uint16_t kPublic = 0x0001;
constexpr uint16_t kStatic = 0x0008;
constexpr uint16_t kFinal = 0x0010;
constexpr uint16_t kPublicClass = 0x0021;  // public, super

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  size_t start = 0;
  while (start < text.size()) {
    const size_t end = text.find("\r\n", start);
    if (end == std::string::npos) break;
    lines.push_back(text.substr(start, end - start));
    start = end + 2;
  }
  return lines;
}

// The lines of one class's block, from its class interface heading to its import class, with the
// GUID lines masked.
std::vector<std::string> ClassBlock(const std::string& unit, const std::string& name) {
  const std::vector<std::string> lines = Lines(unit);
  std::vector<std::string> block;
  bool inside = false;
  for (const std::string& line : lines) {
    if (line.rfind("  J" + name + "Class = interface(", 0) == 0) inside = true;
    if (!inside) continue;
    block.push_back(line.rfind("  ['{", 0) == 0 ? "  ['{GUID}']" : line);
    if (line.rfind("  TJ" + name + " = class(", 0) == 0) break;
  }
  return block;
}

// A class file shaped like Kotlin output: inline-class helpers named "...-impl", a suspend
// function's continuation, an extension receiver and a property setter, all with Java types so that
// the unit needs no other Kotlin class.
std::string KotlinShapedClass() {
  ClassFileBuilder b;
  b.SetClass("fixtures/names/KotlinShapes", "java/lang/Object", kPublicClass | kFinal);
  b.AddField(kPublic | kStatic | kFinal, "$$delegatedProperties", "[Ljava/lang/Object;");
  b.AddField(kPublic, "value-impl", "I");
  b.AddMethod(kPublic, "<init>", "()V");
  b.AddMethod(kPublic | kStatic, "constructor-impl", "(Ljava/lang/Object;)Ljava/lang/Object;");
  b.AddMethod(kPublic | kStatic | kFinal, "isSuccess-impl", "(Ljava/lang/Object;)Z");
  b.AddMethod(kPublic | kStatic | kFinal, "box-impl", "(Ljava/lang/Object;)Lfixtures/names/KotlinShapes;");
  b.AddMethod(kPublic | kFinal, "unbox-impl", "()Ljava/lang/Object;");
  b.AddMethod(kPublic | kFinal, "isSuccess", "()Z");
  auto& await = b.AddMethod(kPublic | kFinal, "await", "(ILjava/lang/Object;)Ljava/lang/Object;");
  await.attributes.push_back(b.CodeWithLocals({{"this", "Lfixtures/names/KotlinShapes;", 0},
                                               {"timeout", "I", 1},
                                               {"$completion", "Ljava/lang/Object;", 2}}));
  auto& configure = b.AddMethod(kPublic | kStatic | kFinal, "configure", "(Ljava/lang/StringBuilder;)V");
  configure.attributes.push_back(b.CodeWithLocals({{"$this$apply", "Ljava/lang/StringBuilder;", 0}}));
  auto& setName = b.AddMethod(kPublic | kFinal, "setName", "(Ljava/lang/String;)V");
  setName.attributes.push_back(
      b.CodeWithLocals({{"this", "Lfixtures/names/KotlinShapes;", 0}, {"<set-?>", "Ljava/lang/String;", 1}}));
  return b.Build();
}

const std::vector<std::string> kKotlinShapesBlock = {
    "  JKotlinShapesClass = interface(JObjectClass)",
    "  ['{GUID}']",
    "    { static Property Methods }",
    "    // $$delegatedProperties: left out, the bridge calls members by their Java name, which is no "
    "Pascal identifier",
    "",
    "    { static Methods }",
    "    {class} function init: JKotlinShapes; cdecl;",
    "    {class} procedure configure(_this_apply: JStringBuilder); cdecl;",
    "",
    "    { static Property }",
    "  end;",
    "",
    "  [JavaSignature('fixtures/names/KotlinShapes')]",
    "  JKotlinShapes = interface(JObject)",
    "  ['{GUID}']",
    "    { Property Methods }",
    "",
    "    { methods }",
    "    function isSuccess: Boolean; cdecl;",
    "    function await(timeout: Integer; _completion: JObject): JObject; cdecl;",
    "    procedure setName(P1: JString); cdecl;",
    "",
    "    { Property }",
    "  end;",
    "",
    "  TJKotlinShapes = class(TJavaGenericImport<JKotlinShapesClass, JKotlinShapes>) end;",
};

const std::vector<std::string> kInnerBlock = {
    "  JOuter_InnerClass = interface(JObjectClass)",
    "  ['{GUID}']",
    "    { static Property Methods }",
    "",
    "    { static Methods }",
    "    {class} function init(this_0: JOuter; count: Integer): JOuter_Inner; cdecl;",
    "",
    "    { static Property }",
    "  end;",
    "",
    "  [JavaSignature('fixtures/names/Outer$Inner')]",
    "  JOuter_Inner = interface(JObject)",
    "  ['{GUID}']",
    "    { Property Methods }",
    "",
    "    { methods }",
    "",
    "    { Property }",
    "  end;",
    "",
    "  TJOuter_Inner = class(TJavaGenericImport<JOuter_InnerClass, JOuter_Inner>) end;",
};

const std::vector<std::string> kShrunkFieldsBlock = {
    "  JShrunkFieldsClass = interface(JObjectClass)",
    "  ['{GUID}']",
    "    { static Property Methods }",
    "",
    "    { static Methods }",
    "    {class} function init: JShrunkFields; cdecl;",
    "",
    "    { static Property }",
    "  end;",
    "",
    "  [JavaSignature('fixtures/names/ShrunkFields')]",
    "  JShrunkFields = interface(JObject)",
    "  ['{GUID}']",
    "    { Property Methods }",
    "    function _Gets: SmallInt;",
    "    procedure _Sets(&as: SmallInt);",
    "    function _Getnd: Integer;",
    "    procedure _Setnd(&and: Integer);",
    "    function _Getsm: JObject;",
    "    procedure _Setsm(&asm: JObject);",
    "    function _Getrray: TJavaArray<Integer>;",
    "    procedure _Setrray(&array: TJavaArray<Integer>);",
    "",
    "    { methods }",
    "",
    "    { Property }",
    "    property s: SmallInt read _Gets write _Sets;",
    "    property nd: Integer read _Getnd write _Setnd;",
    "    property sm: JObject read _Getsm write _Setsm;",
    "    property rray: TJavaArray<Integer> read _Getrray write _Setrray;",
    "  end;",
    "",
    "  TJShrunkFields = class(TJavaGenericImport<JShrunkFieldsClass, JShrunkFields>) end;",
};

// Overloads as Kotlin writes them, which javac cannot compile: methods that differ only in their
// result, a static method "init" beside the constructor, and one named like a field's accessor.
std::string OverloadsClass() {
  ClassFileBuilder b;
  b.SetClass("fixtures/names/Overloads", "java/lang/Object", kPublicClass);
  b.AddField(kPublic | kStatic | kFinal, "NOP", "I");
  b.AddMethod(kPublic, "<init>", "()V");
  b.AddMethod(kPublic | kStatic, "max", "()I");
  b.AddMethod(kPublic | kStatic, "max", "()J");
  b.AddMethod(kPublic | kStatic, "max", "(I)I");
  b.AddMethod(kPublic | kStatic, "init", "()Lfixtures/names/Overloads;");
  b.AddMethod(kPublic | kStatic, "init", "(Ljava/lang/String;)Lfixtures/names/Overloads;");
  b.AddMethod(kPublic | kStatic, "_GetNOP", "()I");
  b.AddMethod(kPublic, "max", "()I");
  b.AddMethod(kPublic, "max", "()Ljava/lang/String;");
  return b.Build();
}

// Static max()J, _GetNOP (the accessor's name) and the instance max() returning a String are left
// out, each with a comment in its place; the instance max() stays beside the static one. The static
// methods named init are left out too, since the bridge would take them for constructors, and the
// constructor, alone with its name now, needs no overload mark.
const std::vector<std::string> kOverloadsBlock = {
    "  JOverloadsClass = interface(JObjectClass)",
    "  ['{GUID}']",
    "    { static Property Methods }",
    "    {class} function _GetNOP: Integer;",
    "",
    "    { static Methods }",
    "    {class} function init: JOverloads; cdecl;",
    "    {class} function max: Integer; cdecl; overload;",
    "    // max: left out, its name repeats max with the same parameter types",
    "    {class} function max(P1: Integer): Integer; cdecl; overload;",
    "    // init: left out, the bridge reads init on the class side as a constructor",
    "    // init: left out, the bridge reads init on the class side as a constructor",
    "    // _GetNOP: left out, its name repeats the accessor _GetNOP",
    "",
    "    { static Property }",
    "    {class} property NOP: Integer read _GetNOP;",
    "  end;",
    "",
    "  [JavaSignature('fixtures/names/Overloads')]",
    "  JOverloads = interface(JObject)",
    "  ['{GUID}']",
    "    { Property Methods }",
    "",
    "    { methods }",
    "    function max: Integer; cdecl; overload;",
    "    // max: left out, its name repeats max with the same parameter types",
    "",
    "    { Property }",
    "  end;",
    "",
    "  TJOverloads = class(TJavaGenericImport<JOverloadsClass, JOverloads>) end;",
};

// Left out: _GetCD_LONG and the property CD_LONG (CD_long came first), the property NOP (the method
// nop took the name), the accessors and the property of VALUE (value came first), the properties
// size and end (the methods size and End took the names; "&" is no part of a name), and
// Resize(width: Integer), whose parameter types are those of resize(by: Integer). The static field
// count and the instance method count() stay: they are in different interfaces.
const std::vector<std::string> kClashesBlock = {
    "  JClashesClass = interface(JObjectClass)",
    "  ['{GUID}']",
    "    { static Property Methods }",
    "    {class} function _GetCD_long: JString;",
    "    // _GetCD_LONG: left out, its name repeats _GetCD_long (Pascal ignores case)",
    "    {class} function _GetNOP: JClashes;",
    "    {class} function _Getcount: Integer;",
    "",
    "    { static Methods }",
    "    {class} function nop: JClashes; cdecl;",
    "    {class} function init: JClashes; cdecl;",
    "",
    "    { static Property }",
    "    {class} property CD_long: JString read _GetCD_long;",
    "    // CD_LONG: left out, its name repeats CD_long (Pascal ignores case)",
    "    // NOP: left out, its name repeats the method nop (Pascal ignores case)",
    "    {class} property count: Integer read _Getcount;",
    "  end;",
    "",
    "  [JavaSignature('fixtures/names/Clashes')]",
    "  JClashes = interface(JObject)",
    "  ['{GUID}']",
    "    { Property Methods }",
    "    function _Getvalue: Integer;",
    "    procedure _Setvalue(avalue: Integer);",
    "    // _GetVALUE: left out, its name repeats _Getvalue (Pascal ignores case)",
    "    // _SetVALUE: left out, its name repeats _Setvalue (Pascal ignores case)",
    "    function _Getsize: Integer;",
    "    procedure _Setsize(asize: Integer);",
    "    function _Getend: Integer;",
    "    procedure _Setend(aend: Integer);",
    "",
    "    { methods }",
    "    function count: Integer; cdecl;",
    "    function size: Integer; cdecl;",
    "    function &End: Integer; cdecl;",
    "    procedure resize(by: Integer); cdecl; overload;",
    "    // Resize: left out, its name repeats resize (Pascal ignores case)",
    "    procedure resize(by: Int64); cdecl; overload;",
    "",
    "    { Property }",
    "    property value: Integer read _Getvalue write _Setvalue;",
    "    // VALUE: left out, its name repeats value (Pascal ignores case)",
    "    // size: left out, its name repeats the method size",
    "    // end: left out, its name repeats the method End (Pascal ignores case)",
    "  end;",
    "",
    "  TJClashes = class(TJavaGenericImport<JClashesClass, JClashes>) end;",
};

struct NameFixture {
  const char* className;  // the Pascal base name
  std::string fileName;
  std::string bytes;
  const std::vector<std::string>* block;
};

std::vector<NameFixture> NameFixtures(const std::string& set) {
  auto compiled = [&set](const std::string& internalName) {
    return ReadFileBytes(CompiledClass(set, internalName));
  };
  return {
      {"KotlinShapes", "fixtures/names/KotlinShapes.class", KotlinShapedClass(), &kKotlinShapesBlock},
      {"Outer", "fixtures/names/Outer.class", compiled("fixtures/names/Outer"), nullptr},
      {"Outer_Inner", "fixtures/names/Outer$Inner.class", compiled("fixtures/names/Outer$Inner"),
       &kInnerBlock},
      {"ShrunkFields", "fixtures/names/ShrunkFields.class", compiled("fixtures/names/ShrunkFields"),
       &kShrunkFieldsBlock},
      {"Overloads", "fixtures/names/Overloads.class", OverloadsClass(), &kOverloadsBlock},
      {"Clashes", "fixtures/names/Clashes.class", compiled("fixtures/names/Clashes"), &kClashesBlock},
  };
}

TEST(PascalNames, SingleClassUnitsWriteTheRewrittenNamesAndCompile) {
  for (const char* set : {"classes-8", "classes-17"}) {
    std::vector<std::unique_ptr<TestClass>> owners;
    TestClassList list;
    std::vector<std::string> units;
    for (const NameFixture& f : NameFixtures(set)) {
      SCOPED_TRACE(std::string(set) + " " + f.fileName);
      ASSERT_FALSE(f.bytes.empty());
      auto converter = std::make_unique<TestClass>();
      const std::string unit = converter->ConvertData(f.bytes, f.fileName, "");
      ASSERT_NE(unit.find("unit Androidapi.JNI.fixtures.names." + std::string(f.className) + ";"),
                std::string::npos)
          << unit;
      if (f.block != nullptr) {
        EXPECT_EQ(ClassBlock(unit, f.className), *f.block);
      }
      EXPECT_EQ(unit.find("-impl"), std::string::npos);
      units.push_back(unit);
      list.push_back(converter.get());
      owners.push_back(std::move(converter));
    }
    // The inner class's unit uses the outer class's unit: all of them compile together.
    const PascalCheckReport report = CheckWithFreePascal(units, list);
    EXPECT_TRUE(report.CompiledCleanly()) << set << "\n" << report.Summary() << report.compilerOutput;
  }
}

TEST(PascalNames, MergedUnitWritesTheSameLinesAndCompiles) {
  std::vector<std::unique_ptr<TestClass>> owners;
  TestClassList list;
  const std::vector<NameFixture> fixtures = NameFixtures("classes-17");
  for (const NameFixture& f : fixtures) {
    auto converter = std::make_unique<TestClass>();
    converter->options.MultiMode = true;
    ASSERT_TRUE(converter->ConvertData(f.bytes, f.fileName, "").empty() && converter->KeptForMergedUnit()) << f.fileName;
    list.push_back(converter.get());
    owners.push_back(std::move(converter));
  }
  std::string jarName = "names-fixtures.jar";
  const std::string unit = MergedUnitOfArchive(list, jarName);
  ASSERT_NE(unit.find("unit Androidapi.JNI.names_fixtures;"), std::string::npos);
  for (const NameFixture& f : fixtures) {
    SCOPED_TRACE(f.fileName);
    if (f.block != nullptr) {
      EXPECT_EQ(ClassBlock(unit, f.className), *f.block);
    }
  }
  EXPECT_EQ(unit.find("-impl"), std::string::npos);

  const PascalCheckReport report = CheckWithFreePascal({unit}, list);
  EXPECT_TRUE(report.CompiledCleanly()) << report.Summary() << report.compilerOutput;
}

// The setter line keeps its descriptor comment after the escaped parameter.
TEST(PascalNames, EscapedSetterParameterKeepsTheTypeSignature) {
  TestClass converter;
  converter.options.IsAutoAddTypeSignatures = true;
  const std::string unit =
      converter.Convert(CompiledClass("classes-17", "fixtures/names/ShrunkFields"), "");
  const std::vector<std::string> lines = Lines(unit);
  for (const char* expected :
       {"    procedure _Sets(&as: SmallInt); //(S)V", "    procedure _Setnd(&and: Integer); //(I)V",
        "    procedure _Setsm(&asm: JObject); //(Ljava/lang/Object;)V",
        "    procedure _Setrray(&array: TJavaArray<Integer>); //([I)V"}) {
    EXPECT_NE(std::find(lines.begin(), lines.end(), expected), lines.end()) << expected << "\n" << unit;
  }
}

// One static method (I)V per local-variable name; the table says what the parameter is called.
TEST(PascalNames, ParameterNamesFromLocalTables) {
  const struct {
    const char* local;
    const char* written;
    const char* why;
  } cases[] = {
      {"$completion", "_completion", "Kotlin's continuation"},
      {"$this$apply", "_this_apply", "Kotlin's extension receiver"},
      {"this$0", "this_0", "javac's outer instance"},
      {"$", "_", "a lone dollar sign is an identifier once replaced"},
      {"<set-?>", "P1", "Kotlin's setter parameter: angle brackets, hyphen and question mark"},
      {"9lives", "P1", "starts with a digit"},
      {"$0", "_0", "the digit no longer comes first"},
      {"a-b", "P1", "a hyphen"},
      {"my name", "P1", "a blank inside"},
      {"", "P1", "empty"},
      {"gr\xC3\xB6\xC3\x9F"
       "e",
       "gr\xC3\xB6\xC3\x9F"
       "e",
       "letters outside ASCII are letters"},
      {"end", "aend", "a reserved word still gets its prefix"},
  };
  ClassFileBuilder b;
  b.SetClass("fixtures/names/LocalNames", "java/lang/Object", kPublicClass);
  for (size_t i = 0; i < std::size(cases); ++i) {
    auto& m = b.AddMethod(kPublic | kStatic, "m" + std::to_string(i), "(I)V");
    m.attributes.push_back(b.CodeWithLocals({{cases[i].local, "I", 0}}));
  }
  // The duplicate test sees the rewritten names: "$x" and "_x" are the same parameter name.
  auto& twice = b.AddMethod(kPublic | kStatic, "twice", "(II)V");
  twice.attributes.push_back(b.CodeWithLocals({{"$x", "I", 0}, {"_x", "I", 1}}));

  TestClass converter;
  const std::vector<std::string> lines =
      Lines(converter.ConvertData(b.Build(), "fixtures/names/LocalNames.class", ""));
  auto has = [&lines](const std::string& line) {
    return std::find(lines.begin(), lines.end(), line) != lines.end();
  };
  for (size_t i = 0; i < std::size(cases); ++i) {
    SCOPED_TRACE(cases[i].why);
    EXPECT_TRUE(
        has("    {class} procedure m" + std::to_string(i) + "(" + cases[i].written + ": Integer); cdecl;"));
  }
  EXPECT_TRUE(has("    {class} procedure twice(_x: Integer; P2: Integer); cdecl;"));
}

}  // namespace
}  // namespace brastok
