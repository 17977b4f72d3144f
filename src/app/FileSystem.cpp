/*
 * Wraps std::filesystem for callers that keep paths as UTF-8 strings, converting them at each
 * call. The two existence checks turn a system error into false, whereas listing a folder or
 * asking for a size throws.
 */
#include "app/FileSystem.h"

#include <algorithm>
#include <filesystem>
#include <stdexcept>
#include <system_error>
#include <utility>

#include "base/PathText.h"
#include "base/Platform.h"
#include "base/Text.h"

namespace fs = std::filesystem;

namespace brastok {

// Whatever exists and is no folder counts, after following links.
bool IsExistingFile(const std::string& path) {
  std::error_code error;
  const fs::file_status status = fs::status(PathFromUtf8(path), error);
  return !path.empty() && !error && fs::exists(status) && !fs::is_directory(status);
}

bool IsExistingDirectory(const std::string& path) {
  std::error_code error;
  return !path.empty() && fs::is_directory(PathFromUtf8(path), error);
}

namespace {

// `prefix` is the relative path of `dir` with a trailing "/", built here rather than taken from the
// system's path text, so that Windows' "\" never reaches a name.
void CollectClassFiles(const fs::path& dir, const std::string& prefix, std::vector<std::string>& found) {
  std::vector<std::pair<std::string, fs::directory_entry>> entries;  // by name, in UTF-8
  for (const fs::directory_entry& entry : fs::directory_iterator(dir))
    entries.emplace_back(Utf8FromPath(entry.path().filename()), entry);
  // Sorting bare names puts folder "a" before "a.class", so "a/X.class" is found ahead of
  // "a.class"; sorting whole paths would reverse them, since '.' is below '/'.
  std::sort(entries.begin(), entries.end(),
            [](const auto& a, const auto& b) { return a.first < b.first; });  // byte order
  for (const auto& [name, entry] : entries) {
    // Must precede is_directory(), which follows links: a link to a parent folder would recurse
    // without end.
    if (entry.is_symlink()) continue;
    if (entry.is_directory()) {
      CollectClassFiles(entry.path(), prefix + name + "/", found);
    } else if (HasClassExtension(name)) {
      found.push_back(prefix + name);
    }
  }
}

}  // namespace

std::vector<std::string> FindClassFiles(const std::string& root) {
  std::vector<std::string> found;
  CollectClassFiles(PathFromUtf8(root), "", found);
  return found;
}

uint64_t FileSize(const std::string& path) {
  std::error_code error;
  const uintmax_t size = fs::file_size(PathFromUtf8(path), error);
  // On error file_size returns the largest uintmax_t, which must not pass for a size.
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

// The error_code overload keeps a failed removal from throwing out of the destructor, which would
// terminate the program.
ScopedTempDirectory::~ScopedTempDirectory() {
  std::error_code ignored;
  fs::remove_all(PathFromUtf8(path_), ignored);
}

}  // namespace brastok
