#include "unitgen/ClassNaming.h"

#include <array>
#include <cstdio>
#include <unordered_map>
#include <unordered_set>

#include "base/Text.h"
#include "translate/ConstantPool.h"
#include "translate/MemberTranslation.h"
#include "translate/TypeTranslation.h"
#include "translate/UnitNaming.h"

namespace brastok {

namespace {

// The two interfaces a class declares: "J" + name and "J" + name + "Class", upper-cased.
std::array<std::string, 2> InterfaceNames(const std::string& baseName) {
  std::string upper = "J" + UpperAscii(baseName);
  return {upper, upper + "CLASS"};
}

// Whether a class of base name `base` repeats, ignoring case, a name of `taken` (upper-cased) by
// either of its interfaces; a Java interface declared "JI" + name (`jiPrefixed`) repeats one by its
// plain form or by the form it is declared under.
bool RepeatsTakenName(const std::string& base, bool jiPrefixed, const std::unordered_set<std::string>& taken) {
  auto repeats = [&taken](const std::string& name) {
    const auto names = InterfaceNames(name);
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

}  // namespace

const std::unordered_set<std::string>& ClassNaming::BridgeNames() {
  static const std::unordered_set<std::string> kNames = {"JOBJECT", "JOBJECTCLASS"};
  return kNames;
}

void ClassNaming::NameClasses(const DeclaredList& list, const ConversionOptions& options,
                              const ClassNameChanges& changes,
                              const std::unordered_set<std::string>& takenNames, ClassRenames& renames) {
  std::unordered_set<std::string> taken = takenNames;  // then the interface names of earlier entries
  std::unordered_set<std::string> javaNames;           // the Java names met so far
  for (size_t i = 0; i < list.size(); ++i) {
    DeclaredClass* e = list[i];
    if (e == nullptr) continue;
    e->thisClass = MakeClassName(*e->model);
    e->unitName = ClassUnitName(e->thisClass);
    e->isInterface = (e->model->AccessFlags & ACC_INTERFACE) != 0;
    e->baseName = ReplaceAll(SimpleClassName(e->thisClass), '$', '_');
    const bool jiPrefixed = e->isInterface && options.IsJavaInstanceJI;
    const bool suffixed =
        options.RenameDuplicateClassNameTo_NNN && RepeatsTakenName(e->baseName, jiPrefixed, taken);
    if (suffixed) e->baseName += NumberSuffix(i);  // the entry's own list index
    e->superClass = GetSuperClassName(*e->model);
    e->superBaseName = changes.Apply(ReplaceAll(SimpleClassName(e->superClass), '$', '_'));
    e->superUnit.clear();
    e->objectClassName = e->isInterface ? "IJavaInstance" : "JObject";
    if (jiPrefixed) e->baseName = "I" + e->baseName;
    if (options.RenameDuplicateClassNameTo_NNN) {
      for (std::string& name : InterfaceNames(e->baseName)) taken.insert(std::move(name));
    }
    // A reference by Java name means the first class of the list with that name; it is written as
    // that class is declared.
    const bool firstOfItsName = javaNames.insert(e->thisClass).second;
    if ((suffixed || jiPrefixed) && firstOfItsName) renames.emplace(e->thisClass, "J" + e->baseName);
  }
}

namespace {

// The first non-null entry of each internal class name.
std::unordered_map<std::string, DeclaredClass*> FirstEntryByClass(const DeclaredList& list) {
  std::unordered_map<std::string, DeclaredClass*> byName;
  byName.reserve(list.size());
  for (DeclaredClass* e : list) {
    if (e != nullptr) byName.emplace(e->thisClass, e);
  }
  return byName;
}

}  // namespace

void ClassNaming::ResolveSuperClassNames(const DeclaredList& list) {
  const auto byClass = FirstEntryByClass(list);
  for (DeclaredClass* x : list) {
    if (x == nullptr) continue;
    const auto found = byClass.find(x->superClass);
    if (found != byClass.end()) x->superBaseName = found->second->baseName;
  }
}

std::vector<ExternalClass> ClassNaming::NameExternalClasses(const std::vector<std::string>& javaNames,
                                                            const DeclaredList& list,
                                                            const ConversionOptions& options,
                                                            std::unordered_set<std::string> taken,
                                                            ClassRenames& renames) {
  // `taken` then gets the interface names of the list and of the external classes named so far.
  for (const DeclaredClass* e : list) {
    if (e == nullptr) continue;
    for (std::string& name : InterfaceNames(e->baseName)) taken.insert(std::move(name));
  }
  std::vector<ExternalClass> externals;
  externals.reserve(javaNames.size());
  std::unordered_map<std::string, const std::string*> renamedSupers;  // java name -> base name
  for (size_t k = 0; k < javaNames.size(); ++k) {
    ExternalClass external{javaNames[k], ReplaceAll(SimpleClassName(javaNames[k]), '$', '_')};
    if (RepeatsTakenName(external.baseName, false, taken)) {
      if (!options.RenameDuplicateClassNameTo_NNN) continue;
      external.baseName += NumberSuffix(list.size() + k);  // places after the list's
      renames.emplace(external.javaName, "J" + external.baseName);
    }
    for (std::string& name : InterfaceNames(external.baseName)) taken.insert(std::move(name));
    externals.push_back(std::move(external));
  }
  for (const ExternalClass& external : externals) {
    if (renames.count(external.javaName) > 0) renamedSupers.emplace(external.javaName, &external.baseName);
  }
  if (!renamedSupers.empty()) {
    for (DeclaredClass* e : list) {
      if (e == nullptr) continue;
      const auto found = renamedSupers.find(e->superClass);
      if (found != renamedSupers.end()) e->superBaseName = *found->second;
    }
  }
  return externals;
}

std::vector<DeclaredClass*> ClassNaming::BlockOrder(const DeclaredList& list, bool ancestorsFirst) {
  std::vector<DeclaredClass*> order;
  order.reserve(list.size());
  if (!ancestorsFirst) {
    for (DeclaredClass* e : list) {
      if (e != nullptr) order.push_back(e);
    }
    return order;
  }
  // A Pascal interface must be declared before an interface that derives from it. Each entry's
  // chain of ancestors in the list is written oldest first; an entry met again while its own
  // ancestors are being written (a cycle) is passed over there and written when its turn comes.
  const auto byClass = FirstEntryByClass(list);
  enum class State { kPending, kInProgress, kWritten };
  std::unordered_map<const DeclaredClass*, State> state;
  state.reserve(list.size());
  std::vector<DeclaredClass*> chain;
  for (DeclaredClass* start : list) {
    if (start == nullptr || state[start] != State::kPending) continue;
    // Walk up to the oldest ancestor not yet written, then write back down.
    chain.clear();
    for (DeclaredClass* e = start; e != nullptr && state[e] == State::kPending;) {
      state[e] = State::kInProgress;
      chain.push_back(e);
      const auto parent = byClass.find(e->superClass);
      e = parent == byClass.end() ? nullptr : parent->second;
    }
    for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
      state[*it] = State::kWritten;
      order.push_back(*it);
    }
  }
  return order;
}

namespace {

// A descriptor as the uses clause matches it against package keys: "$" as "_", "/" and "\" as ".".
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

// The packages whose types come with Androidapi.JNI.JavaTypes, sub-packages included, as the
// patterns a dotted, upper-cased descriptor is searched for.
constexpr std::array<std::string_view, 3> kJavaTypesPatterns = {"LJAVA.UTIL.", "LJAVA.IO.", "LJAVA.LANG."};

bool ComesWithJavaTypes(const std::string& upperDotted) {
  for (std::string_view pattern : kJavaTypesPatterns) {
    if (upperDotted.find(pattern) != std::string::npos) return true;
  }
  return false;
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

}  // namespace

namespace {

// What decides the unit of a type: the packages of Androidapi.JNI.JavaTypes, which always win, then
// the user's uses change list, in order; the first whose pattern the type's dotted descriptor holds.
class UsesRules {
 public:
  struct Rule {
    std::string pattern;  // "L" + key, upper-cased
    std::string unit;     // empty: no unit
  };

