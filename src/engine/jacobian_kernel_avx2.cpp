// The Jacobian product kernels on eight-lane AVX2 vectors with fused multiply-add. Compiled with
// -mavx2 -mfma; called only when the processor has both.
#include "jacobian_kernel_impl.h"

#if defined(__x86_64__) && defined(__AVX2__) && defined(__FMA__)
#include <immintrin.h>

namespace kestrane::jacobian_kernel {
namespace {

struct Avx2 {
    using Reg = __m256;
    static constexpr int W = 8;
    static constexpr int RowBlock = 2;
    static constexpr int DotColumns = 2;
    static Reg load(const float *p) { return _mm256_loadu_ps(p); }
    static void store(float *p, Reg v) { _mm256_storeu_ps(p, v); }
    static Reg set1(float v) { return _mm256_set1_ps(v); }
    static Reg zero() { return _mm256_setzero_ps(); }
    static Reg fmadd(Reg a, Reg b, Reg c) { return _mm256_fmadd_ps(a, b, c); }
    static float fma1(float a, float b, float c) { return __builtin_fmaf(a, b, c); }
    using DReg = __m256d;
    static constexpr int DW = 4;
    static DReg widen(const float *p) { return _mm256_cvtps_pd(_mm_loadu_ps(p)); }
    static DReg dload(const double *p) { return _mm256_loadu_pd(p); }
    static DReg dset1(double v) { return _mm256_set1_pd(v); }
    static DReg dadd(DReg a, DReg b) { return _mm256_add_pd(a, b); }
    static DReg dsub(DReg a, DReg b) { return _mm256_sub_pd(a, b); }
    static DReg dmul(DReg a, DReg b) { return _mm256_mul_pd(a, b); }
    static DReg ddiv(DReg a, DReg b) { return _mm256_div_pd(a, b); }
    static void dstore(double *p, DReg v) { _mm256_storeu_pd(p, v); }
    // Lane c := the lanes of x[c] folded in halves (lanes i and i + 4, then i and i + 2, i and
    // i + 1), eight registers at once.
    static Reg sums(const Reg *x)
    {
        Reg a[4], b[2];
        for (int i = 0; i < 4; ++i)
            a[i] = _mm256_add_ps(_mm256_permute2f128_ps(x[2 * i], x[2 * i + 1], 0x20),
                                 _mm256_permute2f128_ps(x[2 * i], x[2 * i + 1], 0x31));
        for (int i = 0; i < 2; ++i)
            b[i] = _mm256_add_ps(_mm256_shuffle_ps(a[2 * i], a[2 * i + 1], _MM_SHUFFLE(1, 0, 1, 0)),
                                 _mm256_shuffle_ps(a[2 * i], a[2 * i + 1], _MM_SHUFFLE(3, 2, 3, 2)));
        const Reg d = _mm256_add_ps(_mm256_shuffle_ps(b[0], b[1], _MM_SHUFFLE(2, 0, 2, 0)),
                                    _mm256_shuffle_ps(b[0], b[1], _MM_SHUFFLE(3, 1, 3, 1)));
        // Element 4m + e of d holds column m + 2e.
        return _mm256_permutevar8x32_ps(d, _mm256_setr_epi32(0, 4, 1, 5, 2, 6, 3, 7));
    }
};

} // namespace

Kernels kernelsAvx2()
{
    return {&accumulateFor<Avx2>, &dotsFor<Avx2>, &smoothFor<Avx2>};
}

} // namespace kestrane::jacobian_kernel

#else
namespace kestrane::jacobian_kernel {
Kernels kernelsAvx2()
{
    return {nullptr, nullptr, nullptr};
}
} // namespace kestrane::jacobian_kernel
#endif
