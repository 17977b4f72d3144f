// What a unit declares of a class and its members, worked out from the model once (PrepareClass,
// PrepareMembers): names, descriptors, access flags, parameter names and the deprecation mark, so
// that a unit can be planned and written after the model is gone; the access filters for classes
// and members, and parameter lists. Every function reads the model and changes nothing in it.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "classfile/ClassModel.h"
#include "translate/ConversionOptions.h"

namespace brastok {

class PascalTypeCache;
struct ParameterListScratch;

// A field as a unit declares it.
struct PreparedField {
  uint16_t accessFlags = 0;
  // Where the bridge could never bind the member, the comment that stands in its place (see
  // WhyTheBridgeCannotBind); empty for a member a unit may declare.
  std::string LeftOut;
  std::string Name;         // the Java name, "$" as "_"; empty when it is no Pascal identifier
  std::string Name_Pascal;  // Name, a reserved word escaped with "&"
  std::string Name_C;       // "Class_" + Name for a visible member, without "<" and ">"
  std::string Descriptor;
};

// A parameter as a method's parameter list declares it: its name (from the class file's tables, or
// P1, P2, ...), and the descriptor its type is written from.
struct PreparedParameter {
  std::string name;
  std::string descriptor;
};

// A method as a unit declares it; constructors and the static initialiser are named "<init>".
struct PreparedMethod {
  uint16_t accessFlags = 0;
  std::string LeftOut;  // as PreparedField's
  std::string Name;
  std::string Name_Pascal;
  std::string Name_C;
  std::string Descriptor;
  bool IsOverload = false;    // another declarable method's Name_C is the same, ignoring case
  bool IsDeprecated = false;  // the method carries a Deprecated attribute
  // Of a method a unit may declare (a visible one with a name); empty for the others.
  std::vector<PreparedParameter> Parameters;
};

// The members of one class, in the model's order.
struct PreparedMembers {
  std::vector<PreparedField> Fields;
  std::vector<PreparedMethod> Methods;
};

PreparedMembers PrepareMembers(const TClassFile& model, const ConversionOptions& options);
// The same with the working buffers of `scratch`, which one thread reuses from class to class.
PreparedMembers PrepareMembers(const TClassFile& model, const ConversionOptions& options,
                               ParameterListScratch& scratch);

// A class as a unit declares it: what the units need of it once its model is gone.
struct PreparedClass {
  std::string javaName;     // internal name: "com/example/Outer$Inner"
  uint16_t accessFlags = 0;
  std::string superClass;   // internal name; empty when the class names none
  std::vector<std::string> interfaces;  // the interfaces it implements (or, of an interface, extends)
  PreparedMembers members;  // prepared under the options the class is converted with
};

PreparedClass PrepareClass(const TClassFile& model, std::string javaName, const ConversionOptions& options,
                           ParameterListScratch& scratch);

// Whether a class is declared at all: not a module descriptor, not compiler-made, neither private nor
// protected; a class without any access flag (package-private, as old compilers write) only with
// IsGetNoAccessForClass.
bool IsClassAccessible(uint16_t accessFlags, const ConversionOptions& options);
// The same, and the class's simple name (after the last "/", "$" read as "_") must be a Pascal
// identifier: package-info, which older compilers mark as a plain interface, names no type.
bool IsClassAccessible(uint16_t accessFlags, std::string_view internalName, const ConversionOptions& options);

// The member filters: neither private nor protected, and public or, with IsGetNoAccessForItem,
// without any access flag; compiler-made members never.
bool IsItemAccessible(uint16_t accessFlags, const ConversionOptions& options);
bool IsItemVisible(uint16_t accessFlags, const ConversionOptions& options);
bool IsStaticItemVisible(uint16_t accessFlags, const ConversionOptions& options);
bool IsInstanceItemVisible(uint16_t accessFlags, const ConversionOptions& options);

// The parameters of a method, in order: each named by the last local-variable row of its slot (the
// first row of each table counts), else by its MethodParameters row, else P1, P2, ...; a name that
// is no identifier or repeats an earlier one, ignoring case, is replaced by the default. Its type is
// written from its descriptor, or, where that gives none, from the first local-variable row of its
// slot that gives one. The working buffers are those of `scratch`.
std::vector<PreparedParameter> PrepareParameters(const TClassFile& model, const TMethod_Info& method,
                                                 ParameterListScratch& scratch);

// The parameter list of a method, "(name: Type; name2: Type2)" or nothing, appended to `out`, with
// the types taken from the writer's cache (class types named by the unit's resolver).
void AppendParameterList(const PreparedMethod& method, PascalTypeCache& types, std::string& out);
// Whether the method carries a Deprecated attribute.
bool IsDeprecated(const TClassFile& model, const TMethod_Info& method);

}  // namespace brastok
