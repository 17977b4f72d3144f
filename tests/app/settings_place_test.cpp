// Where the settings file is read and saved (a portable install, an installed program and its
// user's own file), and that a save replaces the file whole, leaving the old one as it was when it
// fails. Runs in the Linux build and under Wine.
#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <optional>
#include <stdexcept>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "app/FileSystem.h"
#include "app/Settings.h"
#include "base/Platform.h"
#include "support/ScopedSettingsFolders.h"
#include "support/TempDir.h"

#ifndef _WIN32
#include <signal.h>
#include <sys/resource.h>
#endif

namespace brastok {
namespace {

namespace fs = std::filesystem;

// Paths compared as the system would take them: "a/b/../c" is "a/c", and "/" is "\" on Windows.
std::string Normal(const std::string& path) { return Utf8FromPath(PathFromUtf8(path).lexically_normal()); }

std::string Bytes(const std::string& file) {
  std::string bytes;
  if (ReadFileContent(PathFromUtf8(file), bytes)) return "<unreadable>";
  return bytes;
}

enum File { kBeside, kShipped, kUser };
constexpr const char* kRelativePaths[] = {"usr/bin/brastokpas.ini", "usr/share/brastokpas/brastokpas.ini",
                                          "home/.config/brastokpas/brastokpas.ini"};

class SettingsPlaceTest : public ::testing::Test {
 protected:
  std::string PathOf(File file) const { return dir_ / kRelativePaths[file]; }

  testing::TempDir dir_{"brastok-settings-place"};
  const std::string program_ = dir_ / "usr/bin/";
  const std::string beside_ = program_ + "brastokpas.ini";
  const std::string shipped_ = dir_ / "usr/share/brastokpas/brastokpas.ini";
  const std::string userFolder_ = dir_ / "home/.config/brastokpas";
  const std::string user_ = userFolder_ + "/brastokpas.ini";

