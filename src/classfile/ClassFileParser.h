// ClassFileParser: fills a class model from a BigEndianReader positioned right behind the magic
// number. Internal to the class-file room.
//
// The outline of the file must lie inside the data: the version, every constant-pool entry, the class
// header, the counts and rows of the interface, field, method and class-attribute tables, each
// member's header and each attribute's header and declared extent. Before each of these is read the
// parser checks that its bytes are there, and throws TruncatedClassFileError naming the item and its
// offset when they are not. Inside an attribute that fits, reading stays bounded instead: counts that
// claim more than the attribute holds store only the rows that can begin inside it, and reads past
// the end of the data yield zeros (BigEndianReader).
#pragma once

#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "classfile/ClassReadScratch.h"
#include "classfile/ClassModel.h"
#include "classfile/BigEndianReader.h"

namespace brastok {

// What an attribute name selects. A class names its attributes with a handful of pool entries but
// has thousands of attributes, so each entry is compared with the known names only once.
enum class ClassAttributeKind : uint8_t {
  kNotYetKnown,
  kSingleIndex,  // ConstantValue, SourceFile, Signature
  kInnerClasses,
  kEnclosingMethod,
  kSourceDebugExtension,
  kRuntimeVisibleAnnotations,
  kRuntimeInvisibleAnnotations,
  kCode,
  kExceptions,
  kStackMapTable,
  kLineNumberTable,
  kLocalVariableTable,
  kLocalVariableTypeTable,
  kMethodParameters,
  kOther,
};

// The parser's part of ClassReadScratch: lists that grow with a class's pool.
struct ClassReadScratch::Parsing {
  // A Utf8 entry too long to keep inside its entry, found while the pool is read.
  struct LongUtf8 {
    uint32_t index;
    int64_t start;  // of its text in the data
    uint16_t length;
  };
  std::vector<ClassAttributeKind> attributeKinds;  // by pool index, filled as names are met
  std::vector<LongUtf8> longUtf8;
};

class ClassFileParser {
 public:
  ClassFileParser(TClassFile& model, BigEndianReader& reader, ClassReadScratch::Parsing& scratch)
      : model_(model),
        reader_(reader),
        attributeKinds_(scratch.attributeKinds),
        longUtf8_(scratch.longUtf8) {
    attributeKinds_.clear();  // the names of another class's pool
    longUtf8_.clear();
  }

  // Version, constant pool, class header, interfaces, fields, methods and class attributes.
  void ParseAfterMagic();

 private:
  using TCodeAttribute = TMethod_Attribute_Info_code_attributes_table;

  // Whose attribute table is read, for the message of a truncated file: the class's own (member
  // null) or that of field or method `number`, counted from 1.
  struct AttributeOwner {
    const char* member;
    uint32_t number;
  };

  void ReadConstantPool();
  bool ReadConstantPoolItem(uint32_t Index, bool& IsTwoSlot);
  void FillLongUtf8Bodies();
  template <class Member>
  void ReadMemberTable(std::vector<Member>& members, uint16_t& count, const char* kind);
  template <class Member>
  void ReadMemberInfo(Member& member, AttributeOwner owner);
  // Reads an attribute of the class or of a member whose header is known to be there.
  void ReadAttributeInfo(TAttribute_Info& attribute, AttributeOwner owner, uint32_t number, uint32_t count);
  void ReadCodeAttribute(TAttribute_Info& attribute, int64_t limit);
  void ReadCodeSubAttribute(TCodeAttribute& inner, int64_t limit);
  void ReadAnnotations(TAttribute_Info_Annotation& table, int64_t limit);
  void ReadAttributeTable(TTable<TAttribute_Info>& attributes, uint32_t count, AttributeOwner owner);

  // Reads up to `count` rows with `readRow`, storing only the rows that begin before `limit`; rows
  // take at least `minRowSize` bytes, which bounds the room reserved up front.
  template <class Rows, class ReadRow>
  void ReadRows(Rows& rows, uint32_t count, int64_t minRowSize, int64_t limit, ReadRow readRow);
  // Reads all `count` rows of a table of the outline with readRow(row, number from 1). Each row begins
  // with a header of `headerSize` bytes, which must be there before the row is stored: describe(number)
  // names the row for the error. The room reserved up front is what the data can hold, so that a
  // count the file cannot hold costs no more than the rows that are there.
  template <class Rows, class Describe, class ReadRow>
  void ReadOutlineRows(Rows& rows, uint32_t count, int64_t headerSize, Describe describe, ReadRow readRow);

  // Throws TruncatedClassFileError unless the `size` bytes of an outline item that starts at `start`
  // lie inside the data. `describe` names the item; it runs only for the message.
  template <class Describe>
  void RequireOutline(int64_t start, int64_t size, Describe describe) const {
    if (size > reader_.Size() - start) ThrowTruncated(describe(), start, size);
  }
  [[noreturn]] void ThrowTruncated(const std::string& item, int64_t start, int64_t size) const;
  // Kept out of line, so that reading a pool entry builds no text.
  [[noreturn]] void ThrowPoolEntryTruncated(uint32_t index, int64_t start, int64_t size) const;
  // "class attribute 2 of 3", or "attribute 2 of 3 of method 5".
  static std::string DescribeAttribute(AttributeOwner owner, uint32_t number, uint32_t count);

  using AttributeKind = ClassAttributeKind;
  using LongUtf8 = ClassReadScratch::Parsing::LongUtf8;
  AttributeKind KindOfAttributeName(uint16_t nameIndex);
  AttributeKind ClassifyAttributeName(uint16_t nameIndex) const;
  // The end of an extent that starts at the current position, clipped to the end of the data.
  int64_t ClippedEnd(int64_t end) const;

  TClassFile& model_;
  BigEndianReader& reader_;
  std::vector<AttributeKind>& attributeKinds_;
  std::vector<LongUtf8>& longUtf8_;
};

template <class Rows, class ReadRow>
void ClassFileParser::ReadRows(Rows& rows, uint32_t count, int64_t minRowSize, int64_t limit,
                               ReadRow readRow) {
  rows.clear();
  const int64_t room = limit > reader_.Position() ? limit - reader_.Position() : 0;
  rows.reserve(static_cast<size_t>(std::min<int64_t>(count, (room + minRowSize - 1) / minRowSize)));
  for (uint32_t k = 0; k < count && reader_.Position() < limit; ++k) {
    rows.emplace_back();
    readRow(rows.back());
  }
}

template <class Rows, class Describe, class ReadRow>
void ClassFileParser::ReadOutlineRows(Rows& rows, uint32_t count, int64_t headerSize, Describe describe,
                                      ReadRow readRow) {
  rows.clear();
  rows.reserve(static_cast<size_t>(std::min<int64_t>(count, reader_.BytesLeft() / headerSize)));
  for (uint32_t number = 1; number <= count; ++number) {
    RequireOutline(reader_.Position(), headerSize, [&] { return describe(number); });
    rows.emplace_back();
    readRow(rows.back(), number);
  }
}

}  // namespace brastok
