/*
 * Checks the 3D section scene from the axes upwards: pixel layout, projection, polygon geometry,
 * then whole scenes and boreholes. A scene test fills a Sect3dState, lets ApplyAxisScales copy its
 * limits to the axes, calls LayoutChart3d to give those axes pixels, and passes the results to
 * BuildScene or BuildSceneLists. That order matters, because the layout works from the axis limits
 * and the scene from the laid-out pixels. Expected positions are mostly worked out from the same
 * axes, so the checks hold whatever the margins are.
 */
#include "views/sect3d_scene.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numeric>

namespace kestrane {
namespace KESTRANE_UNITY_ID {

// Axes of a chart whose plot rectangle is exactly plotW × plotH pixels.
Chart3dAxes AxesOf(int plotW, int plotH, double x0, double x1, double y0, double y1, double z0,
                   double z1)
{
    Chart3dAxes a;
    a.bottom.SetMinMax(x0, x1);
    a.depth.SetMinMax(y0, y1);
    a.left.SetMinMax(z0, z1);
    // The layout takes the size of the whole window, so the margins are added to make the plot
    // rectangle come out at plotW × plotH.
    LayoutChart3d(a, plotW + a.marginLeft + a.marginRight, plotH + a.marginTop + a.marginBottom);
    return a;
}

// Lays out the same axes again with the same outer size as AxesOf uses. Flags such as equalScale
// are set after AxesOf has already done its layout, so they show no effect until this second pass.
int Relayout(Chart3dAxes &a, int plotW, int plotH)
{
    LayoutChart3d(a, plotW + a.marginLeft + a.marginRight, plotH + a.marginTop + a.marginBottom);
    return a.depthPixels;
}

TEST(Chart3dEqualScale, DepthAxisLengthFollowsTheRangesAndFactors)
{
    struct Case {
        const char *what;
        double x1, y1;
        std::array<double, 3> factors;
        // Expected pixels are 500 · (y range · y factor) / (x range · x factor). The first case
        // gives 500 · 2000 / 1000 = 1000; a depth factor of 2 doubles that and a bottom factor of
        // 2 halves it. 1e9 m would need 5e8 pixels and is cut to 30000. A bottom range of zero
        // leaves nothing to divide by and gives the same 30000.
        int depth;
    } cases[] = {
        {"1000 m across 500 px, 2000 m deep", 1000, 2000, {1, 1, 1}, 1000},
        {"depth stretched twice", 1000, 2000, {1, 2, 1}, 2000},
        {"bottom stretched twice", 1000, 2000, {2, 1, 1}, 500},
        {"a huge depth range is cut", 1000, 1e9, {1, 1, 1}, 30000},
        {"a bottom axis of no range", 0, 10, {1, 1, 1}, 30000},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        Chart3dAxes a = AxesOf(500, 400, 0, c.x1, 0, c.y1, 0, 100);
        a.equalScale = true;
        // The closure holds its own copy of the factors, so it does not depend on the loop's
        // reference after this step.
        a.factors = [f = c.factors] { return f; };
        EXPECT_EQ(Relayout(a, 500, 400), c.depth);
        // The axis must really span the pixel count that the layout reports, also when that count
        // was cut.
        EXPECT_DOUBLE_EQ(a.depth.length(), c.depth);
    }
}

TEST(Chart3dEqualScale, VerticalAxisStartsAtThePlotLeftAndMovesThePlotRectangle)
{
    // The 400 pixels of height are deliberately not what 300 m need at the bottom axis's scale, so
    // the layout has to change the plot rectangle.
    Chart3dAxes a = AxesOf(500, 400, 0, 1000, 0, 100, 0, 300);
    a.equalScale = true;
    Relayout(a, 500, 400);
    // 300 m at 500 px per 1000 m.
    EXPECT_DOUBLE_EQ(a.left.startPixel, a.plot.left);
    // 300 m · 500 px / 1000 m = 150 px, in place of the 400 px asked for.
    EXPECT_DOUBLE_EQ(a.left.length(), 150);
    // The rectangle is fitted around the axis with one pixel to spare at both ends, so it becomes
    // 152 pixels high here.
    EXPECT_DOUBLE_EQ(a.plot.top, a.left.startPixel - 1);
    EXPECT_DOUBLE_EQ(a.plot.top + a.plot.height, a.left.endPixel + 1);
    // Equal metres on every axis.
    EXPECT_NEAR(a.bottom.length() / a.bottom.range(), a.left.length() / a.left.range(), 1e-12);
    // The depth axis gets 50 px for its 100 m, the same 0.5 px per metre as the other two.
    EXPECT_NEAR(a.bottom.length() / a.bottom.range(), a.depth.length() / a.depth.range(), 1e-12);

    // Without equal scales the vertical axis spans the plot rectangle from its top.
    a.equalScale = false;
    // The same object is laid out again on purpose: nothing of the equal-scale pass, such as the
    // 152-pixel rectangle, may survive the flag being cleared.
    Relayout(a, 500, 400);
    EXPECT_DOUBLE_EQ(a.left.startPixel, a.plot.top);
    EXPECT_DOUBLE_EQ(a.left.length(), 400);
}

TEST(Chart3dEqualScale, ViewerInstallsAndRemovesItsFactorSource)
{
    Sect3dState s;
    // The y limits are given in reverse here, to check further down that the depth axis still gets
    // its minimum below its maximum.
    s.xmin = 0, s.xmax = 10, s.ymin = 5, s.ymax = -5, s.zmin = 0, s.zmax = 3;
    s.userfactors = true;
    s.xfactor = 1, s.yfactor = 1, s.zfactor = 2;
    Chart3dAxes a;
    ApplyAxisScales(s, a);
    ASSERT_TRUE(a.equalScale);
    // This has to stop the test on failure, since the next step calls the source.
    ASSERT_TRUE(bool(a.factors));
    const auto f = a.factors();
    EXPECT_DOUBLE_EQ(f[0], 1.0);
    EXPECT_DOUBLE_EQ(f[1], 1.0);
    // A user factor of 2 on z reaches the axes as 0.5, so the source gives the inverse of what the
    // state holds.
    EXPECT_DOUBLE_EQ(f[2], 0.5);
    // Reversed limits are swapped.
    EXPECT_DOUBLE_EQ(a.depth.minimum, -5);
    EXPECT_DOUBLE_EQ(a.depth.maximum, 5);
    s.userfactors = false;
    // Applying the state to axes that were already set up must clear both the flag and the source,
    // or the old factors would stay in force.
    ApplyAxisScales(s, a);
    EXPECT_FALSE(a.equalScale);
    EXPECT_FALSE(bool(a.factors));
}

TEST(Chart3dProjection, KnownPointsLandOnTheirPixels)
{
    const Chart3dAxes a = AxesOf(500, 400, 0, 1000, 0, 300, 0, 200);
    const int w = 500 + a.marginLeft + a.marginRight, h = 400 + a.marginTop + a.marginBottom;
    const double cx = a.plot.left + 250;
    struct Case {
        const char *what;
        Camera3d camera;
        double x, z;
        // Offsets are taken from the plot centre, 250 px across and 200 px down. The point lies
        // 125 px left of it and 100 px above. Zoom 200 makes that 250 and 200, which puts the
        // point on the plot's top edge; half a turn changes the sign of the 125; the pan adds 10
        // and −20 pixels to the front view's 125 and 100.
        double wx, wy;
    } cases[] = {
        // 250 m is a quarter of the bottom axis; 50 m a quarter of the downward vertical axis.
        {"front view", {}, 250, 50, a.plot.left + 125, a.plot.top + 100},
        {"zoom 200 doubles about the centre",
         {200, 0, 0, 0, 0, 0},
         250,
         50,
         cx - 250,
         a.plot.top + 200 - 200},
        {"half a turn mirrors across the centre",
         {100, 180, 0, 0, 0, 0},
         250,
         50,
         cx + 125,
         a.plot.top + 100},
        {"pan moves the picture",
         {100, 0, 0, 10, -20, 0},
         250,
         50,
         a.plot.left + 135,
         a.plot.top + 80},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // The projection gets the full window size, margins included, as the layout did. With the
        // plot size alone the pixels would not match.
        const Projection3d p = Projection3d::Make(a, c.camera, w, h);
        const WindowPoint q = p.project(ChartVertex(a, c.x, 150, c.z));
        EXPECT_NEAR(q.x, c.wx, 1e-9);
        EXPECT_NEAR(q.y, c.wy, 1e-9);
    }
    // The depth axis runs away from the viewer.
    const Projection3d p = Projection3d::Make(a, {}, w, h);
    // A larger projected depth means farther away. The drawing order of blended faces relies on
    // this direction.
    EXPECT_LT(p.project(ChartVertex(a, 0, 0, 0)).depth, p.project(ChartVertex(a, 0, 300, 0)).depth);
    // Perspective: the near face looks larger than the far one.
    Camera3d persp;
    persp.perspective = 50;
    const Projection3d pp = Projection3d::Make(a, persp, w, h);
    // Both widths measure the same 1000 m edge at z 0, once at y 0 and once at y 300, so
    // perspective alone can make them differ.
    const double nearW =
        pp.project(ChartVertex(a, 1000, 0, 0)).x - pp.project(ChartVertex(a, 0, 0, 0)).x;
    const double farW =
        pp.project(ChartVertex(a, 1000, 300, 0)).x - pp.project(ChartVertex(a, 0, 300, 0)).x;
    EXPECT_GT(nearW, farW);
}

TEST(Scene3dGeometry, WindingTests)
{
    using Q = std::vector<WindowPoint>;
    // Window y grows downwards: (0,0) → (10,0) → (0,10) turns positive.
    EXPECT_TRUE(FaceIsCounterClockwise(Q {{0, 0}, {10, 0}, {0, 10}}));
    // The same three points with the last two swapped turn the other way.
    EXPECT_FALSE(FaceIsCounterClockwise(Q {{0, 0}, {0, 10}, {10, 0}}));
    // The outline answers by its last non-degenerate triple.
    EXPECT_TRUE(OutlineIsCounterClockwise(Q {{0, 0}, {10, 0}, {0, 10}, {0, 10}, {0, 10}}));
    // The repeated end point makes the last triple flat, so the first three points decide, and
    // they turn negative.
    EXPECT_FALSE(OutlineIsCounterClockwise(Q {{0, 0}, {0, 10}, {10, 0}, {10, 0}}));
    // The first three points turn negative, but the last three, (10,0), (20,0), (30,10), turn
    // positive and win. An answer taken from the first triple or from the closing corner would be
    // false.
    EXPECT_TRUE(OutlineIsCounterClockwise(Q {{0, 0}, {0, 10}, {10, 0}, {20, 0}, {30, 10}}));
    // An outline with all its points on one line has no triple to decide by and counts as
    // counter-clockwise.
    EXPECT_TRUE(OutlineIsCounterClockwise(Q {{0, 0}, {1, 1}, {2, 2}}));
    // A face's normal is the unit normal of its plane.
    const Vec3 n = FaceNormal({0, 0, 0}, {2, 0, 0}, {2, 3, 0});
    // Only the size is checked, so either side of the z = 0 plane may be the normal's side.
    EXPECT_DOUBLE_EQ(std::fabs(n[2]), 1.0);
    // Points on one line define no plane. The result is then exactly zero, not the outcome of
    // dividing by a zero length.
    EXPECT_EQ(FaceNormal({0, 0, 0}, {1, 1, 1}, {2, 2, 2}), (Vec3 {0, 0, 0}));
}

TEST(Scene3dGeometry, DepthOrderIsAscendingAndStable)
{
    const std::vector<double> d {0.5, 0.2, 0.5, 0.1, 0.2};
    // The result lists face indices, not depths: 0.1 is at index 3, 0.2 at 1 and 4, 0.5 at 0 and
    // 2, with equal depths kept in index order.
    EXPECT_EQ(SortFacesByDepth(d), (std::vector<int> {3, 1, 4, 0, 2}));
    std::vector<double> many(500);
    for (std::size_t i = 0; i < many.size(); ++i)
        many[i] = double((i * 37) % 101);
    // The 500 values take just 101 different numbers, so each occurs four or five times. A short
    // list could keep its ties in order by luck even with an unstable sort.
    const auto o = SortFacesByDepth(many);
    for (std::size_t i = 1; i < o.size(); ++i) {
        const double a = many[std::size_t(o[i - 1])], b = many[std::size_t(o[i])];
        // Equal depths must keep rising indices, otherwise faces of the same depth could change
        // places between two drawings.
        ASSERT_TRUE(a < b || (a == b && o[i - 1] < o[i]));
    }
}

// Signed area, half the cross product of two edges: positive when the corners run
// counter-clockwise with y upwards, negative the other way, zero for a flat triangle. The indices
// in t refer to p.
double TriangleArea(const std::vector<std::array<double, 2>> &p, const std::array<int, 3> &t)
{
    const auto &a = p[std::size_t(t[0])], &b = p[std::size_t(t[1])], &c = p[std::size_t(t[2])];
    return 0.5 * ((b[0] - a[0]) * (c[1] - a[1]) - (b[1] - a[1]) * (c[0] - a[0]));
}

bool InsideL(double x, double y)
{
    // The L is the union of a 2 × 1 and a 1 × 3 rectangle that share a unit square, so its area is
    // 2 + 3 − 1 = 4. Borders do not count as inside, so the centroid of a flat triangle along an
    // outline edge is rejected too.
    return (x > 0 && x < 2 && y > 0 && y < 1) || (x > 0 && x < 1 && y > 0 && y < 3);
}

TEST(Scene3dGeometry, EarClippingCoversAnLShapeExactly)
{
    // L: 2 wide at the bottom, 3 high on the left; area 4. Both windings, with a repeated and a
    // collinear point.
    std::vector<std::array<double, 2>> l {{0, 0}, {1, 0}, {2, 0}, {2, 1},
                                          {1, 1}, {1, 3}, {1, 3}, {0, 3}};
    for (int pass = 0; pass < 2; ++pass) {
        SCOPED_TRACE(pass);
        // The triangles index the outline in its present order, so they must be used before the
        // list is reversed below.
        const auto tris = TriangulatePolygon(l);
        double sum = 0.0, sumAbs = 0.0;
        for (const auto &t : tris) {
            const double a = TriangleArea(l, t);
            sum += a;
            sumAbs += std::fabs(a);
            // The centroid lies inside the L: no triangle spills into the notch.
            const double cx =
                (l[std::size_t(t[0])][0] + l[std::size_t(t[1])][0] + l[std::size_t(t[2])][0]) / 3;
            const double cy =
                (l[std::size_t(t[0])][1] + l[std::size_t(t[1])][1] + l[std::size_t(t[2])][1]) / 3;
            EXPECT_TRUE(InsideL(cx, cy)) << cx << "," << cy;
        }
        // The sign depends on the winding, which is left open. If triangles of both windings were
        // mixed, this sum would fall short of the sum of absolute areas; if they overlapped, the
        // absolute sum would exceed 4.
        EXPECT_NEAR(std::fabs(sum), 4.0, 1e-12);
        EXPECT_NEAR(sumAbs, 4.0, 1e-12); // no overlap, one winding
        // The second pass gets the same outline clockwise.
        std::reverse(l.begin(), l.end());
    }
    // Fewer than three points give an empty list.
    EXPECT_TRUE(TriangulatePolygon({{0, 0}, {1, 1}}).empty());
}

// A viewer with two line rows of 2 × 1 cells each, one behind the other, values 1 … 4.
Sect3dState TwoRows()
{
    // A new state already holds one row at index 0, the slice, so the two lines become rows 1 and
    // 2. Their cells hold 1 and 2 in row 1 at y 100, and 3 and 4 in row 2 at y 200.
    Sect3dState s;
    for (int k = 0; k < 2; ++k) {
        fdata row;
        row.xnodes = {0, 500, 1000};
        row.znodes = {0, 100};
        row.params = {{{1.0 + 2 * k}, {2.0 + 2 * k}}};
        row.polyline = {{0, 100.0 + 100 * k}, {1000, 100.0 + 100 * k}};
        s.rows.push_back(row);
        // PrepareLine comes before BuildLineMesh, and both take the row's index in the state, so
        // the row has to be pushed first.
        s.PrepareLine(int(s.rows.size()) - 1);
        s.BuildLineMesh(int(s.rows.size()) - 1);
    }
    // Hiding the slice leaves just the two lines' four faces in the scenes built from this state.
    s.rows[0].visible = false;
    // The extents are taken once all rows are in place. ApplyAxisScales later reads its limits
    // from the state.
    s.ComputeExtents();
    s.colorlimits[0] = {1.0, 4.0};
    s.paramlog[0] = false;
    return s;
}

TEST(Scene3dMesh, OpacityDecidesBlendingAndOrder)
{
    Sect3dState s = TwoRows();
    Chart3dAxes a;
    ApplyAxisScales(s, a);
    LayoutChart3d(a, 700, 500);
    Camera3d cam;
    cam.rotation = 20;
    cam.elevation = 10;
    const Projection3d p = Projection3d::Make(a, cam, 700, 500);

    Scene3d opaque = BuildScene(s, a, p, SceneView::Mesh, nullptr, {});
    EXPECT_FALSE(opaque.transparent);
    ASSERT_EQ(opaque.scenefaces.size(), 4u);
    // Without opacity the faces stay in the order of the rows; no sorting by depth takes place.
    EXPECT_EQ(opaque.faceorder, (std::vector<int> {0, 1, 2, 3}));
    for (const GlVertex &v : opaque.triangles)
        EXPECT_EQ(v.alpha, 1.0f);

    // One entry in the opacity table is enough to make the scene transparent.
    s.opacitytable[3] = {2.5, 89.0};
    Scene3d blended = BuildScene(s, a, p, SceneView::Mesh, nullptr, {});
    EXPECT_TRUE(blended.transparent);
    ASSERT_EQ(blended.faceorder.size(), 4u);
    // Blended faces go from the farthest to the nearest, because a nearer face has to be mixed
    // over what is already drawn behind it. Equal depths are allowed.
    for (std::size_t i = 1; i < blended.faceorder.size(); ++i)
        EXPECT_GE(p.project(blended.facecentres[std::size_t(blended.faceorder[i - 1])]).depth,
                  p.project(blended.facecentres[std::size_t(blended.faceorder[i])]).depth);
    // The triangles are drawn in that order, two to a quadrilateral, through its own corners.
    ASSERT_EQ(blended.indices.size(), 4u * 2u * 3u);
    // Triangles 2k and 2k + 1 belong to the k-th face drawn, so t / 2 is a place in faceorder, not
    // a face number. Both triangles of a face start at its corner 0, which is why index 3 · t is
    // compared with that corner.
    for (std::size_t t = 0; t < 8; ++t) {
        EXPECT_EQ(blended.faceOfTriangle[t], blended.faceorder[t / 2]);
        const GlVertex &v = blended.triangles[blended.indices[3 * t]];
        const SceneFace &f = blended.scenefaces[std::size_t(blended.faceorder[t / 2])];
        const p3d &corner = blended.scenevertices[std::size_t(f.indices[0])];
        EXPECT_FLOAT_EQ(v.x, float(corner.x));
        EXPECT_FLOAT_EQ(v.z, float(corner.z));
    }
    // The rear row's faces come first.
    EXPECT_GE(blended.faceorder[0], 2);
    EXPECT_GE(blended.faceorder[1], 2);

    // Every vertex's texture coordinate is its value's place on the scale, clamped.
    for (const GlVertex &v : blended.triangles) {
        // The values 1 and 4 lie right at the colour limits, so they reach the ends 0.01 and 0.99;
        // the tolerance covers float rounding.
        EXPECT_GE(v.s, 0.01f - 1e-6f);
        EXPECT_LE(v.s, 0.99f + 1e-6f);
    }
}

TEST(Scene3dMesh, SceneListsAreTheRowsInChartSpace)
{
    Sect3dState s = TwoRows();
    Chart3dAxes a;
    ApplyAxisScales(s, a);
    LayoutChart3d(a, 700, 500);
    Scene3d scene;
    // The lists depend on the state and the axes but not on the camera, so no projection is
    // needed.
    BuildSceneLists(s, a, scene);
    // A row has 3 × 2 nodes, so two rows give 12 vertices. They run in pairs, top then bottom,
    // from one x node to the next. A row's first face is therefore 0, 2, 3, 1, which becomes 6, 8,
    // 9, 7 in row 2.
    ASSERT_EQ(scene.scenevertices.size(), 12u);
    // Row 2's first face shifts by row 1's six vertices.
    EXPECT_EQ(scene.scenefaces[2].indices, (std::array<int, 4> {6, 8, 9, 7}));
    EXPECT_EQ(scene.scenefaces[2].count, 4);
    // Vertex (0, 200, 0) of row 2 at its pixels.
    const p3d &v = scene.scenevertices[6];
    // Chart space takes x from the bottom axis, y from the vertical axis and z from the depth
    // axis, the last two negated. Here z 0 is the start of the vertical axis and y 200 the end of
    // the depth range.
    EXPECT_DOUBLE_EQ(v.x, a.bottom.startPixel);
    EXPECT_DOUBLE_EQ(-v.y, a.left.startPixel);
    EXPECT_DOUBLE_EQ(-v.z, a.depth.endPixel);
    // A face's centre is the mean of its vertices.
    EXPECT_DOUBLE_EQ(scene.facecentres[0][0], a.bottom.ValueToPixel(250));
}

TEST(Scene3dMesh, SliceRowAddsFacesOnlyWhenVisibleAndTriangulated)
{
    Sect3dState s = TwoRows();
    Chart3dAxes a;
    ApplyAxisScales(s, a);
    LayoutChart3d(a, 700, 500);
    // A visible slice with no triangles.
    s.rows[0].visible = true;
    // Corners and a lone vertex do not make a slice drawable; there is still no face to add.
    s.rows[0].corners = {p3d {}, p3d {}, p3d {}, p3d {}};
    s.rows[0].vertices.assign(1, p3d {});
    Scene3d scene;
    BuildSceneLists(s, a, scene);
    EXPECT_EQ(scene.scenefaces.size(), 4u);
    // With a triangle it adds one; hidden it adds none.
    s.rows[0].vertices = {p3d {}, p3d {0, 100, 50, 0, 2}, p3d {1000, 100, 50, 0, 2},
                          p3d {500, 200, 50, 0, 2}};
    // The triangle uses the vertices at indices 1 to 3 and skips the blank one at the front.
    s.rows[0].faces = {{1, 2, 3}};
    // The same scene object is filled again. The count goes 4, 5, 4, so each call has to replace
    // the lists and not add to them.
    BuildSceneLists(s, a, scene);
    EXPECT_EQ(scene.scenefaces.size(), 5u);
    s.rows[0].visible = false;
    BuildSceneLists(s, a, scene);
    EXPECT_EQ(scene.scenefaces.size(), 4u);
}

TEST(Scene3dMesh, AerialPictureLiesOnTheBoxFloor)
{
    Sect3dState s = TwoRows();
    Chart3dAxes a;
    ApplyAxisScales(s, a);
    LayoutChart3d(a, 700, 500);
    const Projection3d p = Projection3d::Make(a, {}, 700, 500);
    // The corners are plan coordinates held as complex numbers, x in re and y in im. They match
    // the extents of the two rows.
    const arofcomplexM corners {{0, 100}, {1000, 100}, {1000, 200}, {0, 200}};
    const Scene3d scene = BuildScene(s, a, p, SceneView::Mesh, nullptr, {}, corners);
    ASSERT_TRUE(scene.hasMap);
    for (std::size_t i = 0; i < 4; ++i) {
        // The largest z of the range: the bottom of the box, in whole pixels.
        EXPECT_EQ(-scene.mapQuad[i][1], roundHalfEven(a.left.endPixel));
        EXPECT_EQ(scene.mapQuad[i][0], roundHalfEven(a.bottom.ValueToPixel(corners[i].re)));
        EXPECT_EQ(-scene.mapQuad[i][2], roundHalfEven(a.depth.ValueToPixel(corners[i].im)));
    }
    // Without corners the same call gives a scene with no map.
    EXPECT_FALSE(BuildScene(s, a, p, SceneView::Mesh, nullptr, {}).hasMap);
}

TEST(Scene3dMesh, RowsWithoutTheActiveParameterAreNotDrawn)
{
    Sect3dState s = TwoRows();
    Chart3dAxes a;
    ApplyAxisScales(s, a);
    LayoutChart3d(a, 700, 500);
    s.activeparam = 1; // the rows hold density only
    Scene3d scene;
    BuildSceneLists(s, a, scene);
    EXPECT_TRUE(scene.scenefaces.empty());
    // Row 1 is visible and has a mesh, so the lack of values for the active parameter is what
    // rules it out.
    EXPECT_FALSE(RowIsDrawable(s, 1));
}

TEST(Scene3dLayers, OneNodeColoursTheBandWithOneValue)
{
    Sect3dState s = TwoRows();
    layer top, bottom;
    // One value fills the whole band, while the three values of the lower layer belong to the x
    // nodes 0, 500 and 1000.
    top.params[0] = {2.0};
    bottom.params[0] = {1.0, 3.0, 4.0};
    // A layer's boundary is its upper edge. It falls from z 40 to z 60 along the line and so also
    // closes the band above.
    bottom.boundary = {{0, 40}, {1000, 60}};
    s.rows[1].layers = {top, bottom};
    s.rows[2].visible = false;
    Chart3dAxes a;
    ApplyAxisScales(s, a);
    LayoutChart3d(a, 700, 500);
    const Projection3d p = Projection3d::Make(a, {}, 700, 500);
    const Scene3d scene = BuildScene(s, a, p, SceneView::Layers, nullptr, {});
    // Two bands of two quadrilaterals each.
    ASSERT_EQ(scene.triangles.size(), 2u * 2u * 6u);
    const float s2 = float(s.ValueToTexCoord(2.0)[0]);
    // Six vertices make a quadrilateral, so the first twelve are the upper band and the next
    // twelve the lower one.
    for (int i = 0; i < 12; ++i)
        EXPECT_FLOAT_EQ(scene.triangles[std::size_t(i)].s, s2);
    // The lower band varies across the line, its top at the boundary: z 40 at x 0.
    bool sawBoundary = false;
    for (int i = 12; i < 24; ++i) {
        const GlVertex &v = scene.triangles[std::size_t(i)];
        if (std::fabs(v.x - a.bottom.startPixel) < 1e-3
            && std::fabs(-v.y - a.left.ValueToPixel(40)) < 1e-3)
            sawBoundary = true;
    }
    EXPECT_TRUE(sawBoundary);
    // These two vertices share a triangle but stand at x nodes of different value, so the colour
    // changes within the triangle.
    EXPECT_NE(scene.triangles[12].s, scene.triangles[13].s);
}

TEST(Scene3dPolygons, FrameOnTheReliefLandsOnTheCurtainTopAndBodiesAreFilled)
{
    Sect3dState s;
    fdata row;
    row.xnodes = {0, 500, 1000};
    row.znodes = {0, 100};
    row.params = {{{1.0}, {2.0}}};
    row.polyline = {{0, 0}, {1000, 0}};
    row.relief = {{0, -20}, {500, 10}, {1000, 0}};
    // Node depths count from the highest surface point (z −20).
    row.nodes = {{0, 0},    {500, 30}, {1000, 20}, {1000, 120}, {0, 120}, {200, 50},
                 {400, 50}, {400, 60}, {300, 60},  {300, 90},   {200, 90}};
    Polygon frame;
    // A frame's list is cut to half its size plus one: 6 / 2 + 1 = 4 nodes. Node 1 is therefore
    // the last point of the line.
    frame.nodes = {4, 3, 2, 1, 0, 9}; // first half and one more: 4, 3, 2, 1
    Polygon body;
    body.nodes = {5, 6, 7, 8, 9, 10};
    body.props[kSlotDensity] = 2.5;
    // The first group holds frames, drawn as lines; the second holds bodies, drawn filled.
    row.polygons = {{frame}, {body}};
    s.rows.push_back(row);
    s.PrepareLine(1);
    s.BuildLineMesh(1);
    s.ComputeExtents();
    s.colorlimits[0] = {1.0, 4.0};
    s.paramlog[0] = false;
    Chart3dAxes a;
    ApplyAxisScales(s, a);
    LayoutChart3d(a, 700, 500);
    const Projection3d p = Projection3d::Make(a, {}, 700, 500);
    const Scene3d scene = BuildScene(s, a, p, SceneView::Polygons, nullptr, {});
    ASSERT_EQ(scene.lines.size(), 1u);
    ASSERT_EQ(scene.lines[0].points.size(), 4u);
    // Frame node 1 at x 500 on the relief meets the curtain's top vertex there.
    const p3d &top = s.rows[1].vertices[2];
    const Vec3 want = ChartVertex(a, top.x, top.y, top.z);
    const GlVertex &got = scene.lines[0].points[3];
    EXPECT_NEAR(got.x, want[0], 1e-3);
    EXPECT_NEAR(got.y, want[1], 1e-3);
    EXPECT_NEAR(got.z, want[2], 1e-3);
    // The L-shaped body: four triangles of its colour.
    EXPECT_EQ(scene.triangles.size(), 12u);
    for (const GlVertex &v : scene.triangles)
        EXPECT_FLOAT_EQ(v.s, float(s.ValueToTexCoord(2.5)[0]));
}

carotagedata Column(double planx, double plany)
{
    carotagedata b;
    b.kind = 2;
    b.planx = planx;
    b.plany = plany;
    b.planz = -5; // 5 m above the datum
    b.width = 2;
    // A layer takes two samples, its top and bottom depth with the same value, so three layers
    // give six entries. Its colour and pattern stand at the first of the two, the even index.
    b.samples = {{0, 1}, {10, 1}, {10, 2}, {30, 2}, {30, 3}, {60, 3}};
    b.shownsamples = b.samples;
    b.colors = {0x0000FF, 0, 0x00FF00, 0, 0xFF0000, 0};
    b.patterns = {0, 0, 4, 0, 8, 0};
    return b;
}

TEST(Scene3dBoreholes, ColumnLayersFillTheirPictureRows)
{
    Sect3dState s;
    carotagedata b = Column(0, 0);
    const auto bands = ColumnBands(b, BoreholeLimits3d({b}, 0), s, 300);
    ASSERT_EQ(bands.size(), 3u);
    // 300 rows for 60 m are 5 rows per metre, so the depths 10, 30 and 60 end at rows 50, 150 and
    // 300. A band's bottom is the next one's top, with no gap.
    const int rows[3][2] = {{0, 50}, {50, 150}, {150, 300}};
    for (int j = 0; j < 3; ++j) {
        EXPECT_EQ(bands[std::size_t(j)].top, rows[j][0]);
        EXPECT_EQ(bands[std::size_t(j)].bottom, rows[j][1]);
        EXPECT_EQ(bands[std::size_t(j)].color, b.colors[std::size_t(2 * j)]);
        EXPECT_EQ(bands[std::size_t(j)].pattern, b.patterns[std::size_t(2 * j)]);
    }
    // Pattern 1 leaves its rows unpainted.
    b.patterns[2] = 1;
    EXPECT_EQ(ColumnBands(b, BoreholeLimits3d({b}, 0), s, 300).size(), 2u);

    // Value columns: the largest value takes palette entry 0, the smallest entry 250.
    s.palette.resize(kPaletteStripSize);
    // Entry i holds the number i, so a band's colour shows directly which entry was picked.
    std::iota(s.palette.begin(), s.palette.end(), 0);
    b.kind = 1;
    b.valuemin = 1, b.valuemax = 3;
    // The entry is 250 · (3 − value) / (3 − 1), which gives 250, 125 and 0 for the values 1, 2 and
    // 3. The pattern 1 set above no longer drops a band, because value columns carry no pattern
    // and report −1.
    const auto v = ColumnBands(b, BoreholeLimits3d({b}, 0), s, 300);
    ASSERT_EQ(v.size(), 3u);
    EXPECT_EQ(v[0].color, 250);
    EXPECT_EQ(v[1].color, 125);
    EXPECT_EQ(v[2].color, 0);
    EXPECT_EQ(v[0].pattern, -1);
}

TEST(Scene3dBoreholes, NormingSharesOrKeepsTheRange)
{
    carotagedata a, b, c;
    a.valuemin = 0, a.valuemax = 10;
    b.valuemin = 5, b.valuemax = 20;
    c.valuemin = -100, c.valuemax = 100;
    c.dataindex = 1; // another data index never shares
    // With 0 both curves get the joint range 0 to 20; with 2 they keep 0 to 10 and 5 to 20. The
    // list is built inside the loop, after the setting has been changed.
    for (int norming : {0, 2}) {
        a.norming = b.norming = norming;
        const arcar list {a, b, c};
        const DrawLimits la = BoreholeLimits3d(list, 0), lb = BoreholeLimits3d(list, 1);
        if (norming == 0) {
            EXPECT_EQ(la.lo, 0);
            EXPECT_EQ(la.hi, 20);
            EXPECT_EQ(lb.lo, 0);
            EXPECT_EQ(lb.hi, 20);
        } else {
            // These two limits are the ones that sharing would change, to 20 and 0.
            EXPECT_EQ(la.hi, 10);
            EXPECT_EQ(lb.lo, 5);
        }
    }
}

TEST(Scene3dBoreholes, HeadsCurvesAndCylinders)
{
    Sect3dState s = TwoRows();
    Chart3dAxes a;
    ApplyAxisScales(s, a);
    // The limits are replaced after ApplyAxisScales, which would overwrite them, and before the
    // layout, which turns them into pixels.
    a.left.SetMinMax(-10, 100);
    a.bottom.SetMinMax(0, 1000);
    LayoutChart3d(a, 700, 500);
    const Projection3d p = Projection3d::Make(a, {}, 700, 500);

    carotagedata curve;
    curve.kind = 0;
    curve.planx = 500, curve.plany = 150, curve.planz = 0;
    curve.width = 5;
    curve.valuemin = 0, curve.valuemax = 10;
    curve.samples = {{0, 0}, {50, 10}, {100, 5}};
    curve.shownsamples = curve.samples;
    carotagedata column = Column(250, 150);
    // A borehole without a plan position cannot be placed. It is reported by its caption and the
    // others are still drawn.
    carotagedata lost = Column(kMissing, kMissing);
    lost.caption = "BH-7";
    const arcar list {curve, column, lost};

    BoreholeEnds e;
    ASSERT_TRUE(BoreholeEndsOf(column, false, e));
    EXPECT_EQ(e.headz, 5);
    // The bottom is the head plus the depth of the last sample, 5 + 60.
    EXPECT_EQ(e.bottomz, 65);
    ASSERT_TRUE(BoreholeEndsOf(column, true, e));
    EXPECT_EQ(e.headz, 0);
    EXPECT_FALSE(BoreholeEndsOf(lost, false, e));

    const Scene3d scene = BuildScene(s, a, p, SceneView::Mesh, &list, {});
    EXPECT_EQ(scene.skippedBoreholes, (std::vector<std::string> {"BH-7"}));
    ASSERT_EQ(scene.lines.size(), 1u);
    ASSERT_EQ(scene.lines[0].points.size(), 3u);
    // The curve swings by the band (10 % of 1000 m) about its axis: the lowest value half to the
    // left, the middle one on the axis.
    const GlVertex &first = scene.lines[0].points[0], &last = scene.lines[0].points[2];
    // The band is 100 m wide around x 500, so value 0 of the range 0 to 10 lands at 450 and value
    // 5 at 500. Curve points are rounded to whole pixels.
    EXPECT_EQ(first.x, float(roundHalfEven(a.bottom.ValueToPixel(450))));
    EXPECT_EQ(last.x, float(roundHalfEven(a.bottom.ValueToPixel(500))));
    EXPECT_EQ(-last.y, float(roundHalfEven(a.left.ValueToPixel(100))));

    ASSERT_EQ(scene.columns.size(), 1u);
    const auto &tri = scene.columns[0].triangles;
    // The cylinder has 15 sides of two triangles each and no end caps.
    ASSERT_EQ(tri.size(), 15u * 6u);
    // The width of 2 is a percentage of the bottom and depth axis lengths added together. It gives
    // the diameter, so it is halved for the radius.
    const double r = (a.bottom.length() + a.depthPixels) * 2 / 100.0 / 2.0;
    const double axisX = a.bottom.ValueToPixel(250), axisY = a.depth.ValueToPixel(150);
    for (const GlVertex &v : tri) {
        // The distance is measured in the horizontal plane, between the bottom and depth axes, so
        // all vertices lie on one circle seen from above.
        EXPECT_NEAR(std::hypot(v.x - axisX, -v.z - axisY), r, 1e-3);
        const double z = a.left.PixelToValue(-v.y);
        // Vertices lie just at the two ends: texture coordinate t is 0 at the head, z 5, and the
        // rest are at the bottom, z 65.
        EXPECT_NEAR(z, v.t == 0 ? 5.0 : 65.0, 1e-3);
    }
}

} // namespace KESTRANE_UNITY_ID
} // namespace kestrane
