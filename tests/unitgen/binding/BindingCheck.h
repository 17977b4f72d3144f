// A check of written units against the way Delphi's JNI bridge binds a declaration on a device: the
// unit's text is read back, each member's JNI name and signature is derived from its Pascal types
// as the bridge derives it, and the member is looked up among the members of the Java class, read
// with the project's class reader. It answers "would this member get an id when TJFoo is first
// used?" for every member of every interface, and which interfaces could not be built at all.
//
// The bridge's rules, as the check applies them:
//  - When an import class TJFoo is first used, the bridge builds a table for the class interface
//    (JFooClass, the first type of TJavaGenericImport) and one for the instance interface (JFoo):
//    every method of the interface and of its parents, looked up in the Java class that JFoo's
//    JavaSignature names. A parent declared by a unit of the run is walked with it; its members are
//    looked up in the Java class of the table (Java gives a subclass what its super class has, but
//    not its constructors, and an interface's static methods to nobody). A parent that no unit of
//    the run declares (JObject, IJavaInstance, ...) is not walked: its members are the RTL's own.
//  - A method is looked up by its Pascal name without the "&" of an escaped name. On the class
//    side a method named "init" is a constructor: "<init>", result void, the Pascal result not
//    read. `function _GetX: T` and `procedure _SetX(aX: T)` are the field X of type T; on the class
//    side a static field, on the instance side an instance field.
//  - Type -> signature: Boolean Z; Char and WideChar C; an 8-bit ordinal (Byte, ShortInt, AnsiChar)
//    B; a 16-bit one (Word, SmallInt) S; a 32-bit one I; Int64 and UInt64 J; Single F; Double D; an
//    interface type "L" + its JavaSignature + ";"; TJavaArray<T>, TJavaObjectArray<T> and the two
//    BiArray forms "[" + the signature of the type named between "<" and the FIRST ">". An
//    interface without JavaSignature, a nested generic (TJavaArray<TJavaArray<Integer>>: the text
//    up to the first ">" names no type) and a type name the unit cannot see are errors that end the
//    building of the table: then no member of that table binds.
//  - Type names resolve as Pascal resolves them: the unit's own declarations first, then the units
//    of its uses clause, the last one first; a name qualified by a unit through that unit only. A
//    unit of the uses clause is another unit of the run, a unit of the known declarations (an
//    inventory of the classes other units declare), or Androidapi.JNIBridge (IJavaInstance,
//    IJavaClass: interfaces without JavaSignature).
//
// Java lookups follow JNI's: an instance method in the class, its super classes, then their
// interfaces (an interface also sees java/lang/Object's methods); a static method in the class and
// its super classes; a constructor in the class alone; a field in the class, its interfaces and its
// super classes. The first member of the name and descriptor decides; it binds when it is static on
// the class side and not static on the instance side. When the member is not found but the walk met
// a class that the class set does not hold (a library of the input's, not given to the check), the
// member is counted as "assumed", neither bound nor failing.
#pragma once

#include <cstddef>
#include <map>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "translate/KnownDeclarations.h"

namespace brastok::testing {

// One member declaration of an interface, read back from a unit.
struct DeclaredMember {
  enum class Kind { kMethod, kFieldGetter, kFieldSetter };
  Kind kind = Kind::kMethod;
  std::string name;  // what the bridge looks up: the method's name without "&", or the field's name
  std::vector<std::string> parameterTypes;
  std::string resultType;  // empty for a procedure
  std::string text;        // the declaration, trimmed, without a trailing comment
  size_t line = 0;         // 1-based line of the unit
};

struct DeclaredInterface {
  std::string name;
  std::string parent;  // as written, perhaps qualified by a unit; empty for a bare "interface"
  bool hasJavaSignature = false;
  std::string javaSignature;  // the attribute's text: "com/example/Outer$Inner"
  std::vector<DeclaredMember> members;
  size_t line = 0;
};

// TJFoo = class(TJavaGenericImport<JFooClass, JFoo>) end;
struct DeclaredImport {
  std::string classInterface;
  std::string instanceInterface;
};

struct DeclaredUnit {
  std::string name;
  std::vector<std::string> uses;
  std::vector<DeclaredInterface> interfaces;
  std::vector<DeclaredImport> imports;
  size_t leftOutComments = 0;  // comment lines inside interfaces: members the writer left out
};

// Reads a unit's text (a byte-order mark and CR LF line ends are allowed). Throws
// std::runtime_error naming the line for a line inside the type section that is no declaration the
// check knows, so that a new shape of the writer's output is noticed rather than passed over.
DeclaredUnit ReadDeclaredUnit(std::string_view text);

// The known declarations of an inventory file: lines "java_class<TAB>pascal_name<TAB>unit", with
// "#" comment lines and the header line "java_class<TAB>pascal_name<TAB>unit". Throws
// std::runtime_error naming the line for a line of another shape.
KnownDeclarations ReadInventory(std::string_view text);

// The Java classes that members are looked up in: read with the project's class reader, keeping the
// names and descriptors of their members as the class file spells them.
class JavaClassSet {
 public:
  struct JavaClass {
    std::string superClass;  // empty for java/lang/Object
    std::vector<std::string> interfaces;
    bool isInterface = false;
    // name + descriptor ("grid(II)[[I", "<init>(D)V") -> whether the method is static
    std::unordered_map<std::string, bool> methods;
    // name + ":" + descriptor ("PI:D") -> whether the field is static
    std::unordered_map<std::string, bool> fields;
    // The parameter parts ("(I)") of the class's static methods named "init".
    std::unordered_set<std::string> staticInitParameters;
  };

