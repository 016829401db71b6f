/*
 * Moves one property between a polygon model and a rectangular cell mesh, in both directions, by
 * asking which polygon holds each of five sample points in a cell. Both directions use the same
 * samples and the same lookup, so a cell on a boundary is divided among polygons in the same
 * proportions each way. A sample that no polygon claims belongs to the frame polygon, group 0 sub
 * 0. Method 1 selects the slot after kSlotDensity; other values select kSlotDensity itself.
 */
#include "survey/polygon/polygon_mesh_values.h"

#include <optional>

#include "survey/polygon/polygon_geometry.h"

namespace kestrane {

namespace {

constexpr int kSlotCount = 11; // the samples counted into a polygon

constexpr std::array<complexM, 5> kFractions = {
    {{1.0 / 3, 1.0 / 3}, {2.0 / 3, 1.0 / 3}, {1.0 / 3, 2.0 / 3}, {2.0 / 3, 2.0 / 3}, {0.5, 0.5}}};

// Column lengths are not checked here, which is why the loops below also stop at the size of each
// column.
bool hasCells(const MeshModel &mesh)
{
    return mesh.xnodes.size() >= 2 && mesh.znodes.size() >= 2 && !mesh.grids.empty()
        && mesh.grids[0].size() + 1 >= mesh.xnodes.size();
}

std::optional<double> valueOf(const Polygon &p, int slot)
{
    const Expected<double> v = PropToDouble(p.props[std::size_t(slot)]);
    if (!v || isMissing(*v))
        return std::nullopt;
    return *v;
}

} // namespace

std::array<complexM, 5> CellSamples(const MeshModel &mesh, int c, int r)
{
    const double x0 = mesh.xnodes[std::size_t(c)], x1 = mesh.xnodes[std::size_t(c) + 1];
    const double d0 = mesh.znodes[std::size_t(r)], d1 = mesh.znodes[std::size_t(r) + 1];
    std::array<complexM, 5> out {};
    for (std::size_t k = 0; k < kFractions.size(); ++k) {
        const double x = x0 + kFractions[k].re * (x1 - x0);
        // In a cell from x 0 to 30 the samples stand at 10, 20 and 15. The depth is converted at
        // the sample's own x, not at the cell's edge or middle.
        out[k] = {x, mesh.ReliefZ(x, d0 + kFractions[k].im * (d1 - d0))};
    }
    return out;
}

// The first match in group order wins. Callers index the model with the result, so polys[0][0]
// must exist even when nothing matches.
IntPoint PolygonAtSample(const AllSpolygon &polys, const Tnodes &nodes, complexM p)
{
    for (int g = 0; g < int(polys.size()); ++g)
        for (int s = 0; s < int(polys[std::size_t(g)].size()); ++s) {
            if (isFramePolygon(g, s))
                continue;
            if (PointInPolygonByNodes(p, polys[std::size_t(g)][std::size_t(s)].nodes, nodes))
                return {g, s};
        }
    return {0, 0};
}

bool PolygonsToMesh(const AllSpolygon &polys, const Tnodes &nodes, int method, MeshModel &mesh)
{
    if (polys.empty() || polys[0].empty() || !hasCells(mesh))
        return false;
    const int slot = kSlotDensity + (method == 1 ? 1 : 0);
    const std::optional<double> frame = valueOf(polys[0][0], slot);
    ararofdoubleM &grid = mesh.grids[0];
    const int columns = int(mesh.xnodes.size()) - 1;
    const int rows = int(mesh.znodes.size()) - 1;
    for (int c = 0; c < columns && c < int(grid.size()); ++c) {
        arofdoubleM &column = grid[std::size_t(c)];
        for (int r = 0; r < rows && r < int(column.size()); ++r) {
            double sum = 0;
            int count = 0;
            for (const complexM &p : CellSamples(mesh, c, r)) {
                const IntPoint owner = PolygonAtSample(polys, nodes, p);
                std::optional<double> v =
                    valueOf(polys[std::size_t(owner.x)][std::size_t(owner.y)], slot);
                // A polygon without a usable number takes the frame's value for this sample. If
                // the frame has none either, the sample is left out of the mean.
                if (!v)
                    v = frame;
                if (v) {
                    sum += *v;
                    ++count;
                }
            }
            // With two samples at 2 and three at 3 the cell gets 13 / 5 = 2.6. A cell without a
            // single value keeps its old content.
            if (count > 0)
                column[std::size_t(r)] = sum / count;
        }
    }
    return true;
}

void MeshToPolygons(AllSpolygon &polys, const Tnodes &nodes, int method, const MeshModel &mesh)
{
    const int slot = kSlotDensity + (method == 1 ? 1 : 0);
    std::vector<std::vector<double>> sums(polys.size());
    std::vector<std::vector<int>> counts(polys.size());
    for (std::size_t g = 0; g < polys.size(); ++g) {
        sums[g].assign(polys[g].size(), 0.0);
        counts[g].assign(polys[g].size(), 0);
    }
    if (!polys.empty() && !polys[0].empty() && hasCells(mesh)) {
        const ararofdoubleM &grid = mesh.grids[0];
        const int columns = int(mesh.xnodes.size()) - 1;
        const int rows = int(mesh.znodes.size()) - 1;
        for (int c = 0; c < columns && c < int(grid.size()); ++c)
            for (int r = 0; r < rows && r < int(grid[std::size_t(c)].size()); ++r) {
                const double value = grid[std::size_t(c)][std::size_t(r)];
                if (isMissing(value))
                    continue;
                for (const complexM &p : CellSamples(mesh, c, r)) {
                    const IntPoint owner = PolygonAtSample(polys, nodes, p);
                    sums[std::size_t(owner.x)][std::size_t(owner.y)] += value;
                    ++counts[std::size_t(owner.x)][std::size_t(owner.y)];
                }
            }
    }
    for (std::size_t g = 0; g < polys.size(); ++g)
        for (std::size_t s = 0; s < polys[g].size(); ++s) {
            aaa &props = polys[g][s].props;
            const int n = counts[g][s];
            // A polygon that received no sample is reset to 1.0 with count 0, whatever it held
            // before. That also happens to the whole model when the mesh has no cells.
            props[std::size_t(slot)] = n > 0 ? sums[g][s] / n : 1.0;
            props[kSlotCount] = n;
        }
}

} // namespace kestrane
