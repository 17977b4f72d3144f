// The platform calls behave alike on POSIX systems and on Windows (this test runs in both builds):
// names outside ASCII, reading whole files, writing, replacing, and unique folders.
#include "base/Platform.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <set>
#include <string>
#include <system_error>

#include "support/ScopedEnvironment.h"
#include "support/TempDir.h"

namespace brastok {
namespace {

namespace fs = std::filesystem;

// Writes `bytes` to `file` through OutputFile, failing the test on any error.
void WriteThrough(const fs::path& file, OutputFile::Mode mode, const std::string& bytes) {
  // A returned error converts to true, so ASSERT_FALSE passes only on success. ASSERT_* returns
  // from this helper alone: after a failure here the calling test still runs on, and its later
  // checks may fail as a consequence.
  OutputFile out;
  ASSERT_FALSE(out.Open(file, mode));
  ASSERT_FALSE(out.Write(bytes.data(), bytes.size()));
  ASSERT_FALSE(out.Close());
}

TEST(Platform, Utf8TextAndPathsConvertBothWays) {
  const char* const names[] = {"plain.class", "类文件/示例/Counter.class", "Ärger/ünd/Öl", "emoji-😀"};
  for (const char* name : names) {
    SCOPED_TRACE(name);
    const fs::path path = PathFromUtf8(name);
    // The standard library's u8path serves as the reference, so the helpers are checked against it
    // and not merely against each other.
    EXPECT_EQ(Utf8FromPath(path), Utf8FromPath(fs::u8path(name)));
    EXPECT_EQ(Utf8FromPath(path.filename()), Utf8FromPath(fs::u8path(name).filename()));
    // The generic form uses forward slashes on Windows too, which lets one expected string serve
    // both builds.
    EXPECT_EQ(path.generic_u8string(), name) << "each character stays one character of the path";
  }
}

TEST(Platform, FilesWithNamesOutsideAsciiAreWrittenReadAndReplaced) {
  testing::TempDir dir("brastok-platform");
  const fs::path folder = PathFromUtf8(dir / "类文件");
  fs::create_directories(folder);
  const fs::path file = folder / PathFromUtf8("示例.bin");
  // Every byte value, so that no line end or NUL is changed on the way.
  std::string bytes;
  // Values from 128 up may turn negative where char is signed, but the stored byte is the same.
  // With the four line-end bytes added below, the content is 260 bytes long.
  for (int i = 0; i < 256; ++i) bytes += static_cast<char>(i);
  bytes += "\r\n\n\r";

  WriteThrough(file, OutputFile::Mode::kNew, bytes);
  // Starts non-empty so that a read which appended to the buffer, or left it alone, would fail the
  // comparison.
  std::string read = "left over from before";
  ASSERT_FALSE(ReadFileContent(file, read));
  EXPECT_EQ(read, bytes);

  OutputFile again;
  EXPECT_EQ(again.Open(file, OutputFile::Mode::kNew), std::errc::file_exists) << "a new file must not exist";

  // The replacement lies in the same folder as its target, so the rename stays within one file
  // system. Its 5 bytes against the earlier 260 would expose any stale tail left in the file or in
  // the buffer.
  const fs::path replacement = folder / PathFromUtf8("示例.bin.part");
  WriteThrough(replacement, OutputFile::Mode::kReplace, "short");
  ASSERT_FALSE(RenameReplacing(replacement, file)) << "the rename replaces an existing file";
  ASSERT_FALSE(ReadFileContent(file, read));
  EXPECT_EQ(read, "short") << "the buffer is resized to the smaller file";
  EXPECT_FALSE(fs::exists(replacement));

  RemoveFileQuietly(file);
  EXPECT_FALSE(fs::exists(file));
}

TEST(Platform, ReadingFailuresSayWhatAndWhere) {
  testing::TempDir dir("brastok-platform");
  std::string data;
  // Starts as true, so the check for false below passes only if the call itself writes the flag.
  bool opened = true;
  const fs::path missing = PathFromUtf8(dir / "缺失.class");
  EXPECT_EQ(ReadFileContent(missing, data, opened), std::errc::no_such_file_or_directory);
  EXPECT_FALSE(opened);
  try {
    ReadWholeFile(missing, data);
    ADD_FAILURE() << "a missing file must throw";
  } catch (const std::runtime_error& error) {
    // rfind with position 0 can match only at the start, so this tests a prefix. The text after
    // the colon is left unchecked, as the system's wording differs between platforms.
    EXPECT_EQ(std::string(error.what()).rfind("cannot open " + dir / "缺失.class" + ": ", 0), 0u)
        << error.what();
  }
  // A folder is no file: POSIX opens it and then refuses, Windows refuses to open it.
  EXPECT_TRUE(ReadFileContent(PathFromUtf8(dir.Path()), data, opened));
}

TEST(Platform, UniqueDirectoriesAreNewAndDistinct) {
  testing::TempDir dir("brastok-platform");
  const fs::path parent = PathFromUtf8(dir / "临时");
  fs::create_directories(parent);
  std::set<fs::path> made;
  // Earlier folders stay in place during the loop, so each new name has to avoid all those before
  // it.
  for (int i = 0; i < 20; ++i) {
    const fs::path folder = MakeUniqueDirectory(parent, "run-");
    EXPECT_TRUE(fs::is_directory(folder));
    EXPECT_TRUE(fs::is_empty(folder));
    EXPECT_EQ(folder.parent_path(), parent);
    EXPECT_EQ(Utf8FromPath(folder.filename()).rfind("run-", 0), 0u);
    EXPECT_TRUE(made.insert(folder).second) << "made twice: " << Utf8FromPath(folder);
  }
  // Only the last level is created: a missing parent is an error.
  EXPECT_THROW(MakeUniqueDirectory(parent / "缺失", "run-"), std::runtime_error);
}

TEST(Platform, LocalTimeAgreesWithTheClock) {
  const std::time_t now = std::time(nullptr);
  const std::tm local = LocalTime(now);
  // mktime takes a non-const pointer and normalises the fields it is given, hence the copy.
  std::tm copy = local;
  EXPECT_EQ(std::mktime(&copy), now) << "mktime is the inverse of the local time";
  // tm_year counts from 1900, so 120 means 2020; a machine whose clock is set earlier fails here.
  EXPECT_GE(local.tm_year, 120);
  EXPECT_GE(LongestFileNameLength(), 255u);
}

TEST(Platform, UtcTimeIsTheCalendarOfTheEpochSeconds) {
  const std::tm utc = UtcTime(1700000000);  // 2023-11-14 22:13:20 UTC
  // The offsets undo the tm conventions: the year is stored as 123 and November as 10, since
  // months count from 0.
  EXPECT_EQ(utc.tm_year + 1900, 2023);
  EXPECT_EQ(utc.tm_mon + 1, 11);
  EXPECT_EQ(utc.tm_mday, 14);
  EXPECT_EQ(utc.tm_hour, 22);
  EXPECT_EQ(utc.tm_min, 13);
  EXPECT_EQ(utc.tm_sec, 20);
}

TEST(Platform, EnvironmentValuesAreReadAsSetAndAbsentOnesAreNothing) {
  {
    const testing::ScopedEnvironment number("BRASTOK_TEST_VALUE", "1700000000");
    EXPECT_EQ(EnvironmentValue("BRASTOK_TEST_VALUE"), std::optional<std::string>("1700000000"));
  }
  {
    // Escaped bytes keep the value independent of the source file's encoding: two bytes for the
    // first character, three for the second.
    const testing::ScopedEnvironment text("BRASTOK_TEST_VALUE", "\xc3\xa4\xe7\xb1\xbb");  // ä类 as UTF-8
    EXPECT_EQ(EnvironmentValue("BRASTOK_TEST_VALUE"), std::optional<std::string>("\xc3\xa4\xe7\xb1\xbb"));
  }
  // Holds only if the variable was not set when the test program started.
  EXPECT_EQ(EnvironmentValue("BRASTOK_TEST_VALUE"), std::nullopt) << "put back as it was";
  EXPECT_EQ(EnvironmentValue("BRASTOK_TEST_NEVER_SET"), std::nullopt);
}

TEST(Platform, ExecutablePathNamesThisProgram) {
  const fs::path exe = ExecutablePath();
  EXPECT_TRUE(exe.is_absolute()) << Utf8FromPath(exe);
  EXPECT_TRUE(fs::is_regular_file(exe)) << Utf8FromPath(exe);
  // stem() drops the extension, so the same check fits a Windows .exe. Renaming the test program
  // means changing this name too.
  EXPECT_EQ(exe.stem(), fs::path("base_tests"));
}

}  // namespace
}  // namespace brastok

