/*
 * Loads the two change lists from the settings file: its bytes are read whole, parsed as INI text,
 * and each section becomes a list of trimmed entries. ChangeListFile also keeps the last bytes
 * beside the lists parsed from them. A file that cannot be read counts as empty text.
 */
#include "unitgen/ChangeLists.h"

#include <SimpleIni.h>

#include <algorithm>
#include <filesystem>
#include <stdexcept>
#include <system_error>

#include "base/Platform.h"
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
  // SimpleIni holds a section's keys sorted by name, so file order has to be restored from each
  // key's nOrder.
  std::sort(ordered.begin(), ordered.end(),
            [](const OrderedEntry& a, const OrderedEntry& b) { return a.order < b.order; });
  entries.reserve(ordered.size());
  for (OrderedEntry& e : ordered) entries.push_back(std::move(e.entry));
  return entries;
}

// The bytes of a regular file, or false when there is none to read. Only a regular file is read:
// a folder reports the largest file offset there is as its length.
bool ReadRegularFile(const std::string& path, std::string& bytes) {
  if (path.empty()) return false;
  const std::filesystem::path file = PathFromUtf8(path);
  std::error_code error;
  if (!std::filesystem::is_regular_file(file, error)) return false;
  try {
    ReadWholeFile(file, bytes);
  } catch (const std::runtime_error&) {
    return false;  // an unreadable settings file holds no change lists
  }
  return true;
}

}  // namespace

namespace {

ChangeListSections ParseChangeListSections(const std::string& bytes) {
  if (bytes.empty()) return {};
  CSimpleIniA ini;
  ini.SetUnicode(true);
  // Without this a repeated key would keep only its last value.
  ini.SetMultiKey(true);
  ini.SetMultiLine(false);
  if (ini.LoadData(bytes.data(), bytes.size()) < 0) return {};
  return {SectionEntries(ini, "JavaClassNameChangeList"), SectionEntries(ini, "UsesChangeList")};
}

}  // namespace

ChangeListSections ReadChangeListSections(const std::string& iniFileName) {
  std::string bytes;
  if (!ReadRegularFile(iniFileName, bytes)) return {};
  return ParseChangeListSections(bytes);
}

std::shared_ptr<const ChangeListSections> ChangeListFile::Current() {
  std::string bytes;
  if (!ReadRegularFile(iniFileName_, bytes)) bytes.clear();
  // The null test makes the first call parse even when the file is missing, so the returned
  // pointer is never null.
  if (lists_ == nullptr || bytes != bytes_) {
    // A new object replaces the old one, so a caller still holding the earlier lists sees no
    // change in them.
    lists_ = std::make_shared<const ChangeListSections>(ParseChangeListSections(bytes));
    bytes_ = std::move(bytes);
  }
  return lists_;
}

}  // namespace brastok
