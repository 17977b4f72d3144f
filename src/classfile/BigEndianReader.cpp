/*
 * Completes the reads that the header's inline path cannot, and derives signed and floating-point
 * values from unsigned reads. ReadRaw does the copying, zero-filling and position change for block
 * reads and for numbers cut off by the end.
 */
#include "classfile/BigEndianReader.h"

#include <cstring>

namespace brastok {

void BigEndianReader::ReadRaw(uint8_t* out, size_t count) {
  const size_t available = static_cast<size_t>(BytesLeft());
  const size_t delivered = count < available ? count : available;
  // Outside the data `delivered` is 0, so no pointer is formed from the position, which then stays
  // unchanged.
  if (delivered > 0) std::memcpy(out, FData.data() + FPosition, delivered);
  if (delivered < count) std::memset(out + delivered, 0, count - delivered);
  if (delivered > 0) FPosition += static_cast<int64_t>(delivered);
}

uint64_t BigEndianReader::ReadBigEndianAtEnd(size_t width) {
  uint8_t bytes[8];
  ReadRaw(bytes, width);
  uint64_t value = 0;
  // With only 12 34 left, a width of 4 gives 0x12340000.
  for (size_t i = 0; i < width; ++i) value = (value << 8) | bytes[i];
  return value;
}

int8_t BigEndianReader::ReadShortInt() { return static_cast<int8_t>(ReadByte()); }
int16_t BigEndianReader::ReadSmallInt() { return static_cast<int16_t>(ReadWord()); }
int32_t BigEndianReader::ReadInteger() { return static_cast<int32_t>(ReadCardinal()); }
uint64_t BigEndianReader::ReadUInt64() { return ReadBigEndian(8); }
int64_t BigEndianReader::ReadInt64() { return static_cast<int64_t>(ReadUInt64()); }

float BigEndianReader::ReadSingle() {
  const uint32_t bits = ReadCardinal();
  float value;
  // Keeps the bit pattern; a cast would convert the integer's numeric value.
  std::memcpy(&value, &bits, sizeof value);
  return value;
}

double BigEndianReader::ReadDouble() {
  const uint64_t bits = ReadUInt64();
  double value;
  std::memcpy(&value, &bits, sizeof value);
  return value;
}

std::vector<uint8_t> BigEndianReader::ReadBytes(uint16_t nLen) {
  std::vector<uint8_t> bytes(nLen);
  if (nLen > 0) ReadRaw(bytes.data(), nLen);
  return bytes;
}

}  // namespace brastok