namespace brastok {
namespace {

TEST(Platform, AFolderTakesFilesWhenOneCanBeMadeThereAndNoTraceIsLeft) {
  testing::TempDir dir("brastok-platform");
  EXPECT_TRUE(CanCreateFilesIn(PathFromUtf8(dir.Path())));
  EXPECT_EQ(FileNamesInFolder(PathFromUtf8(dir.Path())), std::vector<std::string>{})
      << "the trial file is removed";
  EXPECT_FALSE(CanCreateFilesIn(PathFromUtf8(dir / "missing")));
  const std::string file = dir.WriteFile("plain.txt", "x");
  EXPECT_FALSE(CanCreateFilesIn(PathFromUtf8(file))) << "a file is no folder";
}

// The user's settings folder as each system names it.
TEST(Platform, TheUsersSettingsFolderFollowsTheSystemsRules) {
  testing::TempDir dir("brastok-platform");
  const fs::path root = PathFromUtf8(dir.Path());
#ifdef _WIN32
  {
    const testing::ScopedEnvironment appData("APPDATA", dir.Path().c_str());
    EXPECT_EQ(UserSettingsFolder(), root / L"Brastok Pas");
  }
  {
    // A relative APPDATA names no folder; the shell's answer stands instead.
    const testing::ScopedEnvironment appData("APPDATA", "relative");
    const std::optional<fs::path> folder = UserSettingsFolder();
    ASSERT_TRUE(folder.has_value());
    EXPECT_TRUE(folder->is_absolute()) << Utf8FromPath(*folder);
    EXPECT_EQ(Utf8FromPath(folder->filename()), "Brastok Pas");
  }
#else
  const testing::ScopedEnvironment home("HOME", dir.Path().c_str());
  struct Case {
    const char* why;
    std::optional<std::string> xdgConfigHome;
    fs::path expected;
  };
  const Case cases[] = {
      {"XDG_CONFIG_HOME absolute", dir / "xdg", root / "xdg" / "brastokpas"},
      {"XDG_CONFIG_HOME unset", std::nullopt, root / ".config" / "brastokpas"},
      {"XDG_CONFIG_HOME empty", std::string(), root / ".config" / "brastokpas"},
      {"XDG_CONFIG_HOME relative", std::string("xdg"), root / ".config" / "brastokpas"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    const testing::ScopedEnvironment xdg("XDG_CONFIG_HOME",
                                         c.xdgConfigHome ? c.xdgConfigHome->c_str() : nullptr);
    EXPECT_EQ(UserSettingsFolder(), std::optional<fs::path>(c.expected));
  }
  const testing::ScopedEnvironment noXdg("XDG_CONFIG_HOME", nullptr);
  const testing::ScopedEnvironment noHome("HOME", nullptr);
  EXPECT_EQ(UserSettingsFolder(), std::nullopt) << "no home, no folder";
#endif
}

TEST(Platform, TestsCanSayWhereTheSettingsFoldersAre) {
  testing::TempDir dir("brastok-platform");
  const fs::path folder = PathFromUtf8(dir.Path());
  OverrideSettingsFolders({false, folder / "user"});
  EXPECT_FALSE(IsProgramFolderWritable(folder)) << "a folder that takes files, said to be read-only";
  EXPECT_EQ(UserSettingsFolder(), std::optional<fs::path>(folder / "user"));
  OverrideSettingsFolders({});
  EXPECT_TRUE(IsProgramFolderWritable(folder));
  EXPECT_EQ(UserSettingsFolder(), SystemUserSettingsFolder());
}

}  // namespace
}  // namespace brastok
