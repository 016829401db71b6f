// "Create lines auto" on plan surveys of east-west rows with jitter and a few repeated stations:
// the three grouping strategies, the choice and the ordering, without the line rebuild.

#include <benchmark/benchmark.h>

#include <cmath>
#include <random>

#include "survey/auto_lines.h"

using namespace kestrane;

namespace {

// Rows 100 m apart of stations every 20 m in UTM metres, the rows slightly bent and turned,
// ±1.5 m jitter, every 50th station measured twice.
arofcomplexM survey(int stations, int rows)
{
    std::mt19937 rng(7);
    std::uniform_real_distribution<double> jitter(-1.5, 1.5);
    const int perRow = stations / rows;
    arofcomplexM p;
    p.reserve(std::size_t(stations) + std::size_t(stations / 50));
    for (int r = 0; r < rows; ++r)
        for (int i = 0; i < perRow; ++i) {
            const double along = 20.0 * i, across = 100.0 * r + 0.02 * along + 3 * std::sin(along / 900);
            p.push_back({512000 + along + jitter(rng), 6013000 + across + jitter(rng)});
        }
    for (int i = 0; i < stations; i += 50)
        p.push_back({p[std::size_t(i)].re + 0.1, p[std::size_t(i)].im + 0.1});
    return p;
}

void BM_FindAutoLines(benchmark::State &state)
{
    const arofcomplexM p = survey(int(state.range(0)), int(state.range(1)));
    std::size_t lines = 0;
    for (auto _ : state) {
        const AutoLines found = FindAutoLines(p);
        lines = found.groups.size();
        benchmark::DoNotOptimize(found.groups.data());
    }
    state.counters["lines"] = double(lines);
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_FindAutoLines)->Args({2000, 20})->Args({10000, 50})->Unit(benchmark::kMillisecond);

} // namespace
