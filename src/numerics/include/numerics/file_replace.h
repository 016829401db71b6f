#pragma once
// Files we write are replaced whole: the bytes go to a new file beside the target, which is then
// renamed over it, so a failed or interrupted write never leaves a half-written or emptied file.

#include <filesystem>
#include <string_view>

#include "numerics/expected.h"

namespace kestrane {

// Writes `bytes` to `path` through a temporary file in the same folder and a rename: the one way
// every file of ours is written. The temporary file has a new name each time and is created
// exclusively (an existing file or a link at that name is never opened), synced before the
// rename, and the folder is synced after it. A missing folder is an error unless `createFolder`
// (the settings file's own folder is made at its first write); a symbolic link
// at `path` stays and its file is replaced; the permissions of a replaced file are kept, a new
// file gets `newFileMode` less the umask. On failure the old file is untouched and no temporary
// file is left; the error text names the file and the reason.
//
// Temporary files of the same target that a killed write left ("<name>.tmp<pid>_<digits>",
// its pid gone from this host, unchanged for an hour) are removed first.
Expected<void> ReplaceFileContents(const std::filesystem::path &path, std::string_view bytes,
                                   bool createFolder = false, unsigned newFileMode = 0666);

} // namespace kestrane
