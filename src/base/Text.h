// Text rules shared by the whole translation. Strings are UTF-8 in memory; every rule here gives the
// same result as on UTF-16 text, because the characters it looks at are all ASCII:
// trimming removes U+0000..U+0020 at both ends, and case rules touch the letters A-Z only.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace brastok {

std::string_view Trim(std::string_view text);
inline bool IsBlank(std::string_view text) { return Trim(text).empty(); }

char UpperAscii(char c);
std::string UpperAscii(std::string_view text);
bool SameTextAscii(std::string_view a, std::string_view b);

// Every occurrence of `from` replaced by `to`.
std::string ReplaceAll(std::string_view text, char from, char to);
std::string RemoveAll(std::string_view text, std::string_view characters);

// Standard UTF-8 decoding: valid input comes back unchanged; each maximal subpart of an invalid
// sequence becomes U+FFFD (so the modified-UTF-8 forms C0 80 and encoded surrogates are replaced too).
std::string DecodeUtf8(const uint8_t* bytes, size_t length);
// The same into `out`, replacing its contents; a buffer used again allocates nothing.
void DecodeUtf8Into(const uint8_t* bytes, size_t length, std::string& out);

// A name that Pascal accepts as an identifier: not empty, not starting with an ASCII digit, and no
// ASCII character other than a letter, a digit or "_" (characters outside ASCII are letters here).
bool IsIdentifierText(std::string_view name);

// The length of a UTF-8 text counted in UTF-16 code units.
size_t Utf16Length(std::string_view text);

// The byte length of the first character of a UTF-8 text (1 for ASCII and for stray bytes).
size_t FirstCharLength(std::string_view text);

}  // namespace brastok
