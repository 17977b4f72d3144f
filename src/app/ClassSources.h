// The classes a run converts, read from its inputs into memory: the class files of loose files, of
// archives and of the jars an Android library carries, and the classes of DEX files. Nothing is
// laid out on disk, so two runs never share a file, and a run that ends early leaves nothing behind.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace brastok {

class DexFile;

// One class of the run: the bytes of a class file, or a class of a DEX file.
struct ClassSource {
  // "pkg/Name.class": a class file's entry name (or a free one, see ClassFileNames), a DEX class's
  // internal name. The run's order and the class patterns read it; a class file that names no class
  // of its own is named after it.
  std::string name;
  std::string shown;  // how the log names the class
  std::string bytes;  // the class file; empty for a class of a DEX file, and once released
  const DexFile* dex = nullptr;
  uint32_t dexClass = 0;

  // Gives the bytes back once the class is loaded: the model holds what it needs of them.
  void ReleaseBytes() { std::string().swap(bytes); }
};

// The names the class files of one run take. A name that an earlier class file took, or that is the
// folder of an earlier one's, is given as <stem>_<n><ext> with the smallest n >= 2 that is free
// ("p/Foo.class", "p/Foo_2.class", "p/Foo_3.class"), so that repeated entries are converted too.
// Letter case counts on every system.
class ClassFileNames {
 public:
  std::string Take(const std::string& wanted);

 private:
  bool IsTaken(const std::string& name) const { return files_.count(name) != 0 || folders_.count(name) != 0; }
  void AddFoldersOf(const std::string& name);

  std::unordered_set<std::string> files_;
  std::unordered_set<std::string> folders_;
  // The number to try first for a name met again, so that many copies of one name cost no more than
  // as many different names.
  std::unordered_map<std::string, unsigned> nextNumber_;
};

// How much of its inputs one run reads into memory: every class file, DEX file and jar inside an
// archive is counted by its size (for an entry, the size its header declares, which inflating it may
// not pass) before it is read, and one that would pass the limit ends the run.
class InputByteBudget {
 public:
  explicit InputByteBudget(uint64_t limit) : limit_(limit) {}
  // Counts `bytes` of what `describe()` names (a file or an entry); the text is made only for the
  // message. Throws std::runtime_error when the run would hold more than the limit.
  template <class Describe>
  void Spend(uint64_t bytes, const Describe& describe) {
    if (bytes > limit_ - spent_) Refuse(describe());
    spent_ += bytes;
  }

 private:
  [[noreturn]] void Refuse(const std::string& what) const;

  uint64_t limit_;
  uint64_t spent_ = 0;
};

// What the run holds of its inputs at most: far above any real library (the class files of all 70
// modules of a JDK 17 come to 122 MB), far below what a machine has.
inline constexpr uint64_t kDefaultInputByteLimit = uint64_t{1} << 30;

// How the inputs are read.
struct InputReading {
  uint64_t byteLimit = kDefaultInputByteLimit;
  // Whether the class of this ClassSource::name is to be converted; a class file that is not is
  // never inflated. Empty: every class is.
  std::function<bool(const std::string& name)> wanted;
  // Asked before every file and entry, also from several threads at once; once it answers true the
  // reading ends early and returns what it has.
  std::function<bool()> stopRequested;
};

// A file of the inputs that cannot be read, and why.
struct InputError {
  std::string file;
  std::string message;
};

struct RunInputs {
  RunInputs();
  ~RunInputs();  // where DexFile is known
  RunInputs(RunInputs&&) noexcept;
  RunInputs& operator=(RunInputs&&) noexcept;

  std::vector<ClassSource> classes;                // in the order the run converts them
  std::vector<std::unique_ptr<DexFile>> dexFiles;  // the DEX files that the DEX classes are of
  std::vector<InputError> dexErrors;               // DEX files whose header or tables are damaged
  std::vector<std::string> versionedWithoutBase;   // class entries left out, see ArchiveFindings
};

// Reads the inputs, in turn: a folder with the class files under it, named by their paths below it
// (as an archive of the folder would hold them); a class file (by its ".class" extension) under its
// own file name; a DEX file (by its content) with all its classes; an archive with its class
// entries (see ArchiveReading.h). The classes are then put in the order in which the class files would lie in one
// folder: folder by folder, the names of a folder in byte order, a folder's classes at the place of its
// name; each class of a DEX file where its class file would be, after class files of the same name.
// Throws std::runtime_error for an input that cannot be read or an archive that is damaged, naming
// it, and when the inputs would pass the byte limit.
RunInputs ReadRunInputs(const std::vector<std::string>& inputPaths, const InputReading& how);

// Whether a comes before b in the folder order above.
bool ComesBeforeInFolderOrder(std::string_view a, std::string_view b);

}  // namespace brastok
