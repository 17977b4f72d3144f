// The two change lists that the user keeps by hand in the settings file:
//   [JavaClassNameChangeList]  generated type name = name to write instead
//   [UsesChangeList]           Java package prefix (dotted) = Pascal unit to use for its types
// A value: the run reads them from the settings file (app/ChangeListFile.h) and hands them to every
// unit it writes.
#pragma once

#include <vector>

#include "translate/ClassNameChanges.h"

namespace brastok {

struct ChangeListSections {
  std::vector<IniEntry> JavaClassNameChangeList;  // in file order
  std::vector<IniEntry> UsesChangeList;           // in file order
};

}  // namespace brastok
