// The dense LDLT solve of the polygon-model inversion and the data smoothing: 2000 equations on
// the calling thread alone and on a pool of all processors.
#include <benchmark/benchmark.h>

#include <random>

#include "numerics/ldlt.h"

using namespace kestrane;

static ararofdoubleM spdMatrix(int n)
{
    std::mt19937_64 gen(42);
    std::uniform_real_distribution<double> u(-1.0, 1.0);
    ararofdoubleM a(static_cast<std::size_t>(n), arofdoubleM(static_cast<std::size_t>(n), 0.0));
    for (int i = 0; i < n; ++i)
        for (int j = i + 1; j < n; ++j)
            a[i][j] = a[j][i] = u(gen);
    for (int i = 0; i < n; ++i)
        a[i][i] = static_cast<double>(n);
    return a;
}

// Arg: threads (0 = every processor).
static void BM_LDLSolve(benchmark::State &state)
{
    const int n = 2000;
    LdlSolver solver(static_cast<int>(state.range(0)));
    ararofdoubleM a = spdMatrix(n);
    const arofdoubleM b(static_cast<std::size_t>(n), 1.0);
    // The solve rewrites only the lower triangle, from the upper one: every round solves the
    // same system.
    for (auto _ : state)
        benchmark::DoNotOptimize(solver.LDLSolve(a, b));
    state.counters["workers"] = solver.workerCount();
    state.counters["flops"] = benchmark::Counter(static_cast<double>(n) * n * n / 3.0,
                                                 benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_LDLSolve)->Arg(1)->Arg(2)->Arg(4)->Arg(0)->UseRealTime()->Unit(benchmark::kMillisecond);
