#pragma once
// Plain complex arithmetic for the layered-earth kernel and the Hankel sums. The standard
// std::complex routes every product through a NaN-recovery routine that costs more than the
// product; the kernel's values are finite by construction, so plain formulas serve, and they give
// the same bits on every thread.

#include <cmath>

#include "numerics/arrays.h"
#include "numerics/complex_math.h"

namespace kestrane::em {

struct Cx {
    double re = 0.0;
    double im = 0.0;
    constexpr Cx() = default;
    constexpr Cx(double r, double i = 0.0) : re(r), im(i) {}
    constexpr Cx(complexM c) : re(c.re), im(c.im) {}
    constexpr operator complexM() const { return {re, im}; }
};

constexpr Cx operator+(Cx a, Cx b) { return {a.re + b.re, a.im + b.im}; }
constexpr Cx operator-(Cx a, Cx b) { return {a.re - b.re, a.im - b.im}; }
constexpr Cx operator-(Cx a) { return {-a.re, -a.im}; }
constexpr Cx operator*(Cx a, Cx b) { return {a.re * b.re - a.im * b.im, a.re * b.im + a.im * b.re}; }
constexpr Cx operator*(Cx a, double x) { return {a.re * x, a.im * x}; }
constexpr Cx operator*(double x, Cx a) { return {a.re * x, a.im * x}; }
constexpr Cx operator/(Cx a, double x) { return {a.re / x, a.im / x}; }
inline Cx operator/(Cx a, Cx b)
{
    const double r = 1.0 / (b.re * b.re + b.im * b.im);
    return {(a.re * b.re + a.im * b.im) * r, (a.im * b.re - a.re * b.im) * r};
}
inline Cx operator/(double x, Cx b)
{
    const double r = x / (b.re * b.re + b.im * b.im);
    return {b.re * r, -b.im * r};
}
inline Cx &operator+=(Cx &a, Cx b)
{
    a.re += b.re;
    a.im += b.im;
    return a;
}
inline Cx &operator*=(Cx &a, Cx b) { return a = a * b; }
inline Cx &operator*=(Cx &a, double x)
{
    a.re *= x;
    a.im *= x;
    return a;
}

// The principal square root (re >= 0), without overflow of the squares.
inline Cx csqrt(Cx a) { return CSqrt(a); }

// t = tanh z and s = 1 − tanh² z (sech² z) from q = e^(−2z) on the side where |q| <= 1, so
// neither overflows however large z grows; tanh of a small z keeps its digits through expm1.
inline void tanhSech2(Cx z, Cx &t, Cx &s)
{
    const bool flip = z.re < 0.0;
    if (flip)
        z = -z;
    const double a = -2.0 * z.re, b = -2.0 * z.im;
    const double em = std::expm1(a);
    const double ea = em + 1.0;
    const double c = std::cos(b), sn = std::sin(b);
    // 1 − cos b without cancellation on either side of the circle.
    const double omc = c > 0.0 ? sn * sn / (1.0 + c) : 1.0 - c;
    const Cx e{em * c - omc, ea * sn}; // e^(−2z) − 1
    const Cx q{ea * c, ea * sn};       // e^(−2z)
    const Cx d = Cx{2.0} + e;          // 1 + e^(−2z)
    t = -e / d;
    s = 4.0 * q / (d * d);
    if (flip)
        t = -t;
}

} // namespace kestrane::em
