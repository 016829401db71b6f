#pragma once
// A line over a regular mesh for the inversion tests: stations on a flat surface, observed data
// synthesised from a known model with the program's own forward calculation, the main window's
// state as the engine sees it (survey, mesh, matrix), the settings a run gets, a progress the
// tests watch, and a straight-ray stand-in for the first-arrival modeller.

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/engine_feedback.h"
#include "engine/misfit.h"
#include "engine/res_forward_invers.h"
#include "numerics/worker_pool.h"
#include "test_progress.h"

namespace kestrane::fixture {

inline std::size_t idx(int i)
{
    return static_cast<std::size_t>(i);
}

inline ararofdoubleM gridOf(int columns, int rows, double v)
{
    return ararofdoubleM(idx(columns), arofdoubleM(idx(rows), v));
}

// Cells columns [c0, c0 + w) and rows [r0, r0 + h) get v.
inline void fillBlock(ararofdoubleM &grid, int c0, int r0, int w, int h, double v)
{
    for (int c = c0; c < c0 + w; ++c)
        for (int r = r0; r < r0 + h; ++r)
            grid[idx(c)][idx(r)] = v;
}

inline arofdoubleM magneticLineSettings(bool addField = false)
{
    arofdoubleM s(kLineSettingsFullCount, kMissing);
    s[kSetInclination] = 60;
    s[kSetDeclination] = 0;
    s[kSetFieldIntensity] = 50000;
    s[kSetAzimuth] = 0;
    s[kSetAddIncidentField] = addField ? 1 : 0;
    return s;
}

// A mesh of columns x rows cells of dx x dz metres, stations every spacing metres from x0 along
// its top, each carrying a value of the given methods.
// The main window's handlers of the engine's events are bound (the refresh stores CalcRMS). The
// engine's own settings are the program's defaults too, for the tests that call its steps alone.
struct Scene {
    survey s;
    MeshModel mesh;
    MeshForwardState forward;
    alliter records;
    InversionProgressPlot plot;
    EngineFeedback feedback {s, {}};
    InversionSettings settings; // what run() hands the engine
    TestProgress progress;      // the run's progress
    std::unique_ptr<ResForwardInvers> engine;
    int columns = 0;
    int rows = 0;

    Scene(int columns_, int rows_, double dx, double dz, int stations, double x0, double spacing,
          bool gravity, bool magnetics, int threads = 1)
        : engine(std::make_unique<ResForwardInvers>(threads)), columns(columns_), rows(rows_)
    {
        arofdoubleM x, z;
        for (int i = 0; i <= columns; ++i)
            x.push_back(i * dx);
        for (int j = 0; j <= rows; ++j)
            z.push_back(j * dz);
        mesh.SetMesh(x, z, {}, 0.0);
        s.lines.resize(1);
        s.activeline = 0;
        s.lines[0].linesettings = magnetics ? magneticLineSettings() : NewLineSettings();
        s.method = gravity ? kGravity : kMagnetics;
        s.components = {0};
        for (int i = 0; i < stations; ++i) {
            obs p;
            p.position = x0 + i * spacing;
            p.grav = gravity ? 0.0 : kMissing;
            p.mag = magnetics ? 0.0 : kMissing;
            s.linepoints.push_back(p);
        }

        ResForwardInvers &e = *engine;
        e.Context.data = &s;
        e.Context.forward = &forward;
        e.Context.iterations = &records;
        e.Context.progressPlot = &plot;
        // The program's default settings: Occam style, smoothing factor 0.1, flatness 0.5, no
        // depth smoothing, es 0.01, ten iterations.
        settings.cellgrouping = true;
        for (int r = 0; r < rows; ++r)
            settings.cellgroups.push_back({1, r});
        e.Settings = settings;
        feedback.bind(e);
    }
    // The engine and the feedback hold pointers into the scene.
    Scene(const Scene &) = delete;
    Scene &operator=(const Scene &) = delete;

    // Observed values of the method := the field of `model` (noise-free), from a matrix of its
    // own; calculated values cleared.
    void synthesise(int method, const ararofdoubleM &model)
    {
        MeshModel truth = mesh;
        truth.grids[0] = model;
        MeshForwardState state;
        WorkerPool pool(1, 1);
        const int active = s.method;
        s.method = method;
        NullProgress quiet;
        const Expected<void> done = CalcForwardMesh(s, state, truth, pool, quiet);
        s.method = active;
        if (!done)
            throw std::runtime_error(done.error().message);
        for (obs &p : s.linepoints) {
            if (method == kGravity && isValid(p.grav)) {
                p.grav = p.gravcalc;
                p.gravcalc = 0.0;
            }
            if (method == kMagnetics && isValid(p.mag)) {
                p.mag = p.magcalc;
                p.magcalc = 0.0;
            }
        }
    }

