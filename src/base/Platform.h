// The calls that differ between POSIX systems and Windows: opening, reading and writing files,
// temporary folders, the local clock, the longest file name, the executable's own path and the
// stop requests of a console (signals on POSIX, console control events on Windows). Everything else
// in the project is standard C++17. PlatformPosix.cpp and PlatformWindows.cpp implement this header;
// the build picks one.
//
// Paths are std::filesystem::path. The project keeps path text as UTF-8 in std::string; on Windows a
// narrow string given to std::filesystem::path would be read in the ANSI code page, so such text
// becomes a path through PathFromUtf8 and comes back through Utf8FromPath.
#pragma once

#include <cstddef>
#include <ctime>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

namespace brastok {

std::filesystem::path PathFromUtf8(std::string_view text);
std::string Utf8FromPath(const std::filesystem::path& path);

// The whole content of `file` in `data`, whose buffer is reused: one read straight into it, sized
// from the file. `opened` tells whether a failure came after the file was opened.
std::error_code ReadFileContent(const std::filesystem::path& file, std::string& data, bool& opened);
std::error_code ReadFileContent(const std::filesystem::path& file, std::string& data);
// The same, throwing std::runtime_error that names the file ("cannot open X: reason").
void ReadWholeFile(const std::filesystem::path& file, std::string& data);

// A file opened for reading, the part of ReadFileContent that each side makes.
class InputFile {
 public:
  InputFile() = default;
  ~InputFile();
  InputFile(const InputFile&) = delete;
  InputFile& operator=(const InputFile&) = delete;

  std::error_code Open(const std::filesystem::path& file);
  // The file's size as the system knows it (0 when it does not); a folder is an error.
  std::error_code Size(size_t& size) const;
  // Reads at most `room` bytes: how many were read, 0 at the end, or -1 with `error` set.
  long long ReadSome(char* into, size_t room, std::error_code& error);
  // The system's descriptor of the open file.
  int Handle() const { return handle_; }

 private:
  int handle_ = -1;
};

// A file's bytes mapped into memory for reading, without a copy: pages are read from the file as
// they are touched, and cost no memory of the program's own. The file must not shrink while it is
// mapped (the system would end the program); inputs are read once, at the start of a run.
class MappedFile {
 public:
  MappedFile() = default;
  ~MappedFile();
  MappedFile(const MappedFile&) = delete;
  MappedFile& operator=(const MappedFile&) = delete;

  // Maps the whole of `file`. An empty file maps to no bytes; a folder is an error.
  std::error_code Open(const std::filesystem::path& file);
  const char* data() const { return data_; }
  size_t size() const { return size_; }

