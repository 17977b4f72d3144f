#include "app/ConversionRun.h"

#include <algorithm>
#include <cstdio>
#include <chrono>
#include <exception>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <system_error>
#include <utility>
#include <vector>

#include "app/ArchiveType.h"
#include "app/ChangeListFile.h"
#include "app/ClassConversion.h"
#include "app/ClassSelection.h"
#include "app/ClassSources.h"
#include "app/FileSystem.h"
#include "app/OptionTable.h"
#include "app/UnitFile.h"
#include "app/UnitLoops.h"
#include "base/AheadOfTurn.h"
#include "base/ParallelFor.h"
#include "base/PathText.h"
#include "base/Platform.h"
#include "base/Text.h"
#include "classfile/ClassReadScratch.h"
#include "classfile/ClassReading.h"
#include "translate/MemberTranslation.h"
#include "translate/ParameterListScratch.h"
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

// Loads a class into `model`; false when a class file turns out to be no class file. The class
// file's bytes stay, so that a class can be loaded again when it has to be converted again.
bool LoadClass(const ClassSource& source, TClassFile& model, ClassReadScratch& scratch) {
  if (source.dex != nullptr) {
    ReadDexClass(*source.dex, source.dexClass, model, scratch);
    return true;
  }
  return ReadClassFile(source.bytes, source.name, model, scratch);
}

// Gives back the memory `value` holds. Assigning an empty value would not do: a string assigned an
// empty one keeps its buffer (a unit's text reserves 16 KiB), and a run holds one per class.
template <class T>
void Release(T& value) {
  T gone(std::move(value));
  value = T{};
}

// The buffers one thread reuses from class to class: for reading class files, for parameter lists.
struct WorkerScratch {
  ClassReadScratch read;
  ParameterListScratch parameters;
};

// Ends a run that its host asked to stop; caught by RunConversion.
struct RunStopped {};

// What became of one class: whether it is a class file at all, and what converting it gave.
struct ClassResult {
  bool isClass = false;
  ConversionOutcome outcome;
};

// One class made ready ahead of its turn: loaded, and converted with the options and change lists
// of the moment the run started converting; or the message of the error met, which the log gives
// at the class's turn. At its turn the class is converted again if the options or the change lists
// are no longer those (the window's check boxes can change during a run).
struct PreparedConversion {
  std::optional<std::string> error;
  bool converted = false;  // result.outcome holds the conversion under `options`
  ClassResult result;
  ConversionOptions options;
  std::shared_ptr<const ChangeListSections> changeLists;
};

// Whether a single-mode unit needs to know the other classes of the run before it is written.
bool NeedsTheRunsClasses(const ConversionOptions& options) {
  return options.IsDeclareExternalTypes || options.IsJavaInstanceJI;
}

// Threads pay off once the class files outnumber this.
constexpr size_t kFilesWorthAThread = 256;
// How many classes may be converted ahead of the one being logged and saved: enough to keep every
// core busy, few enough that the units waiting for their turn take little memory.
constexpr size_t kClassesAhead = 128;

class Run {
 public:
  Run(const RunRequest& request, RunHost& host)
      : request_(request), host_(host), changeLists_(request.iniFileName) {}
  // Performs the run; a run that its host stops ends with a line that says so.
  RunOutcome Perform();

