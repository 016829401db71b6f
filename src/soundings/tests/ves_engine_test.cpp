// The VES engine against independent truths: the homogeneous earth, the image series of two
// layers, the Lipschitz integral, central differences of the forward.

#include <cmath>
#include <numbers>

#include <gtest/gtest.h>

#include "soundings/ves_engine.h"

namespace kestrane {
namespace KESTRANE_UNITY_ID {

constexpr double kPi = std::numbers::pi;

vesreading electrodes(double a, double b, double m, double n, double ab2)
{
    vesreading r;
    r.A = a;
    r.B = b;
    r.M = m;
    r.N = n;
    r.ab2 = ab2;
    return r;
}

vesreading schlumberger(double ab2, double mn) { return SymmetricReading(ab2, mn); }
vesreading wenner(double a) { return electrodes(-1.5 * a, 1.5 * a, -0.5 * a, 0.5 * a, 1.5 * a); }

// A station of the given readings with its geometry made and prepared.
struct Scene {
    VESEngine engine;
    starr stations;

    // The outer list holds stations, the inner ones their readings. The engine gets a pointer to
    // the member stations, so a Scene has to stay where it was built.
    explicit Scene(std::vector<vesdata> readings)
    {
        for (std::size_t i = 0; i < readings.size(); ++i) {
            statp s;
            s.position = 10.0 * static_cast<double>(i);
            s.readings = readings[i];
            stations.push_back(s);
        }
        engine.setStations(&stations);
        // After these two calls readings may be dropped, sorted or have M and N exchanged, so a
        // station need not match the test's input in count or order.
        engine.VESReadingGeometry();
        engine.VESPrepareAll();
    }
};

// The two-layer earth's potential of a unit current by the image series.
double imagePotential(double rho1, double rho2, double h, double r)
{
    // This is the reflection coefficient, -90 / 110 = -0.82 for 100 over 10. Images lie at 2 n h
    // above and below the surface, and each pair adds 2 kn r / sqrt(r² + (2 n h)²). As |k| is
    // below 1, the powers of k die out well before 2000 terms for the contrasts used here.
    const double k = (rho2 - rho1) / (rho2 + rho1);
    double sum = 1.0;
    double kn = 1.0;
    for (int n = 1; n < 2000; ++n) {
        kn *= k;
        sum += 2.0 * kn * r / std::hypot(r, 2.0 * n * h);
    }
    return rho1 * sum / (2.0 * kPi * r);
}

double imageApparent(double rho1, double rho2, double h, double ab2, double mn)
{
    // By symmetry BN equals AM and BM equals AN, so two distances are enough and both current
    // electrodes add the same difference, hence the factor 2 in dv. For equal resistivities the
    // distances cancel and that resistivity comes out.
    const double am = ab2 - mn / 2, an = ab2 + mn / 2;
    const double k = 2.0 * kPi / (1 / am - 1 / an - 1 / an + 1 / am);
    const double dv = 2.0 * (imagePotential(rho1, rho2, h, am) - imagePotential(rho1, rho2, h, an));
    return dv * k;
}

// Equal layers reflect nothing at their boundaries, so the three-layer model must give the same 50
// as the half-space, here for AB/2 from 3 to 300.
TEST(VESEngine, HomogeneousEarthGivesItsResistivity)
{
    Scene scene({{schlumberger(10, 2), schlumberger(100, 1), schlumberger(3, 1), wenner(5), wenner(200)}});
    struct Case {
        arofdoubleM rho, h;
    } cases[] = {{{50.0}, {}}, {{50.0, 50.0, 50.0}, {5.0, 30.0}}};
    for (const Case &c : cases) {
        const arofdoubleM ra = scene.engine.VESForward(c.rho, c.h, scene.stations[0]);
        ASSERT_EQ(ra.size(), 5u);
        for (double v : ra)
            EXPECT_NEAR(v, 50.0, 50.0 * 1e-9);
    }
}

TEST(VESEngine, ModelsThatCannotBeComputedGiveMissingValues)
{
    Scene scene({{schlumberger(10, 2)}});
    struct Case {
        arofdoubleM rho, h;
    } cases[] = {{{}, {}}, {{100, 0}, {10}}, {{100, 10}, {-1}}, {{100, 10}, {std::nan("")}}};
    for (const Case &c : cases) {
        EXPECT_TRUE(isMissing(scene.engine.VESForward(c.rho, c.h, scene.stations[0])[0]));
        // VESForward also writes its result into the reading; a number left from an earlier model
        // would pass for an answer to this one.
        EXPECT_TRUE(isMissing(scene.stations[0].readings[0].rhocalc));
    }
}

// AM = 9 and AN = 11, so k = 2π / (2 (1/9 - 1/11)) = 99π / 2, about 155.5.
TEST(VESEngine, SchlumbergerGeometricFactor)
{
    Scene scene({{schlumberger(10, 2)}});
    EXPECT_NEAR(scene.stations[0].readings[0].k, 99.0 * kPi / 2.0, 1e-10);
}

// Taken as given, M = 1 and N = -1 would make k negative. The exchange is made in the station's
// own reading, not just for the calculation.
TEST(VESEngine, ReversedPotentialElectrodesAreExchanged)
{
    Scene scene({{electrodes(-10, 10, 1, -1, 10)}});
    const vesreading &r = scene.stations[0].readings[0];
    EXPECT_NEAR(r.k, 99.0 * kPi / 2.0, 1e-10);
    EXPECT_EQ(r.M, -1.0);
    EXPECT_EQ(r.N, 1.0);
}

TEST(VESEngine, TwoLayersAgreeWithTheImageSeries)
{
    struct Case {
        double rho1, rho2, ab2, approx;
    } cases[] = {{100, 10, 10, 86.95}, {100, 10, 30, 27.58}, {100, 10, 100, 10.34}, {10, 100, 100, 54.14}};
    for (const Case &c : cases) {
        Scene scene({{schlumberger(c.ab2, 1.0)}});
        const double ra = scene.engine.VESForward({c.rho1, c.rho2}, {10.0}, scene.stations[0])[0];
        const double truth = imageApparent(c.rho1, c.rho2, 10.0, c.ab2, 1.0);
        EXPECT_NEAR(ra, truth, 1e-5 * truth) << c.ab2;
        EXPECT_NEAR(ra, c.approx, 0.01) << c.ab2;
    }
}

TEST(VESEngine, FilterReproducesTheLipschitzIntegral)
{
    VESEngine engine;
    const aroffloatM &l = engine.abscissae();
    ASSERT_EQ(l.size(), 90u);
    EXPECT_NEAR(static_cast<double>(l.front()), 1e-8, 1e-20);
    EXPECT_NEAR(static_cast<double>(l.back()), 1e3, 1e-9);
    // The integral of exp(-aλ) J0(λr) over λ from 0 to infinity is 1 / sqrt(r² + a²), 0.0707 at r
    // = 10. The kernel is sampled once at the abscissae, and another r only needs another row of
    // weights.
    const double a = 10.0;
    arofdoubleM kernel(l.size());
    for (std::size_t i = 0; i < l.size(); ++i)
        kernel[i] = std::exp(-a * static_cast<double>(l[i]));
    for (double r = 1.0; r <= 100.0; r *= 1.2) {
        const double truth = 1.0 / std::hypot(r, a);
        EXPECT_NEAR(DotProduct(engine.VESFilterRow(r), kernel), truth, 1e-4 * truth) << r;
    }
}

TEST(VESEngine, TanhIsClampedBeyondForty)
{
    EXPECT_EQ(ClampedTanh(41.0), 1.0);
    EXPECT_EQ(ClampedTanh(-41.0), -1.0);
    EXPECT_NEAR(ClampedTanh(0.3), std::tanh(0.3), 1e-15);
    // A very thick layer: the recursion stays finite and gives the top resistivity.
    EXPECT_NEAR(ResistivityTransform({30.0, 1.0}, {1e9}, 1.0), 30.0, 1e-12);
}

TEST(VESEngine, SensitivityAgreesWithCentralDifferences)
{
    Scene scene({{schlumberger(1.5, 1), schlumberger(10, 1), schlumberger(40, 4), schlumberger(150, 4), wenner(20)}});
    const arofdoubleM rho{120.0, 15.0, 400.0};
    const arofdoubleM h{8.0, 25.0};
    statp &st = scene.stations[0];
    const VESDerivatives d = scene.engine.VESSensitivity(rho, h, st);
    ASSERT_EQ(d.drho.size(), 3u);
    ASSERT_EQ(d.dthick.size(), 2u);
    for (std::size_t q = 0; q < 5; ++q) {
        arofdoubleM r = rho, t = h;
        // Refers into the copies r or t, so writing to p changes a single parameter of the model:
        // q = 0 to 2 are the resistivities, 3 and 4 the thicknesses.
        double &p = q < 3 ? r[q] : t[q - 3];
        const double base = p, step = 1e-6 * base;
        p = base + step;
        const arofdoubleM up = scene.engine.VESForward(r, t, st);
        p = base - step;
        const arofdoubleM down = scene.engine.VESForward(r, t, st);
        const arofdoubleM &analytic = q < 3 ? d.drho[q] : d.dthick[q - 3];
        for (std::size_t k = 0; k < up.size(); ++k) {
            const double numeric = (up[k] - down[k]) / (2 * step);
            // Where a derivative is close to 0, a purely relative bound would ask for more digits
            // than the difference has, so the scale has a floor of a thousandth of rhocalc / base.
            // rhocalc stems from the last VESForward, the one with base - step.
            const double scale = std::max(std::fabs(numeric), 1e-3 * scene.stations[0].readings[k].rhocalc / base);
            EXPECT_NEAR(analytic[k], numeric, 1e-6 * scale) << "parameter " << q << " reading " << k;
        }
    }
}

TEST(VESEngine, EqualSpacingsShareCacheRows)
{
    Scene scene({{schlumberger(10, 2), schlumberger(30, 2)}, {schlumberger(10, 2), schlumberger(30, 2)}});
    // Distances 9, 11, 29, 31: one row each, however many stations use them.
    EXPECT_EQ(scene.engine.distances(), (arofdoubleM{9, 11, 29, 31}));
    EXPECT_EQ(scene.engine.filterRows().size(), 4u);
    EXPECT_EQ(scene.stations[0].readings, scene.stations[1].readings);
}

TEST(VESEngine, StaleCacheIndicesAreRepaired)
{
    Scene scene({{schlumberger(10, 2), schlumberger(30, 2)}});
    const arofdoubleM fresh = scene.engine.VESForward({100, 10}, {10}, scene.stations[0]);
    // As a project file may give them: indices of another cache, one out of range.
    statp stored = scene.stations[0];
    // In a cache of four rows 3 and 2 are valid indices, but they belong to 31 and 29 and not to
    // this reading's 9 and 11; only 700 is out of range. Checking the range alone would therefore
    // give wrong values without any sign.
    stored.readings[0].cacheindex = {3, 2, 1, 700};
    stored.readings[1].cacheindex = {-5, 0, 0, 0};
    VESEngine other;
    EXPECT_EQ(other.VESForward({100, 10}, {10}, stored), fresh);
}

// With MN = 0 the terms 1/AM and 1/AN cancel, and with M on A the distance AM is 0, so neither
// reading has a finite k.
TEST(VESEngine, ReadingsWithoutGeometricFactorAreDroppedWithAWarning)
{
    // MN = 0, and M on A.
    Scene scene({{schlumberger(10, 2), schlumberger(20, 0), electrodes(-5, 5, -5, 1, 5)}});
    ASSERT_EQ(scene.stations[0].readings.size(), 1u);
    const std::vector<Error> w = scene.engine.takeWarnings();
    ASSERT_EQ(w.size(), 2u);
    EXPECT_NE(w[0].message.find("AB/2 = 20"), std::string::npos) << w[0].message;
    EXPECT_NE(w[0].message.find("station at 0"), std::string::npos) << w[0].message;
    EXPECT_TRUE(scene.engine.takeWarnings().empty());
}

TEST(VESEngine, ReadingsAreOrderedByMnThenAb2)
{
    Scene scene({{schlumberger(30, 4), schlumberger(10, 1), schlumberger(3, 1), schlumberger(20, 4)}});
    arofdoubleM order;
    for (const vesreading &r : scene.stations[0].readings)
        order.push_back(r.ab2);
    EXPECT_EQ(order, (arofdoubleM{3, 10, 20, 30}));
}

TEST(VESEngine, ExactIndexAndDotProduct)
{
    EXPECT_EQ(IndexOfExact({1, 2, 3}, 2), 1);
    EXPECT_EQ(IndexOfExact({1, 2, 3}, 2.0000001), -1);
    // The surplus of the longer list is ignored: 1 · 4 + 2 · 5 = 14.
    EXPECT_EQ(DotProduct({1, 2, 3}, {4, 5}), 14.0);
}

// ---- stations on the layered model ----

alayers twoLayers(const arofdoubleM &top, const arofdoubleM &bottom)
{
    // params[3] holds the resistivities of a layer, and a boundary belongs to the layer below it:
    // the top of layer 1 sinks from 20 to 40 along the line.
    alayers l(2);
    l[0].params[3] = top;
    l[1].params[3] = bottom;
    l[1].boundary = {{0, 20}, {50, 30}, {100, 40}};
    return l;
}

TEST(VESStations, ModelsAndBracketsFromTheLayers)
{
    starr stations(2);
    stations[0].position = 50;
    stations[1].position = 75;
    VESEngine engine;
    engine.setStations(&stations);
    const alayers layers = twoLayers({10, 1000}, {300});
    const arofcomplexM relief{{0, 0}, {100, 10}};
    engine.VESStationModels(layers, relief);
    engine.VESStationWeights(layers);
    // At 50 the station lies midway between the values 10 and 1000. Interpolating their logarithms
    // gives sqrt(10 · 1000) = 100, where a linear mean would give 505.
    EXPECT_NEAR(stations[0].model.rho[0], 100.0, 1e-9);
    EXPECT_NEAR(stations[0].model.rho[1], 300.0, 1e-9);
    // The thickness counts from the relief and not from 0: the boundary is at 30 and the surface
    // at 5.
    EXPECT_NEAR(stations[0].model.thick[0], 30.0 - 5.0, 1e-12);
    EXPECT_NEAR(stations[1].model.thick[0], 35.0 - 7.5, 1e-12);
    // The single-node layer: (0, 0) with (1, 0).
    EXPECT_EQ(stations[1].model.layernodes[1], (IntPoint{0, 0}));
    EXPECT_EQ(stations[1].model.layerweights[1].re, 1.0);
    EXPECT_EQ(stations[1].model.layerweights[1].im, 0.0);
    EXPECT_EQ(stations[1].model.layernodes[0], (IntPoint{0, 1}));
    EXPECT_NEAR(stations[1].model.layerweights[0].re, 0.25, 1e-12);
    // Boundaries have node brackets of their own. At 75 the layer's two values weigh 0.25 and
    // 0.75, while the boundary nodes at 50 and 100 weigh a half each.
    EXPECT_EQ(stations[1].model.node1, 1);
    EXPECT_EQ(stations[1].model.node2, 2);
    EXPECT_NEAR(stations[1].model.wnode1, 0.5, 1e-12);
    // Layer 0 has two resistivities, so those of layer 1 start at 2.
    EXPECT_EQ(engine.vesrhooffset, (arofintM{0, 2}));
    EXPECT_EQ(engine.vesdepthoffset, (arofintM{0}));
}

class ScriptedPositions : public StationPositionsDialog
{
public:
    std::vector<Answer> answers;
    std::vector<Row> shown;
    std::vector<Answer> confirm(const std::vector<Row> &rows) override
    {
        shown = rows;
        return answers;
    }
};

TEST(VESStations, SetupDropsUncheckedAndOutsideStationsAndSorts)
{
    starr stations(4);
    for (std::size_t i = 0; i < 4; ++i) {
        stations[i].position = 10.0 * static_cast<double>(i);
        stations[i].readings = {schlumberger(10, 2), schlumberger(5, 1)};
    }
    VESEngine engine;
    engine.setStations(&stations);
    ScriptedPositions dialog;
    // One answer for each station, at 0, 10, 20 and 30. The first moves to 80, the second is
    // unchecked, the third goes to 500, outside the line from 0 to 100, and the fourth stays at
    // 30, because kMissing leaves a position as it is. Sorting then puts 30 before 80.
    dialog.answers = {{80, true}, {kMissing, false}, {500, true}, {kMissing, true}};
    engine.VESStationsSetup({0, 100}, dialog);
    ASSERT_EQ(dialog.shown.size(), 4u);
    ASSERT_EQ(stations.size(), 2u);
    EXPECT_EQ(stations[0].position, 30.0);
    EXPECT_EQ(stations[1].position, 80.0);
    EXPECT_EQ(stations[0].readings[0].ab2, 5.0);
    // Both stations need the same four distances, 9 and 11 for AB/2 = 10, 4.5 and 5.5 for AB/2 =
    // 5.
    EXPECT_EQ(engine.distances().size(), 4u);
}

}  // namespace KESTRANE_UNITY_ID
} // namespace kestrane
