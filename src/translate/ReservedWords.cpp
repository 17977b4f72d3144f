/*
 * Tells whether a name collides with an Object Pascal word, which EscapeReservedWord asks before
 * it puts "a" or "&" in front of a parameter or member name. The name is first held against the
 * length limits, then copied in lower case into a small buffer on the stack, and that copy is
 * looked up in one shared set. Only the copy changes case, so the caller's spelling survives: a
 * member called "Type" is found as "type" and written as "&Type".
 */
#include "translate/ReservedWords.h"

#include <array>
#include <cstddef>
#include <unordered_set>

namespace brastok {

namespace {

// The Object Pascal words that a generated name must not be; kept in lower case.
const std::unordered_set<std::string_view>& ReservedWords() {
  // Built once, by the first call that gets as far as the lookup, and shared by every later call;
  // C++ makes the initialisation of a local static safe when several threads arrive together, and
  // afterwards the set is only read. The elements are views of string literals, which live as long
  // as the program, so none can dangle. A new word must be in lower case, since the lookup
  // compares lower-cased text and an entry with a capital letter would never match. The
  // alphabetical order only helps the reader.
  static const std::unordered_set<std::string_view> words = {"absolute",
                                                             "abstract",
                                                             "and",
                                                             "array",
                                                             "as",
                                                             "asm",
                                                             "assembler",
                                                             "automated",
                                                             "begin",
                                                             "case",
                                                             "cdecl",
                                                             "class",
                                                             "const",
                                                             "constructor",
                                                             "destructor",
                                                             "dispid",
                                                             "dispinterface",
                                                             "div",
                                                             "do",
                                                             "downto",
                                                             "dynamic",
                                                             "else",
                                                             "end",
                                                             "except",
                                                             "export",
                                                             "exports",
                                                             "external",
                                                             "far",
                                                             "file",
                                                             "finalization",
                                                             "finally",
                                                             "for",
                                                             "forward",
                                                             "function",
                                                             "goto",
                                                             "if",
                                                             "implementation",
                                                             "in",
                                                             "inherited",
                                                             "initialization",
                                                             "inline",
                                                             "interface",
                                                             "is",
                                                             "label",
                                                             "library",
                                                             "message",
                                                             "mod",
                                                             "near",
                                                             "nil",
                                                             "not",
                                                             "object",
                                                             "of",
                                                             "on",
                                                             "or",
                                                             "out",
                                                             "overload",
                                                             "override",
                                                             "packed",
                                                             "pascal",
                                                             "private",
                                                             "procedure",
                                                             "program",
                                                             "property",
                                                             "protected",
                                                             "public",
                                                             "published",
                                                             "raise",
                                                             "record",
                                                             "register",
                                                             "reintroduce",
                                                             "repeat",
                                                             "resourcestring",
                                                             "safecall",
                                                             "set",
                                                             "shl",
                                                             "shr",
                                                             "stdcall",
                                                             "string",
                                                             "then",
                                                             "threadvar",
                                                             "to",
                                                             "try",
                                                             "type",
                                                             "unit",
                                                             "until",
                                                             "uses",
                                                             "var",
                                                             "varargs",
                                                             "virtual",
                                                             "while",
                                                             "with",
                                                             "xor"};
  return words;
}

}  // namespace

// Pascal ignores case in its words, so "BEGIN", "Begin" and "begin" all give true. The match is on
// the whole name: "beginning" is not reserved, and neither is "&begin", so a member name that is
// already escaped passes through a second time unchanged.
bool IsReservedWord(std::string_view name) {
  // Serves both as the early way out and as the size of the buffer below, so it must be at least
  // the length of the longest word in the set. If a longer word is added without raising it, names
  // equal to that word are turned away before the lookup and reach the unit unescaped.
  constexpr size_t kLongestReservedWord = 14;  // "initialization", "resourcestring"
  // The upper limit also keeps the loop inside the buffer: 14 characters fill it exactly, and 15
  // never get there. An empty name counts as not reserved, so a member without a usable name stays
  // empty when escaped and does not become a lone "&".
  if (name.empty() || name.size() > kLongestReservedWord) return false;
  std::array<char, kLongestReservedWord> lower{};
  for (size_t i = 0; i < name.size(); ++i) {
    const char c = name[i];
    // Only A-Z are shifted, whatever the locale: "B" is 66, and 66 - 65 + 97 gives 98, "b".
    // Digits, underscores and the bytes of non-ASCII characters are copied as they are.
    lower[i] = (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
  }
  // The length is passed explicitly because a name of 14 characters leaves no terminating zero in
  // the buffer, and a shorter one must not bring the unused zeros into the comparison. The view
  // points into a local array, which is fine here because it is used only for this lookup and not
  // kept; no string is allocated.
  return ReservedWords().count(std::string_view(lower.data(), name.size())) > 0;
}

}  // namespace brastok
