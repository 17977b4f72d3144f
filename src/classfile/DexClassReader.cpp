// Lays one class of a DEX file into the class-file model, as a class file holding the same
// declarations would have filled it, so that everything after loading works unchanged:
//  - a constant pool of the texts the class needs: its names, its members' names and descriptors
//    (a method's descriptor is put together from its proto), and the attribute names below;
//  - the class's access flags, this class, super class and interfaces;
//  - the fields and methods in the order the DEX file stores them (static fields, instance fields,
//    then direct and virtual methods), their access flags cut to the 16 bits a class file has;
//  - per method, the parameter names of its debug information as the rows of a LocalVariableTable
//    inside a Code attribute, at the slots a Java compiler gives parameters; the annotation
//    dalvik.annotation.MethodParameters as a MethodParameters attribute; and the annotation
//    java.lang.Deprecated, which is how DEX keeps a deprecated method, as a Deprecated attribute.
#include <algorithm>
#include <cstring>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "classfile/ClassReadScratch.h"
#include "classfile/DexFile.h"
#include "classfile/DexPoolMaps.h"
#include "classfile/ClassReading.h"

namespace brastok {

namespace {

constexpr uint8_t kTagUtf8 = 1;
constexpr uint8_t kTagClass = 7;
constexpr uint32_t kLargestPool = 0xFFFF;  // a class file counts its pool in 16 bits
constexpr uint32_t kNoIndex = DexFile::kNoIndex;

constexpr std::string_view kDeprecatedType = "Ljava/lang/Deprecated;";
constexpr std::string_view kMethodParametersType = "Ldalvik/annotation/MethodParameters;";

// encoded_value types that the MethodParameters annotation uses or that must be stepped over.
constexpr uint8_t kValueInt = 0x04;
constexpr uint8_t kValueString = 0x17;
constexpr uint8_t kValueArray = 0x1C;
constexpr uint8_t kValueAnnotation = 0x1D;
constexpr uint8_t kValueNull = 0x1E;
constexpr uint8_t kValueBoolean = 0x1F;
constexpr int kDeepestValue = 32;

// What a method's annotations say to the model.
struct MethodNotes {
  uint32_t methodIdx = 0;
  bool deprecated = false;
  bool hasParameters = false;
  std::vector<uint32_t> parameterNames;  // string index, or kNoIndex
  std::vector<uint32_t> parameterFlags;
};

class DexClassReader {
 public:
  DexClassReader(const DexFile& dex, uint32_t classIndex, TClassFile& model,
                 ClassReadScratch::DexMaps& maps)
      : dex_(dex), classIndex_(classIndex), model_(model), maps_(maps) {
    maps_.Begin(dex);
  }
  void Read();

 private:

  // A pool entry waiting to be laid out: a Utf8 text (bytes of the file or of `texts_`) or a Class.
  struct PendingEntry {
    uint8_t tag;
    bool ownText;   // the text is in texts_ at `offset`
    uint16_t name;  // Class: its Utf8 entry
    const char* bytes;
    size_t offset;
    size_t length;
  };

  uint16_t AddEntry(const PendingEntry& entry);
  uint16_t Utf8OfString(uint32_t stringIdx);
  uint16_t Utf8OfText(std::string_view text);
  uint16_t ClassOfType(uint32_t typeIdx);
  uint16_t MethodDescriptor(uint32_t protoIdx);
  // The parameter types of a proto, as type indices.
  void ParameterTypes(uint32_t protoIdx, std::vector<uint32_t>& types) const;

  void ReadInterfaces(uint32_t offset);
  void ReadAnnotations(uint32_t directoryOffset);
  void ReadMethodAnnotationSet(uint32_t methodIdx, uint32_t setOffset);
  void ReadMethodParameters(size_t offset, MethodNotes& notes);
  void SkipEncodedValue(size_t& offset, int depth);
  void SkipEncodedAnnotation(size_t& offset, int depth);
  void ReadClassData(uint32_t offset);
  template <class Member>
  void ReadMembers(size_t& offset, uint32_t count, bool isMethod, std::vector<Member>& members);
  void AddMethodAttributes(TMethod_Info& method, uint32_t methodIdx, uint32_t codeOffset);
  void AddParameterNames(TMethod_Info& method, uint32_t protoIdx, uint32_t codeOffset);
  void LayOutPool();

