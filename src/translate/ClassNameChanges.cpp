/*
 * Rewrites type names by the user's change list; each entry works on the result of the one before,
 * so with A to B followed by B to C, the name A ends up as C.
 */
#include "translate/ClassNameChanges.h"

namespace brastok {

namespace {

void ReplaceFirst(std::string& text, const std::string& from, const std::string& to) {
  const size_t at = text.find(from);
  if (at != std::string::npos) text.replace(at, from.size(), to);
}

}  // namespace

ClassNameChanges::ClassNameChanges(const std::vector<IniEntry>& entries) {
  for (const IniEntry& e : entries) {
    if (!e.Key.empty() && !e.Value.empty()) entries_.push_back(e);
  }
}

std::string ClassNameChanges::Apply(const std::string& text) const {
  std::string R = text;
  for (const IniEntry& e : entries_) {
    if (R.find(e.Key) != std::string::npos) R = ReplaceClassName(R, e.Key, e.Value);
  }
  return R;
}

std::string ReplaceClassName(const std::string& S, const std::string& Old, const std::string& New) {
  std::string R = S;
  // Each follower gets one replacement at most, so with Foo to Bar, "Foo;Foo;" becomes "Bar;Foo;".
  for (const char* follower : {";", ")", ">", " "}) ReplaceFirst(R, Old + follower, New + follower);
  if (R == Old) R = New;
  return R;
}

}  // namespace brastok
