// What a unit is written from: its classes (UnitEntries) and a UnitRequest, which the run makes once
// and hands to every unit it writes.
#pragma once

#include <memory>
#include <string>
#include <unordered_set>
#include <vector>

#include "classfile/ClassModel.h"
#include "translate/ConversionOptions.h"
#include "unitgen/ChangeLists.h"

namespace brastok {

class UnitStamps;

// The classes whose units a single-mode run writes, by internal name, and which of them are Java
// interfaces (declared "JI" + name with IsJavaInstanceJI).
struct RunClassSet {
  std::unordered_set<std::string> names;
  std::unordered_set<std::string> interfaces;
};

struct UnitRequest {
  // The options the unit is written with (in a merged unit, those of its first class; each class's
  // own options decide which of its members it declares, see UnitEntry).
  ConversionOptions options;
  // The change lists of the settings file; null: none.
  std::shared_ptr<const ChangeListSections> changeLists;
  // In single mode, the classes of the run that get units of their own: a unit that declares the
  // classes it only refers to leaves these to their units and names their interfaces as those units
  // declare them. Null: none but the unit's own class.
  std::shared_ptr<const RunClassSet> runClasses;
  // The merged unit's whole name (Androidapi.JNI.MyLib); a unit of one class is named after it.
  std::string unitName;
  // Where the banner's time and random GUIDs come from; null: the system (unitgen/UnitStamps.h).
  const UnitStamps* stamps = nullptr;
};

// One place of a unit's list: a class's model and the options it was converted under. A place
// without a model (a class file that gave nothing) declares nothing but still counts for the
// numbers that tell repeated names apart.
struct UnitEntry {
  const TClassFile* model = nullptr;
  ConversionOptions options;
};
using UnitEntries = std::vector<UnitEntry>;

// A unit's text, its name and the units of its uses clause.
struct UnitText {
  std::string text;  // empty when the list declares nothing
  std::string unitName;
  std::vector<std::string> usedUnits;
};

}  // namespace brastok
