// Attribute decoding: what each attribute stores, and that the reader always continues right behind
// the attribute, whatever was decoded inside it.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "support/TestClass.h"
#include "support/ClassFileBuilder.h"
#include "support/ClassfileTestSupport.h"
#include "support/Fixtures.h"
#include "translate/ConstantPool.h"

namespace brastok {

using testing::TestClass;
namespace {

using testing::Bytes;
using testing::ClassFileBuilder;
using testing::ModelDump;
using Attribute = TAttribute_Info;

// The caller must keep the returned pointer: the tests hold references from ClassFile(), and these
// point into the converter. The builder's bytes go in directly as data, so no file is needed, and
// "Test.class" is just the name given with them.
std::unique_ptr<TestClass> Parse(const std::string& data) {
  auto converter = std::make_unique<TestClass>();
  converter->options.MultiMode = true;
  converter->ConvertData(data, "Test.class", "");
  return converter;
}

// Big-endian 16-bit words.
std::string Words(std::initializer_list<uint32_t> words) {
  Bytes out;
  // Each number becomes two bytes, high byte first, so a 32-bit field has to be given as two
  // words. A code length of 70000 is written as 1, 4464, because 1 * 65536 + 4464 = 70000.
  for (uint32_t w : words) out.U2(w);
  return out.str();
}

using MakeAttribute = std::function<ClassFileBuilder::Attribute(ClassFileBuilder&)>;

// The case tables are built before any builder exists, so the name gets its pool entry only when
// the returned function is called with the builder of the class under test. Name and body are
// captured by copy because both parameters are gone by then.
MakeAttribute Named(std::string name, std::string body) {
  return [=](ClassFileBuilder& b) { return ClassFileBuilder::Attribute{b.Utf8(name), body}; };
}
// Takes the index as it stands and adds no pool entry, which lets a case point at index 0 or past
// the end of the pool.
MakeAttribute AtIndex(uint16_t nameIndex, std::string body) {
  return [=](ClassFileBuilder&) { return ClassFileBuilder::Attribute{nameIndex, body}; };
}

// A method carrying the attribute under test followed by a Signature attribute: finding the
// Signature intact shows that the reader went on exactly at the end of the attribute under test.
struct MethodWithAttribute {
  ClassFileBuilder b;
  // Has no value until Run has set it.
  uint16_t sentinel;
  ClassFileBuilder::Attribute attribute;
  // Null until Run has parsed the class, so Parsed() may be called only after Run. It also owns
  // the model that Parsed() refers into, so the result must not outlive this struct.
  std::unique_ptr<TestClass> converter;

  const Attribute& Parsed() const { return converter->ClassFile().Methods.at(0).Attributes.at(0); }

  // The record as it is when nothing but the name index and the length are read.
  Attribute Bare() const {
    // Reads the attribute that Run stored, so Run must come first. Fields not set here keep the
    // record's defaults; comparing a full dump against this record therefore also shows a field
    // that was filled by mistake.
    Attribute a;
    a.Attribute_Name_Index = attribute.nameIndex;
    a.attribute_length = static_cast<uint32_t>(attribute.body.size());
    return a;
  }