 private:
  const char* data_ = nullptr;
  size_t size_ = 0;
};

// The names (UTF-8) of the regular files directly in `folder`, symbolic links to files included,
// in byte order of the names, so that a listing comes out the same on every system. Throws
// std::runtime_error naming the folder when it cannot be listed.
std::vector<std::string> FileNamesInFolder(const std::filesystem::path& folder);

// The local time of `time`, as the C library's localtime would give it, without its shared buffer.
std::tm LocalTime(std::time_t time);
// The same in UTC, as gmtime would give it.
std::tm UtcTime(std::time_t time);

// The value of the environment variable `name` as UTF-8 text; nothing when it is not set.
std::optional<std::string> EnvironmentValue(const char* name);

// `local` as the user's locale writes a date: its short date format, and with `withTime` one blank
// and its long time format. POSIX takes the locale of the environment (LC_ALL, LC_TIME, LANG), the
// classic one when that names no locale installed; Windows takes the user's regional settings.
std::string LocaleDateTimeText(const std::tm& local, bool withTime);

// The longest file name (one path component) the system takes, in bytes of the name's UTF-8 text.
size_t LongestFileNameLength();

// Creates a new, empty folder in `parent` named `prefix` followed by a few random characters, and
// returns its path. Throws std::runtime_error naming `parent` when it cannot.
std::filesystem::path MakeUniqueDirectory(const std::filesystem::path& parent, const std::string& prefix);

// The full path of the running executable.
std::filesystem::path ExecutablePath();

// Whether a file can be made in `folder`: one is created there under a name of its own and removed.
// Asking the file system's permissions is not enough: a read-only mount, an access control list or
// Windows' protection of its program folders refuse what the permission bits allow.
bool CanCreateFilesIn(const std::filesystem::path& folder);

// The folder of this user's own settings of the program: on POSIX $XDG_CONFIG_HOME/brastokpas, or
// ~/.config/brastokpas when XDG_CONFIG_HOME is unset or not absolute; on Windows
// %APPDATA%\Brastok Pas (the roaming application data). Nothing when the system names no such folder
// (no home directory). The folder need not exist.
std::optional<std::filesystem::path> UserSettingsFolder();

// UserSettingsFolder as the system answers it, whatever a test has set (each side makes this one).
std::optional<std::filesystem::path> SystemUserSettingsFolder();

// UserSettingsFolder as the system answers it, whatever a test has set (each side makes this one).
std::optional<std::filesystem::path> SystemUserSettingsFolder();

// Whether the program's own folder `folder` takes files (CanCreateFilesIn), which decides whether
// the settings live beside the program or in UserSettingsFolder().
bool IsProgramFolderWritable(const std::filesystem::path& folder);

// What the tests make IsProgramFolderWritable and UserSettingsFolder answer in place of the
// system, since a test can neither take the write permission of its own folder away (it may run as
// root) nor point the user's folder elsewhere on Windows without changing the user's profile. A
// member left empty keeps the system's answer. Meant for tests only, set before the code asked runs
// and not while other threads ask.
struct SettingsFolderOverrides {
  std::optional<bool> programFolderWritable;
  std::optional<std::filesystem::path> userSettingsFolder;
};
void OverrideSettingsFolders(const SettingsFolderOverrides& overrides);

// The program's arguments after its own name, as UTF-8 text. POSIX gives them as they are in
// `argv`; Windows gives `argv` in the ANSI code page, which loses every character outside it, so
// there they come from the wide command line instead.
std::vector<std::string> ProgramArguments(int argc, char** argv);
// Makes the console show the program's UTF-8 output as such (Windows; nothing to do on POSIX).
void UseUtf8Console();
// Whether the standard error stream goes to a terminal (a console window), where a line that
// is redrawn in place can show how far the program is.
bool IsStandardErrorATerminal();

// A file opened for writing. Errors come back as values, so that the caller can name the file it
// was really asked for (the unit, not its partial file) in the message.
class OutputFile {
 public:
  enum class Mode {
    kReplace,  // created, or emptied when it exists
    kNew,      // created; fails when anything is there already
  };
  OutputFile() = default;
  ~OutputFile();
  OutputFile(const OutputFile&) = delete;
  OutputFile& operator=(const OutputFile&) = delete;

  // A symbolic link in the file's place is not followed (where the system has them).
  std::error_code Open(const std::filesystem::path& file, Mode mode);
  // Writes all of `size` bytes, retrying short writes.
  std::error_code Write(const char* data, size_t size);
  std::error_code Close();

 private:
  // The two calls each side makes: one write of at most `size` bytes (how many were written, or -1
  // with `error` set), and closing.
  static long long WriteSome(int handle, const char* data, size_t size, std::error_code& error);
  static std::error_code CloseFile(int handle);

  int handle_ = -1;
};

// Renames `from` to `to`, replacing a file at `to` in one step.
std::error_code RenameReplacing(const std::filesystem::path& from, const std::filesystem::path& to);
void RemoveFileQuietly(const std::filesystem::path& file) noexcept;

// Stop requests of the console: SIGINT and SIGTERM on POSIX; Ctrl+C, Ctrl+Break and closing the
// console window on Windows, reported as SIGINT, SIGINT and SIGTERM.
//
// A stop request may come at any instant, between any two instructions of the run (on Windows, on
// a thread of its own), so the handler only records which one came, in a lock-free atomic, and
// gives the request back its default action. The run asks for the record before every archive
// entry and class file and unwinds once it is set, so that no unit is left half written; and the
// program then ends by the same signal, so that its parent sees it interrupted (a
// shell reports 130 for SIGINT, 143 for SIGTERM). A second request during that ends the program at
// once, as if no handler were there.
//
// Installs the handlers, except for a signal that the program was started with ignored (a
// background job), which stays ignored. Throws std::runtime_error when the system refuses.
void CatchInterruptions();
// The first stop request caught since CatchInterruptions, as its signal number, or 0.
int InterruptingSignal();
// Ends the process by `signal`, with the signal's default action.
[[noreturn]] void EndBySignal(int signal);

}  // namespace brastok
