// Classes described as data (name, super class, interfaces, members by access and descriptor) and
// made into class files by hand, for tables of unit-writer cases.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "support/ClassFileBuilder.h"

namespace brastok::testing {

inline constexpr uint16_t kPublic = 0x0001;
inline constexpr uint16_t kPrivate = 0x0002;
inline constexpr uint16_t kProtected = 0x0004;
inline constexpr uint16_t kStatic = 0x0008;

struct MemberSpec {
  bool isField;
  uint16_t access;
  std::string name;
  std::string descriptor;
};
inline MemberSpec Field(const std::string& descriptor, uint16_t access = kPublic) {
  return {true, access, "f", descriptor};
}
inline MemberSpec Method(const std::string& descriptor, uint16_t access = kPublic,
                         const std::string& name = "m") {
  return {false, access, name, descriptor};
}

struct ClassSpec {
  std::string name;
  std::vector<MemberSpec> members;
  std::string superName = "java/lang/Object";
  std::vector<std::string> interfaces = {};
};

// The class file of `spec`. Members are named after their place (f0, m1, ...), so that no two
// share a name and none is marked as an overload; a constructor keeps its name.
inline std::string Build(const ClassSpec& spec) {
  ClassFileBuilder b;
  b.SetClass(spec.name, spec.superName, 0x0021);
  for (const std::string& i : spec.interfaces) b.AddInterface(i);
  int n = 0;
  for (const MemberSpec& m : spec.members) {
    const std::string name = m.name + std::to_string(n++);
    if (m.isField) {
      b.AddField(m.access, name, m.descriptor);
    } else {
      b.AddMethod(m.access, m.name == "<init>" ? m.name : name, m.descriptor);
    }
  }
  return b.Build();
}

}  // namespace brastok::testing
