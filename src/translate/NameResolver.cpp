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

UsesRules::UsesRules(const std::vector<IniEntry>& usesChangeList, bool javaTypesPackages) {
  rules_.reserve(kJavaTypesPatterns.size() + usesChangeList.size());
  if (javaTypesPackages) {
    for (std::string_view pattern : kJavaTypesPatterns) rules_.push_back({std::string(pattern), ""});
  }
  listStart_ = rules_.size();
  for (const IniEntry& e : usesChangeList) rules_.push_back({"L" + UpperAscii(e.Key), e.Value});
}

const std::string* UsesRules::WholeNameUnit(std::string_view descriptor) const {
  if (listStart_ == rules_.size()) return nullptr;
  const std::string upperDotted = UpperDotted(Trim(descriptor));
  for (size_t i = listStart_; i < rules_.size(); ++i) {
    if (rules_[i].pattern == upperDotted) return &rules_[i].unit;
  }
  return nullptr;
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
  if (listStart_ > 0 && ComesWithJavaTypes(descriptor)) return "Androidapi.JNI.JavaTypes";
  return UnitOf(descriptor);
}

namespace {

// The internal name of a class type given by a descriptor ("[Lcom/x/Foo;") or as an internal name.
std::string InternalNameOf(std::string_view descriptorOrName) {
  std::string_view name = descriptorOrName;
  while (!name.empty() && name[0] == '[') name.remove_prefix(1);
  if (!name.empty() && name[0] == 'L') name.remove_prefix(1);
  return RemoveAll(name, ";");
}

}  // namespace

std::string NameResolver::TypeName(std::string_view descriptorOrName) const {
  const std::string internalName = InternalNameOf(descriptorOrName);
  if (const std::string* decided = Decided(internalName)) return *decided;
  if (const KnownClass* known = Known(internalName)) return changes_.Apply(known->pascalName);
  return ChangedDefaultName(internalName);
}

const KnownClass* NameResolver::Known(std::string_view internalName) const {
  if (!HasKnownDeclarations()) return nullptr;
  const KnownClass* known = known_->Find(internalName);
  if (known == nullptr || (!own_.empty() && own_.count(std::string(internalName)) > 0)) return nullptr;
  return known;
}

std::string NameResolver::UnitOf(std::string_view descriptor) const {
  if (const std::string* unit = uses_.WholeNameUnit(descriptor)) return *unit;
  if (const KnownClass* known = Known(InternalNameOf(Trim(descriptor)))) return known->unit;
  return uses_.UnitOf(descriptor);
}

std::string NameResolver::DeclaringUnitOf(std::string_view descriptor) const {
  if (const std::string* unit = uses_.WholeNameUnit(descriptor)) return *unit;
  if (const KnownClass* known = Known(InternalNameOf(Trim(descriptor)))) return known->unit;
  return uses_.DeclaringUnitOf(descriptor);
}

bool NameResolver::DeclaredElsewhere(std::string_view descriptor) const {
  return uses_.WholeNameUnit(descriptor) != nullptr || Known(InternalNameOf(Trim(descriptor))) != nullptr ||
         uses_.Matches(descriptor);
}

bool NameResolver::NameComesWithUsedUnit(std::string_view descriptor) const {
  if (HasKnownDeclarations()) return Known(InternalNameOf(Trim(descriptor))) != nullptr;
  return UsesRules::ComesWithJavaTypes(descriptor);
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
