// Whole real jars through the command line in both modes: every class file gets its outcome line and
// none of them fails.
#include <gtest/gtest.h>
#include <zip.h>

#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "app/AppTestSupport.h"
#include "app/CliRunner.h"
#include "base/Text.h"
#include "support/DebianJars.h"
#include "support/ScopedEnvironment.h"
#include "support/TempDir.h"

namespace brastok::testing {
namespace {

using namespace logtext;

const std::string kCommonsLang3Jar = DebianJar("commons-lang3.jar");
constexpr char kCommonsLang3Package[] = "libcommons-lang3-java";

// The number of entries of the archive whose names end in ".class", ignoring case.
size_t CountClassEntries(const std::string& jar) {
  int error = 0;
  zip_t* archive = zip_open(jar.c_str(), ZIP_RDONLY, &error);
  if (archive == nullptr) return 0;
  size_t count = 0;
  const zip_int64_t entries = zip_get_num_entries(archive, 0);
  for (zip_int64_t i = 0; i < entries; ++i) {
    const std::string name = zip_get_name(archive, static_cast<zip_uint64_t>(i), 0);
    if (name.size() > 6 && SameTextAscii(name.substr(name.size() - 6), ".class")) ++count;
  }
  zip_discard(archive);
  return count;
}

bool StartsWith(const std::string& s, const std::string& prefix) {
  return s.compare(0, prefix.size(), prefix) == 0;
}

class RealJarTest : public ::testing::Test {
 protected:
  void SetUp() override {
    fs::create_directories(out_);
    fs::create_directories(tmp_);
    WriteFileBytes(settings_, "");  // every option at its default, no mapping
  }
  void TearDown() override { EXPECT_EQ(FolderEntries(tmp_), std::vector<std::string>{}); }

  // Converts the whole jar; checks the frame of the log and that no class file failed, and returns
  // the per-file lines.
  LogLines ConvertJar(const std::string& jar, bool merged, const std::vector<std::string>& options = {}) {
    std::vector<std::string> args{"--settings", settings_, "--set", merged ? "MultiMode=1" : "MultiMode=0"};
    args.insert(args.end(), options.begin(), options.end());
    args.push_back(jar);
    args.push_back(out_);
    const CliResult r = RunCli(args, tmp_, root_.Path());
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.err, "");
    LogLines lines = r.lines();
    if (lines.size() < RunStart().size() + 2) {
      ADD_FAILURE() << "log too short: " << r.out;
      return {};
    }
    EXPECT_EQ(LogLines(lines.begin(), lines.begin() + RunStart().size() + 1), RunStartThen({kConverting}));
    EXPECT_EQ(lines.back(), kFinished);
    size_t failures = 0;
    for (const std::string& line : lines) {
      if (line.find(kFileError) != std::string::npos && ++failures <= 5) ADD_FAILURE() << line;
    }
    EXPECT_EQ(failures, 0u);
    return LogLines(lines.begin() + RunStart().size() + 1, lines.end() - 1);
  }

  // A single-mode log ends with a line per loop of units that use each other and one line of advice.
  static LogLines WithoutLoopLines(LogLines lines, size_t* loops = nullptr) {
    if (loops != nullptr) *loops = 0;
    if (lines.empty() || lines.back().find("（循环单元引用）") == std::string::npos) return lines;
    lines.pop_back();
    while (!lines.empty() && lines.back().find(" 个单元相互引用：") != std::string::npos) {
      lines.pop_back();
      if (loops != nullptr) ++*loops;
    }
    return lines;
  }

