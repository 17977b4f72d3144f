// Free Pascal reads the units that the command line writes, as a user runs it with the shipped
// settings file: an Android library (.aar) in merged mode and in single mode, guava and okhttp with
// Delphi 10.1's inventory given by --rtl (compiled against 10.1's stand-ins), and okhttp with the
// unit of okio, converted before, given by --known. With the classes a unit only refers to declared
// in it, nothing may be left but this compiler's shortening of long identifiers.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <iostream>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "PascalCheck.h"
#include "support/DebianJars.h"
#include "support/Fixtures.h"
#include "support/TempDir.h"

namespace brastok {
namespace {

namespace fs = std::filesystem;
using testing::CheckWithFreePascal;
using testing::DeclaredJavaClasses;
using testing::PascalCheckReport;
using testing::RtlStandIns;
using testing::RunCommand;
using testing::ShellQuoted;
using testing::TempDir;
using testing::TestClass;
using testing::TestClassList;
using testing::UsesEntries;

const std::set<std::string> kStandsOnItsOwn = {testing::kLongIdentifier};

struct CliResult {
  int status = 0;
  std::string output;  // standard output and standard error
};

// Runs the command line with the shipped settings file, in English and without log lines, on
// `arguments` (options, inputs and the output folder).
CliResult RunCli(const std::vector<std::string>& arguments) {
  std::string command = ShellQuoted(BRASTOK_CLI) + " --quiet --lang en --settings " +
                        ShellQuoted(BRASTOK_DEFAULT_SETTINGS) + " --set IsDeclareExternalTypes=1";
  for (const std::string& argument : arguments) command += " " + ShellQuoted(argument);
  CliResult result;
  result.status = RunCommand(command + " 2>&1", result.output);
  return result;
}

// The units in `folder` by file name, without the byte-order mark (the check writes its own).
std::vector<std::pair<std::string, std::string>> UnitsIn(const std::string& folder) {
  std::vector<std::pair<std::string, std::string>> units;
  for (const auto& entry : fs::directory_iterator(folder)) {
    if (entry.path().extension() != ".pas") continue;
    std::string text = testing::ReadFileBytes(entry.path().string());
    if (text.compare(0, 3, "\xEF\xBB\xBF") == 0) text.erase(0, 3);
    units.emplace_back(entry.path().filename().string(), std::move(text));
  }
  std::sort(units.begin(), units.end());
  return units;
}

std::vector<std::string> TextsOf(const std::vector<std::pair<std::string, std::string>>& units) {
  std::vector<std::string> texts;
  for (const auto& unit : units) texts.push_back(unit.second);
  return texts;
}

// The class files of archives read into models, not converted: they tell the check which names
// stand for classes that the units refer to. An Android library gives its classes.jar's.
class ArchiveClasses {
 public:
  explicit ArchiveClasses(const std::vector<std::string>& archives) : dir_("brastok-pascal-classes") {
    for (size_t i = 0; i < archives.size(); ++i) {
      const std::string folder = dir_ / std::to_string(i);
      Unpack(archives[i], folder);
      if (fs::exists(folder + "/classes.jar")) Unpack(folder + "/classes.jar", folder);
      Load(folder);
    }
  }
  const TestClassList& List() const { return list_; }

 private:
  static void Unpack(const std::string& archive, const std::string& folder) {
    std::string output;
    if (RunCommand("unzip -q -o " + ShellQuoted(archive) + " -d " + ShellQuoted(folder), output) != 0) {
      throw std::runtime_error("cannot unpack " + archive + ": " + output);
    }
  }
  void Load(const std::string& folder) {
    for (const auto& entry : fs::recursive_directory_iterator(folder)) {
      if (!entry.is_regular_file() || entry.path().extension() != ".class") continue;
      auto c = std::make_unique<TestClass>();
      if (!c->Load(entry.path().string(), folder)) continue;
      list_.push_back(c.get());
      owners_.push_back(std::move(c));
    }
  }

