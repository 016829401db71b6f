/*
 * Checks linear interpolation, table lookup, a signed pseudo-logarithm and colour ramps against
 * values worked out by hand. One list of table cases goes through the single lookup first and
 * then, sorted, through the batch lookup, whose answers must equal the single ones exactly. Most
 * comparisons are exact because the chosen inputs give exact results; only pseudo-logarithm
 * results away from zero get a tolerance.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "numerics/color_values.h"
#include "numerics/interpolation.h"

using namespace kestrane;

TEST(Interpolation, LinInterp)
{
    // Both positions are 2, so there is no slope to follow: the first value, 8, comes back instead
    // of a division by zero.
    EXPECT_EQ(LinInterp(3, 2, 2, 8, 9), 8);
    EXPECT_EQ(LinInterp(5, 0, 10, 5, 7), 6);
    EXPECT_EQ(LinInterp(20, 0, 10, 0, 1), 2); // extrapolates
}

TEST(Interpolation, Table)
{
    const arofdoubleM xs{0, 10, 20}, ys{5, 7, -1};
    struct Case {
        double x, y;
    };
    // Inside, the segment's line counts: 15 is halfway from 7 to -1, so 3. Outside, the nearest
    // end value holds, unlike LinInterp.
    const Case cases[] = {{5, 6}, {-1, 5}, {0, 5}, {10, 7}, {15, 3}, {20, -1}, {21, -1}};
    for (const auto &c : cases)
        EXPECT_EQ(InterpTable(xs, ys, c.x), c.y) << c.x;
    EXPECT_EQ(InterpTable({}, {}, 1), 0);
    EXPECT_EQ(InterpTable({4}, {9}, 100), 9);

    arofdoubleM queries;
    for (const auto &c : cases)
        queries.push_back(c.x);
    std::sort(queries.begin(), queries.end());
    const auto many = InterpTableMany(queries, xs, ys);
    ASSERT_EQ(many.size(), queries.size());
    for (std::size_t i = 0; i < queries.size(); ++i)
        EXPECT_EQ(many[i], InterpTable(xs, ys, queries[i])) << queries[i];
    // Without a table there is still one result per query.
    EXPECT_EQ(InterpTableMany({1, 2}, {}, {}), (arofdoubleM{0, 0}));
}

TEST(Interpolation, Points)
{
    const arofcomplexM pts{{0, 5}, {10, 7}};
    EXPECT_EQ(InterpPoints(pts, 5), 6);
    EXPECT_EQ(InterpPoints(pts, -1), 5);
    EXPECT_EQ(InterpPoints(pts, 11), 7);
    EXPECT_EQ(InterpPoints({}, 3), 0);
}

TEST(PseudoLog, RoundTripAndShape)
{
    EXPECT_EQ(SignOf(0.0), 1);
    EXPECT_EQ(SignOf(-1e-300), -1);
    for (double a : {1e-3, 1.0, 7.5, 1e4})
        for (double v : {-1e6, -3.0, -1e-9, 0.0, 2e-7, 1.0, 123.0, 5e8}) {
            const double p = PseudoLog(a, v);
            // The error allowed grows with a as well as v: for a = 1e4 and v = -1e-9 it is 1e-8,
            // more than v itself, so there the sign check below tells more.
            EXPECT_NEAR(PseudoLogInv(a, p), v, 1e-12 * (std::fabs(v) + a)) << a << ' ' << v;
            EXPECT_EQ(SignOf(p), SignOf(v));
        }
    EXPECT_EQ(PseudoLog(3.0, 0.0), 0.0);
    // Magnitudes 10^k sit one decade from zero when a = 10^k / 9.
    EXPECT_NEAR(PseudoLog(100.0 / 9, -100.0), -1.0, 1e-15);
    // 1 + 999/1 = 1000, three decades.
    EXPECT_NEAR(PseudoLog(1.0, 999.0), 3.0, 1e-15);
}

TEST(Colors, InterpolateKeys)
{
    const int black = rgbColor(0, 0, 0), white = rgbColor(255, 255, 255);
    EXPECT_EQ(InterpolateColors(2, {black, white}),
              (arofintM{black, rgbColor(128, 128, 128), white})); // 127.5 rounds to even

    // Three keys over 4 steps: intervals 0..2 and 2..4 share index 2.
    const int red = rgbColor(255, 0, 0), blue = rgbColor(0, 0, 255);
    const auto r = InterpolateColors(4, {red, black, blue});
    EXPECT_EQ(r, (arofintM{red, rgbColor(128, 0, 0), black, rgbColor(0, 0, 128), blue}));

    // Uneven split: 3 keys over 5 steps cover 0..2 and 2..5.
    const auto u = InterpolateColors(5, {black, white, black});
    ASSERT_EQ(u.size(), 6u);
    EXPECT_EQ(u[2], white);
    // Index 3 is one third of the way from 2 to 5: 255 * 2/3 = 170.
    EXPECT_EQ(u[3], rgbColor(170, 170, 170));
    EXPECT_EQ(u[5], black);

    // As many keys as entries or more: copied as they stand, system colours included.
    const int sysBtnFace = static_cast<int>(0xFF00000Fu);
    // One step means two entries, so the third key is dropped.
    EXPECT_EQ(InterpolateColors(1, {sysBtnFace, white, black}), (arofintM{sysBtnFace, white}));
    // Fewer: a system colour is resolved before mixing.
    EXPECT_EQ(InterpolateColors(2, {sysBtnFace, sysBtnFace})[1], rgbColor(240, 240, 240));
    EXPECT_EQ(InterpolateColors(2, {white}), (arofintM{white, white, white}));
    EXPECT_EQ(InterpolateColors(1, {}), (arofintM{0, 0}));
    EXPECT_EQ(ColorToRGB(0x123456), 0x123456);
}
