#include "app/ConversionRun.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <exception>
#include <filesystem>
#include <memory>
#include <optional>
#include <stdexcept>
#include <system_error>
#include <vector>

#include "app/ArchiveType.h"
#include "app/ChangeListFile.h"
#include "app/ClassSelection.h"
#include "app/ClassSources.h"
#include "app/ClassTurns.h"
#include "app/FileSystem.h"
#include "app/KnownUnits.h"
#include "app/UnitFile.h"
#include "app/UnitLoops.h"
#include "base/PathText.h"
#include "base/Platform.h"
#include "base/Text.h"
#include "translate/UnitNaming.h"
#include "unitgen/UnitPlan.h"
#include "unitgen/UnitRender.h"
#include "unitgen/UnitStamps.h"

namespace fs = std::filesystem;

namespace brastok {

namespace {

using namespace runtext;

void EnsureDirectory(const std::string& dir) {
  if (IsExistingDirectory(dir)) return;
  std::error_code error;
  fs::create_directories(PathFromUtf8(dir), error);
  if (error) throw std::runtime_error("cannot create " + dir + ": " + error.message());
}

bool IsClassFileInput(const std::string& inputPath) { return HasClassExtension(FileNamePart(inputPath)); }

// A folder typed as "lib/classes/" is named as "lib/classes" is, after its last part.
std::string WithoutTrailingSeparators(std::string path) {
  while (path.size() > 1 && FileNamePart(path).empty()) path.pop_back();
  return path;
}

// Ends a run that its host asked to stop; caught by RunConversion.
struct RunStopped {};

// Whether a single-mode unit needs to know the other classes of the run before it is written: to
// leave them to their own units rather than declare them, to name interfaces "JI", or to find them
// in their own units rather than in a known unit that declares them too.
bool NeedsTheRunsClasses(const ConversionOptions& options, bool knowsUnits) {
  return options.IsDeclareExternalTypes || options.IsJavaInstanceJI || knowsUnits;
}

class Run {
 public:
  Run(const RunRequest& request, RunHost& host)
      : request_(request), host_(host), changeLists_(request.iniFileName) {}
  // Performs the run; a run that its host stops ends with a line that says so.
  RunOutcome Perform();

 private:
  RunOutcome PerformSteps();
  void CheckRequest();
  bool RefusesMissingPaths();
  bool RefusesUnknownFormats();
  bool RefusesKnownSources();
  void ReadInputs();
  // The request for the class or unit under way: the options of this moment, in the mode of the run.
  UnitRequest RequestNow(bool merged);
  // One class's turn: its log lines, its unit (single mode) or its place in the merged unit.
  void TakeTurn(size_t index, bool merged);
  bool LogAndSaveResult(const ClassSource& item, bool merged, const ClassResult& result);
  void WriteMergedUnit(const std::string& lastRelativeName);
  void ReportUnitLoops();
  void ReportSummary(bool stopped);
  bool StopRequested() const { return host_.StopRequested(); }
  const UnitStamps& Stamps() const { return request_.stamps != nullptr ? *request_.stamps : SystemUnitStamps(); }
  const char* Text(const RunText& text) const { return Say(text, request_.language); }
  void ThrowIfStopped() const {
    if (StopRequested()) throw RunStopped{};
  }

