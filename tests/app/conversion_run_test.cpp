// The conversion run driven directly through a scripted RunHost: refusals, settings saving, errors
// that end the run, re-entry, runs side by side, and what the host may change mid-run.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "app/AppTestSupport.h"
#include "app/ArchiveType.h"
#include "app/ConversionRun.h"
#include "app/FileSystem.h"
#include "app/OptionTable.h"
#include "support/ScopedEnvironment.h"
#include "support/TempDir.h"

namespace brastok::testing {
namespace {

using namespace logtext;

// Records every call in order as text, and lets a test act inside AddInfo and ProcessEvents.
class ScriptedHost : public RunHost {
 public:
  void AddInfo(const std::string& line) override {
    log.push_back(line);
    calls.push_back("info " + line);
    if (onAddInfo) onAddInfo(line);
  }
  void Refuse(const std::string& text, RunField field, const std::string& subject) override {
    const char* at = field == RunField::kInputFile   ? " @input"
                     : field == RunField::kOutputDir ? " @output"
                                                     : " @known";
    calls.push_back("refuse " + text + at + (subject.empty() ? "" : " | " + subject));
  }
  void ProcessEvents() override {
    if (onProcessEvents) onProcessEvents();
  }
  void SaveSettings() override {
    calls.push_back("save");
    if (saveError) throw std::runtime_error("settings file is read-only");
  }
  ConversionOptions CurrentOptions() override { return options; }
  void ReportError(const std::string& message) override { calls.push_back("error " + message); }
  bool StopRequested() const override {
    ++stopQuestions;
    return stop;
  }
  void ReportUnmatchedClassPattern(const std::string& pattern) override {
    calls.push_back("unmatched " + pattern);
  }

  ConversionOptions options = DefaultOptions();  // the window's first start
  std::atomic<bool> stop{false};
  mutable std::atomic<size_t> stopQuestions{0};
  bool saveError = false;
  // Both hooks are optional: an empty one is skipped. They run inside the run's own call to the
  // host, so whatever they do happens in the middle of the conversion.
  std::function<void(const std::string&)> onAddInfo;
  std::function<void()> onProcessEvents;
  std::vector<std::string> log;
  std::vector<std::string> calls;
};

// Fixture with a folder tree of its own for each test: inputs go to "in", units to "out", and the
// settings path lies beside them. GoogleTest builds a new object for every test, so files, host
// and options of one test cannot reach another; cases looped over inside one test do share them
// and have to reset what they use.
class ConversionRunTest : public ::testing::Test {
 protected:
  void SetUp() override { fs::create_directories(out_); }

  // Fills in the paths and leaves the other fields (unit name, class patterns, byte limit) at
  // their defaults; tests that need those set them on the returned object. The settings path is
  // passed even though the file does not exist unless a test writes it.
  RunRequest Request(const std::vector<std::string>& inputs, const std::string& output) const {
    RunRequest request;
    request.inputPaths = inputs;
    request.outputDir = output;
    request.iniFileName = settings_;
    return request;
  }
  RunRequest Request(const std::string& input) const { return Request({input}, out_); }
  RunOutcome Run(const std::string& input) { return RunConversion(Request(input), host_); }

  // Writes the bytes under "in" and returns the full path for a request. A name used twice in one
  // test replaces the earlier file.
  std::string Input(const std::string& name, const std::string& bytes) {
    const std::string path = (fs::path(inputs_) / name).string();
    WriteFileBytes(path, bytes);
    return path;
  }
  // The archive's name matters to the caller: a merged run derives its unit's name from it, so
  // "lib.jar" ends up as Androidapi.JNI.lib.pas.
  std::string Jar(const std::string& name, const std::vector<ZipEntry>& entries) {
    return Input(name, BuildZip(entries));
  }
  std::string Unit(const std::string& fileName) const { return ReadFileBytes(out_ + "/" + fileName); }
  // The output folder, empty, for the next case.
  void EmptyOutput() const {
    fs::remove_all(out_);
    fs::create_directories(out_);
  }

  // Has to stay the first data member. Members are initialised in the order of declaration, and
  // the three paths below are built from root_.
  TempDir root_{"brastok-app-test"};
  const std::string out_ = root_ / "out";
  const std::string inputs_ = root_ / "in";
  const std::string settings_ = root_ / "settings.ini";
  // Shared by all runs of one test, so a test that runs twice with it clears log in between. Tests
  // that loop over cases mostly build a local host instead, which starts each case with empty
  // lists and default options.
  ScriptedHost host_;

