#include "app/ArchiveType.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <stdexcept>

#include "app/FileSystem.h"
#include "base/PathText.h"
#include "base/Text.h"

namespace brastok {

uint8_t GetStreamArchiveType(std::string_view first16Bytes) {
  if (first16Bytes.substr(0, 4) == std::string_view("dex\n", 4)) return kArchiveDex;
  std::string_view text = first16Bytes.substr(0, 16);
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
  std::unique_ptr<FILE, int (*)(FILE*)> file(std::fopen(FileName.c_str(), "rb"), &std::fclose);
  if (!file) throw std::runtime_error("cannot open " + FileName + ": " + std::strerror(errno));
  char head[16];
  const size_t got = std::fread(head, 1, sizeof head, file.get());
  if (got < sizeof head) {
    if (std::ferror(file.get()))
      throw std::runtime_error("cannot read " + FileName + ": " + std::strerror(errno));
    throw std::runtime_error("cannot read " + FileName + ": the file is shorter than 16 bytes");
  }
  const uint8_t code = GetStreamArchiveType(std::string_view(head, sizeof head));
  if (code != kArchiveUnknown) return code;
  const std::string extension = FileExtension(FileName);
  if (SameTextAscii(extension, ".gz")) return kArchiveGzip;
  if (SameTextAscii(extension, ".tar")) return kArchiveTar;
  return kArchiveUnknown;
}

}  // namespace brastok
