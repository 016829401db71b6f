#include "survey/data_projection.h"

#include <cmath>

#include "survey/line_projection.h"

namespace kestrane {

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
            row[kProjPosition] = std::fabs(r.position) < 1e-5 ? 0.0 : r.position;
            row[kProjDistance] = r.distance;
        }
    }
}

complexM LinePosToXY(const arofcomplexM &polyline, double meshX0, double meshXn, double position)
{
    if (polyline.size() < 2 || !(meshXn != meshX0))
        return {kMissing, kMissing};
    return PolylinePointAt(polyline, (position - meshX0) / (meshXn - meshX0));
}

} // namespace kestrane
