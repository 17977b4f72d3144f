// A class as one unit declares it: its model, its prepared members and the names the unit gives it.
// The unit writer makes one for every class of a unit; naming fills the names (ClassNaming.h).
#pragma once

#include <string>
#include <vector>

#include "classfile/ClassModel.h"
#include "translate/ConversionOptions.h"
#include "translate/MemberTranslation.h"

namespace brastok {

struct DeclaredClass {
  const TClassFile* model = nullptr;
  ConversionOptions options;  // as the class was converted: which of its members the unit declares
  PreparedMembers members;
  bool isInterface = false;     // a Java interface
  std::string thisClass;        // internal name: "com/example/Outer$Inner"
  std::string unitName;         // the unit of this class alone: "Androidapi.JNI.com.example.Outer_Inner"
  std::string baseName;         // the name after "J": "Outer_Inner", "Foo_003", "IFoo" (a JI interface)
  std::string superClass;       // the super class's internal name
  std::string superBaseName;    // the name after "J" under which this unit writes the super class
  std::string superUnit;        // "Unit." where a unit of one class must qualify the super class
  std::string objectClassName;  // the instance interface's default base: JObject or IJavaInstance
};

// A unit's classes in list order; a place without a class is null.
using DeclaredList = std::vector<DeclaredClass*>;

}  // namespace brastok