 private:
  RunOutcome PerformSteps();
  void CheckRequest();
  bool RefuseBadPaths();
  void ReadInputs();
  // The request for the class or unit under way: the options of this moment, in the mode of the run.
  UnitRequest RequestNow(bool merged);
  void LoadAllAhead();
  void ConvertAheadInOrder(bool merged);
  void Prepare(size_t index, const UnitRequest& request, WorkerScratch& scratch);
  void ConvertFile(size_t index, bool merged);
  const ClassResult& ResultUnderTheOptionsOfNow(size_t index, bool merged);
  bool LogResult(const ClassSource& item, bool merged, const ClassResult& result);
  // Makes sure that each of `workers` threads has buffers of its own to convert classes with.
  void ScratchForWorkers(unsigned workers) {
    if (scratch_.size() < workers) scratch_.resize(workers);
  }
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
  std::vector<PreparedConversion> prepared_;  // by class; emptied at its turn
  std::vector<ConversionOptions> classOptions_;  // by class: the options it was converted under
  std::shared_ptr<const RunClassSet> runClasses_;  // single mode: the classes that get units
  std::vector<WorkerScratch> scratch_ = std::vector<WorkerScratch>(1);  // by worker; 0: this thread
  UnitEntries mergedEntries_;               // one place per class file; without a model when blank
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

// Refuses the first input that is no file, then an output folder that does not exist, then (after
// the settings were saved) the first archive that is no zip archive. True when one was refused.
bool Run::RefuseBadPaths() {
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
  host_.SaveSettings();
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
  if (RefuseBadPaths()) return RunOutcome::kRefused;
  mergedUnitName_ =
      request_.unitName.empty() ? MergedUnitName(WithoutTrailingSeparators(inputPaths_.front())) : request_.unitName;

  host_.AddInfo("");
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
  prepared_.resize(classFiles.size());
  classOptions_.resize(classFiles.size());
  host_.ReportProgress(0, classFiles.size());
  const bool merged = host_.CurrentOptions().MultiMode && classFiles.size() >= 2;
  if (!merged && NeedsTheRunsClasses(host_.CurrentOptions()) && classFiles.size() >= 2) LoadAllAhead();
  ConvertAheadInOrder(merged);
  ThrowIfStopped();
  if (merged) WriteMergedUnit(classFiles.back().shown);
  if (!merged) ReportUnitLoops();

  mergedEntries_.clear();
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
  request.unitName = mergedUnitName_;
  return request;
}

// A unit that declares the classes it only refers to, or names the run's interfaces "JI", must know
// before the first unit is written which classes get a unit of their own: every class file is
// loaded first, on several threads, and the set is made of those that loaded and pass the class
// filter with the options of this moment.
void Run::LoadAllAhead() {
  std::vector<ClassSource>& classFiles = inputs_.classes;
  const ConversionOptions options = host_.CurrentOptions();
  std::vector<std::string> names(classFiles.size());
  std::vector<char> interfaces(classFiles.size(), 0);
  const unsigned threads = WorkerThreads(classFiles.size(), kFilesWorthAThread);
  ScratchForWorkers(threads);
  ParallelFor(classFiles.size(), threads, [&](size_t i, unsigned worker) {
    if (StopRequested()) return;  // the run ends at the next file's turn
    PreparedConversion& p = prepared_[i];
    try {
      TClassFile model;  // given back by the thread that made it, at once: it is loaded again at its turn
      if (!LoadClass(classFiles[i], model, scratch_[worker].read)) return;
      std::string name = MakeClassName(model);
      const uint16_t flags = model.AccessFlags;
      if (IsClassAccessible(flags, name, options)) names[i] = std::move(name);
      interfaces[i] = (flags & ACC_INTERFACE) != 0;
    } catch (const std::exception& error) {
      p.error = error.what();  // logged at the file's turn
    }
  });
  ThrowIfStopped();
  auto classes = std::make_shared<RunClassSet>();
  for (size_t i = 0; i < names.size(); ++i) {
    if (names[i].empty()) continue;
    if (interfaces[i]) classes->interfaces.insert(names[i]);
    classes->names.insert(std::move(names[i]));
  }
  runClasses_ = std::move(classes);
}

// The classes are converted ahead of their turns, on every core, with the options of this moment;
// each is logged (and its unit saved) at its turn, in order, in the same words as when each is
// converted only at its turn.
void Run::ConvertAheadInOrder(bool merged) {
  const size_t count = inputs_.classes.size();
  const UnitRequest request = RequestNow(merged);
  const unsigned threads = WorkerThreads(count, kFilesWorthAThread);
  const unsigned helpers = threads > 1 ? threads : 0;  // else each class in its turn, on this thread
  ScratchForWorkers(helpers + 1);
  PrepareAheadTakeTurnsInOrder(
      count, helpers, kClassesAhead,
      [&](size_t i, unsigned worker) {
        if (!StopRequested()) Prepare(i, request, scratch_[worker]);
      },
      [&](size_t i) {
        ThrowIfStopped();
        ConvertFile(i, merged);
        host_.ReportProgress(i + 1, count);
      });
}

void Run::Prepare(size_t index, const UnitRequest& request, WorkerScratch& scratch) {
  PreparedConversion& p = prepared_[index];
  if (p.error) return;
  try {
    // The model lives and dies on this thread: memory given back by another thread than the one that
    // took it waits for that thread's allocator, which is busy with the next classes.
    TClassFile model;
    p.result.isClass = LoadClass(inputs_.classes[index], model, scratch.read);
    p.result.outcome = p.result.isClass ? ConvertClass(model, request, Stamps(), scratch.parameters) : ConversionOutcome{};
    p.options = request.options;
    p.changeLists = request.changeLists;
    p.converted = true;
  } catch (const std::exception& error) {
    p.error = error.what();  // logged at the file's turn
  }
}

// The class's result as the options and change lists of this moment make it: the one prepared
// ahead when they are still those it was made with, else the class converted again.
const ClassResult& Run::ResultUnderTheOptionsOfNow(size_t index, bool merged) {
  PreparedConversion& p = prepared_[index];
  UnitRequest request = RequestNow(merged);
  if (!p.converted || !SameOptions(p.options, request.options) || p.changeLists != request.changeLists) {
    Prepare(index, request, scratch_.front());
    if (p.error) throw std::runtime_error(*p.error);
  }
  classOptions_[index] = p.options;
  return p.result;
}

void Run::ConvertFile(size_t index, bool merged) {
  const ClassSource& item = inputs_.classes[index];
  const std::string& relative = item.shown;

  bool analysed = false;
  std::optional<std::string> failure;
  try {
    host_.AddInfo((merged ? Text(kAnalysing) : Text(kConvertingFile)) + relative);
    if (prepared_[index].error) {
      failure = prepared_[index].error;
    } else {
      analysed = LogResult(item, merged, ResultUnderTheOptionsOfNow(index, merged));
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
    mergedEntries_.push_back(analysed ? UnitEntry(prepared_[index].result.outcome.prepared, classOptions_[index])
                                      : UnitEntry());
  }
  inputs_.classes[index].ReleaseBytes();
  Release(prepared_[index]);
  host_.ProcessEvents();
}

// Logs what became of the class and saves a single unit; true when the class goes into the merged
// unit.
bool Run::LogResult(const ClassSource& item, bool merged, const ClassResult& result) {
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
