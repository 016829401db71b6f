/*
 * Tests the ring of nodes that frames a box-shaped model section, and the routines that classify,
 * limit, move, reorder and outline the nodes on it. makeFrame builds the frame as polygon 0 of
 * group 0, and the tests then add nodes or polygons to it. Node numbers in the expectations follow
 * creation order: corners 0 top left, 1 bottom left, 2 bottom right, 3 top right, then relief
 * nodes from 4, right to left. Depth z grows downward, so the bottom lies at zmax. Two
 * parameterized suites take their rows from case tables.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "survey/polygon/polygon_frame.h"
#include "survey/polygon/polygon_geometry.h"
#include "survey/polygon/polygon_topology.h"

using namespace kestrane;

namespace KESTRANE_UNITY_ID {

// Field order is xmin, xmax, zmin, zmax: 100 wide and 50 deep.
const ModelBox kBox {0, 100, 0, 50};

struct Frame {
    Tnodes nodes;
    // Group 0 has to exist, still empty, before makeFrame hands polys[0] to CreateModelFrame to be
    // filled.
    AllSpolygon polys {SPolygon {}};
    // Count returned by CreateModelFrame: the four corners plus the top nodes, so 6 when two
    // relief points lie strictly inside the box.
    int created = 0;
};

Frame makeFrame(const arofcomplexM &relief, bool reliefOn, ModelBox box = kBox)
{
    Frame f;
    f.created = CreateModelFrame(f.nodes, f.polys[0], relief, box, reliefOn);
    return f;
}

// Appends to the node table only. The frame's list does not know the new node until a test inserts
// the returned number there, and several cases depend on that difference.
int addNode(Frame &f, double x, double z, int frameclass = kFrameFree)
{
    tnode n;
    n.x = x;
    n.z = z;
    n.frameclass = frameclass;
    f.nodes.push_back(n);
    return static_cast<int>(f.nodes.size()) - 1;
}

// Collects the edges of the forward pass only. For the list 0 1 2 3 0 3 2 1 that is 0-1, 1-2, 2-3
// and 3-0; the backward half would repeat them reversed.
std::vector<std::pair<int, int>> rangeEdges(const Polygon &frame)
{
    std::vector<std::pair<int, int>> edges;
    forEachRangeEdge(frame.nodes, edgeRangeLast(frame.nodes, true),
                     [&](int, int a, int b) { edges.emplace_back(a, b); });
    return edges;
}

// gtest accepts letters, digits and '_' in case names.
struct CaseName {
    // A template, so that one functor names the cases of both suites; the parameter type only
    // needs a name member. Names within a suite must still differ after the replacement, because
    // gtest rejects duplicates.
    template<class Info> std::string operator()(const Info &info) const
    {
        std::string n = info.param.name;
        // The cast keeps std::isalnum defined for characters with a negative char value.
        std::replace_if(
            n.begin(), n.end(), [](char c) { return !std::isalnum(static_cast<unsigned char>(c)); },
            '_');
        return n;
    }
};

// The same ring read from any starting entry.
bool sameRing(const arofintM &a, const arofintM &b)
{
    if (a.size() != b.size())
        return false;
    // Tries each starting entry in turn: {1, 2, 3} matches {2, 3, 1} at r = 1. Direction counts,
    // so {3, 2, 1} does not match, and two empty lists compare as different because the loop never
    // runs.
    for (std::size_t r = 0; r < a.size(); ++r) {
        arofintM rotated(a.begin() + static_cast<long>(r), a.end());
        rotated.insert(rotated.end(), a.begin(), a.begin() + static_cast<long>(r));
        if (rotated == b)
            return true;
    }
    return false;
}

// ---- CreateModelFrame ----

TEST(CreateModelFrame, WithoutReliefListsTheBoxForwardAndBackward)
{
    const Frame f = makeFrame({}, false);
    EXPECT_EQ(f.created, 4);
    ASSERT_EQ(f.nodes.size(), 4u);
    EXPECT_EQ(f.polys[0][0].nodes, (arofintM {0, 1, 2, 3, 0, 3, 2, 1}));
    EXPECT_EQ(rangeEdges(f.polys[0][0]),
              (std::vector<std::pair<int, int>> {{0, 1}, {1, 2}, {2, 3}, {3, 0}}));
    EXPECT_EQ(PropToInt(f.polys[0][0].props[0]).value(), -1);
    // Columns are x, z and frame class. The top corners carry the classes of the left and right
    // sides, 1 and 5; only the bottom corners have classes of their own, 2 and 4.
    const double expected[4][3] = {{0, 0, 1}, {0, 50, 2}, {100, 50, 4}, {100, 0, 5}};
    for (int k = 0; k < 4; ++k) {
        EXPECT_EQ(f.nodes[k].x, expected[k][0]);
        EXPECT_EQ(f.nodes[k].z, expected[k][1]);
        EXPECT_EQ(f.nodes[k].frameclass, expected[k][2]);
        EXPECT_FALSE(f.nodes[k].fixed);
        EXPECT_EQ(f.nodes[k].topoclass, 0);
    }
    // The frame contains nothing: every stretch is listed twice.
    EXPECT_FALSE(PointInPolygonByNodes({50, 25}, f.polys[0][0].nodes, f.nodes));
}

TEST(CreateModelFrame, ReliefInsideTheBoxGivesTopNodesRightToLeft)
{
    // Points at xmin and xmax bound the top but give no top node; -20 and 130 lie beyond the
    // neighbours of the box and are dropped.
    const Frame f = makeFrame({{-20, 9}, {0, 3}, {30, 1}, {60, 0}, {100, 4}, {130, 9}}, true);
    EXPECT_EQ(f.created, 6);
    EXPECT_EQ(f.polys[0][0].nodes, (arofintM {0, 1, 2, 3, 4, 5, 0, 5, 4, 3, 2, 1}));
    EXPECT_EQ(f.nodes[0].z, 3);
    EXPECT_EQ(f.nodes[3].z, 4);
    EXPECT_EQ(f.nodes[4].x, 60);
    EXPECT_EQ(f.nodes[4].z, 0);
    EXPECT_EQ(f.nodes[5].x, 30);
    EXPECT_EQ(f.nodes[5].z, 1);
    EXPECT_EQ(f.nodes[4].frameclass, kFrameTop);
    EXPECT_EQ(f.nodes[5].frameclass, kFrameTop);
    EXPECT_EQ(rangeEdges(f.polys[0][0]).size(), 6u);
}

TEST(CreateModelFrame, TopCornersInterpolateBetweenNeighboursOutsideTheBox)
{
    // The relief rises by 12 over 120 units of x, or 0.1 per unit, which gives 0 + 10 * 0.1 = 1 at
    // x = 0 and 0 + 110 * 0.1 = 11 at x = 100.
    const Frame f = makeFrame({{-10, 0}, {110, 12}}, true);
    EXPECT_EQ(f.created, 4);
    EXPECT_DOUBLE_EQ(f.nodes[0].z, 1.0);
    EXPECT_DOUBLE_EQ(f.nodes[3].z, 11.0);
}

TEST(CreateModelFrame, ReliefOffOrOnOneSideGivesAFlatTopAtZmin)
{
    // A zmin of 2 tells a top placed at zmin from one left at depth 0.
    const ModelBox box {0, 100, 2, 50};
    for (const auto &[relief, on] : std::vector<std::pair<arofcomplexM, bool>> {
             {{{-50, 5}, {-10, 7}}, true}, // all left of the box
             {{{150, 5}, {200, 7}}, true}, // all right of it
             {{{10, 5}, {60, 7}}, false}, // flag off
             {{}, true}}) { // no points
        const Frame f = makeFrame(relief, on, box);
        EXPECT_EQ(f.created, 4);
        EXPECT_EQ(f.nodes[0].z, 2);
        EXPECT_EQ(f.nodes[3].z, 2);
        EXPECT_EQ(f.polys[0][0].nodes.size(), 8u);
    }
}

// ---- FrameNodeClass ----

struct ClassCase {
    const char *name;
    double x, z;
    int expected;
};

// Positions refer to a box with its top at -50 and its bottom at 0. The tolerance is 1e-5: 5e-6
// off a side or the bottom still counts as on it, while a side node exactly 1e-5 above the bottom
// is neither corner nor side and gets 0.
const ClassCase kClassCases[] = {
    {"left side", 0, -20, 1},
    {"bottom left corner", 0, 0, 2},
    {"bottom", 50, 0, 3},
    {"bottom right corner", 100, 0, 4},
    {"right side", 100, -20, 5},
    {"right side within the tolerance", 100 + 5e-6, -20, 5},
    {"exactly 1e-5 above the bottom on a side falls through", 0, -1e-5, 0},
    {"near a top node the frame lists", 60 + 5e-6, -48, 6},
    {"free node", 50, -20, 0},
    {"bottom within the tolerance but off the sides", 50, 5e-6, 3},
};

class FrameClasses : public ::testing::TestWithParam<ClassCase>
{ };

TEST_P(FrameClasses, FollowThePositionOnTheBox)
{
    // The bottom at depth 0 makes 1e-5 from it exact.
    const ModelBox box {0, 100, -50, 0};
    Frame f = makeFrame({{0, -50}, {60, -48}, {100, -50}}, true, box);
    // The added node is number 5 and is not in the frame's list, so its class has to come from its
    // position. The top-node case gets class 6 because it lies 5e-6 from node 4 at (60, -48),
    // which the frame does list.
    const int k = addNode(f, GetParam().x, GetParam().z);
    EXPECT_EQ(FrameNodeClass(k, f.polys, f.nodes, box), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Cases, FrameClasses, ::testing::ValuesIn(kClassCases), CaseName());

TEST(FrameNodeClass, CornersAndListedTopNodes)
{
    const Frame f = makeFrame({{0, 3}, {60, 0}, {100, 4}}, true);
    EXPECT_EQ(FrameNodeClass(0, f.polys, f.nodes, kBox),
              kFrameLeft); // not a corner class of its own
    EXPECT_EQ(FrameNodeClass(1, f.polys, f.nodes, kBox), kFrameBottomLeft);
    EXPECT_EQ(FrameNodeClass(2, f.polys, f.nodes, kBox), kFrameBottomRight);
    EXPECT_EQ(FrameNodeClass(3, f.polys, f.nodes, kBox), kFrameRight);
    EXPECT_EQ(FrameNodeClass(4, f.polys, f.nodes, kBox), kFrameTop);
}

// ---- extent, fit and move ----

TEST(NodesFitBox, OnlyFrameNodesFitAnyBox)
{
    const Frame f = makeFrame({{0, 3}, {60, 0}, {100, 4}}, true);
    // The top node at x = 60 and the corners lie outside this small box, yet they do not stop the
    // fit.
    EXPECT_TRUE(NodesFitBox(f.nodes, {40, 45, 0, 1}));
    EXPECT_TRUE(NodesFitBox(f.nodes, kBox));
}

TEST(NodesFitBox, FreeBottomAndSideNodesLimitTheBox)
{
    Frame f = makeFrame({}, false);
    addNode(f, 50, 30); // free
    addNode(f, 70, 50, kFrameBottom); // on the bottom
    addNode(f, 0, 45, kFrameLeft); // on the left side
    EXPECT_TRUE(NodesFitBox(f.nodes, kBox));
    // Each tested limit just touches a node: xmin the free node at 50, xmax the bottom node at 70,
    // zmax the side node at 45, so the limits are inclusive. The free node's depth 30 is above
    // zmin 40 and does not matter. Neither does the bottom node's depth or the side node's x.
    EXPECT_TRUE(NodesFitBox(f.nodes, {50, 70, 40, 45})); // zmin is not tested
    EXPECT_FALSE(NodesFitBox(f.nodes, {55, 100, 0, 50}));
    EXPECT_FALSE(NodesFitBox(f.nodes, {0, 65, 0, 50})); // the bottom node
    EXPECT_FALSE(NodesFitBox(f.nodes, {0, 100, 0, 40})); // the side node
}

TEST(InteriorNodesExtent, CoversFreeNodesOnly)
{
    Frame f = makeFrame({}, false);
    NodesExtent e = InteriorNodesExtent(f.nodes);
    // With no free node the extent keeps its start values, so xmin is greater than xmax; a caller
    // has to expect this inverted range.
    EXPECT_EQ(e.xmin, 1e30);
    EXPECT_EQ(e.xmax, -1e30);
    EXPECT_EQ(e.zmax, -1e30);
    addNode(f, 30, 12);
    addNode(f, 60, 40);
    // Lies beyond the free nodes in x and z, so it would widen the extent to 90 and 50 if it were
    // counted.
    addNode(f, 90, 50, kFrameBottom);
    e = InteriorNodesExtent(f.nodes);
    EXPECT_EQ(e.xmin, 30);
    EXPECT_EQ(e.xmax, 60);
    EXPECT_EQ(e.zmax, 40);
}

TEST(MoveFrameNodes, DeeperWiderBoxMovesBottomAndSidesNotTheTop)
{
    Frame f = makeFrame({{0, 3}, {60, 0}, {100, 4}}, true);
    const int bottom = addNode(f, 30, 50, kFrameBottom);
    const int right = addNode(f, 100, 20, kFrameRight);
    const int free = addNode(f, 40, 20);
    // A node is moved only across the side it lies on: bottom nodes take the new zmax and keep x,
    // side nodes take the new x and keep their depth.
    MoveFrameNodes(f.nodes, {-10, 120, 0, 80});
    EXPECT_EQ(f.nodes[0].x, -10);
    EXPECT_EQ(f.nodes[0].z, 3); // top corners keep their depth
    EXPECT_EQ(f.nodes[3].x, 120);
    EXPECT_EQ(f.nodes[3].z, 4);
    EXPECT_EQ(f.nodes[1].x, -10);
    EXPECT_EQ(f.nodes[1].z, 80);
    EXPECT_EQ(f.nodes[2].x, 120);
    EXPECT_EQ(f.nodes[2].z, 80);
    EXPECT_EQ(f.nodes[4].x, 60); // a top node stays
    EXPECT_EQ(f.nodes[4].z, 0);
    EXPECT_EQ(f.nodes[bottom].x, 30);
    EXPECT_EQ(f.nodes[bottom].z, 80);
    EXPECT_EQ(f.nodes[right].x, 120);
    EXPECT_EQ(f.nodes[right].z, 20);
    EXPECT_EQ(f.nodes[free].x, 40);
    EXPECT_EQ(f.nodes[free].z, 20);
}

// ---- NodeMoveLimits ----

struct LimitCase {
    const char *name;
    int frameclass; // of an added node; -1: the frame's corner 0, -2: its top node
    bool reliefOn;
    double x, z;
    // The return value tells whether the node was pinned to a side, not whether the position
    // changed: the free node is clamped and still gives false.
    bool result;
    double ex, ez;
};

// The position is clamped to the box as well as pinned: the bottom node's x goes from 120 to 100
// and the left node's depth from 70 to 50. On the relief, x = 30 lies halfway between (0, 3) and
// (60, 0), hence 1.5.
const LimitCase kLimitCases[] = {
    {"corner: unchanged", -1, true, 30, 70, false, 30, 70},
    {"frame's top node: unchanged", -2, true, 30, 70, false, 30, 70},
    {"bottom node pinned to zmax", kFrameBottom, true, 120, 20, true, 100, 50},
    {"left node pinned to xmin", kFrameLeft, true, 30, 70, true, 0, 50},
    {"right node pinned to xmax", kFrameRight, true, 30, 20, true, 100, 20},
    {"added top node follows the relief", kFrameTop, true, 30, 20, true, 30, 1.5},
    {"added top node without relief goes to zmin", kFrameTop, false, 30, 20, true, 30, 0},
    {"free node: clamps only", kFrameFree, true, 150, 80, false, 100, 50},
};

class MoveLimits : public ::testing::TestWithParam<LimitCase>
{ };

TEST_P(MoveLimits, ConstrainTheDraggedNode)
{
    const LimitCase &c = GetParam();
    const arofcomplexM relief {{0, 3}, {60, 0}, {100, 4}};
    Frame f = makeFrame(relief, true);
    // Node 4 is the frame's own top node and is in its list; an added node with the same class is
    // not, which is what separates the two kinds of top-node cases.
    const int k = c.frameclass == -1 ? 0
        : c.frameclass == -2         ? 4
                                     : addNode(f, 50, 10, c.frameclass);
    // Working copies, because NodeMoveLimits changes x and z in place.
    double x = c.x, z = c.z;
    EXPECT_EQ(NodeMoveLimits(k, relief, c.reliefOn, kBox, f.polys[0][0], f.nodes, x, z), c.result);
    EXPECT_DOUBLE_EQ(x, c.ex);
    EXPECT_DOUBLE_EQ(z, c.ez);
}

INSTANTIATE_TEST_SUITE_P(Cases, MoveLimits, ::testing::ValuesIn(kLimitCases), CaseName());

// ---- ReorderReliefNodes ----

// A box 0..100 x 0..50 with a flat top at 0 and top nodes at 75 (4), 50 (5) and 25 (6); a top
// layer down to 20 between side nodes 7 (left) and 8 (right) inserted on the frame's sides.
Frame layeredFrame()
{
    Frame f = makeFrame({{0, 0}, {25, 0}, {50, 0}, {75, 0}, {100, 0}}, true);
    const int left = addNode(f, 0, 20, kFrameLeft);
    const int right = addNode(f, 100, 20, kFrameRight);
    arofintM &frame = f.polys[0][0].nodes;
    // Only the forward half receives the side nodes. The list becomes 0 7 1 2 8 3 4 5 6 0 6 5 4 3
    // 2 1.
    frame.insert(frame.begin() + 1, left); // on edge 0-1
    frame.insert(std::find(frame.begin(), frame.end(), 2) + 1, right); // on edge 2-3
    Polygon layer;
    // Runs along the top from left to right, then down the right side and back along depth 20.
    layer.nodes = {0, 6, 5, 4, 3, right, left};
    layer.props = PolygonDefaults::standardSlots();
    // The push may relocate the group's polygons, so the reference frame must not be used after
    // it.
    f.polys[0].push_back(layer);
    return f;
}

TEST(ReorderReliefNodes, MoveBetweenNeighboursKeepsTheRings)
{
    Frame f = layeredFrame();
    const arofintM frameBefore = f.polys[0][0].nodes;
    const arofintM layerBefore = f.polys[0][1].nodes;
    // 60 is still between the neighbours at 25 and 75, so the order along the top does not change.
    f.nodes[5].x = 60;
    ReorderReliefNodes(5, true, f.polys, f.nodes);
    EXPECT_EQ(f.polys[0][0].nodes, frameBefore);
    // Compared as a ring, since the layer's list may start at another entry afterwards.
    EXPECT_TRUE(sameRing(f.polys[0][1].nodes, layerBefore));
}

TEST(ReorderReliefNodes, MovePastANeighbourReordersFrameAndLayer)
{
    Frame f = layeredFrame();
    f.nodes[5].x = 80; // past node 4 at 75
    ReorderReliefNodes(5, true, f.polys, f.nodes);
    // Forward top right to left, backward left to right, each node once.
    EXPECT_EQ(f.polys[0][0].nodes, (arofintM {0, 7, 1, 2, 8, 3, 5, 4, 6, 0, 6, 4, 5, 3, 2, 1}));
    EXPECT_TRUE(sameRing(f.polys[0][1].nodes, {0, 6, 4, 5, 3, 8, 7}));
    // Off, or for a node that is not on the top, nothing changes.
    Frame g = layeredFrame();
    g.nodes[5].x = 80;
    const AllSpolygon before = g.polys;
    ReorderReliefNodes(5, false, g.polys, g.nodes);
    // Node 5 is still out of order here, so a reordering started by side node 7 would show up in
    // the comparison.
    ReorderReliefNodes(7, true, g.polys, g.nodes);
    EXPECT_EQ(g.polys, before);
}

// ---- outline ----

TEST(BuildFrameOutline, NodesOnTheFrameLieInside)
{
    Frame f = makeFrame({{0, 3}, {60, 0}, {100, 4}}, true);
    // Corners are pushed outward by 1e-5 so that points exactly on the sides or the bottom test as
    // inside. The margin is small enough that a point 0.001 outside is still rejected.
    const arofcomplexM outline = BuildFrameOutline(f.polys, f.nodes);
    ASSERT_EQ(outline.size(), 5u); // 0, top node, 3, 2, 1
    EXPECT_DOUBLE_EQ(outline[0].re, -1e-5); // corner 0, class 1
    EXPECT_EQ(outline[1].re, 60); // top nodes stay
    EXPECT_EQ(outline[1].im, 0);
    EXPECT_DOUBLE_EQ(outline[2].re, 100 + 1e-5); // corner 3
    EXPECT_DOUBLE_EQ(outline[3].im, 50 + 1e-5); // corner 2
    EXPECT_DOUBLE_EQ(outline[3].re, 100 + 1e-5);
    EXPECT_TRUE(PointInPolygon({0, 25}, outline)); // on the left side
    EXPECT_TRUE(PointInPolygon({100, 25}, outline)); // on the right side
    EXPECT_TRUE(PointInPolygon({50, 50}, outline)); // on the bottom
    EXPECT_FALSE(PointInPolygon({-0.001, 25}, outline));
    EXPECT_FALSE(PointInPolygon({50, 50.001}, outline));
}

TEST(CheckNodeInFrame, InsideWithoutCrossingChords)
{
    Frame f = makeFrame({}, false);
    // A free square group 1 and a node of group 2 whose chord to its neighbour may cross it.
    const int a = addNode(f, 40, 20), b = addNode(f, 60, 20), c = addNode(f, 60, 30),
              d = addNode(f, 40, 30);
    Polygon sq;
    sq.nodes = {a, b, c, d};
    sq.props = PolygonDefaults::standardSlots();
    f.polys.push_back({sq});
    const int p = addNode(f, 30, 25), q = addNode(f, 20, 25);
    const arofcomplexM outline = BuildFrameOutline(f.polys, f.nodes);
    EXPECT_TRUE(CheckNodeInFrame(p, {q}, {}, f.nodes, f.polys, 2, outline));
    // Without neighbours there are no chords to test, and only the position inside the outline
    // counts.
    EXPECT_TRUE(CheckNodeInFrame(p, {}, {}, f.nodes, f.polys, 2, outline));
    // The chord now runs from x = 70 to x = 20 at depth 25, through the square that spans 40 to 60
    // and 20 to 30.
    f.nodes[p].x = 70; // its chord to q now crosses the square
    EXPECT_FALSE(CheckNodeInFrame(p, {q}, {}, f.nodes, f.polys, 2, outline));
    EXPECT_FALSE(CheckNodeInFrame(p, {q}, {{1, 0}}, f.nodes, f.polys, 1, outline));
    f.nodes[p].x = 120; // outside the frame
    EXPECT_FALSE(CheckNodeInFrame(p, {}, {}, f.nodes, f.polys, 2, outline));
}

// ---- list steps ----

TEST(ListSteps, WrapAroundBothEnds)
{
    const arofintM list {7, 8, 9};
    EXPECT_EQ(NextIndex(0, list).position, 1);
    EXPECT_EQ(NextIndex(2, list).position, 0);
    EXPECT_EQ(NextIndex(2, list).value, 7);
    EXPECT_EQ(PrevIndex(0, list).position, 2);
    EXPECT_EQ(PrevIndex(0, list).value, 9);
    EXPECT_EQ(PrevIndex(1, list).value, 7);
    EXPECT_EQ(FindIndex(9, list), 2);
    EXPECT_FALSE(FindIndex(5, list).has_value());
    // An empty list has no next entry, and position -1 says so; callers must check it before
    // indexing.
    EXPECT_EQ(NextIndex(0, {}).position, -1);
}

TEST(AddSubPolygonToFrame, NewLayerNodesGetTheirFrameClasses)
{
    Frame f = makeFrame({}, false);
    // A line across the box from the left side to the right side at depth 20: nodes on the
    // sides first (inserted into the frame), then the drawn line.
    const int left = addNode(f, 0, 20, kFrameLeft);
    const int right = addNode(f, 100, 20, kFrameRight);
    arofintM &frame = f.polys[0][0].nodes;
    frame.insert(frame.begin() + 1, left);
    frame.insert(std::find(frame.begin(), frame.end(), 2) + 1, right);
    // Topology classes are computed once the frame's list holds both side nodes and before the
    // line is added, because addNode does not set them.
    for (int k = 0; k < static_cast<int>(f.nodes.size()); ++k)
        f.nodes[k].topoclass = NodeTopologyClass(k, 0, f.polys, f.nodes);
    const PolygonDefaults defaults;
    // The end points coincide with the nodes left and right, so only (50, 25) needs a new node,
    // expected as the last one in the table.
    const arofcomplexM line {{0, 20}, {50, 25}, {100, 20}};
    ASSERT_TRUE(AddSubPolygonToFrame(left, right, false, f.nodes, f.polys, line, kBox, defaults));
    ASSERT_EQ(f.polys[0].size(), 2u);
    // The stored class must equal what FrameNodeClass derives afresh from the finished polygons,
    // for the existing nodes of the layer as well as the new one.
    for (const int k : f.polys[0][1].nodes)
        EXPECT_EQ(f.nodes[k].frameclass, FrameNodeClass(k, f.polys, f.nodes, kBox)) << k;
    const int mid = static_cast<int>(f.nodes.size()) - 1; // the drawn interior point
    EXPECT_EQ(f.nodes[mid].frameclass, kFrameFree);
    EXPECT_EQ(f.nodes[left].frameclass, kFrameLeft);
}

}  // namespace KESTRANE_UNITY_ID
