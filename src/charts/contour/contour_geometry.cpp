/*
 * Turns a triangulated section of (x, z, value) points into filled band polygons and smoothed
 * isolines in integer picture units. BuildContourGeometry maps the vertices once into pix, which
 * runs parallel to s.vertices, so a triangle's corner numbers index both. FillTriangleBands then
 * cuts triangles one by one along LevelCurve, while TraceLevel walks from triangle to triangle and
 * SmoothPolyline rounds what it finds. Both use the same quadratic arcs between midpoints of
 * successive crossings, so band borders and lines coincide. TraceLevel keeps its visited flags
 * inside the section's triangles, so two traces must not share a section at the same time.
 */
#include "charts/contour/contour_geometry.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "survey/polygon/polygon_geometry.h"

namespace kestrane {

namespace {

// LevelCurve fills this many points as two halves, at i and 6 + i for i below 6, so the count and
// that loop must change together.
constexpr int kCurvePoints = 12;

complexM mid(complexM a, complexM b)
{
    return {(a.re + b.re) / 2, (a.im + b.im) / 2};
}

// The quadratic Bézier curve from s to e with control point c.
complexM bezier(complexM s, complexM c, complexM e, double t)
{
    const double u = 1 - t;
    return {u * u * s.re + 2 * t * u * c.re + t * t * e.re,
            u * u * s.im + 2 * t * u * c.im + t * t * e.im};
}

IntPoint toInt(complexM p)
{
    // Picture units lie near 0..1e6; a wild value must not overflow the int.
    const auto clampRound = [](double v) {
        // NaN and infinities become 0, not the limit; a finite 2e9 is cut to 1e9, which still fits
        // a 32-bit int.
        return roundToInt(std::clamp(std::isfinite(v) ? v : 0.0, -1e9, 1e9));
    };
    return {clampRound(p.re), clampRound(p.im)};
}

double valueOf(const ContourSection &s, int vertex)
{
    return s.vertices[static_cast<std::size_t>(vertex)].value;
}

// Corners of edge e of triangle t.
std::pair<int, int> edgeCorners(const dTriangle &tri, int e)
{
    // The modulo closes the ring: edge 2 runs from corner 2 back to corner 0.
    return {tri.c[static_cast<std::size_t>(e)], tri.c[static_cast<std::size_t>((e + 1) % 3)]};
}

// The level lies strictly between the values at the two ends of the edge.
bool crosses(const ContourSection &s, const dTriangle &tri, int e, double level)
{
    // A level equal to a corner's value crosses neither edge at that corner, and a flat edge is
    // not crossed at all. That also keeps the divisor in crossing() from being zero.
    const auto [a, b] = edgeCorners(tri, e);
    const double va = valueOf(s, a), vb = valueOf(s, b);
    return (va < level && level < vb) || (vb < level && level < va);
}

// Linear interpolation along edge e; call it only where crosses() holds, since equal end values
// would divide by zero. With end values 2 and 6, level 3 gives t = 0.25, a quarter of the way from
// the edge's first corner.
complexM crossing(const ContourSection &s, const std::vector<complexM> &pix,
                  const dTriangle &tri, int e, double level)
{
    const auto [a, b] = edgeCorners(tri, e);
    const double va = valueOf(s, a), vb = valueOf(s, b);
    const double t = (level - va) / (vb - va);
    const complexM pa = pix[static_cast<std::size_t>(a)], pb = pix[static_cast<std::size_t>(b)];
    return {pa.re + t * (pb.re - pa.re), pa.im + t * (pb.im - pa.im)};
}

// The crossed pair of edges of a level in a triangle: (1, 2), (2, 0) or (0, 1).
bool crossedPair(const ContourSection &s, const dTriangle &tri, double level, int &first,
                 int &second)
{
    // A strict level can separate one corner from the other two, which crosses two edges, but it
    // cannot cross all three. If it equals a corner's value, at most the opposite edge is crossed
    // and the result is false. The outputs are written even then, so use them only on true.
    const bool x0 = crosses(s, tri, 0, level);
    const bool x1 = crosses(s, tri, 1, level);
    const bool x2 = crosses(s, tri, 2, level);
    if (!x0) {
        first = 1;
        second = 2;
        return x1 && x2;
    }
    if (!x1) {
        first = 2;
        second = 0;
        return x2;
    }
    // Both x0 and x1 hold here. As in the other two cases, second is the edge that follows first
    // around the triangle.
    first = 0;
    second = 1;
    return true;
}

// The crossing of the level on the other crossed edge of the triangle across edge e; false at the
// hull or where the level does not go on.
bool acrossCrossing(const ContourSection &s, const std::vector<complexM> &pix,
                    const dTriangle &tri, int e, double level, complexM &out)
{
    const int n = tri.t[static_cast<std::size_t>(e)];
    if (n < 0 || n >= s.trianglecount())
        return false;
    const dTriangle &other = s.triangles[static_cast<std::size_t>(n)];
    // The neighbour numbers the common edge in its own way. Skipping that number leaves the
    // crossing where the line goes out on the far side.
    const int shared = tri.e[static_cast<std::size_t>(e)];
    for (int k = 0; k < 3; ++k) {
        if (k != shared && crosses(s, other, k, level)) {
            out = crossing(s, pix, other, k, level);
            return true;
        }
    }
    return false;
}

} // namespace

// Finds the x and z range of the vertices and the factors that stretch it to the picture. Only x
// and z are tested for being finite; a vertex with an odd value still counts for the range.
ContourMapping ContourMapping::of(const std::vector<dVertex3d> &vertices)
{
    ContourMapping m;
    bool first = true;
    for (const dVertex3d &v : vertices) {
        if (!std::isfinite(v.x) || !std::isfinite(v.z))
            continue;
        if (first) {
            // Seeding from the first usable vertex keeps the members' initial values out of the
            // range, which matters for data lying far from them.
            m.pxmin = m.pxmax = v.x;
            m.pzmin = m.pzmax = v.z;
            first = false;
        }
        m.pxmin = std::min(m.pxmin, v.x);
        m.pxmax = std::max(m.pxmax, v.x);
        m.pzmin = std::min(m.pzmin, v.z);
        m.pzmax = std::max(m.pzmax, v.z);
    }
    const double dx = m.pxmax - m.pxmin, dz = m.pzmax - m.pzmin;
    // A field of one position or one depth has no area to draw.
    if (dx > 0 && dz > 0) {
        // The axes are scaled independently, so both ranges fill the same number of units and the
        // picture does not keep the proportions of x to z.
        m.sx = kPictureUnits / dx;
        m.sz = kPictureUnits / dz;
    }
    return m;
}

// Builds the smoothed piece of a level inside triangle t, from its crossing A on the first crossed
// edge to B on the second. The neighbours' crossings N1 and N2 shape the ends, and the result is
// false when the level does not cross two edges.
bool LevelCurve(const ContourSection &s, const std::vector<complexM> &pix, int t, double level,
                std::vector<complexM> &curve)
{
    const dTriangle &tri = s.triangles[static_cast<std::size_t>(t)];
    int ea = 0, eb = 0;
    if (!crossedPair(s, tri, level, ea, eb))
        return false;
    const complexM A = crossing(s, pix, tri, ea, level);
    const complexM B = crossing(s, pix, tri, eb, level);
    complexM N1, N2;
    const bool hasN1 = acrossCrossing(s, pix, tri, ea, level, N1);
    const bool hasN2 = acrossCrossing(s, pix, tri, eb, level, N2);
    // The arc around A runs from the middle of N1-A to the middle of A-B. The neighbour builds the
    // same arc from the same three points, so both triangles end their pieces at the same spot and
    // no gap opens between their fills.
    const complexM m0 = hasN1 ? mid(N1, A) : A;
    const complexM m1 = mid(A, B);
    const complexM m2 = hasN2 ? mid(B, N2) : B;
    curve.resize(kCurvePoints);
    for (int i = 0; i < 6; ++i) {
        // The first half is the later part of the arc around A (t from 0.5 to 1), the second the
        // earlier part of the arc around B (t from 0 to 0.5). Both contain m1, so points 5 and 6
        // are equal; the fill drops such repeats after rounding.
        curve[static_cast<std::size_t>(i)] = bezier(m0, A, m1, 0.5 + 0.1 * i);
        curve[static_cast<std::size_t>(6 + i)] = bezier(m1, B, m2, 0.1 * i);
    }
    // At the hull the border reaches the edge itself.
    if (!hasN1)
        curve.front() = A;
    // Without a neighbour m2 equals B, so the arc collapses to a straight run and its halfway
    // sample stops short of B. Setting the last point carries it to the edge.
    if (!hasN2)
        curve.back() = B;
    return true;
}

// Appends the polygons of the bands that triangle t covers. The levels must ascend: band b lies
// between levels b - 1 and b, band 0 is below the first level and band n above the last.
void FillTriangleBands(const ContourSection &s, const std::vector<complexM> &pix, int t,
                       std::vector<ContourPolygon> &out)
{
    const dTriangle &tri = s.triangles[static_cast<std::size_t>(t)];
    const arofdoubleM &levels = s.levels;
    const int n = static_cast<int>(levels.size());
    // A band without an entry in bandcolors gets colour 0 instead of reading past the end.
    const auto bandColor = [&](int b) {
        return b >= 0 && b < static_cast<int>(s.bandcolors.size())
                   ? s.bandcolors[static_cast<std::size_t>(b)]
                   : 0;
    };
    std::array<double, 3> v{};
    for (std::size_t k = 0; k < 3; ++k)
        v[k] = valueOf(s, tri.c[k]);
    const auto whole = [&](int band) {
        ContourPolygon p{t, band, bandColor(band), {}};
        for (const int c : tri.c)
            p.outline.push_back(toInt(pix[static_cast<std::size_t>(c)]));
        out.push_back(std::move(p));
    };
    // This must come before the tests below, since front() and back() need at least one level.
    if (n == 0) {
        whole(0);
        return;
    }
    const double vmin = std::min({v[0], v[1], v[2]});
    const double vmax = std::max({v[0], v[1], v[2]});
    if (vmax < levels.front()) {
        whole(0);
        return;
    }
    if (vmin > levels.back()) {
        whole(n);
        return;
    }
    // The band of a value: the first level not below it (a value on a level belongs below it).
    const auto bandOf = [&](double x) {
        // With levels 10, 20, 30 a value of 20 gives 1, the band from 10 to 20, and 35 gives 3.
        int i = 0;
        while (i < n && levels[static_cast<std::size_t>(i)] < x)
            ++i;
        return i;
    };
    // A flat triangle has no crossings and could sit exactly on a level, where the strict band
    // test further down would match no band.
    if (vmin == vmax) {
        whole(bandOf(vmin));
        return;
    }
    const int i1 = bandOf(vmin); // first level not below the smallest value
    int i2 = n - 1;              // last level not above the largest value
    while (i2 >= 0 && levels[static_cast<std::size_t>(i2)] > vmax)
        --i2;

    // The curves of the crossing levels, with the crossings they join.
    struct Curve {
        bool ok = false;
        int ea = 0, eb = 0;
        std::vector<complexM> pts;
    };
    // No level may fall within the triangle's values: with levels 1, 2, 3 and values 2.2 to 2.8,
    // i1 is 2 and i2 is 1. The list is then empty and the band loop runs once, for band 2.
    std::vector<Curve> curves(static_cast<std::size_t>(std::max(i2 - i1 + 1, 0)));
    for (int l = i1; l <= i2; ++l) {
        Curve &c = curves[static_cast<std::size_t>(l - i1)];
        const double L = levels[static_cast<std::size_t>(l)];
        // A level that only touches a corner is inside the range i1..i2 but gets ok = false, and
        // curveOf then hides it from the outline walk.
        c.ok = crossedPair(s, tri, L, c.ea, c.eb) && LevelCurve(s, pix, t, L, c.pts);
    }
    const auto curveOf = [&](int l) -> const Curve * {
        if (l < i1 || l > i2)
            return nullptr;
        const Curve &c = curves[static_cast<std::size_t>(l - i1)];
        return c.ok ? &c : nullptr;
    };

    // The triangle's outline walked c0 -> c1 -> c2 with the crossings of the band's two levels
    // inserted in order along each edge; the band's polygon follows the outline where it lies in
    // the band and jumps along a level's curve where the outline leaves it.
    struct Item {
        bool corner = true;
        int index = 0; // corner 0..2, or the level
        bool atA = false; // a crossing: the start (A) or the end (B) of its level's curve
        double value = 0;
    };
    for (int band = i1; band <= i2 + 1; ++band) {
        // The outermost bands are open on one side, so infinity stands in for the missing level
        // and the test in inBand needs no special case.
        const double lo = band > 0 ? levels[static_cast<std::size_t>(band - 1)]
                                   : -std::numeric_limits<double>::infinity();
        const double hi = band < n ? levels[static_cast<std::size_t>(band)]
                                   : std::numeric_limits<double>::infinity();
        std::vector<Item> items;
        for (int e = 0; e < 3; ++e) {
            items.push_back({true, e, false, v[static_cast<std::size_t>(e)]});
            const double va = v[static_cast<std::size_t>(e)];
            const double vb = v[static_cast<std::size_t>((e + 1) % 3)];
            std::vector<Item> onEdge;
            // Only the band's own lower and upper level matter here. For bands 0 and n one of the
            // two numbers lies outside the levels, and curveOf answers with null.
            for (const int l : {band - 1, band}) {
                const Curve *c = curveOf(l);
                if (!c || (c->ea != e && c->eb != e))
                    continue;
                // The curve runs from its crossing on ea to that on eb, so being on ea marks the
                // start; the walk later reads the direction from this.
                onEdge.push_back({false, l, c->ea == e, levels[static_cast<std::size_t>(l)]});
            }
            // Ordered from the edge's start: ascending values when the edge rises.
            std::sort(onEdge.begin(), onEdge.end(), [va, vb](const Item &a, const Item &b) {
                return vb > va ? a.value < b.value : a.value > b.value;
            });
            items.insert(items.end(), onEdge.begin(), onEdge.end());
        }
        const std::size_t m = items.size();
        // Tests the stretch from item i to the next one, wrapping at the end. Values change
        // linearly along an edge, so the middle of the stretch tells which side of both levels it
        // is on.
        const auto inBand = [&](std::size_t i) {
            const double x = (items[i].value + items[(i + 1) % m].value) / 2;
            return lo < x && x < hi;
        };
        ContourPolygon poly{t, band, bandColor(band), {}};
        std::size_t start = m;
        // The walk must begin at a crossing from which the outline enters the band, because it
        // ends by coming back to that same item.
        for (std::size_t i = 0; i < m && start == m; ++i) {
            if (!items[i].corner && inBand(i))
                start = i;
        }
        if (start == m) {
            // No border of the band crosses the triangle: all of it or none of it.
            if (inBand(0))
                whole(band);
            continue;
        }
        // Uses the smoothed curve's end, not the raw crossing on the edge, so that the straight
        // stretches meet the curves exactly.
        const auto endPoint = [&](const Item &x) {
            const Curve *c = curveOf(x.index);
            return x.atA ? c->pts.front() : c->pts.back();
        };
        std::vector<complexM> pts{endPoint(items[start])};
        std::size_t cur = start;
        // Values 0, 10, 20 with levels 5 and 15 give, for band 1, the items c0, 5, c1, 15, c2, 15,
        // 5. The walk starts at the first 5, takes c1, follows curve 15 to edge 2, meets 5 there
        // and follows that curve back to the start. The guard bounds the loop should the start not
        // come round again.
        for (std::size_t guard = 0; guard < 2 * m; ++guard) {
            std::size_t j = (cur + 1) % m;
            while (items[j].corner) {
                pts.push_back(pix[static_cast<std::size_t>(tri.c[static_cast<std::size_t>(
                    items[j].index)])]);
                j = (j + 1) % m;
            }
            // The outline leaves the band here: follow the level's curve to its other end.
            const Item &x = items[j];
            const Curve *c = curveOf(x.index);
            if (x.atA)
                pts.insert(pts.end(), c->pts.begin(), c->pts.end());
            else
                pts.insert(pts.end(), c->pts.rbegin(), c->pts.rend());
            // A level in the outline has two crossings, one on each crossed edge; the one that is
            // not j is the curve's far end, where the walk goes on.
            std::size_t other = j;
            for (std::size_t k = 0; k < m; ++k) {
                if (k != j && !items[k].corner && items[k].index == x.index)
                    other = k;
            }
            cur = other;
            if (cur == start)
                break;
        }
        pts.pop_back(); // the walk ended where it began
        for (const complexM &p : pts) {
            const IntPoint q = toInt(p);
            // Rounding can bring neighbouring points onto one integer position, and the joint in
            // the middle of a curve is doubled anyway; repeats are dropped here and across the
            // closing point below.
            if (poly.outline.empty() || !(poly.outline.back() == q))
                poly.outline.push_back(q);
        }
        if (poly.outline.size() > 1 && poly.outline.front() == poly.outline.back())
            poly.outline.pop_back();
        out.push_back(std::move(poly));
    }
}

// Returns the raw crossings of one level as connected lines. The flags in tri.s are cleared first,
// so results do not depend on earlier traces; a shared edge has a flag in both its triangles, and
// the walk sets both.
std::vector<TracedLine> TraceLevel(ContourSection &s, const std::vector<complexM> &pix,
                                   double level)
{
    std::vector<TracedLine> lines;
    for (dTriangle &tri : s.triangles)
        tri.s = {false, false, false};
    const int count = s.trianglecount();
    const auto trace = [&](int t, int e, bool closed) {
        TracedLine line;
        line.closed = closed;
        line.pts.reserve(100);
        {
            dTriangle &tri = s.triangles[static_cast<std::size_t>(t)];
            line.pts.push_back(crossing(s, pix, tri, e, level));
            tri.s[static_cast<std::size_t>(e)] = true;
        }
        // A line crosses each edge at most once: the walk ends within twice the edge count.
        for (long step = 0; step <= 3L * count; ++step) {
            dTriangle &tri = s.triangles[static_cast<std::size_t>(t)];
            tri.s[static_cast<std::size_t>(e)] = true;
            static constexpr int kOthers[3][2] = {{1, 2}, {0, 2}, {0, 1}};
            int exit = -1;
            for (int k = 0; k < 2; ++k) {
                const int o = kOthers[e][k];
                const bool usable = !tri.s[static_cast<std::size_t>(o)] && crosses(s, tri, o, level);
                // Marking the first edge even when it is not the exit hides nothing: it was then
                // either marked already or not crossed by the level.
                if (k == 0)
                    tri.s[static_cast<std::size_t>(o)] = true;
                if (usable) {
                    exit = o;
                    break;
                }
            }
            // A closed line ends here: it re-enters the starting triangle, whose exit is already
            // marked, after adding the starting crossing a second time.
            if (exit < 0)
                break;
            line.pts.push_back(crossing(s, pix, tri, exit, level));
            tri.s[static_cast<std::size_t>(exit)] = true;
            const int next = tri.t[static_cast<std::size_t>(exit)];
            if (next < 0 || next >= count)
                break;
            e = tri.e[static_cast<std::size_t>(exit)];
            t = next;
            // A neighbour edge number above 2 would index past the flags and kOthers on the next
            // step.
            if (e > 2)
                break;
        }
        lines.push_back(std::move(line));
    };
    // Hull edges go first so that a line reaching the border is walked from one end to the other.
    // Started at an inner edge, it would be cut in two and marked closed.
    for (const bool hull : {true, false}) {
        for (int t = 0; t < count; ++t) {
            for (int e = 0; e < 3; ++e) {
                const dTriangle &tri = s.triangles[static_cast<std::size_t>(t)];
                const bool onHull = tri.t[static_cast<std::size_t>(e)] < 0;
                if (onHull != hull || tri.s[static_cast<std::size_t>(e)] || !crosses(s, tri, e, level))
                    continue;
                trace(t, e, !hull);
            }
        }
    }
    return lines;
}

// Replaces the corners of a polyline by arcs: around each inner point P an arc runs from the
// middle of the segment before it to the middle of the one after, with P as control point.
// Neighbouring arcs meet at a midpoint in the same direction, and that point appears twice in the
// result.
std::vector<complexM> SmoothPolyline(const std::vector<complexM> &pts, bool closed, int samples)
{
    std::vector<complexM> out;
    const std::size_t m = pts.size();
    // At least two samples are needed because the step divides by samples - 1.
    samples = std::max(samples, 2);
    const auto segment = [&](complexM prev, complexM p, complexM next) {
        const complexM a = mid(prev, p), b = mid(p, next);
        for (int k = 0; k < samples; ++k)
            out.push_back(bezier(a, p, b, double(k) / (samples - 1)));
    };
    if (!closed) {
        if (m <= 2)
            return pts;
        // The open ends stay straight from the end point to the first midpoint. Five points with
        // 11 samples give 4 + 3 * 11 = 37 points.
        out.push_back(pts[0]);
        out.push_back(mid(pts[0], pts[1]));
        for (std::size_t i = 1; i + 1 < m; ++i)
            segment(pts[i - 1], pts[i], pts[i + 1]);
        out.push_back(mid(pts[m - 2], pts[m - 1]));
        out.push_back(pts[m - 1]);
        return out;
    }
    // Closed: the last point repeats the first; the segments run round P1 .. P(m-1).
    if (m < 3)
        return pts;
    const std::size_t ring = m - 1; // distinct points
    // The modulo leaves out the repeated last point. The final arc goes round P0 and ends at the
    // middle of P0-P1, where the first one began.
    for (std::size_t i = 1; i <= ring; ++i)
        segment(pts[(i - 1) % ring], pts[i % ring], pts[(i + 1) % ring]);
    return out;
}

ContourGeometry BuildContourGeometry(ContourSection &s, const ContourMapping &map,
                                     bool fillBands, bool isolines)
{
    ContourGeometry g;
    if (!map.valid())
        return g;
    std::vector<complexM> pix;
    pix.reserve(s.vertices.size());
    for (const dVertex3d &v : s.vertices)
        pix.push_back(map.toPicture(v.x, v.z));
    if (fillBands) {
        g.polygons.reserve(2 * s.triangles.size());
        for (int t = 0; t < s.trianglecount(); ++t)
            FillTriangleBands(s, pix, t, g.polygons);
    }
    if (isolines) {
        const std::size_t n = s.levels.size();
        // The flags count only if there is one for each level; with any other length all levels
        // are drawn.
        const bool flags = s.lineshown.size() == n;
        for (std::size_t k = 0; k < n; ++k) {
            if (flags && !s.lineshown[k])
                continue;
            const int color = k < s.linecolors.size() ? s.linecolors[k] : 0;
            for (const TracedLine &line : TraceLevel(s, pix, s.levels[k])) {
                ContourLine out{static_cast<int>(k), color, line.closed, {}};
                // Eleven samples step t by 0.1, the same parameters LevelCurve uses, so lines and
                // band borders share their points.
                for (const complexM &p : SmoothPolyline(line.pts, line.closed, 11))
                    out.samples.push_back(toInt(p));
                g.lines.push_back(std::move(out));
            }
        }
    }
    return g;
}

// Finds the value at (x, z), given in data units, and the smoothed isoline of that value nearest
// to it, returned in display coordinates. Outside all triangles it returns false with an empty
// line and leaves level alone.
bool TraceIsolineAt(ContourSection &s, const ContourMapping &map, double x, double z,
                    int samples, double &level, std::vector<complexM> &line)
{
    line.clear();
    if (!map.valid())
        return false;
    const complexM p{x, z};
    int found = -1;
    for (int t = 0; t < s.trianglecount() && found < 0; ++t) {
        arofcomplexM corners;
        for (const int c : s.triangles[static_cast<std::size_t>(t)].c) {
            const dVertex3d &v = s.vertices[static_cast<std::size_t>(c)];
            corners.push_back({v.x, v.z});
        }
        if (PointInPolygon(p, corners))
            found = t;
    }
    if (found < 0)
        return false;
    // The value of the plane through the three corners (x, z, value).
    const dTriangle &tri = s.triangles[static_cast<std::size_t>(found)];
    const dVertex3d &a = s.vertices[static_cast<std::size_t>(tri.c[0])];
    const dVertex3d &b = s.vertices[static_cast<std::size_t>(tri.c[1])];
    const dVertex3d &c = s.vertices[static_cast<std::size_t>(tri.c[2])];
    const double det = (b.x - a.x) * (c.z - a.z) - (c.x - a.x) * (b.z - a.z);
    // Three corners on one straight line span no plane, and the weights below would divide by
    // zero.
    if (det == 0)
        return false;
    // l1 and l2 are the weights of corners b and c; a gets the rest. For a (0,0), b (4,0), c (0,2)
    // with values 10, 20, 30, the point (1,1) gives det 8, weights 0.25 and 0.5, and level 22.5.
    const double l1 = ((x - a.x) * (c.z - a.z) - (c.x - a.x) * (z - a.z)) / det;
    const double l2 = ((b.x - a.x) * (z - a.z) - (x - a.x) * (b.z - a.z)) / det;
    level = a.value + l1 * (b.value - a.value) + l2 * (c.value - a.value);

    std::vector<complexM> pix;
    pix.reserve(s.vertices.size());
    for (const dVertex3d &v : s.vertices)
        pix.push_back(map.toPicture(v.x, v.z));
    const complexM q = map.toPicture(x, z);
    double best = 1e30;
    std::vector<complexM> nearest;
    // One level can consist of several separate lines. Distances are taken in picture units, where
    // x and z have comparable ranges, and to the sampled points only.
    for (const TracedLine &traced : TraceLevel(s, pix, level)) {
        std::vector<complexM> smooth = SmoothPolyline(traced.pts, traced.closed, samples);
        double d = 1e30;
        for (const complexM &r : smooth)
            d = std::min(d, std::hypot(r.re - q.re, r.im - q.im));
        if (d < best) {
            best = d;
            nearest = std::move(smooth);
        }
    }
    // The line may stay empty although the result is true, for instance when the level equals
    // corner values and so crosses no edge.
    for (const complexM &r : nearest)
        line.push_back(map.toDisplay(r));
    return true;
}

} // namespace kestrane
