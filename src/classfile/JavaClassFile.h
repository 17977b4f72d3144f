// TJavaClassFile: the converter object. One instance stands for one Java class file: it carries the
// conversion options, loads and parses the file into the class-file model below (`Load`), turns it
// into a unit or keeps it for the merged unit (`Convert`), keeps the results that the conversion run
// reads afterwards, and holds the names that the unit writer works out for it.
//
// Its operations live in the room of their concern, each room a library that links only the rooms
// below it: loading, the model and the class filter in src/classfile/, the pool lookups, member
// translation and unit naming in src/translate/, `Convert` and the unit writer in src/unitgen/.
//
// The class-file format (big-endian throughout):
//   u4 magic (0xCAFEBABE) | u2 minor | u2 major | u2 constant_pool_count | cp_info[count - 1]
//   u2 access_flags | u2 this_class | u2 super_class | u2 interfaces_count | u2[interfaces_count]
//   u2 fields_count | field_info[] | u2 methods_count | method_info[] | u2 attributes_count |
//   attribute_info[]
// cp_info is a one-byte tag followed by a body whose size the tag decides; Long and Double take two
// pool slots. field_info and method_info are u2 access_flags, u2 name_index, u2 descriptor_index,
// u2 attributes_count, attribute_info[]. attribute_info is u2 name_index, u4 length, then `length`
// bytes whose layout the attribute's name decides.
//
// The outline of the file (everything but the bodies of attributes) must lie inside the data: a file
// that ends before its version, a pool entry, a count, a row of the top-level tables, a member's
// header or an attribute's header, or whose attribute runs past the end by its declared length, is
// truncated, and loading it throws TruncatedClassFileError. Inside the attributes, parsing never
// fails: an unrecognised constant-pool tag ends the pool, every attribute is left by its declared
// length, and reads that pass the end of the data yield zeros. Tables are sized from the counts the
// file claims, but only the rows that can begin within the bytes left in their enclosing extent are
// stored, so memory stays proportional to the file's size.
#pragma once

#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "classfile/ByteArray.h"
#include "classfile/ConversionOptions.h"
#include "classfile/Table.h"

namespace brastok {

class TJavaClassFile;
class ClassReadScratch;
class DexFile;
// Types of the translation room that some of the operations below take.
class ClassNameChanges;
class PascalTypeCache;
struct ParameterListScratch;
// The unit room's source of the banner's time and of random GUIDs.
class UnitStamps;

// An ordered list of converters that does not own them; entries may be null.
using TJavaClassFileList = std::vector<TJavaClassFile*>;

// The classes whose units a single-mode run writes, by internal name, and which of them are Java
// interfaces (declared "JI" + name with IsJavaInstanceJI).
struct RunClassSet {
  std::unordered_set<std::string> names;
  std::unordered_set<std::string> interfaces;
};

// A class file that ends inside its outline. The message is one line: "class file truncated: ", the
// item that does not fit, its offset, the bytes it needs and the bytes left.
class TruncatedClassFileError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class TJavaClassFile {
 public:
  // ---- Class-file model ---------------------------------------------------------------------------
  struct TCp_Info {
    uint8_t Tag = 0;  // 0 for an entry that was not read
    TByteArray Info;  // body by tag, numbers in native byte order
  };

  struct TMethod_Attribute_Info_Exception_table {
    uint16_t start_pc = 0, end_pc = 0, handler_pc = 0, catch_type = 0;
  };
  struct TAttribute_Info_StackMapTable_stack_map_frame {
    uint8_t frame_type = 0;
  };
  struct TAttribute_Info_LineNumberTable {
    uint16_t Start_PC = 0, Line_Number = 0;
  };
  struct TAttribute_Info_LocalVariableTable {
    uint16_t Start_PC = 0, Length = 0, Name_Index = 0, Descriptor_Index = 0, Index = 0;
  };
  struct TAttribute_Info_LocalVariableTypeTable {
    uint16_t Start_PC = 0, Length = 0, Name_Index = 0, signature_index = 0, Index = 0;
  };
  struct TAttribute_Info_InnerClass {
    uint16_t inner_class_info_index = 0, outer_class_info_index = 0, inner_name_index = 0,
             inner_class_access_flags = 0;
  };
  struct TAttribute_Info_MethodParameter {
    uint16_t name_index = 0, access_flags = 0;  // name_index 0: the parameter has no name
  };

