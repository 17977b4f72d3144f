// Conversions on two threads at once give the same units as on one thread: nothing of one
// conversion (its options, its settings file's change lists, the names it works out) reaches the
// other. Each thread reads its own settings file with its own class-name change list, so a list
// shared between threads would show up as the other thread's names in a unit; the thread-sanitized
// build also reports any shared write directly.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "support/TestClass.h"
#include "support/Fixtures.h"
#include "support/TempDir.h"
#include "support/UnitgenText.h"

namespace brastok::testing {
namespace {

namespace fs = std::filesystem;

using Units = std::vector<std::vector<std::string>>;  // the masked lines of each unit written

const std::string kFixtureSet = std::string(BRASTOK_FIXTURES_BIN) + "/classes-17";

// Every compiled fixture class, in a fixed order.
std::vector<std::string> FixtureClassFiles() {
  std::vector<std::string> files;
  for (const fs::directory_entry& entry : fs::recursive_directory_iterator(kFixtureSet)) {
    if (entry.is_regular_file() && entry.path().extension() == ".class")
      files.push_back(entry.path().string());
  }
  std::sort(files.begin(), files.end());
  return files;
}

ConversionOptions Options(bool merged) {
  ConversionOptions options;
  options.MultiMode = merged;
  options.IsUsesSuperClass = true;
  options.RenameDuplicateClassNameTo_NNN = true;
  options.IsAutoAddTypeSignatures = true;
  return options;
}

// Converts every file as a run would: a unit per class, or one merged unit.
Units ConvertAll(const std::vector<std::string>& files, const std::string& settings, bool merged) {
  std::vector<std::unique_ptr<TestClass>> converters;
  TestClassList mergedList;
  Units units;
  for (const std::string& file : files) {
    converters.push_back(std::make_unique<TestClass>());
    TestClass& converter = *converters.back();
    converter.settingsFile = settings;
    converter.options = Options(merged);
    const std::string text = converter.Convert(file, kFixtureSet);
    if (merged) {
      if (converter.KeptForMergedUnit()) mergedList.push_back(&converter);
    } else if (!text.empty()) {
      units.push_back(MaskedLines(text));
    }
  }
  if (merged) {
    std::string jarName = "fixtures.jar";
    units.push_back(MaskedLines(MergedUnitOfArchive(mergedList, jarName)));
  }
  return units;
}

TEST(ConcurrentConversion, TwoThreadsWithTheirOwnChangeListsGiveTheUnitsOfOneThread) {
  const std::vector<std::string> files = FixtureClassFiles();
  ASSERT_GT(files.size(), 20u);
  TempDir dir("brastok-concurrent");
  const std::string settings[2] = {
      dir.WriteFile("first.ini",
                    "[JavaClassNameChangeList]\nJString=JTextOfFirst\nJObject=JObjectOfFirst\n"
                    "[UsesChangeList]\njava.lang.=Androidapi.JNI.First\n"),
      dir.WriteFile("second.ini",
                    "[JavaClassNameChangeList]\nJString=JTextOfSecond\nJList=JListOfSecond\n"
                    "[UsesChangeList]\njava.util.=Androidapi.JNI.Second\n"),
  };
  constexpr int kRounds = 12;

  for (const bool merged : {false, true}) {
    SCOPED_TRACE(merged ? "merged mode" : "single mode");
    // One thread first: what each settings file gives on its own.
    const Units expected[2] = {ConvertAll(files, settings[0], merged),
                               ConvertAll(files, settings[1], merged)};
    ASSERT_FALSE(expected[0].empty());
    ASSERT_NE(expected[0], expected[1]) << "the two change lists must lead to different units";

    int mismatches[2] = {0, 0};
    auto work = [&](int which) {
      for (int round = 0; round < kRounds; ++round) {
        if (ConvertAll(files, settings[which], merged) != expected[which]) ++mismatches[which];
      }
    };
    std::thread other(work, 1);
    work(0);
    other.join();
    EXPECT_EQ(mismatches[0], 0) << "rounds of " << kRounds << " that differ from the one-thread units";
    EXPECT_EQ(mismatches[1], 0) << "rounds of " << kRounds << " that differ from the one-thread units";
  }
}

}  // namespace
}  // namespace brastok::testing
