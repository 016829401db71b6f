// Field derivatives of a 2,000-station line (what "Calculate" of the Euler window and the inversion
// with derivatives compute first) and the Euler deconvolution of 1,000 stations with a given and
// with the automatic structural index (windows of ten station spacings, 30 iterations), on one
// thread and on all of them.
#include <benchmark/benchmark.h>

#include <cmath>
#include <string>

#include "numerics/worker_pool.h"
#include "survey/mesh_model.h"
#include "transforms/derivatives.h"
#include "transforms/euler.h"

using namespace kestrane;

namespace {

// Gravity of two horizontal cylinders over gentle topography, stations every 2 m.
LinePoints makeLine(int stations)
{
    LinePoints points;
    for (int k = 0; k < stations; ++k) {
        obs p;
        // Stations lie 2 apart and the anomalies are centred at 30% and 70% of the line: 1000
        // stations put them at 600 and 1400. Their peaks there are 1000 * 40 / 1600 = 25 and 600 *
        // 80 / 6400 = 7.5.
        p.position = p.x = 2.0 * k;
        p.z = p.surfaceelevation = 100.0 + 5.0 * std::sin(p.position / 300.0);
        const double u = p.position - 0.3 * 2.0 * stations, v = p.position - 0.7 * 2.0 * stations;
        p.grav = 1000.0 * 40 / (u * u + 1600) + 600.0 * 80 / (v * v + 6400);
        p.mag = kMissing;
        p.deriv.fill(kMissing);
        points.push_back(p);
    }
    return points;
}

MeshModel makeMesh(const LinePoints &points)
{
    // The line must not be empty, since the x nodes run in steps of 20 up to its last station. For
    // 1000 stations that station is at 1998, so the last node is 1980; the 1e-9 keeps an end value
    // that rounding would drop.
    MeshModel mesh;
    arofdoubleM x, z;
    for (double v = 0; v <= points.back().position + 1e-9; v += 20)
        x.push_back(v);
    for (double v = 0; v <= 400 + 1e-9; v += 10)
        z.push_back(v);
    arofcomplexM relief;
    for (const obs &p : points)
        relief.push_back({p.position, p.z});
    mesh.SetMesh(x, z, relief, 0.0);
    return mesh;
}

void BM_Derivatives(benchmark::State &state, bool allThreads)
{
    LinePoints points = makeLine(2000);
    WorkerPool pool(20, allThreads ? 0 : 1);
    for (auto _ : state) {
        // The topography never rises above 100 + 5 = 105, so 110 lies over all the stations.
        calcderiv11(points, kGravity, 110.0, &pool);
        benchmark::DoNotOptimize(&points.front());
        benchmark::ClobberMemory();
    }
    state.counters["threads"] = pool.size();
}

void BM_Euler(benchmark::State &state, double index, bool allThreads)
{
    LinePoints points = makeLine(1000);
    const MeshModel mesh = makeMesh(points);
    // The derivatives are calculated once before the timed loop, so the figures hold the Euler
    // solution alone.
    calcderiv11(points, kGravity, mesh.reliefmax);
    EulerLine line;
    line.points = &points;
    line.method = kGravity;
    line.section = EulerSectionOf(mesh);
    line.range = EulerRobustRange(points, kGravity).value_or(1.0);
    EulerSettings settings;
    settings.structuralIndex = index;
    // With stations 2 apart the window comes to about 20.
    settings.windowSize = 10 * MeanStationSpacing(points, kGravity);
    WorkerPool pool(20, allThreads ? 0 : 1);
    std::size_t found = 0;
    for (auto _ : state) {
        const ardec solutions = EulerSolveLine(line, settings, 42, &pool);
        found = solutions.size();
        benchmark::DoNotOptimize(&solutions.front());
    }
    state.counters["threads"] = pool.size();
    state.counters["solutions"] = double(found);
}

} // namespace

// The lambda runs during static initialization, so the benchmarks are registered before main
// starts them. Two thread settings times three cases give six entries. They are timed by the wall
// clock, because the CPU time of the calling thread would leave out the work done on the pool's
// other threads.
static const bool registered = [] {
    for (bool all : {false, true}) {
        const std::string threads = all ? "allthreads" : "1thread";
        benchmark::RegisterBenchmark(("BM_Derivatives/2000_stations/" + threads).c_str(),
                                     BM_Derivatives, all)
            ->Unit(benchmark::kMillisecond)
            ->UseRealTime();
        benchmark::RegisterBenchmark(("BM_Euler/1000_stations/index_1/" + threads).c_str(),
                                     BM_Euler, 1.0, all)
            ->Unit(benchmark::kMillisecond)
            ->UseRealTime();
        benchmark::RegisterBenchmark(("BM_Euler/1000_stations/index_auto/" + threads).c_str(),
                                     BM_Euler, kEulerAutoIndex, all)
            ->Unit(benchmark::kMillisecond)
            ->UseRealTime();
    }
    return true;
}();
