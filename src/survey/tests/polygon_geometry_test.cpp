#include <gtest/gtest.h>

#include <cmath>

#include "polygon_test_util.h"

using namespace kestrane;
using namespace kestrane::polytest;

namespace KESTRANE_UNITY_ID {
const AffinePixelConversion kIdentity; // 1 px = 1 m
const arofcomplexM kSquare{{0, 0}, {10, 0}, {10, 10}, {0, 10}};

TEST(SegmentsIntersect, SharedEndsAndOverlapsDoNotCount)
{
    struct Case {
        const char *name;
        complexM p1, p2, q1, q2;
        bool cross;
    };
    const Case cases[] = {
        {"proper crossing", {0, 0}, {10, 10}, {0, 10}, {10, 0}, true},
        {"shared end", {0, 0}, {10, 0}, {10, 0}, {10, 10}, false},
        {"shared end, crossing lines", {0, 0}, {10, 10}, {10, 10}, {0, 20}, false},
        {"collinear overlap", {0, 0}, {10, 0}, {5, 0}, {15, 0}, false},
        {"collinear, one inside the other", {0, 0}, {10, 0}, {2, 0}, {8, 0}, false},
        {"parallel", {0, 0}, {10, 0}, {0, 1}, {10, 1}, false},
        {"apart", {0, 0}, {1, 1}, {5, 5}, {6, 7}, false},
        {"lines cross beyond the ends", {0, 0}, {1, 1}, {3, 0}, {2, 1}, false},
        // An end exactly on the other segment's line counts as the non-negative side.
        {"end on the segment, other end negative", {0, 0}, {10, 0}, {5, 0}, {5, -5}, true},
        {"end on the segment, other end positive", {0, 0}, {10, 0}, {5, 0}, {5, 5}, false},
        {"the same, roles exchanged", {5, 0}, {5, -5}, {0, 0}, {10, 0}, true},
        {"the same, roles exchanged", {5, 0}, {5, 5}, {0, 0}, {10, 0}, false},
    };
    for (const Case &c : cases)
        EXPECT_EQ(SegmentsIntersect(c.p1, c.p2, c.q1, c.q2), c.cross) << c.name;
}

TEST(PointInPolygon, VerticesAreOutside)
{
    struct Case {
        complexM p;
        bool inside;
    };
    const Case cases[] = {
        {{5, 5}, true},
        {{0, 0}, false},
        {{10 - 5e-11, 10 + 5e-11}, false}, // within 1e-10 of a vertex in both coordinates
        {{1e-9, 1e-9}, true},               // farther: the even-odd rule decides
        {{15, 5}, false},
        {{-1, 5}, false},
    };
    for (const Case &c : cases)
        EXPECT_EQ(PointInPolygon(c.p, kSquare), c.inside) << c.p.re << ", " << c.p.im;
    EXPECT_FALSE(PointInPolygon({0, 0}, {}));
}

TEST(PointInPolygon, TheFrameContainsNothing)
{
    Model m = frameModel(100, 60, {30, 70});
    // A node later inserted on the left side enters the forward part only.
    const int extra = addNode(m, 0, 25);
    arofintM &f = m.polys[0][0].nodes;
    f.insert(f.begin() + 1, extra);
    for (double x = 5; x < 100; x += 10)
        for (double z = 5; z < 60; z += 10)
            EXPECT_FALSE(PointInPolygonByNodes({x, z}, f, m.nodes)) << x << ", " << z;
    EXPECT_EQ(FindPolygonAtPoint(m.polys, m.nodes, {50, 30}), (IntPoint{-1, -1}));
}

TEST(PolygonOrientation, ReversingAListChangesIt)
{
    const arofcomplexM triangle{{0, 0}, {10, 0}, {0, 10}};
    const arofcomplexM ell{{0, 0}, {10, 0}, {10, 2}, {2, 2}, {2, 10}, {0, 10}}; // concave
    for (const arofcomplexM &ring : {triangle, ell, kSquare}) {
        arofcomplexM reversed(ring.rbegin(), ring.rend());
        EXPECT_FALSE(PolygonOrientation(ring));
        EXPECT_TRUE(PolygonOrientation(reversed));
        NormalizeOrientation(reversed);
        EXPECT_FALSE(PolygonOrientation(reversed));
        arofcomplexM same = ring;
        NormalizeOrientation(same);
        EXPECT_EQ(same, ring);
    }
    Tnodes nodes{node(0, 0), node(10, 0), node(0, 10)};
    EXPECT_FALSE(NodePolygonOrientation({0, 1, 2}, nodes));
    EXPECT_TRUE(NodePolygonOrientation({2, 1, 0}, nodes));
}

TEST(IsSimple, PolygonsAndPolylines)
{
    EXPECT_TRUE(IsSimplePolygon({{0, 0}, {1, 0}, {2, 0}})); // three points always
    EXPECT_TRUE(IsSimplePolygon(kSquare));
    EXPECT_FALSE(IsSimplePolygon({{0, 0}, {10, 10}, {10, 0}, {0, 10}})); // bow-tie
    EXPECT_TRUE(IsSimplePolyline({{0, 0}, {10, 0}, {10, 10}}));
    EXPECT_TRUE(IsSimplePolyline({{0, 0}, {10, 0}, {10, 10}, {20, 10}}));
    EXPECT_FALSE(IsSimplePolyline({{0, 0}, {10, 0}, {10, 10}, {5, -5}}));

    EXPECT_TRUE(LastSegmentCrosses({{0, 0}, {10, 0}, {10, 10}, {5, -5}}));
    EXPECT_FALSE(LastSegmentCrosses({{0, 0}, {10, 0}, {10, 10}, {0, 10}}));
    EXPECT_FALSE(LastSegmentCrosses({{0, 0}, {10, 0}}));
}

TEST(EdgeRange, TheFrameCountsItsForwardPartOnly)
{
    EXPECT_EQ(edgeRangeLast({0, 1, 2, 3, 0, 3, 2, 1}, true), 3); // four edges
    EXPECT_EQ(edgeRangeLast({0, 1, 2, 3, 4, 5, 0, 5, 4, 3, 2, 1}, true), 5);
    EXPECT_EQ(edgeRangeLast({0, 1, 2, 3}, true), -1); // no second first node: no edges
    EXPECT_EQ(edgeRangeLast({0, 1, 2, 3}, false), 3);
    EXPECT_EQ(edgeRangeLast({}, false), -1);
    int edges = 0;
    forEachRangeEdge({0, 1, 2, 3, 0, 3, 2, 1}, 3, [&](int, int u, int v) {
        EXPECT_NE(u, v);
        ++edges;
    });
    EXPECT_EQ(edges, 4);
}

// A group of four squares around the centre node 4 of a 3 x 3 grid (0..20, spacing 10).
Model gridModel()
{
    Model m = frameModel(100, 100);
    const int base = static_cast<int>(m.nodes.size());
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            addNode(m, 40 + 10 * c, 40 + 10 * r);
    auto at = [&](int r, int c) { return base + 3 * r + c; };
    SPolygon g;
    for (int r = 0; r < 2; ++r)
        for (int c = 0; c < 2; ++c)
            g.push_back(poly(normalised({at(r, c), at(r, c + 1), at(r + 1, c + 1), at(r + 1, c)},
                                        m.nodes),
                             10 + 2 * r + c));
    m.polys.push_back(g);
    classify(m);
    return m;
}

TEST(NodeTopologyClass, BoundaryOfOneSharedBoundaryAndInterior)
{
    Model m = gridModel();
    const int base = 4;
    EXPECT_EQ(NodeTopologyClass(base + 4, 1, m.polys, m.nodes), 2); // centre
    EXPECT_EQ(NodeTopologyClass(base + 1, 1, m.polys, m.nodes), 1); // middle of a side
    EXPECT_EQ(NodeTopologyClass(base + 0, 1, m.polys, m.nodes), 0); // outer corner
    EXPECT_EQ(NodeTopologyClass(0, 1, m.polys, m.nodes), 2);        // not used by the group
    for (int k = base; k < base + 9; ++k)
        EXPECT_EQ(m.nodes[k].topoclass, NodeTopologyClass(k, 1, m.polys, m.nodes)) << k;
    // The frame's corners: every frame edge is listed once in the forward part.
    EXPECT_EQ(NodeTopologyClass(0, 0, m.polys, m.nodes), 0);
}

TEST(GroupPredicates, CrossingsNestingAndContainment)
{
    Model m = gridModel();
    const int base = 4;
    // A segment crossing only the inner edges of the group touches no boundary edge.
    EXPECT_FALSE(SegmentCrossesGroupBoundary({45, 49}, {55, 49}, 1, m.nodes, m.polys));
    EXPECT_TRUE(SegmentCrossesGroupBoundary({45, 35}, {45, 45}, 1, m.nodes, m.polys));
    EXPECT_TRUE(SegmentCrossesOtherGroups({45, 35}, {45, 45}, -1, m.nodes, m.polys));
    EXPECT_FALSE(SegmentCrossesOtherGroups({45, 35}, {45, 45}, 1, m.nodes, m.polys));
    EXPECT_TRUE(PointInOtherGroups({45, 45}, 0, m.polys, m.nodes));
    EXPECT_FALSE(PointInOtherGroups({45, 45}, 1, m.polys, m.nodes));
    EXPECT_EQ(FindPolygonAtPoint(m.polys, m.nodes, {55, 45}), (IntPoint{1, 1}));

    // Chord from a corner to the far corner crosses the inner edges it does not end on.
    EXPECT_TRUE(ChordCrossesGroup(base + 0, base + 8, 1, m.nodes, m.polys));
    EXPECT_FALSE(ChordCrossesGroup(base + 0, base + 4, 1, m.nodes, m.polys));
    EXPECT_FALSE(ChordCrossesPolygon(base + 0, base + 4, 1, 0, m.nodes, m.polys));
    // (40, 40) to (60, 50) crosses the left side of the square at the top right.
    EXPECT_TRUE(ChordCrossesListed(base + 0, base + 5, {{1, 1}}, m.nodes, m.polys));
    EXPECT_FALSE(ChordCrossesListed(base + 0, base + 5, {{1, 2}, {1, 3}}, m.nodes, m.polys));
    EXPECT_TRUE(NodeSegmentsIntersect(base + 0, base + 8, base + 2, base + 6, m.nodes));

    // A small square inside one sub-polygon of the group nests; the frame never does.
    const int a = addNode(m, 42, 42), b = addNode(m, 44, 42), c = addNode(m, 44, 44),
              d = addNode(m, 42, 44);
    m.polys.push_back({poly(normalised({a, b, c, d}, m.nodes))});
    EXPECT_TRUE(GroupsNest(1, 2, m.polys, m.nodes));
    EXPECT_TRUE(GroupsNest(2, 1, m.polys, m.nodes));
    EXPECT_FALSE(GroupsNest(0, 2, m.polys, m.nodes));
    EXPECT_FALSE(GroupsNest(1, 1, m.polys, m.nodes));
}

TEST(FindNearestNode, TiesGoToTheLaterFreeNode)
{
    Tnodes nodes{node(10, 0), node(0, 10)};
    NearestNode r = FindNearestNode({0, 0}, nodes, kIdentity);
    EXPECT_EQ(r.node, 1);
    EXPECT_DOUBLE_EQ(r.pixelDistance, 10);
    EXPECT_DOUBLE_EQ(r.distance, 10);
    nodes[1].frameclass = 3;
    EXPECT_EQ(FindNearestNode({0, 0}, nodes, kIdentity).node, 0);
    // Distances on screen decide: 2 px per metre across makes the first node farther away.
    nodes[1].frameclass = 0;
    r = FindNearestNode({0, 0}, {node(6, 0), node(0, 10)}, AffinePixelConversion(0, 2, 0, 1));
    EXPECT_EQ(r.node, 1);
    EXPECT_DOUBLE_EQ(r.distance, 10);
    r = FindNearestNode({0, 0}, {}, kIdentity);
    EXPECT_EQ(r.node, 0);
    EXPECT_EQ(r.pixelDistance, 1e40);
}

TEST(PixelDistanceToSegment, PerpendicularInsideTwiceTheEndDistanceBeyond)
{
    EXPECT_NEAR(PixelDistanceToSegment({5, 3}, {0, 0}, {10, 0}, kIdentity), 3, 1e-12);
    EXPECT_NEAR(PixelDistanceToSegment({3, 5}, {0, 0}, {0, 10}, kIdentity), 3, 1e-12);
    EXPECT_NEAR(PixelDistanceToSegment({13, 4}, {0, 0}, {10, 0}, kIdentity), 10, 1e-12);
    EXPECT_NEAR(PixelDistanceToSegment({-3, 4}, {0, 0}, {10, 0}, kIdentity), 10, 1e-12);
    // Measured in pixels: 4 px per metre in depth.
    EXPECT_NEAR(PixelDistanceToSegment({5, 3}, {0, 0}, {10, 0}, AffinePixelConversion(0, 1, 0, 4)),
                12, 1e-12);
}

TEST(FindNearestEdge, EndsWithinTwoPixelsAndSnap)
{
    Model m = frameModel(1000, 1000);
    const int a = addNode(m, 100, 100), b = addNode(m, 200, 100), c = addNode(m, 200, 200),
              d = addNode(m, 100, 200);
    m.polys.push_back({poly(normalised({a, b, c, d}, m.nodes))});
    const int e = addNode(m, 300, 100), f = addNode(m, 308, 100), g = addNode(m, 308, 108);
    m.polys.push_back({poly(normalised({e, f, g}, m.nodes))});
    classify(m);

    NearestEdge r = FindNearestEdge({150, 101.5}, m.nodes, m.polys, kIdentity);
    EXPECT_EQ(r.node, -1); // both ends 2 px or more away
    EXPECT_EQ(r.group, 1);
    EXPECT_TRUE((r.first == a && r.second == b) || (r.first == b && r.second == a));
    EXPECT_FALSE(r.snap);
    EXPECT_NEAR(r.distance, 1.5, 1e-12);

    r = FindNearestEdge({101, 100}, m.nodes, m.polys, kIdentity);
    EXPECT_EQ(r.node, a); // 1 px from the end of a 100 px edge
    EXPECT_TRUE(r.snap);

    r = FindNearestEdge({301, 100}, m.nodes, m.polys, kIdentity);
    EXPECT_EQ(r.node, e); // near the end, but the edge is only 8 px long
    EXPECT_FALSE(r.snap);

    // The boundary search reaches 7 px and reports the distance to the snapped end.
    r = FindNearestBoundaryEdge({105, 103}, m.nodes, m.polys, kIdentity);
    EXPECT_EQ(r.node, a);
    EXPECT_TRUE(r.snap);
    EXPECT_NEAR(r.distance, std::hypot(5, 3), 1e-12);
    EXPECT_EQ(FindNearestEdge({105, 103}, m.nodes, m.polys, kIdentity).node, -1);
}

TEST(FindNearestBoundaryEdge, SkipsInnerEdges)
{
    Model m = gridModel();
    const int centre = 4 + 4;
    const NearestEdge any = FindNearestEdge({50.5, 45}, m.nodes, m.polys, kIdentity);
    EXPECT_TRUE(any.first == centre || any.second == centre);
    const NearestEdge outer = FindNearestBoundaryEdge({50.5, 45}, m.nodes, m.polys, kIdentity);
    EXPECT_NE(outer.first, centre);
    EXPECT_NE(outer.second, centre);
    EXPECT_NEAR(outer.distance, 5, 1e-12); // the top side at z = 40
}

TEST(LineSearches, NearestVertexAndSegment)
{
    const lines ls {line {{{0, 0}, {10, 0}, {10, 10}}, {}, "a", ""},
                    line {{{20, 5}, {30, 5}}, {}, "b", ""}};
    const NearestLineVertex v = FindNearestLineVertex({11, 9}, ls, kIdentity);
    EXPECT_EQ(v.line, 0);
    EXPECT_EQ(v.vertex, 2);
    EXPECT_NEAR(v.distance, std::sqrt(2.0), 1e-12);
    const NearestLineSegment s = FindNearestLineSegment({25, 6}, ls, kIdentity);
    EXPECT_EQ(s.line, 1);
    EXPECT_EQ(s.segment, 0);
    EXPECT_NEAR(s.distance, 1, 1e-12);
    EXPECT_EQ(FindNearestLineVertex({0, 0}, {}, kIdentity).line, -1);
    EXPECT_EQ(FindNearestLineSegment({0, 0}, {}, kIdentity).line, -1);
}

TEST(SnapPointToSegment, ChangesOneCoordinate)
{
    complexM p{3, 7};
    SnapPointToSegment(p, {0, 5}, {10, 5}, 1, 1, kIdentity); // horizontal: keeps x
    EXPECT_EQ(p, (complexM{3, 5}));
    p = {7, 3};
    SnapPointToSegment(p, {5, 0}, {5, 10}, 1, 1, kIdentity); // vertical: keeps z
    EXPECT_EQ(p, (complexM{5, 3}));
    p = {4, 9};
    SnapPointToSegment(p, {0, 0}, {10, 5}, 1, 1, kIdentity); // flatter on screen: sets z
    EXPECT_DOUBLE_EQ(p.re, 4);
    EXPECT_DOUBLE_EQ(p.im, 2);
    // With depth drawn 4 times larger the same segment is steeper on screen: x moves instead.
    p = {4, 9};
    SnapPointToSegment(p, {0, 0}, {10, 5}, 1, 4, AffinePixelConversion(0, 1, 0, 4));
    EXPECT_DOUBLE_EQ(p.re, 18);
    EXPECT_DOUBLE_EQ(p.im, 9);
    // A segment of no length leaves the point on its start.
    p = {4, 9};
    SnapPointToSegment(p, {1, 1}, {1, 1}, 1, 1, kIdentity);
    EXPECT_EQ(p, (complexM{1, 9}));
}

}  // namespace KESTRANE_UNITY_ID
