// The Windows side of Platform.h: wide (UTF-16) file names throughout, so that names outside the
// ANSI code page work, and files opened in binary mode, so that no line end is changed.
#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>
#include <windows.h>
// after windows.h, which it needs
#include <shellapi.h>
#include <shlobj.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <random>
#include <stdexcept>
#include <string>
#include <string_view>

#include "base/Platform.h"

namespace fs = std::filesystem;

namespace brastok {

namespace {

std::error_code LastErrno() { return {errno, std::generic_category()}; }
std::error_code LastWindowsError() { return {static_cast<int>(::GetLastError()), std::system_category()}; }

// _read and _write take at most INT_MAX bytes at a time.
constexpr size_t kLargestTransfer = INT_MAX;

}  // namespace

fs::path PathFromUtf8(std::string_view text) {
  if (text.empty()) return {};
  const int length = static_cast<int>(text.size());
  const int wideLength = ::MultiByteToWideChar(CP_UTF8, 0, text.data(), length, nullptr, 0);
  std::wstring wide(static_cast<size_t>(wideLength), L'\0');
  ::MultiByteToWideChar(CP_UTF8, 0, text.data(), length, wide.data(), wideLength);
  return fs::path(wide);
}

namespace {

std::string Utf8FromWide(std::wstring_view wide) {
  if (wide.empty()) return {};
  const int length = static_cast<int>(wide.size());
  const int narrowLength =
      ::WideCharToMultiByte(CP_UTF8, 0, wide.data(), length, nullptr, 0, nullptr, nullptr);
  std::string narrow(static_cast<size_t>(narrowLength), '\0');
  ::WideCharToMultiByte(CP_UTF8, 0, wide.data(), length, narrow.data(), narrowLength, nullptr, nullptr);
  return narrow;
}

}  // namespace

std::string Utf8FromPath(const fs::path& path) { return Utf8FromWide(path.native()); }

InputFile::~InputFile() {
  if (handle_ >= 0) ::_close(handle_);
}

std::error_code InputFile::Open(const fs::path& file) {
  handle_ = ::_wopen(file.c_str(), _O_RDONLY | _O_BINARY | _O_NOINHERIT);
  return handle_ < 0 ? LastErrno() : std::error_code();
}

std::error_code InputFile::Size(size_t& size) const {
  struct _stat64 info {};
  if (::_fstat64(handle_, &info) != 0) return LastErrno();
  if ((info.st_mode & _S_IFMT) == _S_IFDIR) return std::make_error_code(std::errc::is_a_directory);
  size = static_cast<size_t>(info.st_size > 0 ? info.st_size : 0);
  return {};
}

long long InputFile::ReadSome(char* into, size_t room, std::error_code& error) {
  const int got = ::_read(handle_, into, static_cast<unsigned int>(std::min(room, kLargestTransfer)));
  if (got < 0) error = LastErrno();
  return got;
}

MappedFile::~MappedFile() {
  if (data_ != nullptr) ::UnmapViewOfFile(data_);
}

std::error_code MappedFile::Open(const fs::path& file) {
  InputFile input;
  size_t size = 0;
  if (const std::error_code opened = input.Open(file)) return opened;
  if (const std::error_code sized = input.Size(size)) return sized;
  if (size == 0) return {};
  const HANDLE handle = reinterpret_cast<HANDLE>(::_get_osfhandle(input.Handle()));
  const HANDLE mapping = ::CreateFileMappingW(handle, nullptr, PAGE_READONLY, 0, 0, nullptr);
  if (mapping == nullptr) return {static_cast<int>(::GetLastError()), std::system_category()};
  const void* view = ::MapViewOfFile(mapping, FILE_MAP_READ, 0, 0, size);
  const DWORD mapError = ::GetLastError();
  ::CloseHandle(mapping);  // the view keeps the mapping alive
  if (view == nullptr) return {static_cast<int>(mapError), std::system_category()};
  data_ = static_cast<const char*>(view);
  size_ = size;
  return {};
}

std::tm LocalTime(std::time_t time) {
  std::tm local{};
  ::localtime_s(&local, &time);
  return local;
}

std::tm UtcTime(std::time_t time) {
  std::tm utc{};
  ::gmtime_s(&utc, &time);
  return utc;
}

std::optional<std::string> EnvironmentValue(const char* name) {
  const std::wstring wideName = std::filesystem::path(name).wstring();  // the names asked for are ASCII
  const wchar_t* value = ::_wgetenv(wideName.c_str());
  if (value == nullptr) return std::nullopt;
  return Utf8FromPath(std::filesystem::path(value));
}

std::optional<fs::path> SystemUserSettingsFolder() {
  // APPDATA names the roaming application data of the user; the shell is asked when it is not set.
  const std::optional<std::string> appData = EnvironmentValue("APPDATA");
  if (appData && !appData->empty() && PathFromUtf8(*appData).is_absolute())
    return PathFromUtf8(*appData) / L"Brastok Pas";
  wchar_t shellFolder[MAX_PATH];
  if (::SHGetFolderPathW(nullptr, CSIDL_APPDATA, nullptr, SHGFP_TYPE_CURRENT, shellFolder) != S_OK)
    return std::nullopt;
  return fs::path(shellFolder) / L"Brastok Pas";
}

namespace {

SYSTEMTIME SystemTimeFrom(const std::tm& local) {
  SYSTEMTIME time{};
  time.wYear = static_cast<WORD>(local.tm_year + 1900);
  time.wMonth = static_cast<WORD>(local.tm_mon + 1);
  time.wDayOfWeek = static_cast<WORD>(local.tm_wday);
  time.wDay = static_cast<WORD>(local.tm_mday);
  time.wHour = static_cast<WORD>(local.tm_hour);
  time.wMinute = static_cast<WORD>(local.tm_min);
  time.wSecond = static_cast<WORD>(local.tm_sec);
  return time;
}

// One of the user's formats applied to `time` (the calls take the buffer's length and give the
// length written, the closing NUL included, or 0 on failure).
template <typename Format>
std::string FormattedByUserLocale(Format format) {
  wchar_t text[128];
  const int length = format(text, static_cast<int>(std::size(text)));
  return length > 0 ? Utf8FromWide(std::wstring_view(text, static_cast<size_t>(length - 1))) : std::string();
}

}  // namespace

std::string LocaleDateTimeText(const std::tm& local, bool withTime) {
  const SYSTEMTIME time = SystemTimeFrom(local);
  std::string text = FormattedByUserLocale([&](wchar_t* into, int room) {
    return ::GetDateFormatEx(LOCALE_NAME_USER_DEFAULT, DATE_SHORTDATE, &time, nullptr, into, room, nullptr);
  });
  if (withTime) {
    text += ' ';
    text += FormattedByUserLocale([&](wchar_t* into, int room) {
      return ::GetTimeFormatEx(LOCALE_NAME_USER_DEFAULT, 0, &time, nullptr, into, room);
    });
  }
  return text;
}

// Windows counts 255 UTF-16 units; 255 bytes of UTF-8 never hold more, so the bound is safe.
size_t LongestFileNameLength() { return 255; }

fs::path MakeUniqueDirectory(const fs::path& parent, const std::string& prefix) {
  static constexpr char kLetters[] = "abcdefghijklmnopqrstuvwxyz0123456789";
  std::random_device random;
  std::uniform_int_distribution<size_t> pick(0, sizeof kLetters - 2);
  for (int attempt = 0; attempt < 100; ++attempt) {
    std::string name = prefix;
    for (int i = 0; i < 8; ++i) name += kLetters[pick(random)];
    const fs::path candidate = parent / PathFromUtf8(name);
    if (::CreateDirectoryW(candidate.c_str(), nullptr)) return candidate;
    if (::GetLastError() != ERROR_ALREADY_EXISTS) {
      throw std::runtime_error("cannot create a temporary directory in " + Utf8FromPath(parent) + ": " +
                               LastWindowsError().message());
    }
  }
  throw std::runtime_error("cannot create a temporary directory in " + Utf8FromPath(parent) +
                           ": every name tried exists");
}

fs::path ExecutablePath() {
  std::wstring buffer(MAX_PATH, L'\0');
  for (;;) {
    const DWORD length = ::GetModuleFileNameW(nullptr, buffer.data(), static_cast<DWORD>(buffer.size()));
    if (length == 0) {
      throw std::runtime_error("cannot find the executable's own path: " + LastWindowsError().message());
    }
    if (length < buffer.size()) {
      buffer.resize(length);
      return fs::path(buffer);
    }
    buffer.resize(buffer.size() * 2);  // the name was cut off
  }
}

std::vector<std::string> ProgramArguments(int, char**) {
  int count = 0;
  LPWSTR* const wide = ::CommandLineToArgvW(::GetCommandLineW(), &count);
  if (wide == nullptr) throw std::runtime_error("cannot read the command line: " + LastWindowsError().message());
  std::vector<std::string> arguments;
  for (int i = 1; i < count; ++i) arguments.push_back(Utf8FromWide(wide[i]));
  ::LocalFree(wide);
  return arguments;
}

void UseUtf8Console() { ::SetConsoleOutputCP(CP_UTF8); }

bool IsStandardErrorATerminal() {
  DWORD mode = 0;  // a console answers; a file or a pipe does not
  return ::GetConsoleMode(::GetStdHandle(STD_ERROR_HANDLE), &mode) != 0;
}

std::error_code OutputFile::Open(const fs::path& file, Mode mode) {
  const int how = mode == Mode::kNew ? _O_CREAT | _O_EXCL : _O_CREAT | _O_TRUNC;
  handle_ = ::_wopen(file.c_str(), _O_WRONLY | _O_BINARY | _O_NOINHERIT | how, _S_IREAD | _S_IWRITE);
  return handle_ < 0 ? LastErrno() : std::error_code();
}

long long OutputFile::WriteSome(int handle, const char* data, size_t size, std::error_code& error) {
  const int written = ::_write(handle, data, static_cast<unsigned int>(std::min(size, kLargestTransfer)));
  if (written < 0) error = LastErrno();
  return written;
}

std::error_code OutputFile::CloseFile(int handle) {
  return ::_close(handle) == 0 ? std::error_code() : LastErrno();
}

std::error_code RenameReplacing(const fs::path& from, const fs::path& to) {
  return ::MoveFileExW(from.c_str(), to.c_str(), MOVEFILE_REPLACE_EXISTING) ? std::error_code()
                                                                            : LastWindowsError();
}

void RemoveFileQuietly(const fs::path& file) noexcept { ::DeleteFileW(file.c_str()); }

namespace {

// Written by the handler, which Windows runs on a thread of its own, and read by the run's threads.
std::atomic<int> caughtSignal{0};
static_assert(std::atomic<int>::is_always_lock_free);

BOOL WINAPI RecordConsoleEvent(DWORD event) {
  int signal = 0;
  switch (event) {
    case CTRL_C_EVENT:
    case CTRL_BREAK_EVENT:
      signal = SIGINT;
      break;
    case CTRL_CLOSE_EVENT:
      signal = SIGTERM;
      break;
    default:
      return FALSE;  // logoff and shutdown: the default action
  }
  int none = 0;
  if (!caughtSignal.compare_exchange_strong(none, signal)) return FALSE;  // a second request: end now
  return TRUE;
}

}  // namespace

void CatchInterruptions() {
  if (!::SetConsoleCtrlHandler(RecordConsoleEvent, TRUE)) {
    throw std::runtime_error("cannot install the console's stop handler: " + LastWindowsError().message());
  }
}

int InterruptingSignal() { return caughtSignal.load(); }

// Windows has no ending by a signal; a console program stopped by Ctrl+C ends with this status,
// which a command prompt shows as an interruption.
void EndBySignal(int) { std::_Exit(static_cast<int>(STATUS_CONTROL_C_EXIT)); }

}  // namespace brastok
