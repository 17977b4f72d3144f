// The run on a thread of its own, as the window drives it: reports taken while it goes, the run's
// end in one report, the options changed and the run stopped from the front's thread.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "app/AppTestSupport.h"
#include "app/BackgroundRun.h"
#include "app/OptionTable.h"
#include "support/TempDir.h"

namespace brastok::testing {
namespace {

using namespace logtext;

class BackgroundRunTest : public ::testing::Test {
 protected:
  void SetUp() override {
    fs::create_directories(out_);
    WriteFileBytes(settings_, "");
  }

  RunRequest Request(const std::string& input) const {
    RunRequest request;
    request.inputPaths = {input};
    request.outputDir = out_;
    request.iniFileName = settings_;
    return request;
  }
  std::string Jar(const std::string& name, const std::vector<ZipEntry>& entries) {
    const std::string path = (fs::path(inputs_) / name).string();
    WriteFileBytes(path, BuildZip(entries));
    return path;
  }
  std::string ManyClasses(int count) {
    std::vector<ZipEntry> entries;
    for (int i = 0; i < count; ++i) {
      const std::string name = "p/C" + std::to_string(1000 + i);
      entries.push_back({name + ".class", ClassBytes(name), kDeflated});
    }
    return Jar("many.jar", entries);
  }

  // Takes reports as a front would until the run is over: the lines of all of them, and the last.
  static BackgroundReport TakeToTheEnd(BackgroundRun& run, std::vector<std::string>& lines, int* takes = nullptr) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(2);
    for (;;) {
      BackgroundReport report = run.Take();
      if (takes != nullptr) ++*takes;
      lines.insert(lines.end(), report.lines.begin(), report.lines.end());
      if (report.finished || std::chrono::steady_clock::now() > deadline) return report;
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
  }

