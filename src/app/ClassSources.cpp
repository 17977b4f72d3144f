/*
 * Collects the classes of a run's inputs into one RunInputs. ReadRunInputs passes each path to
 * InputReader::Read, which treats it as a folder, a loose class file, a DEX file or an archive.
 * These ways share one set of taken names and one byte budget, so both span the whole run. Classes
 * of DEX files are listed only in Finish, which then sorts everything into folder order and moves
 * the result out; it must be called once, after the last Read.
 */
#include "app/ClassSources.h"

#include <algorithm>
#include <stdexcept>
#include <utility>

#include "app/ArchiveReading.h"
#include "app/ArchiveType.h"
#include "app/FileSystem.h"
#include "base/PathText.h"
#include "classfile/DexFile.h"

namespace brastok {

// Defaulted here, where DexFile is a complete type, because destroying the objects that dexFiles
// owns needs its full definition.
RunInputs::RunInputs() = default;
RunInputs::~RunInputs() = default;
RunInputs::RunInputs(RunInputs&&) noexcept = default;
RunInputs& RunInputs::operator=(RunInputs&&) noexcept = default;

// Returns the wanted name when it is free, else one with a number before its extension: a second
// "a/Foo.class" becomes "a/Foo_2.class" if that is free too. The result is recorded together with
// its folders, so later calls see both.
std::string ClassFileNames::Take(const std::string& wanted) {
  std::string name = wanted;
  if (IsTaken(name)) {
    const size_t nameStart = wanted.rfind('/') + 1;  // npos + 1 == 0
    const size_t dot = wanted.rfind('.');
    // A dot in a folder name starts no extension: in "v1.2/Foo" the dot is at 2 and the name at 5,
    // so the number goes to the end, giving "v1.2/Foo_2".
    const size_t split = dot == std::string::npos || dot < nameStart ? wanted.size() : dot;
    // The reference makes the loop advance the stored counter, so the next clash on this name goes
    // on from there instead of trying from 2 again.
    unsigned& number = nextNumber_.try_emplace(wanted, 2).first->second;
    do {
      name = wanted.substr(0, split) + "_" + std::to_string(number++) + wanted.substr(split);
    } while (IsTaken(name));
  }
  files_.insert(name);
  AddFoldersOf(name);
  return name;
}

// "a/b/C.class" adds "a/b", then "a". A slash at position 0 ends the loop, since slash - 1 would
// wrap round and restart the search from the end.
void ClassFileNames::AddFoldersOf(const std::string& name) {
  // From the innermost folder out; once one is known, so are those around it.
  for (size_t slash = name.rfind('/'); slash != std::string::npos && slash != 0; slash = name.rfind('/', slash - 1)) {
    if (!folders_.insert(name.substr(0, slash)).second) break;
  }
}

void InputByteBudget::Refuse(const std::string& what) const {
  // Only a whole number of binary megabytes is shown in MB: 2097152 gives "2 MB", 1500 gives "1500
  // bytes".
  const std::string limit = limit_ % (uint64_t{1} << 20) == 0 ? std::to_string(limit_ >> 20) + " MB"
                                                                : std::to_string(limit_) + " bytes";
  throw std::runtime_error("reading " + what + " would take the inputs held in memory past " + limit +
                           ", more than one run holds; convert them in parts (the command line's --classes "
                           "chooses the classes to convert)");
}

// Puts "a/Z.class" before "a-b/A.class", although '-' is a smaller byte than '/'; a folder's
// content is thus not split by a sibling with a similar name.
bool ComesBeforeInFolderOrder(std::string_view a, std::string_view b) {
  // Comparing whole paths gives the folder order when "/" sorts before every other byte.
  const auto rank = [](char c) { return c == '/' ? -1 : static_cast<int>(static_cast<unsigned char>(c)); };
  return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(),
                                      [&](char x, char y) { return rank(x) < rank(y); });
}

namespace {

// Reads the inputs of one run into a RunInputs, one after the other.
class InputReader {
 public:
  explicit InputReader(const InputReading& how) : how_(how), budget_(how.byteLimit) {}

  // The order of the tests matters: a folder called "x.class" is read as a folder, and a file with
  // that name is taken as a class file without a look at its content.
  void Read(const std::string& inputPath) {
    if (IsExistingDirectory(inputPath)) {
      ReadFolder(inputPath);
    } else if (HasClassExtension(FileNamePart(inputPath))) {
      ReadLooseClassFile(inputPath);
    } else if (GetFileArchiveType(inputPath) == kArchiveDex) {
      OpenDexFile({FileNamePart(inputPath), std::make_shared<const std::string>(ReadWhole(inputPath))});
    } else {
      ReadArchiveOf(inputPath);
    }
  }

