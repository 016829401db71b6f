// The gravity and magnetic response of the layered model against independent truths: the polygon
// field of the engine, closed-form fields of a slab and of a small magnetised strip, a 2D
// Gauss-Legendre area quadrature of a linearly varying strip; its gradients, constants, partial
// responses, data order and thread independence.

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <vector>

#include "engine/polygon_field.h"
#include "forward_test_util.h"
#include "layered_test_support.h"
#include "numerics/progress.h"
#include "numerics/worker_pool.h"
#include "soundings/layered_gravmag.h"
#include "soundings/layered_model.h"
#include "survey/polygon/polygon_frame.h"
#include "survey/polygon/polygon_model.h"

using namespace kestrane;
using kestrane::fixture::point;
using kestrane::fixture::steps;

namespace KESTRANE_UNITY_ID {

// Gravitational constant for density in g/cm³, lengths in metres and gravity in mGal: 6.6732e-11 ·
// 1000 · 1e5 = 0.0066732. The closed forms below multiply it by 2, the factor of a body without
// end across the line.
constexpr double kG = 0.0066732;
constexpr double kPi = 3.14159265358979323846;

// A flat mesh over [x0, x1] down to `bottom`, and a layered model on it.
struct Scene {
    MeshModel mesh;
    LayeredModel model;

    Scene(double x0, double x1, double bottom, double dx = 0.0)
    {
        // Without a step the mesh gets three x nodes, the two ends and the middle, so Scene(0,
        // 100, 200) has 0, 50 and 100. The depth spacing is a tenth of the bottom, here 20 m.
        mesh.SetMesh(dx > 0 ? steps(x0, x1, dx) : arofdoubleM {x0, (x0 + x1) / 2, x1},
                     steps(0, bottom, bottom / 10), {}, 0.0);
        // The layered model borrows the mesh member of this same object. layers() then reads the
        // first and last x node from it, so the mesh has to be set before any layer is built.
        model.mesh = &mesh;
    }

