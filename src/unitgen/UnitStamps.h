// What makes the units of the same classes differ from one run to the next: the time in the banner
// and the GUIDs of the interfaces. The writer takes both from a UnitStamps that its caller gives, so
// that a run can be made to write the same bytes twice (users keep units in version control) and
// tests can fix them.
#pragma once

#include <ctime>
#include <string>
#include <string_view>

namespace brastok {

// The two interfaces a class is declared by.
enum class GuidRole {
  kClassInterface,     // J<Name>Class, the static side
  kInstanceInterface,  // J<Name>
};

class UnitStamps {
 public:
  virtual ~UnitStamps() = default;
  // The moment the banner names, as calendar fields for the locale's format.
  virtual std::tm GenerationTime() const = 0;
  // A GUID for an interface, where the options do not ask for name-based ones.
  virtual std::string RandomGuid() const = 0;
};

// The system's clock and random GUIDs (version 4). When SOURCE_DATE_EPOCH holds a number of seconds
// since 1970, the banner names that moment in UTC instead (the reproducible-builds convention); any
// other value is ignored. Safe to use from several threads.
const UnitStamps& SystemUnitStamps();

// The moment SOURCE_DATE_EPOCH names, when it is set to a whole number of seconds (digits only).
bool SourceDateEpoch(std::time_t& moment);

// A random (version 4) GUID in registry form: braces, upper-case hexadecimal digits.
std::string NewGuidText();

// The GUID of one of a class's interfaces, derived from the class's Java name (internal form,
// "java/lang/String") and the role alone: a name-based UUID (RFC 9562, version 5, SHA-1) in the
// project's own namespace, in registry form. The same class gets the same GUID in every run, in
// either mode, whatever else the unit declares.
std::string NameBasedGuidText(std::string_view javaName, GuidRole role);

}  // namespace brastok
