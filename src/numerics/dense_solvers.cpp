/*
 * Solves dense linear systems in three ways: by singular value decomposition, by Gauss-Jordan
 * elimination that also yields the inverse, and by LU elimination with row pivoting. SolveSVD
 * chains SVDecompose, a cut of tiny singular values and SVBackSubst. The elimination solvers
 * return false when no usable pivot is left. The row arithmetic runs through DotD, ScaleD and
 * AxpyD at the end.
 */
#include "numerics/dense_solvers.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <utility>
#include <vector>

#include "golub_reinsch.h"

namespace kestrane {

namespace {

struct DoubleTraits {
    static constexpr int kMaxSweeps = 130;
    static constexpr bool kDivideByNorm = false;
    // An entry is negligible when adding it no longer changes anorm in double precision: beside
    // 1.0, 1e-17 is negligible and 1e-15 is not.
    static bool negligibleOffDiagonal(double e, double anorm) { return std::fabs(e) + anorm == anorm; }
    static double secondRotationNorm(double f, double h) { return detail::pythag(f, h); }
};

} // namespace

// Overwrites a with the left factor, so a caller who still needs the matrix passes a copy, as
// SolveSVD does.
void SVDecompose(ararofdoubleM &a, arofdoubleM &w, ararofdoubleM &v)
{
    assert(std::all_of(a.begin(), a.end(), [&](const auto &r) { return r.size() == a[0].size(); }));
    detail::golubReinsch<double, DoubleTraits>(a, w, v);
}

arofdoubleM SVBackSubst(const ararofdoubleM &u, const arofdoubleM &w, const ararofdoubleM &v,
                        const arofdoubleM &b)
{
    const std::size_t m = u.size(), n = w.size();
    arofdoubleM tmp(n, 0.0), x(n, 0.0);
    for (std::size_t j = 0; j < n; ++j) {
        // A zero singular value adds nothing to the solution; skipping it also avoids a division
        // by zero.
        if (w[j] == 0.0)
            continue;
        double s = 0.0;
        for (std::size_t i = 0; i < m; ++i)
            s += u[i][j] * b[i];
        tmp[j] = s / w[j];
    }
    for (std::size_t j = 0; j < n; ++j)
        x[j] = DotD(v[j], tmp);
    return x;
}

arofdoubleM SolveSVD(const ararofdoubleM &a, const arofdoubleM &b)
{
    ararofdoubleM u = a, v;
    arofdoubleM w;
    SVDecompose(u, w, v);
    const double wmax = w.empty() ? 0.0 : *std::max_element(w.begin(), w.end());
    // The cut is relative to the largest singular value: with 100 as the largest, those below 1e-6
    // become zero and are then skipped by SVBackSubst.
    const double threshold = 1e-8 * wmax;
    for (double &wj : w)
        if (wj < threshold)
            wj = 0.0;
    arofdoubleM x = SVBackSubst(u, w, v, b);
    for (std::size_t i = 0; i < std::min(x.size(), b.size()); ++i)
        if (b[i] == 0.0)
            x[i] = 0.0;
    return x;
}

// On success a holds its inverse and x the solution. When it returns false, a and b may be partly
// reduced, and x is untouched.
bool GaussJordan(ararofdoubleM &a, arofdoubleM &b, arofdoubleM &x)
{
    const std::size_t n = a.size();
    assert(b.size() == n);
    // Elimination rewrites b, but the final product with the inverse needs the original right
    // side.
    const arofdoubleM rhs = b;
    std::vector<std::size_t> indxc(n), indxr(n);
    std::vector<int> ipiv(n, 0);
    for (std::size_t i = 0; i < n; ++i) {
        double big = 0.0;
        bool found = false;
        std::size_t irow = 0, icol = 0;
        for (std::size_t j = 0; j < n; ++j) {
            if (ipiv[j] == 1)
                continue;
            for (std::size_t k = 0; k < n; ++k) {
                if (ipiv[k] == 0) {
                    if (std::fabs(a[j][k]) >= big) { // >=: the last of equal candidates wins
                        big = std::fabs(a[j][k]);
                        irow = j;
                        icol = k;
                        found = true;
                    }
                } else if (ipiv[k] > 1) {
                    return false;
                }
            }
        }
        if (!found) // every candidate is NaN
            return false;
        ++ipiv[icol];
        // Brings the pivot onto the diagonal by swapping rows. The pair is recorded because the
        // columns of the inverse have to be swapped back at the end.
        if (irow != icol) {
            std::swap(a[irow], a[icol]);
            std::swap(b[irow], b[icol]);
        }
        indxr[i] = irow;
        indxc[i] = icol;
        if (a[icol][icol] == 0.0)
            return false;
        const double pivinv = 1.0 / a[icol][icol];
        // The inverse is built in the same storage: the pivot is replaced by 1 before scaling, so
        // a pivot of 4 leaves 0.25 here. The other rows get 0 in this column for the same reason.
        a[icol][icol] = 1.0;
        ScaleD(a[icol], pivinv);
        b[icol] *= pivinv;
        for (std::size_t ll = 0; ll < n; ++ll) {
            if (ll == icol)
                continue;
            const double dum = a[ll][icol];
            a[ll][icol] = 0.0;
            AxpyD(a[ll], a[icol], -dum);
            b[ll] -= b[icol] * dum;
        }
    }
    // Undo the column interchanges in reverse order.
    for (std::size_t l = n; l-- > 0;)
        if (indxr[l] != indxc[l])
            for (auto &row : a)
                std::swap(row[indxr[l]], row[indxc[l]]);
    x.assign(n, 0.0);
    for (std::size_t i = 0; i < n; ++i)
        x[i] = DotD(a[i], rhs);
    return true;
}

// Works on its own copies of a and b, and writes x only on success.
bool SolveLU(ararofdoubleM a, arofdoubleM b, arofdoubleM &x)
{
    const std::size_t n = a.size();
    assert(b.size() == n);
    for (std::size_t k = 0; k < n; ++k) {
        std::size_t p = k;
        double big = std::fabs(a[k][k]);
        for (std::size_t i = k + 1; i < n; ++i)
            if (std::fabs(a[i][k]) > big) {
                big = std::fabs(a[i][k]);
                p = i;
            }
        // Written as a negation so that a NaN pivot is refused along with a zero one.
        if (!(big > 0.0) || !std::isfinite(big))
            return false;
        if (p != k) {
            std::swap(a[p], a[k]);
            std::swap(b[p], b[k]);
        }
        const double pivinv = 1.0 / a[k][k];
        const std::span<const double> pivotRow(a[k].data() + k + 1, n - k - 1);
        // Rows below the pivot, their tails updated as whole contiguous rows.
        for (std::size_t i = k + 1; i < n; ++i) {
            const double l = a[i][k] * pivinv;
            if (l == 0.0)
                continue;
            // Only columns right of the pivot are updated; the old entries below the diagonal are
            // not used again.
            AxpyD(std::span<double>(a[i].data() + k + 1, n - k - 1), pivotRow, -l);
            b[i] -= l * b[k];
        }
    }
    arofdoubleM y(n, 0.0);
    // Solves from the last row up, so y beyond i is already final. For rows {2, 1} and {1, 3} with
    // b = {3, 5}, elimination leaves 2.5 and 3.5 in the last row, giving y[1] = 1.4 and then y[0]
    // = 0.8.
    for (std::size_t i = n; i-- > 0;) {
        const double tail = DotD(std::span<const double>(a[i].data() + i + 1, n - i - 1),
                                 std::span<const double>(y.data() + i + 1, n - i - 1));
        y[i] = (b[i] - tail) / a[i][i];
    }
    x = std::move(y);
    return true;
}

// The length comes from a; b may be longer. Groups of four are taken from the end and the rest at
// the front goes into p0: for length 6, elements 2 to 5 go first, then 1 and 0. Changing this
// order can change the last bits of the result.
double DotD(std::span<const double> a, std::span<const double> b)
{
    assert(b.size() >= a.size());
    double p0 = 0, p1 = 0, q0 = 0, q1 = 0; // first accumulator (p), second (q), two lanes each
    std::size_t i = a.size();
    for (; i >= 4; i -= 4) {
        p0 += a[i - 2] * b[i - 2];
        p1 += a[i - 1] * b[i - 1];
        q0 += a[i - 4] * b[i - 4];
        q1 += a[i - 3] * b[i - 3];
    }
    while (i-- > 0)
        p0 += a[i] * b[i];
    return (p0 + q0) + (p1 + q1);
}

void ScaleD(std::span<double> a, double s)
{
    for (double &v : a)
        v *= s;
}

void AxpyD(std::span<double> y, std::span<const double> x, double s)
{
    assert(x.size() >= y.size());
    for (std::size_t i = 0; i < y.size(); ++i)
        y[i] += s * x[i];
}

} // namespace kestrane
