// brastokpas-cli: the conversion run without a window.
//
//   brastokpas-cli [--settings FILE] [--set KEY=VALUE]... [--unit NAME] [--classes PATTERN]...
//                  [--known PATH]... [--rtl PATH] [--lang zh|en] [--quiet] [--strict] INPUT... OUTPUT_DIR
//   brastokpas-cli [--settings FILE] [--known PATH]... [--rtl PATH] --list-known
//
// The options start from section "Common" of the settings file (by default the window's, found as
// app/Settings.h's SettingsPlace says), with the window's defaults for missing keys; --set overrides one of
// them. Several inputs are converted together; --unit names the merged unit, --classes chooses the classes;
// --known and --rtl say which units the user has (before the settings file's), and --list-known
// prints the declarations they give instead of converting. The log lines go to standard output; on
// a terminal, standard error shows how far the run is, and the closing summary. Exit status: 0 when
// the run finished, 1 when an error ended it or the inputs held no class file to convert, 2 for a
// refused input or source of known units or a usage error (a settings file named by --settings
// that is not there, too), 3 with --strict when it finished but some classes failed.
// SIGINT and SIGTERM end the run at the next class, so that no unit is left half written, and the
// program then ends by that signal.
#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iostream>
#include <optional>
#include <string>
#include <vector>

#include "app/ClassSelection.h"
#include "app/ConversionRun.h"
#include "app/FileSystem.h"
#include "app/KnownUnits.h"
#include "app/OptionTable.h"
#include "app/RunText.h"
#include "app/Settings.h"
#include "base/Platform.h"
#include "base/Text.h"
#include "base/Version.h"
#include "translate/UnitNaming.h"

