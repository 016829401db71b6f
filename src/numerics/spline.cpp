/*
 * Builds a cubic interpolating spline over a table of points and evaluates it, and also offers a
 * three-point weighted smoother. SplineCoeffs turns x and y into b, c and d, and SplineEval then
 * needs those arrays together with the same x and y. Positions must be strictly increasing, since
 * each step width is used as a divisor. SplineValue does both stages for one position, so it
 * repeats the whole solve on each call.
 */
#include "numerics/spline.h"

#include <cstddef>

namespace kestrane {

void SplineCoeffs(const arofdoubleM &x, const arofdoubleM &y, arofdoubleM &b, arofdoubleM &c,
                  arofdoubleM &d)
{
    const std::size_t n = x.size();
    b.assign(n, 0.0);
    c.assign(n, 0.0);
    d.assign(n, 0.0);
    // Fewer than two points leave zero coefficients, so SplineEval returns y[0] for a one-point
    // table.
    if (n < 2)
        return;
    if (n == 2) {
        b[0] = (y[1] - y[0]) / (x[1] - x[0]);
        b[1] = b[0];
        return;
    }
    const std::size_t last = n - 1;
    // Tridiagonal system: b holds the diagonal, d the off-diagonal, c the right-hand side.
    d[0] = x[1] - x[0];
    c[1] = (y[1] - y[0]) / d[0];
    for (std::size_t i = 1; i < last; ++i) {
        d[i] = x[i + 1] - x[i];
        b[i] = 2.0 * (d[i - 1] + d[i]);
        c[i + 1] = (y[i + 1] - y[i]) / d[i];
        c[i] = c[i + 1] - c[i];
    }
    // End conditions. With three points c stays 0 at both ends, which keeps the second
    // derivative constant: one parabola.
    b[0] = -d[0];
    b[last] = -d[n - 2];
    c[0] = 0.0;
    c[last] = 0.0;
    if (n > 3) {
        // Each end matches the third derivative of the cubic through the four nearest points,
        // which needs at least four of them.
        c[0] = c[2] / (x[3] - x[1]) - c[1] / (x[2] - x[0]);
        c[last] = c[n - 2] / (x[last] - x[n - 3]) - c[n - 3] / (x[n - 2] - x[n - 4]);
        c[0] = c[0] * d[0] * d[0] / (x[3] - x[0]);
        c[last] = -c[last] * d[n - 2] * d[n - 2] / (x[last] - x[n - 4]);
    }
    // Forward elimination and back substitution, no pivoting.
    for (std::size_t i = 1; i < n; ++i) {
        const double t = d[i - 1] / b[i - 1];
        b[i] -= t * d[i - 1];
        c[i] -= t * c[i - 1];
    }
    c[last] /= b[last];
    for (std::size_t i = last; i-- > 0;)
        c[i] = (c[i] - d[i] * c[i + 1]) / b[i];
    // Polynomial coefficients.
    b[last] = (y[last] - y[n - 2]) / d[n - 2] + d[n - 2] * (c[n - 2] + 2.0 * c[last]);
    for (std::size_t i = 0; i < last; ++i) {
        // Until the next statement d[i] is still the step width, and c[i + 1] is still unscaled.
        // For x = 0, 1, 2 and y = 0, 1, 4 the solve gives c = 1/3 throughout, hence b[0] = 0, d[0]
        // = 0 and c[0] = 1: the parabola x * x.
        b[i] = (y[i + 1] - y[i]) / d[i] - d[i] * (c[i + 1] + 2.0 * c[i]);
        d[i] = (c[i + 1] - c[i]) / d[i];
        c[i] = 3.0 * c[i];
    }
    c[last] = 3.0 * c[last];
    d[last] = d[n - 2];
}

double SplineEval(const arofdoubleM &x, const arofdoubleM &y, const arofdoubleM &b,
                  const arofdoubleM &c, const arofdoubleM &d, double u, int &interval)
{
    const int n = static_cast<int>(x.size());
    if (n == 0)
        return 0.0;
    int i = interval;
    // The index may come from another table, so it is range-checked here and its bracket is tested
    // below.
    if (i < 1 || i >= n)
        i = 1;
    // Cached interval [x[i-1], x[i]] (one-based i); a one-point table has only point 1.
    if (n < 2 || !(x[i - 1] <= u && u <= x[i])) {
        // Bisection ends at 1 for u below the table and at n for u at or beyond the last point, so
        // the end polynomials extrapolate.
        i = 1;
        int j = n + 1;
        while (j > i + 1) {
            const int k = (i + j) / 2;
            if (u < x[k - 1])
                j = k;
            else
                i = k;
        }
    }
    interval = i;
    const std::size_t p = static_cast<std::size_t>(i - 1);
    const double dx = u - x[p];
    return y[p] + dx * (b[p] + dx * (c[p] + dx * d[p]));
}

double SplineEval(const arofdoubleM &x, const arofdoubleM &y, const arofdoubleM &b,
                  const arofdoubleM &c, const arofdoubleM &d, double u)
{
    // Per thread: the callers of different threads never disturb each other's cache.
    thread_local int interval = 1;
    return SplineEval(x, y, b, c, d, u, interval);
}

double SplineValue(const arofdoubleM &x, const arofdoubleM &y, double u)
{
    arofdoubleM b, c, d;
    SplineCoeffs(x, y, b, c, d);
    return SplineEval(x, y, b, c, d, u);
}

arofdoubleM Smooth3(const arofdoubleM &values, int w)
{
    const std::size_t n = values.size();
    if (n <= 3)
        return values;
    arofdoubleM r(n);
    // The ends have one neighbour, hence w + 1. With w = 2, values 1, 2, 6, 7 start with 4/3, then
    // 11/4.
    r[0] = (w * values[0] + values[1]) / (w + 1);
    r[n - 1] = (w * values[n - 1] + values[n - 2]) / (w + 1);
    for (std::size_t i = 1; i + 1 < n; ++i)
        r[i] = (w * values[i] + values[i - 1] + values[i + 1]) / (w + 2);
    return r;
}

} // namespace kestrane
