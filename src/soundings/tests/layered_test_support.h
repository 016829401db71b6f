#pragma once
// Helpers of the layered-model tests.

#include "numerics/arrays.h"

namespace kestrane::fixture {

// from, from + step, ... up to `to` (within 1e-9).
inline arofdoubleM steps(double from, double to, double step)
{
    arofdoubleM out;
    for (double v = from; v <= to + 1e-9; v += step)
        out.push_back(v);
    return out;
}

} // namespace kestrane::fixture
