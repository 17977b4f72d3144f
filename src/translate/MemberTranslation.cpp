#include "translate/MemberTranslation.h"

#include <algorithm>
#include <string>
#include <string_view>
#include <type_traits>
#include <unordered_set>
#include <vector>

#include "base/Text.h"
#include "translate/ConstantPool.h"
#include "translate/NameResolver.h"
#include "translate/ParameterListScratch.h"
#include "translate/TypeTranslation.h"

namespace brastok {

namespace {

constexpr uint16_t kLowAccessBits = 0x000F;  // public, private, protected, static

std::string WhyTheBridgeCannotBind(std::string_view javaName, bool isStaticMethod, std::string_view descriptor);

template <class Prepared, class Member>
void PrepareMember(const TClassFile& model, const ConversionOptions& options, const Member& member,
                   Prepared& prepared) {
  prepared.accessFlags = member.Access_Flags;
  prepared.Name = MemberNameFromEntry(model.PoolEntry(member.Name_Index));
  prepared.Descriptor = DecodeUtf8Entry(model.PoolEntry(member.Descriptor_Index));
  if (!prepared.Name.empty()) {
    constexpr bool kIsMethod = std::is_same_v<Member, TMethod_Info>;
    prepared.LeftOut = WhyTheBridgeCannotBind(GetUtf8Text(model, member.Name_Index),
                                              kIsMethod && (member.Access_Flags & ACC_STATIC) != 0,
                                              prepared.Descriptor);
  }
  prepared.Name_Pascal = EscapeMemberName(prepared.Name);
  // "Class_" for a visible member, then the name without "<" and ">".
  prepared.Name_C.assign(IsItemVisible(member.Access_Flags, options) ? "Class_" : "");
  for (char c : prepared.Name) {
    if (c != '<' && c != '>') prepared.Name_C += c;
  }
}

// Java's name of a primitive type letter, or null.
const char* JavaPrimitiveName(char letter) {
  switch (letter) {
    case 'B': return "byte";
    case 'C': return "char";
    case 'D': return "double";
    case 'F': return "float";
    case 'I': return "int";
    case 'J': return "long";
    case 'S': return "short";
    case 'Z': return "boolean";
    default: return nullptr;
  }
}

// An array type of a descriptor as Java writes it ("[[F" gives float[][], "[[Ljava/util/Map$Entry;"
// java.util.Map.Entry[][]).
std::string JavaArrayText(std::string_view descriptor) {
  size_t dimensions = 0;
  while (dimensions < descriptor.size() && descriptor[dimensions] == '[') ++dimensions;
  std::string_view element = descriptor.substr(dimensions);
  std::string text;
  if (const char* primitive = element.empty() ? nullptr : JavaPrimitiveName(element[0])) {
    text = primitive;
  } else {
    if (!element.empty() && element[0] == 'L') element.remove_prefix(1);
    if (!element.empty() && element.back() == ';') element.remove_suffix(1);
    text = std::string(element);
    for (char& c : text) {
      if (c == '/' || c == '$') c = '.';
    }
  }
  for (size_t i = 0; i < dimensions; ++i) text += "[]";
  return text;
}

// "two-dimensional", "three-dimensional", ... for an array of `dimensions` dimensions.
std::string DimensionsText(size_t dimensions) {
  static const char* const kWords[] = {"two", "three", "four", "five", "six", "seven", "eight", "nine", "ten"};
  const std::string count = dimensions >= 2 && dimensions <= 10 ? kWords[dimensions - 2] : std::to_string(dimensions);
  return count + "-dimensional";
}

// The first array of two or more dimensions among a member's types: a field's type, or a method's
// parameters and then its result; empty when there is none.
std::string FirstMatrixType(std::string_view descriptor) {
  std::vector<std::string_view> types;
  const std::string_view parameters = ParameterPartView(descriptor);
  if (descriptor.find('(') == std::string_view::npos) {
    types.push_back(Trim(descriptor));
  } else {
    std::vector<std::string> all;
    all.resize(ParameterDescriptorsInto(parameters, all, true));
    for (const std::string& d : all) {
      if (d.compare(0, 2, "[[") == 0) return std::string(d);
    }
    types.push_back(ReturnDescriptorView(descriptor));
  }
  for (std::string_view d : types) {
    if (d.substr(0, 2) == "[[") return std::string(d);
  }
  return {};
}

size_t CaseBlindHash(std::string_view text) {
  size_t hash = 14695981039346656037ull;
  for (char c : text) hash = (hash ^ static_cast<unsigned char>(UpperAscii(c))) * 1099511628211ull;
  return hash;
}

// Orders names by hash, then ignoring the case of A-Z; names equal without case end up side by side.
bool CaseBlindBefore(size_t hashA, std::string_view a, size_t hashB, std::string_view b) {
  if (hashA != hashB) return hashA < hashB;
  const size_t common = std::min(a.size(), b.size());
  for (size_t i = 0; i < common; ++i) {
    const char x = UpperAscii(a[i]), y = UpperAscii(b[i]);
    if (x != y) return static_cast<unsigned char>(x) < static_cast<unsigned char>(y);
  }
  return a.size() < b.size();
}

}  // namespace

PreparedMembers PrepareMembers(const TClassFile& model, const ConversionOptions& options) {
  ParameterListScratch scratch;
  return PrepareMembers(model, options, scratch);
}

PreparedMembers PrepareMembers(const TClassFile& model, const ConversionOptions& options,
                               ParameterListScratch& scratch) {
  PreparedMembers members;
  members.Fields.resize(model.Fields.size());
  for (size_t i = 0; i < model.Fields.size(); ++i) PrepareMember(model, options, model.Fields[i], members.Fields[i]);
  members.Methods.resize(model.Methods.size());
  for (size_t i = 0; i < model.Methods.size(); ++i) {
    const TMethod_Info& method = model.Methods[i];
    PreparedMethod& prepared = members.Methods[i];
    PrepareMember(model, options, method, prepared);
    prepared.IsDeprecated = IsDeprecated(model, method);
    if (!prepared.Name_Pascal.empty() && prepared.LeftOut.empty() && IsItemVisible(method.Access_Flags, options))
      prepared.Parameters = PrepareParameters(model, method, scratch);
  }

  // Methods whose compared names are equal ignoring case are overloads of each other. Sorting the
  // methods by name brings each group together without a node per method.
  struct Keyed {
    size_t hash;
    PreparedMethod* method;
  };
  std::vector<Keyed> keyed;
  keyed.reserve(members.Methods.size());
  for (PreparedMethod& method : members.Methods) {
    if (method.LeftOut.empty()) keyed.push_back({CaseBlindHash(method.Name_C), &method});
  }
  std::sort(keyed.begin(), keyed.end(), [](const Keyed& a, const Keyed& b) {
    return CaseBlindBefore(a.hash, a.method->Name_C, b.hash, b.method->Name_C);
  });
  for (size_t i = 1; i < keyed.size(); ++i) {
    if (keyed[i].hash == keyed[i - 1].hash &&
        SameTextAscii(keyed[i].method->Name_C, keyed[i - 1].method->Name_C)) {
      keyed[i].method->IsOverload = true;
      keyed[i - 1].method->IsOverload = true;
    }
  }
  return members;
}

PreparedClass PrepareClass(const TClassFile& model, std::string javaName, const ConversionOptions& options,
                           ParameterListScratch& scratch) {
  PreparedClass prepared;
  prepared.javaName = std::move(javaName);
  prepared.accessFlags = model.AccessFlags;
  prepared.superClass = GetSuperClassName(model);
  for (const uint16_t index : model.Interfaces) {
    std::string name = GetClassNameAt(model, index);
    if (!name.empty()) prepared.interfaces.push_back(std::move(name));
  }
  prepared.members = PrepareMembers(model, options, scratch);
  return prepared;
}

namespace {

// Why Delphi's JNI bridge could never bind a member, as the comment that stands in its place, or
// empty. The bridge looks a member up by its Pascal name, which must then be its Java name; it takes
// a method named init on the class side for a constructor; and it finds no type for an array of more
// than one dimension (the nested array type names none, and leaves the whole interface unbound).
std::string WhyTheBridgeCannotBind(std::string_view javaName, bool isStaticMethod, std::string_view descriptor) {
  const std::string shown = javaName == "<init>" || javaName == "<clinit>" ? std::string("init") : std::string(javaName);
  if (javaName.find('$') != std::string_view::npos) {
    return "    // " + shown +
           ": left out, the bridge calls members by their Java name, which is no Pascal identifier";
  }
  if (isStaticMethod && SameTextAscii(javaName, "init"))
    return "    // " + shown + ": left out, the bridge reads init on the class side as a constructor";
  const std::string matrix = FirstMatrixType(descriptor);
  if (!matrix.empty()) {
    size_t dimensions = 0;
    while (dimensions < matrix.size() && matrix[dimensions] == '[') ++dimensions;
    return "    // " + shown + ": left out, a " + DimensionsText(dimensions) + " array (" + JavaArrayText(matrix) +
           ") has no type the bridge can call";
  }
  return {};
}

}  // namespace

bool IsClassAccessible(uint16_t accessFlags, const ConversionOptions& options) {
  // Module descriptors and compiler-made classes (package-info) are nothing to declare.
  if (accessFlags & (ACC_MODULE | ACC_SYNTHETIC)) return false;
  if (accessFlags & ACC_PRIVATE) return false;
  if (accessFlags & ACC_PROTECTED) return false;
  if (accessFlags & kLowAccessBits) return true;
  return options.IsGetNoAccessForClass;
}

bool IsClassAccessible(uint16_t accessFlags, std::string_view internalName, const ConversionOptions& options) {
  if (!IsClassAccessible(accessFlags, options)) return false;
  const std::string_view simpleName = internalName.substr(internalName.rfind('/') + 1);  // npos + 1 == 0
  return IsIdentifierText(ReplaceAll(simpleName, '$', '_'));
}

bool IsItemAccessible(uint16_t accessFlags, const ConversionOptions& options) {
  if (accessFlags & (ACC_PRIVATE | ACC_PROTECTED)) return false;
  return (accessFlags & kLowAccessBits) != 0 || options.IsGetNoAccessForItem;
}

bool IsItemVisible(uint16_t accessFlags, const ConversionOptions& options) {
  // Compiler-made members (bridge methods, accessors) are never declared: a bridge differs from its
  // method only in the return type, which Pascal rejects as a duplicate overload.
  if (accessFlags & ACC_SYNTHETIC) return false;
  if (!IsItemAccessible(accessFlags, options)) return false;
  if ((accessFlags & kLowAccessBits) == 0) return options.IsGetNoAccessForItem;
  return (accessFlags & ACC_PUBLIC) != 0;
}

bool IsStaticItemVisible(uint16_t accessFlags, const ConversionOptions& options) {
  return IsItemVisible(accessFlags, options) && (accessFlags & ACC_STATIC) != 0;
}

bool IsInstanceItemVisible(uint16_t accessFlags, const ConversionOptions& options) {
  return IsItemVisible(accessFlags, options) && (accessFlags & ACC_STATIC) == 0;
}

bool IsDeprecated(const TClassFile& model, const TMethod_Info& method) {
  for (const TAttribute_Info& attribute : method.Attributes) {
    if (model.IsUtf8EntryNamed(attribute.Attribute_Name_Index, "Deprecated")) return true;
  }
  return false;
}

namespace {

// A name that the class file gives a parameter (in a local-variable row or in MethodParameters) as
// a parameter name: "$" becomes "_", and a name that is still no identifier (javac's "this$0" is
// fine, Kotlin's "<set-?>" is not) keeps the default.
std::string ParameterNameFromFile(const std::string& fileName, const std::string& defaultName) {
  std::string name = ReplaceAll(fileName, '$', '_');
  return IsIdentifierText(name) ? name : defaultName;
}

// The rows of the method's first MethodParameters attribute when it has one row per parameter,
// else null. Compilers write this attribute for methods without code too (abstract and interface
// methods), which have no local-variable table to name their parameters.
const TTable<TAttribute_Info_MethodParameter>* MethodParameterRows(
    const TClassFile& model, const TMethod_Info& method, size_t count) {
  for (const TAttribute_Info& attribute : method.Attributes) {
    if (!model.IsUtf8EntryNamed(attribute.Attribute_Name_Index, "MethodParameters")) continue;
    const bool oneRowEach = attribute.parameters_count == count && attribute.parameters.size() == count;
    return oneRowEach ? &attribute.parameters : nullptr;
  }
  return nullptr;
}

using LocalRow = TAttribute_Info_LocalVariableTable;

// Calls visit(row, table) for the first row of each LocalVariableTable that names a slot below
// `slotLimit`, tables in order.
template <class Visit>
void ForEachFirstLocalRow(const TClassFile& model, const TMethod_Info& method,
                          size_t slotLimit, std::vector<int>& tableOfLastRow, Visit visit) {
  tableOfLastRow.assign(slotLimit, -1);
  int table = 0;
  for (const TAttribute_Info& attribute : method.Attributes) {
    for (const auto& inner : attribute.code_attributes) {
      if (!model.IsUtf8EntryNamed(inner.code_attribute_name_index, "LocalVariableTable")) continue;
      for (const LocalRow& row : inner.LocalVariableTables) {
        if (row.Index >= slotLimit || tableOfLastRow[row.Index] == table) continue;
        tableOfLastRow[row.Index] = table;
        visit(row);
      }
      ++table;
    }
  }
}

// Groups the rows of ForEachFirstLocalRow by slot (rows of slot s: rows[rowStart[s] .. rowStart[s + 1])),
// keeping table order inside each slot. Two passes over the tables, so that no slot needs a list of
// its own.
void GroupLocalRowsBySlot(const TClassFile& model, const TMethod_Info& method,
                          size_t slotLimit, ParameterListScratch& scratch) {
  scratch.rowStart.assign(slotLimit + 1, 0);
  ForEachFirstLocalRow(model, method, slotLimit, scratch.tableOfLastRow,
                       [&](const LocalRow& row) { ++scratch.rowStart[row.Index + 1]; });
  for (size_t s = 0; s < slotLimit; ++s) scratch.rowStart[s + 1] += scratch.rowStart[s];
  scratch.rows.resize(scratch.rowStart[slotLimit]);
  std::vector<uint32_t>& next = scratch.rowStart;  // filled slot by slot, then shifted back
  ForEachFirstLocalRow(model, method, slotLimit, scratch.tableOfLastRow,
                       [&](const LocalRow& row) { scratch.rows[next[row.Index]++] = &row; });
  for (size_t s = slotLimit; s > 0; --s) next[s] = next[s - 1];
  next[0] = 0;
}

// The names of a list this long or shorter are compared one by one; longer lists (only crafted
// descriptors have them) look names up in a set.
constexpr size_t kNamesComparedInPlace = 32;

bool IsAmongFirst(const std::vector<std::string>& upperNames, size_t count, const std::string& upper) {
  for (size_t k = 0; k < count; ++k) {
    if (upperNames[k] == upper) return true;
  }
  return false;
}

}  // namespace

namespace {

// Whether a descriptor gives no Pascal type ("V", nothing): whatever names a unit gives classes, a
// class type always has one.
bool HasNoPascalType(std::string_view descriptor) {
  // Nearly every parameter is a primitive, a class or an array of them, which always have a type;
  // only the others are translated to see.
  constexpr std::string_view kTyped = "BCDFIJSZL";
  const std::string_view d = Trim(descriptor);
  const size_t element = !d.empty() && d[0] == '[' ? 1 : 0;
  if (element < d.size() && kTyped.find(d[element]) != std::string_view::npos) return false;
  static const NameResolver kDefaultNames;
  return IsBlank(DescriptorToPascalType(descriptor, kDefaultNames));
}

}  // namespace

std::vector<PreparedParameter> PrepareParameters(const TClassFile& model, const TMethod_Info& method,
                                                 ParameterListScratch& scratch) {
  std::vector<PreparedParameter> parameters;
  const std::string_view descriptor =
      Utf8EntryView(model.PoolEntry(method.Descriptor_Index), scratch.methodDescriptor);
  const size_t count = ParameterDescriptorsInto(ParameterPartView(descriptor), scratch.descriptors, true);
  if (count == 0) return parameters;
  parameters.reserve(count);

  // The local-variable slot of parameter i: after "this" for an instance method, and long and
  // double parameters take two slots.
  scratch.slots.resize(count);
  size_t slot = (method.Access_Flags & ACC_STATIC) ? 0 : 1;
  for (size_t i = 0; i < count; ++i) {
    scratch.slots[i] = slot;
    const std::string& d = scratch.descriptors[i];
    slot += (d == "J" || d == "D") ? 2 : 1;
  }
  GroupLocalRowsBySlot(model, method, slot, scratch);

  if (scratch.upperNames.size() < count) scratch.upperNames.resize(count);
  const bool hashed = count > kNamesComparedInPlace;
  std::unordered_set<std::string_view> earlierNames;  // views of upperNames, for long lists
  // Looked up at the first parameter without a local-variable row, which most methods do not have.
  const TTable<TAttribute_Info_MethodParameter>* parameterRows = nullptr;
  bool parameterRowsSought = false;
  for (size_t i = 0; i < count; ++i) {
    const std::string defaultName = "P" + std::to_string(i + 1);
    std::string name = defaultName;
    std::string typeDescriptor = scratch.descriptors[i];
    bool typeless = HasNoPascalType(typeDescriptor);

    // A later table names the parameter again; its type is taken only while the type is blank.
    const size_t first = scratch.rowStart[scratch.slots[i]];
    const size_t last = scratch.rowStart[scratch.slots[i] + 1];
    for (size_t r = first; r < last; ++r) {
      const LocalRow* row = scratch.rows[r];
      if (r + 1 == last) name = ParameterNameFromFile(GetUtf8Text(model, row->Name_Index), defaultName);
      if (typeless) {
        typeDescriptor = std::string(Utf8EntryView(model.PoolEntry(row->Descriptor_Index), scratch.localDescriptor));
        typeless = HasNoPascalType(typeDescriptor);
      }
    }
    if (first == last) {
      if (!parameterRowsSought) {
        parameterRows = MethodParameterRows(model, method, count);
        parameterRowsSought = true;
      }
      // A name index of 0 names no parameter.
      if (parameterRows != nullptr && (*parameterRows)[i].name_index != 0)
        name = ParameterNameFromFile(GetUtf8Text(model, (*parameterRows)[i].name_index), defaultName);
    }

    name = EscapeReservedWord(name, true);
    std::string& upper = scratch.upperNames[i];
    upper = UpperAscii(name);
    const bool earlier = hashed ? earlierNames.count(upper) > 0 : IsAmongFirst(scratch.upperNames, i, upper);
    if (name.empty() || earlier) {
      name = defaultName;
      upper = UpperAscii(name);
    }
    if (hashed) earlierNames.insert(upper);  // upperNames does not grow during the loop
    parameters.push_back({std::move(name), std::move(typeDescriptor)});
  }
  return parameters;
}

void AppendParameterList(const PreparedMethod& method, PascalTypeCache& types, std::string& out) {
  const std::vector<PreparedParameter>& parameters = method.Parameters;
  if (parameters.empty()) return;
  out += '(';
  for (size_t i = 0; i < parameters.size(); ++i) {
    out += parameters[i].name;
    out += ": ";
    out += types.Type(parameters[i].descriptor);
    if (i + 1 < parameters.size()) out += "; ";
  }
  out += ')';
}

}  // namespace brastok
