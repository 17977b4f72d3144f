#include "app/ChangeListFile.h"

#include <algorithm>

#include "app/SettingsIni.h"
#include "base/Text.h"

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

// The bytes of the settings file; empty when no file is named, when it is no regular file, or when
// it cannot be read: an unreadable settings file holds no change lists.
std::string ChangeListBytes(const std::string& iniFileName) {
  std::string bytes;
  if (iniFileName.empty() || !IsRegularSettingsFile(iniFileName)) return bytes;
  if (ReadSettingsBytes(iniFileName, bytes)) bytes.clear();
  return bytes;
}

ChangeListSections ParseChangeListSections(const std::string& bytes) {
  if (bytes.empty()) return {};
  CSimpleIniA ini;
  ConfigureSettingsIni(ini);
  if (ParseSettingsBytes(ini, bytes)) return {};
  return {SectionEntries(ini, "JavaClassNameChangeList"), SectionEntries(ini, "UsesChangeList")};
}

}  // namespace

ChangeListSections ReadChangeListSections(const std::string& iniFileName) {
  return ParseChangeListSections(ChangeListBytes(iniFileName));
}

std::shared_ptr<const ChangeListSections> ChangeListFile::Current() {
  std::string bytes = ChangeListBytes(iniFileName_);
  if (lists_ == nullptr || bytes != bytes_) {
    lists_ = std::make_shared<const ChangeListSections>(ParseChangeListSections(bytes));
    bytes_ = std::move(bytes);
  }
  return lists_;
}

}  // namespace brastok
