/*
 * Joins the places of faults into one comma-separated text, ending in an ellipsis when there are
 * more, and tells which fields count as unreadable.
 */
#include "survey/read_faults.h"

#include "numerics/number_text.h"

namespace kestrane {

std::string ReadFaults::linesText() const
{
    std::vector<std::string> places;
    places.reserve(lines.size());
    for (const std::size_t line : lines)
        places.push_back(std::to_string(line));
    return FaultPlacesText(places, morelines);
}

std::string FaultPlacesText(const std::vector<std::string> &places, bool more)
{
    std::string text;
    for (const std::string &place : places) {
        if (!text.empty())
            text += ", ";
        text += place;
    }
    if (more)
        text += ", …";
    return text;
}

bool UnreadableField(std::string_view field)
{
    // A lone "*" stands for a missing value, so it is not a fault.
    return field != "*" && ParseDoubleLine(field).empty();
}

} // namespace kestrane
