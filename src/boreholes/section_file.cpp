/*
 * Writes and reads the small text that ties a picture to its place in a section: the picture's
 * path in code page 1251 on the first line, four corner numbers on the second, then an optional
 * block after a blank line. Reading goes from ReadSectionFile, which takes the first two lines
 * from disk, to ReadSectionText, which finds the picture and parses the corners. The check for an
 * existing picture is passed in as a function, so the text can be parsed without a disk.
 */
#include "boreholes/section_file.h"

#include <algorithm>
#include <cctype>

#include "numerics/codepage.h"
#include "numerics/data_file.h"
#include "numerics/number_text.h"
#include "numerics/translatable.h"

namespace kestrane {

namespace {

// The result points into text and must not outlive it. An index past the last line gives an empty
// view, the same as a blank line does.
std::string_view lineAt(std::string_view text, int index)
{
    std::size_t start = 0;
    for (int k = 0; k < index; ++k) {
        const std::size_t end = text.find('\n', start);
        if (end == std::string_view::npos)
            return {};
        start = end + 1;
    }
    std::size_t end = text.find('\n', start);
    if (end == std::string_view::npos)
        end = text.size();
    std::string_view line = text.substr(start, end - start);
    // SectionFileText ends its lines with CR LF; a CR left on the path would keep the picture from
    // being found.
    if (!line.empty() && line.back() == '\r')
        line.remove_suffix(1);
    return line;
}

// The last component of a path written on any system.
std::string fileNameOf(std::string_view path)
{
    // std::filesystem does not split at a backslash on Linux, so both separators are looked for
    // here. A path that ends in a separator gives an empty name.
    const std::size_t cut = path.find_last_of("/\\");
    return std::string(cut == std::string_view::npos ? path : path.substr(cut + 1));
}

} // namespace

std::string SectionFileText(const std::string &picturePath, const SectionCorners &c,
                            std::string_view polygonBlock)
{
    std::string out = utf8ToCp1251(picturePath) + "\r\n";
    out += ExtendedToStr(c.x1) + ' ' + ExtendedToStr(c.z1) + ' ' + ExtendedToStr(c.x2) + ' '
         + ExtendedToStr(c.z2) + "\r\n";
    if (!polygonBlock.empty()) {
        out += "\r\n";
        out += polygonBlock;
    }
    return out;
}

std::optional<SectionCorners> ParseSectionCorners(std::string_view line)
{
    const arofdoubleM v = ParseDoubleLine(line);
    if (v.size() != 4)
        return std::nullopt;
    return SectionCorners{v[0], v[1], v[2], v[3]};
}

std::optional<SectionFile> ReadSectionText(
    std::string_view text, const std::filesystem::path &sectionFolder,
    const std::function<bool(const std::filesystem::path &)> &exists)
{
    const std::string path = cp1251ToUtf8(lineAt(text, 0));
    if (path.empty())
        return std::nullopt;
    std::filesystem::path picture(path);
    if (!exists(picture)) {
        const std::string name = fileNameOf(path);
        // An empty name would turn the next path into the section folder itself.
        if (name.empty())
            return std::nullopt;
        picture = sectionFolder / name;
        if (!exists(picture))
            return std::nullopt;
    }
    const std::string_view second = lineAt(text, 1);
    const auto corners = ParseSectionCorners(second);
    if (!corners)
        return std::nullopt;
    std::string lower(second);
    // tolower is undefined for negative values, hence the unsigned char.
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return SectionFile{picture, *corners, lower.find("km") != std::string::npos};
}

Expected<SectionFile> ReadSectionFile(const std::filesystem::path &file)
{
    const Expected<std::string> bytes = ReadTextFileBytes(
        file, 256u << 20,
        QT_TRANSLATE_NOOP("kestrane::Messages", "The file \"%1\" is too large for a section file."));
    if (!bytes)
        return fail(bytes.error());
    // Lines 1 and 2 are all a reader of the picture needs.
    std::string text;
    std::size_t start = 0;
    // If the last line has no newline, end becomes the size and start the size plus 1, which stops
    // the loop.
    for (int k = 0; k < 2 && start < bytes->size(); ++k) {
        std::size_t end = bytes->find('\n', start);
        if (end == std::string::npos)
            end = bytes->size();
        text.append(*bytes, start, end - start);
        text += '\n';
        start = end + 1;
    }
    std::optional<SectionFile> section =
        ReadSectionText(text, file.parent_path(), [](const std::filesystem::path &p) {
            // With an error code the check does not throw; a path that cannot be examined counts
            // as no picture.
            std::error_code ec;
            return std::filesystem::is_regular_file(p, ec);
        });
    if (!section)
        return failWith(
            QT_TRANSLATE_NOOP("kestrane::Messages", "The file \"%1\" is not a section file."),
            {file.string()}, kNoSectionFile);
    return std::move(*section);
}

std::filesystem::path SectionFileName(std::filesystem::path chosen)
{
    return chosen.replace_extension(".sec");
}

std::filesystem::path SectionPictureName(std::filesystem::path sectionFile, bool vector)
{
    return sectionFile.replace_extension(vector ? ".svg" : ".bmp");
}

} // namespace kestrane
