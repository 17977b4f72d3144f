/*
 * Decides the kind of a file from its first 16 bytes and falls back on the extension only when
 * those bytes say nothing. GetFileArchiveType fills the buffer and hands it to
 * GetStreamArchiveType, which looks at the bytes alone. Gzip and tar are therefore told by their
 * extension only, and a file that cannot supply 16 bytes throws before either test.
 */
#include "app/ArchiveType.h"

#include <stdexcept>
#include <system_error>

#include "app/FileSystem.h"
#include "base/PathText.h"
#include "base/Platform.h"
#include "base/Text.h"

namespace brastok {

uint8_t GetStreamArchiveType(std::string_view first16Bytes) {
  // Compared byte for byte, ahead of the trimming and case folding that the signatures below go
  // through.
  if (first16Bytes.substr(0, 4) == std::string_view("dex\n", 4)) return kArchiveDex;
  std::string_view text = first16Bytes.substr(0, 16);
  // Bytes 50 4B 03 04 14 00 are cut to five here and trimmed to "PK" below; without a zero byte,
  // all 16 stay.
  text = text.substr(0, text.find('\0'));
  // Bytes 0x01..0x20 are removed at both ends (a zero byte already ended the text).
  while (!text.empty() && static_cast<unsigned char>(text.front()) <= 0x20) text.remove_prefix(1);
  while (!text.empty() && static_cast<unsigned char>(text.back()) <= 0x20) text.remove_suffix(1);
  auto startsWith = [&text](std::string_view prefix) {
    return text.size() >= prefix.size() && SameTextAscii(text.substr(0, prefix.size()), prefix);
  };
  if (startsWith("PK")) return kArchiveZip;
  if (startsWith("7z")) return kArchive7z;
  if (startsWith("Rar")) return kArchiveRar;
  if (startsWith("BZh91AY&SY")) return kArchiveBzip2;
  return kArchiveUnknown;
}

uint8_t GetFileArchiveType(const std::string& FileName) {
  InputFile file;
  if (const std::error_code error = file.Open(PathFromUtf8(FileName)))
    throw std::runtime_error("cannot open " + FileName + ": " + error.message());
  char head[16];
  size_t got = 0;
  // One read may return fewer bytes than asked for, so reading goes on until the buffer is full.
  while (got < sizeof head) {
    std::error_code error;
    const long long read = file.ReadSome(head + got, sizeof head - got, error);
    if (read < 0) throw std::runtime_error("cannot read " + FileName + ": " + error.message());
    if (read == 0) throw std::runtime_error("cannot read " + FileName + ": the file is shorter than 16 bytes");
    got += static_cast<size_t>(read);
  }
  const uint8_t code = GetStreamArchiveType(std::string_view(head, sizeof head));
  if (code != kArchiveUnknown) return code;
  const std::string extension = FileExtension(FileName);
  if (SameTextAscii(extension, ".gz")) return kArchiveGzip;
  if (SameTextAscii(extension, ".tar")) return kArchiveTar;
  return kArchiveUnknown;
}

}  // namespace brastok
