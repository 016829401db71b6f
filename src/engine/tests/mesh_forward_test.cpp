/*
 * Runs CalcForwardMesh on small synthetic meshes and checks the calculated values, the matrix kept
 * between calls and the refusals. The helpers build a mesh and stations; calc() then makes a pool
 * for that one call and passes on the caller's MeshForwardState, so the state is what links one
 * call to the next. Expected numbers come from closed formulas, from levels added over cells that
 * contribute nothing, or from a second run that must agree exactly. Where a value must stay
 * untouched, it is preset to a marker such as -1 or -7 and compared afterwards.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <string>
#include <vector>

#include "forward_test_util.h"
#include "engine/mesh_forward.h"
#include "numerics/worker_pool.h"
#include "test_progress.h"

using namespace kestrane;
using kestrane::fixture::lineSurvey;
using kestrane::fixture::magneticSettings;

namespace KESTRANE_UNITY_ID {

// A mesh 100 m wide under a small hill, on relief points that run flat far past both ends.
MeshModel hillMesh()
{
    // Seven x nodes and six z nodes give 6 x 5 = 30 cells, a count that later tests rely on. No
    // cell value is set here, and such cells add exactly 0 to a result.
    MeshModel m;
    m.SetMesh({0, 10, 25, 40, 60, 80, 100}, {0, 3, 8, 15, 30, 60},
              {{-1e6, 245}, {0, 245}, {25, 250}, {40, 249}, {80, 245}, {1e6, 245}}, 0.0);
    return m;
}

// Changes the cell values only and leaves the nodes alone, so a matrix already built for the mesh
// stays usable.
void fill(MeshModel &m, double v)
{
    for (auto &col : m.grids[0])
        std::fill(col.begin(), col.end(), v);
}

// A point on the ground at the model top with a value of one method only.
obs point(int method, double x, int comp, double value = 1.0)
{
    obs p;
    p.position = x;
    // A station takes part in a run only if its observed value for the survey's method is not
    // kMissing; this is how the tests choose the stations.
    p.grav = method == kGravity ? value : kMissing;
    p.mag = method == kMagnetics ? value : kMissing;
    (method == kGravity ? p.gravcomp : p.magcomp) = comp;
    p.surfaceelevation = 250.0;
    return p;
}

obs gravityPoint(double x, int comp, double value = 1.0) { return point(kGravity, x, comp, value); }
obs magneticPoint(double x, int comp, double value = 1.0) { return point(kMagnetics, x, comp, value); }

// Whatever must outlive the call, such as the matrix, is in state: passing the same state again
// tests reuse, passing a new one forces a build.
Expected<void> calc(survey &s, const MeshModel &mesh, MeshForwardState &state, int threads = 1,
                    MeshForwardOptions options = {}, Progress *progress = nullptr)
{
    WorkerPool pool(8, threads);
    NullProgress quiet;
    return CalcForwardMesh(s, state, mesh, pool, progress ? *progress : quiet, options);
}

// ---- levels over an empty model ----

struct LevelCase {
    const char *name;
    int method;
    int comp;
    int rowkind;
    // Length the settings are cut to once entries 8 and 9 are written, counted from 0: a length of
    // 9 keeps the gravity level and drops the incident field flag, 8 drops both.
    int settingsSize;
    double entry8, entry9;
    double expected;
};

// The flag cases pin the rounding: 1.4 goes to 1 and adds 50000, while 1.5 goes to the even 2 and
// adds nothing, so a flag that is merely nonzero is not enough.
const LevelCase kLevelCases[] = {
    {"T gets the incident field", 1, 0, 0, 18, kMissing, 1, 50000},
    {"Tx gets it", 1, 3, 0, 18, kMissing, 1, 50000},
    {"Tz gets it", 1, 4, 0, 18, kMissing, 1, 50000},
    {"magnetic Grz does not", 1, 1, 0, 18, kMissing, 1, 0},
    {"magnetic Grx does not", 1, 2, 0, 18, kMissing, 1, 0},
    {"magnetic derivative row does not", 1, 0, 99, 18, kMissing, 1, 0},
    {"flag rounded half to even: 1.4 is on", 1, 0, 0, 18, kMissing, 1.4, 50000},
    {"flag 1.5 rounds to 2: off", 1, 0, 0, 18, kMissing, 1.5, 0},
    {"flag 0: off", 1, 0, 0, 18, kMissing, 0, 0},
    {"flag missing: off", 1, 0, 0, 18, kMissing, kMissing, 0},
    {"no entry 9: off", 1, 0, 0, 9, kMissing, 1, 0},
    {"Gz gets the gravity level", 0, 0, 0, 18, 2.5, kMissing, 2.5},
    {"gravity Grz does not", 0, 1, 0, 18, 2.5, kMissing, 0},
    {"gravity Grx does not", 0, 2, 0, 18, 2.5, kMissing, 0},
    {"gravity derivative row does not", 0, 0, 99, 18, 2.5, kMissing, 0},
    {"gravity level missing", 0, 0, 0, 18, kMissing, kMissing, 0},
    {"settings shorter than 9 entries", 0, 0, 0, 8, 2.5, kMissing, 0},
    {"exactly 9 entries", 0, 0, 0, 9, 2.5, kMissing, 2.5},
};

class Levels : public ::testing::TestWithParam<LevelCase> {};

TEST_P(Levels, AreAddedByTheLineRules)
{
    const LevelCase &c = GetParam();
    const MeshModel mesh = hillMesh();
    arofdoubleM settings = magneticSettings();
    // Both entries are written before the cut below, because index 9 no longer exists in a vector
    // of 9 entries.
    settings[kSetGravityLevel] = c.entry8;
    settings[kSetAddIncidentField] = c.entry9;
    settings.resize(static_cast<std::size_t>(c.settingsSize)); // entries 0 to 3 stay
    obs p = c.method == kMagnetics ? magneticPoint(30, c.comp) : gravityPoint(30, c.comp);
    p.rowkind = c.rowkind;
    survey s = lineSurvey(c.method, {p}, settings);
    MeshForwardState state;
    ASSERT_TRUE(calc(s, mesh, state));
    // Exact comparison works because the unset cells give 0, which leaves the level alone: 0 + 2.5
    // = 2.5.
    EXPECT_EQ(c.method == kMagnetics ? s.linepoints[0].magcalc : s.linepoints[0].gravcalc, c.expected);
}

INSTANTIATE_TEST_SUITE_P(Cases, Levels, ::testing::ValuesIn(kLevelCases), kestrane::fixture::CaseName());

// ---- the product and the station heights ----

TEST(CalcForwardMesh, CellsOfAThinSlabAddUpToTheSlab)
{
    // 20 cells of density 1 forming a slab 2 km wide and 1 m thick; station 1 m above it.
    MeshModel mesh;
    arofdoubleM x;
    for (int i = 0; i <= 10; ++i)
        x.push_back(-1000 + 200 * i);
    mesh.SetMesh(x, {0, 0.5, 1}, {}, 0.0);
    fill(mesh, 1.0);
    obs p = gravityPoint(0, kCompGz);
    p.surfaceelevation = 0;
    p.gravheight = 1.0;
    survey s = lineSurvey(kGravity, {p}, NewLineSettings());
    MeshForwardState state;
    ASSERT_TRUE(calc(s, mesh, state));
    // An infinite slab gives 2 pi x 0.0066732 = 0.041929. Cut off 1000 m to each side, with its
    // middle 1.5 m below the sensor, it keeps the share (2 / pi) atan(1000 / 1.5) = 0.99904, which
    // is 0.0418889.
    EXPECT_NEAR(s.linepoints[0].gravcalc, 0.0418889, 0.0418889 * 1e-3);
    // The result is linear in density, so -2 must give -2 times the slab through the matrix
    // already held in state.
    fill(mesh, -2.0);
    ASSERT_TRUE(calc(s, mesh, state));
    EXPECT_NEAR(s.linepoints[0].gravcalc, -2 * 0.0418889, 2 * 0.0418889 * 1e-3);
}

TEST(CalcForwardMesh, SensorHeightIsAboveTheGroundOrAnElevation)
{
    // A 1 x 1 m cell 100 m below the model top (elevation 500, the relief flat): a line mass for
    // gravity, a line dipole for magnetics.
    MeshModel mesh;
    mesh.SetMesh({-0.5, 0.5}, {99.5, 100.5}, {{-1e3, 500}, {1e3, 500}}, 0.0);
    ASSERT_EQ(mesh.reliefmax, 500.0);
    fill(mesh, 1.0);
    // Vertical attraction of the cell taken as a line mass, at horizontal distance x and depth d
    // below the sensor. For x = 50 and d = 85 it is 1.134444 / 9725 = 1.1665e-4.
    const auto lineMass = [](double x, double d) { return 2 * 0.0066732 * d / (x * x + d * d); };

    // The sensor is 20 - 5 = 15 m below the top and the cell centre 100 m below it, so d = 85.
    obs aboveGround = gravityPoint(50, kCompGz); // ground 20 m below the top, sensor 5 m up
    aboveGround.surfaceelevation = 480;
    aboveGround.gravheight = 5;
    // Height type 1 makes the height an elevation: 500 - 450 = 50 m below the top leaves d = 50,
    // and the ground at 480 must not enter.
    obs elevation = gravityPoint(50, kCompGz); // sensor at elevation 450
    elevation.gravheighttype = 1;
    elevation.gravheight = 450;
    elevation.surfaceelevation = 480;
    obs magnetic = magneticPoint(50, kCompT); // its own height fields, not the gravity ones
    // An observed gravity value makes this station count in the gravity run too, where gravheight
    // 5 must give d = 85 as for the first station.
    magnetic.grav = 7.0;
    magnetic.magheighttype = 1;
    magnetic.magheight = 470;
    magnetic.gravheight = 5;
    magnetic.surfaceelevation = 480;
    survey s = lineSurvey(kGravity, {aboveGround, elevation, magnetic}, NewLineSettings());
    MeshForwardState state;
    ASSERT_TRUE(calc(s, mesh, state));
    EXPECT_NEAR(s.linepoints[0].gravcalc, lineMass(50, 85), lineMass(50, 85) * 1e-3);
    EXPECT_NEAR(s.linepoints[1].gravcalc, lineMass(50, 50), lineMass(50, 50) * 1e-3);
    EXPECT_NEAR(s.linepoints[2].gravcalc, lineMass(50, 85), lineMass(50, 85) * 1e-3);

    s.method = kMagnetics;
    s.lines[0].linesettings = {90, 0, 50000, 0};
    // A new state holds no matrix, so the magnetic run builds its own instead of starting from the
    // gravity coefficients.
    MeshForwardState magState;
    ASSERT_TRUE(calc(s, mesh, magState));
    // The sensor elevation 470 is 30 m below the top, which leaves 100 - 30 = 70 m to the cell;
    // the gravity height would give 85.
    const double d = 70.0, x = 50.0;
    // With these settings the line dipole varies as (d^2 - x^2) / (x^2 + d^2)^2, here 10 x 2400 /
    // 7400^2 = 4.38e-4.
    const double dipole = 2e-4 * 50000 * (d * d - x * x) / std::pow(x * x + d * d, 2);
    EXPECT_NEAR(s.linepoints[2].magcalc, dipole, std::fabs(dipole) * 1e-3);
}

TEST(CalcForwardMesh, OnlyPointsWithAValueOfTheMethodAreWritten)
{
    const MeshModel mesh = hillMesh();
    std::vector<obs> points{gravityPoint(5, kCompGz), gravityPoint(15, kCompGz, kMissing),
                            magneticPoint(25, kCompT)};
    for (auto &p : points) {
        p.gravcalc = -1;
        p.magcalc = -2;
    }
    arofdoubleM settings = NewLineSettings();
    settings[kSetGravityLevel] = 3.0;
    survey s = lineSurvey(kGravity, points, settings);
    MeshForwardState state;
    ASSERT_TRUE(calc(s, mesh, state));
    EXPECT_EQ(s.linepoints[0].gravcalc, 3.0);
    EXPECT_EQ(s.linepoints[1].gravcalc, -1);
    EXPECT_EQ(s.linepoints[2].gravcalc, -1);
    for (const auto &p : s.linepoints)
        EXPECT_EQ(p.magcalc, -2);
    // The matrix holds the one station with a gravity value, not all three points, so a station's
    // index in the matrix can differ from its index in linepoints.
    EXPECT_EQ(state.forwardmatrix.dataCount(), 1);
}

TEST(CalcForwardMesh, NoDataOfTheMethodWritesNothing)
{
    const MeshModel mesh = hillMesh();
    obs p = magneticPoint(5, kCompT);
    p.gravcalc = -1;
    survey s = lineSurvey(kGravity, {p}, NewLineSettings());
    MeshForwardState state;
    ASSERT_TRUE(calc(s, mesh, state));
    EXPECT_EQ(s.linepoints[0].gravcalc, -1);
    // Having no stations is a success, not an error, and the matrix still knows the 6 x 5 = 30
    // cells.
    EXPECT_EQ(state.forwardmatrix.cellCount(), 30);
    EXPECT_EQ(state.forwardmatrix.dataCount(), 0);
}

// ---- when the matrix is built ----

TEST(CalcForwardMesh, MatrixIsBuiltOnlyWhenMissingOrStale)
{
    MeshModel mesh = hillMesh();
    fill(mesh, 0.3);
    survey s = lineSurvey(kGravity, {gravityPoint(5, kCompGz), gravityPoint(50, kCompGrz), gravityPoint(70, kCompGrx)},
                          NewLineSettings());
    MeshForwardState state;
    int builds = 0;
    MeshForwardOptions options;
    kestrane::fixture::TestProgress progress;
    // The test counts empty stage texts and expects exactly one for each matrix build and none
    // when the matrix is reused.
    progress.onStage = [&](const std::string &t) { builds += t.empty() ? 1 : 0; };

    ASSERT_TRUE(calc(s, mesh, state, 1, options, &progress));
    const double first = s.linepoints[1].gravcalc;
    ASSERT_TRUE(calc(s, mesh, state, 1, options, &progress));
    EXPECT_EQ(builds, 1);
    EXPECT_EQ(s.linepoints[1].gravcalc, first);

    // New cell values reuse the matrix.
    fill(mesh, 0.6);
    ASSERT_TRUE(calc(s, mesh, state, 1, options, &progress));
    EXPECT_EQ(builds, 1);
    // Doubling the cells doubles the result. The tolerance allows for rounding in the sums,
    // whereas the plain repeat above must be identical.
    EXPECT_NEAR(s.linepoints[1].gravcalc, 2 * first, 1e-15);

    // The flag alone forces a build although mesh and stations are unchanged. The build must clear
    // it, or later calls would build again each time.
    state.matrixdirty = true;
    ASSERT_TRUE(calc(s, mesh, state, 1, options, &progress));
    EXPECT_EQ(builds, 2);
    EXPECT_FALSE(state.matrixdirty);

    state.forwardmatrix.clear();
    ASSERT_TRUE(calc(s, mesh, state, 1, options, &progress));
    EXPECT_EQ(builds, 3);

    // Another point count is another set of stations: never read past the matrix.
    s.linepoints.push_back(gravityPoint(90, kCompGz));
    ASSERT_TRUE(calc(s, mesh, state, 1, options, &progress));
    EXPECT_EQ(builds, 4);
    EXPECT_EQ(state.forwardmatrix.dataCount(), 4);
}

TEST(CalcForwardMesh, SameValuesOnOneThreadAndOnSeveral)
{
    MeshModel mesh = hillMesh();
    // The values vary from cell to cell, so mixing up rows or columns would change the sums.
    for (std::size_t c = 0; c < mesh.grids[0].size(); ++c)
        for (std::size_t r = 0; r < mesh.grids[0][c].size(); ++r)
            mesh.grids[0][c][r] = std::sin(1.0 + c * 0.7 + r * 1.3);
    std::vector<obs> points;
    // The 23 stations run from x = -5 to 105, past both mesh ends, cycle through components 0 to 4
    // and do not divide evenly among 8 threads.
    for (int i = 0; i < 23; ++i)
        points.push_back(magneticPoint(-5 + 5 * i, i % 5));
    survey one = lineSurvey(kMagnetics, points, magneticSettings());
    survey many = one;
    MeshForwardState a, b;
    ASSERT_TRUE(calc(one, mesh, a, 1));
    // The results are compared exactly, so sharing the work among threads must not change the
    // order of additions within a station's sum; another order could alter the last digits.
    ASSERT_TRUE(calc(many, mesh, b, 8));
    for (std::size_t i = 0; i < points.size(); ++i)
        EXPECT_EQ(one.linepoints[i].magcalc, many.linepoints[i].magcalc) << i;
}

// ---- field settings ----

TEST(CalcForwardMesh, MissingFieldSettingsAreAskedForAndARefusalWritesNothing)
{
    MeshModel mesh = hillMesh();
    fill(mesh, 1.0);
    obs p = magneticPoint(30, kCompT);
    p.magcalc = -7;
    MeshForwardState state;
    int asked = 0;

    // The first pass has no callback, the second has one that refuses. Both must fail before a
    // matrix is built, and only the second may ask.
    for (const bool withProvider : {false, true}) {
        survey s = lineSurvey(kMagnetics, {p}, NewLineSettings());
        MeshForwardOptions options;
        if (withProvider)
            options.observationSettings = [&](arofdoubleM &) {
                ++asked;
                return false;
            };
        const auto r = calc(s, mesh, state, 1, options);
        ASSERT_FALSE(r);
        EXPECT_NE(r.error().message.find("magnetic field"), std::string::npos);
        EXPECT_EQ(s.linepoints[0].magcalc, -7);
        EXPECT_TRUE(state.forwardmatrix.empty());
    }
    EXPECT_EQ(asked, 1);

    // Confirmed but still without an azimuth: refused as well.
    survey s = lineSurvey(kMagnetics, {p}, {60, 5, 50000});
    MeshForwardOptions options;
    options.observationSettings = [](arofdoubleM &ls) {
        ls.resize(kLineSettingsFullCount, kMissing);
        return true;
    };
    EXPECT_FALSE(calc(s, mesh, state, 1, options));
    EXPECT_EQ(s.linepoints[0].magcalc, -7);

    // Filled in by the user: the calculation runs with them.
    options.observationSettings = [](arofdoubleM &ls) {
        ls = magneticSettings();
        return true;
    };
    s.lines[0].linesettings = {60, 5, 50000};
    ASSERT_TRUE(calc(s, mesh, state, 1, options));
    // The callback edits the line's own settings, so what the user filled in stays with the survey
    // after the run.
    EXPECT_EQ(s.lines[0].linesettings.size(), static_cast<std::size_t>(kLineSettingsFullCount));
    EXPECT_NE(s.linepoints[0].magcalc, -7);
}

TEST(CalcForwardMesh, CellValuesThatDoNotFitTheMeshAreRefused)
{
    MeshModel mesh = hillMesh();
    // Leaves five columns of cell values against the six that the nodes define.
    mesh.grids[0].pop_back();
    survey s = lineSurvey(kGravity, {gravityPoint(30, kCompGz)}, NewLineSettings());
    s.linepoints[0].gravcalc = -1;
    MeshForwardState state;
    EXPECT_FALSE(calc(s, mesh, state));
    EXPECT_EQ(s.linepoints[0].gravcalc, -1);
}

// ---- infinite borders ----

struct InfiniteCase {
    double entry17;
    // Distance added on each side: entry 17 itself where it is accepted (5000 and 1.5), otherwise
    // the mesh width of 100, as for kMissing, 1 and 1e7.
    double expectedWidth;
};

class InfiniteBorders : public ::testing::TestWithParam<InfiniteCase> {};

TEST_P(InfiniteBorders, WidenACopyAndLeaveTheMeshAlone)
{
    const InfiniteCase c = GetParam();
    const MeshModel mesh = hillMesh(); // 100 m wide
    const MeshModel before = mesh;
    std::vector<obs> points;
    for (int i = 0; i < 9; ++i)
        points.push_back(gravityPoint(12.0 * i, i % 3));
    arofdoubleM settings(kLineSettingsFullCount, kMissing);
    settings[kSetHorizontalInfinity] = c.entry17;
    survey s = lineSurvey(kGravity, points, settings);
    s.infinitenodes = true;
    MeshForwardState state;
    MeshForwardOptions options;
    // The bottom goes down by this fraction of the widening: with 5000 the deepest node moves by
    // 500, from 60 to 560.
    options.verticalInfinity = 0.1;
    ASSERT_TRUE(calc(s, mesh, state, 4, options));
    EXPECT_EQ(mesh.xnodes, before.xnodes);
    EXPECT_EQ(mesh.znodes, before.znodes);
    EXPECT_EQ(mesh.relief, before.relief);

    // The same matrix as a mesh that really has the widened ends and the lowered bottom: the
    // lowered deepest node reaches every node through the relief-following rule.
    arofdoubleM x = mesh.xnodes, z = mesh.znodes;
    x.front() -= c.expectedWidth;
    x.back() += c.expectedWidth;
    z.back() += 0.1 * c.expectedWidth;
    MeshModel wide;
    wide.SetMesh(x, z, {{-1e6, 245}, {0, 245}, {25, 250}, {40, 249}, {80, 245}, {1e6, 245}}, 0.0);
    // The comparison holds only because the relief is flat at 245 beyond both ends: a node moved
    // from 0 to -5000 keeps the same relief.
    ASSERT_EQ(wide.relief, mesh.relief);
    survey t = lineSurvey(kGravity, points, NewLineSettings());
    MeshForwardState direct;
    ASSERT_TRUE(calc(t, wide, direct, 1));
    // Equality is exact although one matrix was built on four threads from a widened copy and the
    // other on one thread from a mesh set up wide.
    EXPECT_TRUE(direct.forwardmatrix == state.forwardmatrix);
}

INSTANTIATE_TEST_SUITE_P(Entry17, InfiniteBorders,
                         ::testing::Values(InfiniteCase{5000, 5000}, InfiniteCase{kMissing, 100},
                                           InfiniteCase{1, 100}, InfiniteCase{1e7, 100},
                                           InfiniteCase{1.5, 1.5}));

// ---- bounded memory and finite results ----

// 30,000 stations on a 2000 x 1000 cell mesh would need 480 GB: refused from the estimate,
// before anything is allocated, with the numbers in the message.
TEST(CalcForwardMesh, AMatrixBeyondTheMemoryIsRefusedBeforeAllocation)
{
    // 2001 x 1001 nodes make 2000 x 1000 cells. At 8 bytes a value the matrix needs 30000 x 2e6 x
    // 8 = 4.8e11 bytes, shown as 480.0 GB in powers of ten.
    arofdoubleM x(2001), z(1001);
    for (std::size_t i = 0; i < x.size(); ++i)
        x[i] = static_cast<double>(i);
    for (std::size_t j = 0; j < z.size(); ++j)
        z[j] = static_cast<double>(j);
    MeshModel mesh;
    mesh.SetMesh(x, z, {{-1e6, 245}, {1e6, 245}}, 0.0);
    std::vector<obs> points;
    for (int k = 0; k < 30000; ++k)
        points.push_back(gravityPoint(0.05 * k, kCompGz));
    survey s = lineSurvey(kGravity, points, NewLineSettings());
    MeshForwardState state;
    const Expected<void> done = calc(s, mesh, state);
    ASSERT_FALSE(done);
    EXPECT_EQ(done.error().message,
              "The line is too large for a mesh model: 30000 stations \u00d7 2000000 cells needs "
              "480.0 GB.");
    EXPECT_TRUE(state.forwardmatrix.empty());
    EXPECT_EQ(s.linepoints[0].gravcalc, kMissing) << "nothing calculated";
}

TEST(CalcForwardMesh, TheBudgetDecidesAndAMatrixWithinItIsBuilt)
{
    const MeshModel mesh = hillMesh(); // 30 cells
    survey s = lineSurvey(kGravity, {gravityPoint(30, kCompGz), gravityPoint(50, kCompGz)},
                          NewLineSettings());
    MeshForwardOptions options;
    // One byte less than needed must fail, while exactly the needed size, set below, must pass:
    // the limit is inclusive.
    options.memoryBudget = ForwardMatrixBytes(30, 2) - 1;
    MeshForwardState state;
    const Expected<void> refused = calc(s, mesh, state, 1, options);
    ASSERT_FALSE(refused);
    EXPECT_NE(refused.error().message.find("2 stations \u00d7 30 cells"), std::string::npos);
    options.memoryBudget = ForwardMatrixBytes(30, 2);
    EXPECT_TRUE(calc(s, mesh, state, 1, options));
}

// A cell value or a level that is not a finite number never gives a "successful" forward: the
// message names the station and the values calculated before stay.
TEST(CalcForwardMesh, ANonFiniteResultIsRefusedAndTheLastValuesStay)
{
    struct Case {
        const char *name;
        double cell;
        double level;
    } cases[] = {
        {"cell value NaN", std::nan(""), 0.0},
        {"cell value infinite", HUGE_VAL, 0.0},
        {"cell value minus infinity", -HUGE_VAL, 0.0},
        {"level infinite", 0.0, HUGE_VAL},
    };
    for (const Case &c : cases) {
        MeshModel mesh = hillMesh();
        fill(mesh, c.cell);
        arofdoubleM settings = NewLineSettings();
        // Makes sure index 8 exists; std::max keeps settings that are already longer from being
        // cut.
        settings.resize(std::max<std::size_t>(settings.size(), 9), kMissing);
        settings[8] = c.level;
        survey s = lineSurvey(kGravity, {gravityPoint(30, kCompGz), gravityPoint(50, kCompGz)}, settings);
        // For both old values to survive, the results must be checked before the first one is
        // written to a point.
        s.linepoints[0].gravcalc = 7.0;
        s.linepoints[1].gravcalc = 8.0;
        MeshForwardState state;
        const Expected<void> done = calc(s, mesh, state);
        ASSERT_FALSE(done) << c.name;
        EXPECT_NE(done.error().message.find("30"), std::string::npos) << done.error().message;
        EXPECT_EQ(s.linepoints[0].gravcalc, 7.0) << c.name;
        EXPECT_EQ(s.linepoints[1].gravcalc, 8.0) << c.name;
    }
}

}  // namespace KESTRANE_UNITY_ID
