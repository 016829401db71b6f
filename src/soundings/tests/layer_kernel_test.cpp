#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <cstddef>
#include <string>

#include "soundings/layer_kernel.h"

using namespace kestrane;

namespace KESTRANE_UNITY_ID {

using cd = std::complex<double>;

cd toStd(complexM c) { return {c.re, c.im}; }

struct Kernel {
    cd y, z;
    std::vector<cd> dyrho, dythick, dzrho, dzthick;
};

Kernel evaluate(const arofdoubleM &rho, const arofdoubleM &thick, double omega, double lambda, bool derivatives = true)
{
    arofcomplexM crho;
    for (const double r : rho)
        crho.push_back({r, 0.0});
    const std::size_t n = rho.size();
    arofcomplexM dyr(n), dyh(n ? n - 1 : 0), dzr(n), dzh(n ? n - 1 : 0);
    complexM y{}, z{};
    LayerKernel(derivatives, crho, thick, LayerGamma(crho, omega), true, dyr.data(), dyh.data(), dzr.data(),
                dzh.data(), z, y, omega, lambda);
    Kernel k{toStd(y), toStd(z), {}, {}, {}, {}};
    for (const complexM &v : dyr)
        k.dyrho.push_back(toStd(v));
    for (const complexM &v : dyh)
        k.dythick.push_back(toStd(v));
    for (const complexM &v : dzr)
        k.dzrho.push_back(toStd(v));
    for (const complexM &v : dzh)
        k.dzthick.push_back(toStd(v));
    return k;
}

// Five-point central difference of the kernel by one parameter (relative step 1e-3): error
// O(step⁴), far below the tolerance.
std::pair<cd, cd> difference(arofdoubleM rho, arofdoubleM thick, bool byThickness, std::size_t k, double omega,
                             double lambda)
{
    double &p = byThickness ? thick[k] : rho[k];
    const double p0 = p;
    const double h = 1e-3 * p0;
    const auto at = [&](double v) {
        p = v;
        return evaluate(rho, thick, omega, lambda, false);
    };
    const Kernel m2 = at(p0 - 2 * h), m1 = at(p0 - h), p1 = at(p0 + h), p2 = at(p0 + 2 * h);
    p = p0;
    const cd dy = (-p2.y + 8.0 * p1.y - 8.0 * m1.y + m2.y) / (12.0 * h);
    const cd dz = (-p2.z + 8.0 * p1.z - 8.0 * m1.z + m2.z) / (12.0 * h);
    return {dy, dz};
}

// A derivative agrees with its difference within 1e-6 of its size; one whose effect on the value
// over the whole parameter is below the rounding of the difference (1e-10 of the value) counts as
// zero.
void expectDerivative(cd analytic, cd numeric, cd value, double param, const std::string &what)
{
    const double floor = 1e-10 * std::abs(value) / param;
    EXPECT_LE(std::abs(analytic - numeric), 1e-6 * std::abs(numeric) + floor)
        << what << ": analytic " << analytic << ", difference " << numeric;
}

TEST(LayerKernel, HalfSpaceReflectionIsTheClosedForm)
{
    const double sigma = 0.01;
    for (const double omega : {1e-3, 10.0, 1e4, 1e8})
        for (const double lambda : {1e-9, 1e-4, 1e-2, 1.0, 1000.0}) {
            const Kernel k = evaluate({1.0 / sigma}, {}, omega, lambda);
            const cd root = std::sqrt(cd(lambda * lambda, omega * kMu0 * sigma));
            const cd rte = (lambda - root) / (lambda + root);
            EXPECT_LE(std::abs(k.y - root), 1e-14 * std::abs(root)) << omega << " " << lambda;
            // r_TE from Y: (λ − Y) cancels to the rounding of λ where the earth is nearly
            // transparent.
            const cd got = (lambda - k.y) / (lambda + k.y);
            EXPECT_LE(std::abs(got - rte), 1e-13 * std::abs(rte) + 1e-15) << omega << " " << lambda;
            EXPECT_LE(std::abs(k.z - root / sigma), 1e-13 * std::abs(root / sigma));
            // ∂Y/∂ρ of the half-space: −iωμ0/(2ρ²u).
            const cd du = -cd(0.0, omega * kMu0) / (2.0 / (sigma * sigma) * root);
            EXPECT_LE(std::abs(k.dyrho[0] - du), 1e-13 * std::abs(du));
        }
}

TEST(LayerKernel, EqualLayersAreTheHalfSpace)
{
    const double rho = 30.0;
    for (const double omega : {1e-3, 1e3, 1e6})
        for (const double lambda : {1e-6, 1e-3, 1.0, 100.0}) {
            const Kernel half = evaluate({rho}, {}, omega, lambda);
            const Kernel three = evaluate({rho, rho, rho}, {40.0, 250.0}, omega, lambda);
            const std::string at = "omega " + std::to_string(omega) + ", lambda " + std::to_string(lambda);
            EXPECT_LE(std::abs(three.y - half.y), 1e-12 * std::abs(half.y)) << at;
            EXPECT_LE(std::abs(three.z - half.z), 1e-12 * std::abs(half.z)) << at;
            // Raising every resistivity at once is raising the half-space's.
            const cd sy = three.dyrho[0] + three.dyrho[1] + three.dyrho[2];
            const cd sz = three.dzrho[0] + three.dzrho[1] + three.dzrho[2];
            EXPECT_LE(std::abs(sy - half.dyrho[0]), 1e-9 * std::abs(half.dyrho[0])) << at;
            EXPECT_LE(std::abs(sz - half.dzrho[0]), 1e-9 * std::abs(half.dzrho[0])) << at;
            // Moving a boundary between equal layers changes nothing.
            for (std::size_t k = 0; k < 2; ++k) {
                EXPECT_LE(std::abs(three.dythick[k]), 1e-12 * std::abs(half.y) / 40.0) << at << " layer " << k;
                EXPECT_LE(std::abs(three.dzthick[k]), 1e-12 * std::abs(half.z) / 40.0) << at << " layer " << k;
            }
        }
}

TEST(LayerKernel, DerivativesMatchDifferences)
{
    const arofdoubleM rho = {100.0, 10.0, 500.0, 50.0};
    const arofdoubleM thick = {20.0, 60.0, 150.0};
    int significant = 0;
    for (const double lambda : {1e-6, 1e-3, 1.0, 100.0})
        for (const double omega : {1e-3, 1e3, 1e6}) {
            const Kernel k = evaluate(rho, thick, omega, lambda);
            for (std::size_t i = 0; i < rho.size(); ++i) {
                const auto [dy, dz] = difference(rho, thick, false, i, omega, lambda);
                const std::string at = "rho " + std::to_string(i) + " lambda " + std::to_string(lambda) +
                                       " omega " + std::to_string(omega);
                expectDerivative(k.dyrho[i], dy, k.y, rho[i], "TE " + at);
                expectDerivative(k.dzrho[i], dz, k.z, rho[i], "TM " + at);
                significant += std::abs(dy) * rho[i] > 1e-6 * std::abs(k.y);
            }
            for (std::size_t i = 0; i < thick.size(); ++i) {
                const auto [dy, dz] = difference(rho, thick, true, i, omega, lambda);
                const std::string at = "thickness " + std::to_string(i) + " lambda " + std::to_string(lambda) +
                                       " omega " + std::to_string(omega);
                expectDerivative(k.dythick[i], dy, k.y, thick[i], "TE " + at);
                expectDerivative(k.dzthick[i], dz, k.z, thick[i], "TM " + at);
                significant += std::abs(dy) * thick[i] > 1e-6 * std::abs(k.y);
            }
        }
    // A good part of the table is a real check, not two zeros compared (deep layers vanish at
    // high abscissae).
    EXPECT_GT(significant, 25);
}

TEST(LayerKernel, HugeArgumentsStayFinite)
{
    // tanh of u·h far beyond e^709, and abscissae at the top of the filter, with derivatives.
    const arofdoubleM rho = {0.01, 1e5, 1.0};
    const arofdoubleM thick = {1e4, 3e5};
    for (const double lambda : {1e-12, 1.0, 5000.0})
        for (const double omega : {1e-9, 1e9}) {
            const Kernel k = evaluate(rho, thick, omega, lambda);
            EXPECT_TRUE(std::isfinite(k.y.real()) && std::isfinite(k.y.imag())) << lambda << " " << omega;
            EXPECT_TRUE(std::isfinite(k.z.real()) && std::isfinite(k.z.imag()));
            for (const auto *v : {&k.dyrho, &k.dythick, &k.dzrho, &k.dzthick})
                for (const cd &d : *v)
                    EXPECT_TRUE(std::isfinite(d.real()) && std::isfinite(d.imag())) << lambda << " " << omega;
        }
    // A thick top layer hides everything below it: the top layer's own half-space.
    const Kernel deep = evaluate({20.0, 1.0}, {1e6}, 1e3, 1.0);
    const Kernel top = evaluate({20.0}, {}, 1e3, 1.0);
    EXPECT_LE(std::abs(deep.y - top.y), 1e-14 * std::abs(top.y));
}

}  // namespace KESTRANE_UNITY_ID
