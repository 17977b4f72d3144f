#include "unitgen/ChangeLists.h"

#include <SimpleIni.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <mutex>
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

// The bytes of a regular file, or false when there is none to read. Only a regular file is read:
// a folder reports the largest file offset there is as its length.
bool ReadRegularFile(const std::string& path, std::string& bytes) {
  std::error_code error;
  if (path.empty() || !std::filesystem::is_regular_file(path, error)) return false;
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  return !in.bad();
}

bool ParseIni(CSimpleIniA& ini, const std::string& bytes) {
  ini.SetUnicode(true);
  ini.SetMultiKey(true);
  ini.SetMultiLine(false);
  return ini.LoadData(bytes.data(), bytes.size()) >= 0;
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
  std::string bytes;
  CSimpleIniA ini;
  if (!ReadRegularFile(iniFileName, bytes) || !ParseIni(ini, bytes)) return {};
  return SectionEntries(ini, section.c_str());
}

// A run in single mode asks for the sections once per class, thousands of times, while the file
// stays as it is: the file is read every time, but parsed only when its bytes differ from those of
// the last reading.
ChangeListSections ReadChangeListSections(const std::string& iniFileName) {
  std::string bytes;
  if (!ReadRegularFile(iniFileName, bytes)) return {};
  static std::mutex mutex;
  static std::string lastBytes;
  static ChangeListSections lastSections;
  std::lock_guard<std::mutex> lock(mutex);
  if (bytes == lastBytes) return lastSections;  // the first reading of an empty file included
  CSimpleIniA ini;
  if (!ParseIni(ini, bytes)) return {};
  lastSections = {SectionEntries(ini, "JavaClassNameChangeList"), SectionEntries(ini, "UsesChangeList")};
  lastBytes = std::move(bytes);
  return lastSections;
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
