// The bodies of the fuzz targets, shared by the libFuzzer programs and by the test that replays the
// checked-in inputs (fuzz/corpus, fuzz/regressions) in every build.
#pragma once

#include <cstddef>
#include <cstdint>

#include "translate/ConversionOptions.h"

namespace brastok::fuzz {

// An arbitrary byte string as a class file, through Convert and the unit writer. The first byte
// chooses the options (one bit each), the second single or merged output; the rest is the file.
// A truncated class file ends the input quietly; any other exception escapes. Aborts when an
// invariant breaks: a class analysed in merged mode must give a non-empty unit.
void ConvertOneInput(const uint8_t* data, size_t size);

// An arbitrary byte string as a DEX file: the same two bytes first, then the file. Every class of it
// is loaded and converted; in merged mode all of them go into one unit. A damaged file or class
// (DexFormatError) is passed over; any other exception escapes. Aborts when a class analysed in
// merged mode gives an empty unit.
void ConvertOneDexInput(const uint8_t* data, size_t size);

// The options that the first two bytes of an input choose: one bit per option of the option table
// other than MultiMode, lowest bit first; `merged` sets MultiMode.
ConversionOptions OptionsFromBits(uint16_t bits, bool merged);

// An arbitrary byte string as the input file of a whole conversion run (detection, extraction of a
// zip archive into the temporary directory, conversion, writing the units). The first byte chooses
// the input's name (.jar or .class) and merged or single mode.
void RunOneArchiveInput(const uint8_t* data, size_t size);

}  // namespace brastok::fuzz
