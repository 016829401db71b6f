// The baseline kernels: four-lane SSE vectors on x86-64 (multiply, then add), plain floats
// elsewhere.
#include "jacobian_kernel_impl.h"

#if defined(__x86_64__) && defined(__SSE2__)
#include <emmintrin.h>

namespace kestrane::jacobian_kernel {
namespace {

// Multiply and add round separately here, in the registers (fmadd) and on single floats (fma1)
// alike, so the elements past the last full register get the same arithmetic as the rest.
struct Base {
    using Reg = __m128;
    static constexpr int W = 4;
    static constexpr int RowBlock = 2;
    // Must divide W: dotsGroup steps through the W columns by this many and fills all W registers
    // that sums reads.
    static constexpr int DotColumns = 2;
    static Reg load(const float *p) { return _mm_loadu_ps(p); }
    static void store(float *p, Reg v) { _mm_storeu_ps(p, v); }
    static Reg set1(float v) { return _mm_set1_ps(v); }
    static Reg zero() { return _mm_setzero_ps(); }
    static Reg fmadd(Reg a, Reg b, Reg c) { return _mm_add_ps(_mm_mul_ps(a, b), c); }
    static float fma1(float a, float b, float c) { return a * b + c; }
    using DReg = __m128d;
    static constexpr int DW = 2;
    static DReg widen(const float *p)
    {
        // Loads exactly eight bytes, the two floats to widen. A four-float load would run past the
        // end of x at the last pair of the last element.
        return _mm_cvtps_pd(_mm_castpd_ps(_mm_load_sd(reinterpret_cast<const double *>(p))));
    }
    static DReg dload(const double *p) { return _mm_loadu_pd(p); }
    static DReg dset1(double v) { return _mm_set1_pd(v); }
    static DReg dadd(DReg a, DReg b) { return _mm_add_pd(a, b); }
    static DReg dsub(DReg a, DReg b) { return _mm_sub_pd(a, b); }
    static DReg dmul(DReg a, DReg b) { return _mm_mul_pd(a, b); }
    static DReg ddiv(DReg a, DReg b) { return _mm_div_pd(a, b); }
    static void dstore(double *p, DReg v) { _mm_storeu_pd(p, v); }
    // Lane c := the lanes of x[c] folded as (x0 + x1) + (x2 + x3), four registers at once.
    static Reg sums(const Reg *x)
    {
        // Lanes 0 and 1 of a are x0 + x1 and x2 + x3 of the first register, lanes 2 and 3 the same
        // of the second. For (1, 2, 3, 4) the pair is 3 and 7, which the last step adds to 10.
        const Reg a = _mm_add_ps(_mm_shuffle_ps(x[0], x[1], _MM_SHUFFLE(2, 0, 2, 0)),
                                 _mm_shuffle_ps(x[0], x[1], _MM_SHUFFLE(3, 1, 3, 1)));
        const Reg b = _mm_add_ps(_mm_shuffle_ps(x[2], x[3], _MM_SHUFFLE(2, 0, 2, 0)),
                                 _mm_shuffle_ps(x[2], x[3], _MM_SHUFFLE(3, 1, 3, 1)));
        return _mm_add_ps(_mm_shuffle_ps(a, b, _MM_SHUFFLE(2, 0, 2, 0)),
                          _mm_shuffle_ps(a, b, _MM_SHUFFLE(3, 1, 3, 1)));
    }
};

} // namespace
} // namespace kestrane::jacobian_kernel

#else

namespace kestrane::jacobian_kernel {
namespace {

// With one lane every element lies in a full register, so the tail loops never run and sums has
// nothing to fold.
struct Base {
    using Reg = float;
    static constexpr int W = 1;
    static constexpr int RowBlock = 4;
    static constexpr int DotColumns = 1;
    static Reg load(const float *p) { return *p; }
    static void store(float *p, Reg v) { *p = v; }
    static Reg set1(float v) { return v; }
    static Reg zero() { return 0.0f; }
    static Reg fmadd(Reg a, Reg b, Reg c) { return a * b + c; }
    static float fma1(float a, float b, float c) { return a * b + c; }
    static Reg sums(const Reg *x) { return x[0]; }
    using DReg = double;
    static constexpr int DW = 1;
    static DReg widen(const float *p) { return *p; }
    static DReg dload(const double *p) { return *p; }
    static DReg dset1(double v) { return v; }
    static DReg dadd(DReg a, DReg b) { return a + b; }
    static DReg dsub(DReg a, DReg b) { return a - b; }
    static DReg dmul(DReg a, DReg b) { return a * b; }
    static DReg ddiv(DReg a, DReg b) { return a / b; }
    static void dstore(double *p, DReg v) { *p = v; }
};

} // namespace
} // namespace kestrane::jacobian_kernel

#endif

namespace kestrane::jacobian_kernel {

Kernels kernelsBase()
{
    return {&accumulateFor<Base>, &dotsFor<Base>, &smoothFor<Base>};
}

const Kernels &chosenKernels()
{
    // Chosen on the first call and kept, so every pass of a run uses the same rounding and fold
    // order.
    static const Kernels chosen = [] {
#if defined(__x86_64__)
        __builtin_cpu_init();
        // Widest set first. Processor support is not enough: a null accumulate means the set was
        // not built, and the search goes on.
        if (__builtin_cpu_supports("avx512f"))
            if (const Kernels k = kernelsAvx512(); k.accumulate)
                return k;
        // Both features are tested because the AVX2 kernels also use fused multiply-add.
        if (__builtin_cpu_supports("avx2") && __builtin_cpu_supports("fma"))
            if (const Kernels k = kernelsAvx2(); k.accumulate)
                return k;
#endif
        return kernelsBase();
    }();
    return chosen;
}

} // namespace kestrane::jacobian_kernel
