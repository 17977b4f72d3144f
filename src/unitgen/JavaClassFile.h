// TJavaClassFile: the converter of one class. It carries the conversion options, loads the class
// into its model (classfile/ClassReading.h), turns it into a unit or keeps it for the merged unit
// (`Convert`), keeps the results that the conversion run reads afterwards, and holds the names that
// the unit writer works out for it. The model is read through the translation's functions
// (translate/), which change nothing in it.
#pragma once

#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "classfile/ClassModel.h"
#include "classfile/ConversionOptions.h"
#include "translate/MemberTranslation.h"

namespace brastok {

class TJavaClassFile;
class ClassReadScratch;
class DexFile;
// The source of the banner's time and of random GUIDs.
class UnitStamps;

// An ordered list of converters that does not own them; entries may be null.
using TJavaClassFileList = std::vector<TJavaClassFile*>;

// The classes whose units a single-mode run writes, by internal name, and which of them are Java
// interfaces (declared "JI" + name with IsJavaInstanceJI).
struct RunClassSet {
  std::unordered_set<std::string> names;
  std::unordered_set<std::string> interfaces;
};

class TJavaClassFile {
 public:
  // ---- Life cycle and loading (src/classfile/) ------------------------------------------------------
  TJavaClassFile();  // option defaults: IsGetNoAccessForClass and IsAutoAddRegisterTypes on

  // Reads the file AFileName and parses it into the model; false when it is no class file (it does
  // not start with the magic number). Throws std::runtime_error naming the file when it cannot be
  // read, and TruncatedClassFileError when the file ends inside its outline (IsLastNotAClass is then
  // false, and the model holds what was read before the end). BaseDir is the folder that the file's
  // class name is taken relative to when the file names none.
  bool Load(const std::string& AFileName, const std::string& BaseDir);
  // The same on bytes already in memory; AFileName and BaseDir only name the file.
  bool LoadData(std::string_view data, const std::string& AFileName, const std::string& BaseDir);
  // Lays class `classIndex` of a DEX file into the model, as a class file with the same
  // declarations would have filled it (see DexClassReader.cpp); always true. The file is named
  // "<dex name>!<internal name>.class". Throws DexFormatError when the class's data is damaged.
  bool LoadDexClass(const DexFile& dex, uint32_t classIndex);
  // The three above, working in the buffers of `scratch` (see ClassReadScratch.h); the forms without
  // it use buffers of their own.
  bool Load(const std::string& AFileName, const std::string& BaseDir, ClassReadScratch& scratch);
  bool LoadData(std::string_view data, const std::string& AFileName, const std::string& BaseDir,
                ClassReadScratch& scratch);
  bool LoadDexClass(const DexFile& dex, uint32_t classIndex, ClassReadScratch& scratch);

  // ---- Options (read-write) -----------------------------------------------------------------------
  const std::string& IniFileName() const { return FIniFileName; }
  void SetIniFileName(const std::string& value) { FIniFileName = value; }
  const ConversionOptions& Options() const { return FOptions; }
  void SetOptions(const ConversionOptions& value) { FOptions = value; }
  bool IsGetNoAccessForClass() const { return FOptions.IsGetNoAccessForClass; }
  void SetIsGetNoAccessForClass(bool value) { FOptions.IsGetNoAccessForClass = value; }
  bool IsGetNoAccessForItem() const { return FOptions.IsGetNoAccessForItem; }
  void SetIsGetNoAccessForItem(bool value) { FOptions.IsGetNoAccessForItem = value; }
  bool IsAutoAddDefineANDROID() const { return FOptions.IsAutoAddDefineANDROID; }
  void SetIsAutoAddDefineANDROID(bool value) { FOptions.IsAutoAddDefineANDROID = value; }
  bool IsJavaInstanceJI() const { return FOptions.IsJavaInstanceJI; }
  void SetIsJavaInstanceJI(bool value) { FOptions.IsJavaInstanceJI = value; }
  bool IsAutoAddRegisterTypes() const { return FOptions.IsAutoAddRegisterTypes; }
  void SetIsAutoAddRegisterTypes(bool value) { FOptions.IsAutoAddRegisterTypes = value; }
  bool IsAutoAddTypeSignatures() const { return FOptions.IsAutoAddTypeSignatures; }
  void SetIsAutoAddTypeSignatures(bool value) { FOptions.IsAutoAddTypeSignatures = value; }
  bool IsUsesSuperClass() const { return FOptions.IsUsesSuperClass; }
  void SetIsUsesSuperClass(bool value) { FOptions.IsUsesSuperClass = value; }
  bool MultiMode() const { return FOptions.MultiMode; }
  void SetMultiMode(bool value) { FOptions.MultiMode = value; }
  bool RenameDuplicateClassNameTo_NNN() const { return FOptions.RenameDuplicateClassNameTo_NNN; }
  void SetRenameDuplicateClassNameTo_NNN(bool value) { FOptions.RenameDuplicateClassNameTo_NNN = value; }
  bool IsDeclareExternalTypes() const { return FOptions.IsDeclareExternalTypes; }
  void SetIsDeclareExternalTypes(bool value) { FOptions.IsDeclareExternalTypes = value; }
  // The classes whose units the run writes. In single mode, a unit that declares the classes it
  // only refers to leaves these to their own units, and names their interfaces as those units
  // declare them; null: none but this one.
  void SetRunClasses(std::shared_ptr<const RunClassSet> classes) { FRunClasses = std::move(classes); }

