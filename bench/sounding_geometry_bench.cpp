// Preparation costs of the TEM engine: every forward run prepares each sounding's geometry again
// (only look-ups once its distances are known), new distances get Hankel filters, and every
// distinct time gets sine/cosine weights.
#include <benchmark/benchmark.h>

#include "soundings/sounding_geometry.h"

using namespace kestrane;

namespace {

multireceiver loopSounding(double side, int rxtype)
{
    const double h = side / 2.0;
    multireceiver tx;
    tx.txtype = tx.txcode = kTxLoop;
    tx.txpoints = {{-h, -h}, {h, -h}, {h, h}, {-h, h}, {-h, -h}};
    ABCDMNOPrecords rx;
    rx.rxtype = rxtype;
    rx.rxpoints = rxtype == kRxLoop ? tx.txpoints : arofcomplexM{{0, 0}, {0, 0}};
    tx.receivers = {rx};
    return tx;
}

} // namespace

// A coincident-loop sounding whose distances and folded filter are already known: the cost every
// forward run pays per station (4 sides × 5 Gauss points × 25 receiver points).
static void BM_PrepareKnownLoopSounding(benchmark::State &state)
{
    EMFilterCache cache;
    const multireceiver tx = loopSounding(100.0, kRxLoop);
    SoundingWork first;
    PrepareGeometry(tx, first, cache, true);
    for (auto _ : state) {
        SoundingWork work;
        PrepareGeometry(tx, work, cache, true);
        benchmark::DoNotOptimize(work.distindex.data());
    }
}
BENCHMARK(BM_PrepareKnownLoopSounding)->Unit(benchmark::kMicrosecond);

// Hankel filters of both orders for a batch of new distances, the pseudo-inverses already made.
static void BM_DesignHankelDistances(benchmark::State &state)
{
    FilterDesignCache cache;
    arofdoubleM lambdas;
    ararofdoubleM w;
    DesignHankelFilter(cache, true, 0, 100, 100, kHankelLower, kHankelUpper, {1.0}, lambdas, w);
    DesignHankelFilter(cache, true, 1, 100, 100, kHankelLower, kHankelUpper, {1.0}, lambdas, w);
    arofdoubleM targets;
    for (int i = 0; i < state.range(0); ++i)
        targets.push_back(1.0 + 0.37 * i);
    for (auto _ : state) {
        DesignHankelFilter(cache, true, 0, 100, 100, kHankelLower, kHankelUpper, targets, lambdas, w);
        DesignHankelFilter(cache, true, 1, 100, 100, kHankelLower, kHankelUpper, targets, lambdas, w);
        benchmark::DoNotOptimize(w.data());
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_DesignHankelDistances)->Arg(500)->Unit(benchmark::kMillisecond);

// The first design of an order: the 100 × 100 extended-precision SVD.
static void BM_HankelPseudoInverse(benchmark::State &state)
{
    arofdoubleM lambdas;
    ararofdoubleM w;
    for (auto _ : state) {
        FilterDesignCache cache;
        DesignHankelFilter(cache, true, 0, 100, 100, kHankelLower, kHankelUpper, {1.0}, lambdas, w);
        benchmark::DoNotOptimize(w.data());
    }
}
BENCHMARK(BM_HankelPseudoInverse)->Unit(benchmark::kMillisecond);

// Sine weights of one time, the pseudo-inverse already made.
static void BM_DesignFourierTime(benchmark::State &state)
{
    FilterDesignCache cache;
    arofdoubleM f, w;
    DesignFourierFilter(cache, 100, 100, f, true, 1e-3, kFourierLower, kFourierUpper, w);
    double t = 1e-5;
    for (auto _ : state) {
        DesignFourierFilter(cache, 100, 100, f, true, t, kFourierLower, kFourierUpper, w);
        t *= 1.0001;
        benchmark::DoNotOptimize(w.data());
    }
}
BENCHMARK(BM_DesignFourierTime)->Unit(benchmark::kMicrosecond);
