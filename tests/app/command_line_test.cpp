// End-to-end tests of brastokpas-cli: the executable is started on real files and archives, and its
// standard output (the log), standard error, exit status and written units are checked.
#include <gtest/gtest.h>
#ifndef _WIN32
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#endif

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "app/AppTestSupport.h"
#include "app/CliRunner.h"
#include "support/ClassSpecs.h"
#include "support/UnitgenText.h"

namespace brastok::testing {
namespace {

using namespace logtext;

// Fixture for all tests here: a test writes its input with Input or Jar, starts the program
// through Convert, ConvertAll or Cli, and then compares the exit status, the two output streams
// and the content of out_. The paths come from CliTestFolders. settings_ is passed to the program
// by name, so a test changes the settings by writing that file before the run.
class CommandLineTest : public ::testing::Test, protected CliTestFolders {
 protected:
  // The output folder has to exist before a run, because the program refuses a missing one with
  // status 2 and does not create it. The folder for temporary files must exist as well, since
  // TearDown lists it.
  void SetUp() override {
    fs::create_directories(out_);
    fs::create_directories(tmp_);
    fs::create_directories(capture_);
  }
  // GoogleTest calls this after the test body even when an ASSERT ended the body early, so the
  // check on temporary files covers failed tests too. A test must therefore put none of its own
  // files into tmp_.
  void TearDown() override {
    // The command line writes nothing into the system's temporary folder, also after an error.
    EXPECT_EQ(FolderEntries(tmp_), std::vector<std::string>{}) << "temporary files left behind";
  }

  // Passes the arguments on exactly as given, with no settings file and no output folder added.
  // Tests of usage errors, of --help and of the default settings file call it directly, because
  // Convert would change the very command line they examine.
  CliResult Cli(const std::vector<std::string>& args) { return RunCli(args, tmp_, capture_); }

  // A run with this test's settings file (empty unless the test writes it); `options` go before
  // the input and the output folder.
  CliResult Convert(const std::string& input, const std::vector<std::string>& options = {}) {
    return ConvertAll({input}, options);
  }
  // The same with several inputs.
  CliResult ConvertAll(const std::vector<std::string>& inputs, const std::vector<std::string>& options = {}) {
    // Naming the settings file keeps the one beside the executable out of the run, so the expected
    // values rest on the program's own defaults plus what the test writes or sets.
    std::vector<std::string> args{"--settings", settings_};
    args.insert(args.end(), options.begin(), options.end());
    args.insert(args.end(), inputs.begin(), inputs.end());
    // The output folder has to be the last positional argument: whatever positional arguments come
    // before it are taken as inputs.
    args.push_back(out_);
    return Cli(args);
  }

  // Returns the full path for use on the command line. Refusals quote this path as it was given,
  // while the log of a conversion names a loose class file by its file name alone.
  std::string Input(const std::string& name, const std::string& bytes) {
    const std::string path = (fs::path(inputs_) / name).string();
    WriteFileBytes(path, bytes);
    return path;
  }
  // The name matters beyond the file itself: without its extension it becomes the last part of the
  // merged unit's name, so "lib.jar" leads to Androidapi.JNI.lib.pas. The extension need not be
  // .jar, as archives are recognised by content.
  std::string Jar(const std::string& name, const std::vector<ZipEntry>& entries) {
    return Input(name, BuildZip(entries));
  }

  std::string Unit(const std::string& fileName) { return ReadFileBytes(out_ + "/" + fileName); }

  // The output folder holds exactly these files, each saved as a unit must be.
  void ExpectUnitFiles(std::vector<std::string> names) {
    // The parameter is taken by value so that it can be sorted here; callers may list the files in
    // whatever order reads best, and the comparison with the folder listing still holds.
    std::sort(names.begin(), names.end());
    // An ASSERT leaves only this helper, not the test that called it. It keeps the loop below from
    // opening units that are not there when the set of files is already wrong.
    ASSERT_EQ(FolderEntries(out_), names);
    for (const std::string& name : names) EXPECT_EQ(UnitFileProblem(Unit(name)), "") << name;
  }
};

// Two public classes and a resource, the way a small library jar looks.
std::vector<ZipEntry> LibraryEntries() {
  // Each class carries a method name of its own as a marker, so a test can tell from a unit's text
  // whose content reached it. Beta is deflated and Alpha names no method, which sends two kinds of
  // entry through the reader in one archive.
  return {
      {"META-INF/MANIFEST.MF", "Manifest-Version: 1.0\r\n\r\n", kDeflated},
      {"com/example/Alpha.class", ClassBytes("com/example/Alpha", "alphaMarker")},
      {"com/example/Beta.class", ClassBytes("com/example/Beta", "betaMarker"), kDeflated},
  };
}

// The unit is named after the class inside the file, not after the file: Counter.class holds
// org/sample/Counter and gives Androidapi.JNI.org.sample.Counter. The six lines are an empty one,
// the loading line, the converting line, two lines for the file and the closing line.
TEST_F(CommandLineTest, LooseClassFileGivesItsOwnUnitAndSixLogLines) {
  const std::string input =
      Input("Counter.class", ReadFileBytes(CompiledClass("classes-17", "org/sample/Counter")));
  const CliResult r = Convert(input);
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(r.lines(), RunLog({Saved("Counter.class", "Androidapi.JNI.org.sample.Counter")}));
  ExpectUnitFiles({"Androidapi.JNI.org.sample.Counter.pas"});
  EXPECT_TRUE(
      UnitHasLine(Unit("Androidapi.JNI.org.sample.Counter.pas"), "unit Androidapi.JNI.org.sample.Counter;"));
}

// A name ending in .class, in either case, settles how an input is treated before its content is
// looked at. Content that is no class is then an outcome in the log with status 0, whereas the
// same text under a .jar name is refused with status 2.
TEST_F(CommandLineTest, LooseInputNamedClassIsNotInspectedForItsFormat) {
  struct Case {
    const char* name;
    std::string bytes;
    const char* why;
  };
  const Case cases[] = {
      {"Foo.CLASS", "This is a text file, not a compiled class at all.",
       "extension in capitals, text content"},
      {"Tiny.class", "\xCA\xFE", "shorter than 16 bytes: no format check for a .class name"},
      {"Empty.class", "", "empty file"},
      {"Zip.class", BuildZip(LibraryEntries()), "a zip archive named .class is still a loose class file"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    // The folder is emptied between cases so that a unit left by one case cannot hide or cause a
    // failure in the next. It is created again at once, because a missing output folder would turn
    // the run into a refusal.
    fs::remove_all(out_);
    fs::create_directories(out_);
    const CliResult r = Convert(Input(c.name, c.bytes));
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.lines(), RunLogWithoutUnit({SingleOutcome(c.name, kNotAClass)}));
    EXPECT_EQ(FolderEntries(out_), std::vector<std::string>{});
  }
}

TEST_F(CommandLineTest, JarInSingleModeWritesOneUnitPerClass) {
  const std::string input = Jar("lib.jar", LibraryEntries());
  // Merged mode is the default, so a unit per class has to be asked for.
  const CliResult r = Convert(input, {"--set", "MultiMode=0"});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(r.lines(), RunLog({Saved("com/example/Alpha.class", "Androidapi.JNI.com.example.Alpha"),
                               Saved("com/example/Beta.class", "Androidapi.JNI.com.example.Beta")}));
  ExpectUnitFiles({"Androidapi.JNI.com.example.Alpha.pas", "Androidapi.JNI.com.example.Beta.pas"});
  const std::string beta = Unit("Androidapi.JNI.com.example.Beta.pas");
  EXPECT_TRUE(UnitHasLine(beta, "unit Androidapi.JNI.com.example.Beta;"));
  EXPECT_NE(beta.find("betaMarker"), std::string::npos) << "the deflated entry was not read in full";
  // The absence of the other class's marker shows that nothing carries over from one unit to the
  // next when several are written in one run.
  EXPECT_EQ(beta.find("alphaMarker"), std::string::npos);
}

// With external types declared, a unit per class still leaves the classes that get units of their
// own to those units; a class file that yields no unit is declared where it is referred to.
TEST_F(CommandLineTest, SingleModeDeclaresOnlyWhatNoUnitOfTheRunDeclares) {
  // Half of a class file cannot be converted, so p/Broken gets no unit in this run. That makes it
  // the middle case between p/B, which has a unit of its own, and q/C, which is not in the archive
  // at all.
  const std::string broken = ClassBytes("p/Broken");
  const std::string input = Jar("lib.jar", {{"p/A.class", Build({"p/A", {Method("(Lp/B;Lp/Broken;)Lq/C;")}})},
                                            {"p/B.class", ClassBytes("p/B")},
                                            {"p/Broken.class", broken.substr(0, broken.size() / 2)}});
  const CliResult r = Convert(input, {"--set", "MultiMode=0", "--set", "IsDeclareExternalTypes=1"});
  // The damaged class does not change the exit status, because --strict is not given.
  EXPECT_EQ(r.status, 0);
  ExpectUnitFiles({"Androidapi.JNI.p.A.pas", "Androidapi.JNI.p.B.pas"});
  const std::string a = Unit("Androidapi.JNI.p.A.pas");
  // A's method refers to p.B, p.Broken and q.C, but only the last two are declared here. JB is
  // missing from the list on purpose: a second declaration would clash in meaning with the one in
  // B's own unit, which the uses clause brings in.
  EXPECT_EQ(UnitLinesContaining(a, " = interface;"),
            (std::vector<std::string>{"  JC = interface; //q.C", "  JBroken = interface; //p.Broken",
                                      "  JA = interface; //p.A"}));
  EXPECT_TRUE(UnitHasLine(a, "  Androidapi.JNI.p.B;")) << "the uses clause names B's unit";
  EXPECT_EQ(UnitLinesContaining(Unit("Androidapi.JNI.p.B.pas"), " = interface;"),
            std::vector<std::string>{"  JB = interface; //p.B"});
}

// In merged mode a class file logs that it was analysed and not that a unit was saved; the one
// saving step comes after the last class. Both markers must be in the single unit, which shows
// that neither class replaced the other.
TEST_F(CommandLineTest, JarInMergedModeWritesOneUnitNamedAfterTheArchive) {
  const std::string input = Jar("lib.jar", LibraryEntries());
  const CliResult r = Convert(input);  // no settings file: merged mode is the default
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(r.lines(), RunLog({Analysed("com/example/Alpha.class"), Analysed("com/example/Beta.class"),
                               MergedSaved("Androidapi.JNI.lib.pas")}));
  ExpectUnitFiles({"Androidapi.JNI.lib.pas"});
  const std::string unit = Unit("Androidapi.JNI.lib.pas");
  EXPECT_TRUE(UnitHasLine(unit, "unit Androidapi.JNI.lib;"));
  EXPECT_NE(unit.find("alphaMarker"), std::string::npos);
  EXPECT_NE(unit.find("betaMarker"), std::string::npos);
}

// The number of class files decides, not the number of entries: the manifest does not count, so
// one class remains and gets a unit named after itself even with MultiMode=1. Tests that expect a
// merged unit therefore need at least two class files.
TEST_F(CommandLineTest, ArchiveWithOneClassRunsInSingleModeWhateverMultiModeSays) {
  const std::string input = Jar("one.jar", {{"META-INF/MANIFEST.MF", "Manifest-Version: 1.0\r\n"},
                                            {"org/one/Only.class", ClassBytes("org/one/Only")}});
  const CliResult r = Convert(input, {"--set", "MultiMode=1"});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.lines(), RunLog({Saved("org/one/Only.class", "Androidapi.JNI.org.one.Only")}));
  ExpectUnitFiles({"Androidapi.JNI.org.one.Only.pas"});
}

TEST_F(CommandLineTest, ZipArchiveIsRecognisedByContentWhateverItsName) {
  // An apk is a zip; the merged unit's name is made a valid unit name ("-" is not allowed in one).
  const std::string input = Jar("app-release.apk", LibraryEntries());
  const CliResult r = Convert(input);
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.lines(), RunLog({Analysed("com/example/Alpha.class"), Analysed("com/example/Beta.class"),
                               MergedSaved("Androidapi.JNI.app_release.pas")}));
  ExpectUnitFiles({"Androidapi.JNI.app_release.pas"});
  EXPECT_TRUE(UnitHasLine(Unit("Androidapi.JNI.app_release.pas"), "unit Androidapi.JNI.app_release;"));
}

// A refusal happens before the first log line, so standard output stays empty and the status is 2.
// Status 1 is kept for runs that started and then failed or found nothing to convert.
TEST_F(CommandLineTest, BadInputIsRefusedBeforeAnythingIsLogged) {
  const std::string zip = Jar("good.jar", LibraryEntries());
  const std::string existingFile = Input("plain.txt", "not a folder, but a file");
  struct Case {
    const char* why;
    // Holds one path, or several separated by line breaks; the loop below turns each line into an
    // argument of its own. That lets the case with several inputs share the table with the others.
    std::string input;
    std::string output;
    std::string message;  // the refusal's two lines: the text, and what it names
  };
  // This path is never created, by the test or by the program. The loop checks after every case
  // that it still does not exist, which covers the case where it is given as the output folder.
  const std::string missing = root_ / "missing";
  const auto format = [](const std::string& input) { return kRefuseFormat + "\n输入：" + input; };
  const std::string text = Input("text.jar", "Just some text that is longer than sixteen bytes.");
  // The length is passed explicitly because the signature ends in a zero byte, at which a plain C
  // string would stop. With 7 bytes of signature and 40 of filling the file has 47 bytes, so it is
  // refused for its format and not for being shorter than sixteen bytes.
  const std::string rar = Input("rar.jar", std::string("Rar!\x1A\x07\x00", 7) + std::string(40, 'x'));
  const std::string seven = Input("seven.jar", std::string("7z\xBC\xAF\x27\x1C", 6) + std::string(40, '\0'));
  const std::string gzip = Input("lib.gz", std::string("\x1F\x8B\x08\x00", 4) + std::string(40, '\x01'));
  const Case cases[] = {
      {"jar name, text content", text, out_, format(text)},
      {"jar name, RAR content", rar, out_, format(rar)},
      {"7z content", seven, out_, format(seven)},
      {"gzip named .gz", gzip, out_, format(gzip)},
      {"missing input", missing + ".jar", out_, kRefuseFileName + "\n输入：" + missing + ".jar"},
      {"a folder that does not exist as input", missing + "/", out_, kRefuseFileName + "\n输入：" + missing + "/"},
      {"missing output folder", zip, missing, kRefuseOutputDir + "\n输出路径：" + missing},
      {"file as output folder", zip, existingFile, kRefuseOutputDir + "\n输出路径：" + existingFile},
      {"both missing: the input is checked first", missing + ".jar", missing,
       kRefuseFileName + "\n输入：" + missing + ".jar"},
      {"the second of three inputs is no archive: the line names it", zip + "\n" + text, out_, format(text)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    std::vector<std::string> args{"--settings", settings_};
    // The added line break ends the last path, so a case with one path gives one argument and zip
    // + "\n" + text gives two.
    for (const std::string& input : SplitLines(c.input + "\n")) args.push_back(input);
    args.push_back(c.output);
    const CliResult r = Cli(args);
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, c.message + "\n");
    EXPECT_EQ(FolderEntries(out_), std::vector<std::string>{});
    EXPECT_FALSE(fs::exists(missing));
  }
  EXPECT_EQ(ReadFileBytes(settings_), "") << "the command line must never write the settings file";
}

