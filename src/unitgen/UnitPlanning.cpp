// The planning of one unit: what each class is called, what the unit must declare because it refers
// to it, where the super classes come from, the order of the class blocks and the uses clause. The
// steps depend on each other in one direction only, and each name is decided in one of them:
//   1. the types the unit's members name are collected, once each (the run prepared every class's
//      members, translate/MemberTranslation.h);
//   2. the unit's own classes are named, a repeated name numbered;
//   3. the classes the unit only refers to are declared (IsDeclareExternalTypes) and named;
//   4. in a unit of one class, the classes other units declare are named as those units declare
//      them, and qualified by their unit where Pascal could take them for another;
//   5. every class's super class is named, from the decisions above where there is one;
//   6. the uses clause and the order of the blocks follow.
#include "unitgen/UnitPlan.h"

#include <array>
#include <cstdio>
#include <unordered_map>
#include <unordered_set>

#include "base/Text.h"
#include "translate/ConstantPool.h"
#include "translate/ParameterListScratch.h"
#include "translate/TypeTranslation.h"
#include "translate/UnitNaming.h"

namespace brastok {

namespace {

// The two interfaces a class declares: "J" + name and "J" + name + "Class", upper-cased.
std::array<std::string, 2> UpperInterfaceNames(const std::string& baseName) {
  std::string upper = "J" + UpperAscii(baseName);
  return {upper, upper + "CLASS"};
}

using UpperNames = std::unordered_set<std::string>;

void TakeInterfaceNames(const std::string& baseName, UpperNames& taken) {
  for (std::string& name : UpperInterfaceNames(baseName)) taken.insert(std::move(name));
}

// Whether a class of base name `base` repeats, ignoring case, a name of `taken` (upper-cased) by
// either of its interfaces; a Java interface declared "JI" + name (`jiPrefixed`) repeats one by its
// plain form or by the form it is declared under.
bool RepeatsTakenName(const std::string& base, bool jiPrefixed, const UpperNames& taken) {
  auto repeats = [&taken](const std::string& name) {
    const auto names = UpperInterfaceNames(name);
    return taken.count(names[0]) > 0 || taken.count(names[1]) > 0;
  };
  return repeats(base) || (jiPrefixed && repeats("I" + base));
}

// The suffix that tells a repeated name apart: "_" and the class's place, at least three digits.
std::string NumberSuffix(size_t place) {
  char suffix[32];
  std::snprintf(suffix, sizeof suffix, "_%03zu", place);
  return suffix;
}

// The base name a run's class is declared under in its own unit, as a unit of that one class names
// it (NameOwnClasses with nothing but the bridge's names taken).
std::string SingleUnitBaseName(const std::string& javaName, bool isInterface, const ConversionOptions& options) {
  std::string base = DefaultBaseName(javaName);
  const bool jiPrefixed = isInterface && options.IsJavaInstanceJI;
  if (options.RenameDuplicateClassNameTo_NNN && RepeatsTakenName(base, jiPrefixed, BridgeNames()))
    base += NumberSuffix(0);
  return jiPrefixed ? "I" + base : base;
}

// The internal class name of a class-type descriptor ("[Lcom/x/Foo;" gives com/x/Foo); empty for
// primitive types and empty pieces.
std::string_view ClassNameOfDescriptor(std::string_view d) {
  d = Trim(d);
  while (!d.empty() && d[0] == '[') d.remove_prefix(1);
  if (d.size() < 2 || d[0] != 'L') return {};
  d.remove_prefix(1);
  if (d.back() == ';') d.remove_suffix(1);
  return d;
}

class UnitPlanner {
 public:
  UnitPlanner(const UnitEntries& entries, const UnitRequest& request);
  UnitPlan Plan();

 private:
  const ConversionOptions& Options() const { return plan_.options; }
  bool Merged() const { return plan_.mode == UnitMode::kMerged; }
  void TakeClasses();
  void ChooseSuperInterfaces();
  std::string SuperInterfaceToDeriveFrom(const PlannedClass& c) const;
  void CollectTypeDescriptors();
  UpperNames UsedUnitsNames() const;
  void NameOwnClasses(const UpperNames& takenBefore);
  std::vector<std::string> ExternalClassNames() const;
  void NameExternalClasses(const std::vector<std::string>& javaNames, UpperNames taken);
  void NameReferencedClasses();
  void NameSuperClasses();
  void ChooseUsedUnits(const std::unordered_set<std::string>& declaredInUnit);
  void OrderBlocks();

