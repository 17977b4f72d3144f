#include "unitgen/JavaClassFile.h"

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

}  // namespace brastok
