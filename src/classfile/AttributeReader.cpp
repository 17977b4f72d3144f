// Decoding of attribute_info records by their names. An attribute of the class or of a member must
// lie inside the data, its header and its declared length; one that runs past the end means the file
// is truncated. Every attribute is left by its declared length, whatever was decoded inside it, so a
// malformed or unknown attribute never shifts the rest of the parse. Rows are stored only while they
// begin inside their attribute; the attributes inside a Code attribute are bounded by it, and reads
// that pass the end of the data inside them yield zeros.
#include <algorithm>

#include "classfile/ClassFileParser.h"

namespace brastok {

ClassFileParser::AttributeKind ClassFileParser::KindOfAttributeName(uint16_t nameIndex) {
  if (nameIndex >= attributeKinds_.size()) {
    // Indexes past the pool name no entry; they are classified on every call, as an empty name.
    if (nameIndex >= model_.ConstantPool.size()) return ClassifyAttributeName(nameIndex);
    attributeKinds_.resize(model_.ConstantPool.size(), AttributeKind::kNotYetKnown);
  }
  AttributeKind& kind = attributeKinds_[nameIndex];
  if (kind == AttributeKind::kNotYetKnown) kind = ClassifyAttributeName(nameIndex);
  return kind;
}

ClassFileParser::AttributeKind ClassFileParser::ClassifyAttributeName(uint16_t nameIndex) const {
  struct Known {
    std::string_view name;
    AttributeKind kind;
  };
  static constexpr Known kKnown[] = {
      {"ConstantValue", AttributeKind::kSingleIndex},
      {"SourceFile", AttributeKind::kSingleIndex},
      {"Signature", AttributeKind::kSingleIndex},
      {"InnerClasses", AttributeKind::kInnerClasses},
      {"EnclosingMethod", AttributeKind::kEnclosingMethod},
      {"SourceDebugExtension", AttributeKind::kSourceDebugExtension},
      {"RuntimeVisibleAnnotations", AttributeKind::kRuntimeVisibleAnnotations},
      {"RuntimeInvisibleAnnotations", AttributeKind::kRuntimeInvisibleAnnotations},
      {"Code", AttributeKind::kCode},
      {"Exceptions", AttributeKind::kExceptions},
      {"StackMapTable", AttributeKind::kStackMapTable},
      {"LineNumberTable", AttributeKind::kLineNumberTable},
      {"LocalVariableTable", AttributeKind::kLocalVariableTable},
      {"LocalVariableTypeTable", AttributeKind::kLocalVariableTypeTable},
      {"MethodParameters", AttributeKind::kMethodParameters},
  };
  for (const Known& known : kKnown) {
    if (model_.IsUtf8EntryNamed(nameIndex, known.name)) return known.kind;
  }
  return AttributeKind::kOther;
}

void ClassFileParser::ReadAttributeInfo(TAttribute_Info& attribute, AttributeOwner owner, uint32_t number,
                                        uint32_t count) {
  const int64_t start = reader_.Position();
  attribute.Attribute_Name_Index = reader_.ReadWord();
  attribute.attribute_length = reader_.ReadCardinal();
  RequireOutline(start, 6 + int64_t{attribute.attribute_length},
                 [&] { return DescribeAttribute(owner, number, count); });
  const int64_t end = reader_.Position() + attribute.attribute_length;
  const uint16_t name = attribute.Attribute_Name_Index;

  if (attribute.attribute_length > 0) {
    const AttributeKind kind = KindOfAttributeName(name);
    if (kind == AttributeKind::kSingleIndex) {
      attribute.Constant_Values_Index = reader_.ReadWord();
    } else if (kind == AttributeKind::kInnerClasses) {
      attribute.number_of_classes = reader_.ReadWord();
      ReadRows(attribute.classes, attribute.number_of_classes, 8, end,
               [this](TAttribute_Info_InnerClass& row) {
                 row.inner_class_info_index = reader_.ReadWord();
                 row.outer_class_info_index = reader_.ReadWord();
                 row.inner_name_index = reader_.ReadWord();
                 row.inner_class_access_flags = reader_.ReadWord();
               });
    } else if (kind == AttributeKind::kEnclosingMethod) {
      attribute.class_index = reader_.ReadWord();
      attribute.method_index = reader_.ReadWord();
    } else if (kind == AttributeKind::kSourceDebugExtension) {
      attribute.debug_extension.reserve(attribute.attribute_length);
      for (uint32_t i = 0; i < attribute.attribute_length; ++i)
        attribute.debug_extension.push_back(reader_.ReadByte());
    } else if (kind == AttributeKind::kRuntimeVisibleAnnotations) {
      ReadAnnotations(attribute.RuntimeVisibleAnnotations, end);
    } else if (kind == AttributeKind::kRuntimeInvisibleAnnotations) {
      ReadAnnotations(attribute.RuntimeInvisibleAnnotations, end);
    } else if (kind == AttributeKind::kCode) {
      ReadCodeAttribute(attribute, end);
    } else if (kind == AttributeKind::kExceptions) {
      attribute.number_of_exceptions = reader_.ReadWord();
      ReadRows(attribute.exception_index_table, attribute.number_of_exceptions, 2, end,
               [this](uint16_t& row) { row = reader_.ReadWord(); });
    } else if (kind == AttributeKind::kMethodParameters) {
      attribute.parameters_count = reader_.ReadByte();
      ReadRows(attribute.parameters, attribute.parameters_count, 4, end,
               [this](TAttribute_Info_MethodParameter& row) {
                 row.name_index = reader_.ReadWord();
                 row.access_flags = reader_.ReadWord();
               });
    }
    // Parameter annotations and AnnotationDefault are laid out differently from an annotation table
    // and nothing reads them, so they are left undecoded, like every other attribute.
  }
  reader_.SetPosition(end);
}

void ClassFileParser::ReadCodeAttribute(TAttribute_Info& attribute, int64_t limit) {
  attribute.Max_Stack = reader_.ReadWord();
  attribute.Max_Locals = reader_.ReadWord();
  attribute.Code_Length = reader_.ReadCardinal();
  if (attribute.Code_Length > 65535) return;
  reader_.Seek(attribute.Code_Length);  // the bytecode is skipped

  attribute.Exception_Table_Length = reader_.ReadWord();
  ReadRows(attribute.Exception_tables, attribute.Exception_Table_Length, 8, limit,
           [this](TMethod_Attribute_Info_Exception_table& row) {
             row.start_pc = reader_.ReadWord();
             row.end_pc = reader_.ReadWord();
             row.handler_pc = reader_.ReadWord();
             row.catch_type = reader_.ReadWord();
           });

  attribute.code_attributes_count = reader_.ReadWord();
  ReadRows(attribute.code_attributes, attribute.code_attributes_count, 6, limit,
           [this, limit](TCodeAttribute& inner) { ReadCodeSubAttribute(inner, limit); });
}

void ClassFileParser::ReadCodeSubAttribute(TCodeAttribute& inner, int64_t outerLimit) {
  inner.code_attribute_name_index = reader_.ReadWord();
  inner.code_attribute_length = reader_.ReadCardinal();
  const int64_t end = reader_.Position() + inner.code_attribute_length;
  // Rows are stored only within the Code attribute too: the next attribute of the method starts at
  // the Code attribute's end, so an inner table bounded by the data alone would store the same bytes
  // again for every short Code attribute in a row, and memory would grow with the square of the file.
  const int64_t limit = std::min(ClippedEnd(end), outerLimit);
  const uint16_t name = inner.code_attribute_name_index;

  if (inner.code_attribute_length > 0) {
    const AttributeKind kind = KindOfAttributeName(name);
    if (kind == AttributeKind::kStackMapTable) {
      inner.number_of_entries = reader_.ReadWord();
      // Frames are at least one byte long; only the first frame's type is read.
      const int64_t room = std::max<int64_t>(0, limit - reader_.Position());
      inner.stack_map_frames.resize(static_cast<size_t>(std::min<int64_t>(inner.number_of_entries, room)));
      if (inner.number_of_entries > 0) {
        const uint8_t firstFrameType = reader_.ReadByte();
        if (!inner.stack_map_frames.empty()) inner.stack_map_frames[0].frame_type = firstFrameType;
      }
    } else if (kind == AttributeKind::kLineNumberTable) {
      inner.line_number_table_length = reader_.ReadWord();
      ReadRows(inner.LineNumberTables, inner.line_number_table_length, 4, limit,
               [this](TAttribute_Info_LineNumberTable& row) {
                 row.Start_PC = reader_.ReadWord();
                 row.Line_Number = reader_.ReadWord();
               });
    } else if (kind == AttributeKind::kLocalVariableTable) {
      inner.Local_Variable_Table_Length = reader_.ReadWord();
      ReadRows(inner.LocalVariableTables, inner.Local_Variable_Table_Length, 10, limit,
               [this](TAttribute_Info_LocalVariableTable& row) {
                 row.Start_PC = reader_.ReadWord();
                 row.Length = reader_.ReadWord();
                 row.Name_Index = reader_.ReadWord();
                 row.Descriptor_Index = reader_.ReadWord();
                 row.Index = reader_.ReadWord();
               });
    } else if (kind == AttributeKind::kLocalVariableTypeTable) {
      inner.local_variable_type_table_length = reader_.ReadWord();
      ReadRows(inner.LocalVariableTypeTables, inner.local_variable_type_table_length, 10, limit,
               [this](TAttribute_Info_LocalVariableTypeTable& row) {
                 row.Start_PC = reader_.ReadWord();
                 row.Length = reader_.ReadWord();
                 row.Name_Index = reader_.ReadWord();
                 row.signature_index = reader_.ReadWord();
                 row.Index = reader_.ReadWord();
               });
    }
  }
  reader_.SetPosition(end);
}

namespace {

// How many rows of at least `minRowSize` bytes can begin between `position` and `limit`.
size_t RowsThatCanBegin(uint32_t count, int64_t position, int64_t limit, int64_t minRowSize) {
  const int64_t room = limit > position ? limit - position : 0;
  return static_cast<size_t>(std::min<int64_t>(count, (room + minRowSize - 1) / minRowSize));
}

}  // namespace

// The table is sized from its counts, so that after an early stop the records not reached stay at
// zero, as a reader of the model expects.
void ClassFileParser::ReadAnnotations(TAttribute_Info_Annotation& table, int64_t limit) {
  table.num_annotations = reader_.ReadWord();
  table.annotations.assign(RowsThatCanBegin(table.num_annotations, reader_.Position(), limit, 4), {});
  for (TAttribute_Info_Annotation_annotation& annotation : table.annotations) {
    annotation.type_index = reader_.ReadWord();
    annotation.num_element_value_pairs = reader_.ReadWord();
    annotation.element_value_pairs.assign(
        RowsThatCanBegin(annotation.num_element_value_pairs, reader_.Position(), limit, 3), {});
    for (TAttribute_Info_Annotation_annotation_element_value_pair& pair :
         annotation.element_value_pairs) {
      pair.element_name_index = reader_.ReadWord();
      pair.tag = reader_.ReadByte();
      switch (pair.tag) {
        case 'B':
        case 'C':
        case 'D':
        case 'F':
        case 'I':
        case 'J':
        case 'S':
        case 'Z':
        case 's':
          pair.constant_value_index = reader_.ReadWord();
          break;
        case 'e':
          pair.type_name_index = reader_.ReadWord();
          pair.const_name_index = reader_.ReadWord();
          break;
        case 'c':
          pair.class_info_index = reader_.ReadWord();
          break;
        case '@':  // a nested annotation is not decoded: the table ends here
          pair.type_name_index = reader_.ReadWord();
          return;
        case '[':  // nor is an array of values
          pair.num_values = reader_.ReadWord();
          return;
        default:
          return;
      }
    }
  }
}

}  // namespace brastok
