// JVM descriptors to the Pascal type names of the Android JNI bridge, and the taking apart of method
// descriptors (return part, parameter part, parameter count, the n-th parameter's descriptor).
// Only descriptors are read; generic signatures are never consulted, so generics come out erased.
#pragma once

#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "classfile/ClassModel.h"
#include "translate/ClassNameChanges.h"

namespace brastok {

// The names that classes of a unit were declared under where these differ from "J" + their simple
// name (a numbered suffix tells apart names that would clash), by internal class name
// ("com/example/Foo" -> "JFoo_003").
using ClassRenames = std::unordered_map<std::string, std::string>;

// "Integer", "TJavaArray<Byte>", "JString", ...; empty for V. Class types are renamed by `changes`,
// or take their unit's name from `renames` where it has one.
std::string DescriptorToPascalType(std::string_view descriptor, const ClassNameChanges& changes,
                                   const ClassRenames* renames = nullptr);
// "J" + the simple class name of a class-type descriptor, "$" as "_", renamed by `changes`; or the
// name that `renames` gives the class.
std::string InterfaceTypeName(std::string_view descriptor, const ClassNameChanges& changes,
                              const ClassRenames* renames = nullptr);
// The text after the last ")" without a trailing ";".
std::string ReturnDescriptor(std::string_view descriptor);
std::string_view ReturnDescriptorView(std::string_view descriptor);
std::string ResultPascalType(std::string_view descriptor, const ClassNameChanges& changes);
// `type`, or "Pointer" when it is blank; a view of `type` or of a constant.
std::string_view TypeOrPointer(std::string_view type);
// The text between the parentheses of a method descriptor.
std::string ParameterPart(std::string_view descriptor);
std::string_view ParameterPartView(std::string_view descriptor);
std::string EntryParameterPart(const TCp_Info& entry);
int CountParameters(std::string_view parameterPart);
// The descriptor of parameter n in a reduced form: X, "L" + class name, "[" + X or "[L" + class name;
// empty when n is not below the parameter count.
std::string ParameterDescriptor(std::string_view parameterPart, int n);
// ParameterDescriptor of every position 0 .. CountParameters - 1, in one scan.
std::vector<std::string> ParameterDescriptors(std::string_view parameterPart);
// The same into the first n elements of `reuse` (n is returned); the elements keep their buffers
// from one call to the next, so a reused vector allocates nothing once it has grown.
size_t ParameterDescriptorsInto(std::string_view parameterPart, std::vector<std::string>& reuse);

// Pascal types of descriptors under one class-name change list, each worked out once. A unit
// repeats the same few hundred types many thousand times; a cache serves one writer call (or one
// of its threads), because the settings file, and with it the change list, may change between calls.
class PascalTypeCache {
 public:
  // `changes` and `renames` must outlive the cache.
  explicit PascalTypeCache(const ClassNameChanges& changes, const ClassRenames* renames = nullptr)
      : changes_(changes), renames_(renames) {}

  // DescriptorToPascalType(descriptor, changes, renames).
  const std::string& Type(std::string_view descriptor);
  // The type of a descriptor's return part.
  const std::string& ResultType(std::string_view descriptor) {
    return Type(ReturnDescriptorView(descriptor));
  }

 private:
  const ClassNameChanges& changes_;
  const ClassRenames* renames_;
  std::unordered_map<std::string, std::string> types_;
  std::string key_;  // the lookup key, kept to reuse its buffer
};

}  // namespace brastok
