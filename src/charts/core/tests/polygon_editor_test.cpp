// The polygon editing tools driven by scripted mouse events on the model alone (an affine pixel
// map, no widget): what each tool does to the model, what it refuses, and a long seeded run of
// random gestures after which every committed model is valid and every refusal changed nothing.

#include <gtest/gtest.h>

#include <random>
#include <set>

#include "charts/core/polygon_editor.h"
#include "survey/polygon/polygon_topology.h"

#include "../../../survey/tests/polygon_test_util.h"

using namespace kestrane;

namespace KESTRANE_UNITY_ID {

struct CountingHost final : PolygonEditorHost {
    int changes = 0;
    int questions = 0;
    bool answer = true;
    void ModelChanged() override { ++changes; }
    bool AskCorrectGeometry() override
    {
        ++questions;
        return answer;
    }
};

// A 1000 x 100 box, 1 px per metre unless told otherwise.
struct Bench {
    PolygonSection m;
    PolygonView v;
    AffinePixelConversion px;
    CountingHost host;
    PolygonEditor ed {m, v, px, host};

    explicit Bench(double scale = 1.0, ModelBox box = {0, 1000, 0, 100}) : px(0, scale, 0, scale)
    {
        v.pxperx = v.pxperz = scale;
        m.NewModel({}, false, box);
        m.KeepCopy();
    }
    void tool(int code)
    {
        v.tool = code;
        ed.ResetTool();
    }
    void move(double x, double z)
    {
        v.cursorx = x;
        v.cursorz = z;
        v.cursorpoint = {x, z};
        ed.ToolEvent(v.tool, 1, x, z, 0);
    }
    bool left(double x, double z)
    {
        move(x, z);
        return ed.MouseDown(0, false);
    }
    bool right(double x, double z)
    {
        move(x, z);
        return ed.MouseDown(1, false);
    }
    int body(const arofcomplexM &pts)
    {
        EXPECT_TRUE(AddPolygonFromPoints(pts, m.polymodel, m.nodelist, m.defaultprops));
        m.KeepCopy();
        m.SaveUndo();
        return int(m.polymodel.size()) - 1;
    }
    int nodeAt(double x, double z) const
    {
        for (int k = 0; k < int(m.nodelist.size()); ++k)
            if (std::abs(m.nodelist[std::size_t(k)].x - x) < 1e-9
                && std::abs(m.nodelist[std::size_t(k)].z - z) < 1e-9)
                return k;
        return -1;
    }
    polytest::Model model() const { return {m.polymodel, m.nodelist}; }
    std::string bytes() const { return polytest::modelBytes(model()); }
    std::string broken() const { return polytest::checkInvariants(model()); }
};

arofcomplexM square(double x0, double x1, double z0, double z1)
{
    return {{x0, z0}, {x1, z0}, {x1, z1}, {x0, z1}};
}

TEST(PolygonEditor, AddPolygonDrawsANewGroupAndCommitsOnce)
{
    Bench b;
    b.tool(ToolAddPolygon);
    const int stamp = b.m.undostamp();
    EXPECT_FALSE(b.left(100, 20));
    EXPECT_FALSE(b.left(200, 20));
    EXPECT_FALSE(b.left(200, 80));
    EXPECT_TRUE(b.right(100, 80));
    ASSERT_EQ(b.m.polymodel.size(), 2u);
    EXPECT_EQ(b.m.polymodel[1][0].nodes.size(), 4u);
    EXPECT_EQ(b.host.changes, 1);
    EXPECT_EQ(b.m.undostamp(), stamp + 1);
    EXPECT_FALSE(b.v.editpending);
    EXPECT_TRUE(b.v.drawpoints.empty());
    EXPECT_EQ(b.broken(), "");
    // Undo takes the polygon away again.
    EXPECT_TRUE(b.m.Undo());
    EXPECT_EQ(b.m.polymodel.size(), 1u);
}

TEST(PolygonEditor, AddPolygonRefusals)
{
    // A right click before any point does nothing.
    {
        Bench b;
        b.tool(ToolAddPolygon);
        const std::string before = b.bytes();
        EXPECT_FALSE(b.right(100, 20));
        EXPECT_TRUE(b.bytes() == before);
        EXPECT_TRUE(b.v.drawpoints.empty());
        EXPECT_FALSE(b.v.editpending);
        EXPECT_EQ(b.host.changes, 0);
    }
    // A closing segment across a body keeps the polygon open and drops that point.
    {
        Bench b;
        b.body(square(300, 400, 20, 80));
        b.tool(ToolAddPolygon);
        const std::string before = b.bytes();
        b.left(280, 30);
        b.left(280, 90);
        b.left(450, 90);
        EXPECT_FALSE(b.right(450, 50));
        EXPECT_TRUE(b.bytes() == before);
        EXPECT_EQ(b.v.drawpoints.size(), 3u);
        EXPECT_TRUE(b.v.editpending);
        EXPECT_EQ(b.host.changes, 0);
        // The drawing goes on: a closing point that crosses nothing completes it.
        EXPECT_TRUE(b.right(260, 95));
        EXPECT_EQ(b.m.polymodel.size(), 3u);
        EXPECT_EQ(b.broken(), "");
    }
    // Points outside the box are dropped.
    {
        Bench b;
        b.tool(ToolAddPolygon);
        b.left(-5, 20);
        b.left(100, 120);
        EXPECT_TRUE(b.v.drawpoints.empty());
    }
}

// Pairs of distinct nodes of the polygons that lie on one place.
int coincidentNodes(const PolygonSection &m)
{
    std::set<int> used;
    for (const SPolygon &g : m.polymodel)
        for (const Polygon &p : g)
            used.insert(p.nodes.begin(), p.nodes.end());
    int pairs = 0;
    for (int a : used)
        for (int b : used)
            if (a < b && m.nodelist[std::size_t(a)].x == m.nodelist[std::size_t(b)].x
                && m.nodelist[std::size_t(a)].z == m.nodelist[std::size_t(b)].z)
                ++pairs;
    return pairs;
}

TEST(PolygonEditor, ARightClickOnADrawnEndCornerClosesThePolygonWithoutASecondNode)
{
    // Three corners drawn, then the right click (1 px per metre: metres are pixels).
    const struct {
        const char *where;
        complexM at;
        std::size_t corners;
    } cases[] = {
        {"on the last corner", {200, 80}, 3},
        {"5 px from the last corner", {203, 84}, 3},
        {"on the first corner", {100, 20}, 3},
        {"7 px from the first corner", {100, 27}, 3},
        {"9 px from the last corner", {192, 84}, 4},
    };
    for (const auto &k : cases) {
        Bench b;
        b.tool(ToolAddPolygon);
        b.left(100, 20);
        b.left(200, 20);
        b.left(200, 80);
        EXPECT_TRUE(b.right(k.at.re, k.at.im)) << k.where;
        ASSERT_EQ(b.m.polymodel.size(), 2u) << k.where;
        EXPECT_EQ(b.m.polymodel[1][0].nodes.size(), k.corners) << k.where;
        EXPECT_EQ(coincidentNodes(b.m), 0) << k.where;
        EXPECT_EQ(b.broken(), "") << k.where;
        EXPECT_EQ(b.host.changes, 1) << k.where;
    }
}

TEST(PolygonEditor, APressOnTheLastCornerDrawnAddsNoCorner)
{
    Bench b;
    b.tool(ToolAddPolygon);
    b.left(100, 20);
    b.left(200, 20);
    b.left(200, 20); // the same place again
    b.left(202, 21);
    EXPECT_EQ(b.v.drawpoints.size(), 2u);
    // With two corners a right click on the last one closes nothing; the drawing goes on.
    EXPECT_FALSE(b.right(200, 20));
    EXPECT_EQ(b.v.drawpoints.size(), 2u);
    EXPECT_TRUE(b.v.editpending);
    EXPECT_EQ(b.m.polymodel.size(), 1u);
    b.left(200, 80);
    EXPECT_TRUE(b.right(200, 80));
    ASSERT_EQ(b.m.polymodel.size(), 2u);
    EXPECT_EQ(b.m.polymodel[1][0].nodes.size(), 3u);
    EXPECT_EQ(coincidentNodes(b.m), 0);
}

TEST(PolygonEditor, ARingClosedOnItsLastCornerHasNoSecondNodeThere)
{
    Bench b;
    const int g = b.body(square(300, 400, 20, 80));
    b.tool(ToolAddPolygon);
    b.left(330, 40);
    ASSERT_EQ(b.v.tool, ToolAddInnerRing);
    b.left(370, 40);
    b.left(330, 60);
    b.left(331, 61); // on the last corner: no corner
    EXPECT_FALSE(b.right(330, 60)); // closes the ring on the three corners
    EXPECT_TRUE(b.v.ringclosed);
    EXPECT_EQ(b.v.drawpoints.size(), 3u);
    EXPECT_TRUE(b.right(300, 20));
    ASSERT_EQ(b.m.polymodel[std::size_t(g)].size(), 2u);
    // The slit walks n, r1, r2, r3, r1, n on the outside and n, r1, r3, r2, r1, n inside.
    EXPECT_EQ(b.m.polymodel[std::size_t(g)][0].nodes.size(), 4u + 3u + 2u);
    EXPECT_EQ(b.m.polymodel[std::size_t(g)][1].nodes.size(), 6u);
    EXPECT_EQ(coincidentNodes(b.m), 0);
    EXPECT_EQ(b.broken(), "");
}

TEST(PolygonEditor, AFirstClickInsideABodyDrawsARingAndReturnsToAddPolygon)
{
    Bench b;
    const int g = b.body(square(300, 400, 20, 80));
    b.tool(ToolAddPolygon);
    b.left(330, 40);
    EXPECT_EQ(b.v.tool, ToolAddInnerRing);
    b.left(370, 40);
    b.left(370, 60);
    EXPECT_FALSE(b.right(330, 60));
    EXPECT_TRUE(b.v.ringclosed);
    EXPECT_TRUE(b.right(300, 20)); // the slit goes to this corner of the body
    EXPECT_EQ(b.v.tool, ToolAddPolygon);
    ASSERT_EQ(b.m.polymodel[std::size_t(g)].size(), 2u);
    EXPECT_EQ(b.m.polymodel[std::size_t(g)][0].nodes.size(), 4u + 4u + 2u);
    EXPECT_EQ(b.m.polymodel[std::size_t(g)][1].nodes.size(), 7u);
    EXPECT_EQ(b.broken(), "");
    EXPECT_EQ(b.host.changes, 1);
}

TEST(PolygonEditor, ARingCancelledGivesAddPolygonBack)
{
    Bench b;
    b.body(square(300, 400, 20, 80));
    b.tool(ToolAddPolygon);
    b.left(330, 40);
    EXPECT_EQ(b.v.tool, ToolAddInnerRing);
    b.ed.ClearEditState(); // the undo button while the ring is drawn
    EXPECT_EQ(b.v.tool, ToolAddPolygon);
    // Outside the body the tool draws a polygon again.
    const auto corners = square(500, 600, 20, 80);
    for (size_t k = 0; k + 1 < corners.size(); ++k)
        b.left(corners[k].re, corners[k].im);
    EXPECT_TRUE(b.right(corners.back().re, corners.back().im));
    EXPECT_EQ(b.m.polymodel.size(), 3u);
}

TEST(PolygonEditor, AnInnerRingAcrossTheBodysEdgeIsRefused)
{
    Bench b;
    const int g = b.body(square(300, 500, 20, 80));
    const std::string before = b.bytes();
    // A ring that crosses the body's own edge.
    EXPECT_FALSE(b.ed.AddInnerRing(g, 0, square(350, 550, 30, 70), b.nodeAt(300, 20)));
    EXPECT_TRUE(b.bytes() == before);
}

TEST(PolygonEditor, AddSubPolygonDrawnEitherWayRound)
{
    for (bool reverse : {false, true}) {
        Bench b;
        const int g = b.body(square(300, 400, 20, 80));
        b.tool(ToolAddSubPolygon);
        const complexM from = reverse ? complexM {400, 80} : complexM {400, 20};
        const complexM to = reverse ? complexM {400, 20} : complexM {400, 80};
        b.left(from.re, from.im);
        EXPECT_EQ(b.v.startnode, b.nodeAt(from.re, from.im));
        b.left(450, 50);
        EXPECT_TRUE(b.right(to.re, to.im)) << reverse;
        ASSERT_EQ(b.m.polymodel[std::size_t(g)].size(), 2u) << reverse;
        EXPECT_EQ(b.m.polymodel[std::size_t(g)][1].nodes.size(), 3u) << reverse;
        EXPECT_EQ(b.broken(), "") << reverse;
    }
}

TEST(PolygonEditor, AddSubPolygonTriesTheLineFromBToAWhenTheFirstSideFails)
{
    Bench b;
    const int g = b.body(square(300, 400, 20, 80));
    const int top = b.nodeAt(400, 20), bottom = b.nodeAt(400, 80);
    // Points that run from the second node to the first: the line from a to b cannot be built.
    const arofcomplexM line {{400, 20}, {450, 50}, {400, 80}};
    {
        AllSpolygon polys = b.m.polymodel;
        Tnodes nodes = b.m.nodelist;
        EXPECT_FALSE(
            AddSubPolygonByLine(bottom, top, g, false, nodes, polys, line, b.m.defaultprops));
    }
    EXPECT_TRUE(b.ed.AddSubPolygonOp(bottom, top, g, line));
    ASSERT_EQ(b.m.polymodel[std::size_t(g)].size(), 2u);
    EXPECT_EQ(b.broken(), "");
}

TEST(PolygonEditor, AddSubPolygonOnTheFrameAsksWhichSide)
{
    for (bool yes : {true, false}) {
        Bench b;
        b.host.answer = yes;
        b.tool(ToolAddSubPolygon);
        b.left(300, 0);
        EXPECT_GE(b.v.startnode, 0);
        b.left(350, 50);
        EXPECT_TRUE(b.right(400, 0)) << yes;
        EXPECT_EQ(b.host.questions, 1);
        ASSERT_EQ(b.m.polymodel[0].size(), 2u);
        EXPECT_EQ(b.broken(), "");
        // Yes keeps the small cut; No takes the rest of the frame.
        EXPECT_EQ(b.m.polymodel[0][1].nodes.size() < 5, yes) << b.m.polymodel[0][1].nodes.size();
    }
}

TEST(PolygonEditor, DividePolygon)
{
    // Along a chord between opposite corners.
    {
        Bench b;
        const int g = b.body(square(300, 400, 20, 80));
        b.tool(ToolDividePolygon);
        b.left(300, 20);
        EXPECT_TRUE(b.right(400, 80));
        EXPECT_EQ(b.m.polymodel[std::size_t(g)].size(), 2u);
        EXPECT_EQ(b.broken(), "");
    }
    // Neighbours refuse and the model returns to its copy (the nodes inserted on the way go).
    {
        Bench b;
        const int g = b.body(square(300, 400, 20, 80));
        b.tool(ToolDividePolygon);
        const std::string before = b.bytes();
        b.left(350, 20); // a node inserted mid-edge
        EXPECT_TRUE(b.bytes() != before);
        EXPECT_FALSE(b.right(400, 20));
        EXPECT_TRUE(b.bytes() == before);
        EXPECT_FALSE(b.v.editpending);
        EXPECT_EQ(b.v.startnode, -1);
        EXPECT_EQ(b.m.polymodel[std::size_t(g)].size(), 1u);
    }
    // Along a drawn polyline through the inside.
    {
        Bench b;
        const int g = b.body(square(300, 400, 20, 80));
        b.tool(ToolDividePolygon);
        b.left(300, 20);
        b.left(330, 60);
        EXPECT_TRUE(b.right(400, 80));
        ASSERT_EQ(b.m.polymodel[std::size_t(g)].size(), 2u);
        EXPECT_EQ(b.m.polymodel[std::size_t(g)][0].nodes.size(), 4u);
        EXPECT_EQ(b.m.polymodel[std::size_t(g)][1].nodes.size(), 4u);
        EXPECT_EQ(b.broken(), "");
    }
}

TEST(PolygonEditor, SplitByPolylineGivesTwoQuadrilateralsWithTheSquaresSlots)
{
    Bench b;
    const int g = b.body(square(300, 400, 20, 80));
    b.m.polymodel[std::size_t(g)][0].props[12] = 2.67;
    b.m.polymodel[std::size_t(g)][0].props[7] = std::string("granite");
    const aaa slots = b.m.polymodel[std::size_t(g)][0].props;
    ASSERT_TRUE(b.ed.SplitByPolyline(g, 0, {{330, 60}}, b.nodeAt(400, 80), b.nodeAt(300, 20)));
    const SPolygon &grp = b.m.polymodel[std::size_t(g)];
    ASSERT_EQ(grp.size(), 2u);
    for (const Polygon &p : grp) {
        EXPECT_EQ(p.nodes.size(), 4u);
        EXPECT_EQ(p.props, slots);
    }
    EXPECT_EQ(b.broken(), "");
    // A polyline that leaves the square is refused with nothing changed.
    const std::string before = b.bytes();
    EXPECT_FALSE(b.ed.SplitByPolyline(g, 0, {{500, 50}}, b.nodeAt(400, 80), b.nodeAt(300, 20)));
    EXPECT_TRUE(b.bytes() == before);
}

TEST(PolygonEditor, CoupleNodes)
{
    const auto setup = [](Bench &b) {
        b.body(square(300, 400, 20, 80));
        b.body({{500, 50}, {550, 30}, {550, 70}});
        b.tool(ToolCoupleNodes);
    };
    // A fixed node and a frame node cannot be picked.
    {
        Bench b;
        setup(b);
        b.m.nodelist[std::size_t(b.nodeAt(500, 50))].fixed = true;
        b.left(500, 50);
        EXPECT_EQ(b.v.startnode, -1);
        b.left(0, 0);
        EXPECT_EQ(b.v.startnode, -1);
        EXPECT_FALSE(b.v.editpending);
    }
    // A drop 1 px from the end of a 100-px edge takes that end: no node is inserted beside it.
    {
        Bench b;
        setup(b);
        const std::size_t nodes = b.m.nodelist.size();
        b.left(500, 50);
        EXPECT_GE(b.v.startnode, 0);
        EXPECT_TRUE(b.right(400, 21));
        EXPECT_EQ(b.m.nodelist.size(), nodes - 1);
        EXPECT_EQ(b.nodeAt(400, 21), -1);
        EXPECT_EQ(b.broken(), "");
    }
    // A drop onto a node of the dragged body itself is refused and changes nothing.
    {
        Bench b;
        setup(b);
        const std::string before = b.bytes();
        b.left(500, 50);
        EXPECT_FALSE(b.right(550, 31));
        EXPECT_TRUE(b.bytes() == before);
        EXPECT_FALSE(b.v.editpending);
    }
    // A drop mid-edge within 3 px inserts a node there and joins the dragged node to it.
    {
        Bench b;
        setup(b);
        const std::size_t groups = b.m.polymodel.size();
        b.left(500, 50);
        EXPECT_TRUE(b.right(402, 50));
        EXPECT_EQ(b.m.polymodel.size(), groups - 1);
        EXPECT_GE(b.nodeAt(400, 50), 0);
        EXPECT_EQ(b.nodeAt(500, 50), -1);
        EXPECT_EQ(b.broken(), "");
    }
}

TEST(PolygonEditor, MoveNode)
{
    // In the layered mode a drag changes only the depth.
    Bench b;
    b.body({{500, 50}, {550, 30}, {550, 70}});
    b.v.layeredmode = true;
    b.tool(ToolMoveNode);
    b.move(550, 30);
    EXPECT_EQ(b.v.startnode, b.nodeAt(550, 30));
    const int n = b.v.startnode;
    b.left(550, 30);
    b.move(565, 40);
    EXPECT_TRUE(b.right(565, 40));
    EXPECT_EQ(b.m.nodelist[std::size_t(n)].x, 550);
    EXPECT_EQ(b.m.nodelist[std::size_t(n)].z, 40);
    EXPECT_EQ(b.broken(), "");

    // A drop that makes the body cross itself returns to the copy and the drag goes on.
    Bench c;
    c.body(square(300, 400, 20, 80));
    c.tool(ToolMoveNode);
    c.move(300, 20);
    const int k = c.v.startnode;
    c.left(300, 20);
    c.move(420, 60);
    EXPECT_FALSE(c.right(420, 60));
    EXPECT_EQ(c.m.nodelist[std::size_t(k)].x, 300);
    EXPECT_TRUE(c.v.editpending);
    c.move(310, 10);
    EXPECT_TRUE(c.right(310, 10));
    EXPECT_EQ(c.m.nodelist[std::size_t(k)].z, 10);
}

TEST(PolygonEditor, MovePolygonLeavesItsFixedNodeBehind)
{
    Bench b;
    const int g = b.body({{500, 50}, {550, 30}, {550, 70}});
    const int fixedNode = b.nodeAt(550, 70);
    b.m.nodelist[std::size_t(fixedNode)].fixed = true;
    b.m.KeepCopy();
    const int other = b.nodeAt(550, 30);
    b.tool(ToolMovePolygon);
    b.move(530, 50);
    EXPECT_EQ(b.v.pickgroup, g);
    b.left(530, 50);
    b.move(530, 55);
    EXPECT_TRUE(b.right(530, 55));
    EXPECT_EQ(b.m.nodelist[std::size_t(fixedNode)].z, 70);
    EXPECT_EQ(b.m.nodelist[std::size_t(other)].z, 35);
    EXPECT_EQ(b.m.nodelist[std::size_t(b.nodeAt(500, 55))].x, 500);
    EXPECT_EQ(b.broken(), "");
}

TEST(PolygonEditor, APolygonMovedOutOfTheBoxReturns)
{
    Bench b;
    b.body(square(900, 950, 20, 60));
    const std::string before = b.bytes();
    b.tool(ToolMovePolygon);
    b.move(920, 40);
    b.left(920, 40);
    b.move(1020, 40);
    EXPECT_FALSE(b.right(1020, 40));
    EXPECT_TRUE(b.bytes() == before);
    EXPECT_FALSE(b.v.editpending);
}

TEST(PolygonEditor, DeleteNodeAndSubPolygon)
{
    Bench b;
    const int g = b.body({{500, 50}, {550, 30}, {600, 40}, {550, 70}});
    b.tool(ToolDeleteNode);
    b.move(600, 40);
    EXPECT_TRUE(b.right(600, 40));
    EXPECT_EQ(b.m.polymodel[std::size_t(g)][0].nodes.size(), 3u);
    EXPECT_EQ(b.broken(), "");
    // A triangle keeps its nodes.
    const std::string before = b.bytes();
    b.move(500, 50);
    EXPECT_FALSE(b.right(500, 50));
    EXPECT_TRUE(b.bytes() == before);

    b.tool(ToolDeleteSubPolygon);
    b.move(530, 50);
    EXPECT_TRUE(b.right(530, 50));
    EXPECT_EQ(b.m.polymodel.size(), 1u);
    EXPECT_EQ(b.broken(), "");
}

TEST(PolygonEditor, AddNodeOnAnEdge)
{
    Bench b;
    const int g = b.body(square(300, 400, 20, 80));
    b.tool(ToolAddNode);
    b.move(350, 21);
    EXPECT_TRUE(b.right(350, 21));
    EXPECT_EQ(b.m.polymodel[std::size_t(g)][0].nodes.size(), 5u);
    EXPECT_GE(b.nodeAt(350, 20), 0);
    EXPECT_EQ(b.broken(), "");
}

TEST(PolygonEditor, PolygonBetweenTwoLinesUsesTheirCommonRange)
{
    Bench b;
    line p, q;
    for (double x : {0.0, 25.0, 50.0, 75.0, 100.0})
        p.vertices.push_back({x, 20});
    for (double x : {150.0, 125.0, 100.0, 75.0, 50.0})
        q.vertices.push_back({x, 60});
    b.m.drawnlines = {p, q};
    ASSERT_TRUE(b.ed.PolygonBetweenTwoLines(0, 1));
    ASSERT_EQ(b.m.polymodel.size(), 2u);
    const arofintM &ring = b.m.polymodel[1][0].nodes;
    EXPECT_EQ(ring.size(), 6u);
    for (int k : ring) {
        EXPECT_GE(b.m.nodelist[std::size_t(k)].x, 50);
        EXPECT_LE(b.m.nodelist[std::size_t(k)].x, 100);
    }
    // From two whole lines: every point of both.
    Bench c;
    c.m.drawnlines = {p, q};
    ASSERT_TRUE(c.ed.PolygonFromTwoLines(0, 1));
    EXPECT_EQ(c.m.polymodel[1][0].nodes.size(), 10u);
}

TEST(PolygonEditor, LineTools)
{
    Bench b;
    b.tool(ToolAddLine);
    b.left(100, 20);
    b.left(200, 30);
    EXPECT_TRUE(b.right(300, 20));
    ASSERT_EQ(b.m.drawnlines.size(), 1u);
    EXPECT_EQ(b.m.drawnlines[0].vertices.size(), 3u);

    b.tool(ToolAddLineVertex);
    b.move(150, 26);
    EXPECT_TRUE(b.right(150, 26));
    EXPECT_EQ(b.m.drawnlines[0].vertices.size(), 4u);

    b.tool(ToolMoveLine);
    b.move(300, 20);
    b.left(300, 20);
    b.move(300, 50);
    EXPECT_TRUE(b.right(300, 50));
    EXPECT_EQ(b.m.drawnlines[0].vertices.front().im, 50);

    b.tool(ToolDeleteLineVertex);
    b.move(300, 50);
    EXPECT_TRUE(b.right(300, 50));
    EXPECT_EQ(b.m.drawnlines[0].vertices.size(), 3u);

    b.tool(ToolDeleteLine);
    b.move(150, 56);
    EXPECT_TRUE(b.right(150, 56));
    EXPECT_TRUE(b.m.drawnlines.empty());
}

TEST(PolygonEditor, QuickValueOnlyWithinTheRange)
{
    Bench b;
    const int g = b.body(square(300, 400, 20, 80));
    b.ed.activeMethod = [] { return 0; };
    PolygonEditor::CursorValue value {3.5, 1.0, 3.0};
    b.ed.quickValue = [&] { return value; };
    b.move(350, 50);
    const std::string before = b.bytes();
    EXPECT_FALSE(b.ed.MouseDown(0, true));
    EXPECT_TRUE(b.bytes() == before);
    b.move(600, 50); // within the range but over no polygon
    value.value = 2.9;
    EXPECT_FALSE(b.ed.MouseDown(0, true));
    EXPECT_TRUE(b.bytes() == before);
    b.move(350, 50);
    value.value = 3.0; // the range's ends count
    EXPECT_TRUE(b.ed.MouseDown(0, true));
    b.ed.activeMethod = [] { return 1; };
    EXPECT_TRUE(b.ed.MouseDown(0, true));
    EXPECT_EQ(PropToDouble(b.m.polymodel[std::size_t(g)][0].props[13]).value(), 3.0);
    b.ed.activeMethod = [] { return 0; };
    value.value = 2.9;
    EXPECT_TRUE(b.ed.MouseDown(0, true));
    EXPECT_EQ(PropToDouble(b.m.polymodel[std::size_t(g)][0].props[12]).value(), 2.9);
    EXPECT_EQ(b.host.changes, 3);
}

TEST(PolygonEditor, NodeDialogRefusesTextThatIsNoNumber)
{
    Bench b;
    b.body(square(300, 400, 20, 80));
    b.tool(ToolNone);
    b.ed.depthOffset = 10;
    b.ed.depthFactor = 2;
    const int n = b.nodeAt(400, 80);
    NodeDialogFields shown;
    b.ed.nodeDialog = [&](NodeDialogFields &f) {
        shown = f;
        f.x = "abc";
        return true;
    };
    b.move(400, 80);
    const std::string before = b.bytes();
    b.ed.MouseDown(1, true);
    EXPECT_EQ(shown.x, "400");
    EXPECT_EQ(shown.z, "180");
    EXPECT_TRUE(b.bytes() == before);
    b.ed.nodeDialog = [&](NodeDialogFields &f) {
        f.z = "170";
        f.fixed = true;
        return true;
    };
    b.ed.MouseDown(1, true);
    EXPECT_EQ(b.m.nodelist[std::size_t(n)].z, 75);
    EXPECT_TRUE(b.m.nodelist[std::size_t(n)].fixed);
    EXPECT_EQ(b.host.changes, 0); // the node dialog takes no undo step
}

TEST(PolygonEditor, NodeDialogKeepsFrameNodesOnTheBox)
{
    Bench b;
    b.tool(ToolNone);
    // The bottom-right corner: its place is the box's.
    NodeDialogFields f = b.ed.NodeFields(2);
    f.x = "700";
    f.radius = "15";
    ASSERT_TRUE(b.ed.ApplyNodeFields(2, f));
    EXPECT_EQ(b.m.nodelist[2].x, 1000);
    EXPECT_EQ(b.m.nodelist[2].radius, 15);
    // A node on the bottom side moves along it only.
    Bench c;
    c.tool(ToolAddNode);
    c.move(500, 99);
    ASSERT_TRUE(c.right(500, 99));
    const int n = c.nodeAt(500, 100);
    ASSERT_GE(n, 0);
    NodeDialogFields g = c.ed.NodeFields(n);
    g.x = "600";
    g.z = "40";
    ASSERT_TRUE(c.ed.ApplyNodeFields(n, g));
    EXPECT_EQ(c.m.nodelist[std::size_t(n)].x, 600);
    EXPECT_EQ(c.m.nodelist[std::size_t(n)].z, 100);
    EXPECT_EQ(c.broken(), "");
}

TEST(PolygonEditor, RandomGesturesKeepCommittedModelsValidAndRefusalsHarmless)
{
    // 100 x 60 frame with layers and bodies; 10 px per metre so that the pixel tolerances bite.
    Bench b(10.0, {0, 100, 0, 60});
    const polytest::Model start = polytest::layeredModel();
    b.m.polymodel = start.polys;
    b.m.nodelist = start.nodes;
    b.m.KeepCopy();
    b.m.SaveUndo();
    ASSERT_EQ(b.broken(), "");
    std::mt19937 rng(20261216u);
    const int tools[] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11};
    const auto anyPoint = [&] {
        std::uniform_int_distribution<int> pick(0, 3);
        if (pick(rng) == 0 && !b.m.nodelist.empty()) {
            // On or next to a node, so that the snaps and node picks happen.
            const tnode &t = b.m.nodelist[std::uniform_int_distribution<std::size_t>(
                0, b.m.nodelist.size() - 1)(rng)];
            std::uniform_real_distribution<double> jitter(-0.3, 0.3);
            return complexM {t.x + jitter(rng), t.z + jitter(rng)};
        }
        return complexM {std::uniform_real_distribution<double>(-2, 102)(rng),
                         std::uniform_real_distribution<double>(-2, 62)(rng)};
    };
    int commits = 0, refusals = 0;
    std::set<int> committedTools;
    for (int gesture = 0; gesture < 500; ++gesture) {
        if (gesture % 8 == 0) {
            b.tool(tools[std::uniform_int_distribution<int>(0, 11)(rng)]);
            ASSERT_EQ(b.broken(), "") << "after a tool change, gesture " << gesture;
        }
        const complexM p = anyPoint();
        const int what = std::uniform_int_distribution<int>(0, 2)(rng);
        const int toolNow = b.v.tool;
        if (what == 0) {
            b.move(p.re, p.im);
            continue;
        }
        b.move(p.re, p.im);
        if (what == 1) {
            b.ed.MouseDown(0, false);
            continue;
        }
        const std::string before = b.bytes();
        const std::string copy = polytest::modelBytes({b.m.polymodelcopy, b.m.nodelistcopy});
        if (b.ed.MouseDown(1, false)) {
            ++commits;
            committedTools.insert(toolNow);
            ASSERT_EQ(b.broken(), "") << "tool " << toolNow << ", gesture " << gesture;
        } else if (!b.v.editpending) {
            // Refused, or nothing to act on: the model is as before the press or as at the last
            // commit. (A press that starts an edit leaves it pending.)
            ++refusals;
            const std::string after = b.bytes();
            EXPECT_TRUE(after == before || after == copy)
                << "tool " << toolNow << ", gesture " << gesture;
        }
    }
    EXPECT_GT(commits, 5);
    EXPECT_GE(committedTools.size(), 5u) << commits;
    EXPECT_GT(refusals, 5);
}

}  // namespace KESTRANE_UNITY_ID
