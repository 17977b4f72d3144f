// Sets an environment variable for the rest of a scope and puts back what was there before (also
// for the programs that a test starts, which inherit the environment).
#pragma once

#include <cstdlib>
#include <optional>
#include <string>

#include "base/Platform.h"

namespace brastok::testing {

class ScopedEnvironment {
 public:
  ScopedEnvironment(const char* name, const char* value) : name_(name), old_(EnvironmentValue(name)) {
    Set(value);
  }
  ~ScopedEnvironment() { Set(old_ ? old_->c_str() : nullptr); }
  ScopedEnvironment(const ScopedEnvironment&) = delete;
  ScopedEnvironment& operator=(const ScopedEnvironment&) = delete;

 private:
  // Null removes the variable. Windows removes it for an empty value too.
  void Set(const char* value) {
#ifdef _WIN32
    _wputenv_s(PathFromUtf8(name_).wstring().c_str(), PathFromUtf8(value != nullptr ? value : "").wstring().c_str());
#else
    if (value != nullptr) {
      setenv(name_.c_str(), value, 1);
    } else {
      unsetenv(name_.c_str());
    }
#endif
  }
  std::string name_;
  std::optional<std::string> old_;
};

}  // namespace brastok::testing
