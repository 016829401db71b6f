// "Model histogram", "Set user isolines" and "Print preview" through the main menu: the dialogs
// open with the section's values, and what they hand back changes the section charts.

#include "app/section_dialogs.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QMenu>
#include <QSplitter>
#include <QTest>

#include <algorithm>

#include "app/main_commands.h"
#include "app/main_form.h"
#include "app/main_menu.h"
#include "app/main_window_views.h"
#include "app/status_bar.h"
#include "app_test_util.h"
#include "charts/contour/pseudo_section.h"
#include "charts/info_dialog.h"
#include "charts/plot/panel_preview.h"
#include "charts/section2d/mesh_section.h"
#include "charts/value_dialogs.h"
#include "dialog_watch.h"

#pragma push_macro("slots")
#undef slots
#include "interp/main_window_state.h"
#pragma pop_macro("slots")

using namespace kestrane;

namespace KESTRANE_UNITY_ID {

// Opens section dialogs by triggering main menu actions on a test window and checks the state they
// leave in the charts. SectionWindow holds the main window, loaded with the example data unless
// told otherwise, and gives short paths to its actions, views and SectionDialogs object. A test
// sets up a DialogWatch first and then triggers the action; the callback works on the open dialog
// and closes it, and the watch's count is read after trigger() returns. The last test calls the
// map picture function directly with a fake fetch, without a window.
struct SectionWindow {
    test::TestMainWindow window;
    explicit SectionWindow(bool withData = true)
    {
        if (withData) {
            EXPECT_TRUE(
                window->commands().OpenData(QString::fromStdString(test::kExampleData.string())));
        }
    }
    QAction *action(std::string_view name) const { return window->views().menus->action(name); }
    const MainWindowViews &views() const { return window->views(); }
    SectionDialogs &dialogs() const
    {
        return *window->findChild<SectionDialogs *>(QStringLiteral("SectionDialogs"));
    }
};

TEST(SectionDialogs, ModelHistogramCountsTheCellsAndSetsTheColourRange)
{
    SectionWindow w;
    TTModelSection2d &block = *w.views().blockSection;
    ararofdoubleM &grid = block.model().grids.at(0);
    ASSERT_FALSE(grid.empty());
    // A known model: every cell 1 but the first column, which holds 3.
    std::size_t cells = 0;
    // Assigning through the reference keeps each column's length, so the mesh shape stays as
    // loaded and cells ends as the number of cells the histogram has to count.
    for (arofdoubleM &column : grid) {
        column.assign(column.size(), 1.0);
        cells += column.size();
    }
    grid[0].assign(grid[0].size(), 3.0);
    // The upper bound is passed before the lower one: the dialog reports -5 as its minimum and 5
    // as its maximum.
    block.SetRange(1, 5, -5);

    ValueHistogram seen;
    test::DialogWatch<HistogramDialog> watch([&](HistogramDialog &d) {
        seen = d.histogram();
        EXPECT_TRUE(d.lowerLineShown());
        EXPECT_TRUE(d.upperLineShown());
        EXPECT_FALSE(d.chart->bottomAxis().Logarithmic);
        d.moveLine(0, -2);
        d.moveLine(1, 4);
        d.accept();
    });
    ASSERT_TRUE(w.action("Modelhistogram1")->isEnabled());
    w.action("Modelhistogram1")->trigger();
    ASSERT_EQ(watch.shown, 1);
    EXPECT_EQ(seen.minimum, -5);
    EXPECT_EQ(seen.maximum, 5);
    // 1 lies at (1 + 5) / 10 · 39 = 23.4 → bin 23; 3 at 31.2 → bin 31.
    std::array<int, kHistogramBins> expected {};
    // Only the first column holds 3, so its length is the count of bin 31 and the remaining cells
    // fall into bin 23. Comparing the whole array also checks that the other bins stay 0.
    expected[31] = int(grid[0].size());
    expected[23] = int(cells - grid[0].size());
    EXPECT_EQ(seen.counts, expected);
    EXPECT_EQ(block.view().minvalue, -2);
    EXPECT_EQ(block.view().maxvalue, 4);
}

TEST(SectionDialogs, ModelHistogramWaitsForDataOrAModelChange)
{
    SectionWindow w(false);
    test::DialogWatch<HistogramDialog> watch([](HistogramDialog &d) { d.reject(); });
    w.action("Modelhistogram1")->trigger();
    EXPECT_EQ(watch.shown, 0);
}

TEST(SectionDialogs, UserIsolinesShowOnlyThePickedLevels)
{
    SectionWindow w;
    // Values across the section, so that the levels and the candidates spread over one range.
    for (arofdoubleM &column : w.views().blockSection->model().grids.at(0))
        for (std::size_t r = 0; r < column.size(); ++r)
            column[r] = 0.1 * double(r);
    w.action("Contoursection1")->trigger();
    TPseudoSection2d &contour = *w.views().contourSection;
    ContourSection &s = contour.section();
    // Level 9 is picked further down, which takes at least ten levels.
    ASSERT_GE(s.levels.size(), 10u);
    const arofdoubleM before = s.levels;
    // The menu is never popped up in the test, so its aboutToShow signal is sent by hand before
    // the item's visibility and enabled state are read.
    Q_EMIT w.views().menus->menu("Extra1")->aboutToShow();
    ASSERT_TRUE(w.action("Setuserisolines1")->isVisible());
    ASSERT_TRUE(w.action("Setuserisolines1")->isEnabled());

    // Confirmed without a pick: nothing changes.
    {
        test::DialogWatch<IsolinesDialog> watch(
            [](IsolinesDialog &d) { d.applyAction->trigger(); });
        w.action("Setuserisolines1")->trigger();
        ASSERT_EQ(watch.shown, 1);
        EXPECT_EQ(s.levels, before);
        EXPECT_EQ(std::count(s.lineshown.begin(), s.lineshown.end(), true), int(before.size()));
    }

    // Two picks: clicks near levels 3 and 9.
    test::DialogWatch<IsolinesDialog> watch([&](IsolinesDialog &d) {
        EXPECT_EQ(d.levels, before);
        EXPECT_EQ(d.scores.scores.size(), 50u);
        // The plot rectangle and valuePixel depend on the chart's layout, so it is brought up to
        // date before pixels are taken from it.
        d.chart->relayout();
        const int y = int(d.chart->data().layout().plotRect.center().y());
        QTest::mouseClick(d.chart, Qt::LeftButton, {}, QPoint(d.valuePixel(before[3]), y));
        QTest::mouseClick(d.chart, Qt::LeftButton, {}, QPoint(d.valuePixel(before[9]), y));
        d.applyAction->trigger();
    });
    w.action("Setuserisolines1")->trigger();
    ASSERT_EQ(watch.shown, 1);
    ASSERT_EQ(s.lineshown.size(), before.size());
    // The picks hide the other lines rather than drop their levels: lineshown keeps one flag per
    // level, with 3 and 9 set, and the level list itself stays equal to the copy.
    for (std::size_t i = 0; i < before.size(); ++i)
        EXPECT_EQ(bool(s.lineshown[i]), i == 3 || i == 9) << i;
    EXPECT_TRUE(s.fixedlevels);
    EXPECT_TRUE(s.showisolines);
    EXPECT_EQ(s.levels, before);
}

TEST(SectionDialogs, PrintPreviewLaysOutThePageAndRestoresTheCharts)
{
    SectionWindow fresh(false);
    EXPECT_FALSE(fresh.action("Printpreview1")->isEnabled());

    SectionWindow w;
    const MainWindowViews &v = w.views();
    ASSERT_TRUE(w.action("Printpreview1")->isEnabled());
    ASSERT_FALSE(v.blockSection->isHidden());
    int drawn = 0, notified = 0;
    w.window->commands().drawBoreholes = [&] { ++drawn; };
    // The preview puts its own handler in place of this one while it is open. The counters tell
    // the two apart: a call during the preview raises drawn, a call after it raises notified.
    v.blockSection->bottomAxis().OnChange = [&](plot::Axis &) { ++notified; };
    v.statusBar->setPanelText(6, QStringLiteral("3.25"));
    int fetched = 0;
    w.dialogs().fetchAerial = [&](int width, int height, int, double, double, double, double) {
        ++fetched;
        QImage img(width, height, QImage::Format_RGB32);
        img.fill(Qt::gray);
        return img;
    };
    const bool stacked = v.split->orientation() == Qt::Vertical;

    test::DialogWatch<plot::ChartPreview> watch([&](plot::ChartPreview &p) {
        EXPECT_FALSE(v.dataGraph->data().legend.visible);
        EXPECT_FALSE(v.blockSection->showcursormark);
        ASSERT_EQ(p.page().panelCount(), 4);
        EXPECT_EQ(p.page().panel(0).chart, &v.dataGraph->data());
        EXPECT_EQ(p.page().panel(1).chart, &v.blockSection->data());
        const SectionPageLayout &layout = stacked ? SectionPageStacked() : SectionPageSideBySide();
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(p.page().panel(i).margins, layout.margins[std::size_t(i)]) << i;
        // The axis notification draws the boreholes while the preview is open.
        v.blockSection->bottomAxis().OnChange(v.blockSection->bottomAxis());
        EXPECT_EQ(drawn, 1);
        InfoDialog &info = w.dialogs().infoDialog();
        EXPECT_EQ(info.cellText(1, 2), QStringLiteral("RMS error = 3.25%"));
        // The map picture comes from the aerial source.
        ASSERT_TRUE(info.pictures.mapProvider);
        EXPECT_FALSE(info.pictures.mapProvider(100, 80).isNull());
        p.reject();
    });
    w.action("Printpreview1")->trigger();
    ASSERT_EQ(watch.shown, 1);
    EXPECT_EQ(fetched, 1);
    // Everything the preview changed is back; the misfit line stays in the table.
    EXPECT_TRUE(v.dataGraph->data().legend.visible);
    EXPECT_TRUE(v.blockSection->showcursormark);
    v.blockSection->bottomAxis().OnChange(v.blockSection->bottomAxis());
    // One call after closing reaches the test's handler again and leaves drawn at 1, so the
    // handler was put back.
    EXPECT_EQ(notified, 1);
    EXPECT_EQ(drawn, 1);
    EXPECT_EQ(w.dialogs().infoDialog().cellText(1, 2), QStringLiteral("RMS error = 3.25%"));
}

// The default of 0 counts as a measured value; kMissing marks a point without gravity.
obs pointAt(double x, double y, double grav = 0.0)
{
    obs p;
    p.x = x;
    p.y = y;
    p.grav = grav;
    return p;
}

TEST(SectionDialogs, PreviewMapPictureDrawsTheActiveLineInTheSquareBox)
{
    survey s;
    s.method = kGravity;
    s.utmzone = 33;
    // The fourth point has no gravity value and stays out of the box.
    s.allpoints = {pointAt(0, 0), pointAt(100, 0), pointAt(100, 50), pointAt(5000, 5000, kMissing)};
    s.lines.resize(1);
    // Point 2 has a value but is not on the line, so it widens the box to y = 50 without being an
    // end of the drawn line.
    s.lines[0].pointindex = {0, 1, 3};
    s.activeline = 0;
    std::array<double, 4> box {};
    int zone = 0;
    const AerialPictureFetch fake = [&](int width, int height, int z, double x1, double y1,
                                        double x2, double y2) {
        // The corners arrive as minimum x, y and then maximum x, y: half the side of 120 is 60, so
        // x runs from 50 - 60 = -10 to 110 and y from 25 - 60 = -35 to 85.
        box = {x1, y1, x2, y2};
        zone = z;
        QImage img(width / 2, height / 2, QImage::Format_RGB32); // stretched over the picture
        img.fill(Qt::gray);
        return img;
    };
    const QImage map = PreviewMapPicture(s, 120, 120, fake);
    ASSERT_FALSE(map.isNull());
    EXPECT_EQ(map.size(), QSize(120, 120));
    EXPECT_EQ(zone, 33);
    // Side 1.2 · 100 around the centre (50, 25).
    EXPECT_DOUBLE_EQ(box[0], -10);
    EXPECT_DOUBLE_EQ(box[1], -35);
    EXPECT_DOUBLE_EQ(box[2], 110);
    EXPECT_DOUBLE_EQ(box[3], 85);
    // The line from (0, 0) to (100, 0): pixels (10, 85) to (110, 85).
    for (int x : {10, 60, 110})
        EXPECT_EQ(map.pixelColor(x, 85), QColor(Qt::red)) << x;
    // One pixel is one coordinate unit in this picture and y grows upwards: y = 0 lies at row 85 -
    // 0 = 85, so rows 40 and 90 are off the line and keep the fill colour.
    EXPECT_EQ(map.pixelColor(60, 40), QColor(Qt::gray));
    EXPECT_EQ(map.pixelColor(60, 90), QColor(Qt::gray));

    // One point with a value: no picture, and nothing is asked.
    zone = 0;
    // zone was reset to 0, so a call of the fake would show as 33 again.
    s.allpoints = {pointAt(3, 4), pointAt(7, 8, kMissing)};
    EXPECT_TRUE(PreviewMapPicture(s, 120, 120, fake).isNull());
    EXPECT_EQ(zone, 0);
}

} // namespace KESTRANE_UNITY_ID
