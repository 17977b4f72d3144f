// The settings file's INI parser, set up and loaded alike by every reader of the file and by its
// writer (app/ChangeListFile.cpp, app/Settings.cpp). Only those include this header, and with it
// SimpleIni, which is used header-only on UTF-8 text.
#pragma once

#include <SimpleIni.h>

#include <optional>
#include <string>
#include <system_error>
#include <vector>

#include "translate/ClassNameChanges.h"  // IniEntry

namespace brastok {

// UTF-8 text; a key may repeat in the hand-kept sections and every entry is kept; a value is one
// line; written back as key=value, as the file has always been written.
void ConfigureSettingsIni(CSimpleIniA& ini);

// True when `iniFileName` names a regular file. The readers read no other kind: the copy of a file
// is sized from the length the system reports, and a folder reports the largest file offset there is.
bool IsRegularSettingsFile(const std::string& iniFileName);

// The whole settings file, read through the platform's file calls so that its name may hold any
// character.
std::error_code ReadSettingsBytes(const std::string& iniFileName, std::string& bytes);

// Parses the bytes of a settings file into `ini`, set up by ConfigureSettingsIni. Returns why it
// failed, if it did.
std::optional<std::string> ParseSettingsBytes(CSimpleIniA& ini, const std::string& bytes);

// The entries of a section in file order (sections of the same name, compared ignoring ASCII case,
// joined), keys and values trimmed; none when the section is missing.
std::vector<IniEntry> SectionEntriesInFileOrder(const CSimpleIniA& ini, const char* section);

// ReadSettingsBytes, then ParseSettingsBytes. Returns why it failed, if it did.
std::optional<std::string> LoadSettingsFile(CSimpleIniA& ini, const std::string& iniFileName);

}  // namespace brastok
