#pragma once
// Annotation elements drawn on a line's sections (polygons, lines and texts).

#include <string>
#include <vector>

#include "numerics/arrays.h"

namespace kestrane {

struct comments {
    int kind = 0;          // 0 polygon, 1 line, 2 text
    std::string look;      // settings text of the element's chart series
    arofcomplexM points;
    std::string label;     // texts only
    friend bool operator==(const comments &, const comments &) = default;
};
using allcoments = std::vector<comments>;

} // namespace kestrane
