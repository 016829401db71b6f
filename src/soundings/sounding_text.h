#pragma once
// Text helpers of the sounding file readers: the whole file as bytes, its lines, lower case.

#include <string>
#include <string_view>
#include <vector>

#include "numerics/data_file.h"
#include "numerics/expected.h"
#include "numerics/translatable.h"

namespace kestrane::soundingtext {

// ASCII letters lower-cased; other bytes (Windows-1251 text among them) as they are.
inline std::string lower(std::string_view s)
{
    std::string out(s);
    for (char &c : out)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return out;
}

// Lines without their end-of-line characters (LF, CR LF or a lone CR).
inline std::vector<std::string_view> splitLines(std::string_view text)
{
    std::vector<std::string_view> lines;
    std::size_t start = 0;
    for (std::size_t i = 0; i < text.size(); ++i)
        if (text[i] == '\n' || text[i] == '\r') {
            lines.push_back(text.substr(start, i - start));
            if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n')
                ++i;
            start = i + 1;
        }
    if (start < text.size())
        lines.push_back(text.substr(start));
    return lines;
}

// The whole file through the one guard: a pipe, a device or a folder is refused at once, and so
// is a file above 256 MB, more than any sounding survey holds.
inline Expected<std::string> readBytes(const std::string &fileName)
{
    return ReadTextFileBytes(
        fileName, 256u << 20,
        QT_TRANSLATE_NOOP("kestrane::Messages", "The file \"%1\" is too large for a sounding file."));
}

} // namespace kestrane::soundingtext
