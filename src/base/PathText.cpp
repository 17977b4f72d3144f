#include "base/PathText.h"

#include "base/Text.h"

namespace brastok {

std::string FileNamePart(const std::string& path) { return path.substr(path.rfind('/') + 1); }

std::string DirectoryPart(const std::string& path) { return path.substr(0, path.rfind('/') + 1); }

std::string FileExtension(const std::string& path) {
  const std::string name = FileNamePart(path);
  const size_t dot = name.rfind('.');
  return dot == std::string::npos ? std::string() : name.substr(dot);
}

bool HasClassExtension(std::string_view name) {
  constexpr std::string_view kClass = ".class";
  return name.size() >= kClass.size() && SameTextAscii(name.substr(name.size() - kClass.size()), kClass);
}

}  // namespace brastok
