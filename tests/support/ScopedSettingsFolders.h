// Makes the platform layer answer, for the rest of a scope, that the program's folder can or cannot
// be written and that the user's settings folder is a given one (base/Platform.h:
// OverrideSettingsFolders), and gives the system its answers back at the end.
#pragma once

#include <filesystem>
#include <optional>

#include "base/Platform.h"

namespace brastok::testing {

class ScopedSettingsFolders {
 public:
  ScopedSettingsFolders(std::optional<bool> programFolderWritable,
                        std::optional<std::filesystem::path> userFolder) {
    OverrideSettingsFolders({programFolderWritable, std::move(userFolder)});
  }
  ~ScopedSettingsFolders() { OverrideSettingsFolders({}); }
  ScopedSettingsFolders(const ScopedSettingsFolders&) = delete;
  ScopedSettingsFolders& operator=(const ScopedSettingsFolders&) = delete;
};

}  // namespace brastok::testing
