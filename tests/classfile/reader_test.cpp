/*
 * Feeds short hand-written byte strings to BigEndianReader and checks both the value returned and
 * the position left behind. The first tests cover full-width scalar, floating-point and byte-block
 * reads; the later ones cover running out of data, seeking, and ranges that are empty or part of a
 * larger buffer. Raw makes most of the data, and table rows pair a byte string with its expected
 * result. Checks on one reader run in sequence, so each depends on the position the previous call
 * left.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "classfile/BigEndianReader.h"

namespace brastok {
namespace {

// Takes ints so that values such as 0xFF can be listed without a narrowing error where char is
// signed. Bytes are appended one at a time, which keeps zeros that a C string literal would end
// at.
std::string Raw(std::initializer_list<int> bytes) {
  std::string data;
  for (int b : bytes) data += static_cast<char>(b);
  return data;
}

TEST(BigEndianReader, ScalarReadsAreBigEndianWithTheirSign) {
  // Every value is compared as the 64-bit pattern of the result, so a read that picks the wrong
  // width or sign extends where it should not shows up.
  struct Case {
    const char* what;
    std::string data;
    // The braces in int64_t{...} reject narrowing at compile time, so each of those results must
    // fit in 64 signed bits. ReadUInt64 does not, hence its static_cast.
    std::function<int64_t(BigEndianReader&)> read;
    // For ReadInteger on CA FE BA BE this is 3405691582 - 4294967296 = -889275714, while
    // ReadCardinal gives 3405691582 for the same bytes.
    int64_t expected;
    int64_t consumed;
  } cases[] = {
      {"ReadByte FF", Raw({0xFF}), [](BigEndianReader& r) { return int64_t{r.ReadByte()}; }, 255, 1},
      {"ReadShortInt FF", Raw({0xFF}), [](BigEndianReader& r) { return int64_t{r.ReadShortInt()}; }, -1, 1},
      {"ReadShortInt 7F", Raw({0x7F}), [](BigEndianReader& r) { return int64_t{r.ReadShortInt()}; }, 127, 1},
      {"ReadShortInt 80", Raw({0x80}), [](BigEndianReader& r) { return int64_t{r.ReadShortInt()}; }, -128, 1},
      {"ReadWord 12 34", Raw({0x12, 0x34}), [](BigEndianReader& r) { return int64_t{r.ReadWord()}; }, 0x1234, 2},
      {"ReadWord FF FE", Raw({0xFF, 0xFE}), [](BigEndianReader& r) { return int64_t{r.ReadWord()}; }, 65534, 2},
      {"ReadSmallInt FF FE", Raw({0xFF, 0xFE}), [](BigEndianReader& r) { return int64_t{r.ReadSmallInt()}; }, -2,
       2},
      {"ReadSmallInt 80 00", Raw({0x80, 0x00}), [](BigEndianReader& r) { return int64_t{r.ReadSmallInt()}; },
       -32768, 2},
      {"ReadCardinal CAFEBABE", Raw({0xCA, 0xFE, 0xBA, 0xBE}),
       [](BigEndianReader& r) { return int64_t{r.ReadCardinal()}; }, 0xCAFEBABE, 4},
      {"ReadInteger CAFEBABE", Raw({0xCA, 0xFE, 0xBA, 0xBE}),
       [](BigEndianReader& r) { return int64_t{r.ReadInteger()}; }, int64_t{0xCAFEBABE} - (int64_t{1} << 32), 4},
      {"ReadInteger 00000001", Raw({0, 0, 0, 1}), [](BigEndianReader& r) { return int64_t{r.ReadInteger()}; }, 1,
       4},
      {"ReadUInt64 1", Raw({0, 0, 0, 0, 0, 0, 0, 1}),
       [](BigEndianReader& r) { return static_cast<int64_t>(r.ReadUInt64()); }, 1, 8},
      {"ReadUInt64 byte order", Raw({0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08}),
       [](BigEndianReader& r) { return static_cast<int64_t>(r.ReadUInt64()); }, 0x0102030405060708, 8},
      {"ReadInt64 smallest", Raw({0x80, 0, 0, 0, 0, 0, 0, 0}), [](BigEndianReader& r) { return r.ReadInt64(); },
       std::numeric_limits<int64_t>::min(), 8},
      {"ReadInt64 -1", Raw({0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}),
       [](BigEndianReader& r) { return r.ReadInt64(); }, -1, 8},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A trailing byte shows that the read takes exactly its width.
    const std::string data = c.data + "\x5A";
    BigEndianReader reader(data);
    EXPECT_EQ(c.read(reader), c.expected);
    // Checked before the trailing byte is read, because that read moves the position on by one.
    EXPECT_EQ(reader.Position(), c.consumed);
    EXPECT_EQ(reader.ReadByte(), 0x5A);
  }
}

// The bytes are the IEEE 754 pattern, high byte first. C0 20 00 00 has the sign bit set, exponent
// 128 - 127 = 1 and fraction 0.25, so it reads as -(1.25 * 2) = -2.5.
TEST(BigEndianReader, FloatingPointReadsReinterpretTheBits) {
  struct Case {
    const char* what;
    std::string data;
    // Held as double for both tables. Every single listed is exactly representable as a double, so
    // the cast back to float below loses nothing.
    double expected;
  } singles[] = {
      {"1.0", Raw({0x3F, 0x80, 0, 0}), 1.0},
      {"-2.5", Raw({0xC0, 0x20, 0, 0}), -2.5},
      {"smallest subnormal", Raw({0, 0, 0, 1}), std::numeric_limits<float>::denorm_min()},
      {"infinity", Raw({0x7F, 0x80, 0, 0}), std::numeric_limits<double>::infinity()},
  };
  for (const Case& c : singles) {
    SCOPED_TRACE(std::string("single ") + c.what);
    BigEndianReader reader(c.data);
    EXPECT_EQ(reader.ReadSingle(), static_cast<float>(c.expected));
    EXPECT_EQ(reader.Position(), 4);
  }

  const Case doubles[] = {
      {"1.0", Raw({0x3F, 0xF0, 0, 0, 0, 0, 0, 0}), 1.0},
      {"-0.1", Raw({0xBF, 0xB9, 0x99, 0x99, 0x99, 0x99, 0x99, 0x9A}), -0.1},
      {"smallest subnormal", Raw({0, 0, 0, 0, 0, 0, 0, 1}), std::numeric_limits<double>::denorm_min()},
  };
  for (const Case& c : doubles) {
    SCOPED_TRACE(std::string("double ") + c.what);
    BigEndianReader reader(c.data);
    // Exact equality is intended: the literal -0.1 rounds to the very pattern in the row, so a
    // single wrong bit fails.
    EXPECT_EQ(reader.ReadDouble(), c.expected);
    EXPECT_EQ(reader.Position(), 8);
  }

  // A NaN pattern stays a NaN (a numeric conversion of the integer would give a large number).
  const std::string nan = Raw({0x7F, 0xC0, 0, 0});
  BigEndianReader reader(nan);
  // NaN compares unequal even to itself, so EXPECT_EQ cannot be used. Converting the integer
  // 0x7FC00000 by value would give 2143289344 instead.
  EXPECT_TRUE(std::isnan(reader.ReadSingle()));
}

TEST(BigEndianReader, ReadBytesKeepsFileOrder) {
  const std::string data = Raw({1, 2, 3, 4, 5});
  BigEndianReader reader(data);
  // Moves off the start, so that the block read has to begin at the current position: 1 + 3 gives
  // 4.
  reader.ReadByte();
  EXPECT_EQ(reader.ReadBytes(3), (std::vector<uint8_t>{2, 3, 4}));
  EXPECT_EQ(reader.Position(), 4);

  // A length of zero returns an empty vector and leaves the position alone, even with a byte still
  // unread.
  EXPECT_TRUE(reader.ReadBytes(0).empty());
  EXPECT_EQ(reader.Position(), 4);
}

// The result has the requested length however little data remains, while the position advances
// only over bytes that exist: from 2 to 3 here, not to 5.
TEST(BigEndianReader, ReadBytesPastTheEndIsZeroFilled) {
  const std::string data = Raw({1, 2, 0xAB});
  BigEndianReader reader(data);
  reader.ReadWord();
  EXPECT_EQ(reader.ReadBytes(3), (std::vector<uint8_t>{0xAB, 0, 0}));
  EXPECT_EQ(reader.Position(), 3);
  // 65535 is the largest count a 16-bit length can hold; with nothing left, the whole block is
  // zeros.
  EXPECT_EQ(reader.ReadBytes(65535), std::vector<uint8_t>(65535, 0));
  EXPECT_EQ(reader.Position(), 3);
}

TEST(BigEndianReader, ShortScalarReadsGiveThePresentBytesThenZeros) {
  // The bytes that are there come first (the high end of the value); the missing ones are zero.
  struct Case {
    const char* what;
    std::string data;
    // Results are compared as unsigned patterns. The smallint goes through uint16_t first, since
    // widening the negative value directly would give 0xFFFFFFFFFFFFFF00 instead of 0xFF00.
    std::function<uint64_t(BigEndianReader&)> read;
    // For the single this is the outcome of a comparison, not the value: 3F 80 padded with zeros
    // is 3F 80 00 00, which is 1.0f, so the lambda returns 1.
    uint64_t expected;
  } cases[] = {
      {"word, one byte left", Raw({0x12}), [](BigEndianReader& r) { return uint64_t{r.ReadWord()}; }, 0x1200},
      {"smallint, one byte left", Raw({0xFF}),
       [](BigEndianReader& r) { return static_cast<uint64_t>(static_cast<uint16_t>(r.ReadSmallInt())); },
       0xFF00},
      {"cardinal, three bytes left", Raw({0xCA, 0xFE, 0xBA}),
       [](BigEndianReader& r) { return uint64_t{r.ReadCardinal()}; }, 0xCAFEBA00},
      {"cardinal, one byte left", Raw({0xCA}), [](BigEndianReader& r) { return uint64_t{r.ReadCardinal()}; },
       0xCA000000},
      {"uint64, five bytes left", Raw({1, 2, 3, 4, 5}), [](BigEndianReader& r) { return r.ReadUInt64(); },
       0x0102030405000000},
      {"byte, nothing left", "", [](BigEndianReader& r) { return uint64_t{r.ReadByte()}; }, 0},
      {"cardinal, nothing left", "", [](BigEndianReader& r) { return uint64_t{r.ReadCardinal()}; }, 0},
      {"single, two bytes left", Raw({0x3F, 0x80}),
       [](BigEndianReader& r) { return static_cast<uint64_t>(r.ReadSingle() == 1.0f); }, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    BigEndianReader reader(c.data);
    EXPECT_EQ(c.read(reader), c.expected);
    EXPECT_EQ(reader.Position(), reader.Size()) << "the position stops at the end";
    EXPECT_EQ(reader.ReadWord(), 0) << "and reads after it yield zeros";
    EXPECT_EQ(reader.Position(), reader.Size());
  }
}

// The position runs 0, 1, back to 0, 1, on to 3, 4, then back to 1, where the word 20 30 starts.
// The last step also shows that a reader standing at the end can go back.
TEST(BigEndianReader, SeekMovesRelativeToThePosition) {
  const std::string data = Raw({0x10, 0x20, 0x30, 0x40});
  BigEndianReader reader(data);
  EXPECT_EQ(reader.ReadByte(), 0x10);
  reader.Seek(-1);
  EXPECT_EQ(reader.ReadByte(), 0x10);
  reader.Seek(2);
  EXPECT_EQ(reader.ReadByte(), 0x40);
  reader.Seek(-3);
  EXPECT_EQ(reader.ReadWord(), 0x2030);
}

TEST(BigEndianReader, SeekBackOneAfterAReadAtTheEndReReadsTheLastByte) {
  // A read at the end delivers nothing and leaves the position at the end, so stepping back one
  // byte lands on the last byte of the data (the parser relies on this after an unknown pool tag).
  const std::string data = Raw({0x77, 0x21});
  BigEndianReader reader(data);
  reader.ReadWord();
  EXPECT_EQ(reader.ReadByte(), 0);
  // The position goes from 2 to 1, and the word read there is 21 followed by a padding zero. Had
  // the failed ReadByte advanced to 3, this step would land on 2 and the word would be 0.
  reader.Seek(-1);
  EXPECT_EQ(reader.ReadWord(), 0x2100);
}

TEST(BigEndianReader, SeekBeyondEitherEndYieldsZerosWithoutFailing) {
  const std::string data = Raw({1, 2, 3});
  BigEndianReader reader(data);
  reader.Seek(100);
  // Seek does not clamp: the position really becomes 100 in three bytes of data, yet BytesLeft
  // reports 0 and not a negative number.
  EXPECT_EQ(reader.Position(), 100);
  EXPECT_EQ(reader.BytesLeft(), 0);
  EXPECT_EQ(reader.ReadCardinal(), 0u);
  EXPECT_EQ(reader.ReadBytes(2), (std::vector<uint8_t>{0, 0}));

  // Returns to the start first; from 100, Seek(-5) would still be past the end and would not test
  // a position before the first byte.
  reader.SetPosition(0);
  reader.Seek(-5);
  EXPECT_EQ(reader.BytesLeft(), 0);
  EXPECT_EQ(reader.ReadWord(), 0);
  // An absolute position inside the data makes the reader deliver real bytes again after both
  // excursions.
  reader.SetPosition(1);
  EXPECT_EQ(reader.ReadWord(), 0x0203);
}

TEST(BigEndianReader, ReaderOverAnEmptyRange) {
  // A default string_view has a null data pointer as well as length zero, so these reads must
  // yield zeros without touching memory.
  BigEndianReader reader(std::string_view{});
  EXPECT_EQ(reader.Size(), 0);
  EXPECT_EQ(reader.ReadByte(), 0);
  EXPECT_EQ(reader.ReadUInt64(), 0u);
  EXPECT_EQ(reader.ReadDouble(), 0.0);
  EXPECT_EQ(reader.ReadBytes(4), std::vector<uint8_t>(4, 0));
  EXPECT_EQ(reader.Position(), 0);
}

TEST(BigEndianReader, StartsAtTheFirstByteOfItsRange) {
  // A reader over a slice of a larger buffer sees the slice only.
  const std::string whole = Raw({0xEE, 0x01, 0x02, 0xEE});
  // The slice is taken from a string_view, so it refers to the bytes of whole. Calling substr on
  // the string itself would create a temporary that dies at the end of this statement.
  BigEndianReader reader(std::string_view(whole).substr(1, 2));
  EXPECT_EQ(reader.Position(), 0);
  EXPECT_EQ(reader.ReadWord(), 0x0102);
  // Gives 0 and not the 0xEE that follows the slice in memory.
  EXPECT_EQ(reader.ReadByte(), 0);
}

}  // namespace
}  // namespace brastok
