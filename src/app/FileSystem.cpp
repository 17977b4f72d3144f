#include "app/FileSystem.h"

#include <algorithm>
#include <filesystem>
#include <stdexcept>
#include <system_error>

#include "base/PathText.h"
#include "base/Platform.h"
#include "base/Text.h"

namespace fs = std::filesystem;

namespace brastok {

bool IsExistingFile(const std::string& path) {
  std::error_code error;
  const fs::file_status status = fs::status(PathFromUtf8(path), error);
  return !path.empty() && !error && fs::exists(status) && !fs::is_directory(status);
}

bool IsExistingDirectory(const std::string& path) {
  std::error_code error;
  return !path.empty() && fs::is_directory(PathFromUtf8(path), error);
}

uint64_t FileSize(const std::string& path) {
  std::error_code error;
  const uintmax_t size = fs::file_size(PathFromUtf8(path), error);
  if (error) throw std::runtime_error("cannot open " + path + ": " + error.message());
  return size;
}

std::string ReadWholeFile(const std::string& path) {
  std::string bytes;
  ReadWholeFile(PathFromUtf8(path), bytes);
  return bytes;
}

std::string ExecutableDirectory() { return Utf8FromPath(ExecutablePath().parent_path()) + "/"; }

ScopedTempDirectory::ScopedTempDirectory() {
  std::error_code error;
  fs::path base = fs::temp_directory_path(error);
  if (error) base = "/tmp";
  path_ = Utf8FromPath(MakeUniqueDirectory(base, "brastokpas-"));
}

ScopedTempDirectory::~ScopedTempDirectory() {
  std::error_code ignored;
  fs::remove_all(PathFromUtf8(path_), ignored);
}

}  // namespace brastok
