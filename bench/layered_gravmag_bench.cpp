// The layered model's gravity and magnetic response is computed for every forward problem in the
// layered mode and twice per free parameter and iteration by the joint inversion: 4 layers of 19
// boundary nodes and 5 parameter nodes under 500 stations that sit on the relief (gravity and
// magnetics at each), the full response and one boundary-node call, on one thread and on all.
#include <benchmark/benchmark.h>

#include <cmath>

#include "layered_bench_model.h"
#include "numerics/worker_pool.h"
#include "soundings/layered_gravmag.h"
#include "soundings/layered_model.h"

using namespace kestrane;

namespace {

struct Scene {
    MeshModel mesh;
    LayeredModel model;
    survey s;
};

void makeScene(Scene &sc)
{
    bench::MakeLayeredBenchModel(sc.mesh, sc.model, 19);
    for (std::size_t i = 0; i < sc.model.layers.size(); ++i) {
        layer &l = sc.model.layers[i];
        for (std::size_t m = 0; m < l.params[0].size(); ++m) {
            l.params[0][m] = 0.1 * (i + 1) + 0.05 * std::sin(double(m));
            l.params[1][m] = 2.0 * (i + 1) + std::cos(double(m));
        }
        if (i > 0)
            for (std::size_t k = 0; k < l.boundary.size(); ++k)
                l.boundary[k].im += 10.0 * std::sin(0.5 * k + i);
    }
    sc.s.lines.resize(1);
    sc.s.activeline = 0;
    arofdoubleM &ls = sc.s.lines[0].linesettings;
    ls.assign(kLineSettingsFullCount, kMissing);
    ls[kSetInclination] = 60;
    ls[kSetDeclination] = 10;
    ls[kSetFieldIntensity] = 50000;
    ls[kSetAzimuth] = 30;
    for (int k = 0; k < 500; ++k) {
        obs p;
        p.position = 1900.0 * (k + 0.5) / 500;
        p.z = sc.mesh.reliefmax - sc.mesh.ReliefDepthAt(p.position);
        p.grav = 1.0;
        p.mag = 1.0;
        sc.s.linepoints.push_back(p);
    }
}

void BM_LayeredGravMag(benchmark::State &state, bool nodeCall, bool allThreads)
{
    Scene sc;
    makeScene(sc);
    WorkerPool pool(64, allThreads ? 0 : 1);
    // A node in the middle of the second internal boundary.
    const int node = nodeCall ? 19 + 9 : -1;
    int dropped = 0;
    for (auto _ : state) {
        const auto r = GravMagForward(sc.model, sc.s, -1, node, pool);
        if (!r) {
            state.SkipWithError("refused");
            return;
        }
        dropped = r->droppedParts;
        benchmark::DoNotOptimize(&sc.s.linepoints.front());
        benchmark::ClobberMemory();
    }
    state.counters["threads"] = pool.size();
    state.counters["dropped"] = dropped;
}

} // namespace

BENCHMARK_CAPTURE(BM_LayeredGravMag, full_1thread, false, false)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_LayeredGravMag, full_allthreads, false, true)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_LayeredGravMag, node_1thread, true, false)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_LayeredGravMag, node_allthreads, true, true)->Unit(benchmark::kMillisecond);