namespace {

using namespace brastok;

constexpr char kUsageHead[] =
    "usage: brastokpas-cli [--settings FILE] [--set KEY=VALUE]... [--unit NAME] [--classes PATTERN]... "
    "[--known PATH]... [--rtl PATH] [--lang zh|en] [--quiet] [--strict] INPUT... OUTPUT_DIR\n"
    "       brastokpas-cli [--settings FILE] [--known PATH]... [--rtl PATH] --list-known\n"
    "\n"
    "Converts Java class files, folders of them, jar/zip archives (.aar, .apk) and DEX files\n"
    "into Object Pascal units for Delphi's Android JNI bridge, written into OUTPUT_DIR\n"
    "(which must exist). Several inputs are\n"
    "converted together, as one archive holding all their class files would be: a library\n"
    "and the jars it needs give one merged unit. A later input never replaces an earlier\n"
    "one's file of the same name; it comes in as NAME_2.class (NAME_3.class, ...).\n"
    "\n"
    "  --settings FILE   read options and change lists from FILE instead of the settings\n"
    "                    file named at the end of this text (the command line never writes it)\n"
    "  --set KEY=VALUE   set one option for this run; VALUE is 0 or 1; KEY is one of these\n"
    "                    (in brackets its value when the settings file does not say):\n";

constexpr char kUsageTail[] =
    "  --unit NAME       the merged unit's whole name, dotted Pascal identifiers that are no\n"
    "                    reserved words (--unit Androidapi.JNI.MyLib writes Androidapi.JNI.MyLib.pas;\n"
    "                    a trailing .pas is taken as the file's); without it the name is made from\n"
    "                    the first input's file name. Refused with MultiMode=0, where every class\n"
    "                    gets a unit named after it\n"
    "  --classes PATTERN convert only the class files whose Java name matches PATTERN (may be\n"
    "                    given again; a file matching any of the patterns is converted): a class\n"
    "                    name (com.example.Foo; a nested class com.example.Foo$Bar), a package\n"
    "                    followed by .* (its classes) or by .** (those of the package and of every\n"
    "                    package below it). --classes @FILE reads the patterns from FILE, one a\n"
    "                    line; blank lines and lines starting with # are skipped. The Java name\n"
    "                    comes from the file's path in the archive (com/example/Foo.class). Other\n"
    "                    class files are passed over without a log line; a pattern that matches\n"
    "                    nothing is reported on standard error and the rest is converted\n"
    "  --rtl PATH        the Android RTL of your Delphi: its source\\rtl\\android folder, or a .tsv\n"
    "                    inventory of it (java_class, pascal_name, unit). Delphi's own units\n"
    "                    declare many Java classes under names of their own (java.lang.Class is\n"
    "                    Jlang_Class in Androidapi.JNI.JavaTypes), and a unit compiles only when it\n"
    "                    names those classes as your Delphi declares them and uses the units that\n"
    "                    declare them. Without --rtl the settings file's Rtl key says, else the\n"
    "                    inventory of Delphi 11 Alexandria that comes beside the program\n"
    "  --known PATH      units you have besides the RTL (your own, earlier output of this tool),\n"
    "                    whose classes are named as they declare them and taken from their units\n"
    "                    instead of being declared again: a folder of .pas units (every *.pas in\n"
    "                    it, not its subfolders), one .pas unit, or a .tsv inventory. May be given\n"
    "                    again. For a class declared more than once the first declaration holds:\n"
    "                    the --known sources in order, then [KnownUnits] of the settings file,\n"
    "                    then the RTL. A source that does not exist or declares nothing is refused\n"
    "  --list-known      print the declarations those sources give, as a .tsv inventory in that\n"
    "                    order, and exit; no INPUT or OUTPUT_DIR then\n"
    "  --lang zh|en      the language of the log lines and the summary: zh (Chinese) or en\n"
    "                    (English); without it the settings file's Language key says, else zh\n"
    "  --quiet           do not print the log lines, the progress or the summary (the summary\n"
    "                    is still printed when a class failed)\n"
    "  --strict          exit with status 3 when the run finished but some classes failed\n"
    "  --help            show this text\n"
    "  --version         show the version\n"
    "\n"
    "The log lines go to standard output. When standard error is a terminal it shows how far\n"
    "the run is (\"1,234 / 6,426 classes\"); at the end it gets a summary: classes converted,\n"
    "left out by the filter, failed, units written, and the time taken.\n"
    "\n"
    "Exit status: 0 when the run finished, 1 when an error ended it or the input held no\n"
    "class file, 2 when the input or a source of known units was refused or the command\n"
    "line is wrong (a settings file that --settings names must exist), 3 with --strict when\n"
    "the run finished but some classes failed.\n"
    "\n"
    "The settings file: brastokpas.ini beside the program when the program's folder can be\n"
    "written (a portable install). Otherwise the user's own file, $XDG_CONFIG_HOME/brastokpas/\n"
    "brastokpas.ini (~/.config/brastokpas/brastokpas.ini) on Linux, %APPDATA%\\Brastok Pas\\\n"
    "brastokpas.ini on Windows, which the window makes at its first save; until then the one\n"
    "beside the program, else the default of a system install, ../share/brastokpas/brastokpas.ini\n"
    "from the program's folder.\n";

// The usage text, with one line for every option of the table and the settings file a run reads.
std::string Usage(const std::string& settingsFile) {
  std::string usage = kUsageHead;
  for (const OptionRow& row : kOptionTable) {
    std::string line = std::string("      ") + row.key + " [" + (row.defaultValue ? "1" : "0") + "]";
    line.resize(std::max<size_t>(line.size() + 1, 42), ' ');
    usage += line + row.summary + "\n";
  }
  return usage + kUsageTail + "This run would read: " + settingsFile + "\n";
}

struct UsageError {
  std::string message;
};

constexpr char kHelpPointer[] = "Try 'brastokpas-cli --help' for the options and their defaults.\n";

struct CommandLine {
  std::string settingsFile;
  std::vector<std::pair<std::string, bool>> overrides;
  bool quiet = false;
  bool strict = false;
  std::optional<Language> language;  // none: the settings file's
  std::string unitName;
  std::vector<std::string> classPatterns;
  std::vector<std::string> knownPaths;
  std::optional<std::string> rtlPath;  // none: the settings file's
  bool listKnown = false;
  std::vector<std::string> inputs;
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

// The unit name of --unit; a file name ending in ".pas" (any letter case) names the unit before it.
std::string CheckedUnitName(const std::string& given) {
  constexpr std::string_view kPas = ".pas";
  std::string name = given;
  if (name.size() > kPas.size() && SameTextAscii(std::string_view(name).substr(name.size() - kPas.size()), kPas))
    name.resize(name.size() - kPas.size());
  if (!IsValidUnitName(name)) {
    throw UsageError{
        "--unit " + given +
        " is no unit name: it must be Pascal identifiers joined by dots, none of them a reserved word"};
  }
  return name;
}

void AddClassPattern(const std::string& pattern, const std::string& where,
                     std::vector<std::string>& patterns) {
  const std::string problem = ClassPatternProblem(pattern);
  if (!problem.empty()) throw UsageError{where + "the pattern '" + pattern + "' " + problem};
  patterns.push_back(pattern);
}

// The patterns of a pattern file: one a line, blanks around it ignored; blank lines and lines
// starting with "#" are skipped.
void AddClassPatternsFromFile(const std::string& fileName, std::vector<std::string>& patterns) {
  std::ifstream in(PathFromUtf8(fileName), std::ios::binary);
  if (!in)
    throw UsageError{"--classes: cannot read the pattern file " + fileName + ": " + std::strerror(errno)};
  const size_t before = patterns.size();
  std::string line;
  for (int number = 1; std::getline(in, line); ++number) {
    const std::string_view pattern = Trim(line);
    if (pattern.empty() || pattern[0] == '#') continue;
    AddClassPattern(std::string(pattern), "--classes @" + fileName + " line " + std::to_string(number) + ": ",
                    patterns);
  }
  // Without a pattern the run would convert every class, which no one asking for some wants.
  if (patterns.size() == before)
    throw UsageError{"--classes: the pattern file " + fileName + " holds no pattern"};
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
    } else if (arg == "--unit") {
      line.unitName = CheckedUnitName(next());
    } else if (arg == "--classes") {
      const std::string& value = next();
      if (!value.empty() && value[0] == '@') {
        AddClassPatternsFromFile(value.substr(1), line.classPatterns);
      } else {
        AddClassPattern(value, "--classes: ", line.classPatterns);
      }
    } else if (arg == "--known") {
      line.knownPaths.push_back(next());
    } else if (arg == "--rtl") {
      line.rtlPath = next();
    } else if (arg == "--list-known") {
      line.listKnown = true;
    } else if (arg == "--lang") {
      const std::string& value = next();
      line.language = ParseLanguage(value);
      if (!line.language) throw UsageError{"--lang takes zh or en, got '" + value + "'"};
    } else if (arg == "--quiet") {
      line.quiet = true;
    } else if (arg == "--strict") {
      line.strict = true;
    } else if (arg == "--") {
      positional.insert(positional.end(), args.begin() + static_cast<long>(i) + 1, args.end());
      break;
    } else if (arg.size() > 1 && arg[0] == '-') {
      throw UsageError{"unknown option " + arg};
    } else {
      positional.push_back(arg);
    }
  }
  if (line.listKnown) {
    if (!positional.empty())
      throw UsageError{
          "--list-known prints the known declarations and converts nothing: leave out INPUT and OUTPUT_DIR"};
    return line;
  }
  if (positional.size() < 2) throw UsageError{"expected INPUT... and OUTPUT_DIR"};
  line.outputDir = positional.back();
  positional.pop_back();
  line.inputs = std::move(positional);
  return line;
}

