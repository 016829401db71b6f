#pragma once
// The survey's plan topography (topo3d) as triangles, and the elevation it gives a plan point.

#include <vector>

#include "numerics/arrays.h"
#include "survey/survey.h"

namespace kestrane {

// Half the absolute cross product of two edge vectors.
double TriangleArea(complexM a, complexM b, complexM c);

// Delaunay triangles of topo3d into topotriangles (0-based indices, three per triangle).
void BuildTopoTriangles(survey &s);

// Elevation at a plan point: 0 without topography; the elevation of a topo3d point strictly
// within 0.01 in x and y; interpolated in the first triangle of topotriangles that holds the
// point; else the elevation of the nearest topo3d point.
double TopoElevation(const survey &s, double x, double y);

// TopoElevation for many points, with the same results: the points and triangles are found
// through a grid of buckets instead of a scan of all. The survey must outlive the locator and
// keep its topography unchanged meanwhile.
class TopoLocator
{
public:
    explicit TopoLocator(const survey &s);
    double elevation(double x, double y) const;

private:
    int column(double x) const;
    int row(double y) const;
    std::size_t cellIndex(int column, int row) const;

    const survey &m_s;
    double m_x0 = 0.0, m_y0 = 0.0, m_x1 = 0.0, m_y1 = 0.0; // extent of the points
    double m_w = 1.0, m_h = 1.0;                          // cell size
    int m_nx = 1, m_ny = 1;
    std::vector<std::vector<int>> m_points;    // per cell, ascending indices into topo3d
    std::vector<std::vector<int>> m_triangles; // per cell, ascending indices into topotriangles
};

// Whether the plan point lies in the triangle (three indices into topo3d). Triangles smaller
// than 1e-10 in area hold nothing; points on the boundary count as inside.
bool PointInTriangle(complexM p, const arofintM &triangle, const survey &s);

} // namespace kestrane
