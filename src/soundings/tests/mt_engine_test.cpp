// The MT engine against the homogeneous earth, an impedance recursion written here in the
// textbook form, and central differences of the forward.

#include <cmath>
#include <complex>
#include <numbers>

#include <gtest/gtest.h>

#include "soundings/mt_engine.h"

namespace kestrane {
namespace KESTRANE_UNITY_ID {

using cplx = std::complex<double>;

// Layer resistivities run from the top down and the last is the half-space, so h holds one value
// fewer than rho. The computed values are left for the forward to fill.
tmstation station(const arofdoubleM &rho, const arofdoubleM &h, const arofdoubleM &periods)
{
    tmstation s;
    s.model.rho = rho;
    s.model.thick = h;
    s.periods = periods;
    return s;
}

// Z(N) = √(iωμ0ρ), Z(j) = z(Z(j+1) + z·tanh(γh))/(z + Z(j+1)·tanh(γh)); ρa = |Z|²/(ωμ0), φ = arg Z.
void textbook(const arofdoubleM &rho, const arofdoubleM &h, double period, double &ra, double &phase)
{
    const double mu0 = 4e-7 * std::numbers::pi;
    const double omega = 2.0 * std::numbers::pi / period;
    const cplx iwm(0.0, omega * mu0);
    // The recursion starts at the half-space and climbs to the surface, so z always holds the
    // impedance seen at the top of the layer below.
    cplx z = std::sqrt(iwm * rho.back());
    // The test decrements the unsigned index before the body runs: three layers visit j = 1, then
    // 0, and a single layer skips the loop, leaving the half-space impedance.
    for (std::size_t j = rho.size() - 1; j-- > 0;) {
        const cplx zi = std::sqrt(iwm * rho[j]);
        const cplx th = std::tanh(std::sqrt(iwm / rho[j]) * h[j]);
        z = zi * (z + zi * th) / (zi + z * th);
    }
    // std::norm is already the squared magnitude, so no further square is needed.
    ra = std::norm(z) / (omega * mu0);
    phase = std::arg(z) * 180.0 / std::numbers::pi;
}

TEST(MTEngine, HomogeneousEarthGivesItsResistivityAndFortyFiveDegrees)
{
    // The second model splits the same earth with boundaries that have no contrast, which must
    // leave the response unchanged. The single layer gets an empty thickness list.
    for (const arofdoubleM &rho : {arofdoubleM{70.0}, arofdoubleM{70.0, 70.0, 70.0}}) {
        tmstation s = station(rho, arofdoubleM(rho.size() - 1, 300.0), {1e-4, 1e-2, 1, 100, 1e4});
        MTForward(s);
        for (std::size_t p = 0; p < s.periods.size(); ++p) {
            EXPECT_NEAR(s.rhocalc[p], 70.0, 70.0 * 1e-12);
            EXPECT_NEAR(s.phasecalc[p], 45.0, 1e-10);
        }
    }
}

TEST(MTEngine, TwoLayersAgreeWithTheTextbookRecursion)
{
    // ra and phase are fixed reference values for the 1 s period, index 1; kMissing marks a case
    // that has only a phase to compare.
    struct Case {
        double rho0, rho1, ra, phase;
    } cases[] = {{100, 10, 27.0722, 62.1059}, {10, 100, kMissing, 28.96}};
    for (const Case &c : cases) {
        tmstation s = station({c.rho0, c.rho1}, {1000.0}, {1e-3, 1.0, 1e3});
        MTForward(s);
        for (std::size_t p = 0; p < 3; ++p) {
            double ra = 0, phase = 0;
            textbook(s.model.rho, s.model.thick, s.periods[p], ra, phase);
            EXPECT_NEAR(s.rhocalc[p], ra, 1e-9 * ra);
            EXPECT_NEAR(s.phasecalc[p], phase, 1e-9 * phase);
        }
        if (!isMissing(c.ra)) {
            EXPECT_NEAR(s.rhocalc[1], c.ra, 1e-4);
        }
        EXPECT_NEAR(s.phasecalc[1], c.phase, 0.01);
    }
    // The limits: the top resistivity at short periods, the half-space at long ones.
    tmstation s = station({100, 10}, {1000.0}, {1e-6, 1e6});
    MTForward(s);
    // The skin depth, about 503·√(ρT) m, is some 5 m here, far less than the 1000 m layer, so the
    // half-space is not felt.
    EXPECT_NEAR(s.rhocalc[0], 100.0, 1e-3);
    EXPECT_NEAR(s.rhocalc[1], 10.0, 0.1);
}

TEST(MTEngine, PeriodsThatCannotBeComputedGiveMissingValues)
{
    tmstation s = station({100, 10}, {1000.0}, {kMissing, 0.0, -1.0, 1.0});
    MTForward(s);
    for (std::size_t p = 0; p < 3; ++p)
        EXPECT_TRUE(isMissing(s.rhocalc[p]) && isMissing(s.phasecalc[p]));
    // A period that cannot be used leaves the others of the same station intact.
    EXPECT_FALSE(isMissing(s.rhocalc[3]));
    tmstation bad = station({100, -5}, {1000.0}, {1.0});
    MTForward(bad);
    // A negative resistivity spoils the station even though its period is valid.
    EXPECT_TRUE(isMissing(bad.rhocalc[0]));
}

TEST(MTEngine, UniformModelDerivatives)
{
    tmstation s = station({40, 40, 40, 40}, {100, 700, 2000}, {1e-3, 0.1, 10, 1000});
    const MTDerivatives d = MTSensitivity(s);
    ASSERT_EQ(d.drho.size(), 4u);
    ASSERT_EQ(d.dthick.size(), 3u);
    for (std::size_t p = 0; p < 4; ++p) {
        double sum = 0.0;
        for (const arofdoubleM &row : d.drho)
            sum += row[p];
        // Raising all four resistivities together by a small amount raises the apparent
        // resistivity of a uniform earth by the same amount, so the derivatives sum to 1.
        EXPECT_NEAR(sum, 1.0, 1e-10);
        for (const arofdoubleM &row : d.dthick) {
            // Moving a boundary between equal resistivities changes nothing. Each row holds the
            // apparent resistivity derivatives first, then the phase ones, hence the offset of 4
            // periods.
            EXPECT_NEAR(row[p], 0.0, 1e-12);
            EXPECT_NEAR(row[4 + p], 0.0, 1e-12);
        }
    }
}

TEST(MTEngine, SensitivityAgreesWithCentralDifferences)
{
    const tmstation base = station({120, 8, 500, 30}, {400, 900, 3000}, {1e-3, 0.03, 1, 30, 1000});
    const MTDerivatives d = MTSensitivity(base);
    const std::size_t np = base.periods.size();
    // Parameters 0 to 3 are the resistivities, 4 to 6 the thicknesses.
    for (std::size_t q = 0; q < 7; ++q) {
        tmstation up = base, down = base;
        double &pu = q < 4 ? up.model.rho[q] : up.model.thick[q - 4];
        double &pd = q < 4 ? down.model.rho[q] : down.model.thick[q - 4];
        // The step is taken before pu is shifted, so both sides move by the same amount and 2·step
        // is the exact divisor.
        const double step = 1e-6 * pu;
        pu += step;
        pd -= step;
        MTForward(up);
        MTForward(down);
        const arofdoubleM &analytic = q < 4 ? d.drho[q] : d.dthick[q - 4];
        for (std::size_t p = 0; p < np; ++p) {
            const double dr = (up.rhocalc[p] - down.rhocalc[p]) / (2 * step);
            const double dp = (up.phasecalc[p] - down.phasecalc[p]) / (2 * step);
            // Relative to the derivative, with a floor at 1 % of the datum per unit relative change
            // of the parameter: below it the differences are round-off.
            const double p0 = q < 4 ? base.model.rho[q] : base.model.thick[q - 4];
            tmstation ref = base;
            MTForward(ref);
            EXPECT_NEAR(analytic[p], dr, 1e-7 * std::max(std::fabs(dr), 1e-2 * ref.rhocalc[p] / p0)) << q << " " << p;
            // For the 400 m thickness the floor is 0.01·45/400, about 0.0011 degrees per metre.
            EXPECT_NEAR(analytic[np + p], dp, 1e-7 * std::max(std::fabs(dp), 1e-2 * 45.0 / p0)) << q << " " << p;
        }
    }
}

TEST(MTStations, ModelsWeightsAndOutsideStations)
{
    tmstations all(3);
    all[0].position = 50;
    all[1].position = -1;
    all[2].position = 101;
    // Positions -1 and 101 fall outside 0 to 100, so the station at 50 becomes all[0].
    DropMTStationsOutside(all, {0, 100});
    ASSERT_EQ(all.size(), 1u);
    alayers layers(2);
    layers[0].params[3] = {10, 1000};
    layers[1].params[3] = {5};
    layers[1].boundary = {{0, 100}, {100, 100}};
    MTStations mt;
    mt.setStations(&all);
    mt.MTStationModels(layers, {{0, 0}, {100, 0}});
    mt.MTStationWeights(layers);
    // Halfway between the nodes 10 and 1000 the value is their geometric mean, √(10·1000) = 100,
    // not the arithmetic 505.
    EXPECT_NEAR(all[0].model.rho[0], 100.0, 1e-9);
    EXPECT_NEAR(all[0].model.rho[1], 5.0, 1e-12);
    EXPECT_EQ(all[0].model.thick, (arofdoubleM{100.0}));
    EXPECT_EQ(all[0].model.layernodes[1], (IntPoint{0, 0}));
    // The first layer has two resistivity nodes, so the second layer's parameters start at 2.
    EXPECT_EQ(mt.mtrhooffset, (arofintM{0, 2}));
    all[0].periods = {1.0};
    mt.MTForwardAll();
    EXPECT_FALSE(isMissing(all[0].rhocalc[0]));
}

}  // namespace KESTRANE_UNITY_ID
} // namespace kestrane
