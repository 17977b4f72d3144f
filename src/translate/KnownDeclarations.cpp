#include "translate/KnownDeclarations.h"

#include <unordered_set>
#include <utility>

#include "base/Text.h"

namespace brastok {

bool KnownDeclarations::Add(KnownClass known) {
  const auto added = byJavaClass_.try_emplace(known.javaClass, classes_.size());
  if (!added.second) return false;
  classes_.push_back(std::move(known));
  return true;
}

const KnownClass* KnownDeclarations::Find(std::string_view javaClass) const {
  if (byJavaClass_.empty()) return nullptr;
  const auto found = byJavaClass_.find(std::string(javaClass));
  return found == byJavaClass_.end() ? nullptr : &classes_[found->second];
}

size_t KnownDeclarations::UnitCount() const {
  std::unordered_set<std::string> units;
  for (const KnownClass& known : classes_) units.insert(UpperAscii(known.unit));
  return units.size();
}

}  // namespace brastok
