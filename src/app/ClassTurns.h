// The classes of a run converted ahead of their turns on every core and handed over one by one, in
// order, each as the options of its turn make it: the window's check boxes and the settings file's
// change lists may change during a run, and a class converted ahead under others is converted again.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/ClassConversion.h"
#include "app/ClassSources.h"
#include "classfile/ClassReadScratch.h"
#include "translate/ConversionOptions.h"
#include "translate/ParameterListScratch.h"
#include "unitgen/UnitRequest.h"
#include "unitgen/UnitStamps.h"

namespace brastok {

// What became of one class: whether it is a class file at all, and what converting it gave.
struct ClassResult {
  bool isClass = false;
  ConversionOutcome outcome;
};

class ClassTurns {
 public:
  // The request of this moment: the host's options, the run's mode and unit, the change lists as
  // they are now. Asked once ahead and again at every turn, on the calling thread.
  using RequestNow = std::function<UnitRequest()>;

  // `classes` are the run's; each gives back its bytes once its turn is over.
  ClassTurns(std::vector<ClassSource>& classes, RequestNow requestNow, const UnitStamps& stamps,
             std::function<bool()> stopRequested);

  // The classes that pass the class filter under `options` and which of them are Java interfaces,
  // for a single-mode run whose units must know which classes get units of their own before the
  // first is written. Every class is loaded for it, on several threads; a class that cannot be read
  // keeps its error for its turn.
  std::shared_ptr<const RunClassSet> FindRunClasses(const ConversionOptions& options);

  // Converts the classes ahead of their turns under the request of this moment, and calls
  // takeTurn(i) for every class in order on this thread once class i is ready. When takeTurn throws,
  // no further class is started and the exception goes on.
  void ConvertAheadInOrder(const std::function<void(size_t)>& takeTurn);

  // At class i's turn: the error met reading or converting it ahead, if any.
  const std::optional<std::string>& ErrorOf(size_t i) const { return prepared_[i].error; }
  // At class i's turn: its result under the request of this moment, converted again if the one
  // made ahead was made under another; throws the error met then.
  const ClassResult& ResultOfNow(size_t i);
  // The options class i was last converted under.
  const ConversionOptions& OptionsOf(size_t i) const { return prepared_[i].options; }
  // Gives back what class i holds once its turn is over.
  void Finish(size_t i);

 private:
  // The buffers one thread reuses from class to class: for reading class files, for parameter lists.
  struct WorkerScratch {
    ClassReadScratch read;
    ParameterListScratch parameters;
  };
  // One class made ready ahead of its turn: converted under `options` and `changeLists`, or the
  // message of the error met, which the log gives at the class's turn.
  struct PreparedConversion {
    std::optional<std::string> error;
    bool converted = false;  // result.outcome holds the conversion under `options`
    ClassResult result;
    ConversionOptions options;
    std::shared_ptr<const ChangeListSections> changeLists;
  };

  void Prepare(size_t i, const UnitRequest& request, WorkerScratch& scratch);
  void ScratchForWorkers(unsigned workers);

  std::vector<ClassSource>& classes_;
  RequestNow requestNow_;
  const UnitStamps& stamps_;
  std::function<bool()> stopRequested_;
  std::vector<PreparedConversion> prepared_;  // by class; emptied once its turn is over
  std::vector<WorkerScratch> scratch_ = std::vector<WorkerScratch>(1);  // by worker; 0: the calling thread
};

}  // namespace brastok
