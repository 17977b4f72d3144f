// The Pascal compiler reads what the writer declares: the merged units of real archives, the bundled
// sample in both modes, the worked example and a library built on Android's classes compile against
// stand-ins of the RTL's JNI units that declare what Delphi 11's units declare, under their names.
// The units are made as a run makes them: knowing those declarations and with the shipped settings
// file. What may be left is what other libraries declare (their units and types, and errors that
// follow from such a type on its line); a syntax error, a duplicate identifier, a class named
// otherwise than the RTL names it or any other error fails. With the classes a unit only refers to
// declared in it, nothing may be left.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <iostream>
#include <memory>
#include <set>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "PascalCheck.h"
#include "support/ClassFileBuilder.h"
#include "support/DebianJars.h"
#include "support/Fixtures.h"
#include "support/TempDir.h"
#include "translate/ConstantPool.h"
#include "translate/MemberTranslation.h"
#include "translate/TypeTranslation.h"

namespace brastok {

using testing::MergedUnitOfArchive;
using testing::TestClass;
using testing::TestClassList;
namespace {

namespace fs = std::filesystem;
using testing::CheckWithFreePascal;
using testing::CompiledClass;
using testing::PascalCheckReport;
using testing::RtlStandIns;
using testing::RunCommand;
using testing::ShellQuoted;
using testing::TempDir;
using testing::UsesEntries;

// The options the main window starts with, as far as they shape a unit, with what a run beside the
// programs has: the shipped settings file and the RTL inventory.
void SetWindowDefaults(TestClass& c) {
  c.settingsFile = BRASTOK_DEFAULT_SETTINGS;
  c.known = RtlStandIns::Delphi11().Known();
  c.options.MultiMode = true;
  c.options.IsGetNoAccessForClass = true;
  c.options.IsGetNoAccessForItem = false;
  c.options.IsAutoAddDefineANDROID = false;
  c.options.IsJavaInstanceJI = false;
  c.options.IsAutoAddRegisterTypes = true;
  c.options.IsAutoAddTypeSignatures = false;
  c.options.IsUsesSuperClass = true;
  c.options.RenameDuplicateClassNameTo_NNN = true;
}

// The window's defaults with the classes that a unit only refers to declared in the unit itself.
void SetWindowDefaultsDeclaringExternalTypes(TestClass& c) {
  SetWindowDefaults(c);
  ConversionOptions options = c.options;
  options.IsDeclareExternalTypes = true;
  c.options = options;
}

// The other settings of the options that change names and headings.
void SetOtherNamingOptions(TestClass& c) {
  SetWindowDefaults(c);
  c.options.IsJavaInstanceJI = true;
  c.options.IsAutoAddTypeSignatures = true;
  c.options.IsUsesSuperClass = false;
  c.options.IsGetNoAccessForItem = true;
}

struct MergedArchive {
  std::vector<std::unique_ptr<TestClass>> owners;
  TestClassList list;
  std::string unitText;
  std::string unitFile;
};

// Every class file under `root`, in path order, converted in merged mode like a run does; only the
// files that Convert takes as classes to declare go into the list.
MergedArchive ConvertMerged(const std::string& root, const std::string& archivePath,
                            const std::string& onlyUnder, const std::set<std::string>& leaveOut,
                            const std::function<void(TestClass&)>& setOptions) {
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
    auto converter = std::make_unique<TestClass>();
    setOptions(*converter);
    if ((converter->Convert(file, root), !converter->KeptForMergedUnit())) continue;
    archive.list.push_back(converter.get());
    archive.owners.push_back(std::move(converter));
  }
  archive.unitFile = archivePath;
  archive.unitText = MergedUnitOfArchive(archive.list, archive.unitFile);
  return archive;
}

// The classes that the unit declares although the archive does not hold them: the [JavaSignature]
// lines of other classes than the list's.
int ExternalClassesDeclared(const MergedArchive& archive) {
  std::set<std::string> own;
  for (const TestClass* c : archive.list) own.insert(GetThisClassName(c->ClassFile()));
  int count = 0;
  for (const std::string& javaClass : testing::DeclaredJavaClasses(archive.unitText)) {
    if (own.count(javaClass) == 0) ++count;
  }
  return count;
}

// Names in the archive that are no Pascal identifiers as they stand: visible members left out for
// their name, and parameters of written methods whose local-variable name holds "$" or "<".
struct NameCounts {
  int membersLeftOut = 0;
  int parametersRenamed = 0;
};

NameCounts CountNamesThatNeedRules(const TestClassList& list) {
  NameCounts counts;
  for (const TestClass* c : list) {
    auto leftOut = [&](uint16_t flags, uint16_t nameIndex, const std::string& name) {
      const std::string raw = GetUtf8Text(c->ClassFile(), nameIndex);
      if (IsItemVisible(flags, c->options) && name.empty() && raw.find_first_of("-<>") != std::string::npos &&
          raw != "<init>" && raw != "<clinit>") {
        ++counts.membersLeftOut;
      }
    };
    // The members as the unit writer prepares them.
    const PreparedMembers members = PrepareMembers(c->ClassFile(), c->options);
    const TClassFile& model = c->ClassFile();
    for (size_t i = 0; i < members.Fields.size(); ++i)
      leftOut(model.Fields[i].Access_Flags, model.Fields[i].Name_Index, members.Fields[i].Name);
    for (size_t i = 0; i < members.Methods.size(); ++i) {
      const PreparedMethod& m = members.Methods[i];
      const TMethod_Info& info = model.Methods[i];
      leftOut(info.Access_Flags, info.Name_Index, m.Name);
      if (m.Name.empty() || !IsItemVisible(info.Access_Flags, c->options)) continue;
      size_t slots = (info.Access_Flags & ACC_STATIC) ? 0 : 1;
      for (const std::string& p :
           ParameterDescriptors(EntryParameterPart(model.PoolEntry(info.Descriptor_Index)))) {
        slots += (p == "J" || p == "D") ? 2 : 1;
      }
      const size_t firstSlot = (info.Access_Flags & ACC_STATIC) ? 0 : 1;
      for (const auto& a : info.Attributes) {
        for (const auto& inner : a.code_attributes) {
          for (const auto& row : inner.LocalVariableTables) {
            if (row.Index < firstSlot || row.Index >= slots) continue;
            if (GetUtf8Text(c->ClassFile(), row.Name_Index).find_first_of("$<") != std::string::npos) {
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
  std::string label;
  std::string jar;            // empty: the java.base jar of the build
  const char* debianPackage;  // what provides the jar, for the message when it is missing
  std::string onlyUnder;      // a folder of the archive, or empty for all of it
  std::set<std::string> leaveOut;
  bool kotlin;  // compiled by Kotlin: must hold names that the rules drop or rewrite
  std::function<void(TestClass&)> setOptions;
  size_t minClasses = 100;  // fewer means the archive was not read
  std::set<std::string> allowedKinds = testing::kMissingLibraryKinds;
  // Jars converted with it into the one unit, as a run of several inputs does (the library it
  // needs), and their Debian packages.
  std::vector<std::pair<std::string, const char*>> companions = {};
};

std::ostream& operator<<(std::ostream& out, const ArchiveCase& c) { return out << c.label; }

// With the classes it only refers to declared, a unit stands on its own: it compiles without any
// error, and only this compiler's shortening of long identifiers remains.
const std::set<std::string> kStandsOnItsOwn = {testing::kLongIdentifier};

// Of java.base, the java.* packages (about 3,100 classes): Free Pascal 3.2 fails internally on a
// unit with more than about 3,400 generic import classes, which the whole module (6,300) exceeds.
// Several hundred of its classes are also what the RTL's units declare (the JavaTypes stand-in among
// them): the merged unit sees those names too. java.lang.Object is left out: its J-name is the
// bridge's own JObject, and it has no super class to derive from.
const std::set<std::string> kJavaBaseLeaveOut = {"java/lang/Object.class"};

// Unpacks `jar` into `folder`.
void Unpack(const std::string& jar, const std::string& folder) {
  std::string output;
  if (RunCommand("unzip -q -o " + ShellQuoted(jar) + " -d " + ShellQuoted(folder), output) != 0) {
    throw std::runtime_error("cannot unpack " + jar + ": " + output);
  }
}

class ArchiveCompiles : public ::testing::TestWithParam<ArchiveCase> {};

TEST_P(ArchiveCompiles, MergedUnitLeavesOnlyWhatOtherLibrariesDeclare) {
  const ArchiveCase& param = GetParam();
  const std::string jar = param.jar.empty() ? testing::JavaBaseJar() : param.jar;
  if (!param.jar.empty()) {
    ASSERT_TRUE(testing::IsInstalledJar(jar, param.debianPackage));
  }

  TempDir extracted("brastok-pascal");
  Unpack(jar, extracted.Path());
  for (const auto& [companion, debianPackage] : param.companions) {
    ASSERT_TRUE(testing::IsInstalledJar(companion, debianPackage));
    Unpack(companion, extracted.Path());
  }
  // Merged units are named after the archive's real file, where a link points to one.
  const MergedArchive archive = ConvertMerged(extracted.Path(), fs::canonical(jar).string(), param.onlyUnder,
                                              param.leaveOut, param.setOptions);
  ASSERT_GE(archive.list.size(), param.minClasses) << "too few classes read from " << jar;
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
            << "  external classes declared: " << ExternalClassesDeclared(archive) << "\n"
            << "  visible members left out for their names: " << names.membersLeftOut
            << ", parameter names rewritten from local tables: " << names.parametersRenamed << "\n"
            << "  names of the RTL stand-ins used: " << report.standInTypes.size() << "\n"
            << report.Summary();
  EXPECT_EQ(report.syntaxErrors, 0) << report.Summary();
  EXPECT_EQ(report.duplicateIdentifiers, 0) << report.Summary();
  EXPECT_EQ(report.ErrorsOutside(param.allowedKinds), 0) << report.Summary();
  EXPECT_TRUE(report.wholeTextCompiled) << report.Summary();
}

ArchiveCase DebianJar(const char* label, const char* jarName, const char* debianPackage, bool kotlin = false,
                      size_t minClasses = 100) {
  return ArchiveCase{label,  testing::DebianJar(jarName), debianPackage, "", {},
                     kotlin, SetWindowDefaults,           minClasses};
}

// okhttp with the jar it needs, okio: one unit of both, as the command line makes of the two inputs.
ArchiveCase OkHttpWithOkio() {
  ArchiveCase c = DebianJar("okhttp", "okhttp.jar", "libokhttp-java");
  c.companions = {{testing::DebianJar("okio.jar"), "libokio-java"}};
  return c;
}

// The libraries of the Debian packages, as the window converts them.
std::vector<ArchiveCase> LibraryArchives() {
  return {
      DebianJar("commons_lang3", "commons-lang3.jar", "libcommons-lang3-java"),
      DebianJar("guava", "guava.jar", "libguava-java"),
      // Annotation types and their checkers, fewer than a hundred classes.
      DebianJar("jsr305", "jsr305.jar", "libjsr305-java", false, 30),
      DebianJar("kotlin_stdlib", "kotlin-stdlib.jar", "kotlin", true),
      DebianJar("kotlinx_coroutines", "kotlinx-coroutines-core.jar", "libkotlinx-coroutines-java", true),
      DebianJar("commons_io", "commons-io.jar", "libcommons-io-java"),
      DebianJar("commons_text", "commons-text.jar", "libcommons-text-java"),
      DebianJar("commons_collections3", "commons-collections3.jar", "libcommons-collections3-java"),
      DebianJar("jsoup", "jsoup.jar", "libjsoup-java"),
      OkHttpWithOkio(),
      DebianJar("guice", "guice.jar", "libguice-java"),
      DebianJar("protobuf", "protobuf.jar", "libprotobuf-java"),
      DebianJar("joda_time", "joda-time.jar", "libjoda-time-java"),
  };
}

std::vector<ArchiveCase> RealArchives() {
  std::vector<ArchiveCase> cases = {
      ArchiveCase{"java_base", "", "openjdk-17-jdk-headless", "java/", kJavaBaseLeaveOut, false,
                  SetWindowDefaults},
      // commons-lang3 with the naming options turned the other way ("JI" names, default bases,
      // type-signature comments, package-private members).
      ArchiveCase{"commons_lang3_other_options",
                  testing::DebianJar("commons-lang3.jar"),
                  "libcommons-lang3-java",
                  "",
                  {},
                  false,
                  SetOtherNamingOptions,
                  100},
  };
  for (const ArchiveCase& library : LibraryArchives()) cases.push_back(library);
  return cases;
}

// The same libraries with the classes they only refer to declared in their units: nothing is left to
// other libraries.
std::vector<ArchiveCase> ArchivesDeclaringExternalTypes() {
  std::vector<ArchiveCase> cases = LibraryArchives();
  for (ArchiveCase& c : cases) {
    c.label += "_declaring_external_types";
    c.setOptions = SetWindowDefaultsDeclaringExternalTypes;
    c.allowedKinds = kStandsOnItsOwn;
  }
  return cases;
}

// Sets of options that shape a unit: the window's defaults, and others on top of them.
struct OptionSet {
  const char* label;
  void (*change)(ConversionOptions&);
};
const OptionSet kOptionSets[] = {
    {"window_defaults", [](ConversionOptions&) {}},
    {"ji_names", [](ConversionOptions& o) { o.IsJavaInstanceJI = true; }},
    {"public_classes_only", [](ConversionOptions& o) { o.IsGetNoAccessForClass = false; }},
    {"everything_on",
     [](ConversionOptions& o) {
       o.IsAutoAddDefineANDROID = true;
       o.IsGetNoAccessForItem = true;
       o.IsAutoAddTypeSignatures = true;
       o.IsJavaInstanceJI = true;
     }},
    {"no_super_classes_no_registration",
     [](ConversionOptions& o) {
       o.IsUsesSuperClass = false;
       o.IsAutoAddRegisterTypes = false;
     }},
};

// The libraries whose merged units stand on their own under every option set.
std::vector<ArchiveCase> OptionSetArchives() {
  return {
      DebianJar("guava", "guava.jar", "libguava-java"),
      DebianJar("kotlin_stdlib", "kotlin-stdlib.jar", "kotlin", true),
      DebianJar("gson", "gson.jar", "libgoogle-gson-java", false, 50),
      DebianJar("jsr305", "jsr305.jar", "libjsr305-java", false, 30),
      DebianJar("commons_lang3", "commons-lang3.jar", "libcommons-lang3-java"),
      DebianJar("jackson_databind", "jackson-databind.jar", "libjackson2-databind-java"),
      OkHttpWithOkio(),
      DebianJar("commons_io", "commons-io.jar", "libcommons-io-java"),
      DebianJar("guice", "guice.jar", "libguice-java"),
      DebianJar("jsoup", "jsoup.jar", "libjsoup-java"),
      DebianJar("protobuf", "protobuf.jar", "libprotobuf-java"),
      DebianJar("joda_time", "joda-time.jar", "libjoda-time-java"),
  };
}

// Each of those libraries under each option set, with the classes it only refers to declared.
std::vector<ArchiveCase> ArchivesUnderOptionSets() {
  std::vector<ArchiveCase> cases;
  for (const ArchiveCase& archive : OptionSetArchives()) {
    for (const OptionSet& set : kOptionSets) {
      ArchiveCase c = archive;
      c.label += std::string("_") + set.label;
      c.setOptions = [change = set.change](TestClass& converter) {
        SetWindowDefaultsDeclaringExternalTypes(converter);
        ConversionOptions options = converter.options;
        change(options);
        converter.options = options;
      };
      c.allowedKinds = kStandsOnItsOwn;
      cases.push_back(std::move(c));
    }
  }
  return cases;
}

std::string ArchiveCaseName(const ::testing::TestParamInfo<ArchiveCase>& info) { return info.param.label; }

INSTANTIATE_TEST_SUITE_P(RealArchives, ArchiveCompiles, ::testing::ValuesIn(RealArchives()), ArchiveCaseName);
INSTANTIATE_TEST_SUITE_P(UnitsOnTheirOwn, ArchiveCompiles,
                         ::testing::ValuesIn(ArchivesDeclaringExternalTypes()), ArchiveCaseName);
INSTANTIATE_TEST_SUITE_P(OptionSets, ArchiveCompiles, ::testing::ValuesIn(ArchivesUnderOptionSets()),
                         ArchiveCaseName);

// The bundled sample, as the window converts it.
std::string SampleJar() { return std::string(BRASTOK_SAMPLES_DIR) + "/shapes.jar"; }

TEST(SampleJarCompiles, MergedUnitCompilesWithoutAnyError) {
  TempDir extracted("brastok-pascal");
  Unpack(SampleJar(), extracted.Path());
  const MergedArchive archive = ConvertMerged(extracted.Path(), SampleJar(), "", {}, SetWindowDefaults);
  ASSERT_EQ(archive.list.size(), 7u);

  const PascalCheckReport report = CheckWithFreePascal({archive.unitText}, archive.list);
  EXPECT_TRUE(report.CompiledCleanly()) << report.Summary() << report.compilerOutput;
}

// One unit per class; a class's unit uses the units of the sample's classes it refers to, its super
// class's among them, and all of them compile together.
TEST(SampleJarCompiles, SingleClassUnitsCompileTogetherWithoutAnyError) {
  TempDir extracted("brastok-pascal");
  Unpack(SampleJar(), extracted.Path());
  std::vector<std::string> files;
  for (const auto& entry : fs::recursive_directory_iterator(extracted.Path())) {
    if (entry.path().extension() == ".class") files.push_back(entry.path().string());
  }
  std::sort(files.begin(), files.end());
  std::vector<std::unique_ptr<TestClass>> owners;
  TestClassList list;
  std::vector<std::string> units;
  for (const std::string& file : files) {
    auto converter = std::make_unique<TestClass>();
    SetWindowDefaults(*converter);
    converter->options.MultiMode = false;
    units.push_back(converter->Convert(file, extracted.Path()));
    ASSERT_NE(units.back().find("unit Androidapi.JNI.com.example.shapes."), std::string::npos) << file;
    list.push_back(converter.get());
    owners.push_back(std::move(converter));
  }
  ASSERT_EQ(units.size(), 7u);

  const PascalCheckReport report = CheckWithFreePascal(units, list);
  EXPECT_TRUE(report.CompiledCleanly()) << report.Summary() << report.compilerOutput;
}

// Units of one class each, where classes of two packages share a simple name and a library's class
// shares one with java.util: a unit names such a class by its unit, the run's interface by its "JI"
// name when the option asks for it, and all the units compile together.
TEST(SingleClassUnitsCompile, ClassesOfOneNameInTwoPackagesAreToldApartByTheirUnits) {
  struct Member {
    uint16_t access;
    const char* name;
    const char* descriptor;
  };
  struct ClassSpec {
    const char* name;
    uint16_t access;
    std::vector<Member> fields, methods;
  };
  const ClassSpec specs[] = {
      {"com/acme/util/Config", 0x0021, {}, {{0x0001, "name", "()Ljava/lang/String;"}}},
      {"com/acme/util/Listener", 0x0601, {}, {{0x0401, "changed", "(Lcom/acme/util/Config;)V"}}},
      {"com/lib/Optional", 0x0021, {}, {{0x0001, "get", "()Ljava/lang/Object;"}}},
      {"com/acme/widgets/Config",
       0x0021,
       {{0x0001, "util", "Lcom/acme/util/Config;"}},
       {{0x0001, "listen", "(Lcom/acme/util/Listener;)V"},
        {0x0001, "opt", "()Lcom/lib/Optional;"},
        {0x0001, "javaOpt", "()Ljava/util/Optional;"},
        {0x0001, "copy", "()Lcom/acme/widgets/Config;"},
        {0x0009, "all", "()[Lcom/acme/util/Config;"}}},
  };
  std::vector<std::pair<std::string, std::string>> classes;  // file name, bytes
  for (const ClassSpec& spec : specs) {
    testing::ClassFileBuilder b;
    b.SetClass(spec.name, "java/lang/Object", spec.access);
    for (const Member& f : spec.fields) b.AddField(f.access, f.name, f.descriptor);
    for (const Member& m : spec.methods) b.AddMethod(m.access, m.name, m.descriptor);
    classes.emplace_back(std::string(spec.name) + ".class", b.Build());
  }

  for (const bool ji : {false, true}) {
    SCOPED_TRACE(ji ? "JI names" : "J names");
    auto run = std::make_shared<RunClassSet>();
    for (const auto& [file, bytes] : classes) run->names.insert(file.substr(0, file.size() - 6));
    run->interfaces.insert("com/acme/util/Listener");
    std::vector<std::unique_ptr<TestClass>> owners;
    TestClassList list;
    std::vector<std::string> units;
    for (const auto& [file, bytes] : classes) {
      auto converter = std::make_unique<TestClass>();
      SetWindowDefaultsDeclaringExternalTypes(*converter);
      converter->options.MultiMode = false;
      converter->options.IsJavaInstanceJI = ji;
      converter->runClasses = run;
      units.push_back(converter->ConvertData(bytes, file, ""));
      list.push_back(converter.get());
      owners.push_back(std::move(converter));
    }
    const std::string& widgets = units.back();
    const std::string listenerName = ji ? "JIListener" : "JListener";
    for (const std::string& line :
         {std::string("    function _Getutil: Androidapi.JNI.com.acme.util.Config.JConfig;"),
          "    procedure listen(P1: " + listenerName + "); cdecl;",
          std::string("    function opt: Androidapi.JNI.com.lib.Optional.JOptional; cdecl;"),
          std::string("    function javaOpt: Androidapi.JNI.JavaTypes.JOptional; cdecl;"),
          std::string("    function copy: JConfig; cdecl;"),
          std::string("    {class} function all: "
                      "TJavaObjectArray<Androidapi.JNI.com.acme.util.Config.JConfig>; cdecl;")}) {
      EXPECT_NE(widgets.find("\r\n" + line + "\r\n"), std::string::npos) << line << "\n" << widgets;
    }
    const PascalCheckReport report = CheckWithFreePascal(units, list);
    EXPECT_TRUE(report.CompiledCleanly()) << report.Summary() << report.compilerOutput;
  }
}

// The interfaces a unit declares, forward declarations included.
std::set<std::string> DeclaredInterfaces(const std::string& unitText) {
  std::set<std::string> names;
  std::istringstream in(unitText);
  for (std::string line; std::getline(in, line);) {
    const size_t end = line.find(" = interface");
    if (line.compare(0, 3, "  J") == 0 && end != std::string::npos) names.insert(line.substr(2, end - 2));
  }
  return names;
}

// A library built on Android's classes, converted with the default settings file and the shipped
// RTL's declarations: its uses clause names the RTL's units of those classes, and it compiles
// against stand-ins of them. With the classes it only refers to declared, nothing of Android's is
// declared in the unit either: the RTL declares them.
TEST(AndroidLibraryCompiles, MergedUnitUsesTheRtlUnitsOfAndroidPackages) {
  TempDir extracted("brastok-pascal");
  Unpack(testing::AndroidLibraryJar(), extracted.Path());
  for (const bool declareExternalTypes : {false, true}) {
    SCOPED_TRACE(declareExternalTypes ? "external types declared" : "external types not declared");
    const MergedArchive archive =
        ConvertMerged(extracted.Path(), testing::AndroidLibraryJar(), "", {}, [&](TestClass& c) {
          SetWindowDefaults(c);
          ConversionOptions options = c.options;
          options.IsDeclareExternalTypes = declareExternalTypes;
          c.options = options;
          c.settingsFile = BRASTOK_DEFAULT_SETTINGS;
          c.known = RtlStandIns::Delphi11().Known();
        });
    ASSERT_EQ(archive.list.size(), 2u);

    const std::vector<std::string> uses = UsesEntries(archive.unitText);
    for (const char* unit :
         {"Androidapi.JNI.App", "Androidapi.JNI.GraphicsContentViewText", "Androidapi.JNI.Os"}) {
      EXPECT_EQ(std::count(uses.begin(), uses.end(), unit), 1) << unit << "\n" << archive.unitText;
    }
    EXPECT_EQ(
        DeclaredInterfaces(archive.unitText),
        (std::set<std::string>{"JMainActivityClass", "JMainActivity", "JPreferencesClass", "JPreferences"}))
        << archive.unitText;
    EXPECT_EQ(ExternalClassesDeclared(archive), 0) << archive.unitText;

    const PascalCheckReport report = CheckWithFreePascal({archive.unitText}, archive.list);
    EXPECT_TRUE(report.CompiledCleanly()) << report.Summary() << report.compilerOutput << archive.unitText;
  }
}

// The worked example as its own unit (single mode, the converter's defaults): nothing to list.
TEST(WorkedExampleCompiles, SingleClassUnitCompilesWithoutAnyError) {
  TestClass counter;
  const std::string unit = counter.Convert(CompiledClass("classes-17-nodebug", "org/sample/Counter"), "");
  ASSERT_NE(unit.find("unit Androidapi.JNI.org.sample.Counter;"), std::string::npos);

  const PascalCheckReport report = CheckWithFreePascal({unit}, {&counter});
  EXPECT_TRUE(report.CompiledCleanly()) << report.Summary() << report.compilerOutput;
  EXPECT_EQ(report.standInTypes, std::vector<std::string>{"JString"});
}

// The check is not blind: a line that no name rule would let through is reported as an error of its
// own, not swallowed by a listed kind, and counted as the syntax error or duplicate identifier it is,
// so that the strict checks of the archives can fail.
TEST(WorkedExampleCompiles, CheckReportsDeclarationsThatAreNoPascal) {
  TestClass counter;
  const std::string unit = counter.Convert(CompiledClass("classes-17-nodebug", "org/sample/Counter"), "");

  enum Counted { kSyntaxError, kDuplicateIdentifier };
  const struct {
    const char* what;
    const char* line;
    const char* after;  // the line it goes after
    Counted counted;
  } cases[] = {
      {"a Kotlin method name with a hyphen", "    function box-impl: JObject; cdecl;", "    { methods }",
       kSyntaxError},
      {"a setter parameter that is a reserved word", "    procedure _Sets(as: Word);", "    { methods }",
       kSyntaxError},
      {"a property setter's parameter as Kotlin names it", "    procedure setName(<set-?>: JString); cdecl;",
       "    { methods }", kSyntaxError},
      {"an outer-instance parameter with its dollar sign", "    procedure attach(this$0: JObject); cdecl;",
       "    { methods }", kSyntaxError},
      {"a reserved word as a method name", "    function end: JString; cdecl;", "    { methods }",
       kSyntaxError},
      {"a uses entry with a reserved word between its dots", "  Androidapi.JNI.p.function.Tool, ", "uses",
       kSyntaxError},
      {"the same method twice", "    function describe: JString; cdecl;", "    { methods }",
       kDuplicateIdentifier},
      {"a method that differs only in case", "    function Describe: JString; cdecl;", "    { methods }",
       kDuplicateIdentifier},
      {"an overload that differs only in case", "    function DESCRIBE(P1: Integer): JString; cdecl;",
       "    { methods }", kDuplicateIdentifier},
      {"a property named as a method", "    property Describe: JString read describe;", "    { Property }",
       kDuplicateIdentifier},
      {"an interface declared twice", "  JCounter = interface(JObject) end;",
       "  TJCounter = class(TJavaGenericImport<JCounterClass, JCounter>) end;", kDuplicateIdentifier},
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
    EXPECT_GT(report.ErrorsOutside(testing::kMissingLibraryKinds), 0) << report.Summary();
    EXPECT_GT(c.counted == kSyntaxError ? report.syntaxErrors : report.duplicateIdentifiers, 0)
        << report.Summary();
  }
}

// The stand-ins declare what each RTL's inventory gives each unit, under the RTL's names, and nothing
// else: a hand-written unit that derives from a class's two interfaces and names its import class
// compiles exactly when the class is in the unit it uses.
TEST(PascalRtlStandIns, DeclareTheInventorysClassesInTheirUnits) {
  const RtlStandIns& delphi11 = RtlStandIns::Delphi11();
  const RtlStandIns& delphi10_1 = RtlStandIns::Delphi10_1();
  const struct {
    const RtlStandIns& rtl;
    const char* unit;
    const char* name;
    bool compiles;
    const char* why;
  } cases[] = {
      {delphi11, "Androidapi.JNI.JavaTypes", "Jlang_Class", true, "java.lang.Class under the RTL's name"},
      {delphi11, "Androidapi.JNI.JavaTypes", "JClass", false, "the RTL does not call it JClass"},
      {delphi11, "Androidapi.JNI.JavaTypes", "JString", true, "java.lang.String"},
      {delphi11, "Androidapi.JNI.JavaTypes", "JCharacter", false, "no RTL unit declares java.lang.Character"},
      {delphi11, "Androidapi.JNI.JavaTypes", "JMap_Entry", false, "nor java.util.Map$Entry"},
      {delphi11, "Androidapi.JNI.JavaTypes", "JOptional", true, "Delphi 11 has java.util.Optional"},
      {delphi10_1, "Androidapi.JNI.JavaTypes", "JOptional", false, "Delphi 10.1 has not"},
      {delphi11, "Androidapi.JNI.GraphicsContentViewText", "JView_OnClickListener", true, "a nested class"},
      {delphi11, "Androidapi.JNI.JavaTypes", "JView_OnClickListener", false, "its unit is another"},
      {delphi11, "Androidapi.JNI.Net", "Jnet_Uri", true, "android.net.Uri"},
      {delphi11, "Androidapi.JNI.Util", "Jutil_Size", true, "android.util.Size"},
      {delphi11, "Androidapi.JNI.Os", "JBundle", true, "android.os.Bundle"},
      {delphi11, "Androidapi.JNI.App", "JActivity", true, "android.app.Activity"},
      {delphi10_1, "Androidapi.JNI.JavaUtil", "JArrayList", true, "a class that two units of 10.1 declare"},
      {delphi10_1, "Androidapi.JNI.JavaTypes", "JArrayList", true, "the other of the two"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.unit) + " " + c.name + ": " + c.why);
    const std::string name = c.name;
    const std::string unit =
        "unit StandInProbe;\r\n\r\ninterface\r\n\r\nuses\r\n  Androidapi.JNIBridge,\r\n  " +
        std::string(c.unit) + ";\r\n\r\ntype\r\n  JProbeClass = interface(" + name +
        "Class)\r\n  end;\r\n\r\n  JProbe = interface(" + name + ")\r\n  end;\r\n\r\n  TJProbe = T" + name +
        ";\r\n\r\nimplementation\r\n\r\nend.\r\n";
    const PascalCheckReport report = CheckWithFreePascal({unit}, {}, c.rtl);
    EXPECT_EQ(report.CompiledCleanly(), c.compiles) << report.Summary() << report.compilerOutput;
  }
  EXPECT_EQ(delphi11.Classes().size(), 2321u);
  EXPECT_EQ(delphi10_1.Classes().size(), 2157u);
}

// A class named like a core class that derives from it and takes it as a parameter. The unit sees the
// stand-in's names: a merged unit numbers the class (without the suffix it derives from itself); a
// unit of the class alone keeps its name, which other units know it by, and names the core class by
// its unit instead.
TEST(PascalJavaTypesStandIn, UnitThatRepeatsACoreClassNameIsCheckedAgainstIt) {
  testing::ClassFileBuilder b;
  b.SetClass("com/example/Date", "java/util/Date", 0x0021);
  b.AddMethod(0x0001, "<init>", "()V");
  b.AddMethod(0x0001, "after", "(Ljava/util/Date;)Z");
  b.AddMethod(0x0001, "copy", "()Lcom/example/Date;");
  const std::string bytes = b.Build();
  testing::ClassFileBuilder other;
  other.SetClass("com/example/Other", "java/lang/Object", 0x0021);
  const std::string otherBytes = other.Build();
  for (const bool merged : {false, true}) {
    for (const bool rename : {true, false}) {
      SCOPED_TRACE(std::string(merged ? "merged" : "single") +
                   (rename ? ", numbered suffix" : ", names as they stand"));
      TestClass converter, second;
      SetWindowDefaults(converter);
      SetWindowDefaults(second);
      converter.options.MultiMode = merged;
      converter.options.RenameDuplicateClassNameTo_NNN = rename;
      std::string unit = converter.ConvertData(bytes, "com/example/Date.class", "");
      TestClassList list = {&converter};
      if (merged) {
        ASSERT_TRUE(second.ConvertData(otherBytes, "com/example/Other.class", "").empty() &&
                    second.KeptForMergedUnit());
        list.push_back(&second);
        std::string jar = "dates.jar";
        unit = MergedUnitOfArchive(list, jar);
      } else {
        ASSERT_NE(unit.find("unit Androidapi.JNI.com.example.Date;"), std::string::npos) << unit;
        EXPECT_NE(unit.find("  JDate = interface(Androidapi.JNI.JavaTypes.JDate)"), std::string::npos)
            << unit;
      }
      const PascalCheckReport report = CheckWithFreePascal({unit}, list);
      if (rename || !merged) {
        EXPECT_TRUE(report.CompiledCleanly()) << report.Summary() << unit;
      } else {
        EXPECT_GT(report.ErrorsOutside(testing::kMissingLibraryKinds), 0) << report.Summary() << unit;
      }
    }
  }
}

}  // namespace
}  // namespace brastok
