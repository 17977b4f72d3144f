// The writer's list and jar-name handling: empty and null entries, merged versus single, the unit
// name made from an archive name, the path handed back through AJarName, and entries that hold no
// parsed class.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "support/UnitgenText.h"
#include "translate/UnitNaming.h"

namespace brastok {

using testing::MergedUnitOfArchive;
using testing::TestClass;
using testing::TestClassList;
namespace {

using testing::TestClasses;
using testing::HandMadeClass;
using testing::MaskedLines;

// The class name in the slashed form of class files. The tests below expect the unit
// Androidapi.JNI.org.sample.Counter and the interface JCounter from it.
constexpr char kCounter[] = "org/sample/Counter";

// Adds each comparison as 0 or 1. A line shorter than the prefix compares unequal instead of
// throwing, because compare cuts its range at the end of the line. An empty prefix would match
// every line.
size_t CountLinesStartingWith(const std::vector<std::string>& lines, const std::string& prefix) {
  size_t n = 0;
  for (const std::string& line : lines) n += line.compare(0, prefix.size(), prefix) == 0;
  return n;
}

// A list of nothing but null entries has to behave like an empty one: no text at all, and no path
// written back into the jar name.
TEST(UnitList, NoNonNullEntryGivesEmptyTextAndKeepsTheJarName) {
  struct Case {
    const char* name;
    size_t nulls;
  };
  const Case cases[] = {{"empty list", 0}, {"one null entry", 1}, {"three null entries", 3}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Makes c.nulls null pointers, so the count 0 is the empty list.
    const TestClassList list(c.nulls, nullptr);
    // The leading blank would reveal a name that was trimmed or rebuilt on the way, even if the
    // rest stayed the same.
    std::string jarName = " /libs/sample.jar";
    EXPECT_EQ(MergedUnitOfArchive(list, jarName), "");
    EXPECT_EQ(jarName, " /libs/sample.jar");
  }
}

// The jar name is both input and output: the call replaces it with the path of the .pas file,
// built from the directory part as given and the unit name made from the archive name. For
// example, libs/v2/sample.jar comes back as libs/v2/Androidapi.JNI.sample.pas.
TEST(UnitList, JarNameComesBackAsThePathOfTheMergedUnit) {
  struct Case {
    const char* name;
    std::string given;
    std::string returned;
  };
  // A name without a slash comes back with one in front, so the directory part is then just "/".
  // An empty or blank name falls back to Noname.
  const Case cases[] = {
      {"empty name", "", "/Androidapi.JNI.Noname.pas"},
      {"blanks only", "   ", "/Androidapi.JNI.Noname.pas"},
      {"bare name", "sample.jar", "/Androidapi.JNI.sample.pas"},
      {"absolute path", "/libs/sample.jar", "/libs/Androidapi.JNI.sample.pas"},
      {"relative path", "libs/v2/sample.jar", "libs/v2/Androidapi.JNI.sample.pas"},
      {"blanks around: the directory part keeps its leading blank", " /x/lib.core.jar ",
       " /x/Androidapi.JNI.lib.core.pas"},
      {"archive name made valid", "/libs/commons-lang3-3.12.0.jar",
       "/libs/Androidapi.JNI.commons_lang3_3_12_0.pas"},
      {"dots in the directory are left alone", "/opt/my.libs-1.0/lib.jar",
       "/opt/my.libs-1.0/Androidapi.JNI.lib.pas"},
      {"a reserved word as archive name", "/libs/begin.jar", "/libs/Androidapi.JNI.begin_.pas"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The returned path is the same in both rounds. Only the unit line inside the text tells a
    // merged unit from a single one.
    for (bool merged : {false, true}) {
      SCOPED_TRACE(merged ? "merged" : "single");
      TestClasses list;
      list.AddCompiled(kCounter);
      // A null entry is enough to make the list merged, and it adds no class that could change the
      // rest of the text.
      if (merged) list.AddNull();
      // A fresh copy for each round, because the call overwrites it.
      std::string jarName = c.given;
      const std::string text = MergedUnitOfArchive(list.List(), jarName);
      EXPECT_EQ(jarName, c.returned);
      // Takes the expected unit name out of the expected path: the part after the last slash, less
      // the four characters of ".pas". So /libs/Androidapi.JNI.sample.pas gives
      // Androidapi.JNI.sample.
      const std::string fileName = c.returned.substr(c.returned.rfind('/') + 1);
      const std::string mergedUnit = fileName.substr(0, fileName.size() - 4);
      const std::vector<std::string> lines = MaskedLines(text);
      // Stops here when the text is too short, since reading lines[11] would then run past the
      // end.
      ASSERT_GT(lines.size(), 11u);
      // The unit clause is the twelfth line, after the banner. A single class's unit is named
      // after the class, although the path handed back still carries the archive's name.
      EXPECT_EQ(lines[11],
                "unit " + (merged ? mergedUnit : std::string("Androidapi.JNI.org.sample.Counter")) + ";");
    }
  }
}

// Works on the last path component without its last extension. For lib-1.2.jar that is lib-1.2:
// the hyphen becomes "_", and so does the dot, because a digit follows it, which gives lib_1_2. In
// lib.core.jar the dot stands between words and stays.
TEST(MergedUnitName, IsAValidUnitNameMadeFromTheArchiveName) {
  struct Case {
    const char* archive;
    const char* unit;
  };
  // The reserved word rule looks at each part between the remaining dots and ignores case, so
  // lib.End gets lib.End_. It sees the name after the other replacements: type-1.2 has become the
  // one part type_1_2, which is no reserved word.
  const Case cases[] = {
      {"commons-lang3-3.12.0.jar", "Androidapi.JNI.commons_lang3_3_12_0"},
      {"guava-31.1-jre.jar", "Androidapi.JNI.guava_31_1_jre"},
      {"lib.core.jar", "Androidapi.JNI.lib.core"},  // dots between words stay
      {"lib-1.2.jar", "Androidapi.JNI.lib_1_2"},    // a dot before a digit goes
      {"x.1y.jar", "Androidapi.JNI.x_1y"},
      {"3rdparty.jar", "Androidapi.JNI._3rdparty"},  // a leading digit gets "_" in front
      {"1.jar", "Androidapi.JNI._1"},
      {".hidden.jar", "Androidapi.JNI._hidden"},  // a dot at the start
      {"lib..jar", "Androidapi.JNI.lib_"},        // a dot at the end
      {"a..b.jar", "Androidapi.JNI.a__b"},        // doubled dots
      {"a...b.jar", "Androidapi.JNI.a___b"},
      {"my lib+x.jar", "Androidapi.JNI.my_lib_x"},  // any other ASCII character
      {"-lib.jar", "Androidapi.JNI._lib"},
      {"Lib_2.apk", "Androidapi.JNI.Lib_2"},
      {"名字-1.jar", "Androidapi.JNI.名字_1"},  // characters outside ASCII stay
      {"noext", "Androidapi.JNI.noext"},
      {"", "Androidapi.JNI.Noname"},
      {"/some/dir/archive.tar.gz", "Androidapi.JNI.archive.tar"},  // only the last extension goes
      {"begin.jar", "Androidapi.JNI.begin_"},                      // a reserved word gets "_"
      {"lib.End.jar", "Androidapi.JNI.lib.End_"},
      {"type-1.2.jar", "Androidapi.JNI.type_1_2"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.archive);
    EXPECT_EQ(MergedUnitName(c.archive), c.unit);
  }
}

// Each case holds exactly one real class, so a unit named after the archive can only come from the
// null entries being counted.
TEST(UnitList, NullEntriesAreSkippedButMakeTheListMerged) {
  struct Case {
    const char* name;
    std::vector<bool> isNull;
  };
  const Case cases[] = {
      {"null after", {false, true}},
      {"null before: the holder is the first non-null entry", {true, false}},
      {"nulls around", {true, false, true, true}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TestClasses list;
    // Marks whether the first non-null entry, the holder, has been added. Only that entry gets the
    // option switched on.
    bool holderSet = false;
    for (bool isNull : c.isNull) {
      if (isNull) {
        list.AddNull();
      } else {
        // The option belongs to the entry just added, so in the case "null before" it sits at
        // index 1. Options read from index 0 would miss it.
        list.AddCompiled(kCounter).options.IsAutoAddDefineANDROID = !holderSet;
        holderSet = true;
      }
    }
    const std::vector<std::string> lines = MaskedLines(list.Write("/libs/sample.jar"));
    ASSERT_GT(lines.size(), 11u);
    EXPECT_EQ(lines[11], "unit Androidapi.JNI.sample;");
    // One declaration, one signature and one registration: the null entries neither add a block
    // nor repeat the class's own.
    EXPECT_EQ(CountLinesStartingWith(lines, "  JCounter = interface;"), 1u);
    EXPECT_EQ(CountLinesStartingWith(lines, "  [JavaSignature("), 1u);
    EXPECT_EQ(CountLinesStartingWith(lines, "  TRegTypes.RegisterType('Androidapi.JNI.sample.JCounter', "),
              1u);
    EXPECT_EQ(CountLinesStartingWith(lines, "{$IFDEF ANDROID}"), 2u) << "the holder's options are used";
  }
}

TEST(UnitList, EntriesWithoutAParsedOrAcceptedClassAreWrittenLikeAnyOther) {
  const std::string base = "/data/in";
  TestClasses list;
  list.AddCompiled(kCounter);
  // No class file at all: named after its path below the base directory, no super class.
  list.AddBytes("this is no class file", base + "/com/example/Thing.class", base);
  // A class that the class filter refused (package access with that filter off).
  TestClass refused;
  refused.options.IsGetNoAccessForClass = false;
  EXPECT_EQ(
      refused.ConvertData(HandMadeClass("com/example/Quiet", "java/lang/Object", 0x0000), "Quiet.class", ""),
      "");
  TestClassList entries = list.List();
  entries.push_back(&refused);

  std::string jarName = "/libs/things.jar";
  const std::vector<std::string> lines = MaskedLines(MergedUnitOfArchive(entries, jarName));

  EXPECT_TRUE(list[1].IsLastNotAClass());
  const std::vector<std::string> thing = {
      "  JThingClass = interface(JObjectClass)",
      "  ['{GUID}']",
      "    { static Property Methods }",
      "",
      "    { static Methods }",
      "",
      "    { static Property }",
      "  end;",
      "",
      "  [JavaSignature('com/example/Thing')]",
      "  JThing = interface(JObject)",
      "  ['{GUID}']",
      "    { Property Methods }",
      "",
      "    { methods }",
      "",
      "    { Property }",
      "  end;",
      "",
      "  TJThing = class(TJavaGenericImport<JThingClass, JThing>) end;",
      "",
  };
  const auto at = std::search(lines.begin(), lines.end(), thing.begin(), thing.end());
  EXPECT_NE(at, lines.end()) << "the block of the entry without a class file";
  EXPECT_EQ(CountLinesStartingWith(lines, "  JThing = interface; //com.example.Thing"), 1u);
  EXPECT_EQ(CountLinesStartingWith(lines, "  TRegTypes.RegisterType('Androidapi.JNI.things.JThing', "), 1u);

  EXPECT_EQ(CountLinesStartingWith(lines, "  JQuiet = interface; //com.example.Quiet"), 1u);
  EXPECT_EQ(CountLinesStartingWith(lines, "  [JavaSignature('com/example/Quiet')]"), 1u);
  EXPECT_EQ(CountLinesStartingWith(lines, "  TRegTypes.RegisterType('Androidapi.JNI.things.JQuiet', "), 1u);
}

// A <clinit> with the static flag is left out even with package access let through. Only one with
// no flags at all is written, and then only if the package access filter accepts it.
TEST(UnitList, StaticInitialiserIsWrittenAsInitOnlyWhenItsFlagsPassTheFilter) {
  struct Case {
    const char* name;
    uint16_t flags;
    bool packageAccess;  // IsGetNoAccessForItem
    bool written;
  };
  const Case cases[] = {
      {"usual flags (static)", 0x0008, true, false},
      {"no flags, package access filtered out", 0x0000, false, false},
      {"no flags, package access let through", 0x0000, true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    testing::ClassFileBuilder b;
    // 0x0021 makes the class itself public, so that only the method's flags decide the outcome.
    b.SetClass("p/Init", "java/lang/Object", 0x0021);
    b.AddMethod(c.flags, "<clinit>", "()V");
    TestClasses list;
    list.AddBytes(b.Build());
    list[0].options.IsGetNoAccessForItem = c.packageAccess;
    const std::vector<std::string> lines = MaskedLines(list.Write());
    EXPECT_EQ(CountLinesStartingWith(lines, "    {class} function init: JInit; cdecl;"), c.written ? 1u : 0u);
    // The exact line above could be missing merely because its wording changed. This count shows
    // that no other class member was written in its place.
    EXPECT_EQ(CountLinesStartingWith(lines, "    {class}"), c.written ? 1u : 0u);
    // The descriptor ()V alone would make it a procedure; the initialiser must not turn up in that
    // form either.
    EXPECT_EQ(CountLinesStartingWith(lines, "    procedure "), 0u);
  }
}

}  // namespace
}  // namespace brastok
