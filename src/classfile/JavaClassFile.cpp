#include "classfile/JavaClassFile.h"

#include <filesystem>
#include <stdexcept>

#include "base/Platform.h"
#include "base/Text.h"
#include "classfile/ClassReading.h"

namespace brastok {

namespace {

// The path of a class file relative to the folder it was found in, "\\" as "/": what names a class
// whose pool names none. A file outside that folder, or with none given, keeps its path.
std::string SourceNameBelow(const std::string& fileName, const std::string& baseDir) {
  namespace fs = std::filesystem;
  std::string relative = fileName;
  if (!baseDir.empty()) {
    const fs::path rel =
        PathFromUtf8(fileName).lexically_normal().lexically_relative(PathFromUtf8(baseDir).lexically_normal());
    if (!rel.empty()) relative = Utf8FromPath(rel);
  }
  return ReplaceAll(relative, '\\', '/');
}

}  // namespace

TJavaClassFile::TJavaClassFile() = default;

void TJavaClassFile::ClearResults() {
  FIsLastNotAClass = true;
  FLastUnitName.clear();
  FLastJavaClassName.clear();
  FLastClassName.clear();
  FLastUsedUnits.clear();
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
  // A file that passes the magic number is a class file, also when it turns out truncated.
  FIsLastNotAClass = false;
  FIsLastNotAClass = !ReadClassFile(data, SourceNameBelow(AFileName, BaseDir), FClassFile, scratch);
  return !FIsLastNotAClass;
}

bool TJavaClassFile::LoadDexClass(const DexFile& dex, uint32_t classIndex) {
  ClassReadScratch scratch;
  return LoadDexClass(dex, classIndex, scratch);
}

bool TJavaClassFile::LoadDexClass(const DexFile& dex, uint32_t classIndex, ClassReadScratch& scratch) {
  ClearResults();
  FIsLastNotAClass = false;
  ReadDexClass(dex, classIndex, FClassFile, scratch);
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

}  // namespace brastok
