#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <numeric>
#include <random>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "section_fixture.h"
#include "survey/scattered_section.h"

using namespace kestrane;
using namespace kestrane::fixture;

namespace KESTRANE_UNITY_ID {

double cross(P o, P a, P b) { return (a.x - o.x) * (b.z - o.z) - (a.z - o.z) * (b.x - o.x); }

// Convex hull corners (collinear boundary points left out), an independent count for Euler's
// formula: a triangulation of n points with h hull corners and no other boundary points has
// 2n - 2 - h triangles.
std::size_t hullCorners(std::vector<P> pts)
{
    std::sort(pts.begin(), pts.end(),
              [](P a, P b) { return a.x < b.x || (a.x == b.x && a.z < b.z); });
    std::vector<P> h;
    for (int pass = 0; pass < 2; ++pass) {
        const std::size_t base = h.size();
        for (const P &p : pts) {
            while (h.size() >= base + 2 && cross(h[h.size() - 2], h.back(), p) <= 0)
                h.pop_back();
            h.push_back(p);
        }
        h.pop_back();
        std::reverse(pts.begin(), pts.end());
    }
    return h.size();
}

P at(const ScatteredSection &s, int t, int k)
{
    const auto &v = s.vertices[static_cast<std::size_t>(s.corner(t, k))];
    return {v.x, v.z};
}

// Neighbour links are mutual, carry the right edge numbers and join the same two corners; hull
// flags mark exactly the edges without a neighbour. Returns the number of hull edges.
int checkAdjacency(const ScatteredSection &s)
{
    int hull = 0;
    for (int t = 0; t < s.trianglecount(); ++t) {
        const dTriangle &tri = s.triangles[static_cast<std::size_t>(t)];
        for (int i = 0; i < 3; ++i) {
            const int n = tri.t[static_cast<std::size_t>(i)];
            if (n == kNoNeighbour) {
                EXPECT_EQ(tri.h[static_cast<std::size_t>(i)], 1);
                EXPECT_EQ(tri.e[static_cast<std::size_t>(i)], kNoEdge);
                ++hull;
                continue;
            }
            EXPECT_EQ(tri.h[static_cast<std::size_t>(i)], 0);
            const int e = tri.e[static_cast<std::size_t>(i)];
            const dTriangle &other = s.triangles[static_cast<std::size_t>(n)];
            EXPECT_EQ(other.t[static_cast<std::size_t>(e)], t);
            EXPECT_EQ(other.e[static_cast<std::size_t>(e)], i);
            const std::set<int> mine{tri.c[static_cast<std::size_t>(i)],
                                     tri.c[static_cast<std::size_t>((i + 1) % 3)]};
            const std::set<int> theirs{other.c[static_cast<std::size_t>(e)],
                                       other.c[static_cast<std::size_t>((e + 1) % 3)]};
            EXPECT_EQ(mine, theirs);
        }
    }
    return hull;
}

// No point lies strictly inside a triangle's circle, in the coordinates given.
void expectEmptyCircles(const ScatteredSection &s, const std::vector<P> &pts)
{
    for (int t = 0; t < s.trianglecount(); ++t) {
        const P a = at(s, t, 0), b = at(s, t, 1), c = at(s, t, 2);
        ASSERT_GT(cross(a, b, c), 0) << "triangle " << t << " is not counter-clockwise";
        const double d = 2 * (a.x * (b.z - c.z) + b.x * (c.z - a.z) + c.x * (a.z - b.z));
        const double a2 = a.x * a.x + a.z * a.z, b2 = b.x * b.x + b.z * b.z,
                     c2 = c.x * c.x + c.z * c.z;
        const double ux = (a2 * (b.z - c.z) + b2 * (c.z - a.z) + c2 * (a.z - b.z)) / d;
        const double uz = (a2 * (c.x - b.x) + b2 * (a.x - c.x) + c2 * (b.x - a.x)) / d;
        const double r2 = (a.x - ux) * (a.x - ux) + (a.z - uz) * (a.z - uz);
        for (const P &p : pts) {
            const double d2 = (p.x - ux) * (p.x - ux) + (p.z - uz) * (p.z - uz);
            EXPECT_GE(d2, r2 * (1 - 1e-9)) << "a point inside the circle of triangle " << t;
        }
    }
}

double totalArea(const ScatteredSection &s)
{
    double a = 0;
    for (int t = 0; t < s.trianglecount(); ++t)
        a += cross(at(s, t, 0), at(s, t, 1), at(s, t, 2)) / 2;
    return a;
}

// The points with each axis mapped onto 0..1, as the triangulation sees them.
std::vector<P> normalized(std::vector<P> pts)
{
    P lo = pts.front(), hi = pts.front();
    for (const P &p : pts) {
        lo = {std::min(lo.x, p.x), std::min(lo.z, p.z)};
        hi = {std::max(hi.x, p.x), std::max(hi.z, p.z)};
    }
    for (P &p : pts)
        p = {(p.x - lo.x) / (hi.x - lo.x), (p.z - lo.z) / (hi.z - lo.z)};
    return pts;
}

// The section's triangles over other coordinates of the same points.
ScatteredSection sameMesh(const ScatteredSection &s, const std::vector<P> &pts)
{
    ScatteredSection out;
    for (const P &p : pts)
        out.AddPoint(false, p.x, p.z, 0);
    out.triangles = s.triangles;
    return out;
}

// Triangles as sets of corner coordinates, whatever the numbering and rotation.
std::set<std::array<std::pair<double, double>, 3>> shapes(const ScatteredSection &s)
{
    std::set<std::array<std::pair<double, double>, 3>> out;
    for (int t = 0; t < s.trianglecount(); ++t) {
        std::array<std::pair<double, double>, 3> c;
        for (int k = 0; k < 3; ++k)
            c[static_cast<std::size_t>(k)] = {at(s, t, k).x, at(s, t, k).z};
        std::sort(c.begin(), c.end());
        out.insert(c);
    }
    return out;
}

TEST(Triangulate, RandomPointsAreDelaunayAndComplete)
{
    const auto pts = randomPoints(500, 7);
    const ScatteredSection s = triangulated(pts);
    // Delaunay after both extents are mapped onto one length.
    const auto unit = normalized(pts);
    expectEmptyCircles(sameMesh(s, unit), unit);
    const int hull = checkAdjacency(s);
    const auto h = hullCorners(pts);
    EXPECT_EQ(hull, static_cast<int>(h));
    EXPECT_EQ(s.trianglecount(), static_cast<int>(2 * pts.size() - 2 - h));
}

TEST(Triangulate, RawModeIsDelaunayInDataProportions)
{
    // A long, shallow section: 1000 m by 10 m.
    const auto pts = randomPoints(300, 11, 1000, 10);
    const ScatteredSection raw = triangulated(pts, true);
    expectEmptyCircles(raw, pts);
    const ScatteredSection scaled = triangulated(pts, false);
    // Both cover the hull; the scaled one is Delaunay after stretching depth onto width.
    EXPECT_EQ(raw.trianglecount(), scaled.trianglecount());
    EXPECT_NE(shapes(raw), shapes(scaled));
    const auto unit = normalized(pts);
    expectEmptyCircles(sameMesh(scaled, unit), unit);
}

TEST(Triangulate, InputOrderDoesNotMatter)
{
    auto pts = randomPoints(200, 3);
    std::sort(pts.begin(), pts.end(), [](P a, P b) { return a.x < b.x; });
    const auto ascending = shapes(triangulated(pts));
    std::reverse(pts.begin(), pts.end());
    EXPECT_EQ(shapes(triangulated(pts)), ascending);
    std::shuffle(pts.begin(), pts.end(), std::mt19937(5));
    EXPECT_EQ(shapes(triangulated(pts)), ascending);
}

TEST(Triangulate, LatticeOfCocircularPointsCoversItsRectangle)
{
    // Every four neighbours share a circle: the hardest case for inexact in-circle tests.
    std::vector<P> pts;
    for (int i = 0; i < 30; ++i)
        for (int k = 0; k < 20; ++k)
            pts.push_back({i * 0.1, k * 0.3});
    const ScatteredSection s = triangulated(pts);
    EXPECT_EQ(s.trianglecount(), 2 * 29 * 19);
    EXPECT_NEAR(totalArea(s), 2.9 * 5.7, 1e-9);
    const int hull = checkAdjacency(s);
    EXPECT_EQ(hull, 2 * 29 + 2 * 19);
    const auto unit = normalized(pts);
    expectEmptyCircles(sameMesh(s, unit), unit);
}

TEST(Triangulate, PlanGridFarFromTheOrigin)
{
    // A 10 m topography grid in UTM metres: large coordinates, tiny cocircular cells.
    std::vector<P> pts;
    for (int i = 0; i < 25; ++i)
        for (int k = 0; k < 15; ++k)
            pts.push_back({512345.5 + 10.0 * i, 6012345.25 + 10.0 * k});
    for (const bool raw : {true, false}) {
        const ScatteredSection s = triangulated(pts, raw);
        EXPECT_EQ(s.trianglecount(), 2 * 24 * 14);
        EXPECT_NEAR(totalArea(s), 240.0 * 140.0, 1e-6);
        EXPECT_EQ(checkAdjacency(s), 2 * 24 + 2 * 14);
    }
}

TEST(Triangulate, DuplicatesAreUsedOnce)
{
    auto pts = randomPoints(60, 9);
    const auto single = shapes(triangulated(pts));
    const int count = triangulated(pts).trianglecount();
    pts.push_back(pts[3]);
    pts.push_back(pts[10]);
    pts.push_back(pts[10]);
    const ScatteredSection s = triangulated(pts);
    EXPECT_EQ(s.trianglecount(), count);
    EXPECT_EQ(shapes(s), single);
    for (int t = 0; t < s.trianglecount(); ++t) {
        for (int k = 0; k < 3; ++k)
            EXPECT_LT(s.corner(t, k), 60) << "the first of coinciding points is kept";
    }
}

TEST(Triangulate, DegenerateInputGivesNoTriangles)
{
    const std::vector<std::vector<P>> cases = {
        {{0, 0}, {1, 1}, {2, 2}, {3, 3}},      // one line
        {{0, 5}, {1, 5}, {7, 5}},              // one depth
        {{2, 0}, {2, 1}, {2, 9}},              // one position
        {{1, 1}, {1, 1}, {1, 1}, {1, 1}},      // one point
        {{0, 0}, {1, 0}, {0, 0}, {1, 0}},      // two points, repeated
    };
    for (const auto &pts : cases) {
        const ScatteredSection s = triangulated(pts);
        EXPECT_EQ(s.trianglecount(), 0);
    }
    // A collinear run with one point off it still triangulates.
    const ScatteredSection s = triangulated({{0, 0}, {1, 0}, {2, 0}, {3, 0}, {1.5, 1}});
    EXPECT_EQ(s.trianglecount(), 3);
    EXPECT_NEAR(totalArea(s), 1.5, 1e-12);
}

TEST(Triangulate, RectangleCornersGiveTwoTrianglesWithOneNeighbourEach)
{
    const ScatteredSection s = triangulated({{0, 0}, {10, 0}, {10, 4}, {0, 4}});
    ASSERT_EQ(s.trianglecount(), 2);
    for (const auto &t : s.triangles) {
        EXPECT_EQ(std::count(t.t.begin(), t.t.end(), kNoNeighbour), 2);
        EXPECT_EQ(std::count(t.h.begin(), t.h.end(), 1), 2);
    }
    EXPECT_EQ(checkAdjacency(s), 4);
}

TEST(Triangulate, NonFinitePointsAreLeftOut)
{
    const double inf = std::numeric_limits<double>::infinity();
    const ScatteredSection s = triangulated({{0, 0}, {inf, 1}, {1, 0}, {0, 1}, {1, NAN}});
    ASSERT_EQ(s.trianglecount(), 1);
    const std::set<int> corners(s.triangles[0].c.begin(), s.triangles[0].c.end());
    EXPECT_EQ(corners, (std::set<int>{0, 2, 3}));
}

TEST(Triangulate, FewerThanThreePointsDropTheOldMesh)
{
    ScatteredSection s = triangulated(randomPoints(20, 1));
    ASSERT_GT(s.trianglecount(), 0);
    s.clearPoints();
    s.AddPoint(false, 0, 0, 1);
    s.AddPoint(false, 1, 0, 2);
    s.Rebuild(true);
    EXPECT_EQ(s.trianglecount(), 0);
    // Refilled with fewer points, a values-only rebuild must not keep corners past the list.
    s = triangulated(randomPoints(20, 1));
    s.vertices.resize(10);
    s.Rebuild(false);
    EXPECT_EQ(s.trianglecount(), 0);
}

TEST(CircumCircle, CasesOfThePerpendicularBisectors)
{
    double xc = 0, zc = 0, r2 = 0;
    struct Case {
        double x1, z1, x2, z2, x3, z3; // corners
        double xc, zc, r2;
    };
    const Case cases[] = {
        {0, 0, 2, 0, 0, 2, 1, 1, 2},   // first edge level: centre on its bisector
        {0, 0, 0, 2, 2, 2, 1, 1, 2},   // second edge level
        {-1, 0, 0, 1, 1, 0, 0, 0, 1},  // general
        {0, 0, 1, 1, 2, 2, 1, 1, 0},   // collinear, not level: the centroid
    };
    for (const auto &c : cases) {
        EXPECT_TRUE(CircumCircle(c.xc, c.zc, c.x1, c.z1, c.x2, c.z2, c.x3, c.z3, xc, zc, r2));
        EXPECT_NEAR(xc, c.xc, 1e-12);
        EXPECT_NEAR(zc, c.zc, 1e-12);
        EXPECT_NEAR(r2, c.r2, 1e-12);
    }
    EXPECT_FALSE(CircumCircle(5, 5, -1, 0, 0, 1, 1, 0, xc, zc, r2));
    // On the circle counts as inside.
    EXPECT_TRUE(CircumCircle(0, -1, -1, 0, 0, 1, 1, 0, xc, zc, r2));
    // Three corners on one level line have no circle: everything is inside.
    EXPECT_TRUE(CircumCircle(100, 100, 0, 3, 1, 3, 5, 3, xc, zc, r2));
    EXPECT_EQ(r2, kMissing);
}

TEST(RegularGrid, TwoByTwoGivesTwoTrianglesOnTheEvenDiagonal)
{
    ScatteredSection s = gridSection({0, 10}, {0, 5}, {{1, 2}, {3, 4}});
    s.Rebuild(true);
    ASSERT_EQ(s.pointcount(), 4);
    ASSERT_EQ(s.trianglecount(), 2);
    // Node (j, k) is point 2j + k; the diagonal joins node (0, 0) and node (1, 1).
    EXPECT_EQ(s.triangles[0].c, (std::array<int, 3>{0, 1, 3}));
    EXPECT_EQ(s.triangles[1].c, (std::array<int, 3>{0, 3, 2}));
    EXPECT_EQ(s.triangles[0].t[2], 1); // across edge c2-c0, the diagonal
    EXPECT_EQ(s.triangles[1].t[0], 0);
    EXPECT_TRUE(s.vertices[0].flag && s.vertices[3].flag);
    EXPECT_EQ(s.vertices[3].value, 4);
    EXPECT_EQ(s.vertices[2].ox, 10);
}

TEST(RegularGrid, NeighboursFromTheLayoutAreThoseOfTheSearch)
{
    for (const auto &[nx, nz] : {std::pair{5, 4}, std::pair{2, 7}, std::pair{6, 2}}) {
        const auto n = [](int count) {
            arofdoubleM v(static_cast<std::size_t>(count));
            std::iota(v.begin(), v.end(), 0.0);
            return v;
        };
        ScatteredSection s = gridSection(n(nx), n(nz), ararofdoubleM(n(nx).size(), n(nz)));
        s.Rebuild(true);
        const auto direct = s.triangles;
        s.BuildAdjacency(s.trianglecount());
        for (std::size_t i = 0; i < direct.size(); ++i) {
            EXPECT_EQ(direct[i].t, s.triangles[i].t) << nx << "x" << nz << " triangle " << i;
            EXPECT_EQ(direct[i].e, s.triangles[i].e);
            EXPECT_EQ(direct[i].h, s.triangles[i].h);
        }
        EXPECT_EQ(checkAdjacency(s), 2 * (nx - 1) + 2 * (nz - 1));
        // The layout's corner order alternates with the diagonals: the areas count unsigned.
        double area = 0;
        for (int t = 0; t < s.trianglecount(); ++t)
            area += std::fabs(cross(at(s, t, 0), at(s, t, 1), at(s, t, 2))) / 2;
        EXPECT_NEAR(area, (nx - 1.0) * (nz - 1.0), 1e-12);
    }
}

TEST(RegularGrid, OversizedGridLosesBottomRowsAndWarnsOncePerDataSet)
{
    ScatteredSection s;
    std::vector<std::string> warnings;
    s.onWarning = [&](std::string_view m) { warnings.emplace_back(m); };
    s.gridmode = true;
    for (int j = 0; j < 201; ++j)
        s.gridx.push_back(j * 10.0);
    for (int k = 0; k < 200; ++k)
        s.gridz.push_back(k * 2.0);
    s.gridvalues.assign(201, arofdoubleM(200, 1.0));
    for (int j = 0; j < 201; ++j)
        s.gridvalues[static_cast<std::size_t>(j)][0] = j;
    s.Rebuild(true);
    EXPECT_EQ(s.pointcount(), 201 * 199);
    EXPECT_EQ(s.trianglecount(), 2 * 200 * 198);
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_EQ(warnings[0], "Very large nodes number!");
    EXPECT_EQ(s.gridz.size(), 200u) << "the chart's own grid stays as given";
    EXPECT_EQ(s.extent.zmax, 2.0 * 198);
    s.Rebuild(false);
    s.Rebuild(true);
    EXPECT_EQ(warnings.size(), 1u);
    const int hull = checkAdjacency(s);
    EXPECT_EQ(hull, 2 * 200 + 2 * 198);
}

TEST(RegularGrid, NodeDepthsFollowTheRelief)
{
    ScatteredSection s = gridSection({0, 10, 20}, {0, 10, 20}, ararofdoubleM(3, arofdoubleM(3, 1)));
    s.gridrelief = {0, 4, 2};
    s.topocoef = 0.5;
    s.Rebuild(true);
    // R = 4: min(r + z (1 + f (R - r) / zlast), R + z).
    EXPECT_DOUBLE_EQ(s.vertices[1].z, std::min(0 + 10 * (1 + 0.5 * 4 / 20), 4.0 + 10));
    EXPECT_DOUBLE_EQ(s.vertices[3 * 2 + 1].z, std::min(2 + 10 * (1 + 0.5 * 2 / 20), 4.0 + 10));
    EXPECT_DOUBLE_EQ(s.vertices[3].z, 4); // the surface node of X node 1
    EXPECT_EQ(s.extent.zmin, 0);
    EXPECT_EQ(s.extent.zmax, 24);
    s.extendbottom = true;
    s.Rebuild(true);
    for (int j = 0; j < 3; ++j)
        EXPECT_DOUBLE_EQ(s.vertices[static_cast<std::size_t>(3 * j + 2)].z, 24);
    // A relief of the wrong length counts as none.
    s.gridrelief = {1};
    s.extendbottom = false;
    s.Rebuild(true);
    EXPECT_DOUBLE_EQ(s.vertices[3 * 2 + 1].z, 10);
}

TEST(RegularGrid, EmptyAxesGiveNoField)
{
    ScatteredSection s = gridSection({0, 1}, {0, 1}, {{1, 2}, {3, 4}});
    s.Rebuild(true);
    ASSERT_EQ(s.trianglecount(), 2);
    s.gridz.clear();
    s.Rebuild(true);
    EXPECT_EQ(s.pointcount(), 0);
    EXPECT_EQ(s.trianglecount(), 0);
    // A values-only rebuild of a grid that changed its shape builds the triangles again.
    s = gridSection({0, 1, 2}, {0, 1, 2}, ararofdoubleM(3, arofdoubleM(3, 1)));
    s.Rebuild(true);
    s.gridz = {0, 1};
    s.Rebuild(false);
    EXPECT_EQ(s.trianglecount(), 4);
    for (const auto &t : s.triangles)
        EXPECT_LT(*std::max_element(t.c.begin(), t.c.end()), s.pointcount());
    // Values missing for some nodes are read as missing, not past the rows.
    s.gridz = {0, 1, 2};
    s.gridvalues = {{1}};
    s.Rebuild(true);
    EXPECT_EQ(s.vertices[5].value, kMissing);
    EXPECT_EQ(s.datamin, 1);
}

TEST(Triangulate, ReportsProgressAndRunsToTheEndWhenAskedToStop)
{
    // A progress that asks to stop at its third pump: a triangulation has no stop, so it goes on.
    struct StoppingProgress : Progress {
        StopRequest request;
        int pumps = 0;
        std::vector<double> fractions;
        StoppingProgress() : Progress(&request) { }
        void fraction(double done) override { fractions.push_back(done); }
        void pump() override
        {
            if (++pumps == 3)
                request.request(StopSource::Escape);
        }
    } progress;
    const auto pts = randomPoints(20000, 5);
    ScatteredSection s;
    for (const auto &p : pts)
        s.AddPoint(false, p.x, p.z, p.x + p.z);
    s.Rebuild(true, progress);

    EXPECT_GE(progress.pumps, 4);
    ASSERT_FALSE(progress.fractions.empty());
    EXPECT_TRUE(std::is_sorted(progress.fractions.begin(), progress.fractions.end()));
    EXPECT_EQ(progress.fractions.back(), 1.0);
    // The whole set is triangulated: Euler's count over the hull.
    EXPECT_EQ(s.trianglecount(), static_cast<int>(2 * pts.size() - 2 - hullCorners(pts)));
}

}  // namespace KESTRANE_UNITY_ID
