// The Java classes that Pascal units the user already has declare (the Delphi RTL's, the user's own,
// earlier output of this tool): for each, the Pascal name it is declared under and the unit that
// declares it. A unit names such a class as that unit does and uses that unit, instead of declaring
// the class itself or guessing where it lives.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace brastok {

struct KnownClass {
  std::string javaClass;   // internal name: "java/lang/Class", "android/view/View$OnClickListener"
  std::string pascalName;  // the instance interface: "Jlang_Class", "JView_OnClickListener"
  std::string unit;        // "Androidapi.JNI.JavaTypes"
};

class KnownDeclarations {
 public:
  // Adds a class; a class known already keeps the declaration met first, and false is returned.
  bool Add(KnownClass known);
  // The declaration of a class (internal name), or null.
  const KnownClass* Find(std::string_view javaClass) const;

  size_t Size() const { return classes_.size(); }
  bool Empty() const { return classes_.empty(); }
  // How many distinct units declare the known classes.
  size_t UnitCount() const;
  // The classes in the order they were added.
  const std::vector<KnownClass>& Classes() const { return classes_; }

 private:
  std::vector<KnownClass> classes_;
  std::unordered_map<std::string, size_t> byJavaClass_;
};

}  // namespace brastok
