// The mesh inversion run: a 128 x 64 mesh (8,192 single-cell blocks) under 256 gravity stations,
// Occam style, 10 iterations, on one thread and on all of them. The sensitivity matrix exists
// before the run (the main window builds it with the forward problem), so the time is the run's:
// the Jacobian, 11 step solves and forward calculations in the first iteration and 7 in each
// later one.
#include <benchmark/benchmark.h>

#include <algorithm>

#include "engine/res_forward_invers.h"
#include "numerics/worker_pool.h"

using namespace kestrane;

namespace {

constexpr int kColumns = 128;
constexpr int kRows = 64;
constexpr int kStations = 256;
constexpr int kIterations = 10;

struct Line {
    survey s;
    MeshModel mesh;
    MeshForwardState forward;

    Line()
    {
        arofdoubleM x, z;
        for (int i = 0; i <= kColumns; ++i)
            x.push_back(10.0 * i);
        for (int j = 0; j <= kRows; ++j)
            z.push_back(5.0 * j);
        mesh.SetMesh(x, z, {}, 0.0);
        s.lines.resize(1);
        s.lines[0].linesettings = NewLineSettings();
        s.method = kGravity;
        s.components = {0};
        for (int i = 0; i < kStations; ++i) {
            obs p;
            p.position = 2.5 + 5.0 * i;
            p.mag = kMissing;
            s.linepoints.push_back(p);
        }
        // Observed data of two bodies, from the program's own forward calculation.
        for (int c = 40; c < 52; ++c)
            for (int r = 8; r < 16; ++r)
                mesh.grids[0][c][r] = 0.4;
        for (int c = 80; c < 96; ++c)
            for (int r = 20; r < 30; ++r)
                mesh.grids[0][c][r] = -0.3;
        WorkerPool pool(8, 0);
        NullProgress quiet;
        CalcForwardMesh(s, forward, mesh, pool, quiet);
        for (obs &p : s.linepoints)
            p.grav = p.gravcalc;
        for (auto &column : mesh.grids[0])
            std::fill(column.begin(), column.end(), 0.0);
    }
};

void BM_Inversion(benchmark::State &state, bool allThreads)
{
    const Line start;
    ResForwardInvers e(allThreads ? 0 : 1);
    InversionSettings settings;
    settings.InversionStyle = 1;
    settings.DampingFac = 0.1;
    settings.FlatnessRatio = 0.5;
    settings.alfa = 0.0;
    settings.IterNumb = kIterations;
    settings.UseIterNumb = true;
    settings.cellgrouping = true;
    for (int r = 0; r < kRows; ++r)
        settings.cellgroups.push_back({1, r});
    NullProgress progress;
    for (auto _ : state) {
        state.PauseTiming();
        Line line = start;
        e.Context.data = &line.s;
        e.Context.forward = &line.forward;
        state.ResumeTiming();

        const Expected<void> done = e.RunInversion(settings, line.mesh, progress);
        if (!done)
            state.SkipWithError(done.error().message.c_str());
        benchmark::DoNotOptimize(line.mesh.grids[0][0][0]);
    }
    // Seconds per inversion iteration.
    state.counters["per_iteration"] = benchmark::Counter(
        kIterations, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    state.counters["threads"] = e.PoolSize();
}

} // namespace

BENCHMARK_CAPTURE(BM_Inversion, one_thread, false)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->Repetitions(3)
    ->UseRealTime();
BENCHMARK_CAPTURE(BM_Inversion, all_threads, true)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->Repetitions(3)
    ->UseRealTime();
