#include "app/ArchiveReading.h"

#include <zip.h>
#include <zlib.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string_view>
#include <unordered_set>
#include <utility>
#include <vector>

#include "base/ParallelFor.h"
#include "base/PathText.h"
#include "base/Platform.h"
#include "base/Text.h"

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

// An archive's bytes: the file at a path, or a jar of an archive read into memory. Every Open
// gives a handle of its own, since a libzip handle is not to be shared between threads; the bytes
// outlive every handle opened over them.
class ArchiveSource {
 public:
  // A file is mapped into memory where it can be: libzip then reads its entries without a system
  // call for each (a file handle seeks and reads the file several times per entry).
  static ArchiveSource File(const std::string& path) {
    auto mapped = std::make_shared<MappedFile>();
    if (mapped->Open(PathFromUtf8(path)) || mapped->size() == 0) mapped.reset();
    ArchiveSource source(path, nullptr);
    source.mapped_ = std::move(mapped);
    return source;
  }
  static ArchiveSource Memory(const std::string& name, std::shared_ptr<const std::string> bytes) {
    return ArchiveSource(name, std::move(bytes));
  }
  // How messages name the archive: its path, or "<outer path>!<entry name>".
  const std::string& name() const { return name_; }

  ZipArchive Open() const {
    zip_error_t error;
    zip_error_init(&error);
    zip_t* archive = nullptr;
    const char* data = bytes_ != nullptr ? bytes_->data() : mapped_ != nullptr ? mapped_->data() : nullptr;
    const size_t size = bytes_ != nullptr ? bytes_->size() : mapped_ != nullptr ? mapped_->size() : 0;
    if (data == nullptr) {
      int errorCode = 0;
      archive = zip_open(name_.c_str(), ZIP_RDONLY, &errorCode);
      if (archive == nullptr) zip_error_init_with_code(&error, errorCode);
    } else if (zip_source_t* source = zip_source_buffer_create(data, size, 0, &error)) {
      archive = zip_open_from_source(source, ZIP_RDONLY, &error);
      if (archive == nullptr) zip_source_free(source);  // still ours when the open failed
    }
    if (archive == nullptr) {
      const std::string message = zip_error_strerror(&error);
      zip_error_fini(&error);
      throw std::runtime_error("cannot open archive " + name_ + ": " + message);
    }
    zip_error_fini(&error);
    return ZipArchive(archive);
  }

 private:
  ArchiveSource(std::string name, std::shared_ptr<const std::string> bytes)
      : name_(std::move(name)), bytes_(std::move(bytes)) {}

  std::string name_;
  std::shared_ptr<const std::string> bytes_;  // null for a file
  std::shared_ptr<const MappedFile> mapped_;  // a file's bytes, where it could be mapped
};

// An entry to read: its place in the archive, its header, its name as given and as normalised.
struct PlannedEntry {
  zip_uint64_t index;
  zip_stat_t stat;
  std::string name;
  std::string relative;
};

// Opens an entry for reading once it has passed the checks that every entry read must pass; with
// ZIP_FL_COMPRESSED in `flags`, for its data as stored in the archive.
ZipEntryFile OpenEntry(zip_t* archive, const PlannedEntry& entry, const std::string& archiveName,
                       zip_flags_t flags = 0) {
  const zip_stat_t& stat = entry.stat;
  if (stat.encryption_method != ZIP_EM_NONE) {
    throw std::runtime_error("entry " + entry.name + " of archive " + archiveName + " is encrypted");
  }
  if (stat.comp_method != ZIP_CM_STORE && stat.comp_method != ZIP_CM_DEFLATE) {
    throw std::runtime_error(
        "entry " + entry.name + " of archive " + archiveName + " is compressed with an unsupported method (" +
        std::to_string(stat.comp_method) + "); only stored and deflated entries can be read");
  }
  ZipEntryFile in(zip_fopen_index(archive, entry.index, flags));
  if (!in) {
    throw std::runtime_error("cannot read entry " + entry.name + " of archive " + archiveName + ": " +
                             zip_strerror(archive));
  }
  return in;
}