// Sixteen bytes are needed to tell the format of an input that is not named .class. Such a short
// file is no refusal but an error of the run: status 1 and not 2, with a message whose wording is
// left open here.
TEST_F(CommandLineTest, InputShorterThanSixteenBytesEndsTheRunWithAnError) {
  for (const char* name : {"short.jar", "short.bin"}) {
    SCOPED_TRACE(name);
    // Six bytes that start like a zip archive. The explicit length keeps the zero byte at the end,
    // which a conversion from a plain C string would drop.
    const CliResult r = Convert(Input(name, std::string("PK\x03\x04\x14\x00", 6)));
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "");
    EXPECT_NE(r.err, "");
    EXPECT_EQ(FolderEntries(out_), std::vector<std::string>{});
  }
}

// A stored jar of the given entries, to be put inside another archive.
std::string JarBytes(const std::vector<ZipEntry>& entries) { return BuildZip(entries); }

TEST_F(CommandLineTest, ArchiveWithoutClassFilesSaysSoAndExitsWithOne) {
  struct Case {
    const char* why;
    std::vector<ZipEntry> entries;
    LogLines dexErrors;  // of DEX files that could not be read
  };
  // The names in the first case come close to a class file without being one: a folder called
  // classes/, a resource whose content is "class", and a name that has .class in the middle. The
  // DEX case passes its length, 8, explicitly so that the final zero byte counts; the expected
  // message quotes that size against the 112 bytes of a DEX header.
  const Case cases[] = {
      {"resources only",
       {{"META-INF/MANIFEST.MF", "Manifest-Version: 1.0\r\n"},
        {"res/a.txt", "class", kDeflated},
        {"classes/", ""},
        {"Foo.class.txt", "x"}},
       {}},
      {"no entries at all", {}, {}},
      {"an app whose classes.dex is cut short",
       {{"AndroidManifest.xml", "<manifest/>"},
        {"classes.dex", std::string("dex\n035\0", 8), kDeflated},
        {"res/", ""}},
       {"empty.apk!classes.dex" + logtext::kFileError +
        "damaged dex file: the header needs 112 bytes, the file has 8"}},
      {"classes.dex elsewhere is no app's code", {{"assets/classes.dex", "dex\n035\0"}}, {}},
      {"an Android library whose classes.jar holds no class",
       {{"classes.jar", JarBytes({{"META-INF/MANIFEST.MF", "Manifest-Version: 1.0\r\n"}})}, {"res/", ""}},
       {}},
      {"jars in libs/ without a classes.jar are not looked into",
       {{"libs/extra.jar", JarBytes({{"x/Extra.class", ClassBytes("x/Extra")}})}},
       {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    // With no class file there is nothing to merge or to split, so log, status and empty folder
    // must be the same in both modes.
    for (const char* mode : {"MultiMode=0", "MultiMode=1"}) {
      SCOPED_TRACE(mode);
      const CliResult r = Convert(Jar("empty.apk", c.entries), {"--set", mode});
      EXPECT_EQ(r.status, 1);
      EXPECT_EQ(r.err, "");
      EXPECT_EQ(r.lines(), NothingToConvertLog(c.dexErrors));
      EXPECT_EQ(FolderEntries(out_), std::vector<std::string>{});
    }
  }
}

// An Android library as it comes: its own classes in classes.jar, the jars it bundles in libs/, one
// of which repeats an entry name of classes.jar. Listed out of order: libs/ is taken by name.
std::vector<ZipEntry> AndroidLibraryEntries(bool withLibs) {
  // The markers fromClassesJar and fromAlpha tell the two copies of Dup apart. classes.jar is read
  // before the jars in libs/, so its copy keeps the name Dup.class and the one from alpha.jar
  // becomes Dup_2.class, although zeta.jar stands first in the archive.
  std::vector<ZipEntry> entries{{"AndroidManifest.xml", "<manifest package=\"com.example.lib\"/>"}};
  if (withLibs) {
    entries.push_back({"libs/zeta.jar", JarBytes({{"org/zeta/Zeta.class", ClassBytes("org/zeta/Zeta")}})});
  }
  entries.push_back(
      {"classes.jar",
       JarBytes(
           {{"META-INF/MANIFEST.MF", "Manifest-Version: 1.0\r\n"},
            {"com/example/lib/Main.class", ClassBytes("com/example/lib/Main", "mainMarker")},
            {"com/example/lib/Dup.class", ClassBytes("com/example/lib/Dup", "fromClassesJar"), kDeflated}}),
       kDeflated});
  entries.push_back({"res/", ""});
  if (withLibs) {
    entries.push_back({"libs/alpha.jar", JarBytes({{"com/example/lib/Dup.class",
                                                    ClassBytes("com/example/lib/Dup", "fromAlpha")}})});
  }
  return entries;
}

TEST_F(CommandLineTest, AndroidLibraryGivesTheClassesOfItsJarsNamedAfterTheLibrary) {
  const std::string dup = "com/example/lib/Dup.class";
  const std::string dup2 = "com/example/lib/Dup_2.class";  // libs/alpha.jar's copy, under a free name
  const std::string main = "com/example/lib/Main.class";
  const std::string zeta = "org/zeta/Zeta.class";
  struct Case {
    const char* why;
    bool withLibs;
    bool merged;
    LogLines log;
    std::vector<std::string> units;
  };
  const Case cases[] = {
      {"without libs/, merged",
       false,
       true,
       RunLog({Analysed(dup), Analysed(main), MergedSaved("Androidapi.JNI.my_lib.pas")}),
       {"Androidapi.JNI.my_lib.pas"}},
      {"without libs/, a unit per class",
       false,
       false,
       RunLog({Saved(dup, "Androidapi.JNI.com.example.lib.Dup"),
               Saved(main, "Androidapi.JNI.com.example.lib.Main")}),
       {"Androidapi.JNI.com.example.lib.Dup.pas", "Androidapi.JNI.com.example.lib.Main.pas"}},
      {"with libs/, merged",
       true,
       true,
       RunLog({Analysed(dup), Analysed(dup2), Analysed(main), Analysed(zeta),
               MergedSaved("Androidapi.JNI.my_lib.pas")}),
       {"Androidapi.JNI.my_lib.pas"}},
      // Both copies of Dup give the same unit name: the later one's unit is the one that stays.
      {"with libs/, a unit per class",
       true,
       false,
       RunLog({Saved(dup, "Androidapi.JNI.com.example.lib.Dup"),
               Saved(dup2, "Androidapi.JNI.com.example.lib.Dup"),
               Saved(main, "Androidapi.JNI.com.example.lib.Main"),
               Saved(zeta, "Androidapi.JNI.org.zeta.Zeta")}),
       {"Androidapi.JNI.com.example.lib.Dup.pas", "Androidapi.JNI.com.example.lib.Main.pas",
        "Androidapi.JNI.org.zeta.Zeta.pas"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    fs::remove_all(out_);
    fs::create_directories(out_);
    const std::string input = Jar("my-lib.aar", AndroidLibraryEntries(c.withLibs));
    const CliResult r = Convert(input, {"--set", c.merged ? "MultiMode=1" : "MultiMode=0"});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.lines(), c.log);
    ExpectUnitFiles(c.units);
    if (c.merged) {
      const std::string unit = Unit("Androidapi.JNI.my_lib.pas");
      EXPECT_TRUE(UnitHasLine(unit, "unit Androidapi.JNI.my_lib;"));
      // The number in JDup_001 is the place of the class file in the run, counted from 0. With
      // libs/ the order is Dup.class, Dup_2.class, Main.class, Zeta.class, so the second Dup is at
      // place 1. The comment behind each declaration still gives the true class name, which is the
      // same for both.
      std::vector<std::string> declared{"  JDup = interface; //com.example.lib.Dup"};
      if (c.withLibs) declared.push_back("  JDup_001 = interface; //com.example.lib.Dup");
      declared.push_back("  JMain = interface; //com.example.lib.Main");
      if (c.withLibs) declared.push_back("  JZeta = interface; //org.zeta.Zeta");
      EXPECT_EQ(UnitLinesContaining(unit, " = interface; //"), declared);
      EXPECT_NE(unit.find("fromClassesJar"), std::string::npos);
      // Compares two truth values: the marker from alpha.jar has to be present with libs/ and
      // absent without it.
      EXPECT_EQ(unit.find("fromAlpha") != std::string::npos, c.withLibs);
    } else if (c.withLibs) {
      // Both copies write to the same file name, and Dup_2.class is converted after Dup.class, so
      // the text that stays is the one from alpha.jar.
      EXPECT_NE(Unit("Androidapi.JNI.com.example.lib.Dup.pas").find("fromAlpha"), std::string::npos);
    }
  }
}

// An archive's own class entries win over its inner jars: classes.jar is opened only when the
// outer archive has no class entry. Even an entry that is skipped for its name, such as
// ../Climb.class, counts for that decision, which is why that case ends with nothing to convert.
TEST_F(CommandLineTest, JarsAreLookedIntoOnlyWhereAnAndroidLibraryKeepsItsClasses) {
  const std::string inner = JarBytes({{"inside/Inner.class", ClassBytes("inside/Inner")}});
  struct Case {
    const char* why;
    std::vector<ZipEntry> entries;
    LogLines log;
  };
  // The fourth case puts the limits together: a second classes.jar, a jar one folder deeper and a
  // jar in lib/ are passed over, while UPPER.JAR is taken, because the extension is matched
  // without regard to case.
  const Case cases[] = {
      {"class entries of its own: classes.jar is left alone",
       {{"classes.jar", inner}, {"own/Own.class", ClassBytes("own/Own")}},
       RunLog({Saved("own/Own.class", "Androidapi.JNI.own.Own")})},
      {"a class entry whose name is skipped still counts as one of its own",
       {{"../Climb.class", ClassBytes("e/Climb")}, {"classes.jar", inner}},
       NothingToConvertLog()},
      {"a jar inside classes.jar is not looked into",
       {{"classes.jar", JarBytes({{"nested.jar", inner}, {"top/Top.class", ClassBytes("top/Top")}})}},
       RunLog({Saved("top/Top.class", "Androidapi.JNI.top.Top")})},
      {"only jars right inside libs/, and only the first classes.jar",
       {{"classes.jar", JarBytes({{"top/Top.class", ClassBytes("top/Top")}})},
        {"classes.jar", inner},
        {"libs/deeper/Deep.jar", JarBytes({{"d/Deep.class", ClassBytes("d/Deep")}})},
        {"lib/Other.jar", JarBytes({{"o/Other.class", ClassBytes("o/Other")}})},
        {"libs/UPPER.JAR", JarBytes({{"u/Upper.class", ClassBytes("u/Upper")}})},
        {"libs/readme.txt", "not a jar"}},
       RunLog({Saved("top/Top.class", "Androidapi.JNI.top.Top"),
               Saved("u/Upper.class", "Androidapi.JNI.u.Upper")})},
      {"classes.jar found by its normalised name",
       {{"./classes.jar", inner}},
       RunLog({Saved("inside/Inner.class", "Androidapi.JNI.inside.Inner")})},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    fs::remove_all(out_);
    fs::create_directories(out_);
    const CliResult r = Convert(Jar("lib.aar", c.entries), {"--set", "MultiMode=0"});
    // The expected status is read from the expected log: a log that ends with the closing line
    // belongs to a completed run, 0, and the log of a run with nothing to convert belongs to 1.
    // Each case therefore needs a log that is not empty.
    EXPECT_EQ(r.status, c.log.back() == kFinished ? 0 : 1);
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.lines(), c.log);
  }
}

// The masked lines of every unit in `dir`, by file name.
std::map<std::string, std::vector<std::string>> MaskedUnits(const std::string& dir) {
  // Comparing two of these maps checks the set of file names and the lines of each unit in one
  // step, so a unit missing on one side shows up as well.
  std::map<std::string, std::vector<std::string>> units;
  for (const std::string& name : FolderEntries(dir))
    units[name] = MaskedLines(ReadFileBytes(dir + "/" + name));
  return units;
}

// The two sample files share the base name shapes. Merged mode derives the unit's name from it, so
// the units could not be equal if one of the files were renamed.
TEST_F(CommandLineTest, SampleLibraryGivesTheSameUnitsAsTheSampleJar) {
  const std::string samples = BRASTOK_SAMPLES_DIR;
  for (const char* mode : {"MultiMode=0", "MultiMode=1"}) {
    SCOPED_TRACE(mode);
    // Index 0 holds the results for the jar and index 1 those for the Android library; both are
    // filled before anything is compared.
    std::map<std::string, std::vector<std::string>> units[2];
    LogLines logs[2];
    const char* inputs[2] = {"shapes.jar", "shapes.aar"};
    for (int i = 0; i < 2; ++i) {
      SCOPED_TRACE(inputs[i]);
      fs::remove_all(out_);
      fs::create_directories(out_);
      const CliResult r = Convert(samples + "/" + inputs[i], {"--set", mode});
      EXPECT_EQ(r.status, 0);
      EXPECT_EQ(r.err, "");
      logs[i] = r.lines();
      units[i] = MaskedUnits(out_);
    }
    EXPECT_EQ(logs[1], logs[0]);
    // The count comes first because two empty results would also be equal. The sample has seven
    // classes: seven units in single mode, one in merged mode.
    EXPECT_EQ(units[1].size(), std::string(mode) == "MultiMode=1" ? 1u : 7u);
    EXPECT_EQ(units[1], units[0]);
  }
}

// A file named with --settings must be readable, and a run that cannot read it is refused with
// status 2. That differs from the default file beside the executable, which may be missing without
// any complaint.
TEST_F(CommandLineTest, SettingsFileNamedOnTheCommandLineMustExist) {
  const std::string input = Jar("lib.jar", LibraryEntries());
  struct Case {
    const char* why;
    std::string settings;
    std::string reason;
  };
  const Case cases[] = {
      {"no such file", root_ / "missing.ini", "no such file"},
      {"a folder", inputs_, "it is a folder"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    const CliResult r = Cli({"--settings", c.settings, input, out_});
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, "brastokpas-cli: cannot read the settings file " + c.settings + ": " + c.reason + "\n");
    EXPECT_EQ(FolderEntries(out_), std::vector<std::string>{});
  }
  // The refusal must not leave an empty settings file behind under the name that was asked for.
  EXPECT_FALSE(fs::exists(root_ / "missing.ini"));
}

// Signals are Linux's; on Windows, Ctrl+C under Wine is checked by scripts/windows-interrupt-check.sh.
#ifndef _WIN32
// The command line started without waiting for it, with SIGINT and SIGTERM at their default
// actions whatever this process was given (a background job starts with SIGINT ignored).
class RunningCli {
 public:
  RunningCli(const std::vector<std::string>& args, const std::string& tmpDir, const std::string& captureDir)
      : command_(args, tmpDir), outFile_(captureDir + "/cli.stdout"), errFile_(captureDir + "/cli.stderr") {
    posix_spawn_file_actions_t actions;
    // The actions run in the child in the order they were added. Standard input is /dev/null, so
    // the program cannot wait for input, and both outputs go to files, which can be read while the
    // program still runs and never fill up as a pipe would.
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, outFile_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(&actions, 2, errFile_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t defaults, none;
    sigemptyset(&defaults);
    sigaddset(&defaults, SIGINT);
    sigaddset(&defaults, SIGTERM);
    sigemptyset(&none);
    posix_spawnattr_setsigdefault(&attributes, &defaults);
    // An ignored or blocked signal is passed on to a started program. The empty mask unblocks
    // everything; without it a SIGINT blocked in the test process would stay pending in the child
    // and never end it.
    posix_spawnattr_setsigmask(&attributes, &none);
    // The default actions and the mask set above take effect only with these flags; without them
    // posix_spawn ignores both.
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);
    const int spawned = posix_spawn(&pid_, command_.program().c_str(), &actions, &attributes, command_.argv(),
                                    command_.envp());
    posix_spawnattr_destroy(&attributes);
    posix_spawn_file_actions_destroy(&actions);
    // posix_spawn returns the error number itself and does not promise to set errno, so the
    // message is made from the return value. Both spawn objects are released before this check,
    // which keeps them from leaking when it throws.
    if (spawned != 0)
      throw std::runtime_error("cannot start the command line: " + std::string(std::strerror(spawned)));
  }
  // Covers a test that leaves early through an ASSERT: the program is killed and then waited for,
  // so neither a running process nor a zombie outlives the object. The check on pid_ is essential,
  // because kill with -1 addresses every process the user may signal.
  ~RunningCli() {
    if (pid_ > 0) {
      ::kill(pid_, SIGKILL);
      Wait();
    }
  }
  // The object owns the process. A copy would kill and wait for the same process id a second time,
  // when that id may already belong to another process.
  RunningCli(const RunningCli&) = delete;
  RunningCli& operator=(const RunningCli&) = delete;

  // Waits (up to a minute) until `ready` holds or the program has ended; true when `ready` held.
  bool WaitUntil(const std::function<bool()>& ready) {
    // 30000 rounds with a pause of 2000 microseconds make 60 seconds of waiting, to which the time
    // spent in ready is added.
    for (int i = 0; i < 30000; ++i) {
      // The condition is tested before the state of the process, so a program that produced the
      // awaited output and ended at once still counts as ready.
      if (ready()) return true;
      // With WNOHANG the call returns 0 while the program runs and its process id once it has
      // ended. That call also collects the process, so pid_ is cleared and Wait later uses the
      // status stored here instead of waiting again.
      if (::waitpid(pid_, &status_, WNOHANG) == pid_) {
        pid_ = -1;
        return false;
      }
      ::usleep(2000);
    }
    return false;
  }
  // Reads the file while the program may still be writing to it, so the text can stop in the
  // middle of a line. Look for a piece of text in it and do not compare the whole.
  std::string Out() const { return ReadFileBytes(outFile_); }
  // Only valid while the process has not been collected, that is, while pid_ is positive. The
  // caller has to make sure of that first, as the test below does by asserting the result of
  // WaitUntil.
  void Signal(int signal) { ::kill(pid_, signal); }

  // Can be called whether or not WaitUntil has already seen the end. If it has, pid_ is -1, the
  // loop is skipped and the stored status is used. The output files are read only after the end,
  // so they are complete.
  CliResult Wait() {
    // A signal that reaches the test process can interrupt waitpid with EINTR; the loop then
    // simply waits again.
    while (pid_ > 0 && ::waitpid(pid_, &status_, 0) < 0 && errno == EINTR) {
    }
    pid_ = -1;
    CliResult result;
    // Follows the convention of the shell: an exit code is kept as it is, and an end by a signal
    // gives 128 plus its number. SIGINT is 2 and gives 130, SIGTERM is 15 and gives 143.
    result.status = WIFEXITED(status_) ? WEXITSTATUS(status_) : 128 + WTERMSIG(status_);
    result.out = ReadFileBytes(outFile_);
    result.err = ReadFileBytes(errFile_);
    // Takes the closing summary out of the error text and into its own field, so that tests can
    // expect err to be empty after a run without messages.
    SplitOffSummary(result.err, result.summary);
    return result;
  }

 private:
  CliCommand command_;
  std::string outFile_;
  std::string errFile_;
  // Positive from a successful start until the process is collected, and -1 otherwise. Every
  // waitpid and kill in this class relies on that.
  pid_t pid_ = -1;
  // The raw value from waitpid, not an exit code; it has to be taken apart with the W macros, as
  // Wait does.
  int status_ = 0;
};

TEST_F(CommandLineTest, InterruptedRunLeavesNoFileBehindAndEndsByTheSignal) {
  struct Case {
    const char* why;
    int signal;
    const char* mode;
    bool atFirstUnit;  // else as soon as the run says it reads its inputs
  };
  const Case cases[] = {
      {"SIGINT after the first unit, a unit per class", SIGINT, "MultiMode=0", true},
      {"SIGTERM after the first unit, a unit per class", SIGTERM, "MultiMode=0", true},
      // The archive is being read, or its class files converted ahead on several threads.
      {"SIGINT while the archive is read, merged", SIGINT, "MultiMode=1", false},
      {"SIGTERM while the archive is read, merged", SIGTERM, "MultiMode=1", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    fs::remove_all(out_);
    fs::create_directories(out_);
    RunningCli cli({"--settings", settings_, "--set", c.mode, JavaBaseJar(), out_}, tmp_, capture_);
    const bool ready = cli.WaitUntil([&] {
      return c.atFirstUnit ? cli.Out().find(kSaving) != std::string::npos : cli.Out().find(kLoading) != std::string::npos;
    });
    ASSERT_TRUE(ready) << "the run ended before it could be interrupted";
    cli.Signal(c.signal);
    const CliResult r = cli.Wait();
    EXPECT_EQ(r.status, 128 + c.signal);
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(FolderEntries(tmp_), std::vector<std::string>{}) << "temporary files left behind";
    const LogLines lines = r.lines();
    ASSERT_GE(lines.size(), RunStart().size());
    EXPECT_EQ(LogLines(lines.begin(), lines.begin() + RunStart().size()), RunStart());
    EXPECT_EQ(std::count(lines.begin(), lines.end(), kFinished), 0);
    for (const std::string& name : FolderEntries(out_)) {
      EXPECT_EQ(fs::path(name).extension(), ".pas") << "a partial unit is left behind";
    }
  }
}

// `brastokpas-cli java.base.jar out | head -3`: the reader goes away after three lines, and the next
// line the program writes ends it by SIGPIPE, as any filter in a pipe ends. Nothing may stay behind.
TEST_F(CommandLineTest, RunWhoseOutputPipeClosesLeavesNoFileBehind) {
  for (const char* mode : {"MultiMode=1", "MultiMode=0"}) {
    SCOPED_TRACE(mode);
    fs::remove_all(out_);
    fs::create_directories(out_);
    int pipeEnds[2];
    // Close-on-exec keeps the child from inheriting its own copy of the read end. With such a copy
    // the pipe would still have a reader after the test closed its end, and the program would
    // never get SIGPIPE.
    ASSERT_EQ(::pipe2(pipeEnds, O_CLOEXEC), 0);
    CliCommand command({"--settings", settings_, "--set", mode, JavaBaseJar(), out_}, tmp_);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    // The duplicate on descriptor 1 does not carry the close-on-exec flag, so it is the one end of
    // the pipe that the program keeps.
    posix_spawn_file_actions_adddup2(&actions, pipeEnds[1], 1);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t defaults;
    sigemptyset(&defaults);
    // If the test process ignores SIGPIPE, the child would inherit that, and a write to the closed
    // pipe would fail with an error instead of ending the program. The default action is therefore
    // set explicitly.
    sigaddset(&defaults, SIGPIPE);
    posix_spawnattr_setsigdefault(&attributes, &defaults);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF);
    pid_t pid = -1;
    const int spawned =
        posix_spawn(&pid, command.program().c_str(), &actions, &attributes, command.argv(), command.envp());
    posix_spawnattr_destroy(&attributes);
    posix_spawn_file_actions_destroy(&actions);
    ::close(pipeEnds[1]);
    ASSERT_EQ(spawned, 0) << std::strerror(spawned);

    std::string read;
    char buffer[256];
    // The test has closed its own write end by now, so read returns 0 if the program ends early
    // instead of blocking for ever. One read may bring more than three lines or only part of one,
    // which is why line breaks in the collected text are counted and not reads.
    while (std::count(read.begin(), read.end(), '\n') < 3) {
      const ssize_t got = ::read(pipeEnds[0], buffer, sizeof buffer);
      if (got <= 0) break;
      read.append(buffer, static_cast<size_t>(got));
    }
    ::close(pipeEnds[0]);
    // The last read end is closed before this wait. Waiting first could hang, because a program
    // with a full pipe and a reader that no longer reads would never finish.
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    EXPECT_EQ(std::count(read.begin(), read.end(), '\n') >= 3, true) << read;
    // The raw status is examined here because the end by SIGPIPE itself is the point: an ordinary
    // exit with some error code would not pass.
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGPIPE) << "status " << status;
    EXPECT_EQ(FolderEntries(tmp_), std::vector<std::string>{}) << "temporary files left behind";
    for (const std::string& name : FolderEntries(out_)) {
      EXPECT_EQ(fs::path(name).extension(), ".pas") << "a partial unit is left behind";
    }
  }
}

#endif  // _WIN32

// A taken name gets _2 before its last dot, and the result is checked against the names in use as
// well. The second p/Foo.class becomes Foo_2.class; the third entry, which really is called
// Foo_2.class, then finds its name taken and becomes Foo_2_2.class, not Foo_3.class.
TEST_F(CommandLineTest, RepeatedEntryNamesGetFreeNamesAndAreConverted) {
  const std::string input = Jar(
      "dups.jar", {
                      {"p/Foo.class", ClassBytes("p/First")},
                      {"p/Foo.class", ClassBytes("p/Second")},
                      {"p/Foo_2.class", ClassBytes("p/Third")},  // its own name is taken by now
                      {"p/foo.class", ClassBytes("p/Lower")},  // differs in case only: a name of its own
                      {"q/a.b.class", ClassBytes("q/DotsOne")},
                      {"q/a.b.class", ClassBytes("q/DotsTwo")},  // the number goes before the last "."
                      {"r/d.class/e.class", ClassBytes("r/InFolder")},
                      {"r/d.class", ClassBytes("r/NextToFolder")},  // a folder of that name exists
                      {"s/X.CLASS", ClassBytes("s/Upper")},
                      {"s/X.CLASS", ClassBytes("s/UpperTwo")},
                  });
  const CliResult r = Convert(input, {"--set", "MultiMode=0"});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(r.lines(), RunLog({
                           Saved("p/Foo.class", "Androidapi.JNI.p.First"),
                           Saved("p/Foo_2.class", "Androidapi.JNI.p.Second"),
                           Saved("p/Foo_2_2.class", "Androidapi.JNI.p.Third"),
                           Saved("p/foo.class", "Androidapi.JNI.p.Lower"),
                           Saved("q/a.b.class", "Androidapi.JNI.q.DotsOne"),
                           Saved("q/a.b_2.class", "Androidapi.JNI.q.DotsTwo"),
                           Saved("r/d.class/e.class", "Androidapi.JNI.r.InFolder"),
                           Saved("r/d_2.class", "Androidapi.JNI.r.NextToFolder"),
                           Saved("s/X.CLASS", "Androidapi.JNI.s.Upper"),
                           Saved("s/X_2.CLASS", "Androidapi.JNI.s.UpperTwo"),
                       }));
  // The ten entries hold ten different classes, and units are named after classes, so no unit
  // replaces another. The renamed entries show only in the log.
  EXPECT_EQ(FolderEntries(out_).size(), 10u);
}

// The counterpart of the r/d.class entries in the test above. There the folder came first and the
// file had to give way; here the file comes first, and both keep their names.
TEST_F(CommandLineTest, ClassFileNamedLikeTheFolderOfALaterEntryLeavesItsName) {
  // Nothing is laid out on disk, so a class file cannot stand in the way of a folder.
  const std::string input =
      Jar("blocked.jar", {{"a/x.class", ClassBytes("a/X")}, {"a/x.class/y.class", ClassBytes("a/Y")}});
  const CliResult r = Convert(input, {"--set", "MultiMode=0"});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(r.lines(),
            RunLog({Saved("a/x.class", "Androidapi.JNI.a.X"), Saved("a/x.class/y.class", "Androidapi.JNI.a.Y")}));
}

TEST_F(CommandLineTest, EntriesThatClimbOutOfTheArchivesRootAreSkipped) {
  // The clock value makes the name one that no earlier run can have left in the file system's
  // root, so finding the file afterwards could only mean that this run wrote it.
  const std::string absolute =
      "/brastok-app-test-" + std::to_string(std::chrono::steady_clock::now().time_since_epoch().count()) + ".class";
  // The path is followed part by part, and an entry is dropped as soon as it would go above the
  // root: a/../../x.class enters a, returns to the root and then leaves it. a/../ok.class only
  // returns to the root and is kept. The mode 0120777 on the last entry marks a symbolic link.
  const std::string input =
      Jar("escape.jar",
          {
              {"../x.class", ClassBytes("e/Parent")},
              {"../../x.class", ClassBytes("e/GrandParent")},
              {"../../../x.class", ClassBytes("e/Further")},
              {"a/../../x.class", ClassBytes("e/Climb")},
              {"a/b/../../../../x.class", ClassBytes("e/DeepClimb")},
              {absolute, ClassBytes("e/Absolute")},
              {"a/../ok.class", ClassBytes("e/Ok")},     // stays inside: becomes ok.class
              {"./b//./c.class", ClassBytes("e/Tidy")},  // empty and "." parts dropped: b/c.class
              // Link attributes are ignored: the entry becomes a plain file holding the link's text.
              {"link.class", "ok.class", kStored, false, 0120777},
          });
  const CliResult r = Convert(input, {"--set", "MultiMode=0"});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.err, "");
  // The six skipped entries leave no trace in the log, not even an error line. The link's text,
  // "ok.class", is taken as the content of a class file and is reported as no class.
  EXPECT_EQ(r.lines(),
            RunLog({Saved("b/c.class", "Androidapi.JNI.e.Tidy"), SingleOutcome("link.class", kNotAClass),
                    Saved("ok.class", "Androidapi.JNI.e.Ok")}));
  ExpectUnitFiles({"Androidapi.JNI.e.Tidy.pas", "Androidapi.JNI.e.Ok.pas"});
  EXPECT_FALSE(fs::exists(absolute));
  // Checks the folder around the output folder, where an entry with ../ in its name would land.
  // Only what the fixture itself sets up may be there.
  EXPECT_EQ(FolderEntries(root_.Path()),
            (std::vector<std::string>{"capture", "in", "out", "settings.ini", "tmp"}));
}

