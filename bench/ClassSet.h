// The class files of a jar, loaded into memory once, so that benchmarks time the conversion alone.
#pragma once

#include <string>
#include <vector>

namespace brastok::bench {

struct ClassEntry {
  std::string name;   // the entry's name in the archive
  std::string bytes;  // the class file
};

struct ClassSet {
  std::string label;
  std::vector<ClassEntry> classes;
  size_t totalBytes = 0;
};

// Every ".class" entry of `jarPath` whose name starts with `prefix`, in archive order.
// Throws std::runtime_error when the archive cannot be read.
ClassSet LoadClassSet(const std::string& label, const std::string& jarPath, const std::string& prefix = "");

}  // namespace brastok::bench
