// The conversion run: the program's one piece of work, from an input path and an output directory
// to the written units and the log lines. It knows nothing of widgets; it reports through RunHost,
// which the window and the command line implement.
#pragma once

#include <string>
#include <vector>

#include "app/ClassSources.h"
#include "app/RunText.h"
#include "translate/ConversionOptions.h"

namespace brastok {

class UnitStamps;

// The inputs a refusal sends the user back to. kKnownUnits: a source of known declarations (from
// the command line or the settings file), which no box of the window holds.
enum class RunField { kInputFile, kOutputDir, kKnownUnits };

// What a run did, counted by class: told to the host at its end.
struct RunSummary {
  size_t converted = 0;     // declared in a unit
  size_t leftOut = 0;       // passed over by the class patterns or the access options
  size_t failed = 0;        // not read or not converted: an error, no class file, a damaged DEX file
  size_t unitsWritten = 0;
  double seconds = 0;       // from the start of the run
  bool stopped = false;     // the host stopped the run
};

class RunHost {
 public:
  virtual ~RunHost() = default;
  // Appends one line to the log (the host may let pending events run afterwards).
  virtual void AddInfo(const std::string& line) = 0;
  // Refuses the input: shows `text` and moves the focus to `field`. `subject` is a second line that
  // names the input or folder refused ("" when it has no name, a blank input box).
  virtual void Refuse(const std::string& text, RunField field, const std::string& subject) = 0;
  // Lets pending events run; called after every class file.
  virtual void ProcessEvents() {}
  // Saves the settings; called once the two path checks passed. May throw.
  virtual void SaveSettings() {}
  // The options as they stand now, read anew for every class file: a class converted ahead of its
  // turn is converted again when they changed meanwhile.
  virtual ConversionOptions CurrentOptions() = 0;
  // An error that ended the run outside the per-file guard.
  virtual void ReportError(const std::string& message) = 0;
  // True once the run is to stop early (a command line that was interrupted), and from then on.
  // Asked before every archive entry and class file, also from the run's worker threads at once.
  virtual bool StopRequested() const { return false; }
  // A pattern of RunRequest::classPatterns that no class file of the run matched; called once the
  // class files are chosen, before the first is converted. The run goes on.
  virtual void ReportUnmatchedClassPattern(const std::string& /*pattern*/) {}
  // `done` of the `total` class files had their turn; called with 0 before the first one.
  virtual void ReportProgress(size_t /*done*/, size_t /*total*/) {}
  // What the run did; called last by a run that converted or was stopped (not by a refused or
  // failed one).
  virtual void ReportSummary(const RunSummary& /*summary*/) {}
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
  // Where the known declarations of the units come from (app/KnownUnits.h), in order of
  // precedence: these sources (.tsv inventories, .pas units, folders of units), then the RTL at
  // rtlPath (a folder of the user's Delphi RTL or an inventory); an empty rtlPath is the inventory
  // shipped beside the programs. A source that gives nothing is refused.
  std::vector<std::string> knownPaths;
  std::string rtlPath;
  // The language of the log lines and refusals.
  Language language = Language::kChinese;
};

enum class RunOutcome {
  kCompleted,         // the final line was logged
  kRefused,           // bad input; nothing logged
  kFailed,            // an error ended the run; ReportError was called
  kNothingToConvert,  // the input held no class file; said in the log
  kInterrupted,       // the host asked the run to stop; the last line says so
};

// Performs one run. Runs share nothing but the files they are given, and write nothing but their
// units: two runs may go side by side on two threads when their output directories differ. Whether a
// second run may start while one is under way is for the owner to decide (the window, which
// processes events during a run, refuses).
RunOutcome RunConversion(const RunRequest& request, RunHost& host);

// The closing summary of a run, as the programs show it.
std::string SummaryLine(const RunSummary& summary, Language language);

}  // namespace brastok
