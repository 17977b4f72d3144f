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
#include "unitgen/JavaClassFile.h"
#include "translate/MemberTranslation.h"
#include "translate/UnitNaming.h"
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

// Loads a class into `converter`; false when a class file turns out to be no class file. A class
// file's bytes are given back once its model holds what it needs of them.
bool LoadClass(ClassSource& source, TJavaClassFile& converter, ClassReadScratch& scratch) {
  if (source.dex != nullptr) return converter.LoadDexClass(*source.dex, source.dexClass, scratch);
  struct ReleaseAfterLoading {
    ClassSource& source;
    ~ReleaseAfterLoading() { source.ReleaseBytes(); }
  } release{source};
  return converter.LoadData(source.bytes, source.name, "", scratch);
}

// Ends a run that its host asked to stop; caught by RunConversion.
struct RunStopped {};

// What was done with one class ahead of its turn: converted (merged mode: the text), or only loaded
// (single mode: the unit is written at the class's turn, with the options of that moment), or the
// message of the error met, which the log gives at the class's turn.
struct PreparedConversion {
  std::string text;
  std::optional<std::string> error;
  bool loadedOnly = false;
  bool isClass = false;  // when loaded only: Load found a class file

  // What Convert would have returned for `converter`; not for a class that met an error.
  std::string Result(TJavaClassFile& converter, const UnitStamps& stamps) const {
    if (!loadedOnly) return text;
    return isClass ? converter.ConvertLoaded(stamps) : std::string();
  }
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
// touches nothing but its own converter.
constexpr size_t kFilesWorthAThread = 256;

class Run {
 public:
  Run(const RunRequest& request, RunHost& host) : request_(request), host_(host) {}
  RunOutcome Perform();

 private:
  void CheckRequest();
  bool RefuseBadPaths();
  void ReadInputs();
  TJavaClassFile& NewConverter(bool merged);
  std::string ConvertNow(ClassSource& item, TJavaClassFile& converter, ClassReadScratch& scratch) const;
  void ConvertFile(ClassSource& item, bool merged, TJavaClassFile& converter,
                   const PreparedConversion* prepared);
  bool LogResult(const ClassSource& item, bool merged, TJavaClassFile& converter, const std::string& text);
  Strategy ChooseStrategy(bool merged, size_t classCount) const;
  void ConvertInTurn(std::vector<ClassSource>& classes, bool merged);
  void ConvertAheadThenLogInOrder(std::vector<ClassSource>& classes);
  void LoadAheadThenWriteInOrder(std::vector<ClassSource>& classes);
  std::vector<PreparedConversion> ConvertAhead(std::vector<ClassSource>& classes);
  std::vector<PreparedConversion> LoadAhead(std::vector<ClassSource>& classes);
  void ApplyCurrentOptions(TJavaClassFile& converter, bool merged);
  // Makes sure that each of `workers` threads has buffers of its own to load classes with.
  void ReadScratchForWorkers(unsigned workers) {
    if (readScratch_.size() < workers) readScratch_.resize(workers);
  }
  void WriteMergedUnit(const std::string& lastRelativeName);
  void ReportUnitLoops();
  bool StopRequested() const { return host_.StopRequested(); }
  const UnitStamps& Stamps() const { return request_.stamps != nullptr ? *request_.stamps : SystemUnitStamps(); }
  void ThrowIfStopped() const {
    if (StopRequested()) throw RunStopped{};
  }

