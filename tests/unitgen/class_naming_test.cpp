// Pascal names of the classes of a unit: duplicates, the "I" prefix of Java interfaces, nested
// classes, super classes in the same list, the class-name change list of the settings file, and the
// order of the class blocks when interfaces derive from those of a super class in the same list.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "support/TempDir.h"
#include "support/TestClass.h"
#include "support/UnitgenText.h"
#include "unitgen/UnitPlan.h"

namespace brastok {

using testing::TestClass;
namespace {

using testing::ClassFileBuilder;
using testing::TestClasses;
using testing::HandMadeClass;
using testing::MaskedLines;
using testing::TempDir;

// 0x0021 is ACC_PUBLIC (0x0001) with ACC_SUPER (0x0020), the flags a compiler gives an ordinary
// public class. The interface flag 0x0200 is absent, so a class with this mask gets no "I" prefix.
constexpr uint16_t kPublicClass = 0x0021;
constexpr uint16_t kPublicInterface = 0x0601;  // public, interface, abstract

// The text between `head` and `tail` of every line that starts with `head` and holds `tail` after it.
std::vector<std::string> Pick(const std::vector<std::string>& lines, const std::string& head,
                              const std::string& tail) {
  // The tail is looked for only from the end of the head, so the two cannot overlap, and its first
  // occurrence ends the picked text. A line with the head but without the tail is passed over.
  // Repeated texts are kept and the order is that of the lines, which the tests rely on when they
  // compare whole lists.
  std::vector<std::string> picked;
  for (const std::string& line : lines) {
    if (line.compare(0, head.size(), head) != 0) continue;
    const size_t end = line.find(tail, head.size());
    if (end != std::string::npos) picked.push_back(line.substr(head.size(), end - head.size()));
  }
  return picked;
}
// The semicolon after "interface" tells a forward declaration from a heading, which goes on with a
// parenthesis there. The line "  JFoo = interface; //a.Foo" yields "Foo".
std::vector<std::string> ForwardNames(const std::vector<std::string>& lines) {
  return Pick(lines, "  J", " = interface; //");
}
// The base names of the class interfaces, whose headings derive from a class interface: the
// instance interface of a class named "FooClass" has a heading much like that of Foo's.
std::vector<std::string> BlockNames(const std::vector<std::string>& lines) {
  // The name in the parentheses decides. "  JFooClass = interface(JObjectClass)" has "Class" right
  // before the first closing parenthesis and yields "Foo", while "  JFooClass =
  // interface(JObject)", the instance interface of a class named FooClass, has "bject" there and
  // is skipped. Stepping back five characters from the parenthesis cannot leave the line, because
  // the marker alone is longer than that.
  const std::string head = "  J", marker = "Class = interface(";
  std::vector<std::string> names;
  for (const std::string& line : lines) {
    const size_t at = line.find(marker);
    if (line.compare(0, head.size(), head) != 0 || at == std::string::npos) continue;
    const size_t close = line.find(')', at);
    if (close == std::string::npos || line.compare(close - 5, 5, "Class") != 0) continue;
    names.push_back(line.substr(head.size(), at - head.size()));
  }
  return names;
}
// The base names in the registered type names (unit name, ".J", base name).
std::vector<std::string> RegisteredNames(const std::vector<std::string>& lines) {
  std::vector<std::string> names = Pick(lines, "  TRegTypes.RegisterType('", "', ");
  // The last ".J" has to be taken, since the unit name can hold an earlier one: in
  // "Androidapi.JNI.c.JFoo" the first ".J" belongs to ".JNI". Skipping two characters from the
  // last one leaves "Foo".
  for (std::string& name : names) name = name.substr(name.rfind(".J") + 2);
  return names;
}
// Finds both headings of one base name in the order in which they are written. rfind with position
// 0 can match only at the start of the line, so it works as a prefix test. The opening parenthesis
// in both prefixes keeps forward declarations out, and names that merely start with the wanted one
// do not match either.
std::vector<std::string> Headings(const std::vector<std::string>& lines, const std::string& name) {
  std::vector<std::string> found;
  for (const std::string& line : lines) {
    if (line.rfind("  J" + name + "Class = interface(", 0) == 0 ||
        line.rfind("  J" + name + " = interface(", 0) == 0) {
      found.push_back(line);
    }
  }
  return found;
}
// The whole line must be equal, indentation and trailing comment included. A changed blank in the
// written unit therefore fails the tests that use this.
bool HasLine(const std::vector<std::string>& lines, const std::string& wanted) {
  return std::find(lines.begin(), lines.end(), wanted) != lines.end();
}

// An aggregate whose trailing members may be left out: {"a/Foo"} is a public class that extends
// java/lang/Object, and {""} is a null entry. The order of the members matters to the brace lists
// in the tests.
struct ClassSpec {
  std::string name;  // empty: a null entry
  uint16_t access = kPublicClass;
  std::string superName = "java/lang/Object";
};

// Adds one entry for each spec, null ones included, so a spec's position in the brace list is also
// its index in the class list. The expected number suffixes depend on that. Note that
// HandMadeClass takes the super class before the access flags, the reverse of the order in
// ClassSpec.
void Fill(TestClasses& list, const std::vector<ClassSpec>& classes) {
  for (const ClassSpec& c : classes) {
    if (c.name.empty()) {
      list.AddNull();
    } else {
      list.AddBytes(HandMadeClass(c.name, c.superName, c.access));
    }
  }
}

// Passing an archive name asks for one unit that holds the whole list. The tests that want the
// unit of a single class call Write without a name instead.
std::vector<std::string> MergedUnit(TestClasses& list) { return MaskedLines(list.Write("naming.jar")); }

UnitPlan MergedPlan(const TestClasses& list) { return testing::PlanTestUnit(list.List(), "Androidapi.JNI.naming"); }

// The base names the plan gives the unit's classes, in list order or in block order.
std::vector<std::string> PlannedNames(const UnitPlan& plan) {
  std::vector<std::string> names;
  for (const PlannedClass& c : plan.classes) names.push_back(c.baseName);
  return names;
}
std::vector<std::string> PlannedBlocks(const UnitPlan& plan) {
  std::vector<std::string> names;
  for (size_t index : plan.blockOrder) names.push_back(plan.classes[index].baseName);
  return names;
}
// The name after "J" under which the plan has the class `baseName` derive from its super class.
std::string PlannedSuperName(const UnitPlan& plan, const std::string& baseName) {
  for (const PlannedClass& c : plan.classes) {
    if (c.baseName == baseName) return c.superUnit + c.superBaseName;
  }
  ADD_FAILURE() << "no class " << baseName << " in the plan";
  return {};
}

TEST(ClassNaming, BaseNamesWithDuplicatesPrefixesAndNesting) {
  struct Case {
    const char* name;
    std::vector<ClassSpec> classes;
    bool rename;
    bool javaInstanceJI;
    std::vector<std::string> expected;  // the base names in list order
  };
  const ClassSpec fooInterface{"a/Foo", kPublicInterface};
  const std::vector<Case> cases = {
      {"duplicates numbered by list index",
       {{"a/Foo"}, {"b/Foo"}, {"c/Foo"}},
       true,
       false,
       {"Foo", "Foo_001", "Foo_002"}},
      {"duplicates kept without the option",
       {{"a/Foo"}, {"b/Foo"}, {"c/Foo"}},
       false,
       false,
       {"Foo", "Foo", "Foo"}},
      {"duplicates found ignoring case",
       {{"a/Foo"}, {"x/Bar"}, {"y/Baz"}, {"b/FOO"}},
       true,
       false,
       {"Foo", "Bar", "Baz", "FOO_003"}},
      {"null entries count toward the index", {{"a/Foo"}, {""}, {"b/Foo"}}, true, false, {"Foo", "Foo_002"}},
      {"compared with earlier names as they stand",
       {{"a/Foo"}, {"b/Foo_001"}, {"c/Foo"}},
       true,
       false,
       {"Foo", "Foo_001", "Foo_002"}},
      {"a suffixed name can itself be a duplicate",
       {{"a/Foo"}, {"b/Foo"}, {"c/Foo_001"}},
       true,
       false,
       {"Foo", "Foo_001", "Foo_001_002"}},
      {"interface first: the class is compared with IFoo",
       {fooInterface, {"b/Foo"}},
       true,
       true,
       {"IFoo", "Foo"}},
      {"class first: the interface is a duplicate before its prefix",
       {{"a/Foo"}, {"b/Foo", kPublicInterface}},
       true,
       true,
       {"Foo", "IFoo_001"}},
      {"a class named like a prefixed interface",
       {fooInterface, {"b/IFoo"}},
       true,
       true,
       {"IFoo", "IFoo_001"}},
      // An interface repeats an earlier name by its plain form or by the form it is declared under.
      {"two interfaces of one name",
       {fooInterface, {"b/Foo", kPublicInterface}, {"c/FOO", kPublicInterface}},
       true,
       true,
       {"IFoo", "IFoo_001", "IFOO_002"}},
      {"an interface after a class named like its prefixed form",
       {{"b/IFoo"}, fooInterface},
       true,
       true,
       {"IFoo", "IFoo_001"}},
      {"an interface after a class named like its class interface",
       {{"b/IFooClass"}, fooInterface},
       true,
       true,
       {"IFooClass", "IFoo_001"}},
      {"prefix without the duplicate option",
       {fooInterface, {"b/Foo", kPublicInterface}},
       false,
       true,
       {"IFoo", "IFoo"}},
      {"no prefix without its option", {fooInterface}, true, false, {"Foo"}},
      {"nested class", {{"a/Outer$Inner"}, {"Outer$Inner"}}, true, false, {"Outer_Inner", "Outer_Inner_001"}},
      // A class declares J<Name> and J<Name>Class; either may repeat either of an earlier class.
      {"a name equal to another's class interface",
       {{"p/Annotated"}, {"q/AnnotatedClass"}},
       true,
       false,
       {"Annotated", "AnnotatedClass_001"}},
      {"the same the other way round",
       {{"q/AnnotatedClass"}, {"p/ANNOTATED"}},
       true,
       false,
       {"AnnotatedClass", "ANNOTATED_001"}},
      {"the bridge's JObject and JObjectClass are taken",
       {{"p/Object"}, {"q/ObjectClass"}, {"r/Objects"}},
       true,
       false,
       {"Object_000", "ObjectClass_001", "Objects"}},
      {"JObject taken only with the option", {{"p/Object"}}, false, false, {"Object"}},
      {"unnamed package", {{"Top"}}, true, false, {"Top"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TestClasses list;
    Fill(list, c.classes);
    list.ForEach([&](TestClass& e) {
      e.options.RenameDuplicateClassNameTo_NNN = c.rename;
      e.options.IsJavaInstanceJI = c.javaInstanceJI;
    });
    const UnitPlan plan = MergedPlan(list);
    EXPECT_EQ(PlannedNames(plan), c.expected);
    EXPECT_EQ(PlannedBlocks(plan), c.expected);
    // The unit declares, in every place, the names of its plan.
    const std::vector<std::string> lines = MergedUnit(list);
    EXPECT_EQ(ForwardNames(lines), c.expected);
    EXPECT_EQ(BlockNames(lines), c.expected);
    EXPECT_EQ(RegisteredNames(lines), c.expected);
  }
}

TEST(ClassNaming, SuffixHasAtLeastThreeDigits) {
  struct Case {
    size_t index;
    const char* suffix;
  };
  for (const Case& c : {Case{1, "_001"}, Case{5, "_005"}, Case{999, "_999"}, Case{1234, "_1234"}}) {
    SCOPED_TRACE(c.index);
    TestClasses list;
    list.AddBytes(HandMadeClass("a/Foo"));
    // Null entries fill the indexes between the two classes, so the second Foo stands exactly at
    // c.index. For 5, the first Foo is at 0, nulls are at 1 to 4 and the second Foo is at 5, which
    // gives _005. Numbers are padded to three digits but not cut, hence _1234.
    for (size_t i = 1; i < c.index; ++i) list.AddNull();
    list.AddBytes(HandMadeClass("b/Foo"));
    list[0].options.RenameDuplicateClassNameTo_NNN = true;
    EXPECT_EQ(ForwardNames(MergedUnit(list)),
              (std::vector<std::string>{"Foo", std::string("Foo") + c.suffix}));
  }
}

TEST(ClassNaming, TheNumberComesBeforeTheInterfacePrefix) {
  TestClasses list;
  // The interface at index 1 is a duplicate by its plain name Foo, so it is numbered first and
  // then prefixed: Foo, Foo_001, IFoo_001. Had only the prefixed IFoo been compared with the Foo
  // before it, nothing would have clashed and the suffix would be missing.
  Fill(list, {{"a/Foo"}, {"b/Foo", kPublicInterface}, {"c/Outer$Inner"}});
  list[0].options.RenameDuplicateClassNameTo_NNN = true;
  list[0].options.IsJavaInstanceJI = true;
  EXPECT_EQ(ForwardNames(MergedUnit(list)), (std::vector<std::string>{"Foo", "IFoo_001", "Outer_Inner"}));
  // The class name keeps its slash and dollar. The unit name has a dot for the slash and an
  // underscore for the dollar, since a dollar sign cannot be part of a Pascal identifier.
  EXPECT_EQ(list[2].LastClassName(), "c/Outer$Inner");
  EXPECT_EQ(list[2].LastUnitName(), "Androidapi.JNI.c.Outer_Inner");
}

TEST(ClassNaming, NestedClassKeepsItsDollarInSignatures) {
  TestClasses list;
  list.AddCompiled("fixtures/unitgen/Outer$Inner");
  const std::vector<std::string> lines = MaskedLines(list.Write());
  // The unit heading is expected at index 11, the twelfth line, so adding or removing a line in
  // the header above it breaks this check.
  EXPECT_EQ(lines[11], "unit Androidapi.JNI.fixtures.unitgen.Outer_Inner;");
  EXPECT_TRUE(HasLine(lines, "  JOuter_Inner = interface; //fixtures.unitgen.Outer$Inner"));
  // JNI looks a nested class up by its binary name, which has the dollar sign. The signature must
  // therefore keep it, although the Pascal names around it use an underscore.
  EXPECT_TRUE(HasLine(lines, "  [JavaSignature('fixtures/unitgen/Outer$Inner')]"));
  EXPECT_TRUE(
      HasLine(lines, "  TJOuter_Inner = class(TJavaGenericImport<JOuter_InnerClass, JOuter_Inner>) end;"));
  EXPECT_TRUE(HasLine(lines, "    TypeInfo(Androidapi.JNI.fixtures.unitgen.Outer_Inner.JOuter_Inner));"));
}

TEST(ClassNaming, SuperClassInTheSameListIsNamedByItsFinalBaseName) {
  struct Case {
    const char* name;
    std::vector<ClassSpec> classes;
    bool rename;
    std::string superName;  // as the headings of the class Sub name it
  };
  const std::vector<Case> cases = {
      {"renamed super class", {{"a/Foo"}, {"b/Foo"}, {"c/Sub", kPublicClass, "b/Foo"}}, true, "Foo_001"},
      {"without the option the simple name stands",
       {{"a/Foo"}, {"b/Foo"}, {"c/Sub", kPublicClass, "b/Foo"}},
       false,
       "Foo"},
      {"super class not in the list", {{"a/Foo"}, {"b/Foo"}, {"c/Sub", kPublicClass, "d/Foo"}}, true, "Foo"},
      {"the first entry of that name",
       {{"c/Sub", kPublicClass, "a/Foo"}, {"b/Foo"}, {"a/Foo"}, {"a/Foo"}},
       true,
       "Foo_002"},
      {"matched with case", {{"b/Foo"}, {"a/foo"}, {"c/Sub", kPublicClass, "a/Foo"}}, true, "Foo"},
      {"nested super class",
       {{"a/Out$Foo"}, {"b/Out$Foo"}, {"c/Sub", kPublicClass, "b/Out$Foo"}},
       true,
       "Out_Foo_001"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TestClasses list;
    Fill(list, c.classes);
    list[0].options.RenameDuplicateClassNameTo_NNN = c.rename;
    list[0].options.IsUsesSuperClass = true;
    EXPECT_EQ(PlannedSuperName(MergedPlan(list), "Sub"), c.superName);
    const std::vector<std::string> headings = Headings(MergedUnit(list), "Sub");
    EXPECT_EQ(headings, (std::vector<std::string>{
                            "  JSubClass = interface(J" + c.superName + "Class) // or JObjectClass",
                            "  JSub = interface(J" + c.superName + ") // or JObject"}));
  }
}

// A class with members of the given descriptors ("m" methods returning them, "f" fields).
std::string ClassUsing(const std::string& name, const std::string& superName,
                       const std::vector<std::string>& types) {
  ClassFileBuilder b;
  b.SetClass(name, superName, kPublicClass);
  // Method number i returns types[i] and takes no arguments: {"Lq/A;", "Lq/B;"} gives m0 with
  // "()Lq/A;" and m1 with "()Lq/B;". The tests find the result types again by these numbers.
  for (size_t i = 0; i < types.size(); ++i) b.AddMethod(0x0001, "m" + std::to_string(i), "()" + types[i]);
  return b.Build();
}

// A class that would take a name the unit already sees through Androidapi.JNI.JavaTypes gets the
// suffix, and every type that means it is written with the name it was declared under.
TEST(ClassNaming, NamesFromJavaTypesAreTakenAndReferencesFollowTheSuffix) {
  // An Optional of its own beside java.util.Optional, a Thread that extends java.lang.Thread.
  ClassFileBuilder optional;
  optional.SetClass("g/Optional", "java/lang/Object", kPublicClass);
  // 0x0009 is public and static, which is why this method is expected with a {class} mark. Its
  // argument is the java.util class and its result the class's own Optional, so one line shows
  // whether the two are kept apart.
  optional.AddMethod(0x0009, "fromJavaUtil", "(Ljava/util/Optional;)Lg/Optional;");
  optional.AddMethod(0x0001, "toJavaUtil", "()Ljava/util/Optional;");
  optional.AddMethod(0x0001, "all", "()[Lg/Optional;");
  ClassFileBuilder thread;
  thread.SetClass("z/Thread", "java/lang/Thread", kPublicClass);
  thread.AddMethod(0x0001, "twin", "()Lz/Thread;");

  struct Case {
    const char* name;
    bool usesSuperClass;
    std::vector<std::string> expected;  // lines the merged unit must hold
  };
  // The suffixes again come from the list index, 0 for Optional and 1 for Thread, although no
  // earlier entry has either name. The clash comes from the types the unit refers to:
  // java.util.Optional through the members of g/Optional, and java.lang.Thread only through the
  // heading of z/Thread.
  const std::vector<Case> cases = {
      {"deriving from super classes",
       true,
       {"  JOptional_000 = interface; //g.Optional",
        "    {class} function fromJavaUtil(P1: JOptional): JOptional_000; cdecl;",
        "    function toJavaUtil: JOptional; cdecl;",
        "    function all: TJavaObjectArray<JOptional_000>; cdecl;",
        "  JThread_001Class = interface(JThreadClass) // or JObjectClass",
        "  JThread_001 = interface(JThread) // or JObject", "    function twin: JThread_001; cdecl;"}},
      // Without the option the super class is no type the unit uses: the name stays free.
      {"not deriving from super classes",
       false,
       {"  JOptional_000 = interface; //g.Optional", "  JThread = interface; //z.Thread",
        "    function twin: JThread; cdecl;"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TestClasses list;
    list.AddBytes(optional.Build());
    list.AddBytes(thread.Build());
    list[0].options.RenameDuplicateClassNameTo_NNN = true;
    list[0].options.IsUsesSuperClass = c.usesSuperClass;
    const std::vector<std::string> lines = MergedUnit(list);
    for (const std::string& line : c.expected) EXPECT_TRUE(HasLine(lines, line)) << line;
  }

  // A unit of its own keeps the class's own name, which other units name it by, and qualifies the
  // class of Androidapi.JNI.JavaTypes instead, the super class too.
  const struct {
    // Points at the builders above, which must outlive this table. Build is called on each of them
    // several times, once for the merged cases and again for each option value below, so it has to
    // give the same class on repeated calls.
    ClassFileBuilder* builder;
    std::vector<std::string> expected;
  } singles[] = {
      {&optional,
       {"  JOptional = interface; //g.Optional",
        "    {class} function fromJavaUtil(P1: Androidapi.JNI.JavaTypes.JOptional): JOptional; cdecl;",
        "    function toJavaUtil: Androidapi.JNI.JavaTypes.JOptional; cdecl;",
        "    function all: TJavaObjectArray<JOptional>; cdecl;"}},
      {&thread,
       {"  JThreadClass = interface(Androidapi.JNI.JavaTypes.JThreadClass) // or JObjectClass",
        "  JThread = interface(Androidapi.JNI.JavaTypes.JThread) // or JObject",
        "    function twin: JThread; cdecl;"}},
  };
  for (const auto& c : singles) {
    // Both values of the option must give the same lines, because numbered renaming has no effect
    // on the name of a class in a unit of its own.
    for (bool rename : {true, false}) {
      SCOPED_TRACE(c.expected.front() + (rename ? ", numbered renaming on" : ", off"));
      TestClasses single;
      single.AddBytes(c.builder->Build());
      single[0].options.RenameDuplicateClassNameTo_NNN = rename;
      single[0].options.IsUsesSuperClass = true;
      const std::vector<std::string> lines = MaskedLines(single.Write());
      for (const std::string& line : c.expected) EXPECT_TRUE(HasLine(lines, line)) << line;
    }
  }
}

TEST(ClassNaming, ReferenceByJavaNameMeansTheFirstClassOfThatName) {
  ClassFileBuilder user;
  user.SetClass("x/User", "java/lang/Object", kPublicClass);
  user.AddMethod(0x0001, "a", "()La/Foo;");
  user.AddMethod(0x0001, "b", "(Lb/Foo;)[Lb/Foo;");
  user.AddField(0x0001, "c", "Lc/Foo;");
  TestClasses list;
  list.AddBytes(HandMadeClass("a/Foo"));
  list.AddBytes(user.Build());
  list.AddBytes(HandMadeClass("b/Foo"));
  list.AddBytes(HandMadeClass("a/Foo"));  // the same Java name again: a second declaration
  list[0].options.RenameDuplicateClassNameTo_NNN = true;
  const std::vector<std::string> lines = MergedUnit(list);
  EXPECT_EQ(ForwardNames(lines), (std::vector<std::string>{"Foo", "User", "Foo_002", "Foo_003"}));
  EXPECT_TRUE(HasLine(lines, "    function a: JFoo; cdecl;"));
  EXPECT_TRUE(HasLine(lines, "    function b(P1: JFoo_002): TJavaObjectArray<JFoo_002>; cdecl;"));
  // A class outside the list keeps the name it has always had, though it clashes.
  EXPECT_TRUE(HasLine(lines, "    function _Getc: JFoo;"));

  // Without the option nothing is renamed, so nothing is referred to by another name.
  list[0].options.RenameDuplicateClassNameTo_NNN = false;
  const std::vector<std::string> plain = MergedUnit(list);
  EXPECT_EQ(ForwardNames(plain), (std::vector<std::string>{"Foo", "User", "Foo", "Foo"}));
  EXPECT_TRUE(HasLine(plain, "    function b(P1: JFoo): TJavaObjectArray<JFoo>; cdecl;"));
}

// Every type that names a Java interface of the unit names it as it is declared: "JI" and its name,
// with its suffix; classes and types the unit does not declare keep their "J" names.
TEST(ClassNaming, ReferencesToInterfacesUseTheirJiNames) {
  ClassFileBuilder user;
  user.SetClass("x/User", "java/lang/Object", kPublicClass);
  // Three kinds of reference in one method: a/Foo, the interface that keeps its plain number-free
  // name, b/Foo, the one with a suffix, and java.util.List. The last is an interface too, but the
  // unit does not declare it, so it stays JList instead of becoming JIList.
  user.AddMethod(0x0001, "take", "(La/Foo;Lb/Foo;Ljava/util/List;)[La/Foo;");
  user.AddField(0x0001, "other", "Lb/Foo;");
  user.AddField(0x0001, "bar", "Lc/Bar;");
  ClassFileBuilder first, second;
  first.SetClass("a/Foo", "java/lang/Object", kPublicInterface);
  second.SetClass("b/Foo", "java/lang/Object", kPublicInterface);
  TestClasses list;
  list.AddBytes(first.Build());
  list.AddBytes(second.Build());
  list.AddBytes(user.Build());
  list.AddBytes(HandMadeClass("c/Bar"));
  list[0].options.RenameDuplicateClassNameTo_NNN = true;
  list[0].options.IsJavaInstanceJI = true;
  const std::vector<std::string> lines = MergedUnit(list);
  EXPECT_EQ(ForwardNames(lines), (std::vector<std::string>{"IFoo", "IFoo_001", "User", "Bar"}));
  for (const char* line :
       {"    function take(P1: JIFoo; P2: JIFoo_001; P3: JList): TJavaObjectArray<JIFoo>; cdecl;",
        "    function _Getother: JIFoo_001;", "    property bar: JBar read _Getbar write _Setbar;"}) {
    EXPECT_TRUE(HasLine(lines, line)) << line;
  }
}

TEST(ClassNameChangeList, RewritesMemberTypesAndSuperClassesByTheirOwnKeys) {
  TempDir dir("brastok-unitgen");
  struct Case {
    const char* name;
    std::string section;  // lines of [JavaClassNameChangeList]
    std::string superName;
    std::vector<std::string> memberTypes;
    std::string expectedSuper;                 // in the class interface comment
    std::vector<std::string> expectedResults;  // the methods' result types
  };
  // Member types are matched by their Pascal name with the J, super classes by the bare name, so
  // one key does not touch the other kind. Each entry works on the result of those before it. With
  // JA=JB followed by JB=JC, the type q/A goes from JA to JB to JC. With the two lines swapped,
  // JB=JC does not match JA and JA=JB ends at JB. For an array the element type is replaced inside
  // TJavaObjectArray.
  const std::vector<Case> cases = {
      {"member type key: a super class String stays",
       "JString=JText\n",
       "java/lang/String",
       {"Ljava/lang/String;", "[Ljava/lang/String;"},
       "String",
       {"JText", "TJavaObjectArray<JText>"}},
      {"bare super-class key: a member type Activity stays",
       "Activity=BaseActivity\n",
       "android/app/Activity",
       {"Landroid/app/Activity;"},
       "BaseActivity",
       {"JActivity"}},
      {"a longer name that starts with the key stays",
       "JFoo=JBar\n",
       "java/lang/Object",
       {"Lq/FooBar;", "Lq/Foo;"},
       "",
       {"JFooBar", "JBar"}},
      {"blanks around key and value are removed",
       "  JFoo  =  JBar  \n",
       "java/lang/Object",
       {"Lq/Foo;"},
       "",
       {"JBar"}},
      {"an entry with a blank side does nothing",
       "JFoo=\n=JBar\nJFoo=   \n",
       "java/lang/Object",
       {"Lq/Foo;"},
       "",
       {"JFoo"}},
      {"later entries see the result of earlier ones",
       "JA=JB\nJB=JC\n",
       "java/lang/Object",
       {"Lq/A;", "Lq/B;"},
       "",
       {"JC", "JC"}},
      {"entries apply in file order",
       "JB=JC\nJA=JB\n",
       "java/lang/Object",
       {"Lq/A;", "Lq/B;"},
       "",
       {"JB", "JC"}},
      {"keys match with case",
       "jstring=JText\n",
       "java/lang/Object",
       {"Ljava/lang/String;"},
       "",
       {"JString"}},
      {"nested class type and super class",
       "JOuter_Inner=JInner\nOuter_Base=Base2\n",
       "q/Outer$Base",
       {"Lq/Outer$Inner;"},
       "Base2",
       {"JInner"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case writes its section under the same file name, so the cases also depend on the list
    // being read anew for each conversion. Entries kept from the case before would change the
    // expected types.
    const std::string ini = dir.WriteFile("names.ini", "[JavaClassNameChangeList]\n" + c.section);
    TestClasses list;
    list.AddBytes(ClassUsing("p/Host", c.superName, c.memberTypes));
    list[0].settingsFile = ini;
    const std::vector<std::string> lines = MaskedLines(list.Write());
    // Cases that leave the expected name empty are about member types only, so their headings are
    // not checked. IsUsesSuperClass is not set here, which is why the super class shows up in a
    // comment.
    if (!c.expectedSuper.empty()) {
      EXPECT_TRUE(HasLine(
          lines, "  JHostClass = interface(JObjectClass) // SuperClass: J" + c.expectedSuper + "Class"));
      EXPECT_TRUE(HasLine(lines, "  JHost = interface(JObject) // SuperClass: J" + c.expectedSuper));
    }
    for (size_t i = 0; i < c.expectedResults.size(); ++i) {
      const std::string line =
          "    function m" + std::to_string(i) + ": " + c.expectedResults[i] + "; cdecl;";
      EXPECT_TRUE(HasLine(lines, line)) << line;
    }
  }
}

TEST(ClassNameChangeList, IsReloadedFromTheHoldersFileAtEveryCall) {
  TempDir dir("brastok-unitgen");
  const std::string renaming = dir.WriteFile("renaming.ini", "[JavaClassNameChangeList]\nJString=JText\n");
  const std::string other = dir.WriteFile("other.ini", "[JavaClassNameChangeList]\nJString=JWords\n");
  const std::string kText = "    function m0: JText; cdecl;";
  const std::string kPlain = "    function m0: JString; cdecl;";
  const std::string kWords = "    function m0: JWords; cdecl;";

  TestClasses list;
  list.AddBytes(ClassUsing("p/Host", "java/lang/Object", {"Ljava/lang/String;"}));
  list.AddBytes(ClassUsing("p/Guest", "java/lang/Object", {"Ljava/lang/String;"}));
  list[0].settingsFile = renaming;
  // Both classes have a method m0 returning String, so the lines of either class can satisfy
  // HasLine. It is the two negative checks below that show Guest's type was rewritten too, and by
  // the file of list[0].
  list[1].settingsFile = other;  // not the holder: never read
  std::vector<std::string> lines = MergedUnit(list);
  EXPECT_TRUE(HasLine(lines, kText));
  EXPECT_FALSE(HasLine(lines, kWords));
  EXPECT_FALSE(HasLine(lines, kPlain));

  list[0].settingsFile = dir.Path() + "/missing.ini";
  lines = MergedUnit(list);
  EXPECT_TRUE(HasLine(lines, kPlain)) << "a missing file empties the list of the previous call";
  EXPECT_FALSE(HasLine(lines, kText));

  // The file that was ignored while it belonged to list[1] takes effect once list[0] names it, and
  // the missing file of the call before leaves nothing behind.
  list[0].settingsFile = other;
  EXPECT_TRUE(HasLine(MergedUnit(list), kWords));
}

TEST(ClassNameChangeList, SuperClassInTheListTakesItsBaseNameOverTheChangeList) {
  TempDir dir("brastok-unitgen");
  const std::string ini = dir.WriteFile("names.ini", "[JavaClassNameChangeList]\nFoo=Renamed\n");
  for (bool rename : {false, true}) {
    SCOPED_TRACE(rename ? "duplicate option on" : "duplicate option off");
    TestClasses list;
    Fill(list, {{"a/Foo"}, {"c/Sub", kPublicClass, "a/Foo"}});
    list[0].settingsFile = ini;
    list[0].options.RenameDuplicateClassNameTo_NNN = rename;
    const std::string superName = rename ? "Foo" : "Renamed";
    EXPECT_EQ(PlannedSuperName(MergedPlan(list), "Sub"), superName);
    EXPECT_EQ(Headings(MergedUnit(list), "Sub"),
              (std::vector<std::string>{
                  "  JSubClass = interface(JObjectClass) // SuperClass: J" + superName + "Class",
                  "  JSub = interface(JObject) // SuperClass: J" + superName}));
  }
}

TEST(BlockOrder, AncestorsInTheListComeFirstWhenInterfacesDeriveFromThem) {
  struct Case {
    const char* name;
    std::vector<ClassSpec> classes;
    bool usesSuperClass;
    std::vector<std::string> blocks;  // base names in block order
  };
  const std::vector<Case> cases = {
      {"subclass before its super class",
       {{"p/Sub", kPublicClass, "p/Top"}, {"p/Top"}},
       true,
       {"Top", "Sub"}},
      {"chain listed youngest first comes oldest first",
       {{"p/C", kPublicClass, "p/B"}, {"p/B", kPublicClass, "p/A"}, {"p/A"}},
       true,
       {"A", "B", "C"}},
      {"chain in mixed order",
       {{"p/C", kPublicClass, "p/B"}, {"p/A"}, {"p/B", kPublicClass, "p/A"}},
       true,
       {"A", "B", "C"}},
      {"unrelated entries keep their places",
       {{"p/X"}, {"p/Sub", kPublicClass, "p/Top"}, {"p/Y"}, {"p/Top"}, {"p/Z"}},
       true,
       {"X", "Top", "Sub", "Y", "Z"}},
      {"super class outside the list", {{"p/Sub", kPublicClass, "q/Top"}, {"p/Top"}}, true, {"Sub", "Top"}},
      {"two-class cycle", {{"p/A", kPublicClass, "p/B"}, {"p/B", kPublicClass, "p/A"}}, true, {"B", "A"}},
      {"three-class cycle",
       {{"p/A", kPublicClass, "p/B"}, {"p/B", kPublicClass, "p/C"}, {"p/C", kPublicClass, "p/A"}},
       true,
       {"C", "B", "A"}},
      {"a chain that runs into a cycle",
       {{"p/D", kPublicClass, "p/A"}, {"p/A", kPublicClass, "p/B"}, {"p/B", kPublicClass, "p/A"}},
       true,
       {"B", "A", "D"}},
      {"a class that is its own super class", {{"p/S", kPublicClass, "p/S"}, {"p/T"}}, true, {"S", "T"}},
      {"null entries are skipped",
       {{""}, {"p/Sub", kPublicClass, "p/Top"}, {""}, {"p/Top"}},
       true,
       {"Top", "Sub"}},
      {"list order without the super-class option",
       {{"p/C", kPublicClass, "p/B"}, {"p/B", kPublicClass, "p/A"}, {"p/A"}},
       false,
       {"C", "B", "A"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TestClasses list;
    Fill(list, c.classes);
    list.ForEach([&](TestClass& e) { e.options.IsUsesSuperClass = c.usesSuperClass; });
    const UnitPlan plan = MergedPlan(list);
    EXPECT_EQ(PlannedBlocks(plan), c.blocks);
    std::vector<std::string> listOrder;
    for (const ClassSpec& spec : c.classes) {
      if (!spec.name.empty()) listOrder.push_back(spec.name.substr(2));
    }
    EXPECT_EQ(PlannedNames(plan), listOrder);

    // The blocks come in the plan's order; forward declarations and registrations in list order.
    const std::vector<std::string> lines = MergedUnit(list);
    EXPECT_EQ(BlockNames(lines), c.blocks);
    EXPECT_EQ(ForwardNames(lines), listOrder);
    EXPECT_EQ(RegisteredNames(lines), listOrder);
  }
}

TEST(BlockOrder, DuplicateNumberingKeepsListOrderWhenBlocksMove) {
  // Sub derives from a/Foo, which stands at index 2 and so is numbered after b/Foo, yet is written first.
  TestClasses list;
  Fill(list, {{"c/Sub", kPublicClass, "a/Foo"}, {"b/Foo"}, {"a/Foo"}});
  list[0].options.RenameDuplicateClassNameTo_NNN = true;
  list[0].options.IsUsesSuperClass = true;
  const std::vector<std::string> lines = MergedUnit(list);
  EXPECT_EQ(ForwardNames(lines), (std::vector<std::string>{"Sub", "Foo", "Foo_002"}));
  // Sub at index 0 pulls its super class a/Foo ahead of itself, while b/Foo keeps its place after
  // Sub. Numbering by block order instead would have given a/Foo the plain name and moved the
  // suffix to b/Foo.
  EXPECT_EQ(BlockNames(lines), (std::vector<std::string>{"Foo_002", "Sub", "Foo"}));
  EXPECT_EQ(Headings(lines, "Sub")[0], "  JSubClass = interface(JFoo_002Class) // or JObjectClass");
}

TEST(BlockOrder, RealClassChainComesOldestFirst) {
  TestClasses list;
  for (const char* name : {"fixtures/unitgen/Leaf", "fixtures/unitgen/Gadget", "fixtures/unitgen/Middle",
                           "fixtures/unitgen/Listener", "fixtures/unitgen/Base"}) {
    list.AddCompiled(name);
  }
  list[0].options.IsUsesSuperClass = true;
  const std::vector<std::string> lines = MaskedLines(list.Write("chain.jar"));
  // Leaf comes first in the list and brings its ancestors Base and Middle, from indexes 4 and 2,
  // in front of it. Gadget and Listener then follow in list order.
  EXPECT_EQ(BlockNames(lines), (std::vector<std::string>{"Base", "Middle", "Leaf", "Gadget", "Listener"}));
  EXPECT_EQ(ForwardNames(lines), (std::vector<std::string>{"Leaf", "Gadget", "Middle", "Listener", "Base"}));
  EXPECT_EQ(Headings(lines, "Leaf"),
            (std::vector<std::string>{"  JLeafClass = interface(JMiddleClass) // or JObjectClass",
                                      "  JLeaf = interface(JMiddle) // or JObject"}));
  // Base derives from JObject itself, so its headings carry no trailing comment that offers
  // JObject as the alternative, unlike those of Leaf.
  EXPECT_EQ(Headings(lines, "Base"), (std::vector<std::string>{"  JBaseClass = interface(JObjectClass)",
                                                               "  JBase = interface(JObject)"}));
}

}  // namespace
}  // namespace brastok
