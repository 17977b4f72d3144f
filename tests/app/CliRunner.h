// Runs the brastokpas-cli executable as a child process and captures what it prints: by
// posix_spawn on Linux, by CreateProcessW on Windows (the tests' cross build runs under Wine).
#pragma once

#ifdef _WIN32
#include <windows.h>
#else
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

#include <cerrno>
#include <cstring>
#include <stdexcept>
#include <string>
#include <vector>

#include "app/AppTestSupport.h"
#include "base/Platform.h"
#include "support/TempDir.h"

#ifndef _WIN32
extern char** environ;
#endif

namespace brastok::testing {

struct CliResult {
  int status = -1;  // exit status, or 128 + signal number
  std::string out;
  std::string err;      // without the closing summary
  std::string summary;  // the closing summary line, when the program printed one
  std::vector<std::string> lines() const { return SplitLines(out); }
};

// The folders of a test that runs the command line, all inside one scratch folder that goes with it:
// the output folder, TMPDIR, the captured streams, the inputs and the settings file, which is empty
// (every option at its default, no mapping) until a test writes it.
struct CliTestFolders {
  CliTestFolders() { WriteFileBytes(settings_, ""); }

  TempDir root_{"brastok-app-test"};
  const std::string out_ = root_ / "out";
  const std::string tmp_ = root_ / "tmp";
  const std::string capture_ = root_ / "capture";
  const std::string inputs_ = root_ / "in";
  const std::string settings_ = root_ / "settings.ini";
};

#ifndef _WIN32
// The command line's program (the built one unless a test gives a copy of it), arguments and
// environment (TMPDIR set to `tmpDir`, so that a temporary file it made would land where the test looks)
// in the form exec takes. Everything is prepared before a child is made, so that a forked child has
// nothing left to do but redirect and exec.
class CliCommand {
 public:
  CliCommand(const std::vector<std::string>& args, const std::string& tmpDir,
             const std::string& program = BRASTOK_CLI)
      : program_(program), args_(args) {
    for (char** e = environ; *e != nullptr; ++e) {
      if (std::strncmp(*e, "TMPDIR=", 7) != 0) env_.emplace_back(*e);
    }
    env_.push_back("TMPDIR=" + tmpDir);
    for (std::string& e : env_) envp_.push_back(e.data());
    envp_.push_back(nullptr);
    argv_.push_back(program_.data());
    for (std::string& a : args_) argv_.push_back(a.data());
    argv_.push_back(nullptr);
  }
  CliCommand(const CliCommand&) = delete;  // the pointers lead into this object's own strings
  CliCommand& operator=(const CliCommand&) = delete;

  const std::string& program() const { return program_; }
  char* const* argv() { return argv_.data(); }
  char* const* envp() { return envp_.data(); }

