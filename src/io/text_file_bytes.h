#pragma once
// The whole of a small text file, read before it is parsed so that a failed read leaves the
// program's data as they were.

#include <cstdint>
#include <filesystem>
#include <string>

#include "numerics/expected.h"

namespace kestrane {

// A folder, a file above maxBytes (the error is `tooLarge`, "%1" the file) or a failed read is an
// error.
Expected<std::string> ReadTextFileBytes(const std::filesystem::path &file, std::uintmax_t maxBytes,
                                        const char *tooLarge);

} // namespace kestrane
