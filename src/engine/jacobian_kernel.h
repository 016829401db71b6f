#pragma once
// Private interface between the inversion's normal-matrix product and its vector kernels. Each
// instruction set has its own translation unit compiled with its own flags; this header is plain
// data so that no code compiled for a wider instruction set leaks into the rest of the program.
//
// Both passes take several vectors at once (the trial systems of a smoothing-factor search are
// solved side by side), so that every column read from memory serves all of them. The result for
// each vector is bit for bit the one it gets alone: per element, the same operations in the same
// order.

namespace kestrane::jacobian_kernel {

// For v = 0 .. vectors - 1: u[v][0 .. n) += a[v][k] x columns[k][0 .. n) for k = 0 .. count - 1,
// the columns added to each element in order, one multiply-add each.
using AccumulateFn = void (*)(float *const *u, const float *const *a, int vectors,
                              const float *const *columns, int count, int n);
// For v = 0 .. vectors - 1 and k = 0 .. count - 1: out[v][k] := scale[k] x (columns[k] . u[v])
// over [0 .. n). Each dot product runs over the vector width in lanes, folds the lanes in the
// instruction set's fixed order, then adds the elements beyond the last full register one by one.
using DotsFn = void (*)(float *const *out, const float *const *u, int vectors,
                        const float *const *columns, const float *scale, int count, int n);

// The L1 smoothness operator in flat rows (the arrays of SmoothnessRows): kind 0 no row, 1 a
// model row, 2 a partner row, 3 the partner row of a seismic block no ray crosses.
struct SmoothRowsData {
    const unsigned char *kind;
    const int *first;
    const int *other;
    const double *weight;
    const double *diag;
    const double *scale;
    const double *robust;
};

// Vectors of one smoothness pass, interleaved: x[j x kSmoothLanes + g] is element j of vector g.
inline constexpr int kSmoothLanes = 8;

// For the rows k in [begin, end) and each g with r[g] set: r[g][k] += factors[g] x row k of the
// operator applied to vector g, with the operations and roundings of SmoothnessRows::apply (the
// kernel files are compiled without contracting multiplications and additions).
using SmoothFn = void (*)(const SmoothRowsData &rows, const float *x, float *const *r,
                          const double *factors, int begin, int end);

struct Kernels {
    AccumulateFn accumulate;
    DotsFn dots;
    SmoothFn smooth;
};

Kernels kernelsBase();
Kernels kernelsAvx2(); // all null when not built
Kernels kernelsAvx512(); // all null when not built

// The widest kernels the processor runs.
const Kernels &chosenKernels();

} // namespace kestrane::jacobian_kernel
