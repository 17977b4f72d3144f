// The text of one Object Pascal unit for Delphi's Android JNI bridge, written from its plan. The
// layout: banner, unit heading, uses clause, forward declarations, per class a class interface, an
// instance interface and an import class, then the implementation part with the optional type
// registration. Every line ends with CR LF. The renderer decides no name: every name comes from the
// plan (unitgen/UnitPlan.h).
#pragma once

#include <ctime>
#include <string>
#include <string_view>

#include "unitgen/UnitPlan.h"
#include "unitgen/UnitStamps.h"

namespace brastok {

// Where a unit's text goes, piece after piece, in order, each piece ending with a line end. A sink
// may throw; the rendering then ends with that exception.
class UnitSink {
 public:
  virtual ~UnitSink() = default;
  virtual void Write(std::string_view text) = 0;
};

// Writes the unit of `plan` into `sink`, with the time and the random GUIDs of `stamps`. The class
// blocks of a large unit are written on several threads, a run of blocks at a time, and handed to
// the sink in order as they are done, so the whole text is never held at once. Nothing is written
// for an empty plan.
void RenderUnit(const UnitPlan& plan, const UnitStamps& stamps, UnitSink& sink);

// The unit's whole text; empty for an empty plan.
std::string RenderUnitText(const UnitPlan& plan, const UnitStamps& stamps);

// The date and time of SystemUnitStamps in the user's locale: short date, one blank, long time; the
// time is left out at exactly midnight.
std::string GenerationTimeText();
std::string GenerationTimeText(const std::tm& local);

}  // namespace brastok
