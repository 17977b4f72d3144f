// Paths taken apart as text, with "/" as the separator (on Windows also the backslash and the colon
// of a drive): the pieces that the run, the unit naming and the unit writer all need, without asking
// the file system anything.
#pragma once

#include <string>
#include <string_view>

namespace brastok {

// The file name of a path (the text after its last separator).
std::string FileNamePart(const std::string& path);
// The folder part of a path, up to and with its last separator ("" when there is none).
std::string DirectoryPart(const std::string& path);
// The extension of a path's file name, from its last "." on ("" when there is none).
std::string FileExtension(const std::string& path);
// True when a name ends in ".class", ignoring the case of the letters.
bool HasClassExtension(std::string_view name);

}  // namespace brastok
