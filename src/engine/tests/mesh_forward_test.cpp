#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <string>
#include <vector>

#include "engine/mesh_forward.h"
#include "numerics/worker_pool.h"

using namespace kestrane;

namespace {

// A mesh with the relief-following node rule: without relief the Z node itself, with relief
// min((1 + f (R - r_i) / zlast) z_j + r_i, R + z_j), zlast being the deepest Z node.
struct FakeMesh {
    arofdoubleM xnodes;
    arofdoubleM znodes;
    arofdoubleM relief; // depth of the ground below the model top per X node; empty = none
    double topocoef = 1.0;
    double modelTop = 0.0;
    ararofdoubleM grid;
    mutable int nodeCalls = 0;

    double nodeZ(int i, int j, double deepest) const
    {
        ++nodeCalls;
        const double z = j + 1 == static_cast<int>(znodes.size()) ? deepest : znodes[static_cast<std::size_t>(j)];
        if (relief.empty())
            return z;
        const double R = *std::max_element(relief.begin(), relief.end());
        const double r = relief[static_cast<std::size_t>(i)];
        return std::min((1 + topocoef * (R - r) / deepest) * z + r, R + z);
    }

    MeshForwardModel model() const
    {
        MeshForwardModel m;
        m.xnodes = xnodes;
        m.zNodes = static_cast<int>(znodes.size());
        m.deepestZNode = znodes.back();
        m.modelTop = modelTop;
        m.nodeZ = [this](int i, int j, double d) { return nodeZ(i, j, d); };
        m.grid = &grid;
        return m;
    }

    void fill(double v)
    {
        grid.assign(xnodes.size() - 1, arofdoubleM(znodes.size() - 1, v));
    }
};

FakeMesh smallMesh()
{
    FakeMesh m;
    m.xnodes = {0, 10, 25, 40, 60, 80, 100};
    m.znodes = {0, 3, 8, 15, 30, 60};
    m.relief = {0, 2, 5, 4, 1, 0, 0};
    m.modelTop = 250.0;
    m.fill(0.0);
    return m;
}

ForwardPoint gravityPoint(double x, int comp, double value = 1.0)
{
    ForwardPoint p;
    p.position = x;
    p.grav = value;
    p.gravcomp = comp;
    p.surfaceelevation = 250.0;
    return p;
}

ForwardPoint magneticPoint(double x, int comp, double value = 1.0)
{
    ForwardPoint p;
    p.position = x;
    p.mag = value;
    p.magcomp = comp;
    p.surfaceelevation = 250.0;
    return p;
}

arofdoubleM magneticSettings()
{
    arofdoubleM s(18, kMissing);
    s[0] = 60;
    s[1] = 5;
    s[2] = 50000;
    s[3] = 20;
    return s;
}

Expected<void> calc(std::vector<ForwardPoint> &points, arofdoubleM &settings, int method,
                    const FakeMesh &mesh, MeshForwardState &state, int threads = 1,
                    MeshForwardOptions options = {})
{
    WorkerPool pool(8, threads);
    return CalcForwardMesh(state, points, settings, method, mesh.model(), pool, options);
}

} // namespace

// ---- levels over an empty model ----

struct LevelCase {
    const char *name;
    int method;
    int comp;
    int rowkind;
    int settingsSize;
    double entry8, entry9;
    double expected;
};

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
    const FakeMesh mesh = smallMesh();
    arofdoubleM settings = magneticSettings();
    if (c.settingsSize > 8)
        settings[8] = c.entry8;
    if (c.settingsSize > 9)
        settings[9] = c.entry9;
    settings.resize(static_cast<std::size_t>(c.settingsSize)); // entries 0 to 3 stay
    ForwardPoint p = c.method == kMethodMagnetics ? magneticPoint(30, c.comp) : gravityPoint(30, c.comp);
    p.rowkind = c.rowkind;
    std::vector<ForwardPoint> points{p};
    MeshForwardState state;
    ASSERT_TRUE(calc(points, settings, c.method, mesh, state));
    EXPECT_EQ(c.method == kMethodMagnetics ? points[0].magcalc : points[0].gravcalc, c.expected);
}

INSTANTIATE_TEST_SUITE_P(Cases, Levels, ::testing::ValuesIn(kLevelCases), [](const auto &info) {
    std::string n = info.param.name;
    for (char &ch : n)
        if (!std::isalnum(static_cast<unsigned char>(ch)))
            ch = '_';
    return n;
});

