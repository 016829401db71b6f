#pragma once
// The container of the project file: the optional zlib layer and the file itself.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include <zlib.h>

#include "numerics/expected.h"
#include "numerics/progress.h"
#include "project_stream.h"

namespace kestrane {

// A project that would inflate beyond this is refused rather than filling the memory.
inline constexpr std::size_t kMaxProjectBytes = std::size_t{1} << 31;

// True when the bytes begin with a zlib header. A plain project begins with its version, a whole
// number whose double has a first byte of 0 (any whole number below 2^45), which no zlib header
// has, so the two cannot be confused.
bool LooksLikeZlib(std::string_view bytes);
// zlib format at the highest compression level, header and trailer as zlib writes them.
Expected<std::string> DeflateProject(std::string_view plain);

// Error code of an unpacking that Escape stopped.
inline constexpr int kInflateStopped = -3;

// Unpacks a compressed project as its reader asks for bytes, so that no more of the stream is
// made than the fields take: a stream that stops being a project early (a version that cannot
// be, zeros after the last field) ends there, however long it would inflate. The stage and the
// fraction of the packed bytes taken show in `progress`, whose Escape stops the unpacking. The
// packed bytes are read where they lie: they must outlive the inflater.
class ProjectInflater : public ProjectSource {
public:
    explicit ProjectInflater(std::string_view packed, Progress *progress = nullptr,
                             std::size_t limit = kMaxProjectBytes);
    ~ProjectInflater() override;
    ProjectInflater(const ProjectInflater &) = delete;
    ProjectInflater &operator=(const ProjectInflater &) = delete;

    bool more(std::string &out, std::size_t want) override;
    std::size_t limit() const override { return m_limit; }
    // Unpacks the rest without keeping it, so that a damaged or cut end is found: true when the
    // stream ends whole.
    bool drain();
    // Why the stream gave no more: damaged, truncated, above the limit, or stopped (code
    // kInflateStopped). Empty while the stream is sound.
    const std::optional<Error> &failure() const { return m_failure; }
    std::size_t inflated() const { return m_inflated; }

private:
    void stop(Error why);
    void pump(); // the gauge, the interface and Escape

    z_stream m_z{};
    bool m_open = false;
    bool m_ended = false;
    std::optional<Error> m_failure;
    std::size_t m_packedSize = 0;
    std::size_t m_inflated = 0;
    std::size_t m_limit;
    Progress *m_progress;
    int m_sincePump = 0;
};

// The name a zipped save writes: the extension replaced by ".zgmp".
std::string ZippedProjectName(const std::string &fileName);

// The bytes of a project file the user picked, read through the one guard; a file larger than
// `memoryBudget` (0: ModelMemoryBudget()) is refused unread.
Expected<std::string> ReadWholeFile(const std::string &fileName, std::uint64_t memoryBudget = 0);

} // namespace kestrane
