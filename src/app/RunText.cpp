/*
 * Turns language keys, counts and durations into the short texts shown during a run; ProgressText
 * joins the other formatters' results.
 */
#include "app/RunText.h"

#include <cmath>

#include "base/Text.h"

namespace brastok {

std::optional<Language> ParseLanguage(std::string_view text) {
  if (SameTextAscii(text, "zh")) return Language::kChinese;
  if (SameTextAscii(text, "en")) return Language::kEnglish;
  return std::nullopt;
}

const char* LanguageKey(Language language) { return language == Language::kEnglish ? "en" : "zh"; }

std::string GroupedCount(size_t count) {
  std::string digits = std::to_string(count);
  // Working from the right keeps the positions still to come unshifted: 1234567 becomes 1234,567
  // at 4, then 1,234,567 at 1.
  for (size_t at = digits.size(); at > 3; at -= 3) digits.insert(at - 3, ",");
  return digits;
}

std::string ElapsedText(double seconds) {
  // Negative and NaN times fail the comparison and count as 0.
  const long long whole = seconds > 0 ? static_cast<long long>(std::floor(seconds)) : 0;
  const long long hours = whole / 3600;
  const long long minutes = whole / 60 % 60;
  const long long rest = whole % 60;
  auto twoDigits = [](long long value) { return (value < 10 ? "0" : "") + std::to_string(value); };
  if (hours > 0) return std::to_string(hours) + ":" + twoDigits(minutes) + ":" + twoDigits(rest);
  return std::to_string(minutes) + ":" + twoDigits(rest);
}

std::string ProgressText(size_t done, size_t total, double seconds, Language language) {
  const std::string count = GroupedCount(done) + " / " + GroupedCount(total);
  // The total picks singular or plural, so "0 / 1" takes "class".
  const char* unit = language == Language::kEnglish ? (total == 1 ? " class  " : " classes  ") : " 个类  ";
  return count + unit + ElapsedText(seconds);
}

}  // namespace brastok
