#pragma once
// Linear and table interpolation, and the pseudo-logarithmic transform.

#include "numerics/arrays.h"

namespace kestrane {

// y1 + (x - x1) / (x2 - x1) * (y2 - y1); y1 when x1 = x2.
double LinInterp(double x, double x1, double x2, double y1, double y2);

// Piecewise-linear value at x of the table (xs ascending, ys of the same length), clamped to the
// end values outside it: with i the first index where x <= xs[i], x <= xs[0] gives ys[0] and x
// past the last node gives ys of the last node. 0 for an empty table.
double InterpTable(const arofdoubleM &xs, const arofdoubleM &ys, double x);
// InterpTable for each of the ascending queries; the search index moves forward only, so a
// whole profile costs one pass over the table.
arofdoubleM InterpTableMany(const arofdoubleM &queries, const arofdoubleM &xs,
                            const arofdoubleM &ys);
// InterpTable over (x, y) points; 0 for an empty list.
double InterpPoints(const arofcomplexM &pts, double x);

// 1 for v >= 0 (zero included), -1 otherwise.
constexpr double SignOf(double v) { return v >= 0 ? 1.0 : -1.0; }

// The pseudo-logarithm with scale a > 0 and its inverse. Argument order is (scale, value)
// everywhere in the program:
//   PseudoLog(a, v)    = SignOf(v) * log10(|v| / a + 1)
//   PseudoLogInv(a, w) = SignOf(w) * (10^|w| - 1) * a
// It is logarithmic for |v| >> a, linear near 0, and defined for zero and negative values.
double PseudoLog(double a, double v);
double PseudoLogInv(double a, double w);

} // namespace kestrane
