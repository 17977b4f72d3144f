// The DEX reader against an independent reading of the same files (Debian's dexdump), and against
// damaged files: every fault is a DexFormatError, never a crash or another exception.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "classfile/DexFile.h"
#include "support/TestClass.h"
#include "support/Fixtures.h"
#include "translate/ConstantPool.h"
#include "translate/MemberTranslation.h"

namespace brastok {

using testing::TestClass;
namespace {

namespace fs = std::filesystem;

// ---- What dexdump shows -------------------------------------------------------------------------

struct Member {
  std::string name, type;
  uint32_t access = 0;
  std::vector<std::string> parameters;  // "name type" of the named parameters, for methods with code
  bool operator==(const Member& o) const {
    return name == o.name && type == o.type && access == o.access && parameters == o.parameters;
  }
};

struct Class {
  std::string descriptor, super;
  uint32_t access = 0;
  std::vector<std::string> interfaces;
  std::vector<Member> fields, methods;  // in the file's order: static then instance, direct then virtual
};

std::ostream& operator<<(std::ostream& out, const Member& m) {
  out << m.name << " " << m.type << " 0x" << std::hex << m.access << std::dec;
  for (const std::string& p : m.parameters) out << " [" << p << "]";
  return out;
}

std::string Quoted(const std::string& line) {
  const size_t open = line.find('\'');
  const size_t close = line.rfind('\'');
  return open == std::string::npos || close == open ? std::string() : line.substr(open + 1, close - open - 1);
}

uint32_t Hex(const std::string& line) {
  return static_cast<uint32_t>(std::stoul(line.substr(line.find("0x")), nullptr, 16));
}

bool StartsWith(const std::string& line, const char* prefix) { return line.rfind(prefix, 0) == 0; }

// One line of a field's or a method's block: its name, type, access flags, and the locals of its
// debug information, which list the named parameters.
void ReadMemberLine(const std::string& line, std::vector<Member>& section, bool& inLocals) {
  if (StartsWith(line, "    #")) {
    section.emplace_back();
    inLocals = false;
  } else if (StartsWith(line, "      name")) {
    section.back().name = Quoted(line);
  } else if (StartsWith(line, "      type")) {
    section.back().type = Quoted(line);
  } else if (StartsWith(line, "      access")) {
    section.back().access = Hex(line) & 0xFFFF;
  } else if (StartsWith(line, "      locals")) {
    inLocals = true;
  } else if (inLocals && StartsWith(line, "        0x")) {
    // "        0x0000 - 0x0002 reg=3 value Ljava/lang/Object;": name and type after the register.
    const std::string rest = line.substr(line.find("reg=") + 4);
    const std::string local = rest.substr(rest.find(' ') + 1);
    // Parameters without a name show as "(null)"; the model has no row for them.
    if (!StartsWith(local, "this ") && !StartsWith(local, "(null) "))
      section.back().parameters.push_back(local);
  } else if (StartsWith(line, "      ")) {
    inLocals = false;
  }
}

std::vector<Class> Dexdump(const std::string& file) {
  std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(("dexdump '" + file + "' 2>/dev/null").c_str(), "r"),
                                             &pclose);
  if (!pipe) throw std::runtime_error("cannot run dexdump");
  std::vector<Class> classes;
  std::vector<Member>* section = nullptr;
  bool inInterfaces = false, inLocals = false;
  char buffer[4096];
  while (std::fgets(buffer, sizeof buffer, pipe.get()) != nullptr) {
    std::string line(buffer);
    while (!line.empty() && (line.back() == '\n' || line.back() == ' ')) line.pop_back();
    if (StartsWith(line, "Class #")) {
      classes.emplace_back();
      section = nullptr;
      inInterfaces = inLocals = false;
      continue;
    }
    if (classes.empty()) continue;
    Class& c = classes.back();
    if (StartsWith(line, "  Class descriptor")) {
      c.descriptor = Quoted(line);
    } else if (StartsWith(line, "  Access flags")) {
      c.access = Hex(line);
    } else if (StartsWith(line, "  Superclass")) {
      c.super = Quoted(line);
    } else if (StartsWith(line, "  Interfaces")) {
      inInterfaces = true;
    } else if (StartsWith(line, "  Static fields") || StartsWith(line, "  Instance fields")) {
      section = &c.fields;
      inInterfaces = false;
    } else if (StartsWith(line, "  Direct methods") || StartsWith(line, "  Virtual methods")) {
      section = &c.methods;
      inInterfaces = false;
    } else if (StartsWith(line, "  source_file_idx")) {
      section = nullptr;
    } else if (inInterfaces && StartsWith(line, "    #")) {
      c.interfaces.push_back(Quoted(line));
    } else if (section != nullptr) {
      ReadMemberLine(line, *section, inLocals);
    }
  }
  return classes;
}

// ---- What the reader lays into the model --------------------------------------------------------

std::vector<std::string> ParameterRows(const TestClass& converter,
                                       const TMethod_Info& method) {
  std::vector<std::string> rows;
  for (const auto& attribute : method.Attributes) {
    for (const auto& table : attribute.code_attributes) {
      for (const auto& row : table.LocalVariableTables)
        rows.push_back(GetUtf8Text(converter.ClassFile(), row.Name_Index) + " " +
                       GetUtf8Text(converter.ClassFile(), row.Descriptor_Index));
    }
  }
  return rows;
}

Class ReadClass(const DexFile& dex, uint32_t index) {
  TestClass converter;
  EXPECT_TRUE(converter.LoadDexClass(dex, index));
  const TClassFile& model = converter.ClassFile();
  Class c;
  c.descriptor = "L" + GetClassNameAt(converter.ClassFile(), model.ThisClass) + ";";
  c.super = model.SuperClass == 0 ? "" : "L" + GetClassNameAt(converter.ClassFile(), model.SuperClass) + ";";
  c.access = model.AccessFlags;
  for (const uint16_t i : model.Interfaces) c.interfaces.push_back("L" + GetClassNameAt(converter.ClassFile(), i) + ";");
  for (const auto& f : model.Fields)
    c.fields.push_back(
        {GetUtf8Text(converter.ClassFile(), f.Name_Index), GetUtf8Text(converter.ClassFile(), f.Descriptor_Index), f.Access_Flags, {}});
  for (const auto& m : model.Methods) {
    c.methods.push_back({GetUtf8Text(converter.ClassFile(), m.Name_Index), GetUtf8Text(converter.ClassFile(), m.Descriptor_Index),
                         m.Access_Flags, ParameterRows(converter, m)});
  }
  return c;
}

DexFile Open(const std::string& path) {
  return DexFile(std::make_shared<const std::string>(testing::ReadFileBytes(path)),
                 fs::path(path).filename().string());
}

void ExpectReaderAgreesWithDexdump(const std::string& path) {
  SCOPED_TRACE(path);
  const std::vector<Class> expected = Dexdump(path);
  const DexFile dex = Open(path);
  ASSERT_FALSE(expected.empty());
  ASSERT_EQ(dex.ClassCount(), expected.size());
  for (uint32_t i = 0; i < dex.ClassCount(); ++i) {
    const Class& want = expected[i];
    SCOPED_TRACE(want.descriptor);
    const Class got = ReadClass(dex, i);
    EXPECT_EQ(got.descriptor, want.descriptor);
    EXPECT_EQ("L" + dex.ClassName(i) + ";", want.descriptor);
    EXPECT_EQ(got.super, want.super);
    EXPECT_EQ(got.access, want.access & 0xFFFF);
    EXPECT_EQ(got.interfaces, want.interfaces);
    EXPECT_EQ(got.fields, want.fields);
    EXPECT_EQ(got.methods, want.methods);
  }
}

TEST(DexReader, AgreesWithDexdumpOnEveryFixtureAndVersion) {
  for (const char* name : {"classes-17", "classes-17-nodebug", "classes-17-params", "classes-17-api26",
                           "classes-11", "classes-8", "androidlib", "commons-lang3"}) {
    ExpectReaderAgreesWithDexdump(testing::DexFixture(name));
  }
}

TEST(DexReader, AgreesWithDexdumpOnGuavaAndJavaBase) {
  ExpectReaderAgreesWithDexdump(testing::DexFixture("guava"));
  for (const char* name : {"classes.dex", "classes2.dex", "classes3.dex"})
    ExpectReaderAgreesWithDexdump(testing::JavaBaseDexFolder() + "/" + name);
}

TEST(DexReader, TellsItsVersion) {
  const std::pair<const char*, const char*> cases[] = {
      {"classes-8", "035"}, {"classes-11", "037"}, {"classes-17-api26", "038"}, {"classes-17", "039"}};
  for (const auto& [name, version] : cases)
    EXPECT_EQ(Open(testing::DexFixture(name)).Version(), version) << name;
}

// The marks a class file keeps in attributes come through as the same attributes: a deprecated
// method, and the names of MethodParameters.
TEST(DexReader, KeepsDeprecationAndMethodParameters) {
  const DexFile dex = Open(testing::DexFixture("classes-17-params"));
  int deprecated = 0, withParameterNames = 0;
  for (uint32_t c = 0; c < dex.ClassCount(); ++c) {
    TestClass converter;
    converter.LoadDexClass(dex, c);
    for (const auto& method : converter.ClassFile().Methods) {
      if (IsDeprecated(converter.ClassFile(), method)) ++deprecated;
      for (const auto& attribute : method.Attributes) {
        if (converter.ClassFile().IsUtf8EntryNamed(attribute.Attribute_Name_Index, "MethodParameters") &&
            !attribute.parameters.empty() && attribute.parameters[0].name_index != 0)
          ++withParameterNames;
      }
    }
  }
  EXPECT_GT(deprecated, 0);
  EXPECT_GT(withParameterNames, 0);
}

// ---- Damaged files --------------------------------------------------------------------------------

// Opens `bytes` and loads every class; true when all of it reads. A DexFormatError says the file or a
// class is damaged; any other exception fails the test.
bool ReadsWhole(const std::string& bytes) {
  std::unique_ptr<DexFile> dex;
  try {
    dex = std::make_unique<DexFile>(std::make_shared<const std::string>(bytes), "damaged.dex");
  } catch (const DexFormatError& error) {
    EXPECT_EQ(std::string(error.what()).rfind("damaged dex file: ", 0), 0u) << error.what();
    return false;
  }
  bool whole = true;
  for (uint32_t c = 0; c < dex->ClassCount(); ++c) {
    TestClass converter;
    try {
      converter.LoadDexClass(*dex, c);
      converter.ConvertLoaded();
    } catch (const DexFormatError&) {
      whole = false;
    }
  }
  return whole;
}

void PutU4(std::string& bytes, size_t offset, uint32_t value) { std::memcpy(&bytes[offset], &value, 4); }
uint32_t GetU4(const std::string& bytes, size_t offset) {
  uint32_t value;
  std::memcpy(&value, &bytes[offset], 4);
  return value;
}

TEST(DexReader, EveryTruncationIsAnError) {
  const std::string whole = testing::ReadFileBytes(testing::DexFixture("androidlib"));
  ASSERT_TRUE(ReadsWhole(whole));
  for (size_t n = 0; n < whole.size(); ++n) {
    // As cut, and with the header's file size made to agree, so that the tables must be checked.
    std::string cut = whole.substr(0, n);
    EXPECT_FALSE(ReadsWhole(cut)) << n;
    if (n >= 0x70) {
      PutU4(cut, 32, static_cast<uint32_t>(n));
      ReadsWhole(cut);  // may read (when only unused bytes were cut) but must not fail otherwise
    }
  }
}

TEST(DexReader, FlippedOffsetsAndCountsAreErrorsOrHarmless) {
  const std::string whole = testing::ReadFileBytes(testing::DexFixture("classes-17-params"));
  const uint32_t size = static_cast<uint32_t>(whole.size());
  // Every count and offset of the header's tables, and of the first class definitions.
  std::vector<size_t> fields;
  for (size_t at = 56; at < 112; at += 4) fields.push_back(at);
  const uint32_t classDefs = GetU4(whole, 100);
  for (size_t c = 0; c < 4; ++c) {
    for (size_t field = 0; field < 8; ++field) fields.push_back(classDefs + 32 * c + 4 * field);
  }
  int errors = 0;
  for (const size_t at : fields) {
    const uint32_t value = GetU4(whole, at);
    for (const uint32_t changed :
         {0xFFFFFFFFu, 0x7FFFFFFFu, size, size - 1, size - 4, value + 1, value * 2 + 4, value ^ 0x80u, 0u}) {
      SCOPED_TRACE("offset " + std::to_string(at) + " set to " + std::to_string(changed));
      std::string damaged = whole;
      PutU4(damaged, at, changed);
      if (!ReadsWhole(damaged)) ++errors;
    }
  }
  EXPECT_GT(errors, static_cast<int>(fields.size()));  // most changes break the file, and are found
}

TEST(DexReader, SizesPastTheEndAndBadHeadersAreErrors) {
  const std::string whole = testing::ReadFileBytes(testing::DexFixture("classes-17"));
  const auto with = [&](size_t at, uint32_t value) {
    std::string bytes = whole;
    PutU4(bytes, at, value);
    return bytes;
  };
  const std::pair<const char*, std::string> cases[] = {
      {"file size past the end", with(32, static_cast<uint32_t>(whole.size() + 1))},
      {"big-endian", with(40, 0x78563412)},
      {"unknown endian tag", with(40, 1)},
      {"header size", with(36, 0x78)},
      {"string ids past the end", with(56, static_cast<uint32_t>(whole.size()))},
      {"class defs past the end", with(96, 0x10000000)},
      {"version 034", std::string(whole).replace(4, 3, "034")},
      {"version 042", std::string(whole).replace(4, 3, "042")},
      {"no magic", std::string(whole).replace(0, 3, "zip")},
  };
  for (const auto& [why, bytes] : cases) EXPECT_FALSE(ReadsWhole(bytes)) << why;
}

// A class whose data counts claim more members than the file holds fails alone; its neighbours read.
TEST(DexReader, DamagedClassDataFailsOnlyItsClass) {
  std::string bytes = testing::ReadFileBytes(testing::DexFixture("classes-17"));
  const DexFile intact(std::make_shared<const std::string>(bytes), "x.dex");
  uint32_t victim = 0;
  while (intact.ClassDefAt(victim).classDataOff == 0) ++victim;
  // The four counts of its class data, each made 0x0FFFFFFF (five ULEB128 bytes would move the rest,
  // so the first count's byte is made a long run of continuation bytes that ends past the data).
  bytes[intact.ClassDefAt(victim).classDataOff] = static_cast<char>(0xFF);
  bytes[intact.ClassDefAt(victim).classDataOff + 1] = static_cast<char>(0xFF);
  bytes[intact.ClassDefAt(victim).classDataOff + 2] = static_cast<char>(0xFF);
  bytes[intact.ClassDefAt(victim).classDataOff + 3] = static_cast<char>(0x7F);
  const DexFile dex(std::make_shared<const std::string>(bytes), "x.dex");
  for (uint32_t c = 0; c < dex.ClassCount(); ++c) {
    TestClass converter;
    if (c == victim) {
      EXPECT_THROW(converter.LoadDexClass(dex, c), DexFormatError);
    } else {
      EXPECT_NO_THROW(converter.LoadDexClass(dex, c)) << dex.ClassName(c);
    }
  }
}

// Class definitions can share their data, which a crafted file uses to make each of its few bytes stand
// for a whole class. Reading them all stops once the work would go far beyond the file's size.
TEST(DexReader, ClassesSharingTheirDataCannotTakeFarMoreThanTheFile) {
  std::string bytes = testing::ReadFileBytes(testing::DexFixture("guava"));
  const DexFile intact(std::make_shared<const std::string>(bytes), "guava.dex");
  uint32_t largest = 0;
  size_t mostMethods = 0;
  for (uint32_t c = 0; c < intact.ClassCount(); ++c) {
    TestClass converter;
    converter.LoadDexClass(intact, c);
    if (converter.ClassFile().Methods.size() > mostMethods) {
      mostMethods = converter.ClassFile().Methods.size();
      largest = c;
    }
  }
  // 60,000 copies of the largest class's definition, appended as the file's class table.
  const uint32_t copies = 60000;
  const std::string definition = bytes.substr(GetU4(bytes, 100) + 32 * size_t{largest}, 32);
  const uint32_t tableAt = static_cast<uint32_t>(bytes.size());
  for (uint32_t k = 0; k < copies; ++k) bytes += definition;
  PutU4(bytes, 96, copies);
  PutU4(bytes, 100, tableAt);
  PutU4(bytes, 32, static_cast<uint32_t>(bytes.size()));
  const DexFile crafted(std::make_shared<const std::string>(bytes), "crafted.dex");
  ASSERT_EQ(crafted.ClassCount(), copies);

  // Kept as a merged run keeps them, until the reading is refused.
  std::vector<std::unique_ptr<TestClass>> kept;
  std::string refusal;
  for (uint32_t c = 0; c < copies && refusal.empty(); ++c) {
    kept.push_back(std::make_unique<TestClass>());
    try {
      kept.back()->LoadDexClass(crafted, c);
    } catch (const DexFormatError& error) {
      refusal = error.what();
    }
  }
  EXPECT_NE(refusal.find("far beyond its size"), std::string::npos) << refusal;
  // Without the allowance the copies would take more than a gigabyte: each holds about a hundred
  // methods. The allowance counts bytes of the model, so how many classes it admits follows the
  // model's size per member (a fifth to a third of the copies).
  EXPECT_GT(mostMethods, 50u);
  EXPECT_LT(kept.size(), copies / 3);
}

}  // namespace
}  // namespace brastok
