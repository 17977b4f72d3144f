// Every class of the JDK's java.base module parses whole, and fast.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "support/TestClass.h"
#include "support/ClassfileTestSupport.h"
#include "support/Fixtures.h"
#include "support/SanitizerBuild.h"
#include "support/TempDir.h"
#include "translate/ConstantPool.h"

namespace brastok {

using testing::TestClass;
namespace {

using J = TestClass;

// Sanitizer builds run several times slower; the time limit is for plain builds.
constexpr double kSlowdown = testing::kSanitizerSlowdown;

struct ClassBytes {
  std::string name;  // internal name, from the entry's path
  std::string bytes;
};

std::vector<ClassBytes> ReadJavaBaseClasses() {
  testing::TempDir dir("brastok-classfile");
  testing::RunCommand("unzip -qq -o " + testing::ShellQuote(testing::JavaBaseJar()) + " '*.class' -d " +
                      testing::ShellQuote(dir.Path()));
  std::vector<ClassBytes> classes;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(dir.Path())) {
    if (!entry.is_regular_file() || entry.path().extension() != ".class") continue;
    std::string name = entry.path().lexically_relative(dir.Path()).replace_extension().generic_string();
    classes.push_back({std::move(name), testing::ReadFileBytes(entry.path().string())});
  }
  std::sort(classes.begin(), classes.end(),
            [](const ClassBytes& a, const ClassBytes& b) { return a.name < b.name; });
  return classes;
}

// What is wrong with the parse of a well-formed class file, or empty. Every table must be complete,
// and every name index must lead to a Utf8 entry: a parse that lost its place would read names
// from the wrong bytes.
std::string ParseProblem(const J& c, const std::string& expectedName) {
  const TClassFile& cf = c.ClassFile();
  if (c.IsLastNotAClass()) return "not a class";
  if (c.ClassFile().UnknownPoolTagCount != 0) return "unrecognised pool tag";
  if (GetThisClassName(c.ClassFile()) != expectedName) return "this class is " + GetThisClassName(c.ClassFile());
  if (cf.ConstantPool.size() != cf.ConstantPoolCount || cf.Interfaces.size() != cf.InterfacesCount ||
      cf.Fields.size() != cf.FieldsCount || cf.Methods.size() != cf.MethodsCount ||
      cf.Attributes.size() != cf.AttributesCount)
    return "incomplete class tables";
  auto named = [&](uint16_t index) { return !GetUtf8Text(c.ClassFile(), index).empty(); };
  auto attribute = [&](const TAttribute_Info& a) -> std::string {
    if (!named(a.Attribute_Name_Index)) return "attribute name";
    if (a.code_attributes.size() != a.code_attributes_count ||
        a.Exception_tables.size() != a.Exception_Table_Length)
      return "incomplete Code attribute";
    for (const auto& inner : a.code_attributes) {
      if (!named(inner.code_attribute_name_index)) return "inner attribute name";
      for (const auto& row : inner.LocalVariableTables)
        if (!named(row.Name_Index) || !named(row.Descriptor_Index)) return "local variable";
      if (inner.LocalVariableTables.size() + inner.LineNumberTables.size() +
              inner.LocalVariableTypeTables.size() !=
          inner.line_number_table_length)
        return "incomplete inner table";
    }
    return {};
  };
  auto member = [&](const auto& m) -> std::string {
    if (!named(m.Name_Index) || !named(m.Descriptor_Index)) return "member name";
    if (m.Attributes.size() != m.Attributes_Count) return "incomplete member attributes";
    for (const auto& a : m.Attributes)
      if (std::string p = attribute(a); !p.empty()) return p;
    return {};
  };
  for (const auto& f : cf.Fields)
    if (std::string p = member(f); !p.empty()) return "field: " + p;
  for (const auto& m : cf.Methods)
    if (std::string p = member(m); !p.empty()) return "method: " + p;
  for (const auto& a : cf.Attributes)
    if (std::string p = attribute(a); !p.empty()) return "class attribute: " + p;
  return {};
}

TEST(JavaBase, EveryClassParsesWholeAndFast) {
  const std::vector<ClassBytes> classes = ReadJavaBaseClasses();
  ASSERT_GT(classes.size(), 5000u);

  // Parse only: merged mode keeps the unit writer out of the timing.
  // The processor time of this process is measured, not the wall clock: the machine may be busy
  // with other work.
  std::vector<J> converters(classes.size());
  const std::clock_t start = std::clock();
  for (size_t i = 0; i < classes.size(); ++i) {
    converters[i].options.MultiMode = true;
    converters[i].ConvertData(classes[i].bytes, classes[i].name + ".class", "");
  }
  const double seconds = static_cast<double>(std::clock() - start) / CLOCKS_PER_SEC;

  size_t bytes = 0, declared = 0, withCode = 0;
  std::vector<std::string> problems;
  for (size_t i = 0; i < classes.size(); ++i) {
    bytes += classes[i].bytes.size();
    declared += !converters[i].LastUnitName().empty();
    for (const auto& m : converters[i].ClassFile().Methods) withCode += !m.Attributes.empty();
    const std::string problem = ParseProblem(converters[i], classes[i].name);
    if (!problem.empty() && problems.size() < 10) problems.push_back(classes[i].name + ": " + problem);
  }
  EXPECT_TRUE(problems.empty()) << ::testing::PrintToString(problems);
  std::printf("  %zu classes, %zu bytes, parsed in %.3f s of processor time; %zu to declare\n",
              classes.size(), bytes, seconds, declared);
  EXPECT_GT(withCode, 10000u);
  EXPECT_LT(seconds, 2.0 * kSlowdown);
}

}  // namespace
}  // namespace brastok
