// Helpers for the unit-writer tests: owned lists of test classes, unit text split into lines with the
// varying parts (GUIDs, generation time) masked, line edits that describe how one option changes a
// unit, and a readable line diff for failures.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <ctime>
#include <memory>
#include <regex>
#include <string>
#include <vector>

#include "support/TestClass.h"
#include "support/ClassFileBuilder.h"
#include "support/Fixtures.h"

namespace brastok::testing {

inline const std::string kTimePrefix = "//  生成时间：";

// A GUID in registry form made by the random (version 4) scheme.
inline bool IsVersion4GuidText(const std::string& text) {
  static const std::regex pattern(
      "\\{[0-9A-F]{8}-[0-9A-F]{4}-4[0-9A-F]{3}-[89AB][0-9A-F]{3}-[0-9A-F]{12}\\}");
  return std::regex_match(text, pattern);
}

// The GUID of a line "  ['{...}']", or empty when the line is no GUID line.
inline std::string GuidOfLine(const std::string& line) {
  const std::string head = "  ['";
  const std::string tail = "']";
  if (line.size() < head.size() + tail.size() || line.compare(0, head.size(), head) != 0 ||
      line.compare(line.size() - tail.size(), tail.size(), tail) != 0) {
    return {};
  }
  return line.substr(head.size(), line.size() - head.size() - tail.size());
}

// The lines of a unit text. Adds a test failure when a line break is not CR LF or the text does
// not end with one.
inline std::vector<std::string> SplitUnitLines(const std::string& text) {
  std::vector<std::string> lines;
  size_t start = 0;
  while (start < text.size()) {
    const size_t lf = text.find('\n', start);
    if (lf == std::string::npos) {
      ADD_FAILURE() << "the text does not end with CR LF; last piece: " << text.substr(start);
      lines.push_back(text.substr(start));
      break;
    }
    if (lf == start || text[lf - 1] != '\r') {
      ADD_FAILURE() << "bare LF after line " << lines.size() + 1;
      lines.push_back(text.substr(start, lf - start));
    } else {
      lines.push_back(text.substr(start, lf - 1 - start));
    }
    if (lines.back().find('\r') != std::string::npos) ADD_FAILURE() << "stray CR in line " << lines.size();
    start = lf + 1;
  }
  return lines;
}

// Lines with every well-formed GUID and the generation time replaced by fixed marks.
inline std::vector<std::string> MaskedLines(const std::string& text) {
  std::vector<std::string> lines = SplitUnitLines(text);
  for (std::string& line : lines) {
    if (IsVersion4GuidText(GuidOfLine(line))) {
      line = "  ['{GUID}']";
    } else if (line.compare(0, kTimePrefix.size(), kTimePrefix) == 0) {
      line = kTimePrefix + "<time>";
    }
  }
  return lines;
}

// The clause's lines, from the line after "uses" to the first line that ends with ";".
inline std::vector<std::string> UsesLines(const std::vector<std::string>& lines) {
  std::vector<std::string> clause;
  auto it = std::find(lines.begin(), lines.end(), "uses");
  if (it == lines.end()) return clause;
  for (++it; it != lines.end(); ++it) {
    clause.push_back(*it);
    if (!it->empty() && it->back() == ';') break;
  }
  return clause;
}

// The clause's lines for the two built-in units and then `extraUnits`.
inline std::vector<std::string> ExpectedUsesClause(const std::vector<std::string>& extraUnits) {
  std::vector<std::string> units = {"Androidapi.JNIBridge", "Androidapi.JNI.JavaTypes"};
  units.insert(units.end(), extraUnits.begin(), extraUnits.end());
  std::vector<std::string> lines;
  for (size_t i = 0; i < units.size(); ++i)
    lines.push_back("  " + units[i] + (i + 1 < units.size() ? ", " : ";"));
  return lines;
}

// A line diff of two texts (longest common subsequence), for failure messages.
inline std::string LineDiff(const std::vector<std::string>& expected,
                            const std::vector<std::string>& actual) {
  const size_t n = expected.size(), m = actual.size();
  std::vector<std::vector<int>> lcs(n + 1, std::vector<int>(m + 1, 0));
  for (size_t i = n; i-- > 0;) {
    for (size_t j = m; j-- > 0;) {
      lcs[i][j] = expected[i] == actual[j] ? lcs[i + 1][j + 1] + 1 : std::max(lcs[i + 1][j], lcs[i][j + 1]);
    }
  }
  std::string diff;
  size_t i = 0, j = 0;
  while (i < n || j < m) {
    if (i < n && j < m && expected[i] == actual[j]) {
      ++i, ++j;
    } else if (j < m && (i == n || lcs[i][j + 1] >= lcs[i + 1][j])) {
      diff += "+ actual line " + std::to_string(j + 1) + ": [" + actual[j] + "]\n";
      ++j;
    } else {
      diff += "- expected line " + std::to_string(i + 1) + ": [" + expected[i] + "]\n";
      ++i;
    }
  }
  return diff;
}

#define EXPECT_SAME_LINES(expected, actual)                              \
  do {                                                                   \
    const std::vector<std::string>& expected_lines_ = (expected);        \
    const std::vector<std::string>& actual_lines_ = (actual);            \
    EXPECT_TRUE(expected_lines_ == actual_lines_)                        \
        << ::brastok::testing::LineDiff(expected_lines_, actual_lines_); \
  } while (0)

// Edits on a copy of a unit's lines, each located by the exact text of an anchor line (the n-th
// line with that text, counted from 0). A missing anchor fails the test.
class LineEdits {
 public:
  explicit LineEdits(std::vector<std::string> lines) : lines_(std::move(lines)) {}

