// brastokpas-cli: the conversion run without a window.
//
//   brastokpas-cli [--settings FILE] [--set KEY=VALUE]... [--quiet] INPUT OUTPUT_DIR
//
// The options start from section "Common" of the settings file (by default the window's, beside the
// executable), with the window's defaults for missing keys; --set overrides one of them. The log
// lines go to standard output. Exit status: 0 when the run finished, 1 when an error ended it or
// the input held no class file, 2 for a refused input or a usage error (a settings file named by
// --settings that is not there, too). SIGINT and SIGTERM end the run early; the program removes its
// temporary folder and then ends by that signal.
#include <algorithm>
#include <cstdio>
#include <iostream>
#include <string>
#include <vector>

#include "app/ConversionRun.h"
#include "app/FileSystem.h"
#include "app/OptionTable.h"
#include "app/Settings.h"
#include "app/Signals.h"
#include "base/Version.h"

namespace {

using namespace brastok;

constexpr char kUsageHead[] =
    "usage: brastokpas-cli [--settings FILE] [--set KEY=VALUE]... [--quiet] INPUT OUTPUT_DIR\n"
    "\n"
    "Converts a Java class file or a jar/zip archive into Object Pascal units for Delphi's\n"
    "Android JNI bridge, written into OUTPUT_DIR (which must exist).\n"
    "\n"
    "  --settings FILE   read options and change lists from FILE instead of brastokpas.ini\n"
    "                    beside the executable (the command line never writes it)\n"
    "  --set KEY=VALUE   set one option for this run; VALUE is 0 or 1; KEY is one of these\n"
    "                    (in brackets its value when the settings file does not say):\n";

constexpr char kUsageTail[] =
    "  --quiet           do not print the log lines\n"
    "  --help            show this text\n"
    "  --version         show the version\n"
    "\n"
    "Exit status: 0 when the run finished, 1 when an error ended it or the input held no\n"
    "class file, 2 when the input was refused or the command line is wrong (a settings\n"
    "file that --settings names must exist).\n";

// The usage text, with one line for every option of the table.
std::string Usage() {
  std::string usage = kUsageHead;
  for (const OptionRow& row : kOptionTable) {
    std::string line = std::string("      ") + row.key + " [" + (row.defaultValue ? "1" : "0") + "]";
    line.resize(std::max<size_t>(line.size() + 1, 42), ' ');
    usage += line + row.summary + "\n";
  }
  return usage + kUsageTail;
}

struct UsageError {
  std::string message;
};

struct CommandLine {
  std::string settingsFile;
  std::vector<std::pair<std::string, bool>> overrides;
  bool quiet = false;
  std::string input;
  std::string outputDir;
};

std::pair<std::string, bool> ParseOverride(const std::string& text) {
  const size_t equals = text.find('=');
  if (equals == std::string::npos) throw UsageError{"--set needs KEY=VALUE, got '" + text + "'"};
  const std::string key = text.substr(0, equals);
  const std::string value = text.substr(equals + 1);
  if (FindOption(key) == nullptr) throw UsageError{"unknown option key '" + key + "' for --set"};
  if (value != "0" && value != "1") throw UsageError{"the value of --set " + key + " must be 0 or 1"};
  return {key, value == "1"};
}

CommandLine Parse(const std::vector<std::string>& args) {
  CommandLine line;
  std::vector<std::string> positional;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    auto next = [&]() -> const std::string& {
      if (i + 1 >= args.size()) throw UsageError{arg + " needs a value"};
      return args[++i];
    };
    if (arg == "--settings") {
      line.settingsFile = next();
    } else if (arg == "--set") {
      line.overrides.push_back(ParseOverride(next()));
    } else if (arg == "--quiet") {
      line.quiet = true;
    } else if (arg == "--") {
      positional.insert(positional.end(), args.begin() + static_cast<long>(i) + 1, args.end());
      break;
    } else if (arg.size() > 1 && arg[0] == '-') {
      throw UsageError{"unknown option " + arg};
    } else {
      positional.push_back(arg);
    }
  }
  if (positional.size() != 2) throw UsageError{"expected INPUT and OUTPUT_DIR"};
  line.input = positional[0];
  line.outputDir = positional[1];
  return line;
}

class ConsoleHost : public RunHost {
 public:
  ConsoleHost(const ConversionOptions& options, bool quiet) : options_(options), quiet_(quiet) {}

  void AddInfo(const std::string& line) override {
    if (!quiet_) std::cout << line << '\n';
  }
  void Refuse(const std::string& text, RunField) override { std::cerr << text << '\n'; }
  void ProcessEvents() override { std::cout.flush(); }
  ConversionOptions CurrentOptions() override { return options_; }
  bool OptionsFixedDuringRun() const override { return true; }
  void ReportError(const std::string& message) override { std::cerr << message << '\n'; }
  bool StopRequested() const override { return InterruptingSignal() != 0; }

 private:
  ConversionOptions options_;
  bool quiet_;
};

// Runs the conversion in a temporary folder of its own and gives the exit status.
int Convert(const CommandLine& line) {
  try {
    const std::string iniFileName = line.settingsFile.empty() ? DefaultSettingsFileName() : line.settingsFile;
    ConversionOptions options = LoadCommonSettings(iniFileName, CommonSettings{}).Options;
    for (const auto& [key, value] : line.overrides) options.*FindOption(key)->member = value;
    ConsoleHost host(options, line.quiet);
    ScopedTempDirectory tempDir;  // a fresh one per run, so that runs can go side by side
    const RunRequest request{line.input, line.outputDir, iniFileName, tempDir.path() + "/work"};
    switch (RunConversion(request, host)) {
      case RunOutcome::kCompleted:
        return 0;
      case RunOutcome::kRefused:
        return 2;
      case RunOutcome::kFailed:
      case RunOutcome::kNothingToConvert:
      case RunOutcome::kInterrupted:  // the caller ends by the signal
        return 1;
    }
  } catch (const std::exception& error) {
    std::cerr << error.what() << '\n';
    return 1;
  }
  return 1;
}

int Main(const std::vector<std::string>& args) {
  for (const std::string& arg : args) {
    if (arg == "--help" || arg == "-h") {
      std::cout << Usage();
      return 0;
    }
    if (arg == "--version") {
      std::cout << "brastokpas-cli " << kVersionText << '\n';
      return 0;
    }
  }
  CommandLine line;
  try {
    line = Parse(args);
  } catch (const UsageError& error) {
    std::cerr << "brastokpas-cli: " << error.message << "\n" << Usage();
    return 2;
  }

  // Only the settings file beside the program may be missing (it then means the defaults); one
  // named on the command line that is not there is a mistake, which would drop every mapping.
  if (!line.settingsFile.empty() && !IsExistingFile(line.settingsFile)) {
    std::cerr << "brastokpas-cli: cannot read the settings file " << line.settingsFile << ": "
              << (IsExistingDirectory(line.settingsFile) ? "it is a folder" : "no such file") << '\n';
    return 2;
  }

  try {
    CatchInterruptions();
  } catch (const std::exception& error) {
    std::cerr << error.what() << '\n';
    return 1;
  }
  const int status = Convert(line);  // its temporary folder is gone when it returns
  if (const int signal = InterruptingSignal()) {
    std::cout.flush();
    EndBySignal(signal);
  }
  return status;
}

}  // namespace

int main(int argc, char** argv) {
  std::ios::sync_with_stdio(false);
  return Main(std::vector<std::string>(argv + 1, argv + argc));
}
