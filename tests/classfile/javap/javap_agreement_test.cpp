// The class-file model read through TestClass must agree with the JDK's own disassembler on real
// class files: the fixtures compiled for three releases (with and without debug information) and a
// sample of the JDK's java.base classes.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <ostream>
#include <set>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "support/TestClass.h"
#include "classfile/javap/JavapListing.h"
#include "classfile/javap/ModelComparison.h"
#include "support/Fixtures.h"

namespace brastok::testing {
namespace {

namespace fs = std::filesystem;

// The class files under `root`, as paths relative to it in name order.
std::vector<std::string> ClassFilesUnder(const fs::path& root) {
  std::vector<std::string> names;
  for (const fs::directory_entry& entry : fs::recursive_directory_iterator(root)) {
    if (entry.is_regular_file() && entry.path().extension() == ".class") {
      names.push_back(entry.path().lexically_relative(root).generic_string());
    }
  }
  std::sort(names.begin(), names.end());
  return names;
}

// Parses every named class file under `root` with the converter and compares it with javap's listing
// of it. Each class that disagrees is one failure listing its differences.
ComparisonTally CheckAgainstJavap(const fs::path& root, const std::vector<std::string>& names,
                                  int expectedMajor = -1) {
  ComparisonTally tally;
  std::vector<std::string> files;
  for (const std::string& name : names) files.push_back((root / name).string());
  std::vector<JavapClass> listings;
  try {
    listings = RunJavap(files);
  } catch (const std::exception& error) {
    ADD_FAILURE() << error.what();
    return tally;
  }
  for (size_t k = 0; k < files.size(); ++k) {
    TestClass converter;
    converter.options.MultiMode = true;  // only the model is wanted, not a unit text
    converter.Convert(files[k], root.string());
    const std::vector<std::string> differences = CompareWithJavap(listings[k], converter, &tally);
    if (!differences.empty()) {
      std::ostringstream report;
      const size_t shown = std::min<size_t>(differences.size(), 25);
      for (size_t d = 0; d < shown; ++d) report << "\n  " << differences[d];
      if (shown < differences.size()) report << "\n  ... and " << differences.size() - shown << " more";
      ADD_FAILURE() << names[k] << " differs from javap:" << report.str();
    }
    if (expectedMajor >= 0) {
      EXPECT_EQ(converter.ClassFile().Major, expectedMajor) << names[k];
    }
  }
  return tally;
}

struct FixtureSet {
  const char* directory;
  int major;                 // the class-file version javac writes for the set's release
  bool hasLocalTables;       // compiled with -g
  bool hasMethodParameters;  // with -parameters; javac 17 writes them for records' constructors too
};

void PrintTo(const FixtureSet& set, std::ostream* out) { *out << set.directory; }

class CompiledFixtures : public ::testing::TestWithParam<FixtureSet> {};

TEST_P(CompiledFixtures, AgreeWithJavap) {
  const FixtureSet& set = GetParam();
  const fs::path root = fs::path(BRASTOK_FIXTURES_BIN) / set.directory;
  const std::vector<std::string> files = ClassFilesUnder(root);
  ASSERT_GE(files.size(), 20u) << "too few compiled fixtures in " << root;

  const ComparisonTally tally = CheckAgainstJavap(root, files, set.major);
  EXPECT_EQ(tally.classes, files.size());
  EXPECT_GT(tally.interfaces, 0u);
  EXPECT_GT(tally.fields, 0u);
  if (set.hasLocalTables) {
    EXPECT_GT(tally.localRows, 0u);
    EXPECT_GT(tally.localTypeRows, 0u);
  } else {
    EXPECT_EQ(tally.localRows, 0u);
  }
  EXPECT_EQ(tally.methodParameters > 0, set.hasMethodParameters);
}

INSTANTIATE_TEST_SUITE_P(Releases, CompiledFixtures,
                         ::testing::Values(FixtureSet{"classes-8", 52, true, false},
                                           FixtureSet{"classes-11", 55, true, false},
                                           FixtureSet{"classes-17", 61, true, true},
                                           FixtureSet{"classes-17-nodebug", 61, false, true},
                                           FixtureSet{"classes-17-params", 61, false, true}),
                         [](const ::testing::TestParamInfo<FixtureSet>& info) {
                           std::string name = info.param.directory;
                           std::replace(name.begin(), name.end(), '-', '_');
                           return name;
                         });

// A directory that is removed with everything in it when the test ends.
class TemporaryDirectory {
 public:
  TemporaryDirectory() {
    std::string pattern = (fs::temp_directory_path() / "brastok-javap-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("cannot create a temporary directory");
    FPath = pattern;
  }
  ~TemporaryDirectory() {
    std::error_code ignored;
    fs::remove_all(FPath, ignored);
  }
  const fs::path& Path() const { return FPath; }

 private:
  fs::path FPath;
};

TEST(JavaBaseSample, AgreesWithJavap) {
  const std::string jar = JavaBaseJar();
  std::vector<std::string> entries;
  {
    std::istringstream names(RunCommand(ShellQuote(BRASTOK_UNZIP) + " -Z1 " + ShellQuote(jar)));
    for (std::string name; std::getline(names, name);) {
      if (name.size() > 6 && name.compare(name.size() - 6, 6, ".class") == 0) entries.push_back(name);
    }
  }
  std::sort(entries.begin(), entries.end());
  ASSERT_GT(entries.size(), 5000u) << jar;

  // Every 20th class in name order, and classes whose shape is known to be unusual: the module
  // descriptor, the root class without a super class, interfaces with nested types, enums, records.
  std::set<std::string> sample = {"module-info.class",
                                  "java/lang/Object.class",
                                  "java/lang/String.class",
                                  "java/lang/Math.class",
                                  "java/lang/Enum.class",
                                  "java/lang/Record.class",
                                  "java/lang/Thread$State.class",
                                  "java/util/HashMap.class",
                                  "java/util/Map$Entry.class",
                                  "java/util/concurrent/ConcurrentHashMap.class",
                                  "java/lang/invoke/MethodHandles$Lookup.class",
                                  "java/lang/annotation/Retention.class"};
  for (size_t k = 0; k < entries.size(); k += 20) sample.insert(entries[k]);
  for (const std::string& name : sample) {
    ASSERT_TRUE(std::binary_search(entries.begin(), entries.end(), name)) << name << " is not in " << jar;
  }

  TemporaryDirectory directory;
  std::string extract = ShellQuote(BRASTOK_UNZIP) + " -q -o " + ShellQuote(jar);
  for (const std::string& name : sample) extract += " " + ShellQuote(name);
  RunCommand(extract + " -d " + ShellQuote(directory.Path().string()));

  const std::vector<std::string> names(sample.begin(), sample.end());
  const ComparisonTally tally = CheckAgainstJavap(directory.Path(), names);
  EXPECT_EQ(tally.classes, names.size());
  EXPECT_GT(tally.interfaces, 100u);
  EXPECT_GT(tally.methods, 1000u);
}

// The agreement tests are only worth something if a single wrong value fails them: change one item
// of a real listing at a time and expect the comparison to name it.
TEST(JavapComparison, ReportsEveryKindOfDifference) {
  const std::string file = CompiledClass("classes-17", "fixtures/javap/Box");
  const std::vector<JavapClass> listings = RunJavap({file});
  ASSERT_EQ(listings.size(), 1u);
  TestClass converter;
  converter.options.MultiMode = true;
  converter.Convert(file, fs::path(file).parent_path().string());
  ASSERT_EQ(CompareWithJavap(listings[0], converter), std::vector<std::string>{});

  const JavapClass& listing = listings[0];
  ASSERT_EQ(listing.interfaces.size(), 2u);
  ASSERT_GE(listing.fields.size(), 2u);
  const auto withLocals = std::find_if(listing.methods.begin(), listing.methods.end(),
                                       [](const JavapMember& m) { return m.locals.size() >= 2; });
  ASSERT_NE(withLocals, listing.methods.end());
  const size_t m = static_cast<size_t>(withLocals - listing.methods.begin());

  struct Case {
    const char* what;
    const char* reported;  // a word that the difference line must contain
    std::function<void(JavapClass&)> change;
  };
  const Case cases[] = {
      {"class flags", "class flags", [](JavapClass& c) { c.flags ^= 0x0010; }},
      {"this class", "this class", [](JavapClass& c) { c.thisName += "X"; }},
      {"super class", "super class", [](JavapClass& c) { c.superName = "java/lang/Number"; }},
      {"an interface", "interface 1", [](JavapClass& c) { c.interfaces[1] = "java.lang.Runnable"; }},
      {"a field's flags", "field #0", [](JavapClass& c) { c.fields[0].flags ^= 0x0008; }},
      {"a field's name", "field #1", [](JavapClass& c) { c.fields[1].name = "other"; }},
      {"a field's descriptor", "descriptor",
       [](JavapClass& c) { c.fields[0].descriptor = "Ljava/util/Set;"; }},
      {"a method's name", "name", [m](JavapClass& c) { c.methods[m].name += "2"; }},
      {"a method's descriptor", "descriptor", [m](JavapClass& c) { c.methods[m].descriptor = "()V"; }},
      {"a method's flags", "flags", [m](JavapClass& c) { c.methods[m].flags ^= 0x0001; }},
      {"a local's slot", "LocalVariableTable row 1",
       [m](JavapClass& c) { c.methods[m].locals[1].slot += 1; }},
      {"a local's name", "LocalVariableTable row 0",
       [m](JavapClass& c) { c.methods[m].locals[0].name = "that"; }},
      {"a local's descriptor", "LocalVariableTable row 1",
       [m](JavapClass& c) { c.methods[m].locals[1].descriptor = "J"; }},
      {"a missing local row", "LocalVariableTable rows",
       [m](JavapClass& c) { c.methods[m].locals.pop_back(); }},
      {"a pool entry's kind", "constant pool #1", [](JavapClass& c) { c.poolKinds[1] = "Integer"; }},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.what);
    JavapClass changed = listing;
    test.change(changed);
    const std::vector<std::string> differences = CompareWithJavap(changed, converter);
    ASSERT_FALSE(differences.empty());
    EXPECT_NE(differences[0].find(test.reported), std::string::npos) << differences[0];
  }
}

}  // namespace
}  // namespace brastok::testing
