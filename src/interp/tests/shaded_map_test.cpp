/*
 * Checks the grey shading of a cell model and the two helpers tested beside it, the angle of a
 * vector and the widened value range. Most cases take a model from oneCell, a uniform background
 * with one differing cell, and pass it to ShadedGreyLevels. The result has one grey per mesh node,
 * indexed by x node and then z node, so nine cells give ten greys along each axis. The greys are
 * mostly compared with one another; fixed numbers appear just for the flat level and the two ends
 * of the scale.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "interp/shaded_map.h"

using namespace kestrane;

namespace KESTRANE_UNITY_ID {

constexpr double pi = std::numbers::pi;

struct AngleCase {
    double x, y, angle;
};

// (-1, 1) and (2, -2) share the ratio y / x = -1 but lie pi apart, so the signs of both
// coordinates must count. The zero vector is defined as angle 0, and the negative x axis as +pi,
// not -pi.
const AngleCase kAngles[] = {
    {0, 0, 0},         {0, 2, pi / 2},         {0, -2, -pi / 2},       {1, 1, pi / 4},
    {-1, 0, pi},       {-1, 1, 3 * pi / 4},    {-1, -1, -3 * pi / 4},  {2, -2, -pi / 4},
};

TEST(ShadedMap, VectorAngleCoversEveryQuadrant)
{
    for (const AngleCase &c : kAngles)
        EXPECT_NEAR(VectorAngle(c.x, c.y), c.angle, 1e-12) << c.x << " " << c.y;
}

// A 9 x 9 mesh of 10 m cells at `background` with cell (4, 4) at `peak`.
ShadedMapInput oneCell(double background, double peak, double low, double high)
{
    ShadedMapInput in;
    // Ten node positions, 0 to 90, bound the nine cells: nodes are one more than cells on each
    // axis.
    for (int k = 0; k <= 9; ++k) {
        in.x.push_back(10.0 * k);
        in.z.push_back(10.0 * k);
    }
    in.cells.assign(9, arofdoubleM(9, background));
    in.cells[4][4] = peak;
    in.smooth = false;
    in.low = low;
    in.high = high;
    in.pixelsX = 450;
    in.pixelsZ = 300;
    return in;
}

TEST(ShadedMap, AFlatModelIsOneLightGrey)
{
    ShadedMapInput in = oneCell(2.67, 2.67, 2.0, 3.0);
    in.smooth = true;
    const ararofdoubleM grey = ShadedGreyLevels(in);
    ASSERT_EQ(grey.size(), 10u);
    for (const arofdoubleM &column : grey) {
        ASSERT_EQ(column.size(), 10u);
        for (double g : column)
            EXPECT_EQ(g, 239.0);
    }
}

TEST(ShadedMap, AHighCellIsLitFromTheNorthWest)
{
    // The second range lies below zero and is only 0.1 wide, yet the same expectations hold,
    // including the full grey span from 5 to 239.
    for (const auto &[low, high] : {std::pair {0.0, 1.0}, std::pair {-5.0, -4.9}}) {
        SCOPED_TRACE(low);
        const ararofdoubleM grey = ShadedGreyLevels(oneCell(low, high, low, high));
        ASSERT_EQ(grey.size(), 10u);
        // The cell's upper-left corner faces the light, its lower-right corner turns away.
        EXPECT_GT(grey[4][4], grey[5][5] + 50.0);
        // Node (0, 0) lies on the flat background far from the cell, so its grey is the reference
        // between the lit and the shaded corner.
        EXPECT_GT(grey[4][4], grey[0][0]);
        EXPECT_LT(grey[5][5], grey[0][0]);
        double lo = 1e9, hi = -1e9;
        for (const arofdoubleM &column : grey)
            for (double g : column) {
                lo = std::min(lo, g);
                hi = std::max(hi, g);
            }
        EXPECT_DOUBLE_EQ(lo, 5.0);
        EXPECT_DOUBLE_EQ(hi, 239.0);
    }
}

TEST(ShadedMap, TheClampWidensEachEndOutwards)
{
    struct Case {
        double low, high, lo, hi;
    };
    // Each end moves outwards by a tenth of its own size, whatever its sign: -5 goes to -5.5 and
    // -4.9 to -4.9 + 0.49 = -4.41. An end at 0 stays where it is.
    const Case cases[] = {
        {0.0, 1.0, 0.0, 1.1},
        {2.0, 3.0, 1.8, 3.3},
        {-5.0, -4.9, -5.5, -4.41},
        {-2.0, 4.0, -2.2, 4.4},
        {3.0, 2.0, 1.8, 3.3}, // ends given the other way round
    };
    for (const Case &c : cases) {
        const complexM r = ShadeClampRange(c.low, c.high);
        EXPECT_NEAR(r.re, c.lo, 1e-12);
        EXPECT_NEAR(r.im, c.hi, 1e-12);
        EXPECT_LT(r.re, r.im);
    }
}

TEST(ShadedMap, ValuesBeyondTheRangeShadeAsTheWidenedEnd)
{
    // Every node the high cell touches lies beyond 0.11 in both models (a quarter of the cell's
    // value at least), so both shade alike though unclamped their slopes would differ.
    const ararofdoubleM clamped = ShadedGreyLevels(oneCell(0.0, 2.0, 0.0, 0.1));
    const ararofdoubleM atEnd = ShadedGreyLevels(oneCell(0.0, 3.0, 0.0, 0.1));
    // An empty result would skip the loops below and pass without comparing anything.
    ASSERT_FALSE(clamped.empty());
    for (std::size_t i = 0; i < clamped.size(); ++i)
        for (std::size_t j = 0; j < clamped[i].size(); ++j)
            EXPECT_NEAR(clamped[i][j], atEnd[i][j], 1e-9);
}

TEST(ShadedMap, AnEmptyOrMismatchedModelGivesNothing)
{
    ShadedMapInput in = oneCell(0.0, 1.0, 0.0, 1.0);
    in.cells.clear();
    EXPECT_TRUE(ShadedGreyLevels(in).empty());
    in = oneCell(0.0, 1.0, 0.0, 1.0);
    // Nine x nodes are left for nine columns of cells, one too few.
    in.x.pop_back();
    EXPECT_TRUE(ShadedGreyLevels(in).empty());
}

}  // namespace KESTRANE_UNITY_ID
