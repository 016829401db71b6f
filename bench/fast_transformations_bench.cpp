// The transformations into the model section: both probability versions on a mesh of 200 × 50
// cells over 500 stations, and the downwarding of a 500-station line to 50 levels, on one thread
// and on all of them.
#include <benchmark/benchmark.h>

#include <cmath>
#include <string>

#include "engine/sensitivity.h"
#include "numerics/worker_pool.h"
#include "survey/mesh_model.h"
#include "transforms/downwarding.h"
#include "transforms/probability.h"

using namespace kestrane;

namespace {

// Times two ways of turning a gravity line into a section, using synthetic input whose answer is
// known. makeMatrix() gives each cell's effect at each station, and makeAnomaly() combines two of
// its rows into the field that BM_Probability inverts with that same matrix. BM_Downwarding needs
// no matrix: it computes its line from a formula and continues it on a mesh. All input is prepared
// before the timed loops, and the benchmarks are registered during static initialisation, once per
// thread setting.
constexpr int kColumns = 200, kRows = 50, kStations = 500;

// 2D masses at the cell centres (cells 10 m wide, 5 m high), stations every 4 m.
ForwardMatrix makeMatrix()
{
    ForwardMatrix G;
    G.resize(kColumns * kRows, kStations);
    for (int i = 0; i < kColumns; ++i)
        for (int j = 0; j < kRows; ++j) {
            const double xc = 10.0 * i + 5, zc = 5.0 * j + 2.5;
            // One matrix row per cell, numbered down each column first: column 60, row 10 is row
            // 60 * 50 + 10 = 3010. makeAnomaly() relies on the same numbering.
            auto row = G.row(i * kRows + j);
            for (int t = 0; t < kStations; ++t) {
                const double dx = 4.0 * t - xc;
                // The shallowest centre is at 2.5 m, so the divisor cannot be zero. A station
                // right above such a cell gets 0.0133 * 50 / 2.5 = 0.266.
                row[std::size_t(t)] = 0.0133 * 50 * zc / (dx * dx + zc * zc);
            }
        }
    return G;
}

// The field of two bodies: a dense block and a lighter one.
arofdoubleM makeAnomaly(const ForwardMatrix &G)
{
    arofdoubleM d(kStations, 0.0);
    // The bodies are single cells, centred at x = 605 m, depth 52.5 m, and x = 1405 m, depth 127.5
    // m.
    for (int t = 0; t < kStations; ++t)
        d[std::size_t(t)] = G(60 * kRows + 10, t) * 2.0 + G(140 * kRows + 25, t) * -1.0;
    return d;
}

void BM_Probability(benchmark::State &state, bool limits, bool allThreads)
{
    const ForwardMatrix G = makeMatrix();
    ProbabilityInput in;
    // The input holds a pointer to the matrix, so G has to outlive every use of it.
    in.matrix = &G;
    in.anomaly = makeAnomaly(G);
    in.columns = kColumns;
    in.rows = kRows;
    in.infiniteBorders = true;
    WorkerPool pool(64, allThreads ? 0 : 1);
    const ararofdoubleM start(kColumns, arofdoubleM(kRows, 0.0));
    for (auto _ : state) {
        const ararofdoubleM M = limits ? ProbabilityInversionLim(in, false, start, -1.0, 3.0, nullptr, &pool)
                                       : ProbabilityInversion(in, false, nullptr, &pool);
        benchmark::DoNotOptimize(M.data());
    }
    state.counters["threads"] = pool.size();
}

void BM_Downwarding(benchmark::State &state, bool allThreads)
{
    adata points;
    for (int t = 0; t < kStations; ++t) {
        obs p;
        p.position = 4.0 * t;
        const double u = p.position - 600, v = p.position - 1400;
        // Peaks of about 25 at 600 m (40000 / 1600) and 7.5 at 1400 m (48000 / 6400), the second
        // one broader.
        p.grav = 1000.0 * 40 / (u * u + 1600) + 600.0 * 80 / (v * v + 6400);
        p.mag = kMissing;
        points.push_back(p);
    }
    MeshModel mesh;
    arofdoubleM x, z;
    for (int i = 0; i <= kColumns; ++i)
        x.push_back(10.0 * i);
    // Stops before 50, unlike the loop above: 50 nodes from 0 to 245 m, one for each level.
    for (int j = 0; j < 50; ++j)
        z.push_back(5.0 * j);
    mesh.SetMesh(x, z, {}, 0.0);
    WorkerPool pool(64, allThreads ? 0 : 1);
    for (auto _ : state) {
        const DownwardSection section = DownwardContinuation(points, kGravity, mesh, true, nullptr, &pool);
        benchmark::DoNotOptimize(section.grid.data());
    }
    state.counters["threads"] = pool.size();
}

} // namespace

// The initialiser runs before main(), so the benchmarks are known when the library starts them.
// The values after the function are passed on to it behind the state.
static const bool registered = [] {
    for (bool all : {false, true}) {
        const std::string threads = all ? "allthreads" : "1thread";
        benchmark::RegisterBenchmark(("BM_Probability/200x50_cells/500_stations/" + threads).c_str(),
                                     BM_Probability, false, all)
            ->Unit(benchmark::kMillisecond)
            ->UseRealTime();
        benchmark::RegisterBenchmark(
            ("BM_ProbabilityLim/200x50_cells/500_stations/" + threads).c_str(), BM_Probability,
            true, all)
            ->Unit(benchmark::kMillisecond)
            ->UseRealTime();
        benchmark::RegisterBenchmark(("BM_Downwarding/500_stations/50_levels/" + threads).c_str(),
                                     BM_Downwarding, all)
            ->Unit(benchmark::kMillisecond)
            ->UseRealTime()
            ->Iterations(1);
    }
    return true;
}();
