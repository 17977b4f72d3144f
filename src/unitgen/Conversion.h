// The conversion of one loaded class: whether it is declared at all, and in single mode its unit.
#pragma once

#include <string>

#include "classfile/ClassModel.h"
#include "unitgen/UnitRequest.h"

namespace brastok {

struct ConversionOutcome {
  enum class Kind {
    kNotDeclared,    // the class filter leaves the class out
    kForMergedUnit,  // merged mode: the class goes into the merged unit, written later
    kUnit,           // single mode: `unit` is the class's own unit
  };
  Kind kind = Kind::kNotDeclared;
  std::string className;  // the class's internal name (MakeClassName); blank when it has none at all
  UnitText unit;
};

// Converts the class of `model` as request.options say: the class filter, then in merged mode
// (MultiMode) nothing more, else the class's own unit (WriteUnit).
ConversionOutcome Convert(const TClassFile& model, const UnitRequest& request);

}  // namespace brastok
