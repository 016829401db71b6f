// Euler deconvolution: sources recovered from exact analytic fields of known homogeneity (a gravity
// cylinder, a magnetic cylinder, a thin magnetic dike), the automatic index, the window rules,
// the rejections, and the calculation end to end from observed values through the derivatives.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>

#include "numerics/worker_pool.h"
#include "survey/mesh_model.h"
#include "transforms/derivatives.h"
#include "transforms/euler.h"

using namespace kestrane;

namespace KESTRANE_UNITY_ID {

using cplx = std::complex<double>;

// A two-dimensional source of homogeneity degree -p at (x0, z0), z downwards: the field is
// Re(c / zeta^p) with zeta = (x - x0) + i (z0 - z), which is harmonic; its derivatives follow from
// d zeta / dx = 1 and d zeta / dz = -i.
struct Source {
    const char *name;
    int p;     // structural index
    cplx c;    // strength and direction
    double x0, z0;
    int method;
};

struct Field {
    double t, tx, tz;
};

Field fieldOf(const Source &s, double x, double z)
{
    const cplx zeta(x - s.x0, s.z0 - z);
    const cplx base = s.c * std::pow(zeta, -s.p);
    const cplx d = -double(s.p) * s.c * std::pow(zeta, -s.p - 1);
    return {base.real(), d.real(), (cplx(0, -1) * d).real()};
}

const Source kGravityCylinder {"gravity cylinder", 1, cplx(0, 1000), 200, 50, kGravity};
const Source kMagneticCylinder {"magnetic cylinder", 2, 5e5 * std::polar(1.0, 0.7), 200, 50,
                                kMagnetics};
const Source kMagneticDike {"thin magnetic dike", 1, 3e3 * std::polar(1.0, -1.1), 200, 50,
                            kMagnetics};

// Stations at ground level (model top 0) every `spacing` metres over [0, length], the exact
// field, its derivatives and a background in the slots of the source's method.
LinePoints analyticLine(const Source &s, double background, double spacing = 2.0,
                   double length = 400.0)
{
    LinePoints points;
    for (double x = 0; x <= length + 1e-9; x += spacing) {
        obs p;
        p.position = p.x = x;
        p.z = p.surfaceelevation = 0.0;
        p.deriv.fill(kMissing);
        const Field f = fieldOf(s, x, 0.0);
        const DerivativeSlots slots = SlotsOf(s.method);
        p.deriv[std::size_t(slots.field)] = f.t + background;
        p.deriv[std::size_t(slots.horizontal)] = f.tx;
        p.deriv[std::size_t(slots.vertical)] = f.tz;
        (s.method == kMagnetics ? p.mag : p.grav) = f.t + background;
        (s.method == kMagnetics ? p.grav : p.mag) = kMissing;
        points.push_back(p);
    }
    return points;
}

EulerSection flatSection(double length = 400.0, double bottom = 300.0)
{
    EulerSection s;
    s.modelTop = 0.0;
    for (double x = 0; x <= length + 1e-9; x += 10) {
        s.xnodes.push_back(x);
        s.relief.push_back(0.0);
    }
    s.lastZNode = bottom;
    s.bottom = bottom;
    return s;
}

EulerLine lineOf(const LinePoints &points, int method, EulerSection section = flatSection())
{
    EulerLine l;
    l.points = &points;
    l.method = method;
    l.section = std::move(section);
    l.range = EulerRobustRange(points, method).value_or(1.0);
    return l;
}

int stationAt(const LinePoints &points, double position)
{
    for (std::size_t i = 0; i < points.size(); ++i)
        if (std::fabs(points[i].position - position) < 1e-9)
            return int(i);
    return -1;
}

arofdoubleM solveAt(const EulerLine &line, double position, double N, double w,
                    int iterations = 30, std::uint64_t seed = 7)
{
    std::mt19937_64 rng(seed);
    arofdoubleM result;
    GETEDresults1(line, stationAt(*line.points, position), iterations, result, N, w, rng);
    return result;
}

TEST(BoundedArtanhTransform, RoundTripsAndDerivative)
{
    const BoundedArtanhTransform t(-50.0, 250.0, 0.9);
    for (double p : {-49.0, -10.0, 0.0, 33.3, 100.0, 249.0}) {
        EXPECT_NEAR(t.fromModel(t.toModel(p)), p, 1e-9 * 300);
        const double m = t.toModel(p), h = 1e-5;
        const double numeric = (t.fromModel(m + h) - t.fromModel(m - h)) / (2 * h);
        EXPECT_NEAR(t.derivative(p), numeric, 1e-6 * std::fabs(numeric)) << p;
    }
    // Out of range values stay finite.
    EXPECT_TRUE(std::isfinite(t.toModel(1e6)));
    EXPECT_TRUE(std::isfinite(t.toModel(-1e6)));
}

TEST(Euler, RecoversExactSourcesWithTheirIndex)
{
    constexpr double kBackground = 3.25;
    for (const Source &s : {kGravityCylinder, kMagneticCylinder, kMagneticDike}) {
        SCOPED_TRACE(s.name);
        const LinePoints points = analyticLine(s, kBackground);
        const EulerLine line = lineOf(points, s.method);
        for (double station : {200.0, 180.0, 230.0}) {
            const arofdoubleM r = solveAt(line, station, double(s.p), 60.0);
            ASSERT_EQ(r.size(), 5u) << station;
            EXPECT_NEAR(r[0], s.x0, 1e-3 * s.z0) << station;
            EXPECT_NEAR(r[1], s.z0, 1e-3 * s.z0) << station;
            EXPECT_NEAR(r[2], -kBackground, 1e-3 * std::fabs(kBackground)) << station;
            EXPECT_LT(r[3], 0.1) << station;
            EXPECT_EQ(r[4], double(s.p));
        }
    }
}

// The background must lie within the field's range in the window for the search to reach it,
// so the sign-changing magnetic fields are used, with windows that span their anomalies.
TEST(Euler, AutomaticIndexIsReproducibleAndNearTheTruth)
{
    struct Case {
        Source source;
        double window;
    };
    for (const Case &c : {Case {kMagneticCylinder, 120.0}, Case {kMagneticDike, 150.0}}) {
        SCOPED_TRACE(c.source.name);
        const LinePoints points = analyticLine(c.source, 0.0);
        const EulerLine line = lineOf(points, c.source.method);
        for (std::uint64_t seed : {12345u, 2u, 3u}) {
            const arofdoubleM a = solveAt(line, 200.0, kEulerAutoIndex, c.window, 30, seed);
            const arofdoubleM b = solveAt(line, 200.0, kEulerAutoIndex, c.window, 30, seed);
            ASSERT_EQ(a.size(), 5u);
            EXPECT_EQ(a, b);
            EXPECT_NEAR(a[4], double(c.source.p), 0.25) << seed;
        }
    }
}

TEST(Euler, SolvingALineDoesNotDependOnThreads)
{
    const LinePoints points = analyticLine(kMagneticCylinder, 1.0, 4.0);
    const EulerLine line = lineOf(points, kMagnetics);
    EulerSettings settings;
    settings.structuralIndex = kEulerAutoIndex;
    settings.windowSize = 40.0;
    const ardec serial = EulerSolveLine(line, settings, 99);
    WorkerPool pool(8, 4);
    const ardec parallel = EulerSolveLine(line, settings, 99, &pool);
    ASSERT_FALSE(serial.empty());
    EXPECT_EQ(serial, parallel);
}

TEST(Euler, FiveWindowPointsAreNeeded)
{
    const LinePoints points = analyticLine(kGravityCylinder, 0.0, 10.0);
    const EulerLine line = lineOf(points, kGravity);
    // From the first station: 30 m holds 4 points, 40 m holds 5.
    EXPECT_TRUE(solveAt(line, 0.0, 1.0, 30.0).empty());
    EXPECT_EQ(solveAt(line, 0.0, 1.0, 40.0).size(), 5u);
}

TEST(Euler, SolutionsFarFromTheStationAreRejected)
{
    // Far sources converge slowly (the window sees little of their field): many iterations.
    const LinePoints points = analyticLine(kGravityCylinder, 0.0, 1.0);
    const EulerLine line = lineOf(points, kGravity);
    // Window 20 m: a source 90 m away (within 4.75 w = 95 m) is found, one 98 m away is not.
    const arofdoubleM near = solveAt(line, 110.0, 1.0, 20.0, 2000);
    ASSERT_EQ(near.size(), 5u);
    EXPECT_NEAR(near[0], 200.0, 0.05);
    EXPECT_NEAR(near[1], 50.0, 0.05);
    EXPECT_TRUE(solveAt(line, 102.0, 1.0, 20.0, 2000).empty());
    // The automatic window goes on to larger windows and finds it.
    EulerLine growing = line;
    growing.autoWindow = true;
    const arofdoubleM grown = solveAt(growing, 102.0, 1.0, 20.0, 2000);
    ASSERT_EQ(grown.size(), 5u);
    EXPECT_NEAR(grown[0], 200.0, 0.05);
}

TEST(Euler, SolutionOutsideTheModelEndsTheStation)
{
    const LinePoints points = analyticLine(kGravityCylinder, 0.0);
    ASSERT_EQ(solveAt(lineOf(points, kGravity), 160.0, 1.0, 60.0).size(), 5u);
    // A valley 80 m deep around the source: the source lies above the relief there.
    EulerSection valley = flatSection();
    for (std::size_t i = 0; i < valley.xnodes.size(); ++i)
        if (std::fabs(valley.xnodes[i] - 200.0) < 25.0)
            valley.relief[i] = 80.0;
    EulerLine line = lineOf(points, kGravity, valley);
    EXPECT_TRUE(solveAt(line, 160.0, 1.0, 60.0).empty());
    line.autoWindow = true;
    EXPECT_TRUE(solveAt(line, 160.0, 1.0, 10.0).empty());
    // Below the model bottom likewise.
    EulerLine shallow = lineOf(points, kGravity, flatSection(400.0, 40.0));
    EXPECT_TRUE(solveAt(shallow, 200.0, 1.0, 60.0).empty());
}

TEST(Euler, AutomaticWindowKeepsTheSmallestError)
{
    // Noisy derivatives make every window's error different.
    LinePoints points = analyticLine(kMagneticDike, 0.0, 2.0);
    std::mt19937_64 noise(5);
    std::normal_distribution<double> n(0.0, 1.0);
    for (obs &p : points) {
        p.deriv[kSlotMagneticDx] *= 1 + 0.05 * n(noise);
        p.deriv[kSlotMagneticDz] *= 1 + 0.05 * n(noise);
    }
    EulerLine fixed = lineOf(points, kMagnetics);
    EulerLine growing = fixed;
    growing.autoWindow = true;
    double w = 8.0;
    std::mt19937_64 rng(1);
    arofdoubleM chosen;
    GETEDresults1(growing, stationAt(points, 190.0), 30, chosen, 1.0, w, rng);
    ASSERT_EQ(chosen.size(), 5u);
    EXPECT_GT(w, 8.0);

    // The windows the growth visits, each solved alone; the chosen one has the smallest error.
    double best = 1e300;
    int windows = 0;
    for (double size = 8.0; size <= w * 1.0000001; size *= 1.1) {
        const arofdoubleM r = solveAt(fixed, 190.0, 1.0, size);
        ++windows;
        if (!r.empty())
            best = std::min(best, r[3]);
    }
    EXPECT_GT(windows, 2);
    EXPECT_NEAR(chosen[3], best, 1e-6 * best);
}

TEST(Euler, AutomaticWindowStopsOnAShortLine)
{
    // Three stations hold the slots: the window can never take in four; it stops once it is
    // wider than the line.
    LinePoints points = analyticLine(kGravityCylinder, 0.0, 10.0, 20.0);
    EulerLine line = lineOf(points, kGravity);
    line.autoWindow = true;
    double w = 0.5;
    std::mt19937_64 rng(1);
    arofdoubleM result {1, 2, 3};
    GETEDresults1(line, 1, 30, result, 1.0, w, rng);
    EXPECT_TRUE(result.empty());
    EXPECT_GT(w, 20.0);
    EXPECT_LT(w, 20.0 * 1.1 + 1e-9);
}

TEST(Euler, WindowWithoutDerivativesHasNoSolution)
{
    LinePoints points = analyticLine(kGravityCylinder, 0.0, 5.0);
    for (obs &p : points) {
        p.deriv[kSlotGravityDx] = 0.0;
        p.deriv[kSlotGravityDz] = 0.0;
    }
    const EulerLine line = lineOf(points, kGravity);
    EXPECT_TRUE(solveAt(line, 200.0, 1.0, 60.0).empty());
    EXPECT_TRUE(solveAt(line, 200.0, 1.0, 60.0, 1).empty());
}

TEST(Euler, StationsWithoutAValueOrWithAGradientCodeHaveNone)
{
    LinePoints points = analyticLine(kGravityCylinder, 0.0);
    const int e = stationAt(points, 200.0);
    const EulerLine line = lineOf(points, kGravity);
    points[std::size_t(e)].grav = kMissing;
    EXPECT_TRUE(solveAt(line, 200.0, 1.0, 60.0).empty());
    points[std::size_t(e)].grav = 1.0;
    points[std::size_t(e)].gravcomp = kCompGrz;
    EXPECT_TRUE(solveAt(line, 200.0, 1.0, 60.0).empty());
}

TEST(EulerRobustRange, SpansTheFiveToNinetyFivePercentValues)
{
    LinePoints points = adata(101);
    for (int i = 0; i <= 100; ++i) {
        obs &p = points[std::size_t(i)];
        p.deriv.fill(kMissing);
        p.deriv[kSlotGravityField] = double(100 - i);
        p.deriv[kSlotGravityDx] = 0.0;
        p.deriv[kSlotGravityDz] = 0.0;
    }
    // h = 100, q = 5: from the 6th to the 96th value.
    EXPECT_EQ(EulerRobustRange(points, kGravity), 90.0);
    points[0].deriv[kSlotGravityDz] = kMissing; // the largest value drops out
    EXPECT_EQ(EulerRobustRange(points, kGravity), 89.0);
    EXPECT_FALSE(EulerRobustRange(points, kMagnetics).has_value());
}

MeshModel flatMesh(double length)
{
    MeshModel mesh;
    arofdoubleM x, z;
    for (double v = 0; v <= length + 1e-9; v += 10)
        x.push_back(v);
    for (double v = 0; v <= 300 + 1e-9; v += 10)
        z.push_back(v);
    mesh.SetMesh(x, z, {}, 0.0);
    return mesh;
}

TEST(EulerCalculate, FindsTheCylinderFromObservedValues)
{
    // Observed gravity of the cylinder only; the derivatives come from calcderiv11. The solutions
    // of many stations gather at the source; their median depth is the estimate.
    LinePoints points = analyticLine(kGravityCylinder, 0.0);
    for (obs &p : points)
        p.deriv.fill(kMissing);
    const MeshModel mesh = flatMesh(400.0);
    for (double window : {40.0, 60.0, 100.0}) {
        SCOPED_TRACE(window);
        EulerSettings settings;
        settings.structuralIndex = 1.0;
        settings.windowSize = window;
        LinePoints copy = points;
        const Expected<ardec> found = EulerCalculate(copy, kGravity, mesh, settings, 3);
        ASSERT_TRUE(found) << found.error().message;
        arofdoubleM depths;
        for (const EulerSolution &s : *found)
            if (std::fabs(s.position - 200.0) < 10.0)
                depths.push_back(s.depth);
        ASSERT_GT(depths.size(), 10u);
        std::sort(depths.begin(), depths.end());
        EXPECT_NEAR(depths[depths.size() / 2], 50.0, 0.05 * 50.0);
    }
}

TEST(EulerCalculate, SaysWhyItFindsNothing)
{
    const MeshModel mesh = flatMesh(400.0);
    // Five stations: one group too small for derivatives.
    LinePoints few = analyticLine(kGravityCylinder, 0.0, 100.0);
    ASSERT_EQ(few.size(), 5u);
    const Expected<ardec> none = EulerCalculate(few, kGravity, mesh, {}, 1);
    ASSERT_FALSE(none);
    EXPECT_NE(none.error().message.find("No station"), std::string::npos);
    // A constant field: no range.
    LinePoints flat = analyticLine(kGravityCylinder, 0.0, 20.0);
    for (obs &p : flat)
        p.grav = 5.0;
    const Expected<ardec> constant = EulerCalculate(flat, kGravity, mesh, {}, 1);
    ASSERT_FALSE(constant);
    EXPECT_NE(constant.error().message.find("same"), std::string::npos);
}

TEST(MeanStationSpacing, SkipsRepeatsAndMissingValues)
{
    struct Case {
        const char *name;
        std::vector<double> positions;
        double expected;
    };
    const Case cases[] = {
        {"regular 2.5 m", {0, 2.5, 5, 7.5, 10}, 2.5},
        {"within 0.1 of the last taken", {0, 0.05, 2.5, 2.55, 5.0}, 2.5},
        {"behind the last taken", {0, 2.5, 1.0, 5.0}, 2.5},
        {"one station", {3.0}, kMissing},
        {"robust to one gap", {0, 2, 4, 6, 8, 100}, 2.0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        LinePoints points;
        for (double x : c.positions) {
            obs p;
            p.position = x;
            p.grav = 1.0;
            points.push_back(p);
        }
        obs missing;
        missing.position = 1.3;
        missing.grav = kMissing;
        points.insert(points.begin() + 1, missing);
        EXPECT_EQ(MeanStationSpacing(points, kGravity), c.expected);
    }
}

TEST(EulerMarks, ThresholdAndColours)
{
    const ardec solutions = {
        {10, 20, 25.0, 4.0},   // at the threshold: hidden
        {11, 21, 24.9, 4.0},   // the largest |value|: colour 99 of the blue scale
        {12, 22, 1.0, -2.0},   // half: red 50 (49.5 rounded to even gives 50)
        {13, 23, 1.0, 0.0},    // zero: white from the red scale
        {14, 24, 1.0, -4.0},   // largest negative: red 99
    };
    const std::vector<EulerMark> marks = EulerMarks(solutions, 25.0);
    ASSERT_EQ(marks.size(), 4u);
    EXPECT_EQ(marks[0].x, 11);
    EXPECT_TRUE(marks[0].blue);
    EXPECT_EQ(marks[0].color, 99);
    EXPECT_FALSE(marks[1].blue);
    EXPECT_EQ(marks[1].color, 50);
    EXPECT_FALSE(marks[2].blue);
    EXPECT_EQ(marks[2].color, 0);
    EXPECT_EQ(marks[3].color, 99);
    // Every stored value 0: white.
    const std::vector<EulerMark> zero = EulerMarks({{1, 2, 3, 0.0}, {2, 3, 4, 0.0}}, 25.0);
    ASSERT_EQ(zero.size(), 2u);
    EXPECT_EQ(zero[0].color, 0);
    EXPECT_EQ(zero[1].color, 0);
}

}  // namespace KESTRANE_UNITY_ID
