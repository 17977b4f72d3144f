// Runs the Free Pascal compiler (Delphi mode) over generated units and sorts its errors.
//
// The generated units are compiled against stand-in units: fixed ones from the stand-ins folder (for
// Androidapi.JNIBridge, and for a few of the RTL's Android units with the classes the Android test
// library uses) and one for Androidapi.JNI.JavaTypes that declares every public class of java.lang,
// java.io and java.util and their sub-packages (taken from the java.base jar) as the two interfaces
// the real unit has for it, so that a unit that declares one of these names again, or derives from
// one, is read as it would be against the real unit. Before compiling, each unit is changed in three
// ways: the [JavaSignature(...)] attribute lines are blanked (this compiler has no attributes); uses
// entries that name no unit of the check or stand-in are taken out and tried one by one, to tell a
// missing unit from a name that cannot be a unit name; and identifiers over 100 characters are
// shortened consistently (this compiler tells apart only the first 127 and fails internally on
// generic specializations over names of about 120; Delphi reads 255). The last two are listed.
//
// Every error is sorted into a kind. What the units leave to the user are the kinds of
// kMissingLibraryKinds: units and types of other libraries, and errors that follow from such a type
// on its line. The JI option's member types are a kind of their own. Every other error is
// "unexpected": the writer declared something the compiler cannot read, such as a reserved word
// between the dots of a unit name or two declarations of one interface that Pascal, ignoring case,
// takes for the same identifier. Syntax errors and duplicate identifiers are also counted on their
// own.
#pragma once

#include <map>
#include <set>
#include <string>
#include <vector>

#include "support/TestClass.h"

namespace brastok::testing {

// Kinds of listed errors.
inline constexpr char kUnitNotFound[] = "uses entry naming a unit that nothing declares";
inline constexpr char kUndeclaredType[] = "type of a package that no unit declares";
inline constexpr char kJiPrefixedType[] = "member type naming a Java interface declared with the JI prefix";
inline constexpr char kUndeclaredTypeFollowOn[] = "follow-on error on a line with an undeclared type";
inline constexpr char kLongIdentifier[] = "identifier over 100 characters, shortened for this compiler";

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
  std::vector<std::string> standInTypes;  // names of the JavaTypes stand-in the units use, not declare
  int linesTakenOut = 0;                  // lines with listed errors taken out for a further compile
  bool wholeTextCompiled = false;         // the last compile, with those lines out, had no error at all
  std::string compilerOutput;

  bool CompiledCleanly() const { return errors == 0 && unexpected.empty() && listed.empty(); }
  // The errors of kinds outside `allowedKinds`, the unexpected ones included.
  int ErrorsOutside(const std::set<std::string>& allowedKinds) const;
  // Counts per kind and the first unexpected errors, for the test log.
  std::string Summary() const;
};

// Compiles every unit of `unitTexts` (units as the writer returned them; uses entries that name
// another unit of the list are kept) and classifies the errors. `classes` are the converters the
// units were written from; they tell which J-names stand for classes of other packages.
PascalCheckReport CheckWithFreePascal(const std::vector<std::string>& unitTexts,
                                      const TestClassList& classes);

// The JavaTypes stand-in that every check compiles against: the "J" + name of each class it declares
// (each also as "J" + name + "Class"), and the public classes it leaves out because their names are
// no identifiers or taken by an earlier class (internal names).
const std::vector<std::string>& JavaTypesStandInNames();
const std::vector<std::string>& JavaTypesStandInLeftOut();

// Runs a shell command; returns its exit status, with stdout and stderr in `output`.
int RunCommand(const std::string& command, std::string& output);
// The text in single quotes for the shell.
std::string ShellQuoted(const std::string& text);

}  // namespace brastok::testing
