// The class model: what one Java class file, or one class of a DEX file, holds, as it was read and
// nothing more. The class-file parser and the DEX reader fill it (classfile/ClassReading.h); every
// later step reads it.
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
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "classfile/ByteArray.h"
#include "classfile/Table.h"

namespace brastok {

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
  uint16_t Descriptor_Index = 0;
  uint16_t Attributes_Count = 0;
  TTable<TAttribute_Info> Attributes;
};

struct TMethod_Info {
  uint16_t Access_Flags = 0;
  uint16_t Name_Index = 0;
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
  // 1 when the pool ended at a tag the parser does not know (the entry that held it is counted by
  // the class-name lookups, see GetConstantName), else 0.
  int32_t UnknownPoolTagCount = 0;
  // The name the class came under: a class file's path relative to the folder or archive it was
  // read from ("com/example/Foo.class"), a DEX class's "<dex file>!pkg/Name.class". A class whose
  // pool names no class of its own is named after it.
  std::string SourceName;
  // The bodies of the pool's long Utf8 entries, which those entries point into; declared last, so
  // that it outlives the pool when a model is destroyed or assigned.
  TByteStore LongPoolBodies;

  // The pool entry at `index`, or an empty entry when the index lies past the pool.
  const TCp_Info& PoolEntry(uint32_t index) const;
  // True when the Utf8 entry at `index` spells the ASCII text `name`, ASCII letters compared without
  // case; the same answer as comparing the decoded text, without decoding.
  bool IsUtf8EntryNamed(uint32_t index, std::string_view name) const;
};

// Access-flag bits that the filters read.
inline constexpr uint16_t ACC_PUBLIC = 0x0001;
inline constexpr uint16_t ACC_PRIVATE = 0x0002;
inline constexpr uint16_t ACC_PROTECTED = 0x0004;
inline constexpr uint16_t ACC_STATIC = 0x0008;
inline constexpr uint16_t ACC_INTERFACE = 0x0200;
inline constexpr uint16_t ACC_SYNTHETIC = 0x1000;
inline constexpr uint16_t ACC_MODULE = 0x8000;

// A class file that ends inside its outline. The message is one line: "class file truncated: ", the
// item that does not fit, its offset, the bytes it needs and the bytes left.
class TruncatedClassFileError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

}  // namespace brastok
