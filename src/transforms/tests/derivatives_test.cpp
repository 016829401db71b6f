// Field derivatives through a line of sources below the stations: the segment weights against an
// independent quadrature, the derivatives of a horizontal cylinder against its analytic ones, and
// the grouping, skipping and drawing rules.

#include <gtest/gtest.h>

#include <libalglib/integration.h>

#include <algorithm>
#include <cmath>
#include <numbers>

#include "numerics/worker_pool.h"
#include "transforms/derivatives.h"

using namespace kestrane;

namespace KESTRANE_UNITY_ID {

// h * integral_0^1 weight(t) / |A + t (B - A) - P|^2 dt by ALGLIB's adaptive Gauss-Kronrod.
double quadrature(complexM A, complexM B, complexM P, double h, bool second)
{
    // Bundles the parameters because ALGLIB passes one plain pointer to the integrand, and a
    // lambda that captured them could not become a function pointer.
    struct Data {
        complexM A, B, P;
        bool second;
    } data {A, B, P, second};
    alglib::autogkstate state;
    alglib::autogksmooth(0.0, 1.0, state);
    alglib::autogkintegrate(
        state,
        [](double t, double, double, double &y, void *ptr) {
            const Data &d = *static_cast<const Data *>(ptr);
            const double x = d.A.re + t * (d.B.re - d.A.re) - d.P.re;
            const double z = d.A.im + t * (d.B.im - d.A.im) - d.P.im;
            // Weight 1 - t belongs to the strength at A and t to that at B; together they
            // interpolate a strength linearly along the segment.
            y = (d.second ? t : 1.0 - t) / (x * x + z * z);
        },
        &data);
    double v = 0.0;
    alglib::autogkreport report;
    alglib::autogkresults(state, v, report);
    // ALGLIB signals success by a positive code, so a failed integration is not mistaken for a
    // reference value.
    EXPECT_GT(report.terminationtype, 0);
    return h * v;
}

TEST(SegmentPoissonWeights, MatchQuadratureOfTheirIntegrals)
{
    struct Case {
        const char *name;
        complexM A, B, P;
        double h;
    };
    // The points lie beside, beyond and in line with the segments, which may slope or run right to
    // left. With c = 0 the integral still exists as long as P is outside the segment: for A = 0, B
    // = 2, P = 5 and h = 0.1, a is about 0.00277 and b about 0.00390, b being larger because P is
    // nearer to B.
    const Case cases[] = {
        {"point below the middle", {0, 0.1}, {2, 0.1}, {1, 0}, 0.1},
        {"point above the middle, close", {0, 0.1}, {2, 0.1}, {1, 0.05}, 0.05},
        {"point beyond the right end", {0, 0.1}, {2, 0.1}, {3.5, 0}, 0.1},
        {"point beyond the left end", {0, 0.1}, {2, 0.1}, {-7, 0.2}, 0.15},
        {"far point", {0, 0.1}, {2, 0.1}, {300, 0}, 0.1},
        {"sloping segment", {10, 5.1}, {12, 6.3}, {11, 5.5}, 0.1},
        {"descending segment", {-3, 1.0}, {-1, -0.5}, {-2, -1.0}, 0.1},
        {"long extension segment", {-400, 0.1}, {-250, 0.1}, {0.05, 0}, 0.1},
        {"right to left segment", {5, 0.1}, {3, 0.2}, {4.2, 0.0}, 0.1},
        {"point on the extension of the line (c = 0)", {0, 0}, {2, 0}, {5, 0}, 0.1},
        {"point before the start on the line (c = 0)", {1, 1}, {2, 2}, {-1, -1}, 0.1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const SegmentWeights w = SegmentPoissonWeights(c.A, c.B, c.P, c.h);
        const double a = quadrature(c.A, c.B, c.P, c.h, false);
        const double b = quadrature(c.A, c.B, c.P, c.h, true);
        // The tolerance scales with the weight, since the sizes differ widely: for the far point
        // they are near 1e-6, where a fixed tolerance would hide errors.
        EXPECT_NEAR(w.a, a, 1e-10 * std::fabs(a));
        EXPECT_NEAR(w.b, b, 1e-10 * std::fabs(b));
    }
}

TEST(SegmentPoissonWeights, DivergentAndEmptySegmentsGiveZero)
{
    // The integrals diverge for a point on the segment; a segment of no length has none.
    for (const complexM P : {complexM {0, 0}, complexM {1, 0}, complexM {2, 0}}) {
        const SegmentWeights w = SegmentPoissonWeights({0, 0}, {2, 0}, P, 0.1);
        // Exact zeros are expected, not small numbers, so these segments must be caught before a
        // division or a logarithm.
        EXPECT_EQ(w.a, 0.0);
        EXPECT_EQ(w.b, 0.0);
    }
    const SegmentWeights w = SegmentPoissonWeights({1, 1}, {1, 1}, {0, 0}, 0.1);
    EXPECT_EQ(w.a, 0.0);
    EXPECT_EQ(w.b, 0.0);
}

// A station with a gravity value only. The derivative slots start as missing, so a test can see
// from their validity alone which of them a calculation filled.
obs gravityPoint(double position, double value, double level = 0.0, int component = kCompGz)
{
    obs p;
    p.position = p.x = position;
    p.grav = value;
    p.mag = kMissing;
    p.gravgroup = level;
    p.gravcomp = component;
    p.deriv.fill(kMissing);
    return p;
}

// A horizontal cylinder 50 m below stations every 2 m over 800 m: g = K z0 / (x^2 + z0^2).
constexpr double kK = 1000.0;
constexpr double kDepth = 50.0;
constexpr double kCentre = 400.0;

// The peak is K / z0 = 1000 / 50 = 20 above the centre, and the value falls to half of it 50 m to
// either side.
double cylinder(double x)
{
    const double u = x - kCentre;
    return kK * kDepth / (u * u + kDepth * kDepth);
}
double cylinderDx(double x)
{
    const double u = x - kCentre;
    const double r2 = u * u + kDepth * kDepth;
    return -2 * kK * kDepth * u / (r2 * r2);
}
// The formula is the derivative by z0 with its sign turned, since moving towards the source
// shortens z0. Above the centre it is 1000 * 2500 / 2500² = 0.4, and it crosses zero at 50 m to
// either side.
double cylinderDz(double x) // depth downwards: towards the source
{
    const double u = x - kCentre;
    const double r2 = u * u + kDepth * kDepth;
    return kK * (kDepth * kDepth - u * u) / (r2 * r2);
}

LinePoints cylinderLine(double elevation = 0.0, double spacing = 2.0)
{
    LinePoints points;
    // The small allowance keeps the station at 800 when repeated addition overshoots slightly; a
    // spacing of 2 gives 401 stations, and the middle one is at 400.
    for (double x = 0; x <= 800 + 1e-9; x += spacing) {
        obs p = gravityPoint(x, cylinder(x));
        p.z = elevation;
        points.push_back(p);
    }
    return points;
}

// Samples the profile every 0.5 m for the largest absolute value, which turns the tolerances into
// fractions: about 0.26 for the horizontal derivative and 0.4 for the vertical one.
double peak(double (*f)(double))
{
    double m = 0.0;
    for (double x = 0; x <= 800; x += 0.5)
        m = std::max(m, std::fabs(f(x)));
    return m;
}

// The vertical derivative carries the discretisation error of the piecewise-linear source line:
// at each node the kink of the strengths adds about (slope change / pi)(ln 0.1 + 1) to the
// difference over heights 0.05 and 0.15 above it, 2.9 % of the peak for 2 m spacing at 50 m
// depth and half that at 1 m. The horizontal derivative does not see it.
TEST(Derivatives, HorizontalCylinderMatchesItsAnalyticDerivatives)
{
    struct Case {
        double spacing;
        double dxTolerance, dzTolerance; // fractions of the peak
    };
    // Halving the spacing tightens the vertical limit from 0.035 to 0.02 of the peak, while the
    // horizontal limit stays the same for both.
    for (const Case c : {Case {2.0, 0.02, 0.035}, Case {1.0, 0.02, 0.02}}) {
        SCOPED_TRACE(c.spacing);
        LinePoints points = cylinderLine(120.0, c.spacing);
        // Slots of the other method are left alone.
        for (obs &p : points)
            p.deriv[kSlotMagneticDx] = 7.0;
        calcderiv11(points, kGravity, 130.0);
        const double px = peak(cylinderDx), pz = peak(cylinderDz);
        int checked = 0;
        double worstDx = 0.0, worstDz = 0.0;
        for (const obs &p : points) {
            EXPECT_EQ(p.deriv[kSlotMagneticDx], 7.0);
            ASSERT_TRUE(isValid(p.deriv[kSlotGravityDx]));
            // The outer 160 m at each end are left out of the comparison, because the profile
            // stops there while the analytic field goes on.
            if (p.position < 160 || p.position > 640)
                continue;
            ++checked;
            worstDx = std::max(worstDx, std::fabs(p.deriv[kSlotGravityDx] - cylinderDx(p.position)));
            worstDz = std::max(worstDz, std::fabs(p.deriv[kSlotGravityDz] - cylinderDz(p.position)));
        }
        // Makes sure the filter did not empty the comparison: 241 stations for a spacing of 2 and
        // 481 for a spacing of 1.
        EXPECT_EQ(checked, int(480 / c.spacing) + 1);
        EXPECT_LT(worstDx, c.dxTolerance * px);
        EXPECT_LT(worstDz, c.dzTolerance * pz);
        // The reproduced field is the field less the level of the profile ends.
        const double level = (points.front().grav + points.back().grav) / 2;
        const obs &centre = points[points.size() / 2];
        EXPECT_NEAR(centre.deriv[kSlotGravityField], cylinder(400) - level, 0.01 * cylinder(400));
    }
}

TEST(Derivatives, ResultsDoNotDependOnThePool)
{
    LinePoints serial = cylinderLine();
    LinePoints parallel = serial;
    calcderiv11(serial, kGravity, 0.0);
    WorkerPool pool(8, 4);
    calcderiv11(parallel, kGravity, 0.0, &pool);
    // Whole points are compared without a tolerance, so splitting the work must not change even
    // the last bit.
    EXPECT_EQ(serial, parallel);
}

TEST(Derivatives, ConstantProfileGivesZeroEverywhere)
{
    LinePoints points;
    for (int i = 0; i < 30; ++i)
        points.push_back(gravityPoint(5.0 * i, 42.5));
    // The level of the profile ends equals every value, so nothing is left to produce a source;
    // the results must be exactly zero.
    calcderiv11(points, kGravity, 0.0);
    for (const obs &p : points) {
        EXPECT_EQ(p.deriv[kSlotGravityDx], 0.0);
        EXPECT_EQ(p.deriv[kSlotGravityDz], 0.0);
        EXPECT_EQ(p.deriv[kSlotGravityField], 0.0);
    }
}

TEST(Derivatives, MagneticRunLeavesTheGravitySlots)
{
    LinePoints points = cylinderLine();
    for (obs &p : points) {
        p.mag = p.grav;
        // The gravity slots, the field slot and the equivalent layer get distinct marks and the
        // three magnetic slots are missing, so an overwritten or misplaced slot shows at once.
        p.deriv = {1, 2, kMissing, kMissing, 5, 6, kMissing};
    }
    calcderiv11(points, kMagnetics, 0.0);
    for (const obs &p : points) {
        EXPECT_EQ(p.deriv[kSlotGravityDx], 1.0);
        EXPECT_EQ(p.deriv[kSlotGravityDz], 2.0);
        EXPECT_EQ(p.deriv[kSlotEquivalentLayer], 5.0);
        EXPECT_EQ(p.deriv[kSlotGravityField], 6.0);
        EXPECT_TRUE(isValid(p.deriv[kSlotMagneticDx]));
        EXPECT_TRUE(isValid(p.deriv[kSlotMagneticDz]));
        EXPECT_TRUE(isValid(p.deriv[kSlotMagneticField]));
    }
}

// A group is filled completely or not at all, so a point counts only when its three slots are
// valid together.
bool hasSlots(const obs &p, int method)
{
    const DerivativeSlots s = SlotsOf(method);
    return isValid(p.deriv[std::size_t(s.horizontal)]) && isValid(p.deriv[std::size_t(s.vertical)])
        && isValid(p.deriv[std::size_t(s.field)]);
}

TEST(Derivatives, GroupsBySmallCountComponentAndRoundedLevel)
{
    struct Member {
        double level;
        int component;
        bool hasValue;
    };
    struct Case {
        const char *name;
        int method;
        std::vector<Member> members; // one station each, 3 m apart
        std::vector<bool> filled;
    };
    // Six stations are enough for a group in these cases and five are not, which is why the counts
    // sit around that boundary. Levels 9.6 and 10.4 both round to 10 and make six together, while
    // 10.5 and 11.5 round to 10 and 12 and leave three each.
    const auto many = [](int n, Member m) { return std::vector<Member>(std::size_t(n), m); };
    const auto join = [](std::vector<Member> a, const std::vector<Member> &b) {
        a.insert(a.end(), b.begin(), b.end());
        return a;
    };
    // Expands runs of equal flags: {6, true}, {4, false} becomes ten entries, one for each station
    // in the order of the members.
    const auto flags = [](std::initializer_list<std::pair<int, bool>> runs) {
        std::vector<bool> out;
        for (auto [n, on] : runs)
            out.insert(out.end(), std::size_t(n), on);
        return out;
    };
    const Case cases[] = {
        {"six and four points", kGravity,
         join(many(6, {1, kCompGz, true}), many(4, {2, kCompGz, true})),
         flags({{6, true}, {4, false}})},
        {"levels 9.6 and 10.4 are one group", kGravity,
         join(many(3, {9.6, kCompGz, true}), many(3, {10.4, kCompGz, true})),
         flags({{6, true}})},
        {"levels 10.5 and 11.5 are two groups (halves to even)", kGravity,
         join(many(3, {10.5, kCompGz, true}), many(3, {11.5, kCompGz, true})),
         flags({{6, false}})},
        {"a point without a value stays out", kGravity,
         join(many(5, {0, kCompGz, true}), many(1, {0, kCompGz, false})),
         flags({{6, false}})},
        {"gravity gradients never take part", kGravity, many(8, {0, kCompGrz, true}),
         flags({{8, false}})},
        {"magnetic gradients never take part", kMagnetics,
         join(many(4, {0, kCompGrx, true}), many(4, {0, kCompGrz, true})),
         flags({{8, false}})},
        {"magnetic components are their own groups", kMagnetics,
         join(many(6, {0, kCompTx, true}), many(5, {0, kCompTz, true})),
         flags({{6, true}, {5, false}})},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        LinePoints points;
        for (std::size_t i = 0; i < c.members.size(); ++i) {
            const Member &m = c.members[i];
            // A sine makes neighbouring values differ, so the group has sources and is not the
            // constant case.
            obs p = gravityPoint(3.0 * double(i), std::sin(double(i)));
            // For magnetics the value moves over and gravity becomes missing, so the grouping has
            // to read the fields of the method it was given.
            if (c.method == kMagnetics) {
                p.mag = p.grav;
                p.grav = kMissing;
                p.maggroup = m.level;
                p.magcomp = m.component;
            } else {
                p.gravgroup = m.level;
                p.gravcomp = m.component;
            }
            if (!m.hasValue)
                (c.method == kMagnetics ? p.mag : p.grav) = kMissing;
            points.push_back(p);
        }
        calcderiv11(points, c.method, 0.0);
        // The loop below indexes both lists, so a table row with a wrong number of flags must stop
        // the test here.
        ASSERT_EQ(points.size(), c.filled.size());
        for (std::size_t i = 0; i < points.size(); ++i)
            EXPECT_EQ(hasSlots(points[i], c.method), c.filled[i]) << "point " << i;
    }
}

TEST(Derivatives, StationsAtOnePositionShareOneNode)
{
    LinePoints points;
    for (int i = 0; i < 12; ++i)
        points.push_back(gravityPoint(4.0 * i, cylinder(380 + 4.0 * i)));
    // A repeated reading at the position of point 5, and one at the first position.
    obs again = points[5];
    // Station 5 is at the peak of 20, and the repeated reading is 20.5. Both records must receive
    // the same derivatives although their values differ, and the doubled position must not create
    // a segment of no length.
    again.grav += 0.5;
    points.push_back(again);
    obs first = points[0];
    points.push_back(first);
    calcderiv11(points, kGravity, 0.0);
    for (const obs &p : points)
        for (int slot : {kSlotGravityDx, kSlotGravityDz, kSlotGravityField}) {
            ASSERT_TRUE(isValid(p.deriv[std::size_t(slot)]));
            EXPECT_TRUE(std::isfinite(p.deriv[std::size_t(slot)]));
        }
    // The twelve stations have indices 0 to 11, so the two repeats are at 12 and 13.
    EXPECT_EQ(points[5].deriv, points[12].deriv);
    EXPECT_EQ(points[0].deriv, points[13].deriv);
}

TEST(Derivatives, SteepStationsOnSourceLineExtensionsStayFinite)
{
    // Stations on a 45-degree slope put the stations further down the slope on (or next to) the
    // straight extensions of the source segments above them.
    LinePoints points;
    for (int i = 0; i < 10; ++i) {
        obs p = gravityPoint(double(i), 1.0 + 0.1 * i * i);
        // The first step goes down by 1 and the later ones by 1.1, so the stations run exactly
        // along the 45-degree line at first and then just beside the extensions.
        p.z = -double(i) - (i > 1 ? 0.1 * (i - 1) : 0.0);
        points.push_back(p);
    }
    calcderiv11(points, kGravity, 0.0);
    for (const obs &p : points)
        for (int slot : {kSlotGravityDx, kSlotGravityDz, kSlotGravityField}) {
            ASSERT_TRUE(isValid(p.deriv[std::size_t(slot)]));
            EXPECT_TRUE(std::isfinite(p.deriv[std::size_t(slot)]));
        }
}

// Level 2 is given from right to left and level 1 from left to right, so the curve comes out in
// order only if drawing sorts by level and then by position.
TEST(DrawDeriv, MultipliesSortsAndBreaksBetweenGroups)
{
    LinePoints points;
    // Two groups given interleaved; level 2 first in point order.
    for (int i = 0; i < 4; ++i) {
        obs a = gravityPoint(10.0 - i, kMissing, 2.0);
        a.deriv[kSlotGravityDx] = 0.02;
        a.deriv[kSlotGravityDz] = 0.01 * i;
        obs b = gravityPoint(double(i), kMissing, 1.0);
        b.deriv[kSlotGravityDx] = 0.03;
        points.push_back(a);
        points.push_back(b);
    }
    // This point has no derivative at all and must be dropped, which leaves 8 of the 9 points.
    obs empty = gravityPoint(99, kMissing, 1.0);
    points.push_back(empty);

    const std::vector<DerivativeCurvePoint> curve = drawderiv(points, kGravity, 0, 100.0);
    ASSERT_EQ(curve.size(), 8u);
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(curve[std::size_t(i)].x, double(i));
        EXPECT_DOUBLE_EQ(curve[std::size_t(i)].y, 3.0);
        // A break marks the change from one group to the next, so it follows the fourth point; the
        // last group ends without one.
        EXPECT_EQ(curve[std::size_t(i)].breakAfter, i == 3);
        EXPECT_EQ(curve[std::size_t(4 + i)].x, 7.0 + i);
        EXPECT_DOUBLE_EQ(curve[std::size_t(4 + i)].y, 2.0);
        EXPECT_FALSE(curve[std::size_t(4 + i)].breakAfter);
    }
    // Kind 1 reads the vertical slot; the magnetic slots are empty.
    EXPECT_EQ(drawderiv(points, kGravity, 1, 100.0).size(), 4u);
    EXPECT_TRUE(drawderiv(points, kMagnetics, 0, 100.0).empty());
}

}  // namespace KESTRANE_UNITY_ID
