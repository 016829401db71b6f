/*
 * Looks up values by linear interpolation in tables whose x ascends, and maps values to a signed
 * logarithmic scale and back. A lookup finds the first node not below x and passes its index to
 * valueAt, which holds the end values outside the table and calls LinInterp on the segment ending
 * there. An empty table gives 0, and ys needs at least as many entries as xs.
 */
#include "numerics/interpolation.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

namespace kestrane {

double LinInterp(double x, double x1, double x2, double y1, double y2)
{
    // Coinciding nodes would divide by zero, so the first value stands.
    if (x1 == x2)
        return y1;
    return y1 + (x - x1) / (x2 - x1) * (y2 - y1);
}

namespace {

// The value at x given i, the first node with x <= node (nodes.size() when there is none).
template <typename NodeX, typename NodeY>
double valueAt(std::size_t n, std::size_t i, double x, NodeX nx, NodeY ny)
{
    if (i == 0)
        return ny(0);
    if (i >= n)
        return ny(n - 1);
    return LinInterp(x, nx(i - 1), nx(i), ny(i - 1), ny(i));
}

} // namespace

double InterpTable(const arofdoubleM &xs, const arofdoubleM &ys, double x)
{
    if (xs.empty())
        return 0.0;
    const auto i = static_cast<std::size_t>(std::lower_bound(xs.begin(), xs.end(), x) - xs.begin());
    return valueAt(
        xs.size(), i, x, [&](std::size_t k) { return xs[k]; }, [&](std::size_t k) { return ys[k]; });
}

arofdoubleM InterpTableMany(const arofdoubleM &queries, const arofdoubleM &xs,
                            const arofdoubleM &ys)
{
    arofdoubleM r(queries.size(), 0.0);
    if (xs.empty())
        return r;
    std::size_t i = 0;
    for (std::size_t q = 0; q < queries.size(); ++q) {
        const double x = queries[q];
        // The index carries over between queries and never moves back, so queries must ascend too;
        // both lists are then walked once.
        while (i < xs.size() && xs[i] < x)
            ++i;
        r[q] = valueAt(
            xs.size(), i, x, [&](std::size_t k) { return xs[k]; },
            [&](std::size_t k) { return ys[k]; });
    }
    return r;
}

double InterpPoints(const arofcomplexM &pts, double x)
{
    if (pts.empty())
        return 0.0;
    const auto it = std::lower_bound(pts.begin(), pts.end(), x,
                                     [](const complexM &p, double v) { return p.re < v; });
    const auto i = static_cast<std::size_t>(it - pts.begin());
    return valueAt(
        pts.size(), i, x, [&](std::size_t k) { return pts[k].re; },
        [&](std::size_t k) { return pts[k].im; });
}

// With a = 1, v = 99 maps to log10(100) = 2, and PseudoLogInv returns 10^2 - 1 = 99.
double PseudoLog(double a, double v) { return SignOf(v) * std::log10(std::fabs(v) / a + 1.0); }

double PseudoLogInv(double a, double w)
{
    return SignOf(w) * (std::pow(10.0, std::fabs(w)) - 1.0) * a;
}

} // namespace kestrane
