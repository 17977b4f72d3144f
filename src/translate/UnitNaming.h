// Unit names made from Java names: the unit of a converted class, the unit that a uses clause names
// for a class type (the two must agree for the same class) and the merged unit of an archive.
#pragma once

#include <string>
#include <string_view>

#include "classfile/ClassModel.h"

namespace brastok {

// "Androidapi.JNI." followed by `dottedName` (a Java name with "." between its parts, "$" already
// read as "_"), each part that is a reserved word given a trailing "_": a reserved word may not
// stand between the dots of a unit name (org.apache.commons.lang3.function.Failable gives
// Androidapi.JNI.org.apache.commons.lang3.function_.Failable).
std::string JavaUnitName(std::string_view dottedName);

// The unit of a class of its own: JavaUnitName of its internal name with "/" as "." and "$" as "_"
// (com/example/Outer$Inner gives Androidapi.JNI.com.example.Outer_Inner).
std::string ClassUnitName(const std::string& internalName);

// The class's internal name, or, when its pool names none, one made from the name it came under
// (com/example/Foo.class gives com/example/Foo).
std::string MakeClassName(const TClassFile& model);
// The part of an internal name after its last "/".
std::string SimpleClassName(const std::string& internalName);

// The merged unit's name for an input path: "Androidapi.JNI." + the input's file name without
// extension, made a valid unit name (lib-1.2.jar gives Androidapi.JNI.lib_1_2).
std::string MergedUnitName(const std::string& inputPath);

// True when `name` can stand as a unit's name as it is: identifiers joined by single dots, none of
// them a reserved word (Androidapi.JNI.MyLib is one; My-Lib, Lib., begin.X are none).
bool IsValidUnitName(std::string_view name);

}  // namespace brastok
