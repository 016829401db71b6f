#pragma once
// The two passes of the Jacobian product over groups of four columns, on the vector type R
// (Reg, W lanes, load, store, set1, zero, fmadd(a, b, c) = a b + c, sum of the lanes). Four
// columns share each load and store of the data-space vector; every element still receives its
// columns in order.

#include "jacobian_kernel.h"

namespace kestrane::jacobian_kernel {
namespace {

template<class R>
void accumulateFor(float *u, const float *const *columns, const float *a, int count, int n)
{
    using Reg = typename R::Reg;
    const int body = n / R::W * R::W;
    int k = 0;
    for (; k + 4 <= count; k += 4) {
        const float *c0 = columns[k], *c1 = columns[k + 1], *c2 = columns[k + 2],
                    *c3 = columns[k + 3];
        const float a0 = a[k], a1 = a[k + 1], a2 = a[k + 2], a3 = a[k + 3];
        const Reg s0 = R::set1(a0), s1 = R::set1(a1), s2 = R::set1(a2), s3 = R::set1(a3);
        for (int j = 0; j < body; j += R::W) {
            Reg r = R::load(u + j);
            r = R::fmadd(s0, R::load(c0 + j), r);
            r = R::fmadd(s1, R::load(c1 + j), r);
            r = R::fmadd(s2, R::load(c2 + j), r);
            r = R::fmadd(s3, R::load(c3 + j), r);
            R::store(u + j, r);
        }
        for (int j = body; j < n; ++j)
            u[j] = R::fma1(a3, c3[j],
                           R::fma1(a2, c2[j], R::fma1(a1, c1[j], R::fma1(a0, c0[j], u[j]))));
    }
    for (; k < count; ++k) {
        const float *c = columns[k];
        const Reg s = R::set1(a[k]);
        for (int j = 0; j < body; j += R::W)
            R::store(u + j, R::fmadd(s, R::load(c + j), R::load(u + j)));
        for (int j = body; j < n; ++j)
            u[j] = R::fma1(a[k], c[j], u[j]);
    }
}

template<class R>
void dotsFor(float *out, const float *const *columns, const float *scale, const float *u, int count,
             int n)
{
    using Reg = typename R::Reg;
    const int body = n / R::W * R::W;
    int k = 0;
    for (; k + 4 <= count; k += 4) {
        const float *c0 = columns[k], *c1 = columns[k + 1], *c2 = columns[k + 2],
                    *c3 = columns[k + 3];
        Reg s0 = R::zero(), s1 = R::zero(), s2 = R::zero(), s3 = R::zero();
        for (int j = 0; j < body; j += R::W) {
            const Reg x = R::load(u + j);
            s0 = R::fmadd(R::load(c0 + j), x, s0);
            s1 = R::fmadd(R::load(c1 + j), x, s1);
            s2 = R::fmadd(R::load(c2 + j), x, s2);
            s3 = R::fmadd(R::load(c3 + j), x, s3);
        }
        float t0 = R::sum(s0), t1 = R::sum(s1), t2 = R::sum(s2), t3 = R::sum(s3);
        for (int j = body; j < n; ++j) {
            t0 = R::fma1(c0[j], u[j], t0);
            t1 = R::fma1(c1[j], u[j], t1);
            t2 = R::fma1(c2[j], u[j], t2);
            t3 = R::fma1(c3[j], u[j], t3);
        }
        out[k] = scale[k] * t0;
        out[k + 1] = scale[k + 1] * t1;
        out[k + 2] = scale[k + 2] * t2;
        out[k + 3] = scale[k + 3] * t3;
    }
    for (; k < count; ++k) {
        const float *c = columns[k];
        Reg s = R::zero();
        for (int j = 0; j < body; j += R::W)
            s = R::fmadd(R::load(c + j), R::load(u + j), s);
        float t = R::sum(s);
        for (int j = body; j < n; ++j)
            t = R::fma1(c[j], u[j], t);
        out[k] = scale[k] * t;
    }
}

} // namespace
} // namespace kestrane::jacobian_kernel
