// The conversion of one loaded class, as the run does it at the class's turn: the class filter, and
// in single mode the class's own unit, planned and rendered.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "classfile/ClassModel.h"
#include "translate/MemberTranslation.h"
#include "translate/ParameterListScratch.h"
#include "unitgen/UnitRequest.h"
#include "unitgen/UnitStamps.h"

namespace brastok {

struct ConversionOutcome {
  enum class Kind {
    kNotDeclared,    // the class filter leaves the class out
    kForMergedUnit,  // merged mode: `prepared` goes into the merged unit, written later
    kUnit,           // single mode: `unitName`, `text` and `usedUnits` are the class's own unit
  };
  Kind kind = Kind::kNotDeclared;
  std::string className;  // the class's internal name (MakeClassName); blank when it has none at all
  std::shared_ptr<const PreparedClass> prepared;
  std::string unitName;
  std::string text;
  std::vector<std::string> usedUnits;
};

// Converts a class in the mode and with the options of `request`: the class filter, then the class
// prepared (translate/MemberTranslation.h) with the working buffers of `scratch`; in merged mode
// nothing more, else the class's own unit, its GUIDs and time from `stamps`.
ConversionOutcome ConvertClass(const TClassFile& model, const UnitRequest& request, const UnitStamps& stamps,
                               ParameterListScratch& scratch);

}  // namespace brastok
