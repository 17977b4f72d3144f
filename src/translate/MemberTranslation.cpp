// Member preparation, the member access filters, parameter lists and deprecation.
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "classfile/JavaClassFile.h"
#include "translate/Text.h"
#include "translate/TypeTranslation.h"

namespace brastok {

namespace {

constexpr uint16_t kLowAccessBits = 0x000F;  // public, private, protected, static

template <class Member>
void PrepareMember(const TJavaClassFile& converter, Member& member) {
  member.Name = TJavaClassFile::MemberNameFromEntry(converter.PoolEntry(member.Name_Index));
  member.Descriptor = TJavaClassFile::DecodeUtf8Entry(converter.PoolEntry(member.Descriptor_Index));
  member.Name_Pascal = TJavaClassFile::EscapeMemberName(member.Name);
  member.Name_C = converter.IsItemVisible(member.Access_Flags) ? "Class_" : "";
  member.Name_C += RemoveAll(member.Name, "<>");
}

// Hash and equality of names ignoring the case of A-Z, over views, so that looking a name up
// allocates nothing.
struct CaseBlindHash {
  size_t operator()(std::string_view text) const {
    size_t hash = 14695981039346656037ull;
    for (char c : text) hash = (hash ^ static_cast<unsigned char>(UpperAscii(c))) * 1099511628211ull;
    return hash;
  }
};
struct CaseBlindEqual {
  bool operator()(std::string_view a, std::string_view b) const { return SameTextAscii(a, b); }
};

}  // namespace

void TJavaClassFile::PrepareMembers() {
  for (TField_Info& field : FClassFile.Fields) PrepareMember(*this, field);

  // Methods whose compared names are equal ignoring case are overloads of each other.
  std::unordered_map<std::string_view, TMethod_Info*, CaseBlindHash, CaseBlindEqual> firstWithName;
  firstWithName.reserve(FClassFile.Methods.size());
  for (TMethod_Info& method : FClassFile.Methods) {
    PrepareMember(*this, method);
    method.IsOverload = false;
    // The view stays valid: the method's Name_C does not change while the map lives.
    auto [it, inserted] = firstWithName.emplace(method.Name_C, &method);
    if (!inserted) {
      it->second->IsOverload = true;
      method.IsOverload = true;
    }
  }
}

bool TJavaClassFile::IsItemAccessible(uint16_t accessFlags) const {
  if (accessFlags & (ACC_PRIVATE | ACC_PROTECTED)) return false;
  return (accessFlags & kLowAccessBits) != 0 || FIsGetNoAccessForItem;
}

bool TJavaClassFile::IsItemVisible(uint16_t accessFlags) const {
  // Compiler-made members (bridge methods, accessors) are never declared: a bridge differs from its
  // method only in the return type, which Pascal rejects as a duplicate overload.
  if (accessFlags & ACC_SYNTHETIC) return false;
  if (!IsItemAccessible(accessFlags)) return false;
  if ((accessFlags & kLowAccessBits) == 0) return FIsGetNoAccessForItem;
  return (accessFlags & ACC_PUBLIC) != 0;
}

bool TJavaClassFile::IsStaticItemVisible(uint16_t accessFlags) const {
  return IsItemVisible(accessFlags) && (accessFlags & ACC_STATIC) != 0;
}

bool TJavaClassFile::IsInstanceItemVisible(uint16_t accessFlags) const {
  return IsItemVisible(accessFlags) && (accessFlags & ACC_STATIC) == 0;
}

bool TJavaClassFile::IsDeprecated(const TMethod_Info& method) const {
  for (const TAttribute_Info& attribute : method.Attributes) {
    if (IsUtf8EntryNamed(attribute.Attribute_Name_Index, "Deprecated")) return true;
  }
  return false;
}

namespace {

// A local-variable name as a parameter name: "$" becomes "_", and a name that is still no
// identifier (javac's "this$0" is fine, Kotlin's "<set-?>" is not) keeps the default.
std::string ParameterNameFromLocal(const std::string& localName, const std::string& defaultName) {
  std::string name = ReplaceAll(localName, '$', '_');
  return IsIdentifierText(name) ? name : defaultName;
}

using LocalRow = TJavaClassFile::TAttribute_Info_LocalVariableTable;

// For every local-variable slot below `slotLimit`: the first row of each LocalVariableTable that
// names the slot, in the order of the tables. Built once per method, so that naming n parameters
// costs no more than the rows of the tables.
std::vector<std::vector<const LocalRow*>> LocalRowsBySlot(const TJavaClassFile& converter,
                                                          const TJavaClassFile::TMethod_Info& method,
                                                          size_t slotLimit) {
  std::vector<std::vector<const LocalRow*>> bySlot;
  std::vector<int> tableOfLastRow;
  int table = 0;
  for (const TJavaClassFile::TAttribute_Info& attribute : method.Attributes) {
    for (const auto& inner : attribute.code_attributes) {
      if (!converter.IsUtf8EntryNamed(inner.code_attribute_name_index, "LocalVariableTable")) continue;
      if (bySlot.empty()) {
        bySlot.resize(slotLimit);
        tableOfLastRow.assign(slotLimit, -1);
      }
      for (const LocalRow& row : inner.LocalVariableTables) {
        if (row.Index >= slotLimit || tableOfLastRow[row.Index] == table) continue;
        tableOfLastRow[row.Index] = table;
        bySlot[row.Index].push_back(&row);
      }
      ++table;
    }
  }
  return bySlot;
}

}  // namespace

std::string TJavaClassFile::BuildParameterList(const TMethod_Info& method) const {
  const std::vector<std::string> descriptors =
      ParameterDescriptors(EntryParameterPart(PoolEntry(method.Descriptor_Index)));
  const size_t count = descriptors.size();

  // The local-variable slot of parameter i: after "this" for an instance method, and long and
  // double parameters take two slots.
  std::vector<size_t> slots(count);
  size_t slot = (method.Access_Flags & ACC_STATIC) ? 0 : 1;
  for (size_t i = 0; i < count; ++i) {
    slots[i] = slot;
    slot += (descriptors[i] == "J" || descriptors[i] == "D") ? 2 : 1;
  }
  const std::vector<std::vector<const LocalRow*>> localRows = LocalRowsBySlot(*this, method, slot);

  std::string text;
  std::unordered_set<std::string> earlierNames;  // upper-cased, as written
  for (size_t i = 0; i < count; ++i) {
    const std::string defaultName = "P" + std::to_string(i + 1);
    std::string name = defaultName;
    std::string type = DescriptorToPascalType(descriptors[i]);

    if (!localRows.empty()) {
      // A later table names the parameter again; its type is taken only while the type is blank.
      for (const LocalRow* row : localRows[slots[i]]) {
        name = ParameterNameFromLocal(GetUtf8Text(row->Name_Index), defaultName);
        if (IsBlank(type)) type = EntryPascalType(PoolEntry(row->Descriptor_Index));
      }
    }

    name = EscapeReservedWord(name, true);
    std::string upper = UpperAscii(name);
    if (name.empty() || earlierNames.count(upper) > 0) {
      name = defaultName;
      upper = UpperAscii(name);
    }
    earlierNames.insert(std::move(upper));

    text += name;
    text += ": ";
    text += type;
    if (i + 1 < count) text += "; ";
  }
  if (IsBlank(text)) return {};
  return "(" + text + ")";
}

}  // namespace brastok
