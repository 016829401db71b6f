// A priori boundaries in the main window: "Set boundaries" and its tool window, drawing on the
// contour and the block section, the traced isoline offered as a boundary or copied, ".bnd"
// files through the tool window, and the boundaries the inversion receives.

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QMouseEvent>
#include <QClipboard>
#include <QGuiApplication>
#include <QTemporaryDir>
#include <QTest>
#include <QToolBar>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "app/boundary_mode.h"
#include "app/main_commands.h"
#include "app/main_form.h"
#include "app/main_menu.h"
#include "app/main_window_views.h"
#include "app/section_presentation.h"
#include "app_test_util.h"
#include "charts/contour/pseudo_section.h"
#include "charts/plot/series.h"
#include "charts/section2d/mesh_section.h"
#include "charts/settings_text.h"
#include "engine/res_forward_invers.h"

using namespace kestrane;

namespace KESTRANE_UNITY_ID {

namespace fs = std::filesystem;

const std::filesystem::path &kExample = kestrane::test::kExampleData;

// Binary mode keeps each "\r\n" as it stands on every platform, which the split into lines in the
// file test relies on. A file that can't be opened gives an empty string rather than an error, so
// the caller has to check for that.
std::string readBytes(const QString &file)
{
    std::ifstream in(file.toStdString(), std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// A window with the example's first line calculated.
struct Window {
    kestrane::test::TestMainWindow w;
    // Set last in the constructor and tied to the form inside w, so it is good only while this
    // Window lives.
    BoundaryMode *mode = nullptr;

    Window()
    {
        w->commands().arguments = [] { return QStringList(); };
        // A constructor can't use the ASSERT macros, because they return a value-less "return"
        // that gtest allows only in void functions. A failed open is therefore recorded, with the
        // prompter's errors as its text, and construction goes on.
        EXPECT_TRUE(w->commands().OpenData(QString::fromStdString(kExample.string())))
            << w.prompter.errors.join("|").toStdString();
        // The calculation is started only when opening the data has not already left modelchanged
        // set.
        if (!w->state().modelchanged)
            w->views().menus->action("SpeedButton6")->trigger();
        mode = &boundaryMode(*w.form);
    }
    MainWindowData &data() { return w->data(); }
    // A model that varies, so that its contour section has isolines to trace.
    void sloping()
    {
        // Each cell gets i + 2j, so g[1][2] is 5: the values rise by one along the first index and
        // by two along the second, and no two neighbours along an index are equal. The grid is
        // written directly, so the sections have to be redrawn afterwards.
        ararofdoubleM &g = w->state().mesh.grids[0];
        for (std::size_t i = 0; i < g.size(); ++i)
            for (std::size_t j = 0; j < g[i].size(); ++j)
                g[i][j] = double(i) + 2.0 * double(j);
        w->views().sections->RedrawModel();
    }
    void trigger(const char *name) { w->views().menus->action(name)->trigger(); }
    // The contour section shown, the boundary mode on, the tool window shown.
    TPseudoSection2d &contourInMode()
    {
        trigger("Setboundaries1");
        trigger("Contoursection1");
        TPseudoSection2d &c = *w->views().contourSection;
        // A fixed size followed by a layout comes before any use of pictureAt, which reads the
        // picture rectangle as it is at that moment.
        c.resize(800, 400);
        c.relayout();
        sloping();
        // The button is a toggle: a second trigger leaves the mode again. Call this helper once
        // per window.
        mode->modeButton->trigger();
        return c;
    }
};

// Turns fractions of the picture into a widget pixel, cut down to whole pixels: with left 50 and
// width 600, fx 0.2 gives 170. Keep the fractions below 1, since 1 lands one pixel past the right
// or bottom edge.
QPoint pictureAt(const TPseudoSection2d &c, double fx, double fy)
{
    const QRect r = c.pictureRect();
    return {r.left() + int(r.width() * fx), r.top() + int(r.height() * fy)};
}

// A mouse move with no button held, sent to the widget itself (QTest moves the cursor for it).
void hover(QWidget *w, QPoint p)
{
    // sendEvent delivers the event before it returns and does not take ownership, so an event on
    // the stack will do and the result can be checked straight away.
    QMouseEvent e(QEvent::MouseMove, p, w->mapToGlobal(p), Qt::NoButton, Qt::NoButton,
                  Qt::NoModifier);
    QApplication::sendEvent(w, &e);
}

// The horizontal value goes into re and the vertical one into im. The conversion uses the axes as
// they stand at the call, so a point converted after an axis has changed scale would no longer
// match a node placed earlier.
complexM valueAt(const TPseudoSection2d &c, QPoint p)
{
    return {c.data().axis(c.imagetool->horizAxis).pixelToValue(p.x()),
            c.data().axis(c.imagetool->vertAxis).pixelToValue(p.y())};
}

TEST(BoundaryMode, SetBoundariesShowsTheToolsOnlyForACalculatedSection)
{
    // This window has no data loaded. The menu item is enabled all the same, so it is the handler
    // that has to keep the tool window hidden.
    kestrane::test::TestMainWindow w;
    QAction *item = w->views().menus->action("Setboundaries1");
    ASSERT_TRUE(item->isEnabled());
    BoundaryMode &mode = boundaryMode(*w.form);
    item->trigger();
    EXPECT_TRUE(mode.toolWindow->isHidden());

    Window loaded;
    loaded.trigger("Setboundaries1");
    EXPECT_FALSE(loaded.mode->toolWindow->isHidden());
    EXPECT_EQ(loaded.mode->toolWindow->actions().size(), 5);
    // The commands of the tools do nothing outside the mode.
    loaded.mode->addButton->trigger();
    EXPECT_FALSE(loaded.mode->addButton->isChecked());
    EXPECT_TRUE(loaded.data().boundseries.empty());
    loaded.mode->modeButton->trigger();
    EXPECT_TRUE(loaded.data().boundmode);
    EXPECT_TRUE(loaded.mode->modeButton->isChecked());
    loaded.mode->modeButton->trigger();
    EXPECT_FALSE(loaded.data().boundmode);
}

TEST(BoundaryMode, ClicksOnTheContourSectionDrawABoundary)
{
    Window win;
    TPseudoSection2d &c = win.contourInMode();
    ASSERT_TRUE(win.data().boundmode);
    win.mode->addButton->trigger();
    ASSERT_TRUE(win.mode->addButton->isChecked());
    // The boundary exists, empty, as soon as the add button is on, before the first click. The
    // list holds pointers, so the reference taken next stays good as long as this boundary is not
    // removed or replaced by a load.
    ASSERT_EQ(win.data().boundseries.size(), 1u);
    plot::LineSeries &b = *win.data().boundseries[0];
    EXPECT_GE(c.data().indexOf(&b), 0);

    const QPoint p1 = pictureAt(c, 0.2, 0.3), p2 = pictureAt(c, 0.5, 0.5), p3 = pictureAt(c, 0.8, 0.4);
    QTest::mouseClick(&c, Qt::LeftButton, Qt::NoModifier, p1);
    hover(&c, p2);
    // The rubber line runs from the last node to the mouse.
    ASSERT_EQ(win.data().isoseries->count(), 2);
    EXPECT_DOUBLE_EQ(win.data().isoseries->xValue(1), valueAt(c, p2).re);
    QTest::mouseClick(&c, Qt::LeftButton, Qt::NoModifier, p2);
    EXPECT_TRUE(win.mode->addButton->isChecked());
    // A right click adds its node and ends the boundary.
    QTest::mouseClick(&c, Qt::RightButton, Qt::NoModifier, p3);
    EXPECT_FALSE(win.mode->addButton->isChecked());
    ASSERT_EQ(b.count(), 3);
    const QPoint expected[] = {p1, p2, p3};
    for (int i = 0; i < 3; ++i) {
        // Exact equality is fair here because the expected value comes from the same pixel through
        // the axes' own conversion.
        EXPECT_DOUBLE_EQ(b.xValue(i), valueAt(c, expected[i]).re) << i;
        EXPECT_DOUBLE_EQ(b.yValue(i), valueAt(c, expected[i]).im) << i;
    }
    // Not drawing: a click adds nothing.
    QTest::mouseClick(&c, Qt::LeftButton, Qt::NoModifier, p2);
    EXPECT_EQ(b.count(), 3);
    // The right click above served to end the boundary and must not have left the section's popup
    // menu open.
    EXPECT_FALSE(c.popupmenu->isVisible());
}

TEST(BoundaryMode, NoToTheTracedIsolineKeepsDrawingYesTakesIt)
{
    Window win;
    TPseudoSection2d &c = win.contourInMode();
    win.mode->addButton->trigger();
    plot::LineSeries &b = *win.data().boundseries.at(0);
    const QPoint p = pictureAt(c, 0.5, 0.5);
    // One ordinary node first: the count of 1 then shows that a No adds nothing and also takes
    // nothing away.
    QTest::mouseClick(&c, Qt::LeftButton, Qt::NoModifier, pictureAt(c, 0.1, 0.1));
    ASSERT_EQ(b.count(), 1);

    // The answer has to be in place before the click, because the question is put while mouseClick
    // is still running and the test can't step in between.
    win.w.prompter.answers = {Prompter::Answer::No};
    QTest::mouseClick(&c, Qt::LeftButton, Qt::ControlModifier, p);
    ASSERT_EQ(win.w.prompter.questions.size(), 1);
    EXPECT_EQ(win.w.prompter.questions[0], QStringLiteral("Use this boundary?"));
    EXPECT_EQ(b.count(), 1);
    EXPECT_TRUE(win.mode->addButton->isChecked());
    EXPECT_EQ(win.mode->isotrace, nullptr);

    win.w.prompter.answers = {Prompter::Answer::Yes};
    QTest::mouseClick(&c, Qt::LeftButton, Qt::ControlModifier, p);
    // The number of nodes depends on the isoline traced, so only a lower bound is checked. Unlike
    // No, Yes also ends the drawing, which the unchecked add button shows.
    EXPECT_GE(b.count(), 2);
    EXPECT_FALSE(win.mode->addButton->isChecked());
    EXPECT_EQ(win.mode->isotrace, nullptr);
}

TEST(BoundaryMode, AClickWhileDrawingWithNoBoundaryDoesNothing)
{
    Window win;
    TPseudoSection2d &c = win.contourInMode();
    win.mode->addButton->trigger();
    // Removing the boundary while the add button is on leaves drawing active with nothing to draw
    // into. The two assertions confirm that state; without it the clicks below would prove
    // nothing.
    win.mode->removeButton->trigger();
    ASSERT_TRUE(win.data().boundseries.empty());
    ASSERT_TRUE(win.mode->addButton->isChecked());
    // Counted after the removal, so a rubber line or trace added to the chart by either click
    // would show up as a difference.
    const int before = c.data().seriesCount();
    QTest::mouseClick(&c, Qt::LeftButton, Qt::NoModifier, pictureAt(c, 0.5, 0.5));
    QTest::mouseClick(&c, Qt::LeftButton, Qt::ControlModifier, pictureAt(c, 0.5, 0.5));
    EXPECT_TRUE(win.data().boundseries.empty());
    EXPECT_EQ(c.data().seriesCount(), before);
    EXPECT_TRUE(win.w.prompter.questions.isEmpty());
}

TEST(BoundaryMode, ClicksOnTheBlockSectionDrawABoundary)
{
    Window win;
    win.trigger("Setboundaries1");
    TTModelSection2d &s = *win.w->views().blockSection;
    s.resize(800, 400);
    // The layout has to follow the resize, since the plot rectangle read below comes from it.
    s.relayout();
    win.mode->modeButton->trigger();
    win.mode->addButton->trigger();
    ASSERT_TRUE(s.boundarydrawing);
    const QRectF plot = s.data().layout().plotRect;
    // The second point is 60 pixels right of and 20 below the centre. The left click adds one
    // node, and the right click adds the other and ends the drawing, which makes the two nodes
    // checked.
    const QPoint a = plot.center().toPoint(), b = a + QPoint(60, 20);
    QTest::mouseClick(&s, Qt::LeftButton, Qt::NoModifier, a);
    QTest::mouseClick(&s, Qt::RightButton, Qt::NoModifier, b);
    ASSERT_EQ(win.data().boundseries.size(), 1u);
    EXPECT_EQ(win.data().boundseries[0]->count(), 2);
    EXPECT_GE(s.data().indexOf(win.data().boundseries[0]), 0);
    EXPECT_FALSE(s.boundarydrawing);

    // The section type follows: the boundaries go to the contour section.
    win.trigger("Contoursection1");
    // indexOf is negative for a series that is not in the chart. The pair of checks shows that the
    // boundary has moved, not merely been added to a second chart.
    EXPECT_GE(win.w->views().contourSection->data().indexOf(win.data().boundseries[0]), 0);
    EXPECT_LT(s.data().indexOf(win.data().boundseries[0]), 0);
    // The polygonal and layered modes leave the boundary mode.
    LeaveBoundaryMode(*win.w.form);
    EXPECT_FALSE(win.data().boundmode);
    EXPECT_FALSE(win.mode->modeButton->isChecked());
}

TEST(BoundaryMode, CtrlClickOutsideTheModeCopiesTheTracedIsoline)
{
    Window win;
    win.trigger("Contoursection1");
    TPseudoSection2d &c = *win.w->views().contourSection;
    c.resize(800, 400);
    c.relayout();
    win.sloping();
    survey &s = win.w->state().survdata;
    // A reference, so the polylines assigned in the loop go into the survey's active line itself.
    tlinesd &line = s.lines[std::size_t(s.activeline)];
    const double d = win.w->views().blockSection->leftAxis().DisplayOffset;

    struct Case {
        const char *what;
        arofcomplexM polyline;
        int columns;
    };
    // Without a plan polyline a row has three columns, and with one it gains two for the plan
    // point. Both ends of the polyline have 1000 as their first coordinate, so column 3, counted
    // from 0, must read 1000 wherever the point falls along it.
    const Case cases[] = {
        {"profile line", {}, 3},
        {"plan line", {{1000, 2000}, {1000, 5000}}, 5},
    };
    for (const Case &k : cases) {
        line.polyline = k.polyline;
        // Cleared for each case, or the text of the first could pass for that of the second.
        QGuiApplication::clipboard()->clear();
        QTest::mouseClick(&c, Qt::LeftButton, Qt::ControlModifier, pictureAt(c, 0.5, 0.5));
        const QString text = QGuiApplication::clipboard()->text();
        ASSERT_FALSE(text.isEmpty()) << k.what;
        ASSERT_TRUE(text.endsWith(QStringLiteral("\r\n"))) << k.what;
        const QStringList rows = text.split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
        ASSERT_GE(rows.size(), 2) << k.what;
        for (const QString &row : rows) {
            const QStringList cols = row.split(QLatin1Char('\t'));
            // Fatal on purpose: cols[3] is read next and needs the row to be long enough.
            ASSERT_EQ(cols.size(), k.columns) << k.what;
            if (k.columns == 5) {
                // The plan point lies on the line's plan polyline.
                EXPECT_DOUBLE_EQ(cols[3].toDouble(), 1000.0) << k.what;
            }
        }
        // The trace stays shown while the button is held; the release freed it.
        EXPECT_EQ(win.mode->isotrace, nullptr);
    }
    EXPECT_TRUE(win.data().boundseries.empty());

    // The second column is minus the depth plus the offset.
    const QString one = IsolineClipboardText({{10, 5}, {20.5, -3}}, {}, 1.25, d);
    // With an offset of 2 the second column would read -7 for depth 5 and 1 for depth -3. The
    // value 1.25 is repeated on both rows, and the empty polyline keeps them to three columns.
    EXPECT_EQ(one, QStringLiteral("10\t%1\t1.25\r\n20.5\t%2\t1.25\r\n")
                       .arg(FloatToStrGeneral(-(5 + d)), FloatToStrGeneral(-(-3 + d))));
}

TEST(BoundaryMode, BoundaryFilesThroughTheToolWindow)
{
    Window win;
    win.contourInMode();
    QTemporaryDir dir;
    // Boundaries of 3 and 0 nodes.
    win.mode->addButton->trigger();
    plot::LineSeries *first = win.data().boundseries.at(0);
    // The nodes are added directly rather than by clicks, so the exact values are known when the
    // file is read back.
    first->addXY(10, 5);
    first->addXY(20, 6);
    first->addXY(30, 7);
    first->color = plot::kColorRed;
    // The first trigger switches drawing off and so ends the first boundary; the second starts a
    // new one, which stays empty.
    win.mode->addButton->trigger();
    win.mode->addButton->trigger();
    ASSERT_EQ(win.data().boundseries.size(), 2u);
    // The name chosen ends in ".txt" but the file is looked for as "b.bnd": saving replaces the
    // extension.
    win.mode->chooseSaveFile = [&dir] { return dir.filePath(QStringLiteral("b.txt")); };
    win.mode->saveButton->trigger();
    const QString file = dir.filePath(QStringLiteral("b.bnd"));
    const std::string bytes = readBytes(file);
    ASSERT_FALSE(bytes.empty());
    QStringList lines = QString::fromStdString(bytes).split(QStringLiteral("\r\n"));
    // A boundary takes two lines, its nodes and then its look. Two boundaries make four lines, and
    // the split adds an empty string after the last "\r\n". The boundary with no nodes gives the
    // empty line at index 2.
    ASSERT_EQ(lines.size(), 5); // four lines and the end of the last
    EXPECT_TRUE(lines[2].isEmpty());
    EXPECT_EQ(lines[1], SeriesToStr(first));

    // Loading gives one boundary with its look.
    win.mode->chooseOpenFile = [&file] { return file; };
    win.mode->loadButton->trigger();
    // The load replaces the list and drops the boundary that had no nodes, so two become one. The
    // pointer "first" must not be used from here on.
    ASSERT_EQ(win.data().boundseries.size(), 1u);
    const plot::LineSeries &loaded = *win.data().boundseries[0];
    ASSERT_EQ(loaded.count(), 3);
    EXPECT_DOUBLE_EQ(loaded.xValue(2), 30.0);
    EXPECT_DOUBLE_EQ(loaded.yValue(2), 7.0);
    EXPECT_EQ(loaded.color, plot::kColorRed);
    EXPECT_TRUE(win.w.prompter.errors.isEmpty());

    // A cut or missing file is reported and leaves the boundaries as they were.
    const QString cut = dir.filePath(QStringLiteral("cut.bnd"));
    // The third line has nodes but no look after it, so the file stops inside its second boundary.
    // The temporary stream is closed at the end of this statement, before the file is loaded.
    std::ofstream(cut.toStdString(), std::ios::binary) << "1 2 3 4\r\nlook\r\n5 6 7 8\r\n";
    for (const QString &bad : {cut, dir.filePath(QStringLiteral("missing.bnd"))}) {
        win.w.prompter.errors.clear();
        // The lambda refers to the loop variable, so it may be called only within this pass; the
        // next pass, or the code after the loop, puts in another.
        win.mode->chooseOpenFile = [&bad] { return bad; };
        win.mode->loadButton->trigger();
        EXPECT_EQ(win.w.prompter.errors.size(), 1) << bad.toStdString();
        ASSERT_EQ(win.data().boundseries.size(), 1u);
        // Three nodes mean the old boundary is still there. The cut file's complete first
        // boundary, four numbers, would have given two.
        EXPECT_EQ(win.data().boundseries[0]->count(), 3);
    }

    // Five numbers load as two nodes; a look that does not read gives the default look.
    const QString odd = dir.filePath(QStringLiteral("odd.bnd"));
    std::ofstream(odd.toStdString(), std::ios::binary) << "1 2 3 4 5\r\nLine~x~y~z\r\n";
    win.mode->chooseOpenFile = [&odd] { return odd; };
    win.mode->loadButton->trigger();
    ASSERT_EQ(win.data().boundseries.size(), 1u);
    const plot::LineSeries &two = *win.data().boundseries[0];
    // The fifth number has no partner and is dropped. The count of 2 also shows that this load
    // went through and replaced the boundary of three nodes.
    EXPECT_EQ(two.count(), 2);
    EXPECT_EQ(two.color, plot::kColorBlack);
    EXPECT_EQ(two.pointer.horizSize, 1);
    EXPECT_TRUE(two.NoAutoX);
}

TEST(BoundaryMode, TheInversionTakesTheBoundariesOfTwoNodesOrMore)
{
    Window win;
    win.contourInMode();
    win.mode->addButton->trigger();
    // This boundary is left with a single node. The two triggers that follow end it and start the
    // second, which gets two nodes.
    win.data().boundseries.back()->addXY(10, 5);
    win.mode->addButton->trigger();
    win.mode->addButton->trigger();
    win.data().boundseries.back()->addXY(10, 5);
    win.data().boundseries.back()->addXY(50, 9);
    win.mode->addButton->trigger();
    ASSERT_EQ(win.data().boundseries.size(), 2u);
    // Two boundaries go in and one comes out: the one with a single node is left out.
    const std::vector<arofcomplexM> lines = BoundaryPoints(win.data().boundseries);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].size(), 2u);

    win.w->state().inversion.IterNumb = 1;
    win.trigger("abcToolbarButton1");
    EXPECT_TRUE(win.w->state().inversion.switches.aprioriBoundaries);
    ASSERT_EQ(win.w->engine().Boundaries.Lines.size(), 1u);
    // The 50 is the second node of the longer boundary, so it is the right one that reached the
    // engine.
    EXPECT_DOUBLE_EQ(win.w->engine().Boundaries.Lines[0][1].re, 50.0);

    // Out of the mode the inversion runs without them.
    win.mode->modeButton->trigger();
    win.trigger("abcToolbarButton1");
    // The switch was true after the first run and is false after this one, so it follows the mode
    // at each run instead of staying set.
    EXPECT_FALSE(win.w->state().inversion.switches.aprioriBoundaries);
}

}  // namespace KESTRANE_UNITY_ID
