// The bodies of the fuzz targets, shared by the libFuzzer programs and by the test that replays the
// checked-in inputs (fuzz/corpus, fuzz/regressions) in every build.
#pragma once

#include <cstddef>
#include <cstdint>

#include "translate/ConversionOptions.h"

namespace brastok::fuzz {

// What one input came to. The libFuzzer programs pass over it; the replay checks that the seeds,
// which are whole files, were read and gave units.
struct InputResult {
  bool readWhole = false;      // read without a damage error (for a whole run: it completed)
  size_t classesDeclared = 0;  // classes declared in a unit, of their own or the merged one
  size_t classesFailed = 0;    // classes whose data was damaged
  size_t unitsWritten = 0;
};

// An arbitrary byte string as a class file, through the class filter, the unit plan and its
// rendering (ConvertClass). The first byte chooses the options (one bit each), the second single or
// merged output; the rest is the file.
// A truncated class file ends the input quietly; any other exception escapes. Aborts when an
// invariant breaks: a class analysed in merged mode must give a non-empty unit.
InputResult ConvertOneInput(const uint8_t* data, size_t size);

// An arbitrary byte string as a DEX file: the same two bytes first, then the file. Every class of it
// is loaded and converted; in merged mode all of them go into one unit. A damaged file or class
// (DexFormatError) is passed over; any other exception escapes. Aborts when a class analysed in
// merged mode gives an empty unit.
InputResult ConvertOneDexInput(const uint8_t* data, size_t size);

// The options that the first two bytes of an input choose: one bit per option of the option table
// other than MultiMode, lowest bit first; `merged` sets MultiMode.
ConversionOptions OptionsFromBits(uint16_t bits, bool merged);

// An arbitrary byte string as the input file of a whole conversion run (detection, reading the
// entries of a zip archive in memory, conversion, writing the units into a temporary folder). The
// first byte chooses the input's name (.jar or .class) and merged or single mode.
InputResult RunOneArchiveInput(const uint8_t* data, size_t size);

}  // namespace brastok::fuzz
