#include "base/PathText.h"

#include "base/Text.h"

namespace brastok {

namespace {

// What ends a folder's name in a path: the slash everywhere; on Windows also the backslash and the
// colon after a drive letter, as a Windows user types paths.
#ifdef _WIN32
constexpr char kSeparators[] = "/\\:";
#else
constexpr char kSeparators[] = "/";
#endif

}  // namespace

std::string FileNamePart(const std::string& path) { return path.substr(path.find_last_of(kSeparators) + 1); }

std::string DirectoryPart(const std::string& path) {
  return path.substr(0, path.find_last_of(kSeparators) + 1);
}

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
