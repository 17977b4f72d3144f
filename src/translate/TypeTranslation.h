// JVM descriptors to the Pascal type names of the Android JNI bridge, and the taking apart of method
// descriptors (return part, parameter part, parameter count, the n-th parameter's descriptor).
// Only descriptors are read; generic signatures are never consulted, so generics come out erased.
#pragma once

#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "classfile/ClassModel.h"
#include "translate/NameResolver.h"

namespace brastok {

// "Integer", "TJavaArray<Byte>", "JString", ...; empty for V. Class types are named by `names`.
std::string DescriptorToPascalType(std::string_view descriptor, const NameResolver& names);
// The text after the last ")" without a trailing ";".
std::string ReturnDescriptor(std::string_view descriptor);
std::string_view ReturnDescriptorView(std::string_view descriptor);
std::string ResultPascalType(std::string_view descriptor, const NameResolver& names);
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
// from one call to the next, so a reused vector allocates nothing once it has grown. With
// `keepDimensions`, an array keeps every "[" of its dimensions ("[[F" stays "[[F", where the reduced
// form is "[F").
size_t ParameterDescriptorsInto(std::string_view parameterPart, std::vector<std::string>& reuse,
                                bool keepDimensions = false);

// Pascal types of descriptors under one unit's names, each worked out once. A unit repeats the same
// few hundred types many thousand times; a cache serves one unit (or one of the threads that write
// it), because the names, and the change list they follow, differ from unit to unit.
class PascalTypeCache {
 public:
  // `names` must outlive the cache.
  explicit PascalTypeCache(const NameResolver& names) : names_(names) {}

  // DescriptorToPascalType(descriptor, names).
  const std::string& Type(std::string_view descriptor);
  // The type of a descriptor's return part.
  const std::string& ResultType(std::string_view descriptor) {
    return Type(ReturnDescriptorView(descriptor));
  }

 private:
  const NameResolver& names_;
  std::unordered_map<std::string, std::string> types_;
  std::string key_;  // the lookup key, kept to reuse its buffer
};

}  // namespace brastok