  LineEdits& InsertBefore(const std::string& anchor, const std::vector<std::string>& added, int nth = 0) {
    const auto at = Find(anchor, nth);
    if (at != lines_.end()) lines_.insert(at, added.begin(), added.end());
    return *this;
  }
  LineEdits& InsertAfter(const std::string& anchor, const std::vector<std::string>& added, int nth = 0) {
    const auto at = Find(anchor, nth);
    if (at != lines_.end()) lines_.insert(at + 1, added.begin(), added.end());
    return *this;
  }
  LineEdits& Replace(const std::string& anchor, const std::string& replacement, int nth = 0) {
    const auto at = Find(anchor, nth);
    if (at != lines_.end()) *at = replacement;
    return *this;
  }
  LineEdits& Append(const std::string& anchor, const std::string& suffix, int nth = 0) {
    return Replace(anchor, anchor + suffix, nth);
  }
  const std::vector<std::string>& Lines() const { return lines_; }

 private:
  std::vector<std::string>::iterator Find(const std::string& anchor, int nth) {
    int seen = 0;
    for (auto it = lines_.begin(); it != lines_.end(); ++it) {
      if (*it == anchor && seen++ == nth) return it;
    }
    ADD_FAILURE() << "anchor line not found (occurrence " << nth << "): [" << anchor << "]";
    return lines_.end();
  }

  std::vector<std::string> lines_;
};

// The classes of a test's unit, owned by the test, in a list that may hold empty places.
class TestClasses {
 public:
  // A class over class-file bytes (or any bytes) named by fileName below baseDir.
  TestClass& AddBytes(const std::string& bytes, const std::string& fileName = "Input.class",
                      const std::string& baseDir = "") {
    auto added = std::make_unique<TestClass>();
    added->options.MultiMode = true;  // load and name only; the tests call the writer themselves
    added->ConvertData(bytes, fileName, baseDir);
    added->options.MultiMode = false;
    list_.push_back(added.get());
    owned_.push_back(std::move(added));
    return *owned_.back();
  }
  // A class compiled from the Java fixture sources.
  TestClass& AddCompiled(const std::string& internalName, const std::string& set = "classes-17") {
    const std::string path = CompiledClass(set, internalName);
    const std::string bytes = ReadFileBytes(path);
    EXPECT_FALSE(bytes.empty()) << "missing fixture " << path;
    return AddBytes(bytes, path, std::string(BRASTOK_FIXTURES_BIN) + "/" + set);
  }
  void AddNull() { list_.push_back(nullptr); }

  TestClass& operator[](size_t i) { return *list_.at(i); }
  const TestClassList& List() const { return list_; }

  // Every non-null entry.
  template <class F>
  void ForEach(F f) {
    for (TestClass* e : list_) {
      if (e != nullptr) f(*e);
    }
  }

  std::string Write(const std::string& jarName = "") const {
    std::string name = jarName;
    return MergedUnitOfArchive(list_, name);
  }

 private:
  std::vector<std::unique_ptr<TestClass>> owned_;
  TestClassList list_;
};

// A public class without members, made by hand.
inline std::string HandMadeClass(const std::string& name, const std::string& superName = "java/lang/Object",
                                 uint16_t access = 0x0021) {
  ClassFileBuilder b;
  b.SetClass(name, superName, access);
  return b.Build();
}

// A local time with its weekday filled in, as the clock gives it.
inline std::tm MakeTime(int year, int month, int day, int hour, int minute, int second) {
  std::tm time{};
  time.tm_year = year - 1900;
  time.tm_mon = month - 1;
  time.tm_mday = day;
  time.tm_hour = hour;
  time.tm_min = minute;
  time.tm_sec = second;
  time.tm_isdst = -1;
  std::tm normalized = time;
  std::mktime(&normalized);
  time.tm_wday = normalized.tm_wday;
  return time;
}

}  // namespace brastok::testing
