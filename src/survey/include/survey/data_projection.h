#pragma once
// Soundings, boreholes and 1D models arrive with plan coordinates; the interpretation works with
// positions along the active line. The projection table holds one row per item: the reader fills
// X and Y, the projection adds the foot point, the line position and the distance. The inverse
// maps a position along the line back to plan X, Y.

#include <array>
#include <optional>
#include <vector>

#include "numerics/arrays.h"

namespace kestrane {

// One row of the projection table.
using ar3a = std::array<double, 8>;
enum ProjectionColumn : std::size_t {
    kProjX = 0,        // plan easting (m), set by the caller
    kProjY = 1,        // plan northing (m), set by the caller
    kProjFree2 = 2,    // the caller's
    kProjFootX = 3,    // foot point on the line
    kProjFootY = 4,
    kProjPosition = 5, // metres from the first vertex, negative before it
    kProjFree6 = 6,    // the caller's
    kProjDistance = 7, // distance of the point from the line (m)
};
using ProjectionTable = std::vector<ar3a>;

// Whether the table can be projected on the polyline: false for a polyline of fewer than two
// vertices, a row with a missing X or Y, rows that all share one X and one Y, and points whose
// mean distance from the midpoint of the first and last vertex exceeds ten times their distance
// (coordinates in another zone or in kilometres). Callers ask only for a table with rows.
bool CanProject(const ProjectionTable &table, const arofcomplexM &polyline);

// Fills the foot point, position and distance of every row (the stations' projection, see
// ProjectOnPolyline); positions of magnitude below 1e-5 become exactly 0.
void ProjectPoints(ProjectionTable &table, const arofcomplexM &polyline);

// Rows whose plan point lies farther from the polyline itself (its segments, not their
// extensions) than the polyline's end-to-end length: points of another place, zone or unit that
// a projection would still put somewhere on the line. None without two vertices or for rows with
// a missing coordinate.
std::vector<std::size_t> RowsFarOffLine(const ProjectionTable &table, const arofcomplexM &polyline);

// The plan point of a position along the line whose mesh spans meshX0 … meshXn: the position's
// fraction of that range placed on the polyline (PolylinePointAt), extrapolating beyond it.
// (kMissing, kMissing) for fewer than two vertices or a mesh without a range.
complexM LinePosToXY(const arofcomplexM &polyline, double meshX0, double meshXn, double position);

// The "Data projection" dialog as the readers and writers of soundings, boreholes and 1D models
// use it: the reader fills X and Y of each row (and columns 2 and 6 if it wishes); when the table
// can be projected on the active line, the dialog projects and shows it and, closed with OK,
// gives the rows' line positions (column 5). Otherwise nothing, and the items keep the positions
// they were read with.
class DataProjection
{
public:
    virtual ~DataProjection() = default;
    virtual std::optional<arofdoubleM> projectAndConfirm(const ProjectionTable &table) = 0;
    // The plan polyline the table is projected on; empty when the active line has none.
    virtual arofcomplexM activePolyline() const { return {}; }
    // The plan point of a position along the active line (LinePosToXY).
    virtual complexM linePosToXY(double position) const = 0;
};

} // namespace kestrane