  // ---- Results (read-only) ------------------------------------------------------------------------
  const std::string& LastJavaClassName() const { return FLastJavaClassName; }
  const std::string& LastClassName() const { return FLastClassName; }
  const std::string& LastUnitName() const { return FLastUnitName; }
  // The units named in the uses clause of the unit written last for this class alone.
  const std::vector<std::string>& LastUsedUnits() const { return FLastUsedUnits; }
  bool IsLastNotAClass() const { return FIsLastNotAClass; }
  const TClassFile& ClassFile() const { return FClassFile; }
  // Drops the parsed model and keeps the results above. The run calls it as soon as nothing will
  // read the model again, so that a single-mode run does not hold every class of an archive.
  void ReleaseClassFile() {
    FClassFile = TClassFile{};
    FMembers = PreparedMembers{};
  }

  // The members as the unit writer prepared them for the unit written last.
  const PreparedMembers& Members() const { return FMembers; }

  // ---- Naming (unitgen/Conversion.cpp) ------------------------------------------------------------
  // The class's name (MakeClassName) and its unit's name, kept as the results above.
  void MakeUnitName(std::string& className, std::string& unitName);
  void UpdateLastNames();

  // ---- Conversion and the unit writer (src/unitgen/) ------------------------------------------------
  // Loads the class file AFileName and parses it; returns the unit text in single mode, "MultiMode"
  // in merged mode, or empty when the file is no class file or the class is not to be declared.
  // Throws std::runtime_error naming the file when it cannot be read, and TruncatedClassFileError
  // when it ends inside its outline (see Load). AJarName is not used.
  std::string Convert(const std::string& AFileName, const std::string& BaseDir, const std::string& AJarName);
  // The same on bytes already in memory; AFileName and BaseDir only name the file.
  std::string ConvertData(std::string_view data, const std::string& AFileName, const std::string& BaseDir);
  // What Convert returns, for a converter whose Load (or LoadData) returned true: the class filter
  // and the mode are applied with the options the converter has now. A unit takes the banner's time
  // and its random GUIDs from `stamps`; the form without it from the system (unitgen/UnitStamps.h).
  std::string ConvertLoaded();
  std::string ConvertLoaded(const UnitStamps& stamps);
  // The unit of this class alone.
  std::string ConvertSingle(const UnitStamps& stamps);
  // The text of one unit declaring every non-null entry of JVFList; AJarName comes back as the path
  // of the merged unit's file. Empty when the list holds no non-null entry. The change lists are read
  // from the settings file of the list's first entry at every call.
  static std::string ConvertToDelphiUnits(const TJavaClassFileList& JVFList, std::string& AJarName);
  static std::string ConvertToDelphiUnits(const TJavaClassFileList& JVFList, std::string& AJarName,
                                          const UnitStamps& stamps);

 private:
  friend class UnitWriter;
  friend class ClassNaming;
  friend class UsesClauseBuilder;

  void ClearResults();

  // Naming fields, written by the unit writer.
  std::string FObjectClassClassName;
  std::string FObjectClassName;
  std::string FThisClass;
  std::string FThisClass_Signature;
  std::string FSuperClass;
  std::string FUnitName;
  std::string FJavaClass_Str;
  std::string FSuperClass_Str;
  std::string FSuperClass_Signature;
  std::string FSuperClass_Unit;  // "Unit." where a single-class unit must qualify the super class
  std::string FJavaClass;

  std::string FIniFileName;
  TClassFile FClassFile;
  PreparedMembers FMembers;
  std::string FLastUnitName;
  std::string FLastJavaClassName;
  std::string FLastClassName;
  bool FIsLastNotAClass = false;

  ConversionOptions FOptions;
  std::shared_ptr<const RunClassSet> FRunClasses;
  std::vector<std::string> FLastUsedUnits;
};

}  // namespace brastok
