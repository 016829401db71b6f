// The colour bar's value scale (tick search, label rounding and decimals with fixed text
// measures), the value -> colour and texture mappings of the mesh section, and the histogram
// colours.

#include <gtest/gtest.h>

#include <cmath>

#include "charts/section2d/mesh_colors.h"
#include "charts/section2d/mesh_picture.h"
#include "charts/section2d/value_scale.h"
#include "numerics/interpolation.h"

using namespace kestrane;

namespace KESTRANE_UNITY_ID {

// A monospaced label font: 6 pixels a character.
double sixPerChar(std::string_view s)
{
    return 6.0 * double(s.size());
}

ScaleTextMetrics fixedMetrics()
{
    return {12.0, sixPerChar};
}

std::vector<std::string> texts(const std::vector<ScaleTick> &ticks)
{
    std::vector<std::string> out;
    for (const ScaleTick &t : ticks)
        out.push_back(t.text);
    return out;
}

TEST(ChooseTickStep, HundredOnThreeHundredPixelsTicksEveryFive)
{
    // Candidates 100, 50, 10, 5, 100, 50, 10; step 5 covers 12 * 22 / 300 = 88 %, the closest to 70 %.
    const arofdoubleM t = ChooseTickStep(12, 300, 100, 0);
    ASSERT_EQ(t.size(), 21u);
    for (std::size_t i = 0; i < t.size(); ++i)
        EXPECT_DOUBLE_EQ(t[i], 5.0 * double(i));
}

TEST(ChooseTickStep, ShortBarGetsOneMiddleTick)
{
    // Three labels of 12 pixels do not fit into 30.
    const arofdoubleM t = ChooseTickStep(12, 30, 100, 0);
    ASSERT_EQ(t.size(), 1u);
    EXPECT_DOUBLE_EQ(t[0], 50);
}

TEST(ChooseTickStep, TicksStayInsideAnOffsetRange)
{
    // 0.37 .. 2.93: the ticks start at the first multiple of the step above the minimum.
    const arofdoubleM t = ChooseTickStep(12, 200, 2.93, 0.37);
    ASSERT_GE(t.size(), 2u);
    EXPECT_GE(t.front(), 0.37);
    EXPECT_LE(t.back(), 2.93);
    const double step = t[1] - t[0];
    EXPECT_LT(t.front() - step, 0.37);
    EXPECT_GT(t.back() + step, 2.93);
}

TEST(ChooseTickStep, EmptyOrBrokenRangeGivesNothing)
{
    EXPECT_TRUE(ChooseTickStep(12, 300, 5, 5).empty());
    EXPECT_TRUE(ChooseTickStep(12, 300, 1, 5).empty());
    EXPECT_TRUE(ChooseTickStep(12, 300, INFINITY, 0).empty());
    EXPECT_TRUE(ChooseTickStep(12, 300, NAN, 0).empty());
}

TEST(ChooseLabelStep, WidthsDecideTheStep)
{
    // "000" is 18 pixels: steps 100 (9 %), 50 (12 %), 10 (36 %, within 15 % of 50 %) -> stop.
    const arofdoubleM t = ChooseLabelStep(sixPerChar, 600, 100, 0);
    ASSERT_EQ(t.size(), 11u);
    EXPECT_DOUBLE_EQ(t[1] - t[0], 10);
    // Below 1 the model label grows by a point and decimals: 1 ("0", 6 %), 0.5 ("0.0", 24 %),
    // 0.1 ("0.00", 96 %), 0.2 ("0.0", 42 %) -> six ticks 0 .. 1.
    const arofdoubleM u = ChooseLabelStep(sixPerChar, 300, 1, 0);
    ASSERT_EQ(u.size(), 6u);
    EXPECT_NEAR(u[1], 0.2, 1e-12);
    EXPECT_NEAR(u.back(), 1.0, 1e-12);
}

TEST(RoundLabels, FloatingNoiseIsRemoved)
{
    arofdoubleM v = {0.1, 0.2, 0.30000000000000004, 0.4};
    RoundLabels(v, 0.05);
    EXPECT_EQ(v[2], 0.3);
    arofdoubleM big = {5, 10.000000001, 15};
    RoundLabels(big, 0.05);
    EXPECT_EQ(big[1], 10);
    // A single value has no spacing to measure by and stays.
    arofdoubleM one = {0.30000000000000004};
    RoundLabels(one, 0.05);
    EXPECT_EQ(one[0], 0.30000000000000004);
}

TEST(RoundLabels, TinyValueBetweenOppositeSignsBecomesZero)
{
    arofdoubleM v = {-0.1, 1e-17, 0.1};
    RoundLabels(v, 0.05);
    EXPECT_EQ(v[1], 0.0);
    EXPECT_FALSE(std::signbit(v[1]));
    EXPECT_EQ(v[0], -0.1);
    EXPECT_EQ(v[2], 0.1);
}

TEST(LabelDecimals, ByTickAndSpacing)
{
    struct Case {
        arofdoubleM ticks;
        std::vector<std::string> expected;
    };
    const Case cases[] = {
        {{0, 0.5, 1}, {"0.0", "0.5", "1.0"}},
        {{0, 20, 40}, {"0", "20", "40"}},
        {{0.05}, {"0.05"}},
        {{0}, {"0"}},
        // 0.3 - 0.2 is 0.09999999999999998 in doubles: still one decimal.
        {{0.1, 0.2, 0.3}, {"0.1", "0.2", "0.3"}},
        {{-0.5, 0, 0.5}, {"-0.5", "0.0", "0.5"}},
        // 1 and 1.58 differ by 0.58: one decimal, which the last tick keeps.
        {{1, 1.58, 2.51}, {"1.0", "1.6", "2.5"}},
        {{1000, 500, 0}, {"1000", "500", "0"}},
    };
    for (const Case &c : cases) {
        const std::vector<int> d = LabelDecimals(c.ticks);
        std::vector<std::string> got;
        for (std::size_t i = 0; i < c.ticks.size(); ++i)
            got.push_back(ScaleLabelText(c.ticks[i], d[i]));
        EXPECT_EQ(got, c.expected);
    }
}

TEST(ValueScaleTicks, ReversedVerticalLinearScale)
{
    const auto t = ValueScaleTicks(0, true, true, 1.0, 300, 100, 0, kScaleLinear, fixedMetrics());
    ASSERT_EQ(t.size(), 21u);
    EXPECT_EQ(t.front().text, "100");
    EXPECT_DOUBLE_EQ(t.front().position, 0);
    EXPECT_EQ(t.back().text, "0");
    EXPECT_DOUBLE_EQ(t.back().position, 300);
    EXPECT_DOUBLE_EQ(t[10].position, 150);
}

TEST(ValueScaleTicks, SteppedPaletteTicksItsSteps)
{
    // Four steps over 0..100: the inner step boundaries, largest first on a reversed bar.
    const auto t = ValueScaleTicks(4, true, true, 1.0, 300, 100, 0, kScaleLinear, fixedMetrics());
    EXPECT_EQ(texts(t), (std::vector<std::string>{"75", "50", "25"}));
    EXPECT_DOUBLE_EQ(t[0].position, 75);
}

TEST(ValueScaleTicks, LogarithmicScaleTicksInDecadeUnits)
{
    const auto t = ValueScaleTicks(0, true, false, 1.0, 300, 1000, 1, kScaleLog, fixedMetrics());
    ASSERT_GE(t.size(), 4u);
    EXPECT_EQ(t.front().value, 1);
    EXPECT_DOUBLE_EQ(t.front().position, 0);
    EXPECT_EQ(t.back().value, 1000);
    EXPECT_EQ(t.back().text, "1000");
    // Positions are log10 of the (rounded) values along the bar.
    for (const ScaleTick &k : t)
        EXPECT_NEAR(k.position, std::log10(k.value) / 3 * 300, 1e-9) << k.value;
}

TEST(ValueScaleTicks, PseudoLogarithmicScaleCrossesZero)
{
    const auto t = ValueScaleTicks(0, true, false, 1.0, 400, 1000, -1000, kScalePseudoLog, fixedMetrics());
    ASSERT_GE(t.size(), 3u);
    bool hasZero = false;
    for (const ScaleTick &k : t) {
        hasZero = hasZero || k.value == 0;
        EXPECT_GE(k.position, -1e-9);
        EXPECT_LE(k.position, 400 + 1e-9);
    }
    EXPECT_TRUE(hasZero);
    // The pseudo-logarithm is odd: 0 sits in the middle of a symmetric range.
    for (const ScaleTick &k : t) {
        if (k.value == 0) {
            EXPECT_NEAR(k.position, 200, 1e-9);
        }
    }
}

TEST(ValueScaleTicks, LogarithmOfARangeReachingZeroDrawsNoTicks)
{
    EXPECT_TRUE(ValueScaleTicks(0, true, true, 1.0, 300, 10, -10, kScaleLog, fixedMetrics()).empty());
}

// --- value -> colour --------------------------------------------------------------------------

TEST(ValueToColorIndex, LinearLogAndPseudoLog)
{
    struct Case {
        ColorScale scale;
        double v;
        int expected;
    };
    const Case cases[] = {
        {{0, 100, 0, 1}, 50, 512},        // 1023 * 0.5 = 511.5 rounds to the even 512
        {{0, 100, 0, 1}, -5, 0},          // below the range: the first colour
        {{0, 100, 0, 1}, 500, 1023},      // above: the last
        {{0, 100, 0, 1}, kMissing, 1023}, // the missing-value marker is not treated apart
        {{0, 100, 0, 1}, NAN, 0},
        {{5, 5, 0, 1}, 5, 0},             // an empty range: the first colour
        {{1, 100, 1, 1}, 10, 512},        // ln 10 / ln 100 = 0.5
        {{-100, 100, 2, 1}, 0, 512},      // pseudo-log is odd: 0 in the middle
    };
    for (const Case &c : cases)
        EXPECT_EQ(ValueToColorIndex(c.scale, c.v, 1023), c.expected) << c.v;
}

TEST(ValueToTexCoord, LimitedToTheInnerTexels)
{
    const ColorScale s{0, 10, 0, 1};
    EXPECT_DOUBLE_EQ(ValueToTexCoord(s, 5), 0.5);
    EXPECT_DOUBLE_EQ(ValueToTexCoord(s, -1), 0.01);
    EXPECT_DOUBLE_EQ(ValueToTexCoord(s, 11), 0.99);
    EXPECT_DOUBLE_EQ(ValueToTexCoord({3, 3, 0, 1}, 3), 0.01);
    EXPECT_DOUBLE_EQ(ValueToTexCoord({1, 100, 1, 1}, -4), 0.01); // no logarithm of a negative value
}

TEST(ValueDifference, PercentOfTheRangeOnTheScale)
{
    const ColorScale s{0, 10, 0, 1};
    EXPECT_DOUBLE_EQ(ValueDifference(s, 2, 3.5), 15);
    EXPECT_DOUBLE_EQ(ValueDifference(s, 2, 2.5), 5);
    EXPECT_DOUBLE_EQ(ValueDifference(s, -5, 20), 100); // both limited to the range first
    EXPECT_NEAR(ValueDifference({1, 100, 1, 1}, 1, 10), 50, 1e-12);
    // A zero range divides by 1e-10 instead of 0.
    EXPECT_DOUBLE_EQ(ValueDifference({5, 5, 0, 1}, 5, 5), 0);
}

TEST(SmoothNodeValues, MeanOfTheFourCellsAroundEachNode)
{
    // Two columns of two rows, 0 and 10: the middle node line is 5, the border nodes keep
    // their own cells' values.
    const ararofdoubleM grid = {{0, 0}, {10, 10}};
    const ararofdoubleM n = SmoothNodeValues(grid, 0);
    ASSERT_EQ(n.size(), 3u);
    ASSERT_EQ(n[0].size(), 3u);
    for (int j = 0; j < 3; ++j) {
        EXPECT_DOUBLE_EQ(n[0][std::size_t(j)], 0);
        EXPECT_DOUBLE_EQ(n[1][std::size_t(j)], 5);
        EXPECT_DOUBLE_EQ(n[2][std::size_t(j)], 10);
    }
    // A uniform model stays uniform, border nodes included.
    for (const arofdoubleM &col : SmoothNodeValues({{7, 7, 7}, {7, 7, 7}}, 0))
        for (const double v : col)
            EXPECT_DOUBLE_EQ(v, 7);
    // Geometric mean on the logarithmic scale.
    EXPECT_NEAR(SmoothNodeValues({{1, 1}, {100, 100}}, 1)[1][1], 10, 1e-12);
}

// --- histogram colours ------------------------------------------------------------------------

TGradPalette sixKeys()
{
    TGradPalette p;
    p.Colors = {0x000000, 0x0000FF, 0x00FF00, 0xFF0000, 0x00FFFF, 0xFFFFFF};
    p.Positions.clear();
    p.CheckPositions();
    return p;
}

TEST(HistogramColors, KeyColoursFollowTheQuantiles)
{
    // Values spread evenly over 50..100 in a range 0..100. A value counts in the bin whose level
    // is nearest, so the cumulative count at level L is N (L + h/2 - 50) / 50 with h the bin
    // spacing; the inner key k of six reaches the share k/5 at L = 50 + 10 k - h/2.
    const int N = 20000;
    ararofdoubleM grid(1);
    for (int i = 0; i < N; ++i)
        grid[0].push_back(50 + 50.0 * (i + 0.5) / N);
    TGradPalette p = sixKeys();
    const arofintM table = HistogramColors(p, 1023, 100, 0, 25, grid, 0, 1.0);
    EXPECT_EQ(table.size(), 1024u);
    const double h = 100.0 / 24;
    for (int k = 1; k < 5; ++k)
        EXPECT_NEAR(p.Positions[std::size_t(k)], 50 + 10 * k - h / 2, 0.05) << k;
    EXPECT_DOUBLE_EQ(p.Positions.front(), 0);
    EXPECT_DOUBLE_EQ(p.Positions.back(), 100);
    // The colour table follows the moved keys: below 50 % only the first band's colours.
    EXPECT_EQ(table[std::size_t(1023 * 0.4)], PaletteColors(1023, p.Colors, p.Positions)[std::size_t(1023 * 0.4)]);
}

TEST(HistogramColors, AllValuesAtTheMinimumFollowTheFormula)
{
    // Every value in the first bin raises all cumulative counts alike, so the counts keep the
    // 0.1 i spacing they start with and the inner keys stay evenly spaced. (A description of this
    // case puts them all at 0 %; the counting rule it gives does not, and the rule is followed.)
    ararofdoubleM grid = {arofdoubleM(500, -3.0)};
    TGradPalette p = sixKeys();
    HistogramColors(p, 1023, 7, -3, 25, grid, 0, 1.0);
    for (int k = 0; k < 6; ++k)
        EXPECT_NEAR(p.Positions[std::size_t(k)], 20.0 * k, 1e-9) << k;
}

TEST(HistogramColors, EmptyRangeOnlyRebuildsTheTable)
{
    ararofdoubleM grid = {{1, 2, 3}};
    TGradPalette p = sixKeys();
    const arofdoubleM before = p.Positions;
    const arofintM table = HistogramColors(p, 99, 2, 2, 25, grid, 0, 1.0);
    EXPECT_EQ(p.Positions, before);
    EXPECT_EQ(table.size(), 100u);
}

TEST(HistogramColors, PseudoLogarithmicScaleUsesItsTransform)
{
    // Values spread evenly in pseudo-logarithmic units over -500..500: on that scale each key
    // colour covers an equal part, so the keys stay evenly spaced (on a linear scale the inner
    // keys would crowd round the middle).
    const double a = 1.0;
    const double top = PseudoLog(a, 500);
    ararofdoubleM grid(1);
    for (int i = 0; i <= 4000; ++i)
        grid[0].push_back(PseudoLogInv(a, -top + 2 * top * i / 4000.0));
    TGradPalette p;
    p.Colors = {0x000000, 0x404040, 0x808080, 0xC0C0C0, 0xFFFFFF};
    p.Positions.clear();
    p.CheckPositions();
    HistogramColors(p, 1023, 500, -500, 25, grid, 2, a);
    EXPECT_NEAR(p.Positions[1], 25, 2.5);
    EXPECT_NEAR(p.Positions[2], 50, 2.5);
    EXPECT_NEAR(p.Positions[3], 75, 2.5);
}

}  // namespace KESTRANE_UNITY_ID
