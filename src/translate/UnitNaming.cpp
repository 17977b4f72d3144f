// Class and unit names of a converted class.
#include <filesystem>

#include "base/Text.h"
#include "classfile/JavaClassFile.h"

namespace brastok {

namespace {

// The class file's path relative to the base directory, without extension, "\" as "/":
// com/example/Foo.class below the base gives com/example/Foo.
std::string ClassNameFromPath(const std::string& fileName, const std::string& baseDir) {
  namespace fs = std::filesystem;
  std::string relative = fileName;
  if (!baseDir.empty()) {
    const fs::path rel =
        fs::path(fileName).lexically_normal().lexically_relative(fs::path(baseDir).lexically_normal());
    if (!rel.empty()) relative = rel.generic_string();
  }
  const size_t nameStart = relative.find_last_of("/\\") + 1;  // npos + 1 == 0
  const size_t dot = relative.rfind('.');
  if (dot != std::string::npos && dot >= nameStart) relative.erase(dot);
  return ReplaceAll(relative, '\\', '/');
}

}  // namespace

void TJavaClassFile::MakeUnitName(std::string& className, std::string& unitName) {
  className = GetThisClassName();
  if (IsBlank(className)) className = ClassNameFromPath(FFileName, FBaseDir);
  unitName = ReplaceAll("Androidapi.JNI." + ReplaceAll(className, '/', '.'), '$', '_');
  FLastUintName = unitName;
  FLastClassName = className;
}

void TJavaClassFile::UpdateLastNames() {
  std::string className, unitName;
  MakeUnitName(className, unitName);
}

std::string TJavaClassFile::SimpleClassName(const std::string& internalName) {
  const size_t slash = internalName.rfind('/');
  return slash == std::string::npos ? internalName : internalName.substr(slash + 1);
}

}  // namespace brastok
