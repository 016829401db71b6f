/*
 * Drives the line store of a test window through line switches, method switches and the line
 * layout, and checks what lands in the line records, the mesh, the charts and the view. Most
 * round-trip tests follow one path: show a line, change its model, leave it, come back and
 * compare. editModel makes the changes, and Snapshot with expectSame does the comparing. A line
 * must have been shown before its model can be edited, because the mesh arrays are sized by that
 * first visit. The second argument of ActiveLineChanged matters throughout: with true the model
 * being left is stored in its record, with false it is not.
 */
#include <gtest/gtest.h>

#include "fakes.h"
#include "interp/layered_soundings.h"
#include "survey/survey_lines.h"

using namespace kestrane;
using namespace kestrane::fixture;

namespace KESTRANE_UNITY_ID {

// Only values change, never the grid's size, so an empty grid stays empty. The column and row
// steps make a transposed or shifted grid show up: with base 1, cell [2][3] becomes 1 + 0.02 +
// 0.003 = 1.023. Ten rows add up to one column step, so [0][10] and [1][0] get practically the
// same value.
void pattern(ararofdoubleM &grid, double base)
{
    for (std::size_t c = 0; c < grid.size(); ++c)
        for (std::size_t r = 0; r < grid[c].size(); ++r)
            grid[c][r] = base + 0.01 * static_cast<double>(c) + 0.001 * static_cast<double>(r);
}

tnode node(double x, double z)
{
    tnode n;
    n.x = x;
    n.z = z;
    return n;
}

// Everything of a line's model state that the charts and the main window hold.
struct Snapshot {
    // The first grid belongs to the active method and the second to its partner; on a line with a
    // single method the second one is empty.
    ararofdoubleM grid, second;
    ararofcomplexM limits, secondLimits;
    ararofboolM fixed;
    arofdoubleM xnodes, znodes;
    double topocoef = 0.0;
    AllSpolygon polys, polys2;
    Tnodes nodes, nodes2;
    lines drawn;
    alayers layers;
    ardec euler;
    allcoments annotations;
    arcar boreholes;

