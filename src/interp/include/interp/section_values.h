#pragma once
// Values the model section shows beside the cells themselves: the node values of the contour
// section (the cells around each node, weighted by their areas) and their optional smoothing.

#include "numerics/arrays.h"

namespace kestrane {

// Node (i, j), i = 0..columns, j = 0..rows, the area-weighted mean of the up to four cells that
// touch it: sum(dx * dz * v) / sum(dx * dz). x and z are the X and Z nodes, cells[i][j] the value
// of column i, row j. Nodes whose cells have no area take the plain mean of those cells.
ararofdoubleM ContourNodeValues(const arofdoubleM &x, const arofdoubleM &z,
                                const ararofdoubleM &cells);

// `passes` passes of the five-point mean (the node and its four neighbours, indices held to the
// grid), on the logarithms of the values when logarithmic. Zero passes give a copy.
ararofdoubleM ASmoothArray(const ararofdoubleM &grid, bool logarithmic, int passes);

} // namespace kestrane