  void SetUp() override { fs::create_directories(PathFromUtf8(program_)); }
};

TEST_F(SettingsPlaceTest, ReadAndWrittenFilesFollowTheProgramFolderAndTheFilesThere) {
  struct Case {
    const char* why;
    bool programFolderWritable;
    std::vector<File> existing;
    File read;
    File write;
  };
  const Case cases[] = {
      {"portable: beside the program", true, {kBeside, kUser, kShipped}, kBeside, kBeside},
      {"portable with a user's file elsewhere: still its own", true, {kUser}, kBeside, kBeside},
      {"portable without a file: the shipped default is read", true, {kShipped}, kShipped, kBeside},
      {"installed: the user's file first", false, {kUser, kBeside, kShipped}, kUser, kUser},
      {"installed before the first save: the one beside", false, {kBeside, kShipped}, kBeside, kUser},
      {"installed before the first save: the shipped one", false, {kShipped}, kShipped, kUser},
      {"installed with no file at all", false, {}, kUser, kUser},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    for (const File file : {kBeside, kShipped, kUser}) fs::remove(PathFromUtf8(PathOf(file)));
    for (const File file : c.existing) dir_.WriteFile(kRelativePaths[file], "[Common]\n");
    const testing::ScopedSettingsFolders folders(c.programFolderWritable, PathFromUtf8(userFolder_));
    const SettingsPlace place = SettingsPlaceFor(program_);
    EXPECT_EQ(Normal(place.read), Normal(PathOf(c.read)));
    EXPECT_EQ(Normal(place.write), Normal(PathOf(c.write)));
  }
}

TEST_F(SettingsPlaceTest, TheFirstSaveMakesTheUsersFileFromTheFileReadAndLaterOnesKeepToIt) {
  dir_.WriteFile("usr/share/brastokpas/brastokpas.ini",
                 "[UsesChangeList]\nandroid.app=Androidapi.JNI.App\n[JavaClassNameChangeList]\n"
                 "java.lang.Class=Jlang_Class\n[KnownUnits]\nmine=units\n");
  const std::string shippedBytes = Bytes(shipped_);
  const testing::ScopedSettingsFolders folders(false, PathFromUtf8(userFolder_));
  const SettingsPlace place = SettingsPlaceFor(program_);
  ASSERT_EQ(Normal(SettingsFileToRead(place)), Normal(shipped_));

  CommonSettings settings;
  settings.OutputDir = "first";
  SaveCommonSettings(place, settings);
  EXPECT_EQ(Bytes(shipped_), shippedBytes) << "the shipped file is only read";
  EXPECT_FALSE(IsExistingFile(beside_));
  ASSERT_TRUE(IsExistingFile(user_)) << "the folder is made on the way";
  EXPECT_EQ(Normal(SettingsFileToRead(place)), Normal(user_));
  const std::string saved = Bytes(user_);
  for (const char* line : {"[UsesChangeList]", "android.app=Androidapi.JNI.App", "[JavaClassNameChangeList]",
                           "java.lang.Class=Jlang_Class", "[KnownUnits]", "mine=units", "OutputDir=first"}) {
    EXPECT_NE(saved.find(line), std::string::npos) << line << " in\n" << saved;
  }

  // The next save starts from the user's file, not the shipped one again.
  fs::remove(PathFromUtf8(shipped_));
  settings.OutputDir = "second";
  SaveCommonSettings(place, settings);
  const std::string again = Bytes(user_);
  EXPECT_NE(again.find("android.app=Androidapi.JNI.App"), std::string::npos) << again;
  EXPECT_NE(again.find("OutputDir=second"), std::string::npos) << again;
  EXPECT_EQ(again.find("OutputDir=first"), std::string::npos) << again;
}

// A save that fails leaves the old file's bytes, removes its partial file and says both what
// failed and that the file is unchanged.
void ExpectFailedSaveLeavesTheFile(const std::string& ini, const std::string& oldBytes) {
  CommonSettings settings;
  settings.OutputDir = std::string(4096, 'x');  // more than fits under a small file-size limit
  try {
    SaveCommonSettings(ini, settings);
    ADD_FAILURE() << "the save did not fail";
  } catch (const std::runtime_error& error) {
    const std::string message = error.what();
    EXPECT_NE(message.find("cannot write the settings file " + ini + ": "), std::string::npos) << message;
    EXPECT_NE(message.find("the file is left as it was"), std::string::npos) << message;
  }
  EXPECT_EQ(Bytes(ini), oldBytes);
}

// The partial files left in a folder.
std::vector<std::string> PartialFilesIn(const std::string& folder) {
  std::vector<std::string> partial;
  for (const auto& entry : fs::directory_iterator(PathFromUtf8(folder))) {
    const std::string name = Utf8FromPath(entry.path().filename());
    if (name.size() > 5 && name.compare(name.size() - 5, 5, ".part") == 0) partial.push_back(name);
  }
  return partial;
}

// Two windows of one folder save the same settings file, now and then at the same moment: each
// save writes a partial file of its own and renames it whole, so the file is always one of them.
TEST_F(SettingsPlaceTest, SavesAtTheSameMomentEachReplaceTheFileWhole) {
  const std::string ini = dir_.WriteFile("brastokpas.ini", "[Common]\r\nOutputDir=old\r\n[UsesChangeList]\r\na=b\r\n");
  std::atomic<int> failures{0};
  std::mutex messagesMutex;
  std::string messages;
  auto saver = [&](const std::string& outputDir) {
    CommonSettings settings;
    settings.OutputDir = outputDir;
    for (int i = 0; i < 50; ++i) {
      try {
        SaveCommonSettings(ini, settings);
      } catch (const std::exception& error) {
        ++failures;
        const std::lock_guard<std::mutex> lock(messagesMutex);
        messages += std::string(error.what()) + "\n";
      }
    }
  };
  std::thread first(saver, "first"), second(saver, "second");
  first.join();
  second.join();
  EXPECT_EQ(failures.load(), 0) << messages;
  const CommonSettings read = LoadCommonSettings(ini, CommonSettings{});
  EXPECT_TRUE(read.OutputDir == "first" || read.OutputDir == "second") << read.OutputDir;
  EXPECT_NE(Bytes(ini).find("[UsesChangeList]"), std::string::npos) << "the hand-kept section stays";
  EXPECT_TRUE(PartialFilesIn(dir_.Path()).empty());
}

#ifndef _WIN32
// Lowers the largest file this process may write for the rest of a scope; a write past it fails
// with EFBIG instead of ending the process by SIGXFSZ.
class ScopedFileSizeLimit {
 public:
  explicit ScopedFileSizeLimit(rlim_t bytes) {
    oldHandler_ = ::signal(SIGXFSZ, SIG_IGN);
    set_ = ::getrlimit(RLIMIT_FSIZE, &old_) == 0;
    rlimit limit = old_;
    limit.rlim_cur = bytes;
    set_ = set_ && ::setrlimit(RLIMIT_FSIZE, &limit) == 0;
  }
  ~ScopedFileSizeLimit() {
    if (set_) ::setrlimit(RLIMIT_FSIZE, &old_);
    ::signal(SIGXFSZ, oldHandler_);
  }
  ScopedFileSizeLimit(const ScopedFileSizeLimit&) = delete;
  ScopedFileSizeLimit& operator=(const ScopedFileSizeLimit&) = delete;
  bool set() const { return set_; }

 private:
  rlimit old_{};
  bool set_ = false;
  void (*oldHandler_)(int) = SIG_DFL;
};

TEST_F(SettingsPlaceTest, ASaveThatFailsMidwayLeavesTheOldFile) {
  const std::string oldBytes = "[Common]\nOutputDir=old\n[KnownUnits]\nmine=units\n";
  const std::string ini = dir_.WriteFile("brastokpas.ini", oldBytes);
  const ScopedFileSizeLimit limit(1024);  // the old file fits, the new text does not
  ASSERT_TRUE(limit.set());
  ExpectFailedSaveLeavesTheFile(ini, oldBytes);
  EXPECT_TRUE(PartialFilesIn(dir_.Path()).empty()) << "the partial file is removed";
}
#endif

}  // namespace
}  // namespace brastok
