// Reading the change lists (unitgen/ChangeLists.h) from the settings file. A run parses them once
// (ChangeListFile), and again only when the file has changed since, so that a settings file changed
// between two units of a run is seen by the second one.
#pragma once

#include <memory>
#include <string>

#include "unitgen/ChangeLists.h"

namespace brastok {

// Both change-list sections from one reading of the file. Entries come in file order; sections of
// the same name (compared ignoring ASCII case) are joined; comment lines (";" or "#") and lines
// without "=" are skipped; a key that occurs twice gives two entries. A missing file, a path that
// is no regular file, or a missing section gives no entries.
ChangeListSections ReadChangeListSections(const std::string& iniFileName);

// The change lists of one settings file as they stand now. The file is read at every call (a few
// kilobytes), but parsed only when its bytes differ from those of the call before: a run of
// thousands of units parses it once, and an edit between two units is seen by the second one,
// however quickly it follows the first.
class ChangeListFile {
 public:
  explicit ChangeListFile(std::string iniFileName) : iniFileName_(std::move(iniFileName)) {}
  std::shared_ptr<const ChangeListSections> Current();

 private:
  std::string iniFileName_;
  std::string bytes_;  // of the file when it was parsed last; empty for a missing file
  std::shared_ptr<const ChangeListSections> lists_;
};

}  // namespace brastok
