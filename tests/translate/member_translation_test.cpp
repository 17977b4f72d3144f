// Member preparation, the member access filters, deprecation and parameter lists.
#include <gtest/gtest.h>

#include <algorithm>

#include <cstdint>
#include <iterator>
#include <string>
#include <vector>

#include "support/TestClass.h"
#include "support/ClassFileBuilder.h"
#include "support/TranslateHelpers.h"
#include "translate/ConstantPool.h"
#include "translate/MemberTranslation.h"

namespace brastok {

using testing::BuildParameterList;
using testing::TestClass;
namespace {

using testing::Bytes;
using testing::ClassFileBuilder;
using testing::CodeWithTables;
using testing::FindField;
using testing::FindMethod;
using testing::kDefaultNames;
using testing::Local;
using testing::LocalRow;
using testing::LocalTable;
using testing::ParseClass;
using testing::ParseCompiled;

// Access bits from the class-file format, combined with | in the tables below. The value 0x0040
// means bridge on a method but volatile on a field, so kBridge belongs in method flags alone.
constexpr uint16_t kPublic = 0x0001;
constexpr uint16_t kPrivate = 0x0002;
constexpr uint16_t kProtected = 0x0004;
constexpr uint16_t kStatic = 0x0008;
constexpr uint16_t kFinal = 0x0010;
constexpr uint16_t kBridge = 0x0040;
constexpr uint16_t kSynthetic = 0x1000;

// ---- Access filters ------------------------------------------------------------------------------

TEST(AccessFilters, DecideVisibilityFromAccessBitsAndOption) {
  // Rows are filled by position and five of the members are bool, so a member added in the middle
  // shifts the remaining values without a compile error. Keep the declaration order and the rows
  // in step.
  struct Case {
    const char* comment;
    uint16_t flags;
    bool packagePrivate;  // IsGetNoAccessForItem
    bool accessible, visible, staticVisible, instanceVisible;
  };
  // The four answers differ most for a static item without public, private or protected: it counts
  // as accessible with the option on or off, yet is not visible, so accessibility alone must not
  // decide what is shown. Private and protected win over everything else: even public and private
  // together give four times false.
  const Case cases[] = {
      {"public instance", kPublic, false, true, true, false, true},
      {"public instance, option on", kPublic, true, true, true, false, true},
      {"public final instance", kPublic | kFinal, false, true, true, false, true},
      {"public static", kPublic | kStatic, false, true, true, true, false},
      {"public static final, option on", kPublic | kStatic | kFinal, true, true, true, true, false},
      {"package-private instance, option off", 0, false, false, false, false, false},
      {"package-private instance, option on", 0, true, true, true, false, true},
      {"package-private final instance, option on", kFinal, true, true, true, false, true},
      {"package-private static, option off", kStatic, false, true, false, false, false},
      {"package-private static, option on", kStatic, true, true, false, false, false},
      {"private", kPrivate, true, false, false, false, false},
      {"private static", kPrivate | kStatic, true, false, false, false, false},
      {"protected", kProtected, true, false, false, false, false},
      {"protected static", kProtected | kStatic, false, false, false, false, false},
      {"public and private together", kPublic | kPrivate, true, false, false, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.comment);
    // A new converter per row keeps the option of one row from leaking into the next. No class is
    // loaded, since the filters need just the flags and the options.
    TestClass converter;
    converter.options.IsGetNoAccessForItem = c.packagePrivate;
    EXPECT_EQ(IsItemAccessible(c.flags, converter.options), c.accessible);
    EXPECT_EQ(IsItemVisible(c.flags, converter.options), c.visible);
    EXPECT_EQ(IsStaticItemVisible(c.flags, converter.options), c.staticVisible);
    EXPECT_EQ(IsInstanceItemVisible(c.flags, converter.options), c.instanceVisible);
  }
}

TEST(AccessFilters, CompilerMadeMembersAreNeverVisible) {
  // These are flag sets that would pass as public, or as package-private with the option on, if
  // the synthetic bit did not rule them out.
  const uint16_t flags[] = {
      kPublic | kSynthetic,
      kPublic | kStatic | kSynthetic,
      kPublic | kBridge | kSynthetic,  // a bridge method, as javac writes it
      kSynthetic,                      // package-private, shown only with the option on
      kStatic | kFinal | kSynthetic,
  };
  // Both settings are run because the plain kSynthetic row would be hidden with the option off
  // anyway; it tests the synthetic bit only with the option on.
  for (bool packagePrivate : {false, true}) {
    TestClass converter;
    converter.options.IsGetNoAccessForItem = packagePrivate;
    for (uint16_t f : flags) {
      // The flags are printed in decimal: the bridge row, 0x1041, appears as 4161 in a failure
      // message.
      SCOPED_TRACE("flags " + std::to_string(f) + (packagePrivate ? ", option on" : ", option off"));
      EXPECT_FALSE(IsItemVisible(f, converter.options));
      EXPECT_FALSE(IsStaticItemVisible(f, converter.options));
      EXPECT_FALSE(IsInstanceItemVisible(f, converter.options));
    }
  }
}

// ---- PrepareMembers ------------------------------------------------------------------------------

struct ExpectedMethod {
  // The raw name and descriptor are the key that finds the method in the class file; both are
  // needed because names such as valueOf occur twice. The other members are the expected results,
  // and the descriptor is also compared with the prepared one.
  const char* name;
  const char* descriptor;
  std::string Name, Name_Pascal, Name_C;
  bool IsOverload;
};

// The prepared member that stands for the model's `member` (members are prepared in the model's
// order), or null.
template <class Prepared, class Member>
const Prepared* PreparedOf(const std::vector<Prepared>& prepared, const std::vector<Member>& modelMembers,
                           const Member* member) {
  if (member == nullptr || prepared.size() != modelMembers.size()) return nullptr;
  const size_t index = static_cast<size_t>(member - modelMembers.data());
  return index < prepared.size() ? &prepared[index] : nullptr;
}

void ExpectPreparedMethods(const TestClass& converter, const PreparedMembers& members,
                           const std::vector<ExpectedMethod>& expected) {
  for (const ExpectedMethod& e : expected) {
    SCOPED_TRACE(std::string(e.name) + e.descriptor);
    const PreparedMethod* method = PreparedOf(members.Methods, converter.ClassFile().Methods, FindMethod(converter, e.name, e.descriptor));
    ASSERT_NE(method, nullptr);
    EXPECT_EQ(method->Name, e.Name);
    EXPECT_EQ(method->Name_Pascal, e.Name_Pascal);
    EXPECT_EQ(method->Name_C, e.Name_C);
    EXPECT_EQ(method->Descriptor, e.descriptor);
    EXPECT_EQ(method->IsOverload, e.IsOverload);
  }
}

TEST(PrepareMembers, FillsNameVariantsOfJavacFields) {
  auto converter = ParseCompiled("classes-17", "fixtures/translate/Members");
  const PreparedMembers members = PrepareMembers(converter->ClassFile(), converter->options);
  struct Case {
    const char* name;
    std::string Name_Pascal, Name_C, Descriptor;
  };
  const Case cases[] = {
      {"LIMIT", "LIMIT", "Class_LIMIT", "I"},
      {"LOCK", "LOCK", "Class_LOCK", "Ljava/lang/Object;"},
      {"type", "&type", "Class_type", "I"},
      {"guarded", "guarded", "guarded", "I"},
      {"packageField", "packageField", "packageField", "I"},
      {"hidden", "hidden", "hidden", "I"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const PreparedField* field = PreparedOf(members.Fields, converter->ClassFile().Fields, FindField(*converter, c.name));
    ASSERT_NE(field, nullptr);
    EXPECT_EQ(field->Name, c.name);
    EXPECT_EQ(field->Name_Pascal, c.Name_Pascal);
    EXPECT_EQ(field->Name_C, c.Name_C);
    EXPECT_EQ(field->Descriptor, c.Descriptor);
  }
}

// A method is an overload when another visible method has the same name after folding A-Z.
// Visibility is tested on both sides, so a hidden method neither gets the mark nor gives it to a
// visible one.
TEST(PrepareMembers, MarksOverloadsAmongVisibleMethodsIgnoringCase) {
  auto converter = ParseCompiled("classes-17", "fixtures/translate/Members");
  // Name_C shows the visibility of a row at a glance: Class_get is the public get, plain get the
  // private one. It also drops the angle brackets, so <init> becomes Class_init, while the
  // invisible <clinit> ends as init without the prefix.
  ExpectPreparedMethods(
      *converter, PrepareMembers(converter->ClassFile(), converter->options),
      {
          {"<init>", "()V", "<init>", "<init>", "Class_init", false},
          // The static initializer turns into <init> too, but stays invisible, so it is no overload
          // of the constructor.
          {"<clinit>", "()V", "<init>", "<init>", "init", false},
          // Static and instance methods are compared alike.
          {"valueOf", "(Ljava/lang/String;)Lfixtures/translate/Members;", "valueOf", "valueOf",
           "Class_valueOf", true},
          {"valueOf", "(I)Ljava/lang/String;", "valueOf", "valueOf", "Class_valueOf", true},
          // A private get never matches the public one.
          {"get", "()I", "get", "get", "Class_get", false},
          {"get", "(I)I", "get", "get", "get", false},
          // Pascal names ignore case, so run and RUN clash.
          {"run", "()V", "run", "run", "Class_run", true},
          {"RUN", "()V", "RUN", "RUN", "Class_RUN", true},
          {"guardedMethod", "()V", "guardedMethod", "guardedMethod", "guardedMethod", false},
          {"packageStatic", "()V", "packageStatic", "packageStatic", "packageStatic", false},
          {"packageInstance", "()V", "packageInstance", "packageInstance", "packageInstance", false},
          // The bridge compareTo(Object) is compiler-made: invisible, and no overload of the real one.
          {"compareTo", "(Lfixtures/translate/Members;)I", "compareTo", "compareTo", "Class_compareTo",
           false},
          {"compareTo", "(Ljava/lang/Object;)I", "compareTo", "compareTo", "compareTo", false},
          {"begin", "()V", "begin", "&begin", "Class_begin", false},
      });
}

TEST(PrepareMembers, PackagePrivateOptionMakesInstanceMembersVisible) {
  auto converter = ParseCompiled("classes-17", "fixtures/translate/Members");
  ConversionOptions options = converter->options;
  options.IsGetNoAccessForItem = true;
  const PreparedMembers members = PrepareMembers(converter->ClassFile(), options);

  EXPECT_EQ(PreparedOf(members.Fields, converter->ClassFile().Fields, FindField(*converter, "packageField"))->Name_C, "Class_packageField");
  ExpectPreparedMethods(
      *converter, members,
      {
          {"packageInstance", "()V", "packageInstance", "packageInstance", "Class_packageInstance", false},
          // A static member without public stays hidden whatever the option.
          {"packageStatic", "()V", "packageStatic", "packageStatic", "packageStatic", false},
          {"run", "()V", "run", "run", "Class_run", true},
      });
}

TEST(PrepareMembers, HandMadeNamesThatAreNoIdentifiersComeOutEmpty) {
  ClassFileBuilder b;
  b.SetClass("kotlin/Result", "java/lang/Object", 0x0031);
  b.AddMethod(kPublic | kFinal, "getValue-impl", "()Ljava/lang/Object;");
  b.AddMethod(kPublic | kStatic, "box-impl", "(Ljava/lang/Object;)Lkotlin/Result;");
  b.AddMethod(kPublic | kStatic, "constructor-impl", "(Ljava/lang/Object;)Ljava/lang/Object;");
  b.AddField(kPublic, "<set-?>", "I");
  b.AddField(kPublic, "1st", "I");
  b.AddMethod(kPublic, "Ab", "()V");
  b.AddMethod(kPublic, "aB", "(I)V");
  b.AddMethod(kPublic, "été", "()V");  // été and ÉTÉ differ outside A-Z
  b.AddMethod(kPublic, "ÉTÉ", "(I)V");
  b.AddMethod(kPublic, "end", "()V").nameIndex = 0x7FFF;  // a name index past the pool
  auto converter = ParseClass(b.Build());
  const PreparedMembers members = PrepareMembers(converter->ClassFile(), converter->options);

  const auto& methods = members.Methods;
  ASSERT_EQ(methods.size(), 8u);
  for (int i = 0; i < 3; ++i) {
    SCOPED_TRACE(GetUtf8Text(converter->ClassFile(), converter->ClassFile().Methods[i].Name_Index));
    EXPECT_EQ(methods[i].Name, "");
    EXPECT_EQ(methods[i].Name_Pascal, "");
  }
  ASSERT_EQ(members.Fields.size(), 2u);
  for (size_t i = 0; i < members.Fields.size(); ++i) {
    const PreparedField& field = members.Fields[i];
    SCOPED_TRACE(GetUtf8Text(converter->ClassFile(), converter->ClassFile().Fields[i].Name_Index));
    EXPECT_EQ(field.Name, "");
  }
  EXPECT_TRUE(methods[3].IsOverload);
  EXPECT_TRUE(methods[4].IsOverload);
  EXPECT_EQ(methods[5].Name, "été");
  EXPECT_FALSE(methods[5].IsOverload);
  EXPECT_FALSE(methods[6].IsOverload);
  EXPECT_EQ(methods[7].Name, "");
  EXPECT_EQ(methods[7].Descriptor, "()V");
}

// ---- IsDeprecated --------------------------------------------------------------------------------

TEST(IsDeprecated, ReadsTheDeprecatedAttributeOnly) {
  // Each method carries one variation, and all share the descriptor ()V so that the name alone
  // finds them. Attribute names are compared ignoring case, but must match in full: Deprecate, one
  // letter short, does not count.
  ClassFileBuilder b;
  b.SetClass("p/Old", "java/lang/Object", 0x0021);
  b.AddMethod(kPublic, "upper", "()V").attributes.push_back(b.Marker("DEPRECATED"));
  b.AddMethod(kPublic, "plain", "()V").attributes.push_back(b.Marker("Deprecated"));
  Bytes annotations;
  // The body holds one annotation: a count of 1, the index of its type, and 0 element pairs, six
  // bytes in all. The annotation by itself does not make the method deprecated; the separate
  // attribute does.
  annotations.U2(1).U2(b.Utf8("Ljava/lang/Deprecated;")).U2(0);
  b.AddMethod(kPublic, "annotated", "()V")
      .attributes.push_back({b.Utf8("RuntimeVisibleAnnotations"), annotations.str()});
  b.AddMethod(kPublic, "near", "()V").attributes.push_back(b.Marker("Deprecate"));
  b.AddMethod(kPublic, "bare", "()V");
  auto withCode = b.CodeWithLocals({});
  // Here the marker comes second, after a Code attribute, so the search has to go on past
  // attributes of another name.
  auto& last = b.AddMethod(kPublic, "coded", "()V");
  last.attributes.push_back(withCode);
  last.attributes.push_back(b.Marker("deprecated"));
  auto converter = ParseClass(b.Build());

  struct Case {
    const char* name;
    bool deprecated;
  };
  const Case cases[] = {{"upper", true}, {"plain", true}, {"annotated", false},
                        {"near", false}, {"bare", false}, {"coded", true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const TMethod_Info* method = FindMethod(*converter, c.name, "()V");
    ASSERT_NE(method, nullptr);
    EXPECT_EQ(IsDeprecated(converter->ClassFile(), *method), c.deprecated);
  }
}

// javac writes the Deprecated attribute itself for a method declared deprecated, so oldWay checks
// the lookup against real compiler output, with begin as the counterexample.
TEST(IsDeprecated, JavacDeprecatedMethodIsDeprecated) {
  auto converter = ParseCompiled("classes-17", "fixtures/translate/Members");
  EXPECT_TRUE(IsDeprecated(converter->ClassFile(), *FindMethod(*converter, "oldWay", "()V")));
  EXPECT_FALSE(IsDeprecated(converter->ClassFile(), *FindMethod(*converter, "begin", "()V")));
}

// ---- BuildParameterList --------------------------------------------------------------------------

struct ListCase {
  // `expected` is the whole list with its parentheses, or an empty string, not "()", for a method
  // without parameters.
  const char* name;
  const char* descriptor;
  std::string expected;
};

const std::vector<ListCase>& JavacParameterLists() {
  static const std::vector<ListCase> cases = {
      // Long and double take two slots; a static method starts at slot 0.
      {"staticWide", "(JIDLjava/lang/String;)V",
       "(first: Int64; second: Integer; third: Double; fourth: JString)"},
      {"instanceWide", "(DJ[ILjava/lang/String;)V",
       "(first: Double; second: Int64; third: TJavaArray<Integer>; fourth: JString)"},
      // Arrays take one slot whatever their element; int[][] keeps its dimensions.
      {"staticArrays", "([[I[J[Ljava/lang/String;C)V",
       "(grid: TJavaArray<TJavaArray<Integer>>; longs: TJavaArray<Int64>; names: TJavaObjectArray<JString>; last: Char)"},
      {"instanceFirst", "(ILjava/lang/String;)V", "(count: Integer; name: JString)"},
      {"staticFirst", "(II)V", "(a: Integer; b: Integer)"},
      {"reserved", "(ILjava/lang/String;Ljava/lang/Object;Ljava/lang/Object;)V",
       "(aend: Integer; aType: JString; at: JObject; begins: JObject)"},
      {"substringIsNoDuplicate", "(II)V", "(data: Integer; a: Integer)"},
      {"duplicateIgnoringCase", "(II)V", "(data: Integer; P2: Integer)"},
      {"dollars", "(III)V", "(_completion: Integer; a_b: Integer; _: Integer)"},
      {"noParameters", "()V", ""},
  };
  return cases;
}

TEST(BuildParameterList, NamesJavacParametersByTheirSlots) {
  // classes-17-params has no local-variable tables; its MethodParameters attributes give the same
  // names.
  for (const char* set : {"classes-8", "classes-11", "classes-17", "classes-17-params"}) {
    auto converter = ParseCompiled(set, "fixtures/translate/ParameterNames");
    for (const ListCase& c : JavacParameterLists()) {
      SCOPED_TRACE(std::string(set) + " " + c.name);
      const TMethod_Info* method = FindMethod(*converter, c.name, c.descriptor);
      ASSERT_NE(method, nullptr);
      EXPECT_EQ(BuildParameterList(converter->ClassFile(), *method, kDefaultNames), c.expected);
    }
  }
}

TEST(BuildParameterList, InnerClassConstructorNamesTheOuterInstance) {
  // javac passes the outer instance first and calls it this$0 in the local-variable table, and in
  // MethodParameters too.
  for (const char* set : {"classes-17", "classes-17-params"}) {
    SCOPED_TRACE(set);
    auto inner = ParseCompiled(set, "fixtures/translate/Outer$Inner");
    const TMethod_Info* constructor =
        FindMethod(*inner, "<init>", "(Lfixtures/translate/Outer;IJ)V");
    ASSERT_NE(constructor, nullptr);
    EXPECT_EQ(BuildParameterList(inner->ClassFile(), *constructor, kDefaultNames),
              "(this_0: JOuter; value: Integer; total: Int64)");
  }

  auto nested = ParseCompiled("classes-17", "fixtures/translate/Outer$Nested");
  const TMethod_Info* nestedConstructor = FindMethod(*nested, "<init>", "(I)V");
  ASSERT_NE(nestedConstructor, nullptr);
  EXPECT_EQ(BuildParameterList(nested->ClassFile(), *nestedConstructor, kDefaultNames), "(value: Integer)");
}

TEST(BuildParameterList, WithoutLocalVariableTablesKeepsDefaultNames) {
  auto converter = ParseCompiled("classes-17-nodebug", "fixtures/translate/ParameterNames");
  const ListCase cases[] = {
      {"staticWide", "(JIDLjava/lang/String;)V", "(P1: Int64; P2: Integer; P3: Double; P4: JString)"},
      {"instanceFirst", "(ILjava/lang/String;)V", "(P1: Integer; P2: JString)"},
      {"noParameters", "()V", ""},
  };
  for (const ListCase& c : cases) {
    SCOPED_TRACE(c.name);
    const TMethod_Info* method = FindMethod(*converter, c.name, c.descriptor);
    ASSERT_NE(method, nullptr);
    EXPECT_EQ(BuildParameterList(converter->ClassFile(), *method, kDefaultNames), c.expected);
  }
}

// Hand-made local-variable tables for names and layouts javac does not write.
TEST(BuildParameterList, HandMadeLocalNames) {
  struct Row {
    const char* name;
    const char* descriptor;
    uint16_t slot;
  };
  struct Case {
    const char* comment;
    uint16_t access;
    const char* descriptor;
    std::vector<Row> rows;
    std::string expected;
  };
  const char* const kString = "Ljava/lang/String;";
  const Case cases[] = {
      {"Kotlin setter parameter is no identifier",
       kPublic,
       "(Ljava/lang/String;)V",
       {{"this", "Lp/K;", 0}, {"<set-?>", kString, 1}},
       "(P1: JString)"},
      {"Kotlin receiver: every $ becomes _",
       kPublic | kStatic,
       "(Lp/Builder;)V",
       {{"$this$apply", "Lp/Builder;", 0}},
       "(_this_apply: JBuilder)"},
      {"Kotlin continuation",
       kPublic,
       "(ILkotlin/coroutines/Continuation;)Ljava/lang/Object;",
       {{"this", "Lp/K;", 0}, {"x", "I", 1}, {"$completion", "Lkotlin/coroutines/Continuation;", 2}},
       "(x: Integer; _completion: JContinuation)"},
      {"empty name", kPublic | kStatic, "(I)V", {{"", "I", 0}}, "(P1: Integer)"},
      {"leading digits",
       kPublic | kStatic,
       "(II)V",
       {{"1st", "I", 0}, {"2nd", "I", 1}},
       "(P1: Integer; P2: Integer)"},
      {"hyphen", kPublic | kStatic, "(I)V", {{"a-b", "I", 0}}, "(P1: Integer)"},
      {"non-ASCII letters kept", kPublic | kStatic, "(I)V", {{"größe", "I", 0}}, "(größe: Integer)"},
      {"no row for the slot: no fallback to the row at position i + 1",
       kPublic | kStatic,
       "(II)V",
       {{"x", "I", 7}, {"y", "I", 8}, {"z", "I", 9}},
       "(P1: Integer; P2: Integer)"},
      {"instance method without a this row",
       kPublic,
       "(II)V",
       {{"q", "I", 0}, {"r", "I", 4}, {"s", "I", 5}},
       "(P1: Integer; P2: Integer)"},
      {"first row of the slot wins",
       kPublic | kStatic,
       "(I)V",
       {{"first", "I", 0}, {"second", "I", 0}},
       "(first: Integer)"},
      {"rows in any order",
       kPublic | kStatic,
       "(JI)V",
       {{"b", "I", 2}, {"a", "J", 0}},
       "(a: Int64; b: Integer)"},
      {"reserved word escaped before the duplicate test",
       kPublic | kStatic,
       "(II)V",
       {{"end", "I", 0}, {"aend", "I", 1}},
       "(aend: Integer; P2: Integer)"},
      {"duplicate of a default name",
       kPublic | kStatic,
       "(II)V",
       {{"<set-?>", "I", 0}, {"p1", "I", 1}},
       "(P1: Integer; P2: Integer)"},
      {"duplicates ignore the case of A-Z only",
       kPublic | kStatic,
       "(II)V",
       {{"été", "I", 0}, {"ÉTÉ", "I", 1}},
       "(été: Integer; ÉTÉ: Integer)"},
      {"blank type taken from the row", kPublic | kStatic, "(V)V", {{"s", kString, 0}}, "(s: JString)"},
      {"type from the descriptor wins over the row",
       kPublic | kStatic,
       "(I)V",
       {{"x", "J", 0}},
       "(x: Integer)"},
  };
  ClassFileBuilder b;
  b.SetClass("p/K", "java/lang/Object", 0x0021);
  for (size_t i = 0; i < std::size(cases); ++i) {
    std::vector<ClassFileBuilder::LocalVariable> locals;
    for (const Row& r : cases[i].rows) locals.push_back({r.name, r.descriptor, r.slot});
    auto code = b.CodeWithLocals(locals);
    b.AddMethod(cases[i].access, "m" + std::to_string(i), cases[i].descriptor).attributes.push_back(code);
  }
  auto converter = ParseClass(b.Build());
  ASSERT_EQ(converter->ClassFile().Methods.size(), std::size(cases));
  for (size_t i = 0; i < std::size(cases); ++i) {
    SCOPED_TRACE(cases[i].comment);
    EXPECT_EQ(BuildParameterList(converter->ClassFile(), converter->ClassFile().Methods[i], kDefaultNames),
              cases[i].expected);
  }
}

TEST(BuildParameterList, LaterTablesNameAgainAndOtherTablesAreIgnored) {
  ClassFileBuilder b;
  b.SetClass("p/K", "java/lang/Object", 0x0021);
  const uint16_t kStaticPublic = kPublic | kStatic;
  struct Case {
    const char* comment;
    const char* descriptor;
    std::vector<ClassFileBuilder::Attribute> attributes;
    std::string expected;
  };
  const std::vector<Case> cases = {
      {"a later table in the same Code attribute",
       "(II)V",
       {CodeWithTables(b, {{"LocalVariableTable", {Local(b, "a", "I", 0), Local(b, "b", "I", 1)}},
                           {"LocalVariableTable", {Local(b, "c", "I", 0)}}})},
       "(c: Integer; b: Integer)"},
      {"a later Code attribute",
       "(I)V",
       {CodeWithTables(b, {{"LocalVariableTable", {Local(b, "early", "I", 0)}}}),
        CodeWithTables(b, {{"LocalVariableTable", {Local(b, "late", "I", 0)}}})},
       "(late: Integer)"},
      {"the type is taken while it is blank only",
       "(V)V",
       {CodeWithTables(b, {{"LocalVariableTable", {Local(b, "s", "Ljava/lang/String;", 0)}},
                           {"LocalVariableTable", {Local(b, "t", "I", 0)}}})},
       "(t: JString)"},
      {"the table name is compared ignoring case",
       "(I)V",
       {CodeWithTables(b, {{"localvariabletable", {Local(b, "lower", "I", 0)}}})},
       "(lower: Integer)"},
      {"a type table names nothing",
       "(Ljava/util/List;)V",
       {CodeWithTables(b, {{"LocalVariableTypeTable", {Local(b, "items", "Ljava/util/List<TT;>;", 0)}}})},
       "(P1: JList)"},
      {"a name index that leads to no Utf8 entry",
       "(I)V",
       {CodeWithTables(b, {{"LocalVariableTable", {LocalRow{b.Class("p/K"), b.Utf8("I"), 0}}}})},
       "(P1: Integer)"},
  };
  for (size_t i = 0; i < cases.size(); ++i) {
    b.AddMethod(kStaticPublic, "m" + std::to_string(i), cases[i].descriptor).attributes = cases[i].attributes;
  }
  auto converter = ParseClass(b.Build());
  ASSERT_EQ(converter->ClassFile().Methods.size(), cases.size());
  for (size_t i = 0; i < cases.size(); ++i) {
    SCOPED_TRACE(cases[i].comment);
    EXPECT_EQ(BuildParameterList(converter->ClassFile(), converter->ClassFile().Methods[i], kDefaultNames),
              cases[i].expected);
  }
}

TEST(BuildParameterList, JavacMethodsWithoutCodeAreNamedByMethodParameters) {
  const struct {
    const char* className;
    const char* name;
    const char* descriptor;
    std::string expected;
  } cases[] = {
      {"Callbacks", "onChange", "(Ljava/lang/String;II)V",
       "(key: JString; oldValue: Integer; newValue: Integer)"},
      {"Callbacks", "onRange", "(JD)V", "(from: Int64; ato: Double)"},
      {"Callbacks", "reserved", "(ILjava/lang/Object;)V", "(aend: Integer; atype: JObject)"},
      {"Callbacks", "dollars", "(II)V", "(_completion: Integer; a_b: Integer)"},
      {"Callbacks", "duplicate", "(II)V", "(data: Integer; P2: Integer)"},
      {"Callbacks", "withBody", "(I)V", "(count: Integer)"},
      {"Callbacks", "create", "(Ljava/lang/String;)Lfixtures/params/Callbacks;", "(name: JString)"},
      {"Handler", "<init>", "(Ljava/lang/String;Z)V", "(name: JString; enabled: Boolean)"},
      {"Handler", "handle", "(Ljava/lang/Object;Z)V", "(event: JObject; last: Boolean)"},
      {"Handler", "nativeCall", "(I[B)I", "(code: Integer; payload: TJavaArray<Byte>)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.className) + "." + c.name);
    auto converter = ParseCompiled("classes-17-params", std::string("fixtures/params/") + c.className);
    const TMethod_Info* method = FindMethod(*converter, c.name, c.descriptor);
    ASSERT_NE(method, nullptr);
    EXPECT_EQ(BuildParameterList(converter->ClassFile(), *method, kDefaultNames), c.expected);
  }
}

// A MethodParameters attribute: a one-byte count, then a name index and access flags per parameter.
ClassFileBuilder::Attribute MethodParameters(ClassFileBuilder& b, const std::vector<uint16_t>& names,
                                             const char* attributeName = "MethodParameters") {
  // Takes pool indexes rather than texts, so that a case can pass 0 or the index of a Class entry.
  // Two names give 1 + 2 * 4 = 9 bytes. The count is a single byte, so more than 255 names would
  // not fit.
  Bytes body;
  body.U1(static_cast<uint32_t>(names.size()));
  for (uint16_t name : names) body.U2(name).U2(0);
  return {b.Utf8(attributeName), body.str()};
}

// Hand-made MethodParameters attributes, alone and beside local-variable tables.
TEST(BuildParameterList, MethodParametersNameParametersThatNoLocalRowNames) {
  ClassFileBuilder b;
  b.SetClass("p/K", "java/lang/Object", 0x0021);
  auto names = [&b](std::initializer_list<const char*> texts) {
    std::vector<uint16_t> indexes;
    for (const char* text : texts) indexes.push_back(b.Utf8(text));
    return indexes;
  };
  struct Case {
    const char* comment;
    uint16_t access;
    const char* descriptor;
    std::vector<ClassFileBuilder::Attribute> attributes;
    std::string expected;
  };
  const std::vector<Case> cases = {
      {"an abstract method",
       kPublic | 0x0400,
       "(ILjava/lang/String;)V",
       {MethodParameters(b, names({"count", "name"}))},
       "(count: Integer; name: JString)"},
      {"wide types take one entry each (\"to\" is a reserved word)",
       kPublic,
       "(JD)V",
       {MethodParameters(b, names({"from", "to"}))},
       "(from: Int64; ato: Double)"},
      {"fewer entries than parameters",
       kPublic,
       "(II)V",
       {MethodParameters(b, names({"a"}))},
       "(P1: Integer; P2: Integer)"},
      {"more entries than parameters",
       kPublic,
       "(I)V",
       {MethodParameters(b, names({"a", "b"}))},
       "(P1: Integer)"},
      {"an entry with name index 0",
       kPublic,
       "(II)V",
       {MethodParameters(b, {0, b.Utf8("second")})},
       "(P1: Integer; second: Integer)"},
      {"a name index that leads to no Utf8 entry",
       kPublic,
       "(I)V",
       {MethodParameters(b, {b.Class("p/K")})},
       "(P1: Integer)"},
      {"every $ becomes _",
       kPublic,
       "(II)V",
       {MethodParameters(b, names({"$this$apply", "a$"}))},
       "(_this_apply: Integer; a_: Integer)"},
      {"a name that is no identifier",
       kPublic,
       "(II)V",
       {MethodParameters(b, names({"<set-?>", "9lives"}))},
       "(P1: Integer; P2: Integer)"},
      {"reserved words",
       kPublic,
       "(ILjava/lang/String;)V",
       {MethodParameters(b, names({"end", "Type"}))},
       "(aend: Integer; aType: JString)"},
      {"a duplicate ignoring case",
       kPublic,
       "(II)V",
       {MethodParameters(b, names({"data", "Data"}))},
       "(data: Integer; P2: Integer)"},
      {"reserved word escaped before the duplicate test",
       kPublic,
       "(II)V",
       {MethodParameters(b, names({"end", "aend"}))},
       "(aend: Integer; P2: Integer)"},
      {"the attribute name is compared ignoring case",
       kPublic,
       "(I)V",
       {MethodParameters(b, names({"lower"}), "methodparameters")},
       "(lower: Integer)"},
      {"a local-variable row wins; the parameter without a row takes the attribute's name",
       kPublic | kStatic,
       "(II)V",
       {CodeWithTables(b, {{"LocalVariableTable", {Local(b, "fromTable", "I", 0)}}}),
        MethodParameters(b, names({"fromAttribute", "second"}))},
       "(fromTable: Integer; second: Integer)"},
      {"a local-variable row wins also when its name is no identifier",
       kPublic | kStatic,
       "(I)V",
       {MethodParameters(b, names({"fromAttribute"})),
        CodeWithTables(b, {{"LocalVariableTable", {Local(b, "<set-?>", "I", 0)}}})},
       "(P1: Integer)"},
      {"a name from a row and one from the attribute are duplicates",
       kPublic | kStatic,
       "(II)V",
       {CodeWithTables(b, {{"LocalVariableTable", {Local(b, "value", "I", 0)}}}),
        MethodParameters(b, names({"ignored", "VALUE"}))},
       "(value: Integer; P2: Integer)"},
  };
  for (size_t i = 0; i < cases.size(); ++i)
    b.AddMethod(cases[i].access, "m" + std::to_string(i), cases[i].descriptor).attributes =
        cases[i].attributes;
  // A count that claims two entries where the attribute holds one.
  Bytes cutShort;
  cutShort.U1(2).U2(b.Utf8("only")).U2(0);
  b.AddMethod(kPublic, "cutShort", "(II)V")
      .attributes.push_back({b.Utf8("MethodParameters"), cutShort.str()});

  auto converter = ParseClass(b.Build());
  const auto& methods = converter->ClassFile().Methods;
  ASSERT_EQ(methods.size(), cases.size() + 1);
  for (size_t i = 0; i < cases.size(); ++i) {
    SCOPED_TRACE(cases[i].comment);
    EXPECT_EQ(BuildParameterList(converter->ClassFile(), methods[i], kDefaultNames), cases[i].expected);
  }
  EXPECT_EQ(BuildParameterList(converter->ClassFile(), methods.back(), kDefaultNames), "(P1: Integer; P2: Integer)")
      << "an attribute that holds fewer entries than it claims";
}

TEST(BuildParameterList, DeeplyNestedArrayIsOneParameter) {
  ClassFileBuilder b;
  b.SetClass("p/K", "java/lang/Object", 0x0021);
  const std::string descriptor = "(" + std::string(60000, '[') + "JI)V";
  b.AddMethod(kPublic | kStatic, "deep", descriptor)
      .attributes.push_back(b.CodeWithLocals({{"grid", descriptor.substr(1, 60001), 0}, {"n", "I", 1}}));
  auto converter = ParseClass(b.Build());
  ASSERT_EQ(converter->ClassFile().Methods.size(), 1u);
  // One parameter of 60,000 dimensions, then the next, named by its slot.
  const std::string list = BuildParameterList(converter->ClassFile(), converter->ClassFile().Methods[0], kDefaultNames);
  EXPECT_EQ(list.rfind("(grid: TJavaObjectArray<", 0), 0u) << list.substr(0, 80);
  EXPECT_EQ(list.substr(list.size() - std::string("; n: Integer)").size()), "; n: Integer)");
  EXPECT_EQ(std::count(list.begin(), list.end(), ':'), 2);
}

}  // namespace
}  // namespace brastok
