#include "app/ZipExtraction.h"

#include <fcntl.h>
#include <unistd.h>
#include <zip.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string_view>
#include <system_error>
#include <unordered_set>
#include <utility>
#include <vector>

#include "app/FileSystem.h"
#include "base/ParallelFor.h"
#include "base/PathText.h"
#include "base/Text.h"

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

namespace {

// A class entry to extract: its place in the archive, its header and where it goes.
struct PlannedEntry {
  zip_uint64_t index;
  zip_stat_t stat;
  std::string name;
  std::string relative;
};

// The class entries of the archive in archive order, with their normalised names; entries to be
// skipped are left out.
std::vector<PlannedEntry> PlanClassEntries(zip_t* archive, const std::string& archivePath) {
  std::vector<PlannedEntry> plan;
  const zip_int64_t count = zip_get_num_entries(archive, 0);
  for (zip_int64_t i = 0; i < count; ++i) {
    PlannedEntry entry{static_cast<zip_uint64_t>(i), {}, {}, {}};
    zip_stat_init(&entry.stat);
    if (zip_stat_index(archive, entry.index, ZIP_FL_ENC_GUESS, &entry.stat) != 0 ||
        !(entry.stat.valid & ZIP_STAT_NAME)) {
      throw std::runtime_error("cannot read entry " + std::to_string(i) + " of archive " + archivePath +
                               ": " + zip_strerror(archive));
    }
    entry.name = entry.stat.name;
    if (!HasClassExtension(entry.name)) continue;  // nothing but class files is ever looked at
    entry.relative = NormaliseEntryName(entry.name);
    if (entry.relative.empty() || entry.relative.find('\0') != std::string::npos) continue;
    plan.push_back(std::move(entry));
  }
  return plan;
}

// Whether every entry can be written without regard to the others: no two entries share a target
// (which would rename one of them, depending on which comes first) and no folder is named like a
// class file (which an entry's file could block, again depending on order). Real archives pass.
bool EntriesAreIndependent(const std::vector<PlannedEntry>& plan) {
  std::unordered_set<std::string_view> targets;
  targets.reserve(plan.size());
  for (const PlannedEntry& entry : plan) {
    if (!targets.insert(entry.relative).second) return false;
    const std::string_view relative = entry.relative;
    for (size_t slash = relative.find('/'); slash != std::string_view::npos;
         slash = relative.find('/', slash + 1)) {
      if (HasClassExtension(relative.substr(0, slash))) return false;
    }
  }
  return true;
}

// One extractor's memory between entries: the folder it made last (an archive lists the entries
// of a folder together, so most entries need no folder made), and whether targets can be taken as
// free because the entries were shown independent and the folder was empty.
struct ExtractorState {
  bool targetsAreFree = false;
  fs::path lastFolder;
};

void ExtractPlannedEntry(zip_t* archive, const PlannedEntry& entry, const std::string& archivePath,
                         const fs::path& root, ExtractorState& state) {
  const fs::path wanted = root / entry.relative;
  if (wanted.parent_path() != state.lastFolder) {
    CreateParentFolders(wanted, entry.name);
    state.lastFolder = wanted.parent_path();
  }
  // A target found taken after all still fails safely: the file is created exclusively.
  ExtractEntry(archive, entry.index, entry.stat, entry.name, archivePath,
               state.targetsAreFree ? wanted : FreeTargetPath(wanted));
}

// Threads pay off once inflating and writing outweigh opening the archive again.
constexpr size_t kEntriesWorthAThread = 256;

}  // namespace

void ExtractClassEntries(const std::string& archivePath, const std::string& destDir) {
  const ZipArchive archive = OpenArchive(archivePath);
  const std::vector<PlannedEntry> plan = PlanClassEntries(archive.get(), archivePath);
  const fs::path root(destDir);

  // Independent entries are extracted by several threads, each reading the archive through its own
  // handle (a libzip archive is not to be shared between threads); the first bad entry in archive
  // order is the one reported, as in a one-by-one extraction. Into a folder that holds files already,
  // entries go one by one in archive order: the free names they may need would be raced for.
  std::error_code error;
  const bool startsEmpty = fs::is_empty(root, error) && !error;
  const bool targetsAreFree = startsEmpty && EntriesAreIndependent(plan);
  std::vector<ZipArchive> moreHandles;
  if (targetsAreFree) {
    for (unsigned t = 1; t < WorkerThreads(plan.size(), kEntriesWorthAThread); ++t) {
      try {
        moreHandles.push_back(OpenArchive(archivePath));
      } catch (const std::exception&) {
        break;  // the handles opened so far do the work
      }
    }
  }
  std::vector<ExtractorState> states(1 + moreHandles.size());
  for (ExtractorState& state : states) state.targetsAreFree = targetsAreFree;
  ParallelFor(plan.size(), static_cast<unsigned>(states.size()), [&](size_t k, unsigned worker) {
    zip_t* handle = worker == 0 ? archive.get() : moreHandles[worker - 1].get();
    ExtractPlannedEntry(handle, plan[k], archivePath, root, states[worker]);
  });
}

}  // namespace brastok
