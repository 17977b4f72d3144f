/*
 * Computes the SHA-1 digest of a byte string held whole in memory. Complete 64-byte blocks go
 * straight from the input to CompressBlock, which folds each into a five-word state; the remainder
 * follows in a padded copy. Blocks must be folded in order, since each starts from the state the
 * previous one left.
 */
#include "base/Sha1.h"

#include <cstring>

namespace brastok {

namespace {

uint32_t RotateLeft(uint32_t value, int bits) { return (value << bits) | (value >> (32 - bits)); }

void CompressBlock(std::array<uint32_t, 5>& state, const uint8_t* block) {
  uint32_t w[80];
  // Words are assembled by shifts, so neither the machine's byte order nor the alignment of
  // `block` matters.
  for (int i = 0; i < 16; ++i) {
    w[i] = uint32_t{block[4 * i]} << 24 | uint32_t{block[4 * i + 1]} << 16 | uint32_t{block[4 * i + 2]} << 8 |
           uint32_t{block[4 * i + 3]};
  }
  for (int i = 16; i < 80; ++i) w[i] = RotateLeft(w[i - 3] ^ w[i - 8] ^ w[i - 14] ^ w[i - 16], 1);

  uint32_t a = state[0], b = state[1], c = state[2], d = state[3], e = state[4];
  for (int i = 0; i < 80; ++i) {
    uint32_t f, k;
    if (i < 20) {
      f = (b & c) | (~b & d);
      k = 0x5A827999;
    } else if (i < 40) {
      f = b ^ c ^ d;
      k = 0x6ED9EBA1;
    } else if (i < 60) {
      f = (b & c) | (b & d) | (c & d);
      k = 0x8F1BBCDC;
    } else {
      f = b ^ c ^ d;
      k = 0xCA62C1D6;
    }
    const uint32_t next = RotateLeft(a, 5) + f + e + k + w[i];
    e = d;
    d = c;
    c = RotateLeft(b, 30);
    b = a;
    a = next;
  }
  state[0] += a;
  state[1] += b;
  state[2] += c;
  state[3] += d;
  state[4] += e;
}

}  // namespace

std::array<uint8_t, 20> Sha1(std::string_view bytes) {
  std::array<uint32_t, 5> state = {0x67452301, 0xEFCDAB89, 0x98BADCFE, 0x10325476, 0xC3D2E1F0};
  const auto* data = reinterpret_cast<const uint8_t*>(bytes.data());
  // For 150 bytes, 128 are whole blocks and 22 are left for the tail.
  size_t whole = bytes.size() - bytes.size() % 64;
  for (size_t offset = 0; offset < whole; offset += 64) CompressBlock(state, data + offset);

  // The tail, the bit 1, zeros, and the message's length in bits as a big-endian 64-bit number.
  uint8_t tail[128] = {};
  const size_t rest = bytes.size() - whole;
  if (rest > 0) std::memcpy(tail, data + whole, rest);
  tail[rest] = 0x80;
  // The 0x80 byte and the length take 9 bytes: a rest of 55 just fills one block, 56 needs a
  // second.
  const size_t tailSize = rest < 56 ? 64 : 128;
  const uint64_t bits = static_cast<uint64_t>(bytes.size()) * 8;
  for (int i = 0; i < 8; ++i) tail[tailSize - 1 - i] = static_cast<uint8_t>(bits >> (8 * i));
  for (size_t offset = 0; offset < tailSize; offset += 64) CompressBlock(state, tail + offset);

  std::array<uint8_t, 20> digest{};
  for (int i = 0; i < 5; ++i) {
    // Shifts of 24, 16, 8 and 0 put each word's highest byte first.
    for (int j = 0; j < 4; ++j) digest[4 * i + j] = static_cast<uint8_t>(state[i] >> (24 - 8 * j));
  }
  return digest;
}

}  // namespace brastok
