// The jars of Debian packages that tests read where the packages install them. scripts/install-deps.sh
// installs every one, so a missing jar is a fault of the machine's setup that fails the test with the
// package to install, rather than a skip that would pass unseen.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace brastok::testing {

// A jar under /usr/share/java, e.g. DebianJar("guava.jar").
inline std::string DebianJar(const std::string& fileName) { return "/usr/share/java/" + fileName; }

// Success when `jar` is there; else a failure that names the Debian package providing it. Use as
// ASSERT_TRUE(IsInstalledJar(jar, "libguava-java")).
inline ::testing::AssertionResult IsInstalledJar(const std::string& jar, const std::string& debianPackage) {
  std::error_code error;
  if (std::filesystem::is_regular_file(jar, error)) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << jar << " is missing: install the Debian package " << debianPackage
                                       << " (scripts/install-deps.sh installs it)";
}

}  // namespace brastok::testing
