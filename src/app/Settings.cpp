#include "app/Settings.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <optional>
#include <stdexcept>
#include <system_error>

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

void SaveCommonSettings(const std::string& iniFileName, const CommonSettings& settings) {
  CSimpleIniA ini;
  ConfigureSettingsIni(ini);
  ini.SetAllowKeyOnly(true);  // lines without "=" in the hand-kept sections survive the rewrite
  if (IsExistingFile(iniFileName)) {
    if (const std::optional<std::string> failure = LoadSettingsFile(ini, iniFileName)) {
      throw std::runtime_error("cannot read the settings file " + iniFileName + ": " + *failure);
    }
  }
  constexpr bool kReplace = true;
  ini.SetValue(kSection, "OutputDir", settings.OutputDir.c_str(), nullptr, kReplace);
  for (const OptionRow& row : kOptionTable) {
    ini.SetValue(kSection, row.key, settings.Options.*row.member ? "1" : "0", nullptr, kReplace);
  }
  ini.SetValue(kSection, kLanguageKey, LanguageKey(settings.language), nullptr, kReplace);
  std::string text;
  if (ini.Save(text, false) < 0) throw std::runtime_error("cannot write the settings file " + iniFileName);
  OutputFile file;
  std::error_code error = file.Open(PathFromUtf8(iniFileName), OutputFile::Mode::kReplace);
  if (!error) error = file.Write(text.data(), text.size());
  if (const std::error_code closed = file.Close(); !error) error = closed;
  if (error) throw std::runtime_error("cannot write the settings file " + iniFileName + ": " + error.message());
}

std::string SettingsFileNameIn(const std::string& directory) { return directory + "brastokpas.ini"; }

std::string DefaultSettingsFileName() { return SettingsFileNameIn(ExecutableDirectory()); }

}  // namespace brastok
