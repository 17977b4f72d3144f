// The parts of Platform.h that are built alike on every system, over the calls of each side.
#include "base/Platform.h"

#include <algorithm>
#include <random>
#include <stdexcept>
#include <utility>

namespace brastok {

std::error_code ReadFileContent(const std::filesystem::path& file, std::string& data) {
  bool opened = false;
  return ReadFileContent(file, data, opened);
}

std::error_code ReadFileContent(const std::filesystem::path& file, std::string& data, bool& opened) {
  InputFile in;
  opened = false;
  if (const std::error_code error = in.Open(file)) return error;
  opened = true;
  size_t expectedSize = 0;
  if (const std::error_code error = in.Size(expectedSize)) return error;

  // Read straight into the copy, sized from the file; bytes past that size (a file that grew
  // meanwhile, or one whose size the system does not know) are appended as they come.
  data.assign(expectedSize, '\0');
  size_t filled = 0;
  char tail[4096];
  for (;;) {
    const bool intoCopy = filled < data.size();
    std::error_code error;
    const long long got = intoCopy ? in.ReadSome(data.data() + filled, data.size() - filled, error)
                                   : in.ReadSome(tail, sizeof tail, error);
    if (got < 0) return error;
    if (got == 0) break;
    if (intoCopy) {
      filled += static_cast<size_t>(got);
    } else {
      data.append(tail, static_cast<size_t>(got));
      filled = data.size();
    }
  }
  data.resize(filled);
  return {};
}

void ReadWholeFile(const std::filesystem::path& file, std::string& data) {
  bool opened = false;
  if (const std::error_code error = ReadFileContent(file, data, opened)) {
    throw std::runtime_error(std::string(opened ? "cannot read " : "cannot open ") + Utf8FromPath(file) +
                             ": " + error.message());
  }
}

std::vector<std::string> FileNamesInFolder(const std::filesystem::path& folder) {
  std::vector<std::string> names;
  std::error_code error;
  std::filesystem::directory_iterator entries(folder, error);
  for (; !error && entries != std::filesystem::directory_iterator(); entries.increment(error)) {
    std::error_code statusError;
    if (entries->is_regular_file(statusError)) names.push_back(Utf8FromPath(entries->path().filename()));
  }
  if (error)
    throw std::runtime_error("cannot list the folder " + Utf8FromPath(folder) + ": " + error.message());
  std::sort(names.begin(), names.end());  // std::string compares bytes: the UTF-8 names' byte order
  return names;
}

namespace {

SettingsFolderOverrides& Overrides() {
  static SettingsFolderOverrides overrides;
  return overrides;
}

}  // namespace

bool CanCreateFilesIn(const std::filesystem::path& folder) {
  // The name is random, so that programs asking at the same time do not meet at one file.
  std::random_device random;
  for (int attempt = 0; attempt < 8; ++attempt) {
    const std::filesystem::path probe =
        folder / PathFromUtf8(".brastokpas-write-" + std::to_string(random()));
    OutputFile file;
    const std::error_code error = file.Open(probe, OutputFile::Mode::kNew);
    if (error == std::errc::file_exists) continue;
    if (error) return false;
    file.Close();
    RemoveFileQuietly(probe);
    return true;
  }
  return false;
}

bool IsProgramFolderWritable(const std::filesystem::path& folder) {
  if (const std::optional<bool>& given = Overrides().programFolderWritable) return *given;
  return CanCreateFilesIn(folder);
}

std::optional<std::filesystem::path> UserSettingsFolder() {
  if (const std::optional<std::filesystem::path>& given = Overrides().userSettingsFolder) return given;
  return SystemUserSettingsFolder();
}

void OverrideSettingsFolders(const SettingsFolderOverrides& overrides) { Overrides() = overrides; }

OutputFile::~OutputFile() {
  if (handle_ >= 0) CloseFile(handle_);
}

std::error_code OutputFile::Write(const char* data, size_t size) {
  while (size > 0) {
    std::error_code error;
    const long long written = WriteSome(handle_, data, size, error);
    if (written < 0) return error;
    data += written;
    size -= static_cast<size_t>(written);
  }
  return {};
}

std::error_code OutputFile::Close() { return CloseFile(std::exchange(handle_, -1)); }

}  // namespace brastok