TEST_F(CommandLineTest, ClassEntryCompressedOtherwiseThanStoredOrDeflatedEndsTheRun) {
  struct Case {
    const char* why;
    ZipMethod method;
  };
  const Case cases[] = {{"bzip2", kBzip2}, {"deflate64", kDeflate64}, {"lzma", kLzma}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    const std::string input = Jar("methods.jar", {{"a/Good.class", ClassBytes("a/Good"), kDeflated},
                                                  {"b/Bad.class", ClassBytes("b/Bad"), c.method}});
    const CliResult r = Convert(input);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.lines(), RunStart());
    EXPECT_NE(r.err.find("b/Bad.class"), std::string::npos) << r.err;
    EXPECT_EQ(FolderEntries(out_), std::vector<std::string>{});
  }
}

TEST_F(CommandLineTest, ResourceEntryCompressedOtherwiseIsIgnored) {
  for (ZipMethod method : {kBzip2, kDeflate64, kLzma}) {
    SCOPED_TRACE(method);
    fs::remove_all(out_);
    fs::create_directories(out_);
    const std::string input = Jar("resources.jar", {{"res/data.bin", std::string(3000, 'r'), method},
                                                    {"a/Good.class", ClassBytes("a/Good")},
                                                    {"res/b.classes", "x", method}});
    const CliResult r = Convert(input);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.err, "");
    // The default is merged mode, but one class file is left among the entries, so it gets a unit
    // of its own.
    EXPECT_EQ(r.lines(), RunLog({Saved("a/Good.class", "Androidapi.JNI.a.Good")}));
    ExpectUnitFiles({"Androidapi.JNI.a.Good.pas"});
  }
}

