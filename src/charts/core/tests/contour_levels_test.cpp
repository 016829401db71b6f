// The level editor's computations: "Automatic" levels, the histogram over the levels, the XYZ
// text of the points (against a file written by an independent script) and the smooth picture's
// texture coordinates.

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "charts/core/contour_levels.h"

using namespace kestrane;

namespace KESTRANE_UNITY_ID {

std::string readBytes(const std::filesystem::path &p)
{
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void expectNear(const arofdoubleM &got, const arofdoubleM &want)
{
    ASSERT_EQ(got.size(), want.size());
    for (std::size_t i = 0; i < got.size(); ++i)
        EXPECT_NEAR(got[i], want[i], 1e-9 * std::max(1.0, std::fabs(want[i]))) << "level " << i;
}

TEST(AutomaticLevels, SpreadRoundedAndSnapped)
{
    struct Case {
        double min, max;
        bool log;
        std::size_t count;
        bool changed;
        arofdoubleM want; // empty: the levels as they were
    };
    const Case cases[] = {
        {-100, 100, false, 5, true, {-100, -50, 0, 50, 100}},
        // -33.3 and 33.3 round to -30 and 30; -30 lies between a negative and a positive level.
        {-100, 100, false, 4, true, {-100, 0, 30, 100}},
        {1, 1000, true, 4, true, {1, 10, 100, 1000}},
        {0, 1000, true, 4, false, {}},   // log with a minimum of 0
        {-5, 1000, true, 4, false, {}},
        {10, 10, false, 4, false, {}},   // min not below max
        {20, 10, false, 4, false, {}},
        {0, kMissing, false, 4, false, {}},
        {0.12, 0.9, false, 3, true, {0.1, 0.5, 0.9}}, // steps below 1
        {3, 7, false, 1, true, {3}},      // one level takes the minimum
    };
    for (const Case &c : cases) {
        arofdoubleM levels(c.count, 42.0);
        EXPECT_EQ(AutomaticLevels(levels, c.min, c.max, c.log), c.changed) << c.min << ".." << c.max;
        if (c.want.empty()) {
            EXPECT_EQ(levels, arofdoubleM(c.count, 42.0));
        } else {
            expectNear(levels, c.want);
        }
    }
}

TEST(LevelHistogram, FiveBinsPerIntervalWithAndWithoutLog)
{
    const arofdoubleM values = {-50, 0, 1, 2, 0.5, -5, 20, 29, 1e31, kMissing, 150};
    struct Case {
        arofdoubleM levels;
        bool log;
        std::vector<std::pair<int, int>> bins; // (bin, count); every other bin empty
        std::size_t binCount;
    };
    const Case cases[] = {
        // Bounds -1e30, -8, -6, ..., 28, 1e30: 0 falls on the bound closing bin 4.
        {{0, 10, 20}, false, {{0, 1}, {2, 1}, {4, 1}, {5, 3}, {14, 1}, {19, 2}}, 20},
        // Linear levels 1, 10, 100: bounds -1e30, -6.2, -4.4, -2.6, -0.8, 1, 2.8, ...
        {{1, 10, 100}, false, {{0, 1}, {1, 1}, {4, 3}, {5, 1}, {10, 1}, {11, 1}, {17, 1}}, 20},
        // In ln: bounds at 10^(k/5 - 1), the outermost ones replaced.
        {{1, 10, 100}, true, {{0, 3}, {3, 1}, {4, 1}, {6, 1}, {11, 1}, {12, 1}, {15, 1}}, 20},
        // A level not above 0 keeps the bins linear.
        {{0, 10, 20}, true, {{0, 1}, {2, 1}, {4, 1}, {5, 3}, {14, 1}, {19, 2}}, 20},
        {{}, false, {}, 0},
    };
    for (const Case &c : cases) {
        const arofintM h = LevelHistogram(c.levels, values, c.log);
        ASSERT_EQ(h.size(), c.binCount);
        arofintM want(c.binCount, 0);
        for (const auto &[bin, count] : c.bins)
            want[std::size_t(bin)] = count;
        EXPECT_EQ(h, want) << "log " << c.log << " first level " << (c.levels.empty() ? 0 : c.levels[0]);
    }
}

TEST(XyzText, OneHundredFiftyPointsAsTheScriptWroteThem)
{
    // Values 10, 100, 0, -1, 1000, 0.1, 1 in turn; the first, the 100th and the last are 10.
    const arofdoubleM pattern = {10, 100, 0, -1, 1000, 0.1, 1};
    ContourSection s;
    for (int i = 0; i < 150; ++i) {
        const double v = i == 0 || i == 99 || i == 149 ? 10 : pattern[std::size_t(i % 7)];
        s.AddPoint(false, 2.5 * i, (i % 5) * 3.0, v);
    }
    s.logscale = true;
    XyzAxes axes;
    axes.leftFactor = -1; // depth shown as negative: elevations
    axes.leftOffset = 2;
    axes.leftInverted = true;
    EXPECT_EQ(XyzText(s, axes),
              readBytes(std::filesystem::path(KESTRANE_TEST_DATA) / "contour" / "points150_log.dat"));
}

TEST(XyzText, LinearPointsAreRaisedByAMillionth)
{
    ContourSection s;
    s.AddPoint(false, 1, 2, 7);
    s.AddPoint(false, -3, 4, 6);
    s.AddPoint(false, 5, 6, 7);
    XyzAxes axes;
    axes.bottomFactor = 0.001; // metres shown as kilometres
    EXPECT_EQ(XyzText(s, axes), "X Y  Z\r\n"
                                " 1.00000000000000E-0003  2.00000000000000E+0000  7.00000100000000E+0000\r\n"
                                "-3.00000000000000E-0003  4.00000000000000E+0000  6.00000000000000E+0000\r\n"
                                " 5.00000000000000E-0003  6.00000000000000E+0000  7.00000000000000E+0000\r\n");
    EXPECT_EQ(XyzText(ContourSection{}, axes), "X Y  Z\r\n");
}

TEST(ValueToTexCoord, PlaceInTheRangeLimitedToOneAndNinetyNinePercent)
{
    ContourSection s;
    s.minvalue = 10;
    s.maxvalue = 110;
    struct Case {
        bool log;
        double v, want;
    };
    const Case cases[] = {
        {false, 60, 0.5},  {false, 35, 0.25}, {false, 10, 0.01}, {false, -1e9, 0.01},
        {false, 1e9, 0.99}, {false, std::nan(""), 0.01},
        {true, std::sqrt(1100.0), 0.5}, {true, 0, 0.01}, {true, -5, 0.01}, {true, 1e9, 0.99},
    };
    for (const Case &c : cases) {
        s.logscale = c.log;
        EXPECT_NEAR(s.ValueToTexCoord(c.v), c.want, 1e-12) << c.v << " log " << c.log;
    }
    // The logarithmic scale over a range that reaches 0 works linearly.
    s.minvalue = 0;
    s.maxvalue = 100;
    s.logscale = true;
    EXPECT_NEAR(s.ValueToTexCoord(25), 0.25, 1e-12);
}

}  // namespace KESTRANE_UNITY_ID
