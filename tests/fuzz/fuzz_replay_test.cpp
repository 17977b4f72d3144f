// Every input kept under fuzz/corpus (seeds) and fuzz/regressions (inputs that once found a fault)
// goes through the fuzz targets again; a crash, a sanitizer report or a broken invariant fails.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "FuzzTargets.h"
#include "support/Fixtures.h"

namespace brastok::fuzz {
namespace {

namespace fs = std::filesystem;

std::vector<fs::path> InputsOf(const std::string& target) {
  std::vector<fs::path> inputs;
  for (const char* folder : {"corpus", "regressions"}) {
    const fs::path dir = fs::path(BRASTOK_FUZZ_DIR) / folder / target;
    if (!fs::is_directory(dir)) continue;
    for (const auto& entry : fs::directory_iterator(dir)) {
      if (entry.is_regular_file()) inputs.push_back(entry.path());
    }
  }
  return inputs;
}

void Replay(const std::string& target, void (*run)(const uint8_t*, size_t)) {
  const std::vector<fs::path> inputs = InputsOf(target);
  ASSERT_FALSE(inputs.empty()) << "no inputs under fuzz/corpus/" << target;
  for (const fs::path& input : inputs) {
    SCOPED_TRACE(input.string());
    const std::string bytes = testing::ReadFileBytes(input.string());
    run(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
  }
}

TEST(FuzzReplay, ClassFileInputsConvertWithoutFault) { Replay("convert", &ConvertOneInput); }

TEST(FuzzReplay, DexInputsConvertWithoutFault) { Replay("dex", &ConvertOneDexInput); }

TEST(FuzzReplay, ArchiveInputsRunWithoutFault) { Replay("archive", &RunOneArchiveInput); }

}  // namespace
}  // namespace brastok::fuzz
