#pragma once
// The node values of a velocity section drawn from a cell grid of the mesh: each node takes the
// mean of the up to four cells that touch it, weighted by the cells' areas, so a thin cell does
// not outweigh a large neighbour (unlike the plain mean of the inversion's node values).

#include <optional>

#include "numerics/arrays.h"

namespace kestrane {

// cells [column][row]; xnodes and znodes of the mesh (one more than the cell columns and rows).
// Nothing when the grid's size is not the mesh's cell grid.
std::optional<ararofdoubleM> CellSectionNodes(const ararofdoubleM &cells, const arofdoubleM &xnodes,
                                              const arofdoubleM &znodes);

} // namespace kestrane
