// The baseline kernels: two-lane SSE2 vectors on x86-64 (every such processor has them),
// plain doubles elsewhere.
#include "polygon_kernel_impl.h"
#include "sensitivity_kernel_impl.h"

#if defined(__x86_64__) && defined(__SSE2__)
#include <emmintrin.h>
#include <sleef.h>

namespace kestrane::forward_kernel {
namespace {

// Two-lane version of the operations the kernel templates call.
struct Base {
    using Reg = __m128d;
    static constexpr int W = 2;
    static Reg set1(double v) { return _mm_set1_pd(v); }
    static Reg zero() { return _mm_setzero_pd(); }
    static Reg load(const double *p) { return _mm_loadu_pd(p); }
    static void store(double *p, Reg v) { _mm_storeu_pd(p, v); }
    // Needs a 16-byte aligned address, unlike store.
    static void stream(double *p, Reg v) { _mm_stream_pd(p, v); }
    static void fence() { _mm_sfence(); }
    static Reg add(Reg a, Reg b) { return _mm_add_pd(a, b); }
    static Reg sub(Reg a, Reg b) { return _mm_sub_pd(a, b); }
    static Reg mul(Reg a, Reg b) { return _mm_mul_pd(a, b); }
    // SSE2 has no fused multiply-add, so the product is rounded before the sum and the last bits
    // can differ from those of the wider kernels.
    static Reg fmadd(Reg a, Reg b, Reg c) { return _mm_add_pd(_mm_mul_pd(a, b), c); }
    static Reg fnmadd(Reg a, Reg b, Reg c) { return _mm_sub_pd(c, _mm_mul_pd(a, b)); }
    // Subtracts or adds twoPi through comparison masks, leaving lanes already within [-pi, pi]
    // unchanged.
    static Reg wrap(Reg d)
    {
        const Reg pi = _mm_set1_pd(3.14159265358979323846);
        const Reg twoPi = _mm_set1_pd(6.28318530717958647692);
        d = _mm_sub_pd(d, _mm_and_pd(_mm_cmpgt_pd(d, pi), twoPi));
        return _mm_add_pd(d, _mm_and_pd(_mm_cmplt_pd(d, _mm_sub_pd(_mm_setzero_pd(), pi)), twoPi));
    }
    static Reg max(Reg a, Reg b) { return _mm_max_pd(a, b); }
    static Reg log(Reg v) { return Sleef_logd2_u35sse2(v); }
    static Reg atan2(Reg y, Reg x) { return Sleef_atan2d2_u35sse2(y, x); }
};

} // namespace
} // namespace kestrane::forward_kernel

#else
#include <cmath>

namespace kestrane::forward_kernel {
namespace {

// Scalar version with the same interface: with W = 1 the templates' vector loops step through
// single lanes.
struct Base {
    using Reg = double;
    static constexpr int W = 1;
    static Reg set1(double v) { return v; }
    static Reg zero() { return 0.0; }
    static Reg load(const double *p) { return *p; }
    static void store(double *p, Reg v) { *p = v; }
    // An ordinary store, which is why fence has nothing to do.
    static void stream(double *p, Reg v) { *p = v; }
    static void fence() {}
    static Reg add(Reg a, Reg b) { return a + b; }
    static Reg sub(Reg a, Reg b) { return a - b; }
    static Reg mul(Reg a, Reg b) { return a * b; }
    static Reg fmadd(Reg a, Reg b, Reg c) { return a * b + c; }
    static Reg fnmadd(Reg a, Reg b, Reg c) { return c - a * b; }
    // One correction is enough for a difference of two atan2 results: -5.0 becomes about 1.283,
    // and exactly pi or -pi stays.
    static Reg wrap(Reg d)
    {
        const double pi = 3.14159265358979323846;
        const double twoPi = 6.28318530717958647692;
        if (d > pi)
            d -= twoPi;
        if (d < -pi)
            d += twoPi;
        return d;
    }
    // Gives b when either value is NaN, as _mm_max_pd does.
    static Reg max(Reg a, Reg b) { return a > b ? a : b; }
    static Reg log(Reg v) { return std::log(v); }
    static Reg atan2(Reg y, Reg x) { return std::atan2(y, x); }
};

} // namespace
} // namespace kestrane::forward_kernel
#endif

namespace kestrane::forward_kernel {
// Uses whichever Base was compiled above. These pointers are never null, so kernel selection can
// end here.
Kernels kernelsBase() { return {&cellsFor<Base>, &polygonsFor<Base>}; }
} // namespace kestrane::forward_kernel
