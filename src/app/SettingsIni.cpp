#include "app/SettingsIni.h"

#include <algorithm>
#include <filesystem>

#include "base/Platform.h"
#include "base/Text.h"

namespace brastok {

void ConfigureSettingsIni(CSimpleIniA& ini) {
  ini.SetUnicode(true);
  ini.SetMultiKey(true);  // the hand-kept sections may repeat a key; every entry is kept
  ini.SetMultiLine(false);
  ini.SetSpaces(false);  // key=value, as the file has always been written
}

bool IsRegularSettingsFile(const std::string& iniFileName) {
  std::error_code error;
  return std::filesystem::is_regular_file(PathFromUtf8(iniFileName), error);
}

std::error_code ReadSettingsBytes(const std::string& iniFileName, std::string& bytes) {
  return ReadFileContent(PathFromUtf8(iniFileName), bytes);
}

std::optional<std::string> ParseSettingsBytes(CSimpleIniA& ini, const std::string& bytes) {
  if (ini.LoadData(bytes.data(), bytes.size()) < 0) return std::string("not a settings file");
  return std::nullopt;
}

std::vector<IniEntry> SectionEntriesInFileOrder(const CSimpleIniA& ini, const char* section) {
  struct OrderedEntry {
    int order;
    IniEntry entry;
  };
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

std::optional<std::string> LoadSettingsFile(CSimpleIniA& ini, const std::string& iniFileName) {
  std::string bytes;
  if (const std::error_code error = ReadSettingsBytes(iniFileName, bytes)) return error.message();
  return ParseSettingsBytes(ini, bytes);
}

}  // namespace brastok
