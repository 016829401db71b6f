// The 3D fence viewer's rebuilds: every curtain and the slice after a change of data or parameter,
// and the slice alone, which is rebuilt on every step of the slice depth.

#include <benchmark/benchmark.h>

#include <cmath>

#include "views/sect3d.h"

using namespace kestrane;

namespace {

// 20 lines of 200 x 50 cells, 10 km long and 500 m apart, on a gently rolling surface; the lines
// bend once so that the plan placement walks more than one segment.
Sect3dState TwentyLines()
{
    Sect3dState s;
    s.paramlog[0] = false;
    for (int line = 0; line < 20; ++line) {
        fdata row;
        for (int i = 0; i <= 200; ++i)
            row.xnodes.push_back(50.0 * i);
        for (int k = 0; k <= 50; ++k)
            row.znodes.push_back(k * k * 1.0);
        ararofdoubleM grid(200, arofdoubleM(50));
        for (int c = 0; c < 200; ++c)
            for (int q = 0; q < 50; ++q)
                grid[std::size_t(c)][std::size_t(q)] = 2.0 + 0.1 * std::sin(0.05 * c + 0.1 * q + line);
        row.params = {grid};
        const double y = 500.0 * line;
        row.polyline = {{0, y}, {5000, y + 300}, {10000, y}};
        for (int i = 0; i <= 20; ++i)
            row.relief.push_back({500.0 * i, -200 - 30 * std::sin(0.3 * i + line)});
        s.rows.push_back(row);
        s.PrepareLine(int(s.rows.size()) - 1);
    }
    s.slice = {true, 500.0, true};
    return s;
}

void BM_RebuildAll(benchmark::State &state)
{
    Sect3dState s = TwentyLines();
    for (auto _ : state) {
        s.RebuildAll();
        benchmark::DoNotOptimize(s.rows[0].faces.data());
    }
}
BENCHMARK(BM_RebuildAll)->Unit(benchmark::kMillisecond);

void BM_BuildSlice(benchmark::State &state)
{
    Sect3dState s = TwentyLines();
    s.RebuildAll();
    double depth = 100;
    for (auto _ : state) {
        depth = depth >= 2000 ? 100 : depth + 10;
        const Expected<bool> built = s.BuildSlice(0, {}, {true, depth, true});
        benchmark::DoNotOptimize(built);
    }
    state.counters["points"] = double(s.rows[0].vertices.size() - 1);
}
BENCHMARK(BM_BuildSlice)->Unit(benchmark::kMillisecond);

} // namespace
