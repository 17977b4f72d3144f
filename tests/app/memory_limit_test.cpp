// Crafted class files whose nested 16-bit counts could ask for gigabytes go through a whole run of
// brastokpas-cli (read, parse, unit written), in single and in merged mode, in a child process that
// may use no more than 64 MB plus 64 times the class file's size, and must finish within a time limit.
//
// The limit is RLIMIT_DATA rather than RLIMIT_AS. RLIMIT_DATA counts the private writable memory of
// the process: the brk heap, the anonymous mappings malloc makes for large blocks, and the writable
// segments of the program and its libraries. That is where the class model and the unit text live.
// RLIMIT_AS would count the whole address space on top of that: the code and read-only data of
// libstdc++, libzip and its compression libraries, which do not grow with the input. Neither limit
// sees resident pages (the kernel ignores RLIMIT_RSS); RLIMIT_DATA charges reserved capacity even
// before it is touched, so it is, if anything, stricter than the resident size.
//
// An allocation past the limit fails: operator new throws std::bad_alloc, the run's per-file guard
// catches it and logs an error line for the file, and the run still finishes with exit status 0. So a
// clean exit alone proves nothing; each run is checked for the absence of that line and for its unit.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/time.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "app/AppTestSupport.h"
#include "app/CliRunner.h"
#include "support/CraftedClassFiles.h"
#include "support/SanitizerBuild.h"

// The sanitizers map terabytes of shadow memory at start-up (a sanitized brastokpas-cli stops at
// once under a data limit of 100 MB) and AddressSanitizer keeps freed blocks in quarantine, so the
// limit cannot apply.

