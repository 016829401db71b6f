#include "numerics/complex_math.h"

#include <algorithm>

namespace kestrane {

complexM CSqrt(complexM a)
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

complexM CTanh(complexM a)
{
    const complexM ep = CExp(a), em = CExp(CNeg(a));
    return CDiv(CSub(ep, em), CAdd(ep, em));
}

void ReverseComplex(arofcomplexM &a) { std::reverse(a.begin(), a.end()); }

void ZeroComplex(arofcomplexM &a) { std::fill(a.begin(), a.end(), complexM{}); }

void ZeroComplex2D(ararofcomplexM &a)
{
    for (auto &row : a)
        ZeroComplex(row);
}

} // namespace kestrane
