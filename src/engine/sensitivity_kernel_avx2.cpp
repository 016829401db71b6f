// The cell and polygon kernels on four-lane AVX2 vectors with fused multiply-add. Compiled with
// -mavx2 -mfma; called only when the processor has both.
#include "polygon_kernel_impl.h"
#include "sensitivity_kernel_impl.h"

#if defined(__x86_64__) && defined(__AVX2__) && defined(__FMA__)
#include <immintrin.h>
#include <sleef.h>

namespace kestrane::forward_kernel {
namespace {

// The operations the kernel templates are written against, on four doubles at a time. Loads and
// stores accept any address.
struct Avx2 {
    using Reg = __m256d;
    static constexpr int W = 4;
    static Reg set1(double v) { return _mm256_set1_pd(v); }
    static Reg zero() { return _mm256_setzero_pd(); }
    static Reg load(const double *p) { return _mm256_loadu_pd(p); }
    static void store(double *p, Reg v) { _mm256_storeu_pd(p, v); }
    // Unlike store, this needs a 32-byte aligned address and faults otherwise; matrix alignment,
    // pitch and block size together provide it.
    static void stream(double *p, Reg v) { _mm256_stream_pd(p, v); }
    static void fence() { _mm_sfence(); }
    static Reg add(Reg a, Reg b) { return _mm256_add_pd(a, b); }
    static Reg sub(Reg a, Reg b) { return _mm256_sub_pd(a, b); }
    static Reg mul(Reg a, Reg b) { return _mm256_mul_pd(a, b); }
    static Reg fmadd(Reg a, Reg b, Reg c) { return _mm256_fmadd_pd(a, b, c); }
    static Reg fnmadd(Reg a, Reg b, Reg c) { return _mm256_fnmadd_pd(a, b, c); }
    // Brings the difference of two atan2 angles, which lies within two pi of zero, back to [-pi,
    // pi], so one correction is enough: 4.0 becomes about -2.283. Each comparison yields an
    // all-ones or all-zeros mask, so the AND keeps twoPi or gives 0 without a branch.
    static Reg wrap(Reg d)
    {
        const Reg pi = _mm256_set1_pd(3.14159265358979323846);
        const Reg minusPi = _mm256_set1_pd(-3.14159265358979323846);
        const Reg twoPi = _mm256_set1_pd(6.28318530717958647692);
        d = _mm256_sub_pd(d, _mm256_and_pd(_mm256_cmp_pd(d, pi, _CMP_GT_OQ), twoPi));
        return _mm256_add_pd(d, _mm256_and_pd(_mm256_cmp_pd(d, minusPi, _CMP_LT_OQ), twoPi));
    }
    static Reg max(Reg a, Reg b) { return _mm256_max_pd(a, b); }
    static Reg log(Reg v) { return Sleef_logd4_u35avx2(v); }
    static Reg atan2(Reg y, Reg x) { return Sleef_atan2d4_u35avx2(y, x); }
};

} // namespace

Kernels kernelsAvx2() { return {&cellsFor<Avx2>, &polygonsFor<Avx2>}; }

} // namespace kestrane::forward_kernel

#else
namespace kestrane::forward_kernel {
// Keeps the program linking when the instruction set is not enabled; the null pointers make kernel
// selection move on.
Kernels kernelsAvx2() { return {nullptr, nullptr}; }
} // namespace kestrane::forward_kernel
#endif
