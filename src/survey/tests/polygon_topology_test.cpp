/*
 * Exercises the operations that change or query a model's polygons, on small models whose
 * coordinates and node numbers can be followed by hand. Group 0 starts with the frame polygon,
 * later groups hold separate bodies, and rings are lists of indices into one shared node array, so
 * removing a node renumbers those after it. The usual path is to build a model, classify it, run
 * one edit, then compare rings, ids and node counts and ask checkInvariants for an empty report.
 * Refused edits go through one helper that compares the model's bytes before and after.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "polygon_test_util.h"

using namespace kestrane;
using namespace kestrane::polytest;

namespace KESTRANE_UNITY_ID {

const AffinePixelConversion kIdentity; // 1 px = 1 m
// Tests of newly drawn polygons compare the result's props with these slots, so a new ring must
// take its properties from here and not from a neighbour.
const PolygonDefaults kDefaults;

// Frame 0..100 x 0..100 (nodes 0..3) and group 1: the square 20..40 (nodes 4..7) with id 7.
Model squareModel()
{
    // The frame comes first and takes nodes 0 to 3 and group 0. The literal indices in the tests
    // depend on this order of calls.
    Model m = frameModel(100, 100);
    for (complexM p : {complexM{20, 20}, {40, 20}, {40, 40}, {20, 40}})
        addNode(m, p.re, p.im);
    m.polys.push_back({poly(normalised({4, 5, 6, 7}, m.nodes), 7)});
    // Gives one slot other than the id a value set here, so the division test has something
    // specific to find again in both halves.
    m.polys[1][0].props[12] = 2.67;
    // Classification follows the last change to the rings, because a node's topoclass depends on
    // which rings list its edges. Tests that edit rings by hand call it again for the same reason.
    classify(m);
    return m;
}

// Frame 0..100 x 0..100 and group 1: two squares sharing the edge 5-6 at x = 40 (ids 7 and 8).
Model twoSquaresModel()
{
    Model m = squareModel();
    // These become nodes 8 and 9, after the square's 4 to 7. The second ring reuses nodes 5 and 6
    // instead of copying them, and that is what makes the edge shared.
    const int b = addNode(m, 60, 20), c = addNode(m, 60, 40);
    m.polys[1].push_back(poly(normalised({5, b, c, 6}, m.nodes), 8));
    classify(m);
    return m;
}

// Appends an axis-parallel square as a group of its own and returns that group's index. Its
// corners become the last four nodes, starting at (x0, z0), then along x, then along z. On
// squareModel the first call gives nodes 8..11 and the second 12..15. The whole model is
// classified again, so a caller needs no classify of its own unless it edits further.
int addSquare(Model &m, double x0, double z0, double size, int id)
{
    const int a = addNode(m, x0, z0), b = addNode(m, x0 + size, z0),
              c = addNode(m, x0 + size, z0 + size), d = addNode(m, x0, z0 + size);
    m.polys.push_back({poly(normalised({a, b, c, d}, m.nodes), id)});
    classify(m);
    return static_cast<int>(m.polys.size()) - 1;
}

bool ringHas(const Polygon &p, int node)
{
    return std::find(p.nodes.begin(), p.nodes.end(), node) != p.nodes.end();
}

// Drops order and repeats, so a comparison does not depend on where a ring starts or which way it
// runs. Tests that care about a repeated corner check the list's size as well.
std::set<int> ringSet(const Polygon &p) { return {p.nodes.begin(), p.nodes.end()}; }

// Runs an edit that must be refused and checks that the model kept every byte.
template <typename F> void expectRefusedUnchanged(Model &m, F &&edit, const char *what)
{
    // The snapshot is taken before the edit, so a refusal that comes after a partial change shows
    // up as a difference. Since a refused edit leaves the model as it was, callers can run several
    // refusals in a row on the same model. The checks are EXPECTs, so a failure does not stop the
    // later cases.
    const std::string before = modelBytes(m);
    EXPECT_FALSE(edit(m)) << what;
    EXPECT_EQ(modelBytes(m), before) << what;
}

// ---- DividePolygon ------------------------------------------------------------------------------

TEST(DividePolygon, DiagonalOfASquareGivesTwoTriangles)
{
    Model m = squareModel();
    // A copy, because the division replaces the polygon whose slots are compared further down.
    const aaa slots = m.polys[1][0].props;
    int id = 0;
    const auto r = DividePolygon(4, 6, 1, m.polys, m.nodes, id);
    ASSERT_TRUE(r.has_value());
    ASSERT_TRUE(*r);
    // The divided polygon's id is handed back through the reference, while both halves carry -1 in
    // slot 0. The caller thus still learns which id was split.
    EXPECT_EQ(id, 7);
    ASSERT_EQ(m.polys[1].size(), 2u);
    // Accepts the triangles in either order: if the first is {4, 5, 6}, the second must be {4, 6,
    // 7}, otherwise the first itself must be {4, 6, 7}.
    EXPECT_EQ(ringSet(m.polys[1][0]) == std::set<int>({4, 5, 6}) ? ringSet(m.polys[1][1])
                                                                  : ringSet(m.polys[1][0]),
              std::set<int>({4, 6, 7}));
    for (const Polygon &t : m.polys[1]) {
        EXPECT_EQ(t.nodes.size(), 3u);
        EXPECT_EQ(t.props[0], PolyProp(-1));
        // Starts at 1 because slot 0 is the id, which is checked separately above. The other slots
        // must be copied to both halves.
        for (int k = 1; k < kPolyPropCount; ++k)
            EXPECT_EQ(t.props[k], slots[k]) << k;
        EXPECT_FALSE(NodePolygonOrientation(t.nodes, m.nodes)); // orientation kept
    }
    // The diagonal's ends are now shared by both triangles.
    EXPECT_EQ(m.nodes[4].topoclass, 1);
    // Node 5 lies off the diagonal and belongs to one triangle only, so it stays in class 0.
    EXPECT_EQ(m.nodes[5].topoclass, 0);
    EXPECT_EQ(checkInvariants(m), "");
}

TEST(DividePolygon, NeighboursAndOtherNonChordsAreRefused)
{
    Model m = squareModel();
    int id = 0;
    struct Case {
        int a, b;
        const char *what;
    };
    // A chord needs two different nodes of one ring that are not next to each other. The pair 7
    // and 4 tests the wrap from the ring's end to its start, and 99 lies beyond the model's eight
    // nodes.
    const Case cases[] = {{4, 5, "neighbours"},
                          {5, 4, "neighbours, other order"},
                          {7, 4, "last and first of the ring"},
                          {4, 4, "one node"},
                          {4, 0, "nodes of two groups"},
                          {4, 99, "no such node"}};
    for (const Case &c : cases)
        expectRefusedUnchanged(
            m,
            [&](Model &mm) {
                const auto r = DividePolygon(c.a, c.b, 1, mm.polys, mm.nodes, id);
                // An error result and a plain false both count as a refusal here. The next test
                // tells the two apart.
                return r.has_value() && *r;
            },
            c.what);
}

TEST(DividePolygon, ATextIdIsReportedAndChangesNothing)
{
    Model m = squareModel();
    // Slot 0 can hold text as well as a number. An id that cannot be read as a number gives an
    // error rather than false, and the message must quote the text. The nodes 4 and 6 are a valid
    // chord, so the id alone causes the failure.
    m.polys[1][0].props[0] = std::string("shape");
    const std::string before = modelBytes(m);
    int id = 0;
    const auto r = DividePolygon(4, 6, 1, m.polys, m.nodes, id);
    ASSERT_FALSE(r.has_value());
    EXPECT_NE(r.error().message.find("shape"), std::string::npos);
    EXPECT_EQ(modelBytes(m), before);
}

// ---- InsertNodeOnEdge -------------------------------------------------------------------------

TEST(InsertNodeOnEdge, TooCloseToAnEndIsRefused)
{
    Model m = squareModel();
    expectRefusedUnchanged(
        m,
        [](Model &mm) {
            // The point lies exactly on edge 4-5 but only 0.00005 from node 4 at (20, 20), so its
            // distance from the end is what gets it refused.
            return InsertNodeOnEdge(4, 5, 1, {20 + 5e-5, 20}, mm.polys, mm.nodes, 1, 1, kIdentity);
        },
        "5e-5 from an end");
    expectRefusedUnchanged(
        m,
        [](Model &mm) {
            // Nodes 4 and 6 are opposite corners, and (30, 30) is the middle of that diagonal. Its
            // position would be fine, but no ring in the group lists the pair as an edge.
            return InsertNodeOnEdge(4, 6, 1, {30, 30}, mm.polys, mm.nodes, 1, 1, kIdentity);
        },
        "no such edge in the group: the node would dangle");
}

TEST(InsertNodeOnEdge, ASharedEdgeGetsTheNodeInBothRings)
{
    Model m = twoSquaresModel();
    ASSERT_TRUE(InsertNodeOnEdge(5, 6, 1, {40.3, 31}, m.polys, m.nodes, 1, 1, kIdentity));
    // New nodes are appended, so the last index is the inserted one and the existing indices stay
    // valid.
    const int added = static_cast<int>(m.nodes.size()) - 1;
    EXPECT_EQ(m.nodes[added].x, 40); // snapped onto the vertical edge: x set, z kept
    EXPECT_EQ(m.nodes[added].z, 31);
    for (const Polygon &p : m.polys[1]) {
        ASSERT_EQ(p.nodes.size(), 5u);
        // The node sits between the edge's ends.
        const auto at = std::find(p.nodes.begin(), p.nodes.end(), added) - p.nodes.begin();
        // Neighbours are taken modulo the ring length of 5, with +4 standing for one step back. At
        // position 0 the previous entry is therefore at index 4.
        const int prev = p.nodes[(at + 4) % 5], next = p.nodes[(at + 1) % 5];
        // Compared as a set because two rings of the same orientation run through their shared
        // edge in opposite directions: one has 5 before 6, the other 6 before 5.
        EXPECT_EQ(std::set<int>({prev, next}), std::set<int>({5, 6}));
    }
    EXPECT_EQ(m.nodes[added].topoclass, 2); // both its edges are listed twice
    EXPECT_EQ(checkInvariants(m), "");
}

TEST(InsertNodeOnEdge, AFrameEdgeGetsTheNodeInItsForwardPartOnly)
{
    Model m = frameModel(100, 60);
    // The frame ring 0, 1, 2, 3, 0, 3, 2, 1 goes round once and then lists the corners back again.
    // Edge 0-1 occurs in both parts, but the new node 4 goes only between the first 0 and 1. The
    // trailing 3, 2, 1 stays as it is.
    ASSERT_TRUE(InsertNodeOnEdge(0, 1, 0, {0.2, 30}, m.polys, m.nodes, 1, 1, kIdentity));
    EXPECT_EQ(m.polys[0][0].nodes, (arofintM{0, 4, 1, 2, 3, 0, 3, 2, 1}));
    // The closing edge of the forward part (3 back to 0) takes it before the second 0.
    ASSERT_TRUE(InsertNodeOnEdge(3, 0, 0, {50, -0.2}, m.polys, m.nodes, 1, 1, kIdentity));
    EXPECT_EQ(m.polys[0][0].nodes, (arofintM{0, 4, 1, 2, 3, 5, 0, 3, 2, 1}));
    // The point was given at z = -0.2 and is snapped onto the horizontal top edge, so z is set to
    // 0.
    EXPECT_EQ(m.nodes[5].z, 0);
    EXPECT_EQ(checkInvariants(m), "");
}

// ---- JoinNodes --------------------------------------------------------------------------------

TEST(JoinNodes, ABodyJoinedToTheFramesGroupMovesIntoGroupZero)
{
    Model m = squareModel();
    addSquare(m, 60, 60, 10, 8);                 // group 2
    const int g3 = addSquare(m, 80, 20, 10, 9);  // group 3, nodes 12..15
    ASSERT_EQ(g3, 3);
    const int a = 13; // (90, 20), a boundary node of group 3
    ASSERT_EQ(m.nodes[a].x, 90);
    // Put it onto node 3, the frame's top right corner, as the chart does before joining.
    m.nodes[a].x = 100;
    m.nodes[a].z = 0;
    // The first node is the one removed and the second survives: 13 disappears, its ring lists 3
    // instead, and the node count falls from 16 to 15. The group of the first node is emptied into
    // group 0 and erased.
    ASSERT_TRUE(JoinNodes(a, 3, 3, 0, m.polys, m.nodes));
    ASSERT_EQ(m.polys.size(), 3u); // group 3 is gone
    ASSERT_EQ(m.polys[0].size(), 2u);
    const Polygon &moved = m.polys[0][1];
    EXPECT_TRUE(ringHas(moved, 3));
    EXPECT_EQ(moved.props[0], PolyProp(9));
    EXPECT_EQ(m.nodes.size(), 15u);
    EXPECT_EQ(checkInvariants(m), "");
}

TEST(JoinNodes, GroupZeroSurvivesWhicheverSideItIsOn)
{
    Model m = squareModel();
    // A layer in group 0 with a free node at (50, 50), and group 2 touching it there.
    const int a = addNode(m, 0, 50), b = addNode(m, 100, 50), c = addNode(m, 50, 50);
    // The frame must list a and b between its corners, since the layer's ring uses them as ends of
    // frame edges. Node c lies inside the frame and is listed only by the layer.
    m.polys[0][0].nodes = {0, a, 1, 2, b, 3, 0, 3, 2, 1};
    m.polys[0].push_back(poly(normalised({a, 1, 2, b, c}, m.nodes), 3));
    const int g2 = addSquare(m, 50, 40, 10, 9);
    ASSERT_EQ(g2, 2);
    // addSquare adds its (x0, z0 + size) corner last, which here is (50, 40 + 10).
    const int corner = static_cast<int>(m.nodes.size()) - 1; // (50, 50) of group 2's square
    ASSERT_EQ(m.nodes[corner].x, 50);
    ASSERT_EQ(m.nodes[corner].z, 50);
    classify(m);
    // The roles are swapped compared with the test above: the removed node belongs to group 0 and
    // the surviving one to group 2. Group 0 holds the frame and must still be the one that
    // remains, so the square becomes its third sub-polygon.
    ASSERT_TRUE(JoinNodes(c, corner, 0, 2, m.polys, m.nodes)); // the removed node is in group 0
    ASSERT_EQ(m.polys.size(), 2u);
    EXPECT_EQ(m.polys[0].size(), 3u);
    EXPECT_EQ(m.polys[0][2].props[0], PolyProp(9));
    EXPECT_EQ(checkInvariants(m), "");
}

TEST(JoinNodes, NeighboursInOneRingDropTheRepeatedCorner)
{
    Model m = squareModel();
    const Polygon square = m.polys[1][0];
    // Copies the whole node, not just its position, so the class is then set back to 0 by hand.
    m.nodes[5] = m.nodes[6]; // 5 dragged onto its neighbour 6
    m.nodes[5].topoclass = 0;
    // Replacing 5 by 6 turns the ring 4, 5, 6, 7 into 4, 6, 6, 7. One of the two equal neighbours
    // has to go, which leaves a triangle.
    ASSERT_TRUE(JoinNodes(5, 6, 1, 1, m.polys, m.nodes));
    EXPECT_EQ(m.nodes.size(), 7u);
    ASSERT_EQ(m.polys[1][0].nodes.size(), 3u);
    EXPECT_EQ(ringSet(m.polys[1][0]), std::set<int>({4, 5, 6})); // 6, 7 renumbered to 5, 6
    EXPECT_EQ(checkInvariants(m), "");
}

TEST(JoinNodes, RefusalsChangeNothing)
{
    Model m = twoSquaresModel();
    expectRefusedUnchanged(m, [](Model &mm) { return JoinNodes(4, 4, 1, 1, mm.polys, mm.nodes); },
                           "a node with itself");
    // A triangle would keep two corners.
    Model t = frameModel(100, 100);
    // Joining two corners of this ring would leave only two distinct nodes, which is not a
    // polygon.
    const int a = addNode(t, 10, 10), b = addNode(t, 20, 10), c = addNode(t, 10, 20);
    t.polys.push_back({poly(normalised({a, b, c}, t.nodes))});
    classify(t);
    expectRefusedUnchanged(t, [&](Model &mm) { return JoinNodes(a, b, 1, 1, mm.polys, mm.nodes); },
                           "two corners of a triangle");
    // An interior node of a group joined to another group would change nothing: refused.
    Model g = frameModel(100, 100);
    const int base = static_cast<int>(g.nodes.size());
    // Builds a 3 by 3 grid of nodes at x and z = 40, 50 and 60, numbered row by row, so the node
    // at row r and column col is base + 3 * r + col.
    for (int r = 0; r < 3; ++r)
        for (int col = 0; col < 3; ++col)
            addNode(g, 40 + 10 * col, 40 + 10 * r);
    SPolygon grid;
    for (int r = 0; r < 2; ++r)
        for (int col = 0; col < 2; ++col)
            grid.push_back(poly(normalised({base + 3 * r + col, base + 3 * r + col + 1,
                                            base + 3 * r + col + 4, base + 3 * r + col + 3},
                                           g.nodes)));
    g.polys.push_back(grid);
    classify(g);
    ASSERT_EQ(g.nodes[base + 4].topoclass, 2);
    expectRefusedUnchanged(
        g, [&](Model &mm) { return JoinNodes(base + 4, 0, 1, 0, mm.polys, mm.nodes); },
        "an interior node into another group");
}

// ---- DeleteNode -------------------------------------------------------------------------------

TEST(DeleteNode, ACornerOfASquareLeavesATriangle)
{
    Model m = twoSquaresModel();
    // Removing index 7 shifts the later nodes down by one, so the second square's 8 and 9 become 7
    // and 8 although the edit did not touch its shape.
    ASSERT_TRUE(DeleteNode(7, 1, m.polys, m.nodes)); // (20, 40)
    EXPECT_EQ(m.nodes.size(), 9u);
    EXPECT_EQ(ringSet(m.polys[1][0]), std::set<int>({4, 5, 6}));
    EXPECT_EQ(ringSet(m.polys[1][1]), std::set<int>({5, 6, 7, 8})); // 8, 9 renumbered
    EXPECT_EQ(checkInvariants(m), "");
}

TEST(DeleteNode, RefusalsChangeNothing)
{
    Model m = squareModel();
    // This deletion is meant to succeed. It leaves the triangle 4, 5, 6, the starting point for
    // the first refusal below.
    ASSERT_TRUE(DeleteNode(7, 1, m.polys, m.nodes));
    expectRefusedUnchanged(m, [](Model &mm) { return DeleteNode(4, 1, mm.polys, mm.nodes); },
                           "a triangle would keep two nodes");
    expectRefusedUnchanged(m, [](Model &mm) { return DeleteNode(1, 0, mm.polys, mm.nodes); },
                           "a corner of the frame");
    expectRefusedUnchanged(m, [](Model &mm) { return DeleteNode(0, 0, mm.polys, mm.nodes); },
                           "the frame's first node");
    // Node 4 exists, but in group 1. The group argument has to match the node.
    expectRefusedUnchanged(m, [](Model &mm) { return DeleteNode(4, 0, mm.polys, mm.nodes); },
                           "a node of another group");

    // A ring that lists a node twice keeps too few distinct nodes once its last other one goes.
    Model p = frameModel(100, 100);
    const int a = addNode(p, 10, 10), b = addNode(p, 30, 10), c = addNode(p, 10, 30);
    // The ring is stored as written, with a listed twice. Without c it reads a, b, a, so counting
    // entries would give three and only a count of distinct nodes gives two.
    p.polys.push_back({poly({a, b, a, c})});
    classify(p);
    expectRefusedUnchanged(p, [&](Model &mm) { return DeleteNode(c, 1, mm.polys, mm.nodes); },
                           "three entries, two distinct nodes");

    // A notch: the body of group 2 sits in it, and cutting the notch off would cross the body.
    Model n = frameModel(100, 100);
    arofintM ring;
    // The notch has its tip at (30, 30) and opens towards z = 50; at z = 40 it spans x from 20 to
    // 40. The body, 28..32 by 40..44, therefore lies free in it. Without the tip the ring would be
    // closed by an edge along z = 50 and take in the whole body.
    for (complexM p : {complexM{10, 10}, {50, 10}, {50, 50}, {30, 30}, {10, 50}})
        ring.push_back(addNode(n, p.re, p.im));
    n.polys.push_back({poly(normalised(ring, n.nodes))});
    addSquare(n, 28, 40, 4, 5);
    ASSERT_EQ(checkInvariants(n), "");
    // The local ring keeps the order in which the points were added, so ring[3] is the notch's tip
    // whatever order normalised stored.
    expectRefusedUnchanged(n, [&](Model &mm) { return DeleteNode(ring[3], 1, mm.polys, mm.nodes); },
                           "the new edge would cross another group");
}

TEST(DeleteNode, AFrameNodeBetweenTwoLayersStillGuardsTheFreeSpace)
{
    // Node 5 on the right side is interior (the frame doubles both layers' edges there), yet
    // dropping it swings the wedge's edge 6-7 across the body of group 1.
    Model m = frameModel(100, 60);
    const int n4 = addNode(m, 0, 40), n5 = addNode(m, 100, 40), n6 = addNode(m, 100, 20),
              n7 = addNode(m, 50, 41), n8 = addNode(m, 80, 37);
    m.nodes[n4].frameclass = 1;
    m.nodes[n5].frameclass = m.nodes[n6].frameclass = 5;
    // The frame lists the three added side nodes in its forward part: n4 on the left side, then n5
    // and n6 on the right. Both layers meet at n5 and also share the edge n5-n7.
    m.polys[0][0].nodes = {0, n4, 1, 2, n5, n6, 3, 0, 3, 2, 1};
    m.polys[0].push_back(poly(normalised({n7, n5, 2, 1, n4}, m.nodes), 1));
    m.polys[0].push_back(poly(normalised({n7, n8, n6, n5}, m.nodes), 2));
    // The body fills 62..70 by 28..36, just above the wedge. Without n5 the wedge gets an edge
    // from (100, 20) to (50, 41). At x = 70 that edge is at z = 20 + 30 / 50 * 21 = 32.6, which is
    // inside the body.
    addSquare(m, 62, 28, 8, 3);
    // Shows that the class is 2 here, so a deletion that checked free space only for boundary
    // nodes would let this case through.
    ASSERT_EQ(m.nodes[n5].topoclass, 2);
    ASSERT_EQ(checkInvariants(m), "");
    expectRefusedUnchanged(m, [&](Model &mm) { return DeleteNode(n5, 0, mm.polys, mm.nodes); },
                           "an interior frame node whose removal crosses a body");
}

// ---- DeleteSubPolygon ------------------------------------------------------------------------

TEST(DeleteSubPolygon, TheOnlySubPolygonTakesItsGroupAndNodes)
{
    Model m = squareModel();
    addSquare(m, 60, 60, 10, 8);
    // The sub-polygon index comes before the group index. Nodes 4..7 go with the group, so the
    // second square moves from group 2 to 1 and its nodes from 8..11 to 4..7.
    ASSERT_TRUE(DeleteSubPolygon(0, 1, m.polys, m.nodes));
    ASSERT_EQ(m.polys.size(), 2u);
    EXPECT_EQ(m.nodes.size(), 8u);
    EXPECT_EQ(m.polys[1][0].props[0], PolyProp(8));
    EXPECT_EQ(ringSet(m.polys[1][0]), std::set<int>({4, 5, 6, 7}));
    EXPECT_EQ(checkInvariants(m), "");
}

TEST(DeleteSubPolygon, FrameEdgeNodesOfTheRemovedLayerArePruned)
{
    Model m = frameModel(100, 60);
    const int a = addNode(m, 0, 30), b = addNode(m, 100, 30);
    m.polys[0][0].nodes = {0, a, 1, 2, b, 3, 0, 3, 2, 1};
    m.polys[0].push_back(poly(normalised({a, 1, 2, b}, m.nodes), 1));
    classify(m);
    // With the layer gone, a and b are listed only by the frame and lie on its straight sides.
    // They are removed there too, and the frame returns to its plain eight entries.
    ASSERT_TRUE(DeleteSubPolygon(1, 0, m.polys, m.nodes));
    EXPECT_EQ(m.nodes.size(), 4u);
    EXPECT_EQ(m.polys[0][0].nodes, (arofintM{0, 1, 2, 3, 0, 3, 2, 1}));
    EXPECT_EQ(checkInvariants(m), "");
}

TEST(DeleteSubPolygon, TheFrameCannotBeDeleted)
{
    Model m = squareModel();
    expectRefusedUnchanged(m, [](Model &mm) { return DeleteSubPolygon(0, 0, mm.polys, mm.nodes); },
                           "the frame polygon");
    expectRefusedUnchanged(m, [](Model &mm) { return DeleteSubPolygon(3, 1, mm.polys, mm.nodes); },
                           "no such sub-polygon");
}

// ---- Uncoupling and regrouping -----------------------------------------------------------------

TEST(UncoupleSubPolygon, ASubPolygonSharingAnEdgeBecomesAGroupAtTheEnd)
{
    Model m = twoSquaresModel();
    addSquare(m, 70, 70, 10, 9); // group 2
    // The detached square is appended as group 3 instead of being inserted after group 1, so the
    // index of group 2 stays valid.
    ASSERT_TRUE(UncoupleSubPolygon(1, 1, m.polys, m.nodes));
    ASSERT_EQ(m.polys.size(), 4u);
    EXPECT_EQ(m.polys[1].size(), 1u);
    EXPECT_EQ(m.polys[1][0].props[0], PolyProp(7));
    EXPECT_EQ(m.polys[3][0].props[0], PolyProp(8));
    EXPECT_EQ(m.polys[2][0].props[0], PolyProp(9));
    // The detached square has its own copies of the two shared corners, at the same places.
    const std::set<int> left = ringSet(m.polys[1][0]), right = ringSet(m.polys[3][0]);
    for (int k : right) {
        EXPECT_FALSE(left.count(k)) << k;
        EXPECT_EQ(m.nodes[k].topoclass, 0);
    }
    // There are 10 nodes from the two squares, 4 from the extra one and 2 copies of the shared
    // corners. The copies are nodes 14 and 15.
    EXPECT_EQ(m.nodes.size(), 16u);
    EXPECT_EQ(m.nodes[14].x, 40);
    EXPECT_EQ(checkInvariants(m), "");
    expectRefusedUnchanged(
        m, [](Model &mm) { return UncoupleSubPolygon(0, 0, mm.polys, mm.nodes); },
        "the frame polygon");
}

TEST(UncoupleNode, CopiesForEveryLaterSubPolygon)
{
    Model m = twoSquaresModel();
    expectRefusedUnchanged(m, [](Model &mm) { return UncoupleNode(4, 1, mm.polys, mm.nodes); },
                           "a node of one sub-polygon");
    // The first sub-polygon that lists the node keeps it, and the later one gets a copy, here node
    // 10. The group is split only when no node is shared any more, so two calls are needed for
    // this pair.
    ASSERT_TRUE(UncoupleNode(5, 1, m.polys, m.nodes));
    EXPECT_EQ(m.nodes.size(), 11u);
    EXPECT_TRUE(ringHas(m.polys[1][0], 5));
    EXPECT_TRUE(ringHas(m.polys[1][1], 10));
    EXPECT_EQ(m.polys.size(), 2u); // still joined at node 6
    ASSERT_TRUE(UncoupleNode(6, 1, m.polys, m.nodes));
    EXPECT_EQ(m.polys.size(), 3u); // now apart
    EXPECT_EQ(checkInvariants(m), "");
}

TEST(RegroupConnected, TheComponentOfTheFirstSubPolygonStays)
{
    Model m = frameModel(100, 100);
    // Adds the nodes but does not store the polygon, so the sub-polygons can be put into one group
    // later in a chosen order.
    auto square = [&](double x, double z, int id) {
        const int a = addNode(m, x, z), b = addNode(m, x + 10, z), c = addNode(m, x + 10, z + 10),
                  d = addNode(m, x, z + 10);
        return poly(normalised({a, b, c, d}, m.nodes), id);
    };
    Polygon s0 = square(10, 10, 0), s1 = square(40, 10, 1), s3 = square(70, 10, 3);
    // Takes the right-hand edge of s0 at x = 20 by reusing its second and third nodes. This relies
    // on s0 being stored in the order in which its corners were given.
    Polygon s2 = poly(normalised({s0.nodes[1], addNode(m, 30, 10), addNode(m, 30, 20), s0.nodes[2]},
                                 m.nodes),
                      2); // shares an edge with s0
    // The connected s0 and s2 are deliberately not adjacent in the list. The components are {s0,
    // s2}, {s1} and {s3}: the first stays as group 1, and the others follow as groups 2 and 3 in
    // list order.
    m.polys.push_back({s0, s1, s2, s3});
    for (int k : s1.nodes)
        m.nodes[k].frameclass = 3;
    RegroupConnected(1, m.polys, m.nodes);
    ASSERT_EQ(m.polys.size(), 4u);
    ASSERT_EQ(m.polys[1].size(), 2u);
    EXPECT_EQ(m.polys[1][0].props[0], PolyProp(0));
    EXPECT_EQ(m.polys[1][1].props[0], PolyProp(2));
    EXPECT_EQ(m.polys[2][0].props[0], PolyProp(1));
    EXPECT_EQ(m.polys[3][0].props[0], PolyProp(3));
    for (int k : m.polys[2][0].nodes)
        EXPECT_EQ(m.nodes[k].frameclass, 0);
    EXPECT_EQ(checkInvariants(m), "");
    RegroupConnected(9, m.polys, m.nodes); // beyond the last group: nothing
    EXPECT_EQ(m.polys.size(), 4u);
}

TEST(PruneFrameNodes, KeepsANodeWhoseRemovalWouldCrossALayer)
{
    // The frame bulges up through node 4; a sub-polygon of group 0 reaches into the bulge, so
    // straightening the top edge would cut it. The prune keeps the node and stops.
    Model m = frameModel(100, 60);
    // Lies above the frame's top edge, since z grows downwards and the corners 0 and 3 are at z =
    // 0. The box from z = -5 to 5 straddles that edge: it fits under the bulge, which reaches z =
    // -8 at x = 40, but a straight edge would cut it.
    const int top = addNode(m, 50, -10);
    m.polys[0][0].nodes = {0, 1, 2, 3, top, 0, 3, 2, 1};
    arofintM ring;
    for (complexM p : {complexM{40, -5}, {60, -5}, {60, 5}, {40, 5}})
        ring.push_back(addNode(m, p.re, p.im));
    m.polys[0].push_back(poly(normalised(ring, m.nodes)));
    classify(m);
    const std::string before = modelBytes(m);
    PruneFrameNodes(m.polys, m.nodes);
    EXPECT_EQ(modelBytes(m), before);
}

// ---- AddSubPolygonByLine -----------------------------------------------------------------------

TEST(AddSubPolygonByLine, ABumpOnAnEdge)
{
    Model m = squareModel();
    // The line's first and last points stand for the existing nodes 4 and 5, so only (30, 10)
    // becomes a new node, number 8. The ring is closed along the group's outline between the two
    // ends.
    ASSERT_TRUE(AddSubPolygonByLine(4, 5, 1, false, m.nodes, m.polys,
                                    {{20, 20}, {30, 10}, {40, 20}}, kDefaults));
    ASSERT_EQ(m.polys[1].size(), 2u);
    EXPECT_EQ(ringSet(m.polys[1][1]), std::set<int>({4, 5, 8}));
    EXPECT_EQ(m.nodes[8].x, 30);
    EXPECT_EQ(m.polys[1][1].props, kDefaults.slots);
    EXPECT_FALSE(NodePolygonOrientation(m.polys[1][1].nodes, m.nodes));
    EXPECT_EQ(m.nodes[4].topoclass, 1);
    EXPECT_EQ(checkInvariants(m), "");
}

TEST(AddSubPolygonByLine, ALayerAlongTheFrameOnEitherSide)
{
    Model m = frameModel(100, 60);
    const int a = addNode(m, 0, 30), b = addNode(m, 100, 30);
    m.polys[0][0].nodes = {0, a, 1, 2, b, 3, 0, 3, 2, 1};
    classify(m);
    const arofcomplexM line{{0, 30}, {50, 35}, {100, 30}};
    // Both variants start from copies of the same model, so the side flag is the only difference
    // between them. With false the ring closes over the frame's top corners 0 and 3, with true
    // over the bottom corners 1 and 2.
    Model upper = m, lower = m;
    ASSERT_TRUE(AddSubPolygonByLine(a, b, 0, false, upper.nodes, upper.polys, line, kDefaults));
    ASSERT_TRUE(AddSubPolygonByLine(a, b, 0, true, lower.nodes, lower.polys, line, kDefaults));
    EXPECT_EQ(ringSet(upper.polys[0][1]), std::set<int>({0, 3, a, b, 6}));
    EXPECT_EQ(ringSet(lower.polys[0][1]), std::set<int>({1, 2, a, b, 6}));
    for (const Model *r : {&upper, &lower}) {
        EXPECT_FALSE(NodePolygonOrientation(r->polys[0][1].nodes, r->nodes));
        EXPECT_EQ(r->polys[0][0].nodes, m.polys[0][0].nodes); // the frame list stays
        EXPECT_EQ(checkInvariants(*r), "");
    }
}

TEST(AddSubPolygonByLine, RefusalsChangeNothing)
{
    Model m = squareModel();
    expectRefusedUnchanged(
        m,
        [](Model &mm) {
            // The line consists of the existing edge only, so the ring would have just nodes 4 and
            // 5.
            return AddSubPolygonByLine(4, 5, 1, false, mm.nodes, mm.polys, {{20, 20}, {40, 20}},
                                       kDefaults);
        },
        "fewer than three distinct nodes");
    expectRefusedUnchanged(
        m,
        [](Model &mm) {
            // With the flag set, the outline is followed the other way, through 6 and 7, and the
            // resulting ring would lie over the existing square.
            return AddSubPolygonByLine(4, 5, 1, true, mm.nodes, mm.polys,
                                       {{20, 20}, {30, 10}, {40, 20}}, kDefaults);
        },
        "the far side: the ring would cover the square");
    expectRefusedUnchanged(
        m,
        [](Model &mm) {
            // The node arguments are swapped but the points are not, so the first point does not
            // lie at the start node 5. The order of the line has to match the order of the nodes.
            return AddSubPolygonByLine(5, 4, 1, false, mm.nodes, mm.polys,
                                       {{20, 20}, {30, 10}, {40, 20}}, kDefaults);
        },
        "points that start at the end node");
}

TEST(AddSubPolygonByLine, AnUnreachableEndStopsTheWalk)
{
    // Group 1 holds two squares that share nothing: the walk from a corner of the first circles
    // it and can never reach the second.
    Model m = squareModel();
    // The second square is put into group 1 by hand without sharing a node. Regrouping would
    // separate such a pair, but here it is needed to give the walk an end it cannot reach.
    const int a = addNode(m, 60, 20), b = addNode(m, 80, 20), c = addNode(m, 80, 40),
              d = addNode(m, 60, 40);
    m.polys[1].push_back(poly(normalised({a, b, c, d}, m.nodes)));
    classify(m);
    expectRefusedUnchanged(
        m,
        [&](Model &mm) {
            return AddSubPolygonByLine(5, a, 1, false, mm.nodes, mm.polys,
                                       {{40, 20}, {50, 10}, {60, 20}}, kDefaults);
        },
        "end on another ring");
}

// ---- AddPolygonFromPoints and drawing checks ---------------------------------------------------

TEST(AddPolygonFromPoints, ANewGroupAtTheEnd)
{
    Model m = squareModel();
    // Drawn the other way round: the ring is normalised.
    const arofcomplexM drawn{{60, 60}, {60, 80}, {80, 80}, {80, 60}};
    // Confirms that the drawn order has the opposite orientation. Otherwise the false result after
    // the insertion would not show that the ring had been reversed.
    ASSERT_TRUE(NodePolygonOrientation({0, 1, 2, 3},
                                       {node(60, 60), node(60, 80), node(80, 80), node(80, 60)}));
    ASSERT_TRUE(AddPolygonFromPoints(drawn, m.polys, m.nodes, kDefaults));
    ASSERT_EQ(m.polys.size(), 3u);
    EXPECT_EQ(m.nodes.size(), 12u);
    EXPECT_EQ(m.polys[2][0].props, kDefaults.slots);
    EXPECT_FALSE(NodePolygonOrientation(m.polys[2][0].nodes, m.nodes));
    EXPECT_EQ(checkInvariants(m), "");

    expectRefusedUnchanged(
        m,
        [](Model &mm) {
            return AddPolygonFromPoints({{5, 5}, {10, 5}}, mm.polys, mm.nodes, kDefaults);
        },
        "two points");
    expectRefusedUnchanged(
        m,
        [](Model &mm) {
            return AddPolygonFromPoints({{30, 30}, {50, 30}, {50, 50}}, mm.polys, mm.nodes,
                                        kDefaults);
        },
        "first point inside a polygon");
    expectRefusedUnchanged(
        m,
        [](Model &mm) {
            // None of these points lies in the square and no edge touches it, so neither a point
            // test nor a crossing test would object. The refusal has to come from noticing that
            // the new ring encloses a polygon.
            return AddPolygonFromPoints({{10, 10}, {50, 10}, {50, 50}, {10, 50}}, mm.polys,
                                        mm.nodes, kDefaults);
        },
        "around a polygon");
}

TEST(CheckNewPolylinePoint, PointsAndSegmentsMustStayOutside)
{
    const Model m = squareModel();
    struct Case {
        arofcomplexM pts;
        bool closing;
        bool accepted;
        const char *what;
    };
    // The newest point is the last in the list. In the fourth-from-last kind of case, the segment
    // from (50, 50) to (45, 5) meets the first drawn segment at z = 10, x about 45.6. With closing
    // set, the segment back to the first point counts too: from (10, 50) to (50, 10) it passes
    // through (30, 30), inside the square.
    const Case cases[] = {
        {{}, false, false, "nothing drawn"},
        {{{50, 50}}, false, true, "a free point"},
        {{{30, 30}}, false, false, "inside a polygon"},
        {{{10, 30}, {50, 30}}, false, false, "segment across a polygon"},
        {{{10, 10}, {50, 10}}, false, true, "free segment"},
        {{{10, 10}, {50, 10}, {50, 50}, {45, 5}}, false, false, "crosses the drawn line"},
        {{{45, 45}, {60, 45}, {60, 60}}, true, true, "closes outside"},
        {{{50, 10}, {60, 50}, {10, 50}}, true, false, "closing segment across a polygon"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(CheckNewPolylinePoint(c.pts, m.polys, m.nodes, c.closing), c.accepted) << c.what;
}

TEST(CheckGroupGeometry, MovedNodes)
{
    Model m = squareModel();
    const int g2 = addSquare(m, 60, 20, 20, 8); // nodes 8..11
    ASSERT_EQ(g2, 2);
    // The nodes are moved directly and the check then judges their current positions. It only
    // reports and does not put a node back, so each step below starts from the previous one.
    EXPECT_TRUE(CheckGroupGeometry({5}, 1, m.polys, false, 0, m.nodes));
    m.nodes[5].x = 45; // still a convex quadrilateral
    EXPECT_TRUE(CheckGroupGeometry({5}, 1, m.polys, false, 0, m.nodes));
    // The edge from (70, 20) to node 6 at (40, 40) crosses the other square's side x = 60 at z of
    // about 26.7.
    m.nodes[5].x = 70; // into the other square
    EXPECT_FALSE(CheckGroupGeometry({5}, 1, m.polys, false, 0, m.nodes));
    // The ring does not cross itself or another group here, but its signed area changes sign:
    // twice the area goes from 800 to -400. Only an orientation check catches this.
    m.nodes[5] = node(10, 50); // past the opposite corner: the ring turns inside out
    EXPECT_FALSE(CheckGroupGeometry({5}, 1, m.polys, false, 0, m.nodes));
}

TEST(CheckGroupGeometry, ANodeMovedIntoATouchingGroup)
{
    // Two squares detached from each other touch along x = 40 with nodes at the same places;
    // a node added on the left square's side is dragged into the right square. Its edges end at
    // the shared places, which the crossing tests ignore.
    Model m = twoSquaresModel();
    ASSERT_TRUE(UncoupleSubPolygon(1, 1, m.polys, m.nodes));
    ASSERT_EQ(m.polys.size(), 3u);
    // Goes into the left ring alone, because after the uncoupling the right square's side has its
    // own nodes, 10 and 11.
    ASSERT_TRUE(InsertNodeOnEdge(5, 6, 1, {40, 30}, m.polys, m.nodes, 1, 1, kIdentity));
    const int n = static_cast<int>(m.nodes.size()) - 1;
    EXPECT_TRUE(CheckGroupGeometry({n}, 1, m.polys, false, 0, m.nodes));
    // Both edges of the moved node run from the shared places (40, 20) and (40, 40) to (45, 30).
    // As crossings at those places are ignored, the overlap has to be found from the node lying
    // inside the right square.
    m.nodes[n].x = 45;
    EXPECT_FALSE(CheckGroupGeometry({n}, 1, m.polys, false, 0, m.nodes));
    // Moving the node to the left only dents its own square, so the position is accepted again.
    m.nodes[n].x = 35;
    EXPECT_TRUE(CheckGroupGeometry({n}, 1, m.polys, false, 0, m.nodes));
}

// ---- Queries ---------------------------------------------------------------------------------

TEST(PolygonQueries, IdsGroupsAndNodes)
{
    Model m = twoSquaresModel();
    PolygonIdLists ids;
    // The three lists run in parallel: entry k gives an id, its sub-polygon and its group. Node 6
    // is shared, so it yields both squares.
    ASSERT_TRUE(CollectPolygonIdsOfNodes({6}, 1, m.polys, m.nodes, ids));
    EXPECT_EQ(ids.ids, (arofintM{7, 8}));
    EXPECT_EQ(ids.subs, (arofintM{0, 1}));
    EXPECT_EQ(ids.groups, (arofintM{1, 1}));
    ASSERT_TRUE(CollectPolygonIdsOfNodes({5, 9}, 1, m.polys, m.nodes, ids));
    EXPECT_EQ(ids.ids.size(), 2u); // listed ids are not added again
    // Unlike the query by nodes, this one appends without looking for ids already listed, so 7 and
    // 8 appear twice.
    ASSERT_TRUE(CollectGroupPolygonIds(1, m.polys, m.nodes, ids));
    EXPECT_EQ(ids.ids, (arofintM{7, 8, 7, 8}));
    // An index of -1 counts as success but adds nothing.
    ASSERT_TRUE(CollectPolygonId(1, -1, m.polys, m.nodes, ids));
    EXPECT_EQ(ids.ids.size(), 4u);
    ASSERT_TRUE(CollectPolygonId(0, 0, m.polys, m.nodes, ids));
    EXPECT_EQ(ids.ids.back(), -1);

    // The first sub-polygon still has the readable id 7, so a query that appended as it went would
    // leave a partial result behind. The lists must stay as they were.
    m.polys[1][1].props[0] = std::string("?");
    PolygonIdLists kept{{1}, {2}, {3}};
    EXPECT_FALSE(CollectGroupPolygonIds(1, m.polys, m.nodes, kept));
    EXPECT_EQ(kept.ids, (arofintM{1})); // untouched on error

    int g = -1;
    EXPECT_TRUE(FindGroupOfNode(9, m.polys, m.nodes, g));
    EXPECT_EQ(g, 1);
    EXPECT_FALSE(FindGroupOfNode(99, m.polys, m.nodes, g));

    // One fixed node makes the whole group immovable. With the flag set, fixed nodes are left out,
    // so five of the six remain.
    m.nodes[8].fixed = true;
    GroupNodes all = NodesOfGroup(false, 1, m.polys, m.nodes);
    EXPECT_EQ(std::set<int>(all.nodes.begin(), all.nodes.end()), std::set<int>({4, 5, 6, 7, 8, 9}));
    // Nodes 5 and 6 are in both rings, yet each is listed once.
    EXPECT_EQ(all.nodes.size(), 6u);
    EXPECT_FALSE(all.movable);
    GroupNodes free = NodesOfGroup(true, 1, m.polys, m.nodes);
    EXPECT_EQ(free.nodes.size(), 5u);
    // The fixed node 8 is in the second square only, so the first is returned complete and
    // movable.
    GroupNodes sub = NodesOfSubPolygon(true, 1, 0, m.nodes, m.polys);
    EXPECT_EQ(sub.nodes, m.polys[1][0].nodes);
    EXPECT_TRUE(sub.movable);
    EXPECT_FALSE(NodesOfGroup(false, 0, m.polys, m.nodes).movable); // frame nodes
}

TEST(SupportingOperations, AnglesListsAndSharing)
{
    EXPECT_DOUBLE_EQ(VectorAngle({1, 0}, {0, 1}), 90);
    EXPECT_DOUBLE_EQ(VectorAngle({1, 0}, {-3, 0}), 180);
    EXPECT_DOUBLE_EQ(VectorAngle({2, 2}, {5, 5}), 0);
    EXPECT_NEAR(VectorAngle({1, 0}, {1, 1}), 45, 1e-12);
    EXPECT_EQ(VectorAngle({0, 0}, {1, 1}), 180); // no direction: ranks last

    arofintM list{4, 7};
    // Returns the position of a value already present and leaves the list alone. A new value is
    // appended, and its new position is returned.
    EXPECT_EQ(IndexOfOrAppend(list, 7), 1);
    EXPECT_EQ(IndexOfOrAppend(list, 9), 2);
    EXPECT_EQ(list, (arofintM{4, 7, 9}));

    const Model m = twoSquaresModel();
    EXPECT_TRUE(PolygonsShareNode(0, 1, 1, m.polys));
    EXPECT_TRUE(PolygonsShareNode(1, 1, 1, m.polys));
    // The triangle lies wholly inside the first square without touching its edges, so containment
    // counts as overlap too.
    EXPECT_TRUE(OverlapsExisting({{30, 30}, {35, 30}, {35, 35}}, m.polys, m.nodes));
    EXPECT_FALSE(OverlapsExisting({{80, 80}, {85, 80}, {85, 85}}, m.polys, m.nodes));
}

}  // namespace KESTRANE_UNITY_ID