  // The pool index of an attribute name, added at its first use.
  uint16_t AttributeName(uint16_t& cached, std::string_view name);

  const DexFile& dex_;
  const uint32_t classIndex_;
  TClassFile& model_;
  ClassReadScratch::DexMaps& maps_;
  std::vector<PendingEntry> pool_{PendingEntry{}};  // index 0 is never used
  std::string texts_;                               // texts made here, such as method descriptors
  std::vector<MethodNotes> notes_;                  // sorted by method index
  std::vector<uint32_t> types_;                     // scratch
  uint16_t codeName_ = 0, localVariableTableName_ = 0, deprecatedName_ = 0, methodParametersName_ = 0;
};

uint16_t DexClassReader::AddEntry(const PendingEntry& entry) {
  if (pool_.size() >= kLargestPool)
    dex_.Fail("class " + dex_.ClassName(classIndex_) + " needs more than " +
              std::to_string(kLargestPool - 1) + " constant-pool entries");
  if (entry.length > 0xFFFF)
    dex_.Fail("class " + dex_.ClassName(classIndex_) + " uses a text longer than a class file can hold");
  dex_.Spend(sizeof(TCp_Info) + entry.length);
  pool_.push_back(entry);
  return static_cast<uint16_t>(pool_.size() - 1);
}

uint16_t DexClassReader::Utf8OfString(uint32_t stringIdx) {
  if (stringIdx >= dex_.StringCount())
    dex_.Fail("string index " + std::to_string(stringIdx) + " out of range");
  if (maps_.stringStamp[stringIdx] == maps_.generation) return maps_.stringEntry[stringIdx];
  const std::string_view text = dex_.StringBytes(stringIdx);
  const uint16_t entry = AddEntry({kTagUtf8, false, 0, text.data(), 0, text.size()});
  maps_.stringStamp[stringIdx] = maps_.generation;
  maps_.stringEntry[stringIdx] = entry;
  return entry;
}

uint16_t DexClassReader::Utf8OfText(std::string_view text) {
  const size_t offset = texts_.size();
  texts_.append(text);
  return AddEntry({kTagUtf8, true, 0, nullptr, offset, text.size()});
}

uint16_t DexClassReader::ClassOfType(uint32_t typeIdx) {
  if (typeIdx >= dex_.TypeCount()) dex_.Fail("type index " + std::to_string(typeIdx) + " out of range");
  if (maps_.typeStamp[typeIdx] == maps_.generation) return maps_.typeEntry[typeIdx];
  // A class entry names a class by its internal name ("java/util/List") and an array by its
  // descriptor ("[Ljava/lang/String;").
  std::string_view name = dex_.TypeDescriptor(typeIdx);
  if (name.size() >= 3 && name.front() == 'L' && name.back() == ';') name = name.substr(1, name.size() - 2);
  const uint16_t utf8 = AddEntry({kTagUtf8, false, 0, name.data(), 0, name.size()});
  const uint16_t entry = AddEntry({kTagClass, false, utf8, nullptr, 0, 0});
  maps_.typeStamp[typeIdx] = maps_.generation;
  maps_.typeEntry[typeIdx] = entry;
  return entry;
}

void DexClassReader::ParameterTypes(uint32_t protoIdx, std::vector<uint32_t>& types) const {
  types.clear();
  const uint32_t listOffset = dex_.ProtoAt(protoIdx).parametersOff;
  if (listOffset == 0) return;
  const uint32_t count = dex_.U4(listOffset);
  dex_.RequireRange(listOffset + size_t{4}, count, 2, "a parameter type list");
  dex_.Spend(count);
  types.reserve(count);
  for (uint32_t i = 0; i < count; ++i) {
    const uint16_t type = dex_.U2(listOffset + 4 + 2 * size_t{i});
    if (type >= dex_.TypeCount())
      dex_.Fail("a parameter type of proto " + std::to_string(protoIdx) + " is out of range");
    types.push_back(type);
  }
}

uint16_t DexClassReader::MethodDescriptor(uint32_t protoIdx) {
  if (maps_.protoStamp[protoIdx] == maps_.generation) return maps_.protoEntry[protoIdx];
  ParameterTypes(protoIdx, types_);
  const size_t offset = texts_.size();
  texts_ += '(';
  for (const uint32_t type : types_) texts_.append(dex_.TypeDescriptor(type));
  texts_ += ')';
  texts_.append(dex_.TypeDescriptor(dex_.ProtoAt(protoIdx).returnTypeIdx));
  const size_t length = texts_.size() - offset;
  if (length > 0xFFFF) dex_.Fail("the descriptor of proto " + std::to_string(protoIdx) + " is too long");
  const uint16_t entry = AddEntry({kTagUtf8, true, 0, nullptr, offset, length});
  maps_.protoStamp[protoIdx] = maps_.generation;
  maps_.protoEntry[protoIdx] = entry;
  return entry;
}

uint16_t DexClassReader::AttributeName(uint16_t& cached, std::string_view name) {
  if (cached == 0) cached = Utf8OfText(name);
  return cached;
}

void DexClassReader::Read() {
  const DexFile::ClassDef def = dex_.ClassDefAt(classIndex_);
  model_.AccessFlags = static_cast<uint16_t>(def.accessFlags);
  model_.ThisClass = ClassOfType(def.classIdx);
  model_.SuperClass = def.superclassIdx == kNoIndex ? 0 : ClassOfType(def.superclassIdx);
  if (def.interfacesOff != 0) ReadInterfaces(def.interfacesOff);
  if (def.annotationsOff != 0) ReadAnnotations(def.annotationsOff);
  if (def.classDataOff != 0) ReadClassData(def.classDataOff);
  LayOutPool();
}

void DexClassReader::ReadInterfaces(uint32_t offset) {
  const uint32_t count = dex_.U4(offset);
  dex_.RequireRange(offset + size_t{4}, count, 2, "an interface list");
  if (count > 0xFFFF) dex_.Fail("more interfaces than a class file can name");
  dex_.Spend(2 * uint64_t{count});
  model_.Interfaces.reserve(count);
  for (uint32_t i = 0; i < count; ++i)
    model_.Interfaces.push_back(ClassOfType(dex_.U2(offset + 4 + 2 * size_t{i})));
  model_.InterfacesCount = static_cast<uint16_t>(count);
}

// annotations_directory_item: class annotations, then the annotated fields, methods and parameters.
// Only the methods' annotations say something the model keeps.
void DexClassReader::ReadAnnotations(uint32_t directoryOffset) {
  const uint32_t fieldCount = dex_.U4(directoryOffset + size_t{4});
  const uint32_t methodCount = dex_.U4(directoryOffset + size_t{8});
  const size_t methodsAt = directoryOffset + size_t{16} + 8 * uint64_t{fieldCount};
  dex_.RequireRange(methodsAt, methodCount, 8, "the method annotations");
  dex_.Spend(8 * uint64_t{methodCount});
  for (uint32_t k = 0; k < methodCount; ++k) {
    const size_t row = methodsAt + 8 * size_t{k};
    ReadMethodAnnotationSet(dex_.U4(row), dex_.U4(row + 4));
  }
  std::stable_sort(notes_.begin(), notes_.end(),
                   [](const MethodNotes& a, const MethodNotes& b) { return a.methodIdx < b.methodIdx; });
}

void DexClassReader::ReadMethodAnnotationSet(uint32_t methodIdx, uint32_t setOffset) {
  const uint32_t count = dex_.U4(setOffset);
  dex_.RequireRange(setOffset + size_t{4}, count, 4, "an annotation set");
  dex_.Spend(16 * uint64_t{count});
  MethodNotes notes;
  notes.methodIdx = methodIdx;
  for (uint32_t k = 0; k < count; ++k) {
    size_t offset = dex_.U4(setOffset + 4 + 4 * size_t{k});
    ++offset;  // visibility
    const uint32_t type = dex_.Uleb128(offset);
    if (type >= dex_.TypeCount())
      dex_.Fail("an annotation names type " + std::to_string(type) + ", out of range");
    const std::string_view descriptor = dex_.TypeDescriptor(type);
    if (descriptor == kDeprecatedType) {
      notes.deprecated = true;
    } else if (descriptor == kMethodParametersType) {
      ReadMethodParameters(offset, notes);
    }
  }
  if (notes.deprecated || notes.hasParameters) notes_.push_back(std::move(notes));
}

// The elements of a MethodParameters annotation: "names" (strings, or null for a parameter without a
// name) and "accessFlags" (ints). `offset` is at the element count.
void DexClassReader::ReadMethodParameters(size_t offset, MethodNotes& notes) {
  const uint32_t elements = dex_.Uleb128(offset);
  dex_.RequireRange(offset, elements, 2, "annotation elements");
  for (uint32_t e = 0; e < elements; ++e) {
    const uint32_t nameIdx = dex_.Uleb128(offset);
    if (nameIdx >= dex_.StringCount()) dex_.Fail("an annotation element name is out of range");
    const std::string_view name = dex_.StringBytes(nameIdx);
    const bool isNames = name == "names";
    const bool isFlags = name == "accessFlags";
    const uint8_t header = dex_.U1(offset);
    if ((!isNames && !isFlags) || (header & 0x1F) != kValueArray) {
      SkipEncodedValue(offset, 0);
      continue;
    }
    ++offset;
    const uint32_t count = dex_.Uleb128(offset);
    dex_.RequireRange(offset, count, 1, "an annotation array");
    dex_.Spend(8 * uint64_t{count});
    std::vector<uint32_t>& values = isNames ? notes.parameterNames : notes.parameterFlags;
    values.clear();
    for (uint32_t i = 0; i < count; ++i) {
      const uint8_t valueHeader = dex_.U1(offset);
      const uint8_t type = valueHeader & 0x1F;
      const uint32_t size = (valueHeader >> 5) + 1u;
      uint32_t value = kNoIndex;
      if ((isNames && type == kValueString) || (isFlags && type == kValueInt)) {
        dex_.RequireRange(offset + 1, size, 1, "an annotation value");
        value = 0;
        for (uint32_t b = 0; b < size && b < 4; ++b) value |= uint32_t{dex_.U1(offset + 1 + b)} << (8 * b);
      }
      SkipEncodedValue(offset, 0);
      values.push_back(value);
    }
  }
  notes.hasParameters = true;
}

void DexClassReader::SkipEncodedValue(size_t& offset, int depth) {
  if (depth > kDeepestValue) dex_.Fail("annotation values nested too deeply");
  dex_.Spend(1);
  const uint8_t header = dex_.U1(offset++);
  const uint8_t type = header & 0x1F;
  const uint32_t arg = header >> 5;
  if (type == kValueArray) {
    const uint32_t count = dex_.Uleb128(offset);
    dex_.RequireRange(offset, count, 1, "an annotation array");
    for (uint32_t i = 0; i < count; ++i) SkipEncodedValue(offset, depth + 1);
  } else if (type == kValueAnnotation) {
    SkipEncodedAnnotation(offset, depth + 1);
  } else if (type != kValueNull && type != kValueBoolean) {
    dex_.RequireRange(offset, arg + 1, 1, "an annotation value");
    offset += arg + 1;
  }
}

void DexClassReader::SkipEncodedAnnotation(size_t& offset, int depth) {
  dex_.Uleb128(offset);  // type
  const uint32_t elements = dex_.Uleb128(offset);
  dex_.RequireRange(offset, elements, 2, "annotation elements");
  for (uint32_t e = 0; e < elements; ++e) {
    dex_.Uleb128(offset);  // name
    SkipEncodedValue(offset, depth);
  }
}

void DexClassReader::ReadClassData(uint32_t offset) {
  size_t at = offset;
  const uint32_t staticFields = dex_.Uleb128(at);
  const uint32_t instanceFields = dex_.Uleb128(at);
  const uint32_t directMethods = dex_.Uleb128(at);
  const uint32_t virtualMethods = dex_.Uleb128(at);
  // Every field takes two bytes at least and every method three: counts the data cannot hold fail
  // before anything is reserved for them.
  const uint64_t fields = uint64_t{staticFields} + instanceFields;
  const uint64_t methods = uint64_t{directMethods} + virtualMethods;
  dex_.RequireRange(at, 2 * fields + 3 * methods, 1, "the class data");
  if (fields > 0xFFFF || methods > 0xFFFF) dex_.Fail("more members than a class file can hold");
  model_.Fields.reserve(static_cast<size_t>(fields));
  model_.Methods.reserve(static_cast<size_t>(methods));
  ReadMembers(at, staticFields, false, model_.Fields);
  ReadMembers(at, instanceFields, false, model_.Fields);
  ReadMembers(at, directMethods, true, model_.Methods);
  ReadMembers(at, virtualMethods, true, model_.Methods);
  model_.FieldsCount = static_cast<uint16_t>(model_.Fields.size());
  model_.MethodsCount = static_cast<uint16_t>(model_.Methods.size());
}

// Each list gives its first member's index, then the difference to the one before.
template <class Member>
void DexClassReader::ReadMembers(size_t& offset, uint32_t count, bool isMethod,
                                 std::vector<Member>& members) {
  uint32_t index = 0;
  for (uint32_t k = 0; k < count; ++k) {
    dex_.Spend(sizeof(Member));
    index += dex_.Uleb128(offset);
    const uint32_t flags = dex_.Uleb128(offset);
    const uint32_t codeOffset = isMethod ? dex_.Uleb128(offset) : 0;
    if (index >= (isMethod ? dex_.MethodCount() : dex_.FieldCount()))
      dex_.Fail(std::string(isMethod ? "method" : "field") + " index " + std::to_string(index) +
                " out of range");
    const DexFile::MemberId id = isMethod ? dex_.MethodAt(index) : dex_.FieldAt(index);
    Member& member = members.emplace_back();
    member.Access_Flags = static_cast<uint16_t>(flags);
    member.Name_Index = Utf8OfString(id.nameIdx);
    if constexpr (std::is_same_v<Member, TMethod_Info>) {
      member.Descriptor_Index = MethodDescriptor(id.typeOrProtoIdx);
      AddMethodAttributes(member, index, codeOffset);
    } else {
      member.Descriptor_Index = Utf8OfString(dex_.TypeDescriptorIdx(id.typeOrProtoIdx));
    }
  }
}

void DexClassReader::AddMethodAttributes(TMethod_Info& method, uint32_t methodIdx, uint32_t codeOffset) {
  if (codeOffset != 0) AddParameterNames(method, dex_.MethodAt(methodIdx).typeOrProtoIdx, codeOffset);
  const auto found = std::lower_bound(notes_.begin(), notes_.end(), methodIdx,
                                      [](const MethodNotes& n, uint32_t idx) { return n.methodIdx < idx; });
  if (found == notes_.end() || found->methodIdx != methodIdx) return;
  if (found->deprecated) {
    TAttribute_Info& attribute = method.Attributes.emplace_back();
    attribute.Attribute_Name_Index = AttributeName(deprecatedName_, "Deprecated");
  }
  if (found->hasParameters) {
    TAttribute_Info& attribute = method.Attributes.emplace_back();
    attribute.Attribute_Name_Index = AttributeName(methodParametersName_, "MethodParameters");
    const size_t count = std::min<size_t>(found->parameterNames.size(), 0xFF);
    attribute.parameters_count = static_cast<uint8_t>(count);
    attribute.parameters.reserve(count);
    for (size_t i = 0; i < count; ++i) {
      TAttribute_Info_MethodParameter& row = attribute.parameters.emplace_back();
      const uint32_t name = found->parameterNames[i];
      row.name_index = name == kNoIndex ? 0 : Utf8OfString(name);
      if (i < found->parameterFlags.size())
        row.access_flags = static_cast<uint16_t>(found->parameterFlags[i]);
    }
  }
  method.Attributes_Count = static_cast<uint16_t>(method.Attributes.size());
}

// code_item: registers, ins, outs, tries (2 bytes each), then the offset of the debug information,
// which starts with the first line (ULEB128), the parameter count (ULEB128) and one name per
// parameter (ULEB128 of the string index plus one; 0 for a parameter without a name).
void DexClassReader::AddParameterNames(TMethod_Info& method, uint32_t protoIdx, uint32_t codeOffset) {
  const uint32_t debugOffset = dex_.U4(codeOffset + size_t{8});
  if (debugOffset == 0) return;
  size_t at = debugOffset;
  dex_.Uleb128(at);  // line_start
  const uint32_t named = dex_.Uleb128(at);
  dex_.RequireRange(at, named, 1, "the parameter names");
  ParameterTypes(protoIdx, types_);
  const size_t count = std::min<size_t>(named, types_.size());

  TMethod_Attribute_Info_code_attributes_table table;
  size_t slot = (method.Access_Flags & ACC_STATIC) ? 0 : 1;
  for (size_t i = 0; i < count; ++i) {
    const uint32_t nameIdx = dex_.Uleb128(at);  // plus one
    const uint32_t type = types_[i];
    const size_t parameterSlot = slot;
    const std::string_view descriptor = dex_.TypeDescriptor(type);
    slot += (descriptor == "J" || descriptor == "D") ? 2 : 1;
    if (nameIdx == 0) continue;
    if (parameterSlot > 0xFFFF) break;
    dex_.Spend(sizeof(TAttribute_Info_LocalVariableTable));
    TAttribute_Info_LocalVariableTable& row = table.LocalVariableTables.emplace_back();
    row.Name_Index = Utf8OfString(nameIdx - 1);
    row.Descriptor_Index = Utf8OfString(dex_.TypeDescriptorIdx(type));
    row.Index = static_cast<uint16_t>(parameterSlot);
  }
  if (table.LocalVariableTables.empty()) return;
  table.code_attribute_name_index = AttributeName(localVariableTableName_, "LocalVariableTable");
  table.Local_Variable_Table_Length = static_cast<uint16_t>(table.LocalVariableTables.size());
  TAttribute_Info& code = method.Attributes.emplace_back();
  code.Attribute_Name_Index = AttributeName(codeName_, "Code");
  code.code_attributes.push_back(std::move(table));
  code.code_attributes_count = 1;
  method.Attributes_Count = static_cast<uint16_t>(method.Attributes.size());
}

// Copies the pending entries into the model's pool: short texts inside their entries, long ones
// into the model's one block, as the class-file parser does.
void DexClassReader::LayOutPool() {
  model_.ConstantPoolCount = static_cast<uint16_t>(pool_.size());
  model_.ConstantPool.assign(pool_.size(), TCp_Info{});
  size_t longTotal = 0;
  for (const PendingEntry& entry : pool_) {
    if (entry.tag == kTagUtf8 && 2 + entry.length > TByteArray::kInlineCapacity)
      longTotal += 2 + entry.length;
  }
  uint8_t* next = longTotal > 0 ? model_.LongPoolBodies.Allocate(longTotal) : nullptr;
  for (size_t i = 1; i < pool_.size(); ++i) {
    const PendingEntry& entry = pool_[i];
    TCp_Info& slot = model_.ConstantPool[i];
    slot.Tag = entry.tag;
    if (entry.tag == kTagClass) {
      slot.Info.resize(2);
      std::memcpy(slot.Info.data(), &entry.name, 2);
      continue;
    }
    const uint16_t length = static_cast<uint16_t>(entry.length);
    const char* text = entry.ownText ? texts_.data() + entry.offset : entry.bytes;
    uint8_t* body;
    if (2 + entry.length > TByteArray::kInlineCapacity) {
      slot.Info.PointInto(next, 2 + entry.length);
      body = next;
      next += 2 + entry.length;
    } else {
      slot.Info.resize(2 + entry.length);
      body = slot.Info.data();
    }
    std::memcpy(body, &length, 2);
    if (entry.length > 0) std::memcpy(body + 2, text, entry.length);
  }
}

}  // namespace

void ReadDexClass(const DexFile& dex, uint32_t classIndex, TClassFile& model, ClassReadScratch& scratch) {
  model = TClassFile{};
  model.SourceName = dex.Name() + "!" + dex.ClassName(classIndex) + ".class";
  DexClassReader(dex, classIndex, model, scratch.ForDex()).Read();
}

}  // namespace brastok
