#pragma once
// The singular value decomposition in extended precision (for the design of digital filters,
// where the truncated pseudo-inverse needs the extra digits), its scalar helpers, and the Akima
// spline with its first derivative.

#include <memory>

#include "numerics/arrays.h"
#include "numerics/expected.h"

namespace kestrane {

// A = U diag(W) V^T for an m x n matrix A (n = length of row 0; every row must have n entries),
// every quantity in extended precision. A is replaced by U (m x n), W gets the n singular values
// (unsorted, non-negative after convergence), V the n x n matrix V. At most 130 QR sweeps per
// value; one that has not converged then stands as reached, without a signal. Any number of
// columns; a matrix with fewer rows than columns is decomposed as if padded with zero rows,
// keeping A's shape.
void SVDecomposeExt(araroffloatM &A, aroffloatM &W, araroffloatM &V);

// sqrt(a^2 + b^2) without overflow or destructive underflow.
Extended Pythag(Extended a, Extended b);
// |a| with a plus sign when b >= 0 and a minus sign otherwise.
Extended TransferSign(Extended a, Extended b);
// The larger of a and b; b when they are equal.
Extended MaxExt(Extended a, Extended b);

// An Akima spline through a table of points (built by ALGLIB). Cheap to copy; a built spline is
// never changed, so threads may evaluate one spline together. A default one is empty.
class AkimaSpline
{
public:
    bool empty() const { return !m_impl; }

private:
    struct Impl;
    std::shared_ptr<const Impl> m_impl;
    friend Expected<AkimaSpline> BuildAkimaSpline(const arofdoubleM &, const arofdoubleM &, int);
    friend double SplineInterpolation(const AkimaSpline &, double);
    friend double SplineTableDerivative(const AkimaSpline &, double);
};

// The spline through the first `count` points (count < 0: all of x), in any order of x. Fails
// with a message for fewer than two points, x values that are not distinct, or values that are
// not finite.
Expected<AkimaSpline> BuildAkimaSpline(const arofdoubleM &x, const arofdoubleM &y, int count = -1);
// The spline's value at x and its first derivative there. Both use the polynomial of the
// interval that ends at x when x is an interior node, and the first or last interval's
// polynomial outside the nodes. An empty spline gives 0.
double SplineInterpolation(const AkimaSpline &spline, double x);
double SplineTableDerivative(const AkimaSpline &spline, double x);

} // namespace kestrane
