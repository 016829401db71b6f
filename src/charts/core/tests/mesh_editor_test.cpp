// The mesh chart's mouse editing as a state machine, without a window: a recording host stands in
// for the chart, model positions map to pixels by 10 pixels per metre.

#include <gtest/gtest.h>

#include <deque>
#include <string>
#include <tuple>
#include <vector>

#include "charts/core/mesh_editor.h"
#include "charts/section2d/mesh_colors.h"

using namespace kestrane;

namespace KESTRANE_UNITY_ID {

struct RecordingHost : MeshEditorHost {
    std::vector<MeshCell> redrawn;
    int models = 0;
    std::vector<std::pair<int, int>> nodes;
    std::vector<MeshCursor> shapes;
    std::vector<MeshCell> cellMenus;
    std::vector<int> zoneMenus;
    int cursorValues = 0;
    std::vector<double> barClicks;
    bool drawing = false;
    std::vector<std::tuple<double, double, bool>> boundary;
    int rubbers = 0;
    int layers = 0;
    std::deque<std::string> answers; // empty: cancelled
    std::vector<std::string> asked;

    void redrawCells(const MeshCells &cells) override { redrawn.insert(redrawn.end(), cells.begin(), cells.end()); }
    void redrawModel() override { ++models; }
    void nodeMoved(int kind, int k) override { nodes.push_back({kind, k}); }
    void cursorValueChanged() override { ++cursorValues; }
    void cursorValueFromBar(double py) override { barClicks.push_back(py); }
    void setCursorShape(MeshCursor shape) override { shapes.push_back(shape); }
    void requestCellsMenu(MeshCell cell, double, double) override { cellMenus.push_back(cell); }
    void requestZoneMenu(int zone, double, double) override { zoneMenus.push_back(zone); }
    bool boundaryDrawing() const override { return drawing; }
    void boundaryClick(double x, double z, bool right) override { boundary.emplace_back(x, z, right); }
    void boundaryRubberTo(double, double) override { ++rubbers; }
    void layersChanged() override { ++layers; }
    bool askLayerParameter(const std::string &value, std::string &answer) override
    {
        asked.push_back(value);
        if (answers.empty())
            return false;
        answer = answers.front();
        answers.pop_front();
        return true;
    }
};

constexpr unsigned L = kMouseLeft, R = kMouseRight, S = kMouseShift, C = kMouseCtrl;

// A mesh of cols x rows cells of 10 m with the colour range 0..10.
struct Bench {
    MeshModel model;
    MeshView view{model};
    RecordingHost host;
    MeshEditor ed{view, host};
    int undoSaves = 0;

    explicit Bench(int cols = 4, int rows = 3, double h = 0)
    {
        arofdoubleM x, z;
        for (int i = 0; i <= cols; ++i)
            x.push_back(10.0 * i);
        for (int j = 0; j <= rows; ++j)
            z.push_back(10.0 * j);
        model.SetMesh(x, z, {}, h);
        view.SetRange(1, 10, 0);
        ed.map.xToPixel = [](double v) { return 100 + 10 * v; };
        ed.map.zToPixel = [](double v) { return 50 + 10 * v; };
        ed.difference = [this](double a, double b) { return ValueDifference(ColorScale::of(view), a, b); };
    }

    double &cell(int i, int j) { return model.grids[std::size_t(model.curgrid)][std::size_t(i)][std::size_t(j)]; }
    bool selected(int i, int j) const { return model.selected[std::size_t(i)][std::size_t(j)]; }

    static MeshMouse at(double x, double z, unsigned state, int button = kButtonLeft, int zone = kZonePlot)
    {
        MeshMouse e;
        e.x = x;
        e.z = z;
        e.px = 100 + 10 * x;
        e.py = 50 + 10 * z;
        e.state = state;
        e.button = button;
        e.zone = zone;
        e.inPlotRect = zone == kZonePlot;
        return e;
    }
    static double centre(int k) { return 10.0 * k + 5; }

