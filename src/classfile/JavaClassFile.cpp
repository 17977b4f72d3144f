#include "classfile/JavaClassFile.h"

#include <stdexcept>

#include "base/Platform.h"
#include "base/Text.h"
#include "classfile/ClassFileParser.h"
#include "classfile/BigEndianReader.h"

namespace brastok {

namespace {

constexpr uint32_t kClassFileMagic = 0xCAFEBABE;
constexpr uint8_t kTagUtf8 = 1;

}  // namespace

TJavaClassFile::TJavaClassFile() = default;

void TJavaClassFile::ClearResults() {
  FIsLastNotAClass = true;
  FLastUnitName.clear();
  FLastJavaClassName.clear();
  FLastClassName.clear();
  FLastUsedUnits.clear();
  FLastClassVersion.clear();
  FUnknownPoolTagCount = 0;
  FClassFile = TClassFile{};
}

bool TJavaClassFile::Load(const std::string& AFileName, const std::string& BaseDir) {
  ClassReadScratch scratch;
  return Load(AFileName, BaseDir, scratch);
}

bool TJavaClassFile::Load(const std::string& AFileName, const std::string& BaseDir, ClassReadScratch& scratch) {
  ClearResults();
  std::string& bytes = scratch.FileBytes();
  ReadWholeFile(PathFromUtf8(AFileName), bytes);  // the parser works on this one copy
  const bool isClass = LoadData(bytes, AFileName, BaseDir, scratch);
  scratch.TrimAfterLargeClass();
  return isClass;
}

bool TJavaClassFile::LoadData(std::string_view data, const std::string& AFileName,
                              const std::string& BaseDir) {
  ClassReadScratch scratch;
  return LoadData(data, AFileName, BaseDir, scratch);
}

bool TJavaClassFile::LoadData(std::string_view data, const std::string& AFileName, const std::string& BaseDir,
                              ClassReadScratch& scratch) {
  ClearResults();
  FFileName = AFileName;
  FBaseDir = BaseDir;

  BigEndianReader reader(data);
  FClassFile.Magic = reader.ReadCardinal();
  if (FClassFile.Magic != kClassFileMagic) return false;

  FIsLastNotAClass = false;
  ClassFileParser(*this, reader, scratch.ForParsing()).ParseAfterMagic();
  return true;
}

bool TJavaClassFile::IsClassAccessible(uint16_t accessFlags) const {
  // Module descriptors and compiler-made classes (package-info) are nothing to declare.
  if (accessFlags & (ACC_MODULE | ACC_SYNTHETIC)) return false;
  if (accessFlags & ACC_PRIVATE) return false;
  if (accessFlags & ACC_PROTECTED) return false;
  if (accessFlags & 0x000F) return true;
  return FOptions.IsGetNoAccessForClass;
}

bool TJavaClassFile::IsClassAccessible(uint16_t accessFlags, std::string_view internalName) const {
  if (!IsClassAccessible(accessFlags)) return false;
  const std::string_view simpleName = internalName.substr(internalName.rfind('/') + 1);  // npos + 1 == 0
  return IsIdentifierText(ReplaceAll(simpleName, '$', '_'));
}

std::string TJavaClassFile::ClassVersionString(uint16_t Major, uint16_t Minor) {
  const char* prefix;
  if (Major <= 45) {
    prefix = Minor <= 3 ? "1.0." : "1.1.";
  } else {
    switch (Major) {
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
  return prefix + std::to_string(Minor);
}

const TJavaClassFile::TCp_Info& TJavaClassFile::PoolEntry(uint32_t index) const {
  static const TCp_Info kEmpty{};
  return index < FClassFile.ConstantPool.size() ? FClassFile.ConstantPool[index] : kEmpty;
}

bool TJavaClassFile::IsUtf8EntryNamed(uint32_t index, std::string_view name) const {
  const TCp_Info& entry = PoolEntry(index);
  if (entry.Tag != kTagUtf8 || entry.Info.size() < 2 + name.size()) return false;
  uint16_t length;
  std::memcpy(&length, entry.Info.data(), 2);
  if (length != name.size()) return false;
  // A byte outside ASCII decodes to a character that matches no ASCII name, so the raw bytes tell.
  return SameTextAscii(std::string_view(reinterpret_cast<const char*>(entry.Info.data() + 2), name.size()),
                       name);
}

}  // namespace brastok
