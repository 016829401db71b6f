// The progress contract as the long routines keep it: each ends at its next stop test when a
// source it listens to asks it to stop, with the model its rules give, and the routines without a
// stop report their progress and run to the end.

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "engine/polygon_field.h"
#include "engine/polygon_inversion.h"
#include "forward_test_util.h"
#include "inversion_scene.h"
#include "numerics/ldlt.h"
#include "survey/polygon/polygon_frame.h"
#include "survey/polygon/polygon_topology.h"

using namespace kestrane;
using namespace kestrane::fixture;

namespace KESTRANE_UNITY_ID {

// Asks `source` to stop at its third pump once armed, as a user pressing the run button or the
// Escape key while the calculation serves the window; keeps what it was told.
class StopAtThirdPump : public Progress
{
public:
    explicit StopAtThirdPump(StopSource source, bool armed = true)
        : Progress(&m_stop), m_source(source), m_armed(armed)
    { }

    std::vector<std::string> stages;
    std::vector<double> fractions;
    int pumps = 0;
    int stoppedAt = 0; // the pump that asked, 0 before it did

    StopRequest &request() { return m_stop; }
    void arm() { m_armed = true; }

    void stage(std::string_view text) override { stages.emplace_back(text); }
    void fraction(double done) override { fractions.push_back(done); }
    void pump() override
    {
        ++pumps;
        if (m_armed && ++m_counted == 3) {
            m_stop.request(m_source);
            stoppedAt = pumps;
        }
    }

private:
    StopRequest m_stop;
    StopSource m_source;
    bool m_armed;
    int m_counted = 0;
};

// ---- the mesh inversion ----------------------------------------------------------------------

// A gravity body under 31 stations, one thread: the pumps of a run are those of its steps.
struct BodyScene : Scene {
    BodyScene() : Scene(30, 12, 10.0, 10.0, 31, 0.0, 10.0, true, false)
    {
        ararofdoubleM density = gridOf(30, 12, 0.0);
        fillBlock(density, 13, 3, 4, 3, 0.5);
        synthesise(kGravity, density);
    }
};

struct MeshCase {
    const char *name;
    StopSource source;
    bool armedAfterFirstModel; // counting starts when the first model is accepted
    std::size_t accepted;      // models accepted when the run ends
};

class MeshInversionStop : public ::testing::TestWithParam<MeshCase>
{ };

TEST_P(MeshInversionStop, EndsAtTheNextStopTestWithTheLastAcceptedModel)
{
    const MeshCase &c = GetParam();
    BodyScene sc;
    sc.settings.IterNumb = 3;
    const ararofdoubleM start = sc.mesh.grids[0];
    StopAtThirdPump progress(c.source, !c.armedAfterFirstModel);
    ararofdoubleM stopAfter; // the model when the stop was asked
    int ends = 0;
    sc.engine->OnRefreshModel = [&](ResForwardInvers &e) {
        e.RMS = CalcRMS(sc.s);
        if (!e.InCalc)
            return;
        if (sc.records.lists[0].size() == 1)
            progress.arm();
    };
    sc.engine->OnAfterCalc = [&](ResForwardInvers &) { ++ends; };
    const int undoBefore = sc.mesh.undobuf.filled();

    ASSERT_TRUE(sc.engine->RunInversion(sc.settings, sc.mesh, progress)) << c.name;

    EXPECT_GT(progress.stoppedAt, 0) << c.name;
    ASSERT_EQ(sc.records.lists[0].size(), c.accepted) << c.name;
    // The mesh holds the last accepted model (the start model when none was), each accepted
    // model one undo step.
    EXPECT_EQ(sc.mesh.grids[0], c.accepted == 0 ? start : sc.records.lists[0].back().grid) << c.name;
    EXPECT_EQ(sc.mesh.undobuf.filled(), undoBefore + static_cast<int>(c.accepted)) << c.name;
    EXPECT_EQ(ends, 1) << c.name;
    EXPECT_FALSE(sc.engine->InCalc) << c.name;
    ASSERT_FALSE(progress.stages.empty());
    EXPECT_EQ(progress.stages.back(), "") << c.name;
    // The run's gauge follows its steps, not the fractions of what it calls.
    EXPECT_TRUE(progress.fractions.empty()) << c.name;
}

const MeshCase kMeshCases[] = {
    {"run button during the first search", StopSource::RunButton, false, 0},
    {"run button during the second search", StopSource::RunButton, true, 1},
};
INSTANTIATE_TEST_SUITE_P(Cases, MeshInversionStop, ::testing::ValuesIn(kMeshCases), CaseName());

TEST(MeshInversionStop, EscapeDoesNotEndIt)
{
    BodyScene sc;
    sc.settings.IterNumb = 2;
    StopAtThirdPump progress(StopSource::Escape);
    ASSERT_TRUE(sc.engine->RunInversion(sc.settings, sc.mesh, progress));
    EXPECT_GT(progress.stoppedAt, 0);
    EXPECT_EQ(sc.records.lists[0].size(), 2u);
}

// ---- the polygon inversion -------------------------------------------------------------------

// A frame 200 m wide and 60 m deep with one rectangular body; gravity stations every 10 m at the
// top.
struct PolygonScene {
    Tnodes nodes;
    AllSpolygon polys {SPolygon {}};
    ModelBox box {0.0, 200.0, 0.0, 60.0};
    survey s;

