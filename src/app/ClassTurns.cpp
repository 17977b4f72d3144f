#include "app/ClassTurns.h"

#include <exception>
#include <stdexcept>
#include <utility>

#include "app/OptionTable.h"
#include "base/AheadOfTurn.h"
#include "base/ParallelFor.h"
#include "classfile/ClassReading.h"
#include "translate/MemberTranslation.h"
#include "translate/UnitNaming.h"

namespace brastok {

namespace {

// Threads pay off once the class files outnumber this.
constexpr size_t kFilesWorthAThread = 256;
// How many classes may be converted ahead of the one being logged and saved: enough to keep every
// core busy, few enough that the units waiting for their turn take little memory.
constexpr size_t kClassesAhead = 128;

// Loads a class into `model`; false when a class file turns out to be no class file. The class
// file's bytes stay, so that a class can be loaded again when it has to be converted again.
bool LoadClass(const ClassSource& source, TClassFile& model, ClassReadScratch& scratch) {
  if (source.dex != nullptr) {
    ReadDexClass(*source.dex, source.dexClass, model, scratch);
    return true;
  }
  return ReadClassFile(source.bytes, source.name, model, scratch);
}

// Gives back the memory `value` holds. Assigning an empty value would not do: a string assigned an
// empty one keeps its buffer (a unit's text reserves 16 KiB), and a run holds one per class.
template <class T>
void Release(T& value) {
  T gone(std::move(value));
  value = T{};
}

}  // namespace

ClassTurns::ClassTurns(std::vector<ClassSource>& classes, RequestNow requestNow, const UnitStamps& stamps,
                       std::function<bool()> stopRequested)
    : classes_(classes),
      requestNow_(std::move(requestNow)),
      stamps_(stamps),
      stopRequested_(std::move(stopRequested)),
      prepared_(classes.size()) {}

void ClassTurns::ScratchForWorkers(unsigned workers) {
  if (scratch_.size() < workers) scratch_.resize(workers);
}

std::shared_ptr<const RunClassSet> ClassTurns::FindRunClasses(const ConversionOptions& options) {
  std::vector<std::string> names(classes_.size());
  std::vector<char> interfaces(classes_.size(), 0);
  const unsigned threads = WorkerThreads(classes_.size(), kFilesWorthAThread);
  ScratchForWorkers(threads);
  ParallelFor(classes_.size(), threads, [&](size_t i, unsigned worker) {
    if (stopRequested_()) return;  // the run ends at the next file's turn
    try {
      TClassFile model;  // given back by the thread that made it, at once: it is loaded again at its turn
      if (!LoadClass(classes_[i], model, scratch_[worker].read)) return;
      std::string name = MakeClassName(model);
      const uint16_t flags = model.AccessFlags;
      if (IsClassAccessible(flags, name, options)) names[i] = std::move(name);
      interfaces[i] = (flags & ACC_INTERFACE) != 0;
    } catch (const std::exception& error) {
      prepared_[i].error = error.what();  // logged at the file's turn
    }
  });
  auto classes = std::make_shared<RunClassSet>();
  for (size_t i = 0; i < names.size(); ++i) {
    if (names[i].empty()) continue;
    if (interfaces[i]) classes->interfaces.insert(names[i]);
    classes->names.insert(std::move(names[i]));
  }
  return classes;
}

// The classes are converted ahead of their turns, on every core, with the request of this moment;
// each turn comes in order, in the same words as when each class is converted only at its turn.
void ClassTurns::ConvertAheadInOrder(const std::function<void(size_t)>& takeTurn) {
  const size_t count = classes_.size();
  const UnitRequest request = requestNow_();
  const unsigned threads = WorkerThreads(count, kFilesWorthAThread);
  const unsigned helpers = threads > 1 ? threads : 0;  // else each class in its turn, on this thread
  ScratchForWorkers(helpers + 1);
  PrepareAheadTakeTurnsInOrder(
      count, helpers, kClassesAhead,
      [&](size_t i, unsigned worker) {
        if (!stopRequested_()) Prepare(i, request, scratch_[worker]);
      },
      takeTurn);
}

void ClassTurns::Prepare(size_t i, const UnitRequest& request, WorkerScratch& scratch) {
  PreparedConversion& p = prepared_[i];
  if (p.error) return;
  try {
    // The model lives and dies on this thread: memory given back by another thread than the one that
    // took it waits for that thread's allocator, which is busy with the next classes.
    TClassFile model;
    p.result.isClass = LoadClass(classes_[i], model, scratch.read);
    p.result.outcome = p.result.isClass ? ConvertClass(model, request, stamps_, scratch.parameters) : ConversionOutcome{};
    p.options = request.options;
    p.changeLists = request.changeLists;
    p.converted = true;
  } catch (const std::exception& error) {
    p.error = error.what();  // logged at the file's turn
  }
}

const ClassResult& ClassTurns::ResultOfNow(size_t i) {
  PreparedConversion& p = prepared_[i];
  const UnitRequest request = requestNow_();
  if (!p.converted || !SameOptions(p.options, request.options) || p.changeLists != request.changeLists) {
    Prepare(i, request, scratch_.front());
    if (p.error) throw std::runtime_error(*p.error);
  }
  return p.result;
}

void ClassTurns::Finish(size_t i) {
  classes_[i].ReleaseBytes();
  Release(prepared_[i]);
}

}  // namespace brastok
