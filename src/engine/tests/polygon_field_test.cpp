/*
 * Checks the gravity and magnetic fields that CalcForwardPolygons computes for 2D polygon models
 * against results reached by another route: closed formulas, a mesh cell's matrix entries, an
 * edge-by-edge sum in long double, or a second run that must agree. A Model collects nodes and
 * polygon groups, with the frame as group 0. It then goes through plain(), which leaves the field
 * in the survey's points, or matrixOf(), which returns a row per polygon for unit density or
 * susceptibility. The later tests cover border extension, the node and polygon filters, constant
 * levels, sensor heights and refused input. Several tests find nodes by counting back from the end
 * of the node list, so the order in which a model is built matters.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/mesh_forward.h"
#include "engine/polygon_field.h"
#include "forward_test_util.h"
#include "survey/polygon/polygon_geometry.h"
#include "numerics/worker_pool.h"

using namespace kestrane;
using kestrane::fixture::magneticSettings;
using kestrane::fixture::point;

namespace KESTRANE_UNITY_ID {

constexpr double kPi = 3.14159265358979323846;
// Has to agree with the constant in the field code to better than the tightest comparison made
// with it, a relative error of 1e-10.
constexpr double G = 0.0066732;

// ---- the model ----

struct Model {
    Tnodes nodes;
    // Starts with one empty group that framed() fills with the frame. Bodies therefore begin at
    // polys[1], and the first polygon added is polys[1][0].
    AllSpolygon polys {SPolygon {}};
    ModelBox box;
    double modelTop = 0.0;

    PolygonModelView view() const { return {polys, nodes, box, modelTop}; }

    // Appends without looking for an equal point, so two calls with the same coordinates give two
    // separate nodes. Polygons share a node only when the same returned index is put in both
    // lists, as threeBodies() does.
    int node(double x, double z)
    {
        nodes.push_back(tnode {});
        nodes.back().x = x;
        nodes.back().z = z;
        return static_cast<int>(nodes.size()) - 1;
    }
    // A new group of one polygon over the points (x, depth) in the given order.
    Polygon &polygon(const arofcomplexM &pts, double density = 1.0, double kappa = 0.0)
    {
        Polygon p;
        p.props = PolygonDefaults::standardSlots();
        // Slot 12 holds the density and slot 13 the susceptibility in 1e-4 CGS. The tests also
        // write the remanence into slots 21 to 23, so the standard slots must reach that far.
        p.props[12] = density;
        p.props[13] = kappa;
        for (const complexM &q : pts)
            p.nodes.push_back(node(q.re, q.im));
        polys.push_back({p});
        // The caller gets the stored polygon, not the local one, so a test can still change its
        // slots, as the one that puts text in the density does.
        return polys.back().back();
    }
};

// A frame on the box, no relief.
Model framed(ModelBox box)
{
    Model m;
    m.box = box;
    // The frame goes in before any body, so its nodes take the lowest indices and a body's nodes
    // stay at the end of the list, where n - 4 to n - 1 find them.
    CreateModelFrame(m.nodes, m.polys[0], {}, box, false);
    return m;
}

// ---- the line ----

survey lineSurvey(std::vector<obs> points, arofdoubleM settings = magneticSettings())
{
    return kestrane::fixture::lineSurvey(kGravity, std::move(points), std::move(settings));
}

// Gravity stations at the model top (depth 0 before the 1 mm lift).
std::vector<obs> gravityPoints(std::vector<double> xs, int comp = 0)
{
    std::vector<obs> p;
    for (double x : xs)
        p.push_back(point(x, 1.0, kMissing, comp));
    return p;
}

// Runs the calculation in plain mode and hands back its Expected, so that a test can check for a
// refusal as well as for success. The results are in the gravcalc and magcalc of the points of
// `s`; the matrix argument is only a placeholder here.
Expected<void> plain(survey &s, const Model &m, int threads = 1, PolygonFieldRequest r = {},
                     PolygonFieldOptions o = {})
{
    WorkerPool pool(8, threads);
    ararofdoubleM unused;
    NullProgress progress;
    return CalcForwardPolygons(s, m.view(), unused, r, pool, progress, o);
}

// The request is taken by value, so setting the mode and method leaves the caller's copy alone.
// Rows follow the polygons through the groups after the frame, sub-polygons counted singly;
// columns follow the points that have a datum of the method.
ararofdoubleM matrixOf(survey &s, const Model &m, int method, PolygonFieldRequest r = {})
{
    WorkerPool pool(8, 1);
    ararofdoubleM M;
    r.matrixMode = true;
    r.method = method;
    NullProgress progress;
    // EXPECT rather than ASSERT, because an ASSERT returns without a value and cannot be used in a
    // function that returns one.
    EXPECT_TRUE(CalcForwardPolygons(s, m.view(), M, r, pool, progress));
    return M;
}

// ---- an independent edge term: the edge formula as written, with arccos and square roots ----

// In long double: the arccosine of a cosine near 1 loses half the digits of a small angle.
double referenceEdgeGravity(complexM P1, complexM P2, double xs, double zs)
{
    using T = long double;
    const T x1 = T(P1.re) - xs, z1 = T(P1.im) - zs, x2 = T(P2.re) - xs, z2 = T(P2.im) - zs;
    const T a = z2 - z1, b = x1 - x2, len = std::sqrt(a * a + b * b);
    const T nx = len == 0 ? 1.0L : a / len, nz = len == 0 ? 1.0L : b / len;
    // Signed distance from the station to the line through the edge. Swapping P1 and P2 flips the
    // normal, p, the angle and the logarithm, which negates the whole term; referenceNodeSum()
    // uses this to cancel edges.
    const T p = nx * x1 + nz * z1;
    // A station exactly on an end point would make r1 or r2 zero and the divisions below fail.
    // Stations at depth -0.001 stay clear of nodes at depth 0.
    const T r1 = std::sqrt(x1 * x1 + z1 * z1), r2 = std::sqrt(x2 * x2 + z2 * z2);
    const T c = (x1 / r1) * (x2 / r2) + (z1 / r1) * (z2 / r2);
    const auto sign = [](T v) { return v > 0 ? 1.0L : v < 0 ? -1.0L : 0.0L; };
    // Rounding can push the cosine just past 1, where acos gives NaN, hence the clamp on its size.
    // The sign of p gives the angle its direction, and a station in line with the edge (p = 0)
    // gets angle 0.
    const T th = std::acos(sign(c) * std::min(std::fabs(c), 1.0L)) * (-2 * sign(p));
    const T L = 2 * std::log(r2 / r1);
    return static_cast<double>(-T(G) * p * (nz * th - nx * L));
}

double relErr(double a, double b)
{
    // The floor keeps a reference of 0 from dividing by zero: 0 against 0 gives error 0, while
    // 1e-15 against 0 gives 1e285 and fails.
    return std::fabs(a - b) / std::max(std::fabs(b), 1e-300);
}

// ---- the 2D cylinder ----

class Cylinder : public ::testing::TestWithParam<ForwardKernel>
{ };

// Runs once for each kernel in the suite below, first with the ring in the kept orientation and
// then reversed.
TEST_P(Cylinder, RegularPolygonMatchesTheLineMassOfItsArea)
{
    // A processor without the instruction set skips the case instead of failing it.
    if (!forwardKernelAvailable(GetParam()))
        GTEST_SKIP() << "instruction set not available";
    constexpr int n = 256;
    constexpr double R = 10, depth = 50;
    arofcomplexM ring;
    for (int k = 0; k < n; ++k)
        ring.push_back({R * std::cos(2 * kPi * k / n), depth + R * std::sin(2 * kPi * k / n)});
    Model m = framed({-1000, 1000, 0, 500});
    m.polygon(ring);
    ASSERT_FALSE(NodePolygonOrientation(m.polys[1][0].nodes, m.nodes)); // the kept orientation

    const std::vector<double> xs {0, 30, 100};
    survey s = lineSurvey(gravityPoints(xs), NewLineSettings());
    PolygonFieldOptions o;
    o.kernel = GetParam();
    ASSERT_TRUE(plain(s, m, 1, {}, o));
    // A regular polygon's field outside it is that of a line mass of its own area.
    const double S = 0.5 * n * R * R * std::sin(2 * kPi / n);
    // The 256-gon's area is 0.5 x 256 x 100 x sin(2 pi / 256) = 314.128, against 314.159 for the
    // circle. That difference of 1e-4 would fail the 1e-9 check, so S must be the polygon's own
    // area. At x = 0 the expected value is 2 x 0.0066732 x 314.128 / 50.001 = 0.08385.
    const double d = depth + 0.001; // stations are raised by 1 mm
    for (std::size_t i = 0; i < xs.size(); ++i) {
        const double g = 2 * G * S * d / (xs[i] * xs[i] + d * d);
        EXPECT_LT(relErr(s.linepoints[i].gravcalc, g), 1e-9) << "x = " << xs[i];
    }

    // Saved before the second run, which overwrites gravcalc in the same survey.
    std::vector<double> forward;
    for (const obs &p : s.linepoints)
        forward.push_back(p.gravcalc);
    // Reversing the node list turns every edge round, so the field must change sign and keep its
    // size.
    std::reverse(m.polys[1][0].nodes.begin(), m.polys[1][0].nodes.end());
    ASSERT_TRUE(plain(s, m, 1, {}, o));
    for (std::size_t i = 0; i < xs.size(); ++i)
        EXPECT_LT(relErr(s.linepoints[i].gravcalc, -forward[i]), 1e-12);
}

// Gives each parameterised case a readable suffix. GoogleTest requires these to be unique and made
// of letters, digits and underscores.
std::string kernelName(const ::testing::TestParamInfo<ForwardKernel> &info)
{
    switch (info.param) {
    case ForwardKernel::Base:
        return "Base";
    case ForwardKernel::Avx2:
        return "Avx2";
    case ForwardKernel::Avx512:
        return "Avx512";
    default:
        return "Automatic";
    }
}

INSTANTIATE_TEST_SUITE_P(Kernels, Cylinder,
                         ::testing::Values(ForwardKernel::Base, ForwardKernel::Avx2,
                                           ForwardKernel::Avx512),
                         kernelName);

// ---- a polygon on a mesh cell ----

TEST(PolygonField, PolygonOnMeshCellCornersEqualsTheCellsMatrixEntries)
{
    // A mesh under a hill; its cells follow the relief, so the cell is a general quadrilateral.
    MeshModel mesh;
    // Five X nodes and five Z nodes make 4 columns of 4 rows. The ground points at -1e6 and 1e6
    // carry the level of 245 far past both ends of the mesh.
    mesh.SetMesh({0, 10, 25, 40, 60}, {0, 3, 8, 15, 30},
                 {{-1e6, 245}, {0, 245}, {25, 250}, {40, 249}, {1e6, 245}}, 0.0);
    const NodeDepthInputs rule = mesh.DepthInputs();
    // Column 2 spans x = 25 to 40, where the ground falls from 250 to 249, so the cell's top is
    // not level. In the matrix, which counts down each column, the cell is 2 x 4 + 1 = 9.
    const int col = 2, row = 1, rows = 4;
    Model m = framed({-100, 200, 0, 100});
    // Polygon depths count down from modelTop. It has to be the mesh's highest ground, or the same
    // depths would put the polygon and the cell at different elevations.
    m.modelTop = mesh.reliefmax;
    m.polygon({{mesh.xnodes[col], NodeDepth(rule, col, row)},
               {mesh.xnodes[col + 1], NodeDepth(rule, col + 1, row)},
               {mesh.xnodes[col + 1], NodeDepth(rule, col + 1, row + 1)},
               {mesh.xnodes[col], NodeDepth(rule, col, row + 1)}});

    // Stations on the ground (the same elevation for both fields), all component codes.
    std::vector<obs> pts;
    for (int k = 0; k < 12; ++k) {
        obs p = point(-20 + 8 * k, 1.0, 1.0, k % 3, k % 5);
        // The polygon code takes the ground from z and the mesh code from surfaceelevation, so
        // both are set to one value.
        p.z = p.surfaceelevation = 245 + 0.2 * k;
        p.gravheight = p.magheight = 1.5;
        pts.push_back(p);
    }
    for (const int method : {kGravity, kMagnetics}) {
        survey s = lineSurvey(pts);
        s.method = method;
        MeshForwardState state;
        WorkerPool pool(8, 1);
        NullProgress progress;
        ASSERT_TRUE(PrepareForwardMatrix(s, state, mesh, pool, progress));
        const ararofdoubleM M = matrixOf(s, m, method);
        ASSERT_EQ(M.size(), 1u);
        ASSERT_EQ(M[0].size(), pts.size());
        for (std::size_t j = 0; j < pts.size(); ++j) {
            const double cell = state.forwardmatrix(col * rows + row, static_cast<int>(j));
            // The small absolute term covers entries so near zero that a purely relative limit
            // would ask for more than rounding allows.
            EXPECT_NEAR(M[0][j], cell, 1e-12 * std::fabs(cell) + 1e-15) << method << " " << j;
        }
    }
}

// ---- magnetisation ----

TEST(PolygonField, RemanenceAlongTheInducingFieldEqualsInducedMagnetisation)
{
    const double kappa0 = 120; // 1e-4 CGS
    const arofdoubleM ls = magneticSettings();
    std::vector<obs> pts;
    for (int k = 0; k < 10; ++k)
        pts.push_back(point(-40 + 9 * k, kMissing, 1.0, 0, k % 5));

    Model induced = framed({-200, 200, 0, 100});
    induced.polygon({{-10, 20}, {15, 22}, {20, 40}, {-12, 35}}, 0.0, kappa0);
    Model remanent = induced;
    Polygon &p = remanent.polys[1][0];
    // With susceptibility 0 the remanence alone has to produce the field. Its strength is the
    // inducing field times the susceptibility: for a field of 50000, 50000 x 120 x 1e-4 = 600.
    p.props[13] = 0.0;
    p.props[21] = ls[kSetInclination];
    p.props[22] = ls[kSetDeclination];
    p.props[23] = ls[kSetFieldIntensity] * kappa0 * 1e-4;

    survey a = lineSurvey(pts), b = lineSurvey(pts);
    ASSERT_TRUE(plain(a, induced));
    ASSERT_TRUE(plain(b, remanent));
    for (std::size_t j = 0; j < pts.size(); ++j) {
        // Without this, two fields that were both zero would pass the comparison below.
        EXPECT_NE(a.linepoints[j].magcalc, 0.0);
        // Gradients, differences over 1 cm, lose a few more digits.
        EXPECT_LT(relErr(b.linepoints[j].magcalc, a.linepoints[j].magcalc), 1e-10) << j;
    }

    // Remanence of intensity 0 is no remanence, whatever its angles.
    p.props[13] = kappa0;
    // `p` still refers to the polygon inside `remanent`, so these writes change the model of the
    // next run. With the angle now wrong but the intensity 0, the result must equal the induced
    // field exactly.
    p.props[23] = 0.0;
    p.props[21] = 12.0;
    ASSERT_TRUE(plain(b, remanent));
    for (std::size_t j = 0; j < pts.size(); ++j)
        EXPECT_EQ(b.linepoints[j].magcalc, a.linepoints[j].magcalc);
}

// Three polygons, two of them sub-polygons of one group sharing an edge, one on the frame's left
// side and bottom; infinite borders on.
Model threeBodies()
{
    // The polygon numbers follow the order of building: 0 for the single block, 1 and 2 for the
    // group's top and bottom, 3 for the corner block. The value tables and the polygon filter of
    // the matrix test rely on that order.
    Model m = framed({0, 100, 0, 60});
    m.polygon({{30, 10}, {50, 10}, {50, 30}, {30, 30}}, 0.3, 40);
    // The group: two sub-polygons over shared nodes.
    const int a = m.node(60, 5), b = m.node(80, 5), c = m.node(80, 20), d = m.node(60, 20),
              e = m.node(80, 35), f = m.node(60, 35);
    Polygon top, bottom;
    top.props = bottom.props = PolygonDefaults::standardSlots();
    top.nodes = {a, b, c, d};
    // The shared edge runs from c to d in the top polygon and from d to c here, so both keep the
    // same orientation.
    bottom.nodes = {d, c, e, f};
    top.props[12] = -0.2;
    top.props[13] = 10.0;
    bottom.props[12] = 0.5;
    bottom.props[13] = -25.0;
    m.polys.push_back({top, bottom});
    // On the left side and the bottom.
    m.polygon({{0, 40}, {20, 40}, {20, 60}, {0, 60}}, 0.7, 60);
    // Taken after the last polygon, so n - 4 to n - 1 are the corner block's nodes in the order
    // given. Node n - 3, at (20, 40), is inside the frame and gets no class.
    const int n = static_cast<int>(m.nodes.size());
    m.nodes[n - 4].frameclass = kFrameLeft;
    m.nodes[n - 2].frameclass = kFrameBottom;
    m.nodes[n - 1].frameclass = kFrameBottomLeft;
    return m;
}

// Gravity is missing at every fourth point and magnetics at every third, which leaves 30 and 27
// data; points 11, 23 and 35 have neither. The ground drops 0.5 m a point, so some sensors end up
// inside a body: point 24 is at x = 66 and depth 12 - 1 = 11, within the group's top polygon.
std::vector<obs> mixedPoints()
{
    std::vector<obs> pts;
    for (int k = 0; k < 40; ++k) {
        obs p = point(-30 + 4 * k, k % 4 == 3 ? kMissing : 1.0, k % 3 == 2 ? kMissing : 1.0, k % 3,
                      k % 5);
        p.z = -0.5 * k;
        p.gravheight = 1;
        pts.push_back(p);
    }
    return pts;
}

TEST(PolygonField, MatrixTimesValuesEqualsThePlainField)
{
    const Model m = threeBodies();
    survey s = lineSurvey(mixedPoints());
    s.infinitenodes = true;
    s.lines[0].linesettings[kSetHorizontalInfinity] = 500;
    ASSERT_TRUE(plain(s, m));
    const ararofdoubleM Mg = matrixOf(s, m, kGravity);
    const ararofdoubleM Mm = matrixOf(s, m, kMagnetics);
    // One value per matrix row, in the polygon order of threeBodies(); these must be changed
    // together with the model.
    const double rho[] = {0.3, -0.2, 0.5, 0.7};
    const double kappa[] = {40, 10, -25, 60};
    ASSERT_EQ(Mg.size(), 4u);
    ASSERT_EQ(Mm.size(), 4u);
    // The matrix has no column for a point without a datum, so each method counts its own columns
    // and moves on only at valid points.
    std::size_t jg = 0, jm = 0;
    for (const obs &p : s.linepoints) {
        if (isValid(p.grav)) {
            double sum = 0;
            for (int q = 0; q < 4; ++q)
                sum += Mg[q][jg] * rho[q];
            EXPECT_NEAR(p.gravcalc, sum, 1e-9 * std::fabs(sum) + 1e-13) << jg;
            ++jg;
        } else {
            EXPECT_EQ(p.gravcalc, 0.0);
        }
        if (isValid(p.mag)) {
            double sum = 0;
            for (int q = 0; q < 4; ++q)
                sum += Mm[q][jm] * kappa[q];
            EXPECT_NEAR(p.magcalc, sum, 1e-9 * std::fabs(sum) + 1e-10) << jm;
            ++jm;
        } else {
            EXPECT_EQ(p.magcalc, 0.0);
        }
    }
    EXPECT_EQ(Mg[0].size(), jg);
    EXPECT_EQ(Mm[0].size(), jm);

    // The polygon filter gives one polygon's share in plain mode and one row in matrix mode.
    PolygonFieldRequest only2;
    // Polygon 2 is the bottom of the group, with density 0.5. In matrix mode its row keeps index 2
    // and the other rows stay as zeros, so rows can still be matched to polygons.
    only2.polygonFilter = 2;
    ASSERT_TRUE(plain(s, m, 1, only2));
    const ararofdoubleM M2 = matrixOf(s, m, kGravity, only2);
    jg = 0;
    for (const obs &p : s.linepoints)
        if (isValid(p.grav)) {
            EXPECT_NEAR(p.gravcalc, Mg[2][jg] * 0.5, 1e-9 * std::fabs(p.gravcalc) + 1e-13);
            EXPECT_EQ(M2[0][jg], 0.0);
            EXPECT_EQ(M2[2][jg], Mg[2][jg]);
            ++jg;
        }
}

TEST(PolygonField, WorkersAndKernelsGiveTheSameField)
{
    const Model m = threeBodies();
    survey one = lineSurvey(mixedPoints());
    one.infinitenodes = true;
    // Copied before either run, so the two surveys differ in nothing but the number of workers.
    survey many = one;
    ASSERT_TRUE(plain(one, m, 1));
    ASSERT_TRUE(plain(many, m, 4));
    EXPECT_EQ(one.linepoints, many.linepoints); // bit for bit

    // Other instruction sets round their logarithms and angles differently; gradients (over
    // 1 cm) show it most.
    for (const ForwardKernel k : {ForwardKernel::Base, ForwardKernel::Avx2}) {
        if (!forwardKernelAvailable(k))
            continue;
        survey other = one;
        PolygonFieldOptions o;
        o.kernel = k;
        ASSERT_TRUE(plain(other, m, 1, {}, o));
        for (std::size_t j = 0; j < other.linepoints.size(); ++j) {
            EXPECT_NEAR(other.linepoints[j].gravcalc, one.linepoints[j].gravcalc,
                        1e-8 * std::fabs(one.linepoints[j].gravcalc) + 1e-12);
            EXPECT_NEAR(other.linepoints[j].magcalc, one.linepoints[j].magcalc,
                        1e-8 * std::fabs(one.linepoints[j].magcalc) + 1e-9);
        }
    }
}

// ---- infinite borders ----

TEST(PolygonField, ExtensionQuadsContinueAPolygonBeyondLeftSideAndBottom)
{
    // A block in the frame's bottom left corner, in infinite mode with f = 1000 and v = 0.1, is
    // the block reaching 1000 m to the left and 100 m down.
    Model corner = framed({0, 100, 0, 60});
    corner.polygon({{0, 40}, {20, 40}, {20, 60}, {0, 60}}, 0.7);
    const int n = static_cast<int>(corner.nodes.size());
    corner.nodes[n - 4].frameclass = kFrameLeft;
    corner.nodes[n - 2].frameclass = kFrameBottom;
    corner.nodes[n - 1].frameclass = kFrameBottomLeft;
    Model big = framed({0, 100, 0, 60});
    // The reach of 1000 m moves the left side from 0 to -1000, and 0.1 x 1000 = 100 m moves the
    // bottom from 60 to 160.
    big.polygon({{-1000, 40}, {20, 40}, {20, 160}, {-1000, 160}}, 0.7);

    survey s = lineSurvey(gravityPoints({-500, -20, 0, 10, 50}), NewLineSettings());
    // Makes room for the reach entry, which the new line's settings may be too short to hold; the
    // added entries are missing, not 0.
    s.lines[0].linesettings.resize(kLineSettingsFullCount, kMissing);
    s.lines[0].linesettings[kSetHorizontalInfinity] = 1000;
    s.infinitenodes = true;
    survey finite = s;
    finite.infinitenodes = false;
    PolygonFieldOptions o;
    o.verticalInfinity = 0.1;
    ASSERT_TRUE(plain(s, corner, 1, {}, o));
    ASSERT_TRUE(plain(finite, big));
    for (std::size_t j = 0; j < s.linepoints.size(); ++j) {
        // Independently, from the edge formula itself.
        double ref = 0;
        const arofcomplexM r {{-1000, 40}, {20, 40}, {20, 160}, {-1000, 160}};
        // The modulo joins the last corner to the first; an open outline would not give the field
        // of a closed body.
        for (int i = 0; i < 4; ++i)
            ref +=
                0.7 * referenceEdgeGravity(r[i], r[(i + 1) % 4], s.linepoints[j].position, -0.001);
        EXPECT_LT(relErr(s.linepoints[j].gravcalc, ref), 1e-10) << j;
        EXPECT_LT(relErr(finite.linepoints[j].gravcalc, ref), 1e-10) << j;
    }
}

TEST(PolygonField, ReachIsTheBoxWidthUnlessEntry17IsSet)
{
    // With the reach equal to the box width (100) and entry 17 of 100, the fields agree; with
    // entry 17 of 1 or 1e7 (outside its range) the width is taken as well.
    const Model m = threeBodies();
    survey ref = lineSurvey(gravityPoints({-50, 10, 70}), NewLineSettings());
    ref.lines[0].linesettings.resize(kLineSettingsFullCount, kMissing);
    ref.infinitenodes = true;
    ref.lines[0].linesettings[kSetHorizontalInfinity] = 100;
    ASSERT_TRUE(plain(ref, m));
    for (const double entry : {kMissing, 1.0, 1e7}) {
        survey s = ref;
        s.lines[0].linesettings[kSetHorizontalInfinity] = entry;
        ASSERT_TRUE(plain(s, m));
        EXPECT_EQ(s.linepoints, ref.linepoints) << entry;
    }
    survey off = ref;
    off.infinitenodes = false;
    ASSERT_TRUE(plain(off, m));
    // Shows that the extension does change the field here. If it were ignored, the equal results
    // above would prove nothing.
    EXPECT_NE(off.linepoints[1].gravcalc, ref.linepoints[1].gravcalc);
}

// ---- the node filter ----

// The edges that end at `node`, the extension quads' edges included (an image outside the frame
// stands for its node), each with its polygon's density, computed with the reference term.
double referenceNodeSum(const Model &m, int node, double f, double v, double xs, double zs)
{
    // Where a border node's copy lies outside the frame. Classes 1 and 2 move left, 4 and 5 right,
    // and 2 to 4 down. With f = 300 and v = 0.1 the bottom left corner (0, 60), class 2, goes to
    // (-300, 90); a node of another class stays where it is.
    const auto image = [&](int k) {
        const tnode &t = m.nodes[k];
        complexM p {t.x, t.z};
        const int c = t.frameclass;
        if (c == 1 || c == 2)
            p.re -= f;
        if (c == 4 || c == 5)
            p.re += f;
        if (c >= 2 && c <= 4)
            p.im += f * v;
        return p;
    };
    const auto at = [&](int k) { return complexM {m.nodes[k].x, m.nodes[k].z}; };
    double sum = 0;
    // Starts at 1 because group 0 is the frame, which has no field of its own.
    for (std::size_t g = 1; g < m.polys.size(); ++g)
        for (const Polygon &poly : m.polys[g]) {
            const double rho = std::get<double>(poly.props[12]);
            const arofintM &l = poly.nodes;
            for (std::size_t i = 0; i < l.size(); ++i) {
                const int b = l[i], c = l[(i + 1) % l.size()];
                if (b == node || c == node)
                    sum += rho * referenceEdgeGravity(at(b), at(c), xs, zs);
                const int cb = m.nodes[b].frameclass, cc = m.nodes[c].frameclass;
                // An edge is extended when both its ends are border nodes of the same or
                // neighbouring classes, or are the two bottom corners, 2 and 4. An edge from the
                // left side (1) straight to the bottom (3) cuts through the interior and is not.
                const bool quad = cb >= 1 && cb <= 5 && cc >= 1 && cc <= 5
                    && (std::abs(cb - cc) <= 1 || (cb == 2 && cc == 4) || (cb == 4 && cc == 2));
                if (!quad || (b != node && c != node))
                    continue;
                // The quad runs c, b, image of b, image of c. Its first edge is the polygon's own
                // edge reversed, so the two cancel and the body continues through the border
                // without a seam.
                sum += rho * referenceEdgeGravity(at(c), at(b), xs, zs);
                // This side of the quad touches only b and its image, so it counts only when b is
                // the node. At a corner, two quads share such a side in opposite directions and it
                // cancels.
                if (b == node)
                    sum += rho * referenceEdgeGravity(at(b), image(b), xs, zs);
                // Counted whichever end is the node, since the image moves along with it.
                sum += rho * referenceEdgeGravity(image(b), image(c), xs, zs);
                if (c == node)
                    sum += rho * referenceEdgeGravity(image(c), at(c), xs, zs);
            }
        }
    return sum;
}

TEST(PolygonField, NodeFilterSumsTheEdgesEndingAtTheNodeQuadsIncluded)
{
    const Model m = threeBodies();
    const std::vector<double> xs {-60, 5, 45, 90};
    survey s = lineSurvey(gravityPoints(xs), NewLineSettings());
    s.lines[0].linesettings.resize(kLineSettingsFullCount, kMissing);
    s.lines[0].linesettings[kSetHorizontalInfinity] = 300;
    s.infinitenodes = true;
    // The indices 4 and 10 below count on the frame having added four nodes first: the first block
    // then holds 4 to 7 and the group 8 to 13, with 10 at (80, 20) in both sub-polygons.
    const int n = static_cast<int>(m.nodes.size());
    // A free node, a shared node of the group, and the corner block's side, bottom and corner.
    for (const int node : {4, 10, n - 4, n - 2, n - 1}) {
        PolygonFieldRequest r;
        r.nodeFilter = node;
        ASSERT_TRUE(plain(s, m, 1, r));
        for (std::size_t j = 0; j < xs.size(); ++j) {
            const double ref = referenceNodeSum(m, node, 300, 0.1, xs[j], -0.001);
            EXPECT_NEAR(s.linepoints[j].gravcalc, ref, 1e-10 * std::fabs(ref) + 1e-15)
                << "node " << node << " x " << xs[j];
        }
    }
}

TEST(PolygonField, NodeFilterGivesTheChangeOfTheWholeFieldWhenTheNodeMoves)
{
    // What the inversion relies on: moving one node changes only the filtered edges.
    const Model m = threeBodies();
    survey s = lineSurvey(mixedPoints());
    s.infinitenodes = true;
    const int n = static_cast<int>(m.nodes.size());
    for (const int node : {10, n - 4, n - 1}) {
        Model moved = m;
        moved.nodes[node].x += 0.7;
        moved.nodes[node].z -= 0.4;
        PolygonFieldRequest r;
        r.nodeFilter = node;
        // Four copies of one survey: the whole field and the filtered part, each before and after
        // the move. Edges away from the node are the same in both whole fields and drop out of
        // their difference.
        survey full0 = s, full1 = s, part0 = s, part1 = s;
        ASSERT_TRUE(plain(full0, m));
        ASSERT_TRUE(plain(full1, moved));
        ASSERT_TRUE(plain(part0, m, 1, r));
        ASSERT_TRUE(plain(part1, moved, 1, r));
        for (std::size_t j = 0; j < s.linepoints.size(); ++j) {
            const double dg = full1.linepoints[j].gravcalc - full0.linepoints[j].gravcalc;
            const double pg = part1.linepoints[j].gravcalc - part0.linepoints[j].gravcalc;
            // The limit scales with the whole field, not the change, because subtracting two
            // nearly equal fields leaves the rounding error of the larger numbers.
            EXPECT_NEAR(pg, dg, 1e-9 * std::fabs(full0.linepoints[j].gravcalc) + 1e-12) << node;
            const double dm = full1.linepoints[j].magcalc - full0.linepoints[j].magcalc;
            const double pm = part1.linepoints[j].magcalc - part0.linepoints[j].magcalc;
            EXPECT_NEAR(pm, dm, 1e-9 * std::fabs(full0.linepoints[j].magcalc) + 1e-9) << node;
        }
    }
}

// ---- levels, heights and refusals ----

struct PolygonLevelCase {
    const char *name;
    bool gravity;
    int comp;
    // Length the settings are cut to: 18 keeps both entries, 9 keeps entry 8 but drops entry 9,
    // and 8 drops both.
    int settingsSize;
    double entry8, entry9;
    double expected;
};

const PolygonLevelCase kPolygonLevelCases[] = {
    {"T gets the incident field", false, 0, 18, kMissing, 1, 50000},
    {"Tz gets it", false, 4, 18, kMissing, 1, 50000},
    {"magnetic Grz does not", false, 1, 18, kMissing, 1, 0},
    {"flag 1.5 rounds to 2: off", false, 0, 18, kMissing, 1.5, 0},
    {"no entry 9: off", false, 0, 9, kMissing, 1, 0},
    {"Gz gets the gravity level", true, 0, 18, 2.5, kMissing, 2.5},
    {"gravity Grx does not", true, 2, 18, 2.5, kMissing, 0},
    {"settings shorter than 9 entries", true, 0, 8, 2.5, kMissing, 0},
    {"exactly 9 entries", true, 0, 9, 2.5, kMissing, 2.5},
};

class PolygonLevels : public ::testing::TestWithParam<PolygonLevelCase>
{ };

TEST_P(PolygonLevels, AFrameOnlyModelGivesTheLevels)
{
    const PolygonLevelCase &c = GetParam();
    const Model m = framed({0, 100, 0, 50});
    arofdoubleM settings = magneticSettings();
    settings[kSetGravityLevel] = c.entry8;
    settings[kSetAddIncidentField] = c.entry9;
    // Cut only after the entries are written, so a short list really loses them.
    settings.resize(static_cast<std::size_t>(c.settingsSize));
    obs p = c.gravity ? point(30, 1.0, kMissing, c.comp) : point(30, kMissing, 1.0, 0, c.comp);
    // A value no case expects, so the checks also show that both results were written, the one
    // without a datum as 0.
    p.gravcalc = p.magcalc = 99;
    survey s = lineSurvey({p}, settings);
    ASSERT_TRUE(plain(s, m));
    EXPECT_EQ(c.gravity ? s.linepoints[0].gravcalc : s.linepoints[0].magcalc, c.expected);
    EXPECT_EQ(c.gravity ? s.linepoints[0].magcalc : s.linepoints[0].gravcalc, 0.0);
}

INSTANTIATE_TEST_SUITE_P(Cases, PolygonLevels, ::testing::ValuesIn(kPolygonLevelCases),
                         kestrane::fixture::CaseName());

TEST(PolygonField, SensorHeightIsAboveThePointsGroundOrAnElevation)
{
    Model m = framed({-100, 100, 0, 200});
    m.modelTop = 500;
    m.polygon({{-5, 80}, {5, 80}, {5, 90}, {-5, 90}});
    obs above = point(20, 1.0, kMissing);
    above.z = 480; // ground 20 m below the top, sensor 5 m up: depth 15
    above.gravheight = 5;
    above.surfaceelevation = 300; // the mesh's ground: not used here
    obs elevation = point(20, 1.0, kMissing);
    // Type 1 makes the height an elevation: 500 - 485 = 15, the same depth as 500 - 480 - 5 for
    // the other point.
    elevation.gravheighttype = 1;
    elevation.gravheight = 485;
    survey s = lineSurvey({above, elevation}, NewLineSettings());
    ASSERT_TRUE(plain(s, m));
    EXPECT_NE(s.linepoints[0].gravcalc, 0.0);
    EXPECT_EQ(s.linepoints[0].gravcalc, s.linepoints[1].gravcalc);
}

TEST(PolygonField, DeclinedFieldSettingsRefuseTheCalculation)
{
    Model m = framed({0, 100, 0, 50});
    m.polygon({{30, 10}, {50, 10}, {50, 30}, {30, 30}}, 0.3, 40);
    obs p = point(40, 1.0, 1.0);
    p.gravcalc = p.magcalc = 7;
    arofdoubleM settings = NewLineSettings(); // no magnetic field
    int asked = 0;
    PolygonFieldOptions declines;
    // Stands for a user who declines to enter the field. The counter shows that the question is
    // put only once, though the model has several edges and both methods.
    declines.observationSettings = [&](arofdoubleM &) {
        ++asked;
        return false;
    };
    survey s = lineSurvey({p}, settings);
    const auto r = plain(s, m, 1, {}, declines);
    ASSERT_FALSE(r);
    EXPECT_NE(r.error().message.find("magnetic field of the line is not set"), std::string::npos);
    EXPECT_EQ(asked, 1);
    // Gravity does not need the magnetic field, yet it is left alone too: a refusal applies to the
    // whole run.
    EXPECT_EQ(s.linepoints[0].gravcalc, 7.0); // nothing written
    EXPECT_EQ(s.linepoints[0].magcalc, 7.0);
    EXPECT_FALSE(plain(s, m)); // no provider: refused as well

    // A provider that fills the settings lets it run.
    PolygonFieldOptions fills;
    fills.observationSettings = [](arofdoubleM &ls) {
        ls = magneticSettings();
        return true;
    };
    ASSERT_TRUE(plain(s, m, 1, {}, fills));
    EXPECT_NE(s.linepoints[0].magcalc, 7.0);
}

TEST(PolygonField, BadModelsAreRefusedWithoutWriting)
{
    obs p = point(40, 1.0, kMissing);
    p.gravcalc = 7;
    Model dangling = framed({0, 100, 0, 50});
    dangling.polygon({{30, 10}, {50, 10}, {50, 30}});
    // The model has far fewer than 100 nodes, so index 99 points past the end of the list.
    dangling.polys[1][0].nodes.push_back(99);
    survey s = lineSurvey({p}, NewLineSettings());
    auto r = plain(s, dangling);
    ASSERT_FALSE(r);
    EXPECT_NE(r.error().message.find("node 99"), std::string::npos);

    Model text = framed({0, 100, 0, 50});
    text.polygon({{30, 10}, {50, 10}, {50, 30}}).props[12] = std::string("dense");
    r = plain(s, text);
    ASSERT_FALSE(r);
    EXPECT_EQ(s.linepoints[0].gravcalc, 7.0);
    // Matrix mode does not read the densities.
    EXPECT_EQ(matrixOf(s, text, kGravity).size(), 1u);
}

TEST(PolygonField, NoPointsDoNothingAndMatrixWithoutDataHasEmptyRows)
{
    Model m = framed({0, 100, 0, 50});
    m.polygon({{30, 10}, {50, 10}, {50, 30}});
    survey empty = lineSurvey({});
    // Filled beforehand, so that the check below can tell an untouched matrix from one that was
    // cleared.
    ararofdoubleM M {{1.0}};
    WorkerPool pool(8, 1);
    PolygonFieldRequest r;
    r.matrixMode = true;
    NullProgress progress;
    ASSERT_TRUE(CalcForwardPolygons(empty, m.view(), M, r, pool, progress));
    EXPECT_EQ(M, (ararofdoubleM {{1.0}}));

    survey gravityOnly = lineSurvey(gravityPoints({10, 20}), NewLineSettings());
    // The line has no magnetic field set either, but with no magnetic data to compute the run must
    // still succeed.
    const ararofdoubleM Mm = matrixOf(gravityOnly, m, kMagnetics);
    ASSERT_EQ(Mm.size(), 1u);
    EXPECT_TRUE(Mm[0].empty());
}

}  // namespace KESTRANE_UNITY_ID
