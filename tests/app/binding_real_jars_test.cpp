// Real jars converted by the command line with the default settings file, and every member of the
// units they give checked against the way Delphi's JNI bridge binds it on a device
// (unitgen/binding/BindingCheck.h): each input prints its figures, and every declared member must
// bind, no interface may hold a type whose signature cannot be derived (its own or a parent's), and
// every interface's parent must be one the unit can see.
//
// A class interface derives from its parent class's class interface, so its table holds the
// parent's constructors (init) too, which Java does not inherit: calling one raises "unknown
// method", as calling the RTL's JObjectClass.init does on a class without a constructor of no
// parameters. Such inherited entries that do not bind are printed, not failed.
//
// Members are looked up in the classes of the input and of java.base (and of the libraries an input
// is built on, where Debian installs them with it); a member not found whose class has an ancestor
// outside those is counted as assumed. Type names resolve through the units and the inventory of
// Delphi 11's Android RTL that the programs ship (data/rtl/delphi-11-android.tsv).
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <iostream>
#include <string>
#include <vector>

#include "app/AppTestSupport.h"
#include "app/ClassSources.h"
#include "app/CliRunner.h"
#include "support/DebianJars.h"
#include "support/Fixtures.h"
#include "unitgen/binding/BindingCheck.h"

namespace brastok::testing {
namespace {

struct Jar {
  std::string path;
  std::string debianPackage;  // empty for a jar of the build or of the samples
};

struct RealInput {
  std::string name;  // the test's name
  Jar input;
  bool merged;
  std::vector<Jar> libraries;  // classes the input's classes extend, for the lookups only
};

// How a failing case is named in GoogleTest's messages.
void PrintTo(const RealInput& input, std::ostream* out) { *out << input.name; }

std::vector<RealInput> RealInputs() {
  const Jar javaBase{JavaBaseJar(), ""};
  return {
      {"shapes_merged", {std::string(BRASTOK_SAMPLES_DIR) + "/shapes.jar", ""}, true, {javaBase}},
      {"shapes_single", {std::string(BRASTOK_SAMPLES_DIR) + "/shapes.jar", ""}, false, {javaBase}},
      {"java_base", javaBase, true, {}},
      {"guava", {DebianJar("guava.jar"), "libguava-java"}, true, {javaBase}},
      {"commons_lang3", {DebianJar("commons-lang3.jar"), "libcommons-lang3-java"}, true, {javaBase}},
      {"kotlin_stdlib", {DebianJar("kotlin-stdlib.jar"), "kotlin"}, true, {javaBase}},
      {"jackson_databind",
       {DebianJar("jackson-databind.jar"), "libjackson2-databind-java"},
       true,
       {javaBase,
        {DebianJar("jackson-core.jar"), "libjackson2-core-java"},
        {DebianJar("jackson-annotations.jar"), "libjackson2-annotations-java"}}},
      {"okhttp",
       {DebianJar("okhttp.jar"), "libokhttp-java"},
       true,
       {javaBase, {DebianJar("okio.jar"), "libokio-java"}}},
  };
}

double SecondsSince(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

::testing::AssertionResult IsThere(const Jar& jar) {
  if (!jar.debianPackage.empty()) return IsInstalledJar(jar.path, jar.debianPackage);
  if (fs::is_regular_file(PathFromUtf8(jar.path))) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << jar.path << " is missing";
}

void AddClassesOf(const std::string& jar, JavaClassSet& classes) {
  const RunInputs inputs = ReadRunInputs({jar}, InputReading{});
  for (const ClassSource& c : inputs.classes) classes.AddClassFile(c.bytes, jar + "!" + c.name);
}

// The units the command line wrote into `folder`, in the order of their file names.
std::vector<DeclaredUnit> ReadUnits(const std::string& folder) {
  std::vector<std::string> files;
  for (const fs::directory_entry& e : fs::directory_iterator(PathFromUtf8(folder))) {
    if (e.path().extension() == ".pas") files.push_back(Utf8FromPath(e.path()));
  }
  std::sort(files.begin(), files.end());
  std::vector<DeclaredUnit> units;
  units.reserve(files.size());
  for (const std::string& f : files) {
    try {
      units.push_back(ReadDeclaredUnit(ReadFileBytes(f)));
    } catch (const std::runtime_error& e) {
      throw std::runtime_error(f + ": " + e.what());
    }
  }
  return units;
}

class BindingOfRealJars : public ::testing::TestWithParam<RealInput>, protected CliTestFolders {};

TEST_P(BindingOfRealJars, EveryDeclaredMemberBinds) {
  const RealInput& input = GetParam();
  ASSERT_TRUE(IsThere(input.input));
  for (const Jar& library : input.libraries) ASSERT_TRUE(IsThere(library));
  fs::create_directories(PathFromUtf8(out_));
  fs::create_directories(PathFromUtf8(tmp_));
  fs::create_directories(PathFromUtf8(capture_));

  auto start = std::chrono::steady_clock::now();
  const CliResult run = RunCli({"--quiet", "--settings", BRASTOK_DEFAULT_SETTINGS, "--set",
                                input.merged ? "MultiMode=1" : "MultiMode=0", input.input.path, out_},
                               tmp_, capture_);
  ASSERT_EQ(run.status, 0) << run.err << run.summary;
  const double convertSeconds = SecondsSince(start);

  start = std::chrono::steady_clock::now();
  const std::vector<DeclaredUnit> units = ReadUnits(out_);
  ASSERT_FALSE(units.empty());
  const double unitSeconds = SecondsSince(start);

  start = std::chrono::steady_clock::now();
  const KnownDeclarations known = ReadInventory(ReadFileBytes(BRASTOK_RTL_INVENTORY));
  ASSERT_GT(known.Size(), 0u);
  JavaClassSet classes;
  AddClassesOf(input.input.path, classes);
  for (const Jar& library : input.libraries) AddClassesOf(library.path, classes);
  const double classSeconds = SecondsSince(start);

  start = std::chrono::steady_clock::now();
  const std::vector<UnitBindingReport> reports = CheckBindings(units, known, classes);
  const double checkSeconds = SecondsSince(start);

  const UnitBindingReport total =
      reports.size() == 1 ? reports[0]
                          : AddUp(reports, std::to_string(reports.size()) + " units of " + input.name);
  std::cout << total.Describe(3) << "  time: converting " << convertSeconds << " s, reading the units "
            << unitSeconds << " s, reading " << classes.Size() << " classes " << classSeconds
            << " s, checking " << checkSeconds << " s\n";
  ASSERT_GT(total.membersChecked, 0u);
  EXPECT_EQ(total.OwnNotBinding(), 0u) << "declared members that do not bind";
  EXPECT_EQ(total.unbuildableTables.size(), 0u) << "interfaces with a type whose signature cannot be derived";
  EXPECT_EQ(total.unresolvedParents.size(), 0u) << "interfaces whose parent the unit does not declare or use";
}

INSTANTIATE_TEST_SUITE_P(Jars, BindingOfRealJars, ::testing::ValuesIn(RealInputs()),
                         [](const ::testing::TestParamInfo<RealInput>& info) { return info.param.name; });

}  // namespace
}  // namespace brastok::testing
