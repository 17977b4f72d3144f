#include "app/OptionTable.h"

#include <algorithm>

namespace brastok {

const std::array<OptionRow, kOptionCount> kOptionTable = {{
    {"IsGetNoAccessForClass",
     &ConversionOptions::IsGetNoAccessForClass,
     true,
     "获取没有权限(权限值为 0 )信息的接口",
     "CheckBoxGetNoAccessForClass",
     1,
     "declare classes that have no access flag"},
    {"IsGetNoAccess",
     &ConversionOptions::IsGetNoAccessForItem,
     false,
     "获取没有权限(权限值为 0 )信息的方法和属性",
     "CheckBoxGetNoAccessForItem",
     0,
     "declare fields and methods that have no access flag"},
    {"IsAutoDefineANDROID",
     &ConversionOptions::IsAutoAddDefineANDROID,
     false,
     "自动添加 {$IFDEF ANDROID}",
     "CheckBoxAutoDefineANDROID",
     2,
     "wrap the declarations in {$IFDEF ANDROID}"},
    {"IsJavaInstanceJI",
     &ConversionOptions::IsJavaInstanceJI,
     false,
     "JAVA 接口翻译成 JI 开头",
     "CheckBoxJavaInstanceJI",
     3,
     "name Java interfaces JI... instead of J..."},
    {"IsAutoAddRegisterTypes",
     &ConversionOptions::IsAutoAddRegisterTypes,
     true,
     "自动添加 RegisterTypes",
     "CheckBoxIsAutoAddRegisterTypes",
     4,
     "write the RegisterTypes procedure"},
    {"MultiMode",
     &ConversionOptions::MultiMode,
     true,
     "自动合并输出为一个 pas 文件",
     "CheckBoxMultiMode",
     8,
     "one merged unit for an archive instead of a unit per class"},
    {"IsAutoAddTypeSignatures",
     &ConversionOptions::IsAutoAddTypeSignatures,
     false,
     "自动添加 Type Signatures",
     "CheckBoxIsAutoAddTypeSignatures",
     5,
     "add the JVM descriptors as comments"},
    {"IsUsesSuperClass",
     &ConversionOptions::IsUsesSuperClass,
     true,
     "使用 SuperClass (不保证正确性)",
     "CheckBoxIsUsesSuperClass",
     6,
     "derive interfaces from the super class's"},
    {"RenameDuplicateClassNameTo_NNN",
     &ConversionOptions::RenameDuplicateClassNameTo_NNN,
     true,
     "RenameDuplicateClassNameTo_NNN",
     "CheckBoxRenameDuplicateClassNameTo_NNN",
     7,
     "give a repeated class name a numbered suffix"},
    {"IsDeclareExternalTypes",
     &ConversionOptions::IsDeclareExternalTypes,
     true,
     "声明只被引用的外部类型",
     "CheckBoxDeclareExternalTypes",
     9,
     "declare the classes the input only refers to in the unit itself"},
    {"IsStableGUIDs",
     &ConversionOptions::IsStableGUIDs,
     false,
     "GUID 由类名生成（每次转换相同）",
     "CheckBoxStableGUIDs",
     10,
     "derive each interface's GUID from its class's name, the same at every run"},
}};

ConversionOptions DefaultOptions() {
  ConversionOptions options;
  // Only fields with a row are set here; another field of ConversionOptions keeps what its own
  // initialisation gives it.
  for (const OptionRow& row : kOptionTable) options.*row.member = row.defaultValue;
  return options;
}

// A difference in a field that has no row goes unnoticed.
bool SameOptions(const ConversionOptions& a, const ConversionOptions& b) {
  return std::all_of(kOptionTable.begin(), kOptionTable.end(),
                     [&](const OptionRow& row) { return a.*row.member == b.*row.member; });
}

const OptionRow* FindOption(std::string_view key) {
  for (const OptionRow& row : kOptionTable) {
    // Letter case counts: "MultiMode" finds its row, "multimode" gives null.
    if (key == row.key) return &row;
  }
  return nullptr;
}

std::array<const OptionRow*, kOptionCount> OptionsInReadOrder() {
  std::array<const OptionRow*, kOptionCount> rows{};
  for (size_t i = 0; i < kOptionCount; ++i) rows[i] = &kOptionTable[i];
  // std::sort may swap equal elements, so two rows with the same readRank would have no fixed
  // order. IsGetNoAccess (rank 0) comes before the table's first row, and MultiMode, sixth in the
  // table, is ninth here (rank 8).
  std::sort(rows.begin(), rows.end(),
            [](const OptionRow* a, const OptionRow* b) { return a->readRank < b->readRank; });
  return rows;
}

}  // namespace brastok
