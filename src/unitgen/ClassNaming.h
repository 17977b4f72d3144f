// Naming of the classes of one unit: Pascal base names (with the duplicate suffix and the "I" prefix
// of Java interfaces), super-class names, the order of the class blocks, and the uses clause.
#pragma once

#include <string>
#include <unordered_set>
#include <vector>

#include "translate/ClassNameChanges.h"
#include "translate/TypeTranslation.h"
#include "unitgen/DeclaredClass.h"
#include "unitgen/UnitRequest.h"

namespace brastok {

// A class that a unit's declarations name, that nothing the unit can see declares, and that the
// unit therefore declares itself, without members.
struct ExternalClass {
  std::string javaName;  // internal name: "com/other/Bar"
  std::string baseName;  // the name after "J": "Bar", or "Bar_012" when it had to be told apart
};

class ClassNaming {
 public:
  // Fills the names of every non-null entry, in list order; super-class names are renamed by
  // the class-name change list. With RenameDuplicateClassNameTo_NNN, a class whose interface names
  // ("J" + name and "J" + name + "Class") repeat, ignoring case, a name of `takenNames` (upper-cased)
  // or of an earlier entry gets a numbered suffix; the first entry of each Java name that got one is
  // added to `renames`, so that type references to it use the name it was declared under.
  static void NameClasses(const DeclaredList& list, const ConversionOptions& options,
                          const ClassNameChanges& changes, const std::unordered_set<std::string>& takenNames,
                          ClassRenames& renames);
  // The names that the bridge declares and every unit sees, upper-cased: JObject and JObjectClass.
  static const std::unordered_set<std::string>& BridgeNames();
  // In the unit of one class (`own`, named), the classes among `descriptors` that other units declare
  // (not `own`, not one of `externals`) are written as their units declare them: a Java interface of
  // the run (`runClasses`, when given) as "JI" + name with IsJavaInstanceJI. Where such a name is, ignoring case, also a name of
  // the own class, of an external class, of the bridge or of another of these classes, it is
  // qualified by the unit that the uses clause names for the class
  // ("Androidapi.JNI.com.acme.util.Config.JConfig", "Androidapi.JNI.JavaTypes.JOptional"), since
  // Pascal would take the name of the unit it meets last. Types that the class-name change list
  // renames keep the name it gives. The results go into `renames`, and the own class's super class
  // takes its name from there.
  static void NameReferencedClasses(DeclaredClass& own, const RunClassSet* runClasses, const std::vector<std::string>& descriptors,
                                    const std::vector<ExternalClass>& externals,
                                    const std::vector<IniEntry>& usesChangeList,
                                    const ClassNameChanges& changes, const ConversionOptions& options,
                                    ClassRenames& renames);
  // Names a super class that stands in the same list by that entry's final base name.
  static void ResolveSuperClassNames(const DeclaredList& list);
  // Names the classes of `javaNames` (in that order) after the list's classes have been named. A
  // name that repeats, ignoring case, a name of `takenNames` (upper-cased), an interface name of the
  // list or of an earlier external class gets a numbered suffix with RenameDuplicateClassNameTo_NNN
  // (counting on after the list's places) and is added to `renames`; without it, such a class is not
  // declared at all, since a second declaration could only clash. Super classes of the list's
  // entries that were renamed so take the new name.
  static std::vector<ExternalClass> NameExternalClasses(const std::vector<std::string>& javaNames,
                                                        const DeclaredList& list,
                                                        const ConversionOptions& options,
                                                        std::unordered_set<std::string> takenNames,
                                                        ClassRenames& renames);
  // The non-null entries in the order their class blocks are written: with `ancestorsFirst`, an
  // entry whose super class is another entry of the list comes after that entry.
  static std::vector<DeclaredClass*> BlockOrder(const DeclaredList& list, bool ancestorsFirst);
};

class UsesClauseBuilder {
 public:
  // The descriptors of the class types the unit's visible members use (with `superClasses`, each
  // class's super class before its members' types), each once ignoring case, arrays taken apart into
  // their element types. Needs the prepared members.
  static std::vector<std::string> CollectTypeDescriptors(const DeclaredList& list, bool superClasses);
  // The names that Androidapi.JNI.JavaTypes declares and the unit sees, upper-cased, both interface
  // forms each: JObject, and every type of java.lang, java.io and java.util (and their sub-packages)
  // among `descriptors`, as the unit writes it.
  static std::unordered_set<std::string> JavaTypesNames(const std::vector<std::string>& descriptors,
                                                        const ClassNameChanges& changes);
  // The classes among `descriptors` (as CollectTypeDescriptors gives them, in that order) that the
  // unit has to declare itself: no entry of the list and no class of `runClasses` (when given)
  // declares it, it does not come with Androidapi.JNI.JavaTypes, no entry of the uses change list
  // maps it, and it is written under its own name ("J" and its simple name, an identifier: not
  // renamed by `changes`). Internal names. Needs the entries' names.
  static std::vector<std::string> ExternalClassNames(const DeclaredList& list,
                                                     const std::vector<std::string>& descriptors,
                                                     const std::vector<IniEntry>& usesChangeList,
                                                     const ClassNameChanges& changes,
                                                     const std::unordered_set<std::string>* runClasses);
  // The units of the uses clause, the two built-in ones first. The classes of `declaredInUnit`
  // (internal names) bring no unit. Needs the entries' unit names.
  static std::vector<std::string> UsesUnits(const DeclaredList& list,
                                            const std::vector<std::string>& descriptors,
                                            const std::vector<IniEntry>& usesChangeList,
                                            const std::unordered_set<std::string>& declaredInUnit = {});
  // The uses clause without the line "uses": one unit a line, ", " between them, ";" at the end.
  static std::string UsesClauseText(const std::vector<std::string>& units);
  static std::string BuildUsesClause(const DeclaredList& list,
                                     const std::vector<std::string>& descriptors,
                                     const std::vector<IniEntry>& usesChangeList,
                                     const std::unordered_set<std::string>& declaredInUnit = {}) {
    return UsesClauseText(UsesUnits(list, descriptors, usesChangeList, declaredInUnit));
  }
};

}  // namespace brastok
