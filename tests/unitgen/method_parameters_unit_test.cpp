// Units of classes compiled with -parameters and without debug tables: the parameter names come from
// the MethodParameters attributes, also for methods without code (interface, abstract and native
// methods), and nothing else in the unit changes.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/UnitgenText.h"

namespace brastok {
namespace {

using testing::TestClasses;
using testing::kTimePrefix;
using testing::LineEdits;
using testing::MaskedLines;

// Names a set of compiled fixture classes. The last test reads the same source class from this
// set, from classes-17 and from classes-17-nodebug, so the sets stand for three ways of compiling
// one source.
constexpr char kParams[] = "classes-17-params";
constexpr char kCallbacks[] = "fixtures/params/Callbacks";
constexpr char kHandler[] = "fixtures/params/Handler";

// The lines of a unit with GUIDs, time and the two credit lines masked.
std::vector<std::string> Masked(const TestClasses& list, const std::string& jarName = "") {
  // The credit lines have the zero-based indexes 3 and 5, the same places where Header() puts its
  // placeholder. The size check keeps a unit that came out too short from being indexed past its
  // end; it then fails in the line comparison instead.
  std::vector<std::string> lines = MaskedLines(list.Write(jarName));
  if (lines.size() > 6) lines[3] = lines[5] = "<credit>";
  return lines;
}

// Expected text from the top of a unit down to the blank line after the forward-declarations
// heading; the caller continues with the forward declarations themselves. The blank after the
// comma in the first uses line is part of the expected text, and so are the two empty lines before
// "type".
std::vector<std::string> Header(const std::string& unitName) {
  return {"//====================================================",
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
          "unit " + unitName + ";",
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
          ""};
}

// Shared by the single and the merged test, which works because no line in it contains the unit
// name. It also pins how parameter names are made valid: reserved words get an "a" in front (ato,
// aend, atype), while "from" stays as it is, and the second parameter of duplicate falls back to
// its position, P2. The closing empty string is the blank line that separates this block from
// whatever follows.
const std::vector<std::string> kCallbacksBlock = {
    "  JCallbacksClass = interface(JObjectClass)",
    "  ['{GUID}']",
    "    { static Property Methods }",
    "",
    "    { static Methods }",
    "    {class} function create(name: JString): JCallbacks; cdecl;",
    "",
    "    { static Property }",
    "  end;",
    "",
    "  [JavaSignature('fixtures/params/Callbacks')]",
    "  JCallbacks = interface(IJavaInstance)",
    "  ['{GUID}']",
    "    { Property Methods }",
    "",
    "    { methods }",
    "    procedure onChange(key: JString; oldValue: Integer; newValue: Integer); cdecl;",
    "    procedure onRange(from: Int64; ato: Double); cdecl;",
    "    procedure reserved(aend: Integer; atype: JObject); cdecl;",
    "    procedure dollars(_completion: Integer; a_b: Integer); cdecl;",
    "    procedure duplicate(data: Integer; P2: Integer); cdecl;",
    "    procedure withBody(count: Integer); cdecl;",
    "",
    "    { Property }",
    "  end;",
    "",
    "  TJCallbacks = class(TJavaGenericImport<JCallbacksClass, JCallbacks>) end;",
    "",
};

// Unlike Callbacks this is a class, so it derives from JObject instead of IJavaInstance, and its
// constructor appears as the class function init that returns JHandler. The native method has no
// body, so its names code and payload can't come from a local variable table.
const std::vector<std::string> kHandlerBlock = {
    "  JHandlerClass = interface(JObjectClass)",
    "  ['{GUID}']",
    "    { static Property Methods }",
    "",
    "    { static Methods }",
    "    {class} function init(name: JString; enabled: Boolean): JHandler; cdecl;",
    "",
    "    { static Property }",
    "  end;",
    "",
    "  [JavaSignature('fixtures/params/Handler')]",
    "  JHandler = interface(JObject)",
    "  ['{GUID}']",
    "    { Property Methods }",
    "",
    "    { methods }",
    "    procedure handle(event: JObject; last: Boolean); cdecl;",
    "    function nativeCall(code: Integer; payload: TJavaArray<Byte>): Integer; cdecl;",
    "",
    "    { Property }",
    "  end;",
    "",
    "  TJHandler = class(TJavaGenericImport<JHandlerClass, JHandler>) end;",
    "",
};

// Strings the parts together in the order given and adds nothing between them, so a part has to
// bring its own blank lines.
std::vector<std::string> Joined(std::initializer_list<std::vector<std::string>> parts) {
  std::vector<std::string> all;
  for (const std::vector<std::string>& part : parts) all.insert(all.end(), part.begin(), part.end());
  return all;
}

// Expected text from "implementation" to the final "end.", with two lines per type. The types must
// be passed in list order, because the comparison is line by line. The first line of a pair ends
// in a comma and a blank.
std::vector<std::string> Registration(const std::string& unitName, const std::vector<std::string>& types) {
  std::vector<std::string> lines = {"implementation", "", "procedure RegisterTypes;", "begin"};
  for (const std::string& type : types) {
    lines.push_back("  TRegTypes.RegisterType('" + unitName + "." + type + "', ");
    lines.push_back("    TypeInfo(" + unitName + "." + type + "));");
  }
  for (const char* line : {"end;", "", "", "initialization", "  RegisterTypes;", "", "end."})
    lines.push_back(line);
  return lines;
}

TEST(MethodParametersUnit, InterfaceIsWrittenLineForLine) {
  TestClasses list;
  list.AddCompiled(kCallbacks, kParams);
  // A unit of one class is named after the class's full Java name, with dots for the slashes.
  const std::string unit = "Androidapi.JNI.fixtures.params.Callbacks";
  EXPECT_SAME_LINES(Joined({Header(unit),
                            {"  JCallbacks = interface; //fixtures.params.Callbacks", "",
                             "// ===== Interface declarations =====", ""},
                            kCallbacksBlock,
                            Registration(unit, {"JCallbacks"})}),
                    Masked(list));
}

TEST(MethodParametersUnit, MergedUnitIsWrittenLineForLine) {
  TestClasses list;
  list.AddCompiled(kCallbacks, kParams);
  list.AddCompiled(kHandler, kParams);
  // The merged unit takes its name from the archive: /libs/params.jar gives Androidapi.JNI.params,
  // without directory or extension. That name shows up in the unit line and in the registration,
  // while the class blocks stay the same as in single units.
  const std::string unit = "Androidapi.JNI.params";
  EXPECT_SAME_LINES(Joined({Header(unit),
                            {"  JCallbacks = interface; //fixtures.params.Callbacks",
                             "  JHandler = interface; //fixtures.params.Handler", "",
                             "// ===== Interface declarations =====", ""},
                            kCallbacksBlock,
                            kHandlerBlock,
                            Registration(unit, {"JCallbacks", "JHandler"})}),
                    Masked(list, "/libs/params.jar"));
}

TEST(MethodParametersUnit, NamesAreThoseOfTheLocalVariableTablesAndOnlyParameterLinesChange) {
  const char* const kParameterNames = "fixtures/translate/ParameterNames";
  auto unitOf = [&](const char* set) {
    TestClasses list;
    list.AddCompiled(kParameterNames, set);
    return Masked(list);
  };
  const std::vector<std::string> fromAttributes = unitOf(kParams);
  EXPECT_SAME_LINES(unitOf("classes-17"), fromAttributes);

  LineEdits withoutNames(unitOf("classes-17-nodebug"));
  const struct {
    const char* before;
    const char* after;
  } edits[] = {
      {"    {class} procedure staticWide(P1: Int64; P2: Integer; P3: Double; P4: JString); cdecl;",
       "    {class} procedure staticWide(first: Int64; second: Integer; third: Double; fourth: JString); "
       "cdecl;"},
      {"    {class} procedure staticFirst(P1: Integer; P2: Integer); cdecl;",
       "    {class} procedure staticFirst(a: Integer; b: Integer); cdecl;"},
      {"    procedure instanceWide(P1: Double; P2: Int64; P3: TJavaArray<Integer>; P4: JString); cdecl;",
       "    procedure instanceWide(first: Double; second: Int64; third: TJavaArray<Integer>; fourth: "
       "JString); "
       "cdecl;"},
      {"    procedure instanceFirst(P1: Integer; P2: JString); cdecl;",
       "    procedure instanceFirst(count: Integer; name: JString); cdecl;"},
      {"    procedure reserved(P1: Integer; P2: JString; P3: JObject; P4: JObject); cdecl;",
       "    procedure reserved(aend: Integer; aType: JString; at: JObject; begins: JObject); cdecl;"},
      {"    procedure substringIsNoDuplicate(P1: Integer; P2: Integer); cdecl;",
       "    procedure substringIsNoDuplicate(data: Integer; a: Integer); cdecl;"},
      {"    procedure duplicateIgnoringCase(P1: Integer; P2: Integer); cdecl;",
       "    procedure duplicateIgnoringCase(data: Integer; P2: Integer); cdecl;"},
      {"    procedure dollars(P1: Integer; P2: Integer; P3: Integer); cdecl;",
       "    procedure dollars(_completion: Integer; a_b: Integer; _: Integer); cdecl;"},
  };
  for (const auto& edit : edits) withoutNames.Replace(edit.before, edit.after);
  EXPECT_SAME_LINES(withoutNames.Lines(), fromAttributes);
}

}  // namespace
}  // namespace brastok
