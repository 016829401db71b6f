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
    static Reg load(const float *p) { return _mm256_loadu_ps(p); }
    static void store(float *p, Reg v) { _mm256_storeu_ps(p, v); }
    static Reg set1(float v) { return _mm256_set1_ps(v); }
    static Reg zero() { return _mm256_setzero_ps(); }
    static Reg fmadd(Reg a, Reg b, Reg c) { return _mm256_fmadd_ps(a, b, c); }
    static float fma1(float a, float b, float c) { return a * b + c; }
    static float sum(Reg v)
    {
        const __m128 h = _mm_add_ps(_mm256_castps256_ps128(v), _mm256_extractf128_ps(v, 1));
        const __m128 q = _mm_add_ps(h, _mm_movehl_ps(h, h));
        return _mm_cvtss_f32(_mm_add_ss(q, _mm_shuffle_ps(q, q, 1)));
    }
};

} // namespace

Kernels kernelsAvx2()
{
    return {&accumulateFor<Avx2>, &dotsFor<Avx2>};
}

} // namespace kestrane::jacobian_kernel

#else
namespace kestrane::jacobian_kernel {
Kernels kernelsAvx2()
{
    return {nullptr, nullptr};
}
} // namespace kestrane::jacobian_kernel
#endif
