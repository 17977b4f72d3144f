// File-system steps of the conversion run: asking after paths, reading inputs, saving units.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "app/UnitFile.h"  // SaveUnitText, which the run uses beside these

namespace brastok {

bool IsExistingFile(const std::string& path);  // exists and is no directory
bool IsExistingDirectory(const std::string& path);

// Every file under `root` whose name ends in ".class" ignoring case, depth first: the entries of a
// folder in byte order of their names, a subfolder's files at the place of the subfolder's name.
// Symbolic links are not followed. The paths are relative to `root`, with "/" between folders on
// every system (com/example/Foo.class). Throws std::filesystem::filesystem_error for a folder that
// cannot be listed.
std::vector<std::string> FindClassFiles(const std::string& root);

// The size of a file in bytes. Throws std::runtime_error naming the file when it cannot be asked.
uint64_t FileSize(const std::string& path);

// The whole content of a file. Throws std::runtime_error naming the file when it cannot be read.
std::string ReadWholeFile(const std::string& path);

// The directory the running executable lies in, with a trailing "/".
std::string ExecutableDirectory();

// A new, empty folder under the system's temporary directory, removed with everything in it when
// the object goes away.
class ScopedTempDirectory {
 public:
  ScopedTempDirectory();
  ~ScopedTempDirectory();
  ScopedTempDirectory(const ScopedTempDirectory&) = delete;
  ScopedTempDirectory& operator=(const ScopedTempDirectory&) = delete;
  const std::string& path() const { return path_; }

 private:
  std::string path_;
};

}  // namespace brastok
