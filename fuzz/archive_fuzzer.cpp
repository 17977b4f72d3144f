// Fuzz target: an arbitrary byte string as the input file of a whole conversion run (detection,
// extraction of a zip archive into the temporary directory, conversion, writing the units).
// The first byte chooses the input's name (.jar or .class) and merged or single mode.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "app/ConversionRun.h"
#include "app/FileSystem.h"

namespace {

class SilentHost : public brastok::RunHost {
 public:
  explicit SilentHost(bool merged) { options_.MultiMode = merged; }
  void AddInfo(const std::string&) override {}
  void Refuse(const std::string&, brastok::RunField) override {}
  brastok::ConversionOptions CurrentOptions() override { return options_; }
  void ReportError(const std::string&) override {}

 private:
  brastok::ConversionOptions options_;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  const bool asClass = data[0] & 0x01;
  const bool merged = data[0] & 0x02;

  brastok::ScopedTempDirectory work;
  const std::string input = work.path() + (asClass ? "/input.class" : "/input.jar");
  {
    std::ofstream out(input, std::ios::binary);
    out.write(reinterpret_cast<const char*>(data + 1), static_cast<std::streamsize>(size - 1));
  }
  const std::string outputDir = work.path() + "/out";
  std::filesystem::create_directory(outputDir);

  SilentHost host(merged);
  const brastok::RunRequest request{input, outputDir, "", work.path() + "/temp"};
  brastok::RunConversion(request, host);
  return 0;
}
