#include "classfile/ClassReadScratch.h"

#include "classfile/ClassFileParser.h"
#include "classfile/DexPoolMaps.h"

namespace brastok {

ClassReadScratch::ClassReadScratch() : parsing_(std::make_unique<Parsing>()), dexMaps_(std::make_unique<DexMaps>()) {}
ClassReadScratch::~ClassReadScratch() = default;
ClassReadScratch::ClassReadScratch(ClassReadScratch&&) noexcept = default;
ClassReadScratch& ClassReadScratch::operator=(ClassReadScratch&&) noexcept = default;

void ClassReadScratch::TrimAfterLargeClass() {
  constexpr size_t kLargestKept = 1 << 20;
  if (fileBytes_.capacity() > kLargestKept) std::string().swap(fileBytes_);
}

}  // namespace brastok
