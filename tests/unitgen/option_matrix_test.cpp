// How each option of the first list entry changes a unit: the unit is written with the option off
// and on, and the second text must be the first with exactly the expected lines added or changed.
// Single mode uses fixtures.unitgen.Gadget (super class Base) and the Java interface Listener; merged
// mode a list of five classes, two of them named Gadget.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "support/TempDir.h"
#include "support/UnitgenText.h"

namespace brastok {

using testing::TestClass;
namespace {

using testing::TestClasses;
using testing::LineEdits;
using testing::MaskedLines;
using testing::TempDir;

// Internal names with slashes, as the class files spell them. Base is the super class of Gadget,
// so a merged list that has both can derive one from the other inside the unit.
constexpr char kBase[] = "fixtures/unitgen/Base";
constexpr char kGadget[] = "fixtures/unitgen/Gadget";
constexpr char kListener[] = "fixtures/unitgen/Listener";
// The dollar sign of the nested class becomes an underscore in Pascal: JOuter_Inner.
constexpr char kInner[] = "fixtures/unitgen/Outer$Inner";
// Has the same simple name as kGadget. Both are written as JGadget unless duplicates are renamed.
constexpr char kOtherGadget[] = "fixtures/unitgen/other/Gadget";
// Gives the merged unit its name, Androidapi.JNI.sample, which the expected registration lines
// spell out.
constexpr char kJarName[] = "/libs/sample.jar";

using Setter = bool ConversionOptions::*;  // the option a case turns on
using EditFn = std::function<void(LineEdits&)>;

void Single(TestClasses& list, const char* name) { list.AddCompiled(name); }
// The order matters to the expectations. Base at index 0 is the entry whose options govern the
// whole unit, and the second Gadget at index 4 gets the suffix _004.
void Merged(TestClasses& list) {
  for (const char* name : {kBase, kGadget, kListener, kInner, kOtherGadget}) list.AddCompiled(name);
}
// The mode follows from the list length: more than one entry is written under the jar name as a
// merged unit, a single entry with an empty name as a unit of its own.
std::vector<std::string> Unit(const TestClasses& list) {
  return MaskedLines(list.Write(list.List().size() > 1 ? kJarName : ""));
}

// Takes full names, unit included, and returns the lines that stand between the blank line after
// "implementation" and the final "end.". One name gives ten lines: two to open, two for the type
// and six to close. The last of them is blank, so the block can be inserted right before "end.".
std::vector<std::string> RegistrationBlock(const std::vector<std::string>& names) {
  std::vector<std::string> lines = {"procedure RegisterTypes;", "begin"};
  for (const std::string& name : names) {
    lines.push_back("  TRegTypes.RegisterType('" + name + "', ");
    lines.push_back("    TypeInfo(" + name + "));");
  }
  for (const char* line : {"end;", "", "", "initialization", "  RegisterTypes;", ""}) lines.push_back(line);
  return lines;
}

// Two separate conditional regions: one from before "uses" to before "implementation", the other
// inside the implementation part. The keywords unit, interface, implementation and end stay
// outside, so the unit keeps its frame when ANDROID is not defined. These edits fit a unit that
// has its registration code; without it the blank lines differ, as the implementation-part test
// below shows.
void AndroidDefineEdits(LineEdits& e) {
  e.InsertBefore("uses", {"{$IFDEF ANDROID}"})
      .InsertBefore("implementation", {"{$ENDIF}"})
      .InsertAfter("implementation", {"{$IFDEF ANDROID}", ""})
      .InsertBefore("end.", {"{$ENDIF}", ""});
}

// The appended text is the JVM descriptor of the member. A getter shows the field's type (J for
// size), a setter the form of a method, (J)V. Constructors show V as result although the Pascal
// function returns JGadget. Where a line already ends in a comment, as with Deprecated, the
// descriptor comes after it. Headings are kept out of this function because their text depends on
// IsUsesSuperClass.
void GadgetMemberSignatureEdits(LineEdits& e) {
  e.Append("    {class} function _Getcount: Integer;", " //I")
      .Append("    {class} function _GetLABEL: JString;", " //Ljava/lang/String;")
      .Append("    {class} function init: JGadget; cdecl; overload;", " //()V")
      .Append(
          "    {class} function init(name: JString; codes: TJavaArray<Integer>): JGadget; cdecl; overload;",
          " //(Ljava/lang/String;[I)V")
      .Append("    {class} function create(listener: JListener): JGadget; cdecl;",
              " //(Lfixtures/unitgen/Listener;)Lfixtures/unitgen/Gadget;")
      .Append("    {class} procedure clear; cdecl;", " //()V")
      .Append("    function _Getsize: Int64;", " //J")
      .Append("    procedure _Setsize(asize: Int64);", " //(J)V")
      .Append("    procedure resize(by: Int64); cdecl; overload;", " //(J)V")
      .Append("    procedure resize(width: Integer; height: Integer); cdecl; overload; //Deprecated",
              " //(II)V")
      .Append("    function listener: JListener; cdecl;", " //()Lfixtures/unitgen/Listener;");
}

// The headings already name the super class in a comment, and the signature is added as a second
// comment behind it. This text applies while IsUsesSuperClass is off.
void GadgetSignatureEdits(LineEdits& e) {
  e.Append("  JGadgetClass = interface(JObjectClass) // SuperClass: JBaseClass",
           " // SuperSignature: fixtures/unitgen/Base")
      .Append("  JGadget = interface(JObject) // SuperClass: JBase",
              " // SuperSignature: fixtures/unitgen/Base");
  GadgetMemberSignatureEdits(e);
}

void ListenerSignatureEdits(LineEdits& e) {
  // Its super class is java/lang/Object: the headings carry no comment to extend.
  e.Append("    {class} function _GetPRIORITY: Integer;", " //I")
      .Append("    procedure onEvent(P1: JGadget; P2: JString); cdecl;",
              " //(Lfixtures/unitgen/Gadget;Ljava/lang/String;)V");
}

// Gadget and Listener have the same member lines here as in their single units, so their edits are
// reused. The added ones cover Base, Outer$Inner and the second Gadget. The constructor line of
// the second Gadget can be told from those of the first because it has no overload directive.
void MergedSignatureEdits(LineEdits& e) {
  e.Append("    {class} function init: JBase; cdecl;", " //()V")
      .Append("    procedure reset; cdecl;", " //()V");
  GadgetSignatureEdits(e);
  ListenerSignatureEdits(e);
  e.Append("    {class} function init: JOuter_Inner; cdecl;", " //()V")
      .Append("    function owner: JOuter; cdecl;", " //()Lfixtures/unitgen/Outer;")
      .Append("    {class} function init: JGadget; cdecl;", " //()V")
      .Append("    function original: JGadget; cdecl;", " //()Lfixtures/unitgen/Gadget;");
}

// The interface headings; in a merged unit the super class is one of the unit's own classes.
void SuperClassEdits(LineEdits& e) {
  // With the option off the super class is mentioned in a comment only. With it on the two change
  // places: JBase becomes the parent and JObject moves into the comment.
  e.Replace("  JGadgetClass = interface(JObjectClass) // SuperClass: JBaseClass",
            "  JGadgetClass = interface(JBaseClass) // or JObjectClass")
      .Replace("  JGadget = interface(JObject) // SuperClass: JBase",
               "  JGadget = interface(JBase) // or JObject");
}

// Adds to the heading changes the one line that a merged unit doesn't need, since Base is declared
// in the merged unit itself.
void GadgetSuperClassEdits(LineEdits& e) {
  SuperClassEdits(e);
  // A unit of its own uses the super class's unit, which declares the interfaces it derives from.
  e.InsertAfter("  Androidapi.JNI.JavaTypes, ", {"  Androidapi.JNI.fixtures.unitgen.Base, "});
}

// The Java interface's own names get "I"; member types that name it do not.
void ListenerPrefixEdits(LineEdits& e, const std::string& registeredUnit) {
  // The registered unit is a parameter because the registration lines contain the unit's name,
  // which differs between single and merged mode. The Java name in the forward declaration's
  // comment keeps its spelling.
  e.Replace("  JListener = interface; //fixtures.unitgen.Listener",
            "  JIListener = interface; //fixtures.unitgen.Listener")
      .Replace("  JListenerClass = interface(JObjectClass)", "  JIListenerClass = interface(JObjectClass)")
      .Replace("  JListener = interface(IJavaInstance)", "  JIListener = interface(IJavaInstance)")
      .Replace("  TJListener = class(TJavaGenericImport<JListenerClass, JListener>) end;",
               "  TJIListener = class(TJavaGenericImport<JIListenerClass, JIListener>) end;")
      .Replace("  TRegTypes.RegisterType('" + registeredUnit + ".JListener', ",
               "  TRegTypes.RegisterType('" + registeredUnit + ".JIListener', ")
      .Replace("    TypeInfo(" + registeredUnit + ".JListener));",
               "    TypeInfo(" + registeredUnit + ".JIListener));");
}

// other/Gadget stands at index 4 of the merged list.
void DuplicateSuffixEdits(LineEdits& e) {
  // The list index is padded to three digits, so 4 becomes _004. Three of the edits pass 1 to pick
  // the second occurrence, because both Gadgets produce identical text there. The other lines are
  // already unique: the first Gadget's headings carry a super-class comment and its constructors
  // are overloads. The function original stays typed JGadget, since its descriptor names the first
  // Gadget.
  e.Replace("  JGadget = interface; //fixtures.unitgen.other.Gadget",
            "  JGadget_004 = interface; //fixtures.unitgen.other.Gadget")
      .Replace("  JGadgetClass = interface(JObjectClass)", "  JGadget_004Class = interface(JObjectClass)")
      .Replace("    {class} function init: JGadget; cdecl;", "    {class} function init: JGadget_004; cdecl;")
      .Replace("  JGadget = interface(JObject)", "  JGadget_004 = interface(JObject)")
      .Replace("  TJGadget = class(TJavaGenericImport<JGadgetClass, JGadget>) end;",
               "  TJGadget_004 = class(TJavaGenericImport<JGadget_004Class, JGadget_004>) end;", 1)
      .Replace("  TRegTypes.RegisterType('Androidapi.JNI.sample.JGadget', ",
               "  TRegTypes.RegisterType('Androidapi.JNI.sample.JGadget_004', ", 1)
      .Replace("    TypeInfo(Androidapi.JNI.sample.JGadget));",
               "    TypeInfo(Androidapi.JNI.sample.JGadget_004));", 1);
}

// One row of the matrix: an option, given as a pointer to a bool member of ConversionOptions, and
// the expected change for each of the three lists.
struct OptionCase {
  const char* name;
  Setter set;
  // Edits from the unit with the option off to the unit with it on; null: the units are equal.
  EditFn gadget;
  EditFn listener;
  EditFn merged;
};

// Seven options times three lists make 21 pairs of units. Since the expected text is built from
// the unit with the option off, a row has to state just the differences.
TEST(OptionMatrix, EachOptionOfTheFirstEntryChangesExactlyItsLines) {
  const std::string gadgetUnit = "Androidapi.JNI.fixtures.unitgen.Gadget";
  const std::string listenerUnit = "Androidapi.JNI.fixtures.unitgen.Listener";
  const std::vector<OptionCase> cases = {
      {"IsAutoAddDefineANDROID wraps declarations and implementation",
       &ConversionOptions::IsAutoAddDefineANDROID, AndroidDefineEdits, AndroidDefineEdits,
       AndroidDefineEdits},
      {"IsAutoAddRegisterTypes adds the registration", &ConversionOptions::IsAutoAddRegisterTypes,
       [&](LineEdits& e) { e.InsertBefore("end.", RegistrationBlock({gadgetUnit + ".JGadget"})); },
       [&](LineEdits& e) { e.InsertBefore("end.", RegistrationBlock({listenerUnit + ".JListener"})); },
       [](LineEdits& e) {
         // JGadget is registered twice. This is expected here: both Gadgets keep the same Pascal
         // name while RenameDuplicateClassNameTo_NNN is off.
         e.InsertBefore("end.", RegistrationBlock(
                                    {"Androidapi.JNI.sample.JBase", "Androidapi.JNI.sample.JGadget",
                                     "Androidapi.JNI.sample.JListener", "Androidapi.JNI.sample.JOuter_Inner",
                                     "Androidapi.JNI.sample.JGadget"}));
       }},
      {"IsAutoAddTypeSignatures comments member lines and super-class comments",
       &ConversionOptions::IsAutoAddTypeSignatures, GadgetSignatureEdits, ListenerSignatureEdits,
       MergedSignatureEdits},
      {"IsUsesSuperClass derives from the super class's interfaces; not for a Java interface",
       &ConversionOptions::IsUsesSuperClass, GadgetSuperClassEdits, nullptr, SuperClassEdits},
      {"IsJavaInstanceJI prefixes the names of a Java interface only", &ConversionOptions::IsJavaInstanceJI,
       nullptr, [&](LineEdits& e) { ListenerPrefixEdits(e, listenerUnit); },
       [](LineEdits& e) {
         // The prefix edits are shared with the single mode. The two replacements after them
         // concern Gadget's members, which have no place in a unit that holds only Listener.
         ListenerPrefixEdits(e, "Androidapi.JNI.sample");
         // The unit declares the interface, so every type that names it follows.
         e.Replace("    {class} function create(listener: JListener): JGadget; cdecl;",
                   "    {class} function create(listener: JIListener): JGadget; cdecl;")
             .Replace("    function listener: JListener; cdecl;", "    function listener: JIListener; cdecl;");
       }},
      {"RenameDuplicateClassNameTo_NNN numbers a later duplicate by its list index",
       &ConversionOptions::RenameDuplicateClassNameTo_NNN, nullptr, nullptr, DuplicateSuffixEdits},
      {"MultiMode is not consulted by the writer", &ConversionOptions::MultiMode, nullptr, nullptr, nullptr},
  };

  for (const OptionCase& c : cases) {
    SCOPED_TRACE(c.name);
    struct Mode {
      const char* name;
      std::function<void(TestClasses&)> fill;
      // Refers to the edits inside the current case instead of copying them, so a Mode must not
      // outlive the loop pass that made it.
      const EditFn& edits;
    };
    const Mode modes[] = {
        {"single Gadget", [](TestClasses& l) { Single(l, kGadget); }, c.gadget},
        {"single Listener", [](TestClasses& l) { Single(l, kListener); }, c.listener},
        {"merged", Merged, c.merged},
    };
    for (const Mode& mode : modes) {
      SCOPED_TRACE(mode.name);
      TestClasses list;
      mode.fill(list);
      // The option is cleared on all entries first, because its default may be on, as it is for
      // the registration. The remaining options keep their defaults in both units.
      list.ForEach([&](TestClass& e) { e.options.*c.set = false; });
      const std::vector<std::string> off = Unit(list);
      // The same list is written a second time with one flag changed, so a difference between the
      // units can be put down to that flag.
      list[0].options.*c.set = true;  // the options holder only
      const std::vector<std::string> on = Unit(list);

      LineEdits expected(off);
      // A null edit leaves the expected text equal to the unit with the option off, so the option
      // must have no effect in that mode. The check is also needed because calling an empty
      // std::function throws.
      if (mode.edits) mode.edits(expected);
      EXPECT_SAME_LINES(expected.Lines(), on);
    }
  }
}

// Covers two options together, which the matrix above never does. IsUsesSuperClass rewrites the
// heading comment to "or JObject", and the signature must then be appended to that new text.
TEST(OptionMatrix, SignatureCommentFollowsTheOrComment) {
  TestClasses list;
  Single(list, kGadget);
  list[0].options.IsUsesSuperClass = true;
  // Taken with IsUsesSuperClass already on, so its heading and uses changes are part of the
  // baseline and the edits below list signature comments only.
  const std::vector<std::string> off = Unit(list);
  list[0].options.IsAutoAddTypeSignatures = true;

  LineEdits expected(off);
  expected
      .Append("  JGadgetClass = interface(JBaseClass) // or JObjectClass",
              " // SuperSignature: fixtures/unitgen/Base")
      .Append("  JGadget = interface(JBase) // or JObject", " // SuperSignature: fixtures/unitgen/Base");
  GadgetMemberSignatureEdits(expected);
  EXPECT_SAME_LINES(expected.Lines(), Unit(list));
}

// Spells out the tails in full instead of as edits, because the two options affect each other's
// blank lines. With the define alone, three blank lines stand between $IFDEF and $ENDIF; with
// registration as well, two stand before the procedure.
TEST(OptionMatrix, ImplementationPartForEachRegistrationAndDefineSetting) {
  const std::string reg1 = "  TRegTypes.RegisterType('Androidapi.JNI.fixtures.unitgen.Base.JBase', ";
  const std::string reg2 = "    TypeInfo(Androidapi.JNI.fixtures.unitgen.Base.JBase));";
  struct Case {
    const char* name;
    bool registerTypes;
    bool defineAndroid;
    std::vector<std::string> tail;  // from "implementation" to the end
  };
  const Case cases[] = {
      {"neither", false, false, {"implementation", "", "end."}},
      {"define only: the implementation holds only the define lines",
       false,
       true,
       {"implementation", "{$IFDEF ANDROID}", "", "", "", "{$ENDIF}", "", "end."}},
      {"registration only",
       true,
       false,
       {"implementation", "", "procedure RegisterTypes;", "begin", reg1, reg2, "end;", "", "",
        "initialization", "  RegisterTypes;", "", "end."}},
      {"both",
       true,
       true,
       {"implementation", "{$IFDEF ANDROID}", "", "", "procedure RegisterTypes;", "begin", reg1, reg2, "end;",
        "", "", "initialization", "  RegisterTypes;", "", "{$ENDIF}", "", "end."}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TestClasses list;
    list.AddCompiled(kBase);
    list[0].options.IsAutoAddRegisterTypes = c.registerTypes;
    list[0].options.IsAutoAddDefineANDROID = c.defineAndroid;
    const std::vector<std::string> lines = Unit(list);
    // Asks for one line more than the tail, since the line in front of "implementation" is read
    // too. Without this a short unit would make the iterator and the index below run off the
    // front.
    ASSERT_GE(lines.size(), c.tail.size() + 1);
    // The cast to a signed type keeps the subtraction from the end iterator in signed arithmetic.
    const std::vector<std::string> tail(lines.end() - static_cast<long>(c.tail.size()), lines.end());
    EXPECT_SAME_LINES(c.tail, tail);
    // The declarations close with "{$ENDIF}" right before "implementation".
    const std::string& before = lines[lines.size() - c.tail.size() - 1];
    // With the define off, the line before "implementation" is the blank line that closes the
    // declarations.
    EXPECT_EQ(before, c.defineAndroid ? "{$ENDIF}" : "");
  }
}

// IsGetNoAccessForItem is read from the entry that a class belongs to, unlike the options in the
// matrix, which the first entry decides for the whole unit.
TEST(OptionMatrix, MemberFilterFollowsEachEntrysOwnSetting) {
  // Base has a package-access field "tag"; Gadget a package-access field, method and static method.
  const std::vector<std::string> baseTag = {"    function _Gettag: Integer;",
                                            "    procedure _Settag(atag: Integer);"};
  const std::string baseTagProperty = "    property tag: Integer read _Gettag write _Settag;";
  // The section headings occur in the block of each class, so the index 0 picks the first one,
  // which is Base's because Base leads the list. The static sections have headings of their own
  // and are not matched.
  auto baseEdits = [&](LineEdits& e) {
    e.InsertAfter("    { Property Methods }", baseTag, 0)
        .InsertAfter("    { Property }", {baseTagProperty}, 0);
  };
  // Anchored on member lines that occur in Gadget alone, so no index is needed. The field adds a
  // getter, a setter and a property, and the method adds one line: four lines, against three for
  // Base.
  auto gadgetEdits = [](LineEdits& e) {
    e.InsertAfter(
         "    procedure _Setsize(asize: Int64);",
         {"    function _GethiddenField: Integer;", "    procedure _SethiddenField(ahiddenField: Integer);"})
        .InsertAfter("    function listener: JListener; cdecl;", {"    procedure hidden; cdecl;"})
        .InsertAfter("    property size: Int64 read _Getsize write _Setsize;",
                     {"    property hiddenField: Integer read _GethiddenField write _SethiddenField;"});
  };
  // holder sets the option on entry 0 (Base), gadget on entry 1. The edits listed are those of the
  // entries that are switched on.
  struct Case {
    const char* name;
    bool holder;
    bool gadget;
    std::vector<std::function<void(LineEdits&)>> edits;
  };
  const Case cases[] = {
      {"holder only: the second entry keeps its filter", true, false, {baseEdits}},
      {"second entry only: the holder keeps its filter", false, true, {gadgetEdits}},
      {"both", true, true, {baseEdits, gadgetEdits}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TestClasses list;
    // Two entries make Unit() write a merged unit, so both classes and both filters meet in one
    // text.
    list.AddCompiled(kBase);
    list.AddCompiled(kGadget);
    const std::vector<std::string> off = Unit(list);
    list[0].options.IsGetNoAccessForItem = c.holder;
    list[1].options.IsGetNoAccessForItem = c.gadget;
    const std::vector<std::string> on = Unit(list);
    LineEdits expected(off);
    // The two edit sets touch different blocks, so for the "both" case they are simply applied one
    // after the other.
    for (const auto& edit : c.edits) edit(expected);
    EXPECT_SAME_LINES(expected.Lines(), on);
  }
}

// Proves the rule from two sides: settings on later entries leave the unit as it was, and settings
// on the first entry alone do the same as settings on all of them.
TEST(OptionMatrix, OptionsOfLaterEntriesHaveNoUnitWideEffect) {
  TempDir dir("brastok-unitgen");
  // Holds renamings for a class and a type that the fixtures use, and a unit mapping for their
  // package, so that a settings file taken from the wrong entry has something to change.
  const std::string ini = dir.WriteFile("later.ini",
                                        "[JavaClassNameChangeList]\nJString=JText\nBase=Root\n"
                                        "[UsesChangeList]\nfixtures.=Androidapi.JNI.Fixtures\n");
  // IsAutoAddRegisterTypes is missing here because it is on by default; the loop below turns it
  // off instead, so that it differs from the holder too. IsGetNoAccessForItem is left out because
  // it works per entry.
  const Setter unitWide[] = {&ConversionOptions::IsAutoAddDefineANDROID,
                             &ConversionOptions::IsAutoAddTypeSignatures,
                             &ConversionOptions::IsUsesSuperClass,
                             &ConversionOptions::IsJavaInstanceJI,
                             &ConversionOptions::RenameDuplicateClassNameTo_NNN,
                             &ConversionOptions::MultiMode};

  TestClasses plain;
  Merged(plain);
  const std::vector<std::string> baseline = Unit(plain);

  // Everything switched on (and registration off, a settings file given) on the later entries only.
  TestClasses later;
  Merged(later);
  // Starts at 1 so that the first entry keeps its defaults and its lack of a settings file.
  for (size_t i = 1; i < later.List().size(); ++i) {
    for (Setter set : unitWide) later[i].options.*set = true;
    later[i].options.IsAutoAddRegisterTypes = false;
    later[i].settingsFile = ini;
  }
  EXPECT_SAME_LINES(baseline, Unit(later));

  // The same switched on the holder alone gives the same unit as on every entry.
  TestClasses holderOnly, everyEntry;
  Merged(holderOnly);
  Merged(everyEntry);
  for (size_t i = 0; i < everyEntry.List().size(); ++i) {
    for (Setter set : unitWide) {
      everyEntry[i].options.*set = true;
      // Entry 0 gets the same flags in both lists; from index 1 on, holderOnly stays at the
      // defaults.
      if (i == 0) holderOnly[i].options.*set = true;
    }
    everyEntry[i].settingsFile = ini;
  }
  holderOnly[0].settingsFile = ini;
  const std::vector<std::string> expected = Unit(everyEntry);
  EXPECT_SAME_LINES(expected, Unit(holderOnly));
  // Guards the comparison above, which would also hold if the options and the settings file had no
  // effect at all.
  EXPECT_NE(expected, baseline);
}

}  // namespace
}  // namespace brastok
