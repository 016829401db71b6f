// The contour picture's geometry without a window: band polygons of a triangle, a closed isoline
// round a bump, and the isoline through a point on a triangle's plane.

#include <gtest/gtest.h>

#include <cmath>

#include "charts/contour/contour_geometry.h"

using namespace kestrane;

namespace KESTRANE_UNITY_ID {

// The result keeps the order of the vertices, so a triangle's corner numbers are valid for both
// lists. The depth z becomes the second picture coordinate.
std::vector<complexM> pictureOf(const ContourSection &s, const ContourMapping &map)
{
    std::vector<complexM> pix;
    for (const dVertex3d &v : s.vertices)
        pix.push_back(map.toPicture(v.x, v.z));
    return pix;
}

// A right triangle with corners at (0, 0), (100, 0) and (0, 100) that carry the values a, b and c.
// The triangle is entered by hand instead of being built from the points, so the adjacency has to
// be built explicitly, after the triangle is in place.
ContourSection triangle(double a, double b, double c)
{
    ContourSection s;
    s.AddPoint(false, 0, 0, a);
    s.AddPoint(false, 100, 0, b);
    s.AddPoint(false, 0, 100, c);
    s.triangles.resize(1);
    s.triangles[0].c = {0, 1, 2};
    s.BuildAdjacency(1);
    return s;
}

TEST(ContourGeometry, ATriangleAcrossTwoLevelsGivesThreeBands)
{
    ContourSection s = triangle(0, 10, 20);
    s.levels = {5, 15};
    // Two levels divide the values into three bands, below 5, from 5 to 15 and above 15, so there
    // is one colour more than there are levels.
    s.bandcolors = {0x0000FF, 0x00FF00, 0xFF0000};
    const ContourMapping map = ContourMapping::of(s.vertices);
    ASSERT_TRUE(map.valid());
    std::vector<ContourPolygon> polygons;
    FillTriangleBands(s, pictureOf(s, map), 0, polygons);
    ASSERT_EQ(polygons.size(), 3u);
    std::vector<int> bands;
    for (const ContourPolygon &p : polygons) {
        bands.push_back(p.band);
        EXPECT_EQ(p.color, s.bandcolors[std::size_t(p.band)]);
        EXPECT_GE(p.outline.size(), 3u);
    }
    // The order in which the polygons are produced is not part of the check.
    std::sort(bands.begin(), bands.end());
    EXPECT_EQ(bands, (std::vector<int>{0, 1, 2}));
}

TEST(ContourGeometry, ATriangleInsideOneBandIsOnePolygon)
{
    ContourSection s = triangle(6, 7, 8);
    s.levels = {5, 15};
    s.bandcolors = {1, 2, 3};
    const ContourMapping map = ContourMapping::of(s.vertices);
    std::vector<ContourPolygon> polygons;
    FillTriangleBands(s, pictureOf(s, map), 0, polygons);
    ASSERT_EQ(polygons.size(), 1u);
    // Bands count from 0, so 6 to 8, between the levels 5 and 15, is band 1.
    EXPECT_EQ(polygons[0].band, 1);
}

TEST(ContourGeometry, ARadialBumpHasAClosedIsoline)
{
    ContourSection s;
    for (int i = 0; i <= 10; ++i)
        for (int j = 0; j <= 10; ++j) {
            const double dx = i - 5.0, dz = j - 5.0;
            s.AddPoint(false, i, j, std::exp(-(dx * dx + dz * dz) / 8.0));
        }
    s.Rebuild(true);
    // The 11 by 11 points form 100 squares, or about 200 triangles, so this only makes sure that
    // the mesh was really built.
    ASSERT_GT(s.trianglecount(), 100);
    const ContourMapping map = ContourMapping::of(s.vertices);
    const std::vector<TracedLine> lines = TraceLevel(s, pictureOf(s, map), 0.5);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_TRUE(lines[0].closed);
    // It runs round the centre at the half-height radius sqrt(8 ln 2) = 2.355.
    for (const complexM &p : lines[0].pts) {
        // The traced points are in picture coordinates and go back to data units before the radius
        // is measured. The line is straight within each triangle, hence the wide tolerance.
        const complexM d = map.toDisplay(p);
        EXPECT_NEAR(std::hypot(d.re - 5.0, d.im - 5.0), 2.355, 0.25);
    }
    // A closed line repeats its first point at the end.
    EXPECT_EQ(lines[0].pts.front().re, lines[0].pts.back().re);
    EXPECT_EQ(lines[0].pts.front().im, lines[0].pts.back().im);
    // No level crossing: no line.
    EXPECT_TRUE(TraceLevel(s, pictureOf(s, map), 2.0).empty());
}

TEST(ContourGeometry, TraceIsolineReturnsThePlaneValue)
{
    ContourSection s = triangle(1, 2, 3); // v = 1 + x / 100 + 2 z / 100
    const ContourMapping map = ContourMapping::of(s.vertices);
    double level = -1;
    std::vector<complexM> line;
    ASSERT_TRUE(TraceIsolineAt(s, map, 20, 30, 11, level, line));
    // At (20, 30) the plane gives 1 + 0.2 + 0.6 = 1.8.
    EXPECT_NEAR(level, 1.8, 1e-12);
    ASSERT_GE(line.size(), 2u);
    for (const complexM &p : line) // on the level: 1 + x/100 + 2z/100 = 1.8
        EXPECT_NEAR(1 + p.re / 100 + 2 * p.im / 100, 1.8, 1e-3);
    level = -1;
    // Inside the triangle x + z is at most 100, and here it is 180. On failure the level keeps its
    // value, while the points left in the line from the first call are cleared.
    EXPECT_FALSE(TraceIsolineAt(s, map, 90, 90, 11, level, line));
    EXPECT_EQ(level, -1);
    EXPECT_TRUE(line.empty());
}

}  // namespace KESTRANE_UNITY_ID