  // Takes the attribute ready-made, with a name index that has to come from this struct's own b,
  // since that builder's pool goes into the class. A failed ASSERT leaves Run alone and not the
  // test that called it; the test goes on to its own checks.
  void Run(const ClassFileBuilder::Attribute& a) {
    attribute = a;
    b.SetClass("p/A", "java/lang/Object", 0x0021);
    sentinel = b.Utf8("sentinel");
    ClassFileBuilder::Member& m = b.AddMethod(0x0001, "m", "()V");
    m.attributes.push_back(a);
    // Must be pushed second: Parsed() takes attribute 0 as the one under test, and the check below
    // expects the sentinel in attribute 1.
    m.attributes.push_back({b.Utf8("Signature"), Bytes().U2(sentinel).str()});
    converter = Parse(b.Build());
    const auto& attributes = converter->ClassFile().Methods.at(0).Attributes;
    // Guards the indexing by 1 below. A reader that lost its place could also have stored another
    // number of attributes.
    ASSERT_EQ(attributes.size(), 2u);
    EXPECT_EQ(attributes[1].signature_index, sentinel) << "the next attribute is read from the right place";
    EXPECT_EQ(attributes[0].Attribute_Name_Index, a.nameIndex);
    EXPECT_EQ(attributes[0].attribute_length, a.body.size());
  }
};

// A name alone does not make an attribute decodable. The Signature of length 0 shows why the
// length counts too: the two bytes behind it are already the name index of the following
// attribute, and reading them would yield a plausible but wrong signature index.
TEST(AttributeDecoding, AttributesNotDecodedKeepOnlyNameAndLength) {
  struct Case {
    const char* what;
    MakeAttribute make;
  } cases[] = {
      {"zero length (Deprecated)", Named("Deprecated", "")},
      {"zero length with a decoded name", Named("Signature", "")},
      {"unknown name, length 10", Named("BootstrapMethods", Words({1, 2, 3, 4, 5}))},
      {"name index past the pool", AtIndex(999, Words({0x1234}))},
      {"name index 0", AtIndex(0, Words({0x1234}))},
      // A Class entry naming "Signature" is no attribute name: only Utf8 entries count.
      {"name index of a Class entry",
       [](ClassFileBuilder& b) {
         // The index returned is that of the Class entry, not of the text it names, so a lookup
         // that followed the entry to its name would wrongly find "Signature" here.
         return ClassFileBuilder::Attribute{b.Class("Signature"), Words({0x1234})};
       }},
      {"name that only starts like a decoded one", Named("SignatureX", Words({0x1234}))},
      {"empty name", Named("", Words({0x1234}))},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    MethodWithAttribute t;
    // Every case gets a fresh class, and make has to run on that same t.b so that the name index
    // fits the pool being written.
    t.Run(c.make(t.b));
    EXPECT_EQ(ModelDump::Attribute(t.Parsed()), ModelDump::Attribute(t.Bare()));
  }
}

TEST(AttributeDecoding, AttributesLaidOutUnlikeAnAnnotationTableAreLeftByTheirLength) {
  // Parameter annotations and annotation defaults have layouts of their own; whatever is made of
  // them, the parse goes on behind them.
  for (const char* name :
       {"RuntimeVisibleParameterAnnotations", "RuntimeInvisibleParameterAnnotations", "AnnotationDefault"}) {
    SCOPED_TRACE(name);
    MethodWithAttribute t;
    const uint16_t nameIndex = t.b.Utf8(name);
    // One parameter with one annotation of one pair, as javac lays them out; or one 'I' value.
    const std::string body =
        std::string(name) == "AnnotationDefault"
            ? Bytes().U1('I').U2(t.b.Utf8("x")).str()
            : Bytes().U1(1).U2(1).U2(t.b.Utf8("LAnn;")).U2(1).U2(t.b.Utf8("v")).U1('Z').U2(1).str();
    // Only the checks inside Run apply here; the decoded content is left open. The bodies would
    // mislead a reader that took them for annotation tables: the parameter form starts with the
    // bytes 01 00, a count of 256, and the default value starts with 'I' and a zero byte, a count
    // of 0x4900.
    t.Run({nameIndex, body});
  }
}

// Each case names just the fields that differ from the bare record. Since whole records are
// compared, a decoder that fills an additional field fails as surely as one that misses a field.
TEST(AttributeDecoding, DecodedAttributes) {
  struct Case {
    const char* what;
    MakeAttribute make;
    std::function<void(Attribute&)> expect;  // fills the expected record beyond name and length
  } cases[] = {
      {"Signature", Named("Signature", Words({0x1234})), [](Attribute& a) { a.signature_index = 0x1234; }},
      {"names compare without ASCII case", Named("sIGNATURE", Words({0x0102})),
       [](Attribute& a) { a.signature_index = 0x0102; }},
      {"SourceFile, with bytes after the index", Named("SourceFile", Words({7, 0xFFFF})),
       [](Attribute& a) { a.SourceFile_Index = 7; }},
      {"InnerClasses", Named("InnerClasses", Words({2, 1, 2, 3, 0x0009, 4, 0, 0, 0x1010})),
       [](Attribute& a) {
         // After the count each row takes four words, so the nine words of the body are one count
         // and two rows.
         a.number_of_classes = 2;
         a.classes = {{1, 2, 3, 0x0009}, {4, 0, 0, 0x1010}};
       }},
      {"InnerClasses count 0", Named("InnerClasses", Words({0})), [](Attribute&) {}},
      {"Exceptions", Named("Exceptions", Words({3, 10, 11, 0xFFFF})),
       [](Attribute& a) {
         a.number_of_exceptions = 3;
         a.exception_index_table = {10, 11, 0xFFFF};
       }},
      {"EnclosingMethod", Named("EnclosingMethod", Words({5, 6})),
       [](Attribute& a) {
         a.class_index = 5;
         a.method_index = 6;
       }},
      // A one-byte count, then the name index and access flags of each parameter.
      {"MethodParameters",
       Named("MethodParameters", Bytes().U1(3).str() + Words({5, 0x0010, 0, 0x8000, 7, 0})),
       [](Attribute& a) {
         // The count takes a single byte, so the rows start at an odd offset in the body. Read as
         // a word, the first two bytes would be 03 00, or 768.
         a.parameters_count = 3;
         a.parameters = {{5, 0x0010}, {0, 0x8000}, {7, 0}};
       }},
      {"MethodParameters claiming more rows than it holds",
       Named("MethodParameters", Bytes().U1(4).str() + Words({5, 0})),
       [](Attribute& a) {
         // The count stays 4 as read, yet one row is stored: the body holds four bytes behind the
         // count, and a second row would begin exactly at its end.
         a.parameters_count = 4;
         a.parameters = {{5, 0}};
       }},
      {"SourceDebugExtension", Named("SourceDebugExtension", std::string("SMAP\0\xFF\n", 7)),
       [](Attribute& a) { a.debug_extension = {'S', 'M', 'A', 'P', 0, 0xFF, '\n'}; }},
      // max_stack, max_locals, code_length as two words, the bytecode, the handler count and rows,
      // the inner attribute count.
      {"Code in capitals", Named("CODE", Words({3, 4, 0, 1}) + "\xB1" + Words({0, 0})),
       [](Attribute& a) {
         // The body ends with a handler count and an inner attribute count of 0, so the expected
         // record needs nothing beyond these three fields.
         a.Max_Stack = 3;
         a.Max_Locals = 4;
         a.Code_Length = 1;
       }},
      {"code in lower case", Named("code", Words({3, 4, 0, 0, 0, 0})),
       [](Attribute& a) {
         a.Max_Stack = 3;
         a.Max_Locals = 4;
       }},
      // The bytes behind the code length would read as one handler and no inner attributes.
      {"Code longer than 65535 bytes stops after the code length",
       Named("Code", Words({5, 6, 1, 70000 - 65536, 1, 1, 2, 3, 4, 0})),
       [](Attribute& a) {
         // The length words 1 and 4464 make 70000. No handler fields are expected, although the
         // bytes behind them could be read as a handler row.
         a.Max_Stack = 5;
         a.Max_Locals = 6;
         a.Code_Length = 70000;
       }},
      {"Code skips its bytecode and reads the handlers behind it",
       Named("Code", Words({2, 1, 0, 3}) + "\xFF\xFF\xFF" + Words({2, 0, 3, 3, 9, 1, 2, 4, 0, 0})),
       [](Attribute& a) {
         // The three bytecode bytes are FF so that a reader that failed to skip them would take
         // 0xFFFF as its handler count. Behind them come the count 2, two rows of four words, and
         // a final 0 for the inner attributes.
         a.Max_Stack = 2;
         a.Max_Locals = 1;
         a.Code_Length = 3;
         a.Exception_Table_Length = 2;
         a.Exception_tables = {{0, 3, 3, 9}, {1, 2, 4, 0}};
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    MethodWithAttribute t;
    t.Run(c.make(t.b));
    // Bare() uses what Run stored, so the expected record can be built only after the run; the
    // case then adds its own fields to it.
    Attribute expected = t.Bare();
    c.expect(expected);
    EXPECT_EQ(ModelDump::Attribute(t.Parsed()), ModelDump::Attribute(expected));
  }
}

// The index fields of different attributes are names for one storage place. Code that reads such a
// field must first check the attribute's name, or it may take a signature index for a constant
// value.
TEST(AttributeDecoding, SharedIndexSlotOfFieldMethodAndClass) {
  ClassFileBuilder b;
  b.SetClass("p/A", "java/lang/Object", 0x0021);
  // A raw pool entry: tag 3, an Integer, followed by its four-byte value 42. ConstantValue refers
  // to this entry by index.
  const uint16_t value = b.AddRawEntry(Bytes().U1(3).U4(42).str());
  const uint16_t signature = b.Utf8("<T:Ljava/lang/Object;>()TT;");
  b.AddField(0x0019, "F", "I").attributes.push_back({b.Utf8("ConstantValue"), Bytes().U2(value).str()});
  b.AddMethod(0x0001, "m", "()Ljava/lang/Object;")
      .attributes.push_back({b.Utf8("Signature"), Bytes().U2(signature).str()});
  b.classAttributes.push_back({b.Utf8("SourceFile"), Bytes().U2(b.Utf8("A.java")).str()});
  auto converter = Parse(b.Build());
  const auto& cf = converter->ClassFile();
  const Attribute& field = cf.Fields.at(0).Attributes.at(0);
  const Attribute& method = cf.Methods.at(0).Attributes.at(0);
  const Attribute& klass = cf.Attributes.at(0);
  EXPECT_EQ(field.Constant_Values_Index, value);
  EXPECT_EQ(field.signature_index, value) << "one storage place under several names";
  EXPECT_EQ(method.signature_index, signature);
  EXPECT_EQ(method.Constant_Values_Index, signature);
  EXPECT_EQ(GetUtf8Text(converter->ClassFile(), klass.SourceFile_Index), "A.java");
  // No Deprecated attribute was written; the field shows the SourceFile index because both names
  // share their storage.
  EXPECT_EQ(klass.Deprecated_Index, klass.SourceFile_Index);
}

TEST(AttributeDecoding, InnerAttributesOfCode) {
  ClassFileBuilder b;
  const uint16_t lvtName = b.Utf8("LocalVariableTable");
  // An inner attribute has the same header as an outer one, a two-byte name index and a four-byte
  // length, so each piece takes six bytes more than its body.
  auto inner = [](uint16_t name, const std::string& body) {
    return Words({name}) + Bytes().U4(static_cast<uint32_t>(body.size())).str() + body;
  };
  const std::string inners =
      inner(b.Utf8("StackMapTable"), Words({3}) + "\x05\xFF\x02\x07\x80") +           // three frames
      inner(b.Utf8("LineNumberTable"), Words({2, 0, 17, 4, 18})) +                    // two rows
      inner(lvtName, Words({2, 0, 9, 20, 21, 0, 2, 7, 22, 23, 1})) +                  // two rows
      inner(b.Utf8("LocalVariableTypeTable"), Words({1, 0, 9, 20, 24, 0, 0xEEEE})) +  // a word to spare
      inner(b.Utf8("RuntimeVisibleTypeAnnotations"), Words({1, 0x0203})) +            // not decoded
      inner(b.Utf8("localvariabletable"), Words({1, 1, 2, 3, 4, 5})) +                // any case
      inner(lvtName, "");                                                             // empty
  Bytes code;
  // Max stack 4, max locals 3, nine bytes of bytecode, no handlers, then seven inner attributes.
  // The 7 is written by hand and must change together with the list above.
  code.U2(4).U2(3).U4(9).Raw(std::string(9, '\x00')).U2(0).U2(7).Raw(inners);

  b.SetClass("p/A", "java/lang/Object", 0x0021);
  const uint16_t sentinel = b.Utf8("sentinel");
  ClassFileBuilder::Member& m = b.AddMethod(0x0001, "m", "()V");
  m.attributes.push_back({b.Utf8("Code"), code.str()});
  m.attributes.push_back({b.Utf8("Signature"), Bytes().U2(sentinel).str()});
  auto converter = Parse(b.Build());
  const auto& attributes = converter->ClassFile().Methods.at(0).Attributes;
  ASSERT_EQ(attributes.size(), 2u);
  EXPECT_EQ(attributes[1].signature_index, sentinel);
  const Attribute& a = attributes[0];
  EXPECT_EQ(a.Code_Length, 9u);
  EXPECT_EQ(a.Exception_Table_Length, 0);
  EXPECT_TRUE(a.Exception_tables.empty());
  ASSERT_EQ(a.code_attributes_count, 7);
  // The count read from the file and the number of stored records are separate fields, and the
  // indexing below relies on the second.
  ASSERT_EQ(a.code_attributes.size(), 7u);

  const auto& frames = a.code_attributes[0];
  // Two bytes of frame count and five bytes of frames make 7.
  EXPECT_EQ(frames.code_attribute_length, 7u);
  EXPECT_EQ(frames.number_of_entries, 3);
  ASSERT_EQ(frames.stack_map_frames.size(), 3u);
  EXPECT_EQ(frames.stack_map_frames[0].frame_type, 5);
  // The byte behind the first frame is FF, yet the second record shows 0. Frames differ in length,
  // so where the second begins depends on what the first one holds.
  EXPECT_EQ(frames.stack_map_frames[1].frame_type, 0) << "only the first frame's type is read";
  EXPECT_EQ(frames.stack_map_frames[2].frame_type, 0);
  EXPECT_EQ(frames.line_number_table_length, 0) << "the frame count does not go to the shared row count";

  const auto& lines = a.code_attributes[1];
  // The five words are the count and the rows (0, 17) and (4, 18).
  EXPECT_EQ(lines.line_number_table_length, 2);
  ASSERT_EQ(lines.LineNumberTables.size(), 2u);
  EXPECT_EQ(lines.LineNumberTables[0].Line_Number, 17);
  EXPECT_EQ(lines.LineNumberTables[1].Start_PC, 4);
  EXPECT_EQ(lines.LineNumberTables[1].Line_Number, 18);

  const auto& locals = a.code_attributes[2];
  EXPECT_EQ(locals.Local_Variable_Table_Length, 2);
  ASSERT_EQ(locals.LocalVariableTables.size(), 2u);
  // The second row is the telling one: it comes out right only if each row is taken as five words.
  const auto& row = locals.LocalVariableTables[1];
  EXPECT_EQ(row.Start_PC, 2);
  EXPECT_EQ(row.Length, 7);
  EXPECT_EQ(row.Name_Index, 22);
  EXPECT_EQ(row.Descriptor_Index, 23);
  EXPECT_EQ(row.Index, 1);
  EXPECT_TRUE(locals.LineNumberTables.empty() && locals.LocalVariableTypeTables.empty());

  // The body has a spare word, 0xEEEE, behind its one row. The number of rows follows the count
  // and not the length, while the length decides where the next inner attribute begins, which the
  // checks on entry 4 confirm.
  const auto& types = a.code_attributes[3];
  EXPECT_EQ(types.local_variable_type_table_length, 1);
  ASSERT_EQ(types.LocalVariableTypeTables.size(), 1u);
  EXPECT_EQ(types.LocalVariableTypeTables[0].signature_index, 24);
  EXPECT_EQ(types.LocalVariableTypeTables[0].Index, 0);

  // Its first word is 1, which would pass for a row count, so the zeros and empty tables show that
  // an unknown name leaves the body untouched.
  const auto& unknown = a.code_attributes[4];
  EXPECT_EQ(unknown.code_attribute_length, 4u);
  EXPECT_EQ(unknown.line_number_table_length, 0);
  EXPECT_TRUE(unknown.LocalVariableTables.empty() && unknown.stack_map_frames.empty());

  const auto& lowerCase = a.code_attributes[5];
  ASSERT_EQ(lowerCase.LocalVariableTables.size(), 1u);
  EXPECT_EQ(lowerCase.LocalVariableTables[0].Index, 5);

  // This one is last in the Code attribute, so the bytes behind it belong to the method's
  // Signature attribute. A count read despite the length 0 would be that attribute's name index.
  const auto& empty = a.code_attributes[6];
  EXPECT_EQ(empty.code_attribute_name_index, lvtName);
  EXPECT_EQ(empty.code_attribute_length, 0u);
  EXPECT_EQ(empty.Local_Variable_Table_Length, 0);
  EXPECT_TRUE(empty.LocalVariableTables.empty());
}

TEST(AttributeDecoding, RowsAreStoredOnlyWhereTheyCanBegin) {
  // Counts keep the values read; a row that begins inside its attribute is read whole, also from
  // the bytes behind the attribute, and a row that would begin behind it is not stored.
  MethodWithAttribute t;
  // The body is 14 bytes: the count, a full row at offset 2 and half a row at offset 10. The
  // second row begins inside and is stored; a third would begin at 18, behind the end, and is not.
  const uint16_t name = t.b.Utf8("InnerClasses");
  // Claims 5 rows, holds one and a half.
  t.Run({name, Bytes().U2(5).U2(1).U2(2).U2(3).U2(4).U2(6).U2(7).str()});
  // Run has already checked that the Signature behind is still read correctly, although the second
  // row borrowed four of its bytes.
  const Attribute& a = t.Parsed();
  EXPECT_EQ(a.number_of_classes, 5);
  ASSERT_EQ(a.classes.size(), 2u);
  EXPECT_EQ(a.classes[1].inner_class_info_index, 6);
  EXPECT_EQ(a.classes[1].outer_class_info_index, 7);
  // The rest of the second row comes from the Signature attribute's header behind it.
  EXPECT_EQ(a.classes[1].inner_name_index, t.b.Utf8("Signature"));
  // These two bytes are the upper half of the Signature attribute's four-byte length, 2, and so 0.
  // The check above them relies on Utf8 returning the existing index when a text is already in the
  // pool.
  EXPECT_EQ(a.classes[1].inner_class_access_flags, 0);
}

TEST(AttributeDecoding, InnerTableRunningPastItsCodeAttribute) {
  // The inner attribute claims more than its Code attribute holds: rows are stored only within
  // the Code attribute, and the method's next attribute is read from the Code attribute's end.
  ClassFileBuilder b;
  b.SetClass("p/A", "java/lang/Object", 0x0021);
  const uint16_t sentinel = b.Utf8("sentinel");
  const uint16_t signature = b.Utf8("Signature");
  Bytes code;
  // Max stack 1, max locals 1, no bytecode, no handlers and one inner attribute: 12 bytes in all.
  code.U2(1).U2(1).U4(0).U2(0).U2(1);
  // The header claims 1000 bytes and 40 rows, but a single row follows. It covers offsets 20 to 30
  // of the Code body, which ends at 30, so a second row would have to begin outside.
  code.U2(b.Utf8("LocalVariableTable")).U4(1000).U2(40).U2(0).U2(1).U2(2).U2(3).U2(4);
  ClassFileBuilder::Member& m = b.AddMethod(0x0001, "m", "()V");
  m.attributes.push_back({b.Utf8("Code"), code.str()});
  m.attributes.push_back({signature, Bytes().U2(sentinel).str()});
  // Two Signature attributes put 16 bytes behind the Code attribute, enough for another ten-byte
  // row. That just one row is stored is thus due to the limit, not to a lack of data.
  m.attributes.push_back({signature, Bytes().U2(sentinel).str()});
  auto converter = Parse(b.Build());
  const auto& attributes = converter->ClassFile().Methods.at(0).Attributes;
  ASSERT_EQ(attributes.size(), 3u);
  const auto& inner = attributes[0].code_attributes.at(0);
  EXPECT_EQ(inner.code_attribute_length, 1000u);
  EXPECT_EQ(inner.Local_Variable_Table_Length, 40);
  ASSERT_EQ(inner.LocalVariableTables.size(), 1u);
  EXPECT_EQ(inner.LocalVariableTables[0].Index, 4);
  EXPECT_EQ(attributes[1].signature_index, sentinel);
  EXPECT_EQ(attributes[2].signature_index, sentinel);
}

// An element value as the file holds it: the tag, then the tag's 16-bit values.
std::string ElementValue(char tag, std::initializer_list<uint32_t> words) {
  // The tag takes one byte and each value two, so 'c' with {16} gives 63 00 10.
  return Bytes().U1(static_cast<uint8_t>(tag)).str() + Words(words);
}
// An element-value pair: the name index, then the value.
std::string Value(uint16_t name, char tag, std::initializer_list<uint32_t> words) {
  return Words({name}) + ElementValue(tag, words);
}

using Pair = TAttribute_Info_Annotation_annotation_element_value_pair;
using Annotation = TAttribute_Info_Annotation_annotation;

// Element-value pairs as the model should hold them.
Pair PairOf(uint16_t name, char tag) {
  // Whatever is not set here keeps the pair's default, and the functions below add the fields that
  // belong to their tag.
  Pair p;
  p.element_name_index = name;
  p.tag = static_cast<uint8_t>(tag);
  return p;
}
Pair ConstantPair(uint16_t name, char tag, uint16_t index) {
  Pair p = PairOf(name, tag);
  p.constant_value_index = index;
  return p;
}
Pair EnumPair(uint16_t name, uint16_t type, uint16_t constant) {
  Pair p = PairOf(name, 'e');
  p.type_name_index = type;
  p.const_name_index = constant;
  return p;
}
Pair ClassPair(uint16_t name, uint16_t classInfo) {
  Pair p = PairOf(name, 'c');
  p.class_info_index = classInfo;
  return p;
}
// A nested annotation's type goes into the same field as an enum's type; nothing of its pairs is
// expected in the model.
Pair NestedPair(uint16_t name, uint16_t type) {
  Pair p = PairOf(name, '@');
  p.type_name_index = type;
  return p;
}
// The elements themselves are not expected in the model, just how many the array announces.
Pair ArrayPair(uint16_t name, uint16_t count) {
  Pair p = PairOf(name, '[');
  p.num_values = count;
  return p;
}
Annotation AnnotationOf(uint16_t type, uint16_t count, std::vector<Pair> pairs) {
  Annotation a;
  a.type_index = type;
  a.num_element_value_pairs = count;
  a.element_value_pairs = std::move(pairs);
  return a;
}

// Records are made for as many annotations and pairs as the counts announce, so those the reader
// does not reach appear as zero records and not as missing ones. After an array, a nested
// annotation or an unknown tag, the start of the next pair cannot be told from the tag alone, and
// the table ends there.
TEST(AttributeDecoding, AnnotationTables) {
  struct Case {
    const char* what;
    uint16_t count;    // num_annotations
    std::string body;  // the annotations behind the count
    std::vector<Annotation> expected;
  } cases[] = {
      {"constants, enum and class values, then an annotation without pairs",
       2,
       Words({30, 5}) + Value(1, 'I', {11}) + Value(2, 's', {12}) + Value(3, 'Z', {13}) +
           Value(4, 'e', {14, 15}) + Value(5, 'c', {16}) + Words({31, 0}),
       {AnnotationOf(30, 5,
                     {ConstantPair(1, 'I', 11), ConstantPair(2, 's', 12), ConstantPair(3, 'Z', 13),
                      EnumPair(4, 14, 15), ClassPair(5, 16)}),
        AnnotationOf(31, 0, {})}},
      {"every constant tag",
       1,
       Words({30, 9}) + Value(1, 'B', {1}) + Value(1, 'C', {2}) + Value(1, 'D', {3}) + Value(1, 'F', {4}) +
           Value(1, 'I', {5}) + Value(1, 'J', {6}) + Value(1, 'S', {7}) + Value(1, 'Z', {8}) +
           Value(1, 's', {9}),
       {AnnotationOf(30, 9,
                     {ConstantPair(1, 'B', 1), ConstantPair(1, 'C', 2), ConstantPair(1, 'D', 3),
                      ConstantPair(1, 'F', 4), ConstantPair(1, 'I', 5), ConstantPair(1, 'J', 6),
                      ConstantPair(1, 'S', 7), ConstantPair(1, 'Z', 8), ConstantPair(1, 's', 9)})}},
      // An array value ends the whole table: later pairs and annotations stay zero.
      {"array value first",
       2,
       Words({30, 2}) + Value(1, '[', {2}) + ElementValue('I', {11}) + ElementValue('I', {12}) +
           Value(2, 'I', {13}) + Words({31, 0}),
       {AnnotationOf(30, 2, {ArrayPair(1, 2), Pair{}}), AnnotationOf(0, 0, {})}},
      {"nested annotation after a constant",
       1,
       Words({30, 3}) + Value(1, 'I', {11}) + Value(2, '@', {40, 0}) + Value(3, 'I', {12}),
       {AnnotationOf(30, 3, {ConstantPair(1, 'I', 11), NestedPair(2, 40), Pair{}})}},
      {"unknown tag",
       1,
       Words({30, 2}) + Value(1, 'x', {11}) + Value(2, 'I', {12}),
       {AnnotationOf(30, 2, {PairOf(1, 'x'), Pair{}})}},
      {"no annotations", 0, "", {}},
  };
  for (const Case& c : cases) {
    for (const char* name : {"RuntimeVisibleAnnotations", "RuntimeInvisibleAnnotations"}) {
      SCOPED_TRACE(std::string(c.what) + " in " + name);
      MethodWithAttribute t;
      t.Run({t.b.Utf8(name), Words({c.count}) + c.body});
      Attribute expected = t.Bare();
      // Only the table matching the name is filled in the expected record, so rows that land in
      // the other table make the comparison fail.
      auto& table = std::string(name) == "RuntimeVisibleAnnotations" ? expected.RuntimeVisibleAnnotations
                                                                     : expected.RuntimeInvisibleAnnotations;
      table.num_annotations = c.count;
      table.annotations = c.expected;
      EXPECT_EQ(ModelDump::Attribute(t.Parsed()), ModelDump::Attribute(expected));
    }
  }
}

TEST(AttributeDecoding, JavacAnnotations) {
  // A method annotated in Java source: constants, an enum and a class value in source order, then
  // an array value, at which the table ends.
  TestClass converter;
  converter.options.MultiMode = true;
  converter.Convert(testing::CompiledClass("classes-17", "fixtures/classfile/Annotated"), "");
  const auto& cf = converter.ClassFile();
  const TMethod_Info* marked = nullptr;
  // Points into the converter's model, which outlives both loops. The name alone decides, without
  // the descriptor, so the fixture should keep a single method called "marked".
  for (const auto& m : cf.Methods)
    if (GetUtf8Text(converter.ClassFile(), m.Name_Index) == "marked") marked = &m;
  ASSERT_NE(marked, nullptr);
  const TAttribute_Info_Annotation* table = nullptr;
  for (const auto& a : marked->Attributes)
    if (GetUtf8Text(converter.ClassFile(), a.Attribute_Name_Index) == "RuntimeVisibleAnnotations")
      table = &a.RuntimeVisibleAnnotations;
  ASSERT_NE(table, nullptr);
  ASSERT_EQ(table->num_annotations, 1);
  ASSERT_EQ(table->annotations.size(), 1u);
  const auto& annotation = table->annotations[0];
  EXPECT_EQ(GetUtf8Text(converter.ClassFile(), annotation.type_index), "Lfixtures/classfile/Marked;");
  ASSERT_EQ(annotation.num_element_value_pairs, 6);
  // All six pairs have a record although reading stops at the fifth, which is why p[5] can be
  // looked at below.
  ASSERT_EQ(annotation.element_value_pairs.size(), 6u);
  const auto& p = annotation.element_value_pairs;
  EXPECT_EQ(GetUtf8Text(converter.ClassFile(), p[0].element_name_index), "count");
  EXPECT_EQ(p[0].tag, 'I');
  // An 'I' value refers to a numeric pool entry, tag 3 for Integer, whereas the 's' value below
  // refers straight to a Utf8 entry.
  EXPECT_EQ(converter.ClassFile().ConstantPool.at(p[0].constant_value_index).Tag, 3);
  EXPECT_EQ(GetUtf8Text(converter.ClassFile(), p[1].element_name_index), "label");
  EXPECT_EQ(p[1].tag, 's');
  EXPECT_EQ(GetUtf8Text(converter.ClassFile(), p[1].constant_value_index), "hello");
  EXPECT_EQ(p[2].tag, 'e');
  EXPECT_EQ(GetUtf8Text(converter.ClassFile(), p[2].type_name_index), "Ljava/lang/annotation/ElementType;");
  EXPECT_EQ(GetUtf8Text(converter.ClassFile(), p[2].const_name_index), "FIELD");
  EXPECT_EQ(p[3].tag, 'c');
  // A class value is stored as a Utf8 descriptor, with L and semicolon, and not as a Class entry,
  // hence the lookup as plain text.
  EXPECT_EQ(GetUtf8Text(converter.ClassFile(), p[3].class_info_index), "Ljava/lang/String;");
  EXPECT_EQ(GetUtf8Text(converter.ClassFile(), p[4].element_name_index), "tags");
  EXPECT_EQ(p[4].tag, '[');
  EXPECT_EQ(p[4].num_values, 2);
  // Index 0 is no valid pool entry, so a zero name marks a pair that was never read.
  EXPECT_EQ(p[5].element_name_index, 0) << "the table ends at the array value";
  EXPECT_EQ(p[5].tag, 0);
}

}  // namespace
}  // namespace brastok
