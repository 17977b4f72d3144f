// The Pascal compiler reads what the writer declares: the merged units of real archives and the
// worked example compile. Errors that come from Java names taken as they stand (packages no unit
// declares, the JI option's names) are listed per kind; any other error fails, among them a reserved
// word in a unit name and names that Pascal does not tell apart.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <iostream>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "PascalCheck.h"
#include "support/Fixtures.h"
#include "support/TempDir.h"
#include "translate/TypeTranslation.h"

namespace brastok {
namespace {

namespace fs = std::filesystem;
using testing::CheckWithFreePascal;
using testing::CompiledClass;
using testing::PascalCheckReport;
using testing::RunCommand;
using testing::ShellQuoted;
using testing::TempDir;

// The options the main window starts with, as far as they shape a unit.
void SetWindowDefaults(TJavaClassFile& c) {
  c.SetMultiMode(true);
  c.SetIsGetNoAccessForClass(true);
  c.SetIsGetNoAccessForItem(false);
  c.SetIsAutoAddDefineANDROID(false);
  c.SetIsJavaInstanceJI(false);
  c.SetIsAutoAddRegisterTypes(true);
  c.SetIsAutoAddTypeSignatures(false);
  c.SetIsUsesSuperClass(true);
  c.SetRenameDuplicateClassNameTo_NNN(true);
}

// The other settings of the options that change names and headings.
void SetOtherNamingOptions(TJavaClassFile& c) {
  SetWindowDefaults(c);
  c.SetIsJavaInstanceJI(true);
  c.SetIsAutoAddTypeSignatures(true);
  c.SetIsUsesSuperClass(false);
  c.SetIsGetNoAccessForItem(true);
}

struct MergedArchive {
  std::vector<std::unique_ptr<TJavaClassFile>> owners;
  TJavaClassFileList list;
  std::string unitText;
  std::string unitFile;
};

// Every class file under `root`, in path order, converted in merged mode like a run does; only the
// files that Convert takes as classes to declare go into the list.
MergedArchive ConvertMerged(const std::string& root, const std::string& archivePath,
                            const std::string& onlyUnder, const std::set<std::string>& leaveOut,
                            void (*setOptions)(TJavaClassFile&)) {
  std::vector<std::string> files;
  for (const auto& entry : fs::recursive_directory_iterator(root)) {
    if (entry.is_regular_file() && entry.path().extension() == ".class") {
      files.push_back(entry.path().string());
    }
  }
  std::sort(files.begin(), files.end());
  MergedArchive archive;
  for (const std::string& file : files) {
    const std::string relative = fs::relative(file, root).string();
    if (relative.compare(0, onlyUnder.size(), onlyUnder) != 0 || leaveOut.count(relative) > 0) continue;
    auto converter = std::make_unique<TJavaClassFile>();
    setOptions(*converter);
    if (converter->Convert(file, root, archivePath) != "MultiMode") continue;
    archive.list.push_back(converter.get());
    archive.owners.push_back(std::move(converter));
  }
  archive.unitFile = archivePath;
  archive.unitText = TJavaClassFile::ConvertToDelphiUnits(archive.list, archive.unitFile);
  return archive;
}

// Names in the archive that are no Pascal identifiers as they stand: visible members left out for
// their name, and parameters of written methods whose local-variable name holds "$" or "<".
struct NameCounts {
  int membersLeftOut = 0;
  int parametersRenamed = 0;
};

NameCounts CountNamesThatNeedRules(const TJavaClassFileList& list) {
  NameCounts counts;
  for (const TJavaClassFile* c : list) {
    auto leftOut = [&](uint16_t flags, uint16_t nameIndex, const std::string& name) {
      const std::string raw = c->GetUtf8Text(nameIndex);
      if (c->IsItemVisible(flags) && name.empty() && raw.find_first_of("-<>") != std::string::npos &&
          raw != "<init>" && raw != "<clinit>") {
        ++counts.membersLeftOut;
      }
    };
    for (const auto& f : c->ClassFile().Fields) leftOut(f.Access_Flags, f.Name_Index, f.Name);
    for (const auto& m : c->ClassFile().Methods) {
      leftOut(m.Access_Flags, m.Name_Index, m.Name);
      if (m.Name.empty() || !c->IsItemVisible(m.Access_Flags)) continue;
      size_t slots = (m.Access_Flags & TJavaClassFile::ACC_STATIC) ? 0 : 1;
      for (const std::string& p :
           ParameterDescriptors(EntryParameterPart(c->PoolEntry(m.Descriptor_Index)))) {
        slots += (p == "J" || p == "D") ? 2 : 1;
      }
      const size_t firstSlot = (m.Access_Flags & TJavaClassFile::ACC_STATIC) ? 0 : 1;
      for (const auto& a : m.Attributes) {
        for (const auto& inner : a.code_attributes) {
          for (const auto& row : inner.LocalVariableTables) {
            if (row.Index < firstSlot || row.Index >= slots) continue;
            if (c->GetUtf8Text(row.Name_Index).find_first_of("$<") != std::string::npos) {
              ++counts.parametersRenamed;
            }
          }
        }
      }
    }
  }
  return counts;
}

struct ArchiveCase {
  const char* label;
  std::string jar;            // empty: the java.base jar of the build
  const char* debianPackage;  // what provides the jar, for the skip message
  std::string onlyUnder;      // a folder of the archive, or empty for all of it
  std::set<std::string> leaveOut;
  bool kotlin;  // compiled by Kotlin: must hold names that the rules drop or rewrite
  void (*setOptions)(TJavaClassFile&);
};

std::ostream& operator<<(std::ostream& out, const ArchiveCase& c) { return out << c.label; }

// Of java.base, the java.* packages (about 3,100 classes): Free Pascal 3.2 fails internally on a
// unit with more than about 3,400 generic import classes, which the whole module (6,300) exceeds.
// java.lang.Object is left out: its J-name is the bridge's own JObject, so its blocks would derive
// from themselves, or, with the super-class option, from "J" and "JClass", the names that an empty
// super class gives.
const std::set<std::string> kJavaBaseLeaveOut = {"java/lang/Object.class"};

class ArchiveCompiles : public ::testing::TestWithParam<ArchiveCase> {};

TEST_P(ArchiveCompiles, MergedUnitHasNoErrorBeyondJavaNamesTakenAsTheyStand) {
  const ArchiveCase& param = GetParam();
  const std::string jar = param.jar.empty() ? testing::JavaBaseJar() : param.jar;
  if (!fs::exists(jar)) {
    GTEST_SKIP() << jar << " is missing: install the Debian package " << param.debianPackage;
  }

  TempDir extracted("brastok-pascal");
  std::string unzipOutput;
  ASSERT_EQ(
      RunCommand("unzip -q -o " + ShellQuoted(jar) + " -d " + ShellQuoted(extracted.Path()), unzipOutput), 0)
      << unzipOutput;
  // Merged units are named after the archive's real file, where a link points to one.
  const MergedArchive archive = ConvertMerged(extracted.Path(), fs::canonical(jar).string(), param.onlyUnder,
                                              param.leaveOut, param.setOptions);
  ASSERT_GT(archive.list.size(), 100u) << "too few classes read from " << jar;
  ASSERT_FALSE(archive.unitText.empty());

  const NameCounts names = CountNamesThatNeedRules(archive.list);
  if (param.kotlin) {
    EXPECT_GT(names.membersLeftOut + names.parametersRenamed, 0)
        << "the archive no longer holds the Kotlin names this check is meant to cover";
  }

  const PascalCheckReport report = CheckWithFreePascal({archive.unitText}, archive.list);
  std::cout << param.label << ": " << archive.list.size() << " classes, unit "
            << fs::path(archive.unitFile).filename().string() << " (" << archive.unitText.size()
            << " bytes)\n"
            << "  visible members left out for their names: " << names.membersLeftOut
            << ", parameter names rewritten from local tables: " << names.parametersRenamed << "\n"
            << "  stand-in JavaTypes declared " << report.standInTypes.size() << " types\n"
            << report.Summary();
  EXPECT_TRUE(report.unexpected.empty()) << report.Summary();
  EXPECT_TRUE(report.wholeTextCompiled) << report.Summary();
}

INSTANTIATE_TEST_SUITE_P(
    RealArchives, ArchiveCompiles,
    ::testing::Values(
        ArchiveCase{"java_base", "", "openjdk-17-jdk-headless", "java/", kJavaBaseLeaveOut, false,
                    SetWindowDefaults},
        ArchiveCase{"commons_lang3",
                    "/usr/share/java/commons-lang3.jar",
                    "libcommons-lang3-java",
                    "",
                    {},
                    false,
                    SetWindowDefaults},
        // The same archive with the naming options turned the other way ("JI" names, default bases,
        // type-signature comments, package-private members).
        ArchiveCase{"commons_lang3_other_options",
                    "/usr/share/java/commons-lang3.jar",
                    "libcommons-lang3-java",
                    "",
                    {},
                    false,
                    SetOtherNamingOptions},
        ArchiveCase{"guava", "/usr/share/java/guava.jar", "libguava-java", "", {}, false, SetWindowDefaults},
        ArchiveCase{
            "kotlin_stdlib", "/usr/share/java/kotlin-stdlib.jar", "kotlin", "", {}, true, SetWindowDefaults},
        ArchiveCase{"kotlinx_coroutines",
                    "/usr/share/java/kotlinx-coroutines-core.jar",
                    "libkotlinx-coroutines-java",
                    "",
                    {},
                    true,
                    SetWindowDefaults}),
    [](const ::testing::TestParamInfo<ArchiveCase>& info) { return std::string(info.param.label); });

// The worked example as its own unit (single mode, the converter's defaults): nothing to list.
TEST(WorkedExampleCompiles, SingleClassUnitCompilesWithoutAnyError) {
  TJavaClassFile counter;
  const std::string unit = counter.Convert(CompiledClass("classes-17-nodebug", "org/sample/Counter"), "", "");
  ASSERT_NE(unit.find("unit Androidapi.JNI.org.sample.Counter;"), std::string::npos);

  const PascalCheckReport report = CheckWithFreePascal({unit}, {&counter});
  EXPECT_TRUE(report.CompiledCleanly()) << report.Summary() << report.compilerOutput;
  EXPECT_EQ(report.standInTypes, std::vector<std::string>{"JString"});
}

// The check is not blind: a line that no name rule would let through is reported as an error of its
// own, not swallowed by a listed kind.
TEST(WorkedExampleCompiles, CheckReportsDeclarationsThatAreNoPascal) {
  TJavaClassFile counter;
  const std::string unit = counter.Convert(CompiledClass("classes-17-nodebug", "org/sample/Counter"), "", "");

  const struct {
    const char* what;
    const char* line;
    const char* after;  // the line it goes after
  } cases[] = {
      {"a Kotlin method name with a hyphen", "    function box-impl: JObject; cdecl;", "    { methods }"},
      {"a setter parameter that is a reserved word", "    procedure _Sets(as: Word);", "    { methods }"},
      {"a property setter's parameter as Kotlin names it", "    procedure setName(<set-?>: JString); cdecl;",
       "    { methods }"},
      {"an outer-instance parameter with its dollar sign", "    procedure attach(this$0: JObject); cdecl;",
       "    { methods }"},
      {"a method that differs only in case", "    function Describe: JString; cdecl;", "    { methods }"},
      {"a property named as a method", "    property Describe: JString read describe;", "    { Property }"},
      {"a uses entry with a reserved word between its dots", "  Androidapi.JNI.p.function.Tool, ", "uses"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::string broken = unit;
    const std::string after = std::string(c.after) + "\r\n";
    const size_t at = broken.find(after);
    ASSERT_NE(at, std::string::npos);
    broken.insert(at + after.size(), std::string(c.line) + "\r\n");
    const PascalCheckReport report = CheckWithFreePascal({broken}, {&counter});
    EXPECT_FALSE(report.unexpected.empty()) << report.Summary();
  }
}

}  // namespace
}  // namespace brastok
