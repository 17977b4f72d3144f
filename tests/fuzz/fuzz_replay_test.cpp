// Every input kept under fuzz/corpus (seeds) and fuzz/regressions (inputs that once found a fault)
// goes through the fuzz targets again; a crash, a sanitizer report or a broken invariant fails. The
// seeds made by hand from whole files (a class file, a DEX file, an archive) must moreover be read
// whole and give units, so that a target refusing every input cannot pass.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "FuzzTargets.h"
#include "base/Sha1.h"
#include "support/Fixtures.h"

namespace brastok::fuzz {
namespace {

namespace fs = std::filesystem;

struct Input {
  fs::path path;
  std::string bytes;
  bool wholeFile;  // a seed made by hand from a whole file
};

std::string Sha1Hex(const std::string& bytes) {
  std::string hex;
  char digits[3];
  for (const uint8_t byte : Sha1(bytes)) {
    std::snprintf(digits, sizeof digits, "%02x", byte);
    hex += digits;
  }
  return hex;
}

// libFuzzer names the inputs it writes after the SHA-1 of their bytes. Those kept among the seeds
// are mostly damaged files, which need only run without a fault; every other seed was made by hand
// from a whole file (fuzz/README.md lists them).
std::vector<Input> InputsOf(const std::string& target) {
  std::vector<Input> inputs;
  for (const std::string folder : {"corpus", "regressions"}) {
    const fs::path dir = fs::path(BRASTOK_FUZZ_DIR) / folder / target;
    if (!fs::is_directory(dir)) continue;
    for (const auto& entry : fs::directory_iterator(dir)) {
      if (!entry.is_regular_file()) continue;
      Input input{entry.path(), testing::ReadFileBytes(entry.path().string()), false};
      input.wholeFile = folder == "corpus" && input.path.filename().string() != Sha1Hex(input.bytes);
      inputs.push_back(std::move(input));
    }
  }
  return inputs;
}

void Replay(const std::string& target, InputResult (*run)(const uint8_t*, size_t)) {
  size_t wholeFiles = 0;
  for (const Input& input : InputsOf(target)) {
    SCOPED_TRACE(input.path.string());
    const InputResult result = run(reinterpret_cast<const uint8_t*>(input.bytes.data()), input.bytes.size());
    if (!input.wholeFile) continue;
    ++wholeFiles;
    EXPECT_TRUE(result.readWhole) << "a whole file was taken for a damaged one";
    EXPECT_EQ(result.classesFailed, 0u);
    EXPECT_GT(result.classesDeclared, 0u);
    EXPECT_GT(result.unitsWritten, 0u);
  }
  EXPECT_GT(wholeFiles, 0u) << "no seed under fuzz/corpus/" << target << " made from a whole file";
}

TEST(FuzzReplay, ClassFileInputsConvertWithoutFaultAndWholeOnesGiveAUnit) {
  Replay("convert", &ConvertOneInput);
}

TEST(FuzzReplay, DexInputsConvertWithoutFaultAndWholeOnesGiveUnits) { Replay("dex", &ConvertOneDexInput); }

TEST(FuzzReplay, ArchiveInputsRunWithoutFaultAndWholeOnesGiveUnits) {
  Replay("archive", &RunOneArchiveInput);
}

}  // namespace
}  // namespace brastok::fuzz
