// Helpers for the conversion-run and command-line tests: zip archives written byte by byte (any entry
// name, repeated names, any compression method field), small class files, and checks of the saved
// unit files.
#pragma once

#ifndef _WIN32
#include <dlfcn.h>
#endif
#include <zlib.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "base/Platform.h"
#include "support/ClassFileBuilder.h"
#include "support/Fixtures.h"

namespace brastok::testing {

namespace fs = std::filesystem;

// The run's log texts, written out here on purpose rather than taken from the code under test.
namespace logtext {
inline const std::string kLoading = "加载文件，请稍等...";
inline const std::string kConverting = "开始转换，请稍等...";
inline const std::string kConvertingFile = "开始转换，请稍等... ";
inline const std::string kAnalysing = "开始分析  ";
inline const std::string kNotAClass = " 不是 Class 文件。";
inline const std::string kNoInterface = " 没找到任何接口。";
inline const std::string kAnalysed = " 分析完毕";
inline const std::string kSaving = "保存文件 ";
inline const std::string kFileError = " 转换发生错误： ";
inline const std::string kSavingMerged = "开始保存文件";
inline const std::string kFinished = "转换完毕，个别文件需要自己加 USES。";
inline const std::string kRefuseFileName = "请输入正确的文件名！";
inline const std::string kRefuseOutputDir = "输出路径不存在！";
inline const std::string kRefuseFormat = "不支持的文件格式！";
inline const std::string kNothingToConvert = "没有找到可以转换的 Class 文件。";
inline const std::string kNoUnitWritten = "没有写出任何单元。";
inline const std::string kStopped = "转换已停止。";
// The lines that say where the known declarations come from, with the shipped RTL alone: Delphi 11
// declares ten of its classes in two units each.
inline const std::string kShippedRtl = "RTL：Delphi 11 Alexandria（随附），2,311 个类，37 个单元";
inline const std::string kShippedRtlRepeats = "已知声明：10 个类重复声明，只取第一个单元中的声明";
inline const std::string kShippedRtlEnglish =
    "RTL: Delphi 11 Alexandria (shipped), 2,311 classes in 37 units";
inline const std::string kShippedRtlRepeatsEnglish =
    "Known declarations: 10 classes declared twice, taken from the first unit only";
}  // namespace logtext

using LogLines = std::vector<std::string>;

// The first lines of every run that was not refused, up to the loading line: an empty line, and the
// lines of the shipped RTL.
inline LogLines RunStart() {
  return {"", logtext::kShippedRtl, logtext::kShippedRtlRepeats, logtext::kLoading};
}
inline LogLines RunStartEnglish() {
  return {"", logtext::kShippedRtlEnglish, logtext::kShippedRtlRepeatsEnglish,
          "Loading the files, please wait..."};
}
// RunStart(), then `more`.
inline LogLines RunStartThen(const LogLines& more) {
  LogLines lines = RunStart();
  lines.insert(lines.end(), more.begin(), more.end());
  return lines;
}

// The whole log of a run that finished: the opening lines, `middle`, the final line.
inline LogLines RunLog(const std::vector<LogLines>& middle) {
  LogLines lines = RunStartThen({logtext::kConverting});
  for (const LogLines& part : middle) lines.insert(lines.end(), part.begin(), part.end());
  lines.push_back(logtext::kFinished);
  return lines;
}
// The whole log of a run that finished without writing a unit: the final line says so.
inline LogLines RunLogWithoutUnit(const std::vector<LogLines>& middle) {
  LogLines lines = RunLog(middle);
  lines.push_back(logtext::kNoUnitWritten);
  return lines;
}
// The whole log of a run whose input held no class, after the error lines of the DEX files that
// could not be read.
inline LogLines NothingToConvertLog(const LogLines& dexErrors = {}) {
  LogLines lines = RunStartThen({logtext::kConverting});
  lines.insert(lines.end(), dexErrors.begin(), dexErrors.end());
  lines.push_back(logtext::kNothingToConvert);
  return lines;
}
// Single mode: a class file whose unit was saved, or whose outcome line is relativeName + `outcome`.
inline LogLines Saved(const std::string& relativeName, const std::string& unitName) {
  return {logtext::kConvertingFile + relativeName, logtext::kSaving + unitName + ".pas"};
}
inline LogLines SingleOutcome(const std::string& relativeName, const std::string& outcome) {
  return {logtext::kConvertingFile + relativeName, relativeName + outcome};
}
// Merged mode: a class file and its outcome (" 分析完毕" unless given).
inline LogLines Analysed(const std::string& relativeName, const std::string& outcome = logtext::kAnalysed) {
  return {logtext::kAnalysing + relativeName, relativeName + outcome};
}
inline LogLines MergedSaved(const std::string& fileName) {
  return {logtext::kConvertingFile, logtext::kSavingMerged, logtext::kSaving + fileName};
}

inline void WriteFileBytes(const fs::path& path, const std::string& bytes) {
  if (path.has_parent_path()) fs::create_directories(path.parent_path());
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  if (!out) throw std::runtime_error("cannot write " + path.string());
}

// The names of the entries of a folder, sorted; "" for a missing folder gives none.
inline std::vector<std::string> FolderEntries(const fs::path& dir) {
  std::vector<std::string> names;
  std::error_code error;
  if (!fs::is_directory(dir, error)) return names;
  for (const fs::directory_entry& entry : fs::directory_iterator(dir))
    names.push_back(Utf8FromPath(entry.path().filename()));
  std::sort(names.begin(), names.end());
  return names;
}

// The command line's closing summary is the last line of its standard error; `err` is left with
// what came before it (the messages a test looks at), and the line goes into `summary`.
inline void SplitOffSummary(std::string& err, std::string& summary) {
  const size_t start = err.size() > 1 ? err.rfind('\n', err.size() - 2) + 1 : 0;  // npos + 1 == 0
  const std::string last = err.substr(start);
  for (const char* prefix : {"小结：", "小结（已停止）：", "Summary: ", "Summary (stopped): "}) {
    if (last.rfind(prefix, 0) != 0) continue;
    summary = last.substr(0, last.size() - (!last.empty() && last.back() == '\n' ? 1 : 0));
    err.resize(start);
    return;
  }
}

// Splits text at "\n"; the text is expected to end with "\n" (a last line without one is kept).
inline std::vector<std::string> SplitLines(const std::string& text) {
  std::vector<std::string> lines;
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    lines.push_back(text.substr(start, end - start));
    start = end + 1;
  }
  return lines;
}

