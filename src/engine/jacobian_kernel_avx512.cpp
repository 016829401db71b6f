// The Jacobian product kernels on sixteen-lane AVX-512 vectors. Compiled with -mavx512f -mfma;
// called only when the processor has AVX-512F.
#include "jacobian_kernel_impl.h"

#if defined(__x86_64__) && defined(__AVX512F__)
#include <immintrin.h>

namespace kestrane::jacobian_kernel {
namespace {

struct Avx512 {
    using Reg = __m512;
    static constexpr int W = 16;
    static Reg load(const float *p) { return _mm512_loadu_ps(p); }
    static void store(float *p, Reg v) { _mm512_storeu_ps(p, v); }
    static Reg set1(float v) { return _mm512_set1_ps(v); }
    static Reg zero() { return _mm512_setzero_ps(); }
    static Reg fmadd(Reg a, Reg b, Reg c) { return _mm512_fmadd_ps(a, b, c); }
    static float fma1(float a, float b, float c) { return a * b + c; }
    static float sum(Reg v)
    {
        // Through memory: the library's reduction trips a false uninitialised warning of GCC 12.
        alignas(64) float x[16];
        _mm512_store_ps(x, v);
        for (int w = 8; w > 0; w /= 2)
            for (int i = 0; i < w; ++i)
                x[i] += x[i + w];
        return x[0];
    }
};

} // namespace

Kernels kernelsAvx512()
{
    return {&accumulateFor<Avx512>, &dotsFor<Avx512>};
}

} // namespace kestrane::jacobian_kernel

#else
namespace kestrane::jacobian_kernel {
Kernels kernelsAvx512()
{
    return {nullptr, nullptr};
}
} // namespace kestrane::jacobian_kernel
#endif
