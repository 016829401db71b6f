// One iteration of the layered joint inversion, by phase: a 4-layer model of 5 parameter nodes
// and 7 boundary nodes (20 densities, 21 boundary nodes and 20 resistivities: 61 free
// parameters) under 500 gravity stations on the relief, with 20 VES and 20 MT stations; the
// forward of all methods, the sensitivities, and a whole first iteration (sensitivities, normal
// equations and the eight-trial factor search with its repeat), all on every processor.
#include <benchmark/benchmark.h>

#include <cmath>
#include <string>

#include "layered_bench_model.h"
#include "numerics/worker_pool.h"
#include "soundings/layered_joint.h"
#include "soundings/layered_model.h"
#include "soundings/mt_engine.h"
#include "soundings/ves_engine.h"

using namespace kestrane;

namespace {

// Sets up a joint inversion of several methods over one layered section and times it at three
// depths: the forward calculation, the sensitivities and a complete run. makeScene() fills the
// model, the synthetic readings and the engines, and connects them by pointers. prepare() then
// brings the joint object to the state that the first two benchmarks need, whereas
// BM_JointIteration leaves all of that to JointInversion(). The same flags go into every call, so
// data, parameters and computed values belong to the same choice of methods.
constexpr JointFlags kFlags {true, false, false, false, false, true, true};

// The members point at one another: joint is bound to model, and makeScene() stores addresses of
// the others. Model must therefore stay declared before joint, and a Scene is filled in place,
// because a copy would still point into the original.
struct Scene {
    MeshModel mesh;
    LayeredModel model;
    survey s;
    starr vesStations;
    tmstations mtStations;
    VESEngine ves;
    MTStations mt;
    WorkerPool pool {64, 0};
    LayeredJoint joint {model};
};

void makeScene(Scene &sc)
{
    bench::MakeLayeredBenchModel(sc.mesh, sc.model, 7);
    for (std::size_t i = 0; i < sc.model.layers.size(); ++i) {
        layer &l = sc.model.layers[i];
        for (std::size_t m = 0; m < l.params[0].size(); ++m) {
            // With four layers these values stay between 0.05 and 0.45, and those below between 25
            // and 125, well inside the limits set after the loop.
            l.params[0][m] = 0.1 * (i + 1) + 0.05 * std::sin(double(m));
            l.params[3][m] = 30.0 * (i + 1) + 5.0 * std::cos(double(m));
        }
        l.paramlimits[0] = {-2.0, 2.0};
        l.paramlimits[3] = {1.0, 10000.0};
        l.thicknesslimits = {1.0, 5000.0};
    }
    // The mesh keeps the start layers: prepare() copies them back into the model, and
    // BM_JointIteration restores them before each run.
    sc.mesh.layers = sc.model.layers;
    sc.s.lines.resize(1);
    sc.s.activeline = 0;
    for (int k = 0; k < 500; ++k) {
        obs p;
        // Stations stand in the middle of 500 equal intervals of 3.8 m, from 1.9 to 1898.1 m, so
        // none falls on an end of the line.
        p.position = 1900.0 * (k + 0.5) / 500;
        p.z = sc.mesh.reliefmax - sc.mesh.ReliefDepthAt(p.position);
        p.grav = 1.0 + 0.2 * std::sin(k / 50.0);
        p.mag = kMissing;
        sc.s.linepoints.push_back(p);
    }
    for (int k = 0; k < 20; ++k) {
        statp st;
        st.position = 50.0 + 1800.0 * k / 19;
        st.name = "V" + std::to_string(k);
        // Spacings grow by a constant factor: 11 readings per station, from 2 to about 714.
        for (double ab2 = 2.0; ab2 < 1000.0; ab2 *= 1.8)
            st.readings.push_back(SymmetricReading(ab2, ab2 / 10, 40.0 + k));
        sc.vesStations.push_back(st);
        tmstation m;
        m.position = st.position + 20.0;
        // 13 periods per station, from 0.001 to about 531.
        for (double T = 0.001; T < 1000.0; T *= 3.0) {
            m.periods.push_back(T);
            m.rhoobs.push_back(50.0 + k);
            m.phaseobs.push_back(45.0);
        }
        sc.mtStations.push_back(m);
    }
    // The engines receive pointers to the station lists, so these are completed first; the reading
    // geometry is set before the preparation.
    sc.ves.setStations(&sc.vesStations);
    sc.ves.VESReadingGeometry();
    sc.ves.VESPrepareAll();
    sc.mt.setStations(&sc.mtStations);
    sc.joint.data = &sc.s;
    sc.joint.pool = &sc.pool;
    sc.joint.ves = &sc.ves;
    sc.joint.mt = &sc.mt;
    sc.joint.settings.invertBoundaries = true;
    sc.joint.settings.IterNumb = 1;
}

// Runs the steps in the order in which they build on each other: scaling, data vector, parameters,
// computed values. After a failure the remaining ones are skipped, the error is reported to the
// benchmark and the caller has to return.
bool prepare(Scene &sc, benchmark::State &state)
{
    sc.model.layers = sc.mesh.layers;
    Expected<void> done = sc.joint.ScaleGravMag();
    if (done)
        done = sc.joint.BuildDataVector(kFlags);
    if (done) {
        sc.joint.BuildParameters(kFlags);
        sc.joint.ApplyParameters();
        done = sc.joint.UpdateComputed(kFlags);
    }
    if (!done)
        state.SkipWithError(done.error().message.c_str());
    return static_cast<bool>(done);
}

void BM_JointForwardAll(benchmark::State &state)
{
    Scene sc;
    makeScene(sc);
    if (!prepare(sc, state))
        return;
    for (auto _ : state) {
        if (!sc.joint.UpdateComputed(kFlags)) {
            state.SkipWithError("refused");
            return;
        }
        benchmark::ClobberMemory();
    }
    state.counters["data"] = double(sc.joint.datavector.size());
}

void BM_JointSensitivities(benchmark::State &state)
{
    Scene sc;
    makeScene(sc);
    if (!prepare(sc, state))
        return;
    // Done once outside the timed loop, after prepare() has built the data vector and the
    // parameters.
    sc.joint.AllocateColumns();
    for (auto _ : state) {
        if (!sc.joint.CalcSensitivities(kFlags)) {
            state.SkipWithError("refused");
            return;
        }
        benchmark::ClobberMemory();
    }
    state.counters["parameters"] = double(sc.joint.pars.size());
    state.counters["threads"] = sc.pool.size();
}

void BM_JointIteration(benchmark::State &state)
{
    Scene sc;
    makeScene(sc);
    const alayers start = sc.mesh.layers;
    for (auto _ : state) {
        state.PauseTiming();
        // Without this a run would start from whatever layers the previous one left, and the
        // passes would not time the same work. The copy is kept out of the measured time.
        sc.mesh.layers = start;
        state.ResumeTiming();
        if (const Expected<void> done = sc.joint.JointInversion(kFlags); !done) {
            state.SkipWithError(done.error().message.c_str());
            return;
        }
        benchmark::ClobberMemory();
    }
    // Read after the loop because prepare() is not called here: the parameters and data come from
    // the inversion itself.
    state.counters["parameters"] = double(sc.joint.pars.size());
    state.counters["data"] = double(sc.joint.datavector.size());
    state.counters["threads"] = sc.pool.size();
}

} // namespace

BENCHMARK(BM_JointForwardAll)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_JointSensitivities)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_JointIteration)->Unit(benchmark::kMillisecond)->Iterations(3);
