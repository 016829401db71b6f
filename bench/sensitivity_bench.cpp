// The sensitivity matrix is built after every change of mesh or stations and at the start of
// every inversion: a 200 x 50 cell mesh with infinite borders under 500 stations, gravity and
// magnetics, on one thread and on all of them.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "engine/sensitivity.h"
#include "numerics/worker_pool.h"

using namespace kestrane;

namespace {

struct Scene {
    std::vector<double> x;
    std::vector<double> depth;
    int zNodes = 0;
    std::vector<ForwardStation> stations;
};

double groundDepth(double x) { return 20.0 + 20.0 * std::sin(x / 300.0); }

Scene makeScene(int columns, int rows, int stations)
{
    Scene s;
    for (int i = 0; i <= columns; ++i)
        s.x.push_back(10.0 * i);
    std::vector<double> z{0.0};
    for (int j = 1; j <= rows; ++j)
        z.push_back(z.back() + 2.0 * std::pow(1.08, j - 1));
    std::vector<double> relief;
    for (const double xi : s.x)
        relief.push_back(groundDepth(xi));
    const double R = *std::max_element(relief.begin(), relief.end());
    // Infinite borders: the end nodes move out by the mesh width.
    const double width = s.x.back() - s.x.front();
    s.x.front() -= width;
    s.x.back() += width;
    s.zNodes = rows + 1;
    for (std::size_t i = 0; i < s.x.size(); ++i)
        for (const double zj : z)
            s.depth.push_back(std::min(relief[i] + zj * (1 + (R - relief[i]) / z.back()), R + zj));
    for (int k = 0; k < stations; ++k) {
        const double x = 2000.0 * (k + 0.5) / stations;
        s.stations.push_back({x, groundDepth(x), 0, false});
    }
    return s;
}

void BM_ForwardMatrix(benchmark::State &state, int method, bool allThreads, ForwardKernel kernel)
{
    if (!forwardKernelAvailable(kernel)) {
        state.SkipWithError("instruction set not available");
        return;
    }
    const Scene s = makeScene(200, 50, 500);
    WorkerPool pool(64, allThreads ? 0 : 1);
    const InducingField field = InducingField::fromAngles(65, 8, 52000, 30);
    ForwardMatrix m;
    ForwardMatrixOptions options;
    options.kernel = kernel;
    const ForwardMesh mesh{s.x, s.depth, s.zNodes};
    NullProgress progress;
    BuildForwardMatrix(m, mesh, s.stations, method, field, pool, progress, options); // warm the allocation
    for (auto _ : state) {
        BuildForwardMatrix(m, mesh, s.stations, method, field, pool, progress, options);
        benchmark::DoNotOptimize(m.data());
        benchmark::ClobberMemory();
    }
    const double entries = 200.0 * 50.0 * 500.0;
    state.counters["threads"] = pool.size();
    state.counters["per_cell_station"] = benchmark::Counter(
        entries, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

} // namespace

// Both methods on one thread and on all; the narrower code paths on one thread for comparison.
static const bool registered = [] {
    struct Case {
        const char *name;
        int method;
        bool allThreads;
        ForwardKernel kernel;
    };
    const Case cases[] = {
        {"gravity_1thread", kGravity, false, ForwardKernel::Automatic},
        {"gravity_allthreads", kGravity, true, ForwardKernel::Automatic},
        {"magnetics_1thread", kMagnetics, false, ForwardKernel::Automatic},
        {"magnetics_allthreads", kMagnetics, true, ForwardKernel::Automatic},
        {"gravity_1thread_avx2", kGravity, false, ForwardKernel::Avx2},
        {"gravity_1thread_base", kGravity, false, ForwardKernel::Base},
        {"magnetics_1thread_avx2", kMagnetics, false, ForwardKernel::Avx2},
        {"magnetics_1thread_base", kMagnetics, false, ForwardKernel::Base},
    };
    for (const Case &c : cases)
        benchmark::RegisterBenchmark((std::string("BM_ForwardMatrix/") + c.name).c_str(), BM_ForwardMatrix,
                                     c.method, c.allThreads, c.kernel)
            ->Unit(benchmark::kMillisecond)
            ->UseRealTime();
    return true;
}();
