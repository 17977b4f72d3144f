// What the run decides about the units as a whole: multi-release jars, classes the filter leaves out
// that units still name, the run's interfaces in units of one class, and units that use each other.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/AppTestSupport.h"
#include "app/ConversionRun.h"
#include "app/OptionTable.h"
#include "app/UnitLoops.h"
#include "support/ClassFileBuilder.h"
#include "support/TempDir.h"

namespace brastok::testing {
namespace {

using namespace logtext;

class LogHost : public RunHost {
 public:
  void AddInfo(const std::string& line) override { log.push_back(line); }
  void Refuse(const std::string& text, RunField, const std::string&) override { log.push_back("refused " + text); }
  ConversionOptions CurrentOptions() override { return options; }
  void ReportError(const std::string& message) override { log.push_back("error " + message); }

  ConversionOptions options = DefaultOptions();
  std::vector<std::string> log;
};

constexpr uint16_t kPublic = 0x0001, kStatic = 0x0008, kAbstract = 0x0400;

std::string ClassWithMethods(const std::string& name, uint16_t access,
                             const std::vector<std::pair<std::string, std::string>>& methods) {
  ClassFileBuilder b;
  b.SetClass(name, "java/lang/Object", access);
  for (const auto& [method, descriptor] : methods) {
    b.AddMethod((access & 0x0200) ? (kPublic | kAbstract) : kPublic, method, descriptor);
  }
  return b.Build();
}

class UnitRulesRunTest : public ::testing::Test {
 protected:
  void SetUp() override { fs::create_directories(out_); }

  // Runs over a jar of `entries` and returns the log.
  std::vector<std::string> Run(const std::vector<ZipEntry>& entries, LogHost& host,
                               const std::string& jarName = "lib.jar") {
    fs::remove_all(out_);
    fs::create_directories(out_);
    const std::string jar = root_ / jarName;
    WriteZip(jar, entries);
    RunRequest request;
    request.inputPaths = {jar};
    request.outputDir = out_;
    request.iniFileName = root_ / "none.ini";
    EXPECT_EQ(RunConversion(request, host), RunOutcome::kCompleted)
        << ::testing::PrintToString(host.log);
    return host.log;
  }
  std::string Unit(const std::string& unitName) const { return ReadFileBytes(out_ + "/" + unitName + ".pas"); }

