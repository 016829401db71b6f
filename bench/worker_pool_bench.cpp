// Dispatch cost of the worker pool: the Jacobian products of the inversion dispatch two small
// jobs per solver iteration, so the wake-up and join of a job must stay cheap.
#include <benchmark/benchmark.h>

#include <atomic>
#include <vector>

#include "numerics/worker_pool.h"

using namespace kestrane;

static void BM_PoolEmptyDispatch(benchmark::State &state)
{
    WorkerPool pool(20, static_cast<int>(state.range(0)));
    std::atomic<int> sink{0};
    for (auto _ : state)
        pool.run(pool.size(), [&](int b, int e, int) { sink.fetch_add(e - b, std::memory_order_relaxed); });
    benchmark::DoNotOptimize(sink.load());
}
BENCHMARK(BM_PoolEmptyDispatch)->Arg(2)->Arg(4)->Arg(8)->UseRealTime();

// The same with four shares per worker, as the inversion's product passes dispatch them.
static void BM_PoolSharesDispatch(benchmark::State &state)
{
    WorkerPool pool(20, static_cast<int>(state.range(0)));
    std::atomic<int> sink{0};
    for (auto _ : state)
        pool.runShares(4, [&](int b, int e, int) { sink.fetch_add(e - b, std::memory_order_relaxed); });
    benchmark::DoNotOptimize(sink.load());
}
BENCHMARK(BM_PoolSharesDispatch)->Arg(2)->Arg(4)->Arg(8)->UseRealTime();

// A job the size of one Jacobian product of a mesh of 10,000 cells and 500 data.
static void BM_PoolAxpyJob(benchmark::State &state)
{
    const int params = 10000;
    const int data = 500;
    const int threads = static_cast<int>(state.range(0));
    WorkerPool pool(20, threads);
    std::vector<float> columns(static_cast<std::size_t>(params) * data, 0.5f);
    std::vector<std::vector<float>> sums(static_cast<std::size_t>(pool.size()), std::vector<float>(data, 0.0f));
    for (auto _ : state) {
        pool.run(params, [&](int b, int e, int w) {
            float *s = sums[static_cast<std::size_t>(w)].data();
            for (int i = b; i < e; ++i) {
                const float *c = columns.data() + static_cast<std::size_t>(i) * data;
                for (int j = 0; j < data; ++j)
                    s[j] += 0.001f * c[j];
            }
        });
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_PoolAxpyJob)->Arg(1)->Arg(2)->Arg(4)->Arg(8)->UseRealTime()->Unit(benchmark::kMicrosecond);
