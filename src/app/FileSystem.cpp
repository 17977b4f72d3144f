#include "app/FileSystem.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <system_error>

#include "base/PathText.h"
#include "base/Text.h"

namespace fs = std::filesystem;

namespace brastok {

bool IsExistingFile(const std::string& path) {
  struct stat info {};
  return !path.empty() && ::stat(path.c_str(), &info) == 0 && !S_ISDIR(info.st_mode);
}

bool IsExistingDirectory(const std::string& path) {
  struct stat info {};
  return !path.empty() && ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

namespace {

void CollectClassFiles(const fs::path& dir, std::vector<std::string>& found) {
  std::vector<fs::directory_entry> entries;
  for (const fs::directory_entry& entry : fs::directory_iterator(dir)) entries.push_back(entry);
  std::sort(entries.begin(), entries.end(), [](const fs::directory_entry& a, const fs::directory_entry& b) {
    return a.path().filename().native() < b.path().filename().native();  // byte order
  });
  for (const fs::directory_entry& entry : entries) {
    if (entry.is_symlink()) continue;
    if (entry.is_directory()) {
      CollectClassFiles(entry.path(), found);
    } else if (HasClassExtension(entry.path().filename().native())) {
      found.push_back(entry.path().string());
    }
  }
}

std::runtime_error SaveError(const std::string& path, int error) {
  return std::runtime_error("cannot save " + path + ": " + std::strerror(error));
}

// Writes all of `data`, retrying short writes.
bool WriteAll(int fd, const char* data, size_t size) {
  while (size > 0) {
    const ssize_t written = ::write(fd, data, size);
    if (written < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    data += written;
    size -= static_cast<size_t>(written);
  }
  return true;
}

}  // namespace

std::vector<std::string> FindClassFiles(const std::string& root) {
  std::vector<std::string> found;
  CollectClassFiles(root, found);
  return found;
}

std::string ReadWholeFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error("cannot open " + path);
  std::string bytes;
  std::error_code error;
  const uintmax_t size = fs::file_size(path, error);
  if (!error) bytes.reserve(static_cast<size_t>(size));
  bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  if (in.bad()) throw std::runtime_error("cannot read " + path);
  return bytes;
}

namespace {

// Collects output in a fixed buffer and writes it out in large pieces, remembering the first error.
class BufferedFileWriter {
 public:
  explicit BufferedFileWriter(int fd) : fd_(fd) { buffer_.reserve(kCapacity); }
  void Append(const char* data, size_t size) {
    if (buffer_.size() + size > kCapacity) Flush();
    if (size >= kCapacity) {
      Write(data, size);
    } else {
      buffer_.append(data, size);
    }
  }
  // Returns 0 or the errno of the first failed write.
  int Finish() {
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
    if (error_ == 0 && !WriteAll(fd_, data, size)) error_ = errno;
  }

  int fd_;
  int error_ = 0;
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
  if (nameLength <= NAME_MAX && nameLength + suffix.size() > NAME_MAX)
    temporary = path.substr(0, path.size() - (nameLength + suffix.size() - NAME_MAX)) + suffix;
  const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0644);
  if (fd < 0) throw SaveError(path, errno);

  // Line breaks of any form become CR LF; the text is written in runs between them, without a
  // second copy of the whole unit.
  BufferedFileWriter out(fd);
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

  const int writeError = out.Finish();
  const int closeError = ::close(fd) == 0 ? 0 : errno;
  if (writeError != 0 || closeError != 0) {
    ::unlink(temporary.c_str());
    throw SaveError(path, writeError != 0 ? writeError : closeError);
  }
  if (::rename(temporary.c_str(), path.c_str()) != 0) {
    const int error = errno;
    ::unlink(temporary.c_str());
    throw SaveError(path, error);
  }
}

std::string ExecutableDirectory() {
  std::error_code error;
  const fs::path exe = fs::read_symlink("/proc/self/exe", error);
  if (error) throw std::runtime_error("cannot find the executable's own path: " + error.message());
  return exe.parent_path().string() + "/";
}

void PrepareEmptyDirectory(const std::string& dir) {
  std::error_code error;
  if (IsExistingDirectory(dir) && !fs::is_empty(dir, error)) {
    fs::remove_all(dir, error);
    if (error) throw std::runtime_error("cannot empty " + dir + ": " + error.message());
  }
  fs::create_directories(dir, error);
  if (error) throw std::runtime_error("cannot create " + dir + ": " + error.message());
}

void RemoveDirectoryTree(const std::string& dir) {
  std::error_code error;
  fs::remove_all(dir, error);
  if (error) throw std::runtime_error("cannot delete " + dir + ": " + error.message());
}

ScopedTempDirectory::ScopedTempDirectory() {
  std::error_code error;
  fs::path base = fs::temp_directory_path(error);
  if (error) base = "/tmp";
  std::string pattern = (base / "brastokpas-XXXXXX").string();
  if (::mkdtemp(pattern.data()) == nullptr) {
    throw std::runtime_error("cannot create a temporary directory in " + base.string() + ": " +
                             std::strerror(errno));
  }
  path_ = pattern;
}

ScopedTempDirectory::~ScopedTempDirectory() {
  std::error_code ignored;
  fs::remove_all(path_, ignored);
}

}  // namespace brastok
