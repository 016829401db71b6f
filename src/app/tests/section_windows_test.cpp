// The four-pane section window: node grids from cells, the start index of the previous and next
// buttons, and the average of the buffer sections.

#include "app/section_windows.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QMouseEvent>
#include <QToolBar>

#include <cmath>

#include "app/dialog_hub.h"
#include "app/main_commands.h"
#include "app/main_form.h"
#include "app/main_menu.h"
#include "app/main_window_views.h"
#include "app_test_util.h"
#include "charts/contour/pseudo_section.h"
#include "charts/plot/image_item.h"
#include "charts/plot/panel_preview.h"
#include "charts/polygon/polygon_chart.h"
#include "charts/section2d/mesh_section.h"
#include "dialog_watch.h"
#include "views/sect3d.h"

#pragma push_macro("slots")
#undef slots
#include "interp/main_window_state.h"
#pragma pop_macro("slots")

using namespace kestrane;

namespace KESTRANE_UNITY_ID {

// Checks the section windows at two levels: the free functions for node grids, start indexes and
// averages on small tables with known results, and then the windows themselves, fed from a viewer
// state or opened through the main menu on the example data. PaneWindow supplies that loaded main
// window, clicks menu items by name and gives write access to its mesh. Windows that hold the
// caller until closed are driven from a DialogWatch callback; the others are found in the dialog
// hub after the click and closed at the end of the test.
TEST(FourPaneWindow, NodeGridFromCellsClampsAtTheBorders)
{
    const ararofdoubleM cells {{1, 2}, {3, 4}}; // column 0 holds 1 over 2
    const ararofdoubleM nodes = NodeGridFromCells(cells, false);
    // Two cells give three nodes per direction, and a node averages the four cells around it, with
    // indexes outside the grid moved to the nearest cell: node (1, 1) is (1 + 2 + 3 + 4) / 4 =
    // 2.5, edge node (0, 1) is (1 + 2) / 2 = 1.5 and corner (0, 0) is 1.
    const ararofdoubleM expected {{1, 1.5, 2}, {2, 2.5, 3}, {3, 3.5, 4}};
    EXPECT_EQ(nodes, expected);

    const ararofdoubleM geometric = NodeGridFromCells(cells, true);
    // The geometric mean takes the same cells: the fourth root of 1 · 2 · 3 · 4 in the middle, the
    // root of 1 · 3 on the edge, and the lone cell 4 in the corner.
    EXPECT_NEAR(geometric[1][1], std::pow(24.0, 0.25), 1e-12);
    EXPECT_NEAR(geometric[1][0], std::sqrt(3.0), 1e-12);
    EXPECT_NEAR(geometric[2][2], 4, 1e-12);

    // A cell at or below 0 has no logarithm: the nodes it touches are averaged arithmetically.
    const ararofdoubleM signedCells {{-1, 2}, {3, 4}};
    // Asking for the geometric mean still gives (-1 + 2 + 3 + 4) / 4 = 2 in the middle, because
    // that node touches the cell -1; node (2, 2) touches only the cell 4.
    const ararofdoubleM mixed = NodeGridFromCells(signedCells, true);
    EXPECT_DOUBLE_EQ(mixed[0][0], -1);
    EXPECT_DOUBLE_EQ(mixed[1][1], 2);
    EXPECT_NEAR(mixed[2][2], 4, 1e-12);
    for (const arofdoubleM &c : mixed)
        for (double v : c)
            EXPECT_TRUE(std::isfinite(v));
    EXPECT_TRUE(NodeGridFromCells({}, false).empty());
}

TEST(FourPaneWindow, StartIndexOfThePreviousAndNextButtons)
{
    struct Case {
        int mode, start, last;
        int next, previous;
    };
    // For iterations and line rows, next gives the smaller of start + 1 and last - 3, previous
    // gives start - 1, and neither goes below the first index, 0 for iterations and 1 for line
    // rows. With start 5 of 6 rows, next therefore moves back to 3, the last start that still
    // fills four panes.
    const Case cases[] = {
        {BufferSectionsWindow::Iterations, 0, 2, 0, 0}, // three iterations: the start stays
        {BufferSectionsWindow::Iterations, 1, 5, 2, 0},
        {BufferSectionsWindow::Iterations, 2, 5, 2, 1}, // six: the last four are shown from 2
        {BufferSectionsWindow::LinesSections, 5, 6, 3, 4}, // rows 1 … 6
        {BufferSectionsWindow::LinesSections, 1, 3, 1, 1}, // three rows: never below row 1
        {BufferSectionsWindow::SectionsFromBuffer, 2, 9, 2, 2},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(NextStart(c.mode, c.start, c.last), c.next) << c.mode << ' ' << c.start;
        EXPECT_EQ(PreviousStart(c.mode, c.start), c.previous) << c.mode << ' ' << c.start;
    }
}

TEST(FourPaneWindow, AverageOfGrids)
{
    ararofdoubleM mean, misfit;
    const ararofdoubleM a {{1, 0}, {-2, 5}};
    AverageGrids({&a, &a}, mean, misfit);
    EXPECT_EQ(mean, a);
    EXPECT_EQ(misfit, (ararofdoubleM {{0, 0}, {0, 0}})); // 0 and a mean of 0 give 0 too
    const ararofdoubleM b {{2}}, c {{4}};
    AverageGrids({&b, &c}, mean, misfit);
    EXPECT_DOUBLE_EQ(mean[0][0], 3);
    // The mean 3 is 1 away from both values; that difference is divided by the larger of value and
    // mean, 1 / 3 for the 2 and 1 / 4 for the 4, and the two percentages average to about 29.17.
    EXPECT_NEAR(misfit[0][0], (100.0 / 3 + 100.0 / 4) / 2, 1e-12);
}

// A viewer with line rows 1 … n, each a 2 × 2 density grid over three X and three Z nodes.
void addViewerRows(Sect3dState &viewer, int n)
{
    for (int k = 1; k <= n; ++k) {
        fdata row;
        // Row k holds the cells 1 + k to 4 + k, so a pane's values tell which row it shows: row 3
        // has 4, 5, 6 and 7.
        row.params = {ararofdoubleM {{1.0 + k, 2.0 + k}, {3.0 + k, 4.0 + k}}};
        // The last X node differs by row, so a shared X range has to end at the largest one shown,
        // 106 for row 6.
        row.xnodes = {0, 50, 100.0 + k};
        row.znodes = {0, 10, 20};
        row.surfacez = {0, 0, 0};
        if (k == 6)
            row.modelfile = "/models/line six.mod2d";
        viewer.rows.push_back(row);
    }
}

TEST(FourPaneWindow, LineSectionsMoveTheStartBackToShowFour)
{
    Sect3dState viewer;
    addViewerRows(viewer, 6);
    BufferSectionsWindow d(nullptr);
    d.mode = BufferSectionsWindow::LinesSections;
    d.viewer = &viewer;
    d.depthFactor = 2;
    // Starting at 5 would leave two panes empty, so the start moves back to 6 - 3 = 3 and the
    // panes show rows 3 to 6.
    EXPECT_EQ(d.ShowLineSections(5), 4);
    EXPECT_EQ(d.position, 3);
    EXPECT_EQ(d.panes[0]->data().title.text, "Gravity contour-section 3");
    // Row 6 is the one with a model file, and its title takes the file name without the folder in
    // place of the number.
    EXPECT_EQ(d.panes[3]->data().title.text, "Gravity contour-section line six.mod2d");
    EXPECT_EQ(d.panes[0]->data().leftAxis().DisplayFactor, 2);
    // One X range over the rows shown, one colour range.
    for (TPseudoSection2d *pane : d.panes) {
        EXPECT_FALSE(pane->isHidden());
        EXPECT_EQ(pane->bottomAxis().Maximum, 106);
        EXPECT_EQ(pane->section().usermin, d.panes[0]->section().usermin);
    }
    // The geometric node mean of the density cells.
    EXPECT_NEAR(d.panes[0]->section().gridvalues[1][1], std::pow(4.0 * 5 * 6 * 7, 0.25), 1e-12);
    // Next stays at the last four; previous steps back.
    d.nextAction->trigger();
    EXPECT_EQ(d.position, 3);
    d.previousAction->trigger();
    EXPECT_EQ(d.position, 2);

    // Three rows: three panes, the fourth hidden; one row: nothing changes.
    Sect3dState three;
    addViewerRows(three, 3);
    d.viewer = &three;
    // The return value is the number of sections shown; with three rows the start cannot move back
    // below row 1, and next has nowhere to go.
    EXPECT_EQ(d.ShowLineSections(1), 3);
    EXPECT_EQ(d.position, 1);
    EXPECT_TRUE(d.panes[3]->isHidden());
    d.nextAction->trigger();
    EXPECT_EQ(d.position, 1);
    Sect3dState one;
    addViewerRows(one, 1);
    d.viewer = &one;
    // A single row is refused with 0 and the position stays at the 1 left by the call before.
    EXPECT_EQ(d.ShowLineSections(1), 0);
    EXPECT_EQ(d.position, 1);
}

struct PaneWindow {
    test::TestMainWindow window;
    PaneWindow()
    {
        EXPECT_TRUE(
            window->commands().OpenData(QString::fromStdString(test::kExampleData.string())));
    }
    // A void function because ASSERT_TRUE returns from it; the failure ends the click, not the
    // test that called it.
    void click(std::string_view name) const
    {
        QAction *a = window->views().menus->action(name);
        ASSERT_TRUE(a && a->isEnabled()) << name;
        a->trigger();
    }
    // The mesh is handed out writable from a const object, so tests can set cell values before
    // they open a window.
    MeshModel &mesh() const { return window->state().mesh; }
};

TEST(FourPaneWindow, NextAndPreviousStepThroughTheIterations)
{
    PaneWindow w;
    alliter &it = w.window->commands().iterations;
    it.method = 0;
    for (int k = 0; k < 6; ++k) {
        ararofdoubleM grid = w.mesh().grids[0];
        for (arofdoubleM &c : grid)
            c.assign(c.size(), 2.0 + k);
        it.lists[0].push_back({grid, 1.0 + k});
    }
    std::vector<int> starts;
    QString lastTitle;
    test::DialogWatch<BufferSectionsWindow> watch([&](BufferSectionsWindow &d) {
        EXPECT_FALSE(d.toolBar->isHidden());
        starts.push_back(d.position);
        for (int k = 0; k < 3; ++k) {
            d.nextAction->trigger();
            starts.push_back(d.position);
        }
        lastTitle = d.panes[3]->data().title.text;
        d.previousAction->trigger();
        starts.push_back(d.position);
        d.reject();
    });
    w.click("Viewiterations1");
    ASSERT_EQ(watch.shown, 1);
    // Six iterations have indexes 0 to 5, so the start stops at 5 - 3 = 2: 0, then next to 1, 2
    // and 2 again, then previous to 1. At start 2 the fourth pane shows index 5, titled iteration
    // 6.
    EXPECT_EQ(starts, (std::vector<int> {0, 1, 2, 2, 1}));
    EXPECT_TRUE(lastTitle.startsWith("Density contour-section, iter = 6"))
        << lastTitle.toStdString();
}

TEST(FourPaneWindow, TheSelectorShowsThePartnersIterations)
{
    PaneWindow w;
    alliter &it = w.window->commands().iterations;
    it.method = 1; // magnetics inverted jointly with velocity
    it.jointKind = 2;
    for (int k = 0; k < 3; ++k) {
        ararofdoubleM grid = w.mesh().grids[0];
        for (arofdoubleM &c : grid)
            c.assign(c.size(), 0.01 * (k + 1));
        // List 0 belongs to the method itself and list 1 to its partner; the misfits 5 and 7 show
        // in the titles which list a pane came from.
        it.lists[0].push_back({grid, 5.0});
        for (arofdoubleM &c : grid)
            c.assign(c.size(), 1500.0 + k);
        it.lists[1].push_back({grid, 7.0});
    }
    QStringList items;
    QString before, after, unit;
    test::DialogWatch<BufferSectionsWindow> watch([&](BufferSectionsWindow &d) {
        for (int i = 0; i < d.quantityCombo->count(); ++i)
            items << d.quantityCombo->itemText(i);
        before = d.panes[0]->data().title.text;
        d.quantityCombo->setCurrentIndex(1);
        after = d.panes[0]->data().title.text;
        unit = d.panes[0]->colorbartitle;
        d.reject();
    });
    w.click("Viewiterations1");
    ASSERT_EQ(watch.shown, 1);
    EXPECT_EQ(items, (QStringList {"Magnetic", "Velocity"}));
    EXPECT_TRUE(before.startsWith("Magnetic contour-section, iter = 1, RMS= 5"))
        << before.toStdString();
    EXPECT_TRUE(after.startsWith("Velocity contour-section, iter = 1, RMS= 7"))
        << after.toStdString();
    EXPECT_EQ(unit, "<font name=arial>V<font name=arial size=-3>m");

    // Gravity inverted jointly with magnetics: the partner is "Magnetic".
    it.method = 0;
    it.jointKind = 0;
    // The same watch serves the second window and its callback appends, so the names from the
    // first run have to go.
    items.clear();
    w.click("Viewiterations1");
    EXPECT_EQ(items, (QStringList {"Gravity", "Magnetic"}));
}

TEST(FourPaneWindow, DoubleClickAveragesTheBufferSections)
{
    PaneWindow w;
    for (arofdoubleM &c : w.mesh().grids[0])
        for (std::size_t r = 0; r < c.size(); ++r)
            c[r] = 1.0 + 0.1 * double(r);
    w.window.prompter.inputs = {"a", "b"};
    w.click("Model11");
    w.click("Model21");
    w.click("Open1");
    BufferSectionsWindow *d = w.window->dialogs().find<BufferSectionsWindow>();
    ASSERT_NE(d, nullptr);
    ASSERT_TRUE(d->isVisible());
    EXPECT_TRUE(d->toolBar->isHidden());
    QMouseEvent dbl(QEvent::MouseButtonDblClick, QPointF(20, 20), QPointF(20, 20), Qt::LeftButton,
                    Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(d->panes[2], &dbl);
    ASSERT_TRUE(d->averageShown);
    EXPECT_FALSE(d->panes[2]->isHidden());
    EXPECT_FALSE(d->panes[3]->isHidden());
    EXPECT_EQ(d->panes[2]->data().title.text, "Gravity contour-section average");
    EXPECT_EQ(d->panes[3]->data().title.text, "Misfit average %");
    // Two identical sections: the mean is the section, the misfit 0 on a fixed 0 … 100 range.
    EXPECT_EQ(d->panes[2]->section().gridvalues, d->panes[0]->section().gridvalues);
    for (const arofdoubleM &c : d->panes[3]->section().gridvalues)
        for (double v : c)
            EXPECT_EQ(v, 0);
    EXPECT_EQ(d->panes[3]->section().usermin, 0);
    EXPECT_EQ(d->panes[3]->section().usermax, 100);
    EXPECT_EQ(d->panes[2]->section().usermin, d->panes[0]->section().minvalue);
    // Once per showing.
    EXPECT_FALSE(d->AverageSections());

    // The misfit pane's axes spread to the other panes, its levels do not.
    const arofdoubleM firstLevels = d->panes[0]->section().levels;
    // Only with different levels do the comparisons below show whether levels were copied.
    ASSERT_NE(firstLevels, d->panes[3]->section().levels);
    d->panes[3]->leftAxis().gridPen.width = 3;
    Q_EMIT d->panes[3]->axisMenuDone(&d->panes[3]->leftAxis());
    for (int k = 0; k < 3; ++k) {
        EXPECT_EQ(d->panes[std::size_t(k)]->leftAxis().gridPen.width, 3) << k;
        EXPECT_NE(d->panes[std::size_t(k)]->section().levels, d->panes[3]->section().levels) << k;
    }
    EXPECT_EQ(d->panes[0]->section().levels, firstLevels);
    // Another pane's levels go to the others but the misfit pane.
    const arofdoubleM misfitLevels = d->panes[3]->section().levels;
    arofdoubleM edited = firstLevels;
    edited.front() -= 0.01;
    d->panes[1]->section().levels = edited;
    d->panes[1]->section().fixedlevels = true;
    Q_EMIT d->panes[1]->settingsChanged();
    EXPECT_EQ(d->panes[0]->section().levels, edited);
    EXPECT_EQ(d->panes[2]->section().levels, edited);
    EXPECT_EQ(d->panes[3]->section().levels, misfitLevels);
    d->close();
}

// QPicture has no comparison operator, so pictures are compared by their recorded bytes. The
// QByteArray copies them and stays valid when the picture is replaced later.
QByteArray pictureBytes(const QPicture &p)
{
    return QByteArray(p.data(), qsizetype(p.size()));
}

TEST(SectionsWindowTools, UseAsBackgroundLaysTheActiveMethodsPaneUnderTheModel)
{
    PaneWindow w;
    const MainWindowViews &v = w.window->views();
    w.click("SpeedButton3"); // magnetics
    ASSERT_EQ(w.window->state().survdata.method, kMagnetics);
    // Two different sections: susceptibility growing downwards, density across.
    for (arofdoubleM &c : w.mesh().grids[0])
        for (std::size_t r = 0; r < c.size(); ++r)
            c[r] = 0.01 * double(r);
    // The outer index is the column, so this grid varies across while the first varies downwards;
    // the two panes must not draw alike, or the test could not tell which one was laid under the
    // model.
    for (std::size_t i = 0; i < w.mesh().secondgrid.size(); ++i)
        w.mesh().secondgrid[i].assign(w.mesh().secondgrid[i].size(), 2.0 + 0.05 * double(i));
    w.click("GravityMagneticsections1");
    GravMagSectionsWindow *window = w.window->dialogs().find<GravMagSectionsWindow>();
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(window->surferAction->isEnabled());
    EXPECT_EQ(window->surferAction->toolTip(), "Draw in surfer");
    TTModelSection2d &block = *v.blockSection;
    const QByteArray magnetic = pictureBytes(window->magneticPane->imagetool->picture);
    ASSERT_FALSE(magnetic.isEmpty());
    ASSERT_NE(magnetic, pictureBytes(window->gravityPane->imagetool->picture));

    block.transparency = 30;
    window->backgroundAction->trigger();
    EXPECT_EQ(pictureBytes(block.overlaytool->picture), magnetic);
    EXPECT_TRUE(block.overlaytool->active);
    EXPECT_EQ(block.transparency, 30); // a transparency the user set stays
    ASSERT_EQ(block.overlayseries->count(), 2);
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(block.overlayseries->xValue(i), block.extentseries->xValue(i));
        EXPECT_EQ(block.overlayseries->yValue(i), block.extentseries->yValue(i));
    }

    // 0 becomes 50; with the contour section shown the picture lies beneath its other items.
    w.click("Contoursection1");
    block.transparency = 0;
    window->backgroundAction->trigger();
    EXPECT_EQ(block.transparency, 50);
    // Index 0 is the item drawn first, hence lowest; with a single image that check would say
    // nothing about the order.
    ASSERT_GT(v.contourSection->data().imageCount(), 1);
    EXPECT_EQ(v.contourSection->data().image(0), block.overlaytool);

    // With the polygon model shown, the polygon chart gets the same picture and transparency.
    w.click("SpeedButton9");
    ASSERT_FALSE(v.polygonChart->isHidden());
    MainWindowData &data = w.window->data();
    ASSERT_NE(data.bgimagetool, nullptr);
    // Emptied first, so the picture compared below has to come from the trigger that follows.
    data.bgimagetool->picture = QPicture();
    window->backgroundAction->trigger();
    EXPECT_EQ(pictureBytes(data.bgimagetool->picture), magnetic);
    EXPECT_TRUE(data.bgimagetool->active);
    ASSERT_EQ(data.bgcornerseries->count(), 2);
    EXPECT_EQ(data.bgcornerseries->xValue(1), block.extentseries->xValue(1));
    EXPECT_EQ(data.bgcornerseries->yValue(1), block.extentseries->yValue(1));
    // The block's transparency is 50 by now, as its 0 was replaced above.
    EXPECT_EQ(v.polygonChart->shapeseries->transparency, block.transparency);
    window->close();
}

TEST(SectionsWindowTools, PrintPreviewShowsBothPanes)
{
    PaneWindow w;
    w.click("GravityMagneticsections1");
    GravMagSectionsWindow *window = w.window->dialogs().find<GravMagSectionsWindow>();
    ASSERT_NE(window, nullptr);
    test::DialogWatch<plot::ChartPreview> watch([&](plot::ChartPreview &p) {
        // The page is laid out with four panels; gravity comes first and magnetics second.
        ASSERT_EQ(p.page().panelCount(), 4);
        EXPECT_EQ(p.page().panel(0).chart, &window->gravityPane->data());
        EXPECT_EQ(p.page().panel(1).chart, &window->magneticPane->data());
        p.reject();
    });
    window->printAction->trigger();
    EXPECT_EQ(watch.shown, 1);
    window->close();
}

} // namespace KESTRANE_UNITY_ID
