#pragma once
// The Golub-Reinsch singular value decomposition in the arrangement of the classic svdcmp
// routine, shared by the double and the extended-precision forms. The two differ in a few
// details of their tests and rotations, chosen by the Traits argument.

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <vector>

namespace kestrane::detail {

// sqrt(a^2 + b^2) without overflow or destructive underflow.
template <typename T> T pythag(T a, T b)
{
    const T absa = std::fabs(a), absb = std::fabs(b);
    if (absa >= absb)
        return absa == T(0) ? T(0) : absa * std::sqrt(T(1) + (absb / absa) * (absb / absa));
    return absb * std::sqrt(T(1) + (absa / absb) * (absa / absb));
}

// |a| with the sign of b (+ for b >= 0).
template <typename T> T withSign(T a, T b) { return b >= T(0) ? std::fabs(a) : -std::fabs(a); }

// Traits:
//   static constexpr int kMaxSweeps
//   static bool negligibleOffDiagonal(T e, T anorm)   the splitting test on rv1[l]
//   static T secondRotationNorm(T f, T h)             z of the rotation applied to U
//   static constexpr bool kDivideByNorm               cancellation: c = g / h (else g * (1 / h))
//
// a (m x n, any m) is replaced by U, w gets the n singular values (non-negative, unsorted) and v
// the n x n matrix V, with a = U diag(w) V^T. Fewer rows than columns are handled on zero rows
// added for the decomposition and dropped again, so the shapes of a are kept and nothing is
// written outside it. The work vector is sized to the input.
template <typename T, typename Traits>
void golubReinsch(std::vector<std::vector<T>> &a, std::vector<T> &w, std::vector<std::vector<T>> &v)
{
    const std::size_t mIn = a.size();
    const std::size_t n = mIn == 0 ? 0 : a[0].size();
    w.assign(n, T(0));
    v.assign(n, std::vector<T>(n, T(0)));
    if (n == 0)
        return;
    if (mIn < n)
        a.resize(n, std::vector<T>(n, T(0)));
    const std::size_t m = a.size();
    std::vector<T> rv1(n, T(0));

    // Householder reduction to bidiagonal form.
    T g = 0, scale = 0, anorm = 0, s, f, h;
    std::size_t l = 0;
    for (std::size_t i = 0; i < n; ++i) {
        l = i + 1;
        rv1[i] = scale * g;
        g = s = scale = 0;
        for (std::size_t k = i; k < m; ++k)
            scale += std::fabs(a[k][i]);
        if (scale != T(0)) {
            for (std::size_t k = i; k < m; ++k) {
                a[k][i] /= scale;
                s += a[k][i] * a[k][i];
            }
            f = a[i][i];
            g = -withSign(std::sqrt(s), f);
            h = f * g - s;
            a[i][i] = f - g;
            for (std::size_t j = l; j < n; ++j) {
                s = 0;
                for (std::size_t k = i; k < m; ++k)
                    s += a[k][i] * a[k][j];
                f = s / h;
                for (std::size_t k = i; k < m; ++k)
                    a[k][j] += f * a[k][i];
            }
            for (std::size_t k = i; k < m; ++k)
                a[k][i] *= scale;
        }
        w[i] = scale * g;
        g = s = scale = 0;
        if (i + 1 != n) {
            for (std::size_t k = l; k < n; ++k)
                scale += std::fabs(a[i][k]);
            if (scale != T(0)) {
                for (std::size_t k = l; k < n; ++k) {
                    a[i][k] /= scale;
                    s += a[i][k] * a[i][k];
                }
                f = a[i][l];
                g = -withSign(std::sqrt(s), f);
                h = f * g - s;
                a[i][l] = f - g;
                for (std::size_t k = l; k < n; ++k)
                    rv1[k] = a[i][k] / h;
                for (std::size_t j = l; j < m; ++j) {
                    s = 0;
                    for (std::size_t k = l; k < n; ++k)
                        s += a[j][k] * a[i][k];
                    for (std::size_t k = l; k < n; ++k)
                        a[j][k] += s * rv1[k];
                }
                for (std::size_t k = l; k < n; ++k)
                    a[i][k] *= scale;
            }
        }
        anorm = std::max(anorm, std::fabs(w[i]) + std::fabs(rv1[i]));
    }

    // Accumulation of the right-hand transformations.
    for (std::size_t i = n; i-- > 0;) {
        if (i + 1 < n) {
            if (g != T(0)) {
                // Double division avoids a possible underflow.
                for (std::size_t j = l; j < n; ++j)
                    v[j][i] = (a[i][j] / a[i][l]) / g;
                for (std::size_t j = l; j < n; ++j) {
                    s = 0;
                    for (std::size_t k = l; k < n; ++k)
                        s += a[i][k] * v[k][j];
                    for (std::size_t k = l; k < n; ++k)
                        v[k][j] += s * v[k][i];
                }
            }
            for (std::size_t j = l; j < n; ++j)
                v[i][j] = v[j][i] = 0;
        }
        v[i][i] = 1;
        g = rv1[i];
        l = i;
    }

    // Accumulation of the left-hand transformations.
    for (std::size_t i = n; i-- > 0;) {
        l = i + 1;
        g = w[i];
        for (std::size_t j = l; j < n; ++j)
            a[i][j] = 0;
        if (g != T(0)) {
            g = T(1) / g;
            for (std::size_t j = l; j < n; ++j) {
                s = 0;
                for (std::size_t k = l; k < m; ++k)
                    s += a[k][i] * a[k][j];
                f = (s / a[i][i]) * g;
                for (std::size_t k = i; k < m; ++k)
                    a[k][j] += f * a[k][i];
            }
            for (std::size_t j = i; j < m; ++j)
                a[j][i] *= g;
        } else {
            for (std::size_t j = i; j < m; ++j)
                a[j][i] = 0;
        }
        a[i][i] += 1;
    }

    // Diagonalisation of the bidiagonal form. A value that has not converged after the last
    // sweep keeps what it reached, without a signal.
    for (std::size_t k = n; k-- > 0;) {
        for (int its = 1; its <= Traits::kMaxSweeps; ++its) {
            // Test for splitting. rv1[0] is always zero, so l = 0 always splits; saying so
            // outright keeps w[l - 1] from being read there whatever the norm holds.
            bool cancel = true;
            std::size_t ls = k;
            for (;; --ls) {
                if (ls == 0 || Traits::negligibleOffDiagonal(rv1[ls], anorm)) {
                    cancel = false;
                    break;
                }
                if (std::fabs(w[ls - 1]) + anorm == anorm)
                    break;
            }
            l = ls;
            if (cancel) {
                // Cancellation of rv1[l].
                const std::size_t nm = l - 1;
                T c = 0;
                s = 1;
                for (std::size_t i = l; i <= k; ++i) {
                    f = s * rv1[i];
                    rv1[i] = c * rv1[i];
                    if (std::fabs(f) + anorm == anorm)
                        break;
                    g = w[i];
                    h = pythag(f, g);
                    w[i] = h;
                    if constexpr (Traits::kDivideByNorm) {
                        c = g / h;
                        s = -f / h;
                    } else {
                        h = T(1) / h;
                        c = g * h;
                        s = -f * h;
                    }
                    for (std::size_t j = 0; j < m; ++j) {
                        const T y = a[j][nm], z = a[j][i];
                        a[j][nm] = y * c + z * s;
                        a[j][i] = z * c - y * s;
                    }
                }
            }
            T z = w[k];
            if (l == k) { // convergence: make the singular value non-negative
                if (z < T(0)) {
                    w[k] = -z;
                    for (std::size_t j = 0; j < n; ++j)
                        v[j][k] = -v[j][k];
                }
                break;
            }
            // Shift from the bottom 2 x 2 minor.
            T x = w[l];
            const std::size_t nm = k - 1;
            T y = w[nm];
            g = rv1[nm];
            h = rv1[k];
            f = ((y - z) * (y + z) + (g - h) * (g + h)) / (T(2) * h * y);
            g = pythag(f, T(1));
            f = ((x - z) * (x + z) + h * ((y / (f + withSign(g, f))) - h)) / x;
            // Next QR transformation.
            T c = 1;
            s = 1;
            for (std::size_t j = l; j <= nm; ++j) {
                const std::size_t i = j + 1;
                g = rv1[i];
                y = w[i];
                h = s * g;
                g = c * g;
                z = pythag(f, h);
                rv1[j] = z;
                c = f / z;
                s = h / z;
                f = x * c + g * s;
                g = g * c - x * s;
                h = y * s;
                y *= c;
                for (std::size_t jj = 0; jj < n; ++jj) {
                    const T xv = v[jj][j], zv = v[jj][i];
                    v[jj][j] = xv * c + zv * s;
                    v[jj][i] = zv * c - xv * s;
                }
                z = Traits::secondRotationNorm(f, h);
                w[j] = z;
                if (z != T(0)) { // rotation can be arbitrary when z = 0
                    z = T(1) / z;
                    c = f * z;
                    s = h * z;
                }
                f = c * g + s * y;
                x = c * y - s * g;
                for (std::size_t jj = 0; jj < m; ++jj) {
                    const T ya = a[jj][j], za = a[jj][i];
                    a[jj][j] = ya * c + za * s;
                    a[jj][i] = za * c - ya * s;
                }
            }
            rv1[l] = 0;
            rv1[k] = f;
            w[k] = x;
        }
    }
    a.resize(mIn);
}

} // namespace kestrane::detail
