/*
 * Packs the bytes of a project in zlib format and unpacks them piece by piece. The inflater keeps
 * one zlib stream open from constructor to destructor. Its user calls more() for further bytes
 * until that returns false, and drain() runs the stream to its end to check the part nobody asked
 * for. The first failure is kept and ends the unpacking, so after a false result failure() tells a
 * broken stream from a finished one.
 */
#include "project_container.h"

#include "numerics/data_file.h"
#include "numerics/memory_budget.h"

#include <algorithm>
#include <cstdint>
#include <filesystem>

namespace kestrane {

bool LooksLikeZlib(std::string_view bytes)
{
    if (bytes.size() < 2)
        return false;
    const auto cmf = static_cast<std::uint8_t>(bytes[0]);
    const auto flg = static_cast<std::uint8_t>(bytes[1]);
    // The low four bits must be 8, the deflate method; the high four, up to 7, stand for a window
    // of at most 32 KB.
    const bool deflate = (cmf & 0x0f) == 8 && (cmf >> 4) <= 7;
    // Both bytes together, high byte first, must be a multiple of 31: 0x78 0xDA is 30938, which is
    // 998 times 31.
    const bool checked = ((cmf << 8) | flg) % 31 == 0;
    // A stream with a preset dictionary could not be unpacked, since the inflater has none to
    // give.
    const bool noDictionary = (flg & 0x20) == 0;
    return deflate && checked && noDictionary;
}

Expected<std::string> DeflateProject(std::string_view plain)
{
    // The bound leaves room for the worst case. `size` goes in as the room and comes back as the
    // length used, hence the resize at the end.
    uLongf size = compressBound(static_cast<uLong>(plain.size()));
    std::string packed(size, '\0');
    const int rc = compress2(reinterpret_cast<Bytef *>(packed.data()), &size,
                             reinterpret_cast<const Bytef *>(plain.data()),
                             static_cast<uLong>(plain.size()), Z_BEST_COMPRESSION);
    if (rc != Z_OK)
        return fail(QT_TRANSLATE_NOOP("kestrane::Messages", "The project could not be compressed."));
    packed.resize(size);
    return packed;
}

namespace {

// The unpacking goes in chunks of this many bytes and looks at the interface every 16 chunks
// (1 MB out): often enough for Escape, rarely enough to cost nothing beside the inflation.
constexpr std::size_t kChunk = std::size_t{1} << 16;
constexpr int kChunksPerPump = 16;

Error message(const char *text, int code = 0) { return Error(text, code); }

// What zlib's result `rc` (neither OK nor the end) says of the stream.
Error streamError(int rc, const char *zlibText)
{
    // No input left before the end: cut short.
    if (rc == Z_BUF_ERROR)
        return message(
            QT_TRANSLATE_NOOP("kestrane::Messages", "The compressed project is truncated."));
    if (zlibText)
        return Error(
            QT_TRANSLATE_NOOP("kestrane::Messages", "The compressed project is damaged (%1)."),
            {std::string(zlibText)}, 0);
    return Error(QT_TRANSLATE_NOOP("kestrane::Messages",
                                   "The compressed project is damaged (zlib error %1)."),
                 {std::to_string(rc)}, 0);
}

} // namespace

ProjectInflater::ProjectInflater(std::string_view packed, Progress *progress, std::size_t limit)
    : m_packedSize(packed.size()), m_limit(limit), m_progress(progress)
{
    m_z.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(packed.data()));
    m_z.avail_in = static_cast<uInt>(std::min<std::size_t>(packed.size(), UINT32_MAX));
    if (m_progress) {
        m_progress->stage(QT_TRANSLATE_NOOP("kestrane::Messages", "Unpacking the project"));
        m_progress->fraction(0.0);
    }
    // The zeroed m_z gives zlib its default allocators. m_open records whether there is a stream
    // for the destructor to end.
    m_open = inflateInit(&m_z) == Z_OK;
    if (!m_open)
        stop(message(QT_TRANSLATE_NOOP("kestrane::Messages",
                                       "The compressed project could not be unpacked.")));
}

ProjectInflater::~ProjectInflater()
{
    if (m_open)
        inflateEnd(&m_z);
    if (m_progress)
        m_progress->stage("");
}

void ProjectInflater::stop(Error why)
{
    // The first reason stands; a later one would only be a consequence of it.
    if (!m_failure)
        m_failure = std::move(why);
}

// Appends to `out` in steps of a chunk, so `want` is a minimum: asking for 1 byte may bring 65536.
// On a failure it returns false although `out` may have grown. At the end of the stream the last
// bytes still give true, and the next call gives false.
bool ProjectInflater::more(std::string &out, std::size_t want)
{
    std::size_t got = 0;
    while (got < want && !m_ended && !m_failure) {
        const std::size_t at = out.size();
        out.resize(at + kChunk);
        m_z.next_out = reinterpret_cast<Bytef *>(out.data() + at);
        m_z.avail_out = static_cast<uInt>(kChunk);
        const int rc = inflate(&m_z, Z_NO_FLUSH);
        const std::size_t n = kChunk - m_z.avail_out;
        out.resize(at + n);
        m_inflated += n;
        got += n;
        // Tested before the end of the stream, so a last chunk that crosses the limit is refused
        // too.
        if (m_inflated > m_limit)
            stop(message(QT_TRANSLATE_NOOP("kestrane::Messages",
                                           "The compressed project is too large to open.")));
        else if (rc == Z_STREAM_END)
            m_ended = true;
        else if (rc != Z_OK)
            stop(streamError(rc, m_z.msg));
        else if (m_progress && ++m_sincePump == kChunksPerPump)
            pump();
    }
    return got > 0 && !m_failure;
}

void ProjectInflater::pump()
{
    m_sincePump = 0;
    const double taken = static_cast<double>(m_z.total_in);
    m_progress->fraction(m_packedSize == 0 ? 1.0 : taken / static_cast<double>(m_packedSize));
    m_progress->pump();
    if (m_progress->stopRequested(StopSource::Escape))
        stop(message(QT_TRANSLATE_NOOP("kestrane::Messages", "Opening the project was stopped."),
                     kInflateStopped));
}

bool ProjectInflater::drain()
{
    std::string rest;
    while (more(rest, kChunk))
        rest.clear();
    // The loop stops only at the end of the stream or at a failure, so false means that failure()
    // holds a value. readProject dereferences it on that ground.
    return m_ended && !m_failure;
}

std::string ZippedProjectName(const std::string &fileName)
{
    // Only the last extension goes: "a.b.dat" becomes "a.b.zgmp".
    std::filesystem::path p(fileName);
    p.replace_extension(".zgmp");
    return p.string();
}

Expected<std::string> ReadWholeFile(const std::string &fileName, std::uint64_t memoryBudget)
{
    // Through the one guard: a pipe or a device named like a project would keep the program
    // waiting or never end; a project larger than the memory it may use is refused unread.
    return ReadTextFileBytes(
        std::filesystem::path(fileName), memoryBudget ? memoryBudget : ModelMemoryBudget(),
        QT_TRANSLATE_NOOP("kestrane::Messages", "The project \"%1\" is too large to open."));
}

} // namespace kestrane
