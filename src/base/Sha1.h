// SHA-1 (FIPS 180-4) of a byte string. Used only where a fixed, well-known digest is part of a
// format: name-based UUIDs (RFC 9562, version 5). Not for anything that needs to resist attack.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

namespace brastok {

std::array<uint8_t, 20> Sha1(std::string_view bytes);

}  // namespace brastok
