// Denoising a line's relief: 21 passes of leave-one-out Akima predictions over 2,000 positions.

#include <benchmark/benchmark.h>

#include <cmath>

#include "io/topography_table.h"

namespace {

void BM_DenoiseProfile(benchmark::State &state)
{
    const auto n = static_cast<std::size_t>(state.range(0));
    kestrane::arofdoubleM x(n), y(n);
    for (std::size_t k = 0; k < n; ++k) {
        x[k] = 5.0 * static_cast<double>(k);
        // The product leaves no remainder by 13 just where k is a multiple of 13, so every 13th
        // height stands 8 above the smooth sine.
        y[k] = 300 + 20 * std::sin(static_cast<double>(k) * 0.01) + ((k * 7919) % 13 == 0 ? 8.0 : 0.0);
    }
    for (auto _ : state) {
        // Each pass starts from a fresh noisy copy, whose cost is timed too.
        kestrane::arofdoubleM heights = y;
        kestrane::DenoiseProfile(x, {}, heights);
        benchmark::DoNotOptimize(heights.data());
    }
}
BENCHMARK(BM_DenoiseProfile)->Arg(200)->Arg(2000)->Unit(benchmark::kMillisecond);

} // namespace
