#include "translate/UnitNaming.h"

#include "base/PathText.h"
#include "base/Text.h"
#include "translate/ConstantPool.h"
#include "translate/ReservedWords.h"

namespace brastok {

namespace {

// The name the class came under without its extension, "\\" as "/": com/example/Foo.class gives
// com/example/Foo.
std::string ClassNameFromSourceName(std::string name) {
  const size_t nameStart = name.find_last_of("/\\") + 1;  // npos + 1 == 0
  const size_t dot = name.rfind('.');
  // A dot before the last separator belongs to a folder, so a.b/Foo stays whole while
  // a.b/Foo.class loses only its ending.
  if (dot != std::string::npos && dot >= nameStart) name.erase(dot);
  return ReplaceAll(name, '\\', '/');
}

bool IsAsciiLetterOrDigit(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}
bool IsAsciiDigit(char c) { return c >= '0' && c <= '9'; }

// Archive names such as commons-lang3-3.12.0 are no unit names; lib.core is one.
std::string ValidUnitNamePart(const std::string& name) {
  std::string result = name;
  for (size_t i = 0; i < name.size(); ++i) {
    const char c = name[i];
    if (static_cast<unsigned char>(c) >= 0x80 || IsAsciiLetterOrDigit(c) || c == '_') continue;
    if (c != '.') {
      result[i] = '_';
      continue;
    }
    const bool atEnd = i == 0 || i + 1 == name.size();
    const bool nextToDot = (i > 0 && name[i - 1] == '.') || (i + 1 < name.size() && name[i + 1] == '.');
    const bool beforeDigit = i + 1 < name.size() && IsAsciiDigit(name[i + 1]);
    if (atEnd || nextToDot || beforeDigit) result[i] = '_';
  }
  if (!result.empty() && IsAsciiDigit(result[0])) result.insert(0, "_");
  return result;
}

}  // namespace

std::string JavaUnitName(std::string_view dottedName) {
  std::string unitName = "Androidapi.JNI.";
  unitName.reserve(unitName.size() + dottedName.size() + 4);
  for (size_t start = 0;;) {
    const size_t dot = dottedName.find('.', start);
    // For the last part `dot` is npos, and substr cuts the huge count that results at the end of
    // the text.
    const std::string_view part = dottedName.substr(start, dot - start);
    unitName += part;
    if (IsReservedWord(part)) unitName += '_';
    if (dot == std::string_view::npos) break;
    unitName += '.';
    start = dot + 1;
  }
  return unitName;
}

std::string MergedUnitName(const std::string& inputPath) {
  std::string name(Trim(inputPath));
  if (name.empty()) name = "Noname.jar";
  name = FileNamePart(name);
  const size_t dot = name.rfind('.');
  if (dot != std::string::npos) name.erase(dot);
  return JavaUnitName(ValidUnitNamePart(name));
}

bool IsValidUnitName(std::string_view name) {
  for (size_t start = 0;;) {
    const size_t dot = name.find('.', start);
    const std::string_view part = name.substr(start, dot - start);
    if (!IsIdentifierText(part) || IsReservedWord(part)) return false;
    if (dot == std::string_view::npos) return true;
    start = dot + 1;
  }
}

std::string ClassUnitName(const std::string& internalName) {
  // Since "$" becomes "_" before the split, Outer$type is tested as the single part Outer_type,
  // not as the word type.
  return JavaUnitName(ReplaceAll(ReplaceAll(internalName, '/', '.'), '$', '_'));
}

std::string MakeClassName(const TClassFile& model) {
  std::string className = GetThisClassName(model);
  if (IsBlank(className)) className = ClassNameFromSourceName(model.SourceName);
  return className;
}

std::string SimpleClassName(const std::string& internalName) {
  const size_t slash = internalName.rfind('/');
  return slash == std::string::npos ? internalName : internalName.substr(slash + 1);
}

}  // namespace brastok
