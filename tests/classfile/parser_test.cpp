// The class-file parser: version text, constant pool layout, class header, interfaces and members.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "classfile/ClassReading.h"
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
using Info = std::vector<uint8_t>;

// Parses class-file bytes; merged mode keeps the unit writer out of it.
std::unique_ptr<TestClass> Parse(const std::string& data) {
  // ConvertData's result is not looked at here, so a test has to check the model itself. An
  // exception such as TruncatedClassFileError is not caught either and fails the calling test. The
  // converter is returned rather than its model because ClassFile() is read through it: the
  // references the tests take stay good only while the pointer lives.
  auto converter = std::make_unique<TestClass>();
  converter->options.MultiMode = true;
  converter->ConvertData(data, "Test.class", "");
  return converter;
}

// Magic and version 52.0, then the given pool count and pool bytes, then `rest`.
std::string ClassBytes(uint16_t poolCount, const std::string& pool, const std::string& rest) {
  // The minor version comes before the major in the file, hence 0 and then 52. poolCount is
  // written as given and never compared with the pool bytes, which lets a test claim more entries
  // than it supplies. A correct count is one more than the highest index, because index 0 is never
  // stored.
  Bytes out;
  out.U4(0xCAFEBABE).U2(0).U2(52).U2(poolCount).Raw(pool).Raw(rest);
  return out.str();
}

// Access flags 0x0021, this #1, super #0 and empty tables.
std::string PlainHeader() {
  // Seven 16-bit values, the last four being the interface, field, method and attribute counts.
  // The two non-zero values in front act as a position check: a parser that leaves the pool one
  // byte early or late cannot read 0x0021 and then 1.
  Bytes out;
  out.U2(0x0021).U2(1).U2(0).U2(0).U2(0).U2(0).U2(0);
  return out.str();
}

// The length is the number of bytes, not characters, and comes from text.size(), so embedded zero
// bytes count too. "abc" becomes 01 00 03 61 62 63. The field is 16 bits wide, so text must not
// exceed 65,535 bytes.
std::string Utf8Entry(const std::string& text) {
  Bytes b;
  b.U1(1).U2(static_cast<uint32_t>(text.size())).Raw(text);
  return b.str();
}

// Values as the model stores them: in the machine's own byte order.
template <class T>
Info Native(T value) {
  // Copies the object's raw bytes, so T has to be trivially copyable. On a little-endian machine
  // Native<uint16_t>(0x0102) is 02 01, on a big-endian one 01 02; the expectations therefore hold
  // on both.
  Info bytes(sizeof value);
  std::memcpy(bytes.data(), &value, sizeof value);
  return bytes;
}
// Joins the parts with no padding, so two 16-bit indexes make exactly four bytes. A braced part is
// a list of byte values: {6} is one byte holding 6, not six bytes.
Info Cat(std::initializer_list<Info> parts) {
  Info all;
  for (const Info& p : parts) all.insert(all.end(), p.begin(), p.end());
  return all;
}

