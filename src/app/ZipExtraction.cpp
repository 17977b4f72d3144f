#include "app/ZipExtraction.h"

#include <fcntl.h>
#include <unistd.h>
#include <zip.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <utility>
#include <vector>

#include "app/FileSystem.h"
#include "translate/Text.h"

namespace fs = std::filesystem;

namespace brastok {

namespace {

struct ZipCloser {
  void operator()(zip_t* archive) const { zip_discard(archive); }
};
struct ZipFileCloser {
  void operator()(zip_file_t* file) const { zip_fclose(file); }
};
using ZipArchive = std::unique_ptr<zip_t, ZipCloser>;
using ZipEntryFile = std::unique_ptr<zip_file_t, ZipFileCloser>;

class FileDescriptor {
 public:
  explicit FileDescriptor(int fd) : fd_(fd) {}
  ~FileDescriptor() {
    if (fd_ >= 0) ::close(fd_);
  }
  FileDescriptor(const FileDescriptor&) = delete;
  FileDescriptor& operator=(const FileDescriptor&) = delete;
  int get() const { return fd_; }
  int Release() { return std::exchange(fd_, -1); }

 private:
  int fd_;
};

ZipArchive OpenArchive(const std::string& archivePath) {
  int errorCode = 0;
  zip_t* archive = zip_open(archivePath.c_str(), ZIP_RDONLY, &errorCode);
  if (archive == nullptr) {
    zip_error_t error;
    zip_error_init_with_code(&error, errorCode);
    const std::string message = zip_error_strerror(&error);
    zip_error_fini(&error);
    throw std::runtime_error("cannot open archive " + archivePath + ": " + message);
  }
  return ZipArchive(archive);
}

bool IsClassEntryName(std::string_view name) {
  return name.size() >= 6 && SameTextAscii(name.substr(name.size() - 6), ".class");
}

// <stem>_<n><ext> with the smallest n >= 2 that does not exist yet.
fs::path FreeTargetPath(const fs::path& wanted) {
  std::error_code error;
  if (!fs::exists(fs::symlink_status(wanted, error))) return wanted;
  const std::string name = wanted.filename().string();
  const size_t dot = name.rfind('.');
  const std::string stem = dot == std::string::npos ? name : name.substr(0, dot);
  const std::string extension = dot == std::string::npos ? std::string() : name.substr(dot);
  for (unsigned n = 2;; ++n) {
    const fs::path candidate = wanted.parent_path() / (stem + "_" + std::to_string(n) + extension);
    if (!fs::exists(fs::symlink_status(candidate, error))) return candidate;
  }
}

void CreateParentFolders(const fs::path& target, const std::string& entryName) {
  std::error_code error;
  fs::create_directories(target.parent_path(), error);
  if (error) {
    throw std::runtime_error("cannot create the folder for entry " + entryName + ": " + error.message());
  }
}

void ExtractEntry(zip_t* archive, zip_uint64_t index, const zip_stat_t& stat, const std::string& entryName,
                  const std::string& archivePath, const fs::path& target) {
  if (stat.encryption_method != ZIP_EM_NONE) {
    throw std::runtime_error("entry " + entryName + " of archive " + archivePath + " is encrypted");
  }
  if (stat.comp_method != ZIP_CM_STORE && stat.comp_method != ZIP_CM_DEFLATE) {
    throw std::runtime_error(
        "entry " + entryName + " of archive " + archivePath + " is compressed with an unsupported method (" +
        std::to_string(stat.comp_method) + "); only stored and deflated entries can be read");
  }
  ZipEntryFile in(zip_fopen_index(archive, index, 0));
  if (!in) {
    throw std::runtime_error("cannot read entry " + entryName + " of archive " + archivePath + ": " +
                             zip_strerror(archive));
  }
  FileDescriptor out(::open(target.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644));
  if (out.get() < 0) {
    throw std::runtime_error("cannot write " + target.string() + ": " + std::strerror(errno));
  }
  std::vector<char> buffer(1 << 16);
  zip_uint64_t total = 0;
  for (;;) {
    const zip_int64_t got = zip_fread(in.get(), buffer.data(), buffer.size());
    if (got < 0) {
      throw std::runtime_error("cannot read entry " + entryName + " of archive " + archivePath + ": " +
                               zip_file_strerror(in.get()));
    }
    if (got == 0) break;
    total += static_cast<zip_uint64_t>(got);
    // A damaged or hostile entry must not fill the disk: it may not grow past its declared size.
    if (total > stat.size) {
      throw std::runtime_error("entry " + entryName + " of archive " + archivePath +
                               " inflates beyond its declared size of " + std::to_string(stat.size) +
                               " bytes");
    }
    for (const char* p = buffer.data(); p < buffer.data() + got;) {
      const ssize_t written = ::write(out.get(), p, static_cast<size_t>(buffer.data() + got - p));
      if (written < 0) {
        if (errno == EINTR) continue;
        throw std::runtime_error("cannot write " + target.string() + ": " + std::strerror(errno));
      }
      p += written;
    }
  }
  if (::close(out.Release()) != 0) {
    throw std::runtime_error("cannot write " + target.string() + ": " + std::strerror(errno));
  }
}

}  // namespace

std::string NormaliseEntryName(const std::string& entryName) {
  if (entryName.empty() || entryName[0] == '/') return {};
  std::vector<std::string> parts;
  size_t start = 0;
  while (start <= entryName.size()) {
    size_t slash = entryName.find('/', start);
    if (slash == std::string::npos) slash = entryName.size();
    const std::string part = entryName.substr(start, slash - start);
    if (part == "..") {
      if (parts.empty()) return {};  // climbs above the folder
      parts.pop_back();
    } else if (!part.empty() && part != ".") {
      parts.push_back(part);
    }
    start = slash + 1;
  }
  std::string normalised;
  for (const std::string& part : parts) {
    if (!normalised.empty()) normalised += '/';
    normalised += part;
  }
  return normalised;
}

void ExtractClassEntries(const std::string& archivePath, const std::string& destDir) {
  const ZipArchive archive = OpenArchive(archivePath);
  const zip_int64_t count = zip_get_num_entries(archive.get(), 0);
  const fs::path root(destDir);
  for (zip_int64_t i = 0; i < count; ++i) {
    const zip_uint64_t index = static_cast<zip_uint64_t>(i);
    zip_stat_t stat;
    zip_stat_init(&stat);
    if (zip_stat_index(archive.get(), index, ZIP_FL_ENC_GUESS, &stat) != 0 || !(stat.valid & ZIP_STAT_NAME)) {
      throw std::runtime_error("cannot read entry " + std::to_string(i) + " of archive " + archivePath +
                               ": " + zip_strerror(archive.get()));
    }
    const std::string entryName = stat.name;
    if (!IsClassEntryName(entryName)) continue;  // nothing but class files is ever looked at
    const std::string relative = NormaliseEntryName(entryName);
    if (relative.empty() || relative.find('\0') != std::string::npos) continue;

    const fs::path wanted = root / relative;
    CreateParentFolders(wanted, entryName);
    ExtractEntry(archive.get(), index, stat, entryName, archivePath, FreeTargetPath(wanted));
  }
}

}  // namespace brastok
