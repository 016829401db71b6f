#include <gtest/gtest.h>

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
