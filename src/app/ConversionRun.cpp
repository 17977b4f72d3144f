#include "app/ConversionRun.h"

#include <algorithm>
#include <exception>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <system_error>
#include <vector>

#include "app/ArchiveType.h"
#include "app/ClassSelection.h"
#include "app/ClassSources.h"
#include "app/FileSystem.h"
#include "app/UnitLoops.h"
#include "base/ParallelFor.h"
#include "base/PathText.h"
#include "base/Platform.h"
#include "base/Text.h"
#include "classfile/ClassReadScratch.h"
#include "classfile/ClassReading.h"
#include "translate/MemberTranslation.h"
#include "translate/UnitNaming.h"
#include "unitgen/Conversion.h"
#include "unitgen/UnitWriter.h"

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

// Loads a class into `model`; false when a class file turns out to be no class file. A class file's
// bytes are given back once its model holds what it needs of them.
bool LoadClass(ClassSource& source, TClassFile& model, ClassReadScratch& scratch) {
  if (source.dex != nullptr) {
    ReadDexClass(*source.dex, source.dexClass, model, scratch);
    return true;
  }
  struct ReleaseAfterLoading {
    ClassSource& source;
    ~ReleaseAfterLoading() { source.ReleaseBytes(); }
  } release{source};
  return ReadClassFile(source.bytes, source.name, model, scratch);
}

// Ends a run that its host asked to stop; caught by RunConversion.
struct RunStopped {};

// What became of one class: whether it is a class file at all, and what converting it gave.
struct ClassResult {
  bool isClass = false;
  ConversionOutcome outcome;
};

// What was done with one class ahead of its turn: converted (merged mode), or only loaded (single
// mode: the unit is written at the class's turn, with the options of that moment), or the message
// of the error met, which the log gives at the class's turn.
struct PreparedConversion {
  std::optional<std::string> error;
  bool converted = false;  // else loaded only
  ClassResult result;      // when loaded only: isClass alone
};

// How a run goes through its class files.
enum class Strategy {
  kInTurn,        // each file loaded, converted and logged in its turn, with the options of the moment
  kConvertAhead,  // merged, options fixed, many files: all converted first on several threads
  kLoadAhead,     // single mode whose units must know the run's classes: all loaded first
};

// Whether a single-mode unit needs to know the other classes of the run before it is written.
bool NeedsTheRunsClasses(const ConversionOptions& options) {
  return options.IsDeclareExternalTypes || options.IsJavaInstanceJI;
}

// Threads pay off once the class files outnumber this; merged mode only, where converting a file
// touches nothing but its own model.
constexpr size_t kFilesWorthAThread = 256;

class Run {
 public:
  Run(const RunRequest& request, RunHost& host)
      : request_(request), host_(host), changeLists_(request.iniFileName) {}
  RunOutcome Perform();

 private:
  void CheckRequest();
  bool RefuseBadPaths();
  void ReadInputs();
  // The request for the class or unit under way: the options of this moment, in the mode of the run.
  UnitRequest RequestNow(bool merged);
  ClassResult LoadAndConvert(size_t index, const UnitRequest& request, ClassReadScratch& scratch);
  void ConvertFile(size_t index, bool merged, const PreparedConversion* prepared);
  bool LogResult(const ClassSource& item, bool merged, const ClassResult& result);
  Strategy ChooseStrategy(bool merged, size_t classCount) const;
  void ConvertInTurn(bool merged);
  void ConvertAheadThenLogInOrder();
  void LoadAheadThenWriteInOrder();
  std::vector<PreparedConversion> ConvertAhead();
  std::vector<PreparedConversion> LoadAhead();
  // Makes sure that each of `workers` threads has buffers of its own to load classes with.
  void ReadScratchForWorkers(unsigned workers) {
    if (readScratch_.size() < workers) readScratch_.resize(workers);
  }
  void WriteMergedUnit(const std::string& lastRelativeName);
  void ReportUnitLoops();
  bool StopRequested() const { return host_.StopRequested(); }
  void ThrowIfStopped() const {
    if (StopRequested()) throw RunStopped{};
  }

