#pragma once
// A cell-value grid of the mesh (the velocities of a run coupled with seismic picks) drawn as a
// contour section: node values as the area-weighted mean of the touching cells, optionally
// smoothed, on the mesh's nodes and relief.

#include "numerics/arrays.h"

namespace kestrane {

class TPseudoSection2d;
class MeshModel;
namespace plot {
class Axis;
}

// Draws `grid` [column][row] into `target`; false (nothing drawn) when the grid is not the size
// of the mesh's cell grid. smoothPasses > 0 smooths the node values that many passes. With
// `meshLeftAxis` the section's depth axis takes that axis's range (automatic or its limits), so
// that the velocities line up with the mesh section.
bool DrawCellSection(const ararofdoubleM &grid, const MeshModel &mesh, int smoothPasses,
                     TPseudoSection2d &target, const plot::Axis *meshLeftAxis = nullptr);

} // namespace kestrane