 private:
  std::string program_;
  std::vector<std::string> args_;
  std::vector<std::string> env_;
  std::vector<char*> argv_;
  std::vector<char*> envp_;
};

// The standard streams of a forked command line: input from /dev/null, output and error into
// files of `captureDir`, read back once the child is done and removed with this object.
class CapturedStreams {
 public:
  explicit CapturedStreams(const std::string& captureDir)
      : outFile_(captureDir + "/cli.stdout"), errFile_(captureDir + "/cli.stderr") {
    out_ = ::open(outFile_.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    err_ = ::open(errFile_.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    in_ = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
    if (out_ < 0 || err_ < 0 || in_ < 0) {
      CloseInParent();
      throw std::runtime_error("cannot open the capture files");
    }
  }
  ~CapturedStreams() {
    CloseInParent();
    ::unlink(outFile_.c_str());
    ::unlink(errFile_.c_str());
  }
  CapturedStreams(const CapturedStreams&) = delete;
  CapturedStreams& operator=(const CapturedStreams&) = delete;

  // In the child, before exec; only async-signal-safe calls.
  bool RedirectInChild() const { return ::dup2(in_, 0) >= 0 && ::dup2(out_, 1) >= 0 && ::dup2(err_, 2) >= 0; }
  // In the parent, once the child has its copies.
  void CloseInParent() {
    for (int* fd : {&in_, &out_, &err_}) {
      if (*fd >= 0) ::close(*fd);
      *fd = -1;
    }
  }
  std::string Out() const { return ReadFileBytes(outFile_); }
  std::string Err() const { return ReadFileBytes(errFile_); }

 private:
  std::string outFile_;
  std::string errFile_;
  int in_ = -1;
  int out_ = -1;
  int err_ = -1;
};

// Runs the command line with `args`; standard output and error go through files in `captureDir`.
inline CliResult RunCli(const std::vector<std::string>& args, const std::string& tmpDir,
                        const std::string& captureDir, const std::string& program = BRASTOK_CLI) {
  const std::string outFile = captureDir + "/cli.stdout";
  const std::string errFile = captureDir + "/cli.stderr";
  CliCommand command(args, tmpDir, program);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, outFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  posix_spawn_file_actions_addopen(&actions, 2, errFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  pid_t pid = 0;
  const int spawned =
      posix_spawn(&pid, command.program().c_str(), &actions, nullptr, command.argv(), command.envp());
  posix_spawn_file_actions_destroy(&actions);
  if (spawned != 0)
    throw std::runtime_error("cannot start " + command.program() + ": " + std::strerror(spawned));

  int wstatus = 0;
  while (::waitpid(pid, &wstatus, 0) < 0) {
    if (errno != EINTR) throw std::runtime_error("waitpid failed");
  }
  CliResult result;
  result.status = WIFEXITED(wstatus) ? WEXITSTATUS(wstatus) : 128 + WTERMSIG(wstatus);
  result.out = ReadFileBytes(outFile);
  result.err = ReadFileBytes(errFile);
  SplitOffSummary(result.err, result.summary);
  ::unlink(outFile.c_str());
  ::unlink(errFile.c_str());
  return result;
}

#else  // _WIN32

namespace clidetail {

// One argument as CommandLineToArgvW (and the C runtime) reads it back: quoted when it holds a blank,
// a tab or a quote, with backslashes doubled only where they come before a quote.
inline std::wstring QuotedArgument(const std::wstring& arg) {
  if (!arg.empty() && arg.find_first_of(L" \t\"") == std::wstring::npos) return arg;
  std::wstring quoted = L"\"";
  size_t backslashes = 0;
  for (wchar_t c : arg) {
    if (c == L'\\') {
      ++backslashes;
      continue;
    }
    quoted.append(c == L'"' ? 2 * backslashes + 1 : backslashes, L'\\');
    backslashes = 0;
    quoted += c;
  }
  quoted.append(2 * backslashes, L'\\');
  return quoted + L"\"";
}

inline std::wstring Wide(const std::string& utf8) { return PathFromUtf8(utf8).wstring(); }

// This process's environment with TMP and TEMP (where a temporary file of the program would go) set
// to `tmpDir`, as a block for CreateProcessW.
inline std::wstring EnvironmentBlock(const std::string& tmpDir) {
  std::wstring block;
  wchar_t* own = GetEnvironmentStringsW();
  for (const wchar_t* e = own; *e != L'\0'; e += wcslen(e) + 1) {
    const std::wstring entry = e;
    if (_wcsnicmp(e, L"TMP=", 4) == 0 || _wcsnicmp(e, L"TEMP=", 5) == 0 || _wcsnicmp(e, L"TMPDIR=", 7) == 0)
      continue;
    block += entry;
    block += L'\0';
  }
  FreeEnvironmentStringsW(own);
  for (const wchar_t* name : {L"TMP=", L"TEMP=", L"TMPDIR="}) {
    block += name + Wide(tmpDir);
    block += L'\0';
  }
  block += L'\0';
  return block;
}

inline HANDLE InheritableFile(const std::wstring& path, DWORD access, DWORD disposition) {
  SECURITY_ATTRIBUTES inherit{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
  const HANDLE h = CreateFileW(path.c_str(), access, FILE_SHARE_READ | FILE_SHARE_WRITE, &inherit,
                               disposition, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE) throw std::runtime_error("cannot open a capture file");
  return h;
}

// A Windows console program ends its lines with CR LF; the tests compare the lines.
inline std::string WithoutCarriageReturns(std::string text) {
  std::string lines;
  lines.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') continue;
    lines += text[i];
  }
  return lines;
}

}  // namespace clidetail

// Runs the command line with `args`; standard output and error go through files in `captureDir`.
inline CliResult RunCli(const std::vector<std::string>& args, const std::string& tmpDir,
                        const std::string& captureDir, const std::string& program = BRASTOK_CLI) {
  using namespace clidetail;
  const std::string outFile = captureDir + "/cli.stdout";
  const std::string errFile = captureDir + "/cli.stderr";
  std::wstring commandLine = QuotedArgument(Wide(program));
  for (const std::string& arg : args) commandLine += L" " + QuotedArgument(Wide(arg));
  std::wstring environment = EnvironmentBlock(tmpDir);

  const HANDLE in = InheritableFile(L"NUL", GENERIC_READ, OPEN_EXISTING);
  const HANDLE out = InheritableFile(Wide(outFile), GENERIC_WRITE, CREATE_ALWAYS);
  const HANDLE err = InheritableFile(Wide(errFile), GENERIC_WRITE, CREATE_ALWAYS);
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = in;
  startup.hStdOutput = out;
  startup.hStdError = err;
  PROCESS_INFORMATION process{};
  const BOOL started = CreateProcessW(nullptr, commandLine.data(), nullptr, nullptr, TRUE,
                                      CREATE_UNICODE_ENVIRONMENT, environment.data(), nullptr, &startup, &process);
  const DWORD startError = GetLastError();
  for (HANDLE h : {in, out, err}) CloseHandle(h);
  if (!started) throw std::runtime_error("cannot start " + program + ": error " + std::to_string(startError));
  WaitForSingleObject(process.hProcess, INFINITE);
  DWORD exitCode = 0;
  GetExitCodeProcess(process.hProcess, &exitCode);
  CloseHandle(process.hThread);
  CloseHandle(process.hProcess);

  CliResult result;
  result.status = static_cast<int>(exitCode);
  result.out = WithoutCarriageReturns(ReadFileBytes(outFile));
  result.err = WithoutCarriageReturns(ReadFileBytes(errFile));
  SplitOffSummary(result.err, result.summary);
  std::remove(outFile.c_str());
  std::remove(errFile.c_str());
  return result;
}

#endif  // _WIN32

}  // namespace brastok::testing
