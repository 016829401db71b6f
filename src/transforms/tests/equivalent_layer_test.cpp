// The equivalent layer against analytic fields: the Bouguer slab of a wide layer, and the upward
// continuation of a horizontal cylinder's field.

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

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

TEST(EquivalentLayer, APoolGivesTheSameStrengths)
{
    const survey s = cylinderLine(false);
    const Expected<ararofdoubleM> G = CalcEqLayerMatrix(s.linepoints, kGravity, {});
    ASSERT_TRUE(G);
    arofdoubleM d;
    for (const obs &p : s.linepoints)
        d.push_back(p.grav);
    WorkerPool pool(20, 4);
    const Expected<arofdoubleM> alone = SolveEqLayer(*G, d);
    const Expected<arofdoubleM> shared = SolveEqLayer(*G, d, nullptr, &pool);
    ASSERT_TRUE(alone);
    ASSERT_TRUE(shared);
    EXPECT_EQ(*alone, *shared);
}

}  // namespace KESTRANE_UNITY_ID