  // A run reads its inputs into memory: it writes nothing but its units, so the test's folder
  // holds its inputs and the output folder, and nothing else.
  void ExpectNothingBesideInputsAndOutput() const {
    // An exact comparison, so a stray file and a missing folder both fail it. SetUp makes "out"
    // but "in" appears with the first input written, so a test must have written one before it
    // calls this.
    EXPECT_EQ(FolderEntries(root_.Path()), (std::vector<std::string>{"in", "out"}));
  }
};

// Three classes in three packages, listed in name order. Each carries its own marker text, which
// the generated unit repeats, so a test can tell from a merged unit whether every class got in.
std::vector<ZipEntry> ThreeClasses() {
  return {{"a/One.class", ClassBytes("a/One", "oneMarker")},
          {"b/Two.class", ClassBytes("b/Two", "twoMarker")},
          {"c/Three.class", ClassBytes("c/Three", "threeMarker")}};
}

// Compares the complete call list of each case, which proves the order and also the absence of any
// info line. The order the cases pin down is: input path present, output folder present, settings
// saved, archive format recognised. A fault found at one step keeps the later ones from running.
TEST_F(ConversionRunTest, RefusalsComeBeforeAnythingIsLoggedAndOnlyTheFormatRefusalFollowsASave) {
  const std::string zip = Jar("good.jar", ThreeClasses());
  // Longer than 16 bytes on purpose. A shorter file cannot have its kind determined and ends the
  // run as failed with an error, whereas this one is read, recognised as no archive and refused.
  // The .jar extension does not help it.
  const std::string text = Input("text.jar", "This is not an archive of any kind at all.");
  const std::string missing = root_ / "missing";
  struct Case {
    const char* why;
    std::string input;
    std::string output;
    std::vector<std::string> calls;
  };
  // A subject is expected where a path is left after trimming: "   " is refused without one, while
  // a missing path is named. The last case shows that both paths are trimmed before use, since an
  // untrimmed output path would have been refused before the save.
  const Case cases[] = {
      {"blank input", "   ", out_, {"refuse " + kRefuseFileName + " @input"}},
      {"a folder that does not exist as input",
       missing + "/",
       out_,
       {"refuse " + kRefuseFileName + " @input | 输入：" + missing + "/"}},
      {"missing input and output: the input comes first",
       missing,
       missing,
       {"refuse " + kRefuseFileName + " @input | 输入：" + missing}},
      {"missing output", zip, missing, {"refuse " + kRefuseOutputDir + " @output | 输出路径：" + missing}},
      {"file as output", zip, text, {"refuse " + kRefuseOutputDir + " @output | 输出路径：" + text}},
      {"blank output", zip, " ", {"refuse " + kRefuseOutputDir + " @output"}},
      {"not a zip: refused after the settings were saved",
       text,
       out_,
       {"save", "refuse " + kRefuseFormat + " @input | 输入：" + text}},
      {"not a zip, paths with blanks around: the line names the trimmed path",
       " \t" + text + " ",
       " " + out_ + "\t",
       {"save", "refuse " + kRefuseFormat + " @input | 输入：" + text}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    ScriptedHost host;
    EXPECT_EQ(RunConversion(Request({c.input}, c.output), host), RunOutcome::kRefused);
    EXPECT_EQ(host.calls, c.calls);
    ExpectNothingBesideInputsAndOutput();
    // A refused run must not create the folder it complained about, neither as input nor as
    // output.
    EXPECT_FALSE(fs::exists(missing));
  }
}

TEST_F(ConversionRunTest, KnownSourceThatGivesNothingIsRefusedAfterThePathChecksAndBeforeTheSave) {
  const std::string zip = Jar("good.jar", ThreeClasses());
  const std::string missing = root_ / "missing";
  const std::string noDeclarations =
      Input("units/Androidapi.JNI.Empty.pas", "unit Androidapi.JNI.Empty;\nend.\n");
  const std::string units = root_ / "in/units";
  struct Case {
    const char* why;
    std::string input;
    std::string output;
    std::vector<std::string> known;
    std::string rtl;
    Language language;
    std::vector<std::string> calls;
  };
  const Case cases[] = {
      {"a further source that does not exist",
       zip,
       out_,
       {zip + "-units", units},
       "",
       Language::kChinese,
       {"refuse 已知单元的路径不存在！ @known | 已知单元：" + zip + "-units"}},
      {"an RTL folder without declarations, in English",
       zip,
       out_,
       {},
       units,
       Language::kEnglish,
       {"refuse The path of known units declares no Java class! @known | RTL: " + units}},
      {"a missing input comes first",
       missing,
       out_,
       {missing},
       "",
       Language::kChinese,
       {"refuse " + kRefuseFileName + " @input | 输入：" + missing}},
      {"a missing output folder comes first",
       zip,
       missing,
       {missing},
       "",
       Language::kChinese,
       {"refuse " + kRefuseOutputDir + " @output | 输出路径：" + missing}},
  };
  ASSERT_TRUE(fs::is_regular_file(noDeclarations));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    ScriptedHost host;
    RunRequest request = Request({c.input}, c.output);
    request.knownPaths = c.known;
    request.rtlPath = c.rtl;
    request.language = c.language;
    EXPECT_EQ(RunConversion(request, host), RunOutcome::kRefused);
    EXPECT_EQ(host.calls, c.calls) << "refused before the settings are saved and anything is logged";
    EXPECT_EQ(FolderEntries(out_), std::vector<std::string>{});
  }
}

// Runs the same checks with several inputs. Existence is tested for the whole list before the
// output folder is looked at, and the format comes last, after the save. So {zip, missing} with a
// missing output reports the input, and a good first archive does not let the run start before the
// later ones are checked.
TEST_F(ConversionRunTest, EveryInputIsCheckedAsTheOnlyOneIsAndBeforeAnythingIsLogged) {
  const std::string zip = Jar("good.jar", ThreeClasses());
  const std::string loose = Input("Loose.class", ClassBytes("x/Loose"));
  const std::string text = Input("text.jar", "This is not an archive of any kind at all.");
  const std::string missing = root_ / "missing";
  const std::string refuseInput = "refuse " + kRefuseFileName + " @input";
  struct Case {
    const char* why;
    std::vector<std::string> inputs;
    std::string output;
    std::vector<std::string> calls;
  };
  const Case cases[] = {
      {"no input at all", {}, out_, {refuseInput}},
      {"a later input missing: the line names it", {zip, loose, missing}, out_, {refuseInput + " | 输入：" + missing}},
      {"a later input blank", {zip, " "}, out_, {refuseInput}},
      {"a later input missing comes before a missing output",
       {zip, missing},
       missing,
       {refuseInput + " | 输入：" + missing}},
      {"missing output once the inputs exist",
       {zip, loose},
       missing,
       {"refuse " + kRefuseOutputDir + " @output | 输出路径：" + missing}},
      {"a later archive that is no zip: refused after the settings were saved, the line names it",
       {zip, loose, text},
       out_,
       {"save", "refuse " + kRefuseFormat + " @input | 输入：" + text}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    ScriptedHost host;
    EXPECT_EQ(RunConversion(Request(c.inputs, c.output), host), RunOutcome::kRefused);
    EXPECT_EQ(host.calls, c.calls);
    ExpectNothingBesideInputsAndOutput();
    // The good inputs ahead of the faulty one must not have been converted: no unit may exist
    // after a refusal.
    EXPECT_EQ(FolderEntries(out_), std::vector<std::string>{});
  }
}

// The command line checks these before it starts a run; a run given them anyway does nothing.
TEST_F(ConversionRunTest, UnitNameOrClassPatternThatIsNoneEndsTheRunBeforeAnythingElse) {
  const std::string zip = Jar("good.jar", ThreeClasses());
  struct Case {
    const char* why;
    std::string unitName;
    std::vector<std::string> patterns;
    std::string error;
  };
  const Case cases[] = {
      {"unit name with a reserved word", "begin.MyLib", {}, "error not a valid unit name: 'begin.MyLib'"},
      {"unit name with a blank", "My Lib", {}, "error not a valid unit name: 'My Lib'"},
      {"class pattern with slashes",
       "",
       {"a.*", "a/One"},
       "error class pattern 'a/One' holds a path separator; the parts of a Java name are separated by '.'"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    ScriptedHost host;
    // The input is missing too: the request's own faults come first.
    RunRequest request = Request({zip, root_ / "missing.jar"}, out_);
    request.unitName = c.unitName;
    request.classPatterns = c.patterns;
    // The outcome is kFailed with an error, not kRefused, and the list holds that one call alone:
    // the settings are not saved and no path is checked. In the pattern case "a.*" passes and the
    // message names "a/One", the entry at fault.
    EXPECT_EQ(RunConversion(request, host), RunOutcome::kFailed);
    EXPECT_EQ(host.calls, std::vector<std::string>{c.error});
    ExpectNothingBesideInputsAndOutput();
  }
}

TEST_F(ConversionRunTest, PatternsThatMatchNothingReachTheHostBeforeTheFirstClassFile) {
  RunRequest request = Request(Jar("lib.jar", ThreeClasses()));
  request.classPatterns = {"z.*", "b.Two", "a.**", "z.*", "c.Three$Inner"};
  EXPECT_EQ(RunConversion(request, host_), RunOutcome::kCompleted);
  EXPECT_EQ(
      host_.calls,
      (std::vector<std::string>{
          "save", "info ", "info " + kShippedRtl, "info " + kShippedRtlRepeats, "info " + kLoading,
          "unmatched z.*", "unmatched c.Three$Inner", "info " + kConverting,
          "info " + kAnalysing + "a/One.class", "info a/One.class" + kAnalysed,
          "info " + kAnalysing + "b/Two.class", "info b/Two.class" + kAnalysed, "info " + kConvertingFile,
          "info " + kSavingMerged, "info " + kSaving + "Androidapi.JNI.lib.pas", "info " + kFinished}));
}

// Covers the errors that arise between the save and the first info line. The short file begins
// with a zip's mark and still fails, because the kind is decided from 16 bytes and the file has 4.
TEST_F(ConversionRunTest, ErrorBeforeLoadingEndsTheRunWithNothingLogged) {
  struct Case {
    const char* why;
    bool saveError;
    std::string input;
    std::vector<std::string> callsBeforeError;
  };
  const Case cases[] = {
      {"settings cannot be saved", true, Jar("good.jar", ThreeClasses()), {"save"}},
      {"input shorter than 16 bytes", false, Input("short.jar", "PK\x03\x04"), {"save"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    ScriptedHost host;
    host.saveError = c.saveError;
    EXPECT_EQ(RunConversion(Request(c.input), host), RunOutcome::kFailed);
    EXPECT_EQ(host.log, std::vector<std::string>{});
    // Stops the test here on a mismatch, because the next lines take the last element and a range
    // that ends before it.
    ASSERT_EQ(host.calls.size(), c.callsBeforeError.size() + 1);
    EXPECT_EQ(std::vector<std::string>(host.calls.begin(), host.calls.end() - 1), c.callsBeforeError);
    // rfind with position 0 can match only at the very start, so this is a test for the prefix.
    // Apart from the failed save, whose text comes from this host, the message's wording is left
    // open.
    EXPECT_EQ(host.calls.back().rfind("error ", 0), 0u) << host.calls.back();
    if (c.saveError) {
      EXPECT_EQ(host.calls.back(), "error settings file is read-only");
    }
    ExpectNothingBesideInputsAndOutput();
    EXPECT_EQ(FolderEntries(out_), std::vector<std::string>{});
  }
  // A failed run does not keep later runs out.
  EXPECT_EQ(Run(Jar("good.jar", ThreeClasses())), RunOutcome::kCompleted);
}

TEST_F(ConversionRunTest, RunStartedDuringARunOfTheSameInstallationLeavesTheFirstAlone) {
  // Two windows of one installation, or a window and the command line: the same settings file and
  // the same output folder. A run started while another one logs (as a host that lets events run
  // could do) converts its own input, and the first goes on as if nothing had happened: runs share
  // no working folder that one could empty under the other. Refusing such a run is the owner's
  // business (the window does).
  const std::string other = Jar("other.jar", {{"x/Other.class", ClassBytes("x/Other", "otherMarker")},
                                              {"x/More.class", ClassBytes("x/More", "moreMarker")}});
  // A host of its own keeps the inner run's lines apart from the outer one's. It has no hook, so
  // the nesting stops at one level.
  ScriptedHost nestedHost;
  std::vector<RunOutcome> nestedOutcomes;
  // Starts the inner run from within the outer run's AddInfo call, after a/One was handled and
  // before b/Two is. Outcomes are collected in a list so that the later comparison also proves the
  // line came exactly once.
  host_.onAddInfo = [&](const std::string& line) {
    if (line == kAnalysing + "b/Two.class") nestedOutcomes.push_back(RunConversion(Request(other), nestedHost));
  };

  EXPECT_EQ(Run(Jar("lib.jar", ThreeClasses())), RunOutcome::kCompleted);
  EXPECT_EQ(host_.log, RunLog({Analysed("a/One.class"), Analysed("b/Two.class"), Analysed("c/Three.class"),
                               MergedSaved("Androidapi.JNI.lib.pas")}));
  EXPECT_EQ(nestedOutcomes, std::vector<RunOutcome>{RunOutcome::kCompleted});
  // More is expected before Other although the archive lists them the other way round: class files
  // are taken in the order of their names.
  EXPECT_EQ(nestedHost.log,
            RunLog({Analysed("x/More.class"), Analysed("x/Other.class"), MergedSaved("Androidapi.JNI.other.pas")}));
  EXPECT_EQ(FolderEntries(out_), (std::vector<std::string>{"Androidapi.JNI.lib.pas", "Androidapi.JNI.other.pas"}));
  const std::string merged = Unit("Androidapi.JNI.lib.pas");
  for (const char* marker : {"oneMarker", "twoMarker", "threeMarker"}) {
    EXPECT_NE(merged.find(marker), std::string::npos) << marker;
  }
  const std::string nested = Unit("Androidapi.JNI.other.pas");
  for (const char* marker : {"otherMarker", "moreMarker"}) {
    EXPECT_NE(nested.find(marker), std::string::npos) << marker;
  }
  ExpectNothingBesideInputsAndOutput();
}

TEST_F(ConversionRunTest, FailedRunLeavesNothingBehindAndTheNextRunConvertsOnlyItsOwnInput) {
  // The second entry cannot be read: the run ends with the first one read already.
  const std::string aborting = Jar(
      "abort.jar", {{"a/Left.class", ClassBytes("a/Left")}, {"b/Bad.class", ClassBytes("b/Bad"), kBzip2}});
  EXPECT_EQ(Run(aborting), RunOutcome::kFailed);
  EXPECT_EQ(host_.log, RunStart());
  ExpectNothingBesideInputsAndOutput();

  host_.log.clear();
  EXPECT_EQ(Run(Input("Fresh.class", ClassBytes("n/Fresh"))), RunOutcome::kCompleted);
  EXPECT_EQ(host_.log, RunLog({Saved("Fresh.class", "Androidapi.JNI.n.Fresh")}));
  EXPECT_EQ(FolderEntries(out_), std::vector<std::string>{"Androidapi.JNI.n.Fresh.pas"});
}

TEST_F(ConversionRunTest, RunWritesNothingButItsUnitsNotEvenInTheSystemsTemporaryFolder) {
  const std::string tmp = root_ / "tmp";
  fs::create_directories(tmp);
  // Where the system's temporary folder is, on each system.
  const ScopedEnvironment tmpDir("TMPDIR", tmp.c_str()), tmpWindows("TMP", tmp.c_str()), tempWindows("TEMP", tmp.c_str());
  std::vector<std::string> seenDuringTheRun;
  // Looks at the folder when the inputs have been read and the conversion is about to start. A
  // working folder that the run deleted at its end would escape the checks made afterwards, but
  // not this one.
  host_.onAddInfo = [&](const std::string& line) {
    if (line == kConverting) seenDuringTheRun = FolderEntries(root_.Path());
  };
  std::vector<ZipEntry> entries = ThreeClasses();
  // Entries that are no class files, one of them large and compressed, have to be passed over
  // without being unpacked to disk.
  entries.push_back({"res/big.bin", std::string(100000, 'r'), kDeflated});
  entries.push_back({"res/Readme.txt", "text"});
  EXPECT_EQ(Run(Jar("lib.jar", entries)), RunOutcome::kCompleted);
  // The test made "tmp" itself, so it belongs to the expected list here and the fixture's check
  // for "in" and "out" alone does not fit this test.
  EXPECT_EQ(seenDuringTheRun, (std::vector<std::string>{"in", "out", "tmp"}));
  EXPECT_EQ(FolderEntries(tmp), std::vector<std::string>{});
  EXPECT_EQ(FolderEntries(out_), std::vector<std::string>{"Androidapi.JNI.lib.pas"});
}

TEST_F(ConversionRunTest, InputsPastTheByteLimitEndTheRunBeforeAnyClassIsConverted) {
  std::vector<ZipEntry> entries = ThreeClasses();
  const std::string jar = Jar("lib.jar", entries);
  const uint64_t all = entries[0].data.size() + entries[1].data.size() + entries[2].data.size();
  const std::string loose = Input("Loose.class", entries[0].data);
  const std::string tooMuch = " would take the inputs held in memory past ";
  struct Case {
    const char* why;
    std::vector<std::string> inputs;
    uint64_t limit;
    std::vector<std::string> patterns;
    std::string error;  // how the message starts; empty: the run completes
  };
  const Case cases[] = {
      {"one byte short of the class files", {jar}, all - 1, {}, "reading entry c/Three.class of archive " + jar + tooMuch},
      {"exactly the class files", {jar}, all, {}, ""},
      {"classes left out by the patterns are not read, so they do not count",
       {jar},
       entries[0].data.size() + entries[2].data.size(),
       {"a.One", "c.*"},
       ""},
      {"a loose class file after the archive", {jar, loose}, all, {}, "reading " + loose + tooMuch},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    EmptyOutput();
    ScriptedHost host;
    RunRequest request = Request(c.inputs, out_);
    request.inputByteLimit = c.limit;
    request.classPatterns = c.patterns;
    const RunOutcome outcome = RunConversion(request, host);
    if (c.error.empty()) {
      EXPECT_EQ(outcome, RunOutcome::kCompleted);
      EXPECT_EQ(FolderEntries(out_), std::vector<std::string>{"Androidapi.JNI.lib.pas"});
      continue;
    }
    EXPECT_EQ(outcome, RunOutcome::kFailed);
    EXPECT_EQ(host.log, RunStart());
    ASSERT_FALSE(host.calls.empty());
    EXPECT_EQ(host.calls.back().rfind("error " + c.error, 0), 0u) << host.calls.back();
    EXPECT_NE(host.calls.back().find("--classes"), std::string::npos) << host.calls.back();
    EXPECT_EQ(FolderEntries(out_), std::vector<std::string>{});
  }
}

// A folder is read as an archive of it would be: its class files in the same order and under the
// same names, its other files passed over, the merged unit named after the folder.
TEST_F(ConversionRunTest, FolderInputIsConvertedAsAnArchiveOfItWouldBe) {
  // Beyond the three plain classes the list holds a deeper folder, a class file with an upper-case
  // extension and a text file. The first two must be converted from either kind of input, the last
  // from neither.
  std::vector<ZipEntry> entries = ThreeClasses();
  entries.push_back({"a/deeper/Four.class", ClassBytes("a/deeper/Four")});
  entries.push_back({"Top.CLASS", ClassBytes("Top")});
  entries.push_back({"res/readme.txt", "text"});
  const std::string jar = Jar("lib.jar", entries);
  const fs::path folder = root_ / "in/folder/lib";
  // Lays the archive's entries out as files. The folder is called "lib" like the archive, since
  // the merged unit takes its name from the input and the units could not be compared under
  // different names.
  for (const ZipEntry& entry : entries) WriteFileBytes(folder / entry.name, entry.data);
  // The same bytes from both, so that the units can be compared whole.
  const ScopedEnvironment fixedTime("SOURCE_DATE_EPOCH", "1767225600");
  host_.options.IsStableGUIDs = true;

  struct Case {
    const char* why;
    std::vector<std::string> inputs;
  };
  const Case cases[] = {
      {"the jar", {jar}},
      {"the folder", {folder.string()}},
      {"the folder typed with a trailing separator", {folder.string() + "/"}},
  };
  std::vector<std::string> logs, units;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    EmptyOutput();
    // The host is shared by the three cases because its options were set above, so its log must be
    // emptied by hand.
    host_.log.clear();
    EXPECT_EQ(RunConversion(Request(c.inputs, out_), host_), RunOutcome::kCompleted);
    EXPECT_EQ(FolderEntries(out_), std::vector<std::string>{"Androidapi.JNI.lib.pas"});
    std::string log;
    for (const std::string& line : host_.log) log += line + "\n";
    logs.push_back(log);
    units.push_back(Unit("Androidapi.JNI.lib.pas"));
  }
  // Index 0 is the archive's result and serves as the reference for the folder (1) and the folder
  // with a trailing separator (2).
  EXPECT_EQ(logs[1], logs[0]);
  EXPECT_EQ(logs[2], logs[0]);
  EXPECT_EQ(units[1], units[0]);
  EXPECT_EQ(units[2], units[0]);
  // Equal logs alone would also result if the deeper class were missed by both kinds of input, so
  // its presence is checked separately.
  EXPECT_NE(logs[0].find(kAnalysing + "a/deeper/Four.class"), std::string::npos) << logs[0];

  // After another input, a name the folder repeats gets a free one, as in an archive.
  host_.log.clear();
  // In single mode each class file gets a kConvertingFile line with the name it is shown under,
  // which is what the check below looks for.
  host_.options.MultiMode = false;
  EXPECT_EQ(RunConversion(Request({Input("Top.CLASS", ClassBytes("x/Top")), folder.string()}, out_), host_),
            RunOutcome::kCompleted);
  // The loose file comes first in the request and keeps the name Top.CLASS; the folder's file of
  // that name is shown as Top_2.CLASS. a/One.class has no rival and stays as it is.
  for (const char* shown : {"Top.CLASS", "Top_2.CLASS", "a/One.class"}) {
    EXPECT_NE(std::find(host_.log.begin(), host_.log.end(), kConvertingFile + shown), host_.log.end()) << shown;
  }
}

TEST_F(ConversionRunTest, EntriesClimbingOutOfTheArchivesRootAreSkipped) {
  // The first two entries climb out at once. In the third, "a/.." cancels out and the second ".."
  // leaves the root, so it counts as climbing out although it begins with an ordinary folder.
  // "in/side.class" stays inside and is the one converted; the others get no line in the log.
  const std::string input = Jar("escape.jar", {{"../x.class", ClassBytes("e/One")},
                                               {"../../x.class", ClassBytes("e/Two")},
                                               {"a/../../Temp2/x.class", ClassBytes("e/Three")},
                                               {"in/side.class", ClassBytes("e/Inside")}});
  host_.options.MultiMode = false;
  EXPECT_EQ(Run(input), RunOutcome::kCompleted);
  EXPECT_EQ(host_.log, RunLog({Saved("in/side.class", "Androidapi.JNI.e.Inside")}));
  ExpectNothingBesideInputsAndOutput();
}

TEST_F(ConversionRunTest, OutputFolderRemovedDuringTheRunIsCreatedAgain) {
  struct Case {
    const char* why;
    bool merged;
    std::string removeAfter;  // the log line after which the output folder is deleted
    std::vector<std::string> files;
  };
  // In single mode the unit of a/One is already on disk when its saving line appears, so it goes
  // with the folder and two units remain. In merged mode the single unit is written after all
  // classes were analysed, so deleting the folder early loses nothing.
  const Case cases[] = {
      {"single mode",
       false,
       kSaving + "Androidapi.JNI.a.One.pas",
       {"Androidapi.JNI.b.Two.pas", "Androidapi.JNI.c.Three.pas"}},
      {"merged mode", true, "a/One.class" + kAnalysed, {"Androidapi.JNI.lib.pas"}},
  };
  const std::string input = Jar("lib.jar", ThreeClasses());
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    EmptyOutput();
    ScriptedHost host;
    host.options.MultiMode = c.merged;
    host.onAddInfo = [&](const std::string& line) {
      if (line == c.removeAfter) fs::remove_all(out_);
    };
    EXPECT_EQ(RunConversion(Request(input), host), RunOutcome::kCompleted);
    EXPECT_EQ(host.log.back(), kFinished);
    EXPECT_EQ(FolderEntries(out_), c.files);
    // An empty string means the checker found no problem; units written after the folder was made
    // anew must be complete files, not just present ones.
    for (const std::string& f : c.files) EXPECT_EQ(UnitFileProblem(Unit(f)), "") << f;
  }
}

TEST_F(ConversionRunTest, OptionsAreReadForEachClassFileButMergedModeOnce) {
  const std::string input = Jar("lib.jar", {{"a/One.class", ClassBytes("a/One")},
                                            {"b/Two.class", ClassBytes("b/Two")},
                                            {"c/Hidden.class", ClassBytes("c/Hidden", "run", 0x0000)}});
  // Single mode, the options changed after the first class file.
  host_.options.MultiMode = false;
  host_.options.IsAutoAddDefineANDROID = false;
  host_.options.IsGetNoAccessForClass = true;
  // The first unit is finished when this line comes, so the change can show from b/Two on at the
  // earliest.
  host_.onAddInfo = [&](const std::string& line) {
    if (line == kSaving + "Androidapi.JNI.a.One.pas") {
      host_.options.IsAutoAddDefineANDROID = true;
      host_.options.IsGetNoAccessForClass = false;  // the class without access flags is left out now
      host_.options.MultiMode = true;               // too late: the mode is fixed for this run
    }
  };
  EXPECT_EQ(Run(input), RunOutcome::kCompleted);
  // b/Two and c/Hidden are still reported in single mode's way, which shows the mode was kept,
  // while c/Hidden ends with kNoInterface because the new options leave it out.
  EXPECT_EQ(host_.log, RunLog({Saved("a/One.class", "Androidapi.JNI.a.One"),
                               Saved("b/Two.class", "Androidapi.JNI.b.Two"),
                               SingleOutcome("c/Hidden.class", kNoInterface)}));
  EXPECT_FALSE(UnitHasLine(Unit("Androidapi.JNI.a.One.pas"), "{$IFDEF ANDROID}"));
  EXPECT_TRUE(UnitHasLine(Unit("Androidapi.JNI.b.Two.pas"), "{$IFDEF ANDROID}"));

  // Merged mode stays on when the option is switched off during the run.
  EmptyOutput();
  host_.log.clear();
  // The first half changed several options, so all go back to their defaults. With them c/Hidden
  // is taken in again, as the expected log shows.
  host_.options = DefaultOptions();
  host_.onAddInfo = [&](const std::string& line) {
    if (line == kAnalysing + "a/One.class") host_.options.MultiMode = false;
  };
  EXPECT_EQ(Run(input), RunOutcome::kCompleted);
  EXPECT_EQ(host_.log, RunLog({Analysed("a/One.class"), Analysed("b/Two.class"), Analysed("c/Hidden.class"),
                               MergedSaved("Androidapi.JNI.lib.pas")}));
}

// A run of many classes converts them ahead of their turns on helper threads, with the options of
// its start; a class whose options changed before its turn is converted again, so that a check box
// changed during the run still holds from the class at hand on, in both modes.
TEST_F(ConversionRunTest, OptionChangedDuringARunConvertedAheadHoldsFromThatClassOn) {
  // Switching in the middle leaves 300 classes on each side, so that results prepared with the old
  // options have to be replaced for a long stretch and not just for one class.
  constexpr int kClasses = 600;
  constexpr int kSwitchAt = 300;
  std::vector<ZipEntry> entries;
  // Starting at 1000 gives every name four digits, from C1000 to C1599, so the order by name is
  // the order by number and the class at kSwitchAt really has 300 before it.
  for (int i = 0; i < kClasses; ++i) {
    ClassFileBuilder b;
    b.SetClass("p/C" + std::to_string(1000 + i), "java/lang/Object", 0x0021);
    b.AddMethod(0x0000, "text", "()Ljava/lang/String;");  // no access flag
    entries.push_back({"p/C" + std::to_string(1000 + i) + ".class", b.Build(), kDeflated});
  }
  const std::string input = Jar("many.jar", entries);
  const std::string switching = "p/C" + std::to_string(1000 + kSwitchAt) + ".class";
  // Counts how often a text occurs, moving on by one character after each hit.
  const auto count = [](const std::string& text, const std::string& what) {
    size_t n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
    return n;
  };
  for (const bool merged : {true, false}) {
    SCOPED_TRACE(merged ? "merged" : "single");
    EmptyOutput();
    ScriptedHost host;
    host.options.MultiMode = merged;
    host.options.IsDeclareExternalTypes = false;
    host.options.IsGetNoAccessForItem = false;  // the method is left out
    // Merged mode announces a class with kAnalysing, single mode with kConvertingFile. Both lines
    // come before the class is converted, so the change has to hold for the announced class
    // itself.
    host.onAddInfo = [&](const std::string& line) {
      if (line == (merged ? kAnalysing : kConvertingFile) + switching) host.options.IsGetNoAccessForItem = true;
    };
    EXPECT_EQ(RunConversion(Request(input), host), RunOutcome::kCompleted);
    const std::string signature = "function text: JString; cdecl;";
    if (merged) {
      // Classes 300 to 599 were converted with the method and 0 to 299 without it: 600 - 300 = 300
      // signatures in the unit.
      EXPECT_EQ(count(Unit("Androidapi.JNI.many.pas"), signature), static_cast<size_t>(kClasses - kSwitchAt));
      continue;
    }
    ASSERT_EQ(FolderEntries(out_).size(), static_cast<size_t>(kClasses));
    // Checks the ends and both sides of the switch, 0, 299, 300 and 599. A class whose one method
    // is left out still gets its unit, so there are 600 files in either case.
    for (const int i : {0, kSwitchAt - 1, kSwitchAt, kClasses - 1}) {
      const std::string unit = Unit("Androidapi.JNI.p.C" + std::to_string(1000 + i) + ".pas");
      EXPECT_EQ(count(unit, signature), i >= kSwitchAt ? 1u : 0u) << i;
    }
  }
}

// The settings file is read once for a run, and again only when it changed: a change list edited
// between two units of a single-mode run holds from the second unit on.
TEST_F(ConversionRunTest, ChangeListEditedDuringASingleModeRunHoldsFromTheNextUnit) {
  std::vector<ZipEntry> entries;
  for (const char* name : {"a/One", "b/Two", "c/Three"}) {
    ClassFileBuilder b;
    b.SetClass(name, "java/lang/Object", 0x0021);
    b.AddMethod(0x0001, "text", "()Ljava/lang/String;");
    entries.push_back({std::string(name) + ".class", b.Build()});
  }
  WriteFileBytes(settings_, "[JavaClassNameChangeList]\nJString=JFirstText\n");
  host_.options.MultiMode = false;
  // Rewrites the list when the first unit is already saved. Both versions are equally long
  // (JFirstText and JOtherText have ten characters each), so a change cannot be recognised by the
  // file's size alone.
  host_.onAddInfo = [&](const std::string& line) {
    if (line == kSaving + "Androidapi.JNI.a.One.pas")
      WriteFileBytes(settings_, "[JavaClassNameChangeList]\nJString=JOtherText\n");
  };
  EXPECT_EQ(Run(Jar("lib.jar", entries)), RunOutcome::kCompleted);
  EXPECT_NE(Unit("Androidapi.JNI.a.One.pas").find("function text: JFirstText; cdecl;"), std::string::npos);
  for (const char* unit : {"Androidapi.JNI.b.Two.pas", "Androidapi.JNI.c.Three.pas"}) {
    SCOPED_TRACE(unit);
    EXPECT_NE(Unit(unit).find("function text: JOtherText; cdecl;"), std::string::npos);
  }
}

TEST_F(ConversionRunTest, ClassFileCutShortGetsAnErrorLineAndKeepsItsPlaceWhenMerged) {
  const std::string gone = ClassBytes("b/Gone");
  const std::string input = Jar("dup.jar", {{"a/Dup.class", ClassBytes("a/Dup")},
                                            {"b/Gone.class", gone.substr(0, gone.size() / 2)},  // cut short
                                            {"c/Dup.class", ClassBytes("c/Dup")}});
  for (const bool merged : {false, true}) {
    SCOPED_TRACE(merged ? "merged" : "single");
    EmptyOutput();
    ScriptedHost host;
    host.options.MultiMode = merged;
    // Each file is loaded at its turn (a run that declares external types loads them all first).
    host.options.IsDeclareExternalTypes = false;
    EXPECT_EQ(RunConversion(Request(input), host), RunOutcome::kCompleted);
    const size_t first =
        RunStart().size() + 1;  // the first line after the opening ones and the converting one
    ASSERT_EQ(host.log.size(), first + (merged ? 10u : 7u));
    const std::string& errorLine = host.log[first + 3];
    const std::string prefix = "b/Gone.class" + kFileError;
    EXPECT_EQ(errorLine.compare(0, prefix.size(), prefix), 0) << errorLine;
    EXPECT_GT(errorLine.size(), prefix.size());
    EXPECT_TRUE(IsAscii(errorLine.substr(prefix.size()))) << errorLine;
    if (merged) {
      EXPECT_EQ(host.log, RunLog({Analysed("a/Dup.class"),
                                  {kAnalysing + "b/Gone.class", errorLine},
                                  Analysed("c/Dup.class"),
                                  MergedSaved("Androidapi.JNI.dup.pas")}));
      // The failed file contributes nothing, but its place still counts for the number.
      EXPECT_EQ(UnitLinesContaining(Unit("Androidapi.JNI.dup.pas"), " = interface; //"),
                (std::vector<std::string>{"  JDup = interface; //a.Dup", "  JDup_002 = interface; //c.Dup"}));
    } else {
      EXPECT_EQ(host.log, RunLog({Saved("a/Dup.class", "Androidapi.JNI.a.Dup"),
                                  {kConvertingFile + "b/Gone.class", errorLine},
                                  Saved("c/Dup.class", "Androidapi.JNI.c.Dup")}));
    }
  }
}

// Both entries count as class files by their names, so the run completes and does not report that
// there was nothing to convert. The merging step still starts; it ends with a line naming b.class,
// the last file, in place of the saving lines.
TEST_F(ConversionRunTest, MergedRunWhoseFilesAllYieldNothingWritesNoUnit) {
  const std::string input = Jar("junk.jar", {{"a.class", "no class here, only text"},
                                             {"b.class", ClassBytes("b/Hidden", "run", 0x1001)}});
  EXPECT_EQ(Run(input), RunOutcome::kCompleted);
  EXPECT_EQ(host_.log, RunLogWithoutUnit({Analysed("a.class", kNotAClass),
                               Analysed("b.class", kNoInterface),
                               {kConvertingFile, "b.class" + kNoInterface}}));
  EXPECT_EQ(FolderEntries(out_), std::vector<std::string>{});
}

TEST_F(ConversionRunTest, RunStopsAtTheNextEntryOrClassFileOnceTheHostAsks) {
  std::vector<ZipEntry> many;
  for (int i = 0; i < 300; ++i) {
    const std::string name = "p/C" + std::to_string(1000 + i);
    many.push_back({name + ".class", ClassBytes(name), kDeflated});
  }
  const std::string manyJar = Jar("many.jar", many);
  const std::string threeJar = Jar("three.jar", ThreeClasses());
  struct Case {
    const char* why;
    std::string input;
    bool merged;
    bool externalTypes;
    std::string stopAfter;  // the log line after which the host asks the run to stop
    std::vector<std::string> log;
    std::vector<std::string> units;
  };
  const std::vector<Case> cases = {
      {"while the archive is read", manyJar, true, false, kLoading, RunStart(), {}},
      {"before the first class file", threeJar, false, false, kConverting, RunStartThen({kConverting}), {}},
      {"after a unit was saved",
       threeJar,
       false,
       false,
       kSaving + "Androidapi.JNI.a.One.pas",
       RunStartThen({kConverting, kConvertingFile + "a/One.class", kSaving + "Androidapi.JNI.a.One.pas"}),
       {"Androidapi.JNI.a.One.pas"}},
      {"merged, after the last file was analysed: no merged unit",
       threeJar,
       true,
       false,
       "c/Three.class" + kAnalysed,
       RunStartThen({kConverting, kAnalysing + "a/One.class", "a/One.class" + kAnalysed,
                     kAnalysing + "b/Two.class", "b/Two.class" + kAnalysed, kAnalysing + "c/Three.class",
                     "c/Three.class" + kAnalysed}),
       {}},
      {"merged, the files converted ahead on several threads",
       manyJar,
       true,
       false,
       kConverting,
       RunStartThen({kConverting}),
       {}},
      {"single, the files loaded ahead for the external types",
       manyJar,
       false,
       true,
       kConverting,
       RunStartThen({kConverting}),
       {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    EmptyOutput();
    ScriptedHost host;
    host.options.MultiMode = c.merged;
    host.options.IsDeclareExternalTypes = c.externalTypes;
    host.onAddInfo = [&](const std::string& line) {
      if (line == c.stopAfter) host.stop = true;
    };
    EXPECT_EQ(RunConversion(Request(c.input), host), RunOutcome::kInterrupted);
    // The log ends where the run stopped, with one line that says so, no error and no final line.
    LogLines expected = c.log;
    expected.push_back(kStopped);
    EXPECT_EQ(host.log, expected);
    EXPECT_EQ(std::count_if(host.calls.begin(), host.calls.end(),
                            [](const std::string& call) { return call.rfind("error", 0) == 0; }),
              0);
    EXPECT_EQ(FolderEntries(out_), c.units);
    if (c.stopAfter == kLoading) {
      EXPECT_GE(host.stopQuestions.load(), 1u) << "asked before every input and entry";
    }
    ExpectNothingBesideInputsAndOutput();
  }
}

TEST_F(ConversionRunTest, RunThatFindsNoClassFileSaysSo) {
  struct Case {
    const char* why;
    std::vector<ZipEntry> entries;
    LogLines dexErrors;
  };
  // The files below hold 8 bytes, just the mark and version at the start of a DEX header, so the
  // reader gives up on the header's size before it looks at anything else.
  const std::string cut = "damaged dex file: the header needs 112 bytes, the file has 8";
  // The length 8 is passed explicitly because the text ends in a zero byte that a plain literal
  // would lose. classes2.dex is stored first, yet the errors are expected in name order, each with
  // the archive's name, "!" and the entry's name in front.
  const Case cases[] = {
      {"resources only", {{"res/a.txt", "text"}, {"META-INF/", ""}}, {}},
      {"an app whose DEX files are cut short, listed out of order",
       {{"classes2.dex", std::string("dex\n035\0", 8)}, {"classes.dex", std::string("dex\n035\0", 8)}},
       {"nothing.zip!classes.dex" + logtext::kFileError + cut,
        "nothing.zip!classes2.dex" + logtext::kFileError + cut}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    ScriptedHost host;
    EXPECT_EQ(RunConversion(Request(Jar("nothing.zip", c.entries)), host), RunOutcome::kNothingToConvert);
    EXPECT_EQ(host.log, NothingToConvertLog(c.dexErrors));
    // That there is nothing to convert comes out only after the inputs were opened, so the
    // settings have been saved by then.
    EXPECT_EQ(host.calls.front(), "save");
    ExpectNothingBesideInputsAndOutput();
    EXPECT_EQ(FolderEntries(out_), std::vector<std::string>{});
  }
}

// A class whose simple name is no Pascal identifier (package-info as older compilers mark it, a
// plain interface; a name that starts with a digit) is left out like a synthetic class. A reserved
// word between the dots of a unit name gets "_", in the file names as well.
TEST_F(ConversionRunTest, NamesThatPascalCannotTakeAsTheyStand) {
  const std::string input =
      Jar("begin.jar", {{"a/One.class", ClassBytes("a/One")},
                        {"a/package-info.class", ClassBytes("a/package-info", "run", 0x0200)},
                        {"p/1Foo.class", ClassBytes("p/1Foo")},
                        {"p/function/Tool.class", ClassBytes("p/function/Tool")}});
  // The same archive goes through both modes because the names are used in different places: in
  // merged mode "begin" comes from the archive's name, in single mode "function" comes from the
  // class's package.
  for (const bool merged : {false, true}) {
    SCOPED_TRACE(merged ? "merged" : "single");
    EmptyOutput();
    ScriptedHost host;
    host.options.MultiMode = merged;
    EXPECT_EQ(RunConversion(Request(input), host), RunOutcome::kCompleted);
    if (merged) {
      EXPECT_EQ(host.log, RunLog({Analysed("a/One.class"), Analysed("a/package-info.class", kNoInterface),
                                  Analysed("p/1Foo.class", kNoInterface), Analysed("p/function/Tool.class"),
                                  MergedSaved("Androidapi.JNI.begin_.pas")}));
      const std::string unit = Unit("Androidapi.JNI.begin_.pas");
      // The names behind "//" are the Java ones and keep "function" without the underscore; just
      // the Pascal unit name is altered.
      EXPECT_EQ(UnitLinesContaining(unit, " = interface; //"),
                (std::vector<std::string>{"  JOne = interface; //a.One",
                                          "  JTool = interface; //p.function.Tool"}));
      EXPECT_EQ(UnitLinesContaining(unit, "unit "), std::vector<std::string>{"unit Androidapi.JNI.begin_;"});
    } else {
      EXPECT_EQ(host.log, RunLog({Saved("a/One.class", "Androidapi.JNI.a.One"),
                                  SingleOutcome("a/package-info.class", kNoInterface),
                                  SingleOutcome("p/1Foo.class", kNoInterface),
                                  Saved("p/function/Tool.class", "Androidapi.JNI.p.function_.Tool")}));
      EXPECT_EQ(FolderEntries(out_), (std::vector<std::string>{"Androidapi.JNI.a.One.pas",
                                                               "Androidapi.JNI.p.function_.Tool.pas"}));
      // Pascal expects a unit's name to match its file's, so the underscore has to appear in the
      // unit line too.
      EXPECT_EQ(UnitLinesContaining(Unit("Androidapi.JNI.p.function_.Tool.pas"), "unit "),
                std::vector<std::string>{"unit Androidapi.JNI.p.function_.Tool;"});
    }
  }
}

TEST(SaveUnitTextTest, EveryLineEndsWithCrLfAfterTheByteOrderMark) {
  TempDir dir("brastok-app-test");
  struct Case {
    std::string text;
    std::string bytes;
    const char* why;
  };
  // In the fourth case "x\n\r\n\ry" is read as x ended by LF, an empty line ended by CR LF, an
  // empty line ended by CR, and y without an end: four lines, each written with CR LF. CR LF
  // counts as one line end, not two. Text without any line gets none added.
  const Case cases[] = {
      {"a\r\nb\r\n", "a\r\nb\r\n", "already CR LF"},
      {"a\nb", "a\r\nb\r\n", "LF, last line unterminated"},
      {"a\rb\r", "a\r\nb\r\n", "lone CR"},
      {"x\n\r\n\ry", "x\r\n\r\n\r\ny\r\n", "empty lines of each kind"},
      {"\r\n", "\r\n", "one empty line"},
      {"", "", "no lines"},
      {"日本 \t\n", "日本 \t\r\n", "UTF-8 and trailing blanks kept"},
  };
  const std::string path = dir / "Unit.pas";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    WriteFileBytes(path, std::string(5000, 'o'));  // an existing file is replaced
    SaveUnitText(path, c.text);
    // The three bytes of the UTF-8 mark are expected even for empty text. The old file held 5000
    // bytes, more than any case writes, so a remainder of it would show here.
    EXPECT_EQ(ReadFileBytes(path), "\xEF\xBB\xBF" + c.bytes);
    // No helper file may be left beside the unit after saving.
    EXPECT_EQ(FolderEntries(dir.Path()), std::vector<std::string>{"Unit.pas"});
  }
  // A missing parent folder is an error here and is not created, so a caller that wants it made
  // has to do that first.
  EXPECT_THROW(SaveUnitText(dir / "missing/Unit.pas", "a"), std::runtime_error);
}

// Shows how the first bytes are prepared before they are compared: leading bytes from 0x01 to 0x20
// are dropped, a zero byte ends the text, and letters match in either case. Heads with a zero byte
// are built with an explicit length, since a plain literal would stop there.
TEST(ArchiveTypeTest, FirstSixteenBytesDecideTheKind) {
  struct Case {
    std::string head;
    uint8_t code;
    const char* why;
  };
  const std::string pad(16, 'x');
  const Case cases[] = {
      {"PK\x03\x04", kArchiveZip, "zip"},
      {"pk", kArchiveZip, "letters ignore case"},
      {" \t\r\nPK", kArchiveZip, "blanks and control bytes before the text are dropped"},
      {"\x01\x1F PK", kArchiveZip, "bytes 0x01 to 0x20 are dropped"},
      {"!PK", kArchiveUnknown, "0x21 is not dropped"},
      {std::string("\0PK", 3), kArchiveUnknown, "a zero byte ends the text"},
      {std::string("P\0K", 3), kArchiveUnknown, "zero byte inside the mark"},
      {"Rar!\x1A\x07", kArchiveRar, "RAR"},
      {"rAR", kArchiveRar, "RAR ignoring case"},
      {"7z\xBC\xAF", kArchive7z, "7z"},
      {"BZh91AY&SY", kArchiveBzip2, "bzip2"},
      {"bzh91ay&sy", kArchiveBzip2, "bzip2 ignoring case"},
      {"BZh91AY&Sx", kArchiveUnknown, "all ten characters are needed"},
      {"\xCA\xFE\xBA\xBE", kArchiveUnknown, "a class file"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    // Fills each head up to exactly 16 bytes: "pk" plus 16 times x is 18 long and is cut to 16.
    // The longest head has 10 bytes, so none loses anything by the cut.
    EXPECT_EQ(GetStreamArchiveType((c.head + pad).substr(0, 16)), c.code);
  }
  // With the zero byte in the 16 bytes, what follows it never counts.
  EXPECT_EQ(GetStreamArchiveType(std::string(15, '\0') + "P"), kArchiveUnknown);
}

TEST(ArchiveTypeTest, ExtensionDecidesOnlyWhenTheContentIsUnknown) {
  TempDir dir("brastok-app-test");
  struct Case {
    const char* name;
    std::string bytes;
    uint8_t code;
  };
  const std::string unknown(32, 'u');
  const Case cases[] = {
      {"a.gz", unknown, kArchiveGzip},       {"a.TAR", unknown, kArchiveTar},
      {"a.tar.gz", unknown, kArchiveGzip},   {"a.jar", unknown, kArchiveUnknown},
      {"a.gz", "PK" + unknown, kArchiveZip}, {"exact16.bin", "PK" + std::string(14, 'z'), kArchiveZip},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = dir / c.name;
    WriteFileBytes(path, c.bytes);
    EXPECT_EQ(GetFileArchiveType(path), c.code);
  }
  // One byte below the 16 that are needed. The file throws although its extension alone would have
  // been enough, so the extension is no way out for a file that is too short; exact16.bin above
  // shows the smallest size accepted.
  WriteFileBytes(dir / "short.gz", std::string(15, 'u'));
  EXPECT_THROW(GetFileArchiveType(dir / "short.gz"), std::runtime_error);
  EXPECT_THROW(GetFileArchiveType(dir / "absent.jar"), std::runtime_error);
}

}  // namespace
}  // namespace brastok::testing
