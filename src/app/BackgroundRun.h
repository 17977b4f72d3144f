// A conversion run on a thread of its own, for a front that must stay responsive meanwhile (the
// window): the run's reports are kept here, and the front takes them whenever it likes (the window
// every few tens of milliseconds), so that thousands of log lines cost a few repaints, not one each.
// The front may change the options and ask the run to stop at any time.
#pragma once

#include <atomic>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "app/ConversionRun.h"

namespace brastok {

// What the run reported since the front last asked.
struct BackgroundReport {
  std::vector<std::string> lines;  // the new log lines, in order
  size_t done = 0;                 // classes that had their turn
  size_t total = 0;                // classes of the run; 0 until they are known
  bool finished = false;           // the run is over: nothing more will come
  RunOutcome outcome = RunOutcome::kCompleted;  // once finished
  std::optional<std::string> refusal;           // the refusal's text, once finished
  RunField refusedField = RunField::kInputFile;
  std::string refusedSubject;                   // the refusal's line naming the input
  std::optional<std::string> error;       // the error that ended the run, once finished
  std::optional<RunSummary> summary;      // once finished, when the run gave one
};

class BackgroundRun {
 public:
  // Saves the settings with the options of that moment; called on the run's thread once the
  // paths were checked. May throw.
  using SaveSettings = std::function<void(const ConversionOptions&)>;

  BackgroundRun(RunRequest request, const ConversionOptions& options, SaveSettings saveSettings);
  // Asks the run to stop and waits for it.
  ~BackgroundRun();
  BackgroundRun(const BackgroundRun&) = delete;
  BackgroundRun& operator=(const BackgroundRun&) = delete;

  // The options for the classes whose turn comes from now on.
  void SetOptions(const ConversionOptions& options);
  // The run ends at its next class (or archive entry); its last line says so.
  void Stop() { stop_ = true; }
  bool StopAsked() const { return stop_; }
  // Takes the reports that came since the last call; once `finished` is in one, the thread is over.
  BackgroundReport Take();

 private:
  class Host;
  void Perform();

  RunRequest request_;
  SaveSettings saveSettings_;
  std::atomic<bool> stop_{false};
  mutable std::mutex mutex_;
  ConversionOptions options_;  // guarded by mutex_
  BackgroundReport pending_;   // guarded by mutex_
  bool joined_ = false;        // only the front's thread touches it
  std::thread thread_;         // last: started once everything above is there
};

}  // namespace brastok
