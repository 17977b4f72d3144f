// DexFile: one file of Android's compiled form (DEX, versions 035 to 041), read from memory.
//
// A DEX file holds many classes that share one set of tables (all little-endian):
//   header (0x70 bytes; 0x78 from version 041) | string_ids | type_ids | proto_ids | field_ids |
//   method_ids | class_defs | data
// string_ids point at strings in modified UTF-8 (a ULEB128 length in UTF-16 units, the bytes, a 0),
// type_ids name a type by its descriptor string, proto_ids give a return type and a type_list of
// parameters, field_ids and method_ids name a member by class, type or proto, and name. Each class_def
// points at its class data: ULEB128 counts, then the static fields, instance fields, direct methods
// and virtual methods, each with an index difference, access flags and (methods) the offset of its
// code, whose debug information names the parameters.
//
// Opening a file checks its header and its id tables: every table lies inside the data and every
// index an id holds points into its table, and every class_def names a class type. What a class's own
// data holds is checked when that class is read (ReadDexClass). A fault either way
// throws DexFormatError with a one-line message; nothing is read outside the data.
//
// Reading the classes of one file may run on several threads at once. Their reading shares one
// allowance of work and memory in proportion to the file's size, so that a crafted file whose
// classes all point at the same large data cannot make the reading take far more than the file.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace brastok {

class DexFormatError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class DexFile {
 public:
  // True when `data` starts like a DEX file ("dex\n").
  static bool HasDexMagic(std::string_view data);

  // Checks the header and the id tables of `data`; `name` is how log lines name the file. Throws
  // DexFormatError, whose message begins "damaged dex file: ".
  DexFile(std::shared_ptr<const std::string> data, std::string name);

  const std::string& Name() const { return name_; }
  const std::string& Version() const { return version_; }  // "035" .. "041"
  uint32_t ClassCount() const { return static_cast<uint32_t>(classNames_.size()); }
  // The internal name ("java/util/List") of class `index`, in UTF-8.
  const std::string& ClassName(uint32_t index) const { return classNames_[index]; }

  // ---- Bounded access for the class reader ----------------------------------------------------------
  static constexpr uint32_t kNoIndex = 0xFFFFFFFF;
  struct ClassDef {
    uint32_t classIdx, accessFlags, superclassIdx, interfacesOff, sourceFileIdx, annotationsOff, classDataOff,
        staticValuesOff;
  };
  struct ProtoId {
    uint32_t shortyIdx, returnTypeIdx, parametersOff;
  };
  struct MemberId {
    uint16_t classIdx, typeOrProtoIdx;
    uint32_t nameIdx;
  };

  size_t Size() const { return data_->size(); }
  const uint8_t* Bytes() const { return reinterpret_cast<const uint8_t*>(data_->data()); }
  uint32_t StringCount() const { return stringIds_.count; }
  uint32_t TypeCount() const { return typeIds_.count; }
  uint32_t ProtoCount() const { return protoIds_.count; }
  uint32_t FieldCount() const { return fieldIds_.count; }
  uint32_t MethodCount() const { return methodIds_.count; }

  // Unchecked beyond the table sizes, which opening checked: the index must be below the count.
  ClassDef ClassDefAt(uint32_t index) const;
  ProtoId ProtoAt(uint32_t index) const;
  MemberId FieldAt(uint32_t index) const;
  MemberId MethodAt(uint32_t index) const;
  uint32_t TypeDescriptorIdx(uint32_t typeIdx) const { return U4(typeIds_.offset + 4 * size_t{typeIdx}); }

  // The bytes of string `index` (modified UTF-8, without the closing 0). Throws when they do not lie
  // inside the data.
  std::string_view StringBytes(uint32_t index) const;
  std::string_view TypeDescriptor(uint32_t typeIdx) const { return StringBytes(TypeDescriptorIdx(typeIdx)); }

  // Little-endian numbers at `offset`; throw when they do not lie inside the data.
  uint32_t U4(size_t offset) const;
  uint16_t U2(size_t offset) const;
  uint8_t U1(size_t offset) const;
  // A ULEB128 number at `offset` (at most five bytes), moving `offset` behind it.
  uint32_t Uleb128(size_t& offset) const;
  // Throws unless `count` items of `itemSize` bytes from `offset` lie inside the data.
  void RequireRange(size_t offset, uint64_t count, uint64_t itemSize, const char* what) const;
  [[noreturn]] void Fail(const std::string& what) const;

  // Takes `units` from the reading's allowance (work done and memory kept, roughly in bytes), and
  // throws once the allowance is spent.
  void Spend(uint64_t units) const;

 private:
  struct Table {
    uint32_t count = 0;
    uint32_t offset = 0;
  };
  void ReadHeader();
  Table ReadTable(size_t headerOffset, uint64_t itemSize, const char* what) const;
  void CheckIds() const;
  void ReadClassNames();

  std::shared_ptr<const std::string> data_;
  std::string name_;
  std::string version_;
  Table stringIds_, typeIds_, protoIds_, fieldIds_, methodIds_, classDefs_;
  std::vector<std::string> classNames_;
  uint64_t allowance_ = 0;
  mutable std::atomic<uint64_t> spent_{0};
};

}  // namespace brastok
