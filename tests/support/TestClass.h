// The steps of a run for the classes of a test, done with the live functions: a class read into its
// model (ReadClassFile, ReadDexClass), passed through the class filter (IsClassAccessible) and, in
// single mode, planned and rendered as its own unit (PlanUnit, RenderUnitText) under a request made
// of the test's options and settings file (its change lists read as the run reads them,
// app/ChangeListFile.h); and the unit of several classes planned and rendered.
// The tests of the lower layers use the model alone; the tests of the unit writer and of conversion
// go through these.
#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "app/ChangeListFile.h"
#include "base/Platform.h"
#include "base/PathText.h"
#include "base/Text.h"
#include "classfile/ClassReading.h"
#include "translate/MemberTranslation.h"
#include "translate/UnitNaming.h"
#include "unitgen/ChangeLists.h"
#include "unitgen/UnitPlan.h"
#include "unitgen/UnitRender.h"

namespace brastok::testing {

// The options a test starts from: everything off but what most tests need of a class to be
// declared at all, package-private classes, and the registration of its interfaces.
inline ConversionOptions TestOptions() {
  ConversionOptions options;
  options.IsGetNoAccessForClass = true;
  options.IsAutoAddRegisterTypes = true;
  return options;
}

// The path of a class file below the folder it was found in, "\" as "/": the name the class comes
// under, as a run names an archive's entries. A file outside that folder, or none given, keeps its path.
inline std::string SourceNameBelow(const std::string& fileName, const std::string& baseDir) {
  namespace fs = std::filesystem;
  std::string relative = fileName;
  if (!baseDir.empty()) {
    const fs::path rel =
        PathFromUtf8(fileName).lexically_normal().lexically_relative(PathFromUtf8(baseDir).lexically_normal());
    if (!rel.empty()) relative = Utf8FromPath(rel);
  }
  return ReplaceAll(relative, '\\', '/');
}

// A unit as a test looks at it: its text, name and uses clause.
struct UnitText {
  std::string text;  // empty when the list declares nothing
  std::string unitName;
  std::vector<std::string> usedUnits;
};

inline UnitText RenderTestUnit(const UnitEntries& entries, const UnitRequest& request,
                               const UnitStamps* stamps = nullptr) {
  const UnitPlan plan = PlanUnit(entries, request);
  return {RenderUnitText(plan, stamps != nullptr ? *stamps : SystemUnitStamps()), plan.unitName, plan.usedUnits};
}

// What became of one class at its conversion, as a run sees it.
struct ConversionOutcome {
  enum class Kind {
    kNotDeclared,    // the class filter leaves the class out
    kForMergedUnit,  // merged mode: the class goes into the merged unit, written later
    kUnit,           // single mode: `unit` is the class's own unit
  };
  Kind kind = Kind::kNotDeclared;
  std::string className;
  UnitText unit;
};

// One class of a test: its model, the options and settings file it is converted under, and what
// converting it gave.
class TestClass {
 public:
  ConversionOptions options = TestOptions();
  std::string settingsFile;  // the change lists come from here; empty: none
  std::shared_ptr<const RunClassSet> runClasses;
  std::shared_ptr<const KnownDeclarations> known;  // the units the user has; null: none

  // Reads a class file into the model; false when it is none. Throws as ReadClassFile does.
  bool LoadData(std::string_view data, const std::string& fileName, const std::string& baseDir = "") {
    outcome_ = {};
    isClass_ = true;  // a file that passes the magic number is a class file, also when truncated
    isClass_ = ReadClassFile(data, SourceNameBelow(fileName, baseDir), model_, scratch_);
    return isClass_;
  }
  // The same on a file; one that cannot be read leaves the class reset, and throws.
  bool Load(const std::string& path, const std::string& baseDir = "") {
    outcome_ = {};
    isClass_ = false;
    model_ = TClassFile{};
    std::string bytes;
    ReadWholeFile(PathFromUtf8(path), bytes);
    return LoadData(bytes, path, baseDir);
  }
  bool LoadDexClass(const DexFile& dex, uint32_t classIndex) {
    outcome_ = {};
    isClass_ = true;
    ReadDexClass(dex, classIndex, model_, scratch_);
    return true;
  }

