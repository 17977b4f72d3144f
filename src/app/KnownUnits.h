// Where the known declarations of a run (translate/KnownDeclarations.h) come from: the Pascal units
// the user already has, read before the run converts anything. A source is one of
//   - an inventory, a .tsv file of three tab-separated columns, one row per class:
//       # comment lines and blank lines are skipped; the first other line may be the header
//       java_class	pascal_name	unit
//       android/os/Bundle	JBundle	Androidapi.JNI.Os
//   - a Pascal unit (.pas), or a folder of them (every *.pas directly in it, any letter case, in
//     byte order of the UTF-8 file names): each [JavaSignature('a/b/C')] attribute in front of an
//     interface declaration "JName = interface(...)" declares a/b/C as JName in the unit named by
//     the file's "unit X.Y.Z;" heading. Comments ({ }, (* *), //, and {$...} directives alike)
//     and string literals are skipped, so a declaration that is commented out declares nothing.
// The sources of a run come in order of precedence: the --known paths, the settings file's
// [KnownUnits], then the RTL (a folder or an inventory of the user's Delphi, or the inventory the
// programs ship). A class that several declare takes its first declaration: the earlier source's,
// within a folder the unit first in name order, within an inventory the first row.
#pragma once

#include <cstddef>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "app/RunText.h"
#include "translate/KnownDeclarations.h"

namespace brastok {

// The inventory the programs ship beside them, and the Delphi it was read from.
inline constexpr char kShippedRtlFileName[] = "delphi-11-android.tsv";
inline constexpr char kShippedRtlDelphi[] = "Delphi 11 Alexandria";
inline constexpr char kInventoryHeader[] = "java_class\tpascal_name\tunit";

// Where the shipped inventory is: beside the running program, or else (an installation that keeps
// data apart, as Linux does) in ../share/brastokpas/ from the program's folder. When neither holds
// it, the path beside the program, which the refusal of a run then names.
std::string ShippedRtlInventoryPath();
// The same from `programDirectory` (with a trailing "/").
std::string ShippedRtlInventoryPathFrom(const std::string& programDirectory);

// The classes that one unit's text declares, under the name of its unit heading; none when the text
// does not start with a heading (after comments and a UTF-8 byte-order mark): it is then no unit
// another one could use.
std::vector<KnownClass> ScanUnitDeclarations(std::string_view text);

// The rows of an inventory's text. Throws KnownSourceError (kUnreadable) naming `fileName` and the
// line for a line that is no row.
std::vector<KnownClass> ParseInventory(std::string_view text, const std::string& fileName);

// A source that cannot give declarations; a run refuses it before it converts anything.
class KnownSourceError : public std::runtime_error {
 public:
  enum class Kind {
    kMissing,          // no file or folder at the path
    kNotASource,       // a file that is no .tsv inventory and no .pas unit
    kNothingDeclared,  // read, but it declares no class
    kUnreadable,       // cannot be read, or an inventory line is no row
  };
  KnownSourceError(Kind kind, std::string path, const std::string& message)
      : std::runtime_error(message), kind_(kind), path_(std::move(path)) {}
  Kind kind() const { return kind_; }
  // The source as it was given.
  const std::string& path() const { return path_; }
  // Whether the source is the RTL rather than one of the further sources: ReadKnownDeclarations
  // marks it, since the reading of a source does not know its place.
  bool IsRtl() const { return isRtl_; }
  void MarkAsRtl() { isRtl_ = true; }

 private:
  Kind kind_;
  std::string path_;
  bool isRtl_ = false;
};

// Every declaration of one source, in its order, repeats included. Throws KnownSourceError.
std::vector<KnownClass> ReadKnownSource(const std::string& path);

// What one source gave.
struct KnownSourceCount {
  std::string path;  // as given; for the shipped inventory where it was found
  bool isRtl = false;
  bool shipped = false;  // the shipped inventory
  size_t classes = 0;    // distinct classes the source declares (some may be an earlier source's)
  size_t units = 0;      // distinct units that declare them
};

struct KnownReading {
  std::shared_ptr<const KnownDeclarations> declarations;
  std::vector<KnownSourceCount> sources;  // in order of precedence: the RTL last
  size_t repeatedClasses = 0;             // classes declared more than once, taken from the first
};

// Reads the sources in order of precedence: `knownPaths`, then the RTL at `rtlPath` (empty: the
// shipped inventory). Throws KnownSourceError for the first source that gives nothing.
KnownReading ReadKnownDeclarations(const std::vector<std::string>& knownPaths, const std::string& rtlPath);

// The log lines that say where the known declarations come from: the RTL's, one per further source,
// and one with the count of classes declared more than once, when there are such.
std::vector<std::string> KnownSourceLines(const KnownReading& reading, Language language);

// The refusal of a source: the text, and the line that names the source (and, for an unreadable one,
// what is wrong with it).
struct KnownSourceRefusal {
  std::string text;
  std::string subject;
};
KnownSourceRefusal RefusalOf(const KnownSourceError& error, Language language);

// The known declarations as an inventory: the header row, then a row per class in their order.
std::string InventoryText(const KnownDeclarations& declarations);

}  // namespace brastok
