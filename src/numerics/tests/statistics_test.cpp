/*
 * Runs the statistics helpers on missing, tied, empty and extreme inputs and compares the results
 * exactly. Fixed tables pair inputs with expected results; the robust mean is also compared on
 * random arrays with a slow reference. Since kMissing is itself an expected result under
 * EXPECT_EQ, it has to compare equal to itself, which a NaN would not.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <random>

#include "numerics/statistics.h"

using namespace kestrane;

namespace KESTRANE_UNITY_ID {
constexpr double M = kMissing;

TEST(Statistics, CountSumMeanSkipMissing)
{
    struct Case {
        arofdoubleM in;
        int count;
        double sum, mean;
    };
    const Case cases[] = {
        {{1, M, 3}, 2, 4, 2},
        {{M}, 0, 0, M},
        {{}, 0, 0, M},
        {{-2.5}, 1, -2.5, -2.5},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(CountValid(c.in), c.count);
        EXPECT_EQ(SumValid(c.in), c.sum);
        EXPECT_EQ(MeanValid(c.in), c.mean);
    }
}

TEST(Statistics, RobustMeanCases)
{
    struct Case {
        arofdoubleM in;
        double out;
    };
    const Case cases[] = {
        {{1, 2, 100}, 2},        // 100 goes, then 1 (tie with 2, first in array order)
        {{2, 1, 100}, 1},        // the same tie now drops 2
        {{5}, 5},
        {{3, 3, 3}, 3},          // all equal the mean at once
        {{M}, M},
        {{}, M},
        {{M, 7, M}, 7},
        {{0.1, 0.1, 0.1}, 0.1},  // survivors equal: their value, not a rounded mean
        {{-4, 4}, 4},            // equally far: the first (-4) goes
        {{4, -4}, -4},
        {{1, 1, 1, 10, 10}, 1},
    };
    for (const auto &c : cases)
        EXPECT_EQ(RobustMean(c.in), c.out) << ::testing::PrintToString(c.in);
}

// The removal rule written out literally: rescan the survivors every time.
static double robustMeanByRescan(const arofdoubleM &v)
{
    std::vector<bool> active(v.size());
    int count = 0;
    for (std::size_t i = 0; i < v.size(); ++i)
        if (isValid(v[i])) {
            active[i] = true;
            ++count;
        }
    if (count == 0)
        return kMissing;
    // Each pass that does not return drops one element, so the loop ends at the latest with a
    // single survivor.
    for (;;) {
        double s = 0;
        for (std::size_t i = 0; i < v.size(); ++i)
            if (active[i])
                s += v[i];
        const double mean = s / count;
        bool allEqual = true;
        std::size_t far = 0;
        double farD = -1;
        for (std::size_t i = 0; i < v.size(); ++i)
            if (active[i]) {
                // Rounding can make the mean of equal values differ from them. Removal then goes
                // on, if need be down to one element, whose mean is the element itself.
                allEqual = allEqual && v[i] == mean;
                const double d = std::fabs(v[i] - mean);
                // Strictly greater keeps the first of equally far elements. For {1, 2, 100} the
                // mean is about 34.33 and 100 goes; then 1 and 2 are both 0.5 from 1.5, so 1 goes
                // and 2 is returned.
                if (d > farD) {
                    farD = d;
                    far = i;
                }
            }
        if (count <= 1 || allEqual)
            return mean;
        active[far] = false;
        --count;
    }
}

TEST(Statistics, RobustMeanAgreesWithRescanOnTiesAndOutliers)
{
    // Small integers give exact means, many ties, and repeated extreme values.
    std::mt19937 gen(7);
    std::uniform_int_distribution<int> len(1, 40), val(-6, 6), coin(0, 9);
    for (int trial = 0; trial < 400; ++trial) {
        arofdoubleM v(static_cast<std::size_t>(len(gen)));
        for (double &x : v)
            x = coin(gen) == 0 ? M : (coin(gen) == 1 ? 50.0 * val(gen) : val(gen));
        // Exact equality is fair here: the sums are integers of at most 40 * 300 in size, so they
        // carry no rounding in whatever order they are formed.
        EXPECT_EQ(RobustMean(v), robustMeanByRescan(v)) << ::testing::PrintToString(v);
    }
}

TEST(Statistics, MaxMinModesAndSentinels)
{
    struct Case {
        arofdoubleM in;
        // 0 takes every valid value, 1 only those above zero, 2 only those below. In mode 2 the
        // maximum is the value farthest from zero and the minimum the nearest: {3, -7, -2} gives
        // -7 and -2.
        int mode;
        double max, min;
    };
    const Case cases[] = {
        {{3, -7, M}, 0, 3, -7},
        {{3, -7, M}, 1, 3, 3},
        {{3, -7, M}, 2, -7, -7},
        {{3, -7, -2}, 2, -7, -2},
        {{-1, -2}, 1, kNothingLow, kNothingLow},
        {{1, 2}, 2, kNothingHigh, kNothingHigh},
        {{}, 0, kNothingLow, kNothingHigh},
        {{M, M}, 0, kNothingLow, kNothingHigh},
        {{0, 0}, 1, kNothingLow, kNothingLow}, // 0 is neither positive nor negative
        {{0, 0}, 2, kNothingHigh, kNothingHigh},
        {{-3e20}, 0, -3e20, -3e20},            // a value beyond the sentinel still counts
        {{1, 2}, 5, 0, 0},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(MaxValue(c.in, c.mode), c.max) << ::testing::PrintToString(c.in) << c.mode;
        EXPECT_EQ(MinValue(c.in, c.mode), c.min) << ::testing::PrintToString(c.in) << c.mode;
    }
    // The empty and the all-missing row must add nothing: the sentinel such a row gives on its own
    // must not displace a value found in another row.
    const ararofdoubleM grid{{1, -4}, {-9, 2}, {}, {M}};
    EXPECT_EQ(MaxValue2D(grid, 2), -9);
    EXPECT_EQ(MaxValue2D(grid, 0), 2);
    EXPECT_EQ(MinValue2D(grid, 2), -4);
    EXPECT_EQ(MinValue2D(grid, 1), 1);
    EXPECT_EQ(MinValue2D({}, 0), kNothingHigh);
}

TEST(Statistics, Sorts)
{
    struct Case {
        arofdoubleM in, out;
    };
    const Case cases[] = {
        {{}, {}},
        {{4}, {4}},
        {{3, 2, 1}, {1, 2, 3}},
        {{1, 3, 2, 3}, {1, 2, 3, 3}},
        {{1, 2, 2}, {1, 2, 2}},
        {{5, -1, 0, 5, -7, 2}, {-7, -1, 0, 2, 5, 5}},
    };
    for (const auto &c : cases) {
        // Both functions sort in place, so each gets its own copy of the input.
        auto a = c.in;
        SortAscending(a);
        EXPECT_EQ(a, c.out);
        auto b = c.in;
        sortarray(b);
        EXPECT_EQ(b, c.out);
    }
}

}  // namespace KESTRANE_UNITY_ID
