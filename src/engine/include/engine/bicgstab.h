#pragma once
// BiCGSTAB for the inversion's step system, on single-precision vectors with double scalars.
// The normal matrix is never formed: the solver only asks for its product with a vector.

#include <array>
#include <functional>

#include "numerics/arrays.h"
#include "numerics/sse_vector.h"

namespace kestrane {

// r := A v for vectors of the system's length.
using NormalProduct = std::function<void(const TSSEVector &v, TSSEVector &r)>;

// The solver's seven work vectors (r, r^, x, best x, v, t, p), kept between solves of a run.
using BiCGStabWork = std::array<TSSEVector, 7>;

// The steps BiCGStab always runs (unless a residual is not a number) before its convergence
// test may end it.
inline constexpr int kBiCGStabMinimumSteps = 30;

// x := the solution of A x = b for the n unknowns, started from 0. Runs at most maxSteps steps
// (two products each): at least 31 when maxSteps allows, unless a residual is not a number or
// the iteration breaks down; after that until |r|^2 / |b|^2 <= tolerance or |r|^2 / n < 1e-20.
// Returns the iterate with the smallest |r|^2 / |b|^2 seen (zeros when no step gave a number);
// a zero right-hand side gives zeros without a product.
void BiCGStab(const NormalProduct &A, int n, double tolerance, int maxSteps, const TSSEVector &b,
              arofdoubleM &x, BiCGStabWork &work);

} // namespace kestrane
