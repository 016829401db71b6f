#include <gtest/gtest.h>

#include <cmath>
#include <thread>

#include "numerics/spline.h"

using namespace kestrane;

namespace KESTRANE_UNITY_ID {
double cubic(double u) { return 2.0 - 0.5 * u + 0.25 * u * u - 0.04 * u * u * u; }
double parabola(double u) { return 1.0 + 3.0 * u - 2.0 * u * u; }

TEST(Spline, ReproducesPolynomialsItCanHold)
{
    struct Case {
        arofdoubleM x;
        double (*f)(double);
    };
    // Uneven spacing on purpose; queries inside, on nodes and beyond both ends.
    const Case cases[] = {
        {{-1, 0.5, 2, 4.5}, cubic},
        {{-3, -1, 0, 0.7, 2.2, 3, 6}, cubic},
        {{0, 1.5, 2}, parabola}, // three points: one parabola
    };
    for (const auto &c : cases) {
        arofdoubleM y;
        for (double u : c.x)
            y.push_back(c.f(u));
        for (double u : {-2.0, -1.0, 0.0, 0.3, 1.7, 2.0, 3.9, 4.5, 7.0})
            EXPECT_NEAR(SplineValue(c.x, y, u), c.f(u), 1e-12 * (1 + std::fabs(c.f(u))))
                << u << " with " << c.x.size() << " points";
    }
    // Two points: the straight line, also outside.
    EXPECT_DOUBLE_EQ(SplineValue({1, 3}, {2, 6}, 5), 10);
}

TEST(Spline, CoefficientsOfShortTables)
{
    arofdoubleM b, c, d;
    SplineCoeffs({}, {}, b, c, d);
    EXPECT_TRUE(b.empty() && c.empty() && d.empty());
    SplineCoeffs({4}, {9}, b, c, d);
    EXPECT_EQ(b, arofdoubleM{0});
    EXPECT_EQ(SplineEval({4}, {9}, b, c, d, 100), 9); // one point: its value everywhere
    EXPECT_EQ(SplineEval({}, {}, {}, {}, {}, 1), 0);
    // A position that is not a number ends the interval search instead of looping forever.
    SplineCoeffs({0, 1, 2, 3}, {0, 1, 4, 9}, b, c, d);
    EXPECT_TRUE(std::isnan(SplineEval({0, 1, 2, 3}, {0, 1, 4, 9}, b, c, d, NAN)));
    SplineCoeffs({0, 2}, {1, 5}, b, c, d);
    EXPECT_EQ(b, (arofdoubleM{2, 2}));
    EXPECT_EQ(c, (arofdoubleM{0, 0}));
}

TEST(Spline, CachedIntervalFollowsQueriesInAnyOrder)
{
    const arofdoubleM x{0, 1, 2, 3, 4, 5, 6, 7};
    arofdoubleM y, b, c, d;
    for (double u : x)
        y.push_back(std::sin(u));
    SplineCoeffs(x, y, b, c, d);
    int interval = 1;
    // The cache must not change a result (at a node either neighbour's polynomial may serve):
    // jump around, revisit, go past both ends.
    for (double u : {0.5, 0.6, 6.5, 1.2, 7.0, 9.0, -1.0, 3.0, 3.0, 2.999, 0.0}) {
        int fresh = 1;
        const double expected = SplineEval(x, y, b, c, d, u, fresh);
        EXPECT_NEAR(SplineEval(x, y, b, c, d, u, interval), expected, 1e-15) << u;
        EXPECT_GE(interval, 1);
        EXPECT_LE(interval, 8);
    }
    // Beyond the last point the polynomial of the last point's coefficients is used.
    EXPECT_DOUBLE_EQ(SplineEval(x, y, b, c, d, 8.0, interval), y[7] + b[7] + c[7] + d[7]);
    // A stale cache from a longer table is reset, not trusted.
    interval = 50;
    EXPECT_EQ(SplineEval(x, y, b, c, d, 2.5, interval),
              SplineEval(x, y, b, c, d, 2.5));
}

TEST(Spline, ThreadsDoNotShareTheCache)
{
    const arofdoubleM x{0, 1, 2, 3, 4};
    const arofdoubleM y{0, 1, 8, 27, 64};
    arofdoubleM b, c, d;
    SplineCoeffs(x, y, b, c, d);
    auto sweep = [&](double from, double to, double &err) {
        err = 0;
        for (int k = 0; k <= 2000; ++k) {
            const double u = from + (to - from) * k / 2000.0;
            int fresh = 1;
            err = std::max(err, std::fabs(SplineEval(x, y, b, c, d, u) -
                                          SplineEval(x, y, b, c, d, u, fresh)));
        }
    };
    double e1 = 1, e2 = 1;
    std::thread t1(sweep, 0.0, 4.0, std::ref(e1)), t2(sweep, 4.0, 0.0, std::ref(e2));
    t1.join();
    t2.join();
    EXPECT_EQ(e1, 0);
    EXPECT_EQ(e2, 0);
}

TEST(Smooth3, Weights)
{
    const arofdoubleM three{1, 2, 3};
    EXPECT_EQ(Smooth3(three, 2), three);
    EXPECT_TRUE(Smooth3({}, 2).empty());
    EXPECT_EQ(Smooth3({0, 0, 6, 0}, 1), (arofdoubleM{0, 2, 2, 3}));
    EXPECT_EQ(Smooth3({4, 4, 4, 4, 4}, 3), (arofdoubleM{4, 4, 4, 4, 4}));
}

}  // namespace KESTRANE_UNITY_ID
