#pragma once
// Private interface between the inversion's normal-matrix product and its vector kernels. Each
// instruction set has its own translation unit compiled with its own flags; this header is plain
// data so that no code compiled for a wider instruction set leaks into the rest of the program.

namespace kestrane::jacobian_kernel {

// u[0 .. n) += a[k] x columns[k][0 .. n) for k = 0 .. count - 1, the columns added in order.
using AccumulateFn = void (*)(float *u, const float *const *columns, const float *a, int count,
                              int n);
// out[k] := scale[k] x (columns[k] . u) over [0 .. n), for k = 0 .. count - 1.
using DotsFn = void (*)(float *out, const float *const *columns, const float *scale, const float *u,
                        int count, int n);

struct Kernels {
    AccumulateFn accumulate;
    DotsFn dots;
};

Kernels kernelsBase();
Kernels kernelsAvx2(); // {nullptr, nullptr} when not built
Kernels kernelsAvx512(); // {nullptr, nullptr} when not built

// The widest kernels the processor runs.
const Kernels &chosenKernels();

} // namespace kestrane::jacobian_kernel
