// The product of the inversion's regularised normal matrix with a vector: two of them per
// BiCGSTAB step, up to 60 steps per trial factor and 6 to 10 trials per iteration. A 128 x 64
// mesh (8,192 single-cell blocks) under 256 stations, on one thread and on all of them; the
// Jacobian part alone (Marquardt style), and with the smoothness operator of an Occam run (each
// product here sets the operator up afresh, as NormalMatVec does). Then the step solves of a
// factor search: 1, 7 or 11 Occam systems side by side, 60 steps each, their products sharing
// the passes over the Jacobian.
#include <benchmark/benchmark.h>

#include <cmath>
#include <random>
#include <vector>

#include "engine/res_forward_invers.h"

using namespace kestrane;

namespace {

constexpr int kColumns = 128;
constexpr int kRows = 64;
constexpr int kParams = kColumns * kRows;
constexpr int kData = 256;

void setUp(ResForwardInvers &e, bool smoothing)
{
    for (int i = 0; i <= kColumns; ++i)
        e.Mesh.XNodes.push_back(10.0 * i);
    for (int j = 0; j <= kRows; ++j)
        e.Mesh.ZNodes.push_back(5.0 * j);
    e.Mesh.Relief.assign(e.Mesh.XNodes.size(), 0.0);
    e.Mesh.CellValues.assign(kColumns, arofdoubleM(kRows, 0.1));
    e.Mesh.FixedCells.assign(kColumns, arofboolM(kRows, false));
    e.BuildBlocks(true);
    e.Blocks.BorderBlock.assign(kParams, false);
    e.Settings.FlatnessRatio = 1.0;
    e.BuildSmoothness();

    std::mt19937 gen(1);
    std::uniform_real_distribution<float> u(-1.0f, 1.0f);
    e.Data.DataCount = kData;
    e.Data.JacColumns.assign(kParams, TSSEVector(kData));
    for (TSSEVector &column : e.Data.JacColumns)
        for (int k = 0; k < kData; ++k)
            column.SetValue(k, u(gen));
    e.Data.ColumnScales.SetLength(kParams);
    for (int i = 0; i < kParams; ++i)
        e.Data.ColumnScales.SetValue(i, 1.0f + 0.5f * u(gen));
    e.Data.StepScales.assign(kParams, 1.0);
    e.Params.assign(kParams, 0.0);
    for (double &p : e.Params)
        p = u(gen);
    e.Smoothness.Reference.assign(kParams, 0.0);
    e.Run.NormEpsilon = 0.01;
    e.Settings.InversionStyle = smoothing ? 1 : 2;
    e.Smoothness.Smoothing = smoothing;
    if (smoothing)
        e.PrepareSmoothGradient();
}

void BM_NormalMatVec(benchmark::State &state, bool allThreads, bool smoothing)
{
    ResForwardInvers e(allThreads ? 0 : 1);
    setUp(e, smoothing);
    TSSEVector v(kParams), r(kParams);
    for (int i = 0; i < kParams; ++i)
        v.SetValue(i, static_cast<float>((i % 7) - 3));
    e.NormalMatVec(v, r, 0.5); // sizes the partial sums
    for (auto _ : state) {
        e.NormalMatVec(v, r, 0.5);
        benchmark::DoNotOptimize(r.data());
        benchmark::ClobberMemory();
    }
    state.counters["threads"] = e.PoolSize();
    state.counters["per_entry"] = benchmark::Counter(
        2.0 * kParams * kData, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

} // namespace

BENCHMARK_CAPTURE(BM_NormalMatVec, jacobian_one_thread, false, false)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_NormalMatVec, jacobian_all_threads, true, false)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_NormalMatVec, occam_one_thread, false, true)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_NormalMatVec, occam_all_threads, true, true)->Unit(benchmark::kMicrosecond);

namespace {

// The smoothness operator alone (Occam weights, L1 form), the serial share of every product.
void BM_SmoothnessMatVec(benchmark::State &state)
{
    ResForwardInvers e(1);
    setUp(e, true);
    TSSEVector v(kParams), r(kParams);
    for (int i = 0; i < kParams; ++i)
        v.SetValue(i, static_cast<float>((i % 7) - 3));
    for (auto _ : state) {
        e.SmoothnessMatVec(e.Params, v, r, 0.5);
        benchmark::DoNotOptimize(r.data());
        benchmark::ClobberMemory();
    }
}

} // namespace

BENCHMARK(BM_SmoothnessMatVec)->Unit(benchmark::kMicrosecond);

namespace {

void BM_StepSolves(benchmark::State &state, bool allThreads)
{
    const int systems = static_cast<int>(state.range(0));
    ResForwardInvers e(allThreads ? 0 : 1);
    setUp(e, true);
    e.ParamCount = kParams;
    std::vector<TSSEVector> b(static_cast<std::size_t>(systems), TSSEVector(kParams));
    std::vector<arofdoubleM> x(static_cast<std::size_t>(systems));
    std::vector<const TSSEVector *> bp;
    std::vector<arofdoubleM *> xp;
    std::vector<double> factors;
    for (int k = 0; k < systems; ++k) {
        for (int i = 0; i < kParams; ++i)
            b[static_cast<std::size_t>(k)].SetValue(i, static_cast<float>((i % 7) - 3));
        bp.push_back(&b[static_cast<std::size_t>(k)]);
        xp.push_back(&x[static_cast<std::size_t>(k)]);
        factors.push_back(std::exp(-3.0 + 0.5 * k));
    }
    NullProgress progress;
    // A tolerance no single-precision solve reaches: all 60 steps.
    for (auto _ : state)
        e.SolveBiCGStabs(0.0, 60, factors.data(), bp.data(), xp.data(), systems, progress);
    state.counters["threads"] = e.PoolSize();
    state.counters["per_step"] =
        benchmark::Counter(60, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

} // namespace

BENCHMARK_CAPTURE(BM_StepSolves, one_thread, false)->Arg(1)->Arg(7)->Arg(11)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_StepSolves, all_threads, true)->Arg(1)->Arg(7)->Arg(11)->Unit(benchmark::kMillisecond);
