/*
 * Trims, compares, filters, decodes and measures strings byte by byte, keeping no state between
 * calls. Decoding runs through DecodeUtf8Into, which checks each sequence and hands only complete,
 * well-formed code points to AppendCodePoint. Utf16Length steps through text with FirstCharLength,
 * whose check is looser: it looks at the lead byte and the continuation bits, not at overlong or
 * surrogate forms.
 */
#include "base/Text.h"

namespace brastok {

// The result is a view into the caller's characters, so it lives only as long as they do. The
// casts keep bytes from 0x80 up from comparing as negative where char is signed, which would trim
// them as blanks.
std::string_view Trim(std::string_view text) {
  size_t begin = 0;
  size_t end = text.size();
  while (begin < end && static_cast<unsigned char>(text[begin]) <= 0x20) ++begin;
  while (end > begin && static_cast<unsigned char>(text[end - 1]) <= 0x20) --end;
  return text.substr(begin, end - begin);
}

char UpperAscii(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

std::string UpperAscii(std::string_view text) {
  std::string upper(text);
  for (char& c : upper) c = UpperAscii(c);
  return upper;
}

bool SameTextAscii(std::string_view a, std::string_view b) {
  // Case mapping never changes the length, so texts of different sizes cannot match.
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (UpperAscii(a[i]) != UpperAscii(b[i])) return false;
  }
  return true;
}

std::string ReplaceAll(std::string_view text, char from, char to) {
  std::string result(text);
  for (char& c : result) {
    if (c == from) c = to;
  }
  return result;
}

// Treats `characters` as a set of single bytes: a non-ASCII character in it would also strip its
// bytes out of other characters.
std::string RemoveAll(std::string_view text, std::string_view characters) {
  std::string result;
  result.reserve(text.size());
  for (char c : text) {
    if (characters.find(c) == std::string_view::npos) result.push_back(c);
  }
  return result;
}

namespace {

// Does not check `cp`; the caller has already excluded surrogates and values above U+10FFFF.
// U+20AC takes the three-byte branch and becomes E2 82 AC.
void AppendCodePoint(std::string& out, uint32_t cp) {
  if (cp < 0x80) {
    out.push_back(static_cast<char>(cp));
  } else if (cp < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else if (cp < 0x10000) {
    out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  }
}

constexpr char kReplacement[] = "\xEF\xBF\xBD";

}  // namespace

std::string DecodeUtf8(const uint8_t* bytes, size_t length) {
  std::string out;
  DecodeUtf8Into(bytes, length, out);
  return out;
}

void DecodeUtf8Into(const uint8_t* bytes, size_t length, std::string& out) {
  // Most names are ASCII: copy the run before the first other byte in one go.
  size_t i = 0;
  while (i < length && bytes[i] < 0x80) ++i;
  out.assign(reinterpret_cast<const char*>(bytes), i);
  if (i == length) return;
  out.reserve(length + 8);
  while (i < length) {
    const uint8_t lead = bytes[i];
    if (lead < 0x80) {
      out.push_back(static_cast<char>(lead));
      ++i;
      continue;
    }
    // Expected length and the allowed range of the second byte (Unicode Table 3-7).
    size_t need;
    // These bounds apply to the second byte only. Raising `low` after E0 and F0 rejects overlong
    // forms; lowering `high` after F4 rejects values above U+10FFFF.
    uint8_t low = 0x80, high = 0xBF;
    uint32_t cp;
    if (lead >= 0xC2 && lead <= 0xDF) {
      need = 2;
      cp = lead & 0x1F;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
      need = 3;
      cp = lead & 0x0F;
      if (lead == 0xE0) low = 0xA0;
      if (lead == 0xED) high = 0x9F;  // no surrogates
    } else if (lead >= 0xF0 && lead <= 0xF4) {
      need = 4;
      cp = lead & 0x07;
      if (lead == 0xF0) low = 0x90;
      if (lead == 0xF4) high = 0x8F;
    } else {
      out += kReplacement;  // a stray continuation byte or a byte that never starts a sequence
      ++i;
      continue;
    }
    size_t taken = 1;
    bool valid = true;
    while (taken < need) {
      if (i + taken >= length) {
        valid = false;
        break;
      }
      const uint8_t b = bytes[i + taken];
      const uint8_t lo = taken == 1 ? low : 0x80;
      const uint8_t hi = taken == 1 ? high : 0xBF;
      // The offending byte is not counted in `taken`, so it is decoded afresh: E2 82 41 gives one
      // replacement, then "A".
      if (b < lo || b > hi) {
        valid = false;
        break;
      }
      cp = (cp << 6) | (b & 0x3F);
      ++taken;
    }
    if (valid) {
      AppendCodePoint(out, cp);
    } else {
      out += kReplacement;  // the maximal subpart read so far is one replacement
    }
    i += taken;
  }
}

bool IsIdentifierText(std::string_view name) {
  if (name.empty()) return false;
  if (name[0] >= '0' && name[0] <= '9') return false;
  for (char ch : name) {
    const unsigned char c = static_cast<unsigned char>(ch);
    // Bytes of multi-byte characters pass without a check that they form valid UTF-8.
    if (c >= 0x80) continue;
    const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
    if (!ok) return false;
  }
  return true;
}

size_t Utf16Length(std::string_view text) {
  size_t units = 0;
  for (size_t i = 0; i < text.size();) {
    const size_t length = FirstCharLength(text.substr(i));
    // Four-byte characters lie above U+FFFF and need a surrogate pair; a malformed byte counts as
    // one unit.
    units += length == 4 ? 2 : 1;
    i += length;
  }
  return units;
}

size_t FirstCharLength(std::string_view text) {
  if (text.empty()) return 0;
  const unsigned char lead = static_cast<unsigned char>(text[0]);
  size_t length = 1;
  if (lead >= 0xF0)
    length = 4;
  else if (lead >= 0xE0)
    length = 3;
  else if (lead >= 0xC0)
    length = 2;
  // Must come before the loop, which reads up to `length` bytes. A cut-off E2 82 gives 1, so
  // callers always advance and never step past the end.
  if (length > text.size()) return 1;
  for (size_t k = 1; k < length; ++k) {
    if ((static_cast<unsigned char>(text[k]) & 0xC0) != 0x80) return 1;
  }
  return length;
}

}  // namespace brastok
