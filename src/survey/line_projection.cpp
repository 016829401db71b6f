/*
 * Projects points onto polylines and stores foot, distance and position along the line in the
 * stations of a survey. Each segment is tried in turn by ProjectOnSegment, ProjectOnPolyline keeps
 * the nearest foot, and projectPoint copies it into the station. The two survey functions choose
 * which stations are projected on which line, and use a missing footx to mark a station without a
 * current foot. PolylinePointAt goes the other way, from a fraction of the length to a point.
 */
#include "survey/line_projection.h"

#include <algorithm>
#include <cmath>

namespace kestrane {

namespace {

double length(complexM a, complexM b) { return std::hypot(b.re - a.re, b.im - a.im); }

bool strictlyBetween(double v, double a, double b)
{
    return std::min(a, b) < v && v < std::max(a, b);
}

} // namespace

// Scales the direction a to b by t, the dot product of p - a with it over its squared length. The
// points a and b must differ, or the division is 0 / 0.
complexM PerpendicularFoot(complexM p, complexM a, complexM b)
{
    const double dx = b.re - a.re, dy = b.im - a.im;
    const double t = ((p.re - a.re) * dx + (p.im - a.im) * dy) / (dx * dx + dy * dy);
    return {a.re + t * dx, a.im + t * dy};
}

double PointLineDistance(complexM p, complexM a, complexM b)
{
    // The cross product is the area of the parallelogram on a-b and a-p; divided by its base it
    // leaves the height, which is never negative.
    return std::fabs((p.re - a.re) * (b.im - a.im) - (p.im - a.im) * (b.re - a.re)) / length(a, b);
}

// The first segment is lengthened backwards and the last one forwards, so that a station beyond an
// end of the line still gets a perpendicular foot; a lone segment is lengthened both ways. When
// the foot misses the segment, distance and sign keep their defaults. Requires a and b to differ.
SegmentProjection ProjectOnSegment(complexM a, complexM b, complexM p, int k, bool endSegment,
                                   int vertexCount)
{
    const double len = length(a, b);
    const complexM u{(b.re - a.re) / len, (b.im - a.im) / len};
    complexM a2 = a, b2 = b;
    if (endSegment && k == 0) {
        a2 = {a.re - kEndSegmentExtension * u.re, a.im - kEndSegmentExtension * u.im};
        if (vertexCount == 2)
            b2 = {b.re + kEndSegmentExtension * u.re, b.im + kEndSegmentExtension * u.im};
    } else if (endSegment) {
        b2 = {b.re + kEndSegmentExtension * u.re, b.im + kEndSegmentExtension * u.im};
    }
    SegmentProjection r;
    r.foot = PerpendicularFoot(p, a2, b2);
    // The foot lies behind the start when it is between a and a2 on both axes. On a segment
    // parallel to an axis the other coordinate cannot move, so for k == 0 that axis counts as
    // behind and leaves the decision to the first.
    const bool backX = strictlyBetween(r.foot.re, a.re, a2.re) || (a.re == a2.re && k == 0);
    const bool backY = strictlyBetween(r.foot.im, a.im, a2.im) || (a.im == a2.im && k == 0);
    // The slack absorbs rounding: the box of a horizontal or vertical segment has no thickness in
    // one direction.
    constexpr double box = 1e-7;
    const bool onSegment = std::min(a2.re, b2.re) - box <= r.foot.re
                           && r.foot.re <= std::max(a2.re, b2.re) + box
                           && std::min(a2.im, b2.im) - box <= r.foot.im
                           && r.foot.im <= std::max(a2.im, b2.im) + box;
    if (onSegment) {
        r.distance = PointLineDistance(p, a2, b2);
        r.sign = backX && backY ? -1.0 : 1.0;
    }
    return r;
}

PolylineProjection ProjectOnPolyline(const arofcomplexM &polyline, complexM p)
{
    PolylineProjection r;
    const int n = static_cast<int>(polyline.size());
    if (n == 0)
        return r;
    r.projected = true;
    double cum = 0.0;
    for (int k = 0; k + 1 < n; ++k) {
        const complexM a = polyline[static_cast<std::size_t>(k)];
        const complexM b = polyline[static_cast<std::size_t>(k) + 1];
        const double len = length(a, b);
        if (len > 0) {
            const SegmentProjection s = ProjectOnSegment(a, b, p, k, k == 0 || k == n - 2, n);
            // With a strict comparison the earlier segment wins a tie, as when the foot is a
            // shared vertex.
            if (s.distance < r.distance) {
                r.distance = s.distance;
                r.foot = s.foot;
                // Positions before the start are negative: on (0,0)-(10,0) the point (-3,4) has
                // its foot at (-3,0), provided the extension is longer than 3, and gets distance 4
                // and position -3.
                r.position = cum + s.sign * length(s.foot, a);
            }
        }
        cum += len;
    }
    // No segment took the foot, as outside a corner or with a single vertex, so the nearest vertex
    // serves. On (0,0), (10,0), (10,-10) the point (13,4) gets vertex (10,0), distance 5, position
    // 10. This needs a default distance above 1e98.
    if (r.distance > 1e98) {
        cum = 0.0;
        for (int k = 0; k < n; ++k) {
            const complexM v = polyline[static_cast<std::size_t>(k)];
            const double d = length(p, v);
            if (d < r.distance) {
                r.distance = d;
                r.foot = v;
                r.position = cum;
            }
            if (k + 1 < n)
                cum += length(polyline[static_cast<std::size_t>(k) + 1], v);
        }
    }
    return r;
}

complexM PolylinePointAt(const arofcomplexM &polyline, double fraction)
{
    const std::size_t n = polyline.size();
    if (n < 2)
        return {kMissing, kMissing};
    double total = 0.0;
    for (std::size_t k = 1; k < n; ++k)
        total += length(polyline[k - 1], polyline[k]);
    if (!(total > 0.0))
        return polyline.front();
    // Cumulative fractions before and after each segment; the first segment that reaches the
    // fraction (within 1e-7) takes it, else the last one extrapolates. Segments of no length have
    // no direction to extrapolate along and are passed over.
    auto along = [&](std::size_t k, double before, double after) {
        const complexM a = polyline[k - 1], b = polyline[k];
        // For vertices (0,0), (3,0), (3,1) the fraction 0.5 falls in the first segment, which ends
        // at 0.75: t = 0.5 / 0.75 gives (2,0). Fraction 1.25 extrapolates the second with t = 2 to
        // (3,2).
        const double t = (fraction - before) / (after - before);
        return complexM{a.re + t * (b.re - a.re), a.im + t * (b.im - a.im)};
    };
    double before = 0.0;
    std::size_t last = 0;
    double lastBefore = 0.0, lastAfter = 0.0;
    for (std::size_t k = 1; k < n; ++k) {
        const double len = length(polyline[k - 1], polyline[k]);
        const double after = before + len / total;
        if (len > 0.0) {
            if (after + 1e-7 >= fraction)
                return along(k, before, after);
            last = k;
            lastBefore = before;
            lastAfter = after;
        }
        before = after;
    }
    return along(last, lastBefore, lastAfter);
}

namespace {

// Distance and position are stored in any case; on an empty polyline the station keeps its old
// foot, dlgline and dlgindex.
void projectPoint(obs &o, const arofcomplexM &polyline, int line, std::size_t i)
{
    const PolylineProjection r = ProjectOnPolyline(polyline, {o.x, o.y});
    o.distance = r.distance;
    o.position = r.position;
    if (r.projected) {
        o.footx = r.foot.re;
        o.footy = r.foot.im;
        o.dlgline = line;
        o.dlgindex = static_cast<int>(i);
    }
}

} // namespace

void ProjectEveryLine(survey &s)
{
    if (!s.areal || s.lines.empty())
        return;
    for (obs &o : s.allpoints)
        o.active = false;
    // Counting down lets the line with the lowest index write last, so its result stays in a
    // station shared by several lines.
    for (std::size_t k = s.lines.size(); k-- > 0;) {
        const tlinesd &line = s.lines[k];
        for (const int index : line.pointindex) {
            if (index < 0 || static_cast<std::size_t>(index) >= s.allpoints.size())
                continue;
            const auto i = static_cast<std::size_t>(index);
            projectPoint(s.allpoints[i], line.polyline, static_cast<int>(k), i);
        }
    }
    // Each later projection forgot the foot x of every station not on its line.
    for (obs &o : s.allpoints)
        o.footx = kMissing;
    // Projecting the first line again restores the footx just cleared, and its stations alone end
    // up active.
    const tlinesd &first = s.lines.front();
    for (const int index : first.pointindex) {
        if (index < 0 || static_cast<std::size_t>(index) >= s.allpoints.size())
            continue;
        const auto i = static_cast<std::size_t>(index);
        s.allpoints[i].active = true;
        projectPoint(s.allpoints[i], first.polyline, 0, i);
    }
}

// Goes by the active flag, not by the line's pointindex. Inactive stations lose footx but keep
// their other projection fields.
void ProjectStations(survey &s, int line)
{
    if (!s.areal || line < 0 || line >= static_cast<int>(s.lines.size()))
        return;
    const arofcomplexM &polyline = s.lines[static_cast<std::size_t>(line)].polyline;
    for (std::size_t i = 0; i < s.allpoints.size(); ++i) {
        obs &o = s.allpoints[i];
        o.footx = kMissing;
        if (!o.active)
            continue;
        projectPoint(o, polyline, line, i);
    }
}

} // namespace kestrane