TEST_F(CommandLineTest, ClassWhoseUnitCannotBeSavedGetsAnErrorLineAndTheRunGoesOn) {
  // The unit's file name is longer than any file name can be.
  const std::string longName = "b/" + std::string(300, 'L');
  const std::string input = Jar("long.jar", {{"a/First.class", ClassBytes("a/First")},
                                             {"b/Long.class", ClassBytes(longName)},
                                             {"c/Last.class", ClassBytes("c/Last")}});
  const CliResult r = Convert(input, {"--set", "MultiMode=0"});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.err, "");
  const LogLines lines = r.lines();
  const size_t longAt = RunStart().size() + 3;  // after the opening lines, the converting line and First's
  ASSERT_EQ(lines.size(), longAt + 5) << r.out;
  EXPECT_EQ(lines[longAt], kConvertingFile + "b/Long.class");
  const std::string& errorLine = lines[longAt + 1];
  const std::string errorPrefix = "b/Long.class" + kFileError;
  EXPECT_EQ(errorLine.compare(0, errorPrefix.size(), errorPrefix), 0) << errorLine;
  EXPECT_GT(errorLine.size(), errorPrefix.size()) << "the error's own message follows";
  EXPECT_TRUE(IsAscii(errorLine.substr(errorPrefix.size()))) << errorLine;
  LogLines expected = RunLog({Saved("a/First.class", "Androidapi.JNI.a.First"),
                              {lines[longAt], errorLine},
                              Saved("c/Last.class", "Androidapi.JNI.c.Last")});
  EXPECT_EQ(lines, expected);
  ExpectUnitFiles({"Androidapi.JNI.a.First.pas", "Androidapi.JNI.c.Last.pas"});
}

TEST_F(CommandLineTest, FilesThatYieldNothingKeepTheirPlaceInTheMergedUnit) {
  // Each file that is no class, or whose class is filtered out, still takes its index among the
  // classes, so the repeated simple name "Dup" is numbered by its place in the run.
  const std::string input = Jar("places.jar", {
                                                  {"a/Dup.class", ClassBytes("a/Dup")},
                                                  {"b/Bad.class", "\xCA\xFE\xBA\xBF this is no class file"},
                                                  {"c/Dup.class", ClassBytes("c/Dup")},
                                                  {"d/Synth.class", ClassBytes("d/Synth", "run", 0x1001)},
                                                  {"e/Dup.class", ClassBytes("e/Dup")},
                                              });
  // The places are a/Dup 0, b/Bad 1, c/Dup 2, d/Synth 3 and e/Dup 4, so the repeated names become
  // JDup_002 and JDup_004 although they are only the second and third Dup. The bytes of b/Bad
  // differ from a class file's signature in the fourth byte, and 0x1001 sets the public and the
  // synthetic bit.
  const CliResult r = Convert(input, {"--set", "RenameDuplicateClassNameTo_NNN=1"});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(r.lines(), RunLog({Analysed("a/Dup.class"), Analysed("b/Bad.class", kNotAClass),
                               Analysed("c/Dup.class"), Analysed("d/Synth.class", kNoInterface),
                               Analysed("e/Dup.class"), MergedSaved("Androidapi.JNI.places.pas")}));
  ExpectUnitFiles({"Androidapi.JNI.places.pas"});
  const std::string unit = Unit("Androidapi.JNI.places.pas");
  EXPECT_EQ(UnitLinesContaining(unit, " = interface; //"),
            (std::vector<std::string>{"  JDup = interface; //a.Dup", "  JDup_002 = interface; //c.Dup",
                                      "  JDup_004 = interface; //e.Dup"}));
  EXPECT_EQ(unit.find("Synth"), std::string::npos);
  EXPECT_EQ(unit.find("Bad"), std::string::npos);
}

// A class file cut inside its only method's header, and the error line its conversion logs.
struct CutClass {
  std::string bytes;
  std::string errorLine;
};
// The class inside is always b/Cut. The parameter is the name under which the file appears in the
// run, since the error line begins with that name; pass exactly what the log will show.
CutClass CutInsideTheMethod(const std::string& relativeName) {
  // ClassBytes ends with the method (eight header bytes, no attributes) and the class attribute count.
  const std::string whole = ClassBytes("b/Cut");
  // Steps back over the two bytes of the attribute count and the eight of the method header to the
  // header's first byte. For a file of 120 bytes that is offset 110.
  const size_t method = whole.size() - 2 - 8;
  // Three of the header's eight bytes are kept, which gives the "needs 8 bytes, 3 left" of the
  // message. Changing how much is kept means changing that number too.
  return {whole.substr(0, method + 3), relativeName + kFileError +
                                           "class file truncated: method 1 of 1 at offset " +
                                           std::to_string(method) + " needs 8 bytes, 3 left"};
}

// A damaged class file is an outcome of the run and not a failure of the program: the error goes
// into the log on standard output, standard error stays empty and the status is 0.
TEST_F(CommandLineTest, TruncatedClassFileGetsAnErrorLineAndNoUnit) {
  const CutClass cut = CutInsideTheMethod("Cut.class");
  const CliResult r = Convert(Input("Cut.class", cut.bytes));
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(r.lines(), RunLogWithoutUnit({{kConvertingFile + "Cut.class", cut.errorLine}}));
  EXPECT_EQ(FolderEntries(out_), std::vector<std::string>{});
}

// The closing summary on standard error: what the run converted, left out, failed and wrote, and
// its time; printed with --quiet too once a class failed; --strict makes a failed class exit 3.
TEST_F(CommandLineTest, SummarySaysWhatTheRunDidAndStrictTurnsAFailedClassIntoStatusThree) {
  const CutClass cut = CutInsideTheMethod("b/Cut.class");
  const std::string mixed = Jar("mixed.jar", {{"a/Good.class", ClassBytes("a/Good")},
                                              {"b/Cut.class", cut.bytes},
                                              {"x/Other.class", ClassBytes("x/Other")}});
  const std::string clean = Jar("clean.jar", {{"a/Good.class", ClassBytes("a/Good")},
                                              {"b/Fine.class", ClassBytes("b/Fine")},
                                              {"x/Other.class", ClassBytes("x/Other")}});
  const std::vector<std::string> single = {"--set", "MultiMode=0", "--classes", "a.*", "--classes", "b.*"};
  const std::string chinese = "小结：转换 1 个类，过滤掉 1 个，失败 1 个，写出 1 个单元，用时 ";
  const std::string english = "Summary: 1 class converted, 1 left out by the filter, 1 failed, 1 unit written, ";
  struct Case {
    const char* why;
    std::string input;
    std::vector<std::string> flags;
    int status;
    std::string summaryStart;  // "" for no summary
    bool logged;
  };
  const Case cases[] = {
      {"a class failed", mixed, {}, 0, chinese, true},
      {"quiet, a class failed: the summary all the same", mixed, {"--quiet"}, 0, chinese, false},
      {"strict", mixed, {"--strict"}, 3, chinese, true},
      {"strict and quiet", mixed, {"--strict", "--quiet"}, 3, chinese, false},
      {"in English", mixed, {"--lang", "en"}, 0, english, true},
      {"nothing failed", clean, {"--strict"}, 0, "小结：转换 2 个类，过滤掉 1 个，失败 0 个，写出 2 个单元，用时 ", true},
      {"nothing failed, quiet: no summary", clean, {"--quiet", "--strict"}, 0, "", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    fs::remove_all(out_);
    fs::create_directories(out_);
    std::vector<std::string> flags = single;
    flags.insert(flags.end(), c.flags.begin(), c.flags.end());
    const CliResult r = Convert(c.input, flags);
    EXPECT_EQ(r.status, c.status);
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.out.empty(), !c.logged);
    if (c.summaryStart.empty()) {
      EXPECT_EQ(r.summary, "");
      continue;
    }
    EXPECT_EQ(r.summary.rfind(c.summaryStart, 0), 0u) << r.summary;
    const std::string end = c.summaryStart == english ? " s." : " 秒。";
    EXPECT_EQ(r.summary.substr(r.summary.size() - std::min(r.summary.size(), end.size())), end) << r.summary;
    if (c.input == mixed) {
      EXPECT_EQ(FolderEntries(out_), std::vector<std::string>{"Androidapi.JNI.a.Good.pas"});
    }
  }
}

#ifndef _WIN32
// What the command line writes to a terminal on its standard error (a pseudo-terminal here), its
// standard output going to a file as before.
std::string StandardErrorOnATerminal(const std::vector<std::string>& args, const std::string& tmpDir,
                                     const std::string& outFile) {
  const int master = ::posix_openpt(O_RDWR | O_NOCTTY);
  if (master < 0 || ::grantpt(master) != 0 || ::unlockpt(master) != 0) throw std::runtime_error("no pseudo-terminal");
  const std::string slave = ::ptsname(master);
  CliCommand command(args, tmpDir);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, outFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  posix_spawn_file_actions_addopen(&actions, 2, slave.c_str(), O_RDWR | O_NOCTTY, 0);
  pid_t pid = 0;
  const int spawned = posix_spawn(&pid, command.program().c_str(), &actions, nullptr, command.argv(), command.envp());
  posix_spawn_file_actions_destroy(&actions);
  if (spawned != 0) throw std::runtime_error("cannot start the command line");
  // Read while it runs, so that a full terminal buffer never holds it up; the terminal reports an
  // error once the program's end closed its side.
  std::string seen;
  char buffer[4096];
  for (;;) {
    const ssize_t got = ::read(master, buffer, sizeof buffer);
    if (got <= 0) break;
    seen.append(buffer, static_cast<size_t>(got));
  }
  int status = 0;
  ::waitpid(pid, &status, 0);
  ::close(master);
  return seen;
}

// The progress count is drawn only when standard error is a terminal, so the other tests, which
// capture it in files, never see it. The expected counts rest on the seven classes of the sample
// jar.
TEST_F(CommandLineTest, TerminalShowsHowFarTheRunIsUnlessQuiet) {
  const std::string jar = std::string(BRASTOK_SAMPLES_DIR) + "/shapes.jar";
  const std::string outFile = capture_ + "/stdout";
  const std::string shown =
      StandardErrorOnATerminal({"--settings", settings_, jar, out_}, tmp_, outFile);
  // Drawn at the start and at the last class, in place (a carriage return, no new line), then
  // taken away for the summary.
  EXPECT_NE(shown.find("0 / 7 个类  0:00"), std::string::npos) << shown;
  // The time is matched only up to "0:0", so the run may take up to nine seconds; the count at the
  // start has to show 0:00 exactly.
  EXPECT_NE(shown.find("7 / 7 个类  0:0"), std::string::npos) << shown;
  EXPECT_EQ(shown.find("个类  0:00\n"), std::string::npos) << "the count never ends a line";
  // The carriage return puts the summary at the start of the line on which the count stood.
  EXPECT_NE(shown.find("\r小结：转换 7 个类"), std::string::npos) << shown;
  EXPECT_EQ(SplitLines(ReadFileBytes(outFile)).back(), kFinished) << "the log on standard output is untouched";

  const std::string english =
      StandardErrorOnATerminal({"--settings", settings_, "--lang", "en", jar, out_}, tmp_, outFile);
  EXPECT_NE(english.find("7 / 7 classes  0:0"), std::string::npos) << english;

  // Nothing fails in this run, so --quiet leaves out the summary together with the progress count,
  // and the terminal stays empty.
  const std::string quiet = StandardErrorOnATerminal({"--settings", settings_, "--quiet", jar, out_}, tmp_, outFile);
  EXPECT_EQ(quiet, "");
}
#endif

