#pragma once
// Files we write are replaced whole: the bytes go to a new file beside the target, which is then
// renamed over it, so a failed or interrupted write never leaves a half-written or emptied file.

#include <filesystem>
#include <string_view>

#include "numerics/expected.h"

namespace kestrane {

// Writes `bytes` to `path` through a temporary file in the same folder and a rename. The folder
// is created when missing; a symbolic link stays and its file is replaced; the permissions of a
// replaced file are kept. The error text names the file and the reason.
Expected<void> ReplaceFileContents(const std::filesystem::path &path, std::string_view bytes);

} // namespace kestrane
