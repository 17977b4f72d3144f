// The two change lists that the user keeps by hand in the settings file:
//   [JavaClassNameChangeList]  generated type name = name to write instead
//   [UsesChangeList]           Java package prefix (dotted) = Pascal unit to use for its types
// Both are read in file order. The class-name change list is one process-wide list that every unit
// writer call reloads and that the type translation reads while the writer runs.
#pragma once

#include <string>
#include <vector>

namespace brastok {

struct IniEntry {
  std::string Key;    // trimmed
  std::string Value;  // trimmed
};

struct ChangeListSections {
  std::vector<IniEntry> JavaClassNameChangeList;
  std::vector<IniEntry> UsesChangeList;
};

// Entries of a settings-file section in file order. Sections of the same name (compared ignoring
// ASCII case) are joined; comment lines (";" or "#") and lines without "=" are skipped; a key that
// occurs twice gives two entries. A missing file or section gives no entries.
std::vector<IniEntry> ReadIniSection(const std::string& iniFileName, const std::string& section);
// Both change-list sections from one reading of the file.
ChangeListSections ReadChangeListSections(const std::string& iniFileName);

// Replaces the process-wide class-name change list with `entries`.
void LoadClassNameChangeList(const std::vector<IniEntry>& entries);
// A type name rewritten by the process-wide class-name change list, entry after entry in list order.
std::string ApplyClassNameChanges(const std::string& text);
// S rewritten by one entry: the first Old followed by ";", ")", ">" and " " each, then S equal to Old.
std::string ReplaceClassName(const std::string& S, const std::string& Old, const std::string& New);

}  // namespace brastok
