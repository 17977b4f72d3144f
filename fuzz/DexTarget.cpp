#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "FuzzTargets.h"
#include "classfile/DexFile.h"
#include "unitgen/JavaClassFile.h"

namespace brastok::fuzz {

void ConvertOneDexInput(const uint8_t* data, size_t size) {
  if (size < 2) return;
  const uint16_t optionBits = static_cast<uint16_t>(data[0] | (data[1] >> 1) << 8);
  const bool merged = data[1] & 0x01;
  const ConversionOptions options = OptionsFromBits(optionBits, merged);

  std::unique_ptr<DexFile> dex;
  try {
    dex = std::make_unique<DexFile>(
        std::make_shared<const std::string>(reinterpret_cast<const char*>(data + 2), size - 2), "fuzz.dex");
  } catch (const DexFormatError&) {
    return;  // the one error that damaged data may raise; any other escapes and counts as a fault
  }

  // Every class as a run converts it; in merged mode all of them into one unit afterwards, with an
  // empty place for each class whose data is damaged.
  std::vector<std::unique_ptr<TJavaClassFile>> converters;
  TJavaClassFileList list;
  bool anyAnalysed = false;
  for (uint32_t c = 0; c < dex->ClassCount(); ++c) {
    auto converter = std::make_unique<TJavaClassFile>();
    converter->SetOptions(options);
    try {
      converter->LoadDexClass(*dex, c);
      const std::string result = converter->ConvertLoaded();
      if (merged && !result.empty()) {
        anyAnalysed = true;
        list.push_back(converter.get());
        converters.push_back(std::move(converter));
        continue;
      }
    } catch (const DexFormatError&) {
    }
    list.push_back(nullptr);
  }
  if (!merged) return;
  std::string jarName = "fuzz/input.dex";
  const std::string unit = TJavaClassFile::ConvertToDelphiUnits(list, jarName);
  if (anyAnalysed && unit.empty()) std::abort();
}

}  // namespace brastok::fuzz
