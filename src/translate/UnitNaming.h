// Unit names made from Java names: the unit of a converted class and the unit that a uses clause
// names for a class type, which must be the same for the same class.
#pragma once

#include <string>
#include <string_view>

namespace brastok {

// "Androidapi.JNI." followed by `dottedName` (a Java name with "." between its parts, "$" already
// read as "_"), each part that is a reserved word given a trailing "_": a reserved word may not
// stand between the dots of a unit name (org.apache.commons.lang3.function.Failable gives
// Androidapi.JNI.org.apache.commons.lang3.function_.Failable).
std::string JavaUnitName(std::string_view dottedName);

}  // namespace brastok
