// Runs the Free Pascal compiler (Delphi mode) over generated units and sorts its errors.
//
// The generated units are compiled against two stand-in units: a fixed one for Androidapi.JNIBridge
// and one for Androidapi.JNI.JavaTypes that is written for each check and declares only the J-names
// of java.lang, java.util and java.io classes (taken from the java.base jar) that the units use but
// do not declare themselves. Before compiling, each unit is changed in three ways: the
// [JavaSignature(...)] attribute lines are blanked (this compiler has no attributes); uses entries
// that name no unit of the check are taken out and tried one by one, to tell a missing unit from a
// name that cannot be a unit name; and identifiers over 100 characters are shortened consistently
// (this compiler tells apart only the first 127 and fails internally on generic specializations over
// names of about 120; Delphi reads 255). The last two are listed.
//
// Errors that come from Java names taken as they stand are listed by kind: classes of packages that
// no unit declares, and the JI option's names. Every other error is "unexpected": the writer declared
// something the compiler cannot read, such as a reserved word between the dots of a unit name or two
// declarations of one interface that Pascal, ignoring case, takes for the same identifier.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "classfile/JavaClassFile.h"

namespace brastok::testing {

// Kinds of listed errors.
inline constexpr char kUnitNotFound[] = "uses entry naming a unit that nothing declares";
inline constexpr char kUndeclaredType[] = "type of a package that no unit declares";
inline constexpr char kJiPrefixedType[] = "member type naming a Java interface declared with the JI prefix";
inline constexpr char kUndeclaredTypeFollowOn[] = "follow-on error on a line with an undeclared type";
inline constexpr char kLongIdentifier[] = "identifier over 100 characters, shortened for this compiler";

struct PascalCheckReport {
  std::map<std::string, int> listed;                         // kind -> count
  std::map<std::string, std::vector<std::string>> examples;  // kind -> the first few
  std::vector<std::string> unexpected;                       // message and the line it points at
  int errors = 0;                                            // every error the compiler reported
  std::vector<std::string> standInTypes;                     // what the JavaTypes stand-in declared
  int linesTakenOut = 0;           // lines with listed errors taken out for a further compile
  bool wholeTextCompiled = false;  // the last compile, with those lines out, had no error at all
  std::string compilerOutput;

  bool CompiledCleanly() const { return errors == 0 && unexpected.empty() && listed.empty(); }
  // Counts per kind and the first unexpected errors, for the test log.
  std::string Summary() const;
};

// Compiles every unit of `unitTexts` (units as the writer returned them; uses entries that name
// another unit of the list are kept) and classifies the errors. `classes` are the converters the
// units were written from; they tell which J-names stand for classes of other packages.
PascalCheckReport CheckWithFreePascal(const std::vector<std::string>& unitTexts,
                                      const TJavaClassFileList& classes);

// Runs a shell command; returns its exit status, with stdout and stderr in `output`.
int RunCommand(const std::string& command, std::string& output);
// The text in single quotes for the shell.
std::string ShellQuoted(const std::string& text);

}  // namespace brastok::testing
