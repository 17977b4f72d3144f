// Helpers for the class-file loader tests: reading entries of a jar with the unzip tool, and a text
// dump of a parsed class-file model so that two parses can be compared whole.
#pragma once

#include <stdio.h>

#include <cstdint>
#include <cstring>
#include <sstream>
#include <stdexcept>
#include <string>
#include <system_error>
#include <vector>

#include "base/Platform.h"
#include "support/TestClass.h"
#include "support/Fixtures.h"

namespace brastok::testing {

#ifdef _WIN32
// No unzip tool on Windows: the build unpacks java.base.jar (the only jar these tests read entries
// of) with the host's unzip, and an entry is read from there.
inline std::string JarEntryBytes(const std::string& jar, const std::string& entry) {
  // Any other jar is refused here, before a path is built, so that a test cannot silently read an
  // entry of the same name from the wrong archive.
  if (jar != JavaBaseJar()) throw std::runtime_error("only java.base.jar is unpacked for this build: " + jar);
  const std::string path = std::string(BRASTOK_JAVA_BASE_CLASSES) + "/" + entry;
  std::string bytes;
  // The error converts to true when its code is nonzero, and it stays in scope for the message
  // below. On success the content is in bytes.
  if (const std::error_code error = ReadFileContent(PathFromUtf8(path), bytes))
    throw std::runtime_error("cannot read " + path + ": " + error.message());
  return bytes;
}
#else
// Inside single quotes a POSIX shell takes everything literally except the quote itself, so a
// quote is written by closing, adding an escaped quote and reopening: it's becomes 'it'\''s'.
// Nested class files need this, as the $ in Outer$Inner.class would otherwise be expanded as a
// variable.
inline std::string ShellQuote(const std::string& text) {
  std::string quoted = "'";
  for (char c : text) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return quoted + "'";
}

// The standard output of a shell command; throws when the command fails.
inline std::string RunCommand(const std::string& command) {
  // The string goes to the shell as it stands, so callers quote their arguments. Only standard
  // output is captured.
  FILE* pipe = ::popen(command.c_str(), "r");
  // Null means the pipe or process could not be created. A program that does not exist shows up
  // later, as a nonzero status from the shell.
  if (pipe == nullptr) throw std::runtime_error("cannot run: " + command);
  std::string out;
  char buffer[65536];
  size_t got;
  while ((got = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) out.append(buffer, got);
  // Waits for the command to end, so the output is read to its end first; closing early could
  // break the pipe while the command is still writing. The result is an encoded wait status, not
  // the plain exit code, and is therefore only compared with zero.
  const int status = ::pclose(pipe);
  if (status != 0) throw std::runtime_error("command failed: " + command);
  return out;
}

// The bytes of one entry of a zip archive.
inline std::string JarEntryBytes(const std::string& jar, const std::string& entry) {
  // The -p option writes just the content of the entry to standard output. For an entry that is
  // not in the archive unzip exits with a nonzero status, so the caller gets an exception and not
  // an empty string.
  return RunCommand("unzip -p " + ShellQuote(jar) + " " + ShellQuote(entry));
}
#endif

// ---- Model dump -------------------------------------------------------------------------------------
// Every stored field of the model as text, one record per line, so that a mismatch shows where.

class ModelDump {
 public:
  using J = TestClass;

  // The stored count and the vector's size are printed separately, here and in the other records,
  // so that a count disagreeing with its rows is visible. Entries are numbered by their place in
  // the vector, from 0.
  static std::string Pool(const TClassFile& cf) {
    std::ostringstream out;
    out << "pool count=" << cf.ConstantPoolCount << " size=" << cf.ConstantPool.size() << "\n";
    for (size_t i = 0; i < cf.ConstantPool.size(); ++i)
      out << "  #" << i << " " << Entry(cf.ConstantPool[i]) << "\n";
    return out.str();
  }

  static std::string Entry(const TCp_Info& entry) {
    std::ostringstream out;
    // int{} makes the tag print as a number; an 8-bit integer would be streamed as a character.
    out << "tag=" << int{entry.Tag} << " info=" << Hex(entry.Info);
    return out.str();
  }

  static std::string Header(const TClassFile& cf) {
    std::ostringstream out;
    // std::hex stays in force on the stream until it is changed, so std::dec must follow the magic
    // number. Without it a major version of 52 would print as 34.
    out << "magic=" << std::hex << cf.Magic << std::dec << " version=" << cf.Major << "." << cf.Minor
        << " access=" << cf.AccessFlags << " this=" << cf.ThisClass << " super=" << cf.SuperClass
        << " interfaces=" << cf.InterfacesCount << "/" << cf.Interfaces.size() << ":";
    for (uint16_t i : cf.Interfaces) out << " " << i;
    out << " fields=" << cf.FieldsCount << "/" << cf.Fields.size() << " methods=" << cf.MethodsCount << "/"
        << cf.Methods.size() << " attributes=" << cf.AttributesCount << "/" << cf.Attributes.size() << "\n";
    return out.str();
  }

  // One template serves fields and methods, because it relies only on member names the two types
  // share. The attributes follow the member's own line, in stored order.
  template <class Member>
  static std::string MemberText(const Member& m) {
    std::ostringstream out;
    out << "member access=" << m.Access_Flags << " name=" << m.Name_Index
        << " descriptor=" << m.Descriptor_Index << " attributes=" << m.Attributes_Count << "/"
        << m.Attributes.size() << "\n";
    for (const TAttribute_Info& a : m.Attributes) out << Attribute(a);
    return out.str();
  }

  // Writes the same set of fields whatever kind of attribute it is given, so a value stored on the
  // wrong kind also shows up as a difference. Names appear as pool indexes; their text is found in
  // the output of Pool.
  static std::string Attribute(const TAttribute_Info& a) {
    std::ostringstream out;
    out << "  attribute name=" << a.Attribute_Name_Index << " length=" << a.attribute_length
        << " slot=" << a.Constant_Values_Index << " stack=" << a.Max_Stack << " locals=" << a.Max_Locals
        << " code=" << a.Code_Length << "/" << a.Code.size() << " exceptions=" << a.Exception_Table_Length
        << ":";
    for (const auto& e : a.Exception_tables)
      out << " (" << e.start_pc << "," << e.end_pc << "," << e.handler_pc << "," << e.catch_type << ")";
    out << " throws=" << a.number_of_exceptions << ":";
    for (uint16_t e : a.exception_index_table) out << " " << e;
    out << " inner=" << a.number_of_classes << ":";
    for (const auto& c : a.classes)
      out << " (" << c.inner_class_info_index << "," << c.outer_class_info_index << "," << c.inner_name_index
          << "," << c.inner_class_access_flags << ")";
    out << " enclosing=" << a.class_index << "," << a.method_index
        << " parameters=" << int{a.parameters_count} << ":";
    for (const auto& p : a.parameters) out << " (" << p.name_index << "," << p.access_flags << ")";
    out << " debug=" << Hex(a.debug_extension) << "\n";
    // Each call returns an empty string for a table without content, so attributes that carry no
    // annotations add no lines here.
    out << Annotations("visible", a.RuntimeVisibleAnnotations)
        << Annotations("invisible", a.RuntimeInvisibleAnnotations)
        << Annotations("param-visible", a.RuntimeVisibleParameterAnnotations)
        << Annotations("param-invisible", a.RuntimeInvisibleParameterAnnotations)
        << Annotations("default", a.AnnotationDefaults);
    out << "    code attributes=" << a.code_attributes_count << "/" << a.code_attributes.size() << "\n";
    for (const auto& c : a.code_attributes) {
      out << "    inner name=" << c.code_attribute_name_index << " length=" << c.code_attribute_length
          << " rows=" << c.line_number_table_length << " frames=" << c.number_of_entries << ":";
      // Of each frame just the type is written, as a number.
      for (const auto& f : c.stack_map_frames) out << " " << int{f.frame_type};
      out << " lines:";
      for (const auto& r : c.LineNumberTables) out << " (" << r.Start_PC << "," << r.Line_Number << ")";
      out << " locals:";
      for (const auto& r : c.LocalVariableTables)
        out << " (" << r.Start_PC << "," << r.Length << "," << r.Name_Index << "," << r.Descriptor_Index
            << "," << r.Index << ")";
      // The rows look the same as those of the locals, so the label tells them apart; the fourth
      // number is a signature index here and a descriptor index there.
      out << " types:";
      for (const auto& r : c.LocalVariableTypeTables)
        out << " (" << r.Start_PC << "," << r.Length << "," << r.Name_Index << "," << r.signature_index << ","
            << r.Index << ")";
      out << "\n";
    }
    return out.str();
  }

  static std::string Annotations(const char* label, const TAttribute_Info_Annotation& table) {
    // Both conditions are needed: a table with a count of 2 but no rows is still printed, as 2/0,
    // and so is one with rows but a zero count.
    if (table.num_annotations == 0 && table.annotations.empty()) return {};
    std::ostringstream out;
    out << "    " << label << " annotations=" << table.num_annotations << "/" << table.annotations.size()
        << "\n";
    for (const auto& an : table.annotations) {
      out << "      type=" << an.type_index << " pairs=" << an.num_element_value_pairs << "/"
          << an.element_value_pairs.size() << ":";
      // Nested annotations and element values are given by their number only, so equal dumps do
      // not prove that their contents are equal.
      for (const auto& p : an.element_value_pairs)
        out << " (" << p.element_name_index << "," << int{p.tag} << "," << p.constant_value_index << ","
            << p.type_name_index << "," << p.const_name_index << "," << p.class_info_index << ","
            << p.num_values << "," << p.annotation.size() << "," << p.element_value.size() << ")";
      out << "\n";
    }
    return out.str();
  }

  // The order is fixed: header, pool, fields, methods, class attributes. Two models can thus be
  // compared as plain strings, and the prefixes tell which list a record came from.
  static std::string Whole(const TClassFile& cf) {
    std::string out = Header(cf) + Pool(cf);
    for (const auto& f : cf.Fields) out += "field " + MemberText(f);
    for (const auto& m : cf.Methods) out += "method " + MemberText(m);
    for (const auto& a : cf.Attributes) out += "class" + Attribute(a);
    return out;
  }

  // Writes two lower-case digits per byte, high half first, so 0xCA gives digits[12] and
  // digits[10], "ca", and 0x05 keeps its zero as "05". Empty input gives an empty string.
  static std::string Hex(const std::vector<uint8_t>& bytes) {
    static const char* digits = "0123456789abcdef";
    std::string out;
    for (uint8_t b : bytes) {
      out += digits[b >> 4];
      out += digits[b & 15];
    }
    return out;
  }
};

}  // namespace brastok::testing
