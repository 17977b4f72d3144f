/*
 * Parses a DEX image held in memory and hands out bounds-checked numbers, table rows and strings
 * from it. The constructor runs three passes in a fixed order: the header yields the table
 * positions, the id check walks those tables, and the class names are then read through the
 * checked indices. The passes rest on the same few primitives, which test a range before touching
 * bytes and report a fault by throwing from Fail. After construction the only member that changes
 * is the atomic count of spent units, which the const readers share.
 */
#include "classfile/DexFile.h"

#include <cstring>

#include "base/Text.h"

namespace brastok {

namespace {

constexpr size_t kHeaderSize = 0x70;
constexpr size_t kContainerHeaderSize = 0x78;  // version 041 adds the container's size and place
constexpr uint32_t kEndianConstant = 0x12345678;
// A big-endian file stores the tag as bytes 12 34 56 78, which a little-endian load turns into
// this value.
constexpr uint32_t kReverseEndianConstant = 0x78563412;

// Header fields, by offset.
constexpr size_t kFileSizeAt = 32;
constexpr size_t kHeaderSizeAt = 36;
constexpr size_t kEndianTagAt = 40;
constexpr size_t kStringIdsAt = 56;
constexpr size_t kTypeIdsAt = 64;
constexpr size_t kProtoIdsAt = 72;
constexpr size_t kFieldIdsAt = 80;
constexpr size_t kMethodIdsAt = 88;
constexpr size_t kClassDefsAt = 96;
constexpr size_t kContainerSizeAt = 112;
constexpr size_t kHeaderOffsetAt = 116;

constexpr uint64_t kClassDefSize = 32;

// The reading of a file may take this much work and memory in all: the bound that reading a class
// file keeps too.
constexpr uint64_t kFixedAllowance = uint64_t{64} << 20;
constexpr uint64_t kAllowancePerByte = 64;

}  // namespace

bool DexFile::HasDexMagic(std::string_view data) {
  return data.size() >= 4 && data.compare(0, 4, "dex\n") == 0;
}

DexFile::DexFile(std::shared_ptr<const std::string> data, std::string name)
    : data_(std::move(data)), name_(std::move(name)) {
  // A file of 1 MiB gets 64 MiB + 64 * 1 MiB = 128 MiB. The fixed part keeps small files from
  // running out early.
  allowance_ = kFixedAllowance + kAllowancePerByte * data_->size();
  ReadHeader();
  CheckIds();
  ReadClassNames();
}

void DexFile::Fail(const std::string& what) const { throw DexFormatError("damaged dex file: " + what); }

void DexFile::Spend(uint64_t units) const {
  // fetch_add returns the count before this call, so adding units gives a total that includes the
  // other threads' spending so far. Relaxed order is enough because no other data is published
  // through the counter. Spending exactly the allowance still passes.
  if (spent_.fetch_add(units, std::memory_order_relaxed) + units > allowance_)
    Fail("reading its classes takes more than " + std::to_string(allowance_ >> 20) +
         " MB of work and memory, far beyond its size");
}

uint8_t DexFile::U1(size_t offset) const {
  if (offset >= Size()) Fail("a byte at offset " + std::to_string(offset) + " lies past the end");
  return Bytes()[offset];
}

uint16_t DexFile::U2(size_t offset) const {
  RequireRange(offset, 1, 2, "a 2-byte number");
  uint16_t value;
  // Copying avoids an aligned load, since an offset taken from the file may be odd.
  std::memcpy(&value, Bytes() + offset, 2);
  return value;  // DEX files are little-endian, as are the machines this runs on
}

uint32_t DexFile::U4(size_t offset) const {
  RequireRange(offset, 1, 4, "a 4-byte number");
  uint32_t value;
  std::memcpy(&value, Bytes() + offset, 4);
  return value;
}

// Each byte carries seven bits, lowest group first, and its top bit says that another follows. The
// bytes E5 8E 26 give 0x65 + (0x0E << 7) + (0x26 << 14) = 624485. In a fifth byte only the low
// four bits fit, and the rest are shifted out. U1 checks each step, so a number cut off by the end
// of the data throws.
uint32_t DexFile::Uleb128(size_t& offset) const {
  uint32_t value = 0;
  for (int shift = 0; shift < 35; shift += 7) {
    const uint8_t byte = U1(offset++);
    value |= static_cast<uint32_t>(byte & 0x7F) << shift;
    if ((byte & 0x80) == 0) return value;
  }
  Fail("a ULEB128 number at offset " + std::to_string(offset - 5) + " runs over five bytes");
}

void DexFile::RequireRange(size_t offset, uint64_t count, uint64_t itemSize, const char* what) const {
  // Counts are at most 32 bits and item sizes small, so the product cannot overflow.
  if (offset > Size() || count * itemSize > Size() - offset) {
    // The first test above keeps Size() - offset from wrapping below zero; the message repeats
    // that guard. An offset equal to Size() passes when nothing is to be read there.
    Fail(std::string(what) + " at offset " + std::to_string(offset) + " needs " +
         std::to_string(count * itemSize) + " bytes, " +
         std::to_string(offset > Size() ? 0 : Size() - offset) + " left");
  }
}

void DexFile::ReadHeader() {
  if (Size() < kHeaderSize)
    Fail("the header needs " + std::to_string(kHeaderSize) + " bytes, the file has " +
         std::to_string(Size()));
  const std::string_view magic(data_->data(), 8);
  const std::string_view version = magic.substr(4, 3);
  // Comparing text orders versions like numbers only if all three characters are digits: "03:"
  // sorts between "035" and "041", so the digit test has to reject it.
  if (!HasDexMagic(magic) || magic[7] != '\0' || version < "035" || version > "041" ||
      version.find_first_not_of("0123456789") != std::string_view::npos) {
    Fail("not a dex file of version 035 to 041");
  }
  version_ = std::string(version);

  const uint32_t endianTag = U4(kEndianTagAt);
  if (endianTag == kReverseEndianConstant) Fail("big-endian dex files are not supported");
  if (endianTag != kEndianConstant) Fail("unknown endian tag " + std::to_string(endianTag));

  const uint32_t headerSize = U4(kHeaderSizeAt);
  // A version 041 file with the plain 0x70 header is not treated as a container and passes the
  // next check like an older file.
  const bool container = version_ >= "041" && headerSize >= kContainerHeaderSize;
  if (headerSize != kHeaderSize && !container) Fail("unexpected header size " + std::to_string(headerSize));
  RequireRange(0, 1, headerSize, "the header");

  const uint32_t fileSize = U4(kFileSizeAt);
  // A smaller size than the data is accepted. The range checks elsewhere use Size(), not this
  // field.
  if (fileSize > Size())
    Fail("truncated: the header gives " + std::to_string(fileSize) + " bytes, the file has " +
         std::to_string(Size()));
  // A container is accepted when it holds just this one file: its header sits at 0 and the
  // container is as long as the file.
  if (container && (U4(kHeaderOffsetAt) != 0 || U4(kContainerSizeAt) != fileSize))
    Fail("a container of several dex files is not supported");

  stringIds_ = ReadTable(kStringIdsAt, 4, "string ids");
  typeIds_ = ReadTable(kTypeIdsAt, 4, "type ids");
  protoIds_ = ReadTable(kProtoIdsAt, 12, "proto ids");
  fieldIds_ = ReadTable(kFieldIdsAt, 8, "field ids");
  methodIds_ = ReadTable(kMethodIdsAt, 8, "method ids");
  classDefs_ = ReadTable(kClassDefsAt, kClassDefSize, "class defs");
}

// The header stores each table as a count followed by an offset, so string ids have their count at
// 56 and their offset at 60. An empty table with offset 0 passes.
DexFile::Table DexFile::ReadTable(size_t headerOffset, uint64_t itemSize, const char* what) const {
  const Table table{U4(headerOffset), U4(headerOffset + 4)};
  RequireRange(table.offset, table.count, itemSize, what);
  return table;
}

// Every index an id holds is checked once here, so that reading a class may follow them unchecked.
void DexFile::CheckIds() const {
  const auto fail = [this](const char* what, uint32_t index, const char* field) {
    Fail(std::string(what) + " " + std::to_string(index) + " has " + field + " out of range");
  };
  for (uint32_t t = 0; t < typeIds_.count; ++t) {
    if (TypeDescriptorIdx(t) >= stringIds_.count) fail("type id", t, "its descriptor");
  }
  for (uint32_t p = 0; p < protoIds_.count; ++p) {
    const ProtoId proto = ProtoAt(p);
    if (proto.returnTypeIdx >= typeIds_.count) fail("proto id", p, "its return type");
  }
  for (uint32_t f = 0; f < fieldIds_.count; ++f) {
    // The second index is a type for a field but a proto for a method, hence the different limits
    // in this loop and the next.
    const MemberId field = FieldAt(f);
    if (field.classIdx >= typeIds_.count || field.typeOrProtoIdx >= typeIds_.count)
      fail("field id", f, "a type");
    if (field.nameIdx >= stringIds_.count) fail("field id", f, "its name");
  }
  for (uint32_t m = 0; m < methodIds_.count; ++m) {
    const MemberId method = MethodAt(m);
    if (method.classIdx >= typeIds_.count) fail("method id", m, "its class");
    if (method.typeOrProtoIdx >= protoIds_.count) fail("method id", m, "its proto");
    if (method.nameIdx >= stringIds_.count) fail("method id", m, "its name");
  }
  for (uint32_t c = 0; c < classDefs_.count; ++c) {
    const ClassDef def = ClassDefAt(c);
    if (def.classIdx >= typeIds_.count) fail("class def", c, "its class");
    // kNoIndex marks a class without a super class, as java/lang/Object has, and must be let
    // through before the range test.
    if (def.superclassIdx != kNoIndex && def.superclassIdx >= typeIds_.count)
      fail("class def", c, "its super class");
  }
}

void DexFile::ReadClassNames() {
  // The count is already bounded by the data, since ReadTable required 32 bytes for each class
  // def.
  classNames_.reserve(classDefs_.count);
  for (uint32_t c = 0; c < classDefs_.count; ++c) {
    const std::string_view descriptor = TypeDescriptor(ClassDefAt(c).classIdx);
    // The shortest accepted form is "LA;"; a primitive "I" or an array "[I" is refused. The length
    // test comes first because front() and back() need a non-empty view.
    if (descriptor.size() < 3 || descriptor.front() != 'L' || descriptor.back() != ';')
      Fail("class def " + std::to_string(c) + " names no class type");
    // Drops the leading L and the closing semicolon: "Ljava/util/List;" has 16 characters, and the
    // 14 from position 1 are "java/util/List".
    const std::string_view internal = descriptor.substr(1, descriptor.size() - 2);
    // One name is added per class def, in table order, so an index below ClassCount() fits both
    // ClassName and ClassDefAt.
    classNames_.push_back(DecodeUtf8(reinterpret_cast<const uint8_t*>(internal.data()), internal.size()));
  }
}

DexFile::ClassDef DexFile::ClassDefAt(uint32_t index) const {
  ClassDef def;
  // The struct mirrors the stored row, eight 32-bit fields in 32 bytes, so one copy fills it on a
  // little-endian machine. Reordering or adding fields would break the match.
  std::memcpy(&def, Bytes() + classDefs_.offset + kClassDefSize * index, sizeof def);
  return def;
}

DexFile::ProtoId DexFile::ProtoAt(uint32_t index) const {
  ProtoId proto;
  // size_t{index} widens the product to size_t, so on a 64-bit build a large index does not wrap
  // at 32 bits.
  std::memcpy(&proto, Bytes() + protoIds_.offset + 12 * size_t{index}, sizeof proto);
  return proto;
}

DexFile::MemberId DexFile::FieldAt(uint32_t index) const {
  MemberId id;
  std::memcpy(&id, Bytes() + fieldIds_.offset + 8 * size_t{index}, sizeof id);
  return id;
}

DexFile::MemberId DexFile::MethodAt(uint32_t index) const {
  MemberId id;
  std::memcpy(&id, Bytes() + methodIds_.offset + 8 * size_t{index}, sizeof id);
  return id;
}

// The index must be below StringCount(): U4 only checks that the slot lies in the data, so a
// larger index could take unrelated bytes for an offset. The returned view points into the file's
// own buffer and must not outlive it.
std::string_view DexFile::StringBytes(uint32_t index) const {
  size_t offset = U4(stringIds_.offset + 4 * size_t{index});
  Uleb128(offset);  // the length in UTF-16 units, which the closing 0 makes redundant here
  const uint8_t* start = Bytes() + offset;
  // Uleb128 leaves offset at most at Size(), so the subtraction cannot wrap. At exactly Size() the
  // search covers no bytes, finds nothing and ends in Fail.
  const void* end = std::memchr(start, 0, Size() - offset);
  if (end == nullptr) Fail("string " + std::to_string(index) + " runs past the end");
  return std::string_view(reinterpret_cast<const char*>(start), static_cast<const uint8_t*>(end) - start);
}

}  // namespace brastok
