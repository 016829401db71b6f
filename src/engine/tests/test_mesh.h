#pragma once
// A regular mesh for the engine's tests: equal cells, no relief, every cell its own block unless
// a test groups them.

#include "engine/res_forward_invers.h"

namespace kestrane::fixture {

// columns x rows cells of width dx and height dz, all of value v.
inline void setMesh(ResForwardInvers &e, int columns, int rows, double dx = 10.0, double dz = 10.0, double v = 0.0)
{
    e.Mesh.XNodes.clear();
    e.Mesh.ZNodes.clear();
    for (int i = 0; i <= columns; ++i)
        e.Mesh.XNodes.push_back(i * dx);
    for (int j = 0; j <= rows; ++j)
        e.Mesh.ZNodes.push_back(j * dz);
    e.Mesh.Relief.assign(e.Mesh.XNodes.size(), 0.0);
    e.Mesh.ReliefDepth = 0.0;
    e.Mesh.CellValues.assign(static_cast<std::size_t>(columns), arofdoubleM(static_cast<std::size_t>(rows), v));
    e.Mesh.FixedCells.assign(static_cast<std::size_t>(columns), arofboolM(static_cast<std::size_t>(rows), false));
    e.Blocks.CellsGrouping.clear();
    for (int r = 0; r < rows; ++r)
        e.Blocks.CellsGrouping.push_back({1, r});
    e.Blocks.GroupingGiven = true;
}

// The same with its blocks (one per cell) and smoothness links: flatness 1, no depth growth, no
// border blocks.
inline void setLinkedMesh(ResForwardInvers &e, int columns, int rows)
{
    setMesh(e, columns, rows);
    e.BuildBlocks(true);
    e.Settings.alfa = 0.0;
    e.Settings.FlatnessRatio = 1.0;
    e.Blocks.BorderBlock.assign(static_cast<std::size_t>(e.ParamCount), false);
    e.BuildSmoothness();
}

} // namespace kestrane::fixture