  const RunRequest& request_;
  RunHost& host_;
  const std::chrono::steady_clock::time_point started_ = std::chrono::steady_clock::now();
  ChangeListFile changeLists_;           // the settings file's change lists, read when they changed
  std::vector<std::string> inputPaths_;  // trimmed; never empty once the checks passed
  std::string outputDir_;
  std::string mergedUnitName_;
  std::optional<ClassSelection> selection_;  // none: every class file is converted
  RunInputs inputs_;                         // the classes to convert, in order
  std::optional<ClassTurns> turns_;          // converts them, each at its turn
  std::shared_ptr<const RunClassSet> runClasses_;  // single mode: the classes that get units
  KnownReading known_;                             // one set of declarations for every unit
  UnitEntries mergedEntries_;               // one place per class file; without a class when blank
  std::vector<WrittenUnit> writtenUnits_;  // single mode: the units saved, in order
  RunSummary summary_;
};

// The parts of the request that a front checks before it starts a run (the command line does); a
// run given them anyway ends before it does anything.
void Run::CheckRequest() {
  if (!request_.unitName.empty() && !IsValidUnitName(request_.unitName))
    throw std::invalid_argument("not a valid unit name: '" + request_.unitName + "'");
  if (!request_.classPatterns.empty()) selection_.emplace(request_.classPatterns);
}

// Refuses the first input that is no file or folder, then an output folder that does not exist.
// True when one was refused.
bool Run::RefusesMissingPaths() {
  for (const std::string& path : request_.inputPaths) inputPaths_.emplace_back(Trim(path));
  const auto missing = [](const std::string& path) { return !IsExistingFile(path) && !IsExistingDirectory(path); };
  const auto firstMissing = std::find_if(inputPaths_.begin(), inputPaths_.end(), missing);
  if (inputPaths_.empty() || firstMissing != inputPaths_.end()) {
    const std::string named = inputPaths_.empty() || firstMissing->empty() ? "" : Text(kInputNamed) + *firstMissing;
    host_.Refuse(Text(kRefuseFileName), RunField::kInputFile, named);
    return true;
  }
  outputDir_ = std::string(Trim(request_.outputDir));
  if (!IsExistingDirectory(outputDir_)) {
    host_.Refuse(Text(kRefuseOutputDir), RunField::kOutputDir, outputDir_.empty() ? "" : Text(kOutputNamed) + outputDir_);
    return true;
  }
  return false;
}

// Refuses the first input that is neither a class file, a folder, a zip archive nor a DEX file.
bool Run::RefusesUnknownFormats() {
  for (const std::string& path : inputPaths_) {
    if (IsClassFileInput(path) || IsExistingDirectory(path)) continue;
    const uint8_t type = GetFileArchiveType(path);
    if (type != kArchiveZip && type != kArchiveDex) {
      host_.Refuse(Text(kRefuseFormat), RunField::kInputFile, Text(kInputNamed) + path);
      return true;
    }
  }
  return false;
}

// Reads the known declarations; refuses the first source that gives none.
bool Run::RefusesKnownSources() {
  try {
    known_ = ReadKnownDeclarations(request_.knownPaths, request_.rtlPath);
  } catch (const KnownSourceError& error) {
    const KnownSourceRefusal refusal = RefusalOf(error, request_.language);
    host_.Refuse(refusal.text, RunField::kKnownUnits, refusal.subject);
    return true;
  }
  return false;
}

// Reads the classes of the inputs into memory; those that the class patterns leave out are passed
// over without being read (their names are all the patterns need).
void Run::ReadInputs() {
  InputReading how;
  how.byteLimit = request_.inputByteLimit;
  if (selection_) {
    how.wanted = [this](const std::string& name) {
      const bool selected = selection_->Selects(DottedClassName(name));
      if (!selected) ++summary_.leftOut;
      return selected;
    };
  }
  how.stopRequested = [this] { return StopRequested(); };
  inputs_ = ReadRunInputs(inputPaths_, how);
  ThrowIfStopped();
  if (selection_) {
    for (const std::string& pattern : selection_->Unmatched()) host_.ReportUnmatchedClassPattern(pattern);
  }
}

RunOutcome Run::Perform() {
  try {
    return PerformSteps();
  } catch (const RunStopped&) {
    host_.AddInfo(Text(kStopped));
    ReportSummary(true);
    return RunOutcome::kInterrupted;
  }
}

RunOutcome Run::PerformSteps() {
  CheckRequest();
  if (RefusesMissingPaths() || RefusesKnownSources()) return RunOutcome::kRefused;
  host_.SaveSettings();  // once the inputs and the output folder exist
  if (RefusesUnknownFormats()) return RunOutcome::kRefused;
  mergedUnitName_ =
      request_.unitName.empty() ? MergedUnitName(WithoutTrailingSeparators(inputPaths_.front())) : request_.unitName;

  host_.AddInfo("");
  for (const std::string& line : KnownSourceLines(known_, request_.language)) host_.AddInfo(line);
  host_.AddInfo(Text(kLoading));
  host_.ProcessEvents();  // the user sees that the inputs are being read, which may take a while
  ReadInputs();
  const std::vector<ClassSource>& classFiles = inputs_.classes;

  host_.AddInfo(Text(kConverting));
  for (const InputError& error : inputs_.dexErrors) host_.AddInfo(error.file + Text(kFileError) + error.message);
  summary_.failed += inputs_.dexErrors.size();
  for (const std::string& name : inputs_.versionedWithoutBase) host_.AddInfo(name + Text(kVersionedWithoutBase));
  summary_.leftOut += inputs_.versionedWithoutBase.size();
  if (classFiles.empty()) {
    host_.AddInfo(Text(kNothingToConvert));
    ReportSummary(false);
    return RunOutcome::kNothingToConvert;
  }
  host_.ReportProgress(0, classFiles.size());
  const bool merged = host_.CurrentOptions().MultiMode && classFiles.size() >= 2;
  turns_.emplace(inputs_.classes, [this, merged] { return RequestNow(merged); }, Stamps(),
                 [this] { return StopRequested(); });
  const bool knowsUnits = known_.declarations != nullptr && !known_.declarations->Empty();
  if (!merged && NeedsTheRunsClasses(host_.CurrentOptions(), knowsUnits) && classFiles.size() >= 2) {
    runClasses_ = turns_->FindRunClasses(host_.CurrentOptions());
    ThrowIfStopped();
  }
  turns_->ConvertAheadInOrder([&](size_t i) {
    ThrowIfStopped();
    TakeTurn(i, merged);
    host_.ReportProgress(i + 1, classFiles.size());
  });
  ThrowIfStopped();
  if (merged) WriteMergedUnit(classFiles.back().shown);
  if (!merged) ReportUnitLoops();

  mergedEntries_.clear();
  turns_.reset();
  inputs_ = RunInputs{};
  host_.AddInfo(Text(kFinished));
  if (summary_.unitsWritten == 0) host_.AddInfo(Text(kNoUnitWritten));
  ReportSummary(false);
  return RunOutcome::kCompleted;
}

UnitRequest Run::RequestNow(bool merged) {
  UnitRequest request;
  request.mode = merged ? UnitMode::kMerged : UnitMode::kSingle;  // the check box asks, two class files grant it
  request.options = host_.CurrentOptions();
  // A class of a merged run writes no unit; a unit of one class reads the change lists as they are.
  if (!merged) request.changeLists = changeLists_.Current();
  request.runClasses = runClasses_;
  request.known = known_.declarations;
  request.unitName = mergedUnitName_;
  return request;
}

void Run::TakeTurn(size_t index, bool merged) {
  const ClassSource& item = inputs_.classes[index];
  const std::string& relative = item.shown;

  bool analysed = false;
  const ClassResult* result = nullptr;
  std::optional<std::string> failure;
  try {
    host_.AddInfo((merged ? Text(kAnalysing) : Text(kConvertingFile)) + relative);
    if (turns_->ErrorOf(index)) {
      failure = turns_->ErrorOf(index);
    } else {
      result = &turns_->ResultOfNow(index);
      analysed = LogAndSaveResult(item, merged, *result);
    }
  } catch (const std::exception& error) {
    failure = error.what();
  }
  if (failure) {
    analysed = false;
    ++summary_.failed;
    host_.AddInfo(relative + Text(kFileError) + *failure);
  }
  // A file that yielded nothing or failed keeps its place in the merged list but adds nothing.
  if (merged) {
    mergedEntries_.push_back(analysed ? UnitEntry(result->outcome.prepared, turns_->OptionsOf(index)) : UnitEntry());
  }
  turns_->Finish(index);
  host_.ProcessEvents();
}

// Logs what became of the class and saves a single unit; true when the class goes into the merged
// unit.
bool Run::LogAndSaveResult(const ClassSource& item, bool merged, const ClassResult& result) {
  const std::string& relative = item.shown;
  EnsureDirectory(outputDir_);
  if (!result.isClass) {
    ++summary_.failed;
    host_.AddInfo(relative + Text(kNotAClass));
    return false;
  }
  if (result.outcome.kind == ConversionOutcome::Kind::kNotDeclared) {
    ++summary_.leftOut;
    host_.AddInfo(relative + Text(kNoInterface));
    return false;
  }
  ++summary_.converted;
  if (IsBlank(result.outcome.className)) {
    host_.AddInfo(relative + Text(kNoInterfaceOrNotAClass));
    return true;
  }
  if (merged) {
    host_.AddInfo(relative + Text(kAnalysed));
    return true;
  }
  const ConversionOutcome& unit = result.outcome;
  const std::string fileName = unit.unitName + ".pas";
  SaveUnitText(outputDir_ + "/" + fileName, unit.text);
  host_.AddInfo(Text(kSaving) + fileName);
  writtenUnits_.push_back({unit.unitName, unit.usedUnits});
  ++summary_.unitsWritten;
  return false;
}

// The merged unit takes the options of its first class, and the change lists as they are now.
void Run::WriteMergedUnit(const std::string& lastRelativeName) {
  host_.AddInfo(Text(kConvertingFile));
  UnitRequest request;
  request.mode = UnitMode::kMerged;
  for (const UnitEntry& entry : mergedEntries_) {
    if (entry.prepared == nullptr) continue;
    request.options = entry.options;
    break;
  }
  request.changeLists = changeLists_.Current();
  request.known = known_.declarations;
  request.unitName = mergedUnitName_;
  const UnitPlan plan = PlanUnit(mergedEntries_, request);
  mergedEntries_.clear();  // the plan holds the classes now
  const std::string fileName = mergedUnitName_ + ".pas";
  if (plan.IsEmpty()) {
    host_.AddInfo(lastRelativeName + Text(kNoInterface));
    return;
  }
  host_.AddInfo(Text(kSavingMerged));
  EnsureDirectory(outputDir_);
  // The unit goes to its file as its blocks are written, never whole in memory.
  UnitFileWriter file(outputDir_ + "/" + fileName);
  RenderUnit(plan, Stamps(), file);
  file.Commit();
  host_.AddInfo(Text(kSaving) + fileName);
  ++summary_.unitsWritten;
}

// Units that use each other do not compile; the user learns which, and what to do instead.
void Run::ReportUnitLoops() {
  const std::vector<std::vector<std::string>> loops = FindUnitLoops(writtenUnits_);
  if (loops.empty()) return;
  for (const std::vector<std::string>& loop : loops) host_.AddInfo(UnitLoopLine(loop, request_.language));
  host_.AddInfo(Text(kUnitLoopAdvice));
}

void Run::ReportSummary(bool stopped) {
  summary_.stopped = stopped;
  summary_.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started_).count();
  host_.ReportSummary(summary_);
}

}  // namespace

