// The POSIX side of Platform.h.
#include <fcntl.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <locale>
#include <sstream>
#include <stdexcept>
#include <string>

#include "base/Platform.h"

namespace fs = std::filesystem;

namespace brastok {

namespace {

// Takes errno as it stands, so it has to be called right after the failing call, before another
// library call can overwrite the value.
std::error_code LastError() { return {errno, std::generic_category()}; }

}  // namespace

// Paths are bytes here, and the project's path text is UTF-8 already.
fs::path PathFromUtf8(std::string_view text) { return fs::path(std::string(text)); }
std::string Utf8FromPath(const fs::path& path) { return path.native(); }

InputFile::~InputFile() {
  // The handle is still -1 when Open was never called or failed, and then there is nothing to
  // close.
  if (handle_ >= 0) ::close(handle_);
}

std::error_code InputFile::Open(const fs::path& file) {
  // O_CLOEXEC keeps the descriptor from leaking into a program started by exec.
  handle_ = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
  return handle_ < 0 ? LastError() : std::error_code();
}

std::error_code InputFile::Size(size_t& size) const {
  struct stat info {};
  // Asks the open descriptor, not the path, so the size belongs to the file being read even if the
  // path has been replaced since Open.
  if (::fstat(handle_, &info) != 0) return LastError();
  // Opening a folder read-only succeeds on POSIX, so it has to be turned away here.
  if (S_ISDIR(info.st_mode)) return std::make_error_code(std::errc::is_a_directory);
  size = static_cast<size_t>(info.st_size > 0 ? info.st_size : 0);
  return {};
}

long long InputFile::ReadSome(char* into, size_t room, std::error_code& error) {
  for (;;) {
    const ssize_t got = ::read(handle_, into, room);
    // Only EINTR, a signal arriving before any byte was read, repeats the call. A result of 0 is
    // the end of the file and leaves `error` untouched.
    if (got >= 0 || errno != EINTR) {
      if (got < 0) error = LastError();
      return got;
    }
  }
}

MappedFile::~MappedFile() {
  if (size_ > 0) ::munmap(const_cast<char*>(data_), size_);
}

std::error_code MappedFile::Open(const fs::path& file) {
  InputFile input;
  size_t size = 0;
  if (const std::error_code opened = input.Open(file)) return opened;
  if (const std::error_code sized = input.Size(size)) return sized;
  if (size == 0) return {};
  void* mapped = ::mmap(nullptr, size, PROT_READ, MAP_PRIVATE, input.Handle(), 0);
  if (mapped == MAP_FAILED) return LastError();
  data_ = static_cast<const char*>(mapped);
  size_ = size;
  return {};
}

std::tm LocalTime(std::time_t time) {
  std::tm local{};
  localtime_r(&time, &local);
  return local;
}

std::tm UtcTime(std::time_t time) {
  std::tm utc{};
  gmtime_r(&time, &utc);
  return utc;
}

std::optional<std::string> EnvironmentValue(const char* name) {
  const char* value = std::getenv(name);
  // A variable that is set but empty comes back as an empty string, distinct from one that is not
  // set.
  if (value == nullptr) return std::nullopt;
  return std::string(value);
}

std::optional<fs::path> SystemUserSettingsFolder() {
  // The XDG base directory rules: a relative XDG_CONFIG_HOME is to be ignored.
  const std::optional<std::string> xdg = EnvironmentValue("XDG_CONFIG_HOME");
  if (xdg && !xdg->empty() && fs::path(*xdg).is_absolute()) return fs::path(*xdg) / "brastokpas";
  const std::optional<std::string> home = EnvironmentValue("HOME");
  if (!home || home->empty()) return std::nullopt;
  return fs::path(*home) / ".config" / "brastokpas";
}

namespace {

// The user's locale, made once: building it from the environment is costly.
const std::locale& UserLocale() {
  // Initialisation of a local static is thread-safe, so threads may make the first call together.
  static const std::locale locale = [] {
    try {
      return std::locale("");
    } catch (const std::exception&) {
      return std::locale::classic();  // an unknown locale in the environment: classic formats
    }
  }();
  return locale;
}

}  // namespace

std::string LocaleDateTimeText(const std::tm& local, bool withTime) {
  std::ostringstream out;
  out.imbue(UserLocale());
  const std::string_view format = withTime ? "%x %X" : "%x";
  std::use_facet<std::time_put<char>>(UserLocale())
      .put(std::ostreambuf_iterator<char>(out), out, ' ', &local, format.data(), format.data() + format.size());
  return out.str();
}

size_t LongestFileNameLength() { return NAME_MAX; }

fs::path MakeUniqueDirectory(const fs::path& parent, const std::string& prefix) {
  // mkdtemp overwrites the six X in place, so the pattern must be a writable string, and
  // afterwards it holds the name of the folder created.
  std::string pattern = (parent / (prefix + "XXXXXX")).native();
  if (::mkdtemp(pattern.data()) == nullptr) {
    // Saved first, because building the message may itself change errno.
    const int error = errno;
    throw std::runtime_error("cannot create a temporary directory in " + parent.native() + ": " +
                             std::strerror(error));
  }
  return pattern;
}

fs::path ExecutablePath() {
  std::error_code error;
  fs::path exe = fs::read_symlink("/proc/self/exe", error);
  if (error) throw std::runtime_error("cannot find the executable's own path: " + error.message());
  return exe;
}

std::vector<std::string> ProgramArguments(int argc, char** argv) {
  // With argc 3 the range is argv + 1 to argv + 3, two arguments; with argc 0 the start stays at
  // argv and the list is empty instead of running backwards.
  return std::vector<std::string>(argv + std::min(argc, 1), argv + argc);
}

void UseUtf8Console() {}

bool IsStandardErrorATerminal() { return ::isatty(STDERR_FILENO) == 1; }

std::error_code OutputFile::Open(const fs::path& file, Mode mode) {
  const int how = mode == Mode::kNew ? O_CREAT | O_EXCL : O_CREAT | O_TRUNC;
  // O_NOFOLLOW makes the open fail when the last path component is a symbolic link; links in the
  // folders before it are still followed. The process's umask may take further permissions away
  // from 0644.
  handle_ = ::open(file.c_str(), O_WRONLY | how | O_NOFOLLOW | O_CLOEXEC, 0644);
  return handle_ < 0 ? LastError() : std::error_code();
}

long long OutputFile::WriteSome(int handle, const char* data, size_t size, std::error_code& error) {
  for (;;) {
    const ssize_t written = ::write(handle, data, size);
    // An interrupted write that had moved no bytes is repeated; a short write is returned as it
    // is, and OutputFile::Write carries on from there.
    if (written >= 0 || errno != EINTR) {
      if (written < 0) error = LastError();
      return written;
    }
  }
}

std::error_code OutputFile::CloseFile(int handle) {
  // Some file systems report a failed write only at close, so this result matters as much as that
  // of a write. The call is not repeated on EINTR, since the descriptor may already be released
  // and its number reused.
  return ::close(handle) == 0 ? std::error_code() : LastError();
}

std::error_code RenameReplacing(const fs::path& from, const fs::path& to) {
  // The replacement is atomic only within one file system; across two, rename fails and the error
  // is returned.
  return ::rename(from.c_str(), to.c_str()) == 0 ? std::error_code() : LastError();
}

void RemoveFileQuietly(const fs::path& file) noexcept { ::unlink(file.c_str()); }

namespace {

// Written by the handler, read by the run's threads; a lock-free atomic is safe in both places.
std::atomic<int> caughtSignal{0};
static_assert(std::atomic<int>::is_always_lock_free);

extern "C" void RecordSignal(int signal) {
  int none = 0;
  // The exchange succeeds only while the record is 0: SIGINT followed by SIGTERM leaves SIGINT
  // recorded.
  caughtSignal.compare_exchange_strong(none, signal);  // the first signal is the one to end by
}

constexpr int kStopSignals[] = {SIGINT, SIGTERM};

}  // namespace

void CatchInterruptions() {
  struct sigaction action {};
  action.sa_handler = RecordSignal;
  sigemptyset(&action.sa_mask);
  // SA_RESETHAND: the default action is back as soon as the handler runs. SA_RESTART: a system call
  // that the signal interrupts goes on instead of failing with EINTR.
  action.sa_flags = SA_RESETHAND | SA_RESTART;
  for (const int signal : kStopSignals) {
    struct sigaction previous {};
    // A null new action only queries the current one, so an ignored signal is found without
    // disturbing it.
    if (::sigaction(signal, nullptr, &previous) == 0 && previous.sa_handler == SIG_IGN) continue;
    if (::sigaction(signal, &action, nullptr) != 0) {
      throw std::runtime_error("cannot install the handler of signal " + std::to_string(signal) + ": " +
                               std::strerror(errno));
    }
  }
}

int InterruptingSignal() { return caughtSignal.load(); }

void EndBySignal(int signal) {
  ::signal(signal, SIG_DFL);
  // A blocked signal would merely stay pending after raise, so it is unblocked for this thread
  // first.
  sigset_t only;
  sigemptyset(&only);
  sigaddset(&only, signal);
  ::sigprocmask(SIG_UNBLOCK, &only, nullptr);
  ::raise(signal);
  // _Exit runs no destructors or atexit handlers; SIGINT, number 2, gives status 130.
  std::_Exit(128 + signal);  // only reached if the signal did not end the process
}

}  // namespace brastok