// Reads an entry whole into `bytes`. A damaged or hostile entry may not grow past its declared size,
// which the run's budget was charged with, so that it cannot fill the memory.
void ReadEntryInto(zip_t* archive, const PlannedEntry& entry, const std::string& archiveName, std::string& bytes) {
  const ZipEntryFile in = OpenEntry(archive, entry, archiveName);
  const auto fail = [&] {
    return std::runtime_error("cannot read entry " + entry.name + " of archive " + archiveName + ": " +
                              zip_file_strerror(in.get()));
  };
  // The buffer grows as the data comes, so that a header that claims a huge size costs nothing by
  // itself; most class files take one read.
  constexpr size_t kFirstRead = size_t{1} << 20;
  const size_t declared = static_cast<size_t>(entry.stat.size);
  bytes.resize(std::min(declared, kFirstRead));
  size_t total = 0;
  for (;;) {
    if (total == bytes.size()) {
      if (total == declared) break;
      bytes.resize(std::min(declared, 2 * total));
    }
    const zip_int64_t got = zip_fread(in.get(), bytes.data() + total, bytes.size() - total);
    if (got < 0) throw fail();
    if (got == 0) break;
    total += static_cast<size_t>(got);
  }
  bytes.resize(total);
  // Reading on to the end also has libzip check the entry's checksum.
  char more;
  const zip_int64_t beyond = total == declared ? zip_fread(in.get(), &more, 1) : 0;
  if (beyond < 0) throw fail();
  if (beyond > 0) {
    throw std::runtime_error("entry " + entry.name + " of archive " + archiveName +
                             " inflates beyond its declared size of " + std::to_string(entry.stat.size) +
                             " bytes");
  }
}

std::runtime_error EntryError(const PlannedEntry& entry, const std::string& archiveName, const std::string& reason) {
  return std::runtime_error("cannot read entry " + entry.name + " of archive " + archiveName + ": " + reason);
}

// Reads a deflated entry's data as the archive stores it into `raw`, growing the buffer as the data
// comes (at most to the entry's declared compressed size).
void ReadCompressedInto(zip_t* archive, const PlannedEntry& entry, const std::string& archiveName, std::string& raw) {
  const ZipEntryFile in = OpenEntry(archive, entry, archiveName, ZIP_FL_COMPRESSED);
  constexpr size_t kFirstRead = size_t{1} << 20;
  const size_t declared = static_cast<size_t>(entry.stat.comp_size);
  raw.resize(std::min(declared, kFirstRead));
  size_t total = 0;
  for (;;) {
    if (total == raw.size()) {
      if (total == declared) break;
      raw.resize(std::min(declared, 2 * total));
    }
    const zip_int64_t got = zip_fread(in.get(), raw.data() + total, raw.size() - total);
    if (got < 0) throw EntryError(entry, archiveName, zip_file_strerror(in.get()));
    if (got == 0) break;
    total += static_cast<size_t>(got);
  }
  raw.resize(total);
}

// Inflates the raw deflate data of entries, one stream reused from entry to entry (a thread keeps one).
class RawInflater {
 public:
  RawInflater() {
    if (inflateInit2(&stream_, -MAX_WBITS) != Z_OK) throw std::runtime_error("cannot start inflating: out of memory");
  }
  ~RawInflater() { inflateEnd(&stream_); }
  RawInflater(const RawInflater&) = delete;
  RawInflater& operator=(const RawInflater&) = delete;

