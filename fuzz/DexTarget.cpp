#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "FuzzTargets.h"
#include "classfile/DexFile.h"
#include "classfile/ClassReading.h"
#include "app/ClassConversion.h"
#include "unitgen/UnitPlan.h"
#include "unitgen/UnitRender.h"

namespace brastok::fuzz {

InputResult ConvertOneDexInput(const uint8_t* data, size_t size) {
  InputResult result;
  if (size < 2) return result;
  const uint16_t optionBits = static_cast<uint16_t>(data[0] | (data[1] >> 1) << 8);
  const bool merged = data[1] & 0x01;
  const ConversionOptions options = OptionsFromBits(optionBits, merged);

  std::unique_ptr<DexFile> dex;
  try {
    dex = std::make_unique<DexFile>(
        std::make_shared<const std::string>(reinterpret_cast<const char*>(data + 2), size - 2), "fuzz.dex");
  } catch (const DexFormatError&) {
    return result;  // the one error that damaged data may raise; any other escapes and counts as a fault
  }
  result.readWhole = true;

  // Every class as a run converts it; in merged mode all of them into one unit afterwards, with an
  // empty place for each class whose data is damaged.
  UnitRequest request;
  request.mode = merged ? UnitMode::kMerged : UnitMode::kSingle;
  request.options = options;
  request.unitName = "Androidapi.JNI.fuzz";
  std::vector<std::unique_ptr<TClassFile>> models;
  UnitEntries entries;
  ClassReadScratch scratch;
  ParameterListScratch parameterScratch;
  bool anyAnalysed = false;
  for (uint32_t c = 0; c < dex->ClassCount(); ++c) {
    auto model = std::make_unique<TClassFile>();
    try {
      ReadDexClass(*dex, c, *model, scratch);
      const ConversionOutcome outcome = ConvertClass(*model, request, SystemUnitStamps(), parameterScratch);
      if (outcome.kind != ConversionOutcome::Kind::kNotDeclared) ++result.classesDeclared;
      if (!outcome.text.empty()) ++result.unitsWritten;
      if (outcome.kind == ConversionOutcome::Kind::kForMergedUnit) {
        anyAnalysed = true;
        entries.push_back(UnitEntry(outcome.prepared, options));
        models.push_back(std::move(model));
        continue;
      }
    } catch (const DexFormatError&) {
      ++result.classesFailed;
    }
    entries.push_back({});
  }
  if (!merged) return result;
  const std::string unit = RenderUnitText(PlanUnit(entries, request), SystemUnitStamps());
  if (anyAnalysed && unit.empty()) std::abort();
  result.unitsWritten = unit.empty() ? 0 : 1;
  return result;
}

}  // namespace brastok::fuzz
