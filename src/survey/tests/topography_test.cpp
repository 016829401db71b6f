/*
 * Tests elevation lookup on scattered topography, from the triangle mesh up to the bucketed
 * locator. Most surveys here get their points first and then go through BuildTopoTriangles, since
 * the lookups read both lists. Expected values come from a plane, from small cases worked by hand,
 * or from the plain scan, which serves as the reference for the locator. Random inputs use fixed
 * seeds, so a failure repeats from run to run.
 */
#include <gtest/gtest.h>

#include <random>

#include "survey/topography.h"

using namespace kestrane;

namespace KESTRANE_UNITY_ID {

// Linear interpolation reproduces a linear function whichever way the points are joined, so the
// expected elevation does not depend on the mesh.
double plane(double x, double y) { return 2 * x + 3 * y + 5; }

survey planeTopography(int n, unsigned seed)
{
    survey s;
    std::mt19937 rng(seed);
    std::uniform_real_distribution<double> u(0, 100);
    for (int i = 0; i < n; ++i) {
        const double x = u(rng), y = u(rng);
        s.topo3d.push_back({x, y, plane(x, y), {}});
    }
    BuildTopoTriangles(s);
    return s;
}

TEST(TopoElevation, ReproducesAPlaneInsideTheHull)
{
    const survey s = planeTopography(20, 17);
    ASSERT_FALSE(s.topotriangles.empty());
    // Convex combinations of topography points lie inside the hull.
    std::mt19937 rng(4);
    std::uniform_int_distribution<std::size_t> pick(0, s.topo3d.size() - 1);
    std::uniform_real_distribution<double> w(0, 1);
    for (int q = 0; q < 300; ++q) {
        const poi3d &a = s.topo3d[pick(rng)], &b = s.topo3d[pick(rng)], &c = s.topo3d[pick(rng)];
        double wa = w(rng), wb = w(rng), wc = w(rng);
        const double sum = wa + wb + wc;
        wa /= sum, wb /= sum, wc /= sum;
        const double x = wa * a.x + wb * b.x + wc * c.x, y = wa * a.y + wb * b.y + wc * c.y;
        // A query within 0.01 of a point takes that point's elevation, up to 0.05 off this plane
        // (2 * 0.01 + 3 * 0.01). A new seed or point count may produce such a query and break the
        // 1e-9 tolerance.
        EXPECT_NEAR(TopoElevation(s, x, y), plane(x, y), 1e-9) << x << " " << y;
    }
    for (const auto &p : s.topo3d)
        EXPECT_EQ(TopoElevation(s, p.x, p.y), p.z);
}

TEST(TopoElevation, OutsideTheHullTheNearestPoint)
{
    survey s;
    s.topo3d = {{0, 0, 1, {}}, {10, 0, 2, {}}, {0, 10, 3, {}}, {10, 10, 4, {}}};
    BuildTopoTriangles(s);
    EXPECT_EQ(TopoElevation(s, -5, -1), 1);
    EXPECT_EQ(TopoElevation(s, 30, 12), 4);
    EXPECT_EQ(TopoElevation(s, 0.005, 9.995), 3) << "within 0.01 of a point";
    EXPECT_DOUBLE_EQ(TopoElevation(s, 5, 0), 1.5) << "on the hull edge";
    EXPECT_EQ(TopoElevation(survey{}, 1, 1), 0);
}

TEST(PointInTriangle, BoundaryCountsAndSliversHoldNothing)
{
    survey s;
    // The fourth point makes triangle 0, 1, 3 a sliver 10 long and 1e-12 high, with area 5e-12.
    s.topo3d = {{0, 0, 0, {}}, {10, 0, 0, {}}, {0, 10, 0, {}}, {5, 1e-12, 0, {}}};
    const arofintM t{0, 1, 2};
    EXPECT_TRUE(PointInTriangle({2, 2}, t, s));
    EXPECT_TRUE(PointInTriangle({5, 5}, t, s)) << "on the hypotenuse";
    EXPECT_TRUE(PointInTriangle({0, 0}, t, s));
    // Inside the bounding box but beyond the hypotenuse, so the box test alone cannot reject it.
    EXPECT_FALSE(PointInTriangle({6, 6}, t, s));
    EXPECT_FALSE(PointInTriangle({-1, 2}, t, s));
    EXPECT_FALSE(PointInTriangle({3, 0}, {0, 1, 3}, s)) << "area below 1e-10";
    EXPECT_FALSE(PointInTriangle({1, 1}, {0, 1, 9}, s)) << "a corner that does not exist";
    EXPECT_DOUBLE_EQ(TriangleArea({0, 0}, {4, 0}, {0, 3}), 6);
}

TEST(TopoLocator, GivesWhatTheScanGives)
{
    // A jittered lattice with repeated rows, so that points near points, points on edges and
    // points outside the hull all occur.
    survey s;
    std::mt19937 rng(8);
    std::uniform_real_distribution<double> jitter(-0.3, 0.3);
    for (int i = 0; i < 30; ++i)
        for (int k = 0; k < 20; ++k)
            s.topo3d.push_back({i * 10 + jitter(rng), k * 10 + jitter(rng), i * 0.5 - k, {}});
    BuildTopoTriangles(s);
    // Must follow BuildTopoTriangles, because the constructor distributes the triangles over its
    // cells.
    const TopoLocator locator(s);
    std::uniform_real_distribution<double> u(-30, 320);
    std::uniform_int_distribution<std::size_t> pick(0, s.topo3d.size() - 1);
    for (int q = 0; q < 3000; ++q) {
        double x = u(rng), y = u(rng);
        if (q % 4 == 0) { // at or next to a point
            const poi3d &p = s.topo3d[pick(rng)];
            // 0.009 stays just under the 0.01 reach, so the point's own elevation is still
            // expected.
            x = p.x + (q % 8 == 0 ? 0.0 : 0.009);
            y = p.y;
        } else if (q % 4 == 1) { // on an edge
            const arofintM &t = s.topotriangles[pick(rng) % s.topotriangles.size()];
            const poi3d &a = s.topo3d[static_cast<std::size_t>(t[0])];
            const poi3d &b = s.topo3d[static_cast<std::size_t>(t[1])];
            x = (a.x + b.x) / 2, y = (a.y + b.y) / 2;
        }
        // Exact equality is intended: on a shared edge both lookups must settle on the same
        // triangle, or rounding could differ.
        EXPECT_EQ(locator.elevation(x, y), TopoElevation(s, x, y)) << x << " " << y;
    }
    EXPECT_EQ(TopoLocator(survey{}).elevation(1, 2), 0);
}

}  // namespace KESTRANE_UNITY_ID
