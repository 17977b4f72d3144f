// libFuzzer entry point for ConvertOneInput (see FuzzTargets.h).
#include "FuzzTargets.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  brastok::fuzz::ConvertOneInput(data, size);
  return 0;
}
