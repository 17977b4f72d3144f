// What makes units differ between runs, and how it is fixed: the stamps a writer is given (banner
// time, random GUIDs), name-based GUIDs with IsStableGUIDs, and SOURCE_DATE_EPOCH. And the banner's
// time is written in the user's locale, on either system.
#include "unitgen/UnitStamps.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstdio>
#include <ctime>
#include <locale>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "base/Platform.h"
#include "support/ClassSpecs.h"
#include "support/ScopedEnvironment.h"
#include "support/UnitgenText.h"
#include "unitgen/UnitRender.h"

namespace brastok {

using testing::MergedUnitText;
using testing::TestClass;
namespace {

using testing::Build;
using testing::TestClasses;
using testing::MakeTime;
using testing::Method;
using testing::ScopedEnvironment;
using testing::SplitUnitLines;

constexpr char kCounter[] = "org/sample/Counter";

// A fixed time, and GUIDs counted up from 1.
class CountingStamps final : public UnitStamps {
 public:
  explicit CountingStamps(std::tm time) : time_(time) {}
  std::tm GenerationTime() const override { return time_; }
  std::string RandomGuid() const override {
    char text[40];
    std::snprintf(text, sizeof text, "{00000000-0000-4000-8000-%012d}", ++count_);
    return text;
  }
  int count() const { return count_; }