    void down(double x, double z, unsigned state, int button = kButtonLeft) { ed.mouseDown(at(x, z, state, button)); }
    void move(double x, double z, unsigned state) { ed.mouseMove(at(x, z, state)); }
    // The released button is no longer held.
    void up(double x, double z, unsigned keys = 0, int zone = kZonePlot) { ed.mouseUp(at(x, z, keys, kButtonLeft, zone)); }
    void click(double x, double z, unsigned state, int button = kButtonLeft)
    {
        down(x, z, state, button);
        up(x, z, state & (S | C));
    }
    void clickCell(int i, int j, unsigned state, int button = kButtonLeft) { click(centre(i), centre(j), state, button); }
};

// --- cell writes ------------------------------------------------------------------------------

struct WriteCase {
    const char *name;
    unsigned state;
    int button;
    bool selectTwo;    // cells (1, 1) and (2, 2) selected
    bool fixed;        // cell (1, 1) fixed with limits (0, 1)
    double start;      // value of the cells
    double cursor;     // cursor value
    double clicked;    // (1, 1) afterwards
    double other;      // (2, 2) afterwards
    double cursorAfter;
    complexM limits;   // of (1, 1) afterwards
};

TEST(MeshEditor, CellWritesAtTenPercentSteps)
{
    const WriteCase cases[] = {
        // The press raises the cell and the move that follows it at once raises it again.
        {"shift left, unselected", S | L, kButtonLeft, false, false, 1.0, 0, 1.21, 1.0, 0, {}},
        // A selected cell raises the whole selection once.
        {"shift left, selected", S | L, kButtonLeft, true, false, 1.0, 0, 1.1, 1.1, 0, {}},
        {"shift right, unselected", S | R, kButtonRight, false, false, 1.0, 0, 0.81, 1.0, 0, {}},
        {"shift right, selected", S | R, kButtonRight, true, false, 1.0, 0, 0.9, 0.9, 0, {}},
        // The written value and the cursor value keep the gravity limit.
        {"left, over the limit", L, kButtonLeft, false, false, 1.0, 15, 10, 1.0, 10, {}},
        {"left, selected", L, kButtonLeft, true, false, 1.0, 3, 3, 3, 3, {}},
        // A fixed cell's limits widen to hold what is written.
        {"left, fixed", L, kButtonLeft, false, true, 1.0, 2, 2, 1.0, 2, {0, 2}},
    };
    for (const WriteCase &c : cases) {
        Bench b;
        for (int i = 0; i < 4; ++i)
            for (int j = 0; j < 3; ++j)
                b.cell(i, j) = c.start;
        if (c.selectTwo)
            b.model.selected[1][1] = b.model.selected[2][2] = true;
        if (c.fixed) {
            b.model.fixedcells[1][1] = true;
            b.model.limits[1][1] = {0, 1};
        }
        b.view.cursorvalue = c.cursor;
        b.model.SaveUndo();
        int afterParameter = 0;
        b.model.OnAfterChangingParameter = [&] { ++afterParameter; };
        b.clickCell(1, 1, c.state, c.button);
        EXPECT_DOUBLE_EQ(b.cell(1, 1), c.clicked) << c.name;
        EXPECT_DOUBLE_EQ(b.cell(2, 2), c.other) << c.name;
        EXPECT_DOUBLE_EQ(b.cell(0, 0), c.start) << c.name;
        EXPECT_DOUBLE_EQ(b.view.cursorvalue, c.cursorAfter) << c.name;
        EXPECT_EQ(b.model.limits[1][1], c.limits) << c.name;
        EXPECT_EQ(afterParameter, 1) << c.name;
        EXPECT_FALSE(b.host.redrawn.empty()) << c.name;
        // One undo brings the whole click back.
        ASSERT_TRUE(b.model.Undo()) << c.name;
        EXPECT_DOUBLE_EQ(b.cell(1, 1), c.start) << c.name;
        EXPECT_DOUBLE_EQ(b.cell(2, 2), c.start) << c.name;
    }
}

TEST(MeshEditor, HoldingShiftAndLeftRaisesOnEveryMove)
{
    Bench b;
    b.cell(1, 1) = 1.0;
    b.down(15, 15, S | L);
    b.move(16, 15, S | L);
    b.move(17, 16, S | L);
    EXPECT_NEAR(b.cell(1, 1), 1.0 * 1.1 * 1.1 * 1.1 * 1.1, 1e-12);
    // Into the next cell, with the plain left button: the cursor value is painted there.
    b.view.cursorvalue = 7;
    b.move(25, 15, L);
    EXPECT_EQ(b.cell(2, 1), 7);
    b.up(25, 15);
    EXPECT_FALSE(b.ed.busy);
}

TEST(MeshEditor, RightDragPicksUpTheValuesItPasses)
{
    Bench b;
    b.cell(1, 1) = 2;
    b.cell(2, 1) = 4;
    b.down(15, 15, S | R, kButtonRight); // lowers (1, 1) and starts the gesture
    b.move(25, 15, R);                   // Shift let go: the value under the mouse is taken
    EXPECT_EQ(b.view.cursorvalue, 4);
    EXPECT_EQ(b.cell(2, 1), 4);
    b.up(25, 15);
}

TEST(MeshEditor, RightClicksAskForMenus)
{
    Bench b;
    b.cell(2, 1) = 3;
    b.click(Bench::centre(2), Bench::centre(1), R, kButtonRight);
    ASSERT_EQ(b.host.cellMenus.size(), 1u);
    EXPECT_EQ(b.host.cellMenus[0], (MeshCell{2, 1}));
    EXPECT_EQ(b.cell(2, 1), 3);
    // Outside the plot the zone's menu, also on a mesh too small to edit.
    b.ed.mouseDown(Bench::at(-3, 10, R, kButtonRight, kZoneLeft));
    EXPECT_EQ(b.host.zoneMenus, (std::vector<int>{kZoneLeft}));
    Bench one(1, 1);
    one.ed.mouseDown(Bench::at(5, 15, R, kButtonRight, kZoneBelow));
    EXPECT_EQ(one.host.zoneMenus, (std::vector<int>{kZoneBelow}));
}

TEST(MeshEditor, NothingWhileZoomingOrPassive)
{
    for (int variant = 0; variant < 2; ++variant) {
        Bench b;
        b.view.cursorvalue = 5;
        if (variant == 0)
            b.ed.settings.mouseZoom = true;
        else
            b.model.passive = true;
        b.clickCell(1, 1, L);
        EXPECT_EQ(b.cell(1, 1), 0) << variant;
        EXPECT_TRUE(b.host.shapes.empty()) << variant;
    }
}

TEST(MeshEditor, ColourBarClickSetsTheCursorValueAndEditing)
{
    Bench b;
    b.view.editmode = kModeRect;
    b.ed.mouseDown(Bench::at(45, 10, L, kButtonLeft, kZoneColorBar));
    EXPECT_EQ(b.host.barClicks.size(), 1u);
    EXPECT_EQ(b.view.editmode, kModeEdit);
}

// --- selections ------------------------------------------------------------------------------------

TEST(MeshEditor, RectangleEllipseAndFreeFormDrags)
{
    Bench b(6, 6);
    b.view.editmode = kModeRect;
    b.down(Bench::centre(1), Bench::centre(1), L);
    b.move(Bench::centre(2), Bench::centre(2), L);
    b.move(Bench::centre(3), Bench::centre(2), L);
    b.up(Bench::centre(3), Bench::centre(2));
    int count = 0;
    for (int i = 0; i < 6; ++i)
        for (int j = 0; j < 6; ++j)
            count += b.selected(i, j);
    EXPECT_EQ(count, 6);
    EXPECT_TRUE(b.selected(1, 1) && b.selected(3, 2));

    // A second rectangle with Shift adds to the first.
    b.down(Bench::centre(5), Bench::centre(5), S | L);
    b.move(Bench::centre(5), Bench::centre(5), S | L);
    b.up(Bench::centre(5), Bench::centre(5), S);
    EXPECT_TRUE(b.selected(5, 5));
    EXPECT_TRUE(b.selected(1, 1));

    // The free form traces cells and selects what its outline encloses, replacing the rest.
    b.view.editmode = kModeFreeSelect;
    const int path[][2] = {{0, 0}, {4, 0}, {4, 4}, {0, 4}};
    b.down(Bench::centre(0), Bench::centre(0), L);
    for (const auto &p : path)
        b.move(Bench::centre(p[0]), Bench::centre(p[1]), L);
    b.up(Bench::centre(0), Bench::centre(4));
    EXPECT_EQ(b.view.freeoutline, (points{{0, 0}, {4, 0}, {4, 4}, {0, 4}}));
    EXPECT_TRUE(b.selected(2, 2));
    EXPECT_TRUE(b.selected(4, 4));
    EXPECT_FALSE(b.selected(5, 5));
}

TEST(MeshEditor, WandWithAZeroColourRangeHasNoDivisionByZero)
{
    Bench b(3, 2); // the second row is far from everything
    for (int i = 0; i < 3; ++i)
        b.cell(i, 1) = -9;
    b.cell(0, 0) = 5;
    b.cell(1, 0) = 5.5;
    b.cell(2, 0) = 9;
    b.view.editmode = kModeWand;
    b.view.minvalue = b.view.maxvalue = 5; // both values limited to 5: no difference at all
    b.clickCell(0, 0, L);
    EXPECT_TRUE(b.selected(0, 0) && b.selected(1, 0) && b.selected(2, 0) && b.selected(1, 1));

    // With a range the tolerance decides: 5 % of 0..10 joins, 40 % does not.
    b.view.minvalue = 0;
    b.view.maxvalue = 10;
    b.ed.settings.wandpct = 10;
    b.clickCell(2, 0, L); // 9 is 35 % from its neighbour: the wand keeps to its own cell
    EXPECT_TRUE(b.selected(2, 0));
    EXPECT_FALSE(b.selected(1, 0));
    b.clickCell(0, 0, L);
    EXPECT_TRUE(b.selected(0, 0) && b.selected(1, 0));
    EXPECT_FALSE(b.selected(2, 0));
}

// --- moving and copying with Ctrl ------------------------------------------------------------------

TEST(MeshEditor, CtrlDragMovesTheSelectionAndLandsItAtTheRelease)
{
    Bench b(5, 4, 0.5);
    b.cell(1, 1) = 5;
    b.model.selected[1][1] = true;
    b.model.SaveUndo();
    b.view.editmode = kModeRect;
    b.down(Bench::centre(1), Bench::centre(1), C | L);
    EXPECT_EQ(b.view.editmode, kModeMove);
    EXPECT_EQ(b.model.grids.size(), 2u); // the lifted cells float in a grid of their own
    b.move(Bench::centre(2), Bench::centre(2), L);
    b.move(Bench::centre(3), Bench::centre(2), L);
    EXPECT_EQ(b.model.CellValue(3, 2), 5);
    EXPECT_EQ(b.model.CellValue(1, 1), 0.5); // the half-space is left behind
    b.up(Bench::centre(3), Bench::centre(2));
    EXPECT_EQ(b.view.editmode, kModeRect);
    EXPECT_FALSE(b.ed.tempmode);
    ASSERT_EQ(b.model.grids.size(), 1u);
    EXPECT_EQ(b.model.grids[0][3][2], 5);
    EXPECT_EQ(b.model.grids[0][1][1], 0.5);
    EXPECT_TRUE(b.selected(3, 2));
    EXPECT_EQ(b.host.models, 1);

    // One undo takes the whole gesture back.
    ASSERT_TRUE(b.model.Undo());
    EXPECT_EQ(b.model.grids[0][1][1], 5);
    EXPECT_EQ(b.model.grids[0][3][2], 0.5);
    EXPECT_TRUE(b.selected(1, 1));
    EXPECT_FALSE(b.selected(3, 2));
}

TEST(MeshEditor, CtrlRightDragCopiesAndOtherCtrlClicksDoNothing)
{
    Bench b(5, 4);
    b.cell(0, 0) = 3;
    b.model.selected[0][0] = true;
    b.down(Bench::centre(0), Bench::centre(0), C | R, kButtonRight);
    b.move(Bench::centre(4), Bench::centre(3), R);
    b.up(Bench::centre(4), Bench::centre(3));
    EXPECT_EQ(b.model.grids[0][0][0], 3);
    EXPECT_EQ(b.model.grids[0][4][3], 3);
    EXPECT_EQ(b.view.editmode, kModeEdit);
    EXPECT_TRUE(b.host.cellMenus.empty());

    // On a cell that is not selected Ctrl does nothing, and the mode comes back.
    b.down(Bench::centre(2), Bench::centre(2), C | L);
    b.move(Bench::centre(3), Bench::centre(2), L);
    b.up(Bench::centre(3), Bench::centre(2));
    EXPECT_EQ(b.model.grids.size(), 1u);
    EXPECT_EQ(b.view.editmode, kModeEdit);
}

TEST(MeshEditor, AMoveReleasedOutsideThePlotStillLands)
{
    Bench b(5, 4);
    b.cell(1, 1) = 5;
    b.model.selected[1][1] = true;
    b.down(Bench::centre(1), Bench::centre(1), C | L);
    b.move(Bench::centre(2), Bench::centre(1), L);
    b.up(Bench::centre(2), 45, 0, kZoneBelow);
    ASSERT_EQ(b.model.grids.size(), 1u);
    EXPECT_EQ(b.model.grids[0][2][1], 5);
    EXPECT_EQ(b.model.grids[0][1][1], 0);
}

// --- node lines -------------------------------------------------------------------------------------

TEST(MeshEditor, NodeUnderTheMouseWithinThreePixelsAndTiesPickNone)
{
    Bench b;
    b.view.editmode = kModeResizeLine;
    struct Case {
        double x, z;
        int index, kind;
    };
    const Case cases[] = {
        {10.25, 15, 1, kXNode},   // 2.5 px from X node 1
        {10.35, 15, -1, 0},       // 3.5 px: too far
        {15, 19.75, 2, kZNode},   // 2.5 px above Z node 2
        {10.125, 10.125, -1, 0},  // 1.25 px from both: neither
        {10.1, 10.2, 1, kXNode},  // nearer the vertical line
    };
    for (const Case &c : cases) {
        b.move(c.x, c.z, 0);
        int kind = -1;
        EXPECT_EQ(b.ed.NodeUnderCursor(b.ed.cursorx, b.ed.cursorz, kind), c.index) << c.x << "," << c.z;
        if (c.index >= 0) {
            EXPECT_EQ(kind, c.kind) << c.x << "," << c.z;
        }
    }
    // Before there is a cursor cell no Z node is offered.
    b.view.cursorcol = -1;
    double px = 0;
    EXPECT_EQ(b.ed.NearestZNode(20, px), -1);
}

TEST(MeshEditor, CursorShapesOfTheModes)
{
    struct Case {
        int mode;
        double x, z;
        MeshCursor shape;
    };
    const Case cases[] = {
        {kModeEdit, 15, 15, MeshCursor::Cross},       {kModeWand, 15, 15, MeshCursor::Hand},
        {kModeMove, 15, 15, MeshCursor::SizeAll},     {kModeAddLine, 10.1, 15, MeshCursor::SizeWE},
        {kModeAddLine, 15, 10.1, MeshCursor::SizeNS}, {kModeResizeLine, 10.1, 15, MeshCursor::SplitH},
        {kModeResizeLine, 15, 10.1, MeshCursor::SplitV}, {kModeRemoveLine, 15, 10.1, MeshCursor::Cross},
        {kModeRemoveLine, 15, 15, MeshCursor::Arrow},
    };
    for (const Case &c : cases) {
        Bench b;
        b.view.editmode = c.mode;
        b.move(c.x, c.z, 0);
        ASSERT_FALSE(b.host.shapes.empty()) << c.mode;
        EXPECT_EQ(b.host.shapes.back(), c.shape) << c.mode << " " << c.x << "," << c.z;
    }
    Bench outside;
    outside.ed.mouseMove(Bench::at(15, 15, 0, kButtonLeft, kZoneBelow));
    EXPECT_EQ(outside.host.shapes.back(), MeshCursor::Arrow);
}

TEST(MeshEditor, AddModeClickPutsALineThroughTheClick)
{
    Bench b;
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 3; ++j)
            b.cell(i, j) = 10 * i + j;
    b.view.editmode = kModeAddLine;
    // On a horizontal line: a vertical line through the click; both halves keep column 1.
    b.click(17, 10.1, L);
    EXPECT_EQ(b.model.xnodes, (arofdoubleM{0, 10, 17, 20, 30, 40}));
    EXPECT_EQ(b.model.grids[0][1], b.model.grids[0][2]);
    EXPECT_EQ(b.model.grids[0][2], (arofdoubleM{10, 11, 12}));
    // On a vertical line: a horizontal line through the click.
    b.click(9.9, 23, L);
    EXPECT_EQ(b.model.znodes, (arofdoubleM{0, 10, 20, 23, 30}));
    // Each insertion is one undo step.
    ASSERT_TRUE(b.model.Undo());
    EXPECT_EQ(b.model.znodes, (arofdoubleM{0, 10, 20, 30}));
    ASSERT_TRUE(b.model.Undo());
    EXPECT_EQ(b.model.xnodes, (arofdoubleM{0, 10, 20, 30, 40}));
    // Away from every line nothing happens.
    b.click(15, 15, L);
    EXPECT_EQ(b.model.xnodes.size(), 5u);
}

