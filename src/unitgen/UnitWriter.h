// The unit writer: the complete text of one Object Pascal unit for Delphi's Android JNI bridge from
// a list of parsed converters. The layout: banner, unit heading, uses clause, forward declarations,
// per class a class interface, an instance interface and an import class, then the implementation
// part with the optional type registration. Every line ends with CR LF.
#pragma once

#include <ctime>
#include <string>

#include "unitgen/JavaClassFile.h"
#include "unitgen/UnitStamps.h"

namespace brastok {

// The merged unit's name for an archive path: "Androidapi.JNI." + the archive's file name without
// extension, made a valid unit name (lib-1.2.jar gives Androidapi.JNI.lib_1_2).
std::string MergedUnitName(const std::string& archivePath);

// The text of one unit declaring every non-null entry of `list`, as ConvertToDelphiUnits writes it,
// but with the merged unit's whole name given instead of made from an archive path (a list of one
// place gives that class's own unit). Empty when the list holds no non-null entry.
// The banner's time and the random GUIDs come from `stamps`.
std::string MergedUnitText(const TJavaClassFileList& list, const std::string& unitName,
                           const UnitStamps& stamps = SystemUnitStamps());

// The date and time of SystemUnitStamps in the user's locale: short date, one blank, long time; the
// time is left out at exactly midnight.
std::string GenerationTimeText();
std::string GenerationTimeText(const std::tm& local);

}  // namespace brastok