  TempDir root_{"brastok-unit-rules"};
  const std::string out_ = root_ / "out";
};

// The copies of a multi-release jar are not converted: the base entry stands for the class. A copy
// with no base entry is left out too, and said; in an Android library's jar as well.
TEST_F(UnitRulesRunTest, MultiReleaseCopiesAreNotConverted) {
  const std::vector<ZipEntry> jar = {
      {"META-INF/versions/11/a/One.class", ClassBytes("a/One", "elevenMarker")},
      {"META-INF/versions/11/a/Only.class", ClassBytes("a/Only")},
      {"a/One.class", ClassBytes("a/One", "baseMarker")},
      {"a/Two.class", ClassBytes("a/Two")},
      {"META-INF/versions/9/a/Two.class", ClassBytes("a/Two", "nineMarker")},
  };
  const std::string note = " 未转换：这是为更高 Java 版本准备的类（META-INF/versions），jar 中没有它的基础条目";
  struct Case {
    const char* what;
    std::vector<ZipEntry> entries;
    std::string jarName;
    std::string leftOut;
  };
  const Case cases[] = {
      {"a jar", jar, "lib.jar", "META-INF/versions/11/a/Only.class"},
      {"an Android library", {{"classes.jar", BuildZip(jar)}, {"AndroidManifest.xml", "<manifest/>"}}, "lib.aar",
       "classes.jar!META-INF/versions/11/a/Only.class"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    LogHost host;
    EXPECT_EQ(Run(c.entries, host, c.jarName),
              RunLog({{c.leftOut + note}, Analysed("a/One.class"), Analysed("a/Two.class"),
                      MergedSaved("Androidapi.JNI.lib.pas")}));
    const std::string unit = Unit("Androidapi.JNI.lib");
    EXPECT_EQ(UnitLinesContaining(unit, " = interface; //"),
              (std::vector<std::string>{"  JOne = interface; //a.One", "  JTwo = interface; //a.Two"}));
    EXPECT_TRUE(UnitHasLine(unit, "    procedure baseMarker; cdecl;"));
    EXPECT_EQ(UnitLinesContaining(unit, "Marker").size(), 1u);
  }
}

// A package-private class that the filter leaves out, but that a public class derives from and
// names, is declared in the unit like any class of another library; no unit is named for it. The
// run's Java interface is named "JI" + its name wherever a unit refers to it, also in a unit of
// another class of the run.
TEST_F(UnitRulesRunTest, FilteredClassesAreExternalAndInterfacesKeepTheirJiNames) {
  ClassFileBuilder impl;
  impl.SetClass("p/Impl", "p/Hidden", 0x0021);
  impl.AddInterface("p/Api");
  impl.AddMethod(kPublic, "use", "(Lp/Api;)Lp/Hidden;");
  impl.AddMethod(kPublic, "all", "()[Lp/Api;");
  const std::vector<ZipEntry> entries = {
      {"p/Api.class", ClassWithMethods("p/Api", 0x0601, {{"call", "()V"}})},
      {"p/Hidden.class", ClassWithMethods("p/Hidden", 0x0020, {{"run", "()V"}})},
      {"p/Impl.class", impl.Build()},
  };
  for (const bool merged : {true, false}) {
    SCOPED_TRACE(merged ? "merged" : "single");
    LogHost host;
    host.options.MultiMode = merged;
    host.options.IsGetNoAccessForClass = false;
    host.options.IsJavaInstanceJI = true;
    const std::vector<std::string> log = Run(entries, host);
    const std::string unit = Unit(merged ? "Androidapi.JNI.lib" : "Androidapi.JNI.p.Impl");
    EXPECT_TRUE(UnitHasLine(unit, "    function use(P1: JIApi): JHidden; cdecl;")) << unit;
    EXPECT_TRUE(UnitHasLine(unit, "    function all: TJavaObjectArray<JIApi>; cdecl;")) << unit;
    EXPECT_TRUE(UnitHasLine(unit, "  JHidden = interface; //p.Hidden")) << unit;
    EXPECT_TRUE(UnitHasLine(unit, "  JImpl = interface(JHidden) // or JObject")) << unit;
    EXPECT_EQ(UnitLinesContaining(unit, "Androidapi.JNI.p.Hidden"), std::vector<std::string>{}) << unit;
    if (!merged) {
      EXPECT_EQ(log, RunLog({Saved("p/Api.class", "Androidapi.JNI.p.Api"),
                             SingleOutcome("p/Hidden.class", kNoInterface),
                             Saved("p/Impl.class", "Androidapi.JNI.p.Impl")}));
      EXPECT_TRUE(UnitHasLine(unit, "  Androidapi.JNI.p.Api;")) << unit;
      EXPECT_TRUE(UnitHasLine(Unit("Androidapi.JNI.p.Api"), "  JIApi = interface(IJavaInstance)"));
    }
  }
}

// Units of one class each that use each other are named in the log, loop by loop, with what to do
// instead; a merged unit has no such loop.
TEST_F(UnitRulesRunTest, UnitsThatUseEachOtherAreSaid) {
  const std::vector<ZipEntry> entries = {
      {"p/A.class", ClassWithMethods("p/A", 0x0021, {{"b", "()Lp/B;"}})},
      {"p/B.class", ClassWithMethods("p/B", 0x0021, {{"a", "()Lp/A;"}})},
      {"p/C.class", ClassWithMethods("p/C", 0x0021, {{"a", "()Lp/A;"}})},
      {"q/W.class", ClassWithMethods("q/W", 0x0021, {{"x", "()Lq/X;"}})},
      {"q/X.class", ClassWithMethods("q/X", 0x0021, {{"y", "()Lq/Y;"}})},
      {"q/Y.class", ClassWithMethods("q/Y", 0x0021, {{"z", "()Lq/Z;"}})},
      {"q/Z.class", ClassWithMethods("q/Z", 0x0021, {{"w", "()Lq/W;"}})},
  };
  for (const bool declareExternalTypes : {true, false}) {
    SCOPED_TRACE(declareExternalTypes ? "external types declared" : "not declared");
    LogHost host;
    host.options.MultiMode = false;
    host.options.IsDeclareExternalTypes = declareExternalTypes;
    const std::vector<std::string> log = Run(entries, host);
    ASSERT_GE(log.size(), 4u);
    EXPECT_EQ(std::vector<std::string>(log.end() - 4, log.end() - 1),
              (std::vector<std::string>{
                  "2 个单元相互引用：Androidapi.JNI.p.A, Androidapi.JNI.p.B",
                  "4 个单元相互引用：Androidapi.JNI.q.W, Androidapi.JNI.q.X, Androidapi.JNI.q.Y, ...",
                  "Pascal 不接受相互引用的单元（循环单元引用）：请把这些类转换成一个合并单元（MultiMode），"
                  "或者用 --classes 把循环中的类排除，再在合并模式下一起转换。"}));
    EXPECT_EQ(log.back(), kFinished);
  }
  LogHost merged;
  const std::vector<std::string> log = Run(entries, merged);
  EXPECT_EQ(log.size(),
            RunStart().size() + 1 + 2 * entries.size() + 4u);  // the opening lines, the converting one
  EXPECT_EQ(log.end()[-2], kSaving + "Androidapi.JNI.lib.pas");
}

TEST(UnitLoops, OnlyUnitsOfTheRunThatReachEachOtherFormALoop) {
  struct Case {
    const char* what;
    std::vector<WrittenUnit> units;
    std::vector<std::vector<std::string>> loops;
  };
  const Case cases[] = {
      {"a chain", {{"A", {"B"}}, {"B", {"C"}}, {"C", {"Other"}}}, {}},
      {"a unit that names itself", {{"A", {"A"}}}, {}},
      {"a loop through a unit the run did not write is none", {{"A", {"X"}}, {"B", {"A"}}}, {}},
      {"names compared ignoring case, loops in the order of their first unit",
       {{"D", {"e"}}, {"A", {"B"}}, {"E", {"d"}}, {"B", {"c"}}, {"C", {"a"}}, {"F", {"A"}}},
       {{"D", "E"}, {"A", "B", "C"}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(FindUnitLoops(c.units), c.loops);
  }
  // A long chain closed at its end: found without deep recursion.
  std::vector<WrittenUnit> chain;
  for (int i = 0; i < 100000; ++i) chain.push_back({"U" + std::to_string(i), {"U" + std::to_string(i + 1)}});
  chain.back().uses = {"U0"};
  const auto loops = FindUnitLoops(chain);
  ASSERT_EQ(loops.size(), 1u);
  EXPECT_EQ(loops[0].size(), 100000u);
  EXPECT_EQ(UnitLoopLine(loops[0], Language::kEnglish), "100000 units use each other: U0, U1, U2, ...");
  EXPECT_EQ(UnitLoopLine(loops[0], Language::kChinese), "100000 个单元相互引用：U0, U1, U2, ...");
}

}  // namespace
}  // namespace brastok::testing
