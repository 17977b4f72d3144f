// Helpers for the translation tests: parsed classes from hand-made or javac-made class files,
// pool records built in memory, and Code attributes with several local-variable tables.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "support/ClassFileBuilder.h"
#include "support/Fixtures.h"
#include "support/TestClass.h"
#include "translate/ClassNameChanges.h"
#include "translate/NameResolver.h"
#include "translate/ConstantPool.h"
#include "translate/MemberTranslation.h"
#include "translate/ParameterListScratch.h"
#include "translate/TypeTranslation.h"

namespace brastok::testing {

// A Utf8 pool record as the parser keeps it: the byte length in native order, then the raw bytes.
inline TCp_Info Utf8Record(const std::string& bytes) {
  TCp_Info record;
  record.Tag = 1;
  const uint16_t length = static_cast<uint16_t>(bytes.size());
  record.Info.resize(2 + bytes.size());
  std::memcpy(record.Info.data(), &length, 2);
  if (!bytes.empty()) std::memcpy(record.Info.data() + 2, bytes.data(), bytes.size());
  return record;
}

// A class that has read `data` and been converted for a merged unit, so that no unit is written: the
// tests read its model with the translation's functions.
inline std::unique_ptr<TestClass> ParseClass(const std::string& data, const std::string& fileName = "Test.class",
                                             const std::string& baseDir = "") {
  auto parsed = std::make_unique<TestClass>();
  parsed->options.MultiMode = true;
  parsed->ConvertData(data, fileName, baseDir);
  return parsed;
}

// A class that javac compiled from tests/fixtures/java, parsed as above.
inline std::unique_ptr<TestClass> ParseCompiled(const std::string& set,
                                                     const std::string& internalName) {
  const std::string path = CompiledClass(set, internalName);
  const std::string data = ReadFileBytes(path);
  EXPECT_FALSE(data.empty()) << "missing fixture " << path;
  return ParseClass(data, path);
}

// The method with this name and descriptor as the constant pool spells them, or null.
inline const TMethod_Info* FindMethod(const TestClass& converter,
                                                      const std::string& name,
                                                      const std::string& descriptor) {
  for (const TMethod_Info& method : converter.ClassFile().Methods) {
    if (GetUtf8Text(converter.ClassFile(), method.Name_Index) == name &&
        GetUtf8Text(converter.ClassFile(), method.Descriptor_Index) == descriptor) {
      return &method;
    }
  }
  return nullptr;
}

inline const TField_Info* FindField(const TestClass& converter,
                                                    const std::string& name) {
  for (const TField_Info& field : converter.ClassFile().Fields) {
    if (GetUtf8Text(converter.ClassFile(), field.Name_Index) == name) return &field;
  }
  return nullptr;
}

// One row of a local-variable table by pool indices, so that a row can point at any entry.
struct LocalRow {
  uint16_t nameIndex;
  uint16_t descriptorIndex;
  uint16_t slot;
};

inline LocalRow Local(ClassFileBuilder& b, const std::string& name, const std::string& descriptor,
                      uint16_t slot) {
  return {b.Utf8(name), b.Utf8(descriptor), slot};
}

// A sub-attribute of a Code attribute laid out like a local-variable table, under any name.
struct LocalTable {
  std::string attributeName;
  std::vector<LocalRow> rows;
};

// A Code attribute (just a return) carrying the given tables in order.
inline ClassFileBuilder::Attribute CodeWithTables(ClassFileBuilder& b,
                                                  const std::vector<LocalTable>& tables) {
  Bytes code;
  code.U2(1).U2(8).U4(1).U1(0xB1);  // max_stack, max_locals, code_length, return
  code.U2(0);                       // exception table
  code.U2(static_cast<uint32_t>(tables.size()));
  for (const LocalTable& table : tables) {
    Bytes body;
    body.U2(static_cast<uint32_t>(table.rows.size()));
    for (const LocalRow& row : table.rows)
      body.U2(0).U2(1).U2(row.nameIndex).U2(row.descriptorIndex).U2(row.slot);
    code.U2(b.Utf8(table.attributeName)).U4(static_cast<uint32_t>(body.size())).Raw(body.str());
  }
  return {b.Utf8("Code"), code.str()};
}

// Every class under its default name: what the translation gives with an empty change list and no
// names decided by a unit.
inline const NameResolver kDefaultNames;

// Default names through a class-name change list of `entries`.
inline NameResolver NamesChangedBy(const std::vector<IniEntry>& entries) {
  return NameResolver(ClassNameChanges(entries), UsesRules());
}

// The parameter list of a method as the unit writer appends it (PrepareParameters, then
// AppendParameterList), its class types named by `names`.
inline std::string BuildParameterList(const TClassFile& model, const TMethod_Info& method,
                                      const NameResolver& names) {
  PascalTypeCache types(names);
  ParameterListScratch scratch;
  PreparedMethod prepared;
  prepared.Parameters = PrepareParameters(model, method, scratch);
  std::string list;
  AppendParameterList(prepared, types, list);
  return list;
}

}  // namespace brastok::testing
