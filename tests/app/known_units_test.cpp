// Where the known declarations of a run come from: a folder of units scanned for their
// [JavaSignature] interfaces, inventories (.tsv), the order of precedence between sources and the
// count of classes declared twice, the refusal of a source that gives nothing, the shipped inventory,
// and the settings file's Rtl key and [KnownUnits] section.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "app/FileSystem.h"
#include "app/KnownUnits.h"
#include "app/Settings.h"
#include "support/Fixtures.h"
#include "support/TempDir.h"

namespace brastok {

bool operator==(const KnownClass& a, const KnownClass& b) {
  return a.javaClass == b.javaClass && a.pascalName == b.pascalName && a.unit == b.unit;
}
void PrintTo(const KnownClass& known, std::ostream* out) {
  *out << "{" << known.javaClass << ", " << known.pascalName << ", " << known.unit << "}";
}

namespace {

using testing::ReadFileBytes;
using testing::TempDir;
using Rows = std::vector<KnownClass>;

const std::string kFixtureFolder = std::string(BRASTOK_FIXTURES_SRC) + "/known-units";

// What tests/fixtures/known-units declares, read as a folder: its units in byte order of their file
// names (capitals first, so the lower-case beta comes last), the text file and the subfolder not read.
const Rows kFixtureRows = {
    {"com/example/Alpha", "JAlpha", "Androidapi.JNI.Alpha"},
    {"com/example/Alpha$Inner", "JAlpha_Inner", "Androidapi.JNI.Alpha"},
    {"com/example/Conditional", "JConditional", "Androidapi.JNI.Alpha"},
    {"com/example/AfterBrace", "JAfterBrace", "Androidapi.JNI.Alpha"},
    {"com/example/Shared", "JShared", "Androidapi.JNI.Gamma"},
    {"com/example/gamma/Gamma", "JGamma", "Androidapi.JNI.Gamma"},
    {"com/example/Beta", "JBeta", "Androidapi.JNI.Beta"},
    {"com/example/Shared", "JShared_Beta", "Androidapi.JNI.Beta"},
};

TEST(KnownUnitFolder, GivesTheDeclarationsOutsideCommentsOfItsOwnUnitsInNameOrder) {
  EXPECT_EQ(ReadKnownSource(kFixtureFolder), kFixtureRows);
  // A folder typed with a trailing separator is the same folder.
  EXPECT_EQ(ReadKnownSource(kFixtureFolder + "/"), kFixtureRows);
  // One unit on its own, by its path.
  EXPECT_EQ(ReadKnownSource(kFixtureFolder + "/androidapi.jni.beta.PAS"),
            Rows(kFixtureRows.end() - 2, kFixtureRows.end()));
}

TEST(KnownUnitFolder, TheFirstUnitInNameOrderKeepsAClassTwoDeclare) {
  TempDir dir("brastok-known");
  const KnownReading reading =
      ReadKnownDeclarations({kFixtureFolder}, dir.WriteFile("rtl.tsv", "a/B\tJB\tU\n"));
  const KnownClass* shared = reading.declarations->Find("com/example/Shared");
  ASSERT_NE(shared, nullptr);
  EXPECT_EQ(*shared, kFixtureRows[4]);
  EXPECT_EQ(reading.repeatedClasses, 1u);
  ASSERT_EQ(reading.sources.size(), 2u);
  EXPECT_EQ(reading.sources[0].classes, 7u);
  EXPECT_EQ(reading.sources[0].units, 3u) << "the unit that declares nothing is no unit of the source";
}

// Units this tool wrote (the reference units checked in: a byte-order mark, CR LF, a banner of //
// lines, super classes in comments after the interface) are known units like any other.
TEST(KnownUnitFolder, UnitsThisToolWroteDeclareTheirClasses) {
  const std::string units = std::string(BRASTOK_FIXTURES_SRC) + "/reference-units";
  EXPECT_EQ(ReadKnownSource(units + "/single"),
            (Rows{{"fixtures/unitgen/Base", "JBase", "Androidapi.JNI.fixtures.unitgen.Base"},
                  {"fixtures/unitgen/Leaf", "JLeaf", "Androidapi.JNI.fixtures.unitgen.Leaf"},
                  {"fixtures/unitgen/Listener", "JListener", "Androidapi.JNI.fixtures.unitgen.Listener"},
                  {"fixtures/unitgen/Middle", "JMiddle", "Androidapi.JNI.fixtures.unitgen.Middle"},
                  {"org/sample/Counter", "JCounter", "Androidapi.JNI.org.sample.Counter"}}));
  EXPECT_EQ(ReadKnownSource(units + "/merged/Androidapi.JNI.ReferenceSamples.pas"),
            (Rows{{"org/sample/Counter", "JCounter", "Androidapi.JNI.ReferenceSamples"},
                  {"fixtures/unitgen/Base", "JBase", "Androidapi.JNI.ReferenceSamples"},
                  {"fixtures/unitgen/Middle", "JMiddle", "Androidapi.JNI.ReferenceSamples"},
                  {"fixtures/unitgen/Leaf", "JLeaf", "Androidapi.JNI.ReferenceSamples"},
                  {"fixtures/unitgen/Listener", "JListener", "Androidapi.JNI.ReferenceSamples"}}));
}

// Pieces of unit text the folder does not show one by one.
TEST(UnitScanner, ReadsAttributesAndInterfacesAsPascalWritesThem) {
  struct Case {
    const char* why;
    std::string text;
    Rows expected;
  };
  const std::string head = "unit My.Unit;\ninterface\ntype\n";
  const Case cases[] = {
      {"a byte-order mark and CR LF line ends, as this tool writes its units",
       "\xEF\xBB\xBFunit My.Unit;\r\ninterface\r\ntype\r\n  [JavaSignature('a/B')]\r\n  JB = "
       "interface(JObject)\r\n  end;\r\n",
       {{"a/B", "JB", "My.Unit"}}},
      {"no unit heading: nothing another unit could use",
       "interface type [JavaSignature('a/B')] JB = interface(JObject) end;",
       {}},
      {"the long name of the attribute, keywords in any case",
       "UnIt My.Unit; type [JAVASIGNATUREATTRIBUTE('a/B')] JB = InterFace(JObject) end;",
       {{"a/B", "JB", "My.Unit"}}},
      {"a further attribute between the signature and the interface",
       head + "[JavaSignature('a/B')]\n[Weak]\nJB = interface(JObject)\nend;",
       {{"a/B", "JB", "My.Unit"}}},
      {"an interface without a parent list",
       head + "[JavaSignature('a/B')] JB = interface\n['{G}'] end;",
       {{"a/B", "JB", "My.Unit"}}},
      {"a doubled quote inside the signature is one quote",
       head + "[JavaSignature('a/It''s')] JIts = interface(JObject) end;",
       {{"a/It's", "JIts", "My.Unit"}}},
      {"a string left open ends with its line: the next line is read",
       head + "const k = 'open {\ntype [JavaSignature('a/B')] JB = interface(JObject) end;",
       {{"a/B", "JB", "My.Unit"}}},
      {"a comment left open hides the rest",
       head + "{ [JavaSignature('a/B')] JB = interface(JObject) end;",
       {}},
      {"(* does not end at }", head + "(* } [JavaSignature('a/B')] JB = interface(JObject) end; *)", {}},
      {"{ does not end at *)", head + "{ *) [JavaSignature('a/B')] JB = interface(JObject) end; }", {}},
      {"a class interface, a forward declaration and an attribute of something else give nothing",
       head + "JBClass = interface(JObjectClass) end;\n[JavaSignature('a/B')] JB = interface;\n"
              "[JavaSignature('a/C')] TC = class(TObject) end;",
       {}},
      {"the attribute's name must be JavaSignature",
       head + "[JavaName('a/B')] JB = interface(JObject) end;",
       {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    EXPECT_EQ(ScanUnitDeclarations(c.text), c.expected);
  }
}

// A unit cut short anywhere (a comment or a string left open, a declaration half written) gives no
// fault and no declaration from beyond the cut: what it gives, but for its last row (a declaration
// whose ";" was cut off looks whole), is the start of what the whole unit gives.
TEST(UnitScanner, AUnitCutShortAnywhereGivesTheStartOfItsDeclarations) {
  const std::string text = ReadFileBytes(kFixtureFolder + "/Androidapi.JNI.Alpha.pas");
  const Rows whole = ScanUnitDeclarations(text);
  ASSERT_EQ(whole, Rows(kFixtureRows.begin(), kFixtureRows.begin() + 4));
  for (size_t length = 0; length < text.size(); ++length) {
    Rows rows = ScanUnitDeclarations(std::string_view(text).substr(0, length));
    if (!rows.empty()) rows.pop_back();
    ASSERT_LE(rows.size(), whole.size()) << "cut at " << length;
    ASSERT_EQ(rows, Rows(whole.begin(), whole.begin() + rows.size())) << "cut at " << length;
  }
}

TEST(Inventory, ReadsRowsAfterCommentsAndTheHeader) {
  const std::string text =
      "\xEF\xBB\xBF# an inventory written on Windows\r\n"
      "\r\n"
      "java_class\tpascal_name\tunit\r\n"
      "android/os/Bundle\tJBundle\tAndroidapi.JNI.Os\r\n"
      "  # indented comment\r\n"
      "   \r\n"
      "java/lang/Class\tJlang_Class\tAndroidapi.JNI.JavaTypes\r\n"
      "java/lang/Class\tJClass_Again\tAndroidapi.JNI.Other";  // no line end at the end
  EXPECT_EQ(ParseInventory(text, "x.tsv"),
            (Rows{{"android/os/Bundle", "JBundle", "Androidapi.JNI.Os"},
                  {"java/lang/Class", "Jlang_Class", "Androidapi.JNI.JavaTypes"},
                  {"java/lang/Class", "JClass_Again", "Androidapi.JNI.Other"}}));
  // Without a header, the first line is a row.
  EXPECT_EQ(ParseInventory("a/B\tJB\tU\n", "x.tsv"), (Rows{{"a/B", "JB", "U"}}));
}

TEST(Inventory, ALineThatIsNoRowIsAnErrorNamingTheFileAndLine) {
  struct Case {
    const char* why;
    std::string badLine;
    std::string problem;
  };
  const Case cases[] = {
      {"two columns", "a/B\tJB",
       "expected 3 columns separated by tabs (java_class, pascal_name, unit), found 2"},
      {"blanks instead of tabs", "a/B JB U",
       "expected 3 columns separated by tabs (java_class, pascal_name, unit), found 1"},
      {"four columns", "a/B\tJB\tU\textra",
       "expected 3 columns separated by tabs (java_class, pascal_name, unit), found 4"},
      {"an empty column", "a/B\t\tU", "the pascal_name column is empty"},
      {"a blank inside a column", "a/B\tJB\tMy Unit", "the unit column holds a blank"},
      {"a dotted Java name", "android.os.Bundle\tJBundle\tAndroidapi.JNI.Os",
       "java_class must be the class's internal name, with '/' (android/os/Bundle), not 'android.os.Bundle'"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    try {
      ParseInventory("# head\njava_class\tpascal_name\tunit\na/A\tJA\tU\n" + c.badLine + "\n", "/x/my.tsv");
      ADD_FAILURE() << "no error";
    } catch (const KnownSourceError& error) {
      EXPECT_EQ(error.kind(), KnownSourceError::Kind::kUnreadable);
      EXPECT_EQ(std::string(error.what()), "/x/my.tsv line 4: " + c.problem);
    }
  }
}

TEST(KnownSources, EarlierSourcesWinAndEachIsCountedOnItsOwn) {
  TempDir dir("brastok-known");
  const std::string first = dir.WriteFile("first.tsv",
                                          "com/example/Beta\tJMyBeta\tMy.Units\n"
                                          "com/example/Mine\tJMine\tMy.Units\n"
                                          "com/example/Mine\tJMineAgain\tMy.Other\n");
  const std::string rtl = dir.WriteFile("rtl.tsv",
                                        "java_class\tpascal_name\tunit\n"
                                        "com/example/Alpha\tJRtlAlpha\tRtl.A\n"
                                        "java/lang/Object\tJObject\tRtl.JavaTypes\n");
  const KnownReading reading = ReadKnownDeclarations({first, kFixtureFolder}, rtl);

  const Rows expected = {
      {"com/example/Beta", "JMyBeta", "My.Units"},
      {"com/example/Mine", "JMine", "My.Units"},
      kFixtureRows[0],
      kFixtureRows[1],
      kFixtureRows[2],
      kFixtureRows[3],
      kFixtureRows[4],
      kFixtureRows[5],
      {"java/lang/Object", "JObject", "Rtl.JavaTypes"},
  };
  EXPECT_EQ(reading.declarations->Classes(), expected);
  // Mine twice in the first source, Shared twice in the folder, Beta in the first source and the
  // folder, Alpha in the folder and the RTL.
  EXPECT_EQ(reading.repeatedClasses, 4u);

  EXPECT_EQ(KnownSourceLines(reading, Language::kEnglish),
            (std::vector<std::string>{
                "RTL: read from " + rtl + ", 2 classes in 2 units",
                "Known units: " + first + ", 2 classes in 1 unit",
                "Known units: " + kFixtureFolder + ", 7 classes in 3 units",
                "Known declarations: 4 classes declared twice, taken from the first unit only"}));
  EXPECT_EQ(KnownSourceLines(reading, Language::kChinese),
            (std::vector<std::string>{"RTL：读自 " + rtl + "，2 个类，2 个单元",
                                      "已知单元：" + first + "，2 个类，1 个单元",
                                      "已知单元：" + kFixtureFolder + "，7 个类，3 个单元",
                                      "已知声明：4 个类重复声明，只取第一个单元中的声明"}));
}

// Delphi 11's RTL declares 2,321 interfaces of 2,311 classes: ten of Embarcadero's own classes are
// declared by two units each (Androidapi.JNI.Embarcadero, and Androidapi.JNI.Bluetooth or
// Androidapi.JNI.Telephony), and the inventory's first row, that of the unit first by name, holds.
TEST(KnownSources, TheShippedInventoryIsDelphi11sWholeRtl) {
  const KnownReading reading = ReadKnownDeclarations({}, "");
  EXPECT_EQ(reading.declarations->Size(), 2311u);
  EXPECT_EQ(reading.declarations->UnitCount(), 37u);
  EXPECT_EQ(reading.repeatedClasses, 10u);
  const KnownClass* type = reading.declarations->Find("java/lang/Class");
  ASSERT_NE(type, nullptr);
  EXPECT_EQ(*type, (KnownClass{"java/lang/Class", "Jlang_Class", "Androidapi.JNI.JavaTypes"}));
  const KnownClass* twice =
      reading.declarations->Find("com/embarcadero/rtl/bluetooth/RTLBluetoothGattCallback");
  ASSERT_NE(twice, nullptr);
  EXPECT_EQ(twice->unit, "Androidapi.JNI.Bluetooth");
  EXPECT_EQ(KnownSourceLines(reading, Language::kEnglish),
            (std::vector<std::string>{
                "RTL: Delphi 11 Alexandria (shipped), 2,311 classes in 37 units",
                "Known declarations: 10 classes declared twice, taken from the first unit only"}));
  EXPECT_EQ(KnownSourceLines(reading, Language::kChinese),
            (std::vector<std::string>{"RTL：Delphi 11 Alexandria（随附），2,311 个类，37 个单元",
                                      "已知声明：10 个类重复声明，只取第一个单元中的声明"}));
}

TEST(KnownSources, TheShippedInventoryIsFoundBesideTheProgramThenInTheSharedDataFolder) {
  TempDir dir("brastok-known");
  const std::string program = dir.Path() + "/bin/";
  std::filesystem::create_directories(PathFromUtf8(program));
  EXPECT_EQ(ShippedRtlInventoryPathFrom(program), program + kShippedRtlFileName) << "none: the place beside";
  const std::string installed =
      dir.WriteFile(std::string("share/brastokpas/") + kShippedRtlFileName, "a/B\tJB\tU\n");
  EXPECT_EQ(ShippedRtlInventoryPathFrom(program), program + "../share/brastokpas/" + kShippedRtlFileName);
  dir.WriteFile(std::string("bin/") + kShippedRtlFileName, "a/B\tJB\tU\n");
  EXPECT_EQ(ShippedRtlInventoryPathFrom(program), program + kShippedRtlFileName);
  // This test program has it beside it, as the build puts it beside every program that runs.
  EXPECT_EQ(ShippedRtlInventoryPath(), ExecutableDirectory() + kShippedRtlFileName);
}

TEST(KnownSources, ASourceThatGivesNothingIsRefusedNamingIt) {
  TempDir dir("brastok-known");
  const std::string emptyFolder = dir.Path() + "/units";
  dir.WriteFile("units/Androidapi.JNI.Empty.pas",
                ReadFileBytes(kFixtureFolder + "/Androidapi.JNI.Empty.pas"));
  dir.WriteFile("units/sub/Androidapi.JNI.Deep.pas",
                ReadFileBytes(kFixtureFolder + "/sub/Androidapi.JNI.Deep.pas"));
  const std::string headerOnly = dir.WriteFile("header.tsv", "# nothing\njava_class\tpascal_name\tunit\n");
  const std::string text = dir.WriteFile("notes.txt", "a/B\tJB\tU\n");
  const std::string bad = dir.WriteFile("bad.tsv", "a/B\tJB\n");
  const std::string missing = dir.Path() + "/missing";
  struct Case {
    const char* why;
    std::vector<std::string> known;
    std::string rtl;
    KnownSourceError::Kind kind;
    std::string chinese;  // the refusal and its subject
    std::string english;
  };
  const Case cases[] = {
      {"a path that does not exist",
       {missing},
       "",
       KnownSourceError::Kind::kMissing,
       "已知单元的路径不存在！|已知单元：" + missing,
       "The path of known units does not exist!|Known units: " + missing},
      {"a folder whose units declare nothing (its subfolder is not read)",
       {emptyFolder},
       "",
       KnownSourceError::Kind::kNothingDeclared,
       "已知单元的路径中没有任何 Java 类的声明！|已知单元：" + emptyFolder,
       "The path of known units declares no Java class!|Known units: " + emptyFolder},
      {"an inventory of no row",
       {headerOnly},
       "",
       KnownSourceError::Kind::kNothingDeclared,
       "已知单元的路径中没有任何 Java 类的声明！|已知单元：" + headerOnly,
       "The path of known units declares no Java class!|Known units: " + headerOnly},
      {"a file that is no inventory and no unit",
       {text},
       "",
       KnownSourceError::Kind::kNotASource,
       "已知单元须是 .tsv 清单、.pas 单元或单元所在的文件夹！|已知单元：" + text,
       "Known units must be a .tsv inventory, a .pas unit or a folder of units!|Known units: " + text},
      {"a bad line: the subject says where",
       {bad},
       "",
       KnownSourceError::Kind::kUnreadable,
       "已知单元无法读取！|已知单元：" + bad +
           " line 1: expected 3 columns separated by tabs (java_class, pascal_name, unit), found 2",
       "The known units cannot be read!|Known units: " + bad +
           " line 1: expected 3 columns separated by tabs (java_class, pascal_name, unit), found 2"},
      {"an RTL that does not exist, after a good source",
       {kFixtureFolder},
       missing,
       KnownSourceError::Kind::kMissing,
       "已知单元的路径不存在！|RTL：" + missing,
       "The path of known units does not exist!|RTL: " + missing},
      {"a path with blanks around is named trimmed",
       {"  " + missing + " "},
       "",
       KnownSourceError::Kind::kMissing,
       "已知单元的路径不存在！|已知单元：" + missing,
       "The path of known units does not exist!|Known units: " + missing},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    try {
      ReadKnownDeclarations(c.known, c.rtl);
      ADD_FAILURE() << "not refused";
    } catch (const KnownSourceError& error) {
      EXPECT_EQ(error.kind(), c.kind);
      const KnownSourceRefusal chinese = RefusalOf(error, Language::kChinese);
      const KnownSourceRefusal english = RefusalOf(error, Language::kEnglish);
      EXPECT_EQ(chinese.text + "|" + chinese.subject, c.chinese);
      EXPECT_EQ(english.text + "|" + english.subject, c.english);
    }
  }
}

TEST(KnownSources, TheInventoryTextReadsBackAsTheSameDeclarations) {
  const KnownReading reading = ReadKnownDeclarations({kFixtureFolder}, "");
  const std::string text = InventoryText(*reading.declarations);
  EXPECT_EQ(text.substr(0, text.find('\n')), "java_class\tpascal_name\tunit");
  EXPECT_EQ(ParseInventory(text, "listed.tsv"), reading.declarations->Classes());
}

TEST(KnownSourceSettings, RtlAndKnownUnitsComeFromTheSettingsFileInFileOrder) {
  TempDir dir("brastok-known");
  const std::string ini = dir.WriteFile("brastokpas.ini",
                                        "[Common]\n"
                                        "MultiMode=1\n"
                                        "Rtl= /opt/delphi/source/rtl/android \n"
                                        "[KnownUnits]\n"
                                        "zeta=/work/zeta\n"
                                        "alpha=units/mine\n"
                                        "; a comment\n"
                                        "empty=\n"
                                        "zeta=/work/zeta-again\n");
  const KnownSourceSettings settings = LoadKnownSourceSettings(ini);
  EXPECT_EQ(settings.rtl, "/opt/delphi/source/rtl/android");
  // A relative path is the settings file's folder's: the window's folder, wherever it was started.
  EXPECT_EQ(settings.knownUnits,
            (std::vector<std::string>{"/work/zeta", dir.Path() + "/units/mine", "/work/zeta-again"}));

  const KnownSourceSettings none =
      LoadKnownSourceSettings(dir.WriteFile("other.ini", "[Common]\nMultiMode=1\n"));
  EXPECT_EQ(none.rtl, "");
  EXPECT_EQ(none.knownUnits, std::vector<std::string>{});
  EXPECT_EQ(LoadKnownSourceSettings(dir.Path() + "/missing.ini").knownUnits, std::vector<std::string>{});
}

TEST(KnownSourceSettings, SavingTheCommonSectionKeepsTheRtlKeyAndTheKnownUnits) {
  TempDir dir("brastok-known");
  const std::string ini =
      dir.WriteFile("brastokpas.ini", "[Common]\nRtl=/opt/rtl\nMultiMode=0\n[KnownUnits]\nmine=/work/mine\n");
  SaveCommonSettings(ini, CommonSettings{});
  const KnownSourceSettings settings = LoadKnownSourceSettings(ini);
  EXPECT_EQ(settings.rtl, "/opt/rtl");
  EXPECT_EQ(settings.knownUnits, std::vector<std::string>{"/work/mine"});
  EXPECT_EQ(LoadCommonSettings(ini, CommonSettings{}).Options.MultiMode, true)
      << "the save did write [Common]";
}

}  // namespace
}  // namespace brastok