// English log lines from --lang en or from the settings file's Language key; --lang wins; the
// units are the same in both languages.
TEST_F(CommandLineTest, LogSpeaksEnglishWhenAskedAndTheUnitsStayTheSame) {
  const std::string jar = Jar("lib.jar", {{"a/One.class", ClassBytes("a/One")}, {"b/Two.class", ClassBytes("b/Two")}});
  const std::vector<std::string> english = {
      "",
      kShippedRtlEnglish,
      kShippedRtlRepeatsEnglish,
      "Loading the files, please wait...",
      "Converting, please wait...",
      "Analysing  a/One.class",
      "a/One.class analysed",
      "Analysing  b/Two.class",
      "b/Two.class analysed",
      "Converting, please wait... ",
      "Saving the merged unit",
      "Saving Androidapi.JNI.lib.pas",
      "Finished; a few units may need units added to their uses clause by hand."};
  const std::vector<std::string> chinese =
      RunLog({Analysed("a/One.class"), Analysed("b/Two.class"), MergedSaved("Androidapi.JNI.lib.pas")});
  struct Case {
    const char* why;
    std::string settings;
    std::vector<std::string> flags;
    std::vector<std::string> log;
  };
  const Case cases[] = {
      {"--lang en", "", {"--lang", "en"}, english},
      {"Language=en in the settings file", "[Common]\nLanguage=en\n", {}, english},
      {"--lang zh over Language=EN", "[Common]\nLanguage=EN\n", {"--lang", "zh"}, chinese},
      {"an unknown language in the settings file keeps Chinese", "[Common]\nLanguage=fr\n", {}, chinese},
  };
  std::vector<std::vector<std::string>> units;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    WriteFileBytes(settings_, c.settings);
    const CliResult r = Convert(jar, c.flags);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.lines(), c.log);
    units.push_back(MaskedLines(Unit("Androidapi.JNI.lib.pas")));
    ASSERT_GT(units.back().size(), 20u);
    EXPECT_EQ(units.back(), units.front());
  }

  const CliResult wrong = Convert(jar, {"--lang", "fr"});
  EXPECT_EQ(wrong.status, 2);
  EXPECT_EQ(wrong.err, "brastokpas-cli: --lang takes zh or en, got 'fr'\n"
                       "Try 'brastokpas-cli --help' for the options and their defaults.\n");
}

// Runs one archive in both modes. The error line is the same in both; only the line before it
// differs, as single mode speaks of converting a file and merged mode of analysing it.
TEST_F(CommandLineTest, TruncatedClassFileInAnArchiveCostsOnlyItsOwnUnitAndKeepsItsPlaceWhenMerged) {
  const CutClass cut = CutInsideTheMethod("b/Cut.class");
  const std::string input = Jar("cut.jar", {{"a/Dup.class", ClassBytes("a/Dup")},
                                            {"b/Cut.class", cut.bytes},
                                            {"c/Dup.class", ClassBytes("c/Dup")}});

  const CliResult single = Convert(input, {"--set", "MultiMode=0"});
  EXPECT_EQ(single.status, 0);
  EXPECT_EQ(single.err, "");
  EXPECT_EQ(single.lines(), RunLog({Saved("a/Dup.class", "Androidapi.JNI.a.Dup"),
                                    {kConvertingFile + "b/Cut.class", cut.errorLine},
                                    Saved("c/Dup.class", "Androidapi.JNI.c.Dup")}));
  ExpectUnitFiles({"Androidapi.JNI.a.Dup.pas", "Androidapi.JNI.c.Dup.pas"});

  fs::remove_all(out_);
  fs::create_directories(out_);
  const CliResult merged = Convert(input, {"--set", "RenameDuplicateClassNameTo_NNN=1"});
  EXPECT_EQ(merged.status, 0);
  EXPECT_EQ(merged.err, "");
  EXPECT_EQ(merged.lines(), RunLog({Analysed("a/Dup.class"),
                                    {kAnalysing + "b/Cut.class", cut.errorLine},
                                    Analysed("c/Dup.class"),
                                    MergedSaved("Androidapi.JNI.cut.pas")}));
  ExpectUnitFiles({"Androidapi.JNI.cut.pas"});
  // The cut file declares nothing, but its place still counts for the number of the second Dup.
  const std::string unit = Unit("Androidapi.JNI.cut.pas");
  EXPECT_EQ(UnitLinesContaining(unit, " = interface; //"),
            (std::vector<std::string>{"  JDup = interface; //a.Dup", "  JDup_002 = interface; //c.Dup"}));
  EXPECT_EQ(unit.find("Cut"), std::string::npos);
}

TEST_F(CommandLineTest, LargeArchiveInMergedModeLogsEveryFileInOrderAndKeepsTheirPlaces) {
  // Enough files for the command line to convert them on several threads before logging them:
  // the lines, the places of files that yield nothing or fail (truncated ones) and the numbering of
  // repeated names must be those of converting one file after the other. The archive lists the files
  // backwards.
  constexpr int kFiles = 700;
  auto name = [](int i) {
    char text[32];
    std::snprintf(text, sizeof text, "c%04d.class", i);
    return std::string(text);
  };
  std::vector<ZipEntry> entries;
  LogLines expectedLog = RunStartThen({kConverting});
  std::vector<std::string> expectedDeclarations;
  auto cut = [](int i) { return i % 83 == 11; };
  for (int i = kFiles - 1; i >= 0; --i) {
    if (cut(i)) {
      entries.push_back({name(i), CutInsideTheMethod(name(i)).bytes});
    } else if (i % 97 == 5) {
      entries.push_back({name(i), "\xCA\xFE\xBA\xBF no class here"});
    } else if (i % 89 == 7) {
      entries.push_back({name(i), ClassBytes("s/Synth" + std::to_string(i), "run", 0x1001)});
    } else if (i % 50 == 3) {
      entries.push_back({name(i), ClassBytes("d" + std::to_string(i) + "/Dup"), kDeflated});
    } else {
      entries.push_back({name(i), ClassBytes("k/K" + std::to_string(i)), kDeflated});
    }
  }
  for (int i = 0; i < kFiles; ++i) {
    const std::string file = name(i);
    const LogLines lines = cut(i)        ? LogLines{kAnalysing + file, CutInsideTheMethod(file).errorLine}
                           : i % 97 == 5 ? Analysed(file, kNotAClass)
                           : i % 89 == 7 ? Analysed(file, kNoInterface)
                                         : Analysed(file);
    expectedLog.insert(expectedLog.end(), lines.begin(), lines.end());
    if (cut(i) || i % 97 == 5 || i % 89 == 7) continue;
    if (i % 50 == 3) {
      // The first "Dup" keeps its name; later ones carry their place among all files.
      char suffix[16];
      std::snprintf(suffix, sizeof suffix, "_%03d", i);
      expectedDeclarations.push_back("  JDup" + std::string(i == 3 ? "" : suffix) + " = interface; //d" +
                                     std::to_string(i) + ".Dup");
    } else {
      expectedDeclarations.push_back("  JK" + std::to_string(i) + " = interface; //k.K" + std::to_string(i));
    }
  }
  const std::vector<std::string> tail = MergedSaved("Androidapi.JNI.many.pas");
  expectedLog.insert(expectedLog.end(), tail.begin(), tail.end());
  expectedLog.push_back(kFinished);

  const CliResult r = Convert(Jar("many.jar", entries), {"--set", "RenameDuplicateClassNameTo_NNN=1"});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(r.lines(), expectedLog);
  ExpectUnitFiles({"Androidapi.JNI.many.pas"});
  EXPECT_EQ(UnitLinesContaining(Unit("Androidapi.JNI.many.pas"), " = interface; //"), expectedDeclarations);
}

TEST_F(CommandLineTest, ClassFilesComeInByteOrderWithFoldersAtTheirNamesPlace) {
  // Stored in the archive in another order; the run walks folders in byte order of the names:
  // "A.class" < "a" (folder) < "a.class" < "a_" (folder) < "b.class" < "z" (folder).
  const std::string input = Jar("order.jar", {
                                                 {"z/Zed.class", ClassBytes("o/Zed")},
                                                 {"b.class", ClassBytes("o/Bee")},
                                                 {"a_/c.class", ClassBytes("o/UnderC")},
                                                 {"a/y.class", ClassBytes("o/InA")},
                                                 {"a.class", ClassBytes("o/Ay")},
                                                 {"A.class", ClassBytes("o/BigA")},
                                             });
  const CliResult r = Convert(input);
  EXPECT_EQ(r.status, 0);
  // Names are compared folder by folder and not as whole paths. In a comparison of whole paths
  // "a.class" would come before "a/y.class", because "." sorts before "/"; here the folder "a"
  // comes first, as its name is the shorter one.
  EXPECT_EQ(r.lines(),
            RunLog({Analysed("A.class"), Analysed("a/y.class"),
                    Analysed("a.class"), Analysed("a_/c.class"),
                    Analysed("b.class"), Analysed("z/Zed.class"), MergedSaved("Androidapi.JNI.order.pas")}));
  EXPECT_EQ(UnitLinesContaining(Unit("Androidapi.JNI.order.pas"), " = interface; //"),
            (std::vector<std::string>{"  JBigA = interface; //o.BigA", "  JInA = interface; //o.InA",
                                      "  JAy = interface; //o.Ay", "  JUnderC = interface; //o.UnderC",
                                      "  JBee = interface; //o.Bee", "  JZed = interface; //o.Zed"}));
}

TEST_F(CommandLineTest, EntryNamesAreDecodedAsUtf8OrCp437) {
  // The first name is written as two literals because "b" and "e" are hexadecimal digits: in one
  // literal the escape would run on into \x81be. In CP437 the byte 0x81 is the letter ü.
  const std::string input = Jar("names.jar", {
                                                 {"\x81"
                                                  "ber.class",
                                                  ClassBytes("n/Cp437")},  // no UTF-8 flag, no valid UTF-8
                                                 {"日本.class", ClassBytes("n/Flagged"), kStored, true},
                                                 {"café.class", ClassBytes("n/Unflagged")},  // valid UTF-8
                                             });
  const CliResult r = Convert(input, {"--set", "MultiMode=0"});
  EXPECT_EQ(r.status, 0);
  // The order is that of the UTF-8 bytes after decoding: "c" is 0x63, "ü" starts with 0xC3 and "日"
  // with 0xE6.
  EXPECT_EQ(r.lines(), RunLog({Saved("café.class", "Androidapi.JNI.n.Unflagged"),
                               Saved("über.class", "Androidapi.JNI.n.Cp437"),
                               Saved("日本.class", "Androidapi.JNI.n.Flagged")}));
}

TEST_F(CommandLineTest, SecondClassWithTheSameUnitNameReplacesTheFirstInSingleMode) {
  const std::string input =
      Jar("same.jar", {{"x/One.class", ClassBytes("com/example/Same", "firstMarker")},
                       {"y/One.class", ClassBytes("com/example/Same", "secondMarker")}});
  // Both files are converted and both are logged as saved, yet one file remains, since the two
  // entries hold the same class name and unit names come from there. The class file that comes
  // later in name order decides the content.
  const CliResult r = Convert(input, {"--set", "MultiMode=0"});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.lines(), RunLog({Saved("x/One.class", "Androidapi.JNI.com.example.Same"),
                               Saved("y/One.class", "Androidapi.JNI.com.example.Same")}));
  ExpectUnitFiles({"Androidapi.JNI.com.example.Same.pas"});
  const std::string unit = Unit("Androidapi.JNI.com.example.Same.pas");
  EXPECT_NE(unit.find("secondMarker"), std::string::npos);
  EXPECT_EQ(unit.find("firstMarker"), std::string::npos);
}

// A class whose method takes a type of another package, so that the uses clause names a unit.
std::string ClassUsingOtherPackage(const std::string& internalName,
                                   const std::string& parameterType = "com/other/Thing") {
  // With the default parameter type the method's descriptor is (Lcom/other/Thing;)V. Both names
  // are given in the internal form, with slashes. 0x0021 marks the class as public with the super
  // flag, and 0x0001 marks the method as public.
  ClassFileBuilder b;
  b.SetClass(internalName, "java/lang/Object", 0x0021);
  b.AddMethod(0x0001, "take", "(L" + parameterType + ";)V");
  return b.Build();
}

// The unit names of a unit's uses clause, in order: the lines after "uses", each one name followed
// by "," or, on the last, ";".
std::vector<std::string> UsesClause(const std::string& unitBytes) {
  std::vector<std::string> units;
  bool inside = false;
  // Each line is copied because the carriage return that SplitLines leaves at the end is cut off;
  // otherwise the comparison with "uses" would never match in a unit with Windows line ends.
  for (std::string line : SplitLines(unitBytes)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (!inside) {
      inside = line == "uses";
      continue;
    }
    const size_t first = line.find_first_not_of(' ');
    // The two searches trim both sides: "  Androidapi.JNIBridge," gives Androidapi.JNIBridge.
    // Commas and semicolons are trimmed only at the end.
    const size_t last = line.find_last_not_of(" ,;");
    // A line without a name ends the clause, so a unit whose clause lacks the semicolon does not
    // make the function collect the rest of the file. Without any "uses" line the result is empty.
    if (first == std::string::npos || last == std::string::npos) break;
    units.push_back(line.substr(first, last + 1 - first));
    if (line.find(';') != std::string::npos) break;
  }
  return units;
}

TEST_F(CommandLineTest, OptionsAndChangeListsComeFromTheSettingsFileWhichIsNeverWritten) {
  const std::string input = Jar(
      "two.jar", {{"s/One.class", ClassUsingOtherPackage("s/One")}, {"s/Two.class", ClassBytes("s/Two")}});
  // Written with Windows line ends on purpose, and the text is kept so that the file can be
  // compared byte for byte at the end of the test.
  const std::string settings =
      "[Common]\r\nMultiMode=0\r\nIsAutoDefineANDROID=1\r\n"
      "[UsesChangeList]\r\ncom.other=My.Other.Unit\r\n";
  WriteFileBytes(settings_, settings);

  CliResult r = Convert(input);
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.lines(), RunLog({Saved("s/One.class", "Androidapi.JNI.s.One"),
                               Saved("s/Two.class", "Androidapi.JNI.s.Two")}));
  std::string one = Unit("Androidapi.JNI.s.One.pas");
  EXPECT_TRUE(UnitHasLine(one, "{$IFDEF ANDROID}"));
  EXPECT_NE(one.find("My.Other.Unit"), std::string::npos) << "the uses change list was not read";

  // --set overrides the file for this run only.
  fs::remove_all(out_);
  fs::create_directories(out_);
  r = Convert(input, {"--set", "MultiMode=1", "--set", "IsAutoDefineANDROID=0"});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.lines(), RunLog({Analysed("s/One.class"), Analysed("s/Two.class"),
                               MergedSaved("Androidapi.JNI.two.pas")}));
  const std::string merged = Unit("Androidapi.JNI.two.pas");
  EXPECT_FALSE(UnitHasLine(merged, "{$IFDEF ANDROID}"));
  // --set replaces single keys only: the change list from the file still applies although two of
  // the file's options are overridden.
  EXPECT_NE(merged.find("My.Other.Unit"), std::string::npos);

  EXPECT_EQ(ReadFileBytes(settings_), settings) << "the command line must never write the settings file";
}