  explicit UsesRules(const std::vector<IniEntry>& usesChangeList) {
    rules_.reserve(kJavaTypesPatterns.size() + usesChangeList.size());
    for (std::string_view pattern : kJavaTypesPatterns) rules_.push_back({std::string(pattern), ""});
    for (const IniEntry& e : usesChangeList) rules_.push_back({"L" + UpperAscii(e.Key), e.Value});
  }

  // The rule for a dotted, upper-cased descriptor, or null.
  const Rule* Match(const std::string& upperDotted) const {
    for (const Rule& rule : rules_) {
      if (upperDotted.find(rule.pattern) != std::string::npos) return &rule;
    }
    return nullptr;
  }

  // The unit that the uses clause names for a class-type descriptor ("Lcom/x/Foo"); empty for the
  // types of Androidapi.JNI.JavaTypes and for packages mapped to no unit.
  std::string UnitOf(std::string_view descriptor) const {
    const std::string t = DottedDescriptor(descriptor);
    const Rule* match = Match(UpperAscii(t));
    return match != nullptr ? match->unit : JavaUnitName(std::string_view(t).substr(FirstCharLength(t)));
  }

  // The unit that declares a class, to qualify its name by: as UnitOf, and Androidapi.JNI.JavaTypes
  // for the types that come with it.
  std::string DeclaringUnitOf(std::string_view descriptor) const {
    if (ComesWithJavaTypes(UpperAscii(DottedDescriptor(descriptor)))) return "Androidapi.JNI.JavaTypes";
    return UnitOf(descriptor);
  }