// One line on a terminal that is drawn again in place: how far the run is. The log lines, which
// may go to the same terminal, are let out between two drawings, so that the line stays below them.
class ProgressLine {
 public:
  void Draw(const std::string& text) {
    Erase();
    std::cerr << text << std::flush;
    shown_ = text.size();
  }
  // Takes the line away and lets out the log lines written meanwhile.
  void Erase() {
    if (shown_ > 0) std::cerr << '\r' << std::string(shown_, ' ') << '\r' << std::flush;
    shown_ = 0;
    std::cout.flush();
  }

 private:
  size_t shown_ = 0;  // bytes of the line on the terminal; 0 when none is
};

class ConsoleHost : public RunHost {
 public:
  ConsoleHost(const ConversionOptions& options, Language language, bool quiet)
      : options_(options), language_(language), quiet_(quiet), showProgress_(!quiet && IsStandardErrorATerminal()) {}

  void AddInfo(const std::string& line) override {
    if (!quiet_) std::cout << line << '\n';
  }
  void Refuse(const std::string& text, RunField, const std::string& subject) override {
    std::cerr << text << '\n';
    if (!subject.empty()) std::cerr << subject << '\n';
  }
  void ProcessEvents() override {
    if (!showProgress_) std::cout.flush();  // else the progress line lets the log out
  }
  ConversionOptions CurrentOptions() override { return options_; }
  void ReportError(const std::string& message) override {
    progress_.Erase();
    std::cerr << message << '\n';
  }
  bool StopRequested() const override { return InterruptingSignal() != 0; }
  void ReportUnmatchedClassPattern(const std::string& pattern) override {
    std::cerr << "brastokpas-cli: --classes " << pattern << " matched no class file\n";
  }
  // Redrawn at most ten times a second, and at the last class.
  void ReportProgress(size_t done, size_t total) override {
    if (!showProgress_) return;
    const auto now = std::chrono::steady_clock::now();
    if (done != total && done != 0 && now - lastDrawn_ < std::chrono::milliseconds(100)) return;
    lastDrawn_ = now;
    progress_.Draw(ProgressText(done, total, std::chrono::duration<double>(now - started_).count(), language_));
  }
  // On standard error, so that the log on standard output stays the run's lines; with --quiet only
  // when something failed.
  void ReportSummary(const RunSummary& summary) override {
    summary_ = summary;
    progress_.Erase();
    if (!quiet_ || summary.failed > 0) std::cerr << SummaryLine(summary, language_) << '\n';
  }
  const RunSummary& Summary() const { return summary_; }

 private:
  ConversionOptions options_;
  Language language_;
  bool quiet_;
  bool showProgress_;
  ProgressLine progress_;
  const std::chrono::steady_clock::time_point started_ = std::chrono::steady_clock::now();
  std::chrono::steady_clock::time_point lastDrawn_;
  RunSummary summary_;
};

