// BigEndianReader: reads the big-endian numbers of a Java class file and hands them out in native order.
//
// The reader works on an in-memory copy of the whole file that its creator owns and keeps alive.
// Every read is bounded by the end of that copy: a read that needs more bytes than are left yields
// the bytes that are there followed by zero bytes (a 16-bit read with one byte left gives that byte
// as the high byte and 0 as the low one), and the position stops at the end. The reader never fails:
// the parser checks that the outline of a class file is there before reading it, and relies on the
// zeros only inside attributes. Seek moves the position freely, also beyond the end, after which
// every read yields zeros.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

namespace brastok {

class BigEndianReader {
 public:
  // Starts at the first byte of `data`, which must outlive the reader.
  explicit BigEndianReader(std::string_view data) : FData(data) {}

  uint8_t ReadByte() { return static_cast<uint8_t>(ReadBigEndian(1)); }
  int8_t ReadShortInt();
  uint16_t ReadWord() { return static_cast<uint16_t>(ReadBigEndian(2)); }
  int16_t ReadSmallInt();
  uint32_t ReadCardinal() { return static_cast<uint32_t>(ReadBigEndian(4)); }
  int32_t ReadInteger();
  uint64_t ReadUInt64();
  int64_t ReadInt64();
  float ReadSingle();
  double ReadDouble();
  // The next nLen bytes in file order; bytes past the end of the data are zero.
  std::vector<uint8_t> ReadBytes(uint16_t nLen);
  // The same into the caller's `Buffer` of at least nLen bytes.
  void ReadBytes(uint8_t* Buffer, uint16_t nLen) { ReadRaw(Buffer, nLen); }
  // Moves the position by APosi bytes relative to the current one.
  void Seek(int64_t APosi) { FPosition += APosi; }

  int64_t Position() const { return FPosition; }
  void SetPosition(int64_t position) { FPosition = position; }
  int64_t Size() const { return static_cast<int64_t>(FData.size()); }
  // Bytes between the position and the end of the data (0 when the position is outside it).
  int64_t BytesLeft() const { return FPosition >= 0 && FPosition < Size() ? Size() - FPosition : 0; }

 private:
  // Copies up to `count` bytes into `out`, zero-filling what the data does not hold.
  void ReadRaw(uint8_t* out, size_t count);
  // A big-endian number of `width` bytes (1 to 8); the usual case, all bytes present, is inline.
  uint64_t ReadBigEndian(size_t width) {
    if (FPosition >= 0 && static_cast<uint64_t>(FPosition) + width <= FData.size()) {
      const unsigned char* p = reinterpret_cast<const unsigned char*>(FData.data()) + FPosition;
      uint64_t value = 0;
      for (size_t i = 0; i < width; ++i) value = (value << 8) | p[i];
      FPosition += static_cast<int64_t>(width);
      return value;
    }
    return ReadBigEndianAtEnd(width);
  }
  uint64_t ReadBigEndianAtEnd(size_t width);

  std::string_view FData;
  int64_t FPosition = 0;
};

}  // namespace brastok
