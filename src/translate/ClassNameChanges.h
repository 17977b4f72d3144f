// The class-name change list: generated type names and the names to write instead, as the user
// keeps them in the settings file's section [JavaClassNameChangeList]. A value: whoever writes a
// unit reads the list and hands it to the type translation, which changes nothing else with it.
#pragma once

#include <string>
#include <vector>

namespace brastok {

// One line of a hand-kept settings section, both sides trimmed.
struct IniEntry {
  std::string Key;
  std::string Value;
};

class ClassNameChanges {
 public:
  ClassNameChanges() = default;  // no changes
  // The entries in list order; an entry with a blank side is void and left out.
  explicit ClassNameChanges(const std::vector<IniEntry>& entries);

  // A type name rewritten entry after entry, in list order (see ReplaceClassName).
  std::string Apply(const std::string& text) const;

 private:
  std::vector<IniEntry> entries_;
};

// S rewritten by one entry: the first Old followed by ";", ")", ">" and " " each, then S equal to Old.
std::string ReplaceClassName(const std::string& S, const std::string& Old, const std::string& New);

}  // namespace brastok
