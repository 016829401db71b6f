#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "engine/sensitivity.h"
#include "numerics/worker_pool.h"
#include "test_progress.h"

using namespace kestrane;

namespace KESTRANE_UNITY_ID {

constexpr double kPi = 3.14159265358979323846;

// A mesh as plain node lists: X nodes and a depth per node.
struct TestMesh {
    std::vector<double> x;
    std::vector<double> depth; // X node major
    int zNodes = 0;

    ForwardMesh view() const { return {x, depth, zNodes}; }
    double z(int i, int j) const { return depth[static_cast<std::size_t>(i) * zNodes + j]; }
};

TestMesh flatMesh(std::vector<double> x, const std::vector<double> &z)
{
    TestMesh m;
    m.x = std::move(x);
    m.zNodes = static_cast<int>(z.size());
    for (std::size_t i = 0; i < m.x.size(); ++i)
        m.depth.insert(m.depth.end(), z.begin(), z.end());
    return m;
}

// A mesh following a relief (depth of the ground below the model top at each X node) with the
// relief-following node rule: min(r + z (1 + f (R - r) / zlast), R + z).
TestMesh reliefMesh(const std::vector<double> &x, const std::vector<double> &z,
                    const std::vector<double> &relief, double f)
{
    TestMesh m;
    m.x = x;
    m.zNodes = static_cast<int>(z.size());
    const double R = *std::max_element(relief.begin(), relief.end());
    const double zl = z.back();
    for (std::size_t i = 0; i < x.size(); ++i)
        for (const double zj : z)
            m.depth.push_back(std::min(relief[i] + zj * (1 + f * (R - relief[i]) / zl), R + zj));
    return m;
}

template <class T> int sign(T v) { return v > 0 ? 1 : (v < 0 ? -1 : 0); }

// The edge line integral evaluated cell by cell, edge by edge, as the formula is written: the
// independent reference for the node-shared vector kernel. It runs in long double because the
// arccosine of a cosine near 1 loses half the digits of a small angle.
std::vector<double> referenceMatrix(const TestMesh &m, const std::vector<ForwardStation> &stations,
                                    int method, const InducingField &f)
{
    using T = long double;
    const int ncols = static_cast<int>(m.x.size()) - 1;
    const int nrows = m.zNodes - 1;
    const int R = static_cast<int>(stations.size());
    std::vector<double> M(static_cast<std::size_t>(ncols) * nrows * R, 0.0);
    for (int k = 0; k < ncols * nrows; ++k) {
        const int col = k / nrows;
        const int row = k - col * nrows;
        const T px[4] = {m.x[col], m.x[col + 1], m.x[col + 1], m.x[col]};
        const T pz[4] = {m.z(col, row), m.z(col + 1, row), m.z(col + 1, row + 1), m.z(col, row + 1)};
        for (int j = 0; j < R; ++j) {
            const ForwardStation &st = stations[j];
            int comp = st.comp;
            T h = 0.0;
            if (comp == 1 || comp == 2)
                h = 0.01L;
            if (st.derivativeRow) {
                comp = 2;
                h = 0.1L;
            }
            T out = 0;
            for (int e = 0; e < (h != 0 ? 2 : 1); ++e) {
                T x = st.x;
                T z = st.depth;
                T w = 1.0;
                if (h != 0) {
                    const T s = e == 0 ? 0.5L : -0.5L;
                    if (comp == 2)
                        x += s * h;
                    else
                        z += s * h;
                    w = (e == 0 ? 1.0L : -1.0L) / h;
                }
                z -= 0.001L;
                for (int i = 0; i < 4; ++i) {
                    const T x1 = px[i] - x, z1 = pz[i] - z;
                    const T x2 = px[(i + 1) % 4] - x, z2 = pz[(i + 1) % 4] - z;
                    const T a = z2 - z1, b = x1 - x2, len = std::sqrt(a * a + b * b);
                    const T nx = len == 0 ? 1.0L : a / len;
                    const T nz = len == 0 ? 1.0L : b / len;
                    const T p = nx * x1 + nz * z1;
                    const T r1 = std::sqrt(x1 * x1 + z1 * z1), r2 = std::sqrt(x2 * x2 + z2 * z2);
                    const T c = (x1 / r1) * (x2 / r2) + (z1 / r1) * (z2 / r2);
                    const T th = std::acos(sign(c) * std::min(std::fabs(c), 1.0L)) * (-2 * sign(p));
                    const T L = 2 * std::log(r2 / r1);
                    if (method != kMagnetics) {
                        out -= T(kGravityConstant) * w * p * (nz * th - nx * L);
                    } else {
                        const T J = nx * T(f.A) + nz * T(f.B);
                        if (st.comp == 3)
                            out += w * J * ((nx * th + nz * L) * T(f.cx));
                        else if (st.comp == 4)
                            out += w * J * ((nz * th - nx * L) * T(f.sz));
                        else
                            out += w * J * ((nx * th + nz * L) * T(f.cx) + (nz * th - nx * L) * T(f.sz));
                    }
                }
            }
            M[static_cast<std::size_t>(k) * R + j] = static_cast<double>(out);
        }
    }
    return M;
}

ForwardMatrix build(const TestMesh &m, const std::vector<ForwardStation> &st, int method,
                    const InducingField &f, int threads = 1,
                    ForwardKernel kernel = ForwardKernel::Automatic)
{
    WorkerPool pool(64, threads);
    ForwardMatrix M;
    ForwardMatrixOptions options;
    options.kernel = kernel;
    NullProgress quiet;
    BuildForwardMatrix(M, m.view(), st, method, f, pool, quiet, options);
    return M;
}

// A 12 x 7 cell mesh over a valley: some stations lie below nodes of the neighbouring hills (so
// edges seen from them cross the direction of the angle's branch cut), one row of zero thickness
// at the surface of the hill tops, and every component code, gradients and derivative rows.
struct Scene {
    TestMesh mesh;
    std::vector<ForwardStation> stations;
};

Scene valleyScene(int method)
{
    const std::vector<double> x = {-3000, -40, -25, -10, -3, 0, 4, 11, 20, 33, 45, 60, 2500};
    const std::vector<double> z = {0, 2, 5, 10, 20, 40, 300};
    std::vector<double> relief;
    for (const double xi : x)
        relief.push_back(xi < -30 || xi > 50 ? 0.0 : 8.0 * std::exp(-(xi - 5) * (xi - 5) / 300.0));
    Scene s;
    s.mesh = reliefMesh(x, z, relief, 0.7);
    const int codes = method == kMagnetics ? 5 : 3;
    for (int i = 0; i < 37; ++i) {
        ForwardStation st;
        st.x = -50.0 + 3.1 * i;
        const double ground = st.x < -30 || st.x > 50 ? 0.0 : 8.0 * std::exp(-(st.x - 5) * (st.x - 5) / 300.0);
        st.depth = ground - (i % 4 == 0 ? 0.0 : 0.7 * (i % 3));
        st.comp = i % codes;
        st.derivativeRow = i % 11 == 10;
        s.stations.push_back(st);
    }
    return s;
}

// Largest |entry| of each datum, the scale against which rounding is judged.
std::vector<double> columnScale(const std::vector<double> &M, int data)
{
    std::vector<double> scale(static_cast<std::size_t>(data), 0.0);
    for (std::size_t i = 0; i < M.size(); ++i)
        scale[i % data] = std::max(scale[i % data], std::fabs(M[i]));
    return scale;
}

const InducingField kField = InducingField::fromAngles(62.0, 7.0, 51000.0, 30.0);

std::vector<ForwardKernel> availableKernels()
{
    std::vector<ForwardKernel> k;
    for (const ForwardKernel c : {ForwardKernel::Base, ForwardKernel::Avx2, ForwardKernel::Avx512})
        if (forwardKernelAvailable(c))
            k.push_back(c);
    return k;
}

// ---- analytic fields ----

TEST(ForwardMatrix, SlabOfOneMetreGivesTheInfiniteSlabValue)
{
    // 2 km wide, 1 m thick, station 1 m above its top: 2 pi G t less the missing far ends.
    const TestMesh m = flatMesh({-1000, 1000}, {0, 1});
    const ForwardMatrix M = build(m, {{0.0, -1.0, 0, false}}, kGravity, {});
    ASSERT_EQ(M.cellCount(), 1);
    ASSERT_EQ(M.dataCount(), 1);
    EXPECT_NEAR(M(0, 0), 0.0418889, 0.0418889 * 1e-3);
    EXPECT_GT(M(0, 0), 0.0);
}

struct LineCase {
    const char *name;
    int method;
    double inclination, declination, azimuth;
    int comp;
    double (*truth)(double x, double d);
};

// A 1 x 1 m cell at 100 m depth is a line mass (gravity) or a line dipole (magnetics) for
// stations on the surface; susceptibility 1 with T0 = 50000 gives a moment of 1e-4 T0 per m^2.
const LineCase kLineCases[] = {
    {"gravity", kGravity, 0, 0, 0, 0,
     [](double x, double d) { return 2 * 0.0066732 * d / (x * x + d * d); }},
    {"vertical field", kMagnetics, 90, 0, 0, 0,
     [](double x, double d) { return 2e-4 * 50000 * (d * d - x * x) / std::pow(x * x + d * d, 2); }},
    {"horizontal field along the profile", kMagnetics, 0, 25, 25, 0,
     [](double x, double d) { return 2e-4 * 50000 * (x * x - d * d) / std::pow(x * x + d * d, 2); }},
};

class LineSource : public ::testing::TestWithParam<LineCase> {};

TEST_P(LineSource, MatchesTheTwoDimensionalPointSource)
{
    const LineCase &c = GetParam();
    const TestMesh m = flatMesh({-0.5, 0.5}, {99.5, 100.5});
    const InducingField f = InducingField::fromAngles(c.inclination, c.declination, 50000, c.azimuth);
    for (const double x : {0.0, 50.0, 200.0}) {
        const ForwardMatrix M = build(m, {{x, 0.0, c.comp, false}}, c.method, f);
        const double truth = c.truth(x, 100.0);
        EXPECT_NEAR(M(0, 0), truth, std::fabs(truth) * 1e-3) << c.name << " x=" << x;
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, LineSource, ::testing::ValuesIn(kLineCases),
                         [](const auto &info) {
                             std::string n = info.param.name;
                             std::replace(n.begin(), n.end(), ' ', '_');
                             return n;
                         });

TEST(ForwardMatrix, HorizontalAndVerticalComponentsAddUpToTotalField)
{
    Scene s = valleyScene(kMagnetics);
    for (auto &st : s.stations) {
        st.comp = 0;
        st.derivativeRow = false;
    }
    auto tx = s.stations, tz = s.stations;
    for (auto &st : tx)
        st.comp = 3;
    for (auto &st : tz)
        st.comp = 4;
    const ForwardMatrix T = build(s.mesh, s.stations, kMagnetics, kField);
    const ForwardMatrix X = build(s.mesh, tx, kMagnetics, kField);
    const ForwardMatrix Z = build(s.mesh, tz, kMagnetics, kField);
    for (int k = 0; k < T.cellCount(); ++k)
        for (int j = 0; j < T.dataCount(); ++j)
            ASSERT_NEAR(X(k, j) + Z(k, j), T(k, j), 1e-12 * (std::fabs(X(k, j)) + std::fabs(Z(k, j))) + 1e-300)
                << "cell " << k << " datum " << j;
}

struct GradientCase {
    const char *name;
    int method;
    int comp;
    bool derivativeRow;
    double dx, dz; // half-offsets of the central difference
};

const GradientCase kGradientCases[] = {
    {"gravity Grz", kGravity, 1, false, 0, 0.005},
    {"gravity Grx", kGravity, 2, false, 0.005, 0},
    {"gravity derivative row", kGravity, 0, true, 0.05, 0},
    {"magnetic Grz", kMagnetics, 1, false, 0, 0.005},
    {"magnetic Grx", kMagnetics, 2, false, 0.005, 0},
    {"magnetic derivative row of Tz", kMagnetics, 4, true, 0.05, 0},
};

class Gradient : public ::testing::TestWithParam<GradientCase> {};

TEST_P(Gradient, IsTheCentralDifferenceOfTheField)
{
    const GradientCase &c = GetParam();
    const Scene s = valleyScene(c.method);
    std::vector<ForwardStation> grad, plus, minus;
    for (const ForwardStation &st : s.stations) {
        grad.push_back({st.x, st.depth, c.comp, c.derivativeRow});
        // The field itself: code 0 for the gradient codes, the stored code for a derivative row.
        const int fieldComp = c.derivativeRow ? c.comp : 0;
        plus.push_back({st.x + c.dx, st.depth + c.dz, fieldComp, false});
        minus.push_back({st.x - c.dx, st.depth - c.dz, fieldComp, false});
    }
    const ForwardMatrix G = build(s.mesh, grad, c.method, kField);
    const ForwardMatrix P = build(s.mesh, plus, c.method, kField);
    const ForwardMatrix N = build(s.mesh, minus, c.method, kField);
    const double h = 2 * (c.dx + c.dz);
    for (int k = 0; k < G.cellCount(); ++k)
        for (int j = 0; j < G.dataCount(); ++j) {
            const double diff = (P(k, j) - N(k, j)) / h;
            ASSERT_NEAR(G(k, j), diff, 1e-9 * (std::fabs(P(k, j)) + std::fabs(N(k, j))) / h + 1e-300)
                << c.name << " cell " << k << " datum " << j;
        }
}

INSTANTIATE_TEST_SUITE_P(Cases, Gradient, ::testing::ValuesIn(kGradientCases),
                         [](const auto &info) {
                             std::string n = info.param.name;
                             std::replace(n.begin(), n.end(), ' ', '_');
                             return n;
                         });

// ---- equality with the cell-by-cell formula ----

class AgainstReference : public ::testing::TestWithParam<std::tuple<int, ForwardKernel>> {};

TEST_P(AgainstReference, EveryEntryAgreesWithTheEdgeFormula)
{
    const auto [method, kernel] = GetParam();
    if (!forwardKernelAvailable(kernel))
        GTEST_SKIP() << "the processor lacks this instruction set";
    const Scene s = valleyScene(method);
    const ForwardMatrix M = build(s.mesh, s.stations, method, kField, 1, kernel);
    const std::vector<double> ref = referenceMatrix(s.mesh, s.stations, method, kField);
    const int R = static_cast<int>(s.stations.size());
    // Judged against the largest entry of each datum: the node-shared form takes an edge's log
    // term as the difference of two node logs, which for a short edge of a 3 km border cell loses
    // a few digits that the central difference over 1 cm then multiplies by 100.
    const std::vector<double> scale = columnScale(ref, R);
    ASSERT_EQ(M.cellCount(), static_cast<int>(ref.size()) / R);
    double worst = 0.0;
    for (int k = 0; k < M.cellCount(); ++k)
        for (int j = 0; j < R; ++j) {
            const double e = std::fabs(M(k, j) - ref[static_cast<std::size_t>(k) * R + j]) / scale[j];
            worst = std::max(worst, e);
            ASSERT_LE(e, 1e-8) << "cell " << k << " datum " << j << ": " << M(k, j) << " vs "
                               << ref[static_cast<std::size_t>(k) * R + j];
        }
    char text[32];
    std::snprintf(text, sizeof text, "%.3g", worst);
    RecordProperty("worst_relative_error", text);
}

INSTANTIATE_TEST_SUITE_P(Kernels, AgainstReference,
                         ::testing::Combine(::testing::Values(kGravity, kMagnetics),
                                            ::testing::Values(ForwardKernel::Base, ForwardKernel::Avx2,
                                                              ForwardKernel::Avx512)));

// ---- threads ----

TEST(ForwardMatrix, PooledAndSingleThreadMatricesAreIdentical)
{
    for (const int method : {kGravity, kMagnetics}) {
        const Scene s = valleyScene(method);
        for (const ForwardKernel kernel : availableKernels()) {
            const ForwardMatrix one = build(s.mesh, s.stations, method, kField, 1, kernel);
            for (const int threads : {2, 3, 8}) {
                const ForwardMatrix many = build(s.mesh, s.stations, method, kField, threads, kernel);
                ASSERT_EQ(many.cellCount(), one.cellCount());
                ASSERT_EQ(many.dataCount(), one.dataCount());
                EXPECT_TRUE(many == one) << "method " << method << ", " << threads << " threads";
            }
        }
    }
}

TEST(ForwardMatrix, LargeMatrixWrittenPastTheCachesHasTheSameEntries)
{
    // 120 x 40 cells x 230 data is past 8 MB, where the rows are streamed to memory. Each datum's
    // entries depend only on its own station, whatever block or lane it falls in.
    std::vector<double> x, z;
    for (int i = 0; i <= 120; ++i)
        x.push_back(-600.0 + 10.0 * i);
    for (int j = 0; j <= 40; ++j)
        z.push_back(j * (1.0 + 0.1 * j));
    std::vector<double> relief(x.size());
    for (std::size_t i = 0; i < x.size(); ++i)
        relief[i] = 10 + 10 * std::sin(x[i] / 150.0);
    const TestMesh m = reliefMesh(x, z, relief, 1.0);
    std::vector<ForwardStation> all;
    for (int i = 0; i < 230; ++i)
        all.push_back({-500.0 + 4.3 * i, 10 + 10 * std::sin((-500.0 + 4.3 * i) / 150.0) - 1.0, i % 5, i % 17 == 3});
    const ForwardMatrix one = build(m, all, kMagnetics, kField, 1);
    const ForwardMatrix many = build(m, all, kMagnetics, kField, 8);
    EXPECT_TRUE(many == one);
    const std::vector<int> picked = {0, 17, 20, 229};
    std::vector<ForwardStation> few;
    for (const int j : picked)
        few.push_back(all[static_cast<std::size_t>(j)]);
    const ForwardMatrix small = build(m, few, kMagnetics, kField, 1);
    for (int k = 0; k < one.cellCount(); ++k)
        for (std::size_t i = 0; i < picked.size(); ++i)
            ASSERT_EQ(small(k, static_cast<int>(i)), one(k, picked[i])) << "cell " << k << " datum " << picked[i];
}

// ---- edges ----

TEST(ForwardMatrix, NoDataGivesRowsOfLengthZero)
{
    const TestMesh m = flatMesh({0, 10, 20}, {0, 5, 10, 20});
    const ForwardMatrix M = build(m, {}, kGravity, {}, 4);
    EXPECT_FALSE(M.empty());
    EXPECT_EQ(M.cellCount(), 6);
    EXPECT_EQ(M.dataCount(), 0);
}

TEST(ForwardMatrix, MeshWithoutCellsGivesAnEmptyMatrix)
{
    const TestMesh m = flatMesh({0}, {0, 5});
    const ForwardMatrix M = build(m, {{0, 0, 0, false}}, kGravity, {});
    EXPECT_TRUE(M.empty());
}

TEST(ForwardMatrix, CellOfZeroThicknessContributesNothing)
{
    // Row 1 has zero thickness everywhere: both its horizontal edges coincide.
    const TestMesh m = flatMesh({0, 10, 20}, {0, 5, 5, 15});
    std::vector<ForwardStation> st;
    for (int i = 0; i < 9; ++i)
        st.push_back({-2.0 + 3 * i, -1.0, i % 5, false});
    for (const int method : {kGravity, kMagnetics}) {
        const ForwardMatrix M = build(m, st, method, kField);
        for (const int col : {0, 1})
            for (int j = 0; j < M.dataCount(); ++j) {
                EXPECT_EQ(M(col * 3 + 1, j), 0.0) << "method " << method;
                EXPECT_NE(M(col * 3 + 0, j), 0.0) << "method " << method;
            }
    }
}

TEST(ForwardMatrix, ProgressTextAndItsEnd)
{
    EXPECT_EQ(ForwardMatrixProgressText(2, 5), "Forward matrix calculation 40 %");
    const Scene s = valleyScene(kGravity);
    for (const int threads : {1, 4}) {
        WorkerPool pool(8, threads);
        ForwardMatrix M;
        std::vector<std::string> texts;
        kestrane::fixture::TestProgress progress;
        progress.onStage = [&](const std::string &t) { texts.push_back(t); };
        BuildForwardMatrix(M, s.mesh.view(), s.stations, kGravity, {}, pool, progress);
        ASSERT_FALSE(texts.empty());
        EXPECT_EQ(texts.back(), "");
        if (threads == 1) {
            ASSERT_GE(texts.size(), 3u);
            EXPECT_EQ(texts[texts.size() - 2], "Forward matrix calculation 100 %");
        }
    }
}

TEST(ForwardMatrix, MovedFromMatrixIsEmptyAndBuildsAgain)
{
    const TestMesh mesh = flatMesh({0, 10, 20}, {0, 5, 10});
    const std::vector<ForwardStation> stations = {{5.0, 0.0, 0, false}, {15.0, 0.0, 0, false}};
    WorkerPool pool(1, 1);
    NullProgress quiet;
    ForwardMatrix built;
    BuildForwardMatrix(built, mesh.view(), stations, kGravity, {}, pool, quiet);
    const ForwardMatrix expected = built;

    ForwardMatrix taken = std::move(built);
    EXPECT_EQ(taken, expected);
    EXPECT_TRUE(built.empty());
    EXPECT_EQ(built.dataCount(), 0);
    // Built again into the moved-from matrix: it must get storage of its own.
    BuildForwardMatrix(built, mesh.view(), stations, kGravity, {}, pool, quiet);
    EXPECT_EQ(built, expected);

    ForwardMatrix assigned;
    assigned = std::move(taken);
    EXPECT_TRUE(taken.empty());
    BuildForwardMatrix(taken, mesh.view(), stations, kGravity, {}, pool, quiet);
    EXPECT_EQ(taken, expected);
}

// ---- a station on a mesh node ----

// The gravity of an a x b cell seen from its top-left corner, from the integral of z / r² over
// the cell: 2 G (a ln(sqrt(a² + b²) / a) + b atan(a / b)); the node's r ln r terms vanish.
TEST(ForwardMatrix, StationOnACornerGetsTheClosedFormOfTheCell)
{
    const double a = 30.0, b = 20.0;
    const double truth = 2 * kGravityConstant * (a * std::log(std::hypot(a, b) / a) + b * std::atan(a / b));
    const TestMesh m = flatMesh({0, a}, {0, b});
    struct Corner {
        double x, depth, sign;
    } corners[] = {{0, 0.0, 1}, {a, 0.0, 1}, {0, b, -1}, {a, b, -1}};
    for (const ForwardKernel kernel : availableKernels()) {
        for (const Corner &c : corners) {
            // The kernel lifts every station by 1 mm: this one lands exactly on the node.
            const ForwardMatrix M = build(m, {{c.x, c.depth + 0.001, 0, false}}, kGravity, {}, 1, kernel);
            EXPECT_NEAR(M(0, 0), c.sign * truth, truth * 1e-9)
                << "kernel " << static_cast<int>(kernel) << " corner " << c.x << "," << c.depth;
        }
    }
}

// Every cell around the node stays finite, and the four together (one body) give the field of
// a station a hair away: the singular parts of the neighbours cancel.
TEST(ForwardMatrix, StationOnAnInnerNodeGivesFiniteEntriesSummingToTheBody)
{
    const TestMesh m = flatMesh({-10, 0, 10}, {0, 10, 20});
    for (const int method : {kGravity, kMagnetics}) {
        for (const ForwardKernel kernel : availableKernels()) {
            const ForwardMatrix on = build(m, {{0.0, 10.001, 0, false}}, method, kField, 1, kernel);
            const ForwardMatrix near = build(m, {{1e-5, 10.001, 0, false}}, method, kField, 1, kernel);
            double sumOn = 0, sumNear = 0;
            for (int k = 0; k < on.cellCount(); ++k) {
                ASSERT_TRUE(std::isfinite(on(k, 0))) << "method " << method << " cell " << k;
                sumOn += on(k, 0);
                sumNear += near(k, 0);
            }
            const double scale = method == kGravity ? 2 * kPi * kGravityConstant * 10 : 1e-4 * 51000;
            EXPECT_NEAR(sumOn, sumNear, scale * 1e-3) << "method " << method;
        }
    }
}

}  // namespace KESTRANE_UNITY_ID
