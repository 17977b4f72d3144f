// What a unit is planned from: its classes (UnitEntries) and a UnitRequest, which the run makes once
// and hands to every unit it plans.
#pragma once

#include <memory>
#include <string>
#include <unordered_set>
#include <utility>
#include <vector>

#include "classfile/ClassModel.h"
#include "translate/ConversionOptions.h"
#include "translate/KnownDeclarations.h"
#include "translate/MemberTranslation.h"
#include "unitgen/ChangeLists.h"

namespace brastok {

// A unit declares the one class it is named after (single mode), or every class of the run's list
// under the run's unit name (merged mode).
enum class UnitMode { kSingle, kMerged };

// The classes whose units a single-mode run writes, by internal name, and which of them are Java
// interfaces (declared "JI" + name with IsJavaInstanceJI).
struct RunClassSet {
  std::unordered_set<std::string> names;
  std::unordered_set<std::string> interfaces;
};

struct UnitRequest {
  UnitMode mode = UnitMode::kSingle;
  // The options the unit is written with (in a merged unit, those of its first class; each class's
  // own options decide which of its members it declares, see UnitEntry).
  ConversionOptions options;
  // The change lists of the settings file; null: none.
  std::shared_ptr<const ChangeListSections> changeLists;
  // In single mode, the classes of the run that get units of their own: a unit that declares the
  // classes it only refers to leaves these to their units and names their interfaces as those units
  // declare them. Null: none but the unit's own class.
  std::shared_ptr<const RunClassSet> runClasses;
  // The classes that units the user has declare (the RTL's, the user's own); null: none.
  std::shared_ptr<const KnownDeclarations> known;
  // The merged unit's whole name (Androidapi.JNI.MyLib); a unit of one class is named after it.
  std::string unitName;
};

// One place of a unit's list: a class as the unit declares it, and the options it was converted
// under. A place without a class (a class file that gave nothing) declares nothing but still counts
// for the numbers that tell repeated names apart.
struct UnitEntry {
  UnitEntry() = default;  // a place without a class
  UnitEntry(std::shared_ptr<const PreparedClass> prepared, const ConversionOptions& options)
      : prepared(std::move(prepared)), options(options) {}
  // The class of `model`, prepared under `options`, named as its model names it (MakeClassName).
  UnitEntry(const TClassFile& model, const ConversionOptions& options);

  std::shared_ptr<const PreparedClass> prepared;
  ConversionOptions options;
};
using UnitEntries = std::vector<UnitEntry>;

}  // namespace brastok
