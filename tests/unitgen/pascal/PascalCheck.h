// Runs the Free Pascal compiler (Delphi mode) over generated units and sorts its errors.
//
// The generated units are compiled against stand-in units: the bridge (Androidapi.JNIBridge, from the
// stand-ins folder) and every JNI unit of an Android RTL, made at build time from that RTL's
// inventory (MakeRtlStandIns.cmake): each unit declares exactly the classes the inventory gives it,
// under the RTL's Pascal names (Jlang_Class, JView_OnClickListener), as the two interfaces and the
// import class that the real unit has for each. So a unit that names a class the RTL declares
// otherwise, or one that the RTL does not declare at all, or that forgets the unit a class is in, is
// read as it would be against the real units. Before compiling, each unit is changed in three ways:
// the [JavaSignature(...)] attribute lines are blanked (this compiler has no attributes); uses
// entries that name no unit of the check or stand-in are taken out and tried one by one, to tell a
// missing unit from a name that cannot be a unit name; and identifiers over 100 characters are
// shortened consistently (this compiler tells apart only the first 127 and fails internally on
// generic specializations over names of about 120; Delphi reads 255). The last two are listed.
//
// Every error is sorted into a kind. What the units leave to the user are the kinds of
// kMissingLibraryKinds: units and types of other libraries, and errors that follow from such a type
// on its line. The JI option's member types are a kind of their own, and so are classes that the RTL
// declares under another name than the unit gives them. Every other error is "unexpected": the
// writer declared something the compiler cannot read, such as a reserved word between the dots of a
// unit name or two declarations of one interface that Pascal, ignoring case, takes for the same
// identifier. Syntax errors and duplicate identifiers are also counted on their own.
#pragma once

#include <map>
#include <memory>
#include <set>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "support/TestClass.h"
#include "translate/KnownDeclarations.h"

namespace brastok::testing {

// Kinds of listed errors.
inline constexpr char kUnitNotFound[] = "uses entry naming a unit that nothing declares";
inline constexpr char kUndeclaredType[] = "type of a package that no unit declares";
inline constexpr char kJiPrefixedType[] = "member type naming a Java interface declared with the JI prefix";
inline constexpr char kUndeclaredTypeFollowOn[] = "follow-on error on a line with an undeclared type";
inline constexpr char kLongIdentifier[] = "identifier over 100 characters, shortened for this compiler";
inline constexpr char kRtlClassNamedOtherwise[] = "class that the RTL declares under another name";

// The kinds that the units leave to the user: what other libraries declare, and the shortening that
// only this compiler needs.
inline const std::set<std::string> kMissingLibraryKinds = {kUnitNotFound, kUndeclaredType,
                                                           kUndeclaredTypeFollowOn, kLongIdentifier};

struct PascalCheckReport {
  std::map<std::string, int> listed;                         // kind -> count
  std::map<std::string, std::vector<std::string>> examples;  // kind -> the first few
  std::vector<std::string> unexpected;                       // message and the line it points at
  int errors = 0;                                            // every error the compiler reported
  int syntaxErrors = 0;                   // reported by the compiler or by the probe of a uses entry
  int duplicateIdentifiers = 0;           // a name declared twice in one scope, overloads that read the same
  std::vector<std::string> standInTypes;  // names of the RTL stand-ins the units use, not declare
  int linesTakenOut = 0;                  // lines with listed errors taken out for a further compile
  bool wholeTextCompiled = false;         // the last compile, with those lines out, had no error at all
  std::string compilerOutput;

  bool CompiledCleanly() const { return errors == 0 && unexpected.empty() && listed.empty(); }
  // The errors of kinds outside `allowedKinds`, the unexpected ones included.
  int ErrorsOutside(const std::set<std::string>& allowedKinds) const;
  // Counts per kind and the first unexpected errors, for the test log.
  std::string Summary() const;
};

// One line of an RTL inventory: a Java class that one of the RTL's units declares.
struct RtlClass {
  std::string javaClass;   // internal name: "java/lang/Class"
  std::string pascalName;  // the instance interface: "Jlang_Class"
  std::string unit;        // "Androidapi.JNI.JavaTypes"
};

// Reads an inventory (tab-separated java_class, pascal_name, unit; "#" lines and the header line
// skipped). Throws on a file that cannot be read or a line of another shape.
std::vector<RtlClass> ReadRtlInventory(const std::string& path);

// The stand-ins of one RTL's JNI units, compiled at build time from its inventory, and what they
// declare.
class RtlStandIns {
 public:
  // Delphi 11's, from the inventory the programs ship.
  static const RtlStandIns& Delphi11();
  // Delphi 10.1's, from the tests' inventory.
  static const RtlStandIns& Delphi10_1();

  RtlStandIns(const std::string& inventoryPath, const std::string& compiledDir);

  const std::string& InventoryPath() const { return inventoryPath_; }
  // The folder with the compiled stand-ins, the bridge's included.
  const std::string& CompiledDir() const { return compiledDir_; }
  const std::vector<RtlClass>& Classes() const { return classes_; }
  // `internalName`: "java/lang/Class".
  bool DeclaresClass(const std::string& internalName) const { return byJavaClass_.count(internalName) > 0; }
  // The Pascal name the RTL gives a class, or empty.
  std::string PascalNameOf(const std::string& internalName) const;
  // `upperName`: an upper-cased interface name (J<N> or J<N>Class), the bridge's JObject included.
  bool DeclaresName(const std::string& upperName) const { return names_.count(upperName) > 0; }
  // `upperName`: an upper-cased unit name; true for every unit of the inventory and for the bridge.
  bool ProvidesUnit(const std::string& upperName) const { return unitNames_.count(upperName) > 0; }
  // The classes as the declarations a unit request knows of (a class in two units: the first line).
  std::shared_ptr<const KnownDeclarations> Known() const { return known_; }

 private:
  std::string inventoryPath_;
  std::string compiledDir_;
  std::vector<RtlClass> classes_;
  std::unordered_map<std::string, size_t> byJavaClass_;  // internal name -> its first line
  std::unordered_set<std::string> names_;                // upper-cased
  std::unordered_set<std::string> unitNames_;            // upper-cased
  std::shared_ptr<const KnownDeclarations> known_;
};

// Compiles every unit of `unitTexts` (units as the writer returned them; uses entries that name
// another unit of the list are kept) against the stand-ins of `rtl` and classifies the errors.
// `classes` are the converters the units were written from; they tell which J-names stand for
// classes of other packages.
PascalCheckReport CheckWithFreePascal(const std::vector<std::string>& unitTexts, const TestClassList& classes,
                                      const RtlStandIns& rtl = RtlStandIns::Delphi11());

// The entries of a unit's uses clause, as written.
std::vector<std::string> UsesEntries(const std::string& unitText);
// The Java classes (internal names) that a unit declares: its [JavaSignature] lines.
std::vector<std::string> DeclaredJavaClasses(const std::string& unitText);

// Runs a shell command; returns its exit status, with stdout and stderr in `output`.
int RunCommand(const std::string& command, std::string& output);
// The text in single quotes for the shell.
std::string ShellQuoted(const std::string& text);

}  // namespace brastok::testing
