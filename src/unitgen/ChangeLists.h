// The two change lists that the user keeps by hand in the settings file:
//   [JavaClassNameChangeList]  generated type name = name to write instead
//   [UsesChangeList]           Java package prefix (dotted) = Pascal unit to use for its types
// Both are read in file order, anew at every unit writer call, so that a settings file changed
// between two units of a run is seen by the second one. Nothing of them is kept between calls.
#pragma once

#include <string>
#include <vector>

#include "translate/ClassNameChanges.h"

namespace brastok {

struct ChangeListSections {
  std::vector<IniEntry> JavaClassNameChangeList;
  std::vector<IniEntry> UsesChangeList;
};

// Both change-list sections from one reading of the file. Entries come in file order; sections of
// the same name (compared ignoring ASCII case) are joined; comment lines (";" or "#") and lines
// without "=" are skipped; a key that occurs twice gives two entries. A missing file, a path that
// is no regular file, or a missing section gives no entries.
ChangeListSections ReadChangeListSections(const std::string& iniFileName);

}  // namespace brastok
