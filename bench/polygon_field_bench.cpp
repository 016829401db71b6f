// The polygon field is computed after every committed edit and for every trial model of the
// polygon inversion: 10,000 stations over 100 six-vertex bodies, gravity, on one thread and on
// all of them; plain field and sensitivity matrix.
#include <benchmark/benchmark.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/polygon_field.h"
#include "numerics/worker_pool.h"

using namespace kestrane;

namespace {

struct Scene {
    Tnodes nodes;
    // Starts with one empty SPolygon because makeScene hands polys[0] to CreateModelFrame; an
    // empty list would make that index invalid.
    AllSpolygon polys {SPolygon {}};
    ModelBox box {-500, 2500, 0, 400};
    survey s;
};

Scene makeScene(int stations, int bodies)
{
    Scene sc;
    CreateModelFrame(sc.nodes, sc.polys[0], {}, sc.box, false);
    // Hexagons of radius 8 m in rows of 20, 100 m apart, 40 m between rows.
    for (int b = 0; b < bodies; ++b) {
        // Each row of 20 is shifted 10 m sideways, so bodies do not sit exactly below one another:
        // b = 25 gives cx = 50 + 500 + 10 = 560 and cz = 70. With 100 bodies the last centre is at
        // 1990, 190, still inside the box.
        const double cx = 50.0 + 100.0 * (b % 20) + 10.0 * (b / 20);
        const double cz = 30.0 + 40.0 * (b / 20);
        Polygon p;
        p.props = PolygonDefaults::standardSlots();
        p.props[12] = 0.1 + 0.01 * b;
        for (int k = 0; k < 6; ++k) {
            tnode n;
            n.x = cx + 8.0 * std::cos(k * 3.14159265358979323846 / 3);
            n.z = cz + 8.0 * std::sin(k * 3.14159265358979323846 / 3);
            sc.nodes.push_back(n);
            // Polygons refer to nodes by index into the shared list, so the index is taken after
            // the push, counting whatever nodes came before.
            p.nodes.push_back(static_cast<int>(sc.nodes.size()) - 1);
        }
        sc.polys.push_back({p});
    }
    sc.s.lines.resize(1);
    sc.s.lines[0].linesettings = NewLineSettings();
    for (int k = 0; k < stations; ++k) {
        obs p;
        // Midpoints of equal intervals over 2000 m: 10,000 stations lie at 0.1, 0.3, up to 1999.9.
        p.position = 2000.0 * (k + 0.5) / stations;
        p.z = 5.0 * std::sin(p.position / 300.0);
        // Marking the magnetic value as missing while gravity has a value makes this a
        // gravity-only survey.
        p.mag = kMissing;
        p.grav = 1.0;
        sc.s.linepoints.push_back(p);
    }
    return sc;
}

void BM_PolygonField(benchmark::State &state, bool matrixMode, bool allThreads)
{
    Scene sc = makeScene(10000, 100);
    WorkerPool pool(64, allThreads ? 0 : 1);
    const PolygonModelView model {sc.polys, sc.nodes, sc.box, 10.0};
    PolygonFieldRequest request;
    request.matrixMode = matrixMode;
    ararofdoubleM matrix;
    NullProgress progress;
    for (auto _ : state) {
        if (!CalcForwardPolygons(sc.s, model, matrix, request, pool, progress)) {
            state.SkipWithError("refused");
            return;
        }
        // The call takes the survey itself and returns just success, so the station storage is
        // exposed to keep the compiler from dropping the work.
        benchmark::DoNotOptimize(&sc.s.linepoints.front());
        benchmark::ClobberMemory();
    }
    state.counters["threads"] = pool.size();
    // 100 hexagons give 600 edges, times 10,000 stations; the inverted rate reads as time per edge
    // and station.
    state.counters["per_edge_station"] = benchmark::Counter(
        600.0 * 10000.0,
        benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

} // namespace

// Initialising this constant runs the lambda before main, which registers the four cases in time
// for the benchmark runner.
static const bool registered = [] {
    struct Case {
        const char *name;
        bool matrixMode;
        bool allThreads;
    };
    const Case cases[] = {
        {"gravity_1thread", false, false},
        {"gravity_allthreads", false, true},
        {"gravity_matrix_1thread", true, false},
        {"gravity_matrix_allthreads", true, true},
    };
    for (const Case &c : cases)
        benchmark::RegisterBenchmark((std::string("BM_PolygonField/") + c.name).c_str(),
                                     BM_PolygonField, c.matrixMode, c.allThreads)
            ->Unit(benchmark::kMillisecond)
            ->UseRealTime();
    return true;
}();
