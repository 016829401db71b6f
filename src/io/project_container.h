#pragma once
// The container of the project file: the optional zlib layer and the file itself.

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

#include "numerics/expected.h"
#include "numerics/progress.h"

namespace kestrane {

// A project that would inflate beyond this is refused rather than filling the memory.
inline constexpr std::size_t kMaxProjectBytes = std::size_t{1} << 31;

// True when the bytes begin with a zlib header. A plain project begins with its version, a whole
// number whose double has a first byte of 0 (any whole number below 2^45), which no zlib header
// has, so the two cannot be confused.
bool LooksLikeZlib(std::string_view bytes);
// zlib format at the highest compression level, header and trailer as zlib writes them.
Expected<std::string> DeflateProject(std::string_view plain);

// What the inflation of a project is watched by, and what it tells when it ends.
struct InflateWatch {
    // Looks at the first kHeadBytes inflated (fewer when the stream holds fewer) as soon as they
    // are out, so that a stream that is no project ends there instead of after its last byte.
    static constexpr std::size_t kHeadBytes = 8;
    std::function<Expected<void>(std::string_view head)> checkHead;
    // Stage, fraction of the packed bytes taken, and the Escape stop; null: none.
    Progress *progress = nullptr;
    std::size_t inflated = 0; // out: the bytes inflated when the inflation ended
};

// Error code of an inflation that Escape stopped.
inline constexpr int kInflateStopped = -3;

// The whole stream; a damaged or truncated stream, or one above `limit` bytes, is an error, and
// so is what `watch->checkHead` refuses (its error handed on as it is).
Expected<std::string> InflateProject(std::string_view packed, InflateWatch *watch = nullptr,
                                     std::size_t limit = kMaxProjectBytes);

// The name a zipped save writes: the extension replaced by ".zgmp".
std::string ZippedProjectName(const std::string &fileName);

Expected<std::string> ReadWholeFile(const std::string &fileName);

} // namespace kestrane
