// A fresh folder of a test's own under the system's temporary directory, removed with everything in
// it when the test is done.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <system_error>

#include "base/Platform.h"

namespace brastok::testing {

class TempDir {
 public:
  // `prefix` names the folder: "brastok-unitgen" gives <temporary directory>/brastok-unitgen-XXXXXX.
  // The temporary directory is $TMPDIR when that is set, otherwise /tmp (on Windows: %TMP%). Paths
  // given and returned are UTF-8 text.
  explicit TempDir(const std::string& prefix = "brastok-test")
      : path_(Utf8FromPath(MakeUniqueDirectory(std::filesystem::temp_directory_path(), prefix + "-"))) {}
  // With BRASTOK_KEEP_TEST_FILES set in the environment the folder stays, for a look at what the
  // test wrote (for instance the units given to the Pascal compiler).
  ~TempDir() {
    if (std::getenv("BRASTOK_KEEP_TEST_FILES") != nullptr) return;
    std::error_code ignored;
    std::filesystem::remove_all(PathFromUtf8(path_), ignored);
  }
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  const std::string& Path() const { return path_; }

  // The path of `name` (which may hold further folders) inside this folder.
  std::string operator/(const std::string& name) const { return path_ + "/" + name; }

  // Writes `bytes` as they are (no line-end conversion) to `name` inside this folder, making the
  // folders on the way, and returns the file's path.
  std::string WriteFile(const std::string& name, const std::string& bytes) const {
    const std::filesystem::path file = PathFromUtf8(*this / name);
    std::error_code error;
    std::filesystem::create_directories(file.parent_path(), error);
    if (error) throw std::runtime_error("cannot write " + Utf8FromPath(file) + ": " + error.message());
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    out.close();
    if (!out) throw std::runtime_error("cannot write " + Utf8FromPath(file));
    return Utf8FromPath(file);
  }

 private:
  std::string path_;
};

}  // namespace brastok::testing
