#include "classfile/ClassFileParser.h"

#include <algorithm>
#include <cstring>

namespace brastok {

int64_t ClassFileParser::ClippedEnd(int64_t end) const { return end < reader_.Size() ? end : reader_.Size(); }

namespace {

std::string ByteCount(int64_t count) { return std::to_string(count) + (count == 1 ? " byte" : " bytes"); }

std::string Numbered(const char* what, uint32_t number, uint32_t count) {
  return std::string(what) + " " + std::to_string(number) + " of " + std::to_string(count);
}

}  // namespace

void ClassFileParser::ThrowTruncated(const std::string& item, int64_t start, int64_t size) const {
  throw TruncatedClassFileError("class file truncated: " + item + " at offset " + std::to_string(start) +
                                " needs " + ByteCount(size) + ", " + std::to_string(reader_.Size() - start) +
                                " left");
}

void ClassFileParser::ThrowPoolEntryTruncated(uint32_t index, int64_t start, int64_t size) const {
  ThrowTruncated(Numbered("constant pool entry", index, model_.ConstantPoolCount - 1u), start,
                 size);
}

void ClassFileParser::ParseAfterMagic() {
  TClassFile& cf = model_;
  RequireOutline(reader_.Position(), 6, [] { return std::string("version and constant pool count"); });
  cf.Minor = reader_.ReadWord();
  cf.Major = reader_.ReadWord();

  ReadConstantPool();

  // Access flags, this class, super class and the interface count.
  RequireOutline(reader_.Position(), 8, [] { return std::string("class header"); });
  cf.AccessFlags = reader_.ReadWord();
  cf.ThisClass = reader_.ReadWord();
  cf.SuperClass = reader_.ReadWord();
  cf.InterfacesCount = reader_.ReadWord();
  RequireOutline(reader_.Position(), 2 * int64_t{cf.InterfacesCount},
                 [&] { return "interface table of " + std::to_string(cf.InterfacesCount) + " entries"; });
  ReadRows(cf.Interfaces, cf.InterfacesCount, 2, reader_.Size(),
           [this](uint16_t& entry) { entry = reader_.ReadWord(); });

  ReadMemberTable(cf.Fields, cf.FieldsCount, "field");
  ReadMemberTable(cf.Methods, cf.MethodsCount, "method");

  RequireOutline(reader_.Position(), 2, [] { return std::string("class attribute count"); });
  cf.AttributesCount = reader_.ReadWord();
  ReadAttributeTable(cf.Attributes, cf.AttributesCount, AttributeOwner{nullptr, 0});
}

void ClassFileParser::ReadConstantPool() {
  TClassFile& cf = model_;
  cf.ConstantPoolCount = reader_.ReadWord();
  if (cf.ConstantPoolCount == 0) return;

  cf.ConstantPool.assign(cf.ConstantPoolCount, TCp_Info{});
  model_.UnknownPoolTagCount = 0;
  longUtf8_.clear();
  bool IsTwoSlot = false;
  for (uint32_t Index = 1; Index < cf.ConstantPoolCount; ++Index) {
    if (IsTwoSlot) {  // the second slot of a Long or Double stays empty
      IsTwoSlot = false;
      continue;
    }
    if (!ReadConstantPoolItem(Index, IsTwoSlot)) {
      ++model_.UnknownPoolTagCount;
      break;
    }
  }
  FillLongUtf8Bodies();
  // The byte read as the unrecognised tag is read again as the first byte of the access flags.
  if (model_.UnknownPoolTagCount > 0) reader_.Seek(-1);
}

// The long Utf8 texts were passed over while the pool was read; now that their total is known,
// they are copied into one block of the model, each body as the entry's length word and its text.
void ClassFileParser::FillLongUtf8Bodies() {
  if (longUtf8_.empty()) return;
  size_t total = 0;
  for (const LongUtf8& text : longUtf8_) total += 2 + size_t{text.length};
  TClassFile& cf = model_;
  uint8_t* next = cf.LongPoolBodies.Allocate(total);
  const int64_t resume = reader_.Position();
  for (const LongUtf8& text : longUtf8_) {
    std::memcpy(next, &text.length, 2);
    reader_.SetPosition(text.start);
    reader_.ReadBytes(next + 2, text.length);
    cf.ConstantPool[text.index].Info.PointInto(next, 2 + size_t{text.length});
    next += 2 + size_t{text.length};
  }
  reader_.SetPosition(resume);
}

namespace {

void PutWord(TByteArray& info, size_t offset, uint16_t value) {
  std::memcpy(info.data() + offset, &value, sizeof value);
}

}  // namespace

bool ClassFileParser::ReadConstantPoolItem(uint32_t Index, bool& IsTwoSlot) {
  IsTwoSlot = false;
  const int64_t start = reader_.Position();
  // Each step checks that the entry's bytes so far, its tag included, are there. The room is taken
  // once: a pool has thousands of entries.
  const int64_t room = reader_.Size() - start;
  if (room < 1) ThrowPoolEntryTruncated(Index, start, 1);
  TCp_Info& entry = model_.ConstantPool[Index];
  entry.Tag = reader_.ReadByte();
  TByteArray& info = entry.Info;
  switch (entry.Tag) {
    case 1: {  // Utf8: length, then the bytes as the file holds them
      if (room < 3) ThrowPoolEntryTruncated(Index, start, 3);
      const uint16_t length = reader_.ReadWord();
      if (room < 3 + int64_t{length}) ThrowPoolEntryTruncated(Index, start, 3 + int64_t{length});
      if (2 + size_t{length} > TByteArray::kInlineCapacity) {
        // Copied once the pool is read; the position moves as reading the text would move it.
        longUtf8_.push_back({Index, reader_.Position(), length});
        reader_.Seek(length);
        return true;
      }
      info.resize(2 + size_t{length});
      PutWord(info, 0, length);
      reader_.ReadBytes(info.data() + 2, length);
      return true;
    }
    case 3: {  // Integer
      if (room < 5) ThrowPoolEntryTruncated(Index, start, 5);
      const uint32_t value = reader_.ReadCardinal();
      info.resize(4);
      std::memcpy(info.data(), &value, 4);
      return true;
    }
    case 4: {  // Float
      if (room < 5) ThrowPoolEntryTruncated(Index, start, 5);
      const float value = reader_.ReadSingle();
      info.resize(4);
      std::memcpy(info.data(), &value, 4);
      return true;
    }
    case 5: {  // Long
      if (room < 9) ThrowPoolEntryTruncated(Index, start, 9);
      const uint64_t value = reader_.ReadUInt64();
      info.resize(8);
      std::memcpy(info.data(), &value, 8);
      IsTwoSlot = true;
      return true;
    }
    case 6: {  // Double
      if (room < 9) ThrowPoolEntryTruncated(Index, start, 9);
      const double value = reader_.ReadDouble();
      info.resize(8);
      std::memcpy(info.data(), &value, 8);
      IsTwoSlot = true;
      return true;
    }
    case 7:   // Class: name_index
    case 8:   // String: string_index
    case 16:  // MethodType: descriptor_index
    case 19:  // Module: name_index
    case 20:  // Package: name_index
      if (room < 3) ThrowPoolEntryTruncated(Index, start, 3);
      info.resize(2);
      PutWord(info, 0, reader_.ReadWord());
      return true;
    case 9:   // Fieldref
    case 10:  // Methodref
    case 11:  // InterfaceMethodref
    case 12:  // NameAndType
    case 17:  // Dynamic
    case 18:  // InvokeDynamic
      if (room < 5) ThrowPoolEntryTruncated(Index, start, 5);
      info.resize(4);
      PutWord(info, 0, reader_.ReadWord());
      PutWord(info, 2, reader_.ReadWord());
      return true;
    case 15: {  // MethodHandle: kind in the first byte, index in the next two, last byte zero
      if (room < 4) ThrowPoolEntryTruncated(Index, start, 4);
      info.assign(4, 0);
      info[0] = reader_.ReadByte();
      PutWord(info, 1, reader_.ReadWord());
      return true;
    }
    default:
      info.assign(2, 0);
      return false;
  }
}

template <class Member>
void ClassFileParser::ReadMemberTable(std::vector<Member>& members, uint16_t& count, const char* kind) {
  RequireOutline(reader_.Position(), 2, [kind] { return std::string(kind) + " count"; });
  count = reader_.ReadWord();
  const uint32_t total = count;
  // A member's header: access flags, name index, descriptor index and attribute count.
  ReadOutlineRows(
      members, total, 8, [&](uint32_t number) { return Numbered(kind, number, total); },
      [&](Member& member, uint32_t number) {
        ReadMemberInfo(member, AttributeOwner{kind, number});
      });
}

template <class Member>
void ClassFileParser::ReadMemberInfo(Member& member, AttributeOwner owner) {
  member.Access_Flags = reader_.ReadWord();
  member.Name_Index = reader_.ReadWord();
  member.Descriptor_Index = reader_.ReadWord();
  member.Attributes_Count = reader_.ReadWord();
  ReadAttributeTable(member.Attributes, member.Attributes_Count, owner);
}

void ClassFileParser::ReadAttributeTable(TTable<TAttribute_Info>& attributes, uint32_t count,
                                         AttributeOwner owner) {
  // An attribute's header: name index and length.
  ReadOutlineRows(
      attributes, count, 6, [&](uint32_t number) { return DescribeAttribute(owner, number, count); },
      [&](TAttribute_Info& a, uint32_t number) { ReadAttributeInfo(a, owner, number, count); });
}

std::string ClassFileParser::DescribeAttribute(AttributeOwner owner, uint32_t number, uint32_t count) {
  if (owner.member == nullptr) return Numbered("class attribute", number, count);
  return Numbered("attribute", number, count) + " of " + owner.member + " " + std::to_string(owner.number);
}

}  // namespace brastok
