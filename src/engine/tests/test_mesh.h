#pragma once
// A regular mesh for the engine's tests: equal cells, no relief, every cell its own block unless
// a test groups them.

#include "engine/res_forward_invers.h"

namespace kestrane::fixture {

// columns x rows cells of width dx and height dz, all of value v.
inline void setMesh(ResForwardInvers &e, int columns, int rows, double dx = 10.0, double dz = 10.0, double v = 0.0)
{
    e.XNodes.clear();
    e.ZNodes.clear();
    for (int i = 0; i <= columns; ++i)
        e.XNodes.push_back(i * dx);
    for (int j = 0; j <= rows; ++j)
        e.ZNodes.push_back(j * dz);
    e.Relief.assign(e.XNodes.size(), 0.0);
    e.ReliefDepth = 0.0;
    e.CellValues.assign(static_cast<std::size_t>(columns), arofdoubleM(static_cast<std::size_t>(rows), v));
    e.FixedCells.assign(static_cast<std::size_t>(columns), arofboolM(static_cast<std::size_t>(rows), false));
    e.CellsGrouping.clear();
    for (int r = 0; r < rows; ++r)
        e.CellsGrouping.push_back({1, r});
    e.GroupingGiven = true;
}

// The same with its blocks (one per cell) and smoothness links: flatness 1, no depth growth, no
// border blocks.
inline void setLinkedMesh(ResForwardInvers &e, int columns, int rows)
{
    setMesh(e, columns, rows);
    e.BuildBlocks(true);
    e.alfa = 0.0;
    e.FlatnessRatio = 1.0;
    e.Run.BorderBlock.assign(static_cast<std::size_t>(e.ParamCount), false);
    e.BuildSmoothness();
}

} // namespace kestrane::fixture