  const RunRequest& request_;
  RunHost& host_;
  std::vector<std::string> inputPaths_;  // trimmed; never empty once the checks passed
  std::string outputDir_;
  std::string mergedUnitName_;
  std::optional<ClassSelection> selection_;                  // none: every class file is converted
  std::vector<std::unique_ptr<TJavaClassFile>> converters_;  // every converter of the run, owned
  RunInputs inputs_;                                         // the classes to convert, in order
  std::vector<ClassReadScratch> readScratch_ = std::vector<ClassReadScratch>(1);  // by worker; 0: this thread
  TJavaClassFileList mergedList_;                            // one place per class file; null when blank
  std::vector<WrittenUnit> writtenUnits_;                    // single mode: the units saved, in order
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
  if (inputPaths_.empty() || !std::all_of(inputPaths_.begin(), inputPaths_.end(), IsExistingFile)) {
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
    if (IsClassFileInput(path)) continue;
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
  mergedUnitName_ = request_.unitName.empty() ? MergedUnitName(inputPaths_.front()) : request_.unitName;

  host_.AddInfo("");
  host_.AddInfo(kLoading);
  host_.ProcessEvents();  // the user sees that the inputs are being read, which may take a while
  ReadInputs();
  std::vector<ClassSource>& classFiles = inputs_.classes;

  host_.AddInfo(kConverting);
  for (const InputError& error : inputs_.dexErrors) host_.AddInfo(error.file + kFileError + error.message);
  for (const std::string& name : inputs_.versionedWithoutBase) host_.AddInfo(name + kVersionedWithoutBase);
  if (classFiles.empty()) {
    host_.AddInfo(kNothingToConvert);
    return RunOutcome::kNothingToConvert;
  }
  const bool merged = host_.CurrentOptions().MultiMode && classFiles.size() >= 2;
  switch (ChooseStrategy(merged, classFiles.size())) {
    case Strategy::kInTurn:
      ConvertInTurn(classFiles, merged);
      break;
    case Strategy::kConvertAhead:
      ConvertAheadThenLogInOrder(classFiles);
      break;
    case Strategy::kLoadAhead:
      LoadAheadThenWriteInOrder(classFiles);
      break;
  }
  ThrowIfStopped();
  if (merged) WriteMergedUnit(classFiles.back().shown);
  if (!merged) ReportUnitLoops();

  converters_.clear();
  inputs_ = RunInputs{};
  host_.AddInfo(kFinished);
  return RunOutcome::kCompleted;
}

Strategy Run::ChooseStrategy(bool merged, size_t classCount) const {
  if (merged && host_.OptionsFixedDuringRun() && classCount >= kFilesWorthAThread) return Strategy::kConvertAhead;
  if (!merged && NeedsTheRunsClasses(host_.CurrentOptions()) && classCount >= 2) return Strategy::kLoadAhead;
  return Strategy::kInTurn;
}

void Run::ConvertInTurn(std::vector<ClassSource>& classFiles, bool merged) {
  for (ClassSource& item : classFiles) {
    ThrowIfStopped();
    ConvertFile(item, merged, NewConverter(merged), nullptr);
  }
}

// Every file is converted first, on several threads; the lines follow in the same order and words
// as when each file is converted in its turn.
void Run::ConvertAheadThenLogInOrder(std::vector<ClassSource>& classFiles) {
  for (size_t i = 0; i < classFiles.size(); ++i) NewConverter(true);
  const std::vector<PreparedConversion> prepared = ConvertAhead(classFiles);
  for (size_t i = 0; i < classFiles.size(); ++i) {
    ThrowIfStopped();
    ConvertFile(classFiles[i], true, *converters_[i], &prepared[i]);
  }
}

// A unit that declares the classes it only refers to, or names the run's interfaces "JI", must know
// before the first unit is written which classes get a unit of their own: every class file is
// loaded first, on several threads, and each unit is written at its file's turn, with the options of
// that moment.
void Run::LoadAheadThenWriteInOrder(std::vector<ClassSource>& classFiles) {
  for (size_t i = 0; i < classFiles.size(); ++i) NewConverter(false);
  const std::vector<PreparedConversion> prepared = LoadAhead(classFiles);
  for (size_t i = 0; i < classFiles.size(); ++i) {
    ThrowIfStopped();
    ApplyCurrentOptions(*converters_[i], false);
    ConvertFile(classFiles[i], false, *converters_[i], &prepared[i]);
  }
}

TJavaClassFile& Run::NewConverter(bool merged) {
  converters_.push_back(std::make_unique<TJavaClassFile>());
  TJavaClassFile& converter = *converters_.back();
  converter.SetIniFileName(request_.iniFileName);
  ApplyCurrentOptions(converter, merged);
  return converter;
}

void Run::ApplyCurrentOptions(TJavaClassFile& converter, bool merged) {
  converter.SetOptions(host_.CurrentOptions());
  converter.SetMultiMode(merged);  // the check box asks for merged mode; two class files grant it
}

// Loads every class file into its converter, then gives every converter the set of the classes
// that get a unit: those that loaded and pass the class filter.
std::vector<PreparedConversion> Run::LoadAhead(std::vector<ClassSource>& classFiles) {
  std::vector<PreparedConversion> prepared(classFiles.size());
  std::vector<std::string> names(classFiles.size());
  std::vector<char> interfaces(classFiles.size(), 0);
  const unsigned threads = WorkerThreads(classFiles.size(), kFilesWorthAThread);
  ReadScratchForWorkers(threads);
  ParallelFor(classFiles.size(), threads,
              [&](size_t i, unsigned worker) {
                if (StopRequested()) return;  // the run ends at the next file's turn
                PreparedConversion& p = prepared[i];
                p.loadedOnly = true;
                try {
                  TJavaClassFile& converter = *converters_[i];
                  p.isClass = LoadClass(classFiles[i], converter, readScratch_[worker]);
                  if (!p.isClass) return;
                  std::string name = MakeClassName(converter.ClassFile());
                  const uint16_t flags = converter.ClassFile().AccessFlags;
                  if (IsClassAccessible(flags, name, converter.Options())) names[i] = std::move(name);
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
  for (auto& converter : converters_) converter->SetRunClasses(classes);
  return prepared;
}

std::vector<PreparedConversion> Run::ConvertAhead(std::vector<ClassSource>& classFiles) {
  std::vector<PreparedConversion> prepared(classFiles.size());
  const unsigned threads = WorkerThreads(classFiles.size(), kFilesWorthAThread);
  ReadScratchForWorkers(threads);
  ParallelFor(classFiles.size(), threads, [&](size_t i, unsigned worker) {
    if (StopRequested()) return;  // the run ends at the next file's turn
    try {
      prepared[i].text = ConvertNow(classFiles[i], *converters_[i], readScratch_[worker]);
    } catch (const std::exception& error) {
      prepared[i].error = error.what();  // logged at the file's turn
    }
  });
  return prepared;
}

// What Convert gives for the class: its unit, "MultiMode", or nothing.
std::string Run::ConvertNow(ClassSource& item, TJavaClassFile& converter, ClassReadScratch& scratch) const {
  return LoadClass(item, converter, scratch) ? converter.ConvertLoaded(Stamps()) : std::string();
}

void Run::ConvertFile(ClassSource& item, bool merged, TJavaClassFile& converter,
                      const PreparedConversion* prepared) {
  const std::string& relative = item.shown;

  bool analysed = false;
  std::optional<std::string> failure;
  try {
    host_.AddInfo((merged ? kAnalysing : kConvertingFile) + relative);
    if (prepared != nullptr && prepared->error) {
      failure = prepared->error;
    } else {
      analysed = LogResult(item, merged, converter,
                           prepared != nullptr ? prepared->Result(converter, Stamps())
                                               : ConvertNow(item, converter, readScratch_.front()));
    }
  } catch (const std::exception& error) {
    failure = error.what();
  }
  if (failure) {
    analysed = false;
    host_.AddInfo(relative + kFileError + *failure);
  }
  // A file that yielded nothing or failed keeps its place in the merged list but adds nothing.
  if (merged) mergedList_.push_back(analysed ? &converter : nullptr);
  // Only the merged unit reads a model after its own file is done.
  if (!merged || !analysed) converter.ReleaseClassFile();
  host_.ProcessEvents();
}

// Logs what converting the class gave (`text`, as Convert returns it) and saves a single unit; true
// when the class goes into the merged unit.
bool Run::LogResult(const ClassSource& item, bool merged, TJavaClassFile& converter, const std::string& text) {
  const std::string& relative = item.shown;
  EnsureDirectory(outputDir_);
  if (IsBlank(text)) {
    host_.AddInfo(relative + (converter.IsLastNotAClass() ? kNotAClass : kNoInterface));
    return false;
  }
  if (IsBlank(converter.LastClassName())) {
    host_.AddInfo(relative + kNoInterfaceOrNotAClass);
    return true;
  }
  if (merged) {
    host_.AddInfo(relative + kAnalysed);
    return true;
  }
  const std::string fileName = converter.LastUnitName() + ".pas";
  SaveUnitText(outputDir_ + "/" + fileName, text);
  host_.AddInfo(kSaving + fileName);
  writtenUnits_.push_back({converter.LastUnitName(), converter.LastUsedUnits()});
  return false;
}

void Run::WriteMergedUnit(const std::string& lastRelativeName) {
  host_.AddInfo(kConvertingFile);
  const std::string text = MergedUnitText(mergedList_, mergedUnitName_, Stamps());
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
