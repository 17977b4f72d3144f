#include "unitgen/ClassNaming.h"

#include <array>
#include <cstdio>
#include <unordered_map>
#include <unordered_set>

#include "base/Text.h"
#include "translate/TypeTranslation.h"
#include "translate/UnitNaming.h"

namespace brastok {

namespace {

// The two interfaces a class declares: "J" + name and "J" + name + "Class", upper-cased.
std::array<std::string, 2> InterfaceNames(const std::string& baseName) {
  std::string upper = "J" + UpperAscii(baseName);
  return {upper, upper + "CLASS"};
}

}  // namespace

void ClassNaming::NameClasses(const TJavaClassFileList& list, const ConversionOptions& options,
                              const ClassNameChanges& changes,
                              const std::unordered_set<std::string>& takenNames, ClassRenames& renames) {
  std::unordered_set<std::string> taken = takenNames;  // then the interface names of earlier entries
  std::unordered_set<std::string> javaNames;           // the Java names met so far
  for (size_t i = 0; i < list.size(); ++i) {
    TJavaClassFile* e = list[i];
    if (e == nullptr) continue;
    e->MakeUnitName(e->FThisClass, e->FUnitName);
    e->FThisClass_Signature = e->FThisClass;
    e->FJavaClass = TJavaClassFile::SimpleClassName(e->FThisClass);
    e->FJavaClass_Str = ReplaceAll(e->FJavaClass, '$', '_');
    bool suffixed = false;
    if (options.RenameDuplicateClassNameTo_NNN) {
      const auto names = InterfaceNames(e->FJavaClass_Str);
      if (taken.count(names[0]) > 0 || taken.count(names[1]) > 0) {
        char suffix[32];
        std::snprintf(suffix, sizeof suffix, "_%03zu", i);  // the entry's own list index
        e->FJavaClass_Str += suffix;
        suffixed = true;
      }
    }
    e->FLastJavaClassName = e->FJavaClass_Str;
    e->FSuperClass_Signature = e->GetSuperClassName();
    e->FSuperClass = TJavaClassFile::SimpleClassName(e->FSuperClass_Signature);
    e->FSuperClass_Str = changes.Apply(ReplaceAll(e->FSuperClass, '$', '_'));
    if (e->FClassFile.AccessFlags & TJavaClassFile::ACC_INTERFACE) {
      e->FObjectClassName = "IJavaInstance";
      if (options.IsJavaInstanceJI) e->FJavaClass_Str = "I" + e->FJavaClass_Str;
    } else {
      e->FObjectClassName = "JObject";
    }
    e->FObjectClassClassName = "JObjectClass";
    if (options.RenameDuplicateClassNameTo_NNN) {
      for (std::string& name : InterfaceNames(e->FJavaClass_Str)) taken.insert(std::move(name));
    }
    // A reference by Java name means the first class of the list with that name.
    const bool firstOfItsName = javaNames.insert(e->FThisClass).second;
    if (suffixed && firstOfItsName) renames.emplace(e->FThisClass, "J" + e->FJavaClass_Str);
  }
}

namespace {

// The first non-null entry of each internal class name.
std::unordered_map<std::string, TJavaClassFile*> FirstEntryByClass(const TJavaClassFileList& list,
                                                                   std::string TJavaClassFile::*name) {
  std::unordered_map<std::string, TJavaClassFile*> byName;
  byName.reserve(list.size());
  for (TJavaClassFile* e : list) {
    if (e != nullptr) byName.emplace(e->*name, e);
  }
  return byName;
}

}  // namespace

void ClassNaming::ResolveSuperClassNames(const TJavaClassFileList& list) {
  const auto byClass = FirstEntryByClass(list, &TJavaClassFile::FThisClass);
  for (TJavaClassFile* x : list) {
    if (x == nullptr) continue;
    const auto found = byClass.find(x->FSuperClass_Signature);
    if (found != byClass.end()) x->FSuperClass_Str = found->second->FJavaClass_Str;
  }
}

std::vector<ExternalClass> ClassNaming::NameExternalClasses(const std::vector<std::string>& javaNames,
                                                            const TJavaClassFileList& list,
                                                            const ConversionOptions& options,
                                                            std::unordered_set<std::string> taken,
                                                            ClassRenames& renames) {
  // `taken` then gets the interface names of the list and of the external classes named so far.
  for (const TJavaClassFile* e : list) {
    if (e == nullptr) continue;
    for (std::string& name : InterfaceNames(e->FJavaClass_Str)) taken.insert(std::move(name));
  }
  std::vector<ExternalClass> externals;
  externals.reserve(javaNames.size());
  std::unordered_map<std::string, const std::string*> renamedSupers;  // java name -> base name
  for (size_t k = 0; k < javaNames.size(); ++k) {
    ExternalClass external{javaNames[k], ReplaceAll(TJavaClassFile::SimpleClassName(javaNames[k]), '$', '_')};
    const auto names = InterfaceNames(external.baseName);
    if (taken.count(names[0]) > 0 || taken.count(names[1]) > 0) {
      if (!options.RenameDuplicateClassNameTo_NNN) continue;
      char suffix[32];
      std::snprintf(suffix, sizeof suffix, "_%03zu", list.size() + k);  // places after the list's
      external.baseName += suffix;
      renames.emplace(external.javaName, "J" + external.baseName);
    }
    for (std::string& name : InterfaceNames(external.baseName)) taken.insert(std::move(name));
    externals.push_back(std::move(external));
  }
  for (const ExternalClass& external : externals) {
    if (renames.count(external.javaName) > 0) renamedSupers.emplace(external.javaName, &external.baseName);
  }
  if (!renamedSupers.empty()) {
    for (TJavaClassFile* e : list) {
      if (e == nullptr) continue;
      const auto found = renamedSupers.find(e->FSuperClass_Signature);
      if (found != renamedSupers.end()) e->FSuperClass_Str = *found->second;
    }
  }
  return externals;
}

std::vector<TJavaClassFile*> ClassNaming::BlockOrder(const TJavaClassFileList& list, bool ancestorsFirst) {
  std::vector<TJavaClassFile*> order;
  order.reserve(list.size());
  if (!ancestorsFirst) {
    for (TJavaClassFile* e : list) {
      if (e != nullptr) order.push_back(e);
    }
    return order;
  }
  // A Pascal interface must be declared before an interface that derives from it. Each entry's
  // chain of ancestors in the list is written oldest first; an entry met again while its own
  // ancestors are being written (a cycle) is passed over there and written when its turn comes.
  const auto byClass = FirstEntryByClass(list, &TJavaClassFile::FThisClass);
  enum class State { kPending, kInProgress, kWritten };
  std::unordered_map<const TJavaClassFile*, State> state;
  state.reserve(list.size());
  std::vector<TJavaClassFile*> chain;
  for (TJavaClassFile* start : list) {
    if (start == nullptr || state[start] != State::kPending) continue;
    // Walk up to the oldest ancestor not yet written, then write back down.
    chain.clear();
    for (TJavaClassFile* e = start; e != nullptr && state[e] == State::kPending;) {
      state[e] = State::kInProgress;
      chain.push_back(e);
      const auto parent = byClass.find(e->FSuperClass_Signature);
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

 private:
  std::vector<Rule> rules_;
};

}  // namespace

std::vector<std::string> UsesClauseBuilder::CollectTypeDescriptors(const TJavaClassFileList& list,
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
  for (TJavaClassFile* e : list) {
    if (e == nullptr) continue;
    if (superClasses) {
      const std::string superClass = e->GetSuperClassName();
      if (!superClass.empty()) add("L" + superClass);
    }
    for (const TJavaClassFile::TField_Info& field : e->ClassFile().Fields) {
      if (!e->IsItemVisible(field.Access_Flags) || field.Name.empty()) continue;
      if (seenFieldDescriptors.insert(field.Descriptor).second) add(ReturnDescriptorView(field.Descriptor));
    }
    for (const TJavaClassFile::TMethod_Info& method : e->ClassFile().Methods) {
      if (!e->IsItemVisible(method.Access_Flags) || method.Name.empty()) continue;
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
    const TJavaClassFileList& list, const std::vector<std::string>& descriptors,
    const std::vector<IniEntry>& usesChangeList, const ClassNameChanges& changes,
    const std::unordered_set<std::string>* runClasses) {
  const UsesRules rules(usesChangeList);
  // Every class name met, external or not; views of the list's names and of `descriptors`, which
  // outlive the set.
  std::unordered_set<std::string_view> seen;
  seen.reserve(list.size() + descriptors.size());
  for (const TJavaClassFile* e : list) {
    if (e != nullptr) seen.insert(e->FThisClass);
  }
  auto declaredElsewhere = [&](std::string_view javaName) {
    const std::string descriptor = "L" + std::string(javaName);
    if (runClasses != nullptr && runClasses->count(descriptor.substr(1)) > 0) return true;
    if (rules.Match(UpperAscii(DottedDescriptor(descriptor))) != nullptr) return true;
    // The type must be written as "J" + its own simple name for a declaration under that name to
    // be the one its references find.
    const std::string simpleName =
        ReplaceAll(TJavaClassFile::SimpleClassName(descriptor.substr(1)), '$', '_');
    return !IsIdentifierText(simpleName) || DescriptorToPascalType(descriptor, changes) != "J" + simpleName;
  };
  std::vector<std::string> externals;
  for (std::string_view d : descriptors) {
    d = Trim(d);
    while (!d.empty() && d[0] == '[') d.remove_prefix(1);
    if (d.size() < 2 || d[0] != 'L') continue;  // primitive types and empty pieces
    d.remove_prefix(1);
    if (d.back() == ';') d.remove_suffix(1);
    if (d.empty() || !seen.insert(d).second) continue;
    if (!declaredElsewhere(d)) externals.emplace_back(d);
  }
  return externals;
}

std::string UsesClauseBuilder::BuildUsesClause(const TJavaClassFileList& list,
                                               const std::vector<std::string>& descriptors,
                                               const std::vector<IniEntry>& usesChangeList,
                                               const std::unordered_set<std::string>& declaredInUnit) {
  const UsesRules rules(usesChangeList);

  std::vector<std::string> units = {"Androidapi.JNIBridge", "Androidapi.JNI.JavaTypes"};
  std::unordered_set<std::string> seenUnits = {"ANDROIDAPI.JNIBRIDGE", "ANDROIDAPI.JNI.JAVATYPES"};
  for (TJavaClassFile* e : list) {
    if (e != nullptr) seenUnits.insert(UpperAscii(e->FUnitName));  // the classes being written
  }
  for (const std::string& d : descriptors) {
    if (Utf16Length(d) <= 1) continue;  // primitive type letters and empty pieces
    if (!declaredInUnit.empty() && d[0] == 'L' && declaredInUnit.count(d.substr(1)) > 0) continue;
    std::string t = DottedDescriptor(d);
    const UsesRules::Rule* match = rules.Match(UpperAscii(t));
    t = match != nullptr ? match->unit : JavaUnitName(std::string_view(t).substr(FirstCharLength(t)));
    if (IsBlank(t)) continue;
    if (seenUnits.insert(UpperAscii(t)).second) units.push_back(std::move(t));
  }

  std::string clause;
  for (size_t i = 0; i < units.size(); ++i) {
    clause += "  ";
    clause += units[i];
    clause += i + 1 < units.size() ? ", \r\n" : ";";
  }
  return clause;
}

}  // namespace brastok
