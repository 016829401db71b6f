// The polygonal modelling mode in the main window on the example data: the mode buttons, the
// polygon tools drawing a body, the recalculation, the "Modeling" menu, the polygon clipboard and
// the polygon inversion's menu; and the drawing helpers' rules.

#include "app/polygon_mode.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QDialog>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QToolBar>

#include <cmath>
#include <filesystem>
#include <functional>

#include "app/main_commands.h"
#include "app/main_form.h"
#include "app/main_menu.h"
#include "app/main_window_views.h"
#include "app/polygon_drawing.h"
#include "app/section_presentation.h"
#include "app/status_bar.h"
#include "app_test_util.h"
#include "charts/polygon/polygon_chart.h"
#include "charts/section2d/mesh_section.h"
#include "dialog_watch.h"
#include "engine/res_forward_invers.h"

#pragma push_macro("slots")
#undef slots
#include "engine/polygon_field.h"
#pragma pop_macro("slots")
#undef slots

using namespace kestrane;

namespace KESTRANE_UNITY_ID {

namespace fs = std::filesystem;

const std::filesystem::path &kExample = kestrane::test::kExampleData;

// Opens the example line, gives the chart a fixed size and lets the tests place mouse events in
// model coordinates. The helpers convert through the chart's current axes, so a pixel holds only
// as long as the layout it was worked out with.
struct Window {
    kestrane::test::TestMainWindow window;
    // Uses EXPECT because the ASSERT macros return from the function, which a constructor does not
    // allow.
    Window()
    {
        EXPECT_TRUE(window->commands().OpenData(QString::fromStdString(kExample.string())));
        chart().resize(800, 400);
    }
    TMainForm &form() const { return *window.form; }
    TMainForm *operator->() const { return window.form.get(); }
    QAction *action(std::string_view name) const { return window->views().menus->action(name); }
    TPolygonChart &chart() const { return *window->views().polygonChart; }
    PolygonSection &model() const { return chart().model(); }
    // Takes a place in model units. The conversion to int drops the fraction, so a node can land
    // up to a pixel away from the requested place; comparisons with drawn nodes need that margin.
    // The move comes first, so that the chart knows the mouse position before the press.
    void click(double x, double z, Qt::MouseButton button = Qt::LeftButton)
    {
        const QPoint at(int(chart().bottomAxis().valueToPixel(x)),
                        int(chart().leftAxis().valueToPixel(z)));
        QTest::mouseMove(&chart(), at);
        QTest::mousePress(&chart(), button, {}, at);
        QTest::mouseRelease(&chart(), button, {}, at);
    }
    // A rectangle drawn with "Add polygon": four clicks and a right click.
    void drawRectangle(double x0, double z0, double x1, double z1)
    {
        test::DrawPolygonRectangle(form(), x0, z0, x1, z1);
    }
    // A place in the model box, as shares of its width and depth from its top left corner.
    double boxX(double share) const
    {
        // A share of 0.3 in a box from 0 to 2000 gives 600. Shares keep the tests independent of
        // the size of the example model.
        const ModelBox b = model().box();
        return b.xmin + share * (b.xmax - b.xmin);
    }
    double boxZ(double share) const
    {
        const ModelBox b = model().box();
        return b.zmin + share * (b.zmax - b.zmin);
    }
    QPoint boxPixel(double xShare, double zShare) const
    {
        return QPoint(int(chart().bottomAxis().valueToPixel(boxX(xShare))),
                      int(chart().leftAxis().valueToPixel(boxZ(zShare))));
    }
    // The rectangle over the middle of the box, from 30 % to 60 % of its width and depth.
    void drawMiddleRectangle() { drawRectangle(boxX(0.3), boxZ(0.3), boxX(0.6), boxZ(0.6)); }
    // Counts over all groups, since a group may hold several polygons, and takes off the frame in
    // group 0. A model without even a frame would give -1.
    int polygonCount() const
    {
        int n = 0;
        for (const SPolygon &g : model().polymodel)
            n += int(g.size());
        return n - 1; // the frame
    }
};

// Needs a polygon whose density slot holds a number, as the result is dereferenced without a
// check.
double density(const Polygon &p)
{
    return *PropToDouble(p.props[kSlotDensity]);
}

// Switches to the polygons and back, and checks that the new polygon model takes over the
// horizontal range that the mesh chart was showing.
TEST(PolygonMode, TheButtonShowsThePolygonChartOverTheVisibleMeshRange)
{
    Window w;
    QAction *polygon = w.action("SpeedButton9");
    ASSERT_TRUE(polygon->isEnabled());
    const plot::Axis &b = w->views().blockSection->bottomAxis();
    // Sorted, because an axis may be set to run from its larger value to its smaller one.
    const double xmin = std::min(b.Minimum, b.Maximum), xmax = std::max(b.Minimum, b.Maximum);
    polygon->trigger();
    EXPECT_FALSE(w.chart().isHidden());
    EXPECT_TRUE(w->views().blockSection->isHidden());
    EXPECT_TRUE(polygon->isChecked());
    EXPECT_FALSE(w.action("SpeedButton20")->isChecked());
    EXPECT_TRUE(w->views().menus->menu("Modeling1")->menuAction()->isVisible());
    EXPECT_TRUE(w->commands().polygonChartVisible());
    EXPECT_NEAR(w.model().xmin, xmin, 1e-9);
    EXPECT_NEAR(w.model().xmax, xmax, 1e-9);
    ASSERT_FALSE(w.model().polymodel.empty());
    // Before anything is drawn the model holds just the frame, with a density of 0.
    EXPECT_DOUBLE_EQ(density(w.model().polymodel[0][0]), 0.0);
    EXPECT_EQ(w.polygonCount(), 0);

    // Back to the mesh.
    w.action("SpeedButton20")->trigger();
    EXPECT_TRUE(w.chart().isHidden());
    EXPECT_FALSE(w->views().blockSection->isHidden());
    EXPECT_FALSE(w->views().menus->menu("Modeling1")->menuAction()->isVisible());
    EXPECT_TRUE(w.action("SpeedButton20")->isChecked());
}

// Each button chooses the tool of its number, from 0 to 11. Pressing the button of the tool in use
// puts it down, which the view shows as -1.
TEST(PolygonMode, EveryToolIsReachableFromItsButton)
{
    Window w;
    w.action("SpeedButton9")->trigger();
    for (int tool = 0; tool <= 11; ++tool) {
        QAction *a = PolygonToolButton(w.form(), tool);
        ASSERT_NE(a, nullptr) << tool;
        a->trigger();
        EXPECT_EQ(w.chart().view().tool, tool);
    }
    PolygonToolButton(w.form(), 11)->trigger(); // pressed again: no tool
    EXPECT_EQ(w.chart().view().tool, -1);
}

TEST(PolygonMode, ADrawnRectangleRecalculatesTheCurveAsThePolygonFieldGivesIt)
{
    Window w;
    w.action("SpeedButton9")->trigger();
    // A new polygon takes its values from the defaults, so the density has to be set before the
    // drawing.
    w.model().defaultprops.slots[kSlotDensity] = 0.3;
    w.drawMiddleRectangle();
    ASSERT_EQ(w.polygonCount(), 1);

    // A reference to the window's live survey, while expected is a copy for the direct calculation
    // to write into.
    survey &s = w->state().survdata;
    ASSERT_FALSE(s.linepoints.empty());
    survey expected = s;
    const PolygonModelView view {w.model().polymodel, w.model().nodelist, w.model().box(),
                                 w->state().mesh.reliefmax};
    ararofdoubleM none;
    // Using the window's own pool and polygon options makes both calculations run alike, so the
    // results can be compared as equal doubles without a wider tolerance.
    ForwardService &fs = w->commands().forwardService();
    ASSERT_TRUE(CalcForwardPolygons(expected, view, none, {}, fs.pool(), fs.progress(),
                                    fs.polygonOptions()));
    double largest = 0;
    for (std::size_t i = 0; i < s.linepoints.size(); ++i) {
        EXPECT_DOUBLE_EQ(s.linepoints[i].gravcalc, expected.linepoints[i].gravcalc) << i;
        largest = std::max(largest, std::abs(s.linepoints[i].gravcalc));
    }
    // Without this, two curves of zeros would also agree.
    EXPECT_GT(largest, 0.0);

    // "Mesh mode" keeps the polygons in the line; a line switch and back brings them again.
    // (Slot 0 names the polygon's shape, which changes with every rebuild of the shapes.)
    const auto rings = [](const AllSpolygon &polys) {
        std::vector<std::pair<arofintM, double>> out;
        for (const SPolygon &g : polys)
            for (const Polygon &p : g)
                out.push_back({p.nodes, density(p)});
        return out;
    };
    // Both are copies, because the switches below replace the contents of the model they were
    // taken from.
    const auto drawn = rings(w.model().polymodel);
    const Tnodes drawnNodes = w.model().nodelist;
    w.action("SpeedButton20")->trigger();
    EXPECT_EQ(rings(s.lines[std::size_t(s.activeline)].polygons), drawn);
    EXPECT_EQ(s.lines[std::size_t(s.activeline)].nodes, drawnNodes);
    w.action("SpeedButton9")->trigger();
    ASSERT_GE(s.lines.size(), 2u);
    w->commands().selectLine(1, true);
    EXPECT_EQ(w.polygonCount(), 0);
    EXPECT_FALSE(w.chart().isHidden());
    w->commands().selectLine(0, true);
    EXPECT_EQ(rings(w.model().polymodel), drawn);
    EXPECT_EQ(w.model().nodelist, drawnNodes);
}

// Unticks the mark, draws a body and compares the curve with a direct calculation, then starts a
// second window to see the mark ticked again.
TEST(PolygonMode, AutoRecalcIsAMarkThatChangesNothing)
{
    Window w;
    QAction *autoRecalc = w.action("Autorecalc1");
    w.action("SpeedButton9")->trigger();
    ASSERT_TRUE(autoRecalc->isVisible());
    ASSERT_TRUE(autoRecalc->isEnabled());
    EXPECT_TRUE(autoRecalc->isChecked());
    EXPECT_EQ(autoRecalc->whatsThis(),
              "A mark that changes nothing: every polygon edit recalculates the field anyway. It "
              "is stored nowhere and is on at each start.");
    autoRecalc->trigger();
    ASSERT_FALSE(autoRecalc->isChecked());

    // Unticked, a drawn body still gives its field at once.
    w.model().defaultprops.slots[kSlotDensity] = 0.3;
    w.drawMiddleRectangle();
    ASSERT_EQ(w.polygonCount(), 1);
    survey expected = w->state().survdata;
    const PolygonModelView view {w.model().polymodel, w.model().nodelist, w.model().box(),
                                 w->state().mesh.reliefmax};
    ararofdoubleM none;
    ForwardService &fs = w->commands().forwardService();
    ASSERT_TRUE(CalcForwardPolygons(expected, view, none, {}, fs.pool(), fs.progress(),
                                    fs.polygonOptions()));
    const survey &s = w->state().survdata;
    double largest = 0;
    for (std::size_t i = 0; i < s.linepoints.size(); ++i) {
        EXPECT_DOUBLE_EQ(s.linepoints[i].gravcalc, expected.linepoints[i].gravcalc) << i;
        largest = std::max(largest, std::abs(s.linepoints[i].gravcalc));
    }
    EXPECT_GT(largest, 0.0);

    // Stored nowhere: the next start has it ticked again.
    w.form().close();
    // The second form reads the same settings file as the one just closed, so a stored mark would
    // come back unticked.
    MainFormContext c;
    c.settingsFile = w.window.settings.file();
    c.prompter = &w.window.prompter;
    c.threads = 1;
    c.terminate = [] { };
    TMainForm again(std::move(c));
    EXPECT_TRUE(again.views().menus->action("Autorecalc1")->isChecked());
}

// Makes the body's own field the data, spoils its density from 0.3 to 0.1 and lets the inversion
// find the first value again.
TEST(PolygonMode, ParInversionRecoversTheDensityOfARectangle)
{
    Window w;
    w.action("SpeedButton9")->trigger();
    w.model().defaultprops.slots[kSlotDensity] = 0.3;
    const ModelBox box = w.model().box();
    const double width = box.xmax - box.xmin, depth = box.zmax - box.zmin;
    w.drawRectangle(box.xmin + 0.4 * width, box.zmin + 0.2 * depth, box.xmin + 0.6 * width,
                    box.zmin + 0.5 * depth);
    ASSERT_EQ(w.polygonCount(), 1);
    // The data are the field of this body.
    for (obs &p : w->state().survdata.linepoints) {
        // Missing readings stay missing; just the valid ones are replaced by the calculated field.
        if (isValid(p.grav))
            p.grav = p.gravcalc;
        if (isValid(p.mag))
            p.mag = p.magcalc;
    }
    // The search begins at group 1, behind the frame, and passes over empty groups until it meets
    // the first body.
    Polygon *body = nullptr;
    for (std::size_t g = 1; g < w.model().polymodel.size() && !body; ++g)
        if (!w.model().polymodel[g].empty())
            body = &w.model().polymodel[g][0];
    ASSERT_NE(body, nullptr);
    body->props[kSlotDensity] = 0.1;
    // The density was written past the editor, so the change has to be announced before the
    // inversion starts from it.
    w.chart().DoChangeModel();
    w->state().inversion.IterNumb = 5;
    w.action("Parametersinversion1")->trigger();
    // Looked up again, because the run may have replaced the polygon storage and the old pointer
    // with it.
    body = nullptr;
    for (std::size_t g = 1; g < w.model().polymodel.size() && !body; ++g)
        if (!w.model().polymodel[g].empty())
            body = &w.model().polymodel[g][0];
    ASSERT_NE(body, nullptr);
    EXPECT_TRUE(w.window.prompter.errors.isEmpty())
        << w.window.prompter.errors.join("|").toStdString();
    // Five iterations have to bring the density from 0.1 to within 0.001 of the 0.3 that produced
    // the data.
    EXPECT_NEAR(density(*body), 0.3, 1e-3);
    EXPECT_FALSE(w->engine().InCalc);
}

// Enters one set of sizes after another in the dialog. A refused set leaves the box as it was; the
// last set, larger on two sides, is taken.
TEST(PolygonMode, ModelSizeRefusesABadBottomAndABoxCuttingNodes)
{
    Window w;
    w.action("SpeedButton9")->trigger();
    const ModelBox box = w.model().box();
    const double width = box.xmax - box.xmin;
    w.drawMiddleRectangle();
    const ModelBox before = w.model().box();
    // Fills in the three fields and presses the button from inside the open dialog, since the
    // trigger below comes back only after the dialog has closed.
    const auto answer = [&](const QString &left, const QString &right, const QString &bottom) {
        test::DialogWatch<QDialog> watch([&](QDialog &d) {
            d.findChild<QLineEdit *>("Edit1")->setText(left);
            d.findChild<QLineEdit *>("Edit2")->setText(right);
            d.findChild<QLineEdit *>("Edit3")->setText(bottom);
            QTest::mouseClick(d.findChild<QPushButton *>("Button1"), Qt::LeftButton);
        });
        w.action("Setmodelsize1")->trigger();
        EXPECT_EQ(watch.shown, 1);
    };
    const QString l = QString::number(box.xmin), r = QString::number(box.xmax);
    // The bottom shows as a height (the left axis' factor -1): 0 or a depth above the top.
    for (const char *bottom : {"0", "100", "abc"}) {
        answer(l, r, bottom);
        EXPECT_EQ(w.model().box().zmax, before.zmax) << bottom;
    }
    // Left and right are exchanged, so the range would run backwards; the box must not change. The
    // bottom is entered as the negative of its depth.
    answer(r, l, QString::number(-box.zmax));
    EXPECT_EQ(w.model().box().xmin, before.xmin);
    // A box that cuts the rectangle off.
    answer(QString::number(box.xmin + 0.5 * width), r, QString::number(-box.zmax));
    // value(0) gives an empty string for an empty list, so a missing message fails the comparison
    // instead of stopping the program.
    EXPECT_EQ(w.window.prompter.informed.value(0), "Operation cant be applied for these sizes");
    EXPECT_EQ(w.model().box().xmin, before.xmin);
    // A larger box is taken.
    answer(QString::number(box.xmin - 100, 'g', 17), r, QString::number(-(box.zmax + 50), 'g', 17));
    EXPECT_NEAR(w.model().box().xmin, box.xmin - 100, 1e-6);
    EXPECT_NEAR(w.model().box().zmax, box.zmax + 50, 1e-6);
}

// Undo has three answers here: nothing while modelchanged is false, dropping a half-drawn polygon
// while an edit is pending, and otherwise a step back in the history.
TEST(PolygonMode, UndoWaitsForTheFirstForwardAndOnlyCancelsAnEdit)
{
    Window w;
    w.action("SpeedButton9")->trigger();
    const ModelBox box = w.model().box();
    const double width = box.xmax - box.xmin, depth = box.zmax - box.zmin;
    w.drawMiddleRectangle();
    ASSERT_EQ(w.polygonCount(), 1);

    // Before a forward calculation since the load: nothing.
    w->state().modelchanged = false;
    w.action("SpeedButton8")->trigger();
    EXPECT_EQ(w.polygonCount(), 1);
    w->state().modelchanged = true;

    // An edit under way is only cancelled ("Add polygon" is still the tool).
    ASSERT_EQ(w.chart().view().tool, 0);
    // Two corners without the closing right click leave the edit pending, so the undo has only
    // this drawing to drop and the finished rectangle stays.
    w.click(box.xmin + 0.7 * width, box.zmin + 0.3 * depth);
    w.click(box.xmin + 0.8 * width, box.zmin + 0.3 * depth);
    ASSERT_TRUE(w.chart().view().editpending);
    w.action("SpeedButton8")->trigger();
    EXPECT_FALSE(w.chart().view().editpending);
    EXPECT_EQ(w.polygonCount(), 1);

    // Then a left click takes the rectangle away and a right click brings it back; Ctrl+Z is
    // the left click.
    QWidget *undo = w->views().menus->ToolBar1->widgetForAction(w.action("SpeedButton8"));
    ASSERT_NE(undo, nullptr);
    QTest::mouseClick(undo, Qt::LeftButton);
    EXPECT_EQ(w.polygonCount(), 0);
    QTest::mouseClick(undo, Qt::RightButton);
    EXPECT_EQ(w.polygonCount(), 1);
    QTest::keyClick(&w.chart(), Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(w.polygonCount(), 0);
}

// Takes the frame's value to the mesh and back, then pastes from an empty clipboard, watching the
// undo stamps and the calculated curve.
TEST(PolygonMode, ValuesToMeshAreAnUndoStepAndPasteWithoutClipboardRecalculates)
{
    Window w;
    w.action("SpeedButton9")->trigger();
    // The frame is the only polygon, so each cell of the first mesh grid must come out as 0.25.
    w.model().polymodel[0][0].props[kSlotDensity] = 0.25;
    MeshModel &mesh = w->state().mesh;
    const auto undoBefore = mesh.undobuf.currentStamp();
    w->state().modelchanged = false;
    w.action("Setvaluestobackground1")->trigger();
    for (const auto &column : mesh.grids[0])
        for (double v : column)
            EXPECT_DOUBLE_EQ(v, 0.25);
    EXPECT_NE(mesh.undobuf.currentStamp(), undoBefore);
    EXPECT_TRUE(w->state().modelchanged);

    // Values back: the frame takes the mean, 0.25.
    w.model().polymodel[0][0].props[kSlotDensity] = 0.0;
    w.action("Getvaluesfrombackground1")->trigger();
    EXPECT_DOUBLE_EQ(density(w.model().polymodel[0][0]), 0.25);

    // The clipboard belongs to no window and outlives each of them, so it may still hold polygons
    // that another test copied.
    polybuffer() = {};
    const int stamp = w.model().undostamp();
    // An impossible reading as a marker: it can disappear only if the field is calculated again.
    w->state().survdata.linepoints.front().gravcalc = 12345;
    w.action("Pastepolygons1")->trigger();
    EXPECT_NE(w.model().undostamp(), stamp);
    EXPECT_NE(w->state().survdata.linepoints.front().gravcalc, 12345);
}

// The copy is made on one line and pasted on the next, so the clipboard has to outlast the change
// of line.
TEST(PolygonMode, CopiedPolygonsArePastedOnAnotherLine)
{
    Window w;
    w.action("SpeedButton9")->trigger();
    w.drawMiddleRectangle();
    w.action("Copypoygons1")->trigger();
    w->commands().selectLine(1, true);
    ASSERT_EQ(w.polygonCount(), 0);
    // 0 answers the shift prompt, so the copy keeps its horizontal position; No is ready for a
    // question about the model size.
    w.window.prompter.inputs.push_back("0");
    w.window.prompter.answers.push_back(Prompter::Answer::No);
    w.action("Pastepolygons1")->trigger();
    EXPECT_EQ(w.polygonCount(), 1);
    EXPECT_EQ(w.window.prompter.inputCalls.size(), 1);
}

// Both commands leave no drawn body behind. The first also gives the frame the background value in
// place of its old density.
TEST(PolygonMode, RemoveAllPolygonsLeavesTheFrameWithTheBackgroundValue)
{
    Window w;
    w.action("SpeedButton9")->trigger();
    w.drawMiddleRectangle();
    w->data().polybackground = 2.67;
    w.action("Removeallpolygons1")->trigger();
    EXPECT_EQ(w.polygonCount(), 0);
    EXPECT_DOUBLE_EQ(density(w.model().polymodel[0][0]), 2.67);
    w.drawMiddleRectangle();
    w.action("Setdefaultsize1")->trigger();
    EXPECT_EQ(w.polygonCount(), 0);
}

// Calls the helper directly first and then lets OpenData reach the same state, so the chart, both
// buttons and the block section must agree either way.
TEST(PolygonMode, LeavingOnOpenGivesTheMeshModeBack)
{
    Window w;
    w.action("SpeedButton9")->trigger();
    LeavePolygonViewOnOpen(w.form());
    EXPECT_TRUE(w.chart().isHidden());
    EXPECT_TRUE(w.action("SpeedButton20")->isChecked());
    EXPECT_FALSE(w.action("SpeedButton9")->isChecked());

    // Opening data does it.
    w.action("SpeedButton9")->trigger();
    ASSERT_FALSE(w.chart().isHidden());
    ASSERT_TRUE(w->commands().OpenData(QString::fromStdString(kExample.string())));
    EXPECT_TRUE(w.chart().isHidden());
    EXPECT_FALSE(w->views().blockSection->isHidden());
    EXPECT_TRUE(w.action("SpeedButton20")->isChecked());
}

// The limits themselves do not count as a setting: 1 and 10000000 fall back to the box width of
// 2000, as a missing value does, while 1.5 and 5000 are used as they are.
TEST(PolygonDrawing, BandWidthFromTheLineSettingOrTheBox)
{
    const ModelBox box {0, 2000, 0, 500};
    struct Case {
        double setting, width;
    } cases[] = {{5000, 5000}, {1, 2000}, {10000000, 2000}, {kMissing, 2000}, {1.5, 1.5}};
    for (const Case &c : cases)
        EXPECT_DOUBLE_EQ(InfiniteBandWidth(box, c.setting), c.width) << c.setting;
}

// A band is made for an edge whose two ends lie on the same side of the frame, so the ring below
// gives two bands from its four edges.
TEST(PolygonDrawing, BandsFollowTheSideClassesOfTheirEdges)
{
    const auto node = [](double x, double z, int cls) {
        tnode n;
        n.x = x;
        n.z = z;
        n.frameclass = cls;
        return n;
    };
    // Nodes 0, 1 and 5 are on the left side, with 1 also being the bottom corner; 2 is on the
    // bottom, 3 inside and 4 on the right.
    const Tnodes nodes = {node(0, 10, kFrameLeft),     node(0, 100, kFrameBottomLeft),
                          node(50, 100, kFrameBottom), node(50, 10, kFrameFree),
                          node(100, 10, kFrameRight),  node(0, 50, kFrameLeft)};
    // Left side to the corner: out to the left; corner to bottom: down, the corner also left.
    const auto bands = InfiniteBands({0, 1, 2, 3}, nodes, 5000, 0.1);
    // Edges 0-1 and 1-2 run along the frame. Edges 2-3 and 3-0 touch the free node 3 and give
    // nothing.
    ASSERT_EQ(bands.size(), 2u);
    // In a band, point 2 is the edge's first node moved outwards and point 3 its second. Sideways
    // the shift is the full width, 0 - 5000; downwards it is scaled by the last argument, 100 +
    // 5000 * 0.1 = 600.
    EXPECT_DOUBLE_EQ(bands[0][2].re, -5000); // a' of the left node
    EXPECT_DOUBLE_EQ(bands[0][2].im, 10);
    EXPECT_DOUBLE_EQ(bands[1][2].re, -5000); // the corner: left and down
    EXPECT_DOUBLE_EQ(bands[1][2].im, 600);
    EXPECT_DOUBLE_EQ(bands[1][3].re, 50); // the bottom node: down only
    EXPECT_DOUBLE_EQ(bands[1][3].im, 600);
    // A left-to-right edge is not extended.
    EXPECT_TRUE(InfiniteBands({5, 4}, nodes, 5000, 0.1).empty());
}

// The first argument is the scale type: 0 linear, 1 logarithmic, and 2 has no value for a row.
// Rows count from the top while values grow upwards.
TEST(PolygonDrawing, ColourBarRowsAndClicks)
{
    EXPECT_EQ(ColorBarMarkRow(0, 5, 0, 10, 0, 100), 50);
    EXPECT_EQ(ColorBarMarkRow(1, 10, 1, 100, 0, 100), 50);
    EXPECT_EQ(ColorBarMarkRow(2, 5, 0, 10, 0, 100), 0);
    EXPECT_EQ(ColorBarMarkRow(1, 0, 0, 100, 0, 100), 0); // no logarithm of 0
    // Row 25 of 100 is three quarters of the way up, which is 7.5 between 0 and 10. On the
    // logarithmic scale the middle row between 1 and 100 gives 10.
    EXPECT_DOUBLE_EQ(*ColorBarValueAt(0, 0, 10, 0, 100, 25), 7.5);
    EXPECT_NEAR(*ColorBarValueAt(1, 1, 100, 0, 100, 50), 10, 1e-9);
    EXPECT_FALSE(ColorBarValueAt(2, 0, 10, 0, 100, 25).has_value());
    // For a bar at 100 with a width of 15 the left edge is outside and the right edge, 115, still
    // inside.
    EXPECT_FALSE(OnColorBar(100, 100, 15));
    EXPECT_TRUE(OnColorBar(101, 100, 15));
    EXPECT_TRUE(OnColorBar(115, 100, 15));
    EXPECT_FALSE(OnColorBar(116, 100, 15));
}

// The polygon chart draws the mesh section's colour bar and changes that section's view, so the
// clicks go to one chart and the results are read from the other.
TEST(PolygonMode, ColourBarClicksReadoutsAndColoursFromTheScale)
{
    Window w;
    w.action("SpeedButton9")->trigger();
    TTModelSection2d &mesh = *w->views().blockSection;
    TPolygonChart &pc = w.chart();
    pc.AdjustScale();
    (void)pc.grab(); // lays the chart out as painted
    const QRectF plot = pc.data().layout().plotRect;
    // The bar begins bargap pixels right of the plot. The positions are rounded to whole pixels
    // because the mouse events carry whole pixels.
    const int a = int(std::lround(plot.right())) + mesh.bargap;
    const int top = int(std::lround(plot.top())), bottom = int(std::lround(plot.bottom()));
    const int y = (top + bottom) / 2;
    MeshView &v = mesh.view();
    // A linear scale from 0 to 2 with the cursor far outside it at 5, so an ignored click and a
    // taken one cannot be confused.
    v.scaletype = 0;
    v.minvalue = 0;
    v.maxvalue = 2;
    v.cursorvalue = 5;
    QTest::mouseClick(&pc, Qt::LeftButton, {}, QPoint(a, y)); // the bar's left edge: not on it
    EXPECT_EQ(v.cursorvalue, 5);
    QTest::mouseClick(&pc, Qt::LeftButton, {}, QPoint(a + 1, y));
    // With a minimum of 0 the value is the share of the height above the click times 2, so about 1
    // for the middle row.
    EXPECT_NEAR(v.cursorvalue, 2.0 * (bottom - y) / (bottom - top), 1e-12);
    v.scaletype = 2;
    v.cursorvalue = 5;
    QTest::mouseClick(&pc, Qt::LeftButton, {}, QPoint(a + 1, y));
    EXPECT_EQ(v.cursorvalue, 5);

    // The value of the polygon under the mouse and the position.
    w.model().defaultprops.slots[kSlotDensity] = 0.3;
    const ModelBox box = w.model().box();
    const double width = box.xmax - box.xmin, depth = box.zmax - box.zmin;
    w.drawMiddleRectangle();
    MainStatusBar &bar = *w->views().statusBar;
    // Emptied first, so a text found later was written by the mouse move.
    bar.setPanelText(1, QString());
    // 0.45 of the width and of the depth lies inside the rectangle, which covers 0.3 to 0.6 of
    // both.
    const QPoint inside(int(pc.bottomAxis().valueToPixel(box.xmin + 0.45 * width)),
                        int(pc.leftAxis().valueToPixel(box.zmin + 0.45 * depth)));
    QMouseEvent move(QEvent::MouseMove, inside, pc.mapToGlobal(inside), Qt::NoButton, Qt::NoButton,
                     Qt::NoModifier);
    QApplication::sendEvent(&pc, &move);
    EXPECT_FALSE(bar.panelText(1).isEmpty());
    EXPECT_TRUE(bar.panelText(3).endsWith(" g/cm^3")) << bar.panelText(3).toStdString();

    // "Colors from ColorScale" on: every polygon, the frame too, takes its value's colour.
    w.model().polymodel[0][0].props[kSlotDensity] = 1.5;
    v.scaletype = 0;
    QAction *colours = w.action("ColorsframColorScale1");
    // The mark may be on or off at this point. It is brought to off first, so the trigger that
    // follows switches it on and colours the polygons.
    if (colours->isChecked())
        colours->trigger();
    ASSERT_FALSE(colours->isChecked());
    colours->trigger();
    ASSERT_TRUE(colours->isChecked());
    // Slot 4 holds the colour. The frame is compared for 1.5 and the body for 0.3, so both must
    // have gone through the mesh section's scale.
    EXPECT_EQ(*PropToInt(w.model().polymodel[0][0].props[4]), mesh.ValueToColor(1.5));
    EXPECT_EQ(*PropToInt(w.model().polymodel[1][0].props[4]), mesh.ValueToColor(0.3));
}

// Sends the event straight to the chart and returns once it has been handled, so the status panels
// can be read at once and the real mouse pointer plays no part.
void moveOver(QWidget &chart, QPoint at)
{
    QMouseEvent move(QEvent::MouseMove, at, chart.mapToGlobal(at), Qt::NoButton, Qt::NoButton,
                     Qt::NoModifier);
    QApplication::sendEvent(&chart, &move);
}

// Follows the status panels over a cell, a body and the frame, and through both mode switches,
// where the readouts of the chart just hidden must disappear.
TEST(PolygonMode, PanelThreeTellsOnlyTheBodyUnderTheMouseAndASwitchEmptiesTheReadouts)
{
    Window w;
    MainStatusBar &bar = *w->views().statusBar;
    const auto readouts = [&] {
        return QStringList {bar.panelText(1), bar.panelText(3), bar.panelText(4)};
    };
    const QStringList none {QString(), QString(), QString()};

    // Mesh mode: the block section's readout of a cell.
    TTModelSection2d &section = *w->views().blockSection;
    section.resize(800, 400);
    (void)section.grab();
    // The middle between nodes 1 and 2 lies in the second column, which the panel counts as
    // cellX:2.
    const MeshModel &mesh = section.model();
    moveOver(section, QPoint(int(section.bottomAxis().valueToPixel(
                                 (mesh.xnodes[1] + mesh.xnodes[2]) / 2)),
                             int(section.leftAxis().valueToPixel(
                                 (mesh.NodeZ(1, 1) + mesh.NodeZ(1, 2)) / 2))));
    ASSERT_TRUE(bar.panelText(1).contains(QStringLiteral("cellX:2"))) << bar.panelText(1).toStdString();
    ASSERT_FALSE(bar.panelText(3).isEmpty());

    // The polygon chart shown: nothing of the block section is left.
    w.action("SpeedButton9")->trigger();
    EXPECT_EQ(readouts(), none);

    w.model().defaultprops.slots[kSlotDensity] = 0.3;
    w.drawMiddleRectangle();
    ASSERT_EQ(w.polygonCount(), 1);
    TPolygonChart &pc = w.chart();
    (void)pc.grab(); // laid out as painted
    const auto at = [&](double fx, double fz) { return w.boxPixel(fx, fz); };
    // Body and frame take turns, so each empty text must have replaced a value and not merely have
    // been empty from before.
    const struct {
        const char *where;
        QPoint at;
        const char *value;
    } cases[] = {
        {"in the body", at(0.45, 0.45), "0.3 g/cm^3"},
        {"in the frame beside it", at(0.8, 0.45), ""},
        {"in the body again", at(0.35, 0.55), "0.3 g/cm^3"},
        {"in the frame above it", at(0.45, 0.1), ""},
    };
    for (const auto &k : cases) {
        moveOver(pc, k.at);
        EXPECT_EQ(bar.panelText(3), QString::fromLatin1(k.value)) << k.where;
        EXPECT_FALSE(bar.panelText(1).isEmpty()) << k.where;
    }

    // Back to the mesh: the polygon chart's readouts go with it.
    moveOver(pc, at(0.45, 0.45));
    ASSERT_FALSE(bar.panelText(3).isEmpty());
    w.action("SpeedButton20")->trigger();
    EXPECT_EQ(readouts(), none);
}

// Pure red pixels (the drawing's lines and markers) of a picture within a rectangle.
int redPixels(const QImage &image, const QRect &within)
{
    int n = 0;
    // Clipped to the picture, because pixelColor has no valid answer for a point outside it.
    const QRect r = within.intersected(image.rect());
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x) {
            const QColor c = image.pixelColor(x, y);
            // Leaves some room for edge smoothing, which blends the pure red of a line with the
            // ground beneath it.
            if (c.red() > 200 && c.green() < 80 && c.blue() < 80)
                ++n;
        }
    return n;
}

TEST(PolygonMode, ARightClickOnTheLastCornerAddsNoSecondNode)
{
    Window w;
    w.action("SpeedButton9")->trigger();
    const ModelBox box = w.model().box();
    const double width = box.xmax - box.xmin;
    // Four left clicks on the corners and the right click on the last one, as the mouse does.
    w.drawMiddleRectangle();
    ASSERT_EQ(w.polygonCount(), 1);
    // A new polygon's group is appended at the end, so back() is the one just drawn.
    const arofintM &ring = w.model().polymodel.back()[0].nodes;
    ASSERT_EQ(ring.size(), 4u);
    const Tnodes &nodes = w.model().nodelist;
    for (std::size_t a = 0; a < ring.size(); ++a)
        for (std::size_t b = a + 1; b < ring.size(); ++b) {
            const tnode &p = nodes[std::size_t(ring[a])], &q = nodes[std::size_t(ring[b])];
            // The closing right click falls on the fourth corner. A second node there would add to
            // the ring, and its distance to that corner would be close to 0 instead of a side's
            // length.
            EXPECT_GT(std::hypot(p.x - q.x, p.z - q.z), 0.1 * width) << a << " " << b;
        }
}

// Leaves a polygon half drawn, changes the tool in three ways and checks both the stored state and
// the painted picture for remains.
TEST(PolygonMode, ADrawingDroppedByAToolChangeLeavesNoRedLines)
{
    // The same button again gives -1, no tool, while the other button and the key go straight on
    // to tools 5 and 4.
    const struct {
        const char *change;
        std::function<void(Window &)> act;
        int tool; // after the change
    } cases[] = {
        {"another tool's button", [](Window &w) { PolygonToolButton(w.form(), 5)->trigger(); }, 5},
        {"the same button again", [](Window &w) { PolygonToolButton(w.form(), 0)->trigger(); }, -1},
        {"a tool key", [](Window &w) {
             QTest::keyClick(&w.chart(), Qt::Key_D, Qt::ControlModifier);
         }, 4},
    };
    for (const auto &k : cases) {
        Window w;
        w.action("SpeedButton9")->trigger();
        TPolygonChart &pc = w.chart();
        const ModelBox box = w.model().box();
        const double width = box.xmax - box.xmin, depth = box.zmax - box.zmin;
        const auto at = [&](double fx, double fz) { return w.boxPixel(fx, fz); };
        PolygonToolButton(w.form(), 0)->trigger();
        pc.AdjustScale();
        (void)pc.grab(); // laid out as painted
        // The drawing's place: empty model under it, so no red there but the drawing's.
        const QRect area = QRect(at(0.2, 0.2), at(0.7, 0.8)).normalized();
        // A copy of the nodes from before the drawing; at the end the model must still equal it.
        const Tnodes nodes = w.model().nodelist;
        ASSERT_EQ(redPixels(pc.grab().toImage(), area), 0) << k.change;

        // Three corners and no right click, so the polygon stays open.
        w.click(box.xmin + 0.3 * width, box.zmin + 0.3 * depth);
        w.click(box.xmin + 0.6 * width, box.zmin + 0.3 * depth);
        w.click(box.xmin + 0.6 * width, box.zmin + 0.6 * depth);
        moveOver(pc, at(0.4, 0.7)); // the rubber band to the mouse
        ASSERT_EQ(w.model().nodelist.size(), nodes.size()); // nothing is in the model yet
        EXPECT_GT(redPixels(pc.grab().toImage(), area), 100) << k.change; // the drawing shows


        // Whatever the way of changing, the points, the pending edit and the red lines have to go
        // together; clearing only the state would leave the old picture on the chart.
        k.act(w);
        EXPECT_EQ(pc.view().tool, k.tool) << k.change;
        EXPECT_EQ(redPixels(pc.grab().toImage(), area), 0) << k.change;
        EXPECT_TRUE(pc.view().drawpoints.empty()) << k.change;
        EXPECT_FALSE(pc.view().editpending) << k.change;
        EXPECT_EQ(w.model().nodelist, nodes) << k.change;
        EXPECT_EQ(w.polygonCount(), 0) << k.change;
    }
}

// Switches the line, or the mode and back, in the middle of a drawing, then tries to close the
// polygon that should no longer exist.
TEST(PolygonMode, ALineOrModeSwitchDropsADrawingUnderWay)
{
    // The drawing belongs to the model it was started on: neither stored with that line nor
    // finished on the next one, and no red lines left over the model shown after the switch.
    const struct {
        const char *change;
        std::function<void(Window &)> act;
    } cases[] = {
        {"another line", [](Window &w) { w->commands().selectLine(1, true); }},
        {"mesh mode and back", [](Window &w) {
             w.action("SpeedButton20")->trigger();
             w.action("SpeedButton9")->trigger();
         }},
    };
    for (const auto &k : cases) {
        Window w;
        w.action("SpeedButton9")->trigger();
        TPolygonChart &pc = w.chart();
        PolygonToolButton(w.form(), 0)->trigger();
        pc.AdjustScale();
        (void)pc.grab(); // laid out as painted
        const ModelBox box = w.model().box();
        const double width = box.xmax - box.xmin, depth = box.zmax - box.zmin;
        const auto at = [&](double fx, double fz) { return w.boxPixel(fx, fz); };
        const QRect area = QRect(at(0.2, 0.2), at(0.7, 0.8)).normalized();
        w.click(box.xmin + 0.3 * width, box.zmin + 0.3 * depth);
        w.click(box.xmin + 0.6 * width, box.zmin + 0.3 * depth);
        w.click(box.xmin + 0.6 * width, box.zmin + 0.6 * depth);
        moveOver(pc, at(0.4, 0.7));
        // Makes sure that the drawing was visible, since the count of 0 after the switch would
        // otherwise prove nothing.
        ASSERT_GT(redPixels(pc.grab().toImage(), area), 100) << k.change; // the drawing shows

        k.act(w);
        ASSERT_FALSE(pc.isHidden()) << k.change;
        EXPECT_TRUE(pc.view().drawpoints.empty()) << k.change;
        EXPECT_FALSE(pc.view().editpending) << k.change;
        EXPECT_EQ(redPixels(pc.grab().toImage(), area), 0) << k.change;
        // A right click now closes nothing: there is no drawing left to close.
        w.click(box.xmin + 0.3 * width, box.zmin + 0.6 * depth, Qt::RightButton);
        EXPECT_EQ(w.polygonCount(), 0) << k.change;
        // Compared as a string_view, because comparing two char pointers would compare addresses.
        // Only this case has another line to go back to.
        if (std::string_view(k.change) == "another line") {
            w->commands().selectLine(0, true);
            EXPECT_EQ(w.polygonCount(), 0) << "the first line keeps no half-drawn polygon";
        }
    }
}

TEST(PolygonMode, ReleasingTheMoveNodeButtonMidDragPutsTheNodeBack)
{
    Window w;
    w.action("SpeedButton9")->trigger();
    w.drawMiddleRectangle();
    ASSERT_EQ(w.polygonCount(), 1);
    TPolygonChart &pc = w.chart();
    (void)pc.grab(); // laid out as painted
    const auto at = [&](double fx, double fz) { return w.boxPixel(fx, fz); };
    // The nodes and the undo stamp from before the drag: a dropped move has to restore the first
    // and add nothing to the second.
    const Tnodes nodes = w.model().nodelist;
    const int stamp = w.model().undostamp();
    QAction *moveNode = PolygonToolButton(w.form(), 5);
    moveNode->trigger();
    // The place 0.3, 0.3 is a corner of the rectangle. The mouse passes over it before the press,
    // as it would in real use.
    moveOver(pc, at(0.3, 0.3));
    QTest::mousePress(&pc, Qt::LeftButton, {}, at(0.3, 0.3));
    moveOver(pc, at(0.2, 0.15));
    ASSERT_NE(w.model().nodelist, nodes); // the corner follows the mouse
    // Letting go of the mouse button does not settle the move: switching the tool off afterwards
    // still puts the corner back.
    QTest::mouseRelease(&pc, Qt::LeftButton, {}, at(0.2, 0.15));

    moveNode->trigger(); // the button released: no tool
    EXPECT_EQ(pc.view().tool, -1);
    EXPECT_FALSE(pc.view().editpending);
    EXPECT_EQ(w.model().nodelist, nodes);
    EXPECT_EQ(w.model().undostamp(), stamp);
    EXPECT_EQ(redPixels(pc.grab().toImage(), QRect(at(0.1, 0.1), at(0.7, 0.7)).normalized()), 0);
}

// Covers the modeler toolbar of the mesh mode first and the smoothing command with its prompt
// second.
TEST(PolygonMode, ModelerToolsSetTheSectionsEditModeAndSmoothContoursAsks)
{
    Window w;
    TTModelSection2d &section = *w->views().blockSection;
    w.action("Showmodelertools1")->trigger();
    QToolBar *tools = w->findChild<QToolBar *>("modtools");
    ASSERT_NE(tools, nullptr);
    EXPECT_FALSE(tools->isHidden());
    // The modes do not follow the button names, for instance b3 gives 4 and b8 gives 9, so the
    // table is the place to look them up.
    const struct {
        const char *button;
        int mode;
    } cases[] = {{"b1", 1}, {"b4", 2}, {"b5", 3}, {"b3", 4},
                 {"b2", 5}, {"b7", 7}, {"b9", 8}, {"b8", 9}};
    for (const auto &c : cases) {
        QAction *b = tools->findChild<QAction *>(c.button);
        ASSERT_NE(b, nullptr) << c.button;
        b->trigger();
        EXPECT_EQ(section.view().editmode, c.mode) << c.button;
        EXPECT_TRUE(b->isChecked()) << c.button;
    }
    // b6 is different from the others: it flips the zoom flag, whatever it was, and sets the edit
    // mode back to 0.
    const bool zoom = section.AllowZoom;
    tools->findChild<QAction *>("b6")->trigger();
    EXPECT_EQ(section.AllowZoom, !zoom);
    EXPECT_EQ(section.view().editmode, 0);
    // The polygonal mode hides the window.
    w.action("SpeedButton9")->trigger();
    EXPECT_TRUE(tools->isHidden());

    // "Smooth contours": off, then on with the passes asked; a text that is no number keeps them.
    QAction *smooth = w.action("Smoothcontours1");
    // Starts from off, because the number of passes is asked for only when the smoothing is
    // switched on.
    if (smooth->isChecked())
        smooth->trigger();
    EXPECT_FALSE(w->views().sections->smoothContours);
    w.window.prompter.inputs.push_back("6.6");
    smooth->trigger();
    EXPECT_TRUE(w->views().sections->smoothContours);
    // 6.6 is rounded to 7. Later the text many leaves 7 in place, and 1e9 is cut down to the upper
    // limit of 10.
    EXPECT_EQ(w->data().smoothpasses, 7);
    // Switches the smoothing off, which asks nothing; the next scripted answer is therefore kept
    // for the trigger that switches it on.
    smooth->trigger();
    w.window.prompter.inputs.push_back("many");
    smooth->trigger();
    EXPECT_EQ(w->data().smoothpasses, 7);
    smooth->trigger();
    w.window.prompter.inputs.push_back("1e9");
    smooth->trigger();
    EXPECT_EQ(w->data().smoothpasses, 10);
}

TEST(PolygonMode, TheMeshConstructorAsksForTheModelSizeInThePolygonalMode)
{
    Window w;
    w.action("SpeedButton9")->trigger();
    int shown = 0;
    test::DialogWatch<QDialog> watch([&](QDialog &d) {
        // Adds 1 only for the model size dialog, told by its object name, so another dialog
        // opening in its place would leave the count at 0.
        shown += d.objectName() == "Tboxsetup111";
        d.reject();
    });
    w.action("Newmodel2")->trigger();
    EXPECT_EQ(shown, 1);
}

// Starts an inversion that would run for a long time and presses the run button again from inside
// it; the run must end early and leave both running flags false.
TEST(PolygonMode, ASecondPressOfRunInversionStopsThePolygonInversion)
{
    Window w;
    w.action("SpeedButton9")->trigger();
    w.model().defaultprops.slots[kSlotDensity] = 0.3;
    const ModelBox box = w.model().box();
    const double width = box.xmax - box.xmin, depth = box.zmax - box.zmin;
    w.drawRectangle(box.xmin + 0.4 * width, box.zmin + 0.2 * depth, box.xmin + 0.6 * width,
                    box.zmin + 0.5 * depth);
    for (obs &p : w->state().survdata.linepoints) {
        // Data of twice the body's field cannot be met by the starting density of 0.3, so the
        // inversion has work to do.
        if (isValid(p.grav))
            p.grav = 2 * p.gravcalc;
    }
    w->state().inversion.IterNumb = 1000;
    bool pressed = false;
    // Set before the run because the trigger does not come back until the run is over. The timer
    // fires when the calculation lets events through, and pressed records that it was still going
    // at that moment.
    QTimer::singleShot(0, [&] {
        pressed = w->engine().InCalc;
        w.action("abcToolbarButton1")->trigger();
    });
    const int before = w.model().undostamp();
    w.action("Parametersinversion1")->trigger();
    EXPECT_TRUE(pressed);
    EXPECT_FALSE(w->engine().InCalc);
    EXPECT_FALSE(w->InversionRunning());
    // One undo step per finished iteration, and far fewer than asked.
    EXPECT_LT(w.model().undostamp() - before, 10);
}

// Checks the tool keys first, then the colour bar beside the plot and the menu that a right click
// on it opens.
TEST(PolygonMode, NodeKeysChooseTheirToolsAndTheScaleIsDrawnBesideThePlot)
{
    Window w;
    w.action("SpeedButton9")->trigger();
    // Ctrl+S stands twice because a key chooses its tool and does not toggle it: the second press
    // keeps tool 5, where a second press of the button would give none.
    const struct {
        Qt::Key key;
        int tool;
    } keys[] = {{Qt::Key_F, 7}, {Qt::Key_D, 4}, {Qt::Key_S, 5}, {Qt::Key_S, 5}};
    for (const auto &k : keys) {
        QTest::keyClick(&w.chart(), k.key, Qt::ControlModifier);
        EXPECT_EQ(w.chart().view().tool, k.tool) << k.key;
        EXPECT_TRUE(PolygonToolButton(w.form(), k.tool)->isChecked());
    }

    // "Display ColorScale": the mesh section's bar right of the plot.
    TPolygonChart &pc = w.chart();
    TTModelSection2d &mesh = *w->views().blockSection;
    // Widens the right margin so that the bar has room beside the plot.
    pc.data().MarginRight = 80;
    QAction *scale = w.action("DisplayColorScale1");
    // Paints the chart anew on each call and reads the pixel in the middle of the bar, at half the
    // height of the plot.
    const auto barPixel = [&] {
        const QImage image = pc.grab().toImage();
        const QRectF plot = pc.data().layout().plotRect;
        return image.pixel(int(plot.right()) + mesh.bargap + mesh.barwidth / 2,
                           int(plot.center().y()));
    };
    // Brought to on first, so the trigger after the first reading hides the bar; its place then
    // shows the white ground.
    if (!scale->isChecked())
        scale->trigger();
    const QRgb shown = barPixel();
    scale->trigger();
    ASSERT_FALSE(scale->isChecked());
    EXPECT_EQ(barPixel(), QColor(Qt::white).rgb());
    EXPECT_NE(shown, QColor(Qt::white).rgb());

    // A right click beside the plot opens the mesh section's colour-bar menu without its
    // "Setup", half-space and cursor items, which come back afterwards.
    scale->trigger();
    (void)pc.grab();
    const QRectF plot = pc.data().layout().plotRect;
    QStringList seen;
    // Notes the visible entries while the menu is open and closes it, since nobody else would.
    test::DialogWatch<QMenu> watch([&](QMenu &m) {
        for (QAction *a : m.actions())
            if (a->isVisible() && !a->isSeparator())
                seen << a->text();
        m.close();
    });
    QTest::mouseClick(&pc, Qt::RightButton, {}, QPoint(int(plot.right()) + 20, int(plot.center().y())));
    EXPECT_EQ(watch.shown, 1);
    EXPECT_FALSE(seen.isEmpty());
    EXPECT_FALSE(seen.contains("Setup"));
    EXPECT_FALSE(seen.contains("Set cursor value"));
    // These entries are hidden on the mesh section's own menu for this one use, so they must be
    // visible again or that section would lose them.
    const QList<QAction *> items = mesh.colorbarmenu->actions();
    for (int i : {0, 7, 8, 9})
        EXPECT_TRUE(items[i]->isVisible()) << i;
}

}  // namespace KESTRANE_UNITY_ID
