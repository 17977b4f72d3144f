// libFuzzer entry point for ConvertOneDexInput (see FuzzTargets.h).
#include "FuzzTargets.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  brastok::fuzz::ConvertOneDexInput(data, size);
  return 0;
}