TEST(MeshEditor, AnchoredXNodesStayInRemoveAndResizeModes)
{
    Bench b;
    b.model.fixedx[1] = true;
    b.model.fixedz[1] = true;
    b.view.editmode = kModeRemoveLine;
    b.click(10.1, 15, L);
    EXPECT_EQ(b.model.xnodes, (arofdoubleM{0, 10, 20, 30, 40}));
    b.click(20.1, 15, L);
    EXPECT_EQ(b.model.xnodes, (arofdoubleM{0, 10, 30, 40}));

    b.view.editmode = kModeResizeLine;
    b.down(10.1, 5, L);
    b.move(13, 5, L);
    b.up(13, 5);
    EXPECT_EQ(b.model.xnodes[1], 10);

    // An anchored Z node is dragged; the drag stops before the next node.
    int grid = 0;
    b.model.OnChangingGrid = [&] { ++grid; };
    b.down(5, 10.1, L);
    b.move(5, 14, L);
    b.move(5, 20, L); // onto Z node 2: refused, the node stays at 14
    b.move(5, 25, L);
    b.up(5, 25);
    EXPECT_EQ(b.model.znodes, (arofdoubleM{0, 14, 20, 30}));
    EXPECT_GE(grid, 2); // the move and the release
    EXPECT_EQ(b.host.nodes.front(), (std::pair<int, int>{kZNode, 1}));
    ASSERT_TRUE(b.model.Undo());
    EXPECT_EQ(b.model.znodes, (arofdoubleM{0, 10, 20, 30}));
}

