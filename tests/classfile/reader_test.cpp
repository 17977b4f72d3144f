#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "classfile/ReadConvert.h"

namespace brastok {
namespace {

TEST(ReadConvert, ReadsBigEndianValues) {
  const std::string data("\xCA\xFE\xBA\xBE", 4);
  TReadConvert reader(data);
  EXPECT_EQ(reader.ReadCardinal(), 0xCAFEBABEu);
  reader.SetPosition(0);
  EXPECT_EQ(reader.ReadInteger(), static_cast<int32_t>(0xCAFEBABE));
}

TEST(ReadConvert, ShortReadIsPaddedWithZeros) {
  const std::string data("\x12", 1);
  TReadConvert reader(data);
  EXPECT_EQ(reader.ReadWord(), 0x1200);
  EXPECT_EQ(reader.Position(), 1);
}

}  // namespace
}  // namespace brastok