  // Converts the loaded class: its unit's text in single mode, else (merged mode, or a class the
  // filter leaves out) empty.
  std::string ConvertLoaded(const UnitStamps* stamps = nullptr) {
    outcome_ = {};
    outcome_.className = MakeClassName(model_);
    if (!IsClassAccessible(model_.AccessFlags, outcome_.className, options)) return {};
    if (options.MultiMode) {
      outcome_.kind = ConversionOutcome::Kind::kForMergedUnit;
      return {};
    }
    outcome_.kind = ConversionOutcome::Kind::kUnit;
    outcome_.unit = RenderTestUnit({UnitEntry(model_, options)}, Request(), stamps);
    return outcome_.unit.text;
  }
  // Loads and converts: empty also for a file that is no class file.
  std::string ConvertData(std::string_view data, const std::string& fileName, const std::string& baseDir = "") {
    return LoadData(data, fileName, baseDir) ? ConvertLoaded() : std::string();
  }
  std::string Convert(const std::string& path, const std::string& baseDir = "") {
    return Load(path, baseDir) ? ConvertLoaded() : std::string();
  }

  // The request a run would make for this class alone: its options, the change lists of its
  // settings file, the run's classes, the declarations it knows of.
  UnitRequest Request() const {
    UnitRequest request;
    request.options = options;
    request.changeLists = std::make_shared<const ChangeListSections>(ReadChangeListSections(settingsFile));
    request.runClasses = runClasses;
    request.known = known;
    return request;
  }

  const TClassFile& ClassFile() const { return model_; }
  bool IsLastNotAClass() const { return !isClass_; }
  const ConversionOutcome& Outcome() const { return outcome_; }
  // Converted for the merged unit (merged mode, the class declared).
  bool KeptForMergedUnit() const { return outcome_.kind == ConversionOutcome::Kind::kForMergedUnit; }
  // The class's name once converted and declared, else empty.
  std::string LastClassName() const {
    return outcome_.kind == ConversionOutcome::Kind::kNotDeclared ? std::string() : outcome_.className;
  }
  // The unit of the class alone once converted and declared, else empty.
  std::string LastUnitName() const { return LastClassName().empty() ? std::string() : ClassUnitName(LastClassName()); }
  const std::vector<std::string>& LastUsedUnits() const { return outcome_.unit.usedUnits; }

 private:
  TClassFile model_;
  bool isClass_ = true;  // nothing loaded yet is no failed load
  ConversionOutcome outcome_;
  ClassReadScratch scratch_;
};

// A unit's classes in list order; a place without a class is null.
using TestClassList = std::vector<TestClass*>;

// The plan of the unit of the classes of `list` as a run makes it: with the options of the first
// class and the change lists of its settings file; a list of more than one place is a merged unit
// named `unitName`, a list of one place the unit of its class.
inline UnitPlan PlanTestUnit(const TestClassList& list, const std::string& unitName) {
  UnitEntries entries(list.size());
  UnitRequest request;
  bool first = true;
  for (size_t i = 0; i < list.size(); ++i) {
    if (list[i] == nullptr) continue;
    entries[i] = UnitEntry(list[i]->ClassFile(), list[i]->options);
    if (!first) continue;
    request = list[i]->Request();
    first = false;
  }
  request.mode = list.size() > 1 ? UnitMode::kMerged : UnitMode::kSingle;
  request.unitName = unitName;
  return PlanUnit(entries, request);
}

// The unit of the classes of `list` as a run writes it (PlanTestUnit, then rendered).
inline UnitText WriteTestUnit(const TestClassList& list, const std::string& unitName,
                              const UnitStamps* stamps = nullptr) {
  const UnitPlan plan = PlanTestUnit(list, unitName);
  return {RenderUnitText(plan, stamps != nullptr ? *stamps : SystemUnitStamps()), plan.unitName, plan.usedUnits};
}

inline std::string MergedUnitText(const TestClassList& list, const std::string& unitName,
                                  const UnitStamps* stamps = nullptr) {
  return WriteTestUnit(list, unitName, stamps).text;
}

// The merged unit of `list` named after the archive `jarName`, which comes back as the path of the
// unit's file beside it ("/" + the file's name when it names no folder). Empty when the list
// declares nothing.
inline std::string MergedUnitOfArchive(const TestClassList& list, std::string& jarName) {
  const std::string unitName = MergedUnitName(jarName);
  std::string text = MergedUnitText(list, unitName);
  if (text.empty()) return text;
  std::string directory = DirectoryPart(jarName);
  if (directory.empty()) directory = "/";
  jarName = directory + unitName + ".pas";
  return text;
}

}  // namespace brastok::testing
