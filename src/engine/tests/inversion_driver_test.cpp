/*
 * Runs whole inversions on synthetic scenes and checks the recovered model, the sequence of events
 * and the state left behind. A scene computes its observed data from a known body, starts from a
 * zero model and is driven by sc.run(), so settings and handlers must be in place before that
 * call. What happens inside a run is observed through callbacks that append to a log, count calls
 * or request a stop. Afterwards the tests compare the engine, the mesh, the iteration records, the
 * status texts and the progress plot with one another.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <new>
#include <ostream>
#include <string>
#include <vector>

#include "engine/mesh_forward.h"
#include "inversion_scene.h"
#include "numerics/number_text.h"

using namespace kestrane;
using namespace kestrane::fixture;

namespace KESTRANE_UNITY_ID {

constexpr int kColumns = 30;
constexpr int kRows = 12;

// The true body: 4 x 3 cells, columns 13 .. 16, rows 3 .. 5.
constexpr int kBodyColumn = 13;
constexpr int kBodyRow = 3;

// 31 stations every 10 m over a 30 x 12 mesh of 10 m cells, observed data of a 4 x 3 cell body
// in a zero background, the start model zero.
struct BodyScene : Scene {
    // The known body serves only to synthesise observed values; its grids are local and never
    // become the model. Density 0.5 and susceptibility 50 fill the same cells, so in a joint scene
    // both fields point to one body.
    BodyScene(bool gravity, bool magnetics, int threads = 1)
        : Scene(kColumns, kRows, 10.0, 10.0, 31, 0.0, 10.0, gravity, magnetics, threads)
    {
        if (gravity) {
            ararofdoubleM density = gridOf(kColumns, kRows, 0.0);
            fillBlock(density, kBodyColumn, kBodyRow, 4, 3, 0.5);
            synthesise(kGravity, density);
        }
        if (magnetics) {
            ararofdoubleM susceptibility = gridOf(kColumns, kRows, 0.0);
            fillBlock(susceptibility, kBodyColumn, kBodyRow, 4, 3, 50.0);
            synthesise(kMagnetics, susceptibility);
        }
        // Without gravity data the active method has to be switched, or the run would look for
        // gravity values the line does not have. With both fields gravity stays active and
        // magnetics is the partner.
        if (!gravity)
            s.method = kMagnetics;
    }
};

// The relative misfit of the start model of a method.
double startMisfit(Scene &sc, int method)
{
    // The method is switched only for this calculation and put back at the end, so a joint scene
    // can ask for both misfits in turn. It has to be called before the run, while the mesh still
    // holds the start model.
    const int active = sc.s.method;
    sc.s.method = method;
    sc.handOver();
    MeshForwardState state;
    NullProgress progress;
    // The forward calculation leaves its calculated values in the survey, where CalcRMS compares
    // them with the observed ones. EXPECT is used because ASSERT cannot return from a function
    // with a result.
    EXPECT_TRUE(CalcForwardMesh(sc.s, state, sc.mesh, sc.engine->pool(), progress));
    const double misfit = CalcRMS(sc.s);
    sc.s.method = active;
    return misfit;
}

bool insideBodyWithMargin(IntPoint cell)
{
    // The margin is one cell on each side: columns 12 to 17 and rows 2 to 6 around a body in
    // columns 13 to 16 and rows 3 to 5.
    return cell.x >= kBodyColumn - 1 && cell.x <= kBodyColumn + 4 && cell.y >= kBodyRow - 1
        && cell.y <= kBodyRow + 3;
}

// A cross-hole survey for the seismic partner: shots down the left edge, receivers down the
// right edge; the observed picks are those of the default velocity profile.
StraightRayModeller *crossHole(Scene &sc)
{
    // The engine's coupling takes ownership through reset; the returned pointer is only borrowed
    // and must not be deleted or used after the scene is gone.
    auto *modeller = new StraightRayModeller;
    sc.engine->Coupling.SeismicModeller.reset(modeller);
    adatasurv &data = sc.s.lines[0].srtdata;
    // Three shots with four receivers each give 12 picks, the number by which the data rows of a
    // joint run grow. The receivers' x of 300 is the right edge of 30 columns of 10 m.
    for (double depth : {15.0, 55.0, 95.0}) {
        aasource shot;
        shot.x = 0.0;
        shot.depth = depth;
        shot.receiverx.assign(4, 300.0);
        shot.receiverdepth = {5.0, 35.0, 65.0, 105.0};
        data.push_back(shot);
    }
    modeller->trueSlowness = gridOf(kColumns, kRows, 0.0);
    for (int c = 0; c < kColumns; ++c)
        for (int r = 0; r < kRows; ++r)
            modeller->trueSlowness[idx(c)][idx(r)] = 1.0 / (0.2 + 1.8 * r / (kRows - 1));
    // Slowness is the inverse of a velocity that grows linearly with the row, from 0.2 in row 0 to
    // 2.0 in row 11.
    return modeller;
}

// ---- recovery of a known body ----

struct RecoveryCase {
    // The name also becomes part of the generated test's name, so it may hold only letters, digits
    // and underscores.
    const char *name;
    int method;
    bool pseudoLog;
    int resolution;
    double flatness;
    double alfa;
};

// GoogleTest finds this overload through the type's namespace and prints the case's name instead
// of its raw bytes when a test fails.
void PrintTo(const RecoveryCase &c, std::ostream *os)
{
    *os << c.name;
}

class Recovery : public ::testing::TestWithParam<RecoveryCase>
{ };

TEST_P(Recovery, TenOccamIterationsFindTheBody)
{
    const RecoveryCase c = GetParam();
    BodyScene sc(c.method == kGravity, c.method == kMagnetics);
    ResForwardInvers &e = *sc.engine;
    sc.settings.switches.Lognorm1 = c.pseudoLog;
    sc.settings.options.ResolutionPower = c.resolution;
    sc.settings.FlatnessRatio = c.flatness;
    sc.settings.alfa = c.alfa;
    // Taken before the run, because the run replaces the zero model in the mesh.
    const double start = startMisfit(sc, c.method);

    ASSERT_TRUE(sc.run());

    // A zero model explains none of the data, so its relative misfit is 100 percent; the run has
    // to bring it down to 20 or less.
    EXPECT_NEAR(start, 100.0, 0.01);
    EXPECT_LE(e.RMS, start / 5.0);
    const IntPoint largest = largestCell(sc.mesh.grids[0]);
    EXPECT_TRUE(insideBodyWithMargin(largest)) << largest.x << ", " << largest.y;
    EXPECT_GT(sc.mesh.grids[0][idx(largest.x)][idx(largest.y)], 0.0);
    // The iteration count is not set here, so ten records also pin the scene's default. The last
    // record, the mesh and the engine must agree exactly, not just closely, since they describe
    // the same accepted model.
    ASSERT_EQ(sc.records.lists[0].size(), 10u);
    EXPECT_EQ(sc.records.lists[0].back().grid, sc.mesh.grids[0]);
    EXPECT_EQ(sc.records.lists[0].back().objective, e.LastMisfit);
    EXPECT_TRUE(sc.records.lists[1].empty());
    EXPECT_EQ(sc.records.method, c.method);
    EXPECT_EQ(sc.records.jointKind, -1);
    EXPECT_FALSE(e.InCalc);
}

// Settings that suit each case: gravity with moderate depth weighting, magnetics with none (its
// column energies already weight the depth).
INSTANTIATE_TEST_SUITE_P(
    Body, Recovery,
    ::testing::Values(RecoveryCase {"gravity", kGravity, false, 2, 0.5, 0.5},
                      RecoveryCase {"gravity_pseudolog", kGravity, true, 3, 0.5, 0.5},
                      RecoveryCase {"magnetics_pseudolog", kMagnetics, true, 0, 0.5, 0.0}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(InversionRun, JointGravityAndMagneticsWithCrossGradient)
{
    BodyScene sc(true, true);
    ResForwardInvers &e = *sc.engine;
    sc.settings.switches.Invert1 = true;
    sc.settings.switches.Displayprocess1 = true;
    // The partner's start model, zero like the first one. The run writes its result back here, as
    // the comparison with PartnerModel below shows.
    sc.mesh.secondgrid = gridOf(kColumns, kRows, 0.0);
    const double gravityStart = startMisfit(sc, kGravity);
    const double magneticStart = startMisfit(sc, kMagnetics);

    ASSERT_TRUE(sc.run());

    EXPECT_TRUE(e.Run.JointMode);
    EXPECT_EQ(e.Run.PartnerMethod, kMagnetics);
    // Two sets of 30 x 12 = 360 values make 720 parameters; no gravity level is inverted here,
    // which would add one more.
    EXPECT_EQ(e.ParamCount, 2 * kColumns * kRows);
    EXPECT_LE(CalcRMS(sc.s), gravityStart / 5.0);
    // CalcRMS judges the active method, so the method is switched to read the partner's misfit and
    // then put back.
    sc.s.method = kMagnetics;
    EXPECT_LE(CalcRMS(sc.s), magneticStart / 5.0);
    sc.s.method = kGravity;
    // The progress plot: the data terms of both fields and the coupling term fall.
    for (const int series : {0, 2, 4}) {
        const arofcomplexM &points = sc.plot.series[idx(series)];
        ASSERT_EQ(points.size(), 10u) << series;
        EXPECT_LT(points.back().im, points.front().im) << series;
    }
    EXPECT_EQ(sc.mesh.secondgrid, e.Coupling.PartnerModel);
    EXPECT_EQ(sc.records.lists[1].size(), 10u);
    EXPECT_EQ(sc.records.jointKind, 0);
}

TEST(InversionRun, JointAskedForALineWithoutThePartnerFieldRunsAlone)
{
    BodyScene sc(true, false);
    sc.settings.switches.Invert1 = true;
    // A partner grid and the switch alone are not enough: without observed magnetic values the run
    // drops the partner, and the 360 parameters are those of gravity only.
    sc.mesh.secondgrid = gridOf(kColumns, kRows, 0.0);
    sc.settings.IterNumb = 1;
    ASSERT_TRUE(sc.run());
    EXPECT_FALSE(sc.engine->Run.JointMode);
    EXPECT_EQ(sc.engine->ParamCount, kColumns * kRows);
    EXPECT_EQ(sc.records.jointKind, -1);
}

// ---- the order of a run ----

TEST(InversionRun, TrialForwardsAndStepEventsPerIteration)
{
    // With the seismic partner every forward calculation computes first arrivals, so the
    // modeller's calls count them.
    BodyScene sc(true, false);
    StraightRayModeller *modeller = crossHole(sc);
    ResForwardInvers &e = *sc.engine;
    sc.settings.switches.Seismicdata2 = true;
    sc.settings.IterNumb = 2;
    std::string log;
    // The log gets one letter per event, so a single string comparison checks both the counts and
    // the order. 'G' stands for a modeller call whose recorded flag is true, 'f' for the others.
    modeller->onCalcTimes = [&] { log += modeller->calls.back() ? 'G' : 'f'; };
    e.OnAfterCalcStep = [&](ResForwardInvers &) { log += 'S'; };
    e.OnRefreshModel = [&](ResForwardInvers &sender) {
        sender.RMS = CalcRMS(sc.s);
        log += 'R';
    };
    e.OnAfterCalc = [&](ResForwardInvers &) { log += 'E'; };
    ararofdoubleM velocities;
    e.Context.velmodel = &velocities;
    int drawn = 0;
    e.Context.redrawSeismicData = [&] { ++drawn; };

    ASSERT_TRUE(sc.run());

    // Set-up, 10 trials and the re-evaluation; then 6 trials and the re-evaluation; the end.
    const std::string expected =
        "G" + std::string(11, 'f') + "SSR" + std::string(7, 'f') + "SSR" + "ER";
    // Reading the string: two step events close each search, the refresh follows once the model is
    // accepted, and the end event comes before a last refresh. A change in the number of trials or
    // in the order of the events shows up here.
    EXPECT_EQ(log, expected);
    // The gauge counts two steps per iteration, matching the two 'S' in the log, so two iterations
    // give 4.
    EXPECT_EQ(e.GaugeSteps, 4);
    // The seismic partner: the picks joined the data rows, the velocities reached the main
    // window.
    EXPECT_EQ(e.Run.FirstDataCount, 31);
    EXPECT_EQ(e.Data.DataCount, 31 + 12);
    EXPECT_EQ(sc.records.jointKind, 1);
    ASSERT_EQ(sc.records.lists[1].size(), 2u);
    EXPECT_EQ(sc.records.lists[1].back().grid, velocities);
    EXPECT_EQ(drawn, 2);
    ASSERT_EQ(velocities.size(), idx(kColumns));
    // The picks were computed from the profile of 0.2 at the top to 2.0 at the bottom, so the
    // velocities handed out must still lie near it after two iterations.
    EXPECT_NEAR(velocities[0][0], 0.2, 0.05);
    EXPECT_NEAR(velocities[0][kRows - 1], 2.0, 0.5);
}

TEST(InversionRun, PseudoLogOrLimitWeightingSearchTenFactorsInTheFirstThreeIterations)
{
    struct Case {
        const char *name;
        bool pseudoLog;
        bool limits;
    } cases[] = {{"pseudo-log norm", true, false},
                 {"limit weighting, partner range unset", false, true}};
    for (const Case &c : cases) {
        BodyScene sc(true, false);
        StraightRayModeller *modeller = crossHole(sc);
        ResForwardInvers &e = *sc.engine;
        sc.settings.switches.Seismicdata2 = true;
        sc.settings.switches.Lognorm1 = c.pseudoLog;
        // The switch is negative: true turns limit weighting off.
        sc.settings.switches.limbasedoff = !c.limits;
        sc.settings.IterNumb = 4;
        std::string log;
        modeller->onCalcTimes = [&] { log += modeller->calls.back() ? 'G' : 'f'; };
        e.OnAfterCalcStep = [&](ResForwardInvers &) { log += 'S'; };
        ASSERT_TRUE(sc.run()) << c.name;
        const std::string ten = std::string(11, 'f') + "SS";
        // The first three iterations make ten trials and a re-evaluation, 11 calls each; the
        // fourth falls back to six trials and a re-evaluation, 7 calls. Refresh and end events are
        // not logged here, so no 'R' or 'E' appears.
        EXPECT_EQ(log, "G" + ten + ten + ten + std::string(7, 'f') + "SS") << c.name;
        EXPECT_EQ(e.Run.FirstIterations, 3) << c.name;
        for (const arofdoubleM &column : sc.mesh.grids[0])
            for (const double v : column)
                EXPECT_TRUE(v >= sc.settings.minres0 && v <= sc.settings.maxres0)
                    << c.name;
    }
}

TEST(InversionRun, LimitWeightingSolvesASecondTimeButNeverAThird)
{
    // Every step solve ends by pumping messages, and so does the search: the pumps of the first
    // iteration count its solves.
    struct Case {
        const char *name;
        bool limits;
        double maxDensity;
        int fewest, most;
    } cases[] = {{"no limit weighting", false, 0.02, 11, 11},
                 {"limit weighting inside the limits", true, 5.0, 11, 11},
                 {"limit weighting with steps over the limits", true, 0.02, 12, 22}};
    for (const Case &c : cases) {
        BodyScene sc(true, false);
        ResForwardInvers &e = *sc.engine;
        sc.settings.switches.limbasedoff = !c.limits;
        // The body has density 0.5, so a limit of 0.02 forces steps over it while 5.0 leaves them
        // room.
        sc.settings.maxres0 = c.maxDensity;
        sc.settings.IterNumb = 1;
        int pumps = 0, solves = -1;
        sc.progress.onPump = [&] { ++pumps; };
        // Only the first event of the iteration is used. By then the pumps are the solves plus the
        // one of the search itself, hence the minus one. Ten trials and the re-evaluation make 11
        // solves; one repeat gives 12, and repeating each of them once gives at most 22.
        e.OnAfterCalcStep = [&](ResForwardInvers &) {
            if (solves < 0)
                solves = pumps - 1;
        };
        ASSERT_TRUE(sc.run()) << c.name;
        EXPECT_GE(solves, c.fewest) << c.name;
        EXPECT_LE(solves, c.most) << c.name;
    }
}

TEST(InversionRun, StopFromAnEventHandlerEndsTheRun)
{
    BodyScene sc(true, false);
    ResForwardInvers &e = *sc.engine;
    int steps = 0, ends = 0, refreshes = 0;
    e.OnAfterCalcStep = [&](ResForwardInvers &sender) {
        ++steps;
        sc.progress.stop.request(StopSource::RunButton);
    };
    e.OnAfterCalc = [&](ResForwardInvers &) { ++ends; };
    e.OnRefreshModel = [&](ResForwardInvers &) { ++refreshes; };
    const ararofdoubleM before = sc.mesh.grids[0];

    // A requested stop is not an error: run() still reports success, and what tells it from a
    // finished run is the empty record list and the unchanged mesh.
    ASSERT_TRUE(sc.run());

    // An iteration normally raises two step events. The stop requested in the first one keeps the
    // second from coming.
    EXPECT_EQ(steps, 1);
    EXPECT_EQ(ends, 1);
    EXPECT_EQ(refreshes, 1); // the end's refresh only: no model was accepted
    EXPECT_EQ(sc.mesh.grids[0], before);
    EXPECT_TRUE(sc.records.lists[0].empty());
    EXPECT_FALSE(e.InCalc);
}

TEST(InversionRun, StopDuringTheSearchEndsTheRunBeforeTheNextTrial)
{
    BodyScene sc(true, false);
    ResForwardInvers &e = *sc.engine;
    int pumps = 0;
    // The step solver pumps messages after every solve; the first pump asks for the stop.
    sc.progress.onPump = [&] {
        if (++pumps == 1)
            sc.progress.stop.request(StopSource::RunButton);
    };
    int steps = 0;
    e.OnAfterCalcStep = [&](ResForwardInvers &) { ++steps; };
    ASSERT_TRUE(sc.run());
    // The step event comes only after the search, so none is raised when the stop arrives at its
    // first solve. The run still ends normally, without a record.
    EXPECT_EQ(steps, 0);
    EXPECT_TRUE(sc.records.lists[0].empty());
    EXPECT_FALSE(e.InCalc);
}

TEST(InversionRun, SerialRunsAreBitIdentical)
{
    ararofdoubleM results[2];
    for (ararofdoubleM &cells : results) {
        // One worker, so the two runs share the same order of arithmetic and any difference would
        // come from state carried over or left unset.
        BodyScene sc(true, false, 1);
        sc.settings.IterNumb = 3;
        ASSERT_TRUE(sc.run());
        cells = sc.mesh.grids[0];
    }
    // Comparing bytes is stricter than comparing values: 0.0 and -0.0 are equal as numbers but
    // differ here. Each column is one contiguous vector, so one memcmp covers its 12 rows.
    for (int c = 0; c < kColumns; ++c)
        EXPECT_EQ(std::memcmp(results[0][idx(c)].data(), results[1][idx(c)].data(),
                              sizeof(double) * kRows),
                  0);
}

// The normal products sum their columns in blocks fixed by the problem, not by the pool, so the
// model does not depend on how many workers share the work: the body scene, the same with joint
// magnetics, and a mesh of 2,048 cells under 65 stations.
TEST(InversionRun, EveryWorkerCountFindsTheSameModelBitForBit)
{
    struct Case {
        const char *name;
        int columns, rows;
        bool magnetics;
    } cases[] = {{"body", kColumns, kRows, false},
                 {"body, joint magnetics", kColumns, kRows, true},
                 {"2048 cells", 64, 32, false}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const int counts[] = {1, 2, 4, 8};
        std::vector<ararofdoubleM> results;
        std::vector<double> misfits;
        for (int threads : counts) {
            std::unique_ptr<Scene> sc;
            // The column count tells the cases apart: 30 means the body scene, while the 64-column
            // mesh needs a scene of its own with 65 stations and two blocks of opposite sign.
            if (c.columns == kColumns) {
                sc = std::make_unique<BodyScene>(true, c.magnetics, threads);
                if (c.magnetics) {
                    sc->settings.switches.Invert1 = true;
                    sc->mesh.secondgrid = gridOf(kColumns, kRows, 0.0);
                }
            } else {
                sc = std::make_unique<Scene>(c.columns, c.rows, 10.0, 10.0, c.columns + 1, 0.0,
                                             10.0, true, false, threads);
                ararofdoubleM density = gridOf(c.columns, c.rows, 0.0);
                fillBlock(density, 20, 5, 6, 4, 0.5);
                fillBlock(density, 40, 10, 5, 6, -0.3);
                sc->synthesise(kGravity, density);
            }
            // If the pool came out smaller than asked for, the comparison below would pass without
            // having tested that worker count.
            ASSERT_EQ(sc->engine->PoolSize(), threads);
            sc->settings.IterNumb = 3;
            ASSERT_TRUE(sc->run());
            results.push_back(sc->mesh.grids[0]);
            misfits.push_back(sc->engine->LastMisfit);
        }
        // The single-worker run at index 0 is the reference for the other three.
        for (std::size_t k = 1; k < results.size(); ++k) {
            EXPECT_EQ(misfits[k], misfits[0]) << counts[k] << " workers";
            // Differing columns are counted instead of checked one by one, so a mismatch gives one
            // message with its extent and not up to 64 failures.
            int differing = 0;
            for (int col = 0; col < c.columns; ++col)
                differing += std::memcmp(results[k][idx(col)].data(), results[0][idx(col)].data(),
                                         sizeof(double) * static_cast<std::size_t>(c.rows))
                    != 0;
            EXPECT_EQ(differing, 0) << counts[k] << " workers";
        }
    }
}

// ---- refusals ----

TEST(InversionRun, RefusedWithoutTwoDataOrAFreeCell)
{
    struct Case {
        const char *name;
        int stations;
        bool allFixed;
        const char *message;
    } cases[] = {
        {"one station", 1, false,
         "The inversion needs at least two observed values of the active method."},
        {"every cell fixed", 31, true,
         "The inversion has no free cell to change: every cell of the mesh is fixed."},
    };
    for (const Case &c : cases) {
        Scene sc(6, 4, 10.0, 10.0, c.stations, 5.0, 10.0, true, false);
        sc.s.linepoints[0].grav = 1.0;
        if (c.allFixed)
            for (auto &column : sc.mesh.fixedcells)
                std::fill(column.begin(), column.end(), true);
        int events = 0;
        sc.engine->OnAfterCalc = [&](ResForwardInvers &) { ++events; };
        // A copy of the whole survey, so that a refusal that had already changed any compared part
        // of it would be noticed.
        const survey before = sc.s;
        const Expected<void> done = sc.run();
        // Must be an ASSERT, because the next line reads error(), which is there only when the run
        // failed.
        ASSERT_FALSE(done) << c.name;
        EXPECT_EQ(done.error().message, c.message);
        // A refusal comes before the run begins, so no end is announced. A run that fails after it
        // has begun does announce its end, as the next test shows.
        EXPECT_EQ(events, 0) << c.name;
        EXPECT_EQ(sc.s, before) << c.name;
        EXPECT_FALSE(sc.engine->InCalc) << c.name;
    }
}

TEST(InversionRun, FailingForwardCalculationEndsTheRunWithItsMessage)
{
    // A magnetic line without its field settings, and nobody to ask for them.
    BodyScene sc(false, true);
    // The settings are cleared only after the scene has synthesised its magnetic data, which
    // needed them. The observed values are therefore there and the run gets as far as its own
    // forward calculation.
    sc.s.lines[0].linesettings = NewLineSettings();
    int ends = 0;
    sc.engine->OnAfterCalc = [&](ResForwardInvers &) { ++ends; };
    const Expected<void> done = sc.run();
    ASSERT_FALSE(done);
    // Only the telling part of the text is looked for, so words around it may change.
    EXPECT_NE(done.error().message.find("magnetic field of the line is not set"),
              std::string::npos);
    EXPECT_EQ(ends, 1);
    EXPECT_FALSE(sc.engine->InCalc);
}

// ---- what a run leaves behind ----

TEST(InversionRun, AcceptedModelsGoToTheMeshAndItsUndoRing)
{
    BodyScene sc(true, false);
    sc.settings.IterNumb = 3;
    const int stamp = sc.mesh.undobuf.currentStamp();
    ASSERT_TRUE(sc.run());
    // Three iterations, three accepted models, three undo stamps: each accepted model can be
    // undone by itself.
    EXPECT_EQ(sc.mesh.undobuf.currentStamp(), stamp + 3);
    ASSERT_EQ(sc.records.lists[0].size(), 3u);
    EXPECT_EQ(sc.records.lists[0].back().grid, sc.mesh.grids[0]);
    // The engine keeps the accepted model: the last evaluation of the search was at the chosen
    // factor.
    EXPECT_EQ(sc.engine->Mesh.CellValues, sc.mesh.grids[0]);
    EXPECT_EQ(sc.engine->LastMisfit, sc.records.lists[0].back().objective);
    // The run's work vectors are freed.
    EXPECT_TRUE(sc.engine->Data.JacColumns.empty());
    EXPECT_EQ(sc.engine->Data.DataWeights.count(), 0);
}

TEST(InversionRun, StatusTextsOfTheRun)
{
    BodyScene sc(true, false);
    sc.settings.IterNumb = 2;
    std::vector<std::string> texts;
    sc.progress.onStage = [&](const std::string &t) { texts.push_back(t); };
    ASSERT_TRUE(sc.run());
    const auto has = [&](const std::string &t) {
        return std::find(texts.begin(), texts.end(), t) != texts.end();
    };
    EXPECT_TRUE(has("Iteration 1"));
    // In the first iteration no model has been accepted yet, so an asterisk stands in place of a
    // misfit. From the second on, the text shows the misfit of the record before it.
    EXPECT_TRUE(has("Smoothing factor optimize Iter 1 RMS *"));
    EXPECT_TRUE(has("Iteration 2"));
    EXPECT_TRUE(has("Smoothing factor optimize Iter 2 RMS "
                    + ValueToStr(sc.records.lists[0][0].objective, 1, true)));
    EXPECT_TRUE(has("Done... Iter 2 RMS " + ValueToStr(sc.engine->LastMisfit, 1, true)));
    // The run ends by clearing the status line, unless it has something to report, as in the next
    // test.
    EXPECT_EQ(texts.back(), "");
}

TEST(InversionRun, ValuesClippedToTheirLimitsAreReportedAtTheEnd)
{
    BodyScene sc(true, false);
    // The body's density is 0.5, so a limit of 0.02 is certain to be reached and values have to be
    // clipped.
    sc.settings.maxres0 = 0.02;
    sc.settings.IterNumb = 2;
    std::vector<std::string> texts;
    sc.progress.onStage = [&](const std::string &t) { texts.push_back(t); };
    ASSERT_TRUE(sc.run());
    EXPECT_EQ(texts.back(),
              "During inversion, parameters went out of range. Change range for better RMS");
    // The flag is cleared once the message is out, so it does not carry over into a following run.
    EXPECT_FALSE(sc.engine->Run.OutOfRange);
    for (const arofdoubleM &column : sc.mesh.grids[0])
        for (const double v : column)
            EXPECT_LE(v, 0.02);
}

TEST(InversionRun, PerCellLimitsNarrowTheMethodLimits)
{
    BodyScene sc(true, false);
    sc.settings.IterNumb = 2;
    // The limits are given as {lowest, highest} for the four body cells of row 3. The start value
    // 0 lies below the lowest and the true 0.5 far above the highest, so both ends are put to the
    // test.
    for (int c = kBodyColumn; c < kBodyColumn + 4; ++c)
        sc.mesh.limits[idx(c)][idx(kBodyRow)] = {0.001, 0.004};
    ASSERT_TRUE(sc.run());
    for (int c = kBodyColumn; c < kBodyColumn + 4; ++c) {
        EXPECT_GE(sc.mesh.grids[0][idx(c)][idx(kBodyRow)], 0.001);
        EXPECT_LE(sc.mesh.grids[0][idx(c)][idx(kBodyRow)], 0.004);
    }
}

TEST(InversionRun, FixedCellsKeepTheirValues)
{
    BodyScene sc(true, false);
    sc.settings.IterNumb = 2;
    // The cell lies inside the body but holds 0.25 instead of the true 0.5, so the data pull it
    // towards a change. Its value must still be exactly the same afterwards, and it leaves the
    // parameters, 359 instead of 360.
    sc.mesh.grids[0][14][4] = 0.25;
    sc.mesh.fixedcells[14][4] = true;
    ASSERT_TRUE(sc.run());
    EXPECT_EQ(sc.mesh.grids[0][14][4], 0.25);
    EXPECT_EQ(sc.engine->ParamCount, kColumns * kRows - 1);
}

TEST(InversionRun, ProgressPlotSeriesOfARegularisedSingleFieldRun)
{
    BodyScene sc(true, false);
    sc.settings.IterNumb = 3;
    sc.settings.switches.Displayprocess1 = true;
    sc.plot.series[5] = {{1.0, 1.0}}; // left from an earlier run
    int shown = 0, repainted = 0;
    sc.plot.show = [&] { ++shown; };
    sc.plot.repaint = [&] { ++repainted; };
    ASSERT_TRUE(sc.run());
    // The plot is shown once per run but repainted after each of the three iterations.
    EXPECT_EQ(shown, 1);
    EXPECT_EQ(repainted, 3);
    EXPECT_EQ(sc.plot.bottomMin, 1.0);
    EXPECT_EQ(sc.plot.bottomMax, 3.0);
    EXPECT_EQ(sc.plot.inLegend, (std::array<bool, 6> {true, true, false, false, false, false}));
    for (const int series : {0, 1}) {
        const arofcomplexM &points = sc.plot.series[idx(series)];
        ASSERT_EQ(points.size(), 3u);
        for (int i = 0; i < 3; ++i) {
            // A point carries the iteration number, counted from 1, in its real part and the
            // plotted term in its imaginary part.
            EXPECT_EQ(points[idx(i)].re, i + 1.0);
            EXPECT_GT(points[idx(i)].im, 0.0);
        }
    }
    // Series 5 is among these, so the point put there beforehand must have been cleared.
    for (const int series : {2, 3, 4, 5})
        EXPECT_TRUE(sc.plot.series[idx(series)].empty());
}

TEST(InversionRun, WithoutDisplayProcessThePlotIsLeftAlone)
{
    BodyScene sc(true, false);
    sc.settings.IterNumb = 1;
    // With the display switch off, even the clearing of old points must not happen, so this one
    // has to survive.
    sc.plot.series[0] = {{1.0, 1.0}};
    ASSERT_TRUE(sc.run());
    EXPECT_EQ(sc.plot.series[0].size(), 1u);
}

TEST(InversionRun, StopTests)
{
    struct Case {
        const char *name;
        bool useIterNumb;
        int iterNumb;
        bool useRms;
        double minRMS;
        int iterations;
    } cases[] = {
        {"iteration limit 1", true, 1, false, 0.1, 1},
        {"misfit target reached at once", false, 10, true, 50.0, 1},
        {"misfit target reached before the limit", true, 10, true, 8.0, 2},
        // A count from a hand-edited file: no overflow of the gauge's steps, the misfit stops it.
        {"count beyond any run", true, 1500000000, true, 50.0, 1},
    };
    for (const Case &c : cases) {
        BodyScene sc(true, false);
        ResForwardInvers &e = *sc.engine;
        sc.settings.UseIterNumb = c.useIterNumb;
        sc.settings.IterNumb = c.iterNumb;
        sc.settings.useRms = c.useRms;
        sc.settings.minRMS = c.minRMS;
        int steps = 0;
        e.OnAfterCalcStep = [&](ResForwardInvers &) { ++steps; };
        ASSERT_TRUE(sc.run()) << c.name;
        EXPECT_EQ(sc.records.lists[0].size(), idx(c.iterations)) << c.name;
        // Each iteration raises two step events, also the one after which the misfit test ends the
        // run.
        EXPECT_EQ(steps, 2 * c.iterations) << c.name;
        // The gauge is laid out from the iteration count even when that limit is off or the misfit
        // ends the run early: a count of 10 gives 20. Doubling 1,500,000,000 would exceed a 32-bit
        // int, which is why the count is first capped at kMaxIterNumb.
        EXPECT_EQ(e.GaugeSteps, 2 * std::min(c.iterNumb, kMaxIterNumb)) << c.name;
    }
}

TEST(InversionRun, WithoutAnyLimitOnlyTheStopRequestEndsTheRun)
{
    BodyScene sc(true, false);
    ResForwardInvers &e = *sc.engine;
    sc.settings.UseIterNumb = false;
    sc.settings.useRms = false;
    // The refresh comes after the record is stored, so the request falls exactly after the twelfth
    // accepted model. Twelve is more than the ten iterations of the default settings, which shows
    // that the count really is ignored.
    e.OnRefreshModel = [&](ResForwardInvers &sender) {
        sender.RMS = CalcRMS(sc.s);
        if (sc.records.lists[0].size() == 12)
            sc.progress.stop.request(StopSource::RunButton);
    };
    ASSERT_TRUE(sc.run());
    EXPECT_EQ(sc.records.lists[0].size(), 12u);
}

// ---- derivative rows ----

// Field derivatives by central differences of the observed values along the line, into the
// method's first slot, as the transformations would compute them.
void horizontalDerivatives(survey &s, int method)
{
    const std::size_t slot = method == kGravity ? 0 : 2;
    const std::size_t n = s.linepoints.size();
    for (std::size_t i = 0; i < n; ++i) {
        obs &p = s.linepoints[i];
        p.deriv.fill(kMissing);
        // At the ends of the line the point itself replaces the missing neighbour, which makes the
        // difference one-sided: over 10 m there and 20 m inside for stations 10 m apart. The line
        // needs at least two points, or the divisor would be zero.
        const obs &a = s.linepoints[i == 0 ? 0 : i - 1];
        const obs &b = s.linepoints[i + 1 == n ? n - 1 : i + 1];
        const double va = method == kGravity ? a.grav : a.mag;
        const double vb = method == kGravity ? b.grav : b.mag;
        p.deriv[slot] = (vb - va) / (b.position - a.position);
    }
}

TEST(InversionRun, DerivativeRowsLiveForTheRunOnly)
{
    BodyScene sc(true, false);
    ResForwardInvers &e = *sc.engine;
    sc.settings.switches.withderivatives1 = true;
    sc.settings.IterNumb = 2;
    // With no stored derivative the run has to ask for them through the calcderiv11 hook.
    for (obs &p : sc.s.linepoints)
        p.deriv.fill(kMissing);
    int computed = 0;
    e.Context.calcderiv11 = [&](int method) {
        ++computed;
        horizontalDerivatives(sc.s, method);
    };
    std::size_t rowsDuringRun = 0;
    int dataDuringRun = 0;
    // The counts are taken inside the run, because the added rows are gone again once run()
    // returns.
    e.OnAfterCalcStep = [&](ResForwardInvers &sender) {
        rowsDuringRun = sc.s.linepoints.size();
        dataDuringRun = sender.Data.DataCount;
    };
    double refreshMisfit = -1.0;
    e.OnRefreshModel = [&](ResForwardInvers &sender) {
        refreshMisfit = sender.RMS = CalcRMS(sc.s);
    };

    ASSERT_TRUE(sc.run());

    // The derivatives come from the observed values, which do not change with the model, so one
    // computation serves both iterations.
    EXPECT_EQ(computed, 1);
    EXPECT_EQ(rowsDuringRun, 62u);
    EXPECT_EQ(dataDuringRun, 62);
    ASSERT_EQ(sc.s.linepoints.size(), 31u);
    for (const obs &p : sc.s.linepoints)
        EXPECT_NE(p.rowkind, kDerivativeRow);
    // The number of rows has changed with the removal, so the forward matrix must be marked for
    // rebuilding.
    EXPECT_TRUE(sc.forward.matrixdirty);
    EXPECT_LT(refreshMisfit, 100.0);
}

TEST(InversionRun, NoDerivativeRowsWithGradientComponentsOrStoredDerivativesKept)
{
    struct Case {
        const char *name;
        arofintM components;
        bool stored;
        std::size_t rows;
        int computed;
    } cases[] = {
        {"gradient components present", {0, 1}, false, 31, 0},
        {"derivatives already stored", {0}, true, 62, 0},
    };
    for (const Case &c : cases) {
        BodyScene sc(true, false);
        ResForwardInvers &e = *sc.engine;
        sc.settings.switches.withderivatives1 = true;
        sc.settings.IterNumb = 1;
        sc.s.components = c.components;
        // The derivatives are computed first in both cases and then wiped where the case wants
        // none, so only `stored` decides what the run finds.
        horizontalDerivatives(sc.s, kGravity);
        if (!c.stored)
            for (obs &p : sc.s.linepoints)
                p.deriv.fill(kMissing);
        int computed = 0;
        e.Context.calcderiv11 = [&](int) { ++computed; };
        std::size_t rows = 0;
        e.OnAfterCalcStep = [&](ResForwardInvers &) { rows = sc.s.linepoints.size(); };
        // Gradient components keep the line at 31 rows, while stored derivatives double it to 62
        // without a call of the hook.
        ASSERT_TRUE(sc.run()) << c.name;
        EXPECT_EQ(rows, c.rows) << c.name;
        EXPECT_EQ(computed, c.computed) << c.name;
        EXPECT_EQ(sc.s.linepoints.size(), 31u) << c.name;
    }
}

// Running out of memory inside a run ends it as a stop does, with the line's size as the reason:
// the model as it was, the derivative rows gone, the end announced.
TEST(InversionRun, AnAllocationFailureEndsTheRunWithTheLinesSize)
{
    for (const bool derivatives : {false, true}) {
        SCOPED_TRACE(derivatives ? "with derivative rows" : "without derivative rows");
        BodyScene sc(true, false);
        ResForwardInvers &e = *sc.engine;
        sc.settings.switches.withderivatives1 = derivatives;
        // No hook is set in this test, so the derivatives have to be stored beforehand for the run
        // to add its rows.
        if (derivatives) {
            sc.s.components = {0};
            horizontalDerivatives(sc.s, kGravity);
        }
        const std::size_t rows = sc.s.linepoints.size();
        std::size_t rowsInRun = 0;
        int ends = 0;
        // The handler throws at the first step event, in the middle of an iteration, when the
        // derivative rows are in place and no model has been accepted.
        e.OnAfterCalcStep = [&](ResForwardInvers &) {
            rowsInRun = sc.s.linepoints.size();
            throw std::bad_alloc();
        };
        e.OnAfterCalc = [&](ResForwardInvers &) { ++ends; };
        const ararofdoubleM before = sc.mesh.grids[0];

        const Expected<void> run = sc.run();
        ASSERT_FALSE(run);
        // The exception comes back as an error value. The text names the line's own 31 stations,
        // also when derivative rows had doubled them during the run.
        EXPECT_EQ(run.error().message, LineTooLargeText(31, kColumns * kRows));
        EXPECT_EQ(rowsInRun, derivatives ? 2 * rows : rows);
        EXPECT_EQ(sc.s.linepoints.size(), rows);
        EXPECT_EQ(ends, 1);
        EXPECT_EQ(sc.mesh.grids[0], before);
        EXPECT_FALSE(e.InCalc);
    }
}

// ---- the line's gravity level ----

TEST(InversionRun, GravityLevelIsInvertedWithTheModel)
{
    BodyScene sc(true, false);
    // The same offset on each station is something only the level can explain well, so it should
    // end up there and not in the cells.
    for (obs &p : sc.s.linepoints)
        p.grav += 1.5;
    arofdoubleM &ls = sc.s.lines[0].linesettings;
    ls.assign(kLineSettingsFullCount, kMissing);
    // 0 asks for the level to be inverted along with the model; 1, used in the next test, keeps it
    // fixed.
    ls[kSetInvertGravityLevel] = 0.0;
    ResForwardInvers &e = *sc.engine;
    ASSERT_TRUE(sc.run());
    EXPECT_TRUE(e.Run.LevelInverted);
    EXPECT_EQ(e.Run.LevelDataset, 1);
    // The level is one more parameter after the 360 cells.
    EXPECT_EQ(e.ParamCount, kColumns * kRows + 1);
    // A missing level starts at 0 and moves to the data's offset.
    EXPECT_NEAR(ls[kSetGravityLevel], 1.5, 0.02);
}

TEST(InversionRun, GravityLevelIsKeptWhenNotInverted)
{
    BodyScene sc(true, false);
    arofdoubleM &ls = sc.s.lines[0].linesettings;
    ls.assign(kLineSettingsFullCount, kMissing);
    ls[kSetInvertGravityLevel] = 1.0; // 1: the level stays fixed
    ls[kSetGravityLevel] = 0.25;
    sc.settings.IterNumb = 1;
    ASSERT_TRUE(sc.run());
    EXPECT_FALSE(sc.engine->Run.LevelInverted);
    // Compared exactly: a fixed level may not move at all, not even by rounding.
    EXPECT_EQ(ls[kSetGravityLevel], 0.25);
}

}  // namespace KESTRANE_UNITY_ID
