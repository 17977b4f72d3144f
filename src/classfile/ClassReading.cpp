/*
 * Checks the magic number, then lets ClassFileParser fill the model through the same reader, so
 * parsing goes on right behind those four bytes. The pool lookups work on the filled model, and
 * the version text depends on its arguments alone.
 */
#include "classfile/ClassReading.h"

#include <cstring>
#include <utility>

#include "base/Text.h"
#include "classfile/BigEndianReader.h"
#include "classfile/ClassFileParser.h"

namespace brastok {

namespace {

constexpr uint32_t kClassFileMagic = 0xCAFEBABE;
constexpr uint8_t kTagUtf8 = 1;

}  // namespace

const TCp_Info& TClassFile::PoolEntry(uint32_t index) const {
  // Static, so the returned reference stays valid after the call; its Tag 0 matches no Utf8 check.
  static const TCp_Info kEmpty{};
  return index < ConstantPool.size() ? ConstantPool[index] : kEmpty;
}

bool TClassFile::IsUtf8EntryNamed(uint32_t index, std::string_view name) const {
  const TCp_Info& entry = PoolEntry(index);
  // The body is a two-byte length, then the text: "Code" needs at least 6 bytes. Testing this
  // first keeps the reads below inside the entry.
  if (entry.Tag != kTagUtf8 || entry.Info.size() < 2 + name.size()) return false;
  uint16_t length;
  std::memcpy(&length, entry.Info.data(), 2);
  if (length != name.size()) return false;
  // A byte outside ASCII decodes to a character that matches no ASCII name, so the raw bytes tell.
  return SameTextAscii(std::string_view(reinterpret_cast<const char*>(entry.Info.data() + 2), name.size()),
                       name);
}

bool ReadClassFile(std::string_view data, std::string sourceName, TClassFile& model, ClassReadScratch& scratch) {
  model = TClassFile{};
  model.SourceName = std::move(sourceName);
  BigEndianReader reader(data);
  model.Magic = reader.ReadCardinal();
  if (model.Magic != kClassFileMagic) return false;
  ClassFileParser(model, reader, scratch.ForParsing()).ParseAfterMagic();
  return true;
}

std::string ClassVersionString(uint16_t major, uint16_t minor) {
  const char* prefix;
  // Here the minor number picks the release: 45 with minor 3 gives "1.0.3", with minor 4 "1.1.4".
  if (major <= 45) {
    prefix = minor <= 3 ? "1.0." : "1.1.";
  } else {
    switch (major) {
      case 46:
        prefix = "1.2.";
        break;
      case 47:
        prefix = "1.3.";
        break;
      case 48:
        prefix = "1.4.";
        break;
      case 49:
        prefix = "1.5.";
        break;
      case 50:
        prefix = "1.6.";
        break;
      case 51:
        prefix = "1.7.";
        break;
      default:
        prefix = "1.x.";
        break;
    }
  }
  return prefix + std::to_string(minor);
}

}  // namespace brastok