std::string SummaryLine(const RunSummary& summary, Language language) {
  const std::string seconds = [&] {
    char text[32];
    std::snprintf(text, sizeof text, "%.1f", summary.seconds);
    return std::string(text);
  }();
  if (language == Language::kEnglish) {
    auto counted = [](size_t count, const char* one, const char* many) {
      return GroupedCount(count) + (count == 1 ? one : many);
    };
    return std::string(summary.stopped ? "Summary (stopped): " : "Summary: ") +
           counted(summary.converted, " class converted, ", " classes converted, ") +
           GroupedCount(summary.leftOut) + " left out by the filter, " + GroupedCount(summary.failed) +
           " failed, " + counted(summary.unitsWritten, " unit written, ", " units written, ") + seconds + " s.";
  }
  return std::string(summary.stopped ? "小结（已停止）：" : "小结：") + "转换 " + GroupedCount(summary.converted) +
         " 个类，过滤掉 " + GroupedCount(summary.leftOut) + " 个，失败 " + GroupedCount(summary.failed) +
         " 个，写出 " + GroupedCount(summary.unitsWritten) + " 个单元，用时 " + seconds + " 秒。";
}

RunOutcome RunConversion(const RunRequest& request, RunHost& host) {
  try {
    return Run(request, host).Perform();
  } catch (const std::exception& error) {
    host.ReportError(error.what());
    return RunOutcome::kFailed;
  }
}

}  // namespace brastok
