#include "io/boundary_file.h"

#include <fstream>
#include <iterator>

#include "numerics/file_replace.h"
#include "numerics/number_text.h"
#include "numerics/text_lines.h"
#include "numerics/translatable.h"

namespace kestrane {

std::string BoundaryFileText(const std::vector<BoundaryRecord> &boundaries)
{
    std::string out;
    for (const BoundaryRecord &b : boundaries) {
        for (const complexM &p : b.nodes) {
            out += ExtendedToStr(p.re);
            out += ' ';
            out += ExtendedToStr(p.im);
            out += ' ';
        }
        out += "\r\n";
        out += b.look;
        out += "\r\n";
    }
    return out;
}

Expected<void> SaveBoundaryFile(const std::filesystem::path &file,
                                const std::vector<BoundaryRecord> &boundaries)
{
    return ReplaceFileContents(file, BoundaryFileText(boundaries));
}

Expected<std::vector<BoundaryRecord>> ParseBoundaryFile(std::string_view text)
{
    std::vector<std::string_view> lines = TextLines(text);
    // Every boundary has its look line, empty or not: an odd count means the file was cut, unless
    // the odd line is a blank one at the end.
    if (lines.size() % 2 != 0 && lines.back().empty())
        lines.pop_back();
    if (lines.size() % 2 != 0)
        return failWith(QT_TRANSLATE_NOOP("kestrane::Messages",
                                          "The boundary file ends in the middle of a boundary."),
                        {});
    std::vector<BoundaryRecord> out;
    for (std::size_t i = 0; i + 1 < lines.size(); i += 2) {
        const arofdoubleM numbers = ParseDoubleLine(lines[i]);
        if (numbers.size() < 2)
            continue;
        BoundaryRecord b;
        for (std::size_t k = 0; k + 1 < numbers.size(); k += 2)
            b.nodes.push_back({numbers[k], numbers[k + 1]});
        b.look = std::string(lines[i + 1]);
        out.push_back(std::move(b));
    }
    return out;
}

Expected<std::vector<BoundaryRecord>> ReadBoundaryFile(const std::filesystem::path &file)
{
    std::error_code ec;
    if (std::filesystem::is_directory(file, ec))
        return failWith(
            QT_TRANSLATE_NOOP("kestrane::Messages", "Cannot read file \"%1\": it is a folder."),
            {file.string()});
    // Boundaries of thousands of nodes each are some hundred kilobytes.
    constexpr std::uintmax_t kMaxBytes = 64u << 20;
    const std::uintmax_t size = std::filesystem::file_size(file, ec);
    if (!ec && size > kMaxBytes)
        return failWith(QT_TRANSLATE_NOOP("kestrane::Messages",
                                          "The file \"%1\" is too large for a boundary file."),
                        {file.string()});
    std::ifstream in(file, std::ios::binary);
    if (!in)
        return failWith(QT_TRANSLATE_NOOP("kestrane::Messages", "Cannot read file \"%1\"."),
                        {file.string()});
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad())
        return failWith(QT_TRANSLATE_NOOP("kestrane::Messages", "Cannot read file \"%1\"."),
                        {file.string()});
    return ParseBoundaryFile(text);
}

} // namespace kestrane
