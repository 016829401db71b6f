#pragma once
// The two passes of the Jacobian product on the vector type R: Reg, W lanes, load, store, set1,
// zero, fmadd(a, b, c) = a b + c, fma1 (the same on one float), sums (lane c := the lanes of
// register x[c] folded in the set's fixed order, for W registers at once), and the register
// blocking: RowBlock registers of rows per tile of the first pass, DotColumns columns per tile of
// the second. The smoothness rows on R's double vectors: DReg, DW lanes, widen (DW floats to
// doubles), dset1, dadd, dsub, dmul, ddiv, dstore.
//
// Tiles keep their running sums in registers across many columns and vectors; every element still
// receives its columns in order and every dot product folds its lanes as sum would, so a vector's
// result does not depend on how many others share the pass.

#include <algorithm>

#include "jacobian_kernel.h"

namespace kestrane::jacobian_kernel {
namespace {

// Columns taken at a time by the first pass: small enough to stay in the first-level cache while
// every vector and every block of rows goes over them.
constexpr int kColumnChunk = 32;
// Vectors sharing one tile.
constexpr int kVectorGroup = 4;

template<class R, int G, int JB>
inline void accumulateTile(float *const *u, const float *const *a, const float *const *columns,
                           int k0, int k1, int j)
{
    using Reg = typename R::Reg;
    Reg acc[G][JB];
#pragma GCC unroll 8
    for (int g = 0; g < G; ++g)
#pragma GCC unroll 8
        for (int b = 0; b < JB; ++b)
            acc[g][b] = R::load(u[g] + j + b * R::W);
    for (int k = k0; k < k1; ++k) {
        const float *c = columns[k] + j;
        Reg col[JB];
#pragma GCC unroll 8
        for (int b = 0; b < JB; ++b)
            col[b] = R::load(c + b * R::W);
#pragma GCC unroll 8
        for (int g = 0; g < G; ++g) {
            const Reg s = R::set1(a[g][k]);
#pragma GCC unroll 8
            for (int b = 0; b < JB; ++b)
                acc[g][b] = R::fmadd(s, col[b], acc[g][b]);
        }
    }
#pragma GCC unroll 8
    for (int g = 0; g < G; ++g)
#pragma GCC unroll 8
        for (int b = 0; b < JB; ++b)
            R::store(u[g] + j + b * R::W, acc[g][b]);
}

template<class R, int G>
void accumulateGroup(float *const *u, const float *const *a, const float *const *columns, int k0,
                     int k1, int n)
{
    const int body = n / R::W * R::W;
    constexpr int tile = R::RowBlock * R::W;
    int j = 0;
    for (; j + tile <= body; j += tile)
        accumulateTile<R, G, R::RowBlock>(u, a, columns, k0, k1, j);
    for (; j < body; j += R::W)
        accumulateTile<R, G, 1>(u, a, columns, k0, k1, j);
    for (; j < n; ++j)
        for (int g = 0; g < G; ++g) {
            float x = u[g][j];
            for (int k = k0; k < k1; ++k)
                x = R::fma1(a[g][k], columns[k][j], x);
            u[g][j] = x;
        }
}

template<class R>
void accumulateFor(float *const *u, const float *const *a, int vectors, const float *const *columns,
                   int count, int n)
{
    for (int k0 = 0; k0 < count; k0 += kColumnChunk) {
        const int k1 = std::min(count, k0 + kColumnChunk);
        int v = 0;
        for (; v + kVectorGroup <= vectors; v += kVectorGroup)
            accumulateGroup<R, kVectorGroup>(u + v, a + v, columns, k0, k1, n);
        switch (vectors - v) {
        case 3:
            accumulateGroup<R, 3>(u + v, a + v, columns, k0, k1, n);
            break;
        case 2:
            accumulateGroup<R, 2>(u + v, a + v, columns, k0, k1, n);
            break;
        case 1:
            accumulateGroup<R, 1>(u + v, a + v, columns, k0, k1, n);
            break;
        default:
            break;
        }
    }
}

// The lane sums of columns c[first .. first + C) with vectors u[0 .. G) over the full registers
// of [0, body), into part[g][first + i].
template<class R, int G, int C>
inline void dotTile(typename R::Reg (*part)[R::W], int first, const float *const *u,
                    const float *const *c, int body)
{
    using Reg = typename R::Reg;
    Reg acc[G][C];
#pragma GCC unroll 8
    for (int g = 0; g < G; ++g)
#pragma GCC unroll 8
        for (int i = 0; i < C; ++i)
            acc[g][i] = R::zero();
    for (int j = 0; j < body; j += R::W) {
        Reg col[C];
#pragma GCC unroll 8
        for (int i = 0; i < C; ++i)
            col[i] = R::load(c[first + i] + j);
#pragma GCC unroll 8
        for (int g = 0; g < G; ++g) {
            const Reg x = R::load(u[g] + j);
#pragma GCC unroll 8
            for (int i = 0; i < C; ++i)
                acc[g][i] = R::fmadd(col[i], x, acc[g][i]);
        }
    }
#pragma GCC unroll 8
    for (int g = 0; g < G; ++g)
#pragma GCC unroll 8
        for (int i = 0; i < C; ++i)
            part[g][first + i] = acc[g][i];
}

// Columns [k0, k0 + W) (fewer at the end of the range) with G vectors.
template<class R, int G>
void dotsGroup(float *const *out, const float *const *u, const float *const *columns,
               const float *scale, int k0, int count, int n)
{
    using Reg = typename R::Reg;
    constexpr int W = R::W;
    constexpr int C = R::DotColumns;
    const int body = n / W * W;
    const int real = std::min(W, count - k0);
    // Missing columns of the last group repeat its first one; their sums are not used.
    const float *c[W];
    for (int i = 0; i < W; ++i)
        c[i] = columns[k0 + (i < real ? i : 0)];
    alignas(64) Reg part[G][W];
    for (int i = 0; i < W; i += C)
        dotTile<R, G, C>(part, i, u, c, body);
    for (int g = 0; g < G; ++g) {
        alignas(64) float t[W];
        R::store(t, R::sums(part[g]));
        for (int i = 0; i < real; ++i) {
            float x = t[i];
            for (int j = body; j < n; ++j)
                x = R::fma1(c[i][j], u[g][j], x);
            out[g][k0 + i] = scale[k0 + i] * x;
        }
    }
}

template<class R>
void dotsFor(float *const *out, const float *const *u, int vectors, const float *const *columns,
             const float *scale, int count, int n)
{
    for (int k0 = 0; k0 < count; k0 += R::W) {
        int v = 0;
        for (; v + kVectorGroup <= vectors; v += kVectorGroup)
            dotsGroup<R, kVectorGroup>(out + v, u + v, columns, scale, k0, count, n);
        switch (vectors - v) {
        case 3:
            dotsGroup<R, 3>(out + v, u + v, columns, scale, k0, count, n);
            break;
        case 2:
            dotsGroup<R, 2>(out + v, u + v, columns, scale, k0, count, n);
            break;
        case 1:
            dotsGroup<R, 1>(out + v, u + v, columns, scale, k0, count, n);
            break;
        default:
            break;
        }
    }
}

template<class R>
void smoothFor(const SmoothRowsData &rows, const float *x, float *const *r, const double *factors,
               int begin, int end)
{
    using DReg = typename R::DReg;
    constexpr int regs = kSmoothLanes / R::DW;
    DReg f[regs];
    for (int i = 0; i < regs; ++i)
        f[i] = R::dload(factors + i * R::DW);
    const DReg two = R::dset1(2.0);
    for (int k = begin; k < end; ++k) {
        const unsigned char kind = rows.kind[k];
        if (kind == 0)
            continue;
        DReg cross[regs];
        for (int i = 0; i < regs; ++i)
            cross[i] = R::dset1(0.0);
        for (int l = rows.first[k]; l < rows.first[k + 1]; ++l) {
            const int j = rows.other[l];
            const DReg w = R::dset1(rows.weight[l]), s = R::dset1(rows.scale[j]);
            const float *xj = x + static_cast<long>(j) * kSmoothLanes;
            for (int i = 0; i < regs; ++i)
                cross[i] = R::dadd(cross[i], R::dmul(w, R::dmul(s, R::widen(xj + i * R::DW))));
        }
        const DReg d = R::dset1(rows.diag[k]), s = R::dset1(rows.scale[k]), robust = R::dset1(rows.robust[k]);
        const float *xk = x + static_cast<long>(k) * kSmoothLanes;
        alignas(64) double t[kSmoothLanes];
        for (int i = 0; i < regs; ++i) {
            const DReg u = R::dmul(s, R::widen(xk + i * R::DW));
            const DReg q = R::dsub(R::dmul(d, u), cross[i]);
            DReg y;
            if (kind == 1)
                y = R::dmul(R::dmul(f[i], R::ddiv(q, s)), robust);
            else
                y = R::dmul(f[i], R::dmul(R::ddiv(kind == 3 ? R::dmul(q, two) : q, s), robust));
            R::dstore(t + i * R::DW, y);
        }
        for (int g = 0; g < kSmoothLanes; ++g)
            if (r[g])
                r[g][k] = static_cast<float>(r[g][k] + t[g]);
    }
}

} // namespace
} // namespace kestrane::jacobian_kernel
