// What a Java class is called in one unit and which unit declares it. A unit's planning decides the
// names of the classes the unit declares (and of the classes it must name differently from their
// default) and records them here; everything that writes a type name afterwards asks this one
// resolver, so that a class has one name throughout its unit.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "translate/ClassNameChanges.h"
#include "translate/KnownDeclarations.h"

namespace brastok {

// The name after "J" that a class gets by default: its simple name, "$" read as "_"
// (com/example/Outer$Inner gives Outer_Inner).
std::string DefaultBaseName(std::string_view internalName);
// "J" + DefaultBaseName: the interface name every unit gives a class unless told otherwise.
std::string DefaultInterfaceName(std::string_view internalName);

// The rules that send a class type to the unit of the uses clause: the packages that come with
// Androidapi.JNI.JavaTypes first (they bring no unit; left out where the units the user has are
// known, which say what JavaTypes really declares), then the uses change list in its order; the
// first whose pattern the type's dotted descriptor holds decides. A type no rule matches comes from
// the unit of its own name.
class UsesRules {
 public:
  UsesRules() : UsesRules(std::vector<IniEntry>{}) {}
  explicit UsesRules(const std::vector<IniEntry>& usesChangeList, bool javaTypesPackages = true);

  // Whether a type of the packages of Androidapi.JNI.JavaTypes (java.lang, java.io, java.util and
  // below, where they count) is meant, or a type the uses change list maps.
  bool Matches(std::string_view descriptor) const { return Match(UpperDotted(descriptor)) != nullptr; }
  // The unit of the entry of the uses change list whose key is the class's whole dotted name, or
  // null: the user said where this one class is declared.
  const std::string* WholeNameUnit(std::string_view descriptor) const;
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

  std::vector<Rule> rules_;  // the uses change list's entries after JavaTypes' packages, if any
  size_t listStart_ = 0;     // where the uses change list's entries begin in rules_
};

class NameResolver {
 public:
  NameResolver() = default;
  NameResolver(ClassNameChanges changes, UsesRules uses, std::shared_ptr<const KnownDeclarations> known = nullptr)
      : changes_(std::move(changes)), uses_(std::move(uses)), known_(std::move(known)) {}

  // The Pascal name of a class type, from a descriptor ("Lcom/x/Foo;", "[Lcom/x/Foo;") or an
  // internal name: the name the unit decided for it; else the name a known unit declares it under,
  // through the class-name change list; else its default name through the change list.
  std::string TypeName(std::string_view descriptorOrName) const;
  // Records a class that the unit itself (or, for a unit of one class, the run) declares: its own
  // name stands, whatever a known unit calls it.
  void DeclareOwn(std::string internalName) { own_.insert(std::move(internalName)); }
  // The known declaration of a class that neither the unit nor the run declares, or null.
  const KnownClass* Known(std::string_view internalName) const;
  bool HasKnownDeclarations() const { return known_ != nullptr && !known_->Empty(); }
  // The unit the uses clause names for a class-type descriptor ("Lcom/x/Foo"): the unit an entry of
  // the uses change list gives the class by its whole name; else the known unit that declares it;
  // else as the uses rules say. Empty: none (Androidapi.JNI.JavaTypes, or an entry without a unit).
  std::string UnitOf(std::string_view descriptor) const;
  // The unit that declares a class, to qualify its name by: as UnitOf, and Androidapi.JNI.JavaTypes
  // for the types that the rules say come with it.
  std::string DeclaringUnitOf(std::string_view descriptor) const;
  // Whether a class is declared by a unit the unit uses, by the user's uses change list or a known
  // unit (or, without known declarations, JavaTypes' packages), so that the unit must not declare it.
  bool DeclaredElsewhere(std::string_view descriptor) const;
  // Whether the name of a class comes into the unit with a unit it uses for it (a known unit, or
  // without known declarations JavaTypes for its packages): a class of the unit's own must not
  // take that name.
  bool NameComesWithUsedUnit(std::string_view descriptor) const;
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
  std::shared_ptr<const KnownDeclarations> known_;
  std::unordered_set<std::string> own_;                   // internal names the unit or the run declares
  std::unordered_map<std::string, std::string> decided_;  // internal name -> Pascal name
};

}  // namespace brastok
