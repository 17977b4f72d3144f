// Writes the reference units (support/ReferenceUnits.h) of a Linux build into its fixtures folder:
//   write_reference_units CLASSES_DIR OUTPUT_DIR
#include <iostream>

#include "support/ReferenceUnits.h"

int main(int argc, char** argv) {
  if (argc != 3) {
    std::cerr << "usage: write_reference_units CLASSES_DIR OUTPUT_DIR\n";
    return 2;
  }
  try {
    brastok::testing::WriteReferenceUnits(argv[1], argv[2]);
  } catch (const std::exception& error) {
    std::cerr << "write_reference_units: " << error.what() << "\n";
    return 1;
  }
  return 0;
}