  void ExpectWholeJarInSingleMode(const std::string& jar, bool hasLoops) {
    size_t loops = 0;
    const LogLines lines = WithoutLoopLines(ConvertJar(jar, false), &loops);
    EXPECT_EQ(loops > 0, hasLoops) << loops << " loops";
    ASSERT_EQ(lines.size() % 2, 0u);
    std::set<std::string> saved;
    size_t filtered = 0;
    for (size_t i = 0; i < lines.size(); i += 2) {
      ASSERT_TRUE(StartsWith(lines[i], kConvertingFile)) << lines[i];
      const std::string relative = lines[i].substr(kConvertingFile.size());
      if (StartsWith(lines[i + 1], kSaving)) {
        saved.insert(lines[i + 1].substr(kSaving.size()));
      } else {
        EXPECT_EQ(lines[i + 1], relative + kNoInterface);  // a class left out by the access filter
        ++filtered;
      }
    }
    EXPECT_EQ(lines.size() / 2, CountClassEntries(jar));
    EXPECT_GT(saved.size(), filtered);
    const std::vector<std::string> files = FolderEntries(out_);
    EXPECT_EQ(std::set<std::string>(files.begin(), files.end()), saved);
    size_t badFiles = 0;
    for (const std::string& f : files) {
      const std::string problem = UnitFileProblem(ReadFileBytes(out_ + "/" + f));
      if (!problem.empty() && ++badFiles <= 5) ADD_FAILURE() << f << ": " << problem;
    }
    EXPECT_EQ(badFiles, 0u);
  }

  // Every class declared is one of the archive's: the classes it only refers to are left to others.
  void ExpectWholeJarInMergedMode(const std::string& jar, const std::string& unitFile) {
    const LogLines lines = ConvertJar(jar, true, {"--set", "IsDeclareExternalTypes=0"});
    ASSERT_GE(lines.size(), 3u);
    const LogLines tail(lines.end() - 3, lines.end());
    EXPECT_EQ(tail, MergedSaved(unitFile));
    size_t analysed = 0;
    for (size_t i = 0; i + 3 < lines.size(); i += 2) {
      ASSERT_TRUE(StartsWith(lines[i], kAnalysing)) << lines[i];
      const std::string relative = lines[i].substr(kAnalysing.size());
      if (lines[i + 1] == relative + kAnalysed) {
        ++analysed;
      } else {
        EXPECT_EQ(lines[i + 1], relative + kNoInterface);
      }
    }
    EXPECT_EQ((lines.size() - 3) / 2, CountClassEntries(jar));
    EXPECT_GT(analysed, 0u);
    EXPECT_EQ(FolderEntries(out_), std::vector<std::string>{unitFile});
    const std::string unit = ReadFileBytes(out_ + "/" + unitFile);
    EXPECT_EQ(UnitFileProblem(unit), "");
    EXPECT_EQ(UnitLinesContaining(unit, " = interface; //").size(), analysed);
  }

