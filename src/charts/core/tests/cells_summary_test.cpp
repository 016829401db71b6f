// Cells summarization and the value statistics of the mesh chart's commands, against values
// worked out by hand.

#include <gtest/gtest.h>

#include <cmath>

#include "charts/core/cells_summary.h"

using namespace kestrane;

namespace KESTRANE_UNITY_ID {

ararofdoubleM filled(int columns, int rows, double v)
{
    return ararofdoubleM(std::size_t(columns), arofdoubleM(std::size_t(rows), v));
}

bool allFinite(const ararofdoubleM &g)
{
    for (const auto &c : g)
        for (const double v : c)
            if (!std::isfinite(v))
                return false;
    return true;
}

TEST(CellsSummary, AnAllEqualModelIsUnchangedByBothOperations)
{
    const ararofdoubleM g = filled(5, 4, 2.5);
    for (int scale : {0, 1, 2}) {
        auto blocks = SummarizeBlocks(scale, g, 0, 1.0, 10, 0.1, 20);
        ASSERT_TRUE(blocks.has_value());
        for (const auto &c : *blocks)
            for (const double v : c)
                EXPECT_NEAR(v, 2.5, 1e-12) << scale;
        auto smooth = SmoothCells(4, scale, g, 1.0);
        ASSERT_TRUE(smooth.has_value());
        for (const auto &c : *smooth)
            for (const double v : c)
                EXPECT_NEAR(v, 2.5, 1e-12) << scale;
    }
    ararofdoubleM e = g;
    EdgeSmooth(e, 50, 0, 80);
    EXPECT_EQ(e, g);
}

TEST(CellsSummary, BlocksLeaveTheRowsAboveTheFirstAlone)
{
    ararofdoubleM g = filled(4, 5, 1);
    for (std::size_t i = 0; i < 4; ++i)
        for (std::size_t j = 0; j < 5; ++j)
            g[i][j] = double(i * 7 + j * 3 % 5);
    auto r = SummarizeBlocks(0, g, 2, 1.0, 30, 0, 5);
    ASSERT_TRUE(r.has_value());
    for (std::size_t i = 0; i < 4; ++i)
        for (std::size_t j = 0; j < 2; ++j)
            EXPECT_EQ((*r)[i][j], g[i][j]);
}

TEST(CellsSummary, CellsTouchingAtACornerMergeIntoOneRegion)
{
    // Class 1 at (0,0) and (1,1), class 0 elsewhere; 8-connected: one region of class 1.
    std::vector<std::vector<long long>> cls = {{1, 0, 0}, {0, 1, 0}, {0, 0, 0}};
    ararofdoubleM v = {{2, 0, 0}, {0, 4, 0}, {0, 0, 0}};
    MergeRegions(cls, 0, v);
    EXPECT_EQ(cls[0][0], cls[1][1]);
    EXPECT_EQ(v[0][0], 3);
    EXPECT_EQ(v[1][1], 3);
    // Regions numbered from 0 column by column: the first cell starts region 0.
    EXPECT_EQ(cls[0][0], 0);
    EXPECT_EQ(cls[0][1], 1);
    EXPECT_EQ(v[0][1], 0);
    // Rows above the first get no region and keep their values.
    std::vector<std::vector<long long>> c2 = {{5, 5}, {5, 5}};
    ararofdoubleM v2 = {{1, 3}, {9, 5}};
    MergeRegions(c2, 1, v2);
    EXPECT_EQ(c2[0][0], -1);
    EXPECT_EQ(v2[0][0], 1);
    EXPECT_EQ(v2[1][0], 9);
    EXPECT_EQ(v2[0][1], 4); // (3 + 5) / 2
}

TEST(CellsSummary, DegenerateInputsGiveFiniteValues)
{
    ararofdoubleM g = filled(6, 4, 1);
    g[2][2] = 5;
    g[3][1] = -2;
    g[0][3] = 0;
    struct Case {
        int scale;
        double max, min;
        int classes;
    } cases[] = {
        {0, 10, 0, 150}, // more than 100 classes: no edge constant
        {0, 10, 0, 100}, {0, 3, 3, 20}, // maximum equal to minimum: no class width
        {1, 10, 0, 20}, // cells and range not above 0 on the logarithmic scale
        {1, -1, -5, 20}, {2, 10, -10, 20},
    };
    for (const Case &c : cases) {
        auto r = SummarizeBlocks(c.scale, g, 0, 1.0, c.max, c.min, c.classes);
        ASSERT_TRUE(r.has_value());
        EXPECT_TRUE(allFinite(*r)) << c.scale << " " << c.max << " " << c.min << " " << c.classes;
    }
    auto s = SmoothCells(4, 1, g, 1.0);
    ASSERT_TRUE(s.has_value());
    EXPECT_TRUE(allFinite(*s));
}

TEST(CellsSummary, AnUnknownScaleIsRefused)
{
    const ararofdoubleM g = filled(2, 2, 1);
    EXPECT_FALSE(SummarizeBlocks(3, g, 0, 1, 2, 0, 10).has_value());
    EXPECT_FALSE(SummarizeBlocks(-1, g, 0, 1, 2, 0, 10).has_value());
    EXPECT_FALSE(SmoothCells(1, 7, g, 1).has_value());
}

TEST(CellsSummary, OneSmoothPassAveragesTheRowsAboveTheFirstOnly)
{
    // 3 x 3, the middle cell 10, others 0; first row 2: rows 0 and 1 smoothed, row 2 kept.
    ararofdoubleM g = filled(3, 3, 0);
    g[1][1] = 10;
    g[1][2] = 6;
    auto r = SmoothCells(2, 0, g, 1.0);
    ASSERT_TRUE(r.has_value());
    EXPECT_DOUBLE_EQ((*r)[1][1], (10.0 + 0 + 0 + 0 + 6) / 5);
    EXPECT_DOUBLE_EQ((*r)[1][0], 10.0 / 4); // itself, two sides and below
    EXPECT_DOUBLE_EQ((*r)[0][1], 10.0 / 4); // itself, one side, above and below
    EXPECT_EQ((*r)[1][2], 6);
    // Geometric on the logarithmic scale.
    ararofdoubleM p = {{1, 100}};
    auto q = SmoothCells(1, 1, p, 1.0);
    ASSERT_TRUE(q.has_value());
    EXPECT_NEAR((*q)[0][0], 10, 1e-9);
    EXPECT_EQ((*q)[0][1], 100);
}

TEST(CellsSummary, EdgeSmoothingKeepsAStepAndSmoothsNoise)
{
    // Two halves 0 and 10 with small noise: the step survives, the noise shrinks.
    ararofdoubleM g = filled(10, 4, 0);
    for (std::size_t i = 0; i < 10; ++i)
        for (std::size_t j = 0; j < 4; ++j)
            g[i][j] = (i < 5 ? 0.0 : 10.0) + ((i + j) % 2 ? 0.2 : -0.2);
    ararofdoubleM e = g;
    EdgeSmooth(e, 50, 0, 80);
    EXPECT_LT(std::fabs(e[1][1] - e[1][2]), 0.4 / 4);
    EXPECT_GT(e[7][1] - e[2][1], 5);
    ararofdoubleM none = g;
    EdgeSmooth(none, 50, 0, 0);
    EXPECT_EQ(none, g);
}

TEST(CellsSummary, AutomaticRange)
{
    struct Case {
        ararofdoubleM grid;
        double lo, hi;
    } cases[] = {
        {filled(3, 3, 2.5), 0.25, 25},
        {filled(3, 3, 0), -1, 1},
        {filled(3, 3, -2.5), -25, -0.25},
    };
    for (const Case &c : cases) {
        double lo = 0, hi = 0;
        AutomaticRange(c.grid, lo, hi);
        EXPECT_DOUBLE_EQ(lo, c.lo);
        EXPECT_DOUBLE_EQ(hi, c.hi);
    }
    // 100 cells 1..100 shuffled: the 3rd smallest and the 3rd largest (k = 2).
    ararofdoubleM g = filled(10, 10, 0);
    for (int n = 0; n < 100; ++n)
        g[std::size_t((n * 37) % 100 / 10)][std::size_t((n * 37) % 10)] = n + 1;
    double lo = 0, hi = 0;
    AutomaticRange(g, lo, hi);
    EXPECT_EQ(lo, 3);
    EXPECT_EQ(hi, 98);
}

TEST(CellsSummary, HistogramOfFiftyBins)
{
    const ararofdoubleM g = {{0, 5, 10}};
    const arofintM h = ValueHistogram50(g, 0, 10, false);
    ASSERT_EQ(h.size(), 50u);
    EXPECT_EQ(h[0], 1);
    EXPECT_EQ(h[25], 1);
    EXPECT_EQ(h[49], 1);
    int total = 0;
    for (int c : h)
        total += c;
    EXPECT_EQ(total, 3);
    // The logarithmic scale skips cells not above 0; outside values fall into the end bins.
    const arofintM l = ValueHistogram50({{-1, 0, 1, 10, 100, 1000}}, 1, 100, true);
    EXPECT_EQ(l[0], 1);
    EXPECT_EQ(l[25], 1);
    EXPECT_EQ(l[49], 2);
    int logTotal = 0;
    for (int c : l)
        logTotal += c;
    EXPECT_EQ(logTotal, 4);
}

}  // namespace KESTRANE_UNITY_ID
