// Saving a unit's text to its file, byte for byte the same on every system.
#pragma once

#include <string>

namespace brastok {

// Saves a unit's text as UTF-8 with a byte-order mark and CR LF after every line, the last one too
// (a lone CR or LF in the text also ends a line). The file is written beside its target and then
// renamed over it, so a failed save leaves no partial unit. `path` is UTF-8 text. Throws
// std::runtime_error naming the file.
void SaveUnitText(const std::string& path, const std::string& text);

}  // namespace brastok
