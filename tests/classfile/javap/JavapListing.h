// Runs the JDK's class-file disassembler (`javap -p -s -v`) over class files and reads back the
// parts of its listing that the class-file model must agree with.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace brastok::testing {

// One row of a LocalVariableTable or LocalVariableTypeTable, as the listing prints it.
struct JavapLocal {
  int start = 0;
  int length = 0;
  int slot = 0;
  std::string name;
  std::string descriptor;  // the signature for a LocalVariableTypeTable row
};

struct JavapMember {
  std::string declaration;  // the Java-like line, e.g. "public int size();" without the ';'
  std::string name;         // from the declaration: "<init>" for constructors, "<clinit>" for "static {}"
  std::string descriptor;
  int flags = -1;     // -1 when the listing had no "flags:" line for the member
  int maxStack = -1;  // -1 without a Code attribute
  int maxLocals = -1;
  std::vector<JavapLocal> locals;
  std::vector<JavapLocal> localTypes;
  std::vector<std::string> parameters;  // the names of its MethodParameters attribute, in order
};

struct JavapClass {
  std::string path;         // as printed after "Classfile"
  std::string declaration;  // e.g. "public class a.B extends a.C implements a.D"
  int minor = -1;
  int major = -1;
  int flags = -1;
  int thisIndex = -1;
  int superIndex = -1;
  std::string thisName;   // internal form, e.g. "java/lang/Object"
  std::string superName;  // empty for index 0
  int interfaceCount = -1;
  int fieldCount = -1;
  int methodCount = -1;
  std::vector<std::string> interfaces;   // binary names with dots, e.g. "java.util.Map$Entry"
  std::map<int, std::string> poolKinds;  // pool index -> "Utf8", "Class", "Long", ...
  std::vector<JavapMember> fields;
  std::vector<JavapMember> methods;
};

// Reads a listing of `javap -p -s -v` over one or more class files, one entry per "Classfile" section,
// in the order of the listing.
std::vector<JavapClass> ParseJavapListing(const std::string& listing);

// Runs javap over `files` (absolute paths) in a few batches side by side and returns the parsed
// sections in the order of `files`. Throws std::runtime_error when javap cannot run or fails.
std::vector<JavapClass> RunJavap(const std::vector<std::string>& files);

// Runs a command through the shell and returns its standard output; throws when it exits non-zero.
std::string RunCommand(const std::string& command);
std::string ShellQuote(const std::string& text);

}  // namespace brastok::testing
