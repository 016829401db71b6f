#pragma once
// Values between the polygon model and the cell mesh. Both directions look at five sample points
// of every cell, at fractions (1/3, 1/3), (2/3, 1/3), (1/3, 2/3), (2/3, 2/3) and (1/2, 1/2) of its
// width and flat depth, the depth turned into a chart depth along the relief (MeshModel::ReliefZ).
// A sample belongs to the first polygon holding it, groups and sub-polygons in ascending order,
// the frame skipped; a sample in no polygon belongs to the frame.

#include "numerics/arrays.h"
#include "survey/mesh_model.h"
#include "survey/polygon/polygon_model.h"

namespace kestrane {

// The five samples of cell (column c, row r) as (x, chart depth), in the order above.
std::array<complexM, 5> CellSamples(const MeshModel &mesh, int c, int r);

// The polygon owning point p: (group, sub-polygon), (0, 0) for the frame.
IntPoint PolygonAtSample(const AllSpolygon &polys, const Tnodes &nodes, complexM p);

// Every cell of the model grid (mesh.grids[0]) becomes the mean of the values (slot 12 + method)
// of its five samples' owners. A polygon whose value is not a number counts as the frame; when the
// frame's value is not a number either, its samples are left out of the mean, and a cell left
// with no sample keeps its value. Returns false, changing nothing, without polygons or cells.
bool PolygonsToMesh(const AllSpolygon &polys, const Tnodes &nodes, int method, MeshModel &mesh);

// Every polygon, the frame included, takes the mean of the cell values its samples fall in
// (slot 12 + method) and keeps the number of its samples in slot 11; a polygon that no sample
// falls in takes 1. Cells holding the missing value are left out.
void MeshToPolygons(AllSpolygon &polys, const Tnodes &nodes, int method, const MeshModel &mesh);

} // namespace kestrane
