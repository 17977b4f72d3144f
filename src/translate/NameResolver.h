// What a Java class is called in one unit and which unit declares it. A unit's planning decides the
// names of the classes the unit declares (and of the classes it must name differently from their
// default) and records them here; everything that writes a type name afterwards asks this one
// resolver, so that a class has one name throughout its unit.
#pragma once

#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "translate/ClassNameChanges.h"

namespace brastok {

// The name after "J" that a class gets by default: its simple name, "$" read as "_"
// (com/example/Outer$Inner gives Outer_Inner).
std::string DefaultBaseName(std::string_view internalName);
// "J" + DefaultBaseName: the interface name every unit gives a class unless told otherwise.
std::string DefaultInterfaceName(std::string_view internalName);

// The rules that send a class type to the unit of the uses clause: the packages that come with
// Androidapi.JNI.JavaTypes first (they bring no unit), then the uses change list in its order; the
// first whose pattern the type's dotted descriptor holds decides. A type no rule matches comes from
// the unit of its own name.
class UsesRules {
 public:
  UsesRules() : UsesRules(std::vector<IniEntry>{}) {}
  explicit UsesRules(const std::vector<IniEntry>& usesChangeList);

  // Whether a type of the packages of Androidapi.JNI.JavaTypes (java.lang, java.io, java.util and
  // below) is meant, or a type the uses change list maps.
  bool Matches(std::string_view descriptor) const { return Match(UpperDotted(descriptor)) != nullptr; }
  static bool ComesWithJavaTypes(std::string_view descriptor);
  // The unit that the uses clause names for a class-type descriptor ("Lcom/x/Foo"); empty for the
  // types of Androidapi.JNI.JavaTypes and for packages mapped to no unit.
  std::string UnitOf(std::string_view descriptor) const;
  // The unit that declares a class, to qualify its name by: as UnitOf, and Androidapi.JNI.JavaTypes
  // for the types that come with it.
  std::string DeclaringUnitOf(std::string_view descriptor) const;

 private:
  struct Rule {
    std::string pattern;  // "L" + key, upper-cased
    std::string unit;     // empty: no unit
  };
  // A descriptor as the rules match it: "$" as "_", "/" and "\" as ".", upper-cased.
  static std::string UpperDotted(std::string_view descriptor);
  const Rule* Match(const std::string& upperDotted) const;

  std::vector<Rule> rules_;
};

class NameResolver {
 public:
  NameResolver() = default;
  NameResolver(ClassNameChanges changes, UsesRules uses) : changes_(std::move(changes)), uses_(std::move(uses)) {}

  // The Pascal name of a class type, from a descriptor ("Lcom/x/Foo;", "[Lcom/x/Foo;") or an
  // internal name: the name the unit decided for it, else its default name through the class-name
  // change list.
  std::string TypeName(std::string_view descriptorOrName) const;
  // The default name of a class through the change list, whatever the unit decided.
  std::string ChangedDefaultName(std::string_view internalName) const {
    return changes_.Apply(DefaultInterfaceName(internalName));
  }
  // Records the name the unit writes for a class (with "J", and with its unit in front where it must
  // be qualified); the first decision for a class stands unless `replace`.
  void Decide(const std::string& internalName, std::string pascalName, bool replace = false);
  // The name decided for a class, or null when it keeps its default.
  const std::string* Decided(std::string_view internalName) const;

  const ClassNameChanges& Changes() const { return changes_; }
  const UsesRules& Uses() const { return uses_; }

 private:
  ClassNameChanges changes_;
  UsesRules uses_;
  std::unordered_map<std::string, std::string> decided_;  // internal name -> Pascal name
};

}  // namespace brastok