  // Inflates `raw` into `bytes` and checks the result against the entry's declared size and
  // checksum. A damaged or hostile entry may not grow past its declared size, which the run's
  // budget was charged with; the buffer grows as the data comes, so that a header that claims a huge
  // size costs nothing by itself.
  void Inflate(const PlannedEntry& entry, const std::string& archiveName, const std::string& raw, std::string& bytes) {
    constexpr size_t kFirstRead = size_t{1} << 20;
    const size_t declared = static_cast<size_t>(entry.stat.size);
    inflateReset(&stream_);
    stream_.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(raw.data()));
    stream_.avail_in = static_cast<uInt>(raw.size());
    bytes.resize(std::min(declared, kFirstRead));
    size_t total = 0;
    for (;;) {
      if (total == bytes.size()) {
        if (total == declared) {
          if (stream_.avail_in > 0 || InflatesFurther()) {
            throw std::runtime_error("entry " + entry.name + " of archive " + archiveName +
                                     " inflates beyond its declared size of " + std::to_string(entry.stat.size) +
                                     " bytes");
          }
          break;
        }
        bytes.resize(std::min(declared, 2 * total));
      }
      stream_.next_out = reinterpret_cast<Bytef*>(bytes.data() + total);
      stream_.avail_out = static_cast<uInt>(bytes.size() - total);
      const int status = inflate(&stream_, Z_NO_FLUSH);
      total = bytes.size() - stream_.avail_out;
      if (status == Z_STREAM_END) break;
      if (status == Z_BUF_ERROR && stream_.avail_in == 0) throw EntryError(entry, archiveName, "compressed data ends early");
      if (status != Z_OK && status != Z_BUF_ERROR) {
        throw EntryError(entry, archiveName, stream_.msg != nullptr ? stream_.msg : zError(status));
      }
    }
    bytes.resize(total);
    const uLong crc = crc32(crc32(0L, Z_NULL, 0), reinterpret_cast<const Bytef*>(bytes.data()), static_cast<uInt>(total));
    if ((entry.stat.valid & ZIP_STAT_CRC) != 0 && crc != entry.stat.crc) throw EntryError(entry, archiveName, "CRC error");
  }

 private:
  // Whether the stream, its output room used up, would give more than the declared size.
  bool InflatesFurther() {
    char more;
    stream_.next_out = reinterpret_cast<Bytef*>(&more);
    stream_.avail_out = 1;
    inflate(&stream_, Z_NO_FLUSH);
    return stream_.avail_out == 0;  // a byte came out, whether or not it was the last one
  }

  z_stream stream_{};
};

