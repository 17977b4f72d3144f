/*
 * Defines the special members here, where both part types are complete, because std::unique_ptr
 * needs the full type to delete what it owns.
 */
#include "classfile/ClassReadScratch.h"

#include "classfile/ClassFileParser.h"
#include "classfile/DexPoolMaps.h"

namespace brastok {

ClassReadScratch::ClassReadScratch() : parsing_(std::make_unique<Parsing>()), dexMaps_(std::make_unique<DexMaps>()) {}
ClassReadScratch::~ClassReadScratch() = default;
ClassReadScratch::ClassReadScratch(ClassReadScratch&&) noexcept = default;
ClassReadScratch& ClassReadScratch::operator=(ClassReadScratch&&) noexcept = default;

}  // namespace brastok
