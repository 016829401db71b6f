#pragma once
// A priori boundary files ".bnd": two lines per boundary, its nodes and the look of its chart
// series. The node line holds x and z of each node in order, every number in the 23-character
// scientific form followed by one blank; a boundary without nodes has an empty node line. The
// second line is the series' settings text. Lines end with CR LF.

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "numerics/arrays.h"
#include "numerics/expected.h"

namespace kestrane {

struct BoundaryRecord {
    arofcomplexM nodes; // (x along the line, z)
    std::string look;   // the series settings text; empty: the default look
    friend bool operator==(const BoundaryRecord &, const BoundaryRecord &) = default;
};

std::string BoundaryFileText(const std::vector<BoundaryRecord> &boundaries);
Expected<void> SaveBoundaryFile(const std::filesystem::path &file,
                                const std::vector<BoundaryRecord> &boundaries);

// The boundaries of a file's text: pairs of lines; a node line of fewer than two numbers drops
// its pair, an unpaired last number is left out. A text that ends after a node line, without its
// look line, is cut short and refused (a blank last line is no node line).
Expected<std::vector<BoundaryRecord>> ParseBoundaryFile(std::string_view text);
Expected<std::vector<BoundaryRecord>> ReadBoundaryFile(const std::filesystem::path &file);

} // namespace kestrane
