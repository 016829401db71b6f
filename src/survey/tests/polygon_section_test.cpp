// The polygon section model: relief depths, new models, the box rules, the undo ring of 125
// snapshots and fitting a model made on another box into the frame.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>
#include <utility>

#include "survey/polygon/polygon_frame.h"
#include "survey/polygon/polygon_insert.h"
#include "survey/polygon/polygon_section.h"
#include "survey/polygon/polygon_topology.h"

using namespace kestrane;

namespace KESTRANE_UNITY_ID {

constexpr ModelBox kBox{0.0, 1000.0, 0.0, 100.0};

arofcomplexM rect(double x0, double x1, double z0, double z1)
{
    return {{x0, z0}, {x1, z0}, {x1, z1}, {x0, z1}};
}

// Adds a free polygon as an edit does.
void addBody(PolygonSection &m, const arofcomplexM &pts)
{
    ASSERT_TRUE(AddPolygonFromPoints(pts, m.polymodel, m.nodelist, m.defaultprops));
}

struct Recorder : PolygonDisplay {
    int lines = 0, boxes = 0, models = 0, restored = 0;
    void linesReplacing() override { ++lines; }
    void boxChanged() override { ++boxes; }
    void modelReplaced() override { ++models; }
    void snapshotRestored() override { ++restored; }
};

TEST(PolygonSection, ReliefPointsBecomeDepthsBelowTheHighestPoint)
{
    PolygonSection m;
    m.SetReliefPoints({{0, 100}, {50, 120}, {100, 90}});
    ASSERT_EQ(m.relief.size(), 3u);
    EXPECT_EQ(m.relief[0].im, 20);
    EXPECT_EQ(m.relief[1].im, 0);
    EXPECT_EQ(m.relief[2].im, 30);
    EXPECT_EQ(m.relief[1].re, 50);
    m.SetReliefPoints({{10, 250}});
    ASSERT_EQ(m.relief.size(), 1u);
    EXPECT_EQ(m.relief[0].im, 250); // a single point stays as given
}

TEST(PolygonSection, NewModelIsTheBareFrameAndTheFirstSnapshot)
{
    PolygonSection m;
    Recorder r;
    m.setDisplay(&r);
    m.drawnlines.push_back(line{{{1, 2}}, {}, "old", ""});
    m.KeepCopy();
    m.NewModel({{0, 100}, {500, 120}, {1000, 90}}, true, kBox);
    EXPECT_TRUE(m.modelready);
    EXPECT_TRUE(m.reliefon);
    EXPECT_EQ(m.reliefinput.size(), 3u);
    EXPECT_TRUE(m.drawnlines.empty());
    EXPECT_TRUE(m.nodelistcopy.empty());
    ASSERT_EQ(m.polymodel.size(), 1u);
    EXPECT_EQ(m.nodelist.size(), 5u); // four corners and the top node at 500
    EXPECT_EQ(m.undostamp(), 0);
    EXPECT_EQ(m.ring().filled(), 1);
    EXPECT_FALSE(m.Undo());
    EXPECT_EQ(r.lines, 1);
    EXPECT_EQ(r.models, 1);
}

TEST(PolygonSection, BoxThatCutsAFreeNodeIsRefusedUnlessForced)
{
    PolygonSection m;
    m.NewModel({}, false, kBox);
    addBody(m, rect(200, 300, 20, 50));
    const Tnodes before = m.nodelist;

    // Without force nothing changes.
    EXPECT_FALSE(m.SetModelBox(false, {250, 1000, 0, 100}));
    EXPECT_EQ(m.box().xmin, 0);
    EXPECT_EQ(m.nodelist, before);
    EXPECT_FALSE(m.SetModelBox(false, {0, 1000, 0, 40}));
    EXPECT_EQ(m.box().zmax, 100);

    // With force the sides beyond the free nodes are taken, the others kept; the top never moves.
    EXPECT_TRUE(m.SetModelBox(true, {-100, 280, -50, 200}));
    EXPECT_EQ(m.xmin, -100);
    EXPECT_EQ(m.xmax, 1000); // 280 would cut off the body
    EXPECT_EQ(m.zmin, 0);
    EXPECT_EQ(m.zmax, 200);
    EXPECT_EQ(m.nodelist[1].x, -100); // bottom-left corner
    EXPECT_EQ(m.nodelist[1].z, 200);
    EXPECT_EQ(m.nodelist[0].z, 0); // the top corners keep their depth

    // A box that fits is taken whole; the same box again reports no change.
    EXPECT_TRUE(m.SetModelBox(false, {100, 400, 0, 60}));
    EXPECT_EQ(m.box().xmax, 400);
    EXPECT_FALSE(m.SetModelBox(false, {100, 400, 0, 60}));
}

TEST(PolygonSection, UndoStepsBackToTheFrameAndRedoForward)
{
    PolygonSection m;
    m.NewModel({}, false, kBox);
    for (int k = 0; k < 3; ++k) {
        addBody(m, rect(100 + 200 * k, 150 + 200 * k, 10, 40));
        m.SaveUndo();
    }
    ASSERT_EQ(m.polymodel.size(), 4u);
    for (int k = 0; k < 3; ++k)
        EXPECT_TRUE(m.Undo());
    EXPECT_EQ(m.polymodel.size(), 1u);
    EXPECT_EQ(m.nodelist.size(), 4u);
    EXPECT_FALSE(m.Undo()); // the oldest snapshot
    EXPECT_EQ(m.polymodel.size(), 1u);
    EXPECT_TRUE(m.Redo());
    EXPECT_EQ(m.polymodel.size(), 2u);
    EXPECT_EQ(m.undostamp(), 1);
}

TEST(PolygonSection, AnEditAfterUndoForgetsWhatCouldBeRedone)
{
    PolygonSection m;
    m.NewModel({}, false, kBox);
    for (int k = 0; k < 3; ++k) {
        addBody(m, rect(100 + 200 * k, 150 + 200 * k, 10, 40));
        m.SaveUndo();
    }
    EXPECT_TRUE(m.Undo());
    EXPECT_TRUE(m.Undo());
    addBody(m, rect(800, 900, 60, 90));
    m.SaveUndo();
    const AllSpolygon now = m.polymodel;
    EXPECT_FALSE(m.Redo());
    EXPECT_EQ(m.polymodel, now);
    EXPECT_TRUE(m.Undo()); // back to the state after the first edit
    EXPECT_EQ(m.polymodel.size(), 2u);
    EXPECT_EQ(m.nodelist[4].x, 100);
}

TEST(PolygonSection, RingKeepsTheNewest125Snapshots)
{
    PolygonSection m;
    m.NewModel({}, false, kBox);
    for (int k = 1; k < 130; ++k) {
        m.nodelist[0].radius = k; // a state that tells its stamp
        m.SaveUndo();
    }
    EXPECT_EQ(m.ring().filled(), PolygonSection::undocapacity);
    EXPECT_EQ(m.undostamp(), 129);
    int undos = 0;
    while (m.Undo())
        ++undos;
    EXPECT_EQ(undos, 124);
    EXPECT_EQ(m.undostamp(), 5);
    EXPECT_EQ(m.nodelist[0].radius, 5);
}

TEST(PolygonSection, UndoBringsBackTheBoxButNotTheRelief)
{
    PolygonSection m;
    Recorder r;
    m.setDisplay(&r);
    m.NewModel({{0, 100}, {500, 120}, {1000, 90}}, true, kBox);
    addBody(m, rect(100, 200, 30, 60));
    m.drawnlines.push_back(line{{{0, 5}, {100, 5}}, {1, 2}, "fault", ""});
    m.SaveUndo();
    m.SetModelBox(true, {-500, 2000, 0, 300});
    m.drawnlines.clear();
    m.SetReliefPoints({{0, 10}, {1000, 20}});
    const arofcomplexM relief = m.relief;
    m.SaveUndo();

    EXPECT_TRUE(m.Undo());
    EXPECT_EQ(m.box().xmin, 0);
    EXPECT_EQ(m.box().xmax, 1000);
    EXPECT_EQ(m.box().zmax, 100);
    EXPECT_EQ(m.relief, relief);
    ASSERT_EQ(m.drawnlines.size(), 1u);
    EXPECT_EQ(m.drawnlines[0].name, "fault");
    EXPECT_EQ(r.restored, 1);
    EXPECT_TRUE(m.Redo());
    EXPECT_EQ(m.box().xmax, 2000);
}

TEST(PolygonSection, CopiesRestoreOnlyWhenKept)
{
    PolygonSection m;
    m.NewModel({}, false, kBox);
    addBody(m, rect(100, 200, 30, 60));
    m.RestoreCopy(); // no copy: nothing happens
    EXPECT_EQ(m.polymodel.size(), 2u);
    m.KeepCopy();
    addBody(m, rect(400, 500, 30, 60));
    m.RestoreCopy();
    EXPECT_EQ(m.polymodel.size(), 2u);
    EXPECT_EQ(m.nodelist.size(), 8u);
}

// --- fitting a model into another frame --------------------------------------------------------

TEST(InsertPolygons, ModelInsideTheBoxKeepsItsNodesAndSlots)
{
    PolygonSection source;
    source.NewModel({}, false, kBox);
    addBody(source, rect(100, 200, 30, 60));
    source.polymodel[1][0].props[kSlotDensity] = 0.25;
    source.nodelist[5].fixed = true;

    PolygonSection target;
    target.NewModel({}, false, kBox);
    Tnodes nodes = source.nodelist;
    AllSpolygon polys = source.polymodel;
    target.InsertPolygons(nodes, polys);
    EXPECT_EQ(target.nodelist, source.nodelist);
    EXPECT_EQ(target.polymodel, source.polymodel);
}

TEST(InsertPolygons, ModelTooWideIsSqueezedIntoTheBoxEdge)
{
    // Made on a box 20 % wider on the left; the target box is [0, 1000].
    PolygonSection source;
    source.NewModel({}, false, {-200, 1000, 0, 100});
    addBody(source, rect(-150, -50, 20, 40));
    addBody(source, rect(300, 400, 20, 40));
    Tnodes nodes = source.nodelist;
    AllSpolygon polys = source.polymodel;

    PolygonSection target;
    target.NewModel({}, false, kBox);
    target.InsertPolygons(nodes, polys);
    ASSERT_EQ(target.polymodel.size(), 3u);
    const double p = 1000.0 / 20;
    for (int k : target.polymodel[1][0].nodes) {
        const double x = target.nodelist[std::size_t(k)].x;
        EXPECT_GE(x, 0);
        EXPECT_LE(x, p);
    }
    // x = xmin + p (x - q) / |xmin + p - q| with q = -200.
    std::set<double> xs;
    for (int k : target.polymodel[1][0].nodes)
        xs.insert(target.nodelist[std::size_t(k)].x);
    EXPECT_EQ(xs, (std::set<double>{p * 50 / 250, p * 150 / 250}));
    for (int k : target.polymodel[2][0].nodes) // beyond the edge zone: unmoved
        EXPECT_GE(target.nodelist[std::size_t(k)].x, 300);
    EXPECT_EQ(target.box().xmin, 0);
}

TEST(InsertPolygons, DepthsFollowTheTargetSurface)
{
    // A body 20 m below a flat top lands 20 m below the target's relief.
    PolygonSection source;
    source.NewModel({}, false, kBox);
    addBody(source, rect(480, 520, 20, 30));
    Tnodes nodes = source.nodelist;
    AllSpolygon polys = source.polymodel;

    PolygonSection target;
    target.NewModel({{0, 100}, {500, 90}, {1000, 100}}, true, kBox); // 10 m deeper at 500
    target.InsertPolygons(nodes, polys);
    ASSERT_EQ(target.polymodel.size(), 2u);
    for (int k : target.polymodel[1][0].nodes) {
        const tnode &n = target.nodelist[std::size_t(k)];
        const double surface = 10.0 * (1.0 - std::fabs(n.x - 500) / 500); // depth of the top
        const double below = n.z - surface;
        EXPECT_TRUE(std::fabs(below - 20) < 1e-9 || std::fabs(below - 30) < 1e-9) << below;
    }
}

TEST(InsertPolygons, LayerUnderTheReliefFollowsTheNewRelief)
{
    // A layer between the relief and a boundary from the left side to the right side, 30 m
    // below the top corners.
    PolygonSection source;
    source.NewModel({{0, 100}, {300, 110}, {700, 95}, {1000, 100}}, true, kBox);
    ASSERT_EQ(source.nodelist.size(), 6u); // corners, top nodes at 700 (4) and 300 (5)
    Tnodes &sn = source.nodelist;
    for (auto [x, fc] : {std::pair{0.0, kFrameLeft}, std::pair{1000.0, kFrameRight}}) {
        tnode n;
        n.x = x;
        n.z = 40;
        n.frameclass = fc;
        sn.push_back(n);
    }
    arofintM &frame = source.polymodel[0][0].nodes;
    frame.insert(frame.begin() + 1, 6); // 0, A, 1, 2, B, 3, ...
    frame.insert(frame.begin() + 4, 7);
    Polygon layer;
    layer.nodes = {0, 6, 7, 3, 4, 5};
    layer.props = source.defaultprops.slots;
    source.polymodel[0].push_back(layer);
    RecomputeGroupClasses(0, source.polymodel, source.nodelist);
    ASSERT_TRUE(CheckPolygonModel(source.nodelist, source.polymodel));
    Tnodes nodes = source.nodelist;
    AllSpolygon polys = source.polymodel;

    PolygonSection target;
    target.NewModel({{0, 100}, {500, 120}, {1000, 100}}, true, kBox);
    target.InsertPolygons(nodes, polys);
    ASSERT_EQ(target.polymodel[0].size(), 2u);
    const arofintM &l = target.polymodel[0][1].nodes;
    const auto atX = [&](double x) {
        return std::count_if(l.begin(), l.end(), [&](int k) {
            return std::fabs(target.nodelist[std::size_t(k)].x - x) < 1e-9;
        });
    };
    // The target's own top node at 500, once; none of the source's top nodes.
    EXPECT_EQ(l.size(), 5u);
    EXPECT_EQ(atX(500), 1);
    EXPECT_EQ(atX(300), 0);
    EXPECT_EQ(atX(700), 0);
    // The boundary stays 30 m below the top corners (the target's top is 20 m deep at the sides).
    int sides = 0;
    for (int k : l) {
        const tnode &n = target.nodelist[std::size_t(k)];
        if ((n.frameclass == kFrameLeft || n.frameclass == kFrameRight) && n.z > 25) {
            EXPECT_NEAR(n.z, 50, 1e-9);
            ++sides;
        }
    }
    EXPECT_EQ(sides, 2);
    // The side nodes are on the frame's edges.
    const arofintM &tf = target.polymodel[0][0].nodes;
    EXPECT_EQ(tf.size(), 12u);
    EXPECT_TRUE(CheckPolygonModel(target.nodelist, target.polymodel));
}

TEST(CheckPolygonModel, NamesTheFirstFault)
{
    PolygonSection m;
    m.NewModel({}, false, kBox);
    addBody(m, rect(100, 200, 30, 60));
    EXPECT_TRUE(CheckPolygonModel(m.nodelist, m.polymodel));

    struct Case {
        const char *name;
        void (*spoil)(Tnodes &, AllSpolygon &);
    };
    const Case cases[] = {
        {"index out of range", [](Tnodes &, AllSpolygon &p) { p[1][0].nodes[2] = 99; }},
        {"negative index", [](Tnodes &, AllSpolygon &p) { p[1][0].nodes[0] = -1; }},
        {"two distinct nodes", [](Tnodes &, AllSpolygon &p) { p[1][0].nodes = {4, 5, 4}; }},
        {"empty group", [](Tnodes &, AllSpolygon &p) { p[1].clear(); }},
        {"no frame", [](Tnodes &, AllSpolygon &p) { p.clear(); }},
        {"frame without corner", [](Tnodes &, AllSpolygon &p) { p[0][0].nodes = {0, 1, 2}; }},
        {"too few nodes", [](Tnodes &n, AllSpolygon &p) { n.resize(3); p.resize(1); p[0][0].nodes = {0, 1, 2}; }},
        {"unknown class", [](Tnodes &n, AllSpolygon &) { n[5].frameclass = 9; }},
        {"no position", [](Tnodes &n, AllSpolygon &) { n[5].x = std::nan(""); }},
    };
    for (const Case &c : cases) {
        Tnodes n = m.nodelist;
        AllSpolygon p = m.polymodel;
        c.spoil(n, p);
        EXPECT_FALSE(CheckPolygonModel(n, p)) << c.name;
        // Inserting such a model leaves the bare frame.
        PolygonSection t;
        t.NewModel({}, false, kBox);
        t.InsertPolygons(n, p);
        EXPECT_EQ(t.polymodel.size(), 1u) << c.name;
    }
}

}  // namespace KESTRANE_UNITY_ID
