#include "app/SettingsIni.h"

#include <filesystem>

#include "base/Platform.h"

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

std::optional<std::string> LoadSettingsFile(CSimpleIniA& ini, const std::string& iniFileName) {
  std::string bytes;
  if (const std::error_code error = ReadSettingsBytes(iniFileName, bytes)) return error.message();
  return ParseSettingsBytes(ini, bytes);
}

}  // namespace brastok
