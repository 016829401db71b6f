// The data graph's curves without a window: error bars from weights, breaks, the end of a pass at
// a derivative row, synthetic stations, gradient scaling, the borehole layout; the mouse's weight
// edits; the contour section's node values.

#include <gtest/gtest.h>

#include <cmath>

#include "interp/data_curves.h"
#include "interp/section_values.h"

using namespace kestrane;

namespace KESTRANE_UNITY_ID {

// A line of gravity points at positions 0, 10, 20 …, plotted in the order given.
survey lineOf(std::vector<obs> pts)
{
    survey s;
    s.lines.resize(1);
    s.activeline = 0;
    for (std::size_t i = 0; i < pts.size(); ++i) {
        // Any position set by the caller is overwritten: point i lies at 10 * i.
        pts[i].position = 10.0 * double(i);
        // Both orders list all points, so an empty magnetics curve in a test comes from missing
        // readings and not from a missing order.
        s.lines[0].gravorder.push_back(int(i));
        s.lines[0].magorder.push_back(int(i));
    }
    s.linepoints = std::move(pts);
    return s;
}

obs gravityPoint(double value, double calculated, double weight = 1.0, int component = kCompGz)
{
    obs p;
    p.grav = value;
    p.gravcalc = calculated;
    p.gravweight = weight;
    p.gravcomp = component;
    // Gravity only: with mag missing, the point has nothing to draw on the observed magnetics
    // curve.
    p.mag = kMissing;
    return p;
}

TEST(DataCurves, ErrorBarsFollowTheWeights)
{
    struct Case {
        double weight, low, high;
    };
    // The bar is relative to the value, from 10 * (1 - e) to 10 * (1 + e) with e = |1 - weight| /
    // 2. Weight 0 gives 5 to 15; weight 3 is held at e = 0.99 and gives 0.1 to 19.9, so the low
    // end stays above zero.
    const Case cases[] = {
        {1.0, 10.0, 10.0}, // no bar
        {0.0, 5.0, 15.0},  // e = 0.5
        {3.0, 0.1, 19.9},  // |1 - 3| / 2 = 1, held at 0.99
    };
    for (const Case &c : cases) {
        const survey s = lineOf({gravityPoint(10.0, 9.0, c.weight)});
        const DataCurves curves = BuildDataCurves(s, {});
        ASSERT_EQ(curves[kObservedGravity].size(), 1u) << c.weight;
        const CurvePoint &p = curves[kObservedGravity][0];
        EXPECT_NEAR(p.errorLow, c.low, 1e-12) << c.weight;
        EXPECT_NEAR(p.errorHigh, c.high, 1e-12) << c.weight;
        // The calculated curve never carries a bar.
        const CurvePoint &q = curves[kCalculatedGravity][0];
        // Equal ends are how a point without a bar is stored.
        EXPECT_EQ(q.errorLow, q.errorHigh);
    }
}

TEST(DataCurves, ComponentAndGroupChangesBreakBothCurves)
{
    std::vector<obs> pts = {gravityPoint(1, 1), gravityPoint(2, 2), gravityPoint(3, 3, 1.0, kCompGrz),
                            gravityPoint(4, 4, 1.0, kCompGrz), gravityPoint(5, 5, 1.0, kCompGrz)};
    // The last point keeps its component and changes only its group, so the second break can come
    // from the group alone.
    pts[4].gravgroup = 1;
    const DataCurves curves = BuildDataCurves(lineOf(pts), {});
    for (const int k : {kObservedGravity, kCalculatedGravity}) {
        const auto &c = curves[std::size_t(k)];
        // Five points and two breaks make seven entries.
        ASSERT_EQ(c.size(), 7u);
        std::vector<bool> gaps;
        for (const CurvePoint &p : c)
            gaps.push_back(p.gap);
        EXPECT_EQ(gaps, (std::vector<bool>{false, false, true, false, false, true, false}));
        EXPECT_TRUE(isMissing(c[2].x) && isMissing(c[2].y));
        // index names the station, not the place in the curve: the break takes place 2, so place 3
        // holds station 2.
        EXPECT_EQ(c[3].index, 2);
    }
    EXPECT_TRUE(curves[kObservedMagnetics].empty());
}

TEST(DataCurves, ADerivativeRowEndsThePass)
{
    std::vector<obs> pts = {gravityPoint(1, 1), gravityPoint(2, 2), gravityPoint(3, 3)};
    // Neither this row nor the ordinary point after it may appear, which is why both curves end
    // with one entry.
    pts[1].rowkind = kDerivativeRow;
    const DataCurves curves = BuildDataCurves(lineOf(pts), {});
    ASSERT_EQ(curves[kObservedGravity].size(), 1u);
    EXPECT_EQ(curves[kObservedGravity][0].y, 1.0);
    EXPECT_EQ(curves[kCalculatedGravity].size(), 1u);
}

TEST(DataCurves, ASyntheticStationIsOnTheCalculatedCurveOnly)
{
    const survey s = lineOf({gravityPoint(1, 1.5), gravityPoint(kSyntheticStation, 2.5)});
    const DataCurves curves = BuildDataCurves(s, {});
    ASSERT_EQ(curves[kObservedGravity].size(), 1u);
    ASSERT_EQ(curves[kCalculatedGravity].size(), 2u);
    EXPECT_EQ(curves[kCalculatedGravity][1].y, 2.5);
    // The station keeps its own position, 10, although the observed curve has no point there.
    EXPECT_EQ(curves[kCalculatedGravity][1].x, 10.0);
}

TEST(DataCurves, GradientsAreMultipliedForDisplay)
{
    const survey s = lineOf({gravityPoint(0.5, 0.25, 1.0, kCompGrz), gravityPoint(0.5, 0.25)});
    const DataCurves curves = BuildDataCurves(s, {});
    ASSERT_EQ(curves[kObservedGravity].size(), 3u); // the component change breaks the curve
    // The gradient component is shown times 100: 0.5 becomes 50 and 0.25 becomes 25. The second
    // point has the same numbers with another component, so the difference comes from the
    // component.
    EXPECT_DOUBLE_EQ(curves[kObservedGravity][0].y, 50.0);
    EXPECT_DOUBLE_EQ(curves[kCalculatedGravity][0].y, 25.0);
    EXPECT_DOUBLE_EQ(curves[kObservedGravity][2].y, 0.5); // a field value as it is
}

TEST(DataCurves, TheLayoutPicksSensorsAndPlacesDepthDown)
{
    std::vector<obs> pts = {gravityPoint(1, 1), gravityPoint(2, 2)};
    // One sensor at the surface and one below it: each layout must show exactly the one that
    // belongs to it.
    pts[1].gravbelow = true;
    pts[1].z = 100;
    pts[1].gravheight = -30;
    survey s = lineOf(pts);
    CurveOptions surface;
    EXPECT_EQ(BuildDataCurves(s, surface)[kObservedGravity].size(), 1u);
    CurveOptions borehole;
    borehole.layout = GraphLayout::Borehole;
    borehole.reliefmax = 120;
    const auto c = BuildDataCurves(s, borehole)[kObservedGravity];
    ASSERT_EQ(c.size(), 1u);
    // The axes are swapped in the borehole layout: the reading lies along x and the depth along y.
    EXPECT_EQ(c[0].x, 2.0);   // the value across
    EXPECT_EQ(c[0].y, 50.0);  // 120 - (100 - 30)
    EXPECT_EQ(ChooseGraphLayout(1, GraphLayout::Surface, {}), GraphLayout::Borehole);
    // The two layouts passed differ in this call and the next, so the results show which one is
    // returned: the second argument for 2, the third for 7.
    EXPECT_EQ(ChooseGraphLayout(2, GraphLayout::Borehole, GraphLayout::Surface),
              GraphLayout::Borehole);
    EXPECT_EQ(ChooseGraphLayout(7, GraphLayout::Borehole, GraphLayout::Surface),
              GraphLayout::Surface);
}

TEST(DataCurves, WeightEdits)
{
    obs p = gravityPoint(5, 5);
    for (int i = 0; i < 5; ++i)
        EditPointWeight(p, kGravity, true, false, false);
    // Each step divides the weight by 1.05, so five steps give 1.05^-5, about 0.78.
    EXPECT_NEAR(p.gravweight, std::pow(1.05, -5), 1e-15);
    // Five steps up would undo the five down; the other five must leave the weight held at 1,
    // which is why the exact comparison below works.
    for (int i = 0; i < 10; ++i) {
        EditPointWeight(p, kGravity, false, true, false);
        EXPECT_LE(p.gravweight, 1.0);
    }
    EXPECT_EQ(p.gravweight, 1.0);
    EXPECT_EQ(p.magweight, 1.0);
    EditPointWeight(p, kGravity, false, false, true);
    // The third flag removes the reading itself.
    EXPECT_TRUE(isMissing(p.grav));
}

TEST(ContourNodeValues, OneCellGivesFourEqualNodes)
{
    // One cell has two nodes each way, and its value is all that any of them can average.
    const ararofdoubleM nodes = ContourNodeValues({0, 10}, {0, 5}, {{7.0}});
    ASSERT_EQ(nodes.size(), 2u);
    for (const auto &column : nodes)
        EXPECT_EQ(column, (arofdoubleM{7.0, 7.0}));
}

TEST(ContourNodeValues, NodesAverageTheirCellsByArea)
{
    // Two columns (widths 1 and 3) over two rows (heights 1 and 1).
    const ararofdoubleM cells = {{2.0, 4.0}, {6.0, 8.0}};
    // The outer index is the column, so 2 and 4 are the two rows of the narrow column.
    const ararofdoubleM n = ContourNodeValues({0, 1, 4}, {0, 1, 2}, cells);
    ASSERT_EQ(n.size(), 3u);
    ASSERT_EQ(n[1].size(), 3u);
    EXPECT_EQ(n[0][0], 2.0);                                  // a corner: its one cell
    EXPECT_DOUBLE_EQ(n[0][1], 3.0);                           // left edge: two equal cells
    EXPECT_DOUBLE_EQ(n[1][0], (1 * 2.0 + 3 * 6.0) / 4.0);     // top edge: weighted by width
    // All four cells meet here, weighted by area: (2 + 4 + 18 + 24) / 8 = 6.
    EXPECT_DOUBLE_EQ(n[1][1], (2.0 + 4.0 + 3 * 6.0 + 3 * 8.0) / 8.0);
    EXPECT_EQ(n[2][2], 8.0);
}

TEST(ContourNodeValues, SmoothingKeepsAPlaneOfConstantsAndNothingMoreWithoutPasses)
{
    const ararofdoubleM flat(4, arofdoubleM(3, 5.0));
    // Constants must also survive at the edges, where a node has fewer neighbours.
    EXPECT_EQ(ASmoothArray(flat, false, 3), flat);
    const ararofdoubleM spike = {{0, 0, 0}, {0, 10, 0}, {0, 0, 0}};
    EXPECT_EQ(ASmoothArray(spike, false, 0), spike);
    const ararofdoubleM once = ASmoothArray(spike, false, 1);
    EXPECT_DOUBLE_EQ(once[1][1], 2.0); // (10 + 0 + 0 + 0 + 0) / 5
    // An edge node has three neighbours, yet the spike is still divided by five; a mean of the
    // four present values would give 2.5.
    EXPECT_DOUBLE_EQ(once[0][1], 2.0);
}

}  // namespace KESTRANE_UNITY_ID
