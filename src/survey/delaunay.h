#pragma once
// Delaunay triangulation of scattered points in the plane, exact and complete: every point inside
// the convex hull lies in a triangle, whatever the input (duplicates, collinear runs, points on
// common circles, any order).
//
// The orientation and in-circle tests are exact for the double coordinates they get: a floating
// estimate decides when its error bound allows, and exact expansion arithmetic otherwise. The
// triangulation is incremental with a vertex at infinity, so hull triangles are never lost to a
// finite enclosing triangle.

#include <array>
#include <span>
#include <vector>

#include "numerics/progress.h"

namespace kestrane::delaunay {

// How the two coordinates are scaled before the triangulation.
enum class Scaling {
    // Each axis onto 0..1 over its own extent: the section is triangulated as if both extents
    // were equal, which keeps a long, shallow section from degenerating into slivers.
    PerAxis,
    // Not at all: the triangulation is Delaunay in the data coordinates.
    Equal,
};

// The sign of the area of (a, b, c): > 0 counter-clockwise, 0 collinear, < 0 clockwise.
int Orientation(double ax, double ay, double bx, double by, double cx, double cy);
// > 0 when d lies inside the circle through the counter-clockwise a, b, c; 0 on it; < 0 outside.
int InCircle(double ax, double ay, double bx, double by, double cx, double cy, double dx,
             double dy);
// The exact evaluation alone, for tests of the floating filter.
int InCircleExact(double ax, double ay, double bx, double by, double cx, double cy, double dx,
                  double dy);

struct Mesh {
    // Three 0-based indices into the points per triangle, counter-clockwise in (x, z).
    std::vector<std::array<int, 3>> corners;
    // Per triangle, the triangle across edge k (corner k to corner k + 1); -1 on the hull.
    std::vector<std::array<int, 3>> neighbours;
};

// Points with a coordinate that is not finite are left out, and of coinciding points the first is
// used. Fewer than three distinct points, or all on one line, give no triangle. Deterministic:
// the result depends on the set of points, not on their order. Large sets report how far the
// insertion has come and let the caller serve its interface; a triangulation is not stopped.
Mesh Triangulate(std::span<const double> x, std::span<const double> z, Scaling scaling);
Mesh Triangulate(std::span<const double> x, std::span<const double> z, Scaling scaling,
                 Progress &progress);

} // namespace kestrane::delaunay
