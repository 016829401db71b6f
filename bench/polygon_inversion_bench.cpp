// The polygon inversion's costs per iteration: the Jacobian of node coordinates (two partial
// fields per node of each polygon), one trial of the factor search (solve, node checks, apply
// pass with a full field) and the solve of a system above the SVD limit on either path.
#include <benchmark/benchmark.h>

#include <cmath>
#include <random>
#include <string>

#include "engine/polygon_inversion.h"
#include "numerics/dense_solvers.h"
#include "numerics/ldlt.h"
#include "survey/polygon/polygon_topology.h"
#include "numerics/worker_pool.h"

using namespace kestrane;

namespace {

struct Scene {
    Tnodes nodes;
    AllSpolygon polys {SPolygon {}};
    ModelBox box {0, 2000, 0, 400};
    survey s;
};

// Hexagons of radius 8 m in rows of 20, 100 m apart, under gravity stations every 10 m.
Scene makeScene(int bodies)
{
    Scene sc;
    CreateModelFrame(sc.nodes, sc.polys[0], {}, sc.box, false);
    constexpr double pi = 3.14159265358979323846;
    for (int b = 0; b < bodies; ++b) {
        // For b = 39 the centre is 50 + 95 * 19 = 1855 across and 100 deep, so 40 bodies fill two
        // rows within the 2000 by 400 box.
        const double cx = 50.0 + 95.0 * (b % 20), cz = 40.0 + 60.0 * (b / 20);
        arofcomplexM pts;
        for (int k = 0; k < 6; ++k)
            pts.push_back({cx + 8.0 * std::cos(k * pi / 3), cz + 8.0 * std::sin(k * pi / 3)});
        AddPolygonFromPoints(pts, sc.polys, sc.nodes, PolygonDefaults {});
        // Relies on the new polygon being the last one of the last group after
        // AddPolygonFromPoints.
        sc.polys.back().back().props[12] = 0.1 + 0.01 * b;
    }
    sc.s.lines.resize(1);
    sc.s.lines[0].linesettings = NewLineSettings();
    for (int k = 0; k < 200; ++k) {
        obs p;
        p.position = 10.0 * k;
        p.mag = kMissing;
        // The observed values are a plain sine, not the field of the bodies, so the model does not
        // start out fitting its data.
        p.grav = 0.05 * std::sin(0.05 * k);
        sc.s.linepoints.push_back(p);
    }
    return sc;
}

// Members initialise in declaration order: progress takes the address of stop, and ctx is built
// from the members above it, so ctx has to stay last. A copied Rig would have a progress still
// pointing at the first one's stop.
struct Rig {
    WorkerPool pool {64, 0};
    LdlSolver solver {};
    StopRequest stop;
    NullProgress progress {&stop};
    bool inCalc = false;
    PolygonInversionContext ctx {pool, solver, progress, {inCalc, stop}, {}, {}};
};

void BM_PolygonJacobian(benchmark::State &state)
{
    Scene sc = makeScene(40);
    Rig rig;
    PolygonInversionSettings set;
    // Both coordinates of the hexagon nodes are free here, while BM_PolygonTrial frees z alone and
    // so works on a smaller system.
    set.zNodes = set.xNodes = true;
    PolygonInversion inv(sc.s, {sc.polys, sc.nodes, sc.box, 0.0}, set, rig.ctx);
    if (!inv.prepare()) {
        state.SkipWithError("refused");
        return;
    }
    for (auto _ : state) {
        if (!inv.buildJacobian()) {
            state.SkipWithError("refused");
            return;
        }
        benchmark::DoNotOptimize(inv.jacobian().data());
    }
    state.counters["parameters"] = static_cast<double>(inv.parameters().size());
}

void BM_PolygonTrial(benchmark::State &state)
{
    Scene sc = makeScene(40);
    Rig rig;
    PolygonInversionSettings set;
    set.zNodes = true;
    PolygonInversion inv(sc.s, {sc.polys, sc.nodes, sc.box, 0.0}, set, rig.ctx);
    // The order matters: the short-circuit stops at the first refusal, and the Jacobian and system
    // are built once, outside the timed loop.
    if (!inv.prepare() || !inv.buildJacobian() || !inv.buildSystem()) {
        state.SkipWithError("refused");
        return;
    }
    const auto range = inv.factorRange();
    if (!range) {
        state.SkipWithError("no range");
        return;
    }
    // Called once, so the timed trials all belong to the same iteration and repeat the same
    // factor.
    inv.beginIteration();
    // The geometric mean is the middle of the range on a log scale: 0.01 and 100 give 1.
    const double lambda = std::sqrt(range->first * range->second);
    for (auto _ : state) {
        const auto objective = inv.trial(lambda);
        if (!objective) {
            state.SkipWithError("refused");
            return;
        }
        benchmark::DoNotOptimize(*objective);
    }
    state.counters["parameters"] = static_cast<double>(inv.parameters().size());
}

void BM_PolygonStep(benchmark::State &state, bool svd)
{
    // With 1002 unknowns and 200 data, N = J * J^T has rank 200 at most, so it is singular on its
    // own.
    const int n = 1002, data = 200;
    std::mt19937 gen(5);
    std::uniform_real_distribution<double> u(-1.0, 1.0);
    ararofdoubleM J(n, arofdoubleM(data));
    for (arofdoubleM &row : J)
        for (double &v : row)
            v = u(gen);
    PolygonSystem sys;
    sys.N.assign(n, arofdoubleM(n));
    sys.g.resize(n);
    sys.s.resize(n);
    sys.t.resize(n);
    for (int i = 0; i < n; ++i) {
        for (int j = 0; j < n; ++j)
            sys.N[i][j] = DotD(J[i], J[j]);
        sys.g[i] = u(gen);
        // The inverse root of the diagonal: N[i][i] = 16 gives s = 0.25 and t = 0.5. It needs a
        // positive diagonal, which a row of random values provides.
        sys.s[i] = 1.0 / std::sqrt(sys.N[i][i]);
        sys.t[i] = std::sqrt(sys.s[i]);
    }
    LdlSolver solver;
    const arofdoubleM D(n, 1.0);
    for (auto _ : state) {
        // The last argument is the size limit for the SVD path. Passing n puts this system within
        // the limit, and kPolygonSvdLimit leaves it above, so both solvers are timed on the same
        // matrix.
        auto step = SolvePolygonStep(sys, 0.01, D, {}, solver, svd ? n : kPolygonSvdLimit);
        benchmark::DoNotOptimize(step);
    }
}

} // namespace

// Wall-clock time is used because work done on pool threads does not show in the calling thread's
// CPU time.
BENCHMARK(BM_PolygonJacobian)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_PolygonTrial)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(BM_PolygonStep, ldl_1002, false)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(BM_PolygonStep, svd_1002, true)->Unit(benchmark::kMillisecond)->UseRealTime();
