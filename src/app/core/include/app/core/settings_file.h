#pragma once
// Where the settings file lives, and its removal by the settings reset.

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "numerics/expected.h"

namespace kestrane {

// Looks up an environment variable; nothing when it is not set.
using EnvLookup = std::function<std::optional<std::string>(std::string_view name)>;
EnvLookup ProcessEnvironment();

// The settings file of the program at `executable`:
// 1. the value of KESTRANE_SETTINGS when it is set and not empty;
// 2. the executable's name with the extension ".in", beside it, when its folder is writable;
// 3. "kestrane.in" in the user's configuration folder: $XDG_CONFIG_HOME/kestrane when that is
//    an absolute path, else $HOME/.config/kestrane;
// 4. without a home folder, the name of rule 2 all the same.
std::filesystem::path SettingsFilePath(const std::filesystem::path &executable,
                                       const EnvLookup &env);

// Removes the settings file, so that the next start begins with every default. A file that is
// missing or cannot be removed is an error naming it.
Expected<void> DeleteSettingsFile(const std::filesystem::path &path);

} // namespace kestrane