// "" when `bytes` is a unit file as the run saves it: the UTF-8 byte-order mark first (once), and
// CR LF after every line, the last one too, with no lone CR or LF anywhere.
inline std::string UnitFileProblem(const std::string& bytes) {
  if (bytes.compare(0, 3, "\xEF\xBB\xBF") != 0) return "does not begin with EF BB BF";
  if (bytes.find("\xEF\xBB\xBF", 3) != std::string::npos) return "holds a second byte-order mark";
  if (bytes.size() < 5 || bytes.compare(bytes.size() - 2, 2, "\r\n") != 0) return "does not end with CR LF";
  for (size_t i = 3; i < bytes.size(); ++i) {
    if (bytes[i] == '\n' && bytes[i - 1] != '\r') return "lone LF at byte " + std::to_string(i);
    if (bytes[i] == '\r' && (i + 1 == bytes.size() || bytes[i + 1] != '\n'))
      return "lone CR at byte " + std::to_string(i);
  }
  return "";
}

// True when every byte of `text` is ASCII (the run's error messages are in English).
inline bool IsAscii(const std::string& text) {
  return std::all_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

// True when the unit text has `line` as one of its lines.
inline bool UnitHasLine(const std::string& unitBytes, const std::string& line) {
  return unitBytes.find("\r\n" + line + "\r\n") != std::string::npos;
}

// The lines of a unit that contain `part`, in order (CR LF removed).
inline std::vector<std::string> UnitLinesContaining(const std::string& unitBytes, const std::string& part) {
  std::vector<std::string> found;
  for (std::string line : SplitLines(unitBytes)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.find(part) != std::string::npos) found.push_back(line);
  }
  return found;
}

// A small public class with one public method `method` ()V, so that its unit has a line naming it.
inline std::string ClassBytes(const std::string& internalName, const std::string& method = "run",
                              uint16_t access = 0x0021) {
  ClassFileBuilder b;
  b.SetClass(internalName, "java/lang/Object", access);
  b.AddMethod(0x0001, method, "()V");
  return b.Build();
}

// ---- Zip archives -------------------------------------------------------------------------------

enum ZipMethod : uint16_t {
  kStored = 0,
  kDeflated = 8,
  kDeflate64 = 9,  // payload: a plain deflate stream, which a deflate64 decoder would also accept
  kBzip2 = 12,     // payload: a real bzip2 stream
  kLzma = 14,      // payload: the bytes as they are (never meant to be decoded)
};

struct ZipEntry {
  std::string name;  // written as given, bytes and all
  std::string data;
  uint16_t method = kStored;
  bool utf8Flag = false;  // general-purpose bit 11: the name is UTF-8
  uint32_t unixMode = 0;  // when set: made by Unix, with these mode bits (e.g. 0120777 for a link)
};

