// A merged unit over every class of a real archive: the classes of the installed JDK's java.base
// module, unpacked at test time. The unit must come out whole: one forward declaration, one class
// block and one registration per class, blocks after their super classes, CR LF after every line.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "base/Text.h"
#include "support/TempDir.h"
#include "support/UnitgenText.h"
#include "translate/ConstantPool.h"

namespace brastok {

using testing::MergedUnitOfArchive;
using testing::TestClass;
using testing::TestClassList;
namespace {

namespace fs = std::filesystem;
using testing::TempDir;

double SecondsSince(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

TEST(JavaBaseJar, MergedUnitOverEveryClassIsWhole) {
  TempDir dir("brastok-unitgen");
  const std::string jar = testing::JavaBaseJar();
  ASSERT_TRUE(fs::exists(jar)) << jar;
  const std::string command = "unzip -q -o '" + jar + "' -d '" + dir.Path() + "' '*.class'";
  ASSERT_EQ(std::system(command.c_str()), 0) << command;

  std::vector<std::string> files;
  for (const auto& entry : fs::recursive_directory_iterator(dir.Path())) {
    if (entry.is_regular_file() && entry.path().extension() == ".class")
      files.push_back(entry.path().string());
  }
  std::sort(files.begin(), files.end());
  ASSERT_GT(files.size(), 1000u);

  // As the conversion run does it: one place per class file, empty where a file yields nothing.
  auto start = std::chrono::steady_clock::now();
  std::vector<std::unique_ptr<TestClass>> owned;
  TestClassList list;
  std::vector<std::string> classNames;  // of the non-null entries, in list order
  for (const std::string& file : files) {
    auto converter = std::make_unique<TestClass>();
    converter->options.MultiMode = true;
    converter->options.IsUsesSuperClass = true;
    converter->options.RenameDuplicateClassNameTo_NNN = true;
    if ((converter->Convert(file, dir.Path()), converter->KeptForMergedUnit())) {
      classNames.push_back(converter->LastClassName());
      list.push_back(converter.get());
    } else {
      list.push_back(nullptr);
    }
    owned.push_back(std::move(converter));
  }
  const double parseSeconds = SecondsSince(start);
  ASSERT_GT(classNames.size(), 1000u);

  start = std::chrono::steady_clock::now();
  std::string jarName = jar;
  const std::string text = MergedUnitOfArchive(list, jarName);
  const double writeSeconds = SecondsSince(start);
  std::cout << "[ timing   ] java.base: " << files.size() << " class files, " << classNames.size()
            << " classes declared; parsing " << parseSeconds << " s, writing the merged unit " << writeSeconds
            << " s (" << text.size() << " bytes)\n";
  EXPECT_EQ(jarName.substr(jarName.rfind('/') + 1), "Androidapi.JNI.java.base.pas");

  // CR LF after every line, the last one too, and no CR elsewhere.
  size_t lineFeeds = 0, pairs = 0, returns = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    lineFeeds += text[i] == '\n';
    returns += text[i] == '\r';
    pairs += text[i] == '\n' && i > 0 && text[i - 1] == '\r';
  }
  EXPECT_EQ(lineFeeds, pairs);
  EXPECT_EQ(returns, pairs);
  ASSERT_GE(text.size(), 2u);
  EXPECT_EQ(text.substr(text.size() - 2), "\r\n");

  const std::vector<std::string> lines = testing::SplitUnitLines(text);
  EXPECT_EQ(lines[11], "unit Androidapi.JNI.java.base;");
  EXPECT_EQ(lines.back(), "end.");

  std::vector<std::string> forwardComments, forwardNames, registered;
  std::map<std::string, size_t> blockAt;  // class internal name -> line of its JavaSignature
  size_t guidLines = 0, importClasses = 0, typeInfoLines = 0;
  for (size_t i = 0; i < lines.size(); ++i) {
    const std::string& line = lines[i];
    const size_t forward = line.find(" = interface; //");
    if (line.rfind("  J", 0) == 0 && forward != std::string::npos) {
      forwardNames.push_back(line.substr(3, forward - 3));
      forwardComments.push_back(line.substr(forward + 16));
    } else if (line.rfind("  [JavaSignature('", 0) == 0) {
      const std::string name = line.substr(18, line.size() - 18 - 3);
      EXPECT_TRUE(blockAt.emplace(name, i).second) << "second block for " << name;
    } else if (line.rfind("  TRegTypes.RegisterType('", 0) == 0) {
      registered.push_back(line);
    } else if (line.rfind("    TypeInfo(Androidapi.JNI.java.base.J", 0) == 0) {
      ++typeInfoLines;
    } else if (line.rfind("  TJ", 0) == 0 && line.find(" = class(TJavaGenericImport<") != std::string::npos) {
      ++importClasses;
    } else if (testing::IsVersion4GuidText(testing::GuidOfLine(line))) {
      ++guidLines;
    }
  }

  const size_t n = classNames.size();
  ASSERT_EQ(forwardComments.size(), n);
  for (size_t i = 0; i < n; ++i) {
    ASSERT_EQ(forwardComments[i], ReplaceAll(classNames[i], '/', '.'))
        << "forward declarations keep list order";
  }
  EXPECT_EQ(blockAt.size(), n);
  EXPECT_EQ(registered.size(), n);
  EXPECT_EQ(typeInfoLines, n);
  EXPECT_EQ(importClasses, n);
  EXPECT_EQ(guidLines, 2 * n);

  std::set<std::string> upperNames;
  for (const std::string& name : forwardNames) upperNames.insert(UpperAscii(name));
  EXPECT_EQ(upperNames.size(), n) << "duplicate simple names are numbered apart";

  // Every class block stands after the block of a super class declared in the same unit.
  size_t derived = 0;
  for (const TestClass* e : list) {
    if (e == nullptr) continue;
    const auto self = blockAt.find(e->LastClassName());
    const auto parent = blockAt.find(GetSuperClassName(e->ClassFile()));
    ASSERT_NE(self, blockAt.end()) << e->LastClassName();
    if (parent == blockAt.end() || parent == self) continue;
    ++derived;
    EXPECT_LT(parent->second, self->second)
        << e->LastClassName() << " before its super class " << parent->first;
  }
  EXPECT_GT(derived, n / 4) << "java.base has many classes whose super class it declares itself";
}

}  // namespace
}  // namespace brastok
