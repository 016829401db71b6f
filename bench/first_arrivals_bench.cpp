// First arrivals on the inversion mesh: one shot set (24 shots x 48 surface receivers) on a
// layered velocity model with relief, on the sizes the issue asks for (100 x 40 cells) and a
// larger mesh (200 x 60), with 1 and 4 workers. CalcTimes(false) is a trial model's forward
// (the graph is built once beforehand); CalcJacobian adds the ray trace-back.
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>

#include "soundings/first_arrivals.h"

using namespace kestrane;

namespace {

// Prepares a complete travel-time problem and times its stages separately. Scene fills the mesh,
// slownesses, points and shots of a refrcl, then runs one full calculation so that the graph is
// ready before a timed loop begins. BM_CalcTimes and BM_CalcJacobian repeat their call on that
// unchanged scene, and BM_BuildGraph repeats the graph construction alone. The solver reads depths
// and relief through raw pointers into vectors that Scene owns, which are declared ahead of it and
// so destroyed after it.
struct Scene {
    std::unique_ptr<arofdoubleM> z = std::make_unique<arofdoubleM>();
    std::unique_ptr<arofdoubleM> relief = std::make_unique<arofdoubleM>();
    std::unique_ptr<refrcl> m;

    Scene(int columns, int rows, int threads)
    {
        m = std::make_unique<refrcl>(threads);
        const double length = 470.0; // a 470 m spread, 10 m receiver spacing
        for (int i = 0; i <= columns; ++i) {
            const double x = length * i / columns;
            m->XNodes.push_back(x);
            relief->push_back(3.0 + 3.0 * std::sin(x / 60.0)); // a gentle relief, 0 .. 6 m
        }
        // With 40 rows the top one is about 0.5 m thick and the bottom one about 1.9 m.
        for (int j = 0; j <= rows; ++j)
            z->push_back(60.0 * std::pow(static_cast<double>(j) / rows, 1.3)); // finer at the top
        m->ZNodes = z.get();
        m->Relief = relief.get();
        // The largest value the relief formula can reach, 3 + 3.
        m->ReliefDepth = 6.0;
        m->CellBlock.assign(static_cast<std::size_t>(rows), arofintM(static_cast<std::size_t>(columns)));
        for (int j = 0; j < rows; ++j)
            for (int i = 0; i < columns; ++i)
                m->CellBlock[static_cast<std::size_t>(j)][static_cast<std::size_t>(i)] = i * rows + j;
        m->BlockCount = columns * rows;
        m->Slowness.assign(static_cast<std::size_t>(columns), arofdoubleM(static_cast<std::size_t>(rows)));
        for (int i = 0; i < columns; ++i)
            for (int j = 0; j < rows; ++j) {
                const double depth = 0.5 * ((*z)[static_cast<std::size_t>(j)] + (*z)[static_cast<std::size_t>(j + 1)]);
                // The velocity is taken at the middle of the cell and stored as its inverse: at 10
                // m it is 1.7 m/ms, a slowness of about 0.59 ms/m.
                const double v = depth < 8.0 ? 0.4 : depth < 25.0 ? 1.5 + 0.02 * depth : 3.5; // m/ms
                m->Slowness[static_cast<std::size_t>(i)][static_cast<std::size_t>(j)] = 1.0 / v;
            }
        const auto reliefAt = [&](double x) {
            const double f = x / length * columns;
            // The clamp keeps i + 1 inside the relief at the line's end: for x = 470 and 100
            // columns, f is 100, i is 99 and w is 1, which gives the last node.
            const int i = std::min(columns - 1, static_cast<int>(f));
            const double w = f - i;
            return (1 - w) * (*relief)[static_cast<std::size_t>(i)] + w * (*relief)[static_cast<std::size_t>(i + 1)];
        };
        for (int r = 0; r < 48; ++r) {
            const double x = 0.0 + 10.0 * r;
            m->Points.push_back({x, 0.0, reliefAt(x), 0.0});
        }
        for (int s = 0; s < 24; ++s) {
            source src;
            src.point = 2 * s; // shots at every other receiver
            for (int r = 0; r < 48; ++r)
                if (r != src.point)
                    src.receivers.push_back({r, 0.0, 0.0, kMissing, 1.0});
            m->Asource.push_back(src);
        }
        // Must come last, since it needs all the input above; the later CalcTimes(false) calls
        // rely on the graph from here.
        m->CalcTimes(true);
    }
};

void BM_CalcTimes(benchmark::State &state)
{
    Scene s(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)), static_cast<int>(state.range(2)));
    for (auto _ : state) {
        s.m->CalcTimes(false);
        benchmark::DoNotOptimize(s.m->Asource[0].receivers[0].time);
    }
    state.counters["nodes"] = s.m->NodeCount();
}

void BM_CalcJacobian(benchmark::State &state)
{
    Scene s(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)), static_cast<int>(state.range(2)));
    for (auto _ : state) {
        s.m->CalcJacobian();
        benchmark::DoNotOptimize(s.m->Jacobian[0][0]);
    }
}

void BM_BuildGraph(benchmark::State &state)
{
    // The constructor has already built the graph once, so the loop times rebuilding it on a
    // filled object.
    Scene s(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)), 1);
    for (auto _ : state)
        s.m->BuildGraph();
}

} // namespace

// The arguments are columns, rows and workers. Wall time is used because the main thread's CPU
// time would leave out what the workers do.
BENCHMARK(BM_CalcTimes)->Args({100, 40, 1})->Args({100, 40, 4})->Args({200, 60, 1})->Args({200, 60, 4})->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_CalcJacobian)->Args({100, 40, 1})->Args({100, 40, 4})->Args({200, 60, 4})->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_BuildGraph)->Args({100, 40})->Args({200, 60})->Unit(benchmark::kMillisecond)->UseRealTime();