// A jar or a DEX file inside an archive, read whole into memory under the same checks as a class
// entry, its declared size counted first.
std::shared_ptr<const std::string> ReadIntoMemory(zip_t* archive, const PlannedEntry& entry,
                                                  const std::string& archiveName, InputByteBudget& budget) {
  budget.Spend(entry.stat.size, [&] { return "entry " + entry.name + " of archive " + archiveName; });
  auto bytes = std::make_shared<std::string>();
  ReadEntryInto(archive, entry, archiveName, *bytes);
  return bytes;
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

namespace {

// What a scan of an archive's entries found: its class entries in archive order, with their
// normalised names (entries to be skipped left out), and the jars an Android library carries.
struct ArchiveScan {
  std::vector<PlannedEntry> classEntries;
  bool hasClassEntry = false;                               // a class entry, also one skipped for its name
  std::optional<PlannedEntry> classesJar;                   // the first "classes.jar" at the root
  std::vector<PlannedEntry> libraryJars;                    // "libs/*.jar", in the byte order of their names
  std::vector<std::pair<unsigned, PlannedEntry>> dexFiles;  // "classes<N>.dex" at the root, by N
};

bool IsLibraryJar(const std::string& relative) {
  constexpr std::string_view kFolder = "libs/";
  return relative.size() > kFolder.size() && relative.compare(0, kFolder.size(), kFolder) == 0 &&
         relative.find('/', kFolder.size()) == std::string::npos &&
         SameTextAscii(FileExtension(relative), ".jar");
}

// 1 for "classes.dex", N for "classesN.dex" (N from 2, without leading zeros), else 0: the names
// under which Android looks for an app's code, in the order it takes them.
unsigned DexFileNumber(const std::string& relative) {
  constexpr std::string_view kStem = "classes", kExtension = ".dex";
  const std::string_view name = relative;
  if (name.size() < kStem.size() + kExtension.size() || name.compare(0, kStem.size(), kStem) != 0 ||
      name.compare(name.size() - kExtension.size(), kExtension.size(), kExtension) != 0)
    return 0;
  const std::string_view digits = name.substr(kStem.size(), name.size() - kStem.size() - kExtension.size());
  if (digits.empty()) return 1;
  if (digits.size() > 6 || digits[0] == '0' ||
      digits.find_first_not_of("0123456789") != std::string_view::npos)
    return 0;
  const unsigned number = static_cast<unsigned>(std::stoul(std::string(digits)));
  return number >= 2 ? number : 0;
}

ArchiveScan ScanArchive(zip_t* archive, const std::string& archiveName) {
  ArchiveScan scan;
  const zip_int64_t count = zip_get_num_entries(archive, 0);
  for (zip_int64_t i = 0; i < count; ++i) {
    PlannedEntry entry{static_cast<zip_uint64_t>(i), {}, {}, {}};
    zip_stat_init(&entry.stat);
    if (zip_stat_index(archive, entry.index, ZIP_FL_ENC_GUESS, &entry.stat) != 0 ||
        !(entry.stat.valid & ZIP_STAT_NAME)) {
      throw std::runtime_error("cannot read entry " + std::to_string(i) + " of archive " + archiveName +
                               ": " + zip_strerror(archive));
    }
    entry.name = entry.stat.name;
    entry.relative = NormaliseEntryName(entry.name);
    if (HasClassExtension(entry.name)) {
      scan.hasClassEntry = true;
      if (entry.relative.empty() || entry.relative.find('\0') != std::string::npos) continue;
      scan.classEntries.push_back(std::move(entry));
    } else if (entry.relative == "classes.jar") {
      if (!scan.classesJar) scan.classesJar = std::move(entry);
    } else if (IsLibraryJar(entry.relative)) {
      scan.libraryJars.push_back(std::move(entry));
    } else if (const unsigned number = DexFileNumber(entry.relative); number != 0) {
      scan.dexFiles.emplace_back(number, std::move(entry));
    }
  }
  std::stable_sort(scan.dexFiles.begin(), scan.dexFiles.end(),
                   [](const auto& a, const auto& b) { return a.first < b.first; });
  std::stable_sort(scan.libraryJars.begin(), scan.libraryJars.end(),
                   [](const PlannedEntry& a, const PlannedEntry& b) { return a.relative < b.relative; });
  return scan;
}

// A multi-release jar keeps copies of some classes for later Java releases under
// META-INF/versions/<N>/; the entry at the base path is the class. Removes the copies from
// `classEntries`, and adds the names of those with no base entry to `withoutBase`, after `prefix`.
void LeaveOutVersionedEntries(std::vector<PlannedEntry>& classEntries, const std::string& prefix,
                              std::vector<std::string>& withoutBase) {
  constexpr std::string_view kVersions = "META-INF/versions/";
  auto basePath = [&](const std::string& relative) -> std::optional<std::string_view> {
    if (relative.compare(0, kVersions.size(), kVersions) != 0) return std::nullopt;
    const size_t slash = relative.find('/', kVersions.size());
    return slash == std::string::npos ? std::string_view() : std::string_view(relative).substr(slash + 1);
  };
  std::unordered_set<std::string> bases;  // copies: the entries move below
  for (const PlannedEntry& entry : classEntries) {
    if (!basePath(entry.relative)) bases.insert(entry.relative);
  }
  std::vector<PlannedEntry> kept;
  kept.reserve(classEntries.size());
  for (PlannedEntry& entry : classEntries) {
    const std::optional<std::string_view> base = basePath(entry.relative);
    if (!base) {
      kept.push_back(std::move(entry));
    } else if (bases.count(std::string(*base)) == 0) {
      withoutBase.push_back(prefix + entry.relative);
    }
  }
  classEntries = std::move(kept);
}

// Threads pay off from this many entries on; inflating goes on getting faster up to this many
// threads, since they share nothing but the moments they copy compressed data from the archive.
constexpr size_t kEntriesWorthAThread = 256;
constexpr unsigned kMostReadingThreads = 8;

// Names the class entries of one archive, in archive order, and keeps those that the run wants, each
// counted against the run's budget.
std::vector<PlannedEntry> PlanClassEntries(std::vector<PlannedEntry> classEntries, const std::string& archiveName,
                                           ArchiveReadContext& context) {
  std::vector<PlannedEntry> plan;
  plan.reserve(classEntries.size());
  for (PlannedEntry& entry : classEntries) {
    entry.relative = context.names.Take(entry.relative);
    if (context.how.wanted && !context.how.wanted(entry.relative)) continue;
    context.budget.Spend(entry.stat.size, [&] { return "entry " + entry.name + " of archive " + archiveName; });
    plan.push_back(std::move(entry));
  }
  return plan;
}

// Reads the planned class entries of one archive, `archive` being a handle of `source`, into
// `findings`. A large archive is read by several threads through the one handle: each takes the
// handle only to copy an entry's compressed data, and inflates it on its own. (A second handle would
// read the whole central directory again, which takes as long as reading a few hundred entries and
// does not go faster on several threads.) The first bad entry in archive order is the one reported,
// as in a one-by-one reading.
void ReadPlan(const ArchiveSource& source, zip_t* archive, const std::vector<PlannedEntry>& plan,
              const InputReading& how, std::vector<ClassSource>& classFiles) {
  const unsigned threads = WorkerThreads(plan.size(), kEntriesWorthAThread, kMostReadingThreads);
  std::mutex handle;  // guards `archive`
  struct WorkerBuffers {
    RawInflater inflater;
    std::string raw;
  };
  std::vector<std::unique_ptr<WorkerBuffers>> buffers(threads);
  const size_t first = classFiles.size();
  classFiles.resize(first + plan.size());
  ParallelFor(plan.size(), threads, [&](size_t k, unsigned worker) {
    if (how.stopRequested && how.stopRequested()) return;
    ClassSource& target = classFiles[first + k];
    target.name = plan[k].relative;
    target.shown = plan[k].relative;
    if (plan[k].stat.comp_method != ZIP_CM_DEFLATE) {
      const std::lock_guard<std::mutex> lock(handle);
      ReadEntryInto(archive, plan[k], source.name(), target.bytes);
      return;
    }
    if (!buffers[worker]) buffers[worker] = std::make_unique<WorkerBuffers>();
    WorkerBuffers& own = *buffers[worker];
    {
      const std::lock_guard<std::mutex> lock(handle);
      ReadCompressedInto(archive, plan[k], source.name(), own.raw);
    }
    own.inflater.Inflate(plan[k], source.name(), own.raw, target.bytes);
  });
}

// Reads the class entries of one archive (or jar inside one) that the run wants.
void ReadClassEntries(const ArchiveSource& source, zip_t* archive, std::vector<PlannedEntry> classEntries,
                      const std::string& versionPrefix, ArchiveReadContext& context, ArchiveFindings& findings) {
  LeaveOutVersionedEntries(classEntries, versionPrefix, findings.versionedWithoutBase);
  const std::vector<PlannedEntry> plan = PlanClassEntries(std::move(classEntries), source.name(), context);
  ReadPlan(source, archive, plan, context.how, findings.classFiles);
}

}  // namespace

ArchiveFindings ReadArchive(const std::string& archivePath, ArchiveReadContext& context) {
  const std::function<bool()>& stopRequested = context.how.stopRequested;
  const ArchiveSource outer = ArchiveSource::File(archivePath);
  const ZipArchive archive = outer.Open();
  ArchiveScan scan = ScanArchive(archive.get(), outer.name());
  ArchiveFindings findings;
  if (scan.hasClassEntry || (!scan.classesJar && scan.dexFiles.empty())) {
    ReadClassEntries(outer, archive.get(), std::move(scan.classEntries), "", context, findings);
    return findings;
  }
  if (!scan.classesJar) {
    for (const auto& [number, entry] : scan.dexFiles) {
      if (stopRequested && stopRequested()) break;
      findings.dexFiles.push_back({entry.name, ReadIntoMemory(archive.get(), entry, outer.name(), context.budget)});
    }
    return findings;
  }

  // An Android library keeps its classes in jars: classes.jar first, then those it bundles.
  std::vector<const PlannedEntry*> jars{&*scan.classesJar};
  for (const PlannedEntry& jar : scan.libraryJars) jars.push_back(&jar);
  for (const PlannedEntry* jar : jars) {
    if (stopRequested && stopRequested()) break;
    const ArchiveSource inner = ArchiveSource::Memory(
        outer.name() + "!" + jar->name, ReadIntoMemory(archive.get(), *jar, outer.name(), context.budget));
    const ZipArchive innerArchive = inner.Open();
    ReadClassEntries(inner, innerArchive.get(), ScanArchive(innerArchive.get(), inner.name()).classEntries,
                     jar->name + "!", context, findings);
  }
  return findings;
}

}  // namespace brastok
