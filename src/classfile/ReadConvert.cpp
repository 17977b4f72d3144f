/*
 * Reads big-endian numbers, floating-point values and runs of bytes from a buffer in memory: the
 * signed and floating forms reuse the bits that an unsigned read returns, and ReadRaw supplies
 * zeros where the data ends early.
 */
#include "classfile/ReadConvert.h"

#include <cstring>

namespace brastok {

void TReadConvert::ReadRaw(uint8_t* out, size_t count) {
  const size_t available = static_cast<size_t>(BytesLeft());
  const size_t delivered = count < available ? count : available;
  if (delivered > 0) std::memcpy(out, FData.data() + FPosition, delivered);
  if (delivered < count) std::memset(out + delivered, 0, count - delivered);
  if (delivered > 0) FPosition += static_cast<int64_t>(delivered);
}

// Takes a width of at most 8. Missing bytes count as low-order zeros: with only 12 34 (hex) left,
// a width of 4 gives 0x12340000.
uint64_t TReadConvert::ReadBigEndianAtEnd(size_t width) {
  uint8_t bytes[8];
  ReadRaw(bytes, width);
  uint64_t value = 0;
  for (size_t i = 0; i < width; ++i) value = (value << 8) | bytes[i];
  return value;
}

int8_t TReadConvert::ReadShortInt() { return static_cast<int8_t>(ReadByte()); }
int16_t TReadConvert::ReadSmallInt() { return static_cast<int16_t>(ReadWord()); }
int32_t TReadConvert::ReadInteger() { return static_cast<int32_t>(ReadCardinal()); }
uint64_t TReadConvert::ReadUInt64() { return ReadBigEndian(8); }
int64_t TReadConvert::ReadInt64() { return static_cast<int64_t>(ReadUInt64()); }

float TReadConvert::ReadSingle() {
  const uint32_t bits = ReadCardinal();
  float value;
  // Copies the bit pattern, so 0x3F800000 becomes 1.0; a cast would convert the number to
  // 1065353216.0.
  std::memcpy(&value, &bits, sizeof value);
  return value;
}

double TReadConvert::ReadDouble() {
  const uint64_t bits = ReadUInt64();
  double value;
  std::memcpy(&value, &bits, sizeof value);
  return value;
}

std::vector<uint8_t> TReadConvert::ReadBytes(uint16_t nLen) {
  std::vector<uint8_t> bytes(nLen);
  if (nLen > 0) ReadRaw(bytes.data(), nLen);
  return bytes;
}

}  // namespace brastok
