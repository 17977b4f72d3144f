// The conversion run: the program's one piece of work, from an input path and an output directory
// to the written units and the log lines. It knows nothing of widgets; it reports through RunHost,
// which the window and the command line implement.
#pragma once

#include <string>
#include <vector>

#include "app/ClassSources.h"
#include "classfile/ConversionOptions.h"

namespace brastok {

class UnitStamps;

// The inputs a refusal sends the user back to.
enum class RunField { kInputFile, kOutputDir };

class RunHost {
 public:
  virtual ~RunHost() = default;
  // Appends one line to the log (the host may let pending events run afterwards).
  virtual void AddInfo(const std::string& line) = 0;
  // Refuses the input: shows `text` and moves the focus to `field`.
  virtual void Refuse(const std::string& text, RunField field) = 0;
  // Lets pending events run; called after every class file.
  virtual void ProcessEvents() {}
  // Saves the settings; called once the two path checks passed. May throw.
  virtual void SaveSettings() {}
  // The options as they stand now; read once for merged mode, and anew for every class file.
  virtual ConversionOptions CurrentOptions() = 0;
  // True when the options cannot change while a run is under way (a command line), so that the run
  // may convert class files ahead of logging them, on several threads.
  virtual bool OptionsFixedDuringRun() const { return false; }
  // An error that ended the run outside the per-file guard.
  virtual void ReportError(const std::string& message) = 0;
  // True once the run is to stop early (a command line that was interrupted), and from then on.
  // Asked before every archive entry and class file, also from the run's worker threads at once.
  virtual bool StopRequested() const { return false; }
  // A pattern of RunRequest::classPatterns that no class file of the run matched; called once the
  // class files are chosen, before the first is converted. The run goes on.
  virtual void ReportUnmatchedClassPattern(const std::string& /*pattern*/) {}
};

struct RunRequest {
  // Folders, class files, DEX files or archives, as typed; trimmed by the run. Each is read into memory in
  // turn, where a later one's class files never replace an earlier one's (they get free names, as
  // repeated entries of one archive do). The classes are then taken together, each class of a DEX
  // file in the place its class file would take (app/ClassSources.h).
  std::vector<std::string> inputPaths;
  std::string outputDir;    // as typed; trimmed by the run
  std::string iniFileName;  // the settings file: its change lists go into every unit
  // The merged unit's whole name (Androidapi.JNI.MyLib writes Androidapi.JNI.MyLib.pas); when empty,
  // the name is made from the first input's file name. It must be a valid unit name (IsValidUnitName).
  // A unit per class is named after its class whatever this says.
  std::string unitName;
  // When not empty, only the class files whose Java names match one of these patterns (see
  // ClassSelection.h) are converted; the others are passed over without a line in the log.
  std::vector<std::string> classPatterns;
  // Where the units take the banner's time and their random GUIDs from; none: the system's clock
  // (or SOURCE_DATE_EPOCH) and random GUIDs. Must outlive the run.
  const UnitStamps* stamps = nullptr;
  // The most bytes of its inputs the run reads into memory (see InputByteBudget); more end the run.
  uint64_t inputByteLimit = kDefaultInputByteLimit;
};

enum class RunOutcome {
  kCompleted,         // the final line was logged
  kRefused,           // bad input; nothing logged
  kFailed,            // an error ended the run; ReportError was called
  kNothingToConvert,  // the input held no class file; said in the log
  kInterrupted,       // the host asked the run to stop; nothing more was logged
};

// Performs one run. Runs share nothing but the files they are given, and write nothing but their
// units: two runs may go side by side on two threads when their output directories differ. Whether a
// second run may start while one is under way is for the owner to decide (the window, which
// processes events during a run, refuses).
RunOutcome RunConversion(const RunRequest& request, RunHost& host);

// The log texts of a run.
namespace runtext {
inline constexpr char kRefuseFileName[] = "请输入正确的文件名！";
inline constexpr char kRefuseOutputDir[] = "输出路径不存在！";
inline constexpr char kRefuseFormat[] = "不支持的文件格式！";
inline constexpr char kLoading[] = "加载文件，请稍等...";
inline constexpr char kConverting[] = "开始转换，请稍等...";
inline constexpr char kConvertingFile[] = "开始转换，请稍等... ";
inline constexpr char kAnalysing[] = "开始分析  ";
inline constexpr char kNotAClass[] = " 不是 Class 文件。";
inline constexpr char kNoInterface[] = " 没找到任何接口。";
inline constexpr char kNoInterfaceOrNotAClass[] = " 没找到任何接口，或者不是 Class 文件。";
inline constexpr char kAnalysed[] = " 分析完毕";
inline constexpr char kSaving[] = "保存文件 ";
inline constexpr char kFileError[] = " 转换发生错误： ";
inline constexpr char kSavingMerged[] = "开始保存文件";
inline constexpr char kFinished[] = "转换完毕，个别文件需要自己加 USES。";
inline constexpr char kNothingToConvert[] = "没有找到可以转换的 Class 文件。";
inline constexpr char kVersionedWithoutBase[] =
    " left out: a class for a later Java release (META-INF/versions) that the jar has no base entry for";
inline constexpr char kUnitLoopAdvice[] =
    "Pascal refuses units that use each other (circular unit reference): convert these classes into "
    "one merged unit (MultiMode), or leave a loop's classes out with --classes and convert them "
    "together in merged mode.";
}  // namespace runtext

}  // namespace brastok
