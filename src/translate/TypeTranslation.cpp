#include "translate/TypeTranslation.h"

#include <vector>

#include "base/Text.h"
#include "translate/ConstantPool.h"

namespace brastok {

namespace {

const char* PrimitiveType(char letter) {
  switch (letter) {
    case 'B':
      return "Byte";
    case 'C':
      return "Char";
    case 'D':
      return "Double";
    case 'F':
      return "Single";
    case 'I':
      return "Integer";
    case 'J':
      return "Int64";
    case 'S':
      return "SmallInt";  // Java's short is signed
    case 'Z':
      return "Boolean";
    default:
      return nullptr;
  }
}

// The type of a trimmed descriptor that does not begin with "[".
std::string ScalarOrClassType(std::string_view t, const NameResolver& names) {
  if (const char* primitive = PrimitiveType(t[0])) return primitive;
  if (t[0] == 'V') return {};
  if (t[0] == 'L') return names.TypeName(t);
  // A bare class name: with a package it is read as a class descriptor.
  if (t.find('/', FirstCharLength(t)) != std::string_view::npos) {
    return DescriptorToPascalType("L" + std::string(t), names);
  }
  return "J" + std::string(t);
}

}  // namespace

// Nested arrays are peeled in a loop rather than by recursion, so that a descriptor of thousands of
// "[" neither exhausts the stack nor rebuilds the growing text at every level.
std::string DescriptorToPascalType(std::string_view descriptor, const NameResolver& names) {
  const std::string_view whole = Trim(descriptor);
  const size_t lastObjectArrayMark = whole.rfind("[[J");
  std::vector<bool> wrappers;  // outermost first: true for TJavaObjectArray, false for TJavaArray
  std::string base;
  std::string_view t = whole;
  for (;;) {
    t = Trim(t);
    if (t.empty()) break;
    if (t[0] != '[') {
      base = ScalarOrClassType(t, names);
      break;
    }
    const char element = t.size() > 1 ? t[1] : '\0';
    if (const char* primitive = PrimitiveType(element)) {
      base = std::string("TJavaArray<") + primitive + ">";
      break;
    }
    if (element == 'V') break;
    if (element == 'L') {
      base = "TJavaObjectArray<" + names.TypeName(t) + ">";
      break;
    }
    if (element == '[') {
      // Only a two-dimensional long array (the text holds "[[J") becomes an object array.
      const size_t offset = static_cast<size_t>(t.data() - whole.data());
      wrappers.push_back(lastObjectArrayMark != std::string_view::npos && lastObjectArrayMark >= offset);
    }
    t.remove_prefix(1);  // any other second character is read again on its own
  }
  if (wrappers.empty()) return base;

  std::string result;
  size_t length = base.size() + wrappers.size();
  for (bool objectArray : wrappers) length += objectArray ? 17 : 11;
  result.reserve(length);
  for (bool objectArray : wrappers) result += objectArray ? "TJavaObjectArray<" : "TJavaArray<";
  result += base;
  result.append(wrappers.size(), '>');
  return result;
}

std::string_view ReturnDescriptorView(std::string_view descriptor) {
  std::string_view t = Trim(descriptor);
  const size_t close = t.rfind(')');
  if (close != std::string_view::npos) t.remove_prefix(close + 1);
  if (!t.empty() && t.back() == ';') t.remove_suffix(1);
  return t;
}

std::string ReturnDescriptor(std::string_view descriptor) {
  return std::string(ReturnDescriptorView(descriptor));
}

std::string ResultPascalType(std::string_view descriptor, const NameResolver& names) {
  return DescriptorToPascalType(ReturnDescriptorView(descriptor), names);
}

const std::string& PascalTypeCache::Type(std::string_view descriptor) {
  key_.assign(descriptor);
  auto found = types_.find(key_);
  if (found == types_.end())
    found = types_.emplace(key_, DescriptorToPascalType(descriptor, names_)).first;
  return found->second;
}

std::string_view TypeOrPointer(std::string_view type) { return IsBlank(type) ? "Pointer" : type; }

std::string_view ParameterPartView(std::string_view descriptor) {
  const std::string_view t = Trim(descriptor);
  const size_t close = t.rfind(')');
  if (close == std::string_view::npos) return {};
  const size_t open = t.rfind('(');
  if (open == std::string_view::npos) return t.substr(0, close);
  if (open > close) return {};
  return t.substr(open + 1, close - open - 1);
}

std::string ParameterPart(std::string_view descriptor) { return std::string(ParameterPartView(descriptor)); }

std::string EntryParameterPart(const TCp_Info& entry) {
  return ParameterPart(DecodeUtf8Entry(entry));
}

namespace {

bool IsClassTag(char c) { return c == 'L' || c == 'l'; }

// Walks the parameter part as the parameter scanner sees it: pieces between ";", each scanned from
// its start. `visit(piece, index, charLength)` is called per character and returns false to stop
// the scan of that piece; the walk goes on with the next piece.
template <class Visit>
void ScanPieces(std::string_view parameterPart, Visit visit) {
  std::string_view rest = Trim(parameterPart);
  for (;;) {
    const size_t semicolon = rest.find(';');
    const std::string_view piece = rest.substr(0, semicolon);
    for (size_t i = 0; i < piece.size();) {
      const size_t length = FirstCharLength(piece.substr(i));
      if (!visit(piece, i, length)) break;
      i += length;
    }
    if (semicolon == std::string_view::npos) return;
    rest.remove_prefix(semicolon + 1);
  }
}

// A character outside the Basic Multilingual Plane counts as two, as it would in UTF-16 text.
int CharWidth(size_t utf8Length) { return utf8Length == 4 ? 2 : 1; }

}  // namespace

int CountParameters(std::string_view parameterPart) {
  int count = 0;
  ScanPieces(parameterPart, [&count](std::string_view piece, size_t i, size_t length) {
    const char c = piece[i];
    if (IsClassTag(c)) {
      ++count;
      return false;  // the rest of the piece is a class name
    }
    if (c != '[') count += CharWidth(length);
    return true;
  });
  return count;
}

std::vector<std::string> ParameterDescriptors(std::string_view parameterPart) {
  std::vector<std::string> result;
  result.resize(ParameterDescriptorsInto(parameterPart, result));
  return result;
}

size_t ParameterDescriptorsInto(std::string_view parameterPart, std::vector<std::string>& reuse,
                                bool keepDimensions) {
  static constexpr std::string_view kReplacement = "\xEF\xBF\xBD";
  size_t count = 0;
  // Starts the next descriptor, in an element of `reuse` when there is one.
  auto next = [&]() -> std::string& {
    if (count == reuse.size()) reuse.emplace_back();
    std::string& d = reuse[count++];
    d.clear();
    return d;
  };
  bool insideArray = false;
  size_t dimensions = 0;  // of the array under way
  ScanPieces(parameterPart, [&](std::string_view piece, size_t i, size_t length) {
    const char c = piece[i];
    if (c == '[') {
      insideArray = true;
      ++dimensions;
      return true;
    }
    // A character outside the BMP is two UTF-16 units; neither half is a character of its own.
    const bool twoUnits = length == 4;
    const std::string_view character = twoUnits ? kReplacement : piece.substr(i, length);
    if (insideArray) {
      insideArray = false;
      std::string& d = next();
      d.append(keepDimensions ? dimensions : 1, '[');
      dimensions = 0;
      d += character;
      if (IsClassTag(c)) {
        d += piece.substr(i + 1);
        return false;
      }
      if (twoUnits) next() = kReplacement;
      return true;
    }
    if (IsClassTag(c)) {
      std::string& d = next();
      d += 'L';
      d += piece.substr(i + 1);
      return false;
    }
    std::string& d = next();
    if (length == 1)
      d += UpperAscii(c);
    else
      d += character;
    if (twoUnits) next() = kReplacement;
    return true;
  });
  return count;
}

std::string ParameterDescriptor(std::string_view parameterPart, int n) {
  if (n < 0) return {};
  std::vector<std::string> all = ParameterDescriptors(parameterPart);
  return static_cast<size_t>(n) < all.size() ? std::move(all[n]) : std::string();
}

}  // namespace brastok
