// Lookups by constant-pool index, reserved-word escaping and the clean-up of member names.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "support/TestClass.h"
#include "support/ClassFileBuilder.h"
#include "support/TranslateHelpers.h"
#include "translate/ConstantPool.h"

namespace brastok {

using testing::TestClass;
namespace {

using testing::Bytes;
using testing::ClassFileBuilder;
using testing::ParseClass;
using testing::Utf8Record;

// A pool with entries of every kind a lookup meets: Utf8 texts, Class entries leading to a Utf8
// entry, to another Class entry and past the table, and a constant of another kind.
struct LookupPool {
  ClassFileBuilder b;
  uint16_t thisName, thisClass, five, six, classToFive, classToClass, classPastTable, integer, nonAscii;

  explicit LookupPool(bool endPoolAtUnknownTag) {
    b.SetClass("  p/Padded\t", "", 0x0021);
    thisName = b.Utf8("  p/Padded\t");
    thisClass = static_cast<uint16_t>(thisName + 1);
    five = b.Utf8("five");
    six = b.Utf8("six");
    classToFive = b.AddRawEntry(Bytes().U1(7).U2(five).str());
    classToClass = b.AddRawEntry(Bytes().U1(7).U2(classToFive).str());
    classPastTable = b.AddRawEntry(Bytes().U1(7).U2(0x7FFF).str());
    integer = b.AddRawEntry(Bytes().U1(3).U4(5).str());
    nonAscii = b.Utf8("größe \xF0\x9F\x98\x80");
    // Slots that the count claims but the file does not hold: the pool reading meets the access
    // flags' first byte (0x00) as an unrecognised tag there and stops.
    if (endPoolAtUnknownTag) b.AddRawEntry("", 2);
  }
};

TEST(ConstantPoolLookup, Utf8TextOnlyForUtf8EntriesInsideTheTable) {
  LookupPool pool(false);
  auto converter = ParseClass(pool.b.Build());
  ASSERT_EQ(converter->ClassFile().UnknownPoolTagCount, 0);
  const uint32_t size = static_cast<uint32_t>(converter->ClassFile().ConstantPool.size());

  struct Case {
    const char* comment;
    uint32_t index;
    const char* utf8Text;
    const char* constantName;
  };
  const Case cases[] = {
      {"index 0 is the empty entry", 0, "", ""},
      {"Utf8 entry", pool.five, "five", "five"},
      {"Class entry: followed one step by GetConstantName only", pool.classToFive, "", "five"},
      {"Class entry leading to a Class entry", pool.classToClass, "", ""},
      {"Class entry leading past the table", pool.classPastTable, "", ""},
      {"Integer entry", pool.integer, "", ""},
      {"index equal to the table length", size, "", ""},
      {"largest index", 0xFFFF, "", ""},
      {"index beyond 16 bits", 0x10000u + pool.five, "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.comment);
    EXPECT_EQ(GetUtf8Text(converter->ClassFile(), c.index), c.utf8Text);
    EXPECT_EQ(GetConstantName(converter->ClassFile(), c.index), c.constantName);
  }
  EXPECT_EQ(GetUtf8Text(converter->ClassFile(), pool.nonAscii), "größe \xF0\x9F\x98\x80");
}

TEST(ConstantPoolLookup, ClassNamesAreTrimmedAndMissingSuperClassIsEmpty) {
  LookupPool pool(false);
  auto converter = ParseClass(pool.b.Build());
  EXPECT_EQ(GetConstantName(converter->ClassFile(), pool.thisClass), "  p/Padded\t");
  EXPECT_EQ(GetClassNameAt(converter->ClassFile(), pool.thisClass), "p/Padded");
  EXPECT_EQ(GetThisClassName(converter->ClassFile()), "p/Padded");
  EXPECT_EQ(converter->ClassFile().SuperClass, 0);
  EXPECT_EQ(GetSuperClassName(converter->ClassFile()), "");
}

TEST(ConstantPoolLookup, PoolEndedByUnknownTagShiftsClassNamesByOne) {
  LookupPool pool(true);
  auto converter = ParseClass(pool.b.Build());
  ASSERT_EQ(converter->ClassFile().UnknownPoolTagCount, 1);
  // The rest of the file was still read from the right place.
  EXPECT_EQ(converter->ClassFile().AccessFlags, 0x0021);

  EXPECT_EQ(GetConstantName(converter->ClassFile(), pool.classToFive), "six");
  EXPECT_EQ(GetUtf8Text(converter->ClassFile(), pool.five), "five");  // Utf8 entries are not shifted
  EXPECT_EQ(GetConstantName(converter->ClassFile(), pool.five), "five");
  // The class's own name entry is followed by its Class entry, so the shifted step finds no text.
  EXPECT_EQ(GetThisClassName(converter->ClassFile()), "");
}

TEST(ConstantPoolLookup, DecodesOnlyUtf8Records) {
  EXPECT_EQ(DecodeUtf8Entry(Utf8Record("java/lang/Object")), "java/lang/Object");
  EXPECT_EQ(DecodeUtf8Entry(Utf8Record("")), "");
  // Modified UTF-8 gets no special treatment: its NUL form is invalid standard UTF-8.
  EXPECT_EQ(DecodeUtf8Entry(Utf8Record("a\xC0\x80")), "a\xEF\xBF\xBD\xEF\xBF\xBD");

  TCp_Info classRecord;
  classRecord.Tag = 7;
  classRecord.Info = {1, 0};
  EXPECT_EQ(DecodeUtf8Entry(classRecord), "");
  EXPECT_EQ(DecodeUtf8Entry(TCp_Info{}), "");
}

TEST(EscapeReservedWord, PrefixesReservedWordsIgnoringAsciiCase) {
  struct Case {
    const char* name;
    const char* asMember;
    const char* asParameter;
  };
  const Case cases[] = {
      {"begin", "&begin", "abegin"},
      {"BEGIN", "&BEGIN", "aBEGIN"},
      {"Type", "&Type", "aType"},
      {"end", "&end", "aend"},
      {"as", "&as", "aas"},
      {"initialization", "&initialization", "ainitialization"},  // the longest words
      {"ResourceString", "&ResourceString", "aResourceString"},
      // Not reserved: near misses, words other dialects reserve, and untrimmed words.
      {"at", "at", "at"},
      {"begins", "begins", "begins"},
      {"abegin", "abegin", "abegin"},
      {"operator", "operator", "operator"},
      {"strict", "strict", "strict"},
      {"sealed", "sealed", "sealed"},
      {"static", "static", "static"},
      {" begin", " begin", " begin"},
      {"begin ", "begin ", "begin "},
      {"initializations", "initializations", "initializations"},
      {"", "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(EscapeReservedWord(c.name, false), c.asMember);
    EXPECT_EQ(EscapeReservedWord(c.name, true), c.asParameter);
    EXPECT_EQ(EscapeMemberName(c.name), c.asMember);
  }
}

TEST(EscapeReservedWord, KnowsEveryReservedWord) {
  // clang-format off
  const char* const words[] = {
      "absolute", "abstract", "and", "array", "as", "asm", "assembler", "automated", "begin", "case",
      "cdecl", "class", "const", "constructor", "destructor", "dispid", "dispinterface", "div", "do",
      "downto", "dynamic", "else", "end", "except", "export", "exports", "external", "far", "file",
      "finalization", "finally", "for", "forward", "function", "goto", "if", "implementation", "in",
      "inherited", "initialization", "inline", "interface", "is", "label", "library", "message", "mod",
      "near", "nil", "not", "object", "of", "on", "or", "out", "overload", "override", "packed", "pascal",
      "private", "procedure", "program", "property", "protected", "public", "published", "raise", "record",
      "register", "reintroduce", "repeat", "resourcestring", "safecall", "set", "shl", "shr", "stdcall",
      "string", "then", "threadvar", "to", "try", "type", "unit", "until", "uses", "var", "varargs",
      "virtual", "while", "with", "xor"};
  // clang-format on
  for (const std::string word : words) {
    SCOPED_TRACE(word);
    EXPECT_EQ(EscapeReservedWord(word, false), "&" + word);
    std::string upper = word;
    for (char& c : upper) c = static_cast<char>(c - 'a' + 'A');
    EXPECT_EQ(EscapeReservedWord(upper, true), "a" + upper);
    // No reserved word is "a" + another one, so an escaped parameter name is never escaped again.
    EXPECT_EQ(EscapeReservedWord("a" + word, true), "a" + word);
  }
}

TEST(MemberNameFromEntry, CleansJavaNamesAndDropsNonIdentifiers) {
  struct Case {
    const char* comment;
    std::string name;
    std::string expected;
  };
  const Case cases[] = {
      {"plain name", "toString", "toString"},
      {"constructor", "<init>", "<init>"},
      {"static initializer, any case", "<CLINIT>", "<init>"},
      {"static initializer", "<clinit>", "<init>"},
      {"dollar becomes underscore", "this$0", "this_0"},
      {"every dollar", "access$000$1", "access_000_1"},
      {"dollar alone", "$", "_"},
      {"method descriptor", "(Ljava/lang/String;)V", ""},
      {"class name", "java/lang/Object", ""},
      {"leading parenthesis", "(x", ""},
      {"Kotlin inline-class method", "box-impl", ""},
      {"Kotlin inline-class constructor", "constructor-impl", ""},
      {"Kotlin setter parameter shape", "<set-?>", ""},
      {"leading digit", "1abc", ""},
      {"blank inside", "a b", ""},
      {"non-ASCII letters kept", "größe", "größe"},
      {"non-ASCII first letter kept", "été", "été"},
      {"empty", "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.comment);
    EXPECT_EQ(MemberNameFromEntry(Utf8Record(c.name)), c.expected);
  }

  TCp_Info stringRecord;
  stringRecord.Tag = 8;
  stringRecord.Info = {1, 0};
  EXPECT_EQ(MemberNameFromEntry(stringRecord), "");
}

}  // namespace
}  // namespace brastok
