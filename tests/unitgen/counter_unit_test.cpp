// The complete unit for org.sample.Counter (compiled without debug tables), line for line, and what
// may vary between two runs over it: the two GUIDs and the generation time, nothing else.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "support/UnitgenText.h"
#include "unitgen/UnitRender.h"

namespace brastok {

using testing::MergedUnitOfArchive;
using testing::TestClass;
namespace {

using testing::TestClasses;
using testing::GuidOfLine;
using testing::IsVersion4GuidText;
using testing::kTimePrefix;
using testing::MaskedLines;
using testing::SplitUnitLines;

// The name as it stands in the class file, with slashes; it also serves as the path of the
// compiled class within a fixture set.
constexpr char kCounter[] = "org/sample/Counter";
// Without debug tables the class file holds no parameter names, which is why the expected unit
// calls the parameter of init P1.
constexpr char kNoDebug[] = "classes-17-nodebug";

// Lines 4 and 6 are the credit lines, checked separately.
const std::vector<std::string> kCounterUnit = {
    "//====================================================",
    "//",
    "//  转换来自Velmora(原Quarnix)",
    "<credit>",
    "//  请不要移除以上的任何信息。",
    "<credit>",
    "//",
    kTimePrefix + "<time>",
    "//  工具版本：1.0.2016.12.19",
    "//",
    "//====================================================",
    "unit Androidapi.JNI.org.sample.Counter;",
    "",
    "interface",
    "",
    "uses",
    "  Androidapi.JNIBridge, ",
    "  Androidapi.JNI.JavaTypes;",
    "",
    "",
    "type",
    "// ===== Forward declarations =====",
    "",
    "  JCounter = interface; //org.sample.Counter",
    "",
    "// ===== Interface declarations =====",
    "",
    "  JCounterClass = interface(JObjectClass)",
    "  ['{GUID}']",
    "    { static Property Methods }",
    "    {class} function _GetMAX_VALUE: Integer;",
    "",
    "    { static Methods }",
    "    {class} function init(P1: Integer): JCounter; cdecl;",
    "",
    "    { static Property }",
    "    {class} property MAX_VALUE: Integer read _GetMAX_VALUE;",
    "  end;",
    "",
    "  [JavaSignature('org/sample/Counter')]",
    "  JCounter = interface(JObject)",
    "  ['{GUID}']",
    "    { Property Methods }",
    "",
    "    { methods }",
    "    function describe: JString; cdecl;",
    "",
    "    { Property }",
    "  end;",
    "",
    "  TJCounter = class(TJavaGenericImport<JCounterClass, JCounter>) end;",
    "",
    "implementation",
    "",
    "procedure RegisterTypes;",
    "begin",
    "  TRegTypes.RegisterType('Androidapi.JNI.org.sample.Counter.JCounter', ",
    "    TypeInfo(Androidapi.JNI.org.sample.Counter.JCounter));",
    "end;",
    "",
    "",
    "initialization",
    "  RegisterTypes;",
    "",
    "end.",
};

TEST(CounterUnit, IsWrittenLineForLine) {
  TestClasses list;
  list.AddCompiled(kCounter, kNoDebug);
  // The clock is read on both sides of the call, because the displayed time may change while the
  // unit is being written; either reading is then accepted.
  const std::string timeBefore = GenerationTimeText();
  const std::string text = list.Write();
  const std::string timeAfter = GenerationTimeText();

  // A text shorter than two characters would make the subtraction below wrap around and substr
  // throw.
  ASSERT_GE(text.size(), 2u);
  EXPECT_EQ(text.substr(text.size() - 2), "\r\n") << "the last line ends with CR LF too";
  // Two views of one text are kept: the raw lines for checking the time and the GUIDs, and the
  // masked ones, in which these are replaced by fixed marks, for the comparison as a whole.
  const std::vector<std::string> raw = SplitUnitLines(text);
  std::vector<std::string> masked = MaskedLines(text);
  // The fixed indexes below reach up to 41, so a wrong number of lines has to end the test here.
  ASSERT_EQ(masked.size(), 65u);

  for (size_t line : {3u, 5u}) {  // the two credit lines (0-based)
    SCOPED_TRACE("credit line " + std::to_string(line + 1));
    EXPECT_EQ(masked[line].compare(0, 2, "//"), 0) << masked[line];
    // The wording is replaced only after the line has been checked to be a comment, so that it
    // matches the mark in kCounterUnit.
    masked[line] = "<credit>";
  }
  // The two lines are joined before the search, so it is enough that one of them holds the name.
  EXPECT_NE((raw[3] + raw[5]).find("Brastok Pas"), std::string::npos) << "the credit lines name this project";
  EXPECT_SAME_LINES(kCounterUnit, masked);

  // The time stands right after the label, as the clock gave it during the call.
  const std::string time = raw[7].substr(kTimePrefix.size());
  EXPECT_TRUE(time == timeBefore || time == timeAfter) << "[" << time << "] vs [" << timeBefore << "]";
  EXPECT_FALSE(time.empty());

  const std::string classGuid = GuidOfLine(raw[28]);
  const std::string instanceGuid = GuidOfLine(raw[41]);
  EXPECT_TRUE(IsVersion4GuidText(classGuid)) << raw[28];
  EXPECT_TRUE(IsVersion4GuidText(instanceGuid)) << raw[41];
  EXPECT_NE(classGuid, instanceGuid);
}

// Options that touch only a few lines, placed by the line numbers (1-based) of the plain unit.
TEST(CounterUnit, DefineAndSignaturesChangeOnlyTheirLines) {
  struct Insert {
    // Counted from 1, which is also the 0-based position to insert at: after 15 puts the new line
    // directly before "uses", the 16th line.
    size_t after;  // the new lines follow this line of the plain unit
    std::vector<std::string> lines;
  };
  struct Suffix {
    size_t line;
    std::string text;
  };
  struct Case {
    const char* name;
    // The signature case adds the Java descriptor as a comment. For init it reads (I)V, although
    // the declaration returns JCounter, because a constructor's descriptor has the result void.
    bool ConversionOptions::*set;  // the option the case turns on
    std::vector<Insert> inserts;
    std::vector<Suffix> suffixes;
  };
  const Case cases[] = {
      {"Android define",
       &ConversionOptions::IsAutoAddDefineANDROID,
       {{15, {"{$IFDEF ANDROID}"}},
        {52, {"{$ENDIF}"}},
        {53, {"{$IFDEF ANDROID}", ""}},
        {64, {"{$ENDIF}", ""}}},
       {}},
      {"type signatures",
       &ConversionOptions::IsAutoAddTypeSignatures,
       {},
       {{31, " //I"}, {34, " //(I)V"}, {46, " //()Ljava/lang/String;"}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TestClasses list;
    list.AddCompiled(kCounter, kNoDebug);
    list[0].options.*c.set = true;
    std::vector<std::string> expected = kCounterUnit;
    // Suffixes go on before any line is inserted, while the numbers of the plain unit still hold.
    for (const Suffix& s : c.suffixes) expected[s.line - 1] += s.text;
    // Working from the last insertion to the first keeps the earlier positions valid: inserting
    // after 64 does not move 53, 52 or 15. The inserts of a case must therefore be listed in
    // ascending order.
    for (auto it = c.inserts.rbegin(); it != c.inserts.rend(); ++it) {
      expected.insert(expected.begin() + static_cast<long>(it->after), it->lines.begin(), it->lines.end());
    }
    std::vector<std::string> actual = MaskedLines(list.Write());
    // Guards the two credit lines at indexes 3 and 5, which are overwritten next.
    ASSERT_GT(actual.size(), 6u);
    actual[3] = actual[5] = "<credit>";
    EXPECT_SAME_LINES(expected, actual);
  }
}

TEST(CounterUnit, MergedWithASecondClassIsNamedAfterTheArchive) {
  TestClasses list;
  list.AddCompiled(kCounter, kNoDebug);
  list.AddCompiled("fixtures/unitgen/Base", kNoDebug);
  // Not const, because the call replaces it: the archive's path goes in and the path of the unit
  // comes out, in the same directory.
  std::string jarName = "/libs/sample.jar";
  const std::vector<std::string> lines =
      MaskedLines(MergedUnitOfArchive(list.List(), jarName));
  EXPECT_EQ(jarName, "/libs/Androidapi.JNI.sample.pas");
  ASSERT_GT(lines.size(), 11u);
  EXPECT_EQ(lines[11], "unit Androidapi.JNI.sample;");
  // The classes are registered in the order of the list, each qualified with the name of the
  // merged unit and not with that of a unit of its own.
  const std::vector<std::string> registration = {
      "procedure RegisterTypes;",
      "begin",
      "  TRegTypes.RegisterType('Androidapi.JNI.sample.JCounter', ",
      "    TypeInfo(Androidapi.JNI.sample.JCounter));",
      "  TRegTypes.RegisterType('Androidapi.JNI.sample.JBase', ",
      "    TypeInfo(Androidapi.JNI.sample.JBase));",
      "end;",
  };
  // The block has to occur as consecutive lines, so an extra class registered in between would
  // fail.
  EXPECT_NE(std::search(lines.begin(), lines.end(), registration.begin(), registration.end()), lines.end());
}

TEST(CounterUnit, TwoRunsDifferOnlyInGuidsAndTime) {
  TestClasses list;
  list.AddCompiled(kCounter, kNoDebug);
  const std::string first = list.Write();
  const std::string second = list.Write();

  EXPECT_SAME_LINES(MaskedLines(first), MaskedLines(second));
  std::set<std::string> guids;
  for (const std::string& text : {first, second}) {
    for (const std::string& line : SplitUnitLines(text)) {
      const std::string guid = GuidOfLine(line);
      // Lines without a GUID yield an empty text, which would otherwise count as one more member
      // of the set.
      if (!guid.empty()) guids.insert(guid);
    }
  }
  // Two interfaces in each of two runs make four; a GUID repeated within a run or across both
  // would leave fewer.
  EXPECT_EQ(guids.size(), 4u) << "every GUID line of both runs is new";
}

TEST(CounterUnit, ConvertInSingleModeReturnsTheSameUnit) {
  // The converter's own path to its unit goes through the same writer with a one-entry list.
  TestClass converter;
  // The second argument is the root folder of the fixture set, under which the class file lies at
  // its package path.
  const std::string text = converter.Convert(testing::CompiledClass(kNoDebug, kCounter),
                                             std::string(BRASTOK_FIXTURES_BIN) + "/" + kNoDebug);
  TestClasses list;
  list.AddCompiled(kCounter, kNoDebug);
  EXPECT_SAME_LINES(MaskedLines(list.Write()), MaskedLines(text));
  EXPECT_EQ(converter.LastUnitName(), "Androidapi.JNI.org.sample.Counter");
  EXPECT_EQ(converter.LastClassName(), kCounter);
}

TEST(GuidText, IsRandomVersion4InBracesAndUpperCase) {
  std::set<std::string> seen;
  // A version 4 GUID has 122 random bits, so a repeat among 200 is out of the question in practice
  // and would point to a generator that starts over.
  for (int i = 0; i < 200; ++i) {
    const std::string guid = NewGuidText();
    ASSERT_TRUE(IsVersion4GuidText(guid)) << guid;
    seen.insert(guid);
  }
  EXPECT_EQ(seen.size(), 200u);
}

}  // namespace
}  // namespace brastok
