// The reference units: every class of kReferenceClasses in its own unit, and all of them in one
// merged unit. A Linux build wrote them once with fixed stamps (tests/app/WriteReferenceUnits.cpp)
// and they are checked in under tests/fixtures/reference-units; the unit file test writes them again,
// on whatever system it runs, from copies of the same class files and compares.
#pragma once

#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "base/Platform.h"
#include "support/TestClass.h"
#include "app/UnitFile.h"

namespace brastok::testing {

// Classes of the fixture set classes-17: a class with nested types, and a small hierarchy with an
// interface whose units use each other.
inline const std::vector<std::string> kReferenceClasses = {"org/sample/Counter", "fixtures/unitgen/Base",
                                                           "fixtures/unitgen/Middle", "fixtures/unitgen/Leaf",
                                                           "fixtures/unitgen/Listener"};

inline const std::string kReferenceMergedUnit = "Androidapi.JNI.ReferenceSamples";

// Converts the reference classes below `classesDir` (internal name + ".class") and saves the
// units in `outputDir` as the program does: single/<unit>.pas and merged/<merged unit>.pas. The
// banner's time and the GUIDs come from `stamps` (none: the system's). Returns the saved files' paths,
// relative to `outputDir`, in the order written.
inline std::vector<std::string> WriteReferenceUnits(const std::string& classesDir,
                                                    const std::string& outputDir,
                                                    const UnitStamps* stamps = nullptr) {
  std::vector<std::string> written;
  for (const char* folder : {"/single", "/merged"})
    std::filesystem::create_directories(PathFromUtf8(outputDir + folder));
  std::vector<std::unique_ptr<TestClass>> merged;
  TestClassList mergedList;
  for (const std::string& name : kReferenceClasses) {
    const std::string file = classesDir + "/" + name + ".class";
    TestClass single;
    const std::string text = single.Load(file, classesDir) ? single.ConvertLoaded(stamps) : std::string();
    if (text.empty()) throw std::runtime_error("no unit for " + file);
    const std::string unitFile = "single/" + single.LastUnitName() + ".pas";
    SaveUnitText(outputDir + "/" + unitFile, text);
    written.push_back(unitFile);

    merged.push_back(std::make_unique<TestClass>());
    merged.back()->options.MultiMode = true;
    merged.back()->Convert(file, classesDir);
    mergedList.push_back(merged.back().get());
  }
  const std::string unitFile = "merged/" + kReferenceMergedUnit + ".pas";
  SaveUnitText(outputDir + "/" + unitFile, MergedUnitText(mergedList, kReferenceMergedUnit, stamps));
  written.push_back(unitFile);
  return written;
}

}  // namespace brastok::testing