  TempDir root_{"brastok-app-test"};
  const std::string out_ = root_ / "out";
  const std::string tmp_ = root_ / "tmp";
  const std::string settings_ = root_ / "empty.ini";
};

TEST_F(RealJarTest, JavaBaseConvertsInSingleModeWithoutAFailure) {
  ExpectWholeJarInSingleMode(JavaBaseJar(), true);
}

TEST_F(RealJarTest, JavaBaseConvertsInMergedModeWithoutAFailure) {
  ExpectWholeJarInMergedMode(JavaBaseJar(), "Androidapi.JNI.java.base.pas");
}

// With the classes that units only refer to declared in them, a unit per class is written for the
// same classes with the same log; a unit declares only classes that get no unit of their own (its
// own class comes last among its forward declarations). Package-private classes are left out, so
// that public ones refer to classes without a unit.
TEST_F(RealJarTest, JavaBaseInSingleModeDeclaresOnlyClassesThatGetNoUnit) {
  const std::string jar = JavaBaseJar();
  const std::vector<std::string> publicOnly = {"--set", "IsGetNoAccessForClass=0"};
  std::vector<std::string> plainOptions = publicOnly;
  plainOptions.insert(plainOptions.end(), {"--set", "IsDeclareExternalTypes=0"});
  const LogLines plain = ConvertJar(jar, false, plainOptions);
  const std::vector<std::string> units = FolderEntries(out_);
  fs::remove_all(out_);
  fs::create_directories(out_);
  std::vector<std::string> declaring = publicOnly;
  declaring.insert(declaring.end(), {"--set", "IsDeclareExternalTypes=1"});
  EXPECT_EQ(ConvertJar(jar, false, declaring), plain);
  ASSERT_EQ(FolderEntries(out_), units);

  std::vector<std::vector<std::string>> forwardLines;
  std::set<std::string> ownClasses;
  for (const std::string& unit : units) {
    forwardLines.push_back(UnitLinesContaining(ReadFileBytes(out_ + "/" + unit), " = interface; //"));
    ASSERT_FALSE(forwardLines.back().empty()) << unit;
    const std::string& own = forwardLines.back().back();
    ownClasses.insert(own.substr(own.find("//") + 2));
  }
  size_t externals = 0, withUnits = 0;
  for (const std::vector<std::string>& lines : forwardLines) {
    for (size_t i = 0; i + 1 < lines.size(); ++i) {
      ++externals;
      if (ownClasses.count(lines[i].substr(lines[i].find("//") + 2)) > 0 && ++withUnits <= 5)
        ADD_FAILURE() << "declared though it has a unit: " << lines[i];
    }
  }
  EXPECT_GT(externals, 0u) << "no unit refers to a class without a unit: the check would be void";
  EXPECT_EQ(withUnits, 0u) << "of " << externals << " external declarations";
}

TEST_F(RealJarTest, DebianLibraryJarConvertsInSingleModeWithoutAFailure) {
  ASSERT_TRUE(IsInstalledJar(kCommonsLang3Jar, kCommonsLang3Package));
  ExpectWholeJarInSingleMode(kCommonsLang3Jar, false);
}

TEST_F(RealJarTest, DebianLibraryJarConvertsInMergedModeWithoutAFailure) {
  ASSERT_TRUE(IsInstalledJar(kCommonsLang3Jar, kCommonsLang3Package));
  ExpectWholeJarInMergedMode(kCommonsLang3Jar, "Androidapi.JNI.commons_lang3.pas");
}

// With SOURCE_DATE_EPOCH set and IsStableGUIDs on, converting guava twice gives the same bytes in
// every unit, in both modes; without the option the GUIDs differ, so the comparison can tell.
TEST_F(RealJarTest, StableGuidsAndSourceDateEpochGiveTheSameUnitsTwice) {
  const std::string guavaJar = DebianJar("guava.jar");
  ASSERT_TRUE(IsInstalledJar(guavaJar, "libguava-java"));
  const ScopedEnvironment epoch("SOURCE_DATE_EPOCH", "1700000000");
  const auto convert = [&](const std::string& out, bool merged, bool stable) {
    fs::create_directories(out);
    const CliResult r = RunCli({"--quiet", "--settings", settings_, "--set", merged ? "MultiMode=1" : "MultiMode=0",
                                "--set", stable ? "IsStableGUIDs=1" : "IsStableGUIDs=0", guavaJar, out},
                               tmp_, root_.Path());
    EXPECT_EQ(r.status, 0) << r.err;
  };
  for (const bool merged : {true, false}) {
    SCOPED_TRACE(merged ? "merged" : "single");
    const std::string mode = merged ? "merged" : "single";
    const std::string first = out_ + "/" + mode + "-1", second = out_ + "/" + mode + "-2";
    const std::string random = out_ + "/" + mode + "-random";
    convert(first, merged, true);
    convert(second, merged, true);
    convert(random, merged, false);
    const std::vector<std::string> units = FolderEntries(first);
    ASSERT_EQ(units.size(), merged ? 1u : FolderEntries(second).size());
    ASSERT_EQ(FolderEntries(second), units);
    size_t differing = 0;
    for (const std::string& unit : units) {
      const std::string bytes = ReadFileBytes(first + "/" + unit);
      ASSERT_NE(bytes.find("['{"), std::string::npos) << unit;
      EXPECT_EQ(ReadFileBytes(second + "/" + unit), bytes) << unit;
      if (ReadFileBytes(random + "/" + unit) != bytes) ++differing;
    }
    EXPECT_EQ(differing, units.size()) << "random GUIDs make every unit differ";
  }
}

}  // namespace
}  // namespace brastok::testing
