// libFuzzer entry point for RunOneArchiveInput (see FuzzTargets.h).
#include "FuzzTargets.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  brastok::fuzz::RunOneArchiveInput(data, size);
  return 0;
}