// --- layered model ------------------------------------------------------------------------------

// Three layers over a 40 m mesh: tops at the surface, 10 m (three nodes) and 20 m (two nodes);
// layer 1 has one density node at x = 20, whose label lies midway down the layer (15 m).
void threeLayers(Bench &b)
{
    alayers ls(3);
    ls[0].boundary = {{0, 0}, {40, 0}};
    ls[1].boundary = {{0, 10}, {20, 10}, {40, 10}};
    ls[2].boundary = {{0, 20}, {40, 20}};
    for (layer &l : ls)
        l.boundaryfixed.assign(l.boundary.size(), false);
    ls[0].params[0] = {1.5};
    ls[1].params[0] = {2.0};
    ls[2].params[0] = {2.5};
    b.model.layers = ls;
    b.model.layered = true;
    b.ed.settings.layeredEditing = true;
    b.ed.settings.layerKind = 0;
}

TEST(MeshEditor, SetParameterKeepsTheNodeUnlessANumberIsGiven)
{
    struct Case {
        std::deque<std::string> answers;
        double value;
        int asked;
    };
    const Case cases[] = {
        {{"abc"}, 2.0, 1}, // not a number: the node keeps its value
        {{}, 2.0, 1},      // cancelled
        {{"2,75"}, 2.75, 1},
    };
    for (const Case &c : cases) {
        Bench b(4, 4);
        threeLayers(b);
        b.host.answers = c.answers;
        b.click(20, 15, R, kButtonRight);
        EXPECT_EQ(b.model.layers[1].params[0][0], c.value);
        EXPECT_EQ(int(b.host.asked.size()), c.asked);
        EXPECT_EQ(b.host.asked.front(), "2");
        EXPECT_TRUE(b.host.cellMenus.empty()); // the handle took the click
    }
}

