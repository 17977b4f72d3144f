// Reading the hand-kept sections of the settings file: entries in file order, split at the first
// "=", trimmed, with comments and lines without "=" skipped and same-named sections joined.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "app/ChangeListFile.h"
#include "support/TempDir.h"

namespace brastok {
namespace {

using testing::TempDir;
using Pairs = std::vector<std::pair<std::string, std::string>>;

Pairs AsPairs(const std::vector<IniEntry>& entries) {
  Pairs pairs;
  for (const IniEntry& e : entries) pairs.emplace_back(e.Key, e.Value);
  return pairs;
}

TEST(SettingsSections, EntriesOfOneSection) {
  TempDir dir("brastok-unitgen");
  struct Case {
    const char* name;
    std::string content;
    Pairs expected;  // of section "UsesChangeList"
  };
  const std::vector<Case> cases = {
      {"file order, not key order",
       "[UsesChangeList]\nb=2\na=1\nc=3\n",
       {{"b", "2"}, {"a", "1"}, {"c", "3"}}},
      {"comment lines, also indented", "[UsesChangeList]\n;x=1\n#y=2\n  ; z=3\n\t# w=4\nk=v\n", {{"k", "v"}}},
      {"lines without \"=\" are skipped", "[UsesChangeList]\njust a key\nk=v\n   \n", {{"k", "v"}}},
      {"section names ignore case", "[uSESchangeLIST]\nk=v\n", {{"k", "v"}}},
      {"a key twice gives two entries, spelling kept",
       "[UsesChangeList]\nk=1\nk=2\nK=3\n",
       {{"k", "1"}, {"k", "2"}, {"K", "3"}}},
      {"same-named sections joined in file order",
       "[UsesChangeList]\na=1\n[Other]\nx=9\n[useschangelist]\nb=2\n[UsesChangeList]\nc=3\n",
       {{"a", "1"}, {"b", "2"}, {"c", "3"}}},
      {"blanks around key and value removed, CR LF line ends",
       "[UsesChangeList]\r\n  key with blank  =  value with blank  \r\n\tk\t=\tv\t\r\n",
       {{"key with blank", "value with blank"}, {"k", "v"}}},
      {"split at the first \"=\"", "[UsesChangeList]\nk=a=b\n", {{"k", "a=b"}}},
      {"an empty value", "[UsesChangeList]\nandroid.os.=\n", {{"android.os.", ""}}},
      {"UTF-8 with a byte-order mark",
       "\xEF\xBB\xBF[UsesChangeList]\nk=\xE5\x80\xBC\n",
       {{"k", "\xE5\x80\xBC"}}},
      {"UTF-8 without a byte-order mark", "[UsesChangeList]\n\xE9\x94\xAE=v\n", {{"\xE9\x94\xAE", "v"}}},
      {"other sections stay out", "top=0\n[Other]\na=1\n[UsesChangeList]\nb=2\n[Other]\nc=3\n", {{"b", "2"}}},
      {"missing section", "[Other]\na=1\n", {}},
      {"empty file", "", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = dir.WriteFile("settings.ini", c.content);
    EXPECT_EQ(AsPairs(ReadChangeListSections(path).UsesChangeList), c.expected);
  }
}

TEST(SettingsSections, MissingFileOrAFolderGivesNoEntries) {
  TempDir dir("brastok-unitgen");
  // A folder reports the largest file offset as its length; reading it would ask for that much.
  for (const std::string& path : {dir.Path() + "/absent.ini", std::string(), dir.Path()}) {
    const ChangeListSections sections = ReadChangeListSections(path);
    EXPECT_TRUE(sections.JavaClassNameChangeList.empty());
    EXPECT_TRUE(sections.UsesChangeList.empty());
  }
}

TEST(SettingsSections, BothChangeListsFromOneFile) {
  TempDir dir("brastok-unitgen");
  const std::string path = dir.WriteFile("settings.ini",
                                         "\xEF\xBB\xBF[Common]\r\nMultiMode=1\r\n"
                                         "[UsesChangeList]\r\nandroid.os.=Androidapi.JNI.Os\r\n"
                                         "[JavaClassNameChangeList]\r\nJString=JText\r\n"
                                         "[usesCHANGElist]\r\n; a note\r\nandroid.=Androidapi.JNI.Base\r\n");
  const ChangeListSections sections = ReadChangeListSections(path);
  EXPECT_EQ(AsPairs(sections.UsesChangeList),
            (Pairs{{"android.os.", "Androidapi.JNI.Os"}, {"android.", "Androidapi.JNI.Base"}}));
  EXPECT_EQ(AsPairs(sections.JavaClassNameChangeList), (Pairs{{"JString", "JText"}}));
}

TEST(SettingsSections, FileChangedBetweenTwoReadingsGivesItsNewEntries) {
  // Rewritten at once with the same size, so that nothing but the bytes tells the two apart; a
  // file that appears, disappears or is read under another name counts the same way.
  TempDir dir("brastok-unitgen");
  const std::string path = dir.WriteFile("settings.ini", "[UsesChangeList]\nandroid.os.=Androidapi.JNI.Os\n");
  EXPECT_EQ(AsPairs(ReadChangeListSections(path).UsesChangeList),
            (Pairs{{"android.os.", "Androidapi.JNI.Os"}}));
  dir.WriteFile("settings.ini", "[UsesChangeList]\nandroid.ui.=Androidapi.JNI.Ui\n");
  EXPECT_EQ(AsPairs(ReadChangeListSections(path).UsesChangeList),
            (Pairs{{"android.ui.", "Androidapi.JNI.Ui"}}));
  const std::string other = dir.WriteFile("other.ini", "[JavaClassNameChangeList]\nJString=JText\n");
  EXPECT_EQ(AsPairs(ReadChangeListSections(other).JavaClassNameChangeList), (Pairs{{"JString", "JText"}}));
  EXPECT_TRUE(ReadChangeListSections(other).UsesChangeList.empty());
  std::filesystem::remove(path);
  EXPECT_TRUE(ReadChangeListSections(path).UsesChangeList.empty());
  dir.WriteFile("settings.ini", "[UsesChangeList]\nandroid.ui.=Androidapi.JNI.Ui\n");
  EXPECT_EQ(AsPairs(ReadChangeListSections(path).UsesChangeList),
            (Pairs{{"android.ui.", "Androidapi.JNI.Ui"}}));
}

TEST(SettingsSections, ChangeListFileParsesAgainOnlyWhenTheBytesChanged) {
  TempDir dir("brastok-unitgen");
  const std::string path = dir.WriteFile("settings.ini", "[UsesChangeList]\nandroid.os.=Androidapi.JNI.Os\n");
  ChangeListFile file(path);
  const auto first = file.Current();
  EXPECT_EQ(AsPairs(first->UsesChangeList), (Pairs{{"android.os.", "Androidapi.JNI.Os"}}));
  EXPECT_EQ(file.Current(), first) << "an unchanged file is not parsed again";

  // At once and with the same size: neither the clock nor the size tells this edit apart.
  dir.WriteFile("settings.ini", "[UsesChangeList]\nandroid.ui.=Androidapi.JNI.Ui\n");
  const auto second = file.Current();
  EXPECT_EQ(AsPairs(second->UsesChangeList), (Pairs{{"android.ui.", "Androidapi.JNI.Ui"}}));
  EXPECT_EQ(AsPairs(first->UsesChangeList), (Pairs{{"android.os.", "Androidapi.JNI.Os"}}))
      << "a unit under way keeps the lists it was given";

  std::filesystem::remove(path);
  EXPECT_TRUE(file.Current()->UsesChangeList.empty());
  dir.WriteFile("settings.ini", "[JavaClassNameChangeList]\nJString=JText\n");
  EXPECT_EQ(AsPairs(file.Current()->JavaClassNameChangeList), (Pairs{{"JString", "JText"}}));
  EXPECT_TRUE(ChangeListFile("").Current()->UsesChangeList.empty()) << "no settings file: no lists";
}

}  // namespace
}  // namespace brastok
