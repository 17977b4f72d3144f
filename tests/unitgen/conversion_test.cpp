// Conversion of one class as a run does it: loading a file and telling class files from other files,
// the class access filter, merged mode, and what Convert gives back.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <stdexcept>
#include <string>

#include "classfile/ClassReading.h"
#include "support/ClassFileBuilder.h"
#include "support/ClassfileTestSupport.h"
#include "support/Fixtures.h"
#include "support/TempDir.h"
#include "support/TestClass.h"
#include "translate/ConstantPool.h"
#include "translate/MemberTranslation.h"
#include "translate/UnitNaming.h"

namespace brastok {

using testing::TestClass;
namespace {

using testing::Bytes;
using testing::ClassFileBuilder;
using testing::CompiledClass;
using testing::TempDir;

// The class name org/sample/Counter with its slashes read as dots, behind the prefix
// Androidapi.JNI. The tests look for it in the text of the unit as well as in LastUnitName.
const char kCounterUnit[] = "Androidapi.JNI.org.sample.Counter";

// Looks at the two names and the unit text but not at the model: a class that was read and then
// filtered out still has its version, flags and pool in ClassFile(), while these three must be
// empty.
void ExpectNoResults(const TestClass& converter) {
  EXPECT_TRUE(converter.LastUnitName().empty());
  EXPECT_TRUE(converter.LastClassName().empty());
  EXPECT_TRUE(converter.Outcome().unit.text.empty());
}

// The defaults are the option table's alone (app/OptionTable.h); a value made anywhere else has
// every option off, so that no second set of defaults can creep in.
TEST(Convert, OptionsMadeOutsideTheTableHaveEveryOptionOff) {
  // A const object without an initializer compiles only if its class has a default constructor of
  // its own or default values for its members.
  const ConversionOptions options;
  // The options are walked through member pointers. The list is written by hand, so a new option
  // is tested only once its member is added here.
  for (bool ConversionOptions::*member :
       {&ConversionOptions::IsGetNoAccessForClass, &ConversionOptions::IsGetNoAccessForItem,
        &ConversionOptions::IsAutoAddDefineANDROID, &ConversionOptions::IsJavaInstanceJI,
        &ConversionOptions::IsAutoAddRegisterTypes, &ConversionOptions::MultiMode,
        &ConversionOptions::IsAutoAddTypeSignatures, &ConversionOptions::IsUsesSuperClass,
        &ConversionOptions::RenameDuplicateClassNameTo_NNN, &ConversionOptions::IsDeclareExternalTypes,
        &ConversionOptions::IsStableGUIDs}) {
    EXPECT_FALSE(options.*member);
  }
  // A model into which nothing was loaded has Major 0. The tests below rely on that value to tell
  // that no version was taken over from a file.
  const TClassFile model;
  EXPECT_EQ(model.Magic, 0u);
  EXPECT_EQ(model.Major, 0);
  EXPECT_EQ(model.UnknownPoolTagCount, 0);
  EXPECT_TRUE(model.SourceName.empty());
}

TEST(Convert, FilesThatAreNotClassFiles) {
  // The binary cases give std::string an explicit length, because construction from a plain
  // literal stops at the first zero byte: the zip header would shrink from eight bytes to five.
  struct Case {
    const char* what;
    std::string bytes;
    // The first four bytes with the high byte first, missing ones counting as zero: 50 4B 03 04
    // gives 0x504B0304, "publ" gives 0x7075626C, CA FE alone gives 0xCAFE0000 and an empty file
    // gives 0.
    uint32_t magic;  // what was read in place of the magic number
  } cases[] = {
      {"empty file", "", 0},
      {"zip archive", std::string("PK\x03\x04\x14\x00\x00\x00", 8), 0x504B0304},
      {"half a magic number", "\xCA\xFE", 0xCAFE0000},
      {"magic one off", std::string("\xCA\xFE\xBA\xBF\x00\x00\x00\x34", 8), 0xCAFEBABF},
      {"text", "public class A {}\n", 0x7075626C},
  };
  TempDir dir("brastok-classfile");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TestClass converter;
    const std::string file = dir.WriteFile("input.class", c.bytes);
    // The result must not start out empty, or the comparison with "" below would hold even if
    // Convert had thrown before giving anything back.
    std::string result = "unset";
    EXPECT_NO_THROW(result = converter.Convert(file, dir.Path()));
    EXPECT_EQ(result, "");
    EXPECT_TRUE(converter.IsLastNotAClass());
    EXPECT_EQ(converter.ClassFile().Magic, c.magic);
    // In the case "magic one off" a plausible version, 00 00 00 34, follows the wrong number.
    // Major stays 0 all the same, so nothing behind the magic is taken over.
    EXPECT_TRUE((converter.ClassFile().Major == 0));
    EXPECT_TRUE(converter.ClassFile().ConstantPool.empty());
    ExpectNoResults(converter);
  }
}

// Two ways of failing are tried: a path that does not exist, and a directory, which on some
// platforms can be opened and fails only when it is read.
TEST(Convert, FileThatCannotBeReadThrowsNamingItAndTheConverterStaysUsable) {
  TempDir dir("brastok-classfile");
  const std::string missing = dir / "no-such-dir/Missing.class";
  const std::string directory = dir.Path();
  for (const std::string& path : {missing, directory}) {
    SCOPED_TRACE(path);
    TestClass converter;
    converter.options.MultiMode = true;
    // A successful conversion comes first, so that there are names and a model that could be left
    // behind. It is an ASSERT because without it the checks for emptiness below would prove
    // nothing.
    ASSERT_TRUE(converter.Convert(CompiledClass("classes-17", "org/sample/Counter"), "").empty() && converter.KeptForMergedUnit());
    try {
      converter.Convert(path, "");
      // Reached only if Convert returned normally; without this line a missing exception would go
      // unnoticed.
      ADD_FAILURE() << "no exception";
    } catch (const std::exception& e) {
      EXPECT_NE(std::string(e.what()).find(path), std::string::npos) << e.what();
    }
    // The results of the earlier file are gone.
    EXPECT_TRUE(converter.IsLastNotAClass());
    ExpectNoResults(converter);
    EXPECT_TRUE((converter.ClassFile().Major == 0));
    EXPECT_TRUE(converter.ClassFile().ConstantPool.empty());

    // The same converter goes on in single mode, which also shows that the options are read at
    // each call and not fixed by the first one.
    converter.options.MultiMode = false;
    const std::string unit = converter.Convert(CompiledClass("classes-17", "org/sample/Counter"), "");
    EXPECT_NE(unit.find(kCounterUnit), std::string::npos);
    EXPECT_FALSE(converter.IsLastNotAClass());
    EXPECT_EQ(converter.LastUnitName(), kCounterUnit);
  }
}

// The table bears out this order of decisions: private, protected, synthetic (0x1000) and module
// (0x8000) rule a class out even next to public, as 0x0003 and 0x8001 show. Otherwise public or
// static lets it in, and a class with neither, such as 0x0020, depends on the option.
TEST(Convert, ClassAccessFilter) {
  struct Case {
    const char* what;
    uint16_t flags;
    bool noAccessOption;  // IsGetNoAccessForClass
    bool converted;
  } cases[] = {
      {"public", 0x0021, false, true},
      {"public final enum", 0x4031, false, true},
      {"public annotation interface", 0x2601, false, true},
      {"static only", 0x0008, false, true},
      {"package-private, option on", 0x0020, true, true},
      {"package-private, option off", 0x0020, false, false},
      {"package-private interface, option on", 0x0600, true, true},
      {"package-private interface, option off", 0x0600, false, false},
      {"private", 0x0002, true, false},
      {"private and public", 0x0003, true, false},
      {"protected", 0x0004, true, false},
      {"protected and public", 0x0005, true, false},
      {"protected and static", 0x000C, true, false},
      {"module descriptor", 0x8000, true, false},
      {"public with module flag", 0x8001, true, false},
      {"synthetic public class", 0x1001, true, false},
      {"package-info", 0x1600, true, false},
  };
  for (const Case& c : cases) {
    for (bool multiMode : {false, true}) {
      SCOPED_TRACE(std::string(c.what) + (multiMode ? ", merged mode" : ", single mode"));
      ClassFileBuilder b;
      b.SetClass("com/example/Foo", "java/lang/Object", c.flags);
      TestClass converter;
      converter.options.IsGetNoAccessForClass = c.noAccessOption;
      converter.options.MultiMode = multiMode;
      // The bytes are handed over directly with a file name beside them, so no file is needed on
      // disk.
      const std::string result = converter.ConvertData(b.Build(), "com/example/Foo.class", "");
      EXPECT_FALSE(converter.IsLastNotAClass());
      // Version and flags are checked before the outcome is looked at: a class that the filter
      // refuses has still been read as a class file.
      EXPECT_EQ(ClassVersionString(converter.ClassFile().Major, converter.ClassFile().Minor), "1.x.0");
      EXPECT_EQ(converter.ClassFile().AccessFlags, c.flags);
      // The filter is also asked directly, which ties its answer to what the conversion did with
      // the same flags and options.
      EXPECT_EQ(IsClassAccessible(c.flags, converter.options), c.converted);
      if (c.converted) {
        // Merged mode gives back an empty string for a kept class too, so the string cannot tell
        // kept from refused; KeptForMergedUnit can.
        if (multiMode)
          EXPECT_TRUE(result.empty() && converter.KeptForMergedUnit());
        else
          EXPECT_NE(result.find("Androidapi.JNI.com.example.Foo"), std::string::npos);
        EXPECT_EQ(converter.LastUnitName(), "Androidapi.JNI.com.example.Foo");
        EXPECT_EQ(converter.LastClassName(), "com/example/Foo");
      } else {
        EXPECT_EQ(result, "");
        ExpectNoResults(converter);
      }
    }
  }
}

// A class is declared under its simple name (after the last "/", "$" read as "_"); one whose simple
// name is no Pascal identifier is left out as a synthetic class is. Without a name in the class file,
// the name made from the file's path is the one tested.
TEST(Convert, ClassWhoseSimpleNameIsNoIdentifierIsNotDeclared) {
  // For example "p/Outer$1" is tested as Outer_1 and passes, while "p/Outer$box-impl" becomes
  // Outer_box-impl and fails on its hyphen. The literal with letters outside ASCII is split before
  // its last "e", because a hex escape takes in each hex digit that follows it and would swallow
  // that letter.
  struct Case {
    const char* what;
    std::string thisClass;
    std::string fileName;
    uint16_t flags;
    bool converted;
  } cases[] = {
      {"package-info of an older compiler: a plain interface", "p/package-info", "p/package-info.class",
       0x0200, false},
      {"package-info, also abstract", "p/package-info", "p/package-info.class", 0x0600, false},
      {"a hyphen", "a/b-c", "a/b-c.class", 0x0021, false},
      {"a leading digit", "p/1Foo", "p/1Foo.class", 0x0021, false},
      {"a dot in the unnamed package", "Foo.Bar", "Foo.Bar.class", 0x0021, false},
      {"a hyphen after the dollar sign", "p/Outer$box-impl", "p/Outer$box-impl.class", 0x0021, false},
      {"a plain name", "p/Foo", "p/Foo.class", 0x0021, true},
      {"nested", "p/Outer$Inner", "p/Outer$Inner.class", 0x0021, true},
      {"a number after the dollar sign", "p/Outer$1", "p/Outer$1.class", 0x0021, true},
      {"a leading dollar sign", "p/$Proxy1", "p/$Proxy1.class", 0x0021, true},
      {"letters outside ASCII",
       "p/Gr\xC3\xBC\xC3\x9F"
       "e",
       "p/x.class", 0x0021, true},
      {"only the simple name is tested", "my-pkg/Foo", "my-pkg/Foo.class", 0x0021, true},
      {"no class name: the file's name", "", "p/package-info.class", 0x0200, false},
      {"no class name: a file named as a class", "", "p/Foo.class", 0x0021, true},
  };
  for (const Case& c : cases) {
    for (bool multiMode : {false, true}) {
      SCOPED_TRACE(std::string(c.what) + (multiMode ? ", merged mode" : ", single mode"));
      ClassFileBuilder b;
      b.SetClass(c.thisClass, "java/lang/Object", c.flags);
      TestClass converter;
      converter.options.MultiMode = multiMode;
      const std::string result = converter.ConvertData(b.Build(), c.fileName, "");
      EXPECT_FALSE(converter.IsLastNotAClass());
      // The flags 0x0600 pass here but are refused in ClassAccessFilter when IsGetNoAccessForClass
      // is off, so this test depends on TestClass starting with that option on. With the flags out
      // of the way, only the name can decide.
      EXPECT_TRUE(IsClassAccessible(c.flags, converter.options)) << "the flags alone pass";
      // This overload adds the name to the decision. MakeClassName supplies it from the model, so
      // the two cases without a class name are judged by package-info and Foo from their paths.
      EXPECT_EQ(IsClassAccessible(c.flags, MakeClassName(converter.ClassFile()), converter.options), c.converted);
      if (c.converted) {
        EXPECT_TRUE(multiMode ? converter.KeptForMergedUnit() : !result.empty());
        EXPECT_FALSE(converter.LastUnitName().empty());
      } else {
        EXPECT_EQ(result, "");
        ExpectNoResults(converter);
      }
    }
  }
}

TEST(Convert, MergedModeOnlyRecordsTheNames) {
  const std::string counter = CompiledClass("classes-17", "org/sample/Counter");
  TestClass merged;
  merged.options.MultiMode = true;
  // An empty result alone would also fit a refused class, hence the second condition.
  EXPECT_TRUE(merged.Convert(counter, "").empty() && merged.KeptForMergedUnit());
  EXPECT_EQ(merged.LastUnitName(), kCounterUnit);
  EXPECT_EQ(merged.LastClassName(), "org/sample/Counter");
  // LastUnitName holds the name the class would have as a unit of its own, while the outcome's
  // unit stays blank because no text was produced for it.
  EXPECT_TRUE(merged.Outcome().unit.unitName.empty()) << "no unit is written";

  TestClass single;
  const std::string unit = single.Convert(counter, "");
  EXPECT_NE(unit.find(kCounterUnit), std::string::npos);
  EXPECT_EQ(single.LastUnitName(), kCounterUnit);
  EXPECT_EQ(single.LastClassName(), "org/sample/Counter");
  // The line break is part of the search text, so the declaration has to end there and the unit
  // has to use CR LF.
  EXPECT_NE(unit.find("  JCounter = interface; //org.sample.Counter\r\n"), std::string::npos);
}

TEST(Convert, EachConvertStartsFromAnEmptyModel) {
  // A class whose pool ends at an unknown tag, then a file that is no class file.
  Bytes odd;
  // Magic, minor 0, major 50, then a pool count of 4, which means three entries: the text "A", a
  // class entry pointing to it, and a tag 2, which the class file format does not define.
  odd.U4(0xCAFEBABE).U2(0).U2(50).U2(4).U1(1).U2(1).Raw("A").U1(7).U2(1).U1(2);
  // Counted from the tag byte on, the remaining bytes line up as access flags 0x0221, class entry
  // 2, no super class, and zero interfaces, fields, methods and attributes.
  odd.U1(0x21).U2(2).U2(0).U2(0).U2(0).U2(0).U2(0);
  TestClass converter;
  converter.options.MultiMode = true;
  EXPECT_TRUE(converter.ConvertData(odd.str(), "A.class", "").empty() && converter.KeptForMergedUnit());
  EXPECT_EQ(converter.ClassFile().UnknownPoolTagCount, 1);
  // Major 50 is Java 6: the middle number is the major version less 44.
  EXPECT_EQ(ClassVersionString(converter.ClassFile().Major, converter.ClassFile().Minor), "1.6.0");
  EXPECT_EQ(converter.LastClassName(), "A");

  EXPECT_EQ(converter.ConvertData("plain text", "B.class", ""), "");
  EXPECT_TRUE(converter.IsLastNotAClass());
  // A count carried over from the first class would still be 1 here.
  EXPECT_EQ(converter.ClassFile().UnknownPoolTagCount, 0);
  EXPECT_TRUE((converter.ClassFile().Major == 0));
  ExpectNoResults(converter);
  const auto& cf = converter.ClassFile();
  EXPECT_EQ(cf.ConstantPoolCount, 0);
  EXPECT_TRUE(cf.ConstantPool.empty());
  EXPECT_EQ(cf.AccessFlags, 0);
  EXPECT_EQ(cf.Major, 0);
}

TEST(Convert, ModuleDescriptorIsNoClassToDeclare) {
  TempDir dir("brastok-classfile");
  // A real descriptor is taken from java.base because its pool holds module and package entries,
  // which the pool checks below need.
  const std::string file =
      dir.WriteFile("module-info.class", testing::JarEntryBytes(testing::JavaBaseJar(), "module-info.class"));
  for (bool multiMode : {false, true}) {
    SCOPED_TRACE(multiMode ? "merged mode" : "single mode");
    TestClass converter;
    converter.options.MultiMode = multiMode;
    EXPECT_EQ(converter.Convert(file, dir.Path()), "");
    EXPECT_FALSE(converter.IsLastNotAClass());
    EXPECT_EQ(converter.ClassFile().UnknownPoolTagCount, 0) << "module and package entries are read as such";
    ExpectNoResults(converter);
    const auto& cf = converter.ClassFile();
    EXPECT_EQ(cf.AccessFlags & ACC_MODULE, ACC_MODULE);

    bool moduleNamed = false, langPackage = false;
    for (const auto& entry : cf.ConstantPool) {
      // In the class file format tag 19 is a module entry and tag 20 a package entry; both consist
      // of a two-byte index of the name's text.
      if (entry.Tag != 19 && entry.Tag != 20) continue;
      // The size has to be certain before two bytes are copied out, so this ends the test instead
      // of merely noting a failure.
      ASSERT_EQ(entry.Info.size(), 2u);
      uint16_t name;
      // The bytes are used as an index just as they stand, so Info must hold the number in the
      // machine's own byte order and not in the big-endian order of the file.
      std::memcpy(&name, entry.Info.data(), 2);
      const std::string text = GetUtf8Text(converter.ClassFile(), name);
      if (entry.Tag == 19 && text == "java.base") moduleNamed = true;
      if (entry.Tag == 20 && text == "java/lang") langPackage = true;
    }
    EXPECT_TRUE(moduleNamed);
    EXPECT_TRUE(langPackage);
    // The pool was read whole, so the attributes behind it are named properly.
    ASSERT_FALSE(cf.Attributes.empty());
    for (const auto& a : cf.Attributes) EXPECT_FALSE(GetUtf8Text(converter.ClassFile(), a.Attribute_Name_Index).empty());
  }
}

TEST(Convert, PackageInfoIsNoClassToDeclare) {
  for (const char* set : {"classes-8", "classes-17"}) {
    for (bool multiMode : {false, true}) {
      SCOPED_TRACE(std::string(set) + (multiMode ? ", merged mode" : ", single mode"));
      TestClass converter;
      converter.options.MultiMode = multiMode;
      EXPECT_EQ(converter.Convert(CompiledClass(set, "fixtures/classfile/package-info"), ""), "");
      EXPECT_FALSE(converter.IsLastNotAClass());
      // 0x1600 is synthetic (0x1000), abstract (0x0400) and interface (0x0200). The synthetic flag
      // alone keeps the class out, before its hyphenated name matters.
      EXPECT_EQ(converter.ClassFile().AccessFlags, 0x1600);
      EXPECT_EQ(GetThisClassName(converter.ClassFile()), "fixtures/classfile/package-info");
      ExpectNoResults(converter);

      // The package annotation is there in the model all the same.
      bool annotated = false;
      // An annotation's type is stored as a descriptor, so the name is compared with its leading L
      // and closing semicolon.
      for (const auto& a : converter.ClassFile().Attributes)
        for (const auto& an : a.RuntimeVisibleAnnotations.annotations)
          annotated |= GetUtf8Text(converter.ClassFile(), an.type_index) == "Lfixtures/classfile/PackageMark;";
      EXPECT_TRUE(annotated);
    }
  }
}

}  // namespace
}  // namespace brastok