    // What a run takes over from the mesh (its grid, masks, limits, partner grid and nodes),
    // for the tests that call the engine's steps alone.
    void handOver()
    {
        ResForwardInvers &e = *engine;
        e.Mesh.Take(mesh);
        e.Coupling.PartnerModel = mesh.secondgrid;
        e.Blocks.CellsGrouping = settings.cellgroups;
        e.Blocks.GroupingGiven = true;
    }

    Expected<void> run() { return engine->RunInversion(settings, mesh, progress); }
};

// The column and row of the largest value of a grid.
inline IntPoint largestCell(const ararofdoubleM &grid)
{
    IntPoint best {0, 0};
    for (std::size_t c = 0; c < grid.size(); ++c)
        for (std::size_t r = 0; r < grid[c].size(); ++r)
            if (grid[c][r] > grid[idx(best.x)][idx(best.y)])
                best = {static_cast<int>(c), static_cast<int>(r)};
    return best;
}

// First arrivals along straight rays through the cells (no relief): the time of a ray is the
// sum over its cells of length x slowness. Observed picks, when missing, are the times of
// `trueSlowness` at the first computation. Every call is logged.
class StraightRayModeller : public FirstArrivalModeller
{
public:
    ararofdoubleM trueSlowness;
    std::vector<bool> calls; // rebuildGraph of every CalcTimes
    std::function<void()> onCalcTimes;

    void CalcTimes(bool rebuildGraph) override
    {
        calls.push_back(rebuildGraph);
        if (onCalcTimes)
            onCalcTimes();
        for (source &src : Asource)
            for (receiver &rcv : src.receivers) {
                rcv.time = travelTime(Slowness, src.point, rcv.point, nullptr);
                if (isMissing(rcv.observed) && !trueSlowness.empty())
                    rcv.observed = travelTime(trueSlowness, src.point, rcv.point, nullptr);
            }
    }

    void CalcJacobian() override
    {
        Jacobian.assign(idx(BlockCount), arofdoubleM(idx(PickCount()), 0.0));
        BlockCrossed.assign(idx(BlockCount), false);
        int k = 0;
        for (const source &src : Asource)
            for (const receiver &rcv : src.receivers) {
                ararofdoubleM lengths;
                const double t = travelTime(Slowness, src.point, rcv.point, &lengths);
                for (int b = 0; b < BlockCount && t > 0.0; ++b)
                    for (const IntPoint &c : BlockCells[idx(b)]) {
                        const double l = lengths[idx(c.x)][idx(c.y)];
                        if (l <= 0.0)
                            continue;
                        // d ln t / d ln s of the block's cells.
                        Jacobian[idx(b)][idx(k)] += l * Slowness[idx(c.x)][idx(c.y)] / t;
                        BlockCrossed[idx(b)] = true;
                    }
                ++k;
            }
    }

private:
    int cellIndex(const arofdoubleM &nodes, double v) const
    {
        int i = 0;
        while (i + 2 < static_cast<int>(nodes.size()) && v >= nodes[idx(i + 1)])
            ++i;
        return i;
    }

    // Time along the straight ray between two points; the length in every cell when asked.
    double travelTime(const ararofdoubleM &slowness, int from, int to, ararofdoubleM *lengths) const
    {
        const int columns = static_cast<int>(XNodes.size()) - 1;
        const int rows = static_cast<int>(ZNodes->size()) - 1;
        if (lengths)
            *lengths = gridOf(columns, rows, 0.0);
        if (from < 0 || to < 0 || slowness.empty())
            return 0.0;
        const aelectr &a = Points[idx(from)];
        const aelectr &b = Points[idx(to)];
        const double length = std::hypot(b.x - a.x, b.z - a.z);
        constexpr int kSteps = 400;
        double t = 0.0;
        for (int i = 0; i < kSteps; ++i) {
            const double f = (i + 0.5) / kSteps;
            const int c = cellIndex(XNodes, a.x + f * (b.x - a.x));
            const int r = cellIndex(*ZNodes, a.z + f * (b.z - a.z));
            const double piece = length / kSteps;
            t += piece * slowness[idx(c)][idx(r)];
            if (lengths)
                (*lengths)[idx(c)][idx(r)] += piece;
        }
        return t;
    }
};

} // namespace kestrane::fixture
