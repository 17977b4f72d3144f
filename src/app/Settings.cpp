#include "app/Settings.h"

#include <atomic>
#include <cerrno>
#include <chrono>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <initializer_list>
#include <optional>
#include <random>
#include <stdexcept>
#include <system_error>
#include <thread>

#include "app/FileSystem.h"
#include "app/SettingsIni.h"
#include "base/PathText.h"
#include "base/Platform.h"
#include "base/Text.h"

namespace brastok {

namespace {

constexpr char kSection[] = "Common";

// A path of the settings file, relative ones taken from the file's own folder ("\x" and "C:x" on
// Windows are left as they are: they are relative to the drive, not to a folder).
std::string SettingsPath(std::string_view value, const std::string& iniFileName) {
  const std::string path(Trim(value));
  const std::filesystem::path asPath = PathFromUtf8(path);
  if (path.empty() || asPath.has_root_name() || asPath.has_root_directory()) return path;
  return DirectoryPart(iniFileName) + path;
}

}  // namespace

bool ParseFlagValue(const std::string& text, bool& value) {
  const std::string_view t = Trim(text);
  if (t.empty()) return false;
  std::string digits;
  int base = 10;
  if (t[0] == '$') {
    digits = std::string(t.substr(1));
    base = 16;
  } else if (t.size() > 2 && t[0] == '0' && (t[1] == 'x' || t[1] == 'X')) {
    digits = std::string(t.substr(2));
    base = 16;
  } else {
    digits = std::string(t);
  }
  if (digits.empty() || digits[0] == ' ' || (base == 16 && (digits[0] == '-' || digits[0] == '+')))
    return false;
  errno = 0;
  char* end = nullptr;
  const long long number = std::strtoll(digits.c_str(), &end, base);
  if (end == digits.c_str() || *end != '\0' || errno == ERANGE) return false;
  if (base == 10 && (number < INT_MIN || number > INT_MAX)) return false;
  if (base == 16 && number > 0xFFFFFFFFLL) return false;
  value = number != 0;
  return true;
}

CommonSettings LoadCommonSettings(const std::string& iniFileName, const CommonSettings& defaults) {
  CommonSettings settings = defaults;
  if (!IsRegularSettingsFile(iniFileName)) return settings;
  CSimpleIniA ini;
  ConfigureSettingsIni(ini);
  if (LoadSettingsFile(ini, iniFileName)) return settings;
  if (const char* outputDir = ini.GetValue(kSection, "OutputDir", nullptr)) settings.OutputDir = outputDir;
  for (const OptionRow* row : OptionsInReadOrder()) {
    const char* text = ini.GetValue(kSection, row->key, nullptr);
    bool value;
    if (text != nullptr && ParseFlagValue(text, value)) settings.Options.*row->member = value;
  }
  if (const char* text = ini.GetValue(kSection, kLanguageKey, nullptr)) {
    if (const std::optional<Language> language = ParseLanguage(Trim(text))) settings.language = *language;
  }
  return settings;
}

KnownSourceSettings LoadKnownSourceSettings(const std::string& iniFileName) {
  KnownSourceSettings settings;
  if (!IsRegularSettingsFile(iniFileName)) return settings;
  CSimpleIniA ini;
  ConfigureSettingsIni(ini);
  if (LoadSettingsFile(ini, iniFileName)) return settings;
  if (const char* rtl = ini.GetValue(kSection, kRtlKey, nullptr))
    settings.rtl = SettingsPath(rtl, iniFileName);
  for (const IniEntry& entry : SectionEntriesInFileOrder(ini, kKnownUnitsSection)) {
    if (!entry.Value.empty()) settings.knownUnits.push_back(SettingsPath(entry.Value, iniFileName));
  }
  return settings;
}

namespace {

// The file that a save replaces: the target of a symbolic link in the settings file's place, so
// that a settings file kept elsewhere and linked stays where it is.
std::filesystem::path FileToReplace(const std::string& iniFileName) {
  const std::filesystem::path path = PathFromUtf8(iniFileName);
  std::error_code error;
  if (!std::filesystem::is_symlink(path, error)) return path;
  const std::filesystem::path target = std::filesystem::weakly_canonical(path, error);
  return error ? path : target;
}

std::runtime_error SaveFailure(const std::string& iniFileName, const std::string& reason) {
  const std::string outcome =
      IsExistingFile(iniFileName) ? "the file is left as it was" : "no settings file was written";
  return std::runtime_error("cannot write the settings file " + iniFileName + ": " + reason + "; " + outcome);
}

// Opens a new partial file beside `target`, under a name of its own: two windows of one folder save
// the same settings file, and each save must rename its own whole file. `partial` names the file
// opened, and is empty when none was, so that a failed save removes nothing but its own.
std::error_code OpenPartialFile(const std::filesystem::path& target, OutputFile& file, std::filesystem::path& partial) {
  static std::atomic<unsigned> saves{std::random_device{}()};
  std::error_code error;
  for (int attempt = 0; attempt < 16; ++attempt) {
    char suffix[32];
    std::snprintf(suffix, sizeof suffix, ".%08x.part", saves.fetch_add(1) * 2654435761u);
    partial = target;
    partial += suffix;
    error = file.Open(partial, OutputFile::Mode::kNew);
    if (error != std::errc::file_exists) break;
  }
  if (error) partial.clear();
  return error;
}

// Writes `text` to a file beside the settings file and renames it over the old one, in one step.
void ReplaceSettingsFile(const std::string& iniFileName, const std::string& text) {
  const std::filesystem::path target = FileToReplace(iniFileName);
  std::filesystem::path partial;
  OutputFile file;
  std::error_code error = OpenPartialFile(target, file, partial);
  if (!error) error = file.Write(text.data(), text.size());
  if (const std::error_code closed = file.Close(); !error) error = closed;
  // Windows refuses to replace a file that another save is replacing at that moment; that save is
  // over within milliseconds, so the rename is tried again for a while.
  for (int attempt = 0; !error; ++attempt) {
    error = RenameReplacing(partial, target);
    if (!error || attempt == 50) break;
    error.clear();
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  if (error) {
    if (!partial.empty()) RemoveFileQuietly(partial);
    throw SaveFailure(iniFileName, error.message());
  }
}

void CreateFolderOf(const std::string& iniFileName) {
  const std::filesystem::path folder = PathFromUtf8(iniFileName).parent_path();
  if (folder.empty()) return;
  std::error_code error;
  std::filesystem::create_directories(folder, error);
  if (error)
    throw SaveFailure(iniFileName,
                      "cannot create the folder " + Utf8FromPath(folder) + ": " + error.message());
}

// The first of `candidates` that exists, or `fallback`.
std::string FirstExisting(std::initializer_list<const std::string*> candidates, const std::string& fallback) {
  for (const std::string* candidate : candidates) {
    if (IsExistingFile(*candidate)) return *candidate;
  }
  return fallback;
}

}  // namespace

void SaveCommonSettings(const SettingsPlace& place, const CommonSettings& settings) {
  const std::string source = SettingsFileToRead(place);
  CSimpleIniA ini;
  ConfigureSettingsIni(ini);
  ini.SetAllowKeyOnly(true);  // lines without "=" in the hand-kept sections survive the rewrite
  if (IsExistingFile(source)) {
    // On Windows a file that another save is replacing at that moment cannot be opened for a few
    // milliseconds; the reading is tried again for a while, as the replacing is.
    std::optional<std::string> failure = LoadSettingsFile(ini, source);
    for (int attempt = 0; failure && attempt < 50; ++attempt) {
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
      ini.Reset();
      ConfigureSettingsIni(ini);
      ini.SetAllowKeyOnly(true);
      failure = LoadSettingsFile(ini, source);
    }
    if (failure) throw std::runtime_error("cannot read the settings file " + source + ": " + *failure);
  }
  constexpr bool kReplace = true;
  ini.SetValue(kSection, "OutputDir", settings.OutputDir.c_str(), nullptr, kReplace);
  for (const OptionRow& row : kOptionTable) {
    ini.SetValue(kSection, row.key, settings.Options.*row.member ? "1" : "0", nullptr, kReplace);
  }
  ini.SetValue(kSection, kLanguageKey, LanguageKey(settings.language), nullptr, kReplace);
  std::string text;
  if (ini.Save(text, false) < 0) throw SaveFailure(place.write, "the settings could not be put into text");
  CreateFolderOf(place.write);
  ReplaceSettingsFile(place.write, text);
}

void SaveCommonSettings(const std::string& iniFileName, const CommonSettings& settings) {
  SaveCommonSettings(GivenSettingsPlace(iniFileName), settings);
}

std::string SettingsFileNameIn(const std::string& directory) { return directory + "brastokpas.ini"; }

SettingsPlace SettingsPlaceFor(const std::string& programDirectory) {
  const std::string beside = SettingsFileNameIn(programDirectory);
  // Named without the "..", as the notes and --help show it.
  const std::string shipped = Utf8FromPath(
      PathFromUtf8(SettingsFileNameIn(programDirectory + "../share/brastokpas/")).lexically_normal());
  if (IsProgramFolderWritable(PathFromUtf8(programDirectory))) {
    return {FirstExisting({&beside, &shipped}, beside), beside};
  }
  const std::optional<std::filesystem::path> userFolder = UserSettingsFolder();
  // Without a folder of the user's the program's folder is all there is; saving there then fails
  // with a message that names it.
  const std::string user = userFolder ? Utf8FromPath(*userFolder / "brastokpas.ini") : beside;
  return {FirstExisting({&user, &beside, &shipped}, user), user};
}

SettingsPlace DefaultSettingsPlace() { return SettingsPlaceFor(ExecutableDirectory()); }

SettingsPlace GivenSettingsPlace(const std::string& iniFileName) { return {iniFileName, iniFileName}; }

std::string SettingsFileToRead(const SettingsPlace& place) {
  return IsExistingFile(place.write) ? place.write : place.read;
}

}  // namespace brastok
