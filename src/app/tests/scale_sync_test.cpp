// The main window's charts kept aligned on the example data: the data graph's zoom passed to the
// section ("Synchronized zoom"), "X:Z=1:1 scale", the polygon chart's wheel zoom and zoom button
// with the data graph following, and the imported-section windows it keeps.

#include "app/scale_sync.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QPointer>
#include <QTest>
#include <QToolBar>
#include <QWheelEvent>

#include <cmath>
#include <filesystem>

#include "app/main_commands.h"
#include "app/main_form.h"
#include "app/main_menu.h"
#include "app/main_window_views.h"
#include "app_test_util.h"
#include "charts/contour/pseudo_section.h"
#include "charts/polygon/polygon_chart.h"
#include "charts/section2d/imported_section.h"
#include "charts/section2d/mesh_section.h"

#pragma push_macro("slots")
#undef slots
#include "survey/polygon/polygon_topology.h"
#pragma pop_macro("slots")
#undef slots

using namespace kestrane;

namespace KESTRANE_UNITY_ID {

namespace fs = std::filesystem;

// Drives a whole main window on the example data and checks how its charts share their ranges. A
// Window opens the file and gives the charts a fixed size, and each test then works through the
// menu actions, buttons and events a user would use. perPixel reduces an axis to its scale, so
// charts of different sizes can be compared. The action states, axis ranges and imported windows
// all belong to that one main window, so each test builds its own.
const std::filesystem::path &kExample = kestrane::test::kExampleData;

struct Window {
    kestrane::test::TestMainWindow window;
    Window()
    {
        // EXPECT rather than ASSERT, because ASSERT returns from the function and cannot be used
        // in a constructor. After a failed open the test body still runs.
        EXPECT_TRUE(window->commands().OpenData(QString::fromStdString(kExample.string())));
        // The casts give the list one element type; three different pointer types would not
        // deduce. The relayout must follow the resize, as perPixel and the plot rectangles read
        // pixel positions that depend on the chart's size.
        for (plot::Chart *c : {static_cast<plot::Chart *>(views().dataGraph),
                               static_cast<plot::Chart *>(views().blockSection),
                               static_cast<plot::Chart *>(views().polygonChart)}) {
            c->resize(800, 400);
            c->relayout();
        }
    }
    const MainWindowViews &views() const { return window->views(); }
    QAction *action(std::string_view name) const { return views().menus->action(name); }
    TMainForm &form() const { return *window.form; }
};

// Axis units per pixel: a range of 0 to 1000 drawn over 500 pixels gives 2. Both differences are
// made absolute, so the direction in which an axis runs does not matter. The axis must have been
// laid out with some length, or this divides by zero.
double perPixel(const plot::Axis &a)
{
    return std::fabs(a.Maximum - a.Minimum) / std::fabs(a.IEndPos() - a.IStartPos());
}

TEST(ScaleSync, AGraphZoomZoomsTheSectionToTheSameRangeAtFullDepthOnlyWhenSynchronised)
{
    for (const bool synchronised : {true, false}) {
        // A new window for each pass, so that the action starts checked again and no zoom is left
        // over.
        Window w;
        QAction *sync = w.action("Synchronizedzoom1");
        ASSERT_TRUE(sync->isChecked()); // checked at start
        if (!synchronised)
            sync->trigger();
        EXPECT_EQ(sync->isChecked(), synchronised);
        TPseudoSection2d &graph = *w.views().dataGraph;
        TTModelSection2d &section = *w.views().blockSection;
        // Copied as numbers before the zoom, because the axes themselves change with it.
        const double x0 = section.bottomAxis().Minimum, x1 = section.bottomAxis().Maximum;
        const double z0 = section.leftAxis().Minimum, z1 = section.leftAxis().Maximum;
        kestrane::test::DragZoom(graph);
        ASSERT_TRUE(graph.isZoomed());
        const plot::Axis &gx = graph.bottomAxis();
        if (synchronised) {
            EXPECT_TRUE(section.isZoomed());
            // One section pixel, measured after the zoom: the x ranges need only agree to what can
            // be seen on screen.
            const double tolerance = perPixel(section.bottomAxis());
            EXPECT_NEAR(section.bottomAxis().Minimum, gx.Minimum, tolerance);
            EXPECT_NEAR(section.bottomAxis().Maximum, gx.Maximum, tolerance);
            // Only x follows the graph. The depth range must still be the full one from before the
            // zoom.
            EXPECT_NEAR(section.leftAxis().Minimum, z0, 1e-6 * std::fabs(z1 - z0));
            EXPECT_NEAR(section.leftAxis().Maximum, z1, 1e-6 * std::fabs(z1 - z0));
            graph.undoZoom();
            EXPECT_FALSE(section.isZoomed());
        } else {
            EXPECT_FALSE(section.isZoomed());
        }
        // Reached in both passes: after the undo when synchronised, and with the graph still
        // zoomed when not.
        EXPECT_DOUBLE_EQ(section.bottomAxis().Minimum, x0);
        EXPECT_DOUBLE_EQ(section.bottomAxis().Maximum, x1);
    }
}

TEST(ScaleSync, XZScaleGivesTheThreeSectionChartsEqualScalesUntilALoadClearsIt)
{
    Window w;
    QAction *scale = w.action("XZscale1");
    ASSERT_TRUE(scale->isEnabled());
    EXPECT_FALSE(scale->isChecked());
    TTModelSection2d &section = *w.views().blockSection;
    section.relayout();
    // The two scales must differ by more than 0.1 percent beforehand, otherwise the equality
    // checked below would prove nothing about the mode.
    EXPECT_GT(std::fabs(perPixel(section.leftAxis()) - perPixel(section.bottomAxis())),
              1e-3 * perPixel(section.bottomAxis()));
    scale->trigger();
    EXPECT_TRUE(scale->isChecked());
    for (plot::Chart *c : {static_cast<plot::Chart *>(w.views().blockSection),
                           static_cast<plot::Chart *>(w.views().contourSection),
                           static_cast<plot::Chart *>(w.views().polygonChart)})
        EXPECT_TRUE(c->leftAxis().EqualScale);
    section.relayout();
    EXPECT_NEAR(perPixel(section.leftAxis()), perPixel(section.bottomAxis()),
                1e-9 * perPixel(section.bottomAxis()));
    scale->trigger();
    EXPECT_FALSE(w.views().blockSection->leftAxis().EqualScale);

    // An open clears the mark, and the mode goes with it.
    scale->trigger();
    // The mode was switched on again just before, so that this load has something to clear.
    ASSERT_TRUE(w.window->commands().OpenData(QString::fromStdString(kExample.string())));
    EXPECT_FALSE(scale->isChecked());
    EXPECT_FALSE(w.views().blockSection->leftAxis().EqualScale);
}

TEST(ScaleSync, PolygonChartWheelAndZoomButtonCarryTheDataGraphAlong)
{
    Window w;
    w.action("SpeedButton9")->trigger();
    TPolygonChart &pc = *w.views().polygonChart;
    // isHidden rather than isVisible, since a child of a window that is not on screen is never
    // visible, even when it has not been hidden itself.
    ASSERT_FALSE(pc.isHidden());
    pc.resize(800, 400);
    pc.AdjustScale();
    TPseudoSection2d &graph = *w.views().dataGraph;
    const PolygonSection &m = pc.model();

    // Ctrl + wheel: the x range narrows and the data graph takes it.
    const QPoint mid = pc.data().layout().plotRect.center().toPoint();
    QWheelEvent in(QPointF(mid), QPointF(pc.mapToGlobal(mid)), QPoint(), QPoint(0, 120),
                   Qt::NoButton, Qt::ControlModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(&pc, &in);
    // One wheel step of 120 leaves 95 percent of the model's width, so a model 1000 wide shows
    // 950.
    EXPECT_NEAR(pc.bottomAxis().Maximum - pc.bottomAxis().Minimum, 0.95 * (m.xmax - m.xmin),
                1e-6 * (m.xmax - m.xmin));
    EXPECT_DOUBLE_EQ(graph.bottomAxis().Minimum, pc.bottomAxis().Minimum);
    EXPECT_DOUBLE_EQ(graph.bottomAxis().Maximum, pc.bottomAxis().Maximum);

    // The zoom button in the polygon tool window: a left click toggles the zoom permission ...
    auto *tools = w.form().findChild<QToolBar *>("abcToolWindow2");
    ASSERT_NE(tools, nullptr);
    QAction *zoom = tools->findChild<QAction *>("abcToolbarButton7");
    ASSERT_NE(zoom, nullptr);
    EXPECT_EQ(zoom->toolTip(), "Zoom mode\nRigth click to undo zoom");
    // Read rather than assumed, so the checks hold whichever way the permission starts. Panning is
    // checked as its opposite: allowing one forbids the other.
    const bool allowed = pc.AllowZoom;
    zoom->trigger();
    EXPECT_EQ(pc.AllowZoom, !allowed);
    EXPECT_EQ(pc.AllowPanning, !allowed);
    EXPECT_EQ(zoom->isChecked(), pc.AllowZoom);
    zoom->trigger();
    EXPECT_EQ(pc.AllowZoom, allowed);

    // ... a right click puts the chart back on its model box, the graph following.
    QWidget *button = tools->widgetForAction(zoom);
    ASSERT_NE(button, nullptr);
    // Moves the depth axis off the model box; x is still narrowed by the wheel. Both axes
    // therefore have to be put back for the checks below to pass.
    pc.leftAxis().setMinMax(m.zmin + 10, m.zmax / 2);
    QTest::mousePress(button, Qt::RightButton);
    QTest::mouseRelease(button, Qt::RightButton);
    EXPECT_DOUBLE_EQ(pc.bottomAxis().Minimum, m.xmin);
    EXPECT_DOUBLE_EQ(pc.bottomAxis().Maximum, m.xmax);
    EXPECT_DOUBLE_EQ(pc.leftAxis().Minimum, m.zmin);
    EXPECT_DOUBLE_EQ(pc.leftAxis().Maximum, m.zmax);
    EXPECT_DOUBLE_EQ(graph.bottomAxis().Minimum, m.xmin);
    EXPECT_DOUBLE_EQ(graph.bottomAxis().Maximum, m.xmax);
    EXPECT_EQ(pc.AllowZoom, allowed); // the right click does not toggle
}

TEST(ScaleSync, ImportedSectionsMatchTheVisibleSectionAndCloseOneByOne)
{
    Window w;
    EXPECT_EQ(VisibleSectionChart(w.views()), w.views().blockSection);
    ImportedSectionWindow *a = NewImportedSection(w.form(), "a.mod");
    ImportedSectionWindow *b = NewImportedSection(w.form(), "b.mod");
    EXPECT_EQ(a->windowTitle(), "a.mod");
    ASSERT_EQ(ImportedSections(w.form()).size(), 2u);
    for (ImportedSectionWindow *f : {a, b}) {
        // Wider than the window shows at the section's scale: it grows to match.
        f->TModelSection2d1->SetMesh({0, 1000, 2000}, {0, 50, 100}, {}, 0);
        f->resize(300, 200);
        f->showCentred();
    }

    // Ctrl + mouse-up: the window takes the visible section's horizontal scale.
    TTModelSection2d &c = *a->TModelSection2d1;
    const QPoint inside = c.data().layout().plotRect.center().toPoint();
    // A release alone, without a press, is enough to start the matching. The point lies in the
    // middle of the plot area.
    QTest::mouseRelease(&c, Qt::LeftButton, Qt::ControlModifier, inside);
    const double ref = perPixel(w.views().blockSection->bottomAxis());
    // Two percent of slack: at 5 units per pixel in the section, 4.9 to 5.1 passes.
    EXPECT_NEAR(perPixel(c.bottomAxis()), ref, 0.02 * ref);

    // The user closes one: the other stays, and removing all later frees only that one.
    QPointer<ImportedSectionWindow> first(a), second(b);
    a->close();
    // A deferred delete waits for the event loop, which does not run here, so it is delivered by
    // hand.
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(first.isNull());
    ASSERT_EQ(ImportedSections(w.form()).size(), 1u);
    EXPECT_EQ(ImportedSections(w.form())[0], b);
    RemoveImportedSections(w.form());
    // Null with no events processed in between, so the removal has to destroy the window at once
    // and not merely schedule it.
    EXPECT_TRUE(second.isNull());
    EXPECT_TRUE(ImportedSections(w.form()).empty());
    RemoveImportedSections(w.form()); // nothing left to free
}

TEST(ScaleSync, TheBoxResizeAsksThroughThePrompter)
{
    Window w;
    w.action("SpeedButton9")->trigger();
    TPolygonChart &pc = *w.views().polygonChart;
    PolygonSection &m = pc.model();
    // A copy, so it keeps the old limits to compare with after the model's box has been resized.
    const ModelBox box = m.box();
    const double width = box.xmax - box.xmin;
    // A rectangle from 10 to 30 percent of the width. With a box from 0 to 1000 it spans 100 to
    // 300, so a left edge moved to 500 would leave it outside and the resize has to ask.
    const arofcomplexM body = {{box.xmin + 0.1 * width, box.zmax * 0.2},
                               {box.xmin + 0.3 * width, box.zmax * 0.2},
                               {box.xmin + 0.3 * width, box.zmax * 0.6},
                               {box.xmin + 0.1 * width, box.zmax * 0.6}};
    ASSERT_TRUE(AddPolygonFromPoints(body, m.polymodel, m.nodelist, m.defaultprops));
    const AllSpolygon before = m.polymodel;
    auto &prompter = w.window.prompter;

    // Closed without an answer: nothing changes.
    prompter.answers = {Prompter::Answer::Cancel};
    EXPECT_FALSE(pc.ResizeModelBox(0, box.xmin + 0.5 * width, box.xmax, box.zmin, box.zmax));
    EXPECT_EQ(prompter.questions.size(), 1);
    EXPECT_EQ(m.polymodel, before);
    EXPECT_EQ(m.box().xmin, box.xmin);

    // Yes: the box keeps room for the polygons.
    prompter.answers = {Prompter::Answer::Yes};
    EXPECT_TRUE(pc.ResizeModelBox(0, box.xmin + 0.5 * width, box.xmax, box.zmin, box.zmax));
    // The prompter's list keeps growing, so 2 means that this call asked exactly one more
    // question.
    EXPECT_EQ(prompter.questions.size(), 2);
    // The call succeeds, yet the left edge stays at its old place instead of moving to the
    // requested half width.
    EXPECT_EQ(m.box().xmin, box.xmin);
    EXPECT_EQ(m.polymodel.size(), before.size());
}

}  // namespace KESTRANE_UNITY_ID
