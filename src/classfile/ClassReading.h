// Reading a class into its model: from the bytes of a class file, or from a class of a DEX file.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "classfile/ClassModel.h"
#include "classfile/ClassReadScratch.h"

namespace brastok {

class DexFile;

// Reads the class file `data` into `model`, which is reset first; `sourceName` becomes its
// SourceName. False when the data does not start with the magic number (no class file; the model
// then holds the number read and nothing else). Throws TruncatedClassFileError when the file ends
// inside its outline; the model then holds what was read before the end. Works in the buffers of
// `scratch`.
bool ReadClassFile(std::string_view data, std::string sourceName, TClassFile& model, ClassReadScratch& scratch);

// Lays class `classIndex` of a DEX file into `model` (reset first) as a class file with the same
// declarations would have filled it (see DexClassReader.cpp); its SourceName is
// "<dex name>!<internal name>.class". Throws DexFormatError when the class's data is damaged.
void ReadDexClass(const DexFile& dex, uint32_t classIndex, TClassFile& model, ClassReadScratch& scratch);

// The Java release a class-file version stands for, as text: "1.0.3", "1.6.7", "1.x.0" past 1.7.
std::string ClassVersionString(uint16_t major, uint16_t minor);

}  // namespace brastok
