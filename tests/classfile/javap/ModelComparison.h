// Compares the class-file model of a parsed converter with what javap lists for the same file.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "support/TestClass.h"
#include "classfile/javap/JavapListing.h"

namespace brastok::testing {

// How much a comparison covered, so that a test can tell a real agreement from an empty one.
struct ComparisonTally {
  size_t classes = 0;
  size_t poolEntries = 0;
  size_t interfaces = 0;
  size_t fields = 0;
  size_t methods = 0;
  size_t localRows = 0;
  size_t localTypeRows = 0;
  size_t methodParameters = 0;
};

// Every difference between the listing and the model, one readable line each; empty when they agree.
// Checked: version, class flags, this and super class (index and name), interfaces, the kind of every
// constant-pool entry, and per field and method the name, descriptor and flags; per method also the
// Code attribute's stack and locals sizes, every LocalVariableTable and LocalVariableTypeTable row,
// and the parameter names of its MethodParameters attribute.
std::vector<std::string> CompareWithJavap(const JavapClass& javap, const TestClass& parsed,
                                          ComparisonTally* tally = nullptr);

}  // namespace brastok::testing
