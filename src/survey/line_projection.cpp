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

complexM PerpendicularFoot(complexM p, complexM a, complexM b)
{
    const double dx = b.re - a.re, dy = b.im - a.im;
    const double t = ((p.re - a.re) * dx + (p.im - a.im) * dy) / (dx * dx + dy * dy);
    return {a.re + t * dx, a.im + t * dy};
}

double PointLineDistance(complexM p, complexM a, complexM b)
{
    return std::fabs((p.re - a.re) * (b.im - a.im) - (p.im - a.im) * (b.re - a.re)) / length(a, b);
}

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
    const bool backX = strictlyBetween(r.foot.re, a.re, a2.re) || (a.re == a2.re && k == 0);
    const bool backY = strictlyBetween(r.foot.im, a.im, a2.im) || (a.im == a2.im && k == 0);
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

complexM PointAlongLine(const arofcomplexM &polyline, double fraction)
{
    if (polyline.empty())
        return {0.0, 0.0};
    const std::size_t n = polyline.size();
    const auto length = [&](std::size_t i) {
        return std::hypot(polyline[i + 1].re - polyline[i].re, polyline[i + 1].im - polyline[i].im);
    };
    double total = 0.0;
    for (std::size_t i = 0; i + 1 < n; ++i)
        total += length(i);
    if (!(total > 0.0) || !std::isfinite(fraction))
        return polyline.front();
    const double target = fraction * total;
    // The segment that holds the target and where it starts; before the line the first segment
    // with a length, beyond it the last one.
    std::size_t k = 0;
    double start = 0.0, walked = 0.0;
    for (std::size_t i = 0; i + 1 < n; ++i) {
        const double l = length(i);
        if (l <= 0.0)
            continue;
        k = i;
        start = walked;
        if (target <= walked + l)
            break;
        walked += l;
    }
    const double l = length(k);
    const double t = (target - start) / l;
    return {polyline[k].re + t * (polyline[k + 1].re - polyline[k].re),
            polyline[k].im + t * (polyline[k + 1].im - polyline[k].im)};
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
            if (s.distance < r.distance) {
                r.distance = s.distance;
                r.foot = s.foot;
                r.position = cum + s.sign * length(s.foot, a);
            }
        }
        cum += len;
    }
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

namespace {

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
    const tlinesd &first = s.lines.front();
    for (const int index : first.pointindex) {
        if (index < 0 || static_cast<std::size_t>(index) >= s.allpoints.size())
            continue;
        const auto i = static_cast<std::size_t>(index);
        s.allpoints[i].active = true;
        projectPoint(s.allpoints[i], first.polyline, 0, i);
    }
}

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
