// The cell and polygon kernels on eight-lane AVX-512 vectors. Compiled with -mavx512f -mfma;
// called only when the processor and the operating system support AVX-512F.
#include "polygon_kernel_impl.h"
#include "sensitivity_kernel_impl.h"

#if defined(__x86_64__) && defined(__AVX512F__)
#include <immintrin.h>
#include <sleef.h>

namespace kestrane::forward_kernel {
namespace {

struct Avx512 {
    using Reg = __m512d;
    static constexpr int W = 8;
    static Reg set1(double v) { return _mm512_set1_pd(v); }
    static Reg zero() { return _mm512_setzero_pd(); }
    static Reg load(const double *p) { return _mm512_loadu_pd(p); }
    static void store(double *p, Reg v) { _mm512_storeu_pd(p, v); }
    static void stream(double *p, Reg v) { _mm512_stream_pd(p, v); }
    static void fence() { _mm_sfence(); }
    static Reg add(Reg a, Reg b) { return _mm512_add_pd(a, b); }
    static Reg sub(Reg a, Reg b) { return _mm512_sub_pd(a, b); }
    static Reg mul(Reg a, Reg b) { return _mm512_mul_pd(a, b); }
    static Reg fmadd(Reg a, Reg b, Reg c) { return _mm512_fmadd_pd(a, b, c); }
    static Reg fnmadd(Reg a, Reg b, Reg c) { return _mm512_fnmadd_pd(a, b, c); }
    static Reg wrap(Reg d)
    {
        const Reg pi = _mm512_set1_pd(3.14159265358979323846);
        const Reg minusPi = _mm512_set1_pd(-3.14159265358979323846);
        const Reg twoPi = _mm512_set1_pd(6.28318530717958647692);
        d = _mm512_mask_sub_pd(d, _mm512_cmp_pd_mask(d, pi, _CMP_GT_OQ), d, twoPi);
        return _mm512_mask_add_pd(d, _mm512_cmp_pd_mask(d, minusPi, _CMP_LT_OQ), d, twoPi);
    }
    // The 1-ulp log: the 3.5-ulp AVX-512 one is many times slower on some processors (masked
    // constant loads) and no more than 15 % faster on others.
    static Reg log(Reg v) { return Sleef_logd8_u10avx512f(v); }
    // A blend rather than _mm512_max_pd, whose header form trips an uninitialised-use warning.
    static Reg max(Reg a, Reg b) { return _mm512_mask_blend_pd(_mm512_cmp_pd_mask(a, b, _CMP_LT_OQ), a, b); }
    static Reg atan2(Reg y, Reg x) { return Sleef_atan2d8_u35avx512f(y, x); }
};

} // namespace

Kernels kernelsAvx512() { return {&cellsFor<Avx512>, &polygonsFor<Avx512>}; }

} // namespace kestrane::forward_kernel

#else
namespace kestrane::forward_kernel {
Kernels kernelsAvx512() { return {nullptr, nullptr}; }
} // namespace kestrane::forward_kernel
#endif