namespace zipdetail {

inline void Put16(std::string& out, uint32_t v) {
  out.push_back(static_cast<char>(v & 0xFF));
  out.push_back(static_cast<char>((v >> 8) & 0xFF));
}
inline void Put32(std::string& out, uint32_t v) {
  Put16(out, v & 0xFFFF);
  Put16(out, v >> 16);
}

inline std::string RawDeflate(const std::string& data) {
  z_stream z{};
  if (deflateInit2(&z, Z_BEST_COMPRESSION, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY) != Z_OK)
    throw std::runtime_error("deflateInit2 failed");
  std::string out(deflateBound(&z, data.size()) + 16, '\0');
  z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
  z.avail_in = static_cast<uInt>(data.size());
  z.next_out = reinterpret_cast<Bytef*>(out.data());
  z.avail_out = static_cast<uInt>(out.size());
  const int result = deflate(&z, Z_FINISH);
  out.resize(z.total_out);
  deflateEnd(&z);
  if (result != Z_STREAM_END) throw std::runtime_error("deflate failed");
  return out;
}

// bzip2 through the shared library that libzip itself depends on, so no extra package is needed.
// Windows has no such library; there the bytes stand as they are, which no test decodes: the run
// refuses a bzip2 entry before it reads its data.
#ifdef _WIN32
inline std::string Bzip2(const std::string& data) { return data; }
#else
inline std::string Bzip2(const std::string& data) {
  using Compress = int (*)(char*, unsigned*, char*, unsigned, int, int, int);
  static void* library = ::dlopen("libbz2.so.1.0", RTLD_NOW);
  if (library == nullptr) library = ::dlopen("libbz2.so.1", RTLD_NOW);
  if (library == nullptr) throw std::runtime_error("libbz2 is not available");
  const auto compress = reinterpret_cast<Compress>(::dlsym(library, "BZ2_bzBuffToBuffCompress"));
  if (compress == nullptr) throw std::runtime_error("BZ2_bzBuffToBuffCompress not found");
  std::string out(data.size() + data.size() / 100 + 700, '\0');
  unsigned size = static_cast<unsigned>(out.size());
  std::string in = data;
  if (compress(out.data(), &size, in.data(), static_cast<unsigned>(in.size()), 9, 0, 0) != 0)
    throw std::runtime_error("bzip2 compression failed");
  out.resize(size);
  return out;
}
#endif

}  // namespace zipdetail

// The bytes of a zip archive holding `entries` in the given order.
inline std::string BuildZip(const std::vector<ZipEntry>& entries) {
  using namespace zipdetail;
  std::string out, central;
  for (const ZipEntry& e : entries) {
    std::string payload;
    switch (e.method) {
      case kStored:
        payload = e.data;
        break;
      case kDeflated:
      case kDeflate64:
        payload = RawDeflate(e.data);
        break;
      case kBzip2:
        payload = Bzip2(e.data);
        break;
      default:
        payload = e.data;
        break;
    }
    const uint32_t crc = static_cast<uint32_t>(
        crc32(0, reinterpret_cast<const Bytef*>(e.data.data()), static_cast<uInt>(e.data.size())));
    const uint16_t flags = e.utf8Flag ? 0x0800 : 0;
    const uint16_t version = e.method == kBzip2 ? 46 : e.method == kDeflate64 ? 21 : 20;
    const uint32_t offset = static_cast<uint32_t>(out.size());

    Put32(out, 0x04034b50);
    Put16(out, version);
    Put16(out, flags);
    Put16(out, e.method);
    Put16(out, 0x6000);  // 12:00
    Put16(out, 0x5A21);  // 2025-01-01
    Put32(out, crc);
    Put32(out, static_cast<uint32_t>(payload.size()));
    Put32(out, static_cast<uint32_t>(e.data.size()));
    Put16(out, static_cast<uint32_t>(e.name.size()));
    Put16(out, 0);
    out += e.name;
    out += payload;

    Put32(central, 0x02014b50);
    Put16(central, e.unixMode != 0 ? (3u << 8) | 20 : 20);
    Put16(central, version);
    Put16(central, flags);
    Put16(central, e.method);
    Put16(central, 0x6000);
    Put16(central, 0x5A21);
    Put32(central, crc);
    Put32(central, static_cast<uint32_t>(payload.size()));
    Put32(central, static_cast<uint32_t>(e.data.size()));
    Put16(central, static_cast<uint32_t>(e.name.size()));
    Put16(central, 0);  // extra
    Put16(central, 0);  // comment
    Put16(central, 0);  // disk
    Put16(central, 0);  // internal attributes
    Put32(central, e.unixMode << 16);
    Put32(central, offset);
    central += e.name;
  }
  const uint32_t centralOffset = static_cast<uint32_t>(out.size());
  out += central;
  Put32(out, 0x06054b50);
  Put16(out, 0);
  Put16(out, 0);
  Put16(out, static_cast<uint32_t>(entries.size()));
  Put16(out, static_cast<uint32_t>(entries.size()));
  Put32(out, static_cast<uint32_t>(central.size()));
  Put32(out, centralOffset);
  Put16(out, 0);
  return out;
}

inline void WriteZip(const fs::path& path, const std::vector<ZipEntry>& entries) {
  WriteFileBytes(path, BuildZip(entries));
}

}  // namespace brastok::testing
