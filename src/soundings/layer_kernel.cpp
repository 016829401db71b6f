/*
 * Evaluates the response of a layered earth at one wavenumber λ in two modes, TE and TM, with
 * derivatives by each layer's resistivity and thickness on request. LayerGamma supplies the terms
 * that do not depend on λ, so one result serves every λ of a frequency; LayerKernel adds λ² and
 * takes the root. The response starts in the half-space and climbs layer by layer, then a second
 * sweep from the top down completes the derivatives.
 */
#include "soundings/layer_kernel.h"

#include <cstddef>
#include <vector>

#include "em_complex.h"

namespace kestrane {

using em::Cx;

arofcomplexM LayerGamma(const arofcomplexM &rho, double omega)
{
    // Entry 0 stays zero and layer k sits at k + 1, the offset that uOf in LayerKernel relies on.
    // Resistivities must be non-zero, as they are divisors.
    arofcomplexM g(rho.size() + 1, complexM{0.0, 0.0});
    const Cx iwm{0.0, omega * kMu0};
    for (std::size_t k = 0; k < rho.size(); ++k)
        g[k + 1] = iwm / Cx(rho[k]);
    return g;
}

void LayerKernel(bool derivatives, const arofcomplexM &rho, const arofdoubleM &thick,
                 const arofcomplexM &layergamma, bool tm, complexM *dyrho, complexM *dythick,
                 complexM *dzrho, complexM *dzthick, complexM &tmresult, complexM &te,
                 double omega, double lambda)
{
    const int n = static_cast<int>(rho.size());
    // Without layers both modes return λ itself, and the derivative arrays are left as they were.
    if (n == 0) {
        te = tmresult = complexM{lambda, 0.0};
        return;
    }
    const Cx iwm{0.0, omega * kMu0};
    const double l2 = lambda * lambda;

    // Per step: ∂Yk/∂Yk+1 and ∂Zk/∂Zk+1, whose products over the layers above carry a layer's
    // own partial derivative up to the surface. One buffer per thread, grown as needed.
    thread_local std::vector<Cx> chain;
    if (derivatives && chain.size() < 2 * static_cast<std::size_t>(n))
        chain.resize(2 * static_cast<std::size_t>(n));
    Cx *gy = derivatives ? chain.data() : nullptr;
    Cx *gz = derivatives ? chain.data() + n : nullptr;

    const auto uOf = [&](int k) { return em::csqrt(Cx{l2} + Cx(layergamma[static_cast<std::size_t>(k + 1)])); };

    // The half-space.
    int k = n - 1;
    Cx u = uOf(k);
    Cx r{rho[static_cast<std::size_t>(k)]};
    Cx y = u;
    Cx z = r * u;
    if (derivatives) {
        const Cx du = -iwm / (2.0 * r * r * u);
        dyrho[k] = du;
        if (tm)
            dzrho[k] = u + r * du;
    }

    for (k = n - 2; k >= 0; --k) {
        u = uOf(k);
        r = Cx{rho[static_cast<std::size_t>(k)]};
        const double h = thick[static_cast<std::size_t>(k)];
        Cx t, s;
        em::tanhSech2(u * h, t, s);

        // TE: Yk = (Y′ + u·T) / (1 + Y′·T/u).
        const Cx yp = y;
        const Cx num = yp + u * t;
        const Cx den = Cx{1.0} + yp * t / u;
        y = num / den;

        Cx zp, znum, zden, ru;
        if (tm) {
            // TM: Zk = (Z′ + ρ·u·T) / (1 + Z′·T/(ρ·u)).
            ru = r * u;
            zp = z;
            znum = zp + ru * t;
            zden = Cx{1.0} + zp * t / ru;
            z = znum / zden;
        }

        if (derivatives) {
            const Cx du = -iwm / (2.0 * r * r * u);
            const Cx d2 = den * den;
            gy[k] = Cx{1.0} / den - num * t / (u * d2);
            dythick[k] = u * u * s / den - num * yp * s / d2;
            // The quotient rule on num / den with u as the variable, times du = ∂u/∂ρ. Y′ is held
            // fixed because it depends only on the layers below.
            dyrho[k] = ((t + u * h * s) * du) / den - num * (yp * h * s / u - yp * t / (u * u)) * du / d2;
            if (tm) {
                const Cx zd2 = zden * zden;
                gz[k] = Cx{1.0} / zden - znum * t / (ru * zd2);
                dzthick[k] = r * u * u * s / zden - znum * zp * s / (r * zd2);
                dzrho[k] = (u * t + r * t * du + ru * s * h * du) / zden -
                           znum * (zp * s * h * du / ru - zp * t / (r * r * u) - zp * t * du / (r * u * u)) / zd2;
            }
        }
    }
    te = y;
    if (tm)
        tmresult = z;

    if (derivatives) {
        // Carry each layer's partial derivative up through the layers above it.
        Cx py{1.0}, pz{1.0};
        // With three layers, ∂Y/∂ρ of the lowest is gy[0]·gy[1]·dyrho[2]. Layer k's own entries
        // must be scaled before gy[k] joins the product. The half-space has no thickness, so
        // dythick[n − 1] is not written.
        for (k = 0; k < n; ++k) {
            dyrho[k] = py * Cx(dyrho[k]);
            if (tm)
                dzrho[k] = pz * Cx(dzrho[k]);
            if (k < n - 1) {
                dythick[k] = py * Cx(dythick[k]);
                py *= gy[k];
                if (tm) {
                    dzthick[k] = pz * Cx(dzthick[k]);
                    pz *= gz[k];
                }
            }
        }
    }
}

} // namespace kestrane