  const UnitEntries& entries_;
  const UnitRequest& request_;
  UnitPlan plan_;
  std::vector<std::string> typeDescriptors_;  // the class types the unit names, each once
};

UnitPlanner::UnitPlanner(const UnitEntries& entries, const UnitRequest& request)
    : entries_(entries), request_(request) {
  static const ChangeListSections kNoChangeLists;
  const ChangeListSections& lists = request.changeLists != nullptr ? *request.changeLists : kNoChangeLists;
  plan_.mode = request.mode;
  plan_.options = request.options;
  // Where the units the user has are known, they say what Androidapi.JNI.JavaTypes declares, and
  // its packages bring nothing by themselves.
  const bool known = request.known != nullptr && !request.known->Empty();
  plan_.names = NameResolver(ClassNameChanges(lists.JavaClassNameChangeList), UsesRules(lists.UsesChangeList, !known),
                             known ? request.known : nullptr);
}

UnitPlan UnitPlanner::Plan() {
  TakeClasses();
  if (plan_.classes.empty()) return {};
  ChooseSuperInterfaces();
  CollectTypeDescriptors();

  // The class names must not clash with the names that the types the members use bring in with the
  // units they come from. A class of a unit of its own is declared under its own name unless the
  // bridge has it, so that other units can name it; what clashes with it there is qualified by its
  // unit instead.
  const ConversionOptions& options = Options();
  UpperNames usedUnitsNames;
  if (options.RenameDuplicateClassNameTo_NNN || options.IsDeclareExternalTypes) usedUnitsNames = UsedUnitsNames();
  if (!options.RenameDuplicateClassNameTo_NNN)
    NameOwnClasses({});
  else
    NameOwnClasses(Merged() ? usedUnitsNames : BridgeNames());

  std::unordered_set<std::string> declaredAsExternal;  // bring no unit into the uses clause
  if (options.IsDeclareExternalTypes) {
    const std::vector<std::string> externalNames = ExternalClassNames();
    NameExternalClasses(externalNames, std::move(usedUnitsNames));
    // A merged unit leaves out the unit of an external class that it could not declare (numbered
    // renaming off); a unit of one class names such a class by its unit, qualified.
    if (Merged()) {
      declaredAsExternal.insert(externalNames.begin(), externalNames.end());
    } else {
      for (const ExternalClass& external : plan_.externals) declaredAsExternal.insert(external.javaName);
    }
  }
  if (!Merged()) NameReferencedClasses();
  NameSuperClasses();
  plan_.unitName = Merged() ? request_.unitName : plan_.classes.front().unitName;
  ChooseUsedUnits(declaredAsExternal);
  OrderBlocks();
  return std::move(plan_);
}

void UnitPlanner::TakeClasses() {
  plan_.classes.reserve(entries_.size());
  for (size_t i = 0; i < entries_.size(); ++i) {
    if (entries_[i].prepared == nullptr) continue;
    PlannedClass& c = plan_.classes.emplace_back();
    c.prepared = entries_[i].prepared;
    c.options = entries_[i].options;
    c.javaName = c.prepared->javaName;
    c.superClass = c.prepared->superClass;
    c.place = i;
    plan_.firstByName.emplace(c.javaName, plan_.classes.size() - 1);
    plan_.names.DeclareOwn(c.javaName);  // the input's classes are declared by its units, known or not
  }
  // A unit of one class finds the run's other classes in their own units.
  if (!Merged() && request_.runClasses != nullptr) {
    for (const std::string& name : request_.runClasses->names) plan_.names.DeclareOwn(name);
  }
}

// With IsUsesSuperClass, a Java interface derives from its first super-interface that the unit can
// name: one it declares, one a known unit declares or the uses change list maps, in a unit of one
// class one of the run's, or one it will declare itself because it refers to it
// (IsDeclareExternalTypes). An interface without such a one keeps the default bases.
void UnitPlanner::ChooseSuperInterfaces() {
  if (!Options().IsUsesSuperClass) return;
  for (PlannedClass& c : plan_.classes) {
    if ((c.prepared->accessFlags & ACC_INTERFACE) == 0) continue;
    const std::string parent = SuperInterfaceToDeriveFrom(c);
    if (!parent.empty()) c.superClass = parent;
  }
}

std::string UnitPlanner::SuperInterfaceToDeriveFrom(const PlannedClass& c) const {
  const RunClassSet* run = Merged() ? nullptr : request_.runClasses.get();
  for (const std::string& candidate : c.prepared->interfaces) {
    if (candidate == c.javaName) continue;
    const std::string descriptor = "L" + candidate;
    if (plan_.FindClass(candidate) != nullptr || plan_.names.DeclaredElsewhere(descriptor)) return candidate;
    if (run != nullptr && run->names.count(candidate) > 0) return candidate;
    const std::string plain = DefaultInterfaceName(candidate);
    const bool declarable = IsIdentifierText(std::string_view(plain).substr(1)) &&
                            plan_.names.Changes().Apply(plain) == plain;
    if (Options().IsDeclareExternalTypes && declarable) return candidate;
  }
  return {};
}

// The descriptors of the class types the unit's visible members use (with IsUsesSuperClass, each
// class's super class before its members' types), each once ignoring case, arrays taken apart into
// their element types.
void UnitPlanner::CollectTypeDescriptors() {
  // A member descriptor met before adds nothing new, so each distinct one is taken apart only once;
  // the views stay valid because the members' texts do not change while the descriptors are
  // collected.
  const bool superClasses = Options().IsUsesSuperClass;
  std::vector<std::string>& descriptors = typeDescriptors_;
  std::unordered_set<std::string> seenDescriptors;
  std::unordered_set<std::string_view> seenFieldDescriptors, seenMethodDescriptors;
  auto add = [&](std::string_view descriptor) {
    if (seenDescriptors.insert(UpperAscii(descriptor)).second) descriptors.emplace_back(descriptor);
  };
  std::vector<std::string> parameters;
  for (const PlannedClass& c : plan_.classes) {
    if (superClasses && !c.superClass.empty()) add("L" + c.superClass);
    const PreparedMembers& members = c.prepared->members;
    // A member the unit leaves out (one the bridge could never bind) brings no type in.
    for (const PreparedField& field : members.Fields) {
      if (!IsItemVisible(field.accessFlags, c.options) || field.Name.empty() || !field.LeftOut.empty()) continue;
      if (seenFieldDescriptors.insert(field.Descriptor).second) add(ReturnDescriptorView(field.Descriptor));
    }
    for (const PreparedMethod& method : members.Methods) {
      if (!IsItemVisible(method.accessFlags, c.options) || method.Name.empty() || !method.LeftOut.empty()) continue;
      if (!seenMethodDescriptors.insert(method.Descriptor).second) continue;
      add(ReturnDescriptorView(method.Descriptor));
      const size_t count = ParameterDescriptorsInto(ParameterPartView(method.Descriptor), parameters);
      for (size_t i = 0; i < count; ++i) add(parameters[i]);
    }
  }

  // Peel array markers; the pieces split off are walked too.
  for (size_t k = 0; k < descriptors.size(); ++k) {
    std::string& d = descriptors[k];
    const size_t first = d.find('[');
    if (first != std::string::npos) d.erase(first, 1);
    const size_t second = d.find('[');
    if (second != std::string::npos) {
      std::string tail = d.substr(second + 1);
      d.erase(second);
      descriptors.push_back(std::move(tail));  // may reallocate: `d` is not used after this
    }
  }
}

// The names that the units the unit uses bring in for the types it names, upper-cased, both
// interface forms each: JObject, and every type a known unit declares (without known declarations:
// every type of java.lang, java.io and java.util, and their sub-packages, taken for JavaTypes'), as
// the unit writes it.
UpperNames UnitPlanner::UsedUnitsNames() const {
  UpperNames names = BridgeNames();
  for (const std::string& d : typeDescriptors_) {
    if (Utf16Length(d) <= 1 || !plan_.names.NameComesWithUsedUnit(d)) continue;
    const std::string upper = UpperAscii(DescriptorToPascalType(d, plan_.names));
    if (upper.empty()) continue;
    names.insert(upper);
    names.insert(upper + "CLASS");
  }
  return names;
}

// Names every class of the unit, in list order. With RenameDuplicateClassNameTo_NNN, a class whose
// interface names repeat, ignoring case, a name of `takenBefore` or of an earlier class gets a
// numbered suffix; the first class of each Java name that got one (or the "I" of a JI interface) is
// recorded with the resolver, so that type references to it use the name it is declared under.
void UnitPlanner::NameOwnClasses(const UpperNames& takenBefore) {
  const ConversionOptions& options = Options();
  UpperNames taken = takenBefore;            // then the interface names of earlier classes
  std::unordered_set<std::string> javaNames;  // the Java names met so far
  for (PlannedClass& c : plan_.classes) {
    c.unitName = ClassUnitName(c.javaName);
    c.isInterface = (c.prepared->accessFlags & ACC_INTERFACE) != 0;
    c.baseName = DefaultBaseName(c.javaName);
    const bool jiPrefixed = c.isInterface && options.IsJavaInstanceJI;
    const bool suffixed =
        options.RenameDuplicateClassNameTo_NNN && RepeatsTakenName(c.baseName, jiPrefixed, taken);
    if (suffixed) c.baseName += NumberSuffix(c.place);
    c.instanceBase = c.isInterface ? "IJavaInstance" : "JObject";
    if (jiPrefixed) c.baseName = "I" + c.baseName;
    if (options.RenameDuplicateClassNameTo_NNN) TakeInterfaceNames(c.baseName, taken);
    const bool firstOfItsName = javaNames.insert(c.javaName).second;
    if ((suffixed || jiPrefixed) && firstOfItsName) plan_.names.Decide(c.javaName, "J" + c.baseName);
  }
}

// The classes among the unit's types (in first-use order) that the unit has to declare itself: no
// class of the unit and no class of the run (single mode) declares it, no known unit declares it (or,
// without known declarations, it does not come with Androidapi.JNI.JavaTypes), no entry of the uses
// change list maps it, and it is written under its own name ("J" and its simple name, an
// identifier: not renamed by the class-name change list).
std::vector<std::string> UnitPlanner::ExternalClassNames() const {
  const RunClassSet* runClasses = Merged() ? nullptr : request_.runClasses.get();
  // Every class name met, external or not; views of the classes' names and of the descriptors,
  // which outlive the set.
  std::unordered_set<std::string_view> seen;
  seen.reserve(plan_.classes.size() + typeDescriptors_.size());
  for (const PlannedClass& c : plan_.classes) seen.insert(c.javaName);
  auto declaredElsewhere = [&](std::string_view javaName) {
    const std::string descriptor = "L" + std::string(javaName);
    if (runClasses != nullptr && runClasses->names.count(descriptor.substr(1)) > 0) return true;
    if (plan_.names.DeclaredElsewhere(descriptor)) return true;
    // The type must be written under its default name for a declaration under that name to be the
    // one its references find.
    const std::string plain = DefaultInterfaceName(javaName);
    return !IsIdentifierText(std::string_view(plain).substr(1)) || DescriptorToPascalType(descriptor, plan_.names) != plain;
  };
  std::vector<std::string> externals;
  for (const std::string& descriptor : typeDescriptors_) {
    const std::string_view d = ClassNameOfDescriptor(descriptor);
    if (d.empty() || !seen.insert(d).second) continue;
    if (!declaredElsewhere(d)) externals.emplace_back(d);
  }
  return externals;
}

// Names the classes of `javaNames` (in that order) after the unit's own classes. A name that
// repeats, ignoring case, a name of `taken`, an interface name of the unit's classes or of an
// earlier external class gets a numbered suffix with RenameDuplicateClassNameTo_NNN (counting on
// after the list's places); without it, such a class is not declared at all, since a second
// declaration could only clash.
void UnitPlanner::NameExternalClasses(const std::vector<std::string>& javaNames, UpperNames taken) {
  for (const PlannedClass& c : plan_.classes) TakeInterfaceNames(c.baseName, taken);
  std::vector<ExternalClass>& externals = plan_.externals;
  externals.reserve(javaNames.size());
  for (size_t k = 0; k < javaNames.size(); ++k) {
    ExternalClass external{javaNames[k], DefaultBaseName(javaNames[k])};
    if (RepeatsTakenName(external.baseName, false, taken)) {
      if (!Options().RenameDuplicateClassNameTo_NNN) continue;
      external.baseName += NumberSuffix(entries_.size() + k);  // places after the list's
      plan_.names.Decide(external.javaName, "J" + external.baseName);
    }
    TakeInterfaceNames(external.baseName, taken);
    externals.push_back(std::move(external));
  }
}

// In the unit of one class, the classes it names that other units declare are written as their
// units declare them: a Java interface of the run as "JI" + name with IsJavaInstanceJI. Where such
// a name is, ignoring case, also a name of the own class, of an external class, of the bridge or of
// another of these classes, it is qualified by the unit that the uses clause names for the class
// ("Androidapi.JNI.com.acme.util.Config.JConfig", "Androidapi.JNI.JavaTypes.JOptional"), since
// Pascal would take the name of the unit it meets last. Types that the class-name change list
// renames keep the name it gives.
void UnitPlanner::NameReferencedClasses() {
  const PlannedClass& own = plan_.classes.front();
  const RunClassSet* run = request_.runClasses.get();
  // What the unit declares itself and what the bridge brings: a name here always wins.
  UpperNames fixed = BridgeNames();
  TakeInterfaceNames(own.baseName, fixed);
  std::unordered_set<std::string_view> declaredHere = {own.javaName, "java/lang/Object"};
  for (const ExternalClass& external : plan_.externals) {
    TakeInterfaceNames(external.baseName, fixed);
    declaredHere.insert(external.javaName);
  }

  struct Referenced {
    std::string javaName;
    std::string plain;  // its default name, as every unit names a class by default
    std::string name;   // "J" + the base name its unit declares
  };
  std::vector<Referenced> referenced;
  std::unordered_map<std::string, int> nameCounts;  // upper-cased interface names of `referenced`
  std::unordered_set<std::string_view> seen;
  for (const std::string& descriptor : typeDescriptors_) {
    const std::string_view view = ClassNameOfDescriptor(descriptor);
    if (view.empty() || declaredHere.count(view) > 0 || !seen.insert(view).second) continue;
    std::string javaName(view);
    std::string plain = DefaultInterfaceName(javaName);
    const KnownClass* known = plan_.names.Known(javaName);
    if (known != nullptr) plain = known->pascalName;  // the name its unit declares it under
    if (plan_.names.Changes().Apply(plain) != plain) continue;  // the user's name stands
    std::string name = run != nullptr && run->names.count(javaName) > 0
                           ? "J" + SingleUnitBaseName(javaName, run->interfaces.count(javaName) > 0, Options())
                           : plain;
    for (std::string& upper : UpperInterfaceNames(name.substr(1))) ++nameCounts[std::move(upper)];
    referenced.push_back({std::move(javaName), std::move(plain), std::move(name)});
  }

  for (Referenced& r : referenced) {
    bool ambiguous = false;
    for (const std::string& upper : UpperInterfaceNames(r.name.substr(1)))
      ambiguous = ambiguous || fixed.count(upper) > 0 || nameCounts.at(upper) > 1;
    const std::string unit = ambiguous ? plan_.names.DeclaringUnitOf("L" + r.javaName) : std::string();
    if (!IsBlank(unit))
      plan_.names.Decide(r.javaName, unit + "." + r.name, true);
    else if (r.name != r.plain)
      plan_.names.Decide(r.javaName, r.name, true);
  }
}

// A class's interfaces derive from those of its super class. The super class is named by its
// simple name through the class-name change list (an entry for it has the bare simple name as its
// key, without the "J" of type names), unless the unit decided another name for it: with
// RenameDuplicateClassNameTo_NNN a class of the unit, or an external class that had to be numbered,
// under its base name; in a unit of one class, a class that other units declare as the resolver
// names it, qualified where it must be. A class a known unit declares takes that unit's name.
void UnitPlanner::NameSuperClasses() {
  const bool renaming = Options().RenameDuplicateClassNameTo_NNN;
  std::unordered_map<std::string_view, const std::string*> numberedExternals;
  for (const ExternalClass& external : plan_.externals) {
    if (plan_.names.Decided(external.javaName) != nullptr)
      numberedExternals.emplace(external.javaName, &external.baseName);
  }
  for (PlannedClass& c : plan_.classes) {
    c.superUnit.clear();
    const std::string* decided = Merged() || c.superClass == c.javaName ? nullptr : plan_.names.Decided(c.superClass);
    // A super-interface of the unit is named as it is declared; a super class so only with numbered
    // names, as it always was.
    // (A reference by Java name means the unit's first class of that name.)
    const PlannedClass* own = renaming || c.isInterface ? plan_.FindClass(c.superClass) : nullptr;
    if (own != nullptr) {
      c.superBaseName = own->baseName;
    } else if (const auto external = numberedExternals.find(c.superClass); external != numberedExternals.end()) {
      c.superBaseName = *external->second;
    } else if (decided != nullptr) {
      const size_t dot = decided->rfind('.');
      const size_t nameStart = dot == std::string::npos ? 0 : dot + 1;
      c.superUnit = decided->substr(0, nameStart);
      c.superBaseName = decided->substr(nameStart + 1);  // without the "J"
    } else if (const KnownClass* known = plan_.names.Known(c.superClass)) {
      c.superBaseName = plan_.names.Changes().Apply(known->pascalName.substr(1));  // after its "J"
    } else {
      c.superBaseName = plan_.names.Changes().Apply(DefaultBaseName(c.superClass));
    }
  }
}

// The units of the uses clause, the two built-in ones first, then the unit of each type the unit
// names, in first-use order, once each; the classes of `declaredInUnit` bring no unit, nor do the
// classes the unit declares.
void UnitPlanner::ChooseUsedUnits(const std::unordered_set<std::string>& declaredInUnit) {
  std::vector<std::string>& units = plan_.usedUnits;
  units = {"Androidapi.JNIBridge", "Androidapi.JNI.JavaTypes"};
  std::unordered_set<std::string> seenUnits = {"ANDROIDAPI.JNIBRIDGE", "ANDROIDAPI.JNI.JAVATYPES"};
  for (const PlannedClass& c : plan_.classes) seenUnits.insert(UpperAscii(c.unitName));
  for (const std::string& d : typeDescriptors_) {
    if (Utf16Length(d) <= 1) continue;  // primitive type letters and empty pieces
    if (!declaredInUnit.empty() && d[0] == 'L' && declaredInUnit.count(d.substr(1)) > 0) continue;
    std::string t = plan_.names.UnitOf(d);
    if (IsBlank(t)) continue;
    if (seenUnits.insert(UpperAscii(t)).second) units.push_back(std::move(t));
  }
}

// The classes in the order their blocks are written: with IsUsesSuperClass, a class whose super
// class is another class of the unit comes after that class, since a Pascal interface must be
// declared before an interface that derives from it. Each class's chain of ancestors in the unit
// is written oldest first; a class met again while its own ancestors are being written (a cycle) is
// passed over there and written when its turn comes.
void UnitPlanner::OrderBlocks() {
  std::vector<size_t>& order = plan_.blockOrder;
  const std::vector<PlannedClass>& classes = plan_.classes;
  order.reserve(classes.size());
  if (!Options().IsUsesSuperClass) {
    for (size_t i = 0; i < classes.size(); ++i) order.push_back(i);
    return;
  }
  const std::unordered_map<std::string, size_t>& firstByName = plan_.firstByName;
  enum class State : char { kPending, kInProgress, kWritten };
  std::vector<State> state(classes.size(), State::kPending);
  std::vector<size_t> chain;
  for (size_t start = 0; start < classes.size(); ++start) {
    if (state[start] != State::kPending) continue;
    // Walk up to the oldest ancestor not yet written, then write back down.
    chain.clear();
    for (size_t i = start; state[i] == State::kPending;) {
      state[i] = State::kInProgress;
      chain.push_back(i);
      const auto parent = firstByName.find(classes[i].superClass);
      if (parent == firstByName.end()) break;
      i = parent->second;
    }
    for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
      state[*it] = State::kWritten;
      order.push_back(*it);
    }
  }
}

}  // namespace

const std::unordered_set<std::string>& BridgeNames() {
  static const std::unordered_set<std::string> kNames = {"JOBJECT", "JOBJECTCLASS"};
  return kNames;
}

UnitEntry::UnitEntry(const TClassFile& model, const ConversionOptions& options) : options(options) {
  ParameterListScratch scratch;
  prepared = std::make_shared<const PreparedClass>(PrepareClass(model, MakeClassName(model), options, scratch));
}

UnitPlan PlanUnit(const UnitEntries& entries, const UnitRequest& request) {
  return UnitPlanner(entries, request).Plan();
}

}  // namespace brastok