  // The DEX classes must be added before the sort to get their places among the others. The sort
  // is stable, so entries with equal names keep their reading order.
  RunInputs Finish() {
    ListDexClasses();
    std::stable_sort(inputs_.classes.begin(), inputs_.classes.end(), [](const ClassSource& a, const ClassSource& b) {
      return ComesBeforeInFolderOrder(a.name, b.name);
    });
    return std::move(inputs_);
  }

 private:
  bool Wanted(const std::string& name) const { return !how_.wanted || how_.wanted(name); }

  std::string ReadWhole(const std::string& path) {
    // The size is charged before the read, so that the budget can refuse the file while none of it
    // is in memory yet.
    budget_.Spend(FileSize(path), [&] { return path; });
    return ReadWholeFile(path);
  }

  // A loose class file takes its own file name, or a free one when an earlier input took it.
  void ReadLooseClassFile(const std::string& path) {
    // The name is taken before the filter is asked, so an unwanted file still uses up its name and
    // the numbering does not depend on the selection.
    std::string name = names_.Take(FileNamePart(path));
    if (!Wanted(name)) return;
    ClassSource source;
    source.bytes = ReadWhole(path);
    source.shown = name;
    source.name = std::move(name);
    inputs_.classes.push_back(std::move(source));
  }

  // The class files under a folder, named by their paths below it, as an archive of the folder
  // would hold them.
  void ReadFolder(const std::string& folder) {
    const std::string prefix = folder.back() == '/' ? folder : folder + "/";
    for (const std::string& relative : FindClassFiles(folder)) {
      if (how_.stopRequested && how_.stopRequested()) return;
      std::string name = names_.Take(relative);
      if (!Wanted(name)) continue;
      ClassSource source;
      source.bytes = ReadWhole(prefix + relative);
      source.shown = name;
      source.name = std::move(name);
      inputs_.classes.push_back(std::move(source));
    }
  }

  void ReadArchiveOf(const std::string& path) {
    ArchiveReadContext context{names_, budget_, how_};
    ArchiveFindings findings = ReadArchive(path, context);
    for (ClassSource& source : findings.classFiles) inputs_.classes.push_back(std::move(source));
    for (EntryInMemory& dex : findings.dexFiles) OpenDexFile({FileNamePart(path) + "!" + dex.name, std::move(dex.bytes)});
    for (std::string& name : findings.versionedWithoutBase) inputs_.versionedWithoutBase.push_back(std::move(name));
  }

  // A DEX file whose header or tables are damaged is one error line of the log, and the run goes on.
  void OpenDexFile(EntryInMemory file) {
    try {
      // The bytes are moved, but the name is passed as it is, because the handler below still
      // needs it. Errors of other types are not caught here and end the reading.
      inputs_.dexFiles.push_back(std::make_unique<DexFile>(std::move(file.bytes), file.name));
    } catch (const DexFormatError& error) {
      inputs_.dexErrors.push_back({file.name, error.what()});
    }
  }

  void ListDexClasses() {
    for (const auto& dex : inputs_.dexFiles) {
      for (uint32_t c = 0; c < dex->ClassCount(); ++c) {
        std::string name = dex->ClassName(c) + ".class";
        if (!Wanted(name)) continue;
        ClassSource source;
        source.shown = dex->Name() + "!" + name;
        source.name = std::move(name);
        // The class refers to its DexFile by a plain pointer, so dexFiles must live as long as the
        // classes do. Moving RunInputs keeps the pointer valid, as each DexFile is a heap object
        // of its own.
        source.dex = dex.get();
        source.dexClass = c;
        inputs_.classes.push_back(std::move(source));
      }
    }
  }

  // Only a reference, so the caller's InputReading must outlive the reader.
  const InputReading& how_;
  InputByteBudget budget_;
  ClassFileNames names_;
  RunInputs inputs_;
};

}  // namespace

RunInputs ReadRunInputs(const std::vector<std::string>& inputPaths, const InputReading& how) {
  InputReader reader(how);
  for (const std::string& path : inputPaths) {
    // A stop leaves the remaining inputs unread, but Finish still returns what was gathered until
    // then.
    if (how.stopRequested && how.stopRequested()) break;
    reader.Read(path);
  }
  return reader.Finish();
}

}  // namespace brastok