TEST(MeshEditor, CtrlTogglesTheFixedFlagsOfLayerHandles)
{
    Bench b(4, 4);
    threeLayers(b);
    b.click(20, 15, C | R, kButtonRight);
    ASSERT_EQ(b.model.layers[1].paramfixed[0].size(), 1u);
    EXPECT_TRUE(b.model.layers[1].paramfixed[0][0]);
    b.click(20, 10, C | L);
    EXPECT_TRUE(b.model.layers[1].boundaryfixed[1]);
    b.click(20, 10, C | L);
    EXPECT_FALSE(b.model.layers[1].boundaryfixed[1]);
    EXPECT_EQ(b.view.editmode, kModeEdit); // Ctrl on a handle is no selection move
    EXPECT_TRUE(b.host.asked.empty());
}

TEST(MeshEditor, BoundaryNodesMoveAtTheReleaseBetweenTheirNeighbours)
{
    struct Case {
        int layer, node;
        double x, from, to, expected;
    };
    const Case cases[] = {
        {1, 1, 20, 10, 15, 15},   // between the surface and layer 2
        {1, 1, 20, 10, 25, 10},   // below the layer under it: stays
        {2, 0, 0, 20, 8, 20},     // above the layer over it: stays
        {2, 0, 0, 20, 12, 12},
        {2, 1, 40, 20, 39.9, 39.9}, // the last layer reaches down to the mesh bottom
        {1, 0, 0, 10, -1, 10},    // not above the surface
    };
    for (const Case &c : cases) {
        Bench b(4, 4);
        threeLayers(b);
        b.down(c.x, c.from, L);
        EXPECT_EQ(b.ed.pickedlayerstate, 0);
        b.move(c.x + 3, c.to, L); // the node moves only up and down, and only at the release
        EXPECT_EQ(b.model.layers[std::size_t(c.layer)].boundary[std::size_t(c.node)].im, c.from);
        b.up(c.x + 3, c.to);
        const complexM p = b.model.layers[std::size_t(c.layer)].boundary[std::size_t(c.node)];
        EXPECT_EQ(p.re, c.x) << c.layer << "/" << c.node << " to " << c.to;
        EXPECT_EQ(p.im, c.expected) << c.layer << "/" << c.node << " to " << c.to;
        EXPECT_EQ(b.ed.pickedlayerstate, -1);
    }
}

