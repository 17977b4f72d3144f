// What one unit will hold, decided before a line of it is written: its name and mode, its uses
// clause, its classes in block order with their Java and Pascal names and parents, the classes it
// declares only because it refers to them, and the resolver that names every type its members use.
// PlanUnit makes the plan from the classes of the unit; the renderer (unitgen/UnitRender.h) turns it
// into text and decides nothing of its own about names.
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "translate/ConversionOptions.h"
#include "translate/MemberTranslation.h"
#include "translate/NameResolver.h"
#include "translate/TypeTranslation.h"
#include "unitgen/UnitRequest.h"

namespace brastok {

// A class of the input as the unit declares it, with its members.
struct PlannedClass {
  std::shared_ptr<const PreparedClass> prepared;  // its members
  ConversionOptions options;  // as the class was converted: which of its members the unit declares
  size_t place = 0;             // its place in the unit's list, which numbers repeated names
  bool isInterface = false;     // a Java interface
  std::string javaName;         // internal name: "com/example/Outer$Inner"
  std::string unitName;         // the unit of this class alone: "Androidapi.JNI.com.example.Outer_Inner"
  std::string baseName;         // the name after "J": "Outer_Inner", "Foo_003", "IFoo" (a JI interface)
  std::string superClass;       // the super class's internal name; of a Java interface whose
                                // interfaces derive from one of its super-interfaces, that one
  std::string superUnit;        // "Unit." where a unit of one class must qualify the super class
  std::string superBaseName;    // the name after "J" under which this unit writes the super class
  const char* instanceBase = "JObject";  // the instance interface's default base: JObject or IJavaInstance
};

// A class that the unit's declarations name, that nothing the unit can see declares, and that the
// unit therefore declares itself, without members.
struct ExternalClass {
  std::string javaName;  // internal name: "com/other/Bar"
  std::string baseName;  // the name after "J": "Bar", or "Bar_012" when it had to be told apart
};

struct UnitPlan {
  UnitMode mode = UnitMode::kSingle;
  std::string unitName;
  ConversionOptions options;             // the unit's own: its layout and its naming rules
  std::vector<std::string> usedUnits;    // the uses clause, the two built-in units first
  std::vector<PlannedClass> classes;     // in the unit's list order
  std::vector<size_t> blockOrder;        // indexes into `classes`, in the order their blocks are written
  std::vector<ExternalClass> externals;  // declared ahead of the classes, in first-use order
  NameResolver names;                    // the Pascal name of every class type the unit writes
  std::unordered_map<std::string, size_t> firstByName;  // index of the first class of each Java name

  // True when the unit declares nothing, so that there is nothing to write.
  bool IsEmpty() const { return classes.empty(); }
  // The first class of the unit of that Java name (internal form), or null.
  const PlannedClass* FindClass(const std::string& javaName) const {
    const auto found = firstByName.find(javaName);
    return found == firstByName.end() ? nullptr : &classes[found->second];
  }
};

// One line of an interface for one member: the member written, or the comment that stands where it
// was left out (and why).
struct MemberDeclaration {
  enum class Kind { kGetter, kSetter, kProperty, kMethod, kConstructor };
  Kind kind = Kind::kMethod;
  size_t member = 0;        // its index among the prepared fields (accessors, properties) or methods
  const PreparedMembers* of = nullptr;  // of this class, or of a super-interface whose method is repeated
  std::string parameters;   // of a method: "(name: Type; ...)", or empty
  std::string_view type;    // a field's type; a method's result type, empty for a procedure and for a
                            // constructor, whose result is the class's own instance interface (a view
                            // of the type cache's text)
  std::string leftOut;      // the comment written instead of the member; empty when it is written
  bool overload = false;    // a method that shares its name with another one the interface declares
};

// The members a class's two interfaces declare, section by section, in the order they are written.
struct ClassDeclarations {
  std::vector<MemberDeclaration> staticAccessors, staticMethods, staticProperties;  // the class interface
  std::vector<MemberDeclaration> accessors, methods, properties;                    // the instance interface
};

// The members the unit declares for one of its classes, with the types `types` gives (the unit's
// names), into `declarations` (its lists emptied first; their room is kept for the next class).
// Pascal compares identifiers without case, and one interface may not declare an identifier twice
// except as overloads of one method with different parameter types; of declarations that Java
// tells apart and Pascal does not, the first stays and the later ones are left out. Worked out for
// one class at a time, as its block is written; valid while `c` and `types` are.
// With `plan`, a Java interface whose interfaces derive from one of its super-interfaces repeats
// the instance methods of its other super-interfaces that the unit declares (and of theirs), so
// that a caller needs no cast; they are subject to the same rule.
void DeclareMembers(const UnitPlan& plan, const PlannedClass& c, PascalTypeCache& types,
                    ClassDeclarations& declarations);

// The plan of the unit that declares the classes of `entries` (the one class of a single-mode unit,
// named after it; all of them in a merged unit, named request.unitName), with the change lists and
// the run's classes of `request`. A plan of entries without a model is empty.
UnitPlan PlanUnit(const UnitEntries& entries, const UnitRequest& request);

// The names that the bridge declares and every unit sees, upper-cased: JObject and JObjectClass.
const std::unordered_set<std::string>& BridgeNames();

}  // namespace brastok
