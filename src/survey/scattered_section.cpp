/*
 * Holds values at points in x and z and the triangle mesh over them. Rebuild is the entry: in grid
 * mode it makes vertices and triangles from the grid arrays, otherwise it works on the points
 * added before. Where a path builds, it renews the data range and calls valuesChanged before it
 * makes triangles. Triangles name their corners by index into the shared vertex list and keep, for
 * each edge, the neighbour behind it, the edge number there and an outline flag.
 */
#include "survey/scattered_section.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>
#include <utility>

#include "delaunay.h"
#include "numerics/color_values.h"
#include "numerics/number_text.h"
#include "numerics/statistics.h"
#include "survey/mesh_model.h"

namespace kestrane {

void ScatteredSection::AddPoint(bool flag, double x, double z, double value)
{
    vertices.push_back({x, z, value, flag, x, z, ValueToStr(value, 0, true)});
}

// True for an empty mesh too. Old triangles are kept only after this check, since vertices may
// have gone in the meantime.
bool ScatteredSection::trianglesFitPoints() const
{
    const auto n = static_cast<int>(vertices.size());
    return std::all_of(triangles.begin(), triangles.end(), [n](const dTriangle &t) {
        return std::all_of(t.c.begin(), t.c.end(), [n](int c) { return c >= 0 && c < n; });
    });
}

void ScatteredSection::Rebuild(bool full)
{
    NullProgress quiet;
    Rebuild(full, quiet);
}

void ScatteredSection::Rebuild(bool full, Progress &progress)
{
    // Grid mode overwrites the vertex list from the grid arrays, so points from AddPoint do not
    // survive here.
    if (gridmode) {
        BuildRegularGrid(gridx, gridz, full, gridvalues, gridrelief);
        return;
    }
    if (vertices.size() >= 3) {
        if (full) {
            Triangulate(pointcount(), true, progress); // with the adjacency BuildAdjacency would find
        } else {
            // Only the range and the values are renewed; the old triangles stay if their corners
            // still exist.
            Triangulate(pointcount(), false, progress);
        }
    }
    // A mesh over points that are no longer there would be read out of bounds.
    if ((full && vertices.size() < 3) || !trianglesFitPoints())
        triangles.clear();
}

void ScatteredSection::DataRange()
{
    if (gridmode) {
        arofdoubleM values;
        values.reserve(vertices.size());
        for (const auto &v : vertices)
            values.push_back(v.value);
        datamin = MinValue(values);
        datamax = MaxValue(values);
        return;
    }
    if (vertices.empty())
        return;
    arofdoubleM sorted;
    sorted.reserve(vertices.size());
    for (const auto &v : vertices)
        sorted.push_back(v.value);
    SortAscending(sorted);
    const std::size_t m = sorted.size();
    // About 2 % of the values are cut off at each end, which keeps a few outliers from stretching
    // the range. For 100 values the range runs from sorted[2] to sorted[97]; for 10 values 0.2
    // rounds to 0 and nothing is cut.
    const auto a = static_cast<std::size_t>(roundToInt(0.02 * static_cast<double>(m)));
    datamin = sorted[a];
    datamax = sorted[m - 1 - a];
    // When nearly all values are equal the cut can leave a range of zero width; the full extremes
    // then bring back the rare differing values.
    if (datamin == datamax) {
        datamin = sorted.front();
        datamax = sorted.back();
    }
}

int ScatteredSection::Triangulate(int n, bool full)
{
    NullProgress quiet;
    return Triangulate(n, full, quiet);
}

int ScatteredSection::Triangulate(int n, bool full, Progress &progress)
{
    const auto count = static_cast<std::size_t>(std::clamp(n, 0, pointcount()));
    if (full) {
        bool first = true;
        for (std::size_t i = 0; i < count; ++i) {
            const auto &v = vertices[i];
            if (!std::isfinite(v.x) || !std::isfinite(v.z))
                continue;
            // The first finite point replaces the old extent; with no finite point the old one
            // stays.
            if (first) {
                extent = {v.x, v.x, v.z, v.z};
                first = false;
            }
            extent.xmin = std::min(extent.xmin, v.x);
            extent.xmax = std::max(extent.xmax, v.x);
            extent.zmin = std::min(extent.zmin, v.z);
            extent.zmax = std::max(extent.zmax, v.z);
        }
    }
    DataRange();
    valuesChanged(100.0);
    if (!full)
        return 0;

    // Every point goes in, in vertex order, so the returned corner numbers serve directly as
    // vertex indices.
    arofdoubleM xs(count), zs(count);
    for (std::size_t i = 0; i < count; ++i) {
        xs[i] = vertices[i].x;
        zs[i] = vertices[i].z;
    }
    const auto mesh = delaunay::Triangulate(
        xs, zs, rawtriangulation ? delaunay::Scaling::Equal : delaunay::Scaling::PerAxis, progress);
    // The triangulation knows its neighbours: adjacency comes with it.
    triangles.assign(mesh.corners.size(), dTriangle{});
    for (std::size_t i = 0; i < mesh.corners.size(); ++i) {
        dTriangle &t = triangles[i];
        t.c = mesh.corners[i];
        for (std::size_t k = 0; k < 3; ++k) {
            const int m = mesh.neighbours[i][k];
            t.t[k] = m;
            t.h[k] = m < 0 ? 1 : 0;
            if (m < 0)
                continue;
            const auto &other = mesh.corners[static_cast<std::size_t>(m)];
            for (std::size_t j = 0; j < 3; ++j) {
                // Edge k runs from corner k to the next one, and a neighbour with the same winding
                // runs through it backwards. For the edge 0 to 1 of triangle (0, 1, 2), the
                // neighbour (3, 1, 0) matches at j = 1, so e[0] becomes 1.
                if (other[j] == t.c[(k + 1) % 3] && other[(j + 1) % 3] == t.c[k])
                    t.e[k] = static_cast<std::uint8_t>(j);
            }
        }
    }
    return trianglecount();
}

void ScatteredSection::BuildAdjacency(int count)
{
    const auto used = static_cast<std::size_t>(std::clamp(count, 0, trianglecount()));
    // Every edge keyed by its two corners, whatever its direction; equal keys are neighbours.
    std::vector<std::pair<std::uint64_t, std::uint32_t>> edges;
    edges.reserve(3 * used);
    for (std::size_t t = 0; t < used; ++t) {
        auto &tri = triangles[t];
        tri.t = {kNoNeighbour, kNoNeighbour, kNoNeighbour};
        tri.e = {kNoEdge, kNoEdge, kNoEdge};
        for (std::uint32_t i = 0; i < 3; ++i) {
            const auto a = static_cast<std::uint32_t>(tri.c[i]);
            const auto b = static_cast<std::uint32_t>(tri.c[(i + 1) % 3]);
            // The smaller corner goes into the upper 32 bits, so an edge from 5 to 2 and one from
            // 2 to 5 get the same key.
            const std::uint64_t key =
                (static_cast<std::uint64_t>(std::min(a, b)) << 32) | std::max(a, b);
            // Triangle and edge share one number: edge 2 of triangle 4 is stored as 14, and 14 / 3
            // and 14 % 3 give them back.
            edges.emplace_back(key, static_cast<std::uint32_t>(3 * t + i));
        }
    }
    std::sort(edges.begin(), edges.end());
    for (std::size_t k = 0; k + 1 < edges.size(); ++k) {
        if (edges[k].first != edges[k + 1].first)
            continue;
        const std::uint32_t a = edges[k].second, b = edges[k + 1].second;
        // An edge is linked only once. If three triangles share it, the first two become
        // neighbours and the third keeps kNoNeighbour; a triangle that has the same edge twice is
        // not linked to itself.
        if (a / 3 != b / 3 && triangles[a / 3].t[a % 3] == kNoNeighbour
            && triangles[b / 3].t[b % 3] == kNoNeighbour) {
            triangles[a / 3].t[a % 3] = static_cast<int>(b / 3);
            triangles[a / 3].e[a % 3] = static_cast<std::uint8_t>(b % 3);
            triangles[b / 3].t[b % 3] = static_cast<int>(a / 3);
            triangles[b / 3].e[b % 3] = static_cast<std::uint8_t>(a % 3);
        }
    }
    for (std::size_t t = 0; t < used; ++t) {
        for (std::size_t i = 0; i < 3; ++i)
            triangles[t].h[i] = triangles[t].t[i] == kNoNeighbour ? 1 : 0;
    }
}

void ScatteredSection::BuildRegularGrid(const arofdoubleM &X, const arofdoubleM &Z, bool full,
                                        const ararofdoubleM &V, const arofdoubleM &relief)
{
    const std::size_t nx = X.size();
    std::size_t nz = Z.size();
    if (nx == 0 || nz == 0) {
        vertices.clear();
        triangles.clear();
        m_lastGridNodes = 0;
        return;
    }
    const arofdoubleM r = relief.size() == nx ? relief : arofdoubleM(nx, 0.0);

    const auto inputNodes = static_cast<long>(nx * nz);
    while (static_cast<long>(nx * nz) > kMaxGridNodes && nz > 1)
        --nz;
    if (nz < Z.size()) {
        // One warning per input size: repeated rebuilds of the same large grid stay silent, and a
        // grid that fits resets this.
        if (m_warnedNodes != inputNodes && onWarning)
            onWarning(kLargeGridWarning);
        m_warnedNodes = inputNodes;
    } else {
        m_warnedNodes = 0;
    }

    const double R = *std::max_element(r.begin(), r.end());
    const double rmin = *std::min_element(r.begin(), r.end());
    const double zlast = Z[nz - 1];
    vertices.resize(nx * nz);
    for (std::size_t j = 0; j < nx; ++j) {
        for (std::size_t k = 0; k < nz; ++k) {
            // With extendbottom the last row is level at the highest relief plus its depth,
            // whatever the relief of the column.
            const double depth = k == nz - 1 && extendbottom
                                     ? R + Z[k]
                                     : ReliefFollowingDepth(Z[k], r[j], R, zlast, topocoef);
            const double value = j < V.size() && k < V[j].size() ? V[j][k] : kMissing;
            const bool border = j == 0 || k == 0 || j == nx - 1 || k == nz - 1;
            vertices[j * nz + k] = {X[j], depth, value, border, X[j], depth,
                                    ValueToStr(value, 0, true)};
        }
    }
    DataRange();
    valuesChanged(10.0);

    // Without full the triangles stay, unless the grid changed its shape.
    if (!full && m_lastGridNodes == vertices.size() && trianglesFitPoints())
        return;
    m_lastGridNodes = vertices.size();
    extent = {X[0], X[nx - 1], Z[0] + rmin, Z[nz - 1] + R};
    triangles.assign(2 * (nx - 1) * (nz - 1), dTriangle{});
    const auto node = [nz](std::size_t j, std::size_t k) { return static_cast<int>(j * nz + k); };
    // Where each side of a cell lies: (triangle 0 or 1 of the cell, its edge), for the cells
    // whose diagonal joins (j, k) and (j + 1, k + 1) and for the others.
    struct Side {
        std::size_t tri, edge;
    };
    enum { kLeft, kTop, kRight, kBottom };
    // Edge i joins corner i to the next, so these tables follow from the corner lists set in the
    // loop below and must change with them. In an even cell the top side runs from (j + 1, k) back
    // to (j, k), which is edge 2 of triangle 1, hence {1, 2}.
    static constexpr Side kEven[4] = {{0, 0}, {1, 2}, {1, 1}, {0, 1}};
    static constexpr Side kOdd[4] = {{0, 0}, {0, 2}, {1, 1}, {1, 2}};
    const auto cellOf = [nz](std::size_t j, std::size_t k) { return j * (nz - 1) + k; };
    // Writes both directions at once, so the loop links each cell only to its right and lower
    // neighbour and still covers every inner side.
    const auto link = [&](std::size_t c1, const Side &s1, std::size_t c2, const Side &s2) {
        dTriangle &a = triangles[2 * c1 + s1.tri];
        dTriangle &b = triangles[2 * c2 + s2.tri];
        a.t[s1.edge] = static_cast<int>(2 * c2 + s2.tri);
        a.e[s1.edge] = static_cast<std::uint8_t>(s2.edge);
        b.t[s2.edge] = static_cast<int>(2 * c1 + s1.tri);
        b.e[s2.edge] = static_cast<std::uint8_t>(s1.edge);
    };
    for (std::size_t j = 0; j + 1 < nx; ++j) {
        for (std::size_t k = 0; k + 1 < nz; ++k) {
            const std::size_t c = cellOf(j, k);
            const bool even = (j + k) % 2 == 0;
            // The diagonals alternate like a chessboard.
            if (even) {
                triangles[2 * c].c = {node(j, k), node(j, k + 1), node(j + 1, k + 1)};
                triangles[2 * c + 1].c = {node(j, k), node(j + 1, k + 1), node(j + 1, k)};
                link(c, {0, 2}, c, {1, 0});
            } else {
                triangles[2 * c].c = {node(j, k), node(j, k + 1), node(j + 1, k)};
                triangles[2 * c + 1].c = {node(j, k + 1), node(j + 1, k), node(j + 1, k + 1)};
                link(c, {0, 1}, c, {1, 0});
            }
            const Side *sides = even ? kEven : kOdd;
            // Neighbouring cells have the other parity.
            const Side *next = even ? kOdd : kEven;
            if (j + 2 < nx)
                link(c, sides[kRight], cellOf(j + 1, k), next[kLeft]);
            if (k + 2 < nz)
                link(c, sides[kBottom], cellOf(j, k + 1), next[kTop]);
        }
    }
    for (auto &t : triangles) {
        for (std::size_t i = 0; i < 3; ++i)
            t.h[i] = t.t[i] == kNoNeighbour ? 1 : 0;
    }
}

bool CircumCircle(double xp, double zp, double x1, double z1, double x2, double z2, double x3,
                  double z3, double &xc, double &zc, double &r2)
{
    constexpr double eps = 1e-9;
    // Three points on one level or upright line have no circle: the result is true, r2 is kMissing
    // and the centre arguments are not written, so a caller must check r2 before using them.
    if ((std::fabs(z1 - z2) < eps && std::fabs(z2 - z3) < eps)
        || (std::fabs(x1 - x2) < eps && std::fabs(x2 - x3) < eps)) {
        r2 = kMissing;
        return true;
    }
    // Slope of the perpendicular bisector of side 2-3. If z2 equals z3 this is not finite, but
    // then the branches below do not use it.
    const double m2 = -(x3 - x2) / (z3 - z2);
    const double mx1 = (x1 + x2) / 2, mx2 = (x2 + x3) / 2, mz2 = (z2 + z3) / 2;
    if (std::fabs(z2 - z1) >= eps) {
        const double m1 = -(x2 - x1) / (z2 - z1);
        const double mz1 = (z1 + z2) / 2;
        if (std::fabs(z3 - z2) < eps) {
            xc = mx2;
            zc = mz1 + m1 * (xc - mx1);
        } else if (m1 != m2) {
            // Where the two bisectors meet. For (0, 0), (2, 2), (4, 0) the slopes are -1 and 1,
            // the centre is (2, 0) and r2 is 4.
            xc = (m1 * mx1 - m2 * mx2 + mz2 - mz1) / (m1 - m2);
            zc = mz1 + m1 * (xc - mx1);
        } else {
            xc = (x1 + x2 + x3) / 3;
            zc = (z1 + z2 + z3) / 3;
        }
    } else {
        xc = mx1;
        zc = mz2 + m2 * (xc - mx2);
    }
    r2 = (x2 - xc) * (x2 - xc) + (z2 - zc) * (z2 - zc);
    return (xp - xc) * (xp - xc) + (zp - zc) * (zp - zc) <= r2;
}

} // namespace kestrane
