#include "unitgen/UnitStamps.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <mutex>
#include <optional>
#include <random>

#include "base/Platform.h"
#include "base/Sha1.h"

namespace brastok {

namespace {

// The namespace of the project's name-based GUIDs: a random UUID made once for it. Changing it
// changes every stable GUID ever written.
constexpr std::array<uint8_t, 16> kGuidNamespace = {0x90, 0x7c, 0x94, 0xe8, 0xf9, 0xc1, 0x47, 0xe3,
                                                    0x99, 0x82, 0x0f, 0xb5, 0x13, 0x52, 0xc5, 0xc7};

// Registry form of 16 bytes in the RFC's (big-endian) order.
std::string GuidText(const uint8_t* bytes) {
  char text[39];
  std::snprintf(text, sizeof text,
                "{%02X%02X%02X%02X-%02X%02X-%02X%02X-%02X%02X-%02X%02X%02X%02X%02X%02X}", bytes[0], bytes[1],
                bytes[2], bytes[3], bytes[4], bytes[5], bytes[6], bytes[7], bytes[8], bytes[9], bytes[10],
                bytes[11], bytes[12], bytes[13], bytes[14], bytes[15]);
  return text;
}

class SystemStamps final : public UnitStamps {
 public:
  std::tm GenerationTime() const override {
    std::time_t moment;
    if (SourceDateEpoch(moment)) return UtcTime(moment);
    return LocalTime(std::time(nullptr));
  }
  std::string RandomGuid() const override { return NewGuidText(); }
};

}  // namespace

const UnitStamps& SystemUnitStamps() {
  static const SystemStamps stamps;
  return stamps;
}

bool SourceDateEpoch(std::time_t& moment) {
  const std::optional<std::string> value = EnvironmentValue("SOURCE_DATE_EPOCH");
  if (!value || value->empty() || value->size() > 18) return false;
  long long seconds = 0;
  for (char c : *value) {
    if (c < '0' || c > '9') return false;
    seconds = seconds * 10 + (c - '0');
  }
  moment = static_cast<std::time_t>(seconds);
  return true;
}

std::string NewGuidText() {
  static std::mutex mutex;
  static std::mt19937_64 generator{std::random_device{}()};
  uint64_t high, low;
  {
    std::lock_guard<std::mutex> lock(mutex);
    high = generator();
    low = generator();
  }
  high = (high & 0xFFFFFFFFFFFF0FFFull) | 0x0000000000004000ull;  // version 4
  low = (low & 0x3FFFFFFFFFFFFFFFull) | 0x8000000000000000ull;    // RFC 4122 variant
  uint8_t bytes[16];
  for (int i = 0; i < 8; ++i) {
    bytes[i] = static_cast<uint8_t>(high >> (56 - 8 * i));
    bytes[8 + i] = static_cast<uint8_t>(low >> (56 - 8 * i));
  }
  return GuidText(bytes);
}

std::string NameBasedGuidText(std::string_view javaName, GuidRole role) {
  // The name hashed: the role, then the Java name, so that a class's two interfaces differ.
  std::string input(kGuidNamespace.begin(), kGuidNamespace.end());
  input += role == GuidRole::kClassInterface ? "class:" : "instance:";
  input += javaName;
  const std::array<uint8_t, 20> digest = Sha1(input);
  uint8_t bytes[16];
  std::copy(digest.begin(), digest.begin() + 16, bytes);
  bytes[6] = static_cast<uint8_t>((bytes[6] & 0x0F) | 0x50);  // version 5
  bytes[8] = static_cast<uint8_t>((bytes[8] & 0x3F) | 0x80);  // RFC variant
  return GuidText(bytes);
}

}  // namespace brastok
