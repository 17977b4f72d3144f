// Writes the reference units (support/ReferenceUnits.h) with a fixed time and fixed GUIDs, so that
// they can be checked in:
//   write_reference_units CLASSES_DIR OUTPUT_DIR
// After a change to the units that is meant, refresh the checked-in ones from a Linux build with
//   build/tests/app/write_reference_units build/tests/fixtures/classes-17 tests/fixtures/reference-units
// and review the difference before committing it.
#include <ctime>
#include <filesystem>
#include <iostream>
#include <string>

#include "base/Platform.h"
#include "support/ReferenceUnits.h"
#include "unitgen/UnitStamps.h"

namespace {

// The unit file test masks both, so any fixed values do; these make a refresh change nothing else.
class FixedStamps final : public brastok::UnitStamps {
 public:
  std::tm GenerationTime() const override {
    std::tm time{};
    time.tm_year = 2016 - 1900;
    time.tm_mon = 11;
    time.tm_mday = 19;
    time.tm_hour = 12;
    return time;
  }
  std::string RandomGuid() const override { return "{00000000-0000-4000-8000-000000000000}"; }
};

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::cerr << "usage: write_reference_units CLASSES_DIR OUTPUT_DIR\n";
    return 2;
  }
  try {
    // Units of classes no longer in the list must not stay behind.
    for (const char* folder : {"/single", "/merged"})
      std::filesystem::remove_all(brastok::PathFromUtf8(std::string(argv[2]) + folder));
    const FixedStamps stamps;
    brastok::testing::WriteReferenceUnits(argv[1], argv[2], &stamps);
  } catch (const std::exception& error) {
    std::cerr << "write_reference_units: " << error.what() << "\n";
    return 1;
  }
  return 0;
}
