// What a unit declares of a class's members: their names and descriptors worked out from the model
// once (PrepareMembers), the access filters for classes and members, parameter lists and the
// deprecation mark. Every function reads the model and changes nothing in it.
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
  const TField_Info* info = nullptr;  // the model's field: its access flags, its pool indexes
  std::string Name;         // the Java name, "$" as "_"; empty when it is no Pascal identifier
  std::string Name_Pascal;  // Name, a reserved word escaped with "&"
  std::string Name_C;       // "Class_" + Name for a visible member, without "<" and ">"
  std::string Descriptor;
};

// A method as a unit declares it; constructors and the static initialiser are named "<init>".
struct PreparedMethod {
  const TMethod_Info* info = nullptr;  // the model's method: its access flags, its attributes
  std::string Name;
  std::string Name_Pascal;
  std::string Name_C;
  std::string Descriptor;
  bool IsOverload = false;  // another method's Name_C is the same, ignoring case
};

// The members of one class, in the model's order.
struct PreparedMembers {
  std::vector<PreparedField> Fields;
  std::vector<PreparedMethod> Methods;
};

PreparedMembers PrepareMembers(const TClassFile& model, const ConversionOptions& options);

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

// The parameter list of a method, "(name: Type; name2: Type2)" or nothing, appended to `out`, with
// the types taken from the writer's cache (class types renamed by its change list) and the working
// buffers of `scratch` (translate/ParameterListScratch.h).
void AppendParameterList(const TClassFile& model, const TMethod_Info& method, PascalTypeCache& types,
                         ParameterListScratch& scratch, std::string& out);
// Whether the method carries a Deprecated attribute.
bool IsDeprecated(const TClassFile& model, const TMethod_Info& method);

}  // namespace brastok
