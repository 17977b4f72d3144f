// JVM descriptors to Pascal types, and method descriptors taken apart.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "support/SanitizerBuild.h"
#include "support/TranslateHelpers.h"
#include "translate/TypeTranslation.h"

namespace brastok {
namespace {

using testing::kDefaultNames;
using testing::Utf8Record;

// Checks how a JVM descriptor becomes a Pascal type name and how a method descriptor is cut into
// its return part, its parameter part and single parameters. Most tests are tables: each row runs
// on its own under a SCOPED_TRACE that names it, either through ExpectTypes or in a loop of the
// test. A list of class name changes goes along as an argument, and kNoChanges stands in where a
// test is not about renaming. The last test feeds extremely deep arrays through the same functions
// and limits the time they may take.
struct TypeCase {
  const char* comment;
  std::string descriptor;
  std::string expected;
};

void ExpectTypes(const std::vector<TypeCase>& cases, const NameResolver& names = kDefaultNames) {
  for (const TypeCase& c : cases) {
    SCOPED_TRACE(std::string(c.comment) + ": " + c.descriptor);
    EXPECT_EQ(DescriptorToPascalType(c.descriptor, names), c.expected);
  }
}

TEST(DescriptorToPascalType, TranslatesPrimitivesClassesAndArrays) {
  ExpectTypes({
      {"byte", "B", "Byte"},
      {"char", "C", "Char"},
      {"double", "D", "Double"},
      {"float", "F", "Single"},
      {"int", "I", "Integer"},
      {"long", "J", "Int64"},
      {"short is signed, as the RTL declares it", "S", "SmallInt"},
      {"boolean", "Z", "Boolean"},
      {"void", "V", ""},
      {"class", "Ljava/lang/String;", "JString"},
      {"nested class", "Landroid/view/View$OnClickListener;", "JView_OnClickListener"},
      {"class without package", "LFoo;", "JFoo"},
      {"class without final semicolon", "Ljava/lang/Object", "JObject"},
      {"byte array", "[B", "TJavaArray<Byte>"},
      {"every primitive array", "[Z", "TJavaArray<Boolean>"},
      {"short array", "[S", "TJavaArray<SmallInt>"},
      {"object array", "[Ljava/lang/String;", "TJavaObjectArray<JString>"},
      {"two-dimensional int array", "[[I", "TJavaArray<TJavaArray<Integer>>"},
      {"two-dimensional long array", "[[J", "TJavaObjectArray<TJavaArray<Int64>>"},
      {"two-dimensional object array", "[[Ljava/lang/String;", "TJavaArray<TJavaObjectArray<JString>>"},
      {"three-dimensional long array", "[[[J", "TJavaObjectArray<TJavaObjectArray<TJavaArray<Int64>>>"},
      {"three-dimensional int array", "[[[I", "TJavaArray<TJavaArray<TJavaArray<Integer>>>"},
      {"two-dimensional double array", "[[D", "TJavaArray<TJavaArray<Double>>"},
      {"void array", "[V", ""},
  });
}

// Trimming comes before the first character is looked at, otherwise "  I  " would not be read as a
// primitive. The control character row passes its length of 4 because the text ends in a NUL,
// which a std::string built from the bare literal would leave out.
TEST(DescriptorToPascalType, ReadsTheTrimmedDescriptor) {
  ExpectTypes({
      {"blanks around a primitive", "  I  ", "Integer"},
      {"tabs and line ends around a nested long array", "\t[[J\r\n", "TJavaObjectArray<TJavaArray<Int64>>"},
      {"control characters count as white space", std::string("\x01[B\0", 4), "TJavaArray<Byte>"},
      {"blanks around a class", " Ljava/lang/String; ", "JString"},
      {"blanks around nested object arrays", " [[Ljava/lang/String; ",
       "TJavaArray<TJavaObjectArray<JString>>"},
      {"all blank", " \t ", ""},
      {"empty", "", ""},
  });
}

// Without the leading "L" the first letter decides: "Bar" is read as the primitive B and the rest
// is ignored, while "Widget" starts with no descriptor letter and becomes a class. Bare names also
// keep their "$", whereas a full class descriptor turns it into "_". A caller holding a plain
// class name therefore gets other results than one holding a descriptor.
TEST(DescriptorToPascalType, ReadsBareAndMalformedNames) {
  ExpectTypes({
      {"bare name beginning with a descriptor letter", "Bar", "Byte"},
      {"bare name with a package", "java/util/Locale", "JLocale"},
      {"bare nested name keeps its dollar", "Widget$Part", "JWidget$Part"},
      {"bare name without package", "Widget", "JWidget"},
      {"lower-case letters are no descriptor letters", "bar", "Jbar"},
      {"a slash in first position does not make a package", "/Foo", "J/Foo"},
      {"unrecognised character after [ is dropped with the [", "[QI", "JQI"},
      {"lone [", "[", ""},
  });
}

// Every class is written under its own name, and an array of it stays an array: the bridge builds
// each method's JNI signature from the declared types.
TEST(DescriptorToPascalType, NamesHoldingArrayListKeepTheirOwnNames) {
  // ArrayList appears here as the whole name, at its end and at its start, so special handling
  // that matches on part of a name would fail at least one row.
  ExpectTypes({
      {"ArrayList", "Ljava/util/ArrayList;", "JArrayList"},
      {"array of ArrayList", "[Ljava/util/ArrayList;", "TJavaObjectArray<JArrayList>"},
      {"nested array of ArrayList", "[[Ljava/util/ArrayList;", "TJavaArray<TJavaObjectArray<JArrayList>>"},
      {"a name that holds ArrayList", "Ljava/util/concurrent/CopyOnWriteArrayList;", "JCopyOnWriteArrayList"},
      {"a user's own class", "Lcom/acme/SortedArrayList;", "JSortedArrayList"},
      {"a name that starts with ArrayList", "Lcom/google/common/collect/ArrayListMultimap;",
       "JArrayListMultimap"},
      {"bare ArrayList name", "java/util/ArrayList", "JArrayList"},
  });
}

TEST(DescriptorToPascalType, ClassNameChangeListRewritesInterfaceNames) {
  const NameResolver changes = testing::NamesChangedBy({{"JString", "JMyString"}, {"JThing", "ArrayListThing"}});
  ExpectTypes(
      {
          {"class", "Ljava/lang/String;", "JMyString"},
          {"object array", "[Ljava/lang/String;", "TJavaObjectArray<JMyString>"},
          {"nested object array", "[[Ljava/lang/String;", "TJavaArray<TJavaObjectArray<JMyString>>"},
          {"a longer name is another type", "Ljava/lang/StringBuilder;", "JStringBuilder"},
          {"new name starting with ArrayList", "Lp/Thing;", "ArrayListThing"},
          {"same name inside an array type", "[Lp/Thing;", "TJavaObjectArray<ArrayListThing>"},
          {"bare names without package skip the list", "Thing", "JThing"},
      },
      changes);
  EXPECT_EQ(changes.TypeName("Ljava/lang/String;"), "JMyString");
  EXPECT_EQ(ResultPascalType("()Ljava/lang/String;", changes), "JMyString");
  // The same descriptors without the list keep their own names.
  EXPECT_EQ(kDefaultNames.TypeName("Ljava/lang/String;"), "JString");
}

TEST(NameResolver, TakesTheSimpleNameOfAnyClassDescriptor) {
  EXPECT_EQ(kDefaultNames.TypeName("Ljava/util/Map$Entry;"), "JMap_Entry");
  EXPECT_EQ(kDefaultNames.TypeName("[[Ljava/util/Map$Entry"), "JMap_Entry");
  EXPECT_EQ(kDefaultNames.TypeName("LFoo$Bar$Baz;"), "JFoo_Bar_Baz");
  EXPECT_EQ(kDefaultNames.TypeName("Lp/Semi;colon;"), "JSemicolon");
}

TEST(ReturnDescriptor, KeepsTheTextAfterTheLastParenthesis) {
  struct Case {
    std::string descriptor;
    std::string returnPart;
    std::string resultType;
  };
  const Case cases[] = {
      {"(ILjava/lang/String;)V", "V", ""},
      {"(I)[Ljava/lang/String;", "[Ljava/lang/String", "TJavaObjectArray<JString>"},
      {"Ljava/lang/Object;", "Ljava/lang/Object", "JObject"},
      {"()[[J", "[[J", "TJavaObjectArray<TJavaArray<Int64>>"},
      {"  (J)Z  ", "Z", "Boolean"},
      {"(I)", "", ""},
      {"I", "I", "Integer"},
      {"[V", "[V", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.descriptor);
    EXPECT_EQ(ReturnDescriptor(c.descriptor), c.returnPart);
    EXPECT_EQ(ResultPascalType(c.descriptor, kDefaultNames), c.resultType);
  }
}

TEST(TypeOrPointer, ReplacesOnlyBlankTypes) {
  EXPECT_EQ(TypeOrPointer(""), "Pointer");
  EXPECT_EQ(TypeOrPointer("  "), "Pointer");
  EXPECT_EQ(TypeOrPointer(ResultPascalType("V", kDefaultNames)), "Pointer");
  EXPECT_EQ(TypeOrPointer(ResultPascalType("[V", kDefaultNames)), "Pointer");
  EXPECT_EQ(TypeOrPointer("Integer"), "Integer");
}

// Unlike ReturnDescriptor, this keeps the final semicolon of a class, since that is what separates
// it from the next parameter. The outer blanks are trimmed.
TEST(ParameterPart, TakesTheTextBetweenTheParentheses) {
  struct Case {
    std::string descriptor;
    std::string expected;
  };
  const Case cases[] = {
      {"(I[[ILjava/util/Map$Entry;)Z", "I[[ILjava/util/Map$Entry;"},
      {"()V", ""},
      {" (IJ)V ", "IJ"},
      {"Ljava/lang/Object;", ""},  // a field descriptor has no parameters
      {"IJ)V", "IJ"},              // without "(" the text before ")"
      {"(IJ", ""},                 // without ")" nothing
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.descriptor);
    EXPECT_EQ(ParameterPart(c.descriptor), c.expected);
  }
  EXPECT_EQ(EntryParameterPart(Utf8Record("(JD)V")), "JD");
  // The class descriptor itself would count as one parameter; ParameterPart has to come first to
  // make a field count as none.
  EXPECT_EQ(CountParameters(ParameterPart("Ljava/lang/Object;")), 0);
}

// Each parameter is reduced: the semicolon goes, several "[" shrink to one and the leading type
// letter is upper-cased. "I[[ILjava/util/Map$Entry;" thus splits into "I", "[I" and
// "Ljava/util/Map$Entry". The array depth is lost, so the full Pascal type cannot be built from
// this form.
TEST(ParameterDescriptor, CountsAndReducesEachParameter) {
  struct Case {
    const char* comment;
    std::string part;
    std::vector<std::string> expected;  // ParameterDescriptor at 0, 1, ...
  };
  const Case cases[] = {
      {"worked example", "I[[ILjava/util/Map$Entry;", {"I", "[I", "Ljava/util/Map$Entry"}},
      {"object array first", "[[Ljava/lang/String;I", {"[Ljava/lang/String", "I"}},
      {"wide primitives", "JDZ", {"J", "D", "Z"}},
      {"two classes", "Ljava/lang/String;Ljava/lang/Object;", {"Ljava/lang/String", "Ljava/lang/Object"}},
      {"arrays of every depth keep one [", "[J[[[J[[Lp/Q;", {"[J", "[J", "[Lp/Q"}},
      {"lower-case letters are upper-cased", "iz", {"I", "Z"}},
      {"lower-case l starts a class name too", "lp/Foo;I", {"Lp/Foo", "I"}},
      {"blanks around the part", "  IJ  ", {"I", "J"}},
      {"empty", "", {}},
      {"array mark alone", "[", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.comment) + ": " + c.part);
    const int count = static_cast<int>(c.expected.size());
    EXPECT_EQ(CountParameters(c.part), count);
    EXPECT_EQ(ParameterDescriptors(c.part), c.expected);
    for (int n = 0; n < count; ++n)
      EXPECT_EQ(ParameterDescriptor(c.part, n), c.expected[n]) << "position " << n;
    // Positions just past the end and below zero give empty text. For the rows without parameters
    // this also covers position 0.
    EXPECT_EQ(ParameterDescriptor(c.part, count), "");
    EXPECT_EQ(ParameterDescriptor(c.part, -1), "");
  }
}