 private:
  std::vector<Rule> rules_;
};

}  // namespace

std::vector<std::string> UsesClauseBuilder::CollectTypeDescriptors(const DeclaredList& list,
                                                                   bool superClasses) {
  // Each type once (ignoring case). A member descriptor met before adds nothing new, so each
  // distinct one is taken apart only once; the views stay valid because the members' texts do not
  // change while the descriptors are collected.
  std::vector<std::string> descriptors;
  std::unordered_set<std::string> seenDescriptors;
  std::unordered_set<std::string_view> seenFieldDescriptors, seenMethodDescriptors;
  auto add = [&](std::string_view descriptor) {
    if (seenDescriptors.insert(UpperAscii(descriptor)).second) descriptors.emplace_back(descriptor);
  };
  std::vector<std::string> parameters;
  for (DeclaredClass* e : list) {
    if (e == nullptr) continue;
    if (superClasses) {
      const std::string superClass = GetSuperClassName(*e->model);
      if (!superClass.empty()) add("L" + superClass);
    }
    for (const PreparedField& field : e->members.Fields) {
      if (!IsItemVisible(field.info->Access_Flags, e->options) || field.Name.empty()) continue;
      if (seenFieldDescriptors.insert(field.Descriptor).second) add(ReturnDescriptorView(field.Descriptor));
    }
    for (const PreparedMethod& method : e->members.Methods) {
      if (!IsItemVisible(method.info->Access_Flags, e->options) || method.Name.empty()) continue;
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
  return descriptors;
}

std::unordered_set<std::string> UsesClauseBuilder::JavaTypesNames(const std::vector<std::string>& descriptors,
                                                                  const ClassNameChanges& changes) {
  std::unordered_set<std::string> names = {"JOBJECT", "JOBJECTCLASS"};
  for (const std::string& d : descriptors) {
    if (Utf16Length(d) <= 1 || !ComesWithJavaTypes(UpperAscii(DottedDescriptor(d)))) continue;
    const std::string upper = UpperAscii(DescriptorToPascalType(d, changes));
    if (upper.empty()) continue;
    names.insert(upper);
    names.insert(upper + "CLASS");
  }
  return names;
}

std::vector<std::string> UsesClauseBuilder::ExternalClassNames(
    const DeclaredList& list, const std::vector<std::string>& descriptors,
    const std::vector<IniEntry>& usesChangeList, const ClassNameChanges& changes,
    const std::unordered_set<std::string>* runClasses) {
  const UsesRules rules(usesChangeList);
  // Every class name met, external or not; views of the list's names and of `descriptors`, which
  // outlive the set.
  std::unordered_set<std::string_view> seen;
  seen.reserve(list.size() + descriptors.size());
  for (const DeclaredClass* e : list) {
    if (e != nullptr) seen.insert(e->thisClass);
  }
  auto declaredElsewhere = [&](std::string_view javaName) {
    const std::string descriptor = "L" + std::string(javaName);
    if (runClasses != nullptr && runClasses->count(descriptor.substr(1)) > 0) return true;
    if (rules.Match(UpperAscii(DottedDescriptor(descriptor))) != nullptr) return true;
    // The type must be written as "J" + its own simple name for a declaration under that name to
    // be the one its references find.
    const std::string simpleName =
        ReplaceAll(SimpleClassName(descriptor.substr(1)), '$', '_');
    return !IsIdentifierText(simpleName) || DescriptorToPascalType(descriptor, changes) != "J" + simpleName;
  };
  std::vector<std::string> externals;
  for (const std::string& descriptor : descriptors) {
    const std::string_view d = ClassNameOfDescriptor(descriptor);
    if (d.empty() || !seen.insert(d).second) continue;
    if (!declaredElsewhere(d)) externals.emplace_back(d);
  }
  return externals;
}

std::vector<std::string> UsesClauseBuilder::UsesUnits(const DeclaredList& list,
                                                      const std::vector<std::string>& descriptors,
                                                      const std::vector<IniEntry>& usesChangeList,
                                                      const std::unordered_set<std::string>& declaredInUnit) {
  const UsesRules rules(usesChangeList);

  std::vector<std::string> units = {"Androidapi.JNIBridge", "Androidapi.JNI.JavaTypes"};
  std::unordered_set<std::string> seenUnits = {"ANDROIDAPI.JNIBRIDGE", "ANDROIDAPI.JNI.JAVATYPES"};
  for (DeclaredClass* e : list) {
    if (e != nullptr) seenUnits.insert(UpperAscii(e->unitName));  // the classes being written
  }
  for (const std::string& d : descriptors) {
    if (Utf16Length(d) <= 1) continue;  // primitive type letters and empty pieces
    if (!declaredInUnit.empty() && d[0] == 'L' && declaredInUnit.count(d.substr(1)) > 0) continue;
    std::string t = rules.UnitOf(d);
    if (IsBlank(t)) continue;
    if (seenUnits.insert(UpperAscii(t)).second) units.push_back(std::move(t));
  }
  return units;
}

std::string UsesClauseBuilder::UsesClauseText(const std::vector<std::string>& units) {
  std::string clause;
  for (size_t i = 0; i < units.size(); ++i) {
    clause += "  ";
    clause += units[i];
    clause += i + 1 < units.size() ? ", \r\n" : ";";
  }
  return clause;
}

namespace {

// The base name a run's class is declared under in its own unit, as NameClasses names the one entry
// of a single-class unit: the bridge's names taken, the interface prefix by the options.
std::string SingleUnitBaseName(const std::string& javaName, bool isInterface, const ConversionOptions& options) {
  std::string base = ReplaceAll(SimpleClassName(javaName), '$', '_');
  const bool jiPrefixed = isInterface && options.IsJavaInstanceJI;
  if (options.RenameDuplicateClassNameTo_NNN && RepeatsTakenName(base, jiPrefixed, ClassNaming::BridgeNames()))
    base += NumberSuffix(0);
  return jiPrefixed ? "I" + base : base;
}

}  // namespace

void ClassNaming::NameReferencedClasses(DeclaredClass& own, const RunClassSet* runClasses,
                                        const std::vector<std::string>& descriptors,
                                        const std::vector<ExternalClass>& externals,
                                        const std::vector<IniEntry>& usesChangeList,
                                        const ClassNameChanges& changes, const ConversionOptions& options,
                                        ClassRenames& renames) {
  // What the unit declares itself and what the bridge brings: a name here always wins.
  std::unordered_set<std::string> fixed = BridgeNames();
  for (std::string& name : InterfaceNames(own.baseName)) fixed.insert(std::move(name));
  std::unordered_set<std::string_view> declaredHere = {own.thisClass, "java/lang/Object"};
  for (const ExternalClass& external : externals) {
    for (std::string& name : InterfaceNames(external.baseName)) fixed.insert(std::move(name));
    declaredHere.insert(external.javaName);
  }

  struct Referenced {
    std::string javaName;
    std::string plain;  // "J" + its simple name, as every unit names a class by default
    std::string name;   // "J" + the base name its unit declares
  };
  std::vector<Referenced> referenced;
  std::unordered_map<std::string, int> nameCounts;  // upper-cased interface names of `referenced`
  const RunClassSet* run = runClasses;
  std::unordered_set<std::string_view> seen;
  for (const std::string& descriptor : descriptors) {
    const std::string_view view = ClassNameOfDescriptor(descriptor);
    if (view.empty() || declaredHere.count(view) > 0 || !seen.insert(view).second) continue;
    std::string javaName(view);
    std::string plain = "J" + ReplaceAll(SimpleClassName(javaName), '$', '_');
    if (changes.Apply(plain) != plain) continue;  // the user's name stands
    std::string name = run != nullptr && run->names.count(javaName) > 0
                           ? "J" + SingleUnitBaseName(javaName, run->interfaces.count(javaName) > 0, options)
                           : plain;
    for (std::string& upper : InterfaceNames(name.substr(1))) ++nameCounts[std::move(upper)];
    referenced.push_back({std::move(javaName), std::move(plain), std::move(name)});
  }

  const UsesRules rules(usesChangeList);
  for (Referenced& r : referenced) {
    bool ambiguous = false;
    for (const std::string& upper : InterfaceNames(r.name.substr(1)))
      ambiguous = ambiguous || fixed.count(upper) > 0 || nameCounts.at(upper) > 1;
    const std::string unit = ambiguous ? rules.DeclaringUnitOf("L" + r.javaName) : std::string();
    if (!IsBlank(unit))
      renames[r.javaName] = unit + "." + r.name;
    else if (r.name != r.plain)
      renames[r.javaName] = r.name;
  }

  // The super class is named as every other reference to it.
  const auto super = renames.find(own.superClass);
  if (super != renames.end() && own.superClass != own.thisClass) {
    const std::string& written = super->second;
    const size_t dot = written.rfind('.');
    const size_t nameStart = dot == std::string::npos ? 0 : dot + 1;
    own.superUnit = written.substr(0, nameStart);
    own.superBaseName = written.substr(nameStart + 1);  // without the "J"
  }
}

}  // namespace brastok
