#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

#include "engine/joint_coupling.h"
#include "engine/res_forward_invers.h"
#include "test_mesh.h"

using namespace kestrane;
using kestrane::fixture::setMesh;

namespace KESTRANE_UNITY_ID {

// A 6 x 5 mesh with merged blocks, fixed cells and a block that touches several neighbours.
void irregularBlocks(ResForwardInvers &e)
{
    setMesh(e, 6, 5);
    e.Blocks.CellsGrouping = {{1, 0}, {2, 1}, {2, 1}, {3, 2}, {1, 3}};
    e.Mesh.FixedCells[5][4] = true;
    e.Mesh.FixedCells[2][4] = true;
    e.Mesh.FixedCells[4][0] = true;
    e.BuildBlocks(true);
    e.BuildBlockNeighbours();
}

arofdoubleM randomParams(int n, unsigned seed)
{
    std::mt19937 gen(seed);
    std::uniform_real_distribution<double> u(-2.0, 2.0);
    arofdoubleM p(static_cast<std::size_t>(n));
    for (double &v : p)
        v = u(gen);
    return p;
}

// Dense derivative matrix [value][parameter] of the coupling values by central differences.
std::vector<arofdoubleM> centralDifferences(const ResForwardInvers &e, const arofdoubleM &params, double delta)
{
    arofdoubleM t;
    e.CouplingValues(params, t);
    std::vector<arofdoubleM> d(t.size(), arofdoubleM(params.size(), 0.0));
    for (std::size_t k = 0; k < params.size(); ++k) {
        arofdoubleM plus = params, minus = params;
        plus[k] += delta;
        minus[k] -= delta;
        arofdoubleM tp, tm;
        e.CouplingValues(plus, tp);
        e.CouplingValues(minus, tm);
        for (std::size_t r = 0; r < t.size(); ++r)
            d[r][k] = (tp[r] - tm[r]) / (2.0 * delta);
    }
    return d;
}

// The sparse columns as a dense matrix [value][parameter].
std::vector<arofdoubleM> denseColumns(const ResForwardInvers &e, std::size_t values)
{
    const auto &columns = e.Coupling.CouplingColumns;
    std::vector<arofdoubleM> d(values, arofdoubleM(columns.size(), 0.0));
    for (std::size_t k = 0; k < columns.size(); ++k)
        for (const SparseEntry &s : columns[k])
            d[static_cast<std::size_t>(s.row)][k] = s.coefficient;
    return d;
}

bool anyEntry(const ResForwardInvers &e)
{
    for (const amrec &c : e.Coupling.CouplingColumns)
        if (!c.empty())
            return true;
    return false;
}

TEST(JointCoupling, SparseColumnEntries)
{
    amrec column;
    AddToSparseColumn(column, 3, 0.0); // an exact zero is not stored
    AddToSparseColumn(column, 3, 1.5);
    AddToSparseColumn(column, 7, -2.0);
    AddToSparseColumn(column, 3, 0.25); // same row: summed
    EXPECT_EQ(column, (amrec{{3, 1.75}, {7, -2.0}}));
}

TEST(JointCoupling, FindOrAddPointMatchesWithinTheTolerance)
{
    arofcomplexM list;
    EXPECT_EQ(FindOrAddPoint(list, {kMissing, 2.0}, 0.001), -1);
    EXPECT_TRUE(list.empty());
    EXPECT_EQ(FindOrAddPoint(list, {10.0, 0.0}, 0.001), 0);
    EXPECT_EQ(FindOrAddPoint(list, {20.0, 0.0}, 0.001), 1);
    EXPECT_EQ(FindOrAddPoint(list, {10.0005, -0.0005}, 0.001), 0);
    EXPECT_EQ(FindOrAddPoint(list, {10.0, 0.002}, 0.001), 2); // differs in depth
    EXPECT_EQ(FindOrAddPoint(list, {10.0, 0.0015}, 0.001), 2); // the last match is found first
    EXPECT_EQ(list.size(), 3u);
}

TEST(JointCoupling, NeighbourListsOfBlocks)
{
    ResForwardInvers e(1);
    setMesh(e, 4, 3);
    e.Blocks.CellsGrouping = {{1, 0}, {2, 1}, {1, 2}};
    e.Mesh.FixedCells[1][2] = true;
    e.BuildBlocks(true);
    // Blocks: row 0: 0 1 2 3; row 1: 4 4 5 5; row 2: 6 -1 7 8.
    ASSERT_EQ(e.Blocks.CellBlock, (ararofintM{{0, 1, 2, 3}, {4, 4, 5, 5}, {6, -1, 7, 8}}));
    e.BuildBlockNeighbours();
    const auto &n = e.Coupling.BlockNeighbours;
    ASSERT_EQ(n.size(), 9u);
    struct Case {
        int block;
        arofintM right, below;
    } cases[] = {
        {0, {1}, {4}},      {1, {2}, {4}}, {2, {3}, {5}}, {3, {}, {5}},
        {4, {5}, {6}},      // the cell below the block's second cell is fixed
        {5, {}, {7, 8}},    {6, {}, {}},  // its right neighbour is fixed
        {7, {8}, {}},       {8, {}, {}},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(n[c.block].Right, c.right) << "block " << c.block;
        EXPECT_EQ(n[c.block].Below, c.below) << "block " << c.block;
    }
}

TEST(JointCoupling, CrossGradientOfTwoRamps)
{
    ResForwardInvers e(1);
    setMesh(e, 2, 2);
    e.BuildBlocks(true);
    e.BuildBlockNeighbours();
    // Blocks 0 1 / 2 3. Model m grows to the right, partner q downwards: perpendicular
    // gradients. t = (mB - m)(qR - q) - (mR - m)(qB - q).
    const arofdoubleM params = {0.0, 1.0, 0.0, 1.0, /* partner */ 0.0, 0.0, 1.0, 1.0};
    arofdoubleM t;
    e.CouplingValues(params, t);
    // Block 0: (0 - 0)(0 - 0) - (1 - 0)(1 - 0) = -1. The others lack a neighbour, whose
    // stand-in (the block itself) makes their differences parallel.
    EXPECT_EQ(t, (arofdoubleM{-1.0, 0.0, 0.0, 0.0}));
}

TEST(JointCoupling, IdenticalModelsHaveNoCrossGradient)
{
    ResForwardInvers e(1);
    irregularBlocks(e);
    const int nb = static_cast<int>(e.Blocks.BlockCells.size());
    arofdoubleM params = randomParams(nb, 7);
    params.insert(params.end(), params.begin(), params.end());
    arofdoubleM t;
    e.CouplingValues(params, t);
    ASSERT_EQ(t.size(), static_cast<std::size_t>(nb));
    for (const double v : t)
        EXPECT_NEAR(v, 0.0, 1e-14);
    e.Settings.switches.GCcriteria1 = true;
    e.CouplingValues(params, t);
    ASSERT_EQ(t.size(), 1u);
    EXPECT_NEAR(t[0], 0.0, 1e-14);
}

TEST(JointCoupling, ConstantModelsGiveNoColumns)
{
    for (const bool correlation : {false, true}) {
        ResForwardInvers e(1);
        irregularBlocks(e);
        e.Settings.switches.GCcriteria1 = correlation;
        const int nb = static_cast<int>(e.Blocks.BlockCells.size());
        arofdoubleM params(static_cast<std::size_t>(nb), 0.7);
        params.resize(static_cast<std::size_t>(2 * nb), -1.3);
        arofdoubleM t;
        e.CouplingValues(params, t);
        for (const double v : t)
            EXPECT_EQ(v, 0.0) << correlation;
        e.CouplingRows(params);
        EXPECT_EQ(e.Coupling.CouplingColumns.size(), static_cast<std::size_t>(2 * nb));
        EXPECT_FALSE(anyEntry(e)) << correlation;
    }
}

// The linearised columns against central differences of the coupling values on random
// parameters, in the rows whose neighbour lists are both non-empty (an empty list's stand-in is
// held constant).
TEST(JointCoupling, CrossGradientColumnsMatchCentralDifferences)
{
    for (const int offLayers : {0, 2}) {
        ResForwardInvers e(1);
        irregularBlocks(e);
        e.Settings.options.OffLayers = offLayers;
        const int nb = static_cast<int>(e.Blocks.BlockCells.size());
        const arofdoubleM params = randomParams(2 * nb, 11u + static_cast<unsigned>(offLayers));
        e.CouplingRows(params);
        const auto numeric = centralDifferences(e, params, 1e-6);
        const auto columns = denseColumns(e, numeric.size());
        double largest = 0.0;
        int rowsCompared = 0;
        for (std::size_t r = 0; r < numeric.size(); ++r) {
            const confrec &n = e.Coupling.BlockNeighbours[r];
            if (n.Right.empty() || n.Below.empty())
                continue;
            ++rowsCompared;
            for (std::size_t k = 0; k < numeric[r].size(); ++k)
                largest = std::max(largest, std::fabs(numeric[r][k] - columns[r][k]));
        }
        EXPECT_GT(rowsCompared, 0);
        EXPECT_LT(largest, 1e-6) << "off-layers " << offLayers;
    }
}

// The correlation row's derivative replaces only the perturbed block's own term of each sum
// (with the mean shifted by delta / n) and leaves out what the shifted mean does to the other
// n - 1 terms; to first order that is the exact derivative times (1 - 1/n).
TEST(JointCoupling, CorrelationColumnsAreTheOwnTermDerivative)
{
    for (const int offLayers : {0, 1}) {
        ResForwardInvers e(1);
        irregularBlocks(e);
        e.Settings.options.OffLayers = offLayers;
        e.Settings.switches.GCcriteria1 = true;
        const int nb = static_cast<int>(e.Blocks.BlockCells.size());
        int included = 0;
        for (const points &cells : e.Blocks.BlockCells) {
            bool in = true;
            for (const IntPoint &p : cells)
                in = in && p.y >= offLayers;
            included += in ? 1 : 0;
        }
        const arofdoubleM params = randomParams(2 * nb, 21u + static_cast<unsigned>(offLayers));
        e.CouplingRows(params);
        const auto numeric = centralDifferences(e, params, 1e-6);
        const auto columns = denseColumns(e, 1);
        const double factor = 1.0 - 1.0 / included;
        for (std::size_t k = 0; k < params.size(); ++k)
            EXPECT_NEAR(columns[0][k], numeric[0][k] * factor, 1e-6) << "parameter " << k;
    }
}

TEST(JointCoupling, OffLayersLeaveUpperBlocksOutButKeepTheirColumns)
{
    ResForwardInvers e(1);
    setMesh(e, 3, 4);
    e.Settings.InversionStyle = 3;
    // [column][row]: distinct values but one region in column 2 over rows 1 to 3.
    e.Mesh.CellValues = {{10, 11, 12, 13}, {20, 21, 22, 23}, {30, 9, 9, 9}};
    e.BuildBlocks(true);
    ASSERT_EQ(e.Blocks.CellBlock, (ararofintM{{0, 4, 8}, {1, 5, 9}, {2, 6, 9}, {3, 7, 9}}));
    e.BuildBlockNeighbours();
    e.Settings.options.OffLayers = 2;
    const int nb = 10;
    const arofdoubleM params = randomParams(2 * nb, 5);
    arofdoubleM t;
    e.CouplingValues(params, t);
    const arofboolM included = {false, false, true, true, false, false, true, true, false, false};
    for (int b = 0; b < nb; ++b)
        if (b == 2 || b == 6) // the included blocks with both a right and a lower neighbour
            EXPECT_NE(t[b], 0.0) << b;
        else
            EXPECT_EQ(t[b], 0.0) << b; // block 9 too, though most of its cells lie deeper
    e.CouplingRows(params);
    for (const amrec &column : e.Coupling.CouplingColumns)
        for (const SparseEntry &s : column)
            EXPECT_TRUE(included[s.row]) << s.row;
    // Block 9 is the right-hand neighbour of block 6, whose row reaches its columns. (Block 7
    // has no lower neighbour, so its derivatives by block 9 are exactly 0 and not stored.)
    EXPECT_EQ(e.Coupling.CouplingColumns[9].size(), 1u);
    EXPECT_EQ(e.Coupling.CouplingColumns[9 + nb].size(), 1u);
    EXPECT_EQ(e.Coupling.CouplingColumns[9][0].row, 6);
}

// Every block touches the top OffLayers rows: nothing is coupled, and the correlation, which
// divides by the number of included blocks, is 0 rather than undefined.
TEST(JointCoupling, NoIncludedBlockCouplesNothing)
{
    for (const bool correlation : {false, true}) {
        ResForwardInvers e(1);
        irregularBlocks(e);
        e.Settings.options.OffLayers = 10;
        e.Settings.switches.GCcriteria1 = correlation;
        const int nb = static_cast<int>(e.Blocks.BlockCells.size());
        const arofdoubleM params = randomParams(2 * nb, 13);
        arofdoubleM t;
        e.CouplingValues(params, t);
        EXPECT_EQ(t.size(), correlation ? 1u : static_cast<std::size_t>(nb));
        for (const double v : t)
            EXPECT_EQ(v, 0.0) << correlation;
        e.CouplingRows(params);
        EXPECT_FALSE(anyEntry(e)) << correlation;
    }
}

TEST(JointCoupling, ABlockWithoutNeighboursHasNoRow)
{
    ResForwardInvers e(1);
    setMesh(e, 3, 2);
    e.BuildBlocks(true);
    e.BuildBlockNeighbours();
    const arofdoubleM params = randomParams(12, 9);
    arofdoubleM t;
    e.CouplingValues(params, t);
    EXPECT_EQ(t[5], 0.0); // the bottom-right block
    e.CouplingRows(params);
    for (const amrec &column : e.Coupling.CouplingColumns)
        for (const SparseEntry &s : column)
            EXPECT_NE(s.row, 5);
}

TEST(JointCoupling, TransposeProductWithStepScales)
{
    ResForwardInvers e(1);
    irregularBlocks(e);
    const int nb = static_cast<int>(e.Blocks.BlockCells.size());
    const arofdoubleM params = randomParams(2 * nb, 3);
    e.CouplingRows(params);
    arofdoubleM t;
    e.CouplingValues(params, t);
    e.Data.StepScales = randomParams(2 * nb, 4);
    arofdoubleM g;
    e.CouplingTransposeProduct(t, g);
    const auto dense = denseColumns(e, t.size());
    ASSERT_EQ(g.size(), static_cast<std::size_t>(2 * nb));
    for (int k = 0; k < 2 * nb; ++k) {
        double sum = 0.0;
        for (std::size_t r = 0; r < t.size(); ++r)
            sum += dense[r][k] * t[r];
        EXPECT_NEAR(g[k], e.Data.StepScales[k] * sum, 1e-12) << k;
    }
}

// ---------------------------------------------------------------------------------------------
// The seismic partner.

class RecordingModeller : public FirstArrivalModeller
{
};

adatasurv twoShots()
{
    adatasurv data(2);
    data[0].x = 10.0;
    data[0].depth = 0.0;
    data[0].receiverx = {10.0, 30.0, 50.0};
    data[0].receiverdepth = {0.0, 0.0, -2.0}; // absolute depths are used
    data[1].x = 50.0;
    data[1].depth = 2.0;
    data[1].receiverx = {30.0, kMissing, 10.0};
    data[1].receiverdepth = {0.0, 0.0, 0.0};
    return data;
}

TEST(JointCoupling, SeismicModellerGetsTheMeshAndThePointsOfTheShots)
{
    ResForwardInvers e(1);
    setMesh(e, 6, 3);
    e.Mesh.Relief = {0.0, 2.0, 4.0, 6.0, 8.0, 10.0, 12.0}; // relief depth 0.2 per metre
    e.Mesh.ReliefDepth = 12.0;
    e.BuildBlocks(true);
    int created = 0;
    e.Coupling.CreateSeismicModeller = [&] {
        ++created;
        return std::make_unique<RecordingModeller>();
    };
    const adatasurv data = twoShots();
    e.SetupSeismicModeller(data);
    e.SetupSeismicModeller(data); // kept, not created again
    EXPECT_EQ(created, 1);
    ASSERT_NE(dynamic_cast<RecordingModeller *>(e.Coupling.SeismicModeller.get()), nullptr);
    const FirstArrivalModeller &m = *e.Coupling.SeismicModeller;

    EXPECT_EQ(m.XNodes, e.Mesh.XNodes);
    EXPECT_EQ(m.ZNodes, &e.Mesh.ZNodes);
    EXPECT_EQ(m.Relief, &e.Mesh.Relief);
    EXPECT_EQ(m.CellBlock, e.Blocks.CellBlock);
    EXPECT_EQ(m.BlockCells, e.Blocks.BlockCells);
    EXPECT_EQ(m.ActiveBlocks, e.Blocks.ActiveBlocks);
    EXPECT_EQ(m.BlockCount, 18);

    // Points: (10, 0) shot 0 and its first receiver; (30, 0); (50, -2); (50, 2) shot 1.
    ASSERT_EQ(m.Points.size(), 4u);
    const struct {
        double x, z, depth;
    } points[] = {{10.0, 2.0, 0.0}, {30.0, 6.0, 0.0}, {50.0, 12.0, 2.0}, {50.0, 12.0, 2.0}};
    for (std::size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(m.Points[i].x, points[i].x) << i;
        EXPECT_DOUBLE_EQ(m.Points[i].z, points[i].z) << i;
        EXPECT_EQ(m.Points[i].depth, points[i].depth) << i;
        EXPECT_EQ(m.Points[i].y, 0.0);
    }
    ASSERT_EQ(m.Asource.size(), 2u);
    EXPECT_EQ(m.Asource[0].point, 0);
    ASSERT_EQ(m.Asource[0].receivers.size(), 3u);
    EXPECT_EQ(m.Asource[0].receivers[0].point, 0); // at the shot: the shot's point
    EXPECT_EQ(m.Asource[0].receivers[1].point, 1);
    EXPECT_EQ(m.Asource[0].receivers[2].point, 2);
    // Distance to the shot's z field (0), as the modeller expects it.
    EXPECT_DOUBLE_EQ(m.Asource[0].receivers[1].distance, std::hypot(20.0, 6.0));
    EXPECT_DOUBLE_EQ(m.Asource[0].receivers[2].distance, std::hypot(40.0, 12.0));
    EXPECT_EQ(m.Asource[1].point, 3);
    EXPECT_EQ(m.Asource[1].receivers[0].point, 1);
    // A receiver without a position gets no point and no distance.
    EXPECT_EQ(m.Asource[1].receivers[1].point, -1);
    EXPECT_EQ(m.Asource[1].receivers[1].distance, kMissing);
    EXPECT_EQ(m.Asource[1].receivers[2].point, 0);
}

TEST(JointCoupling, AShotWithoutAPositionIsSkipped)
{
    ResForwardInvers e(1);
    setMesh(e, 4, 2);
    e.BuildBlocks(true);
    adatasurv data = twoShots();
    data[0].x = kMissing;
    e.SetupSeismicModeller(data); // the plain data-holding modeller
    const FirstArrivalModeller &m = *e.Coupling.SeismicModeller;
    EXPECT_EQ(m.Asource[0].point, -1);
    for (const receiver &r : m.Asource[0].receivers) {
        EXPECT_GE(r.point, 0);
        EXPECT_EQ(r.distance, kMissing);
    }
    EXPECT_GE(m.Asource[1].point, 0);
    EXPECT_NE(m.Asource[1].receivers[0].distance, kMissing);
}

TEST(JointCoupling, PartnerSlownessModel)
{
    struct Case {
        complexM range;
        int rows;
        double vlow, vhigh; // velocity of the top and bottom rows afterwards
    } cases[] = {
        {{kMissing, kMissing}, 4, 0.2, 2.0},
        {{0.5, 1.5}, 4, 0.5, 1.5},
        {{kMissing, 1.0}, 10, 0.2, 1.0},
        {{kMissing, kMissing}, 1, 0.2, 0.2}, // one row: no depth to grade over
    };
    for (const auto &c : cases) {
        ResForwardInvers e(1);
        setMesh(e, 3, c.rows);
        e.Settings.options.PartnerRange = c.range;
        e.Run.JointKind = 1;
        e.PrepareSeismicModel();
        const auto &partner = e.Coupling.PartnerModel;
        const auto &slowness = e.Coupling.SeismicModeller->Slowness;
        ASSERT_EQ(partner.size(), 3u);
        for (std::size_t col = 0; col < 3; ++col) {
            ASSERT_EQ(partner[col].size(), static_cast<std::size_t>(c.rows));
            for (int j = 0; j < c.rows; ++j) {
                const double v = 1.0 / slowness[col][j];
                EXPECT_EQ(partner[col][j], std::log(slowness[col][j]));
                EXPECT_GE(v, std::min(c.vlow, c.vhigh) - 1e-12);
                EXPECT_LE(v, std::max(c.vlow, c.vhigh) + 1e-12);
            }
            EXPECT_NEAR(1.0 / slowness[col].front(), c.vlow, 1e-12);
            EXPECT_NEAR(1.0 / slowness[col].back(), c.vhigh, 1e-12);
        }
    }
}

TEST(JointCoupling, SeismicStepsDoNothingWithoutSeismicCoupling)
{
    ResForwardInvers e(1);
    setMesh(e, 3, 3);
    e.Run.JointKind = 0;
    e.PrepareSeismicModel();
    EXPECT_TRUE(e.Coupling.PartnerModel.empty());
    EXPECT_EQ(e.Coupling.SeismicModeller, nullptr);
    adatasurv data = twoShots();
    e.StoreSeismicTimes(data);
    EXPECT_TRUE(data[0].calctimes.empty());
}

TEST(JointCoupling, ComputedTimesReachTheSeismicData)
{
    ResForwardInvers e(1);
    setMesh(e, 4, 2);
    e.BuildBlocks(true);
    e.Run.JointKind = 1;
    adatasurv data = twoShots();
    e.SetupSeismicModeller(data);
    for (std::size_t i = 0; i < 2; ++i)
        for (std::size_t j = 0; j < 3; ++j)
            e.Coupling.SeismicModeller->Asource[i].receivers[j].time = 10.0 * i + j;
    data.push_back(data[0]); // a shot the modeller has never seen keeps no time
    e.StoreSeismicTimes(data);
    EXPECT_EQ(data[0].calctimes, (arofdoubleM{0.0, 1.0, 2.0}));
    EXPECT_EQ(data[1].calctimes, (arofdoubleM{10.0, 11.0, 12.0}));
    EXPECT_EQ(data[2].calctimes, (arofdoubleM{kMissing, kMissing, kMissing}));
}

}  // namespace KESTRANE_UNITY_ID
