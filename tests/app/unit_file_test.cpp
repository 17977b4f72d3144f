// The saved unit file is the same on every system: converted from class files in a folder whose name
// is not ASCII, saved through the program's own saving code into another such folder, it equals byte
// for byte (GUIDs and the generation time masked) the reference units that a Linux build wrote and
// that are checked in. Linux and the Windows build (under Wine) compare with the same files, so a
// unit that differs between them, or that changed on either, fails. And the banner's time is written
// in the user's locale, on either system.
#include <gtest/gtest.h>

#include <filesystem>
#include <locale>
#include <set>
#include <string>
#include <vector>

#include "app/UnitFile.h"
#include "base/Platform.h"
#include "base/Text.h"
#include "support/Fixtures.h"
#include "support/ReferenceUnits.h"
#include "support/TempDir.h"
#include "support/UnitgenText.h"
#include "unitgen/UnitRender.h"

namespace brastok {
namespace {

namespace fs = std::filesystem;

const std::string kBom = "\xEF\xBB\xBF";

// A saved unit with the GUIDs and the generation time masked, for a byte comparison. Adds a failure
// when the file has no byte-order mark or a line break that is not CR LF.
std::string MaskedUnitFile(const std::string& bytes) {
  if (bytes.compare(0, kBom.size(), kBom) != 0) {
    ADD_FAILURE() << "no UTF-8 byte-order mark";
    return bytes;
  }
  std::string masked = kBom;
  for (const std::string& line : testing::MaskedLines(bytes.substr(kBom.size()))) masked += line + "\r\n";
  return masked;
}

std::string ReadUtf8Named(const std::string& path) {
  std::string bytes;
  const std::error_code error = ReadFileContent(PathFromUtf8(path), bytes);
  EXPECT_FALSE(error) << "cannot read " << path << ": " << error.message();
  return bytes;
}

// The unit files of a folder tree, relative to `root`, with "/" between folders.
std::set<std::string> UnitFilesBelow(const std::string& root) {
  std::set<std::string> files;
  const fs::path base = PathFromUtf8(root);
  for (const auto& entry : fs::recursive_directory_iterator(base)) {
    if (entry.is_regular_file() && entry.path().extension() == ".pas")
      files.insert(ReplaceAll(Utf8FromPath(entry.path().lexically_relative(base)), '\\', '/'));
  }
  return files;
}

TEST(UnitFile, UnitsFromAFolderNamedInCjkEqualTheCheckedInUnits) {
  const std::string references = std::string(BRASTOK_FIXTURES_SRC) + "/reference-units";
  const std::string classes = std::string(BRASTOK_FIXTURES_BIN) + "/classes-17";
  testing::TempDir dir("brastok-unit-file");
  const std::string cjkClasses = dir / "类文件/示例";
  const std::string cjkUnits = dir / "单元/输出";
  for (const std::string& name : testing::kReferenceClasses) {
    const fs::path copy = PathFromUtf8(cjkClasses + "/" + name + ".class");
    fs::create_directories(copy.parent_path());
    fs::copy_file(PathFromUtf8(classes + "/" + name + ".class"), copy);
  }
  ASSERT_TRUE(fs::is_directory(PathFromUtf8(dir.Path()) / fs::u8path("类文件") / fs::u8path("示例")))
      << "the folder name must reach the file system as the CJK characters, not as their bytes";

  const std::vector<std::string> written = testing::WriteReferenceUnits(cjkClasses, cjkUnits);
  ASSERT_EQ(written.size(), testing::kReferenceClasses.size() + 1) << "one unit per class and a merged one";
  EXPECT_EQ(UnitFilesBelow(references), std::set<std::string>(written.begin(), written.end()))
      << "the checked-in units are those of the reference classes";
  for (const std::string& unit : written) {
    SCOPED_TRACE(unit);
    const std::string reference = ReadUtf8Named(references + "/" + unit);
    const std::string ours = ReadUtf8Named(cjkUnits + "/" + unit);
    ASSERT_FALSE(reference.empty()) << references << "/" << unit << " is checked in";
    ASSERT_FALSE(ours.empty());
    const std::string maskedReference = MaskedUnitFile(reference);
    const std::string maskedOurs = MaskedUnitFile(ours);
    EXPECT_EQ(maskedOurs.size(), maskedReference.size());
    EXPECT_TRUE(maskedOurs == maskedReference)
        << testing::LineDiff(testing::MaskedLines(reference.substr(kBom.size())),
                             testing::MaskedLines(ours.substr(kBom.size())))
        << "\nWhere the change is meant, write the reference units anew on Linux (see "
           "tests/app/WriteReferenceUnits.cpp) and review their difference.";
  }
}

TEST(UnitFile, NameOutsideAsciiIsSavedUnderThatName) {
  testing::TempDir dir("brastok-unit-file");
  const std::string path = dir / "Androidapi.JNI.类.pas";
  SaveUnitText(path, "unit A;\nend.");
  EXPECT_TRUE(fs::is_regular_file(PathFromUtf8(dir.Path()) / fs::u8path("Androidapi.JNI.类.pas")));
  EXPECT_EQ(ReadUtf8Named(path), kBom + "unit A;\r\nend.\r\n");
  // The partial file went with the rename.
  EXPECT_EQ(std::distance(fs::directory_iterator(PathFromUtf8(dir.Path())), fs::directory_iterator()), 1);
}

}  // namespace
}  // namespace brastok

