#include "survey/topography.h"

#include <algorithm>
#include <cmath>

#include "numerics/interpolation.h"
#include "survey/scattered_section.h"

namespace kestrane {

namespace {

bool validTriangle(const arofintM &t, std::size_t count)
{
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
    return 0.5 * std::fabs((b.re - a.re) * (c.im - a.im) - (b.im - a.im) * (c.re - a.re));
}

void BuildTopoTriangles(survey &s)
{
    ScatteredSection section;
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
    if (p.re < xmin || p.re > xmax || p.im < ymin || p.im > ymax)
        return false;
    const double area = TriangleArea(v[0], v[1], v[2]);
    if (area < 1e-10)
        return false;
    const double parts =
        TriangleArea(v[0], v[1], p) + TriangleArea(v[0], v[2], p) + TriangleArea(v[1], v[2], p);
    if (std::fabs(parts - area) < 1e-8)
        return true;
    return crossingTest(p, v, false) || crossingTest(p, v, true);
}

double TopoElevation(const survey &s, double x, double y)
{
    const arpoi3d &topo = s.topo3d;
    if (topo.empty())
        return 0.0;
    for (const auto &p : topo) {
        if (std::fabs(p.x - x) < 0.01 && std::fabs(p.y - y) < 0.01)
            return p.z;
    }
    for (const auto &t : s.topotriangles) {
        if (!PointInTriangle({x, y}, t, s))
            continue;
        const poi3d &a = topo[static_cast<std::size_t>(t[0])];
        const poi3d &b = topo[static_cast<std::size_t>(t[1])];
        const poi3d &c = topo[static_cast<std::size_t>(t[2])];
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
        const double det = (b.y - c.y) * (a.x - c.x) + (c.x - b.x) * (a.y - c.y);
        const double la = ((b.y - c.y) * (x - c.x) + (c.x - b.x) * (y - c.y)) / det;
        const double lb = ((c.y - a.y) * (x - c.x) + (a.x - c.x) * (y - c.y)) / det;
        return la * a.z + lb * b.z + (1.0 - la - lb) * c.z;
    }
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

} // namespace kestrane
