// The DEX reader's part of ClassReadScratch. Internal to the class-file room.
#pragma once

#include <algorithm>
#include <cstdint>
#include <vector>

#include "classfile/ClassReadScratch.h"
#include "classfile/DexFile.h"

namespace brastok {

// Index maps from the DEX tables to the pool entries of the class being read, reused from class to
// class. An entry counts only when its stamp is the current class's, so nothing is cleared between
// classes, and classes of different DEX files can follow each other.
struct ClassReadScratch::DexMaps {
  uint32_t generation = 0;
  std::vector<uint32_t> stringStamp, typeStamp, protoStamp;
  std::vector<uint16_t> stringEntry, typeEntry, protoEntry;

  void Begin(const DexFile& dex) {
    if (++generation == 0) {  // wrapped: old stamps could match again
      for (auto* stamps : {&stringStamp, &typeStamp, &protoStamp})
        std::fill(stamps->begin(), stamps->end(), 0);
      generation = 1;
    }
    Fit(stringStamp, stringEntry, dex.StringCount());
    Fit(typeStamp, typeEntry, dex.TypeCount());
    Fit(protoStamp, protoEntry, dex.ProtoCount());
  }
  static void Fit(std::vector<uint32_t>& stamps, std::vector<uint16_t>& entries, uint32_t count) {
    if (stamps.size() < count) {
      stamps.resize(count, 0);
      entries.resize(count, 0);
    }
  }
};

}  // namespace brastok
