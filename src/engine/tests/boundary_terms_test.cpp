#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

#include "engine/boundary_terms.h"
#include "engine/res_forward_invers.h"
#include "test_mesh.h"

using namespace kestrane;
using kestrane::fixture::setMesh;

namespace KESTRANE_UNITY_ID {

std::size_t at(int i) { return static_cast<std::size_t>(i); }

// A 10 x 10 box, E upper left (z grows downwards).
const std::array<complexM, 4> kBox = {complexM{0.0, 0.0}, complexM{10.0, 0.0}, complexM{10.0, 10.0},
                                      complexM{0.0, 10.0}};

double fourth(double a, double b) { return std::pow((a + b) / 2.0, 4); }

arofdoubleM randomVector(int n, unsigned seed)
{
    std::mt19937 gen(seed);
    std::uniform_real_distribution<double> u(-1.0, 1.0);
    arofdoubleM v(at(n));
    for (double &x : v)
        x = u(gen);
    return v;
}

const NeighbourLink &link(const ResForwardInvers &e, int owner, int other)
{
    for (const NeighbourLink &l : e.Smoothness.NeighbourLinks[at(owner)])
        if (l.other == other)
            return l;
    static const NeighbourLink none{-1, -1, 0, -1.0, 0.0};
    ADD_FAILURE() << "no link " << owner << " -> " << other;
    return none;
}

TEST(BoundaryTerms, CrossingFactorsOfABox)
{
    struct Case {
        const char *name;
        std::vector<arofcomplexM> lines;
        BoundaryFactors expected;
    } cases[] = {
        {"no boundary", {}, {}},
        {"a line of one point is no boundary", {{{5.0, -5.0}}}, {}},
        // Crosses only the upper side, at its middle: the left and right links get 0.5^2, and
        // every diagonal link the smaller factor of the direct links beside its corner.
        {"upper side at its middle", {{{5.0, -5.0}, {5.0, 5.0}}}, {0.25, 0.25, 1, 1, 0.25, 0.25, 0.25, 0.25}},
        // Along the right side, crossing the upper and lower sides next to F and G.
        {"along the right side",
         {{{9.9, -5.0}, {9.9, 15.0}}},
         {fourth(0.01, 0.01), fourth(0.99, 0.99), 1, 1, fourth(0.99, 0.99), fourth(0.01, 0.01), fourth(0.01, 0.01),
          fourth(0.99, 0.99)}},
        // The same boundary next to E and H leaves the right link nearly whole.
        {"along the left side",
         {{{0.1, -5.0}, {0.1, 15.0}}},
         {fourth(0.99, 0.99), fourth(0.01, 0.01), 1, 1, fourth(0.01, 0.01), fourth(0.99, 0.99), fourth(0.99, 0.99),
          fourth(0.01, 0.01)}},
        // Across the left and right sides 2 m below the top: the upper link is cut hard, the
        // lower one less.
        {"horizontal, near the top",
         {{{-5.0, 2.0}, {15.0, 2.0}}},
         {1, 1, fourth(0.8, 0.8), fourth(0.2, 0.2), fourth(0.2, 0.2), fourth(0.2, 0.2), fourth(0.8, 0.8),
          fourth(0.8, 0.8)}},
        // Cutting the upper-left corner: the diagonal link from both sides, the direct ones
        // from one side each.
        {"across the upper-left corner",
         {{{-1.0, 3.0}, {3.0, -1.0}}},
         {0.64, 0.04, 0.64, 0.04, fourth(0.2, 0.2), 0.04, 0.64, 0.04}},
        // A segment ending exactly on corner F crosses neither side that meets there.
        {"ending on a corner", {{{20.0, -10.0}, {10.0, 0.0}}}, {}},
        // Of several crossings of a side the nearest to each corner counts.
        {"two crossings of the upper side",
         {{{2.0, -5.0}, {2.0, 5.0}}, {{7.0, -5.0}, {7.0, 5.0}}},
         {0.09, 0.04, 1, 1, 0.04, 0.09, 0.09, 0.04}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const BoundaryFactors f = BoxBoundaryFactors(kBox, c.lines);
        EXPECT_NEAR(f.right, c.expected.right, 1e-12);
        EXPECT_NEAR(f.left, c.expected.left, 1e-12);
        EXPECT_NEAR(f.lower, c.expected.lower, 1e-12);
        EXPECT_NEAR(f.upper, c.expected.upper, 1e-12);
        EXPECT_NEAR(f.upperLeft, c.expected.upperLeft, 1e-12);
        EXPECT_NEAR(f.upperRight, c.expected.upperRight, 1e-12);
        EXPECT_NEAR(f.lowerRight, c.expected.lowerRight, 1e-12);
        EXPECT_NEAR(f.lowerLeft, c.expected.lowerLeft, 1e-12);
    }
}

TEST(BoundaryTerms, LogFactorsAndIntersections)
{
    afi1 list;
    AddLogFactor(list, -1, 0.5); // a fixed cell
    EXPECT_TRUE(list.empty());
    AddLogFactor(list, 3, 0.25);
    AddLogFactor(list, 3, 1.0);
    AddLogFactor(list, 5, 0.0);
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[0].contacts, 2);
    EXPECT_DOUBLE_EQ(std::exp(list[0].logSum / list[0].contacts), 0.5); // geometric mean
    EXPECT_TRUE(std::isfinite(list[1].logSum));
    EXPECT_LT(std::exp(list[1].logSum), 1e-300);

    const complexM p = LineIntersection({0, 0}, {10, 10}, {0, 10}, {10, 0});
    EXPECT_DOUBLE_EQ(p.re, 5.0);
    EXPECT_DOUBLE_EQ(p.im, 5.0);
    EXPECT_TRUE(SegmentsCross({0, 0}, {10, 10}, {0, 10}, {10, 0}));
    EXPECT_FALSE(SegmentsCross({0, 0}, {10, 10}, {10, 10}, {20, 0})); // shared end
    EXPECT_FALSE(SegmentsCross({0, 0}, {4, 4}, {0, 10}, {10, 0}));
}

TEST(BoundaryTerms, BoundaryBetweenColumnsCutsTheLinksAcrossIt)
{
    // 4 x 3 cells of 10 m, one block each; a boundary down the line x = 20 between columns 1
    // and 2 (with a point of one line, which is ignored).
    ResForwardInvers e(1);
    setMesh(e, 4, 3);
    e.BuildBlocks(true);
    e.Settings.FlatnessRatio = 1.0;
    e.Settings.switches.Diagonalfilter1 = true;
    e.Blocks.BorderBlock.assign(12, false);
    e.BuildSmoothness();
    const auto before = e.Smoothness.NeighbourLinks;
    e.Boundaries.Lines = {{{20.0, -5.0}, {20.0, 35.0}}, {{3.0, 3.0}}};
    e.Settings.switches.aprioriBoundaries = true;
    e.SetBoundaries();
    for (int i = 0; i < 12; ++i)
        for (std::size_t k = 0; k < e.Smoothness.NeighbourLinks[at(i)].size(); ++k) {
            const NeighbourLink &l = e.Smoothness.NeighbourLinks[at(i)][k];
            const bool across = (i % 4 < 2) != (l.other % 4 < 2);
            SCOPED_TRACE(::testing::Message() << i << " -> " << l.other);
            // A crossing 0.1 mm from a block's far corner hardly touches its other links.
            if (across) {
                EXPECT_LT(l.w, 1e-12 * before[at(i)][k].w);
            } else {
                EXPECT_LE(l.w, before[at(i)][k].w);
                EXPECT_GT(l.w, 0.999 * before[at(i)][k].w);
            }
        }

    // Off: nothing changes.
    ResForwardInvers off(1);
    setMesh(off, 4, 3);
    off.BuildBlocks(true);
    off.Blocks.BorderBlock.assign(12, false);
    off.BuildSmoothness();
    off.Boundaries.Lines = e.Boundaries.Lines;
    off.SetBoundaries();
    EXPECT_DOUBLE_EQ(link(off, 5, 6).w, 1.0 + 0.5 * 15 / 30);
}

TEST(BoundaryTerms, BothViewsOfALinkTakeTheSmallerFactor)
{
    // A boundary crossing the upper side of block 1 (column 1 of a 3 x 1 mesh) at its middle,
    // and no side of its neighbours: block 1 sees 0.25 towards both neighbours, they see 1.
    ResForwardInvers e(1);
    kestrane::fixture::setLinkedMesh(e, 3, 1);
    e.Boundaries.Lines = {{{15.0, -5.0}, {15.0, 5.0}}};
    e.ApplyBoundaries();
    EXPECT_DOUBLE_EQ(link(e, 1, 0).w, 0.25);
    EXPECT_DOUBLE_EQ(link(e, 0, 1).w, 0.25);
    EXPECT_DOUBLE_EQ(link(e, 1, 2).w, 0.25);
    EXPECT_DOUBLE_EQ(link(e, 2, 1).w, 0.25);
}

TEST(BoundaryTerms, FixedCellsAndMergedBlocks)
{
    ResForwardInvers e(1);
    setMesh(e, 4, 3);
    e.Blocks.CellsGrouping = {{2, 0}, {1, 1}, {4, 2}};
    e.Mesh.FixedCells[1][1] = true;
    e.BuildBlocks(true);
    e.Blocks.BorderBlock.assign(at(e.ParamCount), false);
    e.BuildSmoothness();
    e.Boundaries.Lines = {{{-5.0, 12.0}, {45.0, 18.0}}};
    e.ApplyBoundaries();
    for (const auto &links : e.Smoothness.NeighbourLinks)
        for (const NeighbourLink &l : links) {
            EXPECT_GT(l.w, 0.0);
            EXPECT_LE(l.w, 4.0);
        }
}

// ---------------------------------------------------------------------------------------------

// 5 x 4 single-cell blocks with grey levels (one missing) for the picture term.
void pictureScene(ResForwardInvers &e, int offLayers)
{
    setMesh(e, 5, 4);
    e.BuildBlocks(true);
    e.BuildBlockNeighbours();
    e.Settings.options.OffLayers = offLayers;
    const arofdoubleM grey = randomVector(e.ParamCount, 3);
    e.Picture.PictureWeights.assign(at(e.ParamCount), {});
    for (int i = 0; i < e.ParamCount; ++i)
        e.Picture.PictureWeights[at(i)].grey = grey[at(i)];
    e.Picture.PictureWeights[7].grey = kMissing;
}

TEST(PictureCoupling, ValuesAreTheCrossGradientWithThePicture)
{
    ResForwardInvers e(1);
    pictureScene(e, 0);
    const arofdoubleM p = randomVector(e.ParamCount, 5);
    arofdoubleM values;
    e.PictureCouplingValues(p, values);
    ASSERT_EQ(values.size(), 20u);
    const auto g = [&](int i) { return e.Picture.PictureWeights[at(i)].grey; };
    // Block 1 (row 0, column 1): one right-hand neighbour 2 and one lower neighbour 6.
    const double mx = p[2] - p[1], mz = p[6] - p[1], gx = g(2) - g(1), gz = g(6) - g(1);
    EXPECT_NEAR(values[1], mz * gx - mx * gz, 1e-14);
    // Block 2's lower neighbour (7) has no grey level: it stands in with its own, so the value
    // vanishes, like that of the last block (no neighbours) and of block 7 (no grey).
    EXPECT_EQ(values[2], 0.0);
    EXPECT_EQ(values[19], 0.0);
    EXPECT_EQ(values[7], 0.0);
}

TEST(PictureCoupling, ColumnsMatchFiniteDifferences)
{
    for (const int offLayers : {0, 2}) {
        SCOPED_TRACE(offLayers);
        ResForwardInvers e(1);
        pictureScene(e, offLayers);
        const arofdoubleM p = randomVector(e.ParamCount, 9);
        e.BuildPictureColumns(p);
        const int n = e.ParamCount;
        std::vector<arofdoubleM> dense(at(n), arofdoubleM(at(n), 0.0)); // [value][parameter]
        for (int k = 0; k < n; ++k)
            for (const SparseEntry &entry : e.Coupling.CouplingColumns[at(k)])
                dense[at(entry.row)][at(k)] = entry.coefficient;
        const auto known = [&](int b) { return isValid(e.Picture.PictureWeights[at(b)].grey); };
        int checked = 0;
        for (int i = 0; i < n; ++i) {
            const confrec &nbr = e.Coupling.BlockNeighbours[at(i)];
            const bool below = std::any_of(nbr.Below.begin(), nbr.Below.end(), known);
            const bool right = std::any_of(nbr.Right.begin(), nbr.Right.end(), known);
            const bool term = known(i) && i / 5 >= offLayers;
            if (!term) {
                // Left out: no row of its own, though its column may hold others' entries.
                for (int k = 0; k < n; ++k)
                    EXPECT_EQ(dense[at(i)][at(k)], 0.0);
                continue;
            }
            if (!below || !right)
                continue;
            ++checked;
            for (int k = 0; k < n; ++k) {
                arofdoubleM plus = p, minus = p, vp, vm;
                plus[at(k)] += 1e-6;
                minus[at(k)] -= 1e-6;
                e.PictureCouplingValues(plus, vp);
                e.PictureCouplingValues(minus, vm);
                EXPECT_NEAR(dense[at(i)][at(k)], (vp[at(i)] - vm[at(i)]) / 2e-6, 1e-8) << i << ", " << k;
            }
        }
        EXPECT_GE(checked, 4);
    }
}

TEST(PictureCoupling, BlockLeftOutStillEntersItsNeighboursTerms)
{
    // Rows 1 to 3 form one band; column 0's cell of row 1 is fixed, so column 0's block lies
    // below the two off layers while its right-hand neighbour (column 1) reaches into them.
    // Row 4 gives it a lower neighbour.
    ResForwardInvers e(1);
    setMesh(e, 3, 5);
    e.Blocks.CellsGrouping = {{1, 0}, {1, 1}, {1, 1}, {1, 1}, {1, 4}};
    e.Mesh.FixedCells[0][1] = true;
    e.BuildBlocks(true);
    e.BuildBlockNeighbours();
    e.Settings.options.OffLayers = 2;
    const int own = e.Blocks.CellBlock[2][0];
    const int right = e.Blocks.CellBlock[2][1];
    ASSERT_EQ(e.Blocks.CellBlock[1][1], right);
    e.Picture.PictureWeights.assign(at(e.ParamCount), {});
    const arofdoubleM grey = randomVector(e.ParamCount, 17);
    for (int i = 0; i < e.ParamCount; ++i)
        e.Picture.PictureWeights[at(i)].grey = grey[at(i)];
    const arofdoubleM p = randomVector(e.ParamCount, 19);
    arofdoubleM values;
    e.PictureCouplingValues(p, values);
    EXPECT_EQ(values[at(right)], 0.0);
    e.BuildPictureColumns(p);
    bool found = false;
    for (const SparseEntry &entry : e.Coupling.CouplingColumns[at(right)])
        found = found || entry.row == own;
    EXPECT_TRUE(found);
    for (const auto &column : e.Coupling.CouplingColumns)
        for (const SparseEntry &entry : column)
            EXPECT_NE(entry.row, right);
}

TEST(PictureCoupling, BlockWithoutNeighboursStoresNothing)
{
    ResForwardInvers e(1);
    pictureScene(e, 0);
    const arofdoubleM p = randomVector(e.ParamCount, 13);
    e.BuildPictureColumns(p);
    // The last block's own entry d - e = g - g = 0 is not stored, and nobody else's row names it.
    for (const auto &column : e.Coupling.CouplingColumns)
        for (const SparseEntry &entry : column)
            EXPECT_NE(entry.row, 19);
}

}  // namespace KESTRANE_UNITY_ID