// ---- the product and the station heights ----

TEST(CalcForwardMesh, CellsOfAThinSlabAddUpToTheSlab)
{
    // 20 cells of density 1 forming a slab 2 km wide and 1 m thick; station 1 m above it.
    FakeMesh mesh;
    for (int i = 0; i <= 10; ++i)
        mesh.xnodes.push_back(-1000 + 200 * i);
    mesh.znodes = {0, 0.5, 1};
    mesh.fill(1.0);
    ForwardPoint p = gravityPoint(0, 0);
    p.surfaceelevation = 0;
    p.gravheight = 1.0;
    std::vector<ForwardPoint> points{p};
    arofdoubleM settings;
    MeshForwardState state;
    ASSERT_TRUE(calc(points, settings, kMethodGravity, mesh, state));
    EXPECT_NEAR(points[0].gravcalc, 0.0418889, 0.0418889 * 1e-3);
    for (auto &col : mesh.grid)
        std::fill(col.begin(), col.end(), -2.0);
    ASSERT_TRUE(calc(points, settings, kMethodGravity, mesh, state));
    EXPECT_NEAR(points[0].gravcalc, -2 * 0.0418889, 2 * 0.0418889 * 1e-3);
}

TEST(CalcForwardMesh, SensorHeightIsAboveTheGroundOrAnElevation)
{
    // A 1 x 1 m cell 100 m below the model top (elevation 500): a line mass.
    FakeMesh mesh;
    mesh.xnodes = {-0.5, 0.5};
    mesh.znodes = {99.5, 100.5};
    mesh.modelTop = 500;
    mesh.fill(1.0);
    const auto lineMass = [](double x, double d) { return 2 * 0.0066732 * d / (x * x + d * d); };

    ForwardPoint aboveGround = gravityPoint(50, 0); // ground 20 m below the top, sensor 5 m up
    aboveGround.surfaceelevation = 480;
    aboveGround.gravheight = 5;
    ForwardPoint elevation = gravityPoint(50, 0); // sensor at elevation 450
    elevation.gravheighttype = 1;
    elevation.gravheight = 450;
    elevation.surfaceelevation = 480;
    ForwardPoint magnetic = magneticPoint(50, 0); // the magnetic height fields, not the gravity ones
    magnetic.grav = 7.0;
    magnetic.magheighttype = 1;
    magnetic.magheight = 470;
    magnetic.gravheight = 5;
    magnetic.surfaceelevation = 480;
    std::vector<ForwardPoint> points{aboveGround, elevation, magnetic};
    arofdoubleM settings;
    MeshForwardState state;
    ASSERT_TRUE(calc(points, settings, kMethodGravity, mesh, state));
    EXPECT_NEAR(points[0].gravcalc, lineMass(50, 100 - 15), lineMass(50, 85) * 1e-3);
    EXPECT_NEAR(points[1].gravcalc, lineMass(50, 100 - 50), lineMass(50, 50) * 1e-3);
    EXPECT_NEAR(points[2].gravcalc, lineMass(50, 85), lineMass(50, 85) * 1e-3);

    arofdoubleM field = {90, 0, 50000, 0};
    MeshForwardState magState;
    ASSERT_TRUE(calc(points, field, kMethodMagnetics, mesh, magState));
    const double d = 70.0, x = 50.0;
    const double dipole = 2e-4 * 50000 * (d * d - x * x) / std::pow(x * x + d * d, 2);
    EXPECT_NEAR(points[2].magcalc, dipole, std::fabs(dipole) * 1e-3);
}

TEST(CalcForwardMesh, OnlyPointsWithAValueOfTheMethodAreWritten)
{
    const FakeMesh mesh = smallMesh();
    std::vector<ForwardPoint> points{gravityPoint(5, 0), gravityPoint(15, 0, kMissing), magneticPoint(25, 0)};
    for (auto &p : points) {
        p.gravcalc = -1;
        p.magcalc = -2;
    }
    arofdoubleM settings(18, kMissing);
    settings[8] = 3.0;
    MeshForwardState state;
    ASSERT_TRUE(calc(points, settings, kMethodGravity, mesh, state));
    EXPECT_EQ(points[0].gravcalc, 3.0);
    EXPECT_EQ(points[1].gravcalc, -1);
    EXPECT_EQ(points[2].gravcalc, -1);
    for (const auto &p : points)
        EXPECT_EQ(p.magcalc, -2);
    EXPECT_EQ(state.forwardmatrix.dataCount(), 1);
}

