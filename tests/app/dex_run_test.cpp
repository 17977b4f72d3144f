// DEX files through the command line: the units made from a DEX file are those made from the class
// files it was made from, in both modes and with every option; damaged DEX files are error lines.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "app/AppTestSupport.h"
#include "app/CliRunner.h"
#include "support/UnitgenText.h"

namespace brastok::testing {
namespace {

using namespace logtext;

struct RunResult {
  int status = -1;
  LogLines log;
  std::map<std::string, std::vector<std::string>> units;  // file name -> masked lines
};

uint32_t ReadU4(const std::string& bytes, size_t offset) {
  uint32_t value;
  std::memcpy(&value, &bytes[offset], 4);
  return value;
}

// Removes every "<prefix>!" from the line: how a DEX file names its classes in the log.
std::string WithoutPrefix(std::string line, const std::string& prefix) {
  const std::string mark = prefix + "!";
  for (size_t at = line.find(mark); at != std::string::npos; at = line.find(mark, at))
    line.erase(at, mark.size());
  return line;
}

// A uses clause lists the units in the order its members first name them, so which comes last (and
// ends in ";" rather than ", ") follows the order of the members: the mark is taken off for comparing.
void WithoutListEnd(std::string& line) {
  const bool isListEntry = line.size() > 4 && line.compare(0, 2, "  ") == 0 && line[2] != ' ';
  if (isListEntry && line.compare(line.size() - 2, 2, ", ") == 0) line.resize(line.size() - 2);
  if (isListEntry && line.back() == ';') line.pop_back();
}

class DexRunTest : public ::testing::Test, protected CliTestFolders {
 protected:
  void SetUp() override {
    for (const std::string& dir : {tmp_, capture_, inputs_}) fs::create_directories(dir);
  }
  // A run writes nothing into the system's temporary folder.
  void TearDown() override { EXPECT_EQ(FolderEntries(tmp_), std::vector<std::string>{}); }

  RunResult Convert(const std::vector<std::string>& inputs, bool merged,
                    const std::vector<std::string>& options = {}) {
    const std::string out = root_ / ("out" + std::to_string(runs_++));
    fs::create_directories(out);
    std::vector<std::string> args{"--settings", settings_, "--set", merged ? "MultiMode=1" : "MultiMode=0"};
    // The merged unit takes one name whichever input it came from; units of one class are named
    // after their classes anyway.
    if (merged) args.insert(args.end(), {"--unit", "Androidapi.JNI.Same"});
    args.insert(args.end(), options.begin(), options.end());
    args.insert(args.end(), inputs.begin(), inputs.end());
    args.push_back(out);
    const CliResult r = RunCli(args, tmp_, capture_);
    RunResult result{r.status, r.lines(), {}};
    EXPECT_EQ(r.err, "");
    for (const auto& entry : fs::directory_iterator(out))
      result.units[entry.path().filename().string()] = MaskedLines(ReadFileBytes(entry.path().string()));
    return result;
  }

  // Converts `dex` and `classes` alike and expects the same log (the DEX file's name taken out) and
  // the same units: line for line, or, with `anyMemberOrder`, the same lines in any order.
  void ExpectSameUnits(const std::string& dex, const std::string& classes, bool merged,
                       const std::vector<std::string>& options, bool anyMemberOrder,
                       const std::vector<std::string>& dexNames) {
    SCOPED_TRACE(dex + (merged ? " merged" : " single"));
    const RunResult fromDex = Convert({dex}, merged, options);
    const RunResult fromClasses = Convert({classes}, merged, options);
    EXPECT_EQ(fromDex.status, 0);
    EXPECT_EQ(fromClasses.status, 0);
    LogLines log = fromDex.log;
    for (std::string& line : log) {
      for (const std::string& name : dexNames) line = WithoutPrefix(line, name);
    }
    EXPECT_EQ(log, fromClasses.log);
    ASSERT_FALSE(fromClasses.units.empty());
    ASSERT_EQ(fromDex.units.size(), fromClasses.units.size());
    for (const auto& [name, lines] : fromClasses.units) {
      SCOPED_TRACE(name);
      const auto found = fromDex.units.find(name);
      ASSERT_NE(found, fromDex.units.end());
      std::vector<std::string> expected = lines, got = found->second;
      if (anyMemberOrder) {
        for (auto* unit : {&expected, &got}) {
          std::for_each(unit->begin(), unit->end(), WithoutListEnd);
          std::sort(unit->begin(), unit->end());
        }
      }
      EXPECT_EQ(got, expected) << LineDiff(expected, got);
    }
  }