// --- boundary drawing --------------------------------------------------------------------------

TEST(MeshEditor, BoundaryDrawingTakesTheClicksAndLeavesNoMode)
{
    Bench b;
    b.host.drawing = true;
    b.view.cursorvalue = 4;
    b.click(12, 7, L);
    b.click(22, 8, R, kButtonRight);
    ASSERT_EQ(b.host.boundary.size(), 2u);
    EXPECT_EQ(b.host.boundary[0], (std::tuple<double, double, bool>{12, 7, false}));
    EXPECT_EQ(b.host.boundary[1], (std::tuple<double, double, bool>{22, 8, true}));
    EXPECT_EQ(b.view.editmode, kModeNone);
    EXPECT_EQ(b.cell(1, 0), 0); // no cell written
    EXPECT_TRUE(b.host.cellMenus.empty());
    b.move(30, 9, 0);
    EXPECT_GE(b.host.rubbers, 1);

    // Drawing over: mode 0 does nothing over the cells.
    b.host.drawing = false;
    b.clickCell(1, 0, L);
    EXPECT_EQ(b.cell(1, 0), 0);
}

TEST(MeshEditor, ASecondPressWithCtrlStillReturnsToTheFirstMode)
{
    Bench b(5, 4);
    b.cell(1, 1) = 5;
    b.model.selected[1][1] = true;
    b.view.editmode = kModeWand;
    b.down(Bench::centre(1), Bench::centre(1), C | L);
    b.ed.mouseDown(Bench::at(Bench::centre(1), Bench::centre(1), C | L | R, kButtonRight));
    b.up(Bench::centre(1), Bench::centre(1), C);
    EXPECT_EQ(b.view.editmode, kModeWand);
    EXPECT_FALSE(b.ed.tempmode);
    EXPECT_EQ(b.model.grids.size(), 1u);
}

}  // namespace KESTRANE_UNITY_ID
