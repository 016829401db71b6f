/*
 * Joins topography points into triangles in plan and gives the elevation at a position. A lookup
 * takes the first point within reach, else interpolates in the first triangle that holds the
 * position, else falls back to the nearest point. TopoElevation scans the lists, while TopoLocator
 * finds candidates through a grid of cells; both share the same helpers and must agree exactly, so
 * a change to the order or tolerances of one has to be carried to the other. BuildTopoTriangles
 * has to run before a locator is constructed, as the cells are filled there.
 */
#include "survey/topography.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "numerics/interpolation.h"
#include "survey/scattered_section.h"

namespace kestrane {

namespace {

bool validTriangle(const arofintM &t, std::size_t count)
{
    // The size test comes first because begin() + 3 is valid only with three elements.
    return t.size() >= 3 && std::all_of(t.begin(), t.begin() + 3, [count](int i) {
               return i >= 0 && static_cast<std::size_t>(i) < count;
           });
}

complexM planOf(const poi3d &p) { return {p.x, p.y}; }

// Odd number of crossings of a ray from p towards +x (or, with swapped, towards +y).
bool crossingTest(complexM p, const complexM (&v)[3], bool swapped)
{
    const auto u = [swapped](complexM c) { return swapped ? c.im : c.re; };
    const auto w = [swapped](complexM c) { return swapped ? c.re : c.im; };
    int crossings = 0;
    for (int i = 0; i < 3; ++i) {
        const complexM a = v[i], b = v[(i + 1) % 3];
        // A corner level with p counts as below, so a ray through a corner is not counted wrongly:
        // with both other corners above it, two edges cross and the parity stays even. Edges with
        // both ends on one side are skipped, which also keeps the divisor below from being zero.
        const bool aBelow = w(a) <= w(p), bBelow = w(b) <= w(p);
        if (aBelow == bBelow)
            continue;
        const double at = u(a) + (w(p) - w(a)) * (u(b) - u(a)) / (w(b) - w(a));
        if (at > u(p))
            ++crossings;
    }
    return crossings % 2 == 1;
}

} // namespace

double TriangleArea(complexM a, complexM b, complexM c)
{
    // The absolute value makes the corner order irrelevant, which PointInTriangle needs when it
    // adds up parts of mixed orientation.
    return 0.5 * std::fabs((b.re - a.re) * (c.im - a.im) - (b.im - a.im) * (c.re - a.re));
}

void BuildTopoTriangles(survey &s)
{
    ScatteredSection section;
    // Plan y goes in as the section's depth and the elevation as its value. Points are added in
    // topo3d order, so the corner numbers copied below index topo3d directly.
    for (const auto &p : s.topo3d)
        section.AddPoint(false, p.x, p.y, p.z);
    section.Rebuild(true);
    s.topotriangles.clear();
    s.topotriangles.reserve(section.triangles.size());
    for (const auto &t : section.triangles)
        s.topotriangles.push_back({t.c[0], t.c[1], t.c[2]});
}

bool PointInTriangle(complexM p, const arofintM &triangle, const survey &s)
{
    if (!validTriangle(triangle, s.topo3d.size()))
        return false;
    const complexM v[3] = {planOf(s.topo3d[static_cast<std::size_t>(triangle[0])]),
                           planOf(s.topo3d[static_cast<std::size_t>(triangle[1])]),
                           planOf(s.topo3d[static_cast<std::size_t>(triangle[2])])};
    const double xmin = std::min({v[0].re, v[1].re, v[2].re});
    const double xmax = std::max({v[0].re, v[1].re, v[2].re});
    const double ymin = std::min({v[0].im, v[1].im, v[2].im});
    const double ymax = std::max({v[0].im, v[1].im, v[2].im});
    // Besides being cheap, this keeps the tolerance below from accepting a point outside the box.
    // TopoLocator files triangles by their boxes and would miss such a hit.
    if (p.re < xmin || p.re > xmax || p.im < ymin || p.im > ymax)
        return false;
    const double area = TriangleArea(v[0], v[1], v[2]);
    // In a sliver the 1e-8 tolerance below would accept points wrongly, and elevationIn would
    // divide by almost nothing.
    if (area < 1e-10)
        return false;
    // The three parts add up to the whole area for a point inside and to more outside. With
    // corners (0, 0), (10, 0), (0, 10) and area 50, point (5, 5) gives 25 + 25 + 0 = 50, but (6,
    // 6) gives 30 + 30 + 10 = 70.
    const double parts =
        TriangleArea(v[0], v[1], p) + TriangleArea(v[0], v[2], p) + TriangleArea(v[1], v[2], p);
    if (std::fabs(parts - area) < 1e-8)
        return true;
    // In large triangles rounding alone can exceed the absolute 1e-8, so ray crossings decide. The
    // second direction can catch a boundary point that the first one misses.
    return crossingTest(p, v, false) || crossingTest(p, v, true);
}

namespace {

constexpr double kSamePoint = 0.01; // a topography point this near gives its own elevation

bool samePoint(const poi3d &p, double x, double y)
{
    // Tested per axis, so the reach is an open square rather than a circle; the locator's search
    // window relies on that shape.
    return std::fabs(p.x - x) < kSamePoint && std::fabs(p.y - y) < kSamePoint;
}

// Linear interpolation of the elevation in a triangle that holds the point.
double elevationIn(const survey &s, const arofintM &t, double x, double y)
{
    const arpoi3d &topo = s.topo3d;
    const poi3d &a = topo[static_cast<std::size_t>(t[0])];
    const poi3d &b = topo[static_cast<std::size_t>(t[1])];
    const poi3d &c = topo[static_cast<std::size_t>(t[2])];
    // A long flat triangle can pass the area test: 100 long and 5e-9 high has area 2.5e-7.
    if (std::fabs(y - a.y) < 1e-8 && std::fabs(y - b.y) < 1e-8 && std::fabs(y - c.y) < 1e-8) {
        // Flat in y: along the edges whose x range holds x, the last such edge winning.
        double z = 0.0;
        const poi3d *edges[3][2] = {{&a, &b}, {&a, &c}, {&b, &c}};
        for (const auto &e : edges) {
            if (std::min(e[0]->x, e[1]->x) <= x && x <= std::max(e[0]->x, e[1]->x))
                z = LinInterp(x, e[0]->x, e[1]->x, e[0]->z, e[1]->z);
        }
        return z;
    }
    // det is twice the signed area; its sign cancels in la and lb, so either corner order works.
    // For a (0, 0), b (10, 0), c (0, 10) and the point (5, 0), det is 100, la and lb are 0.5 and c
    // gets 0, giving the mean of a.z and b.z.
    const double det = (b.y - c.y) * (a.x - c.x) + (c.x - b.x) * (a.y - c.y);
    const double la = ((b.y - c.y) * (x - c.x) + (c.x - b.x) * (y - c.y)) / det;
    const double lb = ((c.y - a.y) * (x - c.x) + (a.x - c.x) * (y - c.y)) / det;
    return la * a.z + lb * b.z + (1.0 - la - lb) * c.z;
}

// The elevation of the nearest topography point in plan, the first of equally near ones.
double nearestElevation(const arpoi3d &topo, double x, double y)
{
    // The list must not be empty; both callers return earlier in that case. A negative best means
    // no point has been measured yet.
    std::size_t nearest = 0;
    double best = -1.0;
    for (std::size_t i = 0; i < topo.size(); ++i) {
        const double d = std::hypot(topo[i].x - x, topo[i].y - y);
        if (best < 0 || d < best) {
            best = d;
            nearest = i;
        }
    }
    return topo[nearest].z;
}

} // namespace

double TopoElevation(const survey &s, double x, double y)
{
    const arpoi3d &topo = s.topo3d;
    if (topo.empty())
        return 0.0;
    // Points come before triangles so that a position on a point returns its stored elevation
    // without rounding.
    for (const auto &p : topo) {
        if (samePoint(p, x, y))
            return p.z;
    }
    for (const auto &t : s.topotriangles) {
        if (PointInTriangle({x, y}, t, s))
            return elevationIn(s, t, x, y);
    }
    return nearestElevation(topo, x, y);
}

TopoLocator::TopoLocator(const survey &s) : m_s(s)
{
    const arpoi3d &topo = s.topo3d;
    if (topo.empty())
        return;
    m_x0 = m_x1 = topo[0].x;
    m_y0 = m_y1 = topo[0].y;
    for (const auto &p : topo) {
        m_x0 = std::min(m_x0, p.x), m_x1 = std::max(m_x1, p.x);
        m_y0 = std::min(m_y0, p.y), m_y1 = std::max(m_y1, p.y);
    }
    // About two triangles per cell.
    const double cells = std::max(1.0, static_cast<double>(s.topotriangles.size()) / 2.0);
    // For example, 200 triangles give 100 cells, 10 a side. The upper limit holds the grid to 1024
    // by 1024 cells.
    const int side = static_cast<int>(std::clamp(std::sqrt(cells), 1.0, 1024.0));
    m_nx = m_ny = side;
    // A zero extent gets width 1 to avoid dividing by zero; the points then all fall in the first
    // column.
    m_w = m_x1 > m_x0 ? (m_x1 - m_x0) / side : 1.0;
    m_h = m_y1 > m_y0 ? (m_y1 - m_y0) / side : 1.0;
    // The commas keep all the assignments under this condition. With infinite widths, column and
    // row come out as 0.
    if (!std::isfinite(m_w) || !std::isfinite(m_h)) // coordinates too far apart for buckets
        m_nx = m_ny = 1, m_w = m_h = std::numeric_limits<double>::infinity();
    const auto count = static_cast<std::size_t>(m_nx) * static_cast<std::size_t>(m_ny);
    m_points.resize(count);
    m_triangles.resize(count);
    for (std::size_t i = 0; i < topo.size(); ++i) {
        const int cx = column(topo[i].x), cy = row(topo[i].y);
        m_points[cellIndex(cx, cy)].push_back(static_cast<int>(i));
    }
    for (std::size_t t = 0; t < s.topotriangles.size(); ++t) {
        const arofintM &tri = s.topotriangles[t];
        if (!validTriangle(tri, topo.size()))
            continue;
        double xa = 1e300, xb = -1e300, ya = 1e300, yb = -1e300;
        for (int k = 0; k < 3; ++k) {
            const poi3d &p = topo[static_cast<std::size_t>(tri[static_cast<std::size_t>(k)])];
            xa = std::min(xa, p.x), xb = std::max(xb, p.x);
            ya = std::min(ya, p.y), yb = std::max(yb, p.y);
        }
        // The triangle is listed in each cell its box touches, so a query has to look in just its
        // own cell. Going through triangles in ascending order keeps each list ascending.
        for (int cy = row(ya); cy <= row(yb); ++cy) {
            for (int cx = column(xa); cx <= column(xb); ++cx) {
                auto &list = m_triangles[cellIndex(cx, cy)];
                list.push_back(static_cast<int>(t));
            }
        }
    }
}

std::size_t TopoLocator::cellIndex(int column, int row) const
{
    return static_cast<std::size_t>(row) * static_cast<std::size_t>(m_nx)
           + static_cast<std::size_t>(column);
}

int TopoLocator::column(double x) const
{
    const double c = std::floor((x - m_x0) / m_w);
    // Clamping comes before the cast because converting an out-of-range double to int is
    // undefined, and NaN would pass through clamp. The point at m_x1 computes to m_nx and is
    // pulled back into the last column.
    return static_cast<int>(std::clamp(std::isnan(c) ? 0.0 : c, 0.0, m_nx - 1.0));
}

int TopoLocator::row(double y) const
{
    const double c = std::floor((y - m_y0) / m_h);
    return static_cast<int>(std::clamp(std::isnan(c) ? 0.0 : c, 0.0, m_ny - 1.0));
}

double TopoLocator::elevation(double x, double y) const
{
    const arpoi3d &topo = m_s.topo3d;
    if (topo.empty())
        return 0.0;
    // The first point within reach: the lowest index over the cells the window touches.
    int first = -1;
    // The window can straddle cell borders, so several lists may hold candidates. Their indices
    // interleave, hence the search for the lowest one instead of stopping at the first hit.
    for (int cy = row(y - kSamePoint); cy <= row(y + kSamePoint); ++cy) {
        for (int cx = column(x - kSamePoint); cx <= column(x + kSamePoint); ++cx) {
            for (const int i : m_points[cellIndex(cx, cy)]) {
                if ((first < 0 || i < first) && samePoint(topo[static_cast<std::size_t>(i)], x, y))
                    first = i;
            }
        }
    }
    if (first >= 0)
        return topo[static_cast<std::size_t>(first)].z;
    // A triangle holds the point only when its box does; the cell lists are ascending.
    const bool inside = x >= m_x0 && y >= m_y0 && x <= m_x1 && y <= m_y1;
    // Positions outside would be clamped into border cells that cannot hold them, so they go
    // straight to the nearest point, as does NaN, which fails the comparisons.
    if (inside) {
        for (const int t : m_triangles[cellIndex(column(x), row(y))]) {
            const arofintM &tri = m_s.topotriangles[static_cast<std::size_t>(t)];
            if (PointInTriangle({x, y}, tri, m_s))
                return elevationIn(m_s, tri, x, y);
        }
    }
    // This scans the full point list, so positions off the mesh gain nothing from the cells.
    return nearestElevation(topo, x, y);
}

} // namespace kestrane
