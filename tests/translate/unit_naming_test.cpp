// Class and unit names of a converted class, and the names a conversion leaves behind.
#include <gtest/gtest.h>

#include <string>

#include "support/TestClass.h"
#include "support/ClassFileBuilder.h"
#include "support/Fixtures.h"
#include "support/TranslateHelpers.h"
#include "translate/UnitNaming.h"

namespace brastok {

using testing::TestClass;
namespace {

using testing::ClassFileBuilder;
using testing::CompiledClass;
using testing::ParseClass;

// Checks how a class gets its name and how that name becomes a Pascal unit name. Small class files
// are built in memory with a chosen name and parsed, then MakeClassName reads the name and
// ClassUnitName turns it into the unit name; other tests call the naming functions on plain text.
// The tests at the end run conversions and follow the last class and unit names that the converter
// remembers, including when a later input gives no unit.
std::string ClassNamed(const std::string& thisClass) {
  ClassFileBuilder b;
  // java/lang/Object is the one class without a superclass, so it gets an empty one.
  b.SetClass(thisClass, thisClass == "java/lang/Object" ? "" : "java/lang/Object", 0x0021);
  return b.Build();
}

// Slashes become dots and "$" becomes "_", and reserved words are judged by the whole part between
// two dots. In "p/end/Begin$End" the package "end" becomes "end_", but "Begin$End" becomes
// "Begin_End", which is no reserved word and gets nothing added. Blanks around the name are
// already gone from the class name.
TEST(ClassUnitName, DerivesUnitNameFromTheInternalName) {
  struct Case {
    std::string thisClass;
    std::string className;
    std::string unitName;
  };
  const Case cases[] = {
      // "object" is a reserved word, so is "function": such a part of a unit name gets "_".
      {"java/lang/Object", "java/lang/Object", "Androidapi.JNI.java.lang.Object_"},
      {"org/apache/commons/lang3/function/Failable", "org/apache/commons/lang3/function/Failable",
       "Androidapi.JNI.org.apache.commons.lang3.function_.Failable"},
      {"p/end/Begin$End", "p/end/Begin$End", "Androidapi.JNI.p.end_.Begin_End"},
      {"begin", "begin", "Androidapi.JNI.begin_"},
      {"android/app/Notification$Builder", "android/app/Notification$Builder",
       "Androidapi.JNI.android.app.Notification_Builder"},
      {"Foo", "Foo", "Androidapi.JNI.Foo"},
      {"a/b$c/Outer$Inner$Deep", "a/b$c/Outer$Inner$Deep", "Androidapi.JNI.a.b_c.Outer_Inner_Deep"},
      {" \tcom/example/Padded ", "com/example/Padded", "Androidapi.JNI.com.example.Padded"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.thisClass);
    auto converter = ParseClass(ClassNamed(c.thisClass));
    const std::string className = MakeClassName(converter->ClassFile());
    const std::string unitName = ClassUnitName(className);
    EXPECT_EQ(className, c.className);
    EXPECT_EQ(unitName, c.unitName);
    // The converter's own record must agree with what the free functions return for the same class
    // file.
    EXPECT_EQ(converter->LastClassName(), c.className);
    EXPECT_EQ(converter->LastUnitName(), c.unitName);
  }
}

// The input is already dotted here. A part keeps its own spelling and only gains the underscore,
// so "Type" becomes "Type_" although the comparison ignores case. Empty text leaves just the
// prefix with its final dot.
TEST(JavaUnitName, GivesEachReservedWordBetweenTheDotsAnUnderscore) {
  struct Case {
    const char* dotted;
    const char* unit;
  };
  const Case cases[] = {
      {"android.os.Bundle", "Androidapi.JNI.android.os.Bundle"},
      {"org.apache.commons.lang3.function.Failable",
       "Androidapi.JNI.org.apache.commons.lang3.function_.Failable"},
      {"Type.Set.Array", "Androidapi.JNI.Type_.Set_.Array_"},                                   // any case
      {"p.initialization.resourcestring", "Androidapi.JNI.p.initialization_.resourcestring_"},  // the longest
      {"begin", "Androidapi.JNI.begin_"},
      {"p.Begin_End", "Androidapi.JNI.p.Begin_End"},  // a part that merely holds one
      {"p.functions.xend", "Androidapi.JNI.p.functions.xend"},
      {"p..end", "Androidapi.JNI.p..end_"},  // empty parts stay as they are
      {"", "Androidapi.JNI."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.dotted);
    EXPECT_EQ(JavaUnitName(c.dotted), c.unit);
  }
}

// Every part has to pass by itself, and a single bad one rejects the whole name. The "begin_" row
// ties this to JavaUnitName: a reserved word that got its underscore there is accepted here.
TEST(IsValidUnitName, TakesDottedIdentifiersThatAreNoReservedWords) {
  struct Case {
    const char* name;
    bool valid;
  };
  const Case cases[] = {
      {"Androidapi.JNI.MyLib", true},
      {"MyLib", true},
      {"_3rd._party", true},
      {"Androidapi.JNI.名字", true},  // characters outside ASCII are letters
      {"Androidapi.JNI.begin_", true},
      {"", false},
      {".MyLib", false},   // an empty part at the start
      {"MyLib.", false},   // at the end
      {"My..Lib", false},  // between two dots
      {"My-Lib", false},   // a character no identifier holds
      {"My Lib", false},
      {"Androidapi.JNI.3rd", false},  // a part starting with a digit
      {"begin.X", false},             // a reserved word, in any case and at any place
      {"Androidapi.JNI.Type", false},
      {"Androidapi.JNI.END", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(IsValidUnitName(c.name), c.valid);
  }
}

// An empty or blank name in the class file is replaced by the file's path relative to the base
// directory, without the extension and with "/" as separator. "/tmp/base/com/example/Foo.class"
// below "/tmp/base" gives "com/example/Foo", with or without a final delimiter on the base. A file
// outside the base keeps its "../" steps.
TEST(MakeClassName, EmptyClassNameFallsBackToThePathBelowTheBaseDirectory) {
  struct Case {
    const char* comment;
    std::string thisClass;
    std::string fileName;
    std::string baseDir;
    std::string className;
  };
  const Case cases[] = {
      {"base without final delimiter", "", "/tmp/base/com/example/Foo.class", "/tmp/base", "com/example/Foo"},
      {"base with final delimiter", "", "/tmp/base/com/example/Foo.class", "/tmp/base/", "com/example/Foo"},
      {"blank name", "  ", "/tmp/base/Foo.class", "/tmp/base", "Foo"},
      {"Windows separators in the file's own name", "", "/tmp/base/com\\example\\Foo.class", "/tmp/base",
       "com/example/Foo"},
      {"file outside the base", "", "/tmp/other/Foo.class", "/tmp/base", "../other/Foo"},
      {"nested class file", "", "/tmp/base/p/Outer$Inner.class", "/tmp/base", "p/Outer$Inner"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.comment);
    auto converter = ParseClass(ClassNamed(c.thisClass), c.fileName, c.baseDir);
    const std::string className = MakeClassName(converter->ClassFile());
    const std::string unitName = ClassUnitName(className);
    EXPECT_EQ(className, c.className);
    // The expected unit name is worked out from the class name by plain replacement. That holds as
    // long as no row has a reserved word as a path part, because the underscore for it is not
    // added here. The row outside the base turns "../other/Foo" into "...other.Foo" after the
    // prefix.
    std::string expectedUnit = "Androidapi.JNI." + c.className;
    for (char& ch : expectedUnit) {
      if (ch == '/') ch = '.';
      if (ch == '$') ch = '_';
    }
    EXPECT_EQ(unitName, expectedUnit);
  }
}

// The outer class stays in front of the "$", so this is not the innermost name. A name ending in a
// slash gives empty text.
TEST(SimpleClassName, TakesTheTextAfterTheLastSlash) {
  EXPECT_EQ(SimpleClassName("android/app/Notification$Builder"), "Notification$Builder");
  EXPECT_EQ(SimpleClassName("java/lang/Object"), "Object");
  EXPECT_EQ(SimpleClassName("Foo"), "Foo");
  EXPECT_EQ(SimpleClassName("p/"), "");
  EXPECT_EQ(SimpleClassName(""), "");
}

TEST(LastNames, MergedConvertRecordsNamesWithoutWritingAUnit) {
  const std::string path = CompiledClass("classes-17", "fixtures/translate/Outer$Inner");
  TestClass converter;
  // In this mode a successful Convert returns empty text too, because the class is kept for the
  // merged unit. KeptForMergedUnit is what tells success from failure, so the check below needs
  // both.
  converter.options.MultiMode = true;
  EXPECT_TRUE(converter.Convert(path, CompiledClass("classes-17", "")).empty() && converter.KeptForMergedUnit());
  EXPECT_EQ(converter.LastClassName(), "fixtures/translate/Outer$Inner");
  EXPECT_EQ(converter.LastUnitName(), "Androidapi.JNI.fixtures.translate.Outer_Inner");
  EXPECT_FALSE(converter.IsLastNotAClass());

  // The next conversion starts by clearing them: no class file leaves them empty.
  EXPECT_EQ(converter.ConvertData("not a class file", "junk.class", ""), "");
  EXPECT_TRUE(converter.IsLastNotAClass());
  EXPECT_EQ(converter.LastClassName(), "");
  EXPECT_EQ(converter.LastUnitName(), "");

  // So does a class that fails the class filter.
  ClassFileBuilder b;
  // No access flag is set, and with the option below switched off such a class is filtered out.
  b.SetClass("p/Hidden", "java/lang/Object", 0x0000);
  converter.options.IsGetNoAccessForClass = false;
  // Converts a good class again first. The junk input has already emptied the names, so without
  // this step the checks below would pass even if the filter path never cleared them. It also
  // shows that this class still passes with the option off.
  EXPECT_TRUE(converter.Convert(path, "").empty() && converter.KeptForMergedUnit());
  EXPECT_EQ(converter.ConvertData(b.Build(), "p/Hidden.class", ""), "");
  // A filtered class was still a readable class file, so it must not be reported as something
  // else, although it returns empty text just like the junk.
  EXPECT_FALSE(converter.IsLastNotAClass());
  EXPECT_EQ(converter.LastClassName(), "");
  EXPECT_EQ(converter.LastUnitName(), "");
}

// With MultiMode left alone, Convert returns the unit's text at once. The name in its header must
// be the one the converter records, otherwise a file named after LastUnitName would not match the
// unit inside it.
TEST(LastNames, SingleConvertNamesTheUnitItWrites) {
  TestClass converter;
  const std::string text =
      converter.Convert(CompiledClass("classes-17", "fixtures/translate/Outer$Nested"), "");
  EXPECT_EQ(converter.LastClassName(), "fixtures/translate/Outer$Nested");
  EXPECT_EQ(converter.LastUnitName(), "Androidapi.JNI.fixtures.translate.Outer_Nested");
  // The search text includes the semicolon and the CR LF, so a longer unit name or a bare line
  // feed would not match.
  EXPECT_NE(text.find("unit Androidapi.JNI.fixtures.translate.Outer_Nested;\r\n"), std::string::npos);
}

}  // namespace
}  // namespace brastok
