// Where the test fixtures are, and small file helpers for tests.
#pragma once

#include <fstream>
#include <sstream>
#include <string>

namespace brastok::testing {

// A class file compiled from tests/fixtures/java at build time, e.g.
// CompiledClass("classes-17", "org/sample/Counter").
inline std::string CompiledClass(const std::string& set, const std::string& internalName) {
  return std::string(BRASTOK_FIXTURES_BIN) + "/" + set + "/" + internalName + ".class";
}

inline std::string JavaBaseJar() { return BRASTOK_JAVA_BASE_JAR; }

// A small library built on Android's classes (tests/fixtures/java/androidlib), without them.
inline std::string AndroidLibraryJar() { return std::string(BRASTOK_FIXTURES_BIN) + "/androidlib.jar"; }

inline std::string ReadFileBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

}  // namespace brastok::testing
