#include "app/ClassConversion.h"

#include "translate/MemberTranslation.h"
#include "translate/UnitNaming.h"
#include "unitgen/UnitPlan.h"
#include "unitgen/UnitRender.h"

namespace brastok {

ConversionOutcome ConvertClass(const TClassFile& model, const UnitRequest& request, const UnitStamps& stamps,
                               ParameterListScratch& scratch) {
  ConversionOutcome outcome;
  outcome.className = MakeClassName(model);
  if (!IsClassAccessible(model.AccessFlags, outcome.className, request.options)) return outcome;
  outcome.prepared =
      std::make_shared<const PreparedClass>(PrepareClass(model, outcome.className, request.options, scratch));
  if (request.mode == UnitMode::kMerged) {
    outcome.kind = ConversionOutcome::Kind::kForMergedUnit;
    return outcome;
  }
  outcome.kind = ConversionOutcome::Kind::kUnit;
  const UnitPlan plan = PlanUnit({UnitEntry(std::move(outcome.prepared), request.options)}, request);
  outcome.unitName = plan.unitName;
  outcome.usedUnits = plan.usedUnits;
  outcome.text = RenderUnitText(plan, stamps);
  return outcome;
}

}  // namespace brastok
