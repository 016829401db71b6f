/*
 * Turns a list of boundaries into two text lines each, nodes then look, and back again. Saving
 * builds the whole text before handing it to the file replacement; reading fetches the whole file,
 * then parses it. Nothing but line position marks which line is which, so writer and parser must
 * keep the same order.
 */
#include "io/boundary_file.h"


#include "numerics/data_file.h"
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
        // The look must hold no line break, or each later pair would shift.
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
    // Testing i + 1 avoids size() - 1, which would wrap around for an empty list.
    for (std::size_t i = 0; i + 1 < lines.size(); i += 2) {
        const arofdoubleM numbers = ParseDoubleLine(lines[i]);
        // A boundary saved without nodes is therefore not read back, and its look goes with it.
        if (numbers.size() < 2)
            continue;
        BoundaryRecord b;
        // Five numbers give k = 0 and 2: two nodes, the fifth left out.
        for (std::size_t k = 0; k + 1 < numbers.size(); k += 2)
            b.nodes.push_back({numbers[k], numbers[k + 1]});
        // Copied because the views must not outlive the text, a local in ReadBoundaryFile.
        b.look = std::string(lines[i + 1]);
        out.push_back(std::move(b));
    }
    return out;
}

Expected<std::vector<BoundaryRecord>> ReadBoundaryFile(const std::filesystem::path &file)
{
    // Boundaries of thousands of nodes each are some hundred kilobytes.
    const Expected<std::string> text = ReadTextFileBytes(
        file, 64u << 20,
        QT_TRANSLATE_NOOP("kestrane::Messages", "The file \"%1\" is too large for a boundary file."));
    if (!text)
        return fail(text.error());
    return ParseBoundaryFile(*text);
}

} // namespace kestrane
