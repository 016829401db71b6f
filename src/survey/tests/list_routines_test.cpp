#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>

#include "survey/list_routines.h"

using namespace kestrane;

TEST(AddDistinctPoint, Rules)
{
    arofcomplexM list;
    AddDistinctPoint(list, {0, 1}, 1e-5);
    AddDistinctPoint(list, {kMissing, 2}, 1e-5);    // missing position
    AddDistinctPoint(list, {0.000009, 3}, 1e-5);    // strictly closer than the tolerance
    AddDistinctPoint(list, {0.0000101, 4}, 1e-5);   // just beyond it
    AddDistinctPoint(list, {-5, 5}, 1e-5);
    EXPECT_EQ(list, (arofcomplexM{{0, 1}, {0.0000101, 4}, {-5, 5}}));
}

TEST(AddTopoPoint, Rules)
{
    arpoi3d list;
    AddTopoPoint(list, 0, 0, 1);
    AddTopoPoint(list, kMissing, 0, 2);
    AddTopoPoint(list, 0.000001, 0.000001, 3); // near in both x and y
    AddTopoPoint(list, 0, 1, 4);               // near in x only
    AddTopoPoint(list, 1, 0, 5);               // near in y only
    ASSERT_EQ(list.size(), 3u);
    EXPECT_EQ(list[0], (poi3d{0, 0, 1, {}}));
    EXPECT_EQ(list[1], (poi3d{0, 1, 4, {}}));
    EXPECT_EQ(list[2], (poi3d{1, 0, 5, {}}));
}

TEST(PointAdders, KeepWhatThePlainRoutinesKeep)
{
    // Values on a coarse lattice plus jitter around the tolerance, so that near and not-near
    // neighbours both occur often; the lists start non-empty.
    std::mt19937 rng(20240611);
    std::uniform_int_distribution<int> lattice(-30, 30);
    std::uniform_real_distribution<double> jitter(-2e-5, 2e-5);
    std::bernoulli_distribution missing(0.05);
    const auto value = [&] { return missing(rng) ? kMissing : lattice(rng) * 1e-5 + jitter(rng); };

    arofcomplexM plainProfile{{0, 0}}, fastProfile{{0, 0}};
    arpoi3d plainPlan{{1e-5, 0, 0, {}}}, fastPlan{{1e-5, 0, 0, {}}};
    DistinctPointAdder profile(fastProfile, 1e-5);
    TopoPointAdder plan(fastPlan);
    for (int i = 0; i < 3000; ++i) {
        const complexM p{value(), static_cast<double>(i)};
        AddDistinctPoint(plainProfile, p, 1e-5);
        profile.add(p);
        const double x = value(), y = lattice(rng) * 1e-5 + jitter(rng);
        AddTopoPoint(plainPlan, x, y, i);
        plan.add(x, y, i);
    }
    EXPECT_EQ(fastProfile, plainProfile);
    EXPECT_EQ(fastPlan, plainPlan);
    EXPECT_GT(plainProfile.size(), 20u);
    EXPECT_GT(plainPlan.size(), 200u);
}

// Values that mostly arrive in ascending order (a line's stations by position), where the adders
// build no index until one arrives lower than the largest kept: the same lists as the plain
// routines, before and after that value, from lists that start ascending or not.
TEST(PointAdders, AscendingArrivalsKeepWhatThePlainRoutinesKeep)
{
    const double inf = std::numeric_limits<double>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        const char *name;
        arofdoubleM start;
        int outOfOrderAt; // arrival that drops back below the run; -1: none
        arofdoubleM extra;  // arrivals after the run
    };
    const Case cases[] = {
        {"empty, sorted run", {}, -1, {}},
        {"ascending start", {-1.0, 0.0}, -1, {}},
        {"one drop back", {}, 700, {}},
        {"unsorted start", {5.0, -5.0}, -1, {}},
        {"missing and infinities", {}, -1, {kMissing, inf, inf, 1.0, -inf, kMissing}},
        {"NaN in the run", {}, -1, {nan, 3.0, nan, 2.0}},
        {"NaN first", {nan}, -1, {1.0, 1.0}},
    };
    for (const Case &c : cases) {
        std::mt19937 rng(11);
        std::uniform_real_distribution<double> step(0.0, 2.5e-5);
        arofdoubleM arrivals;
        double v = -0.004;
        for (int k = 0; k < 1500; ++k) {
            v += (k % 3 == 0) ? 0.0 : step(rng); // repeats, near and not-near neighbours
            arrivals.push_back(k % 211 == 5 ? kMissing : v);
            if (k == c.outOfOrderAt)
                arrivals.push_back(v - 0.002);
        }
        arrivals.insert(arrivals.end(), c.extra.begin(), c.extra.end());

        arofdoubleM plainValues = c.start, fastValues = c.start;
        arofcomplexM plainPoints, fastPoints;
        for (const double s : c.start)
            plainPoints.push_back({s, 0.0});
        fastPoints = plainPoints;
        {
            DistinctValueAdder values(fastValues, 1e-5);
            DistinctPointAdder points(fastPoints, 1e-5);
            values.reserve(arrivals.size());
            points.reserve(arrivals.size());
            for (std::size_t k = 0; k < arrivals.size(); ++k) {
                AddDistinctValue(plainValues, arrivals[k], 1e-5);
                values.add(arrivals[k]);
                AddDistinctPoint(plainPoints, {arrivals[k], double(k)}, 1e-5);
                points.add({arrivals[k], double(k)});
            }
        }
        ASSERT_EQ(fastValues.size(), plainValues.size()) << c.name;
        for (std::size_t k = 0; k < plainValues.size(); ++k) {
            const double a = fastValues[k], b = plainValues[k];
            EXPECT_TRUE(a == b || (std::isnan(a) && std::isnan(b))) << c.name << " " << k;
        }
        ASSERT_EQ(fastPoints.size(), plainPoints.size()) << c.name;
        for (std::size_t k = 0; k < plainPoints.size(); ++k) {
            const complexM a = fastPoints[k], b = plainPoints[k];
            EXPECT_TRUE((a.re == b.re || (std::isnan(a.re) && std::isnan(b.re))) && a.im == b.im)
                << c.name << " " << k;
        }
        EXPECT_GT(plainValues.size(), 200u) << c.name;
        EXPECT_LT(plainValues.size(), 1400u) << c.name;
    }
}
