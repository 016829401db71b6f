#pragma once
// DXF drawings as backgrounds: lines, polylines (LWPOLYLINE and POLYLINE), arcs, circles and
// texts of the model space read through dxflib into plain geometry, with the drawing's extents.
// Blocks are not expanded and bulges of polyline segments are drawn straight. DWG is not read.

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "numerics/arrays.h"
#include "numerics/expected.h"

namespace kestrane {

struct DxfArc {
    double cx = 0.0, cy = 0.0, radius = 0.0;
    double angle1 = 0.0, angle2 = 360.0; // degrees, counter-clockwise from angle1 to angle2
};

struct DxfText {
    double x = 0.0, y = 0.0; // insertion point
    double height = 1.0;
    double angle = 0.0; // degrees
    std::string text;
};

struct DxfDrawing {
    std::vector<arofcomplexM> polylines; // LINEs are two-point polylines
    std::vector<bool> closed;            // per polyline
    std::vector<DxfArc> arcs;            // circles are full arcs
    std::vector<DxfText> texts;
    // Extents of the geometry (a text counts by its insertion point); min > max when empty.
    double minx = 1e300, miny = 1e300, maxx = -1e300, maxy = -1e300;

    bool empty() const { return polylines.empty() && arcs.empty() && texts.empty(); }
};

// Entities and vertices a drawing may hold in all.
inline constexpr std::size_t kDxfEntityLimit = 2'000'000;

// Reads a DXF text; an error when it is not DXF, holds nothing drawable or too much.
Expected<DxfDrawing> ReadDxfText(std::string_view text);
Expected<DxfDrawing> ReadDxfFile(const std::filesystem::path &file);

} // namespace kestrane