    // Only grids[0] is read from the mesh's grids. Polygons and nodes are held twice, by the
    // polygon chart and by the editor, and both sets are recorded so that a switch restoring just
    // one of them is noticed.
    static Snapshot of(const Window &w)
    {
        Snapshot s;
        s.grid = w.mesh.grids[0];
        s.second = w.mesh.secondgrid;
        s.limits = w.mesh.limits;
        s.secondLimits = w.mesh.secondlimits;
        s.fixed = w.mesh.fixedcells;
        s.xnodes = w.mesh.xnodes;
        s.znodes = w.mesh.znodes;
        s.topocoef = w.mesh.topocoef;
        s.polys = w.polygonChart.polys;
        s.nodes = w.polygonChart.nodes;
        s.polys2 = w.editor.polys;
        s.nodes2 = w.editor.nodeList;
        s.drawn = w.editor.drawn;
        s.layers = w.mesh.layers;
        s.euler = w.state.eulersolutions;
        s.annotations = w.toolbox.list;
        s.boreholes = w.state.shownboreholes;
        return s;
    }
    // The defaulted comparison covers every member, so a field added here takes part by itself,
    // but it must also be filled in of() and listed in expectSame.
    bool operator==(const Snapshot &) const = default;
};

// Field by field, so that a failure names what changed.
void expectSame(const Snapshot &got, const Snapshot &want)
{
    // Values are compared exactly, without a tolerance: a model must come back from its record
    // with the same doubles. EXPECT rather than ASSERT lets one run report all the fields that
    // differ.
    EXPECT_EQ(got.grid, want.grid);
    EXPECT_EQ(got.second, want.second);
    EXPECT_EQ(got.limits, want.limits);
    EXPECT_EQ(got.secondLimits, want.secondLimits);
    EXPECT_EQ(got.fixed, want.fixed);
    EXPECT_EQ(got.xnodes, want.xnodes);
    EXPECT_EQ(got.znodes, want.znodes);
    EXPECT_EQ(got.topocoef, want.topocoef);
    EXPECT_EQ(got.polys, want.polys);
    EXPECT_EQ(got.nodes, want.nodes);
    EXPECT_EQ(got.polys2, want.polys2);
    EXPECT_EQ(got.nodes2, want.nodes2);
    EXPECT_EQ(got.drawn, want.drawn);
    EXPECT_EQ(got.layers, want.layers);
    EXPECT_EQ(got.euler, want.euler);
    EXPECT_EQ(got.annotations, want.annotations);
    EXPECT_EQ(got.boreholes, want.boreholes);
}

// Edits every part of the shown model so that it differs from anything a new line would get.
void editModel(Window &w, double tag)
{
    // Needs a shown line whose mesh has at least three columns and three rows, since the fixed
    // cells and limits are indexed directly below. Different tags give different models, so two
    // lines edited with 1 and 2 cannot be mistaken for each other.
    MeshModel &m = w.mesh;
    pattern(m.grids[0], tag);
    // A line with one method has no partner grid, and the second limits may be empty as well; the
    // limits are indexed at [0][0], so that guard is needed.
    if (!m.secondgrid.empty())
        pattern(m.secondgrid, 10.0 * tag);
    m.limits[1][2] = {-tag, tag};
    if (!m.secondlimits.empty())
        m.secondlimits[0][0] = {-2 * tag, 2 * tag};
    m.fixedcells[2][1] = true;
    // The nodes are changed in a local array and handed over through SetXNodes, not written into
    // the mesh directly. The shift is small, 0.75 for a tag of 3, and is meant to leave node 1
    // between its neighbours.
    arofdoubleM x = m.xnodes;
    x[1] += 0.25 * tag;
    m.SetXNodes(x);
    m.topocoef = 0.5 * tag;
    // The chart and the editor get different nodes on purpose: for tag 2 they are (30, 20) and
    // (15, 2). A switch that filled one list from the other would fail the comparison.
    w.polygonChart.nodes.push_back(node(30.0, 10.0 * tag));
    w.editor.nodeList.push_back(node(15.0, tag));
    w.editor.polys.assign(1, SPolygon {});
    w.editor.drawn.push_back(line {{{0.0, tag}, {50.0, tag}}, {tag}, "fault", ""});
    m.layers.assign(1, layer {});
    m.layers[0].nominalthickness = tag;
    w.state.eulersolutions.push_back(EulerSolution {30.0, 12.0 * tag, 3.0, -1.0});
    w.toolbox.list.push_back(comments {2, "", {{10.0, tag}}, "label"});
    carotagedata hole;
    hole.position = 40.0 + tag;
    w.state.shownboreholes.push_back(hole);
}

// ---- slots and the method rule ----

struct SlotCase {
    // One row gives the methods a line has data for and the method asked, then the expected
    // results. active and other are indexes into the record's cellvalues, with -1 for no second
    // grid.
    const char *name;
    bool hasgrav, hasmag;
    int method;
    int active, other, lineMethod;
};

// LineGridSlots takes the method as asked, while LineMethod corrects it to one the line has. So a
// gravity-only line asked for magnetics gives slot 1 from the first and gravity from the second;
// the two results agree only once the method has been corrected.
const SlotCase kSlotCases[] = {
    {"both gravity", true, true, kGravity, 0, 1, kGravity},
    {"both magnetics", true, true, kMagnetics, 1, 0, kMagnetics},
    {"gravity only", true, false, kGravity, 0, -1, kGravity},
    {"gravity only asked magnetics", true, false, kMagnetics, 1, -1, kGravity},
    {"magnetics only", false, true, kMagnetics, 1, -1, kMagnetics},
    {"magnetics only asked gravity", false, true, kGravity, 0, -1, kMagnetics},
    // Neither: slot 0 and no second slot, whatever the method; the method stays.
    {"neither gravity", false, false, kGravity, 0, -1, kGravity},
    {"neither magnetics", false, false, kMagnetics, 0, -1, kMagnetics},
};

class Slots : public ::testing::TestWithParam<SlotCase>
{ };

TEST_P(Slots, SlotsAndMethod)
{
    const SlotCase &c = GetParam();
    tlinesd line;
    line.hasgrav = c.hasgrav;
    line.hasmag = c.hasmag;
    const GridSlots slots = LineGridSlots(line, c.method);
    EXPECT_EQ(slots.active, c.active);
    EXPECT_EQ(slots.other, c.other);
    EXPECT_EQ(LineMethod(line, c.method), c.lineMethod);
}

// GoogleTest accepts only letters, digits and underscores in parameter names and needs them
// unique, so the names in the table, which contain spaces, cannot serve as they stand.
INSTANTIATE_TEST_SUITE_P(Cases, Slots, ::testing::ValuesIn(kSlotCases), CaseName {});

// ---- switching ----

TEST(LineSwitch, FirstVisitBuildsMeshAndFrame)
{
    Window w;
    // False marks a switch made by the program, so nothing is stored for a previous line. The
    // other tests open their first line the same way.
    ASSERT_TRUE(w.store.ActiveLineChanged(0, false));
    EXPECT_EQ(w.constructor.shown, 1);
    const tlinesd &a = w.state.survdata.lines[0];
    // Eleven stations: X nodes at the points, the line's mesh settings and nodes kept.
    EXPECT_EQ(a.meshsettings.size(), static_cast<std::size_t>(kMeshSettingsCount));
    EXPECT_EQ(w.mesh.xnodes, a.xnodes);
    EXPECT_EQ(w.mesh.znodes, a.znodes);
    EXPECT_FALSE(a.xnodes.empty());
    EXPECT_TRUE(w.mesh.dualmode); // both methods: a partner grid is carried
    EXPECT_EQ(w.polygonChart.newModels, 1);
    EXPECT_EQ(w.polygonChart.polys, a.polygons);
    EXPECT_EQ(w.polygonChart.modelBox.xmin, w.mesh.xnodes.front());
    EXPECT_EQ(w.polygonChart.modelBox.xmax, w.mesh.xnodes.back());
    EXPECT_EQ(w.polygonChart.modelBox.zmin, 0.0);
    // Only a lower bound is checked: the box must reach down to the last Z node, less a rounding
    // margin, and may go deeper.
    EXPECT_GT(w.polygonChart.modelBox.zmax, w.mesh.znodes.back() - 1e-9);
    EXPECT_EQ(w.layered.startModels, 1);
    EXPECT_EQ(w.mesh.layers, w.layered.model);
    // The forward problem ran on the new line.
    EXPECT_FALSE(w.state.forward.matrixdirty);
    EXPECT_EQ(w.view.matrixBuilds() > 0, true);
    // The selector is disabled and enabled once each; unequal counts would mean that a switch can
    // leave it locked or release it twice.
    EXPECT_EQ(w.view.selectorDisables, 1);
    EXPECT_EQ(w.view.selectorEnables, 1);
}

TEST(LineSwitch, AToBToAReturnsAsModelUnchanged)
{
    Window w;
    ASSERT_TRUE(w.store.ActiveLineChanged(0, false));
    editModel(w, 1.0);
    // Taken after the edits and before the switch, so it holds what the switch has to store.
    const Snapshot a = Snapshot::of(w);

    ASSERT_TRUE(w.store.ActiveLineChanged(1, true));
    EXPECT_EQ(w.state.survdata.activeline, 1);
    // Without a visible difference between the two lines, the comparison after the return would
    // prove nothing.
    EXPECT_NE(Snapshot::of(w), a);
    editModel(w, 2.0);
    const Snapshot b = Snapshot::of(w);

    ASSERT_TRUE(w.store.ActiveLineChanged(0, true));
    EXPECT_EQ(w.state.survdata.activeline, 0);
    expectSame(Snapshot::of(w), a);
    // The constructor ran once for each line's first visit. A third run here would mean that the
    // stored nodes were thrown away.
    EXPECT_EQ(w.constructor.shown, 2); // A's mesh was loaded, not built again

    ASSERT_TRUE(w.store.ActiveLineChanged(1, true));
    expectSame(Snapshot::of(w), b);

    // The left line got its five model buffers.
    const tlinesd &lineA = w.state.survdata.lines[0];
    // ASSERT stops the test before the indexing below if the buffers are missing.
    ASSERT_EQ(lineA.buffers.size(), 5u);
    EXPECT_EQ(lineA.buffers[0].name, "Model 1");
    EXPECT_EQ(lineA.buffers[4].name, "Model 5");
}

// A line shown for the first time gets its own Euler solutions (none), not those of the line left,
// which would otherwise be stored into it at the next switch.
TEST(LineSwitch, FirstVisitTakesTheLinesOwnEulerSolutions)
{
    Window w;
    ASSERT_TRUE(w.store.ActiveLineChanged(0, false));
    w.state.eulersolutions = {EulerSolution {30.0, 12.0, 3.0, -1.0}};
    const ardec a = w.state.eulersolutions;
    ASSERT_TRUE(w.store.ActiveLineChanged(1, true));
    EXPECT_TRUE(w.state.eulersolutions.empty());
    ASSERT_TRUE(w.store.ActiveLineChanged(0, true));
    EXPECT_EQ(w.state.eulersolutions, a);
    EXPECT_TRUE(w.state.survdata.lines[1].decs.empty());
}

TEST(LineSwitch, BothMethodLineKeepsDensityInSlot0AndSusceptibilityInSlot1)
{
    Window w;
    ASSERT_TRUE(w.store.ActiveLineChanged(0, false));
    pattern(w.mesh.grids[0], 2.0); // density: gravity is active
    pattern(w.mesh.secondgrid, 7.0); // susceptibility
    const ararofdoubleM density = w.mesh.grids[0];
    const ararofdoubleM susceptibility = w.mesh.secondgrid;

    // The switch has to store both grids before it loads them in exchanged places. Traced by cell
    // [0][0]: 2.0 stays in slot 0 and 7.0 in slot 1, while the mesh afterwards shows 7.0 first and
    // 2.0 as the partner.
    ASSERT_TRUE(w.store.SwitchMethod(kMagnetics));
    const tlinesd &a = w.state.survdata.lines[0];
    EXPECT_EQ(w.state.survdata.method, kMagnetics);
    EXPECT_EQ(a.cellvalues[0], density);
    EXPECT_EQ(a.cellvalues[1], susceptibility);
    EXPECT_EQ(w.mesh.grids[0], susceptibility);
    EXPECT_EQ(w.mesh.secondgrid, density);

    // Stored while magnetics is active: the slots do not move.
    pattern(w.mesh.grids[0], 9.0);
    // Now grids[0] belongs to slot 1. Storing it by its position in the mesh instead of by the
    // active method would overwrite the density with the 9.0 pattern.
    const ararofdoubleM edited = w.mesh.grids[0];
    ASSERT_TRUE(w.store.ActiveLineChanged(1, true));
    EXPECT_EQ(a.cellvalues[0], density);
    EXPECT_EQ(a.cellvalues[1], edited);
}

TEST(LineSwitch, GravityOnlyLineWhileMagneticsActiveSwitchesToGravity)
{
    Window w;
    ASSERT_TRUE(w.store.ActiveLineChanged(0, false));
    ASSERT_TRUE(w.store.SwitchMethod(kMagnetics));
    ASSERT_EQ(w.state.survdata.method, kMagnetics);

    // The line being entered has gravity only, so magnetics cannot stay active; the method, the
    // buttons and the partner grid all have to follow.
    ASSERT_TRUE(w.store.ActiveLineChanged(1, true));
    EXPECT_EQ(w.state.survdata.method, kGravity);
    EXPECT_TRUE(w.view.gravityEnabled);
    EXPECT_FALSE(w.view.magneticEnabled); // "M" disabled
    EXPECT_EQ(w.view.buttonMethod, kGravity);
    EXPECT_FALSE(w.mesh.dualmode);
    EXPECT_TRUE(w.mesh.secondgrid.empty()); // no partner grid of the line left behind

    // "M" on a line without magnetic data does nothing.
    const int redraws = w.view.redraws;
    // The refused method still counts as success, so the unchanged redraw count is what shows that
    // the call did nothing.
    ASSERT_TRUE(w.store.SwitchMethod(kMagnetics));
    EXPECT_EQ(w.state.survdata.method, kGravity);
    EXPECT_EQ(w.view.redraws, redraws);
}

TEST(LineSwitch, SelectorAppliesTheMethodRuleToTheLineItLeaves)
{
    Window w;
    w.state.nolineforward = true;
    ASSERT_TRUE(w.store.ActiveLineChanged(1, false));
    // Magnetics on the gravity-only line, as a project may leave it.
    w.state.survdata.method = kMagnetics;
    // The limits carry their own method, so it is set along with the survey's; otherwise active()
    // would already refer to gravity and the check of the bounds would show nothing.
    w.mesh.valuelimits.method = kMagnetics;
    ASSERT_TRUE(w.store.ActiveLineChanged(0, true));
    EXPECT_EQ(w.state.survdata.method, kGravity);
    EXPECT_EQ(w.mesh.valuelimits.active().bounds.re, -10.0);
    EXPECT_EQ(w.mesh.valuelimits.active().bounds.im, 10.0);
    ASSERT_EQ(w.view.colourRanges.size(), 1u);
    EXPECT_EQ(w.view.colourRanges.back(), std::make_pair(-5.0, 5.0));
    EXPECT_EQ(w.view.iterationsCleared, 2);

    // Magnetics on a line that has it: no change, nothing reset.
    ASSERT_TRUE(w.store.SwitchMethod(kMagnetics));
    ASSERT_TRUE(w.store.ActiveLineChanged(0, true));
    EXPECT_EQ(w.state.survdata.method, kMagnetics);
    EXPECT_EQ(w.view.colourRanges.size(), 1u);
}

TEST(LineSwitch, MethodButtonsRedrawInTheirOrderAndRecalculate)
{
    Window w;
    ASSERT_TRUE(w.store.ActiveLineChanged(0, false));
    // Asking for the method already active succeeds without touching the palette.
    EXPECT_TRUE(w.store.SwitchMethod(kGravity)); // already gravity: nothing
    EXPECT_TRUE(w.view.paletteSwitches.empty());

    w.view.order.clear();
    // Counted here, after the first visit's own calculations, so that exactly one more build can
    // be asked for below.
    const int builds = w.view.matrixBuilds();
    ASSERT_TRUE(w.store.SwitchMethod(kMagnetics));
    EXPECT_EQ(w.view.paletteSwitches.back(), std::make_pair(kGravity, kMagnetics));
    // No observed magnetic series points: the cursor first goes to gravity, then to magnetics.
    EXPECT_EQ(w.view.cursorTool, (std::vector<int> {kGravity, kMagnetics}));
    // The drawing order depends on the direction: boreholes before the model when going to
    // magnetics, the model before the boreholes when going back. The recorded order is cleared
    // before each switch so that each check sees one direction only.
    EXPECT_EQ(w.view.order, (std::vector<std::string> {"boreholes", "model"}));
    EXPECT_EQ(w.view.matrixBuilds(), builds + 1); // a new matrix for the new method
    EXPECT_FALSE(w.state.forward.matrixdirty);

    w.view.order.clear();
    ASSERT_TRUE(w.store.SwitchMethod(kGravity));
    EXPECT_EQ(w.view.order, (std::vector<std::string> {"model", "boreholes"}));
}

TEST(LineSwitch, FirstVisitOfADenseLinePlacesEvenXNodes)
{
    survey s;
    // 1100 stations give more distinct positions than the mesh takes as nodes, so the first visit
    // has to fall back to 1000 evenly placed ones.
    addLine(s, 1, 1100, 1.0, true, false);
    Window w(std::move(s));
    w.store.SwitchLineState(0, false, kGravity, false);

    ASSERT_GT(w.state.survdata.positions.size(), 1001u);
    ASSERT_EQ(w.constructor.shown, 1);
    // Zero turns off nodes at the points; the sparse line in the next test gets 1 here.
    EXPECT_EQ(w.constructor.settingsGiven[kMsXInPoints], 0.0);
    EXPECT_EQ(w.constructor.settingsGiven[kMsXCount], 1000.0);
    EXPECT_FALSE(w.constructor.zInPointsEnabled); // no sensor below the surface
    EXPECT_EQ(w.constructor.settingsGiven[kMsZInPoints], 0.0);
    EXPECT_EQ(w.mesh.xnodes.size(), 1000u);
    EXPECT_EQ(w.state.survdata.lines[0].meshsettings[kMsXCount], 1000.0);
}

TEST(LineSwitch, SparseLineKeepsXNodesAtThePoints)
{
    Window w;
    w.store.SwitchLineState(0, false, kGravity, false);
    // Few stations, so the positions themselves can serve as nodes and the setting stays on.
    EXPECT_EQ(w.constructor.settingsGiven[kMsXInPoints], 1.0);
    // The node maker's nodes at the padded distinct positions.
    EXPECT_EQ(w.mesh.xnodes, w.state.survdata.positions);
}

TEST(LineSwitch, ProgrammaticSwitchDoesNotOverwriteTheLeftLine)
{
    Window w;
    ASSERT_TRUE(w.store.ActiveLineChanged(0, false));
    editModel(w, 1.0);
    ASSERT_TRUE(w.store.ActiveLineChanged(1, true));
    // A copy by value, taken once the switch by the user has stored the edits of tag 1. A
    // reference would change along with the record and could not show an overwrite.
    const tlinesd stored = w.state.survdata.lines[0];

    ASSERT_TRUE(w.store.ActiveLineChanged(0, true));
    // These edits differ from the stored ones and must be lost: the switch that follows passes
    // false, so the record has to keep the values of tag 1.
    editModel(w, 3.0);
    ASSERT_TRUE(w.store.ActiveLineChanged(1, false)); // the program's switch
    const tlinesd &after = w.state.survdata.lines[0];
    EXPECT_EQ(after.cellvalues, stored.cellvalues);
    EXPECT_EQ(after.xnodes, stored.xnodes);
    EXPECT_EQ(after.polygons, stored.polygons);
    EXPECT_EQ(after.nodes, stored.nodes);
    EXPECT_EQ(after.decs, stored.decs);
}

TEST(LineSwitch, NeitherMethodLineKeepsItsGridInSlot0)
{
    survey s = twoLines();
    addLine(s, 3, 9, 10.0, false, false);
    Window w(std::move(s));
    w.state.nolineforward = true;
    // Magnetics would point to slot 1 on a line that has it. Here it shows that a line with
    // neither method uses slot 0 whatever the active method is.
    w.state.survdata.method = kMagnetics;
    ASSERT_TRUE(w.store.ActiveLineChanged(2, false));
    EXPECT_EQ(w.state.survdata.method, kMagnetics); // nothing forces a method
    EXPECT_FALSE(w.mesh.dualmode);
    pattern(w.mesh.grids[0], 4.0);
    const ararofdoubleM grid = w.mesh.grids[0];

    ASSERT_TRUE(w.store.ActiveLineChanged(0, true));
    const tlinesd &n = w.state.survdata.lines[2];
    EXPECT_EQ(n.cellvalues[0], grid);
    EXPECT_TRUE(n.cellvalues[1].empty());

    ASSERT_TRUE(w.store.ActiveLineChanged(2, true));
    EXPECT_EQ(w.mesh.grids[0], grid);
}

TEST(LineSwitch, ValueRangeStoredUnlessItStartsAtZero)
{
    Window w;
    w.state.nolineforward = true;
    ASSERT_TRUE(w.store.ActiveLineChanged(0, false));
    const complexM kept = w.state.survdata.valuerange[kGravity];
    // A range starting at exactly 0 is not stored, so {0, 5} must leave the record alone, while
    // {-3, 4} further down replaces it. re holds the lower end and im the upper.
    w.view.shownRange = {0.0, 5.0};
    ASSERT_TRUE(w.store.ActiveLineChanged(1, true));
    EXPECT_EQ(w.state.survdata.valuerange[kGravity].re, kept.re);
    EXPECT_EQ(w.state.survdata.valuerange[kGravity].im, kept.im);

    w.view.shownRange = {-3.0, 4.0};
    ASSERT_TRUE(w.store.ActiveLineChanged(0, true));
    EXPECT_EQ(w.state.survdata.valuerange[kGravity].re, -3.0);
    EXPECT_EQ(w.state.survdata.valuerange[kGravity].im, 4.0);
    // Loaded back as the chart's range.
    EXPECT_EQ(w.view.shownRange.re, -3.0);
    EXPECT_EQ(w.view.shownRange.im, 4.0);
}

TEST(LineSwitch, ObservationHeightsFollowTheMeshRelief)
{
    Window w;
    w.state.nolineforward = true;
    ASSERT_TRUE(w.store.ActiveLineChanged(0, false));
    const MeshModel &m = w.mesh;
    // With the relief off, the heights computed below would have nothing to be compared with.
    ASSERT_TRUE(m.reliefon);
    // At an X node the surface is the relief there; between nodes the straight line.
    for (const obs &p : w.state.survdata.linepoints) {
        // Heights count downwards from the highest relief, so the highest point has 0. This start
        // value holds for a point before the first node, which no interval in the loop matches.
        double expected = m.reliefmax - m.relief.front();
        for (std::size_t i = 0; i + 1 < m.xnodes.size(); ++i) {
            if (p.position >= m.xnodes[i] && p.position <= m.xnodes[i + 1]) {
                // The fraction of the interval passed. For relief 100 at x = 0 and 104 at x = 10,
                // a point at 2.5 has t = 0.25 and relief 101, which with a highest relief of 104
                // gives 3. A point on a node matches both intervals with the same result.
                const double t = (p.position - m.xnodes[i]) / (m.xnodes[i + 1] - m.xnodes[i]);
                expected = m.reliefmax - (m.relief[i] + t * (m.relief[i + 1] - m.relief[i]));
            }
        }
        EXPECT_NEAR(p.surfaceelevation, expected, 1e-9) << p.position;
        EXPECT_NEAR(p.surfaceelevation, p.z, 1e-9); // the stations are the relief points
    }
    // Beyond the nodes the end value holds.
    w.state.survdata.linepoints.front().position = m.xnodes.front() - 100.0;
    w.store.ObsHeightsFromTopo();
    EXPECT_NEAR(w.state.survdata.linepoints.front().surfaceelevation,
                m.reliefmax - m.relief.front(), 1e-12);
}

TEST(LineSwitch, IndexOutsideTheLinesLoadsNothingButRefreshesTheControls)
{
    Window w;
    w.state.nolineforward = true;
    ASSERT_TRUE(w.store.ActiveLineChanged(0, false));
    const Snapshot before = Snapshot::of(w);
    // Puts something into the undo buffer, so that the zero checked below means it was emptied by
    // the call.
    w.mesh.SaveUndo();
    // A value that is no method: if it is gone afterwards, the controls were refreshed; if it
    // stays, they were not.
    w.view.buttonMethod = -1;
    w.store.SwitchLineState(7, false, kGravity, false);
    EXPECT_EQ(w.state.survdata.activeline, 0);
    expectSame(Snapshot::of(w), before);
    EXPECT_EQ(w.view.buttonMethod, kGravity);
    EXPECT_EQ(w.mesh.undobuf.filled(), 0);

    w.view.buttonMethod = -1;
    // Unlike index 7, a negative index returns before the refresh, and the magnetics passed with
    // it is ignored too.
    w.store.SwitchLineState(-1, true, kMagnetics, false); // nothing at all
    EXPECT_EQ(w.view.buttonMethod, -1);
    EXPECT_EQ(w.state.survdata.method, kGravity);
}

TEST(LineSwitch, SoundingDataSharedWithTheRecordTemCopied)
{
    survey s = twoLines();
    s.lines[1].srtdata.resize(2);
    s.lines[1].vesstations.resize(1);
    s.lines[1].hassrt = true;
    s.lines[1].temdata.times = {1e-3, 2e-3};
    s.lines[1].hastem = true;
    s.lines[1].temflag = true;
    Window w(std::move(s));
    w.state.nolineforward = true;
    ASSERT_TRUE(w.store.ActiveLineChanged(0, false));
    EXPECT_FALSE(w.state.srtloaded);
    EXPECT_EQ(w.soundings.vesPrepared, 0);

    ASSERT_TRUE(w.store.ActiveLineChanged(1, true));
    EXPECT_TRUE(w.state.srtloaded);
    EXPECT_TRUE(w.state.tdemloaded);
    EXPECT_TRUE(w.soundings.timeDomain);
    EXPECT_EQ(w.soundings.tem.times, (arofdoubleM {1e-3, 2e-3}));
    EXPECT_EQ(w.soundings.vesPrepared, 1);
    // An edit of the SRT engine reaches the line record; the TEM engine's does not.
    tlinesd *shared = w.soundings.shared.get();
    ASSERT_EQ(shared, &w.state.survdata.lines[1]);
    shared->srtdata[0].x = 42.0;
    EXPECT_EQ(w.state.survdata.lines[1].srtdata[0].x, 42.0);
    w.soundings.tem.times.clear();
    EXPECT_EQ(w.state.survdata.lines[1].temdata.times.size(), 2u);
}

// A VES station of Schlumberger readings with MN = 2, its geometry made as after a file read.
statp schlumbergerStation(double position, const arofdoubleM &ab2)
{
    statp st;
    st.position = position;
    for (const double a : ab2)
        st.readings.push_back(SymmetricReading(a, 2.0));
    // The engine works on an array of stations through a pointer, so the station is wrapped in a
    // local one. The element of that array is returned, not st, because the geometry was made
    // there.
    starr one {st};
    VESEngine geometry;
    geometry.setStations(&one);
    geometry.VESReadingGeometry();
    return one[0];
}

TEST(LineSwitch, VesCacheFollowsTheActiveLine)
{
    survey s = twoLines();
    s.lines[0].vesstations = {schlumbergerStation(5.0, {10.0, 30.0})};
    s.lines[1].vesstations = {schlumbergerStation(5.0, {7.0, 50.0})};
    Window w(std::move(s));
    LayeredSoundings engines;
    w.parts.soundings = &engines;
    w.state.nolineforward = true;
    // Two resistivities but one thickness: the last layer has no lower boundary.
    const arofdoubleM rho {100.0, 10.0}, h {10.0};

    ASSERT_TRUE(w.store.ActiveLineChanged(0, false));
    EXPECT_EQ(engines.ves().stations(), &w.state.survdata.lines[0].vesstations);
    // The distances are AB/2 minus and plus half of MN, here 1: 10 gives 9 and 11, 30 gives 29 and
    // 31. The other line's 7 and 50 give 6, 8, 49 and 51, so distances kept from the wrong line
    // are seen at once.
    EXPECT_EQ(engines.ves().distances(), (arofdoubleM {9, 11, 29, 31}));
    const arofdoubleM first = engines.ves().VESForward(rho, h, (*engines.ves().stations())[0]);

    ASSERT_TRUE(w.store.ActiveLineChanged(1, true));
    EXPECT_EQ(engines.ves().stations(), &w.state.survdata.lines[1].vesstations);
    EXPECT_EQ(engines.mt().stations(), &w.state.survdata.lines[1].mtdata);
    EXPECT_EQ(engines.ves().distances(), (arofdoubleM {6, 8, 49, 51}));
    // The result is not needed; the run makes the engine work with the second line's distances
    // before it goes back to the first.
    engines.ves().VESForward(rho, h, (*engines.ves().stations())[0]);

    ASSERT_TRUE(w.store.ActiveLineChanged(0, true));
    EXPECT_EQ(engines.ves().distances(), (arofdoubleM {9, 11, 29, 31}));
    EXPECT_EQ(engines.ves().VESForward(rho, h, (*engines.ves().stations())[0]), first);
    // The stations are reached through a pointer to the record, so the computed value is found in
    // the line's own reading, here the one with AB/2 = 30.
    EXPECT_EQ(w.state.survdata.lines[0].vesstations[0].readings[1].rhocalc, first[1]);
}

TEST(LineSwitch, ShownToolboxStoresSeriesAndAttachesToTheVisibleChart)
{
    Window w;
    w.state.nolineforward = true;
    w.toolbox.shown = true;
    ASSERT_TRUE(w.store.ActiveLineChanged(0, false));
    w.toolbox.list.push_back(comments {1, "look", {{0.0, 1.0}, {5.0, 2.0}}, ""});
    ASSERT_TRUE(w.store.ActiveLineChanged(1, true));
    EXPECT_EQ(w.toolbox.stored, 1);
    EXPECT_TRUE(w.toolbox.list.empty());
    // Decides which chart the annotations are attached to on the next switch.
    w.view.polygonShown = true;
    ASSERT_TRUE(w.store.ActiveLineChanged(0, true));
    ASSERT_EQ(w.toolbox.list.size(), 1u);
    EXPECT_EQ(w.toolbox.attached.back(), SectionChart::Polygon);
    EXPECT_EQ(w.view.polygonViews, 1);
}

TEST(LineSwitch, AbsoluteCoordinatesOffsetTheSectionsByTheModelTop)
{
    Window w;
    w.state.nolineforward = true;
    w.view.absolute = true;
    ASSERT_TRUE(w.store.ActiveLineChanged(0, false));
    // Makes sure the offsets below are clearly different from zero; with a zero top the order of
    // the first two could not be told apart.
    ASSERT_GT(w.mesh.reliefmax, 100.0);
    const auto &o = w.view.offsets;
    ASSERT_EQ(o.size(), 4u);
    EXPECT_EQ(o[0], std::make_pair(SectionChart::Mesh, 0.0));
    // The mesh chart is first set back to 0 and then given the offset; the sign is negative
    // because depths count downwards from the model top.
    EXPECT_EQ(o[1], std::make_pair(SectionChart::Mesh, -w.mesh.reliefmax));
    EXPECT_EQ(o[2], std::make_pair(SectionChart::Contour, -w.mesh.reliefmax));
    EXPECT_EQ(o[3], std::make_pair(SectionChart::Polygon, -w.mesh.reliefmax));
}

TEST(LineSwitch, GeometryChangeBuildsANewMeshWithFreshGrids)
{
    Window w;
    w.state.nolineforward = true;
    ASSERT_TRUE(w.store.ActiveLineChanged(0, false));
    pattern(w.mesh.grids[0], 3.0);
    ASSERT_TRUE(w.store.ActiveLineChanged(1, true));
    w.state.survdata.lines[0].geometrychanged = true;
    ASSERT_TRUE(w.store.ActiveLineChanged(0, true));
    // Two first visits and one rebuild. Compare the plain round trip, where the count stays at 2.
    EXPECT_EQ(w.constructor.shown, 3);
    EXPECT_FALSE(w.state.survdata.lines[0].geometrychanged);
    // The stored 3.0 pattern belonged to the old geometry, so no cell may keep it: each one starts
    // again at the half-space value.
    for (const arofdoubleM &column : w.mesh.grids[0])
        for (double v : column)
            EXPECT_EQ(v, w.mesh.halfspace);
}

TEST(LineSwitch, StoredGridThatDoesNotFitTheMeshIsNotLoaded)
{
    Window w;
    w.state.nolineforward = true;
    ASSERT_TRUE(w.store.ActiveLineChanged(0, false));
    ASSERT_TRUE(w.store.ActiveLineChanged(1, true));
    // An inconsistent record, as a damaged project file may leave it.
    tlinesd &a = w.state.survdata.lines[0];
    // Three columns of two rows, and a single fixed cell below: neither fits the mesh made from
    // the stored nodes.
    a.cellvalues[0].assign(3, arofdoubleM(2, 9.0));
    a.fixedcells.assign(1, arofboolM(1, true));
    ASSERT_TRUE(w.store.ActiveLineChanged(0, true));
    const MeshModel &m = w.mesh;
    // lastcol and lastrow are the last valid indexes, so the sizes are one larger. Sizes are
    // checked first because the forward problem at the end depends on them.
    ASSERT_EQ(m.grids[0].size(), static_cast<std::size_t>(m.lastcol + 1));
    ASSERT_EQ(m.fixedcells.size(), static_cast<std::size_t>(m.lastcol + 1));
    EXPECT_EQ(m.grids[0][0].size(), static_cast<std::size_t>(m.lastrow + 1));
    EXPECT_TRUE(w.forward.ForwardProblem());
}

// The line layout window closed with OK and nothing changed.
class KeptLayout : public LineLayoutDialog
{
public:
    // load() puts the survey here and takeSurvey() hands it back as it was, so any difference
    // after SetSurveyLines comes from the store and not from the window.
    survey copy;
    int shown = 0;
    void load(const survey &s, int) override { copy = s; }
    void createLinesAuto() override { }
    bool exec() override
    {
        ++shown;
        return true;
    }
    void restore() override { }
    void gotoInterpretationMode() override { }
    survey takeSurvey() override { return copy; }
};

// twoLines() on a plan: line k runs east along y = 50 k.
survey planSurvey()
{
    survey s = twoLines();
    s.areal = true;
    for (std::size_t k = 0; k < s.lines.size(); ++k) {
        tlinesd &line = s.lines[k];
        for (int i : line.pointindex)
            s.allpoints[static_cast<std::size_t>(i)].y = 50.0 * static_cast<double>(k);
        // front() and back() need a line with at least one point. The points are found through
        // indexes into the survey's common list, not held by the line.
        const obs &first = s.allpoints[static_cast<std::size_t>(line.pointindex.front())];
        const obs &last = s.allpoints[static_cast<std::size_t>(line.pointindex.back())];
        line.polyline = {{first.x, first.y}, {last.x, last.y}};
        line.name = "P" + std::to_string(k + 1);
    }
    CheckAllLinesChanged(s);
    // Cleared after the check, which may set the flags. A line still marked as changed would get a
    // new mesh with fresh grids on its next visit, and its stored model would be lost.
    for (tlinesd &line : s.lines)
        line.geometrychanged = false;
    return s;
}

TEST(LineSwitch, SetSurveyLinesKeepsEveryLinesModelInItsOwnRecord)
{
    Window w(planSurvey());
    KeptLayout layout;
    w.parts.lineLayout = &layout;
    w.state.nolineforward = true;
    ASSERT_TRUE(w.store.ActiveLineChanged(0, false));
    editModel(w, 1.0);
    Snapshot a = Snapshot::of(w);
    ASSERT_TRUE(w.store.ActiveLineChanged(1, true));
    editModel(w, 2.0);
    Snapshot b = Snapshot::of(w);

    ASSERT_TRUE(w.store.SetSurveyLines());
    // The layout discards every line's annotations.
    a.annotations.clear();
    b.annotations.clear();
    EXPECT_EQ(layout.shown, 1);
    // The layout made line 0 active: it shows its own model, and line 1's record holds the
    // model that was shown.
    EXPECT_EQ(w.state.survdata.activeline, 0);
    expectSame(Snapshot::of(w), a);
    // Taken after the call, because the survey that the layout returns replaces the records.
    const tlinesd &line1 = w.state.survdata.lines[1];
    EXPECT_EQ(line1.cellvalues[0], b.grid);
    EXPECT_EQ(line1.nodes, b.nodes);
    EXPECT_EQ(line1.decs, b.euler);
    EXPECT_EQ(w.view.selectorItems, (arofstrM {"P1", "P2"}));
    EXPECT_EQ(w.view.selectorIndex, 0);

    ASSERT_TRUE(w.store.ActiveLineChanged(1, true));
    expectSame(Snapshot::of(w), b);
}

TEST(LineSwitch, SetSurveyLinesNeedsPlanData)
{
    Window w;
    KeptLayout layout;
    w.parts.lineLayout = &layout;
    // Missing plan data is no error: the call succeeds and the window simply never opens.
    ASSERT_TRUE(w.store.SetSurveyLines());
    EXPECT_EQ(layout.shown, 0);
}

// ---- bounded meshes ----

// Sensors below the surface at the given depths on the first stations of a 20-station line; the
// Z nodes go to the sensor depths and are made regular.
survey boreholeLine(std::initializer_list<double> depths)
{
    survey s;
    addLine(s, 7, 20, 10.0, true, false);
    std::size_t k = 0;
    for (double d : depths) {
        // Each depth takes the next station from the start, so there can be no more depths than
        // the 20 stations. A negative height puts the sensor below the surface.
        obs &p = s.allpoints[k++];
        p.gravheight = -d;
        p.gravbelow = true;
    }
    return s;
}

TEST(LineSwitch, AMeshBeyondTheNodeLimitIsRefusedNamingTheLineAndTheSurveyStays)
{
    struct Case {
        const char *name;
        // The list refers to an array that lives as long as cases does; a Case copied out of this
        // test would keep a reference to an array that is gone.
        std::initializer_list<double> depths;
    } cases[] = {
        // A sensor far below the others: its gap is split by the mean gap of 1 m.
        {"one wild depth", {1.0, 2.0, 3.0, 4.0, 100000.0}},
        // Two sensors a millimetre apart: the mean gap is tiny, every other gap splits into
        // thousands of nodes.
        {"sensors almost at one depth", {10.0, 10.001, 10.002, 10.003, 30.0}},
    };
    for (const Case &c : cases) {
        Window w(boreholeLine(c.depths));
        const std::size_t points = w.state.survdata.allpoints.size();
        const Expected<void> done = w.store.ActiveLineChanged(0, false);
        // error() may only be read when the result holds no value, so the test stops here if the
        // line was accepted. In the first case the gap from 4 to 100000, split into steps of 1,
        // would need about 100,000 nodes against a limit of 5000.
        ASSERT_FALSE(done) << c.name;
        const std::string &text = done.error().message;
        EXPECT_NE(text.find(LineCaption(w.state.survdata.lines[0])), std::string::npos) << text;
        EXPECT_NE(text.find("Z nodes"), std::string::npos) << text;
        EXPECT_NE(text.find("5000"), std::string::npos) << text;
        // Nothing was built and no forward ran; the survey is as it was.
        EXPECT_TRUE(w.mesh.xnodes.empty()) << c.name;
        EXPECT_TRUE(w.mesh.znodes.empty()) << c.name;
        EXPECT_TRUE(w.state.survdata.lines[0].xnodes.empty());
        EXPECT_EQ(w.view.matrixBuilds(), 0) << c.name;
        EXPECT_EQ(w.state.survdata.allpoints.size(), points);
        EXPECT_EQ(w.state.survdata.activeline, 0);
    }
}

TEST(LineSwitch, AFailedLineLeavesTheOtherLinesUsable)
{
    survey s = boreholeLine({1.0, 2.0, 3.0, 4.0, 100000.0});
    addLine(s, 8, 11, 10.0, true, false, 500.0);
    Window w(std::move(s));
    ASSERT_FALSE(w.store.ActiveLineChanged(0, false));
    // This switch leaves a line that never got a mesh and still asks for storing, which must not
    // fail on the empty arrays.
    ASSERT_TRUE(w.store.ActiveLineChanged(1, true));
    EXPECT_FALSE(w.mesh.xnodes.empty());
    EXPECT_GT(w.view.matrixBuilds(), 0);
    // Back to the line without a mesh: refused again, never a half-built mesh.
    EXPECT_FALSE(w.store.ActiveLineChanged(0, true));
    EXPECT_TRUE(w.mesh.xnodes.empty());
}

TEST(LineSwitch, ANodeCountFromADamagedRecordIsRefusedBeforeAnythingIsAllocated)
{
    Window w;
    tlinesd &line = w.state.survdata.lines[0];
    line.meshsettings.assign(kMeshSettingsCount, 0.0);
    line.meshsettings[kMsXInPoints] = 0.0;
    line.meshsettings[kMsXMin] = 0.0;
    line.meshsettings[kMsXMax] = 100.0;
    // No integer type can hold 1e300, and converting it to one is undefined in C++, so the limit
    // has to be applied to the double itself.
    line.meshsettings[kMsXCount] = 1e300;
    line.meshsettings[kMsZCount] = 10;
    line.meshsettings[kMsFirstLayer] = 1;
    line.meshsettings[kMsFactor] = 1.1;
    const Expected<void> done = w.store.ActiveLineChanged(0, false);
    ASSERT_FALSE(done);
    EXPECT_NE(done.error().message.find("X nodes"), std::string::npos) << done.error().message;
}

}  // namespace KESTRANE_UNITY_ID
