// Where the test fixtures are, and small file helpers for tests.
#pragma once

#include <fstream>
#include <sstream>
#include <string>

#include "base/Platform.h"

namespace brastok::testing {

// A class file compiled from tests/fixtures/java at build time, e.g.
// CompiledClass("classes-17", "org/sample/Counter").
inline std::string CompiledClass(const std::string& set, const std::string& internalName) {
  return std::string(BRASTOK_FIXTURES_BIN) + "/" + set + "/" + internalName + ".class";
}

inline std::string JavaBaseJar() { return BRASTOK_JAVA_BASE_JAR; }

// A small library built on Android's classes (tests/fixtures/java/androidlib), without them.
inline std::string AndroidLibraryJar() { return std::string(BRASTOK_FIXTURES_BIN) + "/androidlib.jar"; }

// An Android library (tests/fixtures/java/androidaar) as one comes: classes.jar, built on Android's
// classes and without them, and AndroidManifest.xml.
inline std::string AndroidLibraryAar() { return std::string(BRASTOK_FIXTURES_BIN) + "/clicks.aar"; }

// A DEX file made at build time by tests/tools/JarToDex.java: DexFixture("classes-17") is
// dex/classes-17.dex, made from the class-file set classes-17. The others: classes-17-nodebug,
// classes-17-params, classes-17-api26 (version 038), classes-11 (037), classes-8 (035), androidlib,
// guava and commons-lang3.
inline std::string DexFixture(const std::string& name) {
  return std::string(BRASTOK_FIXTURES_BIN) + "/dex/" + name + ".dex";
}

// The class files that DexFixture(name) was made from, their fields and methods put into the order
// the DEX file holds them: units made from both must agree line for line.
inline std::string DexOrderJar(const std::string& name) {
  return std::string(BRASTOK_FIXTURES_BIN) + "/dex/" + name + "-dex-order.jar";
}

// java.base as an Android package: classes.dex, classes2.dex and classes3.dex at the root of a zip.
inline std::string JavaBaseApk() { return std::string(BRASTOK_FIXTURES_BIN) + "/dex/java.base.apk"; }

// The folder of the same DEX files, unpacked.
inline std::string JavaBaseDexFolder() { return std::string(BRASTOK_FIXTURES_BIN) + "/dex/java.base"; }

// The bytes of a file (empty when it cannot be read); `path` is UTF-8 text.
inline std::string ReadFileBytes(const std::string& path) {
  std::ifstream in(PathFromUtf8(path), std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

}  // namespace brastok::testing
