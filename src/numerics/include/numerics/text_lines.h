#pragma once
// Lines of a text read whole: LF or CR LF ended, the ends left off; a last line without an end
// counts. The views point into the text, so it must outlive them.

#include <string_view>
#include <vector>

namespace kestrane {

inline std::vector<std::string_view> TextLines(std::string_view text)
{
    std::vector<std::string_view> out;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string_view::npos)
            end = text.size();
        std::string_view line = text.substr(start, end - start);
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        out.push_back(line);
        start = end + 1;
    }
    return out;
}

} // namespace kestrane
