// Saving a unit's text: UTF-8 with a byte-order mark, CR LF line ends, written beside the target and
// renamed over it. The same bytes on every system.
#include "app/UnitFile.h"

#include <filesystem>
#include <stdexcept>
#include <system_error>

#include "base/PathText.h"
#include "base/Platform.h"

namespace brastok {

namespace {

std::runtime_error SaveError(const std::string& path, const std::error_code& error) {
  return std::runtime_error("cannot save " + path + ": " + error.message());
}

// Collects output in a fixed buffer and writes it out in large pieces, remembering the first error.
class BufferedFileWriter {
 public:
  explicit BufferedFileWriter(OutputFile& file) : file_(file) { buffer_.reserve(kCapacity); }
  void Append(const char* data, size_t size) {
    if (buffer_.size() + size > kCapacity) Flush();
    if (size >= kCapacity) {
      Write(data, size);
    } else {
      buffer_.append(data, size);
    }
  }
  // The error of the first failed write, if any.
  std::error_code Finish() {
    Flush();
    return error_;
  }

 private:
  static constexpr size_t kCapacity = 1 << 16;
  void Flush() {
    Write(buffer_.data(), buffer_.size());
    buffer_.clear();
  }
  void Write(const char* data, size_t size) {
    if (!error_) error_ = file_.Write(data, size);
  }

  OutputFile& file_;
  std::error_code error_;
  std::string buffer_;
};

}  // namespace

void SaveUnitText(const std::string& path, const std::string& text) {
  if (path.find('\0') != std::string::npos) {
    // An exception's text ends at its first NUL, so the NUL is spelled out to keep the reason.
    std::string shown;
    for (const char c : path) shown += c == '\0' ? std::string("\\0") : std::string(1, c);
    throw std::runtime_error("cannot save " + shown + ": invalid file name");
  }
  // The partial file sits beside the unit. A unit name of the longest length a file name may have
  // leaves no room for the suffix, so its partial file takes a shortened name instead.
  const std::string suffix = ".part";
  std::string temporary = path + suffix;
  const size_t nameLength = FileNamePart(path).size();
  const size_t longestName = LongestFileNameLength();
  if (nameLength <= longestName && nameLength + suffix.size() > longestName)
    temporary = path.substr(0, path.size() - (nameLength + suffix.size() - longestName)) + suffix;
  const std::filesystem::path temporaryFile = PathFromUtf8(temporary);
  OutputFile file;
  if (const std::error_code opened = file.Open(temporaryFile, OutputFile::Mode::kReplace)) {
    throw SaveError(path, opened);
  }

  // Line breaks of any form become CR LF; the text is written in runs between them, without a
  // second copy of the whole unit.
  BufferedFileWriter out(file);
  out.Append("\xEF\xBB\xBF", 3);
  size_t lineStart = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c != '\r' && c != '\n') continue;
    out.Append(text.data() + lineStart, i - lineStart);
    out.Append("\r\n", 2);
    if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
    lineStart = i + 1;
  }
  if (lineStart < text.size()) {
    out.Append(text.data() + lineStart, text.size() - lineStart);
    out.Append("\r\n", 2);
  }

  const std::error_code writeError = out.Finish();
  const std::error_code closeError = file.Close();
  if (writeError || closeError) {
    RemoveFileQuietly(temporaryFile);
    throw SaveError(path, writeError ? writeError : closeError);
  }
  if (const std::error_code renamed = RenameReplacing(temporaryFile, PathFromUtf8(path))) {
    RemoveFileQuietly(temporaryFile);
    throw SaveError(path, renamed);
  }
}

}  // namespace brastok
