/*
 * Complex hyperbolic tangent, computed as (e^a - e^-a) / (e^a + e^-a), and in-place reversal and
 * zeroing of complex arrays.
 */
#include "numerics/complex_math.h"

#include <algorithm>

namespace kestrane {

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
