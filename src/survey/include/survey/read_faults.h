#pragma once
// What a reader could not take from a file as it stands, told to the user in one message after
// the file is read: how much was lost and the first places where (file lines, or names).

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace kestrane {

// What the last data file read held that could not be taken as it stands: fields where a
// number belongs that are not numbers (read as missing; "*", the missing value, is no fault) and
// the values absent from station rows too short to read (left out). Their count and the first
// file lines that hold them. The sounding readers count their lines and stations the same way.
struct ReadFaults {
    static constexpr std::size_t kLinesKept = 5;
    std::size_t count = 0;
    std::vector<std::size_t> lines; // ascending, at most kLinesKept
    bool morelines = false;         // further lines hold faults too

    void note(std::size_t fileLine, std::size_t values)
    {
        if (values == 0)
            return;
        count += values;
        if (!lines.empty() && lines.back() == fileLine)
            return;
        if (lines.size() < kLinesKept)
            lines.push_back(fileLine);
        else
            morelines = true;
    }

    // The lines kept, as a message names them: "3, 8, 12", and ", …" when more hold faults.
    std::string linesText() const;
    // One line named alone: the message says "line", not "lines".
    bool oneLine() const { return lines.size() == 1 && !morelines; }
};

// The first places of faults joined as a message names them, ", …" after them when there are
// more than those given.
std::string FaultPlacesText(const std::vector<std::string> &places, bool more);

// A field that reads as missing although it is not the missing value written as such ("*", or
// the marker's own number): a typo such as "0.038z2" or "0.0.382", or a word.
bool UnreadableField(std::string_view field);

} // namespace kestrane
