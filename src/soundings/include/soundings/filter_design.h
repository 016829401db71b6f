#pragma once
// Digital filters designed at run time: Hankel filters of orders 0 and 1 for the layered-earth
// integrals, and sine/cosine filters that take frequency responses to the time domain. A filter
// is a set of weights for kernel samples at fixed abscissae, fitted in the least-squares sense to
// analytic transform pairs through a truncated pseudo-inverse. The design runs in extended
// precision; the weights are stored as doubles.

#include <array>

#include "numerics/arrays.h"

namespace kestrane {

// What the sounding engine asks for on every design.
inline constexpr int kHankelAbscissae = 100;
inline constexpr int kHankelBasis = 100;
inline constexpr Extended kHankelLower = 1e-12L; // 1/m
inline constexpr Extended kHankelUpper = 5000.0L;
inline constexpr int kFourierFrequencies = 100;
inline constexpr int kFourierBasis = 100;
inline constexpr Extended kFourierLower = 1e-9L; // rad/s
inline constexpr Extended kFourierUpper = 1e9L;

// Truncation of the pseudo-inverses: the order-0 Hankel design of time-domain data is cut harder.
inline constexpr Extended kFilterToleranceTimeDomainJ0 = 1e-10L;
inline constexpr Extended kFilterTolerance = 1e-12L;

// n points from `lower` to `upper`, evenly spaced in the logarithm; the first is `lower`, the last
// `upper` (one point: `lower`).
aroffloatM LogSpacedPoints(int n, Extended lower, Extended upper);

// The truncated pseudo-inverse V·diag(σ⁺)·Uᵀ of an m × n matrix (n × m result): singular values
// at or above σmax·tolerance are inverted, smaller ones (and zeros) dropped.
araroffloatM FilterPseudoInverse(const araroffloatM &a, Extended tolerance);

// The designs' pseudo-inverses and the Fourier frequency list. Each is made by the first design
// that needs it and then kept: later designs reuse it whatever counts or bounds they pass, and
// the truncation of the first order-0 Hankel design stays. One object belongs to one engine.
struct FilterDesignCache {
    std::array<araroffloatM, 2> hankel; // by order
    araroffloatM sine;
    araroffloatM cosine;
    arofdoubleM frequencies;
};

// Hankel filters of order `kind` (0 or 1) for every target distance: afterwards
//   ∫0..∞ K(λ)·Jkind(λ·r_i) dλ ≈ Σj weights[i][j]·K(lambdas[j]).
// `lambdas` gets the `abscissae` log-spaced points; each of the first `basis` of them is also the
// scale of one basis function. `timedomain` chooses the order-0 truncation of a first design.
void DesignHankelFilter(FilterDesignCache &cache, bool timedomain, int kind, int abscissae,
                        int basis, Extended lower, Extended upper, const arofdoubleM &targets,
                        arofdoubleM &lambdas, ararofdoubleM &weights);

// Sine (`sine` true) or cosine weights for the time t, one per frequency of `freqlist` (the
// cached list, made by the first call):
//   cosine: Σk w[k]·g(ω_k) ≈ −(2/π)·∫0..∞ g(ω)·cos(ωt) dω
//   sine:   Σk w[k]·g(ω_k) ≈ +(2/π)·∫0..∞ g(ω)·sin(ωt) dω
void DesignFourierFilter(FilterDesignCache &cache, int frequencies, int basis, arofdoubleM &freqlist,
                         bool sine, double time, Extended lower, Extended upper, arofdoubleM &weights);

} // namespace kestrane
