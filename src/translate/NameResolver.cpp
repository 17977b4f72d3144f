#include "translate/NameResolver.h"

#include <array>

#include "base/Text.h"
#include "translate/UnitNaming.h"

namespace brastok {

namespace {

// The packages whose types come with Androidapi.JNI.JavaTypes, sub-packages included, as the
// patterns a dotted, upper-cased descriptor is searched for.
constexpr std::array<std::string_view, 3> kJavaTypesPatterns = {"LJAVA.UTIL.", "LJAVA.IO.", "LJAVA.LANG."};

bool HoldsJavaTypesPattern(const std::string& upperDotted) {
  for (std::string_view pattern : kJavaTypesPatterns) {
    if (upperDotted.find(pattern) != std::string::npos) return true;
  }
  return false;
}

// A descriptor with "$" as "_" and "/" and "\" as ".".
std::string DottedDescriptor(std::string_view descriptor) {
  std::string t(descriptor);
  for (char& c : t) {
    if (c == '$')
      c = '_';
    else if (c == '/' || c == '\\')
      c = '.';
  }
  return t;
}

}  // namespace

std::string DefaultBaseName(std::string_view internalName) {
  const size_t slash = internalName.rfind('/');
  if (slash != std::string_view::npos) internalName.remove_prefix(slash + 1);
  return ReplaceAll(internalName, '$', '_');
}

std::string DefaultInterfaceName(std::string_view internalName) { return "J" + DefaultBaseName(internalName); }

UsesRules::UsesRules(const std::vector<IniEntry>& usesChangeList) {
  rules_.reserve(kJavaTypesPatterns.size() + usesChangeList.size());
  for (std::string_view pattern : kJavaTypesPatterns) rules_.push_back({std::string(pattern), ""});
  for (const IniEntry& e : usesChangeList) rules_.push_back({"L" + UpperAscii(e.Key), e.Value});
}

std::string UsesRules::UpperDotted(std::string_view descriptor) { return UpperAscii(DottedDescriptor(descriptor)); }

const UsesRules::Rule* UsesRules::Match(const std::string& upperDotted) const {
  for (const Rule& rule : rules_) {
    if (upperDotted.find(rule.pattern) != std::string::npos) return &rule;
  }
  return nullptr;
}

bool UsesRules::ComesWithJavaTypes(std::string_view descriptor) {
  return HoldsJavaTypesPattern(UpperDotted(descriptor));
}

std::string UsesRules::UnitOf(std::string_view descriptor) const {
  const std::string t = DottedDescriptor(descriptor);
  const Rule* match = Match(UpperAscii(t));
  return match != nullptr ? match->unit : JavaUnitName(std::string_view(t).substr(FirstCharLength(t)));
}

std::string UsesRules::DeclaringUnitOf(std::string_view descriptor) const {
  if (ComesWithJavaTypes(descriptor)) return "Androidapi.JNI.JavaTypes";
  return UnitOf(descriptor);
}

std::string NameResolver::TypeName(std::string_view descriptorOrName) const {
  std::string_view name = descriptorOrName;
  while (!name.empty() && name[0] == '[') name.remove_prefix(1);
  if (!name.empty() && name[0] == 'L') name.remove_prefix(1);
  const std::string internalName = RemoveAll(name, ";");
  if (const std::string* decided = Decided(internalName)) return *decided;
  return ChangedDefaultName(internalName);
}

void NameResolver::Decide(const std::string& internalName, std::string pascalName, bool replace) {
  if (replace)
    decided_[internalName] = std::move(pascalName);
  else
    decided_.emplace(internalName, std::move(pascalName));
}

const std::string* NameResolver::Decided(std::string_view internalName) const {
  if (decided_.empty()) return nullptr;
  const auto found = decided_.find(std::string(internalName));
  return found == decided_.end() ? nullptr : &found->second;
}

}  // namespace brastok
