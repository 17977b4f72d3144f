/*
 * Filters one loaded class before looking at the mode, so a rejected class counts as not declared
 * in merged mode too.
 */
#include "unitgen/Conversion.h"

#include "translate/MemberTranslation.h"
#include "translate/UnitNaming.h"
#include "unitgen/UnitWriter.h"

namespace brastok {

ConversionOutcome Convert(const TClassFile& model, const UnitRequest& request) {
  ConversionOutcome outcome;
  outcome.className = MakeClassName(model);
  // The early return keeps the default kind, kNotDeclared, with className already filled.
  if (!IsClassAccessible(model.AccessFlags, outcome.className, request.options)) return outcome;
  if (request.options.MultiMode) {
    outcome.kind = ConversionOutcome::Kind::kForMergedUnit;
    return outcome;
  }
  outcome.kind = ConversionOutcome::Kind::kUnit;
  // A list of one entry, pointing at the caller's model.
  outcome.unit = WriteUnit({UnitEntry{&model, request.options}}, request);
  return outcome;
}

}  // namespace brastok
