/*
 * Runs RunConversion on a separate thread and gathers its reports in pending_ until the front
 * takes them. Host writes there under mutex_, and Take empties it under the same lock. Options
 * travel the other way: SetOptions replaces options_, and the run gets a copy whenever it asks
 * Host for them. Perform sets `finished` after the run has returned, and the Take that sees it
 * joins the thread.
 */
#include "app/BackgroundRun.h"

#include <utility>

namespace brastok {

// The run's side: every report goes into the pending one, under the lock.
class BackgroundRun::Host : public RunHost {
 public:
  explicit Host(BackgroundRun& owner) : owner_(owner) {}

  void AddInfo(const std::string& line) override {
    std::lock_guard<std::mutex> lock(owner_.mutex_);
    owner_.pending_.lines.push_back(line);
  }
  void Refuse(const std::string& text, RunField field, const std::string& subject) override {
    std::lock_guard<std::mutex> lock(owner_.mutex_);
    owner_.pending_.refusal = text;
    owner_.pending_.refusedField = field;
    owner_.pending_.refusedSubject = subject;
  }
  void SaveSettings() override {
    // CurrentOptions locks and unlocks by itself, so the callback runs without the mutex; holding
    // it here as well would deadlock.
    if (owner_.saveSettings_) owner_.saveSettings_(CurrentOptions());
  }
  ConversionOptions CurrentOptions() override {
    std::lock_guard<std::mutex> lock(owner_.mutex_);
    return owner_.options_;
  }
  void ReportError(const std::string& message) override {
    std::lock_guard<std::mutex> lock(owner_.mutex_);
    owner_.pending_.error = message;
  }
  bool StopRequested() const override { return owner_.stop_; }
  void ReportProgress(size_t done, size_t total) override {
    std::lock_guard<std::mutex> lock(owner_.mutex_);
    owner_.pending_.done = done;
    owner_.pending_.total = total;
  }
  void ReportSummary(const RunSummary& summary) override {
    std::lock_guard<std::mutex> lock(owner_.mutex_);
    owner_.pending_.summary = summary;
  }

 private:
  BackgroundRun& owner_;
};

BackgroundRun::BackgroundRun(RunRequest request, const ConversionOptions& options, SaveSettings saveSettings)
    : request_(std::move(request)),
      saveSettings_(std::move(saveSettings)),
      options_(options),
      thread_([this] { Perform(); }) {}

BackgroundRun::~BackgroundRun() {
  stop_ = true;
  // Not joinable any more when Take has already joined it; destroying a thread that is still
  // joinable would terminate the program.
  if (thread_.joinable()) thread_.join();
}

void BackgroundRun::Perform() {
  Host host(*this);
  // Called without the lock, because Host takes it for each report.
  const RunOutcome outcome = RunConversion(request_, host);
  std::lock_guard<std::mutex> lock(mutex_);
  pending_.outcome = outcome;
  pending_.finished = true;
}

void BackgroundRun::SetOptions(const ConversionOptions& options) {
  std::lock_guard<std::mutex> lock(mutex_);
  options_ = options;
}

BackgroundReport BackgroundRun::Take() {
  BackgroundReport report;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    // The run's end (refusal, error, summary) comes in one report with `finished`, however the
    // takes fall between its last reports.
    if (pending_.finished) {
      // This leaves an empty report behind, so a later Take shows `finished` as false again: the
      // front must act on the one report that carries it.
      report = std::exchange(pending_, BackgroundReport{});
    } else {
      // Lines are handed over once, while the counts stay in pending_ and are repeated until the
      // run reports new ones.
      report.lines.swap(pending_.lines);
      report.done = pending_.done;
      report.total = pending_.total;
    }
  }
  if (report.finished && !joined_) {
    thread_.join();
    joined_ = true;
  }
  return report;
}

}  // namespace brastok