    explicit PolygonScene(double density)
    {
        CreateModelFrame(nodes, polys[0], {}, box, false);
        EXPECT_TRUE(AddPolygonFromPoints({{80, 10}, {120, 10}, {120, 30}, {80, 30}}, polys, nodes,
                                         PolygonDefaults {}));
        polys.back().back().props[12] = density;
        s.lines.resize(1);
        s.activeline = 0;
        s.lines[0].linesettings = NewLineSettings();
        s.method = kGravity;
        s.components = {0};
        for (double x = 0.0; x <= 200.0; x += 10.0) {
            obs p;
            p.position = x;
            p.grav = 0.0;
            p.mag = kMissing;
            s.linepoints.push_back(p);
        }
    }
    PolygonModelView view() const { return {polys, nodes, box, 0.0}; }
};

// Observed data of a body of 0.3 g/cm³; the model starts at 0.1.
PolygonScene polygonStart()
{
    PolygonScene truth(0.3);
    WorkerPool pool(1, 1);
    NullProgress quiet;
    ararofdoubleM unused;
    EXPECT_TRUE(CalcForwardPolygons(truth.s, truth.view(), unused, {}, pool, quiet));
    PolygonScene start(0.1);
    for (std::size_t k = 0; k < start.s.linepoints.size(); ++k)
        start.s.linepoints[k].grav = truth.s.linepoints[k].gravcalc;
    return start;
}

// Depths of the free nodes and the density, for `iterations` model updates at most.
PolygonInversionSettings pzCommand(int iterations)
{
    PolygonInversionSettings set;
    set.zNodes = true;
    set.parameters = true;
    set.IterNumb = iterations;
    return set;
}

// One thread: the pumps of a run are those of its steps (one before each trial of the factor
// search, one after each model update).
Expected<PolygonInversionResult> invert(PolygonScene &m, int iterations, Progress &progress,
                                        StopRequest &stop, bool &inCalc)
{
    WorkerPool pool(8, 1);
    LdlSolver solver(1);
    PolygonInversionContext ctx {pool, solver, progress, {inCalc, stop}, {}, {}};
    return InvertPolygons(m.s, {m.polys, m.nodes, m.box, 0.0}, pzCommand(iterations), ctx);
}

TEST(PolygonInversionStop, RunButtonEndsTheRunAfterTheIterationsModelUpdate)
{
    // The third pump comes before the third trial of the first search; the run button is
    // honoured once that iteration's model is in place.
    PolygonScene once = polygonStart();
    {
        StopRequest stop;
        NullProgress quiet {&stop};
        bool inCalc = false;
        const auto r = invert(once, 1, quiet, stop, inCalc);
        ASSERT_TRUE(r) << r.error().message;
        ASSERT_EQ(r->iterations, 1);
    }

    PolygonScene m = polygonStart();
    StopAtThirdPump progress(StopSource::RunButton);
    bool inCalc = false;
    const auto r = invert(m, 5, progress, progress.request(), inCalc);
    ASSERT_TRUE(r) << r.error().message;
    EXPECT_EQ(progress.stoppedAt, 3);
    EXPECT_EQ(r->end, PolygonInversionEnd::Stopped);
    EXPECT_EQ(r->iterations, 1);
    EXPECT_EQ(m.polys, once.polys);
    EXPECT_EQ(m.nodes, once.nodes);
    EXPECT_NE(m.nodes, polygonStart().nodes);
    EXPECT_FALSE(inCalc);
    EXPECT_FALSE(progress.request().requested(StopSource::RunButton)); // cleared for the next run
    EXPECT_EQ(progress.stages.back(), kPolygonStageDone);
    EXPECT_EQ(progress.fractions, (std::vector<double> {0.0, 0.2, 0.0}));
}

TEST(PolygonInversionStop, EscapeEndsTheRunBeforeTheModelUpdateWithTheModelRestored)
{
    PolygonScene m = polygonStart();
    const PolygonScene start = polygonStart();
    StopAtThirdPump progress(StopSource::Escape);
    bool inCalc = false;
    const auto r = invert(m, 5, progress, progress.request(), inCalc);
    ASSERT_TRUE(r) << r.error().message;
    EXPECT_EQ(progress.stoppedAt, 3);
    EXPECT_EQ(r->end, PolygonInversionEnd::Escaped);
    EXPECT_EQ(r->iterations, 0);
    EXPECT_EQ(m.polys, start.polys);
    EXPECT_EQ(m.nodes, start.nodes);
    EXPECT_FALSE(inCalc);
    // The line's calculated values are those of the unchanged model.
    survey fresh = start.s;
    WorkerPool pool(1, 1);
    NullProgress quiet;
    ararofdoubleM unused;
    ASSERT_TRUE(CalcForwardPolygons(fresh, start.view(), unused, {}, pool, quiet));
    for (std::size_t k = 0; k < fresh.linepoints.size(); ++k)
        EXPECT_EQ(m.s.linepoints[k].gravcalc, fresh.linepoints[k].gravcalc) << k;
}

// ---- a forward problem -----------------------------------------------------------------------

TEST(ForwardProblemProgress, ReportsAndRunsToTheEndDespiteAStopRequest)
{
    // A mesh large enough that the calling thread waits for the workers and pumps meanwhile.
    constexpr int kColumns = 150, kRows = 40, kStations = 800;
    Scene sc(kColumns, kRows, 4.0, 5.0, kStations, 0.0, 1.5, true, false);
    fillBlock(sc.mesh.grids[0], 60, 10, 20, 8, 0.4);
    WorkerPool pool(8, 4);

    MeshForwardState expected;
    survey reference = sc.s;
    NullProgress quiet;
    ASSERT_TRUE(CalcForwardMesh(reference, expected, sc.mesh, pool, quiet));

    StopAtThirdPump progress(StopSource::RunButton);
    progress.request().request(StopSource::Escape); // pending before it starts
    MeshForwardState state;
    ASSERT_TRUE(CalcForwardMesh(sc.s, state, sc.mesh, pool, progress));

    EXPECT_EQ(state.forwardmatrix, expected.forwardmatrix);
    for (std::size_t k = 0; k < sc.s.linepoints.size(); ++k)
        EXPECT_EQ(sc.s.linepoints[k].gravcalc, reference.linepoints[k].gravcalc) << k;
    EXPECT_GE(progress.pumps, 1);
    ASSERT_GE(progress.stages.size(), 2u);
    EXPECT_EQ(progress.stages.front().rfind("Forward matrix calculation ", 0), 0u)
        << progress.stages.front();
    EXPECT_EQ(progress.stages.back(), "");
    ASSERT_GE(progress.fractions.size(), 2u);
    // The share done, growing, as the text's percentage changes.
    for (std::size_t k = 0; k + 1 < progress.fractions.size(); ++k) {
        EXPECT_GE(progress.fractions[k], 0.0);
        EXPECT_LE(progress.fractions[k], 1.0);
        if (k > 0) {
            EXPECT_GT(progress.fractions[k], progress.fractions[k - 1]);
        }
    }
    EXPECT_EQ(progress.fractions.back(), 0.0); // the gauge at rest when it is done
}

}  // namespace KESTRANE_UNITY_ID
