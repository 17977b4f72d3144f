#include <filesystem>
#include <fstream>
#include <string>

#include "FuzzTargets.h"
#include "app/ConversionRun.h"
#include "app/FileSystem.h"
#include "app/OptionTable.h"

namespace brastok::fuzz {

namespace {

// Shows nothing; keeps the run's summary for the result.
class SilentHost : public RunHost {
 public:
  explicit SilentHost(bool merged) : options_(DefaultOptions()) { options_.MultiMode = merged; }
  void AddInfo(const std::string&) override {}
  void Refuse(const std::string&, RunField, const std::string&) override {}
  ConversionOptions CurrentOptions() override { return options_; }
  void ReportError(const std::string&) override {}
  void ReportSummary(const RunSummary& summary) override { summary_ = summary; }
  const RunSummary& summary() const { return summary_; }

 private:
  ConversionOptions options_;
  RunSummary summary_;
};

}  // namespace

InputResult RunOneArchiveInput(const uint8_t* data, size_t size) {
  if (size < 1) return {};
  const bool asClass = data[0] & 0x01;
  const bool merged = data[0] & 0x02;

  ScopedTempDirectory work;
  const std::string input = work.path() + (asClass ? "/input.class" : "/input.jar");
  {
    std::ofstream out(input, std::ios::binary);
    out.write(reinterpret_cast<const char*>(data + 1), static_cast<std::streamsize>(size - 1));
  }
  const std::string outputDir = work.path() + "/out";
  std::filesystem::create_directory(outputDir);

  SilentHost host(merged);
  RunRequest request;
  request.inputPaths = {input};
  request.outputDir = outputDir;
  const RunOutcome outcome = RunConversion(request, host);
  InputResult result;
  result.readWhole = outcome == RunOutcome::kCompleted;
  result.classesDeclared = host.summary().converted;
  result.classesFailed = host.summary().failed;
  result.unitsWritten = host.summary().unitsWritten;
  return result;
}

}  // namespace brastok::fuzz
