/*
 * Designs digital filters that replace Hankel, sine and cosine integrals by weighted sums over
 * log-spaced abscissae. Each design samples basis functions whose transforms are known in closed
 * form, pseudo-inverts that matrix and applies the inverse to the exact transforms at the wanted
 * distances or time. The inverse depends on neither distance nor time, so the caller's
 * FilterDesignCache keeps it between calls. The matrix work runs in Extended; the abscissae and
 * weights handed back are rounded to double.
 */
#include "soundings/filter_design.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <numbers>

#include "numerics/svd_ext.h"

namespace kestrane {

namespace {

constexpr Extended kPi = std::numbers::pi_v<Extended>;
const Extended kSqrtPi = std::sqrt(kPi);

// Basis functions in λ with scale s, and their Hankel transforms at distance r.
Extended hankelBasis(int kind, Extended lambda, Extended s)
{
    const Extended q = lambda / s;
    return kind == 0 ? q * std::exp(-q * q) : q * q * std::exp(1.0L - q * q);
}

// The integral over λ from 0 to ∞ of the basis times J0(λr) for kind 0 or J1(λr) for kind 1, with
// no extra factor λ. It must stay paired with hankelBasis, the constant e of kind 1 included, or
// the weights come out scaled.
Extended hankelTransform(int kind, Extended r, Extended s)
{
    const Extended h = r * s / 2.0L;
    return kind == 0 ? s / 2.0L * std::exp(-h * h) : r * (s / 2.0L) * (s / 2.0L) * std::exp(1.0L - h * h);
}

// Basis functions in ω with scale s, and their cosine or sine transforms at time t.
Extended fourierBasis(bool sine, Extended omega, Extended s)
{
    const Extended q = omega * s;
    return sine ? omega * std::exp(-q * q) : std::exp(-q * q);
}

// The integral over ω from 0 to ∞ of the basis times sin ωt or cos ωt. The factor 2/π and the sign
// are left to DesignFourierFilter.
Extended fourierTransform(bool sine, Extended t, Extended s)
{
    const Extended e = std::exp(-t * t / (4.0L * s * s));
    return sine ? kSqrtPi * t / (4.0L * s * s * s) * e : kSqrtPi / (2.0L * s) * e;
}

} // namespace

aroffloatM LogSpacedPoints(int n, Extended lower, Extended upper)
{
    aroffloatM p(static_cast<std::size_t>(std::max(n, 0)));
    if (n == 1)
        p[0] = lower;
    if (n < 2)
        return p;
    // Equal steps in the logarithm, so both limits must be positive: 0.01 to 100 with n = 5 gives
    // 0.01, 0.1, 1, 10, 100.
    const Extended span = std::log(upper / lower);
    const Extended base = std::log(lower);
    for (int i = 0; i < n; ++i)
        p[i] = std::exp(span * static_cast<Extended>(i) / static_cast<Extended>(n - 1) + base);
    return p;
}

// Factors a into U Σ Vᵀ and multiplies back V Σ⁺ Uᵀ, so an m × n matrix gives an n × m result.
araroffloatM FilterPseudoInverse(const araroffloatM &a, Extended tolerance)
{
    if (a.empty() || a[0].empty())
        return {};
    const std::size_t m = a.size();
    const std::size_t n = a[0].size();
    araroffloatM u = a;
    aroffloatM sigma;
    araroffloatM v;
    SVDecomposeExt(u, sigma, v);

    Extended smax = 0.0L;
    for (const Extended s : sigma)
        smax = std::max(smax, s);
    // The cut is relative: with smax = 10 and a tolerance of 0.001, a singular value of 0.5
    // becomes 2 and one of 0.005 becomes 0. Inverting the tiny ones would blow rounding noise up
    // into the weights.
    const Extended threshold = smax * tolerance;
    // A zero singular value is dropped even when the threshold is zero (an all-zero matrix).
    for (Extended &s : sigma)
        s = (s >= threshold && s > 0.0L) ? 1.0L / s : 0.0L;

    araroffloatM p(n, aroffloatM(m, 0.0L));
    for (std::size_t i = 0; i < n; ++i)
        for (std::size_t j = 0; j < m; ++j) {
            Extended sum = 0.0L;
            for (std::size_t k = 0; k < n; ++k)
                sum += v[i][k] * sigma[k] * u[j][k];
            p[i][j] = sum;
        }
    return p;
}

void DesignHankelFilter(FilterDesignCache &cache, bool timedomain, int kind, int abscissae,
                        int basis, Extended lower, Extended upper, const arofdoubleM &targets,
                        arofdoubleM &lambdas, ararofdoubleM &weights)
{
    kind = kind == 0 ? 0 : 1;
    const aroffloatM x = LogSpacedPoints(abscissae, lower, upper);
    const std::size_t n = x.size();
    lambdas.assign(x.begin(), x.end());

    // Built once per kind and then reused whatever limits or time-domain flag a later call passes,
    // so one cache belongs to one set of these.
    araroffloatM &p = cache.hankel[kind];
    if (p.empty()) {
        const std::size_t nb = std::min(n, static_cast<std::size_t>(std::max(basis, 0)));
        // Row c is the basis function with abscissa c as its scale, so the weights W solve mat · W
        // = g.
        araroffloatM mat(nb, aroffloatM(nb));
        for (std::size_t c = 0; c < nb; ++c)
            for (std::size_t j = 0; j < nb; ++j)
                mat[c][j] = hankelBasis(kind, x[j], x[c]);
        const Extended tol =
            (kind == 0 && timedomain) ? kFilterToleranceTimeDomainJ0 : kFilterTolerance;
        p = FilterPseudoInverse(mat, tol);
    }

    // The cached inverse fixes the basis; a later call with fewer abscissae uses what fits.
    const std::size_t nb = std::min(n, p.size());
    // Abscissae beyond the basis keep weight 0.
    weights.assign(targets.size(), arofdoubleM(n, 0.0));
    aroffloatM g(nb);
    for (std::size_t i = 0; i < targets.size(); ++i) {
        for (std::size_t c = 0; c < nb; ++c)
            g[c] = hankelTransform(kind, static_cast<Extended>(targets[i]), x[c]);
        for (std::size_t j = 0; j < nb; ++j) {
            Extended sum = 0.0L;
            for (std::size_t c = 0; c < nb; ++c)
                sum += g[c] * p[j][c];
            weights[i][j] = static_cast<double>(sum);
        }
    }
}

void DesignFourierFilter(FilterDesignCache &cache, int frequencies, int basis, arofdoubleM &freqlist,
                         bool sine, double time, Extended lower, Extended upper, arofdoubleM &weights)
{
    // The first call fixes the frequencies for sine and cosine alike.
    if (cache.frequencies.empty()) {
        const aroffloatM w = LogSpacedPoints(frequencies, lower, upper);
        cache.frequencies.assign(w.begin(), w.end());
    }
    freqlist = cache.frequencies;
    const std::size_t nf = cache.frequencies.size();

    araroffloatM &p = sine ? cache.sine : cache.cosine;
    if (p.empty() && nf > 0) {
        // The basis scales are the frequencies themselves, so at most as many as there are.
        const std::size_t nb = std::min(nf, static_cast<std::size_t>(std::max(basis, 0)));
        if (nb > 0) {
            // Rows are frequencies and columns basis functions, the transpose of the Hankel
            // layout; hence the sum below reads p[j][k] with the basis index first.
            araroffloatM mat(nf, aroffloatM(nb));
            for (std::size_t i = 0; i < nf; ++i)
                for (std::size_t j = 0; j < nb; ++j)
                    mat[i][j] = fourierBasis(sine, static_cast<Extended>(cache.frequencies[i]),
                                             static_cast<Extended>(cache.frequencies[j]));
            p = FilterPseudoInverse(mat, kFilterTolerance);
        }
    }

    weights.assign(nf, 0.0);
    const std::size_t nb = p.size();
    if (nb == 0)
        return;
    const Extended t = time;
    aroffloatM g(nb);
    for (std::size_t j = 0; j < nb; ++j)
        g[j] = fourierTransform(sine, t, static_cast<Extended>(cache.frequencies[j]));
    // The sine sum approximates 2/π times the sine integral, the cosine sum −2/π times the cosine
    // integral.
    const Extended factor = (sine ? 1.0L : -1.0L) * 2.0L / kPi;
    for (std::size_t k = 0; k < nf; ++k) {
        Extended sum = 0.0L;
        for (std::size_t j = 0; j < nb; ++j)
            sum += g[j] * p[j][k];
        weights[k] = static_cast<double>(factor * sum);
    }
}

} // namespace kestrane
