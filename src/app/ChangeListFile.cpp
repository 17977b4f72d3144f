#include "app/ChangeListFile.h"

#include "app/SettingsIni.h"
#include "base/Text.h"

namespace brastok {

namespace {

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
  return {SectionEntriesInFileOrder(ini, "JavaClassNameChangeList"),
          SectionEntriesInFileOrder(ini, "UsesChangeList")};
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
