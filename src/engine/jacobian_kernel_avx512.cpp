// The Jacobian product kernels on sixteen-lane AVX-512 vectors. Compiled with -mavx512f -mfma;
// called only when the processor has AVX-512F.
#include "jacobian_kernel_impl.h"

#if defined(__x86_64__) && defined(__AVX512F__)
#include <immintrin.h>

namespace kestrane::jacobian_kernel {
namespace {

// The masked forms with every lane kept (here and in widen): the plain ones trip a false
// uninitialised warning of GCC 12.
template<int Imm>
inline __m512 shuffleQuarters(__m512 a, __m512 b)
{
    return _mm512_maskz_shuffle_f32x4(0xFFFF, a, b, Imm);
}

struct Avx512 {
    using Reg = __m512;
    static constexpr int W = 16;
    static constexpr int RowBlock = 4;
    static constexpr int DotColumns = 4;
    static Reg load(const float *p) { return _mm512_loadu_ps(p); }
    static void store(float *p, Reg v) { _mm512_storeu_ps(p, v); }
    static Reg set1(float v) { return _mm512_set1_ps(v); }
    static Reg zero() { return _mm512_setzero_ps(); }
    static Reg fmadd(Reg a, Reg b, Reg c) { return _mm512_fmadd_ps(a, b, c); }
    static float fma1(float a, float b, float c) { return __builtin_fmaf(a, b, c); }
    using DReg = __m512d;
    static constexpr int DW = 8;
    static DReg widen(const float *p) { return _mm512_maskz_cvtps_pd(0xFF, _mm256_loadu_ps(p)); }
    static DReg dload(const double *p) { return _mm512_loadu_pd(p); }
    static DReg dset1(double v) { return _mm512_set1_pd(v); }
    static DReg dadd(DReg a, DReg b) { return _mm512_add_pd(a, b); }
    static DReg dsub(DReg a, DReg b) { return _mm512_sub_pd(a, b); }
    static DReg dmul(DReg a, DReg b) { return _mm512_mul_pd(a, b); }
    static DReg ddiv(DReg a, DReg b) { return _mm512_div_pd(a, b); }
    static void dstore(double *p, DReg v) { _mm512_storeu_pd(p, v); }
    // Lane c := the lanes of x[c] folded in halves (lanes i and i + 8, then i and i + 4, i and
    // i + 2, i and i + 1), sixteen registers at once.
    static Reg sums(const Reg *x)
    {
        Reg a[8], b[4], c[2];
        for (int i = 0; i < 8; ++i)
            a[i] = _mm512_add_ps(shuffleQuarters<_MM_SHUFFLE(1, 0, 1, 0)>(x[2 * i], x[2 * i + 1]),
                                 shuffleQuarters<_MM_SHUFFLE(3, 2, 3, 2)>(x[2 * i], x[2 * i + 1]));
        for (int i = 0; i < 4; ++i)
            b[i] = _mm512_add_ps(shuffleQuarters<_MM_SHUFFLE(2, 0, 2, 0)>(a[2 * i], a[2 * i + 1]),
                                 shuffleQuarters<_MM_SHUFFLE(3, 1, 3, 1)>(a[2 * i], a[2 * i + 1]));
        for (int i = 0; i < 2; ++i)
            c[i] = _mm512_add_ps(_mm512_shuffle_ps(b[2 * i], b[2 * i + 1], _MM_SHUFFLE(1, 0, 1, 0)),
                                 _mm512_shuffle_ps(b[2 * i], b[2 * i + 1], _MM_SHUFFLE(3, 2, 3, 2)));
        const Reg d = _mm512_add_ps(_mm512_shuffle_ps(c[0], c[1], _MM_SHUFFLE(2, 0, 2, 0)),
                                    _mm512_shuffle_ps(c[0], c[1], _MM_SHUFFLE(3, 1, 3, 1)));
        // Element 4m + e of d holds column m + 4e.
        const __m512i order = _mm512_setr_epi32(0, 4, 8, 12, 1, 5, 9, 13, 2, 6, 10, 14, 3, 7, 11, 15);
        return _mm512_maskz_permutexvar_ps(0xFFFF, order, d);
    }
};

} // namespace

Kernels kernelsAvx512()
{
    return {&accumulateFor<Avx512>, &dotsFor<Avx512>, &smoothFor<Avx512>};
}

} // namespace kestrane::jacobian_kernel

#else
namespace kestrane::jacobian_kernel {
Kernels kernelsAvx512()
{
    return {nullptr, nullptr, nullptr};
}
} // namespace kestrane::jacobian_kernel
#endif
