// Text rules under every name the translation makes: trimming, ASCII-only case rules, UTF-8 decoding
// of pool entries, the identifier test, and paths taken apart as text.
#include "base/Text.h"
#include "base/PathText.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

namespace brastok {
namespace {

const std::string kFffd = "\xEF\xBF\xBD";

std::string Decode(const std::string& bytes) {
  return DecodeUtf8(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
}

TEST(Trim, RemovesControlCharactersAndBlanksAtBothEndsOnly) {
  struct Case {
    const char* comment;
    std::string input;
    std::string expected;
  };
  const Case cases[] = {
      {"blanks and tabs", " \t name \r\n", "name"},
      {"NUL and other controls count as white space", std::string("\0\x01\x1F name\x20\x00", 10), "name"},
      {"inner blanks stay", "  a b  ", "a b"},
      {"DEL (0x7F) is not white space", "\x7Fname\x7F", "\x7Fname\x7F"},
      {"no-break space (U+00A0) is not white space", "\xC2\xA0name", "\xC2\xA0name"},
      {"all blank", " \t\r\n ", ""},
      {"empty", "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.comment);
    EXPECT_EQ(std::string(Trim(c.input)), c.expected);
    EXPECT_EQ(IsBlank(c.input), c.expected.empty());
  }
}

TEST(CaseRules, TouchOnlyAsciiLetters) {
  EXPECT_EQ(UpperAscii("abc-xyz_09"), "ABC-XYZ_09");
  // Letters outside A-Z keep their case: é stays é, ß stays ß.
  EXPECT_EQ(UpperAscii("été"), "éTé");
  EXPECT_EQ(UpperAscii("straße"), "STRAßE");

  EXPECT_TRUE(SameTextAscii("LocalVariableTable", "LOCALVARIABLETABLE"));
  EXPECT_TRUE(SameTextAscii("", ""));
  EXPECT_FALSE(SameTextAscii("é", "É"));  // é and É differ: only A-Z fold
  EXPECT_FALSE(SameTextAscii("abc", "abcd"));
  // '@' and '`' sit next to the letters in ASCII; folding by bit masks would mix them up.
  EXPECT_FALSE(SameTextAscii("@", "`"));
  EXPECT_FALSE(SameTextAscii("[", "{"));
}

TEST(DecodeUtf8, ValidTextComesBackExactly) {
  const std::string valid[] = {
      "",
      "java/lang/Object",
      "größe",                     // two-byte forms
      "\xE4\xB8\xAD\xE6\x96\x87",  // three-byte forms
      "\xF0\x9F\x98\x80",          // a character outside the BMP
      "\xEF\xBF\xBD",              // U+FFFD itself is valid
      "\xED\x9F\xBF\xEE\x80\x80",  // U+D7FF and U+E000 around the surrogates
      "\xF4\x8F\xBF\xBF",          // U+10FFFF, the last code point
  };
  for (const std::string& text : valid) {
    SCOPED_TRACE(text);
    EXPECT_EQ(Decode(text), text);
  }
}

// One U+FFFD per maximal subpart, as Python's decoder with errors="replace" gives for each input.
TEST(DecodeUtf8, InvalidSequencesGetOneReplacementPerMaximalSubpart) {
  struct Case {
    const char* comment;
    std::string input;
    std::string expected;
  };
  const std::string f = kFffd;
  const Case cases[] = {
      {"modified UTF-8 NUL (C0 80)",
       "a\xC0\x80"
       "b",
       "a" + f + f + "b"},
      {"high surrogate encoded alone (ED A0 80)", "\xED\xA0\x80", f + f + f},
      {"surrogate pair encoded one by one", "\xED\xA0\xBD\xED\xB8\x80", f + f + f + f + f + f},
      {"truncated three-byte sequence at the end", "x\xE2\x82", "x" + f},
      {"truncated three-byte sequence before ASCII",
       "\xE2\x82"
       "A",
       f + "A"},
      {"truncated four-byte sequence", "\xF0\x9F\x98", f},
      {"overlong three-byte form", "\xE0\x80\x80", f + f + f},
      {"overlong four-byte form", "\xF0\x80\x80\x80", f + f + f + f},
      {"past U+10FFFF", "\xF4\x90\x80\x80", f + f + f + f},
      {"lead byte F5 never starts a sequence", "\xF5\x80", f + f},
      {"stray continuation bytes", "\x80\xBF", f + f},
      {"byte FF", "\xFF", f},
      {"truncated two-byte sequence at the end", "a\xC3", "a" + f},
      {"second lead byte cuts the first sequence", "\xC3\xC3\xA9", f + "\xC3\xA9"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.comment);
    EXPECT_EQ(Decode(c.input), c.expected);
  }
}

TEST(IsIdentifierText, AcceptsPascalIdentifiersAndNonAsciiLetters) {
  struct Case {
    const char* text;
    bool expected;
  };
  const Case cases[] = {
      // Identifiers, "$" already replaced as the translation does before testing.
      {"value", true},
      {"_", true},
      {"_completion", true},
      {"this_0", true},
      {"a1", true},
      // Characters outside ASCII count as letters, also in first place.
      {"größe", true},
      {"été", true},
      // Not identifiers.
      {"", false},
      {"1abc", false},
      {"9", false},
      {"box-impl", false},
      {"<set-?>", false},
      {"<init>", false},
      {"$completion", false},
      {"a b", false},
      {"a.b", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(IsIdentifierText(c.text), c.expected);
  }
}

// A path's file name and folder: the slash separates on every system; on Windows also the backslash
// and a drive's colon, as a Windows user types a path (C:\libs\my.jar names my.jar).
TEST(PathText, FileNameAndFolderOfAPath) {
  struct Case {
    const char* path;
    const char* fileName;
    const char* folder;
  };
  const Case cases[] = {
      {"/work/libs/my.jar", "my.jar", "/work/libs/"},
      {"my.jar", "my.jar", ""},
      {"libs/", "", "libs/"},
#ifdef _WIN32
      {"C:\\libs\\my.jar", "my.jar", "C:\\libs\\"},
      {"C:my.jar", "my.jar", "C:"},
      {"C:\\libs/sub\\my.jar", "my.jar", "C:\\libs/sub\\"},
#else
      {"odd\\name.jar", "odd\\name.jar", ""},  // a backslash is part of a Linux file name
#endif
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    EXPECT_EQ(FileNamePart(c.path), c.fileName);
    EXPECT_EQ(DirectoryPart(c.path), c.folder);
  }
  EXPECT_EQ(FileExtension("/a.b/c"), "");
  EXPECT_EQ(FileExtension("/a/c.Jar"), ".Jar");
}

}  // namespace
}  // namespace brastok
