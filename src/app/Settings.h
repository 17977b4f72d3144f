// The settings file's section "Common": the window's output directory and its options (their keys
// and defaults are the rows of app/OptionTable.h). The window reads it at start and writes it at
// every run and at close; the command line reads it. The hand-kept change lists of the same file are
// read by app/ChangeListFile.h, with the same parser setup (app/SettingsIni.h).
//
//   [Common]
//   OutputDir=/home/me/units
//   IsGetNoAccessForClass=1
//   ...
//   Language=en
// A flag is written as 1 or 0. On reading, a flag is an integer (decimal, or hexadecimal after "$" or
// "0x"): anything but 0 is on, 0 is off; a missing, empty or non-integer value keeps the default.
#pragma once

#include <string>
#include <vector>

#include "app/OptionTable.h"
#include "app/RunText.h"

namespace brastok {

struct CommonSettings {
  std::string OutputDir;
  ConversionOptions Options = DefaultOptions();
  Language language = Language::kChinese;  // key "Language": zh or en; anything else keeps the default
};

inline constexpr char kLanguageKey[] = "Language";

// Parses a flag value; false when the text is no integer (the default then stands).
bool ParseFlagValue(const std::string& text, bool& value);

// Section "Common" over `defaults`: each key present replaces its default ("OutputDir" also when
// its value is empty). A missing file or section leaves the defaults.
CommonSettings LoadCommonSettings(const std::string& iniFileName, const CommonSettings& defaults);
// Writes "OutputDir", the option keys of section "Common" in the table's order and "Language", creating the file when
// missing and leaving every other section as it is. Throws std::runtime_error naming the file when it fails.
void SaveCommonSettings(const std::string& iniFileName, const CommonSettings& settings);

// Where the settings file says the known declarations come from (app/KnownUnits.h), both kept by
// hand and only read:
//   [Common]
//   Rtl=C:\Program Files (x86)\Embarcadero\Studio\22.0\source\rtl\android
//   [KnownUnits]
//   mine=D:\Projects\JNI
// Rtl names the user's Delphi RTL (a folder of units or a .tsv inventory); none: the shipped
// inventory. [KnownUnits] holds further sources as any-name=PATH, in file order. A relative path is
// taken from the settings file's folder, which is what it means wherever the program is started.
struct KnownSourceSettings {
  std::string rtl;                      // empty: the shipped inventory
  std::vector<std::string> knownUnits;  // in file order; empty values left out
};
inline constexpr char kRtlKey[] = "Rtl";
inline constexpr char kKnownUnitsSection[] = "KnownUnits";

// A missing file or section gives none.
KnownSourceSettings LoadKnownSourceSettings(const std::string& iniFileName);

// The settings file beside the executable: <executable's directory>/brastokpas.ini.
std::string DefaultSettingsFileName();
// The settings file in `directory` (given with a trailing "/"); DefaultSettingsFileName() is this for
// the executable's directory.
std::string SettingsFileNameIn(const std::string& directory);

}  // namespace brastok