 private:
  std::tm time_;
  mutable int count_ = 0;
};

// The GUID of every "['{...}']" line, in order.
std::vector<std::string> GuidsOf(const std::string& unit) {
  std::vector<std::string> guids;
  for (const std::string& line : SplitUnitLines(unit)) {
    if (line.rfind("  ['{", 0) == 0 && line.size() >= 6) guids.push_back(line.substr(4, line.size() - 6));
  }
  return guids;
}

// Each interface's GUID by the class it declares: the class interface "J<X>Class = interface(" and
// the instance interface under "[JavaSignature('<x>')]" are paired with the next GUID line.
std::map<std::string, std::string> GuidsByJavaName(const std::string& unit) {
  std::map<std::string, std::string> byName;
  const std::vector<std::string> lines = SplitUnitLines(unit);
  for (size_t i = 0; i + 2 < lines.size(); ++i) {
    const std::string& line = lines[i];
    const std::string prefix = "  [JavaSignature('";
    if (line.rfind(prefix, 0) != 0) continue;
    const std::string javaName = line.substr(prefix.size(), line.find("')", prefix.size()) - prefix.size());
    byName["instance:" + javaName] = lines[i + 2].substr(4, lines[i + 2].size() - 6);
    // The class interface's GUID is the last GUID line before the signature.
    for (size_t k = i; k-- > 0;) {
      if (lines[k].rfind("  ['{", 0) == 0) {
        byName["class:" + javaName] = lines[k].substr(4, lines[k].size() - 6);
        break;
      }
    }
  }
  return byName;
}

// Values made by an independent implementation of RFC 9562's version 5 (Python's uuid.uuid5) over
// the project's namespace and the names "class:<java name>" and "instance:<java name>".
TEST(NameBasedGuid, IsVersion5OfTheClassNameAndRole) {
  EXPECT_EQ(NameBasedGuidText("java/lang/String", GuidRole::kClassInterface),
            "{61580164-3401-53D2-B881-57A53BC56E6D}");
  EXPECT_EQ(NameBasedGuidText("java/lang/String", GuidRole::kInstanceInterface),
            "{234A6A44-38B6-5FE0-8349-35B2FF43D436}");
  EXPECT_EQ(NameBasedGuidText("com/acme/Counter", GuidRole::kClassInterface),
            "{10AECA7B-7185-52EA-BB5D-2796A5BEDF42}");
}

TEST(UnitStamps, TheWriterTakesTheBannerTimeAndEveryGuidFromTheStampsGiven) {
  const std::tm time = MakeTime(2026, 3, 4, 15, 6, 7);
  TestClasses list;
  list.AddCompiled(kCounter, "classes-17-nodebug");
  list.AddCompiled("fixtures/names/Clashes");
  CountingStamps first(time), second(time);
  const std::string unit = MergedUnitText(list.List(), "Androidapi.JNI.Two", &first);
  EXPECT_EQ(MergedUnitText(list.List(), "Androidapi.JNI.Two", &second), unit) << "same stamps, same bytes";

  EXPECT_NE(unit.find("//  生成时间：" + GenerationTimeText(time) + "\r\n"), std::string::npos);
  const std::vector<std::string> guids = GuidsOf(unit);
  ASSERT_EQ(static_cast<int>(guids.size()), first.count()) << "every GUID line took one from the stamps";
  for (size_t i = 0; i < guids.size(); ++i) {
    char expected[40];
    std::snprintf(expected, sizeof expected, "{00000000-0000-4000-8000-%012d}", static_cast<int>(i + 1));
    EXPECT_EQ(guids[i], expected);
  }
}

// Asked for a random GUID, fails the test.
class NoRandomStamps final : public UnitStamps {
 public:
  std::tm GenerationTime() const override { return MakeTime(2026, 3, 4, 15, 6, 7); }
  std::string RandomGuid() const override {
    ADD_FAILURE() << "a random GUID was asked for";
    return "{}";
  }
};

// With IsStableGUIDs a class's GUIDs are its name's, whether its unit is its own or merged with other
// classes, and so are those of the external classes a unit declares; no random GUID is asked for.
TEST(UnitStamps, StableGuidsDependOnTheClassAlone) {
  ConversionOptions options;
  options.IsStableGUIDs = true;
  options.IsDeclareExternalTypes = true;
  options.IsUsesSuperClass = true;  // so that the super class is external too
  const NoRandomStamps stamps;

  // p/Widget refers to q/Bar and derives from q/Base, which no unit declares.
  const std::string widget = Build({"p/Widget", {Method("(Lq/Bar;)V")}, "q/Base"});
  TestClasses alone;
  alone.AddBytes(widget);
  TestClasses merged;
  merged.AddCompiled(kCounter, "classes-17-nodebug");
  merged.AddBytes(widget);
  for (TestClasses* list : {&alone, &merged}) list->ForEach([&](TestClass& e) { e.options = options; });

  const auto aloneGuids = GuidsByJavaName(MergedUnitText(alone.List(), "", &stamps));
  const auto mergedGuids = GuidsByJavaName(MergedUnitText(merged.List(), "Androidapi.JNI.Two", &stamps));
  ASSERT_GE(aloneGuids.size(), 2u);
  ASSERT_GT(mergedGuids.size(), aloneGuids.size());
  int externalInterfaces = 0;
  for (const auto& [key, guid] : mergedGuids) {
    SCOPED_TRACE(key);
    const bool isClass = key.rfind("class:", 0) == 0;
    const std::string javaName = key.substr(key.find(':') + 1);
    EXPECT_EQ(guid, NameBasedGuidText(javaName, isClass ? GuidRole::kClassInterface : GuidRole::kInstanceInterface));
    if (aloneGuids.count(key) != 0) {
      EXPECT_EQ(aloneGuids.at(key), guid);
    }
    if (javaName == "q/Bar" || javaName == "q/Base") ++externalInterfaces;
  }
  EXPECT_EQ(externalInterfaces, 4) << "the unit declares the two external classes";
  std::set<std::string> distinct;
  for (const auto& entry : mergedGuids) distinct.insert(entry.second);
  EXPECT_EQ(distinct.size(), mergedGuids.size()) << "no two interfaces share a GUID";
}

TEST(UnitStamps, SourceDateEpochIsTheBannerTimeInUtcWhenItIsANumber) {
  {
    const ScopedEnvironment epoch("SOURCE_DATE_EPOCH", "1700000000");
    const std::tm time = SystemUnitStamps().GenerationTime();
    EXPECT_EQ(GenerationTimeText(time), GenerationTimeText(UtcTime(1700000000)));
    EXPECT_EQ(time.tm_year + 1900, 2023);
    EXPECT_EQ(time.tm_hour, 22);
  }
  for (const char* value : {"", "12ab", "-5", " 1700000000", "99999999999999999999"}) {
    SCOPED_TRACE(std::string("SOURCE_DATE_EPOCH=") + value);
    const ScopedEnvironment epoch("SOURCE_DATE_EPOCH", value);
    std::time_t moment;
    EXPECT_FALSE(SourceDateEpoch(moment));
    EXPECT_GE(SystemUnitStamps().GenerationTime().tm_year + 1900, 2026) << "the clock, not the value";
  }
}

TEST(GenerationTime, IsTheLocalesShortDateAndLongTimeWithTheTimeLeftOutAtMidnight) {
  const std::string midnight = GenerationTimeText(MakeTime(2016, 12, 19, 0, 0, 0));
  const std::string afterMidnight = GenerationTimeText(MakeTime(2016, 12, 19, 0, 0, 1));
  const std::string afternoon = GenerationTimeText(MakeTime(2026, 3, 4, 15, 6, 7));
  RecordProperty("afternoon", afternoon);  // shows which locale the run had

  EXPECT_EQ(midnight, LocaleDateTimeText(MakeTime(2016, 12, 19, 0, 0, 0), false));
  EXPECT_NE(midnight.find("19"), std::string::npos) << midnight;
  EXPECT_EQ(midnight.find(' '), std::string::npos) << "no time at exactly midnight: " << midnight;
  EXPECT_EQ(afterMidnight.rfind(midnight + " ", 0), 0u) << "the same date, one blank, then the time: "
                                                        << afterMidnight;
  EXPECT_GT(afterMidnight.size(), midnight.size() + 1);
  EXPECT_EQ(afternoon, LocaleDateTimeText(MakeTime(2026, 3, 4, 15, 6, 7), true));
  for (const char* part : {"26", "06", "07"}) EXPECT_NE(afternoon.find(part), std::string::npos) << afternoon;

#ifndef _WIN32
  // The classic locale's formats, where the environment names no other locale (as on the test
  // machines); a user's locale gives its own, e.g. "04.03.26 15:06:07" for de_DE.
  std::string environmentLocale = "C";
  try {
    environmentLocale = std::locale("").name();
  } catch (const std::exception&) {
    // a locale that is not installed: the classic one is used
  }
  if (environmentLocale == "C" || environmentLocale == "POSIX" || environmentLocale.rfind("C.", 0) == 0) {
    EXPECT_EQ(afternoon, "03/04/26 15:06:07");
    EXPECT_EQ(midnight, "12/19/16");
  }
#endif
}

}  // namespace
}  // namespace brastok