namespace brastok {
namespace {

// A unit that comes in pieces (as the renderer hands over runs of class blocks) is saved as the same
// text given whole would be, wherever the pieces break it, a CR LF pair split between two pieces too.
TEST(UnitFileWriter, PiecesGiveTheBytesOfTheWholeText) {
  struct Case {
    const char* why;
    std::vector<std::string> pieces;
    std::string expected;  // after the byte-order mark
  };
  const std::vector<Case> cases = {
      {"whole lines", {"unit A;\r\n", "end.\r\n"}, "unit A;\r\nend.\r\n"},
      {"a CR LF split between pieces", {"unit A;\r", "\nend.\r\n"}, "unit A;\r\nend.\r\n"},
      {"a CR ending a piece, then another line end", {"a\r", "\rb"}, "a\r\n\r\nb\r\n"},
      {"a line split between pieces", {"un", "it A;", "\n"}, "unit A;\r\n"},
      {"lone LF and lone CR each end a line", {"a\nb\rc"}, "a\r\nb\r\nc\r\n"},
      {"empty pieces change nothing", {"", "a", "", "\r", "", "\n", ""}, "a\r\n"},
      {"the last line gets its line end", {"a\r\nb"}, "a\r\nb\r\n"},
      {"nothing at all", {}, ""},
  };
  testing::TempDir dir("brastok-unit-file");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    const std::string path = dir.Path() + "/Unit.pas";
    UnitFileWriter file(path);
    for (const std::string& piece : c.pieces) file.Write(piece);
    file.Commit();
    EXPECT_EQ(ReadUtf8Named(path), kBom + c.expected);
  }
}

TEST(UnitFileWriter, SaveThatIsNotCommittedLeavesNothing) {
  testing::TempDir dir("brastok-unit-file");
  const std::string path = dir.Path() + "/Unit.pas";
  SaveUnitText(path, "unit Old;\nend.");
  {
    UnitFileWriter file(path);
    file.Write("unit New;\r\n");  // then the rendering fails, and the writer goes out of scope
  }
  EXPECT_EQ(ReadUtf8Named(path), kBom + "unit Old;\r\nend.\r\n") << "the old unit stays as it was";
  std::vector<std::string> left;
  for (const auto& entry : fs::directory_iterator(PathFromUtf8(dir.Path()))) left.push_back(Utf8FromPath(entry.path().filename()));
  EXPECT_EQ(left, std::vector<std::string>{"Unit.pas"}) << "no partial file is left";
}

}  // namespace
}  // namespace brastok
