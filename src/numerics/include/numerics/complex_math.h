#pragma once
// Complex arithmetic on complexM = (re, im), also used for 2-D points, and the small
// operations on complex arrays.

#include <cmath>

#include "numerics/arrays.h"

namespace kestrane {

constexpr complexM Cmplx(double re, double im) { return {re, im}; }
inline double CAbs(complexM a) { return std::sqrt(a.re * a.re + a.im * a.im); }
constexpr double CRe(complexM a) { return a.re; }
constexpr complexM CConj(complexM a) { return {a.re, -a.im}; }
constexpr complexM CNeg(complexM a) { return {-a.re, -a.im}; }
constexpr complexM CAdd(complexM a, complexM b) { return {a.re + b.re, a.im + b.im}; }
constexpr complexM CSub(complexM a, complexM b) { return {a.re - b.re, a.im - b.im}; }
constexpr complexM RCAdd(double x, complexM a) { return {x + a.re, a.im}; }
constexpr complexM CRAdd(complexM a, double x) { return {a.re + x, a.im}; }
constexpr complexM RCSub(double x, complexM a) { return {x - a.re, -a.im}; }
constexpr complexM CRSub(complexM a, double x) { return {a.re - x, a.im}; }
constexpr complexM CMul(complexM a, complexM b)
{
    return {a.re * b.re - a.im * b.im, a.re * b.im + a.im * b.re};
}
constexpr complexM RCMul(double x, complexM a) { return {x * a.re, x * a.im}; }
constexpr complexM CRMul(complexM a, double x) { return {x * a.re, x * a.im}; }

// a / b; exactly (1, 0) when a equals b, 0/0 included, so a ratio of a value to itself never
// turns into NaN or picks up rounding.
constexpr complexM CDiv(complexM a, complexM b)
{
    if (a == b)
        return {1.0, 0.0};
    const double r = 1.0 / (b.re * b.re + b.im * b.im);
    return {(a.re * b.re + a.im * b.im) * r, (a.im * b.re - a.re * b.im) * r};
}
// x / a; exactly (1, 0) when a equals (x, 0).
constexpr complexM RCDiv(double x, complexM a)
{
    if (a.re == x && a.im == 0.0)
        return {1.0, 0.0};
    const double m = a.re * a.re + a.im * a.im;
    return {x * a.re / m, -x * a.im / m};
}
// a / x; exactly (1, 0) when a equals (x, 0).
constexpr complexM CRDiv(complexM a, double x)
{
    if (a.re == x && a.im == 0.0)
        return {1.0, 0.0};
    const double x2 = x * x;
    return {a.re * x / x2, x * a.im / x2};
}

inline complexM CExp(complexM a)
{
    const double e = std::exp(a.re);
    return {e * std::cos(a.im), e * std::sin(a.im)};
}
constexpr complexM CSqr(complexM a) { return CMul(a, a); }
// The principal square root (re >= 0; on the negative real axis the root with im >= 0), formed
// without overflow of the squares.
inline complexM CSqrt(complexM a)
{
    if (a.re == 0.0 && a.im == 0.0)
        return {0.0, 0.0};
    const double p = std::fabs(a.re), q = std::fabs(a.im);
    double w;
    if (p >= q) {
        const double t = q / p;
        w = std::sqrt(p) * std::sqrt((1.0 + std::sqrt(1.0 + t * t)) / 2.0);
    } else {
        const double t = p / q;
        w = std::sqrt(q) * std::sqrt((t + std::sqrt(1.0 + t * t)) / 2.0);
    }
    if (a.re >= 0.0)
        return {w, a.im / (2.0 * w)};
    const double im = a.im >= 0.0 ? w : -w;
    return {a.im / (2.0 * im), im};
}
// (e^a - e^-a) / (e^a + e^-a).
complexM CTanh(complexM a);

// Reverses the order in place.
void ReverseComplex(arofcomplexM &a);
// Every element (both parts) set to 0.
void ZeroComplex(arofcomplexM &a);
void ZeroComplex2D(ararofcomplexM &a);

} // namespace kestrane