TEST(TypeTranslation, DeeplyNestedArraysComeBackQuickly) {
  const std::string marks(60000, '[');
  const auto start = std::chrono::steady_clock::now();

  const std::string bare = DescriptorToPascalType(marks, kDefaultNames);
  std::string expectedBare;
  for (size_t i = 0; i + 1 < marks.size(); ++i) expectedBare += "TJavaArray<";
  expectedBare.append(marks.size() - 1, '>');
  EXPECT_EQ(bare, expectedBare);

  // Every level but the innermost still holds "[[J", so each is an object array.
  const std::string longs = DescriptorToPascalType(marks + "J", kDefaultNames);
  std::string expectedLongs;
  for (size_t i = 0; i + 1 < marks.size(); ++i) expectedLongs += "TJavaObjectArray<";
  expectedLongs += "TJavaArray<Int64>";
  expectedLongs.append(marks.size() - 1, '>');
  EXPECT_EQ(longs, expectedLongs);

  const std::string part = ParameterPart("(" + marks + "JI)" + marks + "I");
  EXPECT_EQ(CountParameters(part), 2);
  EXPECT_EQ(ParameterDescriptors(part), (std::vector<std::string>{"[J", "I"}));
  EXPECT_EQ(ReturnDescriptor("()" + marks), marks);

  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  EXPECT_LT(seconds, 2.0 * testing::kSanitizerSlowdown);  // sanitizer builds run several times slower
}

}  // namespace
}  // namespace brastok
