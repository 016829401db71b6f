#pragma once
// Small dense solvers (singular value decomposition, Gauss-Jordan, LU) and the double-precision
// vector primitives of their inner loops.

#include <span>

#include "numerics/arrays.h"

namespace kestrane {

// Singular value decomposition a = U diag(w) V^T of an m x n matrix (n = length of row 0; every
// row must have n entries), Golub-Reinsch as in the classic svdcmp. a is replaced by U (m x n),
// w gets the n singular values (unsorted, non-negative after convergence), v the n x n matrix V.
// At most 130 QR sweeps per value; one that has not converged then stands as reached. A matrix
// with fewer rows than columns is decomposed as if padded with zero rows, keeping a's shape.
void SVDecompose(ararofdoubleM &a, arofdoubleM &w, ararofdoubleM &v);

// x = V diag(1/w) U^T b, leaving out every term with w[j] = 0.
arofdoubleM SVBackSubst(const ararofdoubleM &u, const arofdoubleM &w, const ararofdoubleM &v,
                        const arofdoubleM &b);

// Solves the square system a x = b through a decomposed copy of a: singular values below 1e-8
// times the largest count as 0 (a least-squares, minimum-norm answer for a nearly singular a),
// and every x[i] whose b[i] is exactly 0 is set to 0.
arofdoubleM SolveSVD(const ararofdoubleM &a, const arofdoubleM &b);

// Gauss-Jordan elimination with full pivoting (the classic gaussj) for one right-hand side.
// The pivot is the largest |a[j][k]| of the rows and columns not yet used, the last one on ties.
// On success a holds the inverse, b the transformed right-hand side and x = inverse * (b as
// passed in). False for a singular matrix (a pivot exactly 0, or no usable pivot), with a and b
// partly transformed and x unchanged.
bool GaussJordan(ararofdoubleM &a, arofdoubleM &b, arofdoubleM &x);

// Solves a x = b by LU decomposition with partial pivoting (the largest |a| of the column's
// remaining rows, the first on ties): a third of Gauss-Jordan's work when the inverse is not
// wanted. False for a singular matrix (a pivot exactly 0 or not a number), x then unchanged.
bool SolveLU(ararofdoubleM a, arofdoubleM b, arofdoubleM &x);

// Sum of a[i] * b[i] over the length of a (b at least as long): two accumulators of two lanes
// each, blocks of four taken from the end.
double DotD(std::span<const double> a, std::span<const double> b);
// a[i] *= s over the whole of a.
void ScaleD(std::span<double> a, double s);
// y[i] += s * x[i] over the length of y (x at least as long).
void AxpyD(std::span<double> y, std::span<const double> x, double s);

} // namespace kestrane