TEST_F(CommandLineTest, MissingKeysOfTheSettingsFileTakeTheWindowsDefaults) {
  const std::string input =
      Jar("two.jar", {{"s/One.class", ClassBytes("s/One")}, {"s/Two.class", ClassBytes("s/Two")}});
  // Only one key present; an unreadable value keeps the default too.
  WriteFileBytes(settings_, "[Common]\nIsAutoDefineANDROID=1\nMultiMode=yes\n");
  // "yes" is neither 0 nor 1, so MultiMode keeps its default and the units are merged. The file is
  // forgiving where the command line is not: --set with a value other than 0 or 1 is a usage
  // error.
  const CliResult r = Convert(input);
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.lines(), RunLog({Analysed("s/One.class"), Analysed("s/Two.class"),
                               MergedSaved("Androidapi.JNI.two.pas")}));
  EXPECT_TRUE(UnitHasLine(Unit("Androidapi.JNI.two.pas"), "{$IFDEF ANDROID}"));
}

TEST_F(CommandLineTest, QuietRunPrintsNoLogButStillWritesAndRefuses) {
  const std::string input = Jar("lib.jar", LibraryEntries());
  CliResult r = Convert(input, {"--quiet"});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(r.err, "");
  ExpectUnitFiles({"Androidapi.JNI.lib.pas"});

  // --quiet silences the log and not the reasons for a refusal, so the two lines on standard error
  // appear all the same.
  r = Cli({"--quiet", "--settings", settings_, input, root_ / "missing"});
  EXPECT_EQ(r.status, 2);
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(r.err, kRefuseOutputDir + "\n输出路径：" + root_ / "missing" + "\n");
}

// The keys of section "Common" that --set takes, with their defaults.
const std::pair<const char*, const char*> kOptionKeys[] = {
    {"IsGetNoAccessForClass", "1"},
    {"IsGetNoAccess", "0"},
    {"IsAutoDefineANDROID", "0"},
    {"IsJavaInstanceJI", "0"},
    {"IsAutoAddRegisterTypes", "1"},
    {"MultiMode", "1"},
    {"IsAutoAddTypeSignatures", "0"},
    {"IsUsesSuperClass", "1"},
    {"RenameDuplicateClassNameTo_NNN", "1"},
    {"IsDeclareExternalTypes", "1"},
};

TEST_F(CommandLineTest, HelpAndVersionPrintAndSucceed) {
  CliResult r = Cli({"--help"});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.err, "");
  EXPECT_NE(
      r.out.find("brastokpas-cli [--settings FILE] [--set KEY=VALUE]... [--unit NAME] "
                 "[--classes PATTERN]... [--known PATH]... [--rtl PATH] [--lang zh|en] [--quiet] [--strict] "
                 "INPUT... OUTPUT_DIR\n"
                 "       brastokpas-cli [--settings FILE] [--known PATH]... [--rtl PATH] --list-known\n"),
      std::string::npos)
      << r.out;

  // Every option key, with the value it has when the settings file does not say.
  for (const auto& [key, defaultValue] : kOptionKeys) {
    EXPECT_NE(r.out.find(std::string(key) + " [" + defaultValue + "]"), std::string::npos) << key;
  }
  // The settings file it would read: beside the program, whose build folder takes files (the
  // build put the default there).
  const std::string readPrefix = "\nThis run would read: ";
  const size_t read = r.out.find(readPrefix);
  ASSERT_NE(read, std::string::npos) << r.out;
  const size_t nameStart = read + readPrefix.size();
  const fs::path named = PathFromUtf8(r.out.substr(nameStart, r.out.find('\n', nameStart) - nameStart));
  std::error_code error;
  EXPECT_TRUE(fs::equivalent(named, PathFromUtf8(BRASTOK_CLI).parent_path() / "brastokpas.ini", error))
      << Utf8FromPath(named) << " " << error.message();

  r = Cli({"--version"});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.err, "");
  ASSERT_EQ(r.lines().size(), 1u) << r.out;
  EXPECT_EQ(r.lines()[0], "brastokpas-cli 1.0.2016.12.19");
  // The units carry the same version in their banner.
  ASSERT_EQ(Convert(Jar("lib.jar", LibraryEntries()), {"--quiet"}).status, 0);
  EXPECT_TRUE(UnitHasLine(ReadFileBytes(out_ + "/Androidapi.JNI.lib.pas"), "//  工具版本：1.0.2016.12.19"));
  fs::remove_all(out_);
  fs::create_directories(out_);

  // Help wins over anything else on the line, and nothing is converted.
  r = Cli({"--settings", settings_, Jar("lib.jar", LibraryEntries()), out_, "--help"});
  EXPECT_EQ(r.status, 0);
  EXPECT_NE(r.out.find("\nThis run would read: " + settings_ + "\n"), std::string::npos) << r.out;
  EXPECT_EQ(FolderEntries(out_), std::vector<std::string>{});
}

