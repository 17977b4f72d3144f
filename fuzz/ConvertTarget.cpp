#include <cstdlib>
#include <string>
#include <string_view>

#include "FuzzTargets.h"
#include "app/OptionTable.h"
#include "classfile/ClassReading.h"
#include "app/ClassConversion.h"
#include "unitgen/UnitPlan.h"
#include "unitgen/UnitRender.h"

namespace brastok::fuzz {

// The first byte holds the first eight options, the second byte's upper seven bits the rest.
ConversionOptions OptionsFromBits(uint16_t bits, bool merged) {
  ConversionOptions options;
  unsigned bit = 0;
  for (const OptionRow& row : kOptionTable) {
    if (row.member == &ConversionOptions::MultiMode) continue;
    options.*row.member = bit < 15 && (bits >> bit) & 1;
    ++bit;
  }
  options.MultiMode = merged;
  return options;
}

InputResult ConvertOneInput(const uint8_t* data, size_t size) {
  InputResult result;
  if (size < 2) return result;
  const uint16_t options = static_cast<uint16_t>(data[0] | (data[1] >> 1) << 8);
  const bool merged = data[1] & 0x01;
  const std::string_view classFile(reinterpret_cast<const char*>(data + 2), size - 2);

  UnitRequest request;
  request.mode = merged ? UnitMode::kMerged : UnitMode::kSingle;
  request.options = OptionsFromBits(options, merged);
  request.unitName = "Androidapi.JNI.input";
  ClassReadScratch scratch;
  ParameterListScratch parameterScratch;
  TClassFile first;
  ConversionOutcome outcome;
  try {
    if (!ReadClassFile(classFile, "Input.class", first, scratch)) return result;
    outcome = ConvertClass(first, request, SystemUnitStamps(), parameterScratch);
  } catch (const TruncatedClassFileError&) {
    // the one error that damaged data may raise; any other escapes and counts as a fault
    result.classesFailed = 1;
    return result;
  }
  result.readWhole = true;
  result.classesDeclared = outcome.kind == ConversionOutcome::Kind::kNotDeclared ? 0 : 1;
  if (!merged) {
    result.unitsWritten = outcome.text.empty() ? 0 : 1;
    return result;
  }

  // Merged: the same class twice around an empty place, as a run lays out a failed file, the second
  // with the other options.
  TClassFile second;
  ReadClassFile(classFile, "sub/Input.class", second, scratch);
  const UnitEntries entries{UnitEntry(first, request.options), UnitEntry(),
                            UnitEntry(second, OptionsFromBits(static_cast<uint16_t>(~options), true))};
  const std::string unit = RenderUnitText(PlanUnit(entries, request), SystemUnitStamps());
  if (unit.empty() && outcome.kind == ConversionOutcome::Kind::kForMergedUnit) std::abort();
  result.unitsWritten = unit.empty() ? 0 : 1;
  return result;
}

}  // namespace brastok::fuzz
