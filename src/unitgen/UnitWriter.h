// The unit writer: the complete text of one Object Pascal unit for Delphi's Android JNI bridge from
// the models of its classes. The layout: banner, unit heading, uses clause, forward declarations,
// per class a class interface, an instance interface and an import class, then the implementation
// part with the optional type registration. Every line ends with CR LF.
#pragma once

#include <ctime>
#include <string>

#include "unitgen/UnitRequest.h"
#include "unitgen/UnitStamps.h"

namespace brastok {

// The merged unit's name for an archive path: "Androidapi.JNI." + the archive's file name without
// extension, made a valid unit name (lib-1.2.jar gives Androidapi.JNI.lib_1_2).
std::string MergedUnitName(const std::string& archivePath);

// The unit that declares the classes of `entries`: of the one class of a list of one place (named
// after the class), else of all of them (named request.unitName). Its text is empty when no entry
// has a model. The change lists, the run's classes, the time and the GUIDs come from `request`.
UnitText WriteUnit(const UnitEntries& entries, const UnitRequest& request);

// The date and time of SystemUnitStamps in the user's locale: short date, one blank, long time; the
// time is left out at exactly midnight.
std::string GenerationTimeText();
std::string GenerationTimeText(const std::tm& local);

}  // namespace brastok
