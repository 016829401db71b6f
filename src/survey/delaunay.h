#pragma once
// Delaunay triangulation of scattered points in the plane, exact and complete: every point inside
// the convex hull lies in a triangle, whatever the input (duplicates, collinear runs, points on
// common circles, any order).
//
// The points are mapped onto an integer lattice of 2^28 steps across the extent, on which the
// orientation and in-circle tests are exact in 128-bit integers; points that fall on one lattice
// node count as one (the first in input order is kept). The triangulation is incremental with a
// vertex at infinity, so hull triangles are never lost to a finite enclosing triangle.

#include <array>
#include <span>
#include <vector>

namespace kestrane::delaunay {

// How the two coordinates are put on the lattice.
enum class Scaling {
    // Each axis over its own extent: the section is triangulated as if both extents were equal,
    // which keeps a long, shallow section from degenerating into slivers.
    PerAxis,
    // One scale for both axes: the triangulation is Delaunay in the data coordinates.
    Equal,
};

// Triangles as three 0-based indices into x and z, counter-clockwise in (x, z). Points with a
// coordinate that is not finite are left out. Fewer than three distinct points, or all on one
// line, give no triangle. Deterministic: the result depends on the set of points, not on their
// order, except for which of two coinciding points is used.
std::vector<std::array<int, 3>> Triangulate(std::span<const double> x, std::span<const double> z,
                                            Scaling scaling);

} // namespace kestrane::delaunay