namespace brastok::testing {
namespace {

using namespace logtext;

constexpr rlim_t kMegabyte = rlim_t{1} << 20;
// A run on any of these files takes well under a second on a plain build; the limit leaves room for a
// slow, busy machine and still ends a run that loops or grows with the square of the file.
constexpr std::chrono::seconds kTimeLimit{60};

rlim_t AllowedMemory(size_t classFileSize) { return 64 * kMegabyte + 64 * rlim_t{classFileSize}; }

struct LimitedRun {
  bool finished = false;  // false: killed at the time limit
  int status = -1;        // exit status, or 128 + signal number
  long peakResidentKb = 0;
  double seconds = 0;
  std::string out;
  std::string err;      // without the closing summary
  std::string summary;  // the closing summary line
  std::vector<std::string> lines() const { return SplitLines(out); }
};

constexpr int kChildSetupFailed = 125;

// Runs the command line with `args` in a child limited to `dataLimit` bytes of data memory; a child
// still running after `timeLimit` is killed. TMPDIR is `tmpDir`; output is captured in `captureDir`.
LimitedRun RunCliWithin(const std::vector<std::string>& args, rlim_t dataLimit,
                        std::chrono::milliseconds timeLimit, const std::string& tmpDir,
                        const std::string& captureDir) {
  CliCommand command(args, tmpDir);
  CapturedStreams streams(captureDir);
  const rlimit limit{dataLimit, dataLimit};

  const auto start = std::chrono::steady_clock::now();
  const pid_t pid = ::fork();
  if (pid < 0) throw std::runtime_error("fork failed");
  if (pid == 0) {
    if (::setrlimit(RLIMIT_DATA, &limit) != 0 || !streams.RedirectInChild()) ::_exit(kChildSetupFailed);
    ::execve(command.program().c_str(), command.argv(), command.envp());
    ::_exit(kChildSetupFailed);
  }
  streams.CloseInParent();

  LimitedRun run;
  int wstatus = 0;
  rusage usage{};
  for (;;) {
    const pid_t done = ::wait4(pid, &wstatus, WNOHANG, &usage);
    if (done == pid) {
      run.finished = true;
      break;
    }
    if (done < 0 && errno != EINTR) throw std::runtime_error("wait4 failed");
    if (std::chrono::steady_clock::now() - start > timeLimit) {
      ::kill(pid, SIGKILL);
      while (::wait4(pid, &wstatus, 0, &usage) < 0 && errno == EINTR) {
      }
      break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  run.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  run.status = WIFEXITED(wstatus) ? WEXITSTATUS(wstatus) : 128 + WTERMSIG(wstatus);
  run.peakResidentKb = usage.ru_maxrss;
  run.out = streams.Out();
  run.err = streams.Err();
  SplitOffSummary(run.err, run.summary);
  return run;
}

// The log lines that report a file the run could not convert.
std::vector<std::string> FileErrorLines(const std::string& log) {
  std::vector<std::string> found;
  for (const std::string& line : SplitLines(log)) {
    if (line.find(kFileError) != std::string::npos) found.push_back(line);
  }
  return found;
}

struct CraftedCase {
  const char* what;
  std::string bytes;
  std::string truncation;  // the error the file raises as a truncated class file; empty: it converts
};

// "class file truncated: <item> at offset <end of the data> needs <n> bytes, 0 left".
CraftedCase TruncatedAtTheEnd(const char* what, std::string bytes, const std::string& item) {
  const std::string offset = std::to_string(bytes.size());
  return {what, std::move(bytes), "class file truncated: " + item + " at offset " + offset};
}

// The crafted files at sizes where the fixed 64 MB no longer hides a cost per byte: most are about
// 300 KB (limit about 83 MB); the empty attributes also at 3 MB (limit 256 MB), where the model is
// about three times the fixed allowance. Those whose counts claim more than the file holds are
// truncated class files; they are read up to the end all the same, so their memory counts too.
std::vector<CraftedCase> CraftedCases() {
  std::vector<CraftedCase> cases = {
      {"Code attribute claiming 65,535 x 65,535 rows, 37,000 inner tables", crafted::NestedCodeCounts(37000),
       ""},
      {"12,000 short Code attributes with inner tables claiming the rest of the data",
       crafted::ShortCodeAttributesInARow(12000), ""},
      TruncatedAtTheEnd("interface count at the end of the data", crafted::CountAtTheEnd(0),
                        "interface table of 65535 entries"),
      TruncatedAtTheEnd("field count at the end of the data", crafted::CountAtTheEnd(1), "field 1 of 65535"),
      TruncatedAtTheEnd("method count at the end of the data", crafted::CountAtTheEnd(2),
                        "method 1 of 65535"),
      TruncatedAtTheEnd("class attribute count at the end of the data", crafted::CountAtTheEnd(3),
                        "class attribute 1 of 65535"),
      TruncatedAtTheEnd("50,000 empty attributes", crafted::ManyEmptyAttributes(50000),
                        "attribute 50001 of 65535 of method 1"),
      TruncatedAtTheEnd("8 methods of 65,535 empty attributes", crafted::ManyEmptyAttributes(8 * 65535),
                        "method 9 of 65535"),
      {"2,000 annotation tables claiming 65,535 x 65,535 pairs", crafted::AnnotationTables(2000), ""},
  };
  // What the item at the end needs: an interface table its whole size, a member or an attribute its
  // header.
  cases[2].truncation += " needs 131070 bytes, 0 left";
  for (size_t i : {3, 4, 7}) cases[i].truncation += " needs 8 bytes, 0 left";
  for (size_t i : {5, 6}) cases[i].truncation += " needs 6 bytes, 0 left";
  return cases;
}

void Report(const CraftedCase& test, rlim_t limit, const char* mode, const LimitedRun& run) {
  std::printf("  %s, %s mode: file %zu bytes, limit %.1f MB, %.2f s, peak resident %.1f MB\n", test.what,
              mode, test.bytes.size(), static_cast<double>(limit) / kMegabyte, run.seconds,
              run.peakResidentKb / 1024.0);
}

class MemoryLimitTest : public ::testing::Test, protected CliTestFolders {
 protected:
  void SetUp() override {
#if defined(BRASTOK_ADDRESS_SANITIZER) || defined(BRASTOK_THREAD_SANITIZER)
    GTEST_SKIP() << "a sanitizer's shadow memory does not fit under a process memory limit; the plain "
                    "build runs this test";
#endif
    for (const std::string& dir : {out_, tmp_, capture_, inputs_}) fs::create_directories(dir);
  }

  // A whole run on `input` with the option MultiMode set to `merged`.
  LimitedRun Convert(const std::string& input, bool merged, rlim_t dataLimit) {
    fs::remove_all(out_);
    fs::create_directories(out_);
    const std::vector<std::string> args{
        "--settings", settings_, "--set", std::string("MultiMode=") + (merged ? "1" : "0"), input, out_};
    return RunCliWithin(args, dataLimit, kTimeLimit, tmp_, capture_);
  }
};

// The crafted class "m" has no package: its own unit in single mode, and the archive's in merged mode.
const std::string kSingleUnit = "Androidapi.JNI.m.pas";
const std::string kMergedUnit = "Androidapi.JNI.crafted.pas";

TEST_F(MemoryLimitTest, CraftedClassFilesRunWithinTheLimitInSingleAndMergedMode) {
  for (const CraftedCase& test : CraftedCases()) {
    SCOPED_TRACE(test.what);
    const rlim_t limit = AllowedMemory(test.bytes.size());
    const bool truncated = !test.truncation.empty();
    // The only error line a run may log: the truncation of a file that is truncated.
    const std::vector<std::string> errorLines =
        truncated ? std::vector<std::string>{"Crafted.class" + kFileError + test.truncation}
                  : std::vector<std::string>{};

    // Single mode: the loose class file.
    const std::string loose = inputs_ + "/Crafted.class";
    WriteFileBytes(loose, test.bytes);
    const LimitedRun single = Convert(loose, false, limit);
    Report(test, limit, "single", single);
    ASSERT_TRUE(single.finished) << "killed after " << kTimeLimit.count() << " s";
    EXPECT_EQ(single.status, 0) << single.err;
    EXPECT_EQ(FileErrorLines(single.out), errorLines);
    if (truncated) {
      EXPECT_EQ(single.lines(), RunLogWithoutUnit({{kConvertingFile + "Crafted.class", errorLines[0]}}));
      EXPECT_EQ(FolderEntries(out_), std::vector<std::string>{});
    } else {
      EXPECT_EQ(single.lines(), RunLog({Saved("Crafted.class", "Androidapi.JNI.m")}));
      EXPECT_EQ(FolderEntries(out_), std::vector<std::string>{kSingleUnit});
      EXPECT_EQ(UnitFileProblem(ReadFileBytes(out_ + "/" + kSingleUnit)), "");
    }

    // Merged mode: the crafted class beside an ordinary one in a jar. The limit stays the one for the
    // crafted class file alone.
    const std::string jar = inputs_ + "/crafted.jar";
    WriteZip(jar,
             {{"Crafted.class", test.bytes}, {"org/sample/Plain.class", ClassBytes("org/sample/Plain")}});
    const LimitedRun merged = Convert(jar, true, limit);
    Report(test, limit, "merged", merged);
    ASSERT_TRUE(merged.finished) << "killed after " << kTimeLimit.count() << " s";
    EXPECT_EQ(merged.status, 0) << merged.err;
    EXPECT_EQ(FileErrorLines(merged.out), errorLines);
    const LogLines crafted =
        truncated ? LogLines{kAnalysing + "Crafted.class", errorLines[0]} : Analysed("Crafted.class");
    EXPECT_EQ(merged.lines(),
              RunLog({crafted, Analysed("org/sample/Plain.class"), MergedSaved(kMergedUnit)}));
    EXPECT_EQ(FolderEntries(out_), std::vector<std::string>{kMergedUnit});
    const std::string unit = ReadFileBytes(out_ + "/" + kMergedUnit);
    EXPECT_EQ(UnitFileProblem(unit), "");
    EXPECT_EQ(UnitHasLine(unit, "  Jm = interface; //m"), !truncated) << "the crafted class is declared";
  }
}

// The harness is not vacuous: the same run under a limit far below what the 3 MB file's model needs
// fails inside the conversion (the per-file guard logs std::bad_alloc, no unit is written), while a
// small ordinary class still converts under that limit, so the limit is not merely too small for the
// program to start.
TEST_F(MemoryLimitTest, LimitBitesInsideTheConversion) {
  const rlim_t smallLimit = 24 * kMegabyte;
  const std::string ordinary = inputs_ + "/Plain.class";
  WriteFileBytes(ordinary, ClassBytes("Plain"));
  const LimitedRun fine = Convert(ordinary, false, smallLimit);
  ASSERT_TRUE(fine.finished);
  EXPECT_EQ(fine.status, 0) << fine.err;
  EXPECT_EQ(fine.lines(), RunLog({Saved("Plain.class", "Androidapi.JNI.Plain")}));

  const std::string big = inputs_ + "/Crafted.class";
  WriteFileBytes(big, crafted::ManyEmptyAttributes(8 * 65535));
  const LimitedRun starved = Convert(big, false, smallLimit);
  ASSERT_TRUE(starved.finished);
  EXPECT_EQ(starved.status, 0) << starved.err;
  EXPECT_EQ(starved.lines(),
            RunLogWithoutUnit({{kConvertingFile + "Crafted.class", "Crafted.class" + kFileError + "std::bad_alloc"}}));
  EXPECT_EQ(FolderEntries(out_), std::vector<std::string>{});
}

}  // namespace
}  // namespace brastok::testing
