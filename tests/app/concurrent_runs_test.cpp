// Two conversion runs on two threads at once, each with its own folders and settings file, write
// the same units and log the same lines as when each runs alone.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "app/AppTestSupport.h"
#include "app/ConversionRun.h"
#include "app/OptionTable.h"
#include "support/TempDir.h"
#include "support/UnitgenText.h"

namespace brastok::testing {
namespace {

namespace fs = std::filesystem;

class RecordingHost : public RunHost {
 public:
  explicit RecordingHost(bool merged) : options_(DefaultOptions()) { options_.MultiMode = merged; }
  void AddInfo(const std::string& line) override { log.push_back(line); }
  void Refuse(const std::string& text, RunField, const std::string&) override { log.push_back("refused: " + text); }
  ConversionOptions CurrentOptions() override { return options_; }
  void ReportError(const std::string& message) override { log.push_back("error: " + message); }

  std::vector<std::string> log;

 private:
  ConversionOptions options_;
};

// What a run leaves behind: its log and every unit it wrote, GUIDs and time masked.
struct RunResult {
  std::vector<std::string> log;
  std::map<std::string, std::vector<std::string>> units;  // by file name
  bool operator==(const RunResult& other) const { return log == other.log && units == other.units; }
};

// The compiled fixture classes as one jar, entries named by their package paths.
std::string FixtureJar() {
  const fs::path root = fs::path(BRASTOK_FIXTURES_BIN) / "classes-17";
  std::vector<ZipEntry> entries;
  for (const fs::directory_entry& entry : fs::recursive_directory_iterator(root)) {
    if (!entry.is_regular_file()) continue;
    entries.push_back(
        {fs::relative(entry.path(), root).generic_string(), ReadFileBytes(entry.path().string())});
  }
  std::sort(entries.begin(), entries.end(),
            [](const ZipEntry& a, const ZipEntry& b) { return a.name < b.name; });
  return BuildZip(entries);
}

class ConcurrentRuns : public ::testing::Test {
 protected:
  // One run of the jar with `settings` into an output folder named `name`; `name` must be new for
  // each run.
  RunResult Run(const std::string& settings, bool merged, const std::string& name) {
    const std::string out = dir_ / (name + "-out");
    fs::create_directories(out);
    RecordingHost host(merged);
    RunRequest request;
    request.inputPaths = {jar_};
    request.outputDir = out;
    request.iniFileName = settings;
    const RunOutcome outcome = RunConversion(request, host);
    EXPECT_EQ(outcome, RunOutcome::kCompleted) << name;
    RunResult result{host.log, {}};
    for (const std::string& file : FolderEntries(out))
      result.units[file] = MaskedLines(ReadFileBytes(out + "/" + file));
    return result;
  }

  TempDir dir_{"brastok-concurrent-runs"};
  const std::string jar_ = dir_.WriteFile("fixtures.jar", FixtureJar());
  const std::string settings_[2] = {
      dir_.WriteFile("first.ini",
                     "[JavaClassNameChangeList]\nJString=JTextOfFirst\n"
                     "[UsesChangeList]\njava.lang.=Androidapi.JNI.First\n"),
      dir_.WriteFile("second.ini",
                     "[JavaClassNameChangeList]\nJString=JTextOfSecond\n"
                     "[UsesChangeList]\njava.util.=Androidapi.JNI.Second\n"),
  };
};

TEST_F(ConcurrentRuns, TwoRunsAtOnceWriteWhatEachWritesAlone) {
  for (const bool merged : {false, true}) {
    SCOPED_TRACE(merged ? "merged mode" : "single mode");
    const std::string mode = merged ? "merged" : "single";
    const RunResult alone[2] = {Run(settings_[0], merged, mode + "-alone-0"),
                                Run(settings_[1], merged, mode + "-alone-1")};
    ASSERT_GT(alone[0].units.size(), merged ? 0u : 20u);
    ASSERT_FALSE(alone[0] == alone[1]) << "the two change lists must lead to different units";

    for (int round = 0; round < 3; ++round) {
      RunResult together[2];
      const std::string name = mode + "-together-" + std::to_string(round) + "-";
      std::thread other([&] { together[1] = Run(settings_[1], merged, name + "1"); });
      together[0] = Run(settings_[0], merged, name + "0");
      other.join();
      EXPECT_TRUE(together[0] == alone[0]) << "round " << round;
      EXPECT_TRUE(together[1] == alone[1]) << "round " << round;
    }
  }
}

}  // namespace
}  // namespace brastok::testing
