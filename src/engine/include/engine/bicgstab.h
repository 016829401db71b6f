#pragma once
// BiCGSTAB for the inversion's step system, on single-precision vectors with double scalars.
// The normal matrix is never formed: the solver only asks for its product with a vector.

#include <array>
#include <functional>

#include "numerics/arrays.h"
#include "numerics/progress.h"
#include "numerics/sse_vector.h"

namespace kestrane {

class WorkerPool;

// r := A v for vectors of the system's length.
using NormalProduct = std::function<void(const TSSEVector &v, TSSEVector &r)>;

// r[k] := A_system[k] v[k] for k = 0 .. count - 1: the products of several systems at once.
using NormalProducts = std::function<void(const int *system, const TSSEVector *const *v,
                                          TSSEVector *const *r, int count)>;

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

// One system of a side-by-side solve.
struct BiCGStabSystem {
    const TSSEVector *b = nullptr;
    arofdoubleM *x = nullptr;
    BiCGStabWork *work = nullptr;
};

// BiCGStab on count systems of n unknowns at once: each step asks A for the products of all
// systems still running in one call. Every system gets exactly the steps and numbers BiCGStab
// gives it alone. `progress` is pumped on the calling thread once for each system whose solve has
// ended (its x written) and while `pool` runs the systems' vector steps side by side (each
// system's on one thread); a stop request of the run button, asked between steps, ends every
// solve still running with its best iterate.
void BiCGStabs(const NormalProducts &A, int n, double tolerance, int maxSteps,
               BiCGStabSystem *systems, int count, Progress &progress, WorkerPool *pool = nullptr);

} // namespace kestrane