    // Layers with flat tops at `tops` (tops[0] is not used: the relief), each with the given
    // parameter nodes of density (kind 0) and susceptibility (kind 1), `nb` boundary nodes.
    void layers(const std::vector<double> &tops, const std::vector<arofdoubleM> &density,
                const std::vector<arofdoubleM> &kappa, int nb = 4)
    {
        // Boundaries span the whole mesh, evenly spaced. Over 0..300 m with nb = 4 the nodes fall
        // at 0, 100, 200 and 300; the last one is set to x1 itself rather than computed, so no
        // rounding can leave it short of the mesh end.
        const double x0 = mesh.xnodes.front(), x1 = mesh.xnodes.back();
        model.layers.assign(tops.size(), layer {});
        for (std::size_t i = 0; i < tops.size(); ++i) {
            layer &l = model.layers[i];
            for (int j = 0; j < nb; ++j)
                l.boundary.push_back({j == nb - 1 ? x1 : x0 + (x1 - x0) * j / (nb - 1), tops[i]});
            l.boundaryfixed.assign(std::size_t(nb), false);
            l.params[0] = density[i];
            l.params[1] = kappa[i];
            // The count comes from the density list alone, so a layer's susceptibility list must
            // have the same length. One value stands for a constant layer, two for a linear change
            // from one mesh end to the other.
            l.nodecount = static_cast<int>(density[i].size());
        }
    }
};

arofdoubleM fieldSettings(double I, double D, double A, double T)
{
    // Entries not named here stay missing. The slab test relies on this for the horizontal
    // infinity setting, and the levelled survey switches on its two extra entries one by one.
    arofdoubleM s(kLineSettingsFullCount, kMissing);
    s[kSetInclination] = I;
    s[kSetDeclination] = D;
    s[kSetFieldIntensity] = T;
    s[kSetAzimuth] = A;
    return s;
}

survey lineSurvey(std::vector<obs> points, arofdoubleM settings = fieldSettings(60, 10, 30, 50000))
{
    return fixture::lineSurvey(kGravity, std::move(points), std::move(settings));
}

GravMagStats forward(const LayeredModel &m, survey &s, int layer = -1, int node = -1,
                     int threads = 1)
{
    // Results are written into the survey's own points, so callers read them from s afterwards.
    // With layer and node both -1 the full response is computed. A failure is recorded with EXPECT
    // because an ASSERT cannot leave a function that returns a value; empty statistics are
    // returned then.
    WorkerPool pool(8, threads);
    const Expected<GravMagStats> r = GravMagForward(m, s, layer, node, pool);
    EXPECT_TRUE(r.has_value());
    return r ? *r : GravMagStats {};
}

std::vector<double> calc(const survey &s, int method)
{
    std::vector<double> out;
    // Any method other than magnetics selects the gravity column, and the order is that of the
    // line's points, which the tests use to pair values by index.
    for (const obs &p : s.linepoints)
        out.push_back(method == kMagnetics ? p.magcalc : p.gravcalc);
    return out;
}

// ---- the engine's polygon field of one polygon ----

std::vector<double> polygonField(const arofcomplexM &pts, double density, double kappa,
                                 std::vector<obs> points, const arofdoubleM &settings,
                                 int method)
{
    Tnodes nodes;
    AllSpolygon polys {SPolygon {}};
    // The box is much wider than the 0..100 m rectangle and the stations from -100 to 200 m, so
    // the body under test lies inside the model frame made from it.
    const ModelBox box {-1000, 1000, 0, 500};
    CreateModelFrame(nodes, polys[0], {}, box, false);
    Polygon p;
    // Start from the standard property slots and overwrite two of them: slot 12 takes the density
    // and slot 13 the susceptibility. Passing 0 for one of them isolates the other method.
    p.props = PolygonDefaults::standardSlots();
    p.props[12] = density;
    p.props[13] = kappa;
    for (const complexM &q : pts) {
        nodes.push_back(tnode {});
        nodes.back().x = q.re;
        nodes.back().z = q.im;
        // Polygons refer to nodes by their index in one shared list. The frame may already have
        // put nodes there, so the index is taken from the current size and not from the position
        // in pts.
        p.nodes.push_back(static_cast<int>(nodes.size()) - 1);
    }
    polys.push_back({p});
    survey s = lineSurvey(std::move(points), settings);
    WorkerPool pool(8, 1);
    NullProgress progress;
    ararofdoubleM unused;
    EXPECT_TRUE(CalcForwardPolygons(s, {polys, nodes, box, 0.0}, unused, {}, pool, progress));
    return calc(s, method);
}

void expectRelative(const std::vector<double> &got, const std::vector<double> &want, double tol,
                    const char *what)
{
    // An unequal count ends this helper before the loop indexes both lists together.
    ASSERT_EQ(got.size(), want.size());
    // Where the field passes through 0 (a horizontal gradient over the middle of a symmetric
    // body) relative to the largest value.
    double scale = 0;
    for (double v : want)
        scale = std::max(scale, std::fabs(v));
    // The allowance has a part relative to the wanted value and a small one relative to the
    // largest. With tol 1e-6, a wanted 2 and a largest value of 5 it is 2e-6 + 5e-10.
    for (std::size_t i = 0; i < got.size(); ++i)
        EXPECT_NEAR(got[i], want[i], tol * std::fabs(want[i]) + 1e-10 * scale)
            << what << " station " << i;
}

// ---- a 2D Gauss-Legendre area quadrature ----

double areaQuadrature(double xa, double xb, double za, double zb, int nx, int nz,
                      const std::function<double(double, double)> &f)
{
    // Abscissae of the five-point rule on [-1, 1]. It integrates polynomials up to degree 9
    // exactly, so small cells reach high accuracy as long as the station, where the integrands are
    // singular, stays outside the area.
    static const double t[5] = {-0.9061798459386640, -0.5384693101056831, 0.0,
                                0.5384693101056831, 0.9061798459386640};
    static const double w[5] = {0.2369268850561891, 0.4786286704993665, 0.5688888888888889,
                                0.4786286704993665, 0.2369268850561891};
    const double hx = (xb - xa) / nx, hz = (zb - za) / nz;
    double sum = 0.0;
    for (int i = 0; i < nx; ++i)
        for (int j = 0; j < nz; ++j) {
            // Each cell is mapped from [-1, 1] squared: the centre plus t times half the cell size
            // in each direction.
            const double cx = xa + (i + 0.5) * hx, cz = za + (j + 0.5) * hz;
            for (int a = 0; a < 5; ++a)
                for (int b = 0; b < 5; ++b)
                    sum += w[a] * w[b] * f(cx + t[a] * hx / 2, cz + t[b] * hz / 2);
        }
    // The weights of one direction add up to 2, so those of a cell add up to 4. Dividing by 4
    // makes f = 1 return exactly the area, up to rounding.
    return sum * hx * hz / 4;
}

// ---- independent truths ----

TEST(LayeredGravMag, RectangleStripEqualsThePolygonFieldOfTheEngine)
{
    // Layer 1 is the rectangle 0..100 m by 20..60 m; the layers around it carry nothing.
    Scene sc(0, 100, 200);
    sc.layers({0, 20, 60}, {{0}, {1}, {0}}, {{0}, {1}, {0}});
    const arofcomplexM rectangle {{0, 20}, {100, 20}, {100, 60}, {0, 60}};
    const arofdoubleM settings = fieldSettings(60, 10, 30, 50000);
    // The magnetic channel is missing at these points, so the comparison concerns gravity alone.
    // Components 0, 1 and 2 are the vertical attraction and its vertical and horizontal gradients,
    // as the labels passed below say.
    for (int comp : {0, 1, 2}) {
        std::vector<obs> pts;
        for (double x : steps(-100, 200, 15))
            pts.push_back(point(x, 1.0, kMissing, comp));
        survey s = lineSurvey(pts, settings);
        EXPECT_EQ(forward(sc.model, s).droppedParts, 0);
        expectRelative(calc(s, kGravity), polygonField(rectangle, 1, 0, pts, settings, kGravity),
                       1e-6, comp == 0 ? "Gz" : comp == 1 ? "Grz" : "Grx");
    }
    // Magnetic components 1 and 2 are not in this list; GradientsAreCentralDifferences covers them
    // against differences of the total field.
    for (int comp : {0, 3, 4}) {
        std::vector<obs> pts;
        for (double x : steps(-100, 200, 15))
            pts.push_back(point(x, kMissing, 1.0, 0, comp));
        survey s = lineSurvey(pts, settings);
        EXPECT_EQ(forward(sc.model, s).droppedParts, 0);
        expectRelative(calc(s, kMagnetics),
                       polygonField(rectangle, 0, 1, pts, settings, kMagnetics), 1e-6,
                       comp == 0 ? "T" : comp == 3 ? "Tx" : "Tz");
    }
}

TEST(LayeredGravMag, SmallStripUnderAVerticalFieldIsALineDipole)
{
    // A 1 x 1 m strip of susceptibility 1 centred 100 m deep under x = 0.5.
    Scene sc(0, 1, 300);
    sc.layers({0, 99.5, 100.5}, {{0}, {0}, {0}}, {{0}, {1}, {0}});
    const double T = 50000;
    std::vector<obs> pts;
    // No offset lies at ±100 m, where the dipole field passes through zero and a tolerance
    // relative to it would vanish. Offsets beyond the depth of 100 m (-300, -150 and 200) test the
    // negative flanks.
    const double offsets[] = {-300, -150, -50, 0, 30, 60, 200};
    for (double dx : offsets)
        pts.push_back(point(0.5 + dx, kMissing, 1.0));
    survey s = lineSurvey(pts, fieldSettings(90, 0, 0, T));
    EXPECT_EQ(forward(sc.model, s).droppedParts, 0);
    for (std::size_t i = 0; i < pts.size(); ++i) {
        const double x = offsets[i], d = 100.0;
        // Straight above the strip the value is 2 · 1e-4 · 50000 · 100² / 100⁴ = 0.001. At x =
        // -150 the numerator is 10000 - 22500, which gives about -0.000118. The tolerance of 1e-3
        // leaves room for the strip's finite size.
        const double want = 2 * 1e-4 * T * (d * d - x * x) / std::pow(x * x + d * d, 2);
        EXPECT_NEAR(s.linepoints[i].magcalc, want, 1e-3 * std::fabs(want)) << x;
    }
}

TEST(LayeredGravMag, LinearlyVaryingStripAgainstAnAreaQuadrature)
{
    // Density 0.5 at x = 0 rising to 2 at x = 100, susceptibility 3 falling to -1.
    Scene sc(0, 100, 200);
    // Two parameter nodes per layer sit at the mesh ends with linear values between them.
    // Susceptibility passes through zero at x = 75, so the strip holds both signs and a wrong
    // slope cannot hide behind a right mean.
    sc.layers({0, 20, 60}, {{0, 0}, {0.5, 2.0}, {0, 0}}, {{0, 0}, {3.0, -1.0}, {0, 0}});
    const double T = 40000;
    std::vector<obs> pts;
    for (double x : steps(-100, 200, 15))
        pts.push_back(point(x, 1.0, 1.0));
    survey s = lineSurvey(pts, fieldSettings(90, 0, 0, T));
    EXPECT_EQ(forward(sc.model, s).droppedParts, 0);
    for (const obs &p : s.linepoints) {
        const double x0 = p.position, z0 = -0.001; // the lifted station
        const auto density = [](double x) { return 0.5 + 1.5 * x / 100; };
        const auto kappa = [](double x) { return 3.0 - 4.0 * x / 100; };
        // The factor 2·kG belongs to a mass line without end, whose vertical pull is 2Gv/r². The
        // 50 by 20 cells are 2 m by 2 m, small against the 20 m and more that separate the area
        // from the nearest station.
        const double g = 2 * kG * areaQuadrature(0, 100, 20, 60, 50, 20, [&](double x, double z) {
            const double u = x - x0, v = z - z0;
            return density(x) * v / (u * u + v * v);
        });
        // At I = 90 the total field is F times the area integral of 2(z^2 - x^2)/r^4.
        const double m = 1e-4 * T * areaQuadrature(0, 100, 20, 60, 50, 20, [&](double x, double z) {
            const double u = x - x0, v = z - z0, r2 = u * u + v * v;
            return kappa(x) * 2 * (v * v - u * u) / (r2 * r2);
        });
        EXPECT_NEAR(p.gravcalc, g, 1e-6 * std::fabs(g)) << x0;
        EXPECT_NEAR(p.magcalc, m, 1e-6 * std::fabs(m)) << x0;
    }
}

TEST(LayeredGravMag, WideSlabWithInfiniteNodes)
{
    // Layer 0 of density 1 is 100 m thick; the half-space below it carries nothing.
    Scene sc(0, 1000, 500);
    sc.layers({0, 100}, {{1}, {0}}, {{0}, {0}});
    // The slab centred on the station: the area integral of z/r^2 over [-a, a] x [z1, z2] in
    // closed form.
    const auto slab = [](double a, double z1, double z2) {
        // Antiderivative in z of 2·atan(a/z), which is what the x integral of z/r² over [-a, a]
        // gives. Differentiating the logarithm cancels the term that z·atan(a/z) leaves behind.
        const auto F = [a](double z) { return 2 * (z * std::atan(a / z) + a / 2 * std::log(a * a + z * z)); };
        return 2 * kG * (F(z2) - F(z1));
    };
    // The half width is the 500 m from the central station to the mesh end plus the extension: 500
    // + 500000 = 500500. For the setting 2000000 and for a missing one an extension of 1000 m is
    // expected, hence 1500.
    struct Case {
        double setting;
        double halfWidth;
    } cases[] = {{500000, 500500}, {2000000, 1500}, {kMissing, 1500}};
    for (const Case &c : cases) {
        arofdoubleM settings = fieldSettings(60, 10, 30, 50000);
        settings[kSetHorizontalInfinity] = c.setting;
        survey s = lineSurvey({point(500, 1.0, kMissing)}, settings);
        s.infinitenodes = true;
        EXPECT_EQ(forward(sc.model, s).droppedParts, 0);
        const double got = s.linepoints[0].gravcalc;
        EXPECT_NEAR(got, slab(c.halfWidth, 0.001, 100.001), 1e-6 * got) << c.setting;
        // Only the widest case comes near the slab without end, 2π · 0.0066732 · 100 = 4.193. At a
        // half width of 1500 m the field falls short of it by about 2 %, far outside the 1e-3
        // allowed here.
        if (c.setting == 500000) {
            EXPECT_NEAR(got, 2 * kPi * kG * 100, 1e-3 * 2 * kPi * kG * 100);
        }
    }
    // Without infinite nodes the slab ends at the mesh.
    survey s = lineSurvey({point(500, 1.0, kMissing)});
    forward(sc.model, s);
    // The same closed form with half width 500, half of the mesh. Depths run from 0.001 to 100.001
    // because the station is lifted by 1 mm.
    EXPECT_NEAR(s.linepoints[0].gravcalc, slab(500, 0.001, 100.001), 1e-6 * s.linepoints[0].gravcalc);
}

TEST(LayeredGravMag, VerticalEdgeAndStationOnAVertex)
{
    // On the station's vertical only M2 = -ln(z2/z1) is left.
    const EdgeIntegrals g = GravEdgeIntegral({0, 10}, {0, 50});
    const EdgeIntegrals m = MagEdgeIntegral({0, 10}, {0, 50});
    // The other integrals must be exactly 0 and not merely small. Index 1 holds M2, which for
    // depths 10 to 50 is -ln 5, about -1.609.
    for (int k = 0; k < 4; ++k) {
        EXPECT_EQ(g.v[k], 0.0);
        if (k != 1) {
            EXPECT_EQ(m.v[k], 0.0);
        }
    }
    EXPECT_NEAR(m.v[1], -std::log(5.0), 1e-6);
    EXPECT_EQ(g.dropped + m.dropped, 0);

    // An edge that crosses the vertical is split there: the halves add up to the whole.
    const EdgeIntegrals whole = GravEdgeIntegral({-30, 5}, {60, 35});
    // The edge descends 30 m over 90 m, so at x = 0 it has reached 5 + 30 · 30/90 = 15. Both
    // halves share that point.
    const EdgeIntegrals left = GravEdgeIntegral({-30, 5}, {0, 15});
    const EdgeIntegrals right = GravEdgeIntegral({0, 15}, {60, 35});
    for (int k = 0; k < 4; ++k)
        EXPECT_DOUBLE_EQ(whole.v[k], left.v[k] + right.v[k]);

    // Stations at the depth of a boundary vertex, on the vertex and beside it, and one at the
    // surface above the side of two strips.
    Scene sc(0, 300, 300);
    sc.layers({0, 50, 120}, {{0.2}, {0.5, 1.0, 0.3}, {0.1}}, {{1}, {2, 0, 4}, {1}}, 4);
    sc.model.layers[1].boundary[1].im = 80; // a vertex at (100, 80)
    std::vector<obs> pts {point(100, 1, 1), point(100.0000001, 1, 1), point(150, 1, 1, 0, 4)};
    for (std::size_t i = 0; i < 2; ++i) {
        obs &p = pts[i];
        // A height of -80 with this height type puts the sensor 80 m down, at the depth of the
        // vertex set above. The third point keeps its surface position.
        p.gravheighttype = p.magheighttype = 1;
        p.gravheight = p.magheight = -80;
    }
    survey s = lineSurvey(pts);
    EXPECT_EQ(forward(sc.model, s).droppedParts, 0);
    for (const obs &p : s.linepoints) {
        EXPECT_TRUE(std::isfinite(p.gravcalc));
        EXPECT_TRUE(std::isfinite(p.magcalc));
    }
    // The first two stations are 1e-7 m apart, one exactly on the vertex. Gravity is continuous
    // there, so the special case must join the general one. The magnetic values are checked for
    // finiteness only, since a magnetised body's field need not be continuous at its corner.
    EXPECT_NEAR(s.linepoints[0].gravcalc, s.linepoints[1].gravcalc, 1e-6);

    // A station on the side of two magnetised strips, inside the layer: the side's integrals
    // are singular there. The part around the station that never settles is left out and
    // counted; the values stay finite.
    const EdgeIntegrals through = MagEdgeIntegral({0, -10}, {0, 10});
    EXPECT_GT(through.dropped, 0);
    for (double v : through.v)
        EXPECT_TRUE(std::isfinite(v));
    // At x = 150 the upper boundary runs from 80 m to 50 m depth between its nodes and stands at
    // 65, and the lower one is at 120. A sensor 100 m down is therefore inside layer 1, on the
    // side shared by its two strips.
    obs inside = point(150, kMissing, 1);
    inside.magheighttype = 1;
    inside.magheight = -100;
    survey s2 = lineSurvey({inside});
    EXPECT_GT(forward(sc.model, s2).droppedParts, 0);
    EXPECT_TRUE(std::isfinite(s2.linepoints[0].magcalc));
}

// ---- gradients and constants ----

TEST(LayeredGravMag, GradientsAreCentralDifferences)
{
    Scene sc(0, 400, 300, 20);
    sc.layers({0, 40, 90}, {{0.3, -0.2, 0.6}, {0.5, 1.0, 0.1}, {0.2}},
              {{5, 1, 2}, {-3, 8, 1}, {2}}, 7);
    // The upper boundary now waves between 30 and 50 m, which keeps it below the surface and above
    // the next boundary at 90 m.
    for (int j = 0; j < 7; ++j)
        sc.model.layers[1].boundary[std::size_t(j)].im = 40 + 10 * std::sin(j);
    for (int method : {kGravity, kMagnetics}) {
        for (int comp : {1, 2}) {
            std::vector<obs> pts;
            for (double x : {-50.0, 120.0, 210.0, 330.0}) {
                const double h = 0.005;
                // Component 2 is the derivative along the line and component 1 the one with depth.
                // The pair of plain stations is moved sideways for the first and up and down for
                // the second.
                const bool dx = comp == 2;
                obs plus = point(dx ? x + h : x, method == kGravity ? 1 : kMissing,
                                 method == kMagnetics ? 1 : kMissing);
                obs minus = point(dx ? x - h : x, plus.grav, plus.mag);
                obs grad = point(x, plus.grav, plus.mag, comp, comp);
                // Deeper by h: a lower sensor.
                if (!dx) {
                    plus.gravheight = plus.magheight = -h;
                    minus.gravheight = minus.magheight = h;
                }
                // Stations go in as triples of plus, minus and gradient, and the loop below relies
                // on this order. With h = 0.005 the spacing of the pair is 2h = 0.01, the divisor
                // used there.
                pts.insert(pts.end(), {plus, minus, grad});
            }
            survey s = lineSurvey(pts);
            EXPECT_EQ(forward(sc.model, s).droppedParts, 0);
            const std::vector<double> v = calc(s, method);
            for (std::size_t i = 0; i < v.size(); i += 3)
                EXPECT_NEAR(v[i + 2], (v[i] - v[i + 1]) / 0.01, 1e-9 * (1 + std::fabs(v[i])))
                    << method << " " << comp << " " << i;
        }
    }
}

TEST(LayeredGravMag, ConstantsOfTheLineInEveryCall)
{
    Scene sc(0, 400, 300, 20);
    sc.layers({0, 40, 90}, {{0.3, 0.6}, {0.5, 1.0, 0.1}, {0.2}}, {{5, 2}, {-3, 8, 1}, {2}}, 7);
    // Only the first point is of component 0 in both methods. The next two carry gradients, to
    // which a constant adds nothing, and the last has no data at all.
    const std::vector<obs> pts {point(10, 1, 1, 0, 0), point(100, 1, 1, 1, 3),
                                point(200, 1, 1, 2, 4), point(300, kMissing, kMissing)};
    // The full call and two calls for a single layer: the constants have to appear whole in each
    // of them, since a partial response is not a share of them.
    struct Case {
        int layer;
    } cases[] = {{-1}, {0}, {2}};
    for (const Case &c : cases) {
        survey plain = lineSurvey(pts);
        forward(sc.model, plain, c.layer);
        arofdoubleM settings = fieldSettings(60, 10, 30, 50000);
        settings[kSetAddIncidentField] = 1;
        settings[kSetGravityLevel] = 5;
        survey levelled = lineSurvey(pts, settings);
        forward(sc.model, levelled, c.layer);
        for (std::size_t i = 0; i < pts.size(); ++i) {
            const obs &a = plain.linepoints[i], &b = levelled.linepoints[i];
            const bool value = isValid(pts[i].grav);
            // The two surveys differ only in the line settings, so subtracting them leaves the
            // constants: the level of 5 for gravity and the field of 50000 for magnetics, both at
            // the first point alone.
            EXPECT_DOUBLE_EQ(b.gravcalc - a.gravcalc, value && pts[i].gravcomp == 0 ? 5.0 : 0.0)
                << c.layer << " " << i;
            EXPECT_DOUBLE_EQ(b.magcalc - a.magcalc, value && pts[i].magcomp == 0 ? 50000.0 : 0.0)
                << c.layer << " " << i;
        }
        EXPECT_EQ(levelled.linepoints[3].gravcalc, 0.0);
    }
}

// ---- partial responses ----

// Four layers, 19 boundary nodes with wavy boundaries, five parameter nodes in the first two
// layers (their strips end between boundary nodes) and three in the others.
Scene fourLayers()
{
    // Nineteen nodes over 900 m are 50 m apart. Five parameter nodes are 225 m apart and so miss
    // most boundary nodes, while three are 450 m apart and coincide with boundary nodes 0, 9 and
    // 18. The cases below choose their nodes by this.
    Scene sc(0, 900, 600, 30);
    sc.layers({0, 60, 150, 300},
              {{0.1, 0.3, -0.2, 0.4, 0.2}, {0.5, 0.7, 0.2, 0.9, 0.3}, {-0.3, 0.2, 0.4}, {0.2, 0.1, 0.3}},
              {{2, 4, 1, 3, 0}, {5, -2, 3, 1, 6}, {1, 2, 3}, {0.5, 1, 2}}, 19);
    // The relief, boundary 0, stays flat. The waves reach 15 m at most, so neighbours that are at
    // least 90 m apart keep 60 m between them and cannot cross.
    for (int i = 1; i < 4; ++i)
        for (int j = 0; j < 19; ++j)
            sc.model.layers[std::size_t(i)].boundary[std::size_t(j)].im += 15 * std::sin(i + 0.7 * j);
    return sc;
}

std::vector<obs> mixedPoints()
{
    std::vector<obs> pts;
    int k = 0;
    for (double x : steps(-200, 1100, 65)) {
        // The two cycles of lengths 3 and 5 have no common factor, so any 15 successive points
        // pair each gravity component with each magnetic one.
        pts.push_back(point(x, 1, 1, k % 3, k % 5));
        ++k;
    }
    return pts;
}

double largest(const std::vector<double> &v)
{
    double m = 0;
    for (double x : v)
        m = std::max(m, std::fabs(x));
    return m;
}

TEST(LayeredGravMag, PartialResponsesDifferAsTheFullOnes)
{
    struct Case {
        const char *name;
        // Nodes are numbered through the boundaries below the relief: 19 · (layer - 1) + j. Node 7
        // of layer 2 is thus 19 + 7 = 26, and the last node of layer 3 is 19 · 3 - 1 = 56. The
        // change beside it must touch the same node.
        int layer, node; // the call
        std::function<void(alayers &)> change;
    } cases[] = {
        {"layer 0 density", 0, -1, [](alayers &l) { l[0].params[0][2] += 0.1; }},
        {"layer 2 susceptibility", 2, -1, [](alayers &l) { l[2].params[1][1] -= 0.1; }},
        {"layer 3 both", 3, -1, [](alayers &l) { l[3].params[0][0] += 0.1; l[3].params[1][2] += 0.1; }},
        {"node inside a strip", -1, 19 * 1 + 7, [](alayers &l) { l[2].boundary[7].im += 0.1; }},
        {"node next to a strip end", -1, 19 * 0 + 4, [](alayers &l) { l[1].boundary[4].im -= 0.1; }},
        {"node on a strip end", -1, 19 * 2 + 9, [](alayers &l) { l[3].boundary[9].im += 0.1; }},
        {"first node", -1, 0, [](alayers &l) { l[1].boundary[0].im += 0.1; }},
        {"last node", -1, 19 * 3 - 1, [](alayers &l) { l[3].boundary[18].im -= 0.1; }},
    };
    for (bool infinite : {false, true}) {
        for (const Case &c : cases) {
            Scene base = fourLayers();
            Scene changed = fourLayers();
            c.change(changed.model.layers);
            survey s = lineSurvey(mixedPoints());
            s.infinitenodes = infinite;
            survey fa = s, fb = s, pa = s, pb = s;
            EXPECT_EQ(forward(base.model, fa).droppedParts, 0);
            EXPECT_EQ(forward(changed.model, fb).droppedParts, 0);
            EXPECT_EQ(forward(base.model, pa, c.layer, c.node).droppedParts, 0);
            EXPECT_EQ(forward(changed.model, pb, c.layer, c.node).droppedParts, 0);
            for (int method : {kGravity, kMagnetics}) {
                const std::vector<double> a = calc(fa, method), b = calc(fb, method),
                                          pa_ = calc(pa, method), pb_ = calc(pb, method);
                const double scale = largest(a);
                double moved = 0;
                for (std::size_t i = 0; i < a.size(); ++i) {
                    // A partial call may leave out whatever its layer or node does not influence,
                    // so its values need not equal the full ones. What must agree is the change
                    // that the altered model causes.
                    EXPECT_NEAR(b[i] - a[i], pb_[i] - pa_[i], 1e-10 * scale)
                        << c.name << " method " << method << " point " << i << " inf " << infinite;
                    moved = std::max(moved, std::fabs(b[i] - a[i]));
                }
                // Layer 0 is altered in density alone and layer 2 in susceptibility alone, so the
                // other method cannot move. In the remaining cases a real change is required, or
                // two zero differences would pass as agreement.
                const bool untouched = (c.layer == 0 && method == kMagnetics)
                    || (c.layer == 2 && method == kGravity);
                if (!untouched) {
                    EXPECT_GT(moved, 0.0) << c.name << " " << method;
                }
            }
        }
    }
}

TEST(LayeredGravMag, ALayerWithoutDensityAddsNothing)
{
    Scene sc = fourLayers();
    sc.model.layers[2].params[0].assign(3, 0.0);
    survey s = lineSurvey(mixedPoints());
    forward(sc.model, s, 2);
    for (const obs &p : s.linepoints)
        EXPECT_EQ(p.gravcalc, 0.0);
    // Its magnetics are still there.
    EXPECT_GT(largest(calc(s, kMagnetics)), 0.0);
}

TEST(LayeredGravMag, WorkersGiveTheSameNumbersAsOneThread)
{
    Scene sc = fourLayers();
    survey one = lineSurvey(mixedPoints()), many = lineSurvey(mixedPoints());
    // Equality is exact, without a tolerance: the number of threads may change who computes a
    // value but not the order in which its terms are added.
    forward(sc.model, one, -1, -1, 1);
    forward(sc.model, many, -1, -1, 5);
    EXPECT_EQ(calc(one, kGravity), calc(many, kGravity));
    EXPECT_EQ(calc(one, kMagnetics), calc(many, kMagnetics));
}

TEST(LayeredGravMag, MissingFieldSettingsAreAskedAndARefusalWritesNothing)
{
    Scene sc = fourLayers();
    std::vector<obs> pts = mixedPoints();
    for (obs &p : pts)
        p.gravcalc = p.magcalc = 7.0;
    WorkerPool pool(8, 1);

    // An empty settings list leaves the field undefined. The 7.0 placed in both computed columns
    // beforehand makes each sum 14 as long as neither has been written.
    survey s = lineSurvey(pts, {});
    int asked = 0;
    GravMagOptions refuse;
    // The comma expression counts the question and then answers false, which stands for a refusal.
    // One question has to serve the whole line, whatever its number of points.
    refuse.observationSettings = [&asked](arofdoubleM &) { return ++asked, false; };
    const auto refused = GravMagForward(sc.model, s, -1, -1, pool, refuse);
    ASSERT_FALSE(refused.has_value());
    EXPECT_NE(refused.error().message.find("magnetic field of the line is not set"), std::string::npos);
    EXPECT_EQ(asked, 1);
    for (const obs &p : s.linepoints)
        EXPECT_EQ(p.gravcalc + p.magcalc, 14.0);

    GravMagOptions fill;
    fill.observationSettings = [](arofdoubleM &ls) {
        ls = fieldSettings(60, 10, 30, 50000);
        return true;
    };
    // The same survey is used again after the refusal. Its magnetic values must equal those of a
    // line that had the settings from the start.
    ASSERT_TRUE(GravMagForward(sc.model, s, -1, -1, pool, fill).has_value());
    survey ready = lineSurvey(pts);
    forward(sc.model, ready);
    EXPECT_EQ(calc(s, kMagnetics), calc(ready, kMagnetics));

    // Gravity alone needs no field.
    std::vector<obs> gravityOnly {point(10, 1, kMissing)};
    survey g = lineSurvey(gravityOnly, {});
    EXPECT_TRUE(GravMagForward(sc.model, g, -1, -1, pool).has_value());
}

// ---- data order ----

TEST(LayeredGravMag, GravityDataComeBeforeMagneticData)
{
    std::vector<obs> pts {point(0, 1, 10), point(1, kMissing, 11), point(2, 3, kMissing),
                          point(3, 4, 14)};
    pts[0].gravcalc = 0.5;
    pts[3].magweight = 0.25;
    // The second argument selects the column: 0 the computed values, 1 the observed ones, 2 the
    // weights. Missing observations are skipped, so three of the four points remain for each
    // method.
    EXPECT_EQ(GatherGravMagData(pts, 1, true, true), (arofdoubleM {1, 3, 4, 10, 11, 14}));
    EXPECT_EQ(GravMagDataMethods(pts, true, true), (arofintM {0, 0, 0, 1, 1, 1}));
    // Points that no calculation reached hold the missing value.
    EXPECT_EQ(GatherGravMagData(pts, 0, true, false), (arofdoubleM {0.5, kMissing, kMissing}));
    EXPECT_EQ(GatherGravMagData(pts, 2, false, true), (arofdoubleM {1, 1, 0.25}));
    EXPECT_EQ(GravMagDataMethods(pts, false, true), (arofintM {1, 1, 1}));
    // Derivative of log10(value - shift): 10 - (-5) = 15, and 2.3026 is ln 10, which gives about
    // 0.02895.
    EXPECT_DOUBLE_EQ(LogScaleDerivative(10, -5), 1 / (15 * 2.3026));
}

}  // namespace KESTRANE_UNITY_ID
