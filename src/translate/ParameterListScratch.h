// ParameterListScratch: buffers that the preparation of parameter lists reuses from one method to
// the next. A run prepares tens of thousands of lists, and each would otherwise allocate its
// descriptors, slots and row lists anew. Whoever prepares classes keeps one per thread (the run keeps
// one per worker) and hands it to every class.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "classfile/ClassModel.h"

namespace brastok {

struct ParameterListScratch {
  using LocalRow = TAttribute_Info_LocalVariableTable;

  std::string methodDescriptor;          // decoded, when not ASCII
  std::string localDescriptor;           // decoded, when not ASCII
  std::vector<std::string> descriptors;  // of the parameters
  std::vector<size_t> slots;             // local-variable slot of each parameter
  std::vector<uint32_t> rowStart;        // per slot: where its rows begin in `rows`
  std::vector<int> tableOfLastRow;       // per slot: the last table that gave it a row
  std::vector<const LocalRow*> rows;     // the chosen rows, grouped by slot
  std::vector<std::string> upperNames;   // the names written so far, upper-cased
};

}  // namespace brastok
