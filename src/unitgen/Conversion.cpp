// The converter's one operation: load a class file, decide whether it is declared at all, and give
// its unit (single mode) or keep its names for the merged unit (merged mode).
#include "base/Text.h"
#include "translate/MemberTranslation.h"
#include "translate/UnitNaming.h"
#include "unitgen/JavaClassFile.h"
#include "unitgen/UnitStamps.h"

namespace brastok {

std::string TJavaClassFile::Convert(const std::string& AFileName, const std::string& BaseDir,
                                    const std::string& /*AJarName*/) {
  if (!Load(AFileName, BaseDir)) return {};
  return ConvertLoaded();
}

std::string TJavaClassFile::ConvertData(std::string_view data, const std::string& AFileName,
                                        const std::string& BaseDir) {
  if (!LoadData(data, AFileName, BaseDir)) return {};
  return ConvertLoaded();
}

std::string TJavaClassFile::ConvertLoaded() { return ConvertLoaded(SystemUnitStamps()); }

void TJavaClassFile::MakeUnitName(std::string& className, std::string& unitName) {
  className = MakeClassName(FClassFile);
  unitName = JavaUnitName(ReplaceAll(ReplaceAll(className, '/', '.'), '$', '_'));
  FLastUnitName = unitName;
  FLastClassName = className;
}

void TJavaClassFile::UpdateLastNames() {
  std::string className, unitName;
  MakeUnitName(className, unitName);
}

std::string TJavaClassFile::ConvertLoaded(const UnitStamps& stamps) {
  if (!IsClassAccessible(FClassFile.AccessFlags, MakeClassName(FClassFile), FOptions)) return {};
  if (FOptions.MultiMode) {
    UpdateLastNames();
    return "MultiMode";
  }
  return ConvertSingle(stamps);
}

std::string TJavaClassFile::ConvertSingle(const UnitStamps& stamps) {
  const TJavaClassFileList self{this};
  std::string jarName;  // the single-class unit is named after the class; the jar name is dropped
  return ConvertToDelphiUnits(self, jarName, stamps);
}

}  // namespace brastok