  // Adds the class of a class file; a class met again keeps the first. Throws std::runtime_error
  // for bytes that are no class file, and the class reader's error for a truncated one.
  void AddClassFile(std::string_view bytes, const std::string& sourceName);

  const JavaClass* Find(std::string_view internalName) const;
  size_t Size() const { return classes_.size(); }

 private:
  std::unordered_map<std::string, JavaClass> classes_;
};

// Why a table entry does not bind.
enum class BindingFault {
  kNoJavaMember,                   // the Java class has no member of that name and descriptor
  kStaticInitTakenForConstructor,  // a static method "init": the bridge looks for a constructor
  kNestedGenericType,              // a nested generic, whose first "<" ... ">" names no type
  kNoJavaSignature,                // an interface type without a JavaSignature attribute
  kUnknownType,                    // a type the unit cannot see, or one the bridge has no rule for
  kTableNotBuilt,                  // fine itself, but another entry of its table breaks the table
  kNoJavaClass,                    // the interface names no Java class (no JavaSignature, no import)
};

// What a fault is, in a few words.
const char* DescribeFault(BindingFault fault);
// Whether the fault is one of a type whose signature cannot be derived (it breaks the whole table).
bool IsUnderivableType(BindingFault fault);

// One failing entry, for the report's samples.
struct BindingSample {
  std::string table;       // the interface whose table holds the entry
  std::string declaredIn;  // the interface that declares it (the table's, or a parent's)
  std::string declaration;
  std::string detail;  // the type that cannot be derived, or the member that was looked up and where
  size_t line = 0;     // of the declaration, in the unit that holds it
};

// The figures of one unit (or of the units of one run, added up).
struct UnitBindingReport {
  std::string unit;
  size_t tables = 0;            // class and instance interfaces
  size_t membersChecked = 0;    // members the unit's interfaces declare themselves
  size_t inheritedChecked = 0;  // table entries that a parent interface of the run brings
  size_t bound = 0;             // entries found in Java as the bridge looks them up
  size_t assumed = 0;           // not found, but the lookup met classes the set does not hold
  size_t wordTyped = 0;         // members with a Word type: they bind, yet Java's short is signed
  size_t leftOutComments = 0;   // comment lines for members the writer left out
  std::map<BindingFault, size_t> notBinding;           // entries, own and inherited
  std::map<BindingFault, size_t> notBindingInherited;  // of those, the inherited entries
  // The first few of each fault, of the interfaces' own members and of inherited entries.
  std::map<BindingFault, std::vector<BindingSample>> samples;
  std::map<BindingFault, std::vector<BindingSample>> inheritedSamples;
  std::vector<BindingSample> unbuildableTables;  // per interface: the first entry that breaks it
  std::vector<BindingSample> unresolvedParents;  // interfaces whose parent the unit cannot see
  std::vector<std::string> unknownUses;          // units of the uses clause the check knows nothing of

  size_t NotBinding() const;
  size_t NotBinding(BindingFault fault) const;
  size_t NotBindingInherited(BindingFault fault) const;
  // The entries of the interfaces' own members that do not bind.
  size_t OwnNotBinding() const;
  size_t UnderivableEntries() const;
  // The figures and up to `samplesPerFault` samples of each fault, as lines of text.
  std::string Describe(size_t samplesPerFault = 3) const;
};

// Checks the units of one run together (in single mode they name each other's interfaces), one
// report per unit, in the order given. Types resolve through the units, `known` and the bridge's
// own interfaces; members are looked up in `classes`.
std::vector<UnitBindingReport> CheckBindings(const std::vector<DeclaredUnit>& units,
                                             const KnownDeclarations& known, const JavaClassSet& classes,
                                             size_t samplesPerFault = 5);

// The reports of several units added up under one name (samples kept up to `samplesPerFault`).
UnitBindingReport AddUp(const std::vector<UnitBindingReport>& reports, const std::string& name,
                        size_t samplesPerFault = 5);

}  // namespace brastok::testing
