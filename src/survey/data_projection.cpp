/*
 * Relates a table of points to a polyline: tests whether projecting them is reasonable, writes
 * each point's foot, position and distance back into its row, and lists rows lying far from the
 * line. A separate conversion turns a mesh position into a point on the polyline. The functions
 * share no state beyond the table and polyline passed in, and only the projection step changes the
 * table.
 */
#include "survey/data_projection.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "survey/line_projection.h"

namespace kestrane {

// One missing coordinate refuses the whole table, as do points that all coincide.
bool CanProject(const ProjectionTable &table, const arofcomplexM &polyline)
{
    if (polyline.size() < 2 || table.empty())
        return false;
    bool sameX = true, sameY = true;
    for (const ar3a &row : table) {
        if (isMissing(row[kProjX]) || isMissing(row[kProjY]))
            return false;
        sameX = sameX && row[kProjX] == table.front()[kProjX];
        sameY = sameY && row[kProjY] == table.front()[kProjY];
    }
    if (sameX && sameY)
        return false;
    const complexM first = polyline.front(), last = polyline.back();
    const double cx = (first.re + last.re) / 2, cy = (first.im + last.im) / 2;
    double sum = 0.0;
    for (const ar3a &row : table)
        sum += std::hypot(row[kProjX] - cx, row[kProjY] - cy);
    const double span = std::hypot(last.re - first.re, last.im - first.im);
    // The mean distance from the midpoint between the line's ends may reach ten times the
    // end-to-end span: ends (0,0) and (100,0) allow a mean of 1000 from (50,0).
    return !(sum / double(table.size()) > 10.0 * span);
}

void ProjectPoints(ProjectionTable &table, const arofcomplexM &polyline)
{
    for (ar3a &row : table) {
        row[kProjFootX] = kMissing;
        row[kProjPosition] = 0.0;
        row[kProjDistance] = kUnprojectedDistance;
        const PolylineProjection r = ProjectOnPolyline(polyline, {row[kProjX], row[kProjY]});
        if (r.projected) {
            row[kProjFootX] = r.foot.re;
            row[kProjFootY] = r.foot.im;
            // Positions within 1e-5 of zero become exactly 0, so -3e-6 is not stored as a negative
            // position.
            row[kProjPosition] = std::fabs(r.position) < 1e-5 ? 0.0 : r.position;
            row[kProjDistance] = r.distance;
        }
    }
}

std::vector<std::size_t> RowsFarOffLine(const ProjectionTable &table, const arofcomplexM &polyline)
{
    std::vector<std::size_t> far;
    if (polyline.size() < 2)
        return far;
    double reach = std::hypot(polyline.back().re - polyline.front().re, polyline.back().im - polyline.front().im);
    if (!(reach > 0.0)) // a closed line: its own length
        for (std::size_t j = 1; j < polyline.size(); ++j)
            reach += std::hypot(polyline[j].re - polyline[j - 1].re, polyline[j].im - polyline[j - 1].im);
    for (std::size_t r = 0; r < table.size(); ++r) {
        const double px = table[r][kProjX], py = table[r][kProjY];
        if (isMissing(px) || isMissing(py))
            continue;
        double nearest = std::numeric_limits<double>::infinity();
        for (std::size_t j = 1; j < polyline.size(); ++j) {
            const complexM a = polyline[j - 1], b = polyline[j];
            const double dx = b.re - a.re, dy = b.im - a.im, len2 = dx * dx + dy * dy;
            // Clamping keeps the nearest point on the segment: for (0,0)-(10,0) and point (13,4),
            // t drops from 1.3 to 1 and the distance is 5. A zero-length segment uses its start,
            // avoiding division by zero.
            const double t = len2 > 0.0 ? std::clamp(((px - a.re) * dx + (py - a.im) * dy) / len2, 0.0, 1.0) : 0.0;
            nearest = std::min(nearest, std::hypot(px - (a.re + t * dx), py - (a.im + t * dy)));
        }
        if (nearest > reach)
            far.push_back(r);
    }
    return far;
}

// Maps the mesh range linearly to a fraction: position 30 in 10..50 gives 0.5. Positions outside
// the range are passed on unclamped.
complexM LinePosToXY(const arofcomplexM &polyline, double meshX0, double meshXn, double position)
{
    if (polyline.size() < 2 || !(meshXn != meshX0))
        return {kMissing, kMissing};
    return PolylinePointAt(polyline, (position - meshX0) / (meshXn - meshX0));
}

} // namespace kestrane
