#include "app/UnitFile.h"

#include <stdexcept>
#include <system_error>

#include "base/PathText.h"
#include "base/Platform.h"

namespace brastok {

namespace {

std::runtime_error SaveError(const std::string& path, const std::error_code& error) {
  return std::runtime_error("cannot save " + path + ": " + error.message());
}

// Output is collected and written in pieces of this size.
constexpr size_t kBufferCapacity = 1 << 16;

// The partial file sits beside the unit. A unit name of the longest length a file name may have
// leaves no room for the suffix, so its partial file takes a shortened name instead.
std::string PartialFileName(const std::string& path) {
  const std::string suffix = ".part";
  const size_t nameLength = FileNamePart(path).size();
  const size_t longestName = LongestFileNameLength();
  if (nameLength <= longestName && nameLength + suffix.size() > longestName)
    return path.substr(0, path.size() - (nameLength + suffix.size() - longestName)) + suffix;
  return path + suffix;
}

}  // namespace

UnitFileWriter::UnitFileWriter(std::string path) : path_(std::move(path)) {
  if (path_.find('\0') != std::string::npos) {
    // An exception's text ends at its first NUL, so the NUL is spelled out to keep the reason.
    std::string shown;
    for (const char c : path_) shown += c == '\0' ? std::string("\\0") : std::string(1, c);
    throw std::runtime_error("cannot save " + shown + ": invalid file name");
  }
  temporary_ = PathFromUtf8(PartialFileName(path_));
  if (const std::error_code opened = file_.Open(temporary_, OutputFile::Mode::kReplace)) throw SaveError(path_, opened);
  buffer_.reserve(kBufferCapacity);
  buffer_.append("\xEF\xBB\xBF", 3);
}

UnitFileWriter::~UnitFileWriter() {
  if (committed_) return;
  file_.Close();
  RemoveFileQuietly(temporary_);
}

// Line breaks of any form become CR LF; the text goes out in runs between them.
void UnitFileWriter::Write(std::string_view text) {
  size_t runStart = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c != '\r' && c != '\n') {
      afterCr_ = false;
      continue;
    }
    Append(text.data() + runStart, i - runStart);
    runStart = i + 1;
    if (c == '\n' && afterCr_ && i == 0) {  // the LF of a CR that ended the piece before
      afterCr_ = false;
      continue;
    }
    Append("\r\n", 2);
    lineOpen_ = false;
    if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') {
      ++i;
      runStart = i + 1;
    }
    afterCr_ = c == '\r' && i + 1 == text.size();
  }
  if (runStart < text.size()) {
    Append(text.data() + runStart, text.size() - runStart);
    lineOpen_ = true;
  }
}

void UnitFileWriter::Commit() {
  if (lineOpen_) Append("\r\n", 2);
  lineOpen_ = false;
  Flush();
  if (const std::error_code closed = file_.Close()) throw SaveError(path_, closed);
  if (const std::error_code renamed = RenameReplacing(temporary_, PathFromUtf8(path_))) throw SaveError(path_, renamed);
  committed_ = true;
}

void UnitFileWriter::Append(const char* data, size_t size) {
  if (buffer_.size() + size > kBufferCapacity) Flush();
  if (size >= kBufferCapacity) {
    if (const std::error_code written = file_.Write(data, size)) throw SaveError(path_, written);
    return;
  }
  buffer_.append(data, size);
}

void UnitFileWriter::Flush() {
  if (buffer_.empty()) return;
  if (const std::error_code written = file_.Write(buffer_.data(), buffer_.size())) throw SaveError(path_, written);
  buffer_.clear();
}

void SaveUnitText(const std::string& path, const std::string& text) {
  UnitFileWriter file(path);
  file.Write(text);
  file.Commit();
}

}  // namespace brastok
