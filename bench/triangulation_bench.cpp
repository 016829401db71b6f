// Triangulation of scattered points and of a regular grid, the way the contour sections and the
// survey's topography use it: points in, triangles with neighbours out.

#include <benchmark/benchmark.h>

#include <random>

#include "survey/scattered_section.h"

using namespace kestrane;

namespace {

// Random stations over a 10 km by 1 km section.
void BM_TriangulateRandom(benchmark::State &state)
{
    std::mt19937 rng(1);
    std::uniform_real_distribution<double> u(0, 1);
    ScatteredSection s;
    for (int i = 0; i < state.range(0); ++i)
        s.AddPoint(false, 10000 * u(rng), 1000 * u(rng), u(rng));
    for (auto _ : state) {
        s.Rebuild(true);
        benchmark::DoNotOptimize(s.triangles.data());
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_TriangulateRandom)->Arg(2000)->Arg(20000)->Unit(benchmark::kMillisecond);

// A plan topography grid of 200 x 100 nodes in UTM metres: every cell's four corners share a
// circle, so the exact in-circle test decides often.
void BM_TriangulateTopographyGrid(benchmark::State &state)
{
    ScatteredSection s;
    for (int i = 0; i < 200; ++i)
        for (int k = 0; k < 100; ++k)
            s.AddPoint(false, 512345.0 + 25.0 * i, 6012345.0 + 25.0 * k, 100.0 + i % 7);
    for (auto _ : state) {
        s.Rebuild(true);
        benchmark::DoNotOptimize(s.triangles.data());
    }
    state.SetItemsProcessed(state.iterations() * 20000);
}
BENCHMARK(BM_TriangulateTopographyGrid)->Unit(benchmark::kMillisecond);

// A section grid of 200 X nodes by 200 Z nodes (cut to the 40,000-node limit).
void BM_RegularGrid(benchmark::State &state)
{
    ScatteredSection s;
    s.gridmode = true;
    for (int j = 0; j < 200; ++j)
        s.gridx.push_back(10.0 * j);
    for (int k = 0; k < 200; ++k)
        s.gridz.push_back(5.0 * k);
    s.gridvalues.assign(200, arofdoubleM(200, 1.0));
    for (auto _ : state) {
        s.Rebuild(true);
        benchmark::DoNotOptimize(s.triangles.data());
    }
}
BENCHMARK(BM_RegularGrid)->Unit(benchmark::kMillisecond);

} // namespace