  struct TMethod_Attribute_Info_code_attributes_table {
    uint16_t code_attribute_name_index = 0;
    uint32_t code_attribute_length = 0;
    uint16_t number_of_entries = 0;
    TTable<TAttribute_Info_StackMapTable_stack_map_frame> stack_map_frames;
    TTable<TAttribute_Info_LineNumberTable> LineNumberTables;
    TTable<TAttribute_Info_LocalVariableTable> LocalVariableTables;
    TTable<TAttribute_Info_LocalVariableTypeTable> LocalVariableTypeTables;
    // One storage place for the row count of whichever table this attribute carries.
    union {
      uint16_t line_number_table_length = 0;
      uint16_t Local_Variable_Table_Length;
      uint16_t local_variable_type_table_length;
      uint16_t StackMapTable_length;
    };
  };

  struct TAttribute_Info_Annotation_annotation_element_value_pair {
    uint16_t element_name_index = 0;
    uint8_t tag = 0;
    uint16_t constant_value_index = 0;
    uint16_t type_name_index = 0;
    uint16_t const_name_index = 0;
    uint16_t class_info_index = 0;
    TTable<uint8_t> annotation;  // never filled
    uint16_t num_values = 0;
    TTable<uint8_t> element_value;  // never filled
  };
  struct TAttribute_Info_Annotation_annotation {
    uint16_t type_index = 0;
    uint16_t num_element_value_pairs = 0;
    TTable<TAttribute_Info_Annotation_annotation_element_value_pair> element_value_pairs;
  };
  struct TAttribute_Info_Annotation {
    uint16_t num_annotations = 0;
    TTable<TAttribute_Info_Annotation_annotation> annotations;
  };

  struct TAttribute_Info {
    uint16_t Attribute_Name_Index = 0;
    uint32_t attribute_length = 0;
    uint16_t Max_Stack = 0;
    uint16_t Max_Locals = 0;
    uint32_t Code_Length = 0;
    TTable<uint8_t> Code;  // declared for the bytecode, which is skipped and never stored
    uint16_t Exception_Table_Length = 0;
    TTable<TMethod_Attribute_Info_Exception_table> Exception_tables;
    uint16_t code_attributes_count = 0;
    TTable<TMethod_Attribute_Info_code_attributes_table> code_attributes;
    uint16_t number_of_exceptions = 0;
    TTable<uint16_t> exception_index_table;
    uint16_t number_of_classes = 0;
    TTable<TAttribute_Info_InnerClass> classes;
    uint16_t class_index = 0;
    uint16_t method_index = 0;
    uint8_t parameters_count = 0;  // MethodParameters
    TTable<TAttribute_Info_MethodParameter> parameters;
    TTable<uint8_t> debug_extension;
    TAttribute_Info_Annotation RuntimeVisibleAnnotations;
    TAttribute_Info_Annotation RuntimeInvisibleAnnotations;
    TAttribute_Info_Annotation RuntimeVisibleParameterAnnotations;
    TAttribute_Info_Annotation RuntimeInvisibleParameterAnnotations;
    TAttribute_Info_Annotation AnnotationDefaults;
    // One storage place for the single index that ConstantValue, Signature or SourceFile carries.
    union {
      uint16_t Constant_Values_Index = 0;
      uint16_t signature_index;
      uint16_t SourceFile_Index;
      uint16_t Synthetic_Index;
      uint16_t Deprecated_Index;
    };
  };

  struct TField_Info {
    uint16_t Access_Flags = 0;
    uint16_t Name_Index = 0;
    std::string Name;         // filled by PrepareMembers
    std::string Name_Pascal;  // filled by PrepareMembers
    std::string Name_C;       // filled by PrepareMembers
    std::string Descriptor;   // filled by PrepareMembers
    uint16_t Descriptor_Index = 0;
    uint16_t Attributes_Count = 0;
    TTable<TAttribute_Info> Attributes;
  };

  struct TMethod_Info {
    uint16_t Access_Flags = 0;
    uint16_t Name_Index = 0;
    std::string Name;
    std::string Name_Pascal;
    std::string Name_C;
    std::string Descriptor;
    bool IsOverload = false;  // set by PrepareMembers
    uint16_t Descriptor_Index = 0;
    uint16_t Attributes_Count = 0;
    TTable<TAttribute_Info> Attributes;
  };

  struct TClassFile {
    uint32_t Magic = 0;
    uint16_t Minor = 0;
    uint16_t Major = 0;
    uint16_t ConstantPoolCount = 0;
    std::vector<TCp_Info> ConstantPool;  // indexed by the class file's own pool index
    uint16_t AccessFlags = 0;
    uint16_t ThisClass = 0;
    uint16_t SuperClass = 0;
    uint16_t InterfacesCount = 0;
    std::vector<uint16_t> Interfaces;
    uint16_t FieldsCount = 0;
    std::vector<TField_Info> Fields;
    uint16_t MethodsCount = 0;
    std::vector<TMethod_Info> Methods;
    uint16_t AttributesCount = 0;
    TTable<TAttribute_Info> Attributes;
    // The bodies of the pool's long Utf8 entries, which those entries point into; declared last, so
    // that it outlives the pool when a model is destroyed or assigned.
    TByteStore LongPoolBodies;
  };