  int runs_ = 0;
};

// The options flipped from their defaults, so that every part of the writer reads the model.
const std::vector<std::string> kOtherOptions{
    "--set", "IsGetNoAccessForClass=0",  "--set", "IsGetNoAccess=1",
    "--set", "IsAutoDefineANDROID=1",    "--set", "IsJavaInstanceJI=1",
    "--set", "IsAutoAddRegisterTypes=0", "--set", "IsAutoAddTypeSignatures=1",
    "--set", "IsUsesSuperClass=0",       "--set", "IsDeclareExternalTypes=1"};

// Against the same class files with their members in the DEX file's order, the units are the same
// line for line: with parameter names from local-variable tables (classes-17) or from MethodParameters
// (classes-17-params), without any (nodebug), and in every DEX version.
TEST_F(DexRunTest, UnitsEqualThoseOfTheSameClassFilesLineForLine) {
  for (const char* name :
       {"classes-17", "classes-17-nodebug", "classes-17-params", "classes-11", "classes-8", "androidlib"}) {
    for (const bool merged : {true, false}) {
      for (const auto* options : {&kOtherOptions, static_cast<const std::vector<std::string>*>(nullptr)}) {
        ExpectSameUnits(DexFixture(name), DexOrderJar(name), merged,
                        options ? *options : std::vector<std::string>{}, false, {std::string(name) + ".dex"});
      }
    }
  }
}

// Real libraries as they come, and the sample app: the same lines as from their jars, members in any
// order within a class.
TEST_F(DexRunTest, RealLibrariesGiveTheLinesOfTheirJars) {
  for (const bool merged : {true, false}) {
    ExpectSameUnits(DexFixture("guava"), "/usr/share/java/guava.jar", merged, {}, true, {"guava.dex"});
    ExpectSameUnits(DexFixture("commons-lang3"), "/usr/share/java/commons-lang3.jar", merged, {}, true,
                    {"commons-lang3.dex"});
    ExpectSameUnits(std::string(BRASTOK_SAMPLES_DIR) + "/shapes.apk",
                    std::string(BRASTOK_SAMPLES_DIR) + "/shapes.jar", merged, {}, true,
                    {"shapes.apk!classes.dex"});
  }
}

// java.util of java.base, from an Android package of three DEX files: the classes of all three come
// in the order of their class files, as in the jar, and every unit is the same line for line.
TEST_F(DexRunTest, ClassesOfSeveralDexFilesComeInTheOrderOfTheirClassFiles) {
  const std::vector<std::string> javaUtil{"--classes", "java.util.**"};
  const std::vector<std::string> names{"java.base.apk!classes.dex", "java.base.apk!classes2.dex",
                                       "java.base.apk!classes3.dex"};
  for (const bool merged : {true, false})
    ExpectSameUnits(JavaBaseApk(), DexOrderJar("java.base"), merged, javaUtil, false, names);
}

TEST_F(DexRunTest, DamagedDexFilesAreOneErrorLineEachAndTheRunGoesOn) {
  const std::string whole = ReadFileBytes(DexFixture("androidlib"));
  const std::string cut = inputs_ + "/cut.dex";
  WriteFileBytes(cut, whole.substr(0, whole.size() / 2));
  const std::string noTables = inputs_ + "/tables.dex";
  std::string bytes = whole;
  const uint32_t pastTheEnd = static_cast<uint32_t>(whole.size());
  std::memcpy(&bytes[60], &pastTheEnd, 4);  // the string ids' offset
  WriteFileBytes(noTables, bytes);
  const std::string apk = inputs_ + "/app.apk";
  WriteZip(apk, {{"classes.dex", whole.substr(0, 100)}, {"classes2.dex", whole}});
  // A class whose data claims far more members than the file holds: that class alone fails.
  const std::string classData = inputs_ + "/classdata.dex";
  bytes = ReadFileBytes(DexFixture("classes-17"));
  size_t classDef = ReadU4(bytes, 100);
  while (ReadU4(bytes, classDef + 24) == 0) classDef += 32;
  bytes.replace(ReadU4(bytes, classDef + 24), 4, "\xFF\xFF\xFF\x7F");
  WriteFileBytes(classData, bytes);

  for (const bool merged : {true, false}) {
    SCOPED_TRACE(merged ? "merged" : "single");
    const RunResult r = Convert({cut, noTables, apk, classData, DexFixture("androidlib")}, merged);
    EXPECT_EQ(r.status, 0);
    ASSERT_GE(r.log.size(), 9u);
    EXPECT_EQ(LogLines(r.log.begin(), r.log.begin() + 8),
              RunStartThen({kConverting,
                            "cut.dex" + kFileError + "damaged dex file: truncated: the header gives " +
                                std::to_string(whole.size()) + " bytes, the file has " +
                                std::to_string(whole.size() / 2),
                            "tables.dex" + kFileError + "damaged dex file: string ids at offset " +
                                std::to_string(whole.size()) + " needs " +
                                std::to_string(4 * static_cast<size_t>(ReadU4(whole, 56))) + " bytes, 0 left",
                            "app.apk!classes.dex" + kFileError +
                                "damaged dex file: the header needs 112 bytes, the file has 100"}));
    EXPECT_EQ(r.log.back(), kFinished);
    // Every other class converts: those of the good copies, from the package and as a file of its
    // own, and those of classdata.dex but one.
    LogLines classErrors;
    for (size_t i = RunStart().size() + 4; i < r.log.size(); ++i) {  // after the three DEX files' lines
      if (r.log[i].find(kFileError) != std::string::npos) classErrors.push_back(r.log[i]);
    }
    ASSERT_EQ(classErrors.size(), 1u);
    EXPECT_EQ(classErrors[0].rfind("classdata.dex!", 0), 0u) << classErrors[0];
    EXPECT_NE(classErrors[0].find(kFileError + "damaged dex file: the class data at offset "),
              std::string::npos)
        << classErrors[0];
    EXPECT_FALSE(r.units.empty());
  }
}

}  // namespace
}  // namespace brastok::testing
