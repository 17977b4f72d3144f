// Recognising the kind of an input file by its first 16 bytes (and, failing that, its extension).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace brastok {

enum ArchiveTypeCode : uint8_t {
  kArchiveUnknown = 0,
  kArchiveZip = 1,
  kArchiveRar = 2,
  kArchive7z = 3,
  kArchiveBzip2 = 4,
  kArchiveGzip = 5,
  kArchiveTar = 6,
  kArchiveDex = 7,  // not an archive: a DEX file, Android's compiled form, read as one
};

// The code of a content given by its first 16 bytes (exactly 16 are needed).
uint8_t GetStreamArchiveType(std::string_view first16Bytes);
// Reads the first 16 bytes of the file; when the content is not recognised, ".gz" and ".tar"
// (ignoring case) decide. Throws std::runtime_error when the file cannot be read or is shorter.
uint8_t GetFileArchiveType(const std::string& FileName);

}  // namespace brastok
