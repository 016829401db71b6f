// Layered first-arrival times with derivatives: 10 layers with 50 boundary intervals each (1301
// nodes per boundary), 24 gathers of 48 surface picks over a 470 m spread with a gentle relief.
// "rebuild" builds the graph and attaches the picks first (a change of the model's layout);
// "trial" is a forward of new values on the same layout; the argument is the number of threads.
// The counter cache_MB is the segment cache's block (its untouched pages are never made).
#include <benchmark/benchmark.h>

#include <cmath>

#include "soundings/layered_travel_times.h"

using namespace kestrane;

namespace {

struct Scene {
    adatasurv data;
    LayeredTimeModel model;

    explicit Scene(int threads) : model(threads)
    {
        const double length = 470.0;
        const int layers = 10, intervals = 50;
        model.layers.resize(layers);
        for (int k = 0; k < layers; ++k) {
            raytr::layer &l = model.layers[static_cast<std::size_t>(k)];
            // Velocities from 0.4 to 4 m/ms with a lateral change: slownesses in ms/m.
            for (int j = 0; j <= 10; ++j) {
                const double v = 0.4 + 0.4 * k + 0.05 * std::sin(j * 0.7 + k);
                l.slownesses.push_back(1.0 / v);
            }
            if (k == 0)
                continue;
            for (int i = 0; i <= intervals; ++i) {
                const double x = length * i / intervals;
                l.boundary.push_back({x, 6.0 + 5.0 * k + 1.5 * std::sin(x / 50.0 + k)});
            }
        }
        for (int i = 0; i <= 47; ++i) {
            const double x = length * i / 47;
            model.relief.push_back({x, 3.0 + 3.0 * std::sin(x / 60.0)});
        }
        for (int s = 0; s < 24; ++s) {
            aasource g;
            g.x = 5.0 + 20.0 * s;
            for (int r = 0; r < 48; ++r) {
                const double rx = length * r / 47;
                if (std::fabs(rx - g.x) < 1e-9)
                    continue;
                g.receiverx.push_back(rx);
                g.receiverdepth.push_back(0.0);
                g.times.push_back(1.0);
                g.calctimes.push_back(kMissing);
            }
            data.push_back(g);
        }
        model.setData(&data);
        model.CollectSRTPoints();
        model.SizeSRTDerivatives();
    }
};

void BM_LayeredTimesRebuild(benchmark::State &state)
{
    Scene scene(static_cast<int>(state.range(0)));
    NullProgress progress;
    for (auto _ : state) {
        auto r = scene.model.LayeredTravelTimes(true, true, progress);
        benchmark::DoNotOptimize(r);
    }
    state.counters["cache_MB"] = static_cast<double>(scene.model.cacheBytes()) / 1e6;
    state.counters["picks"] = scene.model.pickCount();
}
BENCHMARK(BM_LayeredTimesRebuild)->Arg(1)->Arg(4)->Arg(8)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_LayeredTimesTrial(benchmark::State &state)
{
    Scene scene(static_cast<int>(state.range(0)));
    NullProgress progress;
    auto first = scene.model.LayeredTravelTimes(true, true, progress);
    benchmark::DoNotOptimize(first);
    for (auto _ : state) {
        auto r = scene.model.LayeredTravelTimes(false, true, progress);
        benchmark::DoNotOptimize(r);
    }
    state.counters["cache_MB"] = static_cast<double>(scene.model.cacheBytes()) / 1e6;
}
BENCHMARK(BM_LayeredTimesTrial)->Arg(1)->Arg(4)->Arg(8)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
