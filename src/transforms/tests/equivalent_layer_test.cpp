// The equivalent layer against analytic fields: the Bouguer slab of a wide layer, and the upward
// continuation of a horizontal cylinder's field.

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <vector>

#include "numerics/number_text.h"
#include "numerics/worker_pool.h"
#include "scripted_questions.h"
#include "transforms/equivalent_layer.h"

using namespace kestrane;
using kestrane::testing::ScriptedQuestions;

namespace KESTRANE_UNITY_ID {

// Horizontal cylinder under x = 500 at depth 60 (depths grow downwards); its peak at the surface
// is 1 mGal.
constexpr double kCylinderX = 500.0;
constexpr double kCylinderDepth = 60.0;
constexpr double kCylinderK = 60.0;

double cylinder(double x, double depth)
{
    const double dz = kCylinderDepth - depth, dx = x - kCylinderX;
    return kCylinderK * dz / (dx * dx + dz * dz);
}

double cylinderDx(double x, double depth)
{
    const double dz = kCylinderDepth - depth, dx = x - kCylinderX;
    const double r2 = dx * dx + dz * dz;
    return -2.0 * kCylinderK * dz * dx / (r2 * r2);
}

survey cylinderLine(bool withGradients)
{
    survey s;
    s.method = kGravity;
    for (int i = 0; i <= 200; ++i) {
        obs p;
        p.position = 5.0 * i;
        p.grav = cylinder(p.position, 0.0);
        p.mag = kMissing;
        s.linepoints.push_back(p);
        if (withGradients && i % 2 == 0 && i < 200) {
            obs g = p;
            g.position += 2.5;
            g.gravcomp = kCompGrx;
            g.grav = cylinderDx(g.position, 0.0);
            s.linepoints.push_back(g);
        }
    }
    return s;
}

TEST(EquivalentLayer, AWideLayerGivesTheBouguerSlab)
{
    adata points;
    for (int i = 0; i <= 1000; ++i) {
        obs p;
        p.position = 10.0 * i;
        p.grav = 0.0;
        points.push_back(p);
    }
    const Expected<ararofdoubleM> G = CalcEqLayerMatrix(points, kGravity, {});
    ASSERT_TRUE(G);
    ASSERT_EQ(G->size(), 1000u);
    ASSERT_EQ((*G)[0].size(), 1001u);
    double sum = 0.0;
    for (const arofdoubleM &row : *G)
        sum += row[500];
    // 2π G ρ t in mGal for ρ = 1 g/cm³ and t = 10 m.
    const double slab = 2.0 * std::numbers::pi * 6.6732e-11 * 1000.0 * 10.0 * 1e5;
    EXPECT_NEAR(sum, slab, 0.005 * slab);
}

TEST(EquivalentLayer, ContinuesACylinderFieldUpwards)
{
    for (bool withGradients : {false, true}) {
        survey s = cylinderLine(withGradients);
        const adata before = s.linepoints.copy();
        ScriptedQuestions ask;
        ask.texts = {"20"};
        const Expected<bool> done = EqLayerTransform(s, {}, ask);
        ASSERT_TRUE(done) << done.error().message;
        ASSERT_TRUE(*done);
        EXPECT_EQ(ask.asked[0].caption, "Set height if substrated field");
        EXPECT_EQ(ask.asked[0].value, "0");
        ASSERT_EQ(s.linepoints.size(), before.size());
        double worst = 0.0;
        for (std::size_t i = 0; i < before.size(); ++i) {
            const obs &p = s.linepoints[i];
            EXPECT_EQ(p.position, before[i].position);
            if (p.position < 200.0 || p.position > 800.0)
                continue;
            const double expected = p.gravcomp == kCompGz
                ? cylinder(p.position, 0.0) - cylinder(p.position, -20.0)
                : cylinderDx(p.position, 0.0) - cylinderDx(p.position, -20.0);
            const double peak = p.gravcomp == kCompGz ? 1.0 : 0.0065;
            worst = std::max(worst, std::fabs(p.grav - expected) / peak);
        }
        EXPECT_LT(worst, 0.01) << (withGradients ? "with gradients" : "field only");
    }
}

TEST(EquivalentLayer, CancelOrABadHeightChangesNothing)
{
    survey s = cylinderLine(false);
    const adata before = s.linepoints.copy();
    ScriptedQuestions cancel;
    const Expected<bool> cancelled = EqLayerTransform(s, {}, cancel);
    ASSERT_TRUE(cancelled);
    EXPECT_FALSE(*cancelled);
    EXPECT_EQ(s.linepoints, before);
    ScriptedQuestions bad;
    bad.texts = {"abc"};
    EXPECT_FALSE(EqLayerTransform(s, {}, bad));
    EXPECT_EQ(s.linepoints, before);
}

// A height that lowers a station onto or into the layer is refused, naming the limit; above it
// the command runs. The field is taken 1.001 m above each station, gradient readings 0.005 m
// either side of it, and the layer's top is the ground (depth 0 without a mesh).
TEST(EquivalentLayer, AHeightThatPutsStationsIntoTheLayerIsRefused)
{
    struct Case {
        const char *name;
        double sensor; // sensor height of every station
        bool gradients;
        double limit;
    } cases[] = {
        {"sensors on the ground", 0.0, false, -1.001},
        {"sensors 2 m up", 2.0, false, -3.001},
        {"with vertical gradients", 0.0, true, -0.996},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Every other station of the cylinder's line: 101 stations 10 m apart.
        survey s = cylinderLine(false);
        adata thinned;
        for (std::size_t i = 0; i < s.linepoints.size(); i += 2)
            thinned.push_back(s.linepoints[i]);
        s.linepoints = thinned;
        for (obs &p : s.linepoints)
            p.gravheight = c.sensor;
        if (c.gradients)
            s.linepoints[7].gravcomp = kCompGrz;
        EXPECT_NEAR(EqLayerHeightLimit(s.linepoints, kGravity, {}), c.limit, 1e-12);
        const adata before = s.linepoints.copy();
        for (const double below : {c.limit - 10.0, c.limit}) {
            ScriptedQuestions ask;
            ask.texts = {ValueToStr(below, 3)};
            const Expected<bool> refused = EqLayerTransform(s, {}, ask);
            ASSERT_FALSE(refused) << below;
            EXPECT_EQ(refused.error().message,
                      "A height of " + ValueToStr(below, 3)
                          + " m puts stations at or below the equivalent layer: the height must "
                            "be above "
                          + ValueToStr(c.limit, 3) + " m.");
            EXPECT_EQ(s.linepoints, before);
        }
        ScriptedQuestions ask;
        ask.texts = {ValueToStr(c.limit + 0.01, 3)};
        const Expected<bool> done = EqLayerTransform(s, {}, ask);
        ASSERT_TRUE(done) << done.error().message;
        EXPECT_TRUE(*done);
        EXPECT_NE(s.linepoints, before);
    }
}

TEST(EquivalentLayer, FewerThanTwoStationsAreRefused)
{
    survey s = cylinderLine(false);
    for (std::size_t i = 1; i < s.linepoints.size(); ++i)
        s.linepoints[i].grav = kMissing;
    const adata before = s.linepoints.copy();
    ScriptedQuestions ask;
    ask.texts = {"20"};
    const Expected<bool> r = EqLayerTransform(s, {}, ask);
    EXPECT_FALSE(r);
    EXPECT_TRUE(ask.asked.empty());
    EXPECT_EQ(s.linepoints, before);
    survey empty;
    ASSERT_TRUE(EqLayerTransform(empty, {}, ask));
}

TEST(EquivalentLayer, InnerSolverReturnsItsBestIterateAndZeroForZero)
{
    const std::vector<std::vector<float>> N = {{4, 1, 0}, {1, 3, 1}, {0, 1, 2}};
    const arofdoubleM x = EqLayerBiCGStab(N, {1, 2, 3}, 1e-12, 50);
    // Solution of the system computed by hand: (1/6, 1/3, 4/3)... checked through the product.
    for (std::size_t i = 0; i < 3; ++i) {
        double row = 0.0;
        for (std::size_t j = 0; j < 3; ++j)
            row += N[i][j] * x[j];
        EXPECT_NEAR(row, static_cast<double>(i + 1), 1e-5);
    }
    for (double v : EqLayerBiCGStab(N, {0, 0, 0}, 1e-12, 50))
        EXPECT_EQ(v, 0.0);
}

// The strengths are the same bit for bit on the calling thread alone and on 1, 2, 4 and 8
// workers; on a pool the five trials of a pass are one dispatch, and the inner products of a
// layer this small never go to the workers.
TEST(EquivalentLayer, EveryPoolGivesTheSameStrengthsAndSmallProductsStayHome)
{
    const survey s = cylinderLine(false);
    const Expected<ararofdoubleM> G = CalcEqLayerMatrix(s.linepoints, kGravity, {});
    ASSERT_TRUE(G);
    arofdoubleM d;
    for (const obs &p : s.linepoints)
        d.push_back(p.grav);
    const Expected<arofdoubleM> alone = SolveEqLayer(*G, d);
    ASSERT_TRUE(alone);
    for (int workers : {1, 2, 4, 8}) {
        WorkerPool pool(20, workers);
        const Expected<arofdoubleM> shared = SolveEqLayer(*G, d, nullptr, &pool);
        ASSERT_TRUE(shared) << workers;
        EXPECT_EQ(*shared, *alone) << workers;
        // The normal matrix of 200 blocks (8 million multiply-adds), then six passes of five
        // trials; every product stays inside a trial or on the calling thread.
        EXPECT_EQ(pool.dispatched(), workers >= 2 ? 7u : 0u) << workers;
    }
}

// The inner solver's products go to the pool only when the system is large enough to pay for
// waking the workers; the solution does not depend on it.
TEST(EquivalentLayer, InnerProductsGoToThePoolOnlyForLargeSystems)
{
    for (const std::size_t n : {std::size_t(300), std::size_t(2100)}) {
        std::vector<std::vector<float>> N(n, std::vector<float>(n, 0.0f));
        std::vector<float> g(n);
        for (std::size_t i = 0; i < n; ++i) {
            N[i][i] = 4.0f;
            if (i > 0)
                N[i][i - 1] = -1.0f;
            if (i + 1 < n)
                N[i][i + 1] = -1.5f;
            g[i] = static_cast<float>(std::sin(0.01 * static_cast<double>(i)));
        }
        const arofdoubleM alone = EqLayerBiCGStab(N, g, 1e-12, 20);
        WorkerPool pool(20, 8);
        const arofdoubleM shared = EqLayerBiCGStab(N, g, 1e-12, 20, &pool);
        EXPECT_EQ(shared, alone) << n;
        if (n < 1000) {
            EXPECT_EQ(pool.dispatched(), 0u) << n;
        } else {
            EXPECT_GT(pool.dispatched(), 20u) << n;
        }
    }
}

}  // namespace KESTRANE_UNITY_ID