std::string SettingsFileOf(const std::string& givenFile) {
  return givenFile.empty() ? SettingsFileToRead(DefaultSettingsPlace()) : givenFile;
}

std::string SettingsFileOf(const CommandLine& line) { return SettingsFileOf(line.settingsFile); }

// The file after the last --settings of `args`, for --help, which is answered before the line is
// parsed; empty when none is given.
std::string GivenSettingsFile(const std::vector<std::string>& args) {
  std::string given;
  for (size_t i = 0; i + 1 < args.size(); ++i) {
    if (args[i] == "--settings") given = args[++i];
  }
  return given;
}

// The sources of known declarations in order of precedence: the command line's, then the settings
// file's; the command line's RTL, else the settings file's.
void AddKnownSources(const CommandLine& line, const std::string& iniFileName, RunRequest& request) {
  KnownSourceSettings settings = LoadKnownSourceSettings(iniFileName);
  request.knownPaths = line.knownPaths;
  request.knownPaths.insert(request.knownPaths.end(), settings.knownUnits.begin(), settings.knownUnits.end());
  request.rtlPath = line.rtlPath.value_or(settings.rtl);
}

// --list-known: the declarations a run would have, as an inventory on standard output; a source
// that gives none is refused as the run refuses it.
int ListKnownDeclarations(const CommandLine& line) {
  try {
    const std::string iniFileName = SettingsFileOf(line);
    const Language language =
        line.language.value_or(LoadCommonSettings(iniFileName, CommonSettings{}).language);
    RunRequest request;
    AddKnownSources(line, iniFileName, request);
    try {
      const KnownReading reading = ReadKnownDeclarations(request.knownPaths, request.rtlPath);
      std::cout << InventoryText(*reading.declarations) << std::flush;
    } catch (const KnownSourceError& error) {
      const KnownSourceRefusal refusal = RefusalOf(error, language);
      std::cerr << refusal.text << '\n' << refusal.subject << '\n';
      return 2;
    }
    return std::cout ? 0 : 1;
  } catch (const std::exception& error) {
    std::cerr << error.what() << '\n';
    return 1;
  }
}

// Runs the conversion that the command line asks for, with the settings file's options and the
// command line's overrides, and gives the exit status.
int RunConversionFromCommandLine(const CommandLine& line) {
  try {
    const std::string iniFileName = SettingsFileOf(line);
    const CommonSettings settings = LoadCommonSettings(iniFileName, CommonSettings{});
    ConversionOptions options = settings.Options;
    const Language language = line.language.value_or(settings.language);
    for (const auto& [key, value] : line.overrides) options.*FindOption(key)->member = value;
    if (!line.unitName.empty() && !options.MultiMode) {
      std::cerr << "brastokpas-cli: --unit names the merged unit, but MultiMode is off, so every class "
                   "gets a unit named after it: leave --unit out, or add --set MultiMode=1\n"
                << kHelpPointer;
      return 2;
    }
    ConsoleHost host(options, language, line.quiet);
    RunRequest request;
    request.inputPaths = line.inputs;
    request.outputDir = line.outputDir;
    request.iniFileName = iniFileName;
    request.unitName = line.unitName;
    request.classPatterns = line.classPatterns;
    AddKnownSources(line, iniFileName, request);
    request.language = language;
    switch (RunConversion(request, host)) {
      case RunOutcome::kCompleted:
        return line.strict && host.Summary().failed > 0 ? 3 : 0;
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
      std::cout << Usage(SettingsFileOf(GivenSettingsFile(args)));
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
    // One line says what is wrong; the whole usage only for a command line with nothing on it.
    std::cerr << "brastokpas-cli: " << error.message << "\n"
              << (args.empty() ? Usage(SettingsFileOf(std::string())) : kHelpPointer);
    return 2;
  }

  // Only the settings file beside the program may be missing (it then means the defaults); one
  // named on the command line that is not there is a mistake, which would drop every mapping.
  if (!line.settingsFile.empty() && !IsExistingFile(line.settingsFile)) {
    std::cerr << "brastokpas-cli: cannot read the settings file " << line.settingsFile << ": "
              << (IsExistingDirectory(line.settingsFile) ? "it is a folder" : "no such file") << '\n';
    return 2;
  }

  if (line.listKnown) return ListKnownDeclarations(line);

  try {
    CatchInterruptions();
  } catch (const std::exception& error) {
    std::cerr << error.what() << '\n';
    return 1;
  }
  const int status = RunConversionFromCommandLine(line);
  if (const int signal = InterruptingSignal()) {
    std::cout.flush();
    EndBySignal(signal);
  }
  return status;
}

}  // namespace

int main(int argc, char** argv) {
  std::ios::sync_with_stdio(false);
  brastok::UseUtf8Console();
  return Main(brastok::ProgramArguments(argc, argv));
}