  TempDir dir_;
  std::vector<std::unique_ptr<TestClass>> owners_;
  TestClassList list_;
};

void ExpectStandsOnItsOwn(const PascalCheckReport& report) {
  EXPECT_EQ(report.syntaxErrors, 0) << report.Summary();
  EXPECT_EQ(report.duplicateIdentifiers, 0) << report.Summary();
  EXPECT_EQ(report.ErrorsOutside(kStandsOnItsOwn), 0) << report.Summary();
  EXPECT_TRUE(report.wholeTextCompiled) << report.Summary();
}

bool HasLine(const std::string& unitText, const std::string& line) {
  return unitText.find("\r\n" + line + "\r\n") != std::string::npos;
}

// A line that starts with `start` (a heading, whatever comment follows it).
bool HasLineStarting(const std::string& unitText, const std::string& start) {
  return unitText.find("\r\n" + start) != std::string::npos;
}

// The Android library in one unit: it uses the RTL's units of the Android classes it extends and
// takes, names those classes as the RTL does, declares none of them, and compiles.
TEST(AndroidLibraryUnits, MergedUnitNamesAndroidClassesAsTheRtlDoes) {
  TempDir out("brastok-pascal-out");
  const CliResult run = RunCli({testing::AndroidLibraryAar(), out.Path()});
  ASSERT_EQ(run.status, 0) << run.output;
  const auto units = UnitsIn(out.Path());
  ASSERT_EQ(units.size(), 1u) << run.output;
  ASSERT_EQ(units[0].first, "Androidapi.JNI.clicks.pas");
  const std::string& unit = units[0].second;

  const std::vector<std::string> uses = UsesEntries(unit);
  for (const char* rtlUnit : {"Androidapi.JNI.App", "Androidapi.JNI.GraphicsContentViewText",
                              "Androidapi.JNI.Os", "Androidapi.JNI.Net", "Androidapi.JNI.Util"}) {
    EXPECT_EQ(std::count(uses.begin(), uses.end(), rtlUnit), 1) << rtlUnit << "\n" << unit;
  }
  for (const std::string& javaClass : DeclaredJavaClasses(unit)) {
    EXPECT_EQ(javaClass.rfind("com/example/clicks/", 0), 0u) << javaClass << " declared in\n" << unit;
  }
  EXPECT_TRUE(HasLineStarting(unit, "  JCounterActivity = interface(JActivity)")) << unit;
  for (const char* line : {
           "    procedure onClick(v: JView); cdecl;",
           "    function preferredSize: Jutil_Size; cdecl;",
           "    function shareUri(path: JString): Jnet_Uri; cdecl;",
           "    procedure saveTo(outState: JBundle; key: JString); cdecl;",
           "    {class} function init(context: JContext): JClickLogger; cdecl;",
           "    {class} function cacheUris(context: JContext; sources: TJavaObjectArray<Jnet_Uri>): "
           "TJavaObjectArray<Jnet_Uri>; cdecl;",
       }) {
    EXPECT_TRUE(HasLine(unit, line)) << line << "\n" << unit;
  }

  const ArchiveClasses classes({testing::AndroidLibraryAar()});
  const PascalCheckReport report = CheckWithFreePascal({unit}, classes.List());
  EXPECT_TRUE(report.CompiledCleanly()) << report.Summary() << report.compilerOutput;
}

// One unit per class of the Android library; they use each other and the RTL's units, and compile
// together.
TEST(AndroidLibraryUnits, SingleModeUnitsCompileTogether) {
  TempDir out("brastok-pascal-out");
  const CliResult run = RunCli({"--set", "MultiMode=0", testing::AndroidLibraryAar(), out.Path()});
  ASSERT_EQ(run.status, 0) << run.output;
  const auto units = UnitsIn(out.Path());
  std::vector<std::string> names;
  for (const auto& unit : units) names.push_back(unit.first);
  EXPECT_EQ(names, (std::vector<std::string>{"Androidapi.JNI.com.example.clicks.ClickLogger.pas",
                                             "Androidapi.JNI.com.example.clicks.CounterActivity.pas",
                                             "Androidapi.JNI.com.example.clicks.CounterActivity_Listener.pas",
                                             "Androidapi.JNI.com.example.clicks.Thumbnails.pas"}))
      << run.output;

  const ArchiveClasses classes({testing::AndroidLibraryAar()});
  const PascalCheckReport report = CheckWithFreePascal(TextsOf(units), classes.List());
  EXPECT_TRUE(report.CompiledCleanly()) << report.Summary() << report.compilerOutput;
}

// Libraries converted for Delphi 10.1 (--rtl with its inventory): their units compile against the
// stand-ins of 10.1's units, which lack much of what Delphi 11's declare.
struct Rtl10_1Case {
  const char* label;
  std::vector<std::pair<std::string, const char*>> inputs;  // jar and its Debian package
  const char* unitFile;
  // Classes the unit refers to that 10.1's units lack and 11's declare: the unit declares them.
  std::vector<std::string> declaredFor10_1;
  // Classes the unit refers to that 10.1's units declare: the unit does not.
  std::vector<std::string> leftToTheRtl;
};

std::ostream& operator<<(std::ostream& out, const Rtl10_1Case& c) { return out << c.label; }

class Delphi10_1Units : public ::testing::TestWithParam<Rtl10_1Case> {};

TEST_P(Delphi10_1Units, MergedUnitStandsOnTheRtlOf10_1) {
  const Rtl10_1Case& param = GetParam();
  std::vector<std::string> arguments = {"--rtl", RtlStandIns::Delphi10_1().InventoryPath()};
  std::vector<std::string> jars;
  for (const auto& [jar, debianPackage] : param.inputs) {
    ASSERT_TRUE(testing::IsInstalledJar(jar, debianPackage));
    jars.push_back(jar);
    arguments.push_back(jar);
  }
  TempDir out("brastok-pascal-out");
  arguments.push_back(out.Path());
  const CliResult run = RunCli(arguments);
  ASSERT_EQ(run.status, 0) << run.output;
  const auto units = UnitsIn(out.Path());
  ASSERT_EQ(units.size(), 1u) << run.output;
  ASSERT_EQ(units[0].first, param.unitFile);
  const std::string& unit = units[0].second;

  const std::vector<std::string> declared = DeclaredJavaClasses(unit);
  const std::set<std::string> declaredSet(declared.begin(), declared.end());
  for (const std::string& javaClass : param.declaredFor10_1) {
    EXPECT_EQ(declaredSet.count(javaClass), 1u) << javaClass << " is not declared";
  }
  for (const std::string& javaClass : param.leftToTheRtl) {
    EXPECT_EQ(declaredSet.count(javaClass), 0u) << javaClass << " is declared, though 10.1's RTL has it";
  }

  const ArchiveClasses classes(jars);
  const PascalCheckReport report = CheckWithFreePascal({unit}, classes.List(), RtlStandIns::Delphi10_1());
  std::cout << param.label << ": " << declared.size() << " classes declared\n" << report.Summary();
  ExpectStandsOnItsOwn(report);
}

std::string Rtl10_1CaseName(const ::testing::TestParamInfo<Rtl10_1Case>& info) { return info.param.label; }

INSTANTIATE_TEST_SUITE_P(Libraries, Delphi10_1Units,
                         ::testing::Values(
                             // java.util.Optional, java.util.stream and java.util.function came with Delphi
                             // 11; ArrayList and Iterator were there before.
                             Rtl10_1Case{"guava",
                                         {{testing::DebianJar("guava.jar"), "libguava-java"}},
                                         "Androidapi.JNI.guava.pas",
                                         {"java/util/Optional", "java/util/stream/Stream",
                                          "java/util/function/BiFunction"},
                                         {"java/util/ArrayList", "java/util/Iterator", "java/lang/Class"}},
                             // okhttp with the library it needs, one unit of both.
                             Rtl10_1Case{"okhttp",
                                         {{testing::DebianJar("okhttp.jar"), "libokhttp-java"},
                                          {testing::DebianJar("okio.jar"), "libokio-java"}},
                                         "Androidapi.JNI.okhttp.pas",
                                         {"java/time/Duration", "java/nio/file/Path"},
                                         {"java/util/List", "java/lang/Class"}}),
                         Rtl10_1CaseName);

// okio converted on its own, then okhttp with okio's unit given by --known: okhttp's unit uses okio's
// instead of declaring okio's classes again, and the two compile together.
TEST(KnownUnits, UnitOfALibraryConvertedBeforeIsUsedNotRepeated) {
  const std::string okio = testing::DebianJar("okio.jar");
  const std::string okhttp = testing::DebianJar("okhttp.jar");
  ASSERT_TRUE(testing::IsInstalledJar(okio, "libokio-java"));
  ASSERT_TRUE(testing::IsInstalledJar(okhttp, "libokhttp-java"));

  TempDir okioOut("brastok-pascal-okio");
  const CliResult okioRun = RunCli({okio, okioOut.Path()});
  ASSERT_EQ(okioRun.status, 0) << okioRun.output;
  const auto okioUnits = UnitsIn(okioOut.Path());
  ASSERT_EQ(okioUnits.size(), 1u) << okioRun.output;
  ASSERT_EQ(okioUnits[0].first, "Androidapi.JNI.okio.pas");

  TempDir okhttpOut("brastok-pascal-okhttp");
  const CliResult okhttpRun = RunCli({"--known", okioOut.Path(), okhttp, okhttpOut.Path()});
  ASSERT_EQ(okhttpRun.status, 0) << okhttpRun.output;
  const auto okhttpUnits = UnitsIn(okhttpOut.Path());
  ASSERT_EQ(okhttpUnits.size(), 1u) << okhttpRun.output;
  const std::string& unit = okhttpUnits[0].second;

  const std::vector<std::string> uses = UsesEntries(unit);
  EXPECT_EQ(std::count(uses.begin(), uses.end(), "Androidapi.JNI.okio"), 1) << unit;
  for (const std::string& javaClass : DeclaredJavaClasses(unit)) {
    EXPECT_NE(javaClass.rfind("okio/", 0), 0u) << javaClass << " declared again";
  }
  EXPECT_TRUE(HasLine(unit, "    function source: JBufferedSource; cdecl;")) << unit;

  const ArchiveClasses classes({okhttp, okio});
  const PascalCheckReport report =
      CheckWithFreePascal({okioUnits[0].second, unit}, classes.List(), RtlStandIns::Delphi11());
  ExpectStandsOnItsOwn(report);
}

}  // namespace
}  // namespace brastok
