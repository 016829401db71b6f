// "Load borehole data" and "Set column's width" clicked in the Options menu's Boreholes submenu:
// the boreholes of a file stand at their places on the mesh section.

#include "app/borehole_wiring.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QCoreApplication>
#include <QMenu>
#include <QTest>

#include <filesystem>

#include "app/main_commands.h"
#include "app/main_form.h"
#include "app/main_menu.h"
#include "app/main_window_views.h"
#include "app_test_util.h"
#include "boreholes/crt_file.h"
#include "charts/plot/image_item.h"
#include "charts/plot/series.h"
#include "charts/section2d/borehole_overlay.h"
#include "charts/section2d/mesh_section.h"
#include "interp/borehole_command.h"

using namespace kestrane;

namespace KESTRANE_UNITY_ID {

namespace fs = std::filesystem;

const std::filesystem::path &kExample = kestrane::test::kExampleData;

struct Window {
    test::TestMainWindow window;
    // The window's own scratch folder: ctest runs this fixture's tests side by side.
    fs::path dir = window.settings.dir() / "borehole_wiring";
    Window() { fs::create_directories(dir); }
    TMainForm *operator->() const { return window.form.get(); }
    MainMenus &menus() const { return *window->views().menus; }
    QAction *action(std::string_view name) const { return menus().action(name); }
    // Opens a menu as its parent item would, so that its states are applied.
    QMenu *open(std::string_view name) const
    {
        QMenu *menu = menus().menu(name);
        EXPECT_NE(menu, nullptr) << name;
        menu->popup(QPoint(40, 40));
        EXPECT_TRUE(QTest::qWaitForWindowExposed(menu));
        return menu;
    }
    void click(std::string_view name) const
    {
        QMenu *options = open("Options1");
        QMenu *holes = open("Boreholes1");
        QAction *item = action(name);
        ASSERT_TRUE(item->isEnabled()) << name;
        QTest::mouseClick(holes, Qt::LeftButton, {}, holes->actionGeometry(item).center());
        holes->close();
        options->close();
    }
    bool enabledInMenu(std::string_view name) const
    {
        QMenu *options = open("Options1");
        const bool on = action(name)->isEnabled();
        options->close();
        return on;
    }
};

// A lithological column (red then green diagonal hatch) and a curve near the middle of the line.
arcar holes(double middle)
{
    carotagedata column;
    column.kind = 2;
    column.caption = "C-1";
    column.position = middle;
    column.width = 1;
    column.bottoms = {300, 600};
    column.thicknesses = {300, 300};
    column.colors = {0x0000FF, 0x00FF00};
    column.patterns = {0, 4};
    column.labels = {"clay", "sand"};
    carotagedata curve;
    curve.kind = 0;
    curve.caption = "GR";
    curve.position = middle + 400;
    curve.width = 1;
    curve.samples = {{0, 1}, {40, 3}, {80, 2}};
    curve.color = 0xFF0000;
    return {column, curve};
}

TEST(BoreholeCommands, LoadPutsTheColumnsAtTheirPixelsAndWidthMovesTheBand)
{
    Window w;
    EXPECT_FALSE(w.enabledInMenu("Loadboreholedata1")); // nothing loaded yet
    ASSERT_TRUE(w->commands().OpenData(QString::fromStdString(kExample.string())));
    const MeshModel &mesh = w->state().mesh;
    ASSERT_GE(mesh.xnodes.size(), 2u);
    const double middle = std::round((mesh.xnodes.front() + mesh.xnodes.back()) / 2);
    arcar file = holes(middle);
    const fs::path crt = w.dir / "two.crt";
    ASSERT_TRUE(WriteCrtFile(crt, file, {}, false));
    boreholeFileChooser(*w.window.form) = [crt] { return QString::fromStdString(crt.string()); };

    EXPECT_TRUE(w.enabledInMenu("Loadboreholedata1"));
    EXPECT_FALSE(w.enabledInMenu("Setcolumnswidth1"));
    w.click("Loadboreholedata1");
    EXPECT_TRUE(w.window.prompter.errors.isEmpty());
    ASSERT_EQ(w->state().shownboreholes.size(), 2u);

    TTModelSection2d &section = *w->views().blockSection;
    BoreholeOverlay &overlay = boreholeOverlay(*w.window.form, BoreholeChart::Mesh);
    ASSERT_EQ(overlay.size(), 2);
    const double range = section.bottomAxis().Maximum - section.bottomAxis().Minimum;
    const double top = w->state().survdata.relief.size() >= 2 ? SectionReliefDepth(mesh, middle)
                                                              : 0.0;
    const plot::ImageItem *img = overlay.image(0);
    ASSERT_TRUE(img->active);
    EXPECT_DOUBLE_EQ(img->x1, middle - range / 100);
    EXPECT_DOUBLE_EQ(img->x2, middle + range / 100);
    EXPECT_DOUBLE_EQ(img->y1, top);
    EXPECT_DOUBLE_EQ(img->y2, top + 600);
    const plot::LineSeries *curve = overlay.series(1);
    ASSERT_EQ(curve->count(), 3);
    EXPECT_DOUBLE_EQ(curve->xValue(1), middle + 400 + range / 100); // the largest value
    EXPECT_EQ(overlay.caption(1)->label(0), "GR");

    // On the picture of the section: the red top layer at its pixels.
    section.resize(800, 500);
    w->commands().Drawc();
    const QImage shot = section.grab().toImage();
    const QPoint red(int(section.bottomAxis().valueToPixel(middle)),
                     int(section.leftAxis().valueToPixel(top + 150)));
    EXPECT_EQ(shot.pixelColor(red), QColor(Qt::red));

    // "Set column's width": the answer becomes every borehole's half-width.
    EXPECT_TRUE(w.enabledInMenu("Setcolumnswidth1"));
    w.window.prompter.inputs = {"2,5"};
    w.click("Setcolumnswidth1");
    ASSERT_EQ(w.window.prompter.inputCalls.size(), 1);
    EXPECT_TRUE(w.window.prompter.inputCalls.front().startsWith("Set boreholes width,%|0.1 .. 10"));
    EXPECT_EQ(w->state().shownboreholes[1].width, 2.5);
    const double range2 = section.bottomAxis().Maximum - section.bottomAxis().Minimum;
    EXPECT_DOUBLE_EQ(overlay.image(0)->x1, middle - range2 * 2.5 / 100);
    // The contour section shows them once it is the section shown.
    w.action("Contoursection1")->trigger();
    QCoreApplication::processEvents();
    BoreholeOverlay &contour = boreholeOverlay(*w.window.form, BoreholeChart::Contour);
    ASSERT_EQ(contour.size(), 2);
    EXPECT_TRUE(contour.image(0)->active);
    EXPECT_EQ(contour.caption(1)->label(0), "GR");
    w.action("Blocksection1")->trigger();
    QCoreApplication::processEvents();
    // Out of range: nothing changes.
    w.window.prompter.inputs = {"7"};
    w.click("Setcolumnswidth1");
    EXPECT_EQ(w->state().shownboreholes[0].width, 2.5);
}

TEST(BoreholeCommands, ADamagedFileIsReportedAndChangesNothing)
{
    Window w;
    ASSERT_TRUE(w->commands().OpenData(QString::fromStdString(kExample.string())));
    arcar file = holes(0);
    const fs::path crt = w.dir / "cut.crt";
    ASSERT_TRUE(WriteCrtFile(crt, file, {}, false));
    fs::resize_file(crt, fs::file_size(crt) - 100);
    w->state().shownboreholes = {file[1]};
    boreholeFileChooser(*w.window.form) = [crt] { return QString::fromStdString(crt.string()); };
    w.click("Loadboreholedata1");
    ASSERT_EQ(w.window.prompter.errors.size(), 1);
    EXPECT_EQ(w.window.prompter.errors.front(), "Damaged borehole file.");
    ASSERT_EQ(w->state().shownboreholes.size(), 1u);
    EXPECT_EQ(w->state().shownboreholes[0].caption, "GR");
    // A cancelled choice does nothing.
    boreholeFileChooser(*w.window.form) = [] { return QString(); };
    w.click("Loadboreholedata1");
    EXPECT_EQ(w.window.prompter.errors.size(), 1);
}

}  // namespace KESTRANE_UNITY_ID