  const RunRequest& request_;
  RunHost& host_;
  ChangeListFile changeLists_;           // the settings file's change lists, read when they changed
  std::vector<std::string> inputPaths_;  // trimmed; never empty once the checks passed
  std::string outputDir_;
  std::string mergedUnitName_;
  std::optional<ClassSelection> selection_;  // none: every class file is converted
  RunInputs inputs_;                         // the classes to convert, in order
  std::vector<TClassFile> models_;           // by class; emptied once nothing reads it any more
  std::vector<ConversionOptions> classOptions_;  // by class: the options it was converted under
  std::shared_ptr<const RunClassSet> runClasses_;  // single mode: the classes that get units
  std::vector<ClassReadScratch> readScratch_ = std::vector<ClassReadScratch>(1);  // by worker; 0: this thread
  UnitEntries mergedEntries_;               // one place per class file; without a model when blank
  std::vector<WrittenUnit> writtenUnits_;  // single mode: the units saved, in order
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
  const auto exists = [](const std::string& path) { return IsExistingFile(path) || IsExistingDirectory(path); };
  if (inputPaths_.empty() || !std::all_of(inputPaths_.begin(), inputPaths_.end(), exists)) {
    host_.Refuse(kRefuseFileName, RunField::kInputFile);
    return true;
  }
  outputDir_ = std::string(Trim(request_.outputDir));
  if (!IsExistingDirectory(outputDir_)) {
    host_.Refuse(kRefuseOutputDir, RunField::kOutputDir);
    return true;
  }
  host_.SaveSettings();
  for (const std::string& path : inputPaths_) {
    if (IsClassFileInput(path) || IsExistingDirectory(path)) continue;
    const uint8_t type = GetFileArchiveType(path);
    if (type != kArchiveZip && type != kArchiveDex) {
      host_.Refuse(kRefuseFormat, RunField::kInputFile);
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
  if (selection_) how.wanted = [this](const std::string& name) { return selection_->Selects(DottedClassName(name)); };
  how.stopRequested = [this] { return StopRequested(); };
  inputs_ = ReadRunInputs(inputPaths_, how);
  ThrowIfStopped();
  if (selection_) {
    for (const std::string& pattern : selection_->Unmatched()) host_.ReportUnmatchedClassPattern(pattern);
  }
}

RunOutcome Run::Perform() {
  CheckRequest();
  if (RefuseBadPaths()) return RunOutcome::kRefused;
  mergedUnitName_ =
      request_.unitName.empty() ? MergedUnitName(WithoutTrailingSeparators(inputPaths_.front())) : request_.unitName;

  host_.AddInfo("");
  host_.AddInfo(kLoading);
  host_.ProcessEvents();  // the user sees that the inputs are being read, which may take a while
  ReadInputs();
  const std::vector<ClassSource>& classFiles = inputs_.classes;

  host_.AddInfo(kConverting);
  for (const InputError& error : inputs_.dexErrors) host_.AddInfo(error.file + kFileError + error.message);
  for (const std::string& name : inputs_.versionedWithoutBase) host_.AddInfo(name + kVersionedWithoutBase);
  if (classFiles.empty()) {
    host_.AddInfo(kNothingToConvert);
    return RunOutcome::kNothingToConvert;
  }
  models_.resize(classFiles.size());  // never again: the merged list points into it
  classOptions_.resize(classFiles.size());
  const bool merged = host_.CurrentOptions().MultiMode && classFiles.size() >= 2;
  switch (ChooseStrategy(merged, classFiles.size())) {
    case Strategy::kInTurn:
      ConvertInTurn(merged);
      break;
    case Strategy::kConvertAhead:
      ConvertAheadThenLogInOrder();
      break;
    case Strategy::kLoadAhead:
      LoadAheadThenWriteInOrder();
      break;
  }
  ThrowIfStopped();
  if (merged) WriteMergedUnit(classFiles.back().shown);
  if (!merged) ReportUnitLoops();

  mergedEntries_.clear();
  models_.clear();
  inputs_ = RunInputs{};
  host_.AddInfo(kFinished);
  return RunOutcome::kCompleted;
}

Strategy Run::ChooseStrategy(bool merged, size_t classCount) const {
  if (merged && host_.OptionsFixedDuringRun() && classCount >= kFilesWorthAThread) return Strategy::kConvertAhead;
  if (!merged && NeedsTheRunsClasses(host_.CurrentOptions()) && classCount >= 2) return Strategy::kLoadAhead;
  return Strategy::kInTurn;
}

UnitRequest Run::RequestNow(bool merged) {
  UnitRequest request;
  request.options = host_.CurrentOptions();
  request.options.MultiMode = merged;  // the check box asks for merged mode; two class files grant it
  // A class of a merged run writes no unit; a unit of one class reads the change lists as they are.
  if (!merged) request.changeLists = changeLists_.Current();
  request.runClasses = runClasses_;
  request.unitName = mergedUnitName_;
  request.stamps = request_.stamps;
  return request;
}

void Run::ConvertInTurn(bool merged) {
  for (size_t i = 0; i < inputs_.classes.size(); ++i) {
    ThrowIfStopped();
    ConvertFile(i, merged, nullptr);
  }
}

// Every file is converted first, on several threads; the lines follow in the same order and words
// as when each file is converted in its turn.
void Run::ConvertAheadThenLogInOrder() {
  const std::vector<PreparedConversion> prepared = ConvertAhead();
  for (size_t i = 0; i < prepared.size(); ++i) {
    ThrowIfStopped();
    ConvertFile(i, true, &prepared[i]);
  }
}

// A unit that declares the classes it only refers to, or names the run's interfaces "JI", must know
// before the first unit is written which classes get a unit of their own: every class file is
// loaded first, on several threads, and each unit is written at its file's turn, with the options of
// that moment.
void Run::LoadAheadThenWriteInOrder() {
  const std::vector<PreparedConversion> prepared = LoadAhead();
  for (size_t i = 0; i < prepared.size(); ++i) {
    ThrowIfStopped();
    ConvertFile(i, false, &prepared[i]);
  }
}

// Loads every class file, then makes the set of the classes that get a unit: those that loaded and
// pass the class filter with the options of this moment.
std::vector<PreparedConversion> Run::LoadAhead() {
  std::vector<ClassSource>& classFiles = inputs_.classes;
  const ConversionOptions options = host_.CurrentOptions();
  std::vector<PreparedConversion> prepared(classFiles.size());
  std::vector<std::string> names(classFiles.size());
  std::vector<char> interfaces(classFiles.size(), 0);
  const unsigned threads = WorkerThreads(classFiles.size(), kFilesWorthAThread);
  ReadScratchForWorkers(threads);
  ParallelFor(classFiles.size(), threads, [&](size_t i, unsigned worker) {
    if (StopRequested()) return;  // the run ends at the next file's turn
    PreparedConversion& p = prepared[i];
    try {
      p.result.isClass = LoadClass(classFiles[i], models_[i], readScratch_[worker]);
      if (!p.result.isClass) return;
      std::string name = MakeClassName(models_[i]);
      const uint16_t flags = models_[i].AccessFlags;
      if (IsClassAccessible(flags, name, options)) names[i] = std::move(name);
      interfaces[i] = (flags & ACC_INTERFACE) != 0;
    } catch (const std::exception& error) {
      p.error = error.what();  // logged at the file's turn
    }
  });
  auto classes = std::make_shared<RunClassSet>();
  for (size_t i = 0; i < names.size(); ++i) {
    if (names[i].empty()) continue;
    if (interfaces[i]) classes->interfaces.insert(names[i]);
    classes->names.insert(std::move(names[i]));
  }
  runClasses_ = std::move(classes);
  return prepared;
}

std::vector<PreparedConversion> Run::ConvertAhead() {
  const size_t count = inputs_.classes.size();
  const UnitRequest request = RequestNow(true);  // the options cannot change during this run
  std::vector<PreparedConversion> prepared(count);
  const unsigned threads = WorkerThreads(count, kFilesWorthAThread);
  ReadScratchForWorkers(threads);
  ParallelFor(count, threads, [&](size_t i, unsigned worker) {
    if (StopRequested()) return;  // the run ends at the next file's turn
    prepared[i].converted = true;
    try {
      prepared[i].result = LoadAndConvert(i, request, readScratch_[worker]);
    } catch (const std::exception& error) {
      prepared[i].error = error.what();  // logged at the file's turn
    }
  });
  return prepared;
}

ClassResult Run::LoadAndConvert(size_t index, const UnitRequest& request, ClassReadScratch& scratch) {
  classOptions_[index] = request.options;
  ClassResult result;
  result.isClass = LoadClass(inputs_.classes[index], models_[index], scratch);
  if (result.isClass) result.outcome = Convert(models_[index], request);
  return result;
}

void Run::ConvertFile(size_t index, bool merged, const PreparedConversion* prepared) {
  const ClassSource& item = inputs_.classes[index];
  const std::string& relative = item.shown;

  bool analysed = false;
  std::optional<std::string> failure;
  try {
    host_.AddInfo((merged ? kAnalysing : kConvertingFile) + relative);
    if (prepared != nullptr && prepared->error) {
      failure = prepared->error;
    } else if (prepared != nullptr && prepared->converted) {
      analysed = LogResult(item, merged, prepared->result);
    } else if (prepared != nullptr) {  // loaded ahead: converted now, with the options of this moment
      ClassResult result = prepared->result;
      const UnitRequest request = RequestNow(merged);
      classOptions_[index] = request.options;
      if (result.isClass) result.outcome = Convert(models_[index], request);
      analysed = LogResult(item, merged, result);
    } else {
      analysed = LogResult(item, merged, LoadAndConvert(index, RequestNow(merged), readScratch_.front()));
    }
  } catch (const std::exception& error) {
    failure = error.what();
  }
  if (failure) {
    analysed = false;
    host_.AddInfo(relative + kFileError + *failure);
  }
  // A file that yielded nothing or failed keeps its place in the merged list but adds nothing.
  if (merged) mergedEntries_.push_back(analysed ? UnitEntry{&models_[index], classOptions_[index]} : UnitEntry{});
  // Only the merged unit reads a model after its own file is done.
  if (!merged || !analysed) models_[index] = TClassFile{};
  host_.ProcessEvents();
}

// Logs what became of the class and saves a single unit; true when the class goes into the merged
// unit.
bool Run::LogResult(const ClassSource& item, bool merged, const ClassResult& result) {
  const std::string& relative = item.shown;
  EnsureDirectory(outputDir_);
  if (!result.isClass || result.outcome.kind == ConversionOutcome::Kind::kNotDeclared) {
    host_.AddInfo(relative + (result.isClass ? kNoInterface : kNotAClass));
    return false;
  }
  if (IsBlank(result.outcome.className)) {
    host_.AddInfo(relative + kNoInterfaceOrNotAClass);
    return true;
  }
  if (merged) {
    host_.AddInfo(relative + kAnalysed);
    return true;
  }
  const UnitText& unit = result.outcome.unit;
  const std::string fileName = unit.unitName + ".pas";
  SaveUnitText(outputDir_ + "/" + fileName, unit.text);
  host_.AddInfo(kSaving + fileName);
  writtenUnits_.push_back({unit.unitName, unit.usedUnits});
  return false;
}

// The merged unit takes the options of its first class, and the change lists as they are now.
void Run::WriteMergedUnit(const std::string& lastRelativeName) {
  host_.AddInfo(kConvertingFile);
  UnitRequest request;
  for (const UnitEntry& entry : mergedEntries_) {
    if (entry.model == nullptr) continue;
    request.options = entry.options;
    break;
  }
  request.changeLists = changeLists_.Current();
  request.unitName = mergedUnitName_;
  request.stamps = request_.stamps;
  const std::string text = WriteUnit(mergedEntries_, request).text;
  const std::string fileName = mergedUnitName_ + ".pas";
  if (IsBlank(text)) {
    host_.AddInfo(lastRelativeName + kNoInterface);
    return;
  }
  host_.AddInfo(kSavingMerged);
  EnsureDirectory(outputDir_);
  SaveUnitText(outputDir_ + "/" + fileName, text);
  host_.AddInfo(kSaving + fileName);
}

// Units that use each other do not compile; the user learns which, and what to do instead.
void Run::ReportUnitLoops() {
  const std::vector<std::vector<std::string>> loops = FindUnitLoops(writtenUnits_);
  if (loops.empty()) return;
  for (const std::vector<std::string>& loop : loops) host_.AddInfo(UnitLoopLine(loop));
  host_.AddInfo(kUnitLoopAdvice);
}

}  // namespace

RunOutcome RunConversion(const RunRequest& request, RunHost& host) {
  try {
    return Run(request, host).Perform();
  } catch (const RunStopped&) {
    return RunOutcome::kInterrupted;
  } catch (const std::exception& error) {
    host.ReportError(error.what());
    return RunOutcome::kFailed;
  }
}

}  // namespace brastok