TEST(CalcForwardMesh, NoDataOfTheMethodWritesNothing)
{
    const FakeMesh mesh = smallMesh();
    std::vector<ForwardPoint> points{magneticPoint(5, 0)};
    arofdoubleM settings;
    MeshForwardState state;
    ASSERT_TRUE(calc(points, settings, kMethodGravity, mesh, state));
    EXPECT_EQ(points[0].gravcalc, kMissing);
    EXPECT_EQ(state.forwardmatrix.cellCount(), 30);
    EXPECT_EQ(state.forwardmatrix.dataCount(), 0);
}

// ---- when the matrix is built ----

TEST(CalcForwardMesh, MatrixIsBuiltOnlyWhenMissingOrStale)
{
    FakeMesh mesh = smallMesh();
    mesh.fill(0.3);
    std::vector<ForwardPoint> points{gravityPoint(5, 0), gravityPoint(50, 1), gravityPoint(70, 2)};
    arofdoubleM settings;
    MeshForwardState state;
    int builds = 0;
    MeshForwardOptions options;
    options.status = [&](const std::string &t) { builds += t.empty() ? 1 : 0; };

    ASSERT_TRUE(calc(points, settings, kMethodGravity, mesh, state, 1, options));
    const double first = points[1].gravcalc;
    ASSERT_TRUE(calc(points, settings, kMethodGravity, mesh, state, 1, options));
    EXPECT_EQ(builds, 1);
    EXPECT_EQ(points[1].gravcalc, first);

    // New cell values reuse the matrix.
    mesh.fill(0.6);
    ASSERT_TRUE(calc(points, settings, kMethodGravity, mesh, state, 1, options));
    EXPECT_EQ(builds, 1);
    EXPECT_NEAR(points[1].gravcalc, 2 * first, 1e-15);

    state.matrixdirty = true;
    ASSERT_TRUE(calc(points, settings, kMethodGravity, mesh, state, 1, options));
    EXPECT_EQ(builds, 2);
    EXPECT_FALSE(state.matrixdirty);

    state.forwardmatrix.clear();
    ASSERT_TRUE(calc(points, settings, kMethodGravity, mesh, state, 1, options));
    EXPECT_EQ(builds, 3);

    // Another point count is another set of stations: never read past the matrix.
    points.push_back(gravityPoint(90, 0));
    ASSERT_TRUE(calc(points, settings, kMethodGravity, mesh, state, 1, options));
    EXPECT_EQ(builds, 4);
    EXPECT_EQ(state.forwardmatrix.dataCount(), 4);
}

TEST(CalcForwardMesh, SameValuesOnOneThreadAndOnSeveral)
{
    FakeMesh mesh = smallMesh();
    for (std::size_t c = 0; c < mesh.grid.size(); ++c)
        for (std::size_t r = 0; r < mesh.grid[c].size(); ++r)
            mesh.grid[c][r] = std::sin(1.0 + c * 0.7 + r * 1.3);
    std::vector<ForwardPoint> points;
    for (int i = 0; i < 23; ++i)
        points.push_back(magneticPoint(-5 + 5 * i, i % 5));
    arofdoubleM settings = magneticSettings();
    MeshForwardState one, many;
    auto a = points, b = points;
    ASSERT_TRUE(calc(a, settings, kMethodMagnetics, mesh, one, 1));
    ASSERT_TRUE(calc(b, settings, kMethodMagnetics, mesh, many, 8));
    for (std::size_t i = 0; i < points.size(); ++i)
        EXPECT_EQ(a[i].magcalc, b[i].magcalc) << i;
}

// ---- field settings ----

