#pragma once
// The survey's plan topography (topo3d) as triangles, and the elevation it gives a plan point.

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

// Whether the plan point lies in the triangle (three indices into topo3d). Triangles smaller
// than 1e-10 in area hold nothing; points on the boundary count as inside.
bool PointInTriangle(complexM p, const arofintM &triangle, const survey &s);

} // namespace kestrane
