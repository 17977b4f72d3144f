// The settings file's section "Common": the window's output directory and its options (their keys
// and defaults are the rows of app/OptionTable.h). The window reads it at start and writes it at
// every run and at close; the command line reads it (where the file is: SettingsPlace below). The
// hand-kept change lists of the same file are read by app/ChangeListFile.h, with the same parser
// setup (app/SettingsIni.h).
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
// Writes "OutputDir", the option keys of section "Common" in the table's order and "Language", creating the
// file when missing and leaving every other section as it is. The file is replaced whole: the text goes to a
// file beside it, which is then renamed over it, so that a save that fails leaves the old file as
// it was. Throws std::runtime_error naming the file (and saying that it is unchanged) when it fails.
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

// The settings file in `directory` (given with a trailing "/").
std::string SettingsFileNameIn(const std::string& directory);

// The settings file the program reads and the one it saves to. A portable install, whose folder
// takes files, keeps them beside the program, read and written there. An installed program, whose
// folder it cannot write (/usr/bin, C:\Program Files), saves to the user's own file
// (base/Platform.h: UserSettingsFolder) and reads the first of these that exists: the user's file,
// the one beside the program, the shipped default of a system install
// (<program folder>/../share/brastokpas/brastokpas.ini). The first save to the user's file starts
// from the file read, so that its hand-kept sections carry over. With no file at all, `read` is
// `write`, missing, and the defaults hold.
struct SettingsPlace {
  std::string read;
  std::string write;
};

// The place for the program in `programDirectory` (given with a trailing "/").
SettingsPlace SettingsPlaceFor(const std::string& programDirectory);
// SettingsPlaceFor the executable's own directory.
SettingsPlace DefaultSettingsPlace();
// A file named by the user (--settings): read and written as given.
SettingsPlace GivenSettingsPlace(const std::string& iniFileName);
// The file to read now: the saved one once a save made it, else `read`.
std::string SettingsFileToRead(const SettingsPlace& place);

// SaveCommonSettings into `place.write`, starting from SettingsFileToRead(place) and creating the
// folder of `place.write` when it is missing.
void SaveCommonSettings(const SettingsPlace& place, const CommonSettings& settings);

}  // namespace brastok
