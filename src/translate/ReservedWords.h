// The words of Object Pascal that a generated name must not be.
#pragma once

#include <string_view>

namespace brastok {

// True when `name` is a reserved word, ASCII letters compared without case.
bool IsReservedWord(std::string_view name);

}  // namespace brastok
