// The single-precision vectors carry the inversion's iterative solver: every step is a few dot
// products and axpy updates over parameter space (mesh cells) and data space (stations).
#include <benchmark/benchmark.h>

#include <vector>

#include "numerics/sse_vector.h"

using namespace kestrane;

namespace {

TSSEVector filled(int n, float scale)
{
    TSSEVector v(n);
    for (int i = 0; i < n; ++i)
        v.SetValue(i, scale * static_cast<float>((i % 17) - 8));
    return v;
}

} // namespace

static void BM_Dot(benchmark::State &state)
{
    const int n = static_cast<int>(state.range(0));
    const auto a = filled(n, 0.5f), b = filled(n, 0.25f);
    for (auto _ : state)
        benchmark::DoNotOptimize(a.Dot(b));
    state.SetItemsProcessed(state.iterations() * n);
}

// The same dot product as a plain sequential loop (one accumulator): the reference the
// vector class has to beat.
static void BM_DotScalarReference(benchmark::State &state)
{
    const int n = static_cast<int>(state.range(0));
    const auto a = filled(n, 0.5f), b = filled(n, 0.25f);
    for (auto _ : state) {
        float s = 0;
        for (int i = 0; i < n; ++i)
            s += a.data()[i] * b.data()[i];
        benchmark::DoNotOptimize(s);
    }
    state.SetItemsProcessed(state.iterations() * n);
}

static void BM_AxpySSE(benchmark::State &state)
{
    const int n = static_cast<int>(state.range(0));
    auto y = filled(n, 0.5f);
    const auto x = filled(n, 0.25f);
    float a = 1e-6f;
    for (auto _ : state) {
        y.AxpySSE(x, a);
        a = -a; // keeps y bounded
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * n);
}

static void BM_Sum(benchmark::State &state)
{
    const int n = static_cast<int>(state.range(0));
    const auto a = filled(n, 0.5f);
    for (auto _ : state)
        benchmark::DoNotOptimize(a.Sum());
    state.SetItemsProcessed(state.iterations() * n);
}

static void BM_Lerp2(benchmark::State &state)
{
    const int n = static_cast<int>(state.range(0));
    const auto a = filled(n, 0.5f), b = filled(n, 0.25f);
    TSSEVector r(n);
    for (auto _ : state) {
        r.Lerp2(a, b, 0.3f);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * n);
}

// 10,000 cells (a 200 x 50 mesh) and 250,000 (a large mesh, or many stations times methods).
BENCHMARK(BM_Dot)->Arg(10000)->Arg(250000);
BENCHMARK(BM_DotScalarReference)->Arg(10000)->Arg(250000);
BENCHMARK(BM_AxpySSE)->Arg(10000)->Arg(250000);
BENCHMARK(BM_Sum)->Arg(10000)->Arg(250000);
BENCHMARK(BM_Lerp2)->Arg(10000)->Arg(250000);