  // Access-flag bits that the filters read.
  static constexpr uint16_t ACC_PUBLIC = 0x0001;
  static constexpr uint16_t ACC_PRIVATE = 0x0002;
  static constexpr uint16_t ACC_PROTECTED = 0x0004;
  static constexpr uint16_t ACC_STATIC = 0x0008;
  static constexpr uint16_t ACC_INTERFACE = 0x0200;
  static constexpr uint16_t ACC_SYNTHETIC = 0x1000;
  static constexpr uint16_t ACC_MODULE = 0x8000;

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
  const std::string& LastClassVersion() const { return FLastClassVersion; }
  int32_t UnknownPoolTagCount() const { return FUnknownPoolTagCount; }
  bool IsLastNotAClass() const { return FIsLastNotAClass; }
  const TClassFile& ClassFile() const { return FClassFile; }
  // Drops the parsed model and keeps the results above. The run calls it as soon as nothing will
  // read the model again, so that a single-mode run does not hold every class of an archive.
  void ReleaseClassFile() { FClassFile = TClassFile{}; }

  // ---- Class access filter, version text, pool entries (src/classfile/) -----------------------------
  bool IsClassAccessible(uint16_t accessFlags) const;
  // The same, and the class's simple name (after the last "/", "$" read as "_") must be a Pascal
  // identifier: package-info, which older compilers mark as a plain interface, names no type.
  bool IsClassAccessible(uint16_t accessFlags, std::string_view internalName) const;
  static std::string ClassVersionString(uint16_t Major, uint16_t Minor);
  // The pool entry at `index`, or an empty entry when the index lies past the pool.
  const TCp_Info& PoolEntry(uint32_t index) const;
  // True when the Utf8 entry at `index` spells the ASCII text `name`, ASCII letters compared
  // without case; the same answer as comparing GetUtf8Text, without decoding.
  bool IsUtf8EntryNamed(uint32_t index, std::string_view name) const;

  // ---- Constant-pool lookups and identifier rules (src/translate/) ----------------------------------
  static std::string DecodeUtf8Entry(const TCp_Info& entry);
  // The same text as a view: of the entry's own bytes when they are all ASCII (most are), else of
  // `scratch`, into which the text is decoded.
  static std::string_view Utf8EntryView(const TCp_Info& entry, std::string& scratch);
  std::string GetUtf8Text(uint32_t index) const;
  std::string GetConstantName(uint32_t index) const;
  std::string GetClassNameAt(uint32_t index) const;
  std::string GetThisClassName() const;
  std::string GetSuperClassName() const;
  static std::string EscapeReservedWord(const std::string& name, bool ForParameter);
  static std::string EscapeMemberName(const std::string& name) { return EscapeReservedWord(name, false); }
  static std::string MemberNameFromEntry(const TCp_Info& entry);

  // ---- Member translation (src/translate/) ----------------------------------------------------------
  void PrepareMembers();
  bool IsItemAccessible(uint16_t accessFlags) const;
  bool IsItemVisible(uint16_t accessFlags) const;
  bool IsStaticItemVisible(uint16_t accessFlags) const;
  bool IsInstanceItemVisible(uint16_t accessFlags) const;
  // The parameter list of a method, its class types renamed by `changes`.
  std::string BuildParameterList(const TMethod_Info& method, const ClassNameChanges& changes) const;
  // The same, appended to `out`, with the types taken from the writer's cache and the working
  // buffers of `scratch` (translate/ParameterListScratch.h).
  void AppendParameterList(const TMethod_Info& method, PascalTypeCache& types, ParameterListScratch& scratch,
                           std::string& out) const;
  bool IsDeprecated(const TMethod_Info& method) const;

  // ---- Unit naming (src/translate/) -----------------------------------------------------------------
  // The class's internal name, or, when the class file names none, one made from the file's path.
  std::string MakeClassName() const;
  void MakeUnitName(std::string& className, std::string& unitName);
  void UpdateLastNames();
  static std::string SimpleClassName(const std::string& internalName);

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
  friend class ClassFileParser;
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
  int32_t FUnknownPoolTagCount = 0;
  TClassFile FClassFile;
  std::string FBaseDir;
  std::string FFileName;
  std::string FLastUnitName;
  std::string FLastClassVersion;
  std::string FLastJavaClassName;
  std::string FLastClassName;
  bool FIsLastNotAClass = false;

  ConversionOptions FOptions;
  std::shared_ptr<const RunClassSet> FRunClasses;
  std::vector<std::string> FLastUsedUnits;
};

}  // namespace brastok
