/*
 * Turns constant-pool entries into the names that the generated Pascal uses. An entry's Info
 * starts with a two-byte word, which is the text length in a Utf8 entry and the index of the name
 * entry in a Class entry. A lookup that finds no usable text gives an empty string, not an error.
 */
#include "translate/ConstantPool.h"

#include <algorithm>
#include <cstring>
#include <string_view>

#include "base/Text.h"
#include "translate/ReservedWords.h"

namespace brastok {

namespace {

constexpr uint8_t kTagUtf8 = 1;
constexpr uint8_t kTagClass = 7;

uint16_t InfoWord(const TCp_Info& entry, size_t offset) {
  uint16_t value = 0;
  // Copied in the machine's own byte order without a swap, so Info must already hold the word that
  // way.
  if (entry.Info.size() >= offset + 2) std::memcpy(&value, entry.Info.data() + offset, 2);
  return value;
}

// The bytes of a Utf8 entry's text: as many as its length word says and its body holds.
size_t Utf8ByteCount(const TCp_Info& entry) {
  const size_t length = InfoWord(entry, 0);
  // A body of 6 bytes that claims length 10 yields 4, which keeps decoding inside Info.
  if (entry.Info.size() < 2 + length) return entry.Info.size() < 2 ? 0 : entry.Info.size() - 2;
  return length;
}

}  // namespace

std::string DecodeUtf8Entry(const TCp_Info& entry) {
  if (entry.Tag != kTagUtf8) return {};
  return DecodeUtf8(entry.Info.data() + 2, Utf8ByteCount(entry));
}

// The view lasts only while the entry and `scratch` stay unchanged; two views needed together take
// two scratch strings.
std::string_view Utf8EntryView(const TCp_Info& entry, std::string& scratch) {
  if (entry.Tag != kTagUtf8) return {};
  const uint8_t* bytes = entry.Info.data() + 2;
  const size_t length = Utf8ByteCount(entry);
  for (size_t i = 0; i < length; ++i) {
    if (bytes[i] >= 0x80) {
      DecodeUtf8Into(bytes, length, scratch);
      return scratch;
    }
  }
  return std::string_view(reinterpret_cast<const char*>(bytes), length);
}

std::string GetUtf8Text(const TClassFile& model, uint32_t index) { return DecodeUtf8Entry(model.PoolEntry(index)); }

std::string GetConstantName(const TClassFile& model, uint32_t index) {
  const TCp_Info& entry = model.PoolEntry(index);
  // With one unknown tag counted, a Class entry whose word is 20 is looked up at 21.
  if (entry.Tag == kTagClass) {
    // One step only: a Class entry that leads to another Class entry gives nothing.
    return DecodeUtf8Entry(
        model.PoolEntry(uint32_t{InfoWord(entry, 0)} + static_cast<uint32_t>(model.UnknownPoolTagCount)));
  }
  return DecodeUtf8Entry(entry);
}

std::string GetClassNameAt(const TClassFile& model, uint32_t index) {
  return std::string(Trim(GetConstantName(model, index)));
}
std::string GetThisClassName(const TClassFile& model) { return GetClassNameAt(model, model.ThisClass); }
std::string GetSuperClassName(const TClassFile& model) { return GetClassNameAt(model, model.SuperClass); }

std::string EscapeReservedWord(const std::string& name, bool forParameter) {
  if (!IsReservedWord(name)) return name;
  return (forParameter ? "a" : "&") + name;
}

std::string MemberNameFromEntry(const TCp_Info& entry) {
  std::string name = DecodeUtf8Entry(entry);
  if (SameTextAscii(name, "<clinit>")) name = "<init>";
  if (name.compare(0, 2, "(L") == 0) return {};
  if (name.find('/') != std::string::npos) return {};
  // Must come before the identifier check, so that "a$b" is judged as "a_b".
  std::replace(name.begin(), name.end(), '$', '_');
  if (!name.empty() && name[0] == '(') return {};
  // Names such as Kotlin's "box-impl" are no Pascal identifiers and would break the whole unit.
  if (name != "<init>" && !IsIdentifierText(name)) return {};
  return name;
}

}  // namespace brastok
