// ClassFileParser: fills the class-file model of one converter from a TReadConvert positioned right
// behind the magic number. Internal to the class-file room.
#pragma once

#include <algorithm>
#include <cstdint>
#include <string_view>
#include <vector>

#include "classfile/JavaClassFile.h"
#include "classfile/ReadConvert.h"

namespace brastok {

class ClassFileParser {
 public:
  ClassFileParser(TJavaClassFile& converter, TReadConvert& reader) : FConverter(converter), FReader(reader) {
    FAttributeKinds.clear();  // the names of another class's pool
    FLongUtf8.clear();
  }

  // Version, constant pool, class header, interfaces, fields, methods and class attributes.
  void ParseAfterMagic();

 private:
  using TCp_Info = TJavaClassFile::TCp_Info;
  using TAttribute_Info = TJavaClassFile::TAttribute_Info;
  using TAttribute_Info_Annotation = TJavaClassFile::TAttribute_Info_Annotation;
  using TCodeAttribute = TJavaClassFile::TMethod_Attribute_Info_code_attributes_table;

  void ReadConstantPool();
  bool ReadConstantPoolItem(uint32_t Index, bool& IsTwoSlot);
  void FillLongUtf8Bodies();
  template <class Member>
  void ReadMemberInfo(Member& member);
  void ReadAttributeInfo(TAttribute_Info& attribute);
  void ReadCodeAttribute(TAttribute_Info& attribute, int64_t limit);
  void ReadCodeSubAttribute(TCodeAttribute& inner, int64_t limit);
  void ReadAnnotations(TAttribute_Info_Annotation& table, int64_t limit);
  void ReadAttributeTable(TTable<TAttribute_Info>& attributes, uint32_t count, int64_t limit);

  // Reads up to `count` rows with `readRow`, storing only the rows that begin before `limit`; rows
  // take at least `minRowSize` bytes, which bounds the room reserved up front.
  template <class Rows, class ReadRow>
  void ReadRows(Rows& rows, uint32_t count, int64_t minRowSize, int64_t limit, ReadRow readRow);

  // What an attribute name selects. A class names its attributes with a handful of pool entries but
  // has thousands of attributes, so each entry is compared with the known names only once.
  enum class AttributeKind : uint8_t {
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
    kOther,
  };
  AttributeKind KindOfAttributeName(uint16_t nameIndex);
  AttributeKind ClassifyAttributeName(uint16_t nameIndex) const;
  // The end of an extent that starts at the current position, clipped to the end of the data.
  int64_t ClippedEnd(int64_t end) const;

  TJavaClassFile& FConverter;
  TReadConvert& FReader;
  // A Utf8 entry too long to keep inside its entry, found while the pool is read.
  struct LongUtf8 {
    uint32_t index;
    int64_t start;  // of its text in the data
    uint16_t length;
  };
  // Working lists that every parse on a thread reuses: a run parses thousands of classes.
  struct Scratch {
    std::vector<AttributeKind> attributeKinds;  // by pool index, filled as names are met
    std::vector<LongUtf8> longUtf8;
  };
  static Scratch& ThreadScratch();

  std::vector<AttributeKind>& FAttributeKinds = ThreadScratch().attributeKinds;
  std::vector<LongUtf8>& FLongUtf8 = ThreadScratch().longUtf8;
};

template <class Rows, class ReadRow>
void ClassFileParser::ReadRows(Rows& rows, uint32_t count, int64_t minRowSize, int64_t limit, ReadRow readRow) {
  rows.clear();
  const int64_t room = limit > FReader.Position() ? limit - FReader.Position() : 0;
  rows.reserve(static_cast<size_t>(std::min<int64_t>(count, (room + minRowSize - 1) / minRowSize)));
  for (uint32_t k = 0; k < count && FReader.Position() < limit; ++k) {
    rows.emplace_back();
    readRow(rows.back());
  }
}

}  // namespace brastok
