// Units of one class each that use each other, which Pascal refuses ("circular unit reference"):
// the loops among the units a single-mode run writes.
#pragma once

#include <string>
#include <vector>

#include "app/RunText.h"

namespace brastok {

struct WrittenUnit {
  std::string name;
  std::vector<std::string> uses;  // the units of its uses clause
};

// The groups of units that reach each other through their uses clauses (every group of two or more),
// each in the order the units were written, the groups in the order of their first unit. Units that
// the run did not write are left out; names are compared ignoring case, as Pascal does.
std::vector<std::vector<std::string>> FindUnitLoops(const std::vector<WrittenUnit>& units);

// The log line of one loop: its size and its first three units.
std::string UnitLoopLine(const std::vector<std::string>& loop, Language language);

}  // namespace brastok
