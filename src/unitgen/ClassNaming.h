// Naming of the classes of one unit: Pascal base names (with the duplicate suffix and the "I" prefix
// of Java interfaces), super-class names, the order of the class blocks, and the uses clause.
#pragma once

#include <string>
#include <vector>

#include "classfile/JavaClassFile.h"
#include "translate/ClassNameChanges.h"

namespace brastok {

class ClassNaming {
 public:
  // Fills the naming fields of every non-null entry, in list order; super-class names are renamed by
  // the class-name change list.
  static void NameClasses(const TJavaClassFileList& list, const ConversionOptions& options,
                          const ClassNameChanges& changes);
  // Names a super class that stands in the same list by that entry's final base name.
  static void ResolveSuperClassNames(const TJavaClassFileList& list);
  // The non-null entries in the order their class blocks are written: with `ancestorsFirst`, an
  // entry whose super class is another entry of the list comes after that entry.
  static std::vector<TJavaClassFile*> BlockOrder(const TJavaClassFileList& list, bool ancestorsFirst);
};

class UsesClauseBuilder {
 public:
  // The uses clause without the line "uses": one unit a line, ", " between them, ";" at the end.
  static std::string BuildUsesClause(const TJavaClassFileList& list,
                                     const std::vector<IniEntry>& usesChangeList);
};

}  // namespace brastok
