#include "unitgen/ChangeLists.h"

#include <SimpleIni.h>

#include <algorithm>
#include <filesystem>
#include <system_error>

#include "translate/Text.h"

namespace brastok {

namespace {

struct OrderedEntry {
  int order;
  IniEntry entry;
};

std::vector<IniEntry> SectionEntries(const CSimpleIniA& ini, const char* section) {
  std::vector<IniEntry> entries;
  const CSimpleIniA::TKeyVal* keys = ini.GetSection(section);
  if (keys == nullptr) return entries;
  std::vector<OrderedEntry> ordered;
  ordered.reserve(keys->size());
  for (const auto& [key, value] : *keys) {
    ordered.push_back({key.nOrder, {std::string(Trim(key.pItem)), std::string(Trim(value ? value : ""))}});
  }
  std::sort(ordered.begin(), ordered.end(),
            [](const OrderedEntry& a, const OrderedEntry& b) { return a.order < b.order; });
  entries.reserve(ordered.size());
  for (OrderedEntry& e : ordered) entries.push_back(std::move(e.entry));
  return entries;
}

bool LoadIni(CSimpleIniA& ini, const std::string& iniFileName) {
  ini.SetUnicode(true);
  ini.SetMultiKey(true);
  ini.SetMultiLine(false);
  // Only a regular file is read: SimpleIni sizes its buffer from the file's length, which a folder
  // reports as the largest file offset there is.
  std::error_code error;
  if (iniFileName.empty() || !std::filesystem::is_regular_file(iniFileName, error)) return false;
  return ini.LoadFile(iniFileName.c_str()) >= 0;
}

// The process-wide class-name change list; it lives until the program ends.
std::vector<IniEntry>& ClassNameChangeList() {
  static std::vector<IniEntry> list;
  return list;
}

void ReplaceFirst(std::string& text, const std::string& from, const std::string& to) {
  const size_t at = text.find(from);
  if (at != std::string::npos) text.replace(at, from.size(), to);
}

}  // namespace

std::vector<IniEntry> ReadIniSection(const std::string& iniFileName, const std::string& section) {
  CSimpleIniA ini;
  if (!LoadIni(ini, iniFileName)) return {};
  return SectionEntries(ini, section.c_str());
}

ChangeListSections ReadChangeListSections(const std::string& iniFileName) {
  CSimpleIniA ini;
  if (!LoadIni(ini, iniFileName)) return {};
  return {SectionEntries(ini, "JavaClassNameChangeList"), SectionEntries(ini, "UsesChangeList")};
}

void LoadClassNameChangeList(const std::vector<IniEntry>& entries) {
  std::vector<IniEntry>& list = ClassNameChangeList();
  list.clear();
  for (const IniEntry& e : entries) {
    if (!e.Key.empty() && !e.Value.empty()) list.push_back(e);  // a blank side makes an entry void
  }
}

std::string ReplaceClassName(const std::string& S, const std::string& Old, const std::string& New) {
  std::string R = S;
  for (const char* follower : {";", ")", ">", " "}) ReplaceFirst(R, Old + follower, New + follower);
  if (R == Old) R = New;
  return R;
}

std::string ApplyClassNameChanges(const std::string& text) {
  std::string R = text;
  for (const IniEntry& e : ClassNameChangeList()) {
    if (R.find(e.Key) != std::string::npos) R = ReplaceClassName(R, e.Key, e.Value);
  }
  return R;
}

}  // namespace brastok
