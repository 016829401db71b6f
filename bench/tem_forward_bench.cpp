// The TEM engine's forward: one central-loop time-domain sounding (5 layers, 30 gates) with and
// without derivatives on one thread and on all, and the forward calls of one iteration of a
// sounding inversion (20 such stations, each forward plus derivatives). The filters, loop filter
// and pulse weights are designed before timing, as they are after an inversion's first call.
#include <benchmark/benchmark.h>

#include <cmath>

#include "numerics/worker_pool.h"
#include "soundings/tem_engine.h"

using namespace kestrane;

namespace {

multireceiver centralLoop()
{
    const double h = 50.0; // a 100 m × 100 m loop
    multireceiver tx;
    tx.txtype = tx.txcode = kTxLoop;
    tx.txpoints = {{-h, -h}, {h, -h}, {h, h}, {-h, h}, {-h, -h}};
    ABCDMNOPrecords rx;
    rx.rxtype = kRxCoil;
    rx.rxpoints = {{0, 0}, {0, 0}};
    rx.dbdt = true;
    timerecord pulse;
    pulse.pulselen = 5e-3;
    pulse.offtime = 5e-3;
    pulse.rampoff = 2e-5;
    pulse.rampon = 1e-4;
    rx.pulses = {pulse};
    tx.receivers = {rx};
    return tx;
}

arofdoubleM gates()
{
    arofdoubleM t;
    for (int i = 0; i < 30; ++i)
        t.push_back(1e-5 * std::pow(1e3, i / 29.0));
    return t;
}

const arofdoubleM kRho = {100.0, 20.0, 300.0, 5.0, 1000.0};
const arofdoubleM kThick = {15.0, 40.0, 60.0, 120.0};

int threadsArg(const benchmark::State &state)
{
    return state.range(0) == 0 ? WorkerPool::hardwareThreads() : static_cast<int>(state.range(0));
}

} // namespace

static void BM_CentralLoopSounding(benchmark::State &state)
{
    TEMEngine engine(threadsArg(state));
    const bool derivatives = state.range(1) != 0;
    const multireceiver tx = centralLoop();
    SoundingWork work;
    work.receivers.resize(1);
    work.receivers[0].rtimes = gates();
    if (!engine.TEMForwardSounding(tx, work, derivatives, kRho, kThick)) {
        state.SkipWithError("forward failed");
        return;
    }
    for (auto _ : state) {
        auto ok = engine.TEMForwardSounding(tx, work, derivatives, kRho, kThick);
        benchmark::DoNotOptimize(ok);
        benchmark::DoNotOptimize(work.receivers[0].resp.data());
    }
    state.counters["threads"] = engine.poolSize();
}
// Arguments: threads (0 = all), derivatives.
BENCHMARK(BM_CentralLoopSounding)
    ->Args({1, 0})
    ->Args({1, 1})
    ->Args({0, 0})
    ->Args({0, 1})
    ->Unit(benchmark::kMillisecond);

// One iteration of an inversion over 20 stations: each station's own model, forward plus
// derivatives.
static void BM_InversionIterationForwards(benchmark::State &state)
{
    TEMEngine engine(threadsArg(state));
    const multireceiver tx = centralLoop();
    std::vector<SoundingWork> stations(20);
    std::vector<arofdoubleM> rho(20, kRho);
    for (std::size_t s = 0; s < stations.size(); ++s) {
        stations[s].receivers.resize(1);
        stations[s].receivers[0].rtimes = gates();
        for (double &r : rho[s])
            r *= 1.0 + 0.02 * static_cast<double>(s);
    }
    if (!engine.TEMForwardSounding(tx, stations[0], true, rho[0], kThick)) {
        state.SkipWithError("forward failed");
        return;
    }
    for (auto _ : state) {
        for (std::size_t s = 0; s < stations.size(); ++s) {
            auto ok = engine.TEMForwardSounding(tx, stations[s], true, rho[s], kThick);
            benchmark::DoNotOptimize(ok);
        }
        benchmark::DoNotOptimize(stations.back().receivers[0].resp.data());
    }
    state.counters["threads"] = engine.poolSize();
}
BENCHMARK(BM_InversionIterationForwards)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);
