// "3D fence diagram": the rows made from the lines with a model grid, the polylines that go back
// to the lines they came from, the boreholes placed on their lines, and the menu command opening
// the viewer on the example data.
#include "app/fence_diagram.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QComboBox>
#include <QPushButton>
#include <QFile>
#include <QFileDialog>
#include <QTemporaryDir>
#include <QTableWidget>
#include <QToolButton>

#include "app/dialog_hub.h"
#include "app/graphics_map_wiring.h"
#include "app/main_commands.h"
#include "app/main_form.h"
#include "app/main_menu.h"
#include "app/main_window_views.h"
#include "app/section_windows.h"
#include "app_test_util.h"
#include "charts/info_dialog.h"
#include "charts/plot/image_item.h"
#include "charts/plot/panel_preview.h"
#include "dialog_watch.h"
#include "../../charts/tests/file_dialog_typing.h"
#include "interp/main_window_state.h"
#include "numerics/ini_file.h"
#include "views/sect3d.h"
#include "views/ui/graphics_map.h"
#include "views/ui/sect3d_window.h"
#include "views/ui/slice_dialog.h"

namespace kestrane {
namespace KESTRANE_UNITY_ID {

// Three lines; the second has no grid, the third no plan coordinates.
survey threeLines()
{
    survey s;
    s.lines.resize(3);
    for (int k = 0; k < 3; ++k) {
        tlinesd &l = s.lines[std::size_t(k)];
        l.xnodes = {0, 100, 200.0 + k};
        l.znodes = {0, 50};
        l.relief = {{0, 10}, {200, 20}};
        l.polyline = {{0, 1000.0 * k}, {200, 1000.0 * k}};
        if (k != 1)
            l.cellvalues = {ararofdoubleM {{1.0 + k}, {2.0}}, ararofdoubleM {{0.01}, {0.02}}};
    }
    s.lines[2].polyline.clear();
    return s;
}

TEST(FenceDiagram, RowsFromTheLinesWithAGrid)
{
    survey s = threeLines();
    Sect3dState viewer;
    viewer.paramlog[1] = true;
    FillFenceRows(s, viewer);
    ASSERT_EQ(viewer.rows.size(), 3u);
    EXPECT_EQ(viewer.activeparam, 0);
    EXPECT_FALSE(viewer.paramlog[0]);
    EXPECT_FALSE(viewer.paramlog[1]);
    const fdata &first = viewer.rows[1], &second = viewer.rows[2];
    EXPECT_EQ(first.surveyline, 0);
    EXPECT_EQ(second.surveyline, 2);
    EXPECT_DOUBLE_EQ(second.params[0][0][0], 3);
    EXPECT_DOUBLE_EQ(second.params[1][1][0], 0.02);
    // Elevations become z; the line keeps its own.
    EXPECT_DOUBLE_EQ(first.relief[1].im, -20);
    EXPECT_DOUBLE_EQ(s.lines[0].relief[1].im, 20);
    // No plan coordinates: east–west from the first to the last X node.
    ASSERT_EQ(second.polyline.size(), 2u);
    EXPECT_DOUBLE_EQ(second.polyline[0].re, 0);
    EXPECT_DOUBLE_EQ(second.polyline[1].re, 202);
    EXPECT_DOUBLE_EQ(second.polyline[1].im, 0);
    EXPECT_FALSE(first.vertices.empty());

    // Edited polylines go back by the line each row came from, not by row position.
    viewer.rows[1].polyline[0] = {5, 6};
    ReturnFencePolylines(s, viewer);
    EXPECT_DOUBLE_EQ(s.lines[0].polyline[0].re, 5);
    EXPECT_DOUBLE_EQ(s.lines[1].polyline[0].im, 1000); // untouched
    ASSERT_EQ(s.lines[2].polyline.size(), 2u);
    EXPECT_DOUBLE_EQ(s.lines[2].polyline[1].re, 202);

    // Refilled after a row was removed: still by source line.
    FillFenceRows(s, viewer);
    viewer.rows.erase(viewer.rows.begin() + 1);
    viewer.rows[1].polyline = {{1, 2}, {3, 4}};
    ReturnFencePolylines(s, viewer);
    EXPECT_DOUBLE_EQ(s.lines[0].polyline[0].re, 5);
    EXPECT_DOUBLE_EQ(s.lines[2].polyline[1].im, 4);
}

TEST(FenceDiagram, ArealSurveysKeepTheirPolylinesAndMagneticsShowParameterOne)
{
    survey s = threeLines();
    s.areal = true;
    s.method = kMagnetics;
    Sect3dState viewer;
    FillFenceRows(s, viewer);
    EXPECT_EQ(viewer.activeparam, 1);
    viewer.rows[1].polyline[0] = {5, 6};
    ReturnFencePolylines(s, viewer);
    EXPECT_DOUBLE_EQ(s.lines[0].polyline[0].re, 0);
    EXPECT_TRUE(s.lines[2].polyline.empty());
}

TEST(FenceDiagram, BoreholesArePlacedOnTheirLines)
{
    survey s = threeLines();
    carotagedata placed, lost;
    placed.planx = 7;
    placed.plany = 8;
    placed.planz = 9;
    lost.position = 100;
    lost.planx = kMissing;
    lost.plany = kMissing;
    lost.planz = kMissing;
    s.lines[0].boreholes = {placed};
    s.lines[2].boreholes = {lost};
    const arcar all = CollectViewerBoreholes(s);
    ASSERT_EQ(all.size(), 2u);
    EXPECT_DOUBLE_EQ(all[0].planx, 7);
    // Line 3 stands east–west from 0 to 202: position 100 lies at 100 / 202 of it.
    EXPECT_NEAR(all[1].planx, 100, 1e-9);
    EXPECT_DOUBLE_EQ(all[1].plany, 0);
    EXPECT_DOUBLE_EQ(all[1].planz, 15);
}

TEST(FenceDiagram, MenuCommandOpensTheViewerOnTheExample)
{
    test::TestMainWindow w;
    QAction *item = w->views().menus->action("N3Dsections1");
    ASSERT_NE(item, nullptr);
    EXPECT_TRUE(item->isEnabled());
    ASSERT_TRUE(w->commands().OpenData(QString::fromStdString(test::kExampleData.string())));
    const survey &s = w->state().survdata;
    const bool magnetics = s.method == kMagnetics;
    int rows = -1, tableRows = -1, shownParam = -1;
    QStringList params;
    test::DialogWatch<Sect3dWindow> watch([&](Sect3dWindow &d) {
        rows = int(d.state.rows.size());
        tableRows = d.linesTable->rowCount();
        shownParam = d.parameterCombo->currentIndex();
        for (int i = 0; i < d.parameterCombo->count(); ++i)
            params << d.parameterCombo->itemText(i);
        d.reject();
    });
    item->trigger();
    EXPECT_EQ(watch.shown, 1);
    // The active line's model was stored, so it has a row at least.
    EXPECT_GE(rows, 2);
    EXPECT_EQ(tableRows, rows - 1);
    EXPECT_EQ(params, (QStringList {QStringLiteral("Gravity"), QStringLiteral("Magnetic")}));
    EXPECT_EQ(shownParam, magnetics ? 1 : 0);
    EXPECT_FALSE(w->sect3d().rows[1].vertices.empty());
}

TEST(FenceDiagram, ViewerButtonsOpenTheLineSectionsAndThePrintPreview)
{
    test::TestMainWindow w;
    ASSERT_TRUE(w->commands().OpenData(QString::fromStdString(test::kExampleData.string())));
    int sectionsMode = -1;
    const Sect3dState *sectionsViewer = nullptr;
    test::DialogWatch<BufferSectionsWindow> sections([&](BufferSectionsWindow &d) {
        sectionsMode = d.mode;
        sectionsViewer = d.viewer;
        d.reject();
    });
    std::vector<plot::PanelMargins> margins;
    QString title;
    test::DialogWatch<plot::ChartPreview> preview([&](plot::ChartPreview &d) {
        title = d.windowTitle();
        for (const plot::PreviewPanel *p : d.page().panels())
            margins.push_back(p->margins);
        d.reject();
    });
    test::DialogWatch<Sect3dWindow> viewer([&](Sect3dWindow &d) {
        d.multiSectionsButton->click();
        d.printButton->click();
        d.reject();
    });
    w->views().menus->action("N3Dsections1")->trigger();
    EXPECT_EQ(viewer.shown, 1);
    EXPECT_EQ(sections.shown, 1);
    EXPECT_EQ(sectionsMode, int(BufferSectionsWindow::LinesSections));
    EXPECT_EQ(sectionsViewer, &w->sect3d());
    // The viewer lends its rows only while the sections window is open.
    EXPECT_EQ(w->dialogs().get<BufferSectionsWindow>().viewer, nullptr);
    EXPECT_EQ(preview.shown, 1);
    EXPECT_EQ(title, QStringLiteral("Print preview"));
    ASSERT_EQ(margins.size(), 2u);
    EXPECT_EQ(margins[0], (plot::PanelMargins {5, 20, 5, 25}));
    EXPECT_EQ(margins[1], (plot::PanelMargins {1, 85, 1, 1}));
    // The layout is kept under its own key.
    const IniFile kept(w->settingsFile());
    EXPECT_EQ(kept.readInteger(std::string(kFencePreviewKey) + "0", "top", 0), 20);
    EXPECT_EQ(kept.readInteger(std::string(kFencePreviewKey) + "2", "top", 0), 85);
}


// "Save data" through its dialog: the chosen type decides the file and its extension.
TEST(FenceDiagram, SaveDataWritesTheChosenTypeThroughItsDialog)
{
    test::TestMainWindow w;
    ASSERT_TRUE(w->commands().OpenData(QString::fromStdString(test::kExampleData.string())));
    QTemporaryDir dir;
    const QString chosen = dir.filePath(QStringLiteral("curtains.txt"));
    QStringList filters;
    test::DialogWatch<QFileDialog> save([&](QFileDialog &d) {
        filters = d.nameFilters();
        d.selectNameFilter(filters.value(2));
        ASSERT_TRUE(test::TypeFileName(d, chosen));
        static_cast<QDialog &>(d).accept();
    });
    test::DialogWatch<Sect3dWindow> viewer([&](Sect3dWindow &d) {
        EXPECT_TRUE(d.saveDataButton->isEnabled());
        d.saveDataButton->click();
        d.reject();
    });
    w->views().menus->action("N3Dsections1")->trigger();
    EXPECT_EQ(viewer.shown, 1);
    EXPECT_EQ(save.shown, 1);
    EXPECT_EQ(filters,
              (QStringList {
                  QStringLiteral("Project file (*.prj)"), QStringLiteral("XY plane (*.dat)"),
                  QStringLiteral("Voxler 3d grid (*.dat)"), QStringLiteral("kml files (*.kml)")}));
    QFile f(dir.filePath(QStringLiteral("curtains.dat")));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QList<QByteArray> lines = f.readAll().split('\n');
    ASSERT_GE(lines.size(), 2);
    EXPECT_EQ(lines[0], QByteArray("slice  x   y    z    par\r"));
    // One line per vertex of the visible rows.
    std::size_t vertices = 0;
    for (std::size_t r = 1; r < w->sect3d().rows.size(); ++r)
        if (w->sect3d().rows[r].visible)
            vertices += w->sect3d().rows[r].vertices.size();
    EXPECT_GT(vertices, 0u);
    EXPECT_EQ(std::size_t(lines.size()), vertices + 2); // the header and the empty tail
    EXPECT_TRUE(w.prompter.errors.isEmpty());
}


// "Build XY slices in surfer" on the example: the program and its files go to the chosen folder
// and the main window says so.
TEST(FenceDiagram, SurferSlicesAreHandedOverToAFolder)
{
    test::TestMainWindow w;
    ASSERT_TRUE(w->commands().OpenData(QString::fromStdString(test::kExampleData.string())));
    QTemporaryDir dir;
    int rows = 0;
    test::DialogWatch<SliceDialog> slices([&](SliceDialog &d) { d.buildButton->click(); });
    test::DialogWatch<Sect3dWindow> viewer([&](Sect3dWindow &d) {
        // A second line row beside the example's: a copy of the first, shifted in plan.
        ASSERT_GE(d.state.rows.size(), 2u);
        if (d.state.rows.size() < 3) {
            fdata copy = d.state.rows[1];
            for (p3d &p : copy.vertices)
                p.y += 100.0;
            d.state.rows.push_back(copy);
        }
        rows = int(d.state.rows.size());
        d.chooseHandOverFolder = [&](const QString &) { return dir.path(); };
        EXPECT_TRUE(d.surferButton->isEnabled());
        d.surferButton->click();
        d.reject();
    });
    w->views().menus->action("N3Dsections1")->trigger();
    EXPECT_EQ(viewer.shown, 1);
    EXPECT_EQ(slices.shown, 1);
    EXPECT_TRUE(w.prompter.errors.isEmpty()) << w.prompter.errors.join('|').toStdString();
    EXPECT_GE(rows, 3);
    ASSERT_EQ(w.prompter.informed.size(), 1);
    EXPECT_TRUE(w.prompter.informed[0].startsWith(QStringLiteral("Surfer is not available")))
        << w.prompter.informed[0].toStdString();
    EXPECT_TRUE(QFile::exists(dir.filePath(QStringLiteral("tmp.bas"))));
    EXPECT_TRUE(QFile::exists(dir.filePath(QStringLiteral("cont.lvl"))));

    // The folder is kept in the settings and offered again by the next run's viewer.
    const std::filesystem::path settings = w->settingsFile();
    EXPECT_EQ(IniFile(settings).readString(kFenceSettingsSection, kHandOverFolderKey),
              dir.path().toStdString());
    w.form.reset();
    MainFormContext c;
    c.settingsFile = settings;
    c.prompter = &w.prompter;
    c.threads = 1;
    c.terminate = [] {};
    w.form = std::make_unique<TMainForm>(std::move(c));
    EXPECT_EQ(w->dialogs().get<Sect3dWindow>(w->sect3d()).handOverFolder, dir.path());
}

// "Copy slice to map" with the "Graphics map" shown lays the slice picture on that map too.
TEST(FenceDiagram, SliceCopiedOntoTheGraphicsMap)
{
    test::TestMainWindow w;
    ASSERT_TRUE(w->commands().OpenData(QString::fromStdString(test::kExampleData.string())));
    test::DialogWatch<ComponentDialog> component([](ComponentDialog &d) { d.accept(); });
    w->views().menus->action("Graphicsmap1")->trigger();
    GraphicsMap *map = GraphicsMapWindow(*w.form);
    ASSERT_NE(map, nullptr);
    ASSERT_TRUE(map->isVisible());
    bool copied = false;
    test::DialogWatch<Sect3dWindow> viewer([&](Sect3dWindow &d) {
        // A second curtain beside the example's one, so that the slice has an area.
        ASSERT_GE(d.state.rows.size(), 2u);
        fdata copy = d.state.rows[1];
        for (p3d &p : copy.vertices)
            p.y += 100.0;
        d.state.rows.push_back(copy);
        const arofdoubleM &z = d.state.rows[1].znodes;
        ASSERT_GE(z.size(), 2u);
        d.depthEdit->setText(QString::number(z[z.size() / 2]));
        ASSERT_TRUE(d.copySliceAction->isEnabled());
        d.copySliceAction->trigger();
        copied = d.linesPlan->slice.active;
        d.reject();
    });
    w->views().menus->action("N3Dsections1")->trigger();
    EXPECT_EQ(viewer.shown, 1);
    EXPECT_TRUE(copied);
    ASSERT_NE(map->slicePicture(), nullptr);
    EXPECT_TRUE(map->slicePicture()->active);
    EXPECT_FALSE(map->slicePicture()->image.isNull());
    EXPECT_TRUE(w.prompter.errors.isEmpty()) << w.prompter.errors.join('|').toStdString();
}

} // namespace KESTRANE_UNITY_ID
} // namespace kestrane
