// The layered model and the mesh cells: values each way by sampling every cell at a few points,
// and the point table and blanking file of the layers.

#include <algorithm>
#include <cmath>
#include <string>

#include "numerics/file_replace.h"
#include "numerics/interpolation.h"
#include "numerics/number_text.h"
#include "numerics/statistics.h"
#include "soundings/layered_model.h"
#include "survey/polygon/polygon_geometry.h"

namespace kestrane {

namespace {

constexpr const char *kCrLf = "\r\n";

// The grid is indexed by column, then row, and holds cells, so it has one fewer each way than
// nodes: 5 X nodes and 4 Z nodes need 4 columns of 3 values. A mesh with fewer than two nodes
// either way has no cells and never fits.
bool fitsMesh(const ararofdoubleM &grid, const MeshModel &m)
{
    const std::size_t cols = m.xnodes.size() > 1 ? m.xnodes.size() - 1 : 0;
    const std::size_t rows = m.znodes.size() > 1 ? m.znodes.size() - 1 : 0;
    if (cols == 0 || rows == 0 || grid.size() != cols)
        return false;
    return std::all_of(grid.begin(), grid.end(),
                       [rows](const arofdoubleM &c) { return c.size() == rows; });
}

// A ring's bounding box, to pass over the many sample points far from it quickly.
struct Box {
    // An empty ring leaves every bound at zero. The bounds are inclusive, so a point on the ring
    // itself still goes on to the exact polygon test.
    double x0 = 0, x1 = 0, z0 = 0, z1 = 0;
    explicit Box(const arofcomplexM &ring)
    {
        if (ring.empty())
            return;
        x0 = x1 = ring[0].re;
        z0 = z1 = ring[0].im;
        for (const complexM &p : ring) {
            x0 = std::min(x0, p.re);
            x1 = std::max(x1, p.re);
            z0 = std::min(z0, p.im);
            z1 = std::max(z1, p.im);
        }
    }
    bool holds(double x, double z) const { return x >= x0 && x <= x1 && z >= z0 && z <= z1; }
};

std::string number(double v) { return ExtendedToStr(static_cast<long double>(v)); }

} // namespace

// Returns a pointer into the mesh's own storage, or null when the index is out of range or the
// grid does not match the nodes. Callers rely on this check and index the cells without testing
// sizes again.
const ararofdoubleM *LayeredModel::currentGrid() const
{
    if (!mesh || mesh->curgrid < 0 || std::size_t(mesh->curgrid) >= mesh->grids.size())
        return nullptr;
    const ararofdoubleM &g = mesh->grids[std::size_t(mesh->curgrid)];
    return fitsMesh(g, *mesh) ? &g : nullptr;
}

// With method 1 the current grid carries susceptibility, so density can only come from the second
// grid, and only when gravity is present. With any other method the current grid is the density
// grid itself.
const ararofdoubleM *LayeredModel::DensityGrid() const
{
    const LayeredMainFacts f = currentFacts();
    if (f.method != 1)
        return currentGrid();
    return f.hasGravity && mesh && fitsMesh(mesh->secondgrid, *mesh) ? &mesh->secondgrid : nullptr;
}

// Mirrors DensityGrid: the current grid serves method 1, the second grid the other methods. The
// two therefore never return the same grid.
const ararofdoubleM *LayeredModel::MagneticGrid() const
{
    const LayeredMainFacts f = currentFacts();
    if (f.method == 1)
        return currentGrid();
    return f.hasMagnetics && mesh && fitsMesh(mesh->secondgrid, *mesh) ? &mesh->secondgrid
                                                                      : nullptr;
}

// Each cell has 50 sample slots. The layers are laid over them from the top down, each writing its
// value where a sample lies between its boundaries, and the cell then takes the mean of its slots.
void LayeredModel::SaveToMesh()
{
    if (!currentGrid() || layers.empty())
        return;
    ararofdoubleM &grid = mesh->grids[std::size_t(mesh->curgrid)];
    // The kind must match what the current grid holds, by the same rule as DensityGrid and
    // MagneticGrid.
    const int kind = currentFacts().method == 1 ? 1 : 0;
    constexpr int kColumns = 5, kDepths = 10, kSlots = kColumns * kDepths;
    const std::size_t cols = mesh->xnodes.size() - 1, rows = mesh->znodes.size() - 1;
    std::vector<arofdoubleM> slots(cols * rows, arofdoubleM(kSlots, kMissing));
    for (std::size_t i = 0; i < layers.size(); ++i) {
        // The first layer starts at the relief; its own boundary is not used.
        const arofcomplexM top = i == 0 ? ReliefPoints() : layers[i].boundary;
        arofcomplexM bottom;
        if (i + 1 < layers.size()) {
            bottom = layers[i + 1].boundary;
        } else {
            // DeepClosure runs from right to left, so it is turned round to rise in X as the other
            // boundaries do before it is interpolated.
            bottom = DeepClosure(layers[i].boundary);
            std::reverse(bottom.begin(), bottom.end());
        }
        for (std::size_t j = 0; j < cols; ++j) {
            const double xa = mesh->xnodes[j], xb = mesh->xnodes[j + 1];
            for (int c = 1; c <= kColumns; ++c) {
                // The samples stay inside the cell: between X nodes 0 and 12 they fall at 2, 4, 6,
                // 8 and 10. Depths are split likewise into elevenths.
                const double x = xa + (xb - xa) * c / 6.0;
                const double t = InterpPoints(top, x), b = InterpPoints(bottom, x);
                const double value = ParameterAt(int(i), kind, x);
                bool below = false;
                for (std::size_t k = 0; k < rows && !below; ++k) {
                    const double za = mesh->znodes[k], zb = mesh->znodes[k + 1];
                    for (int l = 1; l <= kDepths; ++l) {
                        const double z = mesh->ReliefZ(x, za + (zb - za) * l / 11.0);
                        if (z > b) {
                            below = true; // the rest of the column lies deeper than the layer
                            break;
                        }
                        // The upper boundary is excluded and the lower one included, so a sample
                        // exactly on a shared boundary belongs to the upper layer alone.
                        if (t < z)
                            slots[j * rows + k][std::size_t((c - 1) * kDepths + (l - 1))] = value;
                    }
                }
            }
        }
    }
    for (std::size_t j = 0; j < cols; ++j)
        for (std::size_t k = 0; k < rows; ++k)
            grid[j][k] = MeanValid(slots[j * rows + k]);
}

// Starts again from the layers stored in the mesh, dropping the model's present ones, and derives
// density and susceptibility from the cells. Other kinds, such as velocity, keep their stored
// values.
void LayeredModel::LoadFromMesh()
{
    if (!mesh)
        return;
    layers = mesh->layers;
    if (layers.empty() || mesh->xnodes.size() < 2 || mesh->znodes.size() < 2)
        return;
    // The order matters: the index is also the parameter kind, 0 for density and 1 for
    // susceptibility.
    const ararofdoubleM *grids[2] = {DensityGrid(), MagneticGrid()};
    const std::size_t cols = mesh->xnodes.size() - 1, rows = mesh->znodes.size() - 1;
    for (std::size_t i = 0; i < layers.size(); ++i) {
        layer &l = layers[i];
        const arofcomplexM outline =
            LayerOutline(int(i), [this](const arofcomplexM &top) { return DeepClosure(top); });
        const Box box(outline);
        for (int kind = 0; kind < 2; ++kind) {
            arofdoubleM &values = l.params[std::size_t(kind)];
            const ararofdoubleM *grid = grids[kind];
            // Without a fitting grid the parameter is set to zero, not left at its stored value.
            if (!grid) {
                std::fill(values.begin(), values.end(), 0.0);
                continue;
            }
            const arofdoubleM xu = ParameterNodeX(int(values.size()));
            arofdoubleM sums(values.size(), 0.0), weights(values.size(), 0.0);
            for (std::size_t j = 0; j < cols; ++j) {
                const double xa = mesh->xnodes[j], xb = mesh->xnodes[j + 1];
                for (std::size_t k = 0; k < rows; ++k) {
                    const double cell = (*grid)[j][k];
                    if (isMissing(cell))
                        continue; // a cell without a value adds nothing
                    const double za = mesh->znodes[k], zb = mesh->znodes[k + 1];
                    // Fifteen samples per cell, so a cell cut by a boundary adds to each layer in
                    // proportion to the samples inside it.
                    for (int c = 1; c <= 3; ++c) {
                        const double x = xa + (xb - xa) * c / 4.0;
                        for (int m = 1; m <= 5; ++m) {
                            const double z = mesh->ReliefZ(x, za + (zb - za) * m / 6.0);
                            if (!box.holds(x, z) || !PointInPolygon({x, z}, outline))
                                continue;
                            for (std::size_t u = 0; u < values.size(); ++u) {
                                // Every sample counts at every node, less with distance in X. The
                                // added 1 keeps the weight finite at the node: a cell of 2 at
                                // distance 0 and one of 6 at distance 1 give (2 + 3) / 1.5 = 3.33.
                                const double w = 1.0 / (std::fabs(x - xu[u]) + 1.0);
                                weights[u] += w;
                                sums[u] += w * cell;
                            }
                        }
                    }
                }
            }
            // A node whose layer no sample reached keeps its value.
            for (std::size_t u = 0; u < values.size(); ++u)
                if (weights[u] > 0.0)
                    values[u] = sums[u] / weights[u];
        }
    }
    // The mesh gets the new values too, or the next load would start from the old ones.
    mesh->layers = layers;
}

// The header and each line test the same three flags, which keeps the columns aligned. Without a
// usable mesh only the header is written.
Expected<void> LayeredModel::SaveLayersGrid(const std::filesystem::path &file,
                                            const LayersExportFrame &frame) const
{
    const ararofdoubleM *density = DensityGrid();
    const ararofdoubleM *magnetic = MagneticGrid();
    const bool velocity = currentFacts().srtloaded;
    std::string out = "X   Z ";
    if (density)
        out += "grav ";
    if (magnetic)
        out += "mag ";
    if (velocity)
        out += "V ";
    out += kCrLf;
    if (mesh && mesh->xnodes.size() >= 2 && mesh->znodes.size() >= 2) {
        const std::size_t cols = mesh->xnodes.size() - 1, rows = mesh->znodes.size() - 1;
        for (std::size_t i = 0; i < layers.size(); ++i) {
            const arofcomplexM outline =
                LayerOutline(int(i), [this](const arofcomplexM &top) { return DeepClosure(top); });
            const Box box(outline);
            for (std::size_t j = 0; j < cols; ++j) {
                const double xa = mesh->xnodes[j], xb = mesh->xnodes[j + 1];
                for (std::size_t k = 0; k < rows; ++k) {
                    const double za = mesh->znodes[k], zb = mesh->znodes[k + 1];
                    for (int kx = 0; kx <= 2; ++kx) {
                        // Here the samples include the cell edges, at 0, 1/2 and 1 of the width,
                        // unlike the sampling in SaveToMesh and LoadFromMesh.
                        const double x = xa + (xb - xa) * kx / 2.0;
                        for (int iz = 0; iz <= 4; ++iz) {
                            const double z = mesh->ReliefZ(x, za + (zb - za) * iz / 4.0);
                            if (!box.holds(x, z) || !PointInPolygon({x, z}, outline))
                                continue;
                            // Depth grows downwards in the model but is written as a height: z =
                            // 12 with an offset of 3 becomes -15.
                            out += number(x) + " " + number(-(z + frame.offset)) + " ";
                            // The value comes from the layer's parameter nodes at x; the grid only
                            // decides whether the column exists.
                            if (density)
                                out += number(ParameterAt(int(i), kLayerDensity, x)) + " ";
                            if (magnetic)
                                out += number(ParameterAt(int(i), kLayerSusceptibility, x)) + " ";
                            if (velocity)
                                out += number(ParameterAt(int(i), kLayerVelocity, x)) + " ";
                            out += kCrLf;
                        }
                    }
                }
            }
        }
    }
    return ReplaceFileContents(file, out);
}

Expected<void> LayeredModel::SaveLayersBLN(const std::filesystem::path &file,
                                           const LayersExportFrame &frame) const
{
    std::string out;
    for (std::size_t i = 0; i < layers.size(); ++i) {
        const double bottom = frame.axisMaximum;
        // Only the last layer calls this. Its outline arrives at the right end of the top, so the
        // right corner comes before the left one; swapped, the ring would cross itself.
        const arofcomplexM outline = LayerOutline(int(i), [bottom](const arofcomplexM &top) {
            if (top.empty())
                return arofcomplexM {};
            return arofcomplexM {{top.back().re, bottom}, {top.front().re, bottom}};
        });
        // An empty outline has no first point to close the ring with.
        if (outline.empty())
            continue;
        // The count includes the repeated first point: 5 nodes above and 5 below make 10 points,
        // so 11 is written, followed by 11 lines.
        out += std::to_string(outline.size() + 1) + kCrLf;
        const auto point = [&](const complexM &p) {
            out += number(p.re) + "," + number(-(p.im + frame.offset)) + kCrLf;
        };
        for (const complexM &p : outline)
            point(p);
        point(outline.front());
    }
    return ReplaceFileContents(file, out);
}

} // namespace kestrane