TEST(CalcForwardMesh, MissingFieldSettingsAreAskedForAndARefusalWritesNothing)
{
    FakeMesh mesh = smallMesh();
    mesh.fill(1.0);
    std::vector<ForwardPoint> points{magneticPoint(30, 0)};
    points[0].magcalc = -7;
    MeshForwardState state;
    int asked = 0;

    for (const bool withProvider : {false, true}) {
        arofdoubleM settings(18, kMissing);
        MeshForwardOptions options;
        if (withProvider)
            options.observationSettings = [&](arofdoubleM &) {
                ++asked;
                return false;
            };
        const auto r = calc(points, settings, kMethodMagnetics, mesh, state, 1, options);
        ASSERT_FALSE(r);
        EXPECT_NE(r.error().message.find("magnetic field"), std::string::npos);
        EXPECT_EQ(points[0].magcalc, -7);
        EXPECT_TRUE(state.forwardmatrix.empty());
    }
    EXPECT_EQ(asked, 1);

    // Confirmed but still without an azimuth: refused as well.
    arofdoubleM settings{60, 5, 50000};
    MeshForwardOptions options;
    options.observationSettings = [](arofdoubleM &s) {
        s.resize(18, kMissing);
        return true;
    };
    EXPECT_FALSE(calc(points, settings, kMethodMagnetics, mesh, state, 1, options));
    EXPECT_EQ(points[0].magcalc, -7);

    // Filled in by the user: the calculation runs with them.
    options.observationSettings = [](arofdoubleM &s) {
        s = magneticSettings();
        return true;
    };
    settings = {60, 5, 50000};
    ASSERT_TRUE(calc(points, settings, kMethodMagnetics, mesh, state, 1, options));
    EXPECT_EQ(settings.size(), 18u);
    EXPECT_NE(points[0].magcalc, -7);
}

TEST(CalcForwardMesh, CellValuesThatDoNotFitTheMeshAreRefused)
{
    FakeMesh mesh = smallMesh();
    mesh.grid.pop_back();
    std::vector<ForwardPoint> points{gravityPoint(30, 0)};
    arofdoubleM settings;
    MeshForwardState state;
    EXPECT_FALSE(calc(points, settings, kMethodGravity, mesh, state));
    EXPECT_EQ(points[0].gravcalc, kMissing);
}

// ---- infinite borders ----

struct InfiniteCase {
    double entry17;
    double expectedWidth;
};

class InfiniteBorders : public ::testing::TestWithParam<InfiniteCase> {};

TEST_P(InfiniteBorders, WidenTheCopyAndLeaveTheMeshAlone)
{
    const InfiniteCase c = GetParam();
    const FakeMesh mesh = smallMesh(); // 100 m wide
    const FakeMesh before = mesh;
    std::vector<ForwardPoint> points;
    for (int i = 0; i < 9; ++i)
        points.push_back(gravityPoint(12.0 * i, i % 3));
    arofdoubleM settings(18, kMissing);
    settings[17] = c.entry17;
    MeshForwardState state;
    MeshForwardOptions options;
    options.infinitenodes = true;
    options.verticalInfinity = 0.1;
    ASSERT_TRUE(calc(points, settings, kMethodGravity, mesh, state, 4, options));
    EXPECT_EQ(mesh.xnodes, before.xnodes);
    EXPECT_EQ(mesh.znodes, before.znodes);

    // The same matrix from the widened nodes and the lowered deepest Z node, built directly.
    FakeMesh wide = mesh;
    wide.xnodes.front() -= c.expectedWidth;
    wide.xnodes.back() += c.expectedWidth;
    wide.znodes.back() += 0.1 * c.expectedWidth;
    arofdoubleM depth;
    for (std::size_t i = 0; i < wide.xnodes.size(); ++i)
        for (std::size_t j = 0; j < wide.znodes.size(); ++j)
            depth.push_back(wide.nodeZ(static_cast<int>(i), static_cast<int>(j), wide.znodes.back()));
    std::vector<ForwardStation> stations;
    for (const auto &p : points)
        stations.push_back({p.position, 250.0 - p.surfaceelevation - p.gravheight, p.gravcomp, false});
    WorkerPool pool(1, 1);
    ForwardMatrix direct;
    BuildForwardMatrix(direct, {wide.xnodes, depth, static_cast<int>(wide.znodes.size())}, stations,
                       kMethodGravity, {}, pool);
    ASSERT_EQ(direct.cellCount(), state.forwardmatrix.cellCount());
    ASSERT_EQ(direct.dataCount(), state.forwardmatrix.dataCount());
    EXPECT_TRUE(direct == state.forwardmatrix);
}

INSTANTIATE_TEST_SUITE_P(Entry17, InfiniteBorders,
                         ::testing::Values(InfiniteCase{5000, 5000}, InfiniteCase{kMissing, 100},
                                           InfiniteCase{1, 100}, InfiniteCase{1e7, 100},
                                           InfiniteCase{1.5, 1.5}));
