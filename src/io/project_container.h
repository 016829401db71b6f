#pragma once
// The container of the project file: the optional zlib layer and the file itself.

#include <cstddef>
#include <string>
#include <string_view>

#include "numerics/expected.h"

namespace kestrane {

// A project that would inflate beyond this is refused rather than filling the memory.
inline constexpr std::size_t kMaxProjectBytes = std::size_t{1} << 31;

// True when the bytes begin with a zlib header. A plain project begins with its version, a whole
// number whose double has a first byte of 0 (any whole number below 2^45), which no zlib header
// has, so the two cannot be confused.
bool LooksLikeZlib(std::string_view bytes);
// zlib format at the highest compression level, header and trailer as zlib writes them.
Expected<std::string> DeflateProject(std::string_view plain);
// The whole stream; a damaged or truncated stream, or one above kMaxProjectBytes, is an error.
Expected<std::string> InflateProject(std::string_view packed);

// The name a zipped save writes: the extension replaced by ".zgmp".
std::string ZippedProjectName(const std::string &fileName);

Expected<std::string> ReadWholeFile(const std::string &fileName);

} // namespace kestrane