TEST(ClassVersion, TextByMajorAndMinor) {
  struct Case {
    uint16_t major, minor;
    const char* text;
  } cases[] = {
      {50, 0, "1.6.0"}, {45, 3, "1.0.3"}, {45, 4, "1.1.4"}, {45, 0, "1.0.0"},         {44, 10, "1.1.10"},
      {0, 0, "1.0.0"},  {46, 0, "1.2.0"}, {47, 0, "1.3.0"}, {48, 0, "1.4.0"},         {49, 0, "1.5.0"},
      {51, 0, "1.7.0"}, {52, 0, "1.x.0"}, {61, 0, "1.x.0"}, {61, 65535, "1.x.65535"}, {65535, 12, "1.x.12"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(ClassVersionString(c.major, c.minor), c.text);
  }
}

TEST(ClassVersion, ConvertKeepsTheVersionNumbersAndText) {
  ClassFileBuilder b;
  b.Major = 50;
  b.Minor = 7;
  b.SetClass("p/A", "java/lang/Object", 0x0021);
  auto converter = Parse(b.Build());
  EXPECT_EQ(converter->ClassFile().Major, 50);
  EXPECT_EQ(converter->ClassFile().Minor, 7);
  EXPECT_EQ(ClassVersionString(converter->ClassFile().Major, converter->ClassFile().Minor), "1.6.7");
}

TEST(ConstantPool, EveryTagIsStoredInNativeOrderAndConsumesItsBytes) {
  // Each entry sits at #1 and is followed by a Utf8 entry: reading that one right shows that the
  // entry before it took exactly its own bytes.
  struct Case {
    const char* what;
    std::string entry;  // tag and body as the file holds them
    // Pool indexes the entry takes up: two for Long and Double, one for the others.
    int slots;
    // The expected stored body, without the tag. A Utf8 body starts with its length as a native
    // 16-bit number, so even the empty string stores two bytes.
    Info info;
  } cases[] = {
      {"Utf8", Utf8Entry("abc"), 1, Cat({Native<uint16_t>(3), {'a', 'b', 'c'}})},
      {"Utf8 empty", Utf8Entry(""), 1, Info{0, 0}},
      {"Utf8 keeps modified UTF-8 bytes", Utf8Entry(std::string("x\xC0\x80", 3)), 1,
       Cat({Native<uint16_t>(3), {'x', 0xC0, 0x80}})},
      {"Integer", Bytes().U1(3).U4(0x12345678).str(), 1, Native<uint32_t>(0x12345678)},
      {"Integer negative", Bytes().U1(3).U4(0xFFFFFFFE).str(), 1, Native<int32_t>(-2)},
      {"Float", Bytes().U1(4).U4(0x3FC00000).str(), 1, Native<float>(1.5f)},
      {"Long", Bytes().U1(5).U4(0x01020304).U4(0x05060708).str(), 2, Native<uint64_t>(0x0102030405060708)},
      {"Double", Bytes().U1(6).U4(0x3FF00000).U4(0).str(), 2, Native<double>(1.0)},
      {"Class", Bytes().U1(7).U2(0x0102).str(), 1, Native<uint16_t>(0x0102)},
      {"String", Bytes().U1(8).U2(0x0304).str(), 1, Native<uint16_t>(0x0304)},
      {"Fieldref", Bytes().U1(9).U2(0x0102).U2(0x0304).str(), 1,
       Cat({Native<uint16_t>(0x0102), Native<uint16_t>(0x0304)})},
      {"Methodref", Bytes().U1(10).U2(1).U2(0xFFFF).str(), 1,
       Cat({Native<uint16_t>(1), Native<uint16_t>(0xFFFF)})},
      {"InterfaceMethodref", Bytes().U1(11).U2(7).U2(8).str(), 1,
       Cat({Native<uint16_t>(7), Native<uint16_t>(8)})},
      {"NameAndType", Bytes().U1(12).U2(0x0A0B).U2(0x0C0D).str(), 1,
       Cat({Native<uint16_t>(0x0A0B), Native<uint16_t>(0x0C0D)})},
      {"MethodHandle: kind byte, index, then a zero byte", Bytes().U1(15).U1(6).U2(0x0A0B).str(), 1,
       Cat({{6}, Native<uint16_t>(0x0A0B), {0}})},
      {"MethodType", Bytes().U1(16).U2(0x0203).str(), 1, Native<uint16_t>(0x0203)},
      {"Dynamic", Bytes().U1(17).U2(0x0001).U2(0x0203).str(), 1,
       Cat({Native<uint16_t>(1), Native<uint16_t>(0x0203)})},
      {"InvokeDynamic", Bytes().U1(18).U2(0x0004).U2(0x0506).str(), 1,
       Cat({Native<uint16_t>(4), Native<uint16_t>(0x0506)})},
      {"Module", Bytes().U1(19).U2(0x0708).str(), 1, Native<uint16_t>(0x0708)},
      {"Package", Bytes().U1(20).U2(0x090A).str(), 1, Native<uint16_t>(0x090A)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Index of the Utf8 entry that follows. For a Long, slots is 2, so "after" lands at #3 and the
    // count passed below is 4; for a one-slot entry they are #2 and 3.
    const uint16_t after = static_cast<uint16_t>(1 + c.slots);
    auto converter = Parse(ClassBytes(after + 1, c.entry + Utf8Entry("after"), PlainHeader()));
    const auto& cf = converter->ClassFile();
    EXPECT_EQ(converter->ClassFile().UnknownPoolTagCount, 0);
    ASSERT_EQ(cf.ConstantPool.size(), after + 1u);
    // Index 0 exists in the vector so that pool indexes can be used directly, but nothing is read
    // into it.
    EXPECT_EQ(cf.ConstantPool[0].Tag, 0);
    EXPECT_TRUE(cf.ConstantPool[0].Info.empty());
    EXPECT_EQ(cf.ConstantPool[1].Tag, static_cast<uint8_t>(c.entry[0]));
    EXPECT_EQ(cf.ConstantPool[1].Info, c.info);
    // The second index of a Long or Double keeps a blank record; the whole eight-byte value is
    // stored at the first.
    if (c.slots == 2) {
      EXPECT_EQ(cf.ConstantPool[2].Tag, 0);
      EXPECT_TRUE(cf.ConstantPool[2].Info.empty());
    }
    EXPECT_EQ(GetUtf8Text(converter->ClassFile(), after), "after");
    // The access flags directly follow the pool, so this shows that the pool loop stopped after
    // the last entry and not one entry sooner or later.
    EXPECT_EQ(cf.AccessFlags, 0x0021);
  }
}

TEST(ConstantPool, TwoSlotEntriesLeaveTheNextIndexEmpty) {
  // A Long at #5 leaves #6 unread; the next entry read goes to #7.
  std::string pool;
  // These four take #1 to #4, which puts the Long at #5 and makes the count 8 for a last index of
  // 7.
  for (const char* text : {"one", "two", "three", "four"}) pool += Utf8Entry(text);
  pool += Bytes().U1(5).U4(0).U4(42).str();
  pool += Utf8Entry("seven");
  auto converter = Parse(ClassBytes(8, pool, PlainHeader()));
  const auto& cf = converter->ClassFile();
  ASSERT_EQ(cf.ConstantPool.size(), 8u);
  EXPECT_EQ(cf.ConstantPool[5].Info, Native<uint64_t>(42));
  // Compared by dump with a default-made entry, which covers more than the tag alone.
  EXPECT_EQ(ModelDump::Entry(cf.ConstantPool[6]), ModelDump::Entry({}));
  EXPECT_EQ(GetUtf8Text(converter->ClassFile(), 7), "seven");
  EXPECT_EQ(GetUtf8Text(converter->ClassFile(), 4), "four");
  EXPECT_EQ(cf.AccessFlags, 0x0021);
}

TEST(ConstantPool, TwoSlotEntryAtTheEndOfThePool) {
  struct Case {
    const char* what;
    // The count decides whether the second slot exists. A Long at #1 with count 3 has its second
    // slot at #2; with count 2 that slot would be #2 as well, but the pool ends at #1.
    uint16_t count;
    std::string pool;
  } cases[] = {
      {"Long in the last two slots", 3, Bytes().U1(5).U4(1).U4(2).str()},
      {"Double in the last two slots", 4, Utf8Entry("x") + Bytes().U1(6).U4(0x40000000).U4(0).str()},
      // The second slot would lie beyond the count; the loop just ends.
      {"Long at the last index", 2, Bytes().U1(5).U4(1).U4(2).str()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto converter = Parse(ClassBytes(c.count, c.pool, PlainHeader()));
    const auto& cf = converter->ClassFile();
    EXPECT_EQ(converter->ClassFile().UnknownPoolTagCount, 0);
    // The vector keeps the size the file claims and is not stretched for a second slot beyond it.
    EXPECT_EQ(cf.ConstantPool.size(), c.count);
    EXPECT_EQ(cf.AccessFlags, 0x0021) << "no slot is read beyond the count";
    EXPECT_EQ(cf.ThisClass, 1);
  }
}

TEST(ConstantPool, UnrecognisedTagEndsThePool) {
  // The tag byte is read again as the high byte of the access flags; the byte after it completes
  // them, and the rest of the class follows from there.
  const uint8_t tags[] = {0, 2, 13, 14, 21, 0x7F, 0xFF};
  for (uint8_t tag : tags) {
    SCOPED_TRACE("tag " + std::to_string(tag));
    // "A" is #1 and the odd tag is #2. The count passed below is 6, so #3 to #5 are claimed but
    // must stay blank.
    Bytes pool;
    pool.Raw(Utf8Entry("A")).U1(tag);
    // Starts with a single byte, because the tag already supplies the other half of the access
    // flags. Starting with a full 16-bit value would shift everything after it.
    Bytes rest;
    rest.U1(0x21).U2(1).U2(0).U2(0);          // access low byte, this, super, no interfaces
    rest.U2(1).U2(0x0009).U2(1).U2(1).U2(0);  // one field
    rest.U2(0).U2(0);                         // no methods, no class attributes
    auto converter = Parse(ClassBytes(6, pool.str(), rest.str()));
    const auto& cf = converter->ClassFile();

    EXPECT_EQ(converter->ClassFile().UnknownPoolTagCount, 1);
    // An unrecognised tag is counted but does not make the parser reject the data as a class.
    EXPECT_FALSE(converter->IsLastNotAClass());
    ASSERT_EQ(cf.ConstantPool.size(), 6u);
    EXPECT_EQ(GetUtf8Text(converter->ClassFile(), 1), "A");
    EXPECT_EQ(cf.ConstantPool[2].Tag, tag);
    // The entry that stopped the loop keeps its tag and a two-byte zero body, unlike the entries
    // after it, which are blank.
    EXPECT_EQ(cf.ConstantPool[2].Info, (Info{0, 0}));
    for (size_t i = 3; i < 6; ++i) EXPECT_EQ(ModelDump::Entry(cf.ConstantPool[i]), ModelDump::Entry({})) << i;
    // For tag 13 this is 0x0D21, and for 0xFF it is 0xFF21.
    EXPECT_EQ(cf.AccessFlags, (tag << 8) | 0x21);
    EXPECT_EQ(cf.ThisClass, 1);
    // The field lies well past the reread byte, so reading its flags correctly shows that the
    // parser is still aligned.
    ASSERT_EQ(cf.Fields.size(), 1u);
    EXPECT_EQ(cf.Fields[0].Access_Flags, 0x0009);
  }
}

TEST(ConstantPool, UnrecognisedTagAfterATwoSlotEntry) {
  Bytes pool;
  // The Double fills #1 and #2, so tag 2 is met at #3, not #2. The 0x01 after it is the low byte
  // of the access flags, giving 0x0201, and the rest therefore begins with this-class.
  pool.U1(6).U4(0).U4(0).U1(2).U1(0x01);
  auto converter = Parse(ClassBytes(9, pool.str(), Bytes().U2(0).U2(0).U2(0).U2(0).U2(0).U2(0).str()));
  const auto& cf = converter->ClassFile();
  EXPECT_EQ(converter->ClassFile().UnknownPoolTagCount, 1);
  EXPECT_EQ(cf.ConstantPool[3].Tag, 2);
  EXPECT_EQ(cf.AccessFlags, 0x0201);
}

TEST(ConstantPool, CountsZeroAndOneReadNoEntries) {
  // With count 0 the pool has no records at all, not even index 0, so the blank-record check below
  // applies only to count 1.
  for (uint16_t count : {0, 1}) {
    SCOPED_TRACE("count " + std::to_string(count));
    auto converter = Parse(ClassBytes(count, "", PlainHeader()));
    const auto& cf = converter->ClassFile();
    EXPECT_EQ(cf.ConstantPoolCount, count);
    EXPECT_EQ(cf.ConstantPool.size(), count);
    if (count == 1) {
      EXPECT_EQ(ModelDump::Entry(cf.ConstantPool[0]), ModelDump::Entry({}));
    }
    EXPECT_EQ(converter->ClassFile().UnknownPoolTagCount, 0);
    EXPECT_EQ(cf.AccessFlags, 0x0021);
    EXPECT_EQ(cf.ThisClass, 1);
  }
}

TEST(ClassFileParser, ReadsHeaderInterfacesAndMembers) {
  ClassFileBuilder b;
  b.SetClass("p/Outer", "p/Base", 0x0421);
  b.AddInterface("p/First");
  b.AddInterface("p/Second");
  b.AddField(0x0019, "LIMIT", "I").attributes.push_back(b.Marker("Synthetic"));
  b.AddField(0x0002, "name", "Ljava/lang/String;");
  // The reference is used only until the next AddMethod call, so it does not depend on the
  // builder's list staying in place.
  ClassFileBuilder::Member& run = b.AddMethod(0x0001, "run", "(I)V");
  run.attributes.push_back(b.CodeWithLocals({{"this", "Lp/Outer;", 0}, {"n", "I", 1}}));
  run.attributes.push_back(b.Marker("Deprecated"));
  b.AddMethod(0x0409, "make", "()Lp/Outer;");
  // The attribute body is just the pool index of the file name. Both Utf8 calls come before Build,
  // which has to write the pool ahead of the attributes.
  b.classAttributes.push_back({b.Utf8("SourceFile"), Bytes().U2(b.Utf8("Outer.java")).str()});
  auto converter = Parse(b.Build());
  const auto& cf = converter->ClassFile();

  EXPECT_EQ(cf.Magic, 0xCAFEBABEu);
  EXPECT_EQ(cf.AccessFlags, 0x0421);
  EXPECT_EQ(GetThisClassName(converter->ClassFile()), "p/Outer");
  EXPECT_EQ(GetSuperClassName(converter->ClassFile()), "p/Base");
  // The count is what the file claims and the vector holds the rows really read. They differ on
  // truncated input, so both are checked here and for the members below.
  ASSERT_EQ(cf.InterfacesCount, 2);
  ASSERT_EQ(cf.Interfaces.size(), 2u);
  EXPECT_EQ(GetConstantName(converter->ClassFile(), cf.Interfaces[0]), "p/First");
  EXPECT_EQ(GetConstantName(converter->ClassFile(), cf.Interfaces[1]), "p/Second");

  ASSERT_EQ(cf.FieldsCount, 2);
  ASSERT_EQ(cf.Fields.size(), 2u);
  EXPECT_EQ(cf.Fields[0].Access_Flags, 0x0019);
  EXPECT_EQ(GetUtf8Text(converter->ClassFile(), cf.Fields[0].Name_Index), "LIMIT");
  EXPECT_EQ(GetUtf8Text(converter->ClassFile(), cf.Fields[0].Descriptor_Index), "I");
  ASSERT_EQ(cf.Fields[0].Attributes_Count, 1);
  EXPECT_EQ(GetUtf8Text(converter->ClassFile(), cf.Fields[0].Attributes.at(0).Attribute_Name_Index), "Synthetic");
  EXPECT_EQ(GetUtf8Text(converter->ClassFile(), cf.Fields[1].Descriptor_Index), "Ljava/lang/String;");
  EXPECT_EQ(cf.Fields[1].Attributes_Count, 0);
  EXPECT_TRUE(cf.Fields[1].Attributes.empty());

  ASSERT_EQ(cf.MethodsCount, 2);
  ASSERT_EQ(cf.Methods.size(), 2u);
  const auto& method = cf.Methods[0];
  EXPECT_EQ(GetUtf8Text(converter->ClassFile(), method.Name_Index), "run");
  EXPECT_EQ(GetUtf8Text(converter->ClassFile(), method.Descriptor_Index), "(I)V");
  ASSERT_EQ(method.Attributes.size(), 2u);
  const auto& code = method.Attributes[0];
  EXPECT_EQ(code.Max_Stack, 1);
  EXPECT_EQ(code.Max_Locals, 8);
  EXPECT_EQ(code.Code_Length, 1u);
  EXPECT_TRUE(code.Code.empty()) << "bytecode is skipped, never stored";
  // Local variables sit two levels down: the method's Code attribute has inner attributes of its
  // own, and the table's rows belong to one of those.
  ASSERT_EQ(code.code_attributes.size(), 1u);
  const auto& locals = code.code_attributes[0].LocalVariableTables;
  ASSERT_EQ(locals.size(), 2u);
  EXPECT_EQ(GetUtf8Text(converter->ClassFile(), locals[1].Name_Index), "n");
  EXPECT_EQ(GetUtf8Text(converter->ClassFile(), locals[1].Descriptor_Index), "I");
  // Slot 0 belongs to "this" in an instance method, so the first parameter is in slot 1.
  EXPECT_EQ(locals[1].Index, 1);
  EXPECT_EQ(GetUtf8Text(converter->ClassFile(), method.Attributes[1].Attribute_Name_Index), "Deprecated");
  EXPECT_EQ(cf.Methods[1].Access_Flags, 0x0409);

  ASSERT_EQ(cf.Attributes.size(), 1u);
  EXPECT_EQ(GetUtf8Text(converter->ClassFile(), cf.Attributes[0].SourceFile_Index), "Outer.java");

}

TEST(ClassFileParser, ClassWithoutMembersHasEmptyTables) {
  ClassFileBuilder b;
  b.SetClass("p/Empty", "", 0x0001);
  auto converter = Parse(b.Build());
  const auto& cf = converter->ClassFile();
  EXPECT_EQ(cf.SuperClass, 0);
  // The 16-bit counts are added as int, so the sum is zero only if each of them is.
  EXPECT_EQ(cf.InterfacesCount + cf.FieldsCount + cf.MethodsCount + cf.AttributesCount, 0);
  EXPECT_TRUE(cf.Interfaces.empty());
  EXPECT_TRUE(cf.Fields.empty());
  EXPECT_TRUE(cf.Methods.empty());
  EXPECT_TRUE(cf.Attributes.empty());
}

TEST(ClassFileParser, BytesAfterTheClassAttributesAreIgnored) {
  ClassFileBuilder b;
  b.SetClass("p/A", "java/lang/Object", 0x0021);
  const std::string data = b.Build();
  auto plain = Parse(data);
  // The length is given explicitly because the literal starts with a zero byte; without it the
  // string would be empty and the test would compare a file with itself.
  auto trailing = Parse(data + std::string("\x00\x05garbage", 9));
  EXPECT_EQ(ModelDump::Whole(trailing->ClassFile()), ModelDump::Whole(plain->ClassFile()));
}

TEST(ClassFileParser, JavacOutputOfEveryRelease) {
  // The same source compiled for three releases: the pool layout differs, the content does not.
  struct Case {
    const char* set;
    uint16_t major;
  } cases[] = {{"classes-8", 52}, {"classes-11", 55}, {"classes-17", 61}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.set);
    TestClass converter;
    converter.options.MultiMode = true;
    // In merged mode a successful conversion returns no text and keeps the model for later, so
    // both halves are needed to tell success from an empty result.
    EXPECT_TRUE(converter.Convert(testing::CompiledClass(c.set, "org/sample/Counter"), "").empty() && converter.KeptForMergedUnit());
    const auto& cf = converter.ClassFile();
    EXPECT_EQ(cf.Major, c.major);
    EXPECT_EQ(ClassVersionString(converter.ClassFile().Major, converter.ClassFile().Minor), "1.x.0");
    EXPECT_EQ(converter.ClassFile().UnknownPoolTagCount, 0);
    EXPECT_EQ(GetThisClassName(converter.ClassFile()), "org/sample/Counter");
    EXPECT_EQ(GetSuperClassName(converter.ClassFile()), "java/lang/Object");

    ASSERT_EQ(cf.Fields.size(), 2u);
    EXPECT_EQ(GetUtf8Text(converter.ClassFile(), cf.Fields[0].Name_Index), "MAX_VALUE");
    ASSERT_EQ(cf.Fields[0].Attributes.size(), 1u);
    // The index is followed into the pool instead of being compared with a number, since it may
    // differ between releases. The entry found must be an Integer holding 100.
    const auto& constant = cf.ConstantPool.at(cf.Fields[0].Attributes[0].Constant_Values_Index);
    EXPECT_EQ(constant.Tag, 3);
    EXPECT_EQ(constant.Info, Native<uint32_t>(100));

    ASSERT_EQ(cf.Methods.size(), 2u);
    EXPECT_EQ(GetUtf8Text(converter.ClassFile(), cf.Methods[0].Name_Index), "<init>");
    // Gathers the names from every attribute of the constructor, so the check does not rely on
    // where the table stands. Attributes without local variables add nothing, and the rows keep
    // their file order.
    std::vector<std::string> localNames;
    for (const auto& a : cf.Methods[0].Attributes)
      for (const auto& inner : a.code_attributes)
        for (const auto& row : inner.LocalVariableTables)
          localNames.push_back(GetUtf8Text(converter.ClassFile(), row.Name_Index));
    EXPECT_EQ(localNames, (std::vector<std::string>{"this", "start"}));
  }
}

}  // namespace
}  // namespace brastok
