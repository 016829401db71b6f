#include "project_container.h"

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>

#include <zlib.h>

namespace kestrane {

bool LooksLikeZlib(std::string_view bytes)
{
    if (bytes.size() < 2)
        return false;
    const auto cmf = static_cast<std::uint8_t>(bytes[0]);
    const auto flg = static_cast<std::uint8_t>(bytes[1]);
    const bool deflate = (cmf & 0x0f) == 8 && (cmf >> 4) <= 7;
    const bool checked = ((cmf << 8) | flg) % 31 == 0;
    const bool noDictionary = (flg & 0x20) == 0;
    return deflate && checked && noDictionary;
}

Expected<std::string> DeflateProject(std::string_view plain)
{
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

Expected<std::string> InflateProject(std::string_view packed, InflateWatch *watch,
                                     std::size_t limit)
{
    NullProgress none;
    Progress &progress = watch && watch->progress ? *watch->progress : none;
    z_stream z{};
    if (inflateInit(&z) != Z_OK)
        return fail(QT_TRANSLATE_NOOP("kestrane::Messages", "The compressed project could not be unpacked."));
    z.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(packed.data()));
    z.avail_in = static_cast<uInt>(std::min<std::size_t>(packed.size(), UINT32_MAX));
    std::string plain;
    const auto finish = [&]() {
        if (watch)
            watch->inflated = plain.size();
        inflateEnd(&z);
    };
    // A look at the interface every 16 chunks (1 MB out): often enough for Escape, rarely enough
    // to cost nothing beside the inflation.
    constexpr std::size_t kChunk = std::size_t{1} << 16;
    constexpr int kChunksPerPump = 16;
    progress.stage(QT_TRANSLATE_NOOP("kestrane::Messages", "Unpacking the project"));
    progress.fraction(0.0);
    bool headChecked = !(watch && watch->checkHead);
    int sincePump = 0;
    int rc = Z_OK;
    while (rc == Z_OK) {
        if (plain.size() >= limit) {
            finish();
            progress.stage("");
            return fail(
                QT_TRANSLATE_NOOP("kestrane::Messages", "The compressed project is too large to open."));
        }
        const std::size_t at = plain.size();
        plain.resize(at + kChunk);
        z.next_out = reinterpret_cast<Bytef *>(plain.data() + at);
        z.avail_out = static_cast<uInt>(kChunk);
        rc = inflate(&z, Z_NO_FLUSH);
        plain.resize(at + kChunk - z.avail_out);
        const bool ended = rc != Z_OK;
        if (!headChecked && (plain.size() >= InflateWatch::kHeadBytes || ended)) {
            headChecked = true;
            const std::size_t n = std::min(plain.size(), InflateWatch::kHeadBytes);
            if (auto head = watch->checkHead(std::string_view(plain).substr(0, n)); !head) {
                finish();
                progress.stage("");
                return Unexpected(head.error());
            }
        }
        if (!ended && ++sincePump == kChunksPerPump) {
            sincePump = 0;
            progress.fraction(packed.empty() ? 1.0
                                             : static_cast<double>(z.total_in) / packed.size());
            progress.pump();
            if (progress.stopRequested(StopSource::Escape)) {
                finish();
                progress.stage("");
                return fail(QT_TRANSLATE_NOOP("kestrane::Messages", "Opening the project was stopped."),
                            kInflateStopped);
            }
        }
        // No progress with input left over, or no input left before the end: cut short.
        if (rc == Z_BUF_ERROR)
            break;
    }
    finish();
    progress.stage("");
    if (rc == Z_STREAM_END)
        return plain;
    if (rc == Z_BUF_ERROR || (rc == Z_OK && z.avail_in == 0))
        return fail(QT_TRANSLATE_NOOP("kestrane::Messages", "The compressed project is truncated."));
    if (z.msg)
        return failWith(
            QT_TRANSLATE_NOOP("kestrane::Messages", "The compressed project is damaged (%1)."),
            {std::string(z.msg)});
    return failWith(QT_TRANSLATE_NOOP("kestrane::Messages",
                                      "The compressed project is damaged (zlib error %1)."),
                    {std::to_string(rc)});
}

std::string ZippedProjectName(const std::string &fileName)
{
    std::filesystem::path p(fileName);
    p.replace_extension(".zgmp");
    return p.string();
}

Expected<std::string> ReadWholeFile(const std::string &fileName)
{
    std::ifstream in(std::filesystem::path(fileName), std::ios::binary);
    if (!in)
        return failWith(QT_TRANSLATE_NOOP("kestrane::Messages", "Cannot open the file \"%1\"."), {fileName});
    std::string bytes;
    char buffer[1 << 16];
    while (in.read(buffer, sizeof buffer) || in.gcount() > 0)
        bytes.append(buffer, static_cast<std::size_t>(in.gcount()));
    if (in.bad())
        return failWith(QT_TRANSLATE_NOOP("kestrane::Messages", "Cannot read the file \"%1\"."), {fileName});
    return bytes;
}

} // namespace kestrane
