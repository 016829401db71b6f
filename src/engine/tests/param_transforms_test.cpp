/*
 * Checks the mappings between physical values and inversion parameters, and then the bounds, node
 * depths and node grids. ToParam multiplies by the dataset's parameter scale and, when switched
 * on, applies the pseudo-logarithm; FromParam undoes this, and ParamDerivative gives the slope of
 * FromParam times the data scale. Dataset 2 uses a natural logarithm and no scales. The engine's
 * methods read its public fields, so a test sets the ones it needs before calling.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "engine/param_transforms.h"
#include "engine/res_forward_invers.h"
#include "numerics/interpolation.h"

using namespace kestrane;

namespace KESTRANE_UNITY_ID {

void setScales(ResForwardInvers &e, bool pseudoLog)
{
    e.Run.PseudoLogNorm = pseudoLog;
    // The scales differ between the datasets and from 1, so a mixed-up index or a forgotten scale
    // changes the results.
    e.Data.ParamScales = {0.37, 2.5};
    e.Data.DataScales = {1.7, 0.02};
    e.Data.PseudoLogA = {1.0, 1.0};
}

// d value / d parameter by central differences around the parameter of value x.
double numericalDerivative(const ResForwardInvers &e, int dataset, double x)
{
    const double p = e.ToParam(dataset, x);
    // At p = 0 the step is 1e-7 instead of 0, which would divide by zero; for large p it grows
    // with p so that p + h stays distinct from p.
    const double h = 1e-7 * std::max(1.0, std::fabs(p)); // small: the pseudo-log bends at 0
    return (e.FromParam(dataset, p + h) - e.FromParam(dataset, p - h)) / (2.0 * h);
}

double dataScaleOf(const ResForwardInvers &e, int dataset)
{
    // DataScales has two entries, so dataset 2 must be caught before it is used as an index.
    return dataset == 2 ? 1.0 : e.Data.DataScales[static_cast<std::size_t>(dataset)];
}

TEST(ParamTransforms, ValueToParameterAndBack)
{
    ResForwardInvers e(1);
    struct Case {
        int dataset;
        bool pseudoLog;
        // Dataset 2 gets positive values only, because its parameter is a logarithm; zero and
        // negative values are tried on datasets 0 and 1.
        std::vector<double> values;
    } cases[] = {
        {0, false, {-7.5, -0.01, 0.0, 0.3, 2.67, 1e4}},
        {0, true, {-7.5, -0.01, 0.0, 0.3, 2.67, 1e4}},
        {1, false, {-1500.0, -3.0, 0.0, 0.5, 250.0}},
        {1, true, {-1500.0, -3.0, 0.0, 0.5, 250.0}},
        {2, false, {1e-3, 0.25, 1.0, 5.0}},
        {2, true, {1e-3, 0.25, 1.0, 5.0}},
    };
    for (const auto &c : cases) {
        setScales(e, c.pseudoLog);
        for (const double v : c.values)
            EXPECT_NEAR(e.FromParam(c.dataset, e.ToParam(c.dataset, v)), v, 1e-12 * std::max(1.0, std::fabs(v)))
                << "dataset " << c.dataset << " pseudo-log " << c.pseudoLog << " value " << v;
    }
}

TEST(ParamTransforms, TableOfMappings)
{
    ResForwardInvers e(1);
    setScales(e, false);
    // 2.0 x 0.37 = 0.74, and back for dataset 1, 5.0 / 2.5 = 2.0. Without the pseudo-logarithm the
    // derivative does not depend on the value, here 123.
    EXPECT_DOUBLE_EQ(e.ToParam(0, 2.0), 0.74);
    EXPECT_DOUBLE_EQ(e.FromParam(1, 5.0), 2.0);
    EXPECT_DOUBLE_EQ(e.ParamDerivative(0, 123.0), 1.7 / 0.37);
    EXPECT_DOUBLE_EQ(e.ToParam(2, std::exp(1.5)), 1.5);
    EXPECT_DOUBLE_EQ(e.ParamDerivative(2, 0.4), 0.4); // no data scale for the seismic partner
    EXPECT_DOUBLE_EQ(e.DataScale(0, 10.0), 17.0);
    EXPECT_DOUBLE_EQ(e.DataScale(1, 10.0), 0.2);
    setScales(e, true);
    // The scale is applied before the pseudo-logarithm: 3.6 x 2.5 = 9.0.
    EXPECT_DOUBLE_EQ(e.ToParam(1, 3.6), PseudoLog(1.0, 9.0));
}

// The chain-rule factor against a numerical derivative of FromParam, times the data scale.
// With the pseudo-logarithm the factor carries the program's constant 2.3026 in place of
// ln 10, a relative difference of 6.5e-6, so there it matches the numerical derivative scaled
// by 2.3026 / ln 10.
TEST(ParamTransforms, DerivativeMatchesNumericalDerivative)
{
    ResForwardInvers e(1);
    const double constantRatio = 2.3026 / std::log(10.0);
    struct Case {
        int dataset;
        bool pseudoLog;
        double value;
    } cases[] = {
        {0, false, -3.2}, {0, false, 0.7},  {1, false, 120.0}, {0, true, -3.2}, {0, true, 0.0},
        {0, true, 0.7},   {1, true, -45.0}, {1, true, 3000.0}, {2, false, 0.2}, {2, true, 4.0},
    };
    for (const auto &c : cases) {
        setScales(e, c.pseudoLog);
        // Needed because the tolerance of 1e-6 below is tighter than the difference between the
        // constants. Dataset 2 ignores the pseudo-log switch and keeps the ratio 1.
        const double ratio = c.pseudoLog && c.dataset != 2 ? constantRatio : 1.0;
        const double expected = numericalDerivative(e, c.dataset, c.value) * dataScaleOf(e, c.dataset) * ratio;
        const double got = e.ParamDerivative(c.dataset, c.value);
        EXPECT_NEAR(got, expected, 1e-6 * std::fabs(expected))
            << "dataset " << c.dataset << " pseudo-log " << c.pseudoLog << " value " << c.value;
        if (ratio != 1.0) { // the exact derivative differs only by the constant
            EXPECT_NEAR(got / (numericalDerivative(e, c.dataset, c.value) * dataScaleOf(e, c.dataset)), 1.0, 1e-5);
        }
    }
}

TEST(ParamTransforms, PseudoLogAtZeroAndTheSlopeConstant)
{
    ResForwardInvers e(1);
    setScales(e, true);
    e.Data.PseudoLogA = {2.0, 1.0};
    EXPECT_EQ(e.ToParam(0, 0.0), 0.0);
    // At 0 the inverse has the slope a x 2.3026 = 4.6052; the parameter scale divides it and the
    // data scale multiplies it.
    EXPECT_DOUBLE_EQ(e.ParamDerivative(0, 0.0), 2.0 * 2.3026 / 0.37 * 1.7);
    EXPECT_DOUBLE_EQ(PseudoLogSlope(1.0, 0.0), 1.0 / 2.3026);
    // Agrees with 1 / ((|x| / a + 1) x a x 2.3026), where 1.5 / 0.5 + 1 = 4.
    EXPECT_DOUBLE_EQ(PseudoLogSlope(0.5, -1.5), 1.0 / (4.0 * 0.5 * 2.3026));
}

TEST(ParamTransforms, BoundedTransform)
{
    struct Case {
        bool logScale;
        double lower, upper, a;
    } cases[] = {{false, -2.0, 6.0, 0.0}, {true, 0.01, 100.0, 0.0}, {true, 0.5, 400.0, 1.0}};
    for (const auto &c : cases) {
        BoundedTransform t;
        InitBoundedTransform(t, c.logScale, c.lower, c.upper, c.a);
        // Takes a working value back to a physical one. t.Lower and t.Upper are already working
        // values, so range and mid are too.
        const auto inv = [&](double w) {
            if (!c.logScale)
                return w;
            return c.a == 0.0 ? std::exp(w) : PseudoLogInv(c.a, w);
        };
        const double range = t.Upper - t.Lower;
        const double mid = (t.Lower + t.Upper) / 2.0;
        EXPECT_EQ(t.Shape, 0.8);
        // Follows from the last check in this loop: 0.6 x range = 2 x Stretch x atanh(0.48), so
        // the ratio is 0.3 / 0.522984 = 0.573631.
        EXPECT_NEAR(t.Stretch / range, 0.5736310, 5e-8);
        EXPECT_NEAR(t.Centre, mid, 1e-12 * std::max(1.0, std::fabs(mid)));
        EXPECT_NEAR(BoundedFromParam(t, t.Centre), inv(mid), 1e-12 * std::fabs(inv(mid)) + 1e-15);
        // Far parameters approach mid -/+ 0.625 x range from inside.
        const double high = inv(mid + 0.625 * range);
        const double low = inv(mid - 0.625 * range);
        // Six stretches out, tanh is about 1 - 1.2e-5, so the strict comparisons hold; at 1e9 it
        // rounds to 1 and the limit itself is reached.
        const double nearHigh = BoundedFromParam(t, t.Centre + 6.0 * t.Stretch);
        const double nearLow = BoundedFromParam(t, t.Centre - 6.0 * t.Stretch);
        EXPECT_LT(nearHigh, high);
        EXPECT_GT(nearLow, low);
        EXPECT_NEAR(nearHigh, high, 1e-4 * std::fabs(high - low));
        EXPECT_NEAR(nearLow, low, 1e-4 * std::fabs(high - low));
        EXPECT_NEAR(BoundedFromParam(t, 1e9), high, 1e-12 * std::fabs(high) + 1e-15);
        EXPECT_NEAR(BoundedFromParam(t, -1e9), low, 1e-12 * std::fabs(low) + 1e-15);
        // Between the points at 20 % and 80 % of the range the parameter grows as much as the
        // working value.
        const double w20 = t.Lower + 0.2 * range;
        const double w80 = t.Lower + 0.8 * range;
        const auto paramOf = [&](double w) {
            // Inverse of the bounded mapping, written out for the test. At 20 % and 80 % of the
            // range the atanh argument is -0.48 and 0.48.
            return t.Centre + t.Stretch * std::atanh((w - t.Lower) * 2.0 * t.Shape / range - t.Shape);
        };
        EXPECT_NEAR(paramOf(w80) - paramOf(w20), w80 - w20, 1e-12 * range);
    }
}

TEST(ParamTransforms, SlownessBoundsFromThePartnersVelocityRange)
{
    ResForwardInvers e(1);
    e.SetupSlownessBounds(); // range unset
    EXPECT_TRUE(e.Coupling.SlownessBounds.LogScale);
    EXPECT_EQ(e.Coupling.SlownessBounds.PseudoLogConst, 0.0);
    EXPECT_DOUBLE_EQ(e.Coupling.SlownessBounds.Lower, std::log(0.125));
    EXPECT_DOUBLE_EQ(e.Coupling.SlownessBounds.Upper, std::log(100.0));
    // Slowness is 1 / velocity, so the ends swap: velocity 4.0 gives the lower bound 0.25 and 0.5
    // the upper bound 2.0.
    e.Settings.options.PartnerRange = {0.5, 4.0};
    e.SetupSlownessBounds();
    EXPECT_DOUBLE_EQ(e.Coupling.SlownessBounds.Lower, std::log(0.25));
    EXPECT_DOUBLE_EQ(e.Coupling.SlownessBounds.Upper, std::log(2.0));
    // The middle between ln 0.25 and ln 2 is the logarithm of the geometric mean, sqrt(0.25 x 2) =
    // sqrt(0.5).
    EXPECT_NEAR(BoundedFromParam(e.Coupling.SlownessBounds, e.Coupling.SlownessBounds.Centre), std::sqrt(0.5), 1e-12);
}

TEST(ParamTransforms, NodeDepthFollowsTheRelief)
{
    ResForwardInvers e(1);
    e.Mesh.ZNodes = {0.0, 50.0, 100.0};
    e.Mesh.Relief = {0.0, 5.0, 10.0};
    e.Mesh.ReliefDepth = 10.0;
    e.Mesh.TopoCoefficient = 1.0;
    // The expected depth is relief + (1 + (10 - relief) / 100) x z, at most z + 10. At z = 100
    // this gives 110 for each of the three nodes, which is why the bottom is flat.
    struct Case {
        int node;
        double z, depth;
    } cases[] = {
        {0, 50.0, std::min(60.0, 0.0 + (1.0 + 10.0 / 100.0) * 50.0)}, // 55
        {1, 50.0, 57.5},                                               // min(60, 5 + 1.05 x 50)
        {2, 50.0, 60.0},
        {1, 0.0, 5.0},    // the surface
        {1, 100.0, 110.0}, // the bottom is flat
    };
    for (const auto &c : cases)
        EXPECT_DOUBLE_EQ(e.NodeZ(c.node, c.z), c.depth) << c.node << " " << c.z;
    e.Mesh.Relief.assign(3, 0.0);
    e.Mesh.ReliefDepth = 0.0;
    EXPECT_DOUBLE_EQ(e.NodeZ(1, 42.0), 42.0);
}

TEST(ParamTransforms, NodeGridOfCellGrid)
{
    ararofdoubleM nodes;
    // A node takes the mean of the cells that touch it, and n x m cells give (n + 1) x (m + 1)
    // nodes, so a single cell is repeated at its four corners.
    CellsToNodes({{3.0}}, nodes);
    EXPECT_EQ(nodes, (ararofdoubleM{{3.0, 3.0}, {3.0, 3.0}}));

    CellsToNodes({{1.0}, {3.0}, {9.0}}, nodes); // one row
    ASSERT_EQ(nodes.size(), 4u);
    for (const auto &column : nodes) {
        ASSERT_EQ(column.size(), 2u);
        EXPECT_EQ(column[0], column[1]);
    }
    EXPECT_EQ(nodes[0][0], 1.0);
    EXPECT_EQ(nodes[1][0], 2.0);
    EXPECT_EQ(nodes[2][0], 6.0);
    EXPECT_EQ(nodes[3][0], 9.0);

    // 2 x 2 cells: corners repeat one cell, edges average two, the centre all four; the
    // missing value is averaged like a number.
    CellsToNodes({{1.0, 2.0}, {3.0, kMissing}}, nodes);
    EXPECT_EQ(nodes[0][0], 1.0);
    EXPECT_EQ(nodes[1][0], 2.0);
    EXPECT_EQ(nodes[0][1], 1.5);
    EXPECT_EQ(nodes[1][1], (1.0 + 2.0 + 3.0 + kMissing) / 4.0);
    EXPECT_EQ(nodes[2][2], kMissing);

    // nodes still holds the 3 x 3 grid from above, so an empty input must clear the output instead
    // of leaving it.
    CellsToNodes({}, nodes);
    EXPECT_TRUE(nodes.empty());
}

}  // namespace KESTRANE_UNITY_ID
