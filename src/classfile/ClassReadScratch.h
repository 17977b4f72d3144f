// ClassReadScratch: the working buffers that loading a class reuses from one class to the next (the
// parser's lists, the DEX reader's index maps), so that a run over thousands of
// classes does not allocate them anew for each. Whoever loads classes owns one per thread and hands
// it to every load on that thread; one scratch serves one load at a time. The parts are defined by
// the readers that use them.
#pragma once

#include <memory>
#include <string>

namespace brastok {

class ClassReadScratch {
 public:
  struct Parsing;  // ClassFileParser.h
  struct DexMaps;  // DexClassReader.cpp

  ClassReadScratch();
  ~ClassReadScratch();
  ClassReadScratch(ClassReadScratch&&) noexcept;
  ClassReadScratch& operator=(ClassReadScratch&&) noexcept;

  Parsing& ForParsing() { return *parsing_; }
  DexMaps& ForDex() { return *dexMaps_; }

 private:
  std::unique_ptr<Parsing> parsing_;
  std::unique_ptr<DexMaps> dexMaps_;
};

}  // namespace brastok