  TempDir root_{"brastok-background-test"};
  const std::string out_ = root_ / "out";
  const std::string inputs_ = root_ / "in";
  const std::string settings_ = root_ / "settings.ini";
};

TEST_F(BackgroundRunTest, ReportsComeInOrderAndTheEndInOneReport) {
  const std::string jar = Jar("lib.jar", {{"a/One.class", ClassBytes("a/One")}, {"b/Two.class", ClassBytes("b/Two")}});
  std::vector<ConversionOptions> saved;
  BackgroundRun run(Request(jar), DefaultOptions(), [&](const ConversionOptions& options) { saved.push_back(options); });
  std::vector<std::string> lines;
  const BackgroundReport last = TakeToTheEnd(run, lines);
  ASSERT_TRUE(last.finished);
  EXPECT_EQ(last.outcome, RunOutcome::kCompleted);
  EXPECT_EQ(lines, RunLog({Analysed("a/One.class"), Analysed("b/Two.class"), MergedSaved("Androidapi.JNI.lib.pas")}));
  EXPECT_EQ(last.done, 2u);
  EXPECT_EQ(last.total, 2u);
  ASSERT_TRUE(last.summary.has_value());
  EXPECT_EQ(last.summary->converted, 2u);
  EXPECT_EQ(last.summary->unitsWritten, 1u);
  EXPECT_FALSE(last.refusal.has_value());
  EXPECT_FALSE(last.error.has_value());
  EXPECT_EQ(saved.size(), 1u) << "the settings are saved once the paths are checked";
  // Taking again after the end gives nothing new.
  const BackgroundReport after = run.Take();
  EXPECT_TRUE(after.lines.empty());
  EXPECT_FALSE(after.finished);
}

TEST_F(BackgroundRunTest, RefusalAndErrorComeWithTheEnd) {
  {
    BackgroundRun run(Request(inputs_ + "/missing.jar"), DefaultOptions(), nullptr);
    std::vector<std::string> lines;
    const BackgroundReport last = TakeToTheEnd(run, lines);
    EXPECT_EQ(last.outcome, RunOutcome::kRefused);
    ASSERT_TRUE(last.refusal.has_value());
    EXPECT_EQ(*last.refusal, kRefuseFileName);
    EXPECT_EQ(last.refusedField, RunField::kInputFile);
    EXPECT_TRUE(lines.empty());
  }
  const std::string jar = Jar("lib.jar", {{"a/One.class", ClassBytes("a/One")}});
  BackgroundRun run(Request(jar), DefaultOptions(),
                    [](const ConversionOptions&) { throw std::runtime_error("cannot write the settings file"); });
  std::vector<std::string> lines;
  const BackgroundReport last = TakeToTheEnd(run, lines);
  EXPECT_EQ(last.outcome, RunOutcome::kFailed);
  ASSERT_TRUE(last.error.has_value());
  EXPECT_EQ(*last.error, "cannot write the settings file");
  EXPECT_FALSE(last.summary.has_value());
}

TEST_F(BackgroundRunTest, StopEndsTheRunAtItsNextClassAndSaysSo) {
  BackgroundRun run(Request(ManyClasses(2000)), DefaultOptions(), nullptr);
  std::vector<std::string> lines;
  // Stopped once the first class had its turn.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(2);
  while (run.Take().done == 0 && std::chrono::steady_clock::now() < deadline) std::this_thread::yield();
  run.Stop();
  EXPECT_TRUE(run.StopAsked());
  const BackgroundReport last = TakeToTheEnd(run, lines);
  ASSERT_TRUE(last.finished);
  EXPECT_EQ(last.outcome, RunOutcome::kInterrupted);
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ(lines.back(), kStopped);
  ASSERT_TRUE(last.summary.has_value());
  EXPECT_TRUE(last.summary->stopped);
  EXPECT_LT(last.done, 2000u);
  EXPECT_EQ(FolderEntries(out_), std::vector<std::string>{}) << "a stopped merged run writes no unit";
}

// A check box changed during the run holds from the class whose turn comes next: the first class
// was converted without the package-private method, the last one with it.
TEST_F(BackgroundRunTest, OptionsSetDuringTheRunHoldForTheLaterClasses) {
  std::vector<ZipEntry> entries;
  for (int i = 0; i < 1500; ++i) {
    ClassFileBuilder b;
    b.SetClass("p/C" + std::to_string(1000 + i), "java/lang/Object", 0x0021);
    b.AddMethod(0x0000, "m" + std::to_string(1000 + i), "()V");  // no access flag
    entries.push_back({"p/C" + std::to_string(1000 + i) + ".class", b.Build(), kDeflated});
  }
  ConversionOptions options = DefaultOptions();
  options.IsGetNoAccessForItem = false;
  BackgroundRun run(Request(Jar("many.jar", entries)), options, nullptr);
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(2);
  std::vector<std::string> lines;
  for (;;) {
    BackgroundReport report = run.Take();
    lines.insert(lines.end(), report.lines.begin(), report.lines.end());
    if (report.done > 0 || report.finished || std::chrono::steady_clock::now() > deadline) break;
    std::this_thread::yield();
  }
  options.IsGetNoAccessForItem = true;
  run.SetOptions(options);
  const BackgroundReport last = TakeToTheEnd(run, lines);
  ASSERT_EQ(last.outcome, RunOutcome::kCompleted);
  const std::string unit = ReadFileBytes(out_ + "/Androidapi.JNI.many.pas");
  EXPECT_EQ(unit.find("procedure m1000; cdecl;"), std::string::npos) << "the first class came before the change";
  EXPECT_NE(unit.find("procedure m2499; cdecl;"), std::string::npos) << "the last class came after it";
}

// The front may change the options while the run goes, and may end (destroy the run) at any moment.
TEST_F(BackgroundRunTest, OptionsChangedAndRunDroppedWhileItGoes) {
  const std::string jar = ManyClasses(600);
  for (const int takesBeforeDropping : {0, 1, 3, 20}) {
    SCOPED_TRACE(takesBeforeDropping);
    ConversionOptions options = DefaultOptions();
    BackgroundRun run(Request(jar), options, nullptr);
    for (int i = 0; i < takesBeforeDropping; ++i) {
      options.IsGetNoAccessForItem = !options.IsGetNoAccessForItem;
      run.SetOptions(options);
      run.Take();
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
  }  // each run is stopped and waited for as it goes out of scope
  EXPECT_TRUE(FolderEntries(out_).empty() || FolderEntries(out_) == std::vector<std::string>{"Androidapi.JNI.many.pas"});
}

}  // namespace
}  // namespace brastok::testing