// Options may stand before or after the positional arguments, and an option that lacks its value
// is an error at the end of the line too. An existing input is used in nearly all cases, so that
// the mistake under test is the only reason to stop.
TEST_F(CommandLineTest, UsageErrorsExitWithTwoAndConvertNothing) {
  const std::string input = Jar("lib.jar", LibraryEntries());
  struct Case {
    const char* why;
    std::vector<std::string> args;
    // False unless a case says otherwise, which lets the other cases leave it out. It marks the
    // case whose arguments are well formed and which fails only when the run checks its inputs.
    bool refusedByTheRun = false;  // its refusal text, not a usage line
  };
  const Case cases[] = {
      {"no arguments", {}},
      {"output folder missing", {input}},
      {"a folder among the inputs that does not exist is refused", {input, root_ / "missing-folder/", out_}, true},
      {"--set without its value", {input, out_, "--set"}},
      {"--set without =", {"--set", "MultiMode", input, out_}},
      {"value other than 0 or 1", {"--set", "MultiMode=2", input, out_}},
      {"empty value", {"--set", "MultiMode=", input, out_}},
      {"OutputDir cannot be set", {"--set", "OutputDir=/tmp", input, out_}},
      {"property name instead of the key", {"--set", "IsGetNoAccessForItem=1", input, out_}},
      {"unknown key", {"--set", "Colour=1", input, out_}},
      {"unknown option", {"--frobnicate", input, out_}},
      {"--settings without its value", {input, out_, "--settings"}},
      {"--unit without its value", {input, out_, "--unit"}},
      {"--classes without its value", {input, out_, "--classes"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    const CliResult r = Cli(c.args);
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.out, "");
    const std::vector<std::string> err = SplitLines(r.err);
    ASSERT_FALSE(err.empty());
    if (c.refusedByTheRun) {
      EXPECT_EQ(err, (std::vector<std::string>{kRefuseFileName, "输入：" + root_ / "missing-folder/"}));
    } else if (c.args.empty()) {
      EXPECT_EQ(err[0], "brastokpas-cli: expected INPUT... and OUTPUT_DIR");
      EXPECT_NE(r.err.find("usage: brastokpas-cli"), std::string::npos) << "nothing given: the whole usage";
    } else {
      // One line of what is wrong and a pointer to --help, not the whole usage.
      EXPECT_EQ(err[0].rfind("brastokpas-cli: ", 0), 0u) << err[0];
      // The first line is compared with itself, so only its prefix is really checked, above. What
      // this line does check is that exactly two lines were printed and that the second points to
      // --help.
      EXPECT_EQ(err, (std::vector<std::string>{err[0], "Try 'brastokpas-cli --help' for the options and their defaults."}));
    }
    EXPECT_EQ(FolderEntries(out_), std::vector<std::string>{});
  }
}

TEST_F(CommandLineTest, EveryKeyOfTheCommonSectionButOutputDirCanBeSet) {
  const std::string input = Jar("lib.jar", LibraryEntries());
  // Ten keys with two values each make twenty runs. They show only that every key and value is
  // accepted and that the run completes; what an option does to the units is not checked here.
  for (const auto& [key, defaultValue] : kOptionKeys) {
    SCOPED_TRACE(key);
    for (const char* value : {"0", "1"}) {
      fs::remove_all(out_);
      fs::create_directories(out_);
      const CliResult r = Convert(input, {"--quiet", "--set", std::string(key) + "=" + value});
      EXPECT_EQ(r.status, 0) << r.err;
    }
  }
}

TEST_F(CommandLineTest, DefaultSettingsFileBesideTheExecutableIsNotCreated) {
  // The build puts a settings file beside the program, so a copy of the program runs from a folder
  // of its own that has none, with the RTL inventory that it needs beside it.
  const fs::path program = fs::path(root_ / "bin") / "brastokpas-cli";
  fs::create_directories(program.parent_path());
  fs::copy_file(BRASTOK_CLI, program);
  fs::copy_file(fs::path(BRASTOK_CLI).parent_path() / "delphi-11-android.tsv",
                program.parent_path() / "delphi-11-android.tsv");
  const CliResult r =
      RunCli({"--quiet", "--set", "IsDeclareExternalTypes=0",
              Input("Screen.class", ClassUsingOtherPackage("com/example/Screen", "android/os/Bundle")), out_},
             tmp_, capture_, program.string());
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(FolderEntries(program.parent_path()),
            (std::vector<std::string>{"brastokpas-cli", "delphi-11-android.tsv"}));
  // Without a settings file the RTL inventory beside the program still says where Bundle is.
  EXPECT_EQ(UsesClause(Unit("Androidapi.JNI.com.example.Screen.pas")),
            (std::vector<std::string>{"Androidapi.JNIBridge", "Androidapi.JNI.JavaTypes", "Androidapi.JNI.Os"}));
}

TEST_F(CommandLineTest, DefaultSettingsFileBesideTheExecutableMapsAndroidPackagesToTheRtlUnits) {
  const std::string beside = Utf8FromPath(fs::path(BRASTOK_CLI).parent_path() / "brastokpas.ini");
  // A condition of the test and not of the program. Without this file the run below would still
  // succeed, but with other unit names, and the failure would point to the wrong place.
  ASSERT_TRUE(fs::is_regular_file(beside)) << "the build puts the default settings file beside the program";
  const std::string before = ReadFileBytes(beside);
  const std::string input =
      Input("Screen.class", ClassUsingOtherPackage("com/example/Screen", "android/os/Bundle"));

  // No --settings here, so that the program looks for its default file. The mapping in that file
  // turns the package android.os into the unit Androidapi.JNI.Os, where the test above, without a
  // file, gets Androidapi.JNI.android.os.Bundle.
  const CliResult r = Cli({"--quiet", input, out_});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(
      UsesClause(Unit("Androidapi.JNI.com.example.Screen.pas")),
      (std::vector<std::string>{"Androidapi.JNIBridge", "Androidapi.JNI.JavaTypes", "Androidapi.JNI.Os"}));
  EXPECT_EQ(ReadFileBytes(beside), before) << "the command line must never write the settings file";
}

// ---- Several inputs, the merged unit's name, a chosen set of classes -------------------------------

// A library and a jar it needs both hold com/example/Util.class: the later input's file comes in as
// Util_2.class, both classes are declared in the one merged unit, and that unit is named after the
// first input.
TEST_F(CommandLineTest, TwoJarsGiveOneMergedUnitAndARepeatedEntryOfTheSecondItsFreeName) {
  // Both jars hold the same entry name and the same class name, and only the markers differ. That
  // makes it visible which file kept the name Util.class and which one became Util_2.class.
  const std::string lib = Jar(
      "lib.jar", {{"com/example/Alpha.class", ClassBytes("com/example/Alpha")},
                  {"com/example/Util.class", ClassBytes("com/example/Util", "libUtilMarker"), kDeflated}});
  const std::string deps =
      Jar("deps.jar", {{"com/example/Util.class", ClassBytes("com/example/Util", "depsUtilMarker")},
                       {"com/dep/Gamma.class", ClassBytes("com/dep/Gamma")}});
  struct Case {
    const char* why;
    std::vector<std::string> inputs;
    std::string unitFile;
    std::vector<std::string> markers;  // the Util methods in the unit's order: the first is Util.class's
  };
  const Case cases[] = {
      {"library first", {lib, deps}, "Androidapi.JNI.lib.pas", {"libUtilMarker", "depsUtilMarker"}},
      {"the jar it needs first", {deps, lib}, "Androidapi.JNI.deps.pas", {"depsUtilMarker", "libUtilMarker"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    fs::remove_all(out_);
    fs::create_directories(out_);
    const CliResult r = ConvertAll(c.inputs);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.err, "");
    // The log is the same for either order of the inputs, because the files are sorted by name and
    // the free name is the same. Only the unit's name and the order of the two Util methods depend
    // on which input came first.
    EXPECT_EQ(r.lines(), RunLog({Analysed("com/dep/Gamma.class"), Analysed("com/example/Alpha.class"),
                                 Analysed("com/example/Util.class"), Analysed("com/example/Util_2.class"),
                                 MergedSaved(c.unitFile)}));
    ExpectUnitFiles({c.unitFile});
    const std::string unit = Unit(c.unitFile);
    // Cuts the four characters of ".pas" from the file name, which leaves the name that the unit
    // has to declare itself with.
    EXPECT_TRUE(UnitHasLine(unit, "unit " + c.unitFile.substr(0, c.unitFile.size() - 4) + ";"));
    // The second Util is numbered by its place among the run's class files.
    EXPECT_EQ(UnitLinesContaining(unit, " = interface; //"),
              (std::vector<std::string>{
                  "  JGamma = interface; //com.dep.Gamma", "  JAlpha = interface; //com.example.Alpha",
                  "  JUtil = interface; //com.example.Util", "  JUtil_003 = interface; //com.example.Util"}));
    EXPECT_EQ(UnitLinesContaining(unit, "UtilMarker"),
              (std::vector<std::string>{"    procedure " + c.markers[0] + "; cdecl;",
                                        "    procedure " + c.markers[1] + "; cdecl;"}));
  }
}

// A loose class file is copied in under its own name, or under a free one when an earlier input took
// it; a jar's entry that meets an earlier loose file is given a free name the same way.
TEST_F(CommandLineTest, LooseClassFilesAndJarsInOneRunNeverReplaceAnEarlierFile) {
  const std::string jar = Jar("lib.jar", {{"Extra.class", ClassBytes("x/FromJar")},
                                          {"com/example/Alpha.class", ClassBytes("com/example/Alpha")}});
  // The folder of a loose file is not part of its name in the run: a/Extra.class and b/Extra.class
  // both come in as Extra.class. The class inside each file has a name of its own, so the
  // declarations show which file got which name.
  const std::string loose = Input("a/Extra.class", ClassBytes("x/Loose"));
  const std::string looseTwo = Input("b/Extra.class", ClassBytes("x/LooseTwo"));
  const std::string fromJar = "  JFromJar = interface; //x.FromJar";
  const std::string fromLoose = "  JLoose = interface; //x.Loose";
  const std::string fromLooseTwo = "  JLooseTwo = interface; //x.LooseTwo";
  const std::string alpha = "  JAlpha = interface; //com.example.Alpha";
  struct Case {
    const char* why;
    std::vector<std::string> inputs;
    std::vector<LogLines> log;
    std::string unitFile;
    std::vector<std::string> declarations;  // in the order of the class files
  };
  // The number in a free name counts up until one is free: with Extra.class and Extra_2.class
  // taken by the loose files, the jar's entry becomes Extra_3.class. The capital letter sorts
  // these files before the folder com.
  const Case cases[] = {
      {"jar, then a loose file of a name the jar took",
       {jar, loose},
       {Analysed("Extra.class"), Analysed("Extra_2.class"), Analysed("com/example/Alpha.class"),
        MergedSaved("Androidapi.JNI.lib.pas")},
       "Androidapi.JNI.lib.pas",
       {fromJar, fromLoose, alpha}},
      {"loose file first: the merged unit is named after it",
       {loose, jar},
       {Analysed("Extra.class"), Analysed("Extra_2.class"), Analysed("com/example/Alpha.class"),
        MergedSaved("Androidapi.JNI.Extra.pas")},
       "Androidapi.JNI.Extra.pas",
       {fromLoose, fromJar, alpha}},
      {"two loose files of one name, then the jar",
       {loose, looseTwo, jar},
       {Analysed("Extra.class"), Analysed("Extra_2.class"), Analysed("Extra_3.class"),
        Analysed("com/example/Alpha.class"), MergedSaved("Androidapi.JNI.Extra.pas")},
       "Androidapi.JNI.Extra.pas",
       {fromLoose, fromLooseTwo, fromJar, alpha}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    fs::remove_all(out_);
    fs::create_directories(out_);
    const CliResult r = ConvertAll(c.inputs);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.lines(), RunLog(c.log));
    ExpectUnitFiles({c.unitFile});
    EXPECT_EQ(UnitLinesContaining(Unit(c.unitFile), " = interface; //"), c.declarations);
  }
}

// A later archive large enough to be read into memory on several threads, whose names meet those an
// earlier archive's class files took: the free names follow the archive's order, as one by one, and
// no two entries race for one.
TEST_F(CommandLineTest, LargeSecondArchiveTakesFreeNamesInItsOwnOrder) {
  constexpr int kFolders = 300;
  auto folder = [](int k) {
    char text[16];
    std::snprintf(text, sizeof text, "p%03d", k);
    return std::string(text);
  };
  std::vector<ZipEntry> first, second;
  LogLines expectedLog = RunStartThen({kConverting});
  std::vector<std::string> expectedDeclarations;
  for (int k = 0; k < kFolders; ++k) {
    const std::string p = folder(k), n = std::to_string(k);
    first.push_back({p + "/X.class", ClassBytes(p + "/X" + n)});
    // X.class meets the first archive's file and wants X_2.class, which the next entry names as well.
    second.push_back({p + "/X.class", ClassBytes(p + "/Second" + n), kDeflated});
    second.push_back({p + "/X_2.class", ClassBytes(p + "/Third" + n), kDeflated});
    for (const char* file : {"/X.class", "/X_2.class", "/X_2_2.class"}) {
      const LogLines lines = Analysed(p + file);
      expectedLog.insert(expectedLog.end(), lines.begin(), lines.end());
    }
    for (const char* name : {"X", "Second", "Third"})
      expectedDeclarations.push_back("  J" + std::string(name) + n + " = interface; //" + p + "." + name + n);
  }
  const LogLines tail = MergedSaved("Androidapi.JNI.first.pas");
  expectedLog.insert(expectedLog.end(), tail.begin(), tail.end());
  expectedLog.push_back(kFinished);

  const CliResult r = ConvertAll({Jar("first.jar", first), Jar("second.jar", second)});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(r.lines(), expectedLog);
  ExpectUnitFiles({"Androidapi.JNI.first.pas"});
  EXPECT_EQ(UnitLinesContaining(Unit("Androidapi.JNI.first.pas"), " = interface; //"), expectedDeclarations);
}

TEST_F(CommandLineTest, UnitOptionGivesTheMergedUnitItsWholeName) {
  const std::string lib = Jar("lib.jar", LibraryEntries());
  const std::string deps = Jar("deps.jar", {{"com/dep/Gamma.class", ClassBytes("com/dep/Gamma")}});
  const std::string one = Jar("one.jar", {{"org/one/Only.class", ClassBytes("org/one/Only")}});
  const LogLines alpha = Analysed("com/example/Alpha.class");
  const LogLines beta = Analysed("com/example/Beta.class");
  struct Case {
    const char* why;
    std::vector<std::string> options;
    std::vector<std::string> inputs;
    std::vector<LogLines> log;
    std::vector<std::string> unitFiles;
  };
  // The name is used as given, without a prefix, and a final .pas in either case is taken off
  // before the extension is added. In the last case one class file is left, so the run writes a
  // unit per class and the given name has no effect, without an error.
  const Case cases[] = {
      {"one input",
       {"--unit", "Androidapi.JNI.MyLib"},
       {lib},
       {alpha, beta, MergedSaved("Androidapi.JNI.MyLib.pas")},
       {"Androidapi.JNI.MyLib.pas"}},
      {"two inputs; the name need not start with Androidapi.JNI",
       {"--unit", "MyLib"},
       {lib, deps},
       {Analysed("com/dep/Gamma.class"), alpha, beta, MergedSaved("MyLib.pas")},
       {"MyLib.pas"}},
      {"a file name: .pas is not doubled",
       {"--unit", "Androidapi.JNI.MyLib.pas"},
       {lib},
       {alpha, beta, MergedSaved("Androidapi.JNI.MyLib.pas")},
       {"Androidapi.JNI.MyLib.pas"}},
      {"a file name in capitals", {"--unit", "MyLib.PAS"}, {lib}, {alpha, beta, MergedSaved("MyLib.pas")}, {"MyLib.pas"}},
      {"one class file: a unit of its own, named after its class",
       {"--unit", "Androidapi.JNI.MyLib"},
       {one},
       {Saved("org/one/Only.class", "Androidapi.JNI.org.one.Only")},
       {"Androidapi.JNI.org.one.Only.pas"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    fs::remove_all(out_);
    fs::create_directories(out_);
    const CliResult r = ConvertAll(c.inputs, c.options);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.lines(), RunLog(c.log));
    ExpectUnitFiles(c.unitFiles);
    for (const std::string& file : c.unitFiles) {
      EXPECT_TRUE(UnitHasLine(Unit(file), "unit " + file.substr(0, file.size() - 4) + ";")) << file;
    }
  }
}

// In single mode every class's unit is named after its class, so a name given for the merged unit
// could only be ignored: the run is refused before anything is read.
TEST_F(CommandLineTest, UnitNameInSingleModeIsRefused) {
  // The refusal depends on the option MultiMode and not on how many class files there are. An
  // archive with one class also ends up in single mode, but with MultiMode on it is accepted
  // together with --unit.
  const CliResult r = Convert(Jar("lib.jar", LibraryEntries()), {"--unit", "Androidapi.JNI.MyLib", "--set", "MultiMode=0"});
  EXPECT_EQ(r.status, 2);
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(SplitLines(r.err),
            (std::vector<std::string>{"brastokpas-cli: --unit names the merged unit, but MultiMode is off, so every "
                                      "class gets a unit named after it: leave --unit out, or add --set MultiMode=1",
                                      "Try 'brastokpas-cli --help' for the options and their defaults."}));
  EXPECT_EQ(FolderEntries(out_), std::vector<std::string>{});
}

TEST_F(CommandLineTest, UnitNameThatIsNoDottedPascalIdentifierIsRefused) {
  const std::string lib = Jar("lib.jar", LibraryEntries());
  // Every part between the dots is checked, not only the first or the last. Reserved words count
  // in any case, as "Type" shows, and .pas is removed only at the very end of the name, so the
  // slash in the last case remains and is refused.
  const char* const names[] = {
      "",                    // nothing
      "My-Lib",              // a character no identifier holds
      "Androidapi.JNI.",     // an empty part
      "Androidapi..MyLib",   // another
      "Androidapi.JNI.3rd",  // a part starting with a digit
      "begin.MyLib",         // a reserved word
      "Androidapi.JNI.Type",
      "Androidapi.JNI.MyLib.pas/x",
  };
  for (const char* name : names) {
    SCOPED_TRACE(name);
    // The same refusal is expected for one input and for two.
    for (const std::vector<std::string>& inputs : {std::vector<std::string>{lib}, {lib, lib}}) {
      const CliResult r = ConvertAll(inputs, {"--unit", name});
      EXPECT_EQ(r.status, 2);
      EXPECT_EQ(r.out, "");
      EXPECT_EQ(
          SplitLines(r.err).at(0),
          "brastokpas-cli: --unit " + std::string(name) +
              " is no unit name: it must be Pascal identifiers joined by dots, none of them a reserved word");
      EXPECT_EQ(FolderEntries(out_), std::vector<std::string>{});
    }
  }
}

// Classes of several packages, nested classes, one in the unnamed package, and a damaged class file
// that no pattern below chooses: were it read, the log would report it.
std::vector<ZipEntry> ShapesEntries() {
  // Cut in half so that converting it would have to fail. Every test that expects a log without an
  // error line therefore also proves that the file was passed over.
  const std::string broken = ClassBytes("org/other/Broken");
  return {
      {"com/example/shapes/Circle.class", ClassBytes("com/example/shapes/Circle")},
      {"com/example/shapes/Polygon.class", ClassBytes("com/example/shapes/Polygon"), kDeflated},
      {"com/example/shapes/Polygon$Builder.class", ClassBytes("com/example/shapes/Polygon$Builder")},
      {"com/example/shapes/fancy/Star.class", ClassBytes("com/example/shapes/fancy/Star")},
      {"com/example/Other.class", ClassBytes("com/example/Other")},
      {"org/other/Broken.class", broken.substr(0, broken.size() / 2)},
      {"Root.class", ClassBytes("Root")},
  };
}

TEST_F(CommandLineTest, ClassesOptionConvertsOnlyTheClassFilesItsPatternsName) {
  const std::string jar = Jar("shapes.jar", ShapesEntries());
  // The file mixes Windows and Unix line ends and indents both a pattern and a comment, so it
  // covers how lines are cleaned before they are read. com.example.Other stands only in a comment
  // and must not be chosen.
  const std::string patternFile = Input("patterns.txt",
                                        "# the shapes this app draws\r\n"
                                        "\r\n"
                                        "  com.example.shapes.Circle  \r\n"
                                        "   # com.example.Other\n"
                                        "com.example.shapes.fancy.**\n");
  const LogLines circle = Analysed("com/example/shapes/Circle.class");
  const LogLines builder = Analysed("com/example/shapes/Polygon$Builder.class");
  const LogLines polygon = Analysed("com/example/shapes/Polygon.class");
  const LogLines star = Analysed("com/example/shapes/fancy/Star.class");
  const LogLines other = Analysed("com/example/Other.class");
  const LogLines merged = MergedSaved("Androidapi.JNI.shapes.pas");
  struct Case {
    const char* why;
    std::vector<std::string> options;
    std::vector<LogLines> log;
    std::vector<std::string> unitFiles;
  };
  // The choice between a merged unit and one per class is made after the patterns have been
  // applied, so a pattern that leaves one file leads to a unit named after its class. In the log
  // Polygon$Builder comes before Polygon because "$" sorts before ".", and the folder fancy
  // follows the names in capitals.
  const Case cases[] = {
      {"a full class name: one class file, so a unit of its own",
       {"--classes", "com.example.shapes.Circle"},
       {Saved("com/example/shapes/Circle.class", "Androidapi.JNI.com.example.shapes.Circle")},
       {"Androidapi.JNI.com.example.shapes.Circle.pas"}},
      {"a nested class with $, without its outer class",
       {"--classes", "com.example.shapes.Polygon$Builder"},
       {Saved("com/example/shapes/Polygon$Builder.class",
              "Androidapi.JNI.com.example.shapes.Polygon_Builder")},
       {"Androidapi.JNI.com.example.shapes.Polygon_Builder.pas"}},
      {"a class in the unnamed package",
       {"--classes", "Root"},
       {Saved("Root.class", "Androidapi.JNI.Root")},
       {"Androidapi.JNI.Root.pas"}},
      {"pkg.*: that package only, nested classes included",
       {"--classes", "com.example.shapes.*"},
       {circle, builder, polygon, merged},
       {"Androidapi.JNI.shapes.pas"}},
      {"pkg.**: the package and the packages below it",
       {"--classes", "com.example.shapes.**"},
       {circle, builder, polygon, star, merged},
       {"Androidapi.JNI.shapes.pas"}},
      {"pkg.** of a package with no class of its own",
       {"--classes", "com.**"},
       {other, circle, builder, polygon, star, merged},
       {"Androidapi.JNI.shapes.pas"}},
      {"patterns add up; a file two of them choose comes once",
       {"--classes", "com.example.Other", "--classes", "com.example.shapes.Circle", "--classes",
        "com.example.shapes.*"},
       {other, circle, builder, polygon, merged},
       {"Androidapi.JNI.shapes.pas"}},
      {"@FILE: one pattern a line, blank lines and # lines skipped, blanks around a pattern ignored",
       {"--classes", "@" + patternFile},
       {circle, star, merged},
       {"Androidapi.JNI.shapes.pas"}},
      {"@FILE beside a pattern of the command line",
       {"--classes", "@" + patternFile, "--classes", "com.example.Other"},
       {other, circle, star, merged},
       {"Androidapi.JNI.shapes.pas"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    fs::remove_all(out_);
    fs::create_directories(out_);
    const CliResult r = Convert(jar, c.options);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.lines(), RunLog(c.log));
    ExpectUnitFiles(c.unitFiles);
  }
}

TEST_F(CommandLineTest, PatternThatMatchesNothingIsReportedAndTheRestIsConverted) {
  const std::string jar = Jar("shapes.jar", ShapesEntries());
  const std::string patternFile = Input("patterns.txt", "com.nowhere.**\ncom.example.shapes.Circle\n");
  // Mixes patterns that match with ones that do not. Two files remain in the end, Circle and Star,
  // which is why a merged unit is written.
  const std::vector<std::string> patterns = {
      "com.example.Nope",
      "com.example.shapes.Circle",
      "org.none.*",
      "com.example.Nope",           // given twice, reported once
      "com.example.shapes.circle",  // names differ in case
      "com.example.Other$Inner",
      // Star is matched by all three forms: none of them is reported.
      "com.example.shapes.fancy.*",
      "com.example.shapes.fancy.Star",
      "com.example.shapes.fancy.**",
      "@" + patternFile,
  };
  std::vector<std::string> options;
  for (const std::string& pattern : patterns) options.insert(options.end(), {"--classes", pattern});
  const CliResult r = Convert(jar, options);
  EXPECT_EQ(r.status, 0);
  // One line for each different pattern, in the order in which they were given. A pattern from a
  // file is reported like any other, without the @ or the file's name, and these lines do not
  // change the status.
  EXPECT_EQ(r.err,
            "brastokpas-cli: --classes com.example.Nope matched no class file\n"
            "brastokpas-cli: --classes org.none.* matched no class file\n"
            "brastokpas-cli: --classes com.example.shapes.circle matched no class file\n"
            "brastokpas-cli: --classes com.example.Other$Inner matched no class file\n"
            "brastokpas-cli: --classes com.nowhere.** matched no class file\n");
  EXPECT_EQ(r.lines(), RunLog({Analysed("com/example/shapes/Circle.class"),
                               Analysed("com/example/shapes/fancy/Star.class"),
                               MergedSaved("Androidapi.JNI.shapes.pas")}));
  ExpectUnitFiles({"Androidapi.JNI.shapes.pas"});
}

// Patterns that leave no class file convert nothing: the run says so and exits with 1.
TEST_F(CommandLineTest, PatternsThatLeaveNoClassFileConvertNothing) {
  const std::string jar = Jar("shapes.jar", ShapesEntries());
  const CliResult r = Convert(jar, {"--classes", "com.example.Nope"});
  // The message about the pattern is only a notice; status 1 comes from the run having nothing to
  // convert, as for an archive without class files.
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, "brastokpas-cli: --classes com.example.Nope matched no class file\n");
  EXPECT_EQ(r.lines(), NothingToConvertLog());
  EXPECT_EQ(FolderEntries(out_), std::vector<std::string>{});
}

TEST_F(CommandLineTest, ClassPatternThatIsNoneAndAPatternFileThatCannotServeAreRefused) {
  const std::string jar = Jar("shapes.jar", ShapesEntries());
  const std::string missing = root_ / "missing.txt";
  const std::string commentsOnly = Input("comments.txt", "# com.example.Other\n\n   \n");
  const std::string badLine = Input("bad.txt", "com.example.Other\ncom/example/Circle\n");
  struct Case {
    std::string pattern;
    std::string message;  // the first line of standard error
  };
  const Case cases[] = {
      {"com/example/Circle",
       "brastokpas-cli: --classes: the pattern 'com/example/Circle' holds a path separator; the parts of a "
       "Java name are separated by '.'"},
      {"com.*.Circle",
       "brastokpas-cli: --classes: the pattern 'com.*.Circle' holds a '*' that is not part of a final .* or "
       ".**"},
      {"*", "brastokpas-cli: --classes: the pattern '*' holds a '*' that is not part of a final .* or .**"},
      {"com.***",
       "brastokpas-cli: --classes: the pattern 'com.***' holds a '*' that is not part of a final .* or .**"},
      {".**", "brastokpas-cli: --classes: the pattern '.**' names no package before its .* or .**"},
      {"", "brastokpas-cli: --classes: the pattern '' is empty"},
      {"com..Circle",
       "brastokpas-cli: --classes: the pattern 'com..Circle' has an empty part between its dots"},
      {"com.example.Circle.",
       "brastokpas-cli: --classes: the pattern 'com.example.Circle.' has an empty part between its dots"},
      {"com.example Circle",
       "brastokpas-cli: --classes: the pattern 'com.example Circle' holds a blank or a control character"},
      {"@" + missing,
       "brastokpas-cli: --classes: cannot read the pattern file " + missing + ": No such file or directory"},
      {"@" + commentsOnly,
       "brastokpas-cli: --classes: the pattern file " + commentsOnly + " holds no pattern"},
      {"@" + badLine, "brastokpas-cli: --classes @" + badLine +
                          " line 2: the pattern 'com/example/Circle' holds a path "
                          "separator; the parts of a Java name are separated by '.'"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.pattern);
    // A valid pattern always goes first. It shows that one bad pattern refuses the whole run
    // instead of being left out while the good one is converted.
    const CliResult r = Convert(jar, {"--classes", "com.example.Other", "--classes", c.pattern});
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(SplitLines(r.err).at(0), c.message);
    EXPECT_EQ(FolderEntries(out_), std::vector<std::string>{});
  }
}

// The known declarations: the units the user has, read before the run.
const std::string kKnownUnitsFixture = std::string(BRASTOK_FIXTURES_SRC) + "/known-units";
const std::string kInventoryHeaderLine = "java_class\tpascal_name\tunit";

// The shipped inventory's rows as --list-known prints them: the first row of each class.
LogLines ShippedInventoryFirstRows() {
  const std::string text =
      ReadFileBytes(Utf8FromPath(fs::path(BRASTOK_CLI).parent_path() / "delphi-11-android.tsv"));
  LogLines rows;
  std::set<std::string> classes;
  for (const std::string& line : SplitLines(text)) {
    if (line.empty() || line[0] == '#' || line == kInventoryHeaderLine) continue;
    if (classes.insert(line.substr(0, line.find('\t'))).second) rows.push_back(line);
  }
  return rows;
}

TEST_F(CommandLineTest, ListKnownPrintsTheShippedInventoryWhenNothingElseIsNamed) {
  const CliResult r = Cli({"--settings", settings_, "--list-known"});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.err, "");
  const LogLines lines = r.lines();
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ(lines[0], kInventoryHeaderLine);
  const LogLines rows(lines.begin() + 1, lines.end());
  EXPECT_EQ(rows.size(), 2311u) << "2,321 rows, ten classes of which twice";
  EXPECT_EQ(rows, ShippedInventoryFirstRows());
  EXPECT_NE(std::find(rows.begin(), rows.end(), "java/lang/Class\tJlang_Class\tAndroidapi.JNI.JavaTypes"),
            rows.end());
  EXPECT_EQ(FolderEntries(out_), std::vector<std::string>{});
}

TEST_F(CommandLineTest, ListKnownTakesTheCommandLineThenTheSettingsFileThenTheRtl) {
  const std::string mine = Input("mine.tsv", "com/example/Alpha\tJMyAlpha\tMy.Units\n");
  const std::string settingsUnits = Input("settings.tsv",
                                          "com/example/Settings\tJSettings\tSettings.Unit\n"
                                          "com/example/Beta\tJSettingsBeta\tSettings.Unit\n");
  const std::string settingsRtl =
      Input("settings-rtl.tsv", "java/lang/Object\tJObject\tSettingsRtl.JavaTypes\n");
  const std::string lineRtl = Input("line-rtl.tsv", "java/lang/Object\tJObject\tLineRtl.JavaTypes\n");
  WriteFileBytes(settings_, "[Common]\nRtl=" + settingsRtl + "\n[KnownUnits]\nfirst=" + settingsUnits + "\n");
  const LogLines fromMine = {"com/example/Alpha\tJMyAlpha\tMy.Units"};
  const LogLines fromFolder = {
      "com/example/Alpha$Inner\tJAlpha_Inner\tAndroidapi.JNI.Alpha",
      "com/example/Conditional\tJConditional\tAndroidapi.JNI.Alpha",
      "com/example/AfterBrace\tJAfterBrace\tAndroidapi.JNI.Alpha",
      "com/example/Shared\tJShared\tAndroidapi.JNI.Gamma",
      "com/example/gamma/Gamma\tJGamma\tAndroidapi.JNI.Gamma",
      "com/example/Beta\tJBeta\tAndroidapi.JNI.Beta",
  };
  auto listing = [&](const std::vector<LogLines>& parts) {
    LogLines lines{kInventoryHeaderLine};
    for (const LogLines& part : parts) lines.insert(lines.end(), part.begin(), part.end());
    return lines;
  };
  struct Case {
    const char* why;
    std::vector<std::string> args;
    LogLines expected;
  };
  const Case cases[] = {
      {"--known in order, [KnownUnits], then the settings file's Rtl",
       {"--known", mine, "--known", kKnownUnitsFixture},
       listing({fromMine,
                fromFolder,
                {"com/example/Settings\tJSettings\tSettings.Unit"},
                {"java/lang/Object\tJObject\tSettingsRtl.JavaTypes"}})},
      {"--rtl over the Rtl key; order on the command line counts",
       {"--known", kKnownUnitsFixture, "--known", mine, "--rtl", lineRtl},
       listing({{"com/example/Alpha\tJAlpha\tAndroidapi.JNI.Alpha"},
                fromFolder,
                {"com/example/Settings\tJSettings\tSettings.Unit"},
                {"java/lang/Object\tJObject\tLineRtl.JavaTypes"}})},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    std::vector<std::string> args{"--settings", settings_, "--list-known"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    const CliResult r = Cli(args);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.lines(), c.expected);
  }
  // Inputs with --list-known are a mistake: it converts nothing.
  const CliResult r = Cli({"--settings", settings_, "--list-known", Jar("lib.jar", LibraryEntries()), out_});
  EXPECT_EQ(r.status, 2);
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(
      SplitLines(r.err).at(0),
      "brastokpas-cli: --list-known prints the known declarations and converts nothing: leave out INPUT and "
      "OUTPUT_DIR");
  EXPECT_EQ(FolderEntries(out_), std::vector<std::string>{});
}

TEST_F(CommandLineTest, KnownSourceThatGivesNothingIsRefusedWithStatusTwoBeforeAnythingIsDone) {
  const std::string jar = Jar("lib.jar", LibraryEntries());
  const std::string missing = root_ / "no-such-units";
  const std::string empty = root_ / "empty-units";
  WriteFileBytes(empty + "/Androidapi.JNI.Empty.pas",
                 ReadFileBytes(kKnownUnitsFixture + "/Androidapi.JNI.Empty.pas"));
  struct Case {
    const char* why;
    std::string settings;
    std::vector<std::string> args;
    LogLines err;
  };
  const Case cases[] = {
      {"--known that does not exist",
       "",
       {"--known", missing},
       {"已知单元的路径不存在！", "已知单元：" + missing}},
      {"--known, a folder without declarations",
       "",
       {"--known", empty},
       {"已知单元的路径中没有任何 Java 类的声明！", "已知单元：" + empty}},
      {"--rtl that does not exist, in English",
       "",
       {"--rtl", missing, "--lang", "en"},
       {"The path of known units does not exist!", "RTL: " + missing}},
      {"[KnownUnits] naming a folder that does not exist",
       "[KnownUnits]\nmine=" + missing + "\n",
       {},
       {"已知单元的路径不存在！", "已知单元：" + missing}},
      {"the Rtl key naming a folder without declarations",
       "[Common]\nRtl=" + empty + "\n",
       {},
       {"已知单元的路径中没有任何 Java 类的声明！", "RTL：" + empty}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    WriteFileBytes(settings_, c.settings);
    for (const bool list : {false, true}) {
      SCOPED_TRACE(list ? "--list-known" : "a run");
      std::vector<std::string> args{"--settings", settings_};
      args.insert(args.end(), c.args.begin(), c.args.end());
      if (list) {
        args.push_back("--list-known");
      } else {
        args.insert(args.end(), {jar, out_});
      }
      const CliResult r = Cli(args);
      EXPECT_EQ(r.status, 2);
      EXPECT_EQ(r.out, "") << "nothing logged";
      EXPECT_EQ(SplitLines(r.err), c.err);
      EXPECT_EQ(FolderEntries(out_), std::vector<std::string>{});
    }
  }
}

TEST_F(CommandLineTest, RunLogNamesTheRtlAndEachFurtherSource) {
  const std::string jar = Jar("lib.jar", LibraryEntries());
  const std::string rtl = Input("rtl.tsv",
                                "java_class\tpascal_name\tunit\n"
                                "com/example/Alpha\tJRtlAlpha\tRtl.Units\n"
                                "java/lang/Object\tJObject\tRtl.JavaTypes\n");
  const std::string mine = Input("mine.tsv", "com/example/Mine\tJMine\tMy.Units\n");
  const std::vector<std::string> args{"--known", mine, "--known", kKnownUnitsFixture, "--rtl", rtl};
  struct Case {
    const char* why;
    std::vector<std::string> flags;
    LogLines opening;
  };
  const Case cases[] = {
      {"Chinese",
       {},
       {"", "RTL：读自 " + rtl + "，2 个类，2 个单元", "已知单元：" + mine + "，1 个类，1 个单元",
        "已知单元：" + kKnownUnitsFixture + "，7 个类，3 个单元",
        "已知声明：2 个类重复声明，只取第一个单元中的声明", kLoading}},
      {"English",
       {"--lang", "en"},
       {"", "RTL: read from " + rtl + ", 2 classes in 2 units",
        "Known units: " + mine + ", 1 class in 1 unit",
        "Known units: " + kKnownUnitsFixture + ", 7 classes in 3 units",
        "Known declarations: 2 classes declared twice, taken from the first unit only",
        "Loading the files, please wait..."}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    std::vector<std::string> options = args;
    options.insert(options.end(), c.flags.begin(), c.flags.end());
    const CliResult r = Convert(jar, options);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.err, "");
    const LogLines lines = r.lines();
    ASSERT_GE(lines.size(), c.opening.size());
    EXPECT_EQ(LogLines(lines.begin(), lines.begin() + c.opening.size()), c.opening);
  }
}

TEST_F(CommandLineTest, ProgramFindsTheShippedInventoryBesideItThenInTheSharedDataFolder) {
  // An installation as Linux lays it out: the program in bin/, its data in share/brastokpas/.
  const fs::path program = fs::path(root_ / "usr/bin") / "brastokpas-cli";
  fs::create_directories(program.parent_path());
  fs::copy_file(BRASTOK_CLI, program);
  const fs::path beside = fs::path(BRASTOK_CLI).parent_path() / "delphi-11-android.tsv";
  const std::vector<std::string> list{"--settings", settings_, "--list-known"};

  CliResult r = RunCli(list, tmp_, capture_, program.string());
  EXPECT_EQ(r.status, 2) << "no inventory anywhere";
  const LogLines err = SplitLines(r.err);
  ASSERT_EQ(err.size(), 2u) << r.err;
  EXPECT_EQ(err[0], "已知单元的路径不存在！");
  const std::string named = "RTL：";
  ASSERT_EQ(err[1].rfind(named, 0), 0u) << err[1];
  EXPECT_EQ(PathFromUtf8(err[1].substr(named.size())).lexically_normal(),
            (program.parent_path() / "delphi-11-android.tsv").lexically_normal())
      << "the refusal names the place beside the program";
  EXPECT_EQ(RunCli({"--settings", settings_, Jar("lib.jar", LibraryEntries()), out_}, tmp_, capture_,
                   program.string())
                .status,
            2);
  EXPECT_EQ(FolderEntries(out_), std::vector<std::string>{});

  fs::create_directories(root_ / "usr/share/brastokpas");
  WriteFileBytes(root_ / "usr/share/brastokpas/delphi-11-android.tsv", "a/Shared\tJShared\tShared.Unit\n");
  r = RunCli(list, tmp_, capture_, program.string());
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.lines(), (LogLines{kInventoryHeaderLine, "a/Shared\tJShared\tShared.Unit"}));

  fs::copy_file(beside, program.parent_path() / "delphi-11-android.tsv");
  r = RunCli(list, tmp_, capture_, program.string());
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.lines().size(), 2312u) << "beside the program first";
}

}  // namespace
}  // namespace brastok::testing
