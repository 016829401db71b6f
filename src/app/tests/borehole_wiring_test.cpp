// "Load borehole data" and "Set column's width" clicked in the Options menu's Boreholes submenu:
// the boreholes of a file stand at their places on the mesh section.

#include "app/borehole_wiring.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QMouseEvent>
#include <QCoreApplication>
#include <QFileDialog>
#include <QMenu>
#include <QMessageBox>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>

#include <filesystem>
#include <fstream>

#include "app/main_commands.h"
#include "app/main_form.h"
#include "app/main_menu.h"
#include "app/main_window_views.h"
#include "app_test_util.h"
#include "dialog_watch.h"
#include "boreholes/borehole_edit.h"
#include "boreholes/crt_file.h"
#include "boreholes/section_file.h"
#include "boreholes/ui/borehole_editor.h"
#include "boreholes/ui/geological_editor.h"
#include "charts/polygon/polygon_chart.h"
#include "charts/plot/image_item.h"
#include "charts/plot/series.h"
#include "charts/section2d/borehole_overlay.h"
#include "charts/section2d/mesh_section.h"
#include "interp/borehole_command.h"
#include "numerics/interpolation.h"
#include "../../survey/tests/polygon_test_util.h"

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

// "Load borehole data" of an older borehole list that names a data file no longer there: the
// boreholes whose files exist are shown, and one message names the file that is not.
TEST(BoreholeCommands, AListNamingAMissingFileSaysWhichFile)
{
    Window w;
    ASSERT_TRUE(w->commands().OpenData(QString::fromStdString(kExample.string())));
    std::ofstream(w.dir / "present.dat") << "0 10\n50 20\n100 15\n";
    const fs::path list = w.dir / "holes.lst";
    std::ofstream(list) << (w.dir / "present.dat").string() << "\nHere\n500 1 1 0 0 0 0\n"
                        << (w.dir / "gone.dat").string() << "\nGone\n900 1 1 0 0 0 0\n";
    boreholeFileChooser(*w.window.form) = [list] { return QString::fromStdString(list.string()); };
    w.click("Loadboreholedata1");
    EXPECT_TRUE(w.window.prompter.errors.isEmpty()) << w.window.prompter.errors.join('|').toStdString();
    ASSERT_EQ(w->state().shownboreholes.size(), 1u);
    EXPECT_EQ(w->state().shownboreholes[0].caption, "Here");
    ASSERT_EQ(w.window.prompter.informed.size(), 1);
    EXPECT_EQ(w.window.prompter.informed[0],
              QString::fromStdString("Data files named in the borehole list that were not found: 1 ("
                                     + (w.dir / "gone.dat").string()
                                     + "). Their boreholes were left out."));
}

// A column as the sections hold it: layer steps with per-sample colours, patterns and labels.
carotagedata stepColumn(int kind, double position, std::vector<double> bottoms)
{
    carotagedata b;
    b.kind = kind;
    b.position = position;
    b.width = 1;
    for (std::size_t j = 0; j < bottoms.size(); ++j) {
        b.samples.push_back({j == 0 ? 0.0 : bottoms[j - 1], double(j)});
        b.samples.push_back({bottoms[j], double(j)});
        for (int k = 0; k < 2; ++k) {
            b.colors.push_back(0x00FF00 + int(j));
            b.patterns.push_back(int(j) + 2);
            b.labels.push_back("L" + std::to_string(j));
        }
    }
    return b;
}

TEST(BoreholeCommands, EditorTakesTheColumnsAndGivesThemBackAsSteps)
{
    Window w;
    int runs = 0;
    std::function<void(BoreholeEditor &)> edit;
    SetBoreholeEditorRunner(*w.window.form, [&](BoreholeEditor &ed) {
        ++runs;
        if (edit)
            edit(ed);
    });
    // Without observation points the command does nothing.
    w.click("Createboreholedata1");
    EXPECT_EQ(runs, 0);

    ASSERT_TRUE(w->commands().OpenData(QString::fromStdString(kExample.string())));
    const MeshModel &mesh = w->state().mesh;
    const double middle = std::round((mesh.xnodes.front() + mesh.xnodes.back()) / 2);
    carotagedata column = stepColumn(2, middle, {100, 250, 400});
    carotagedata field = stepColumn(3, middle + 200, {50, 150});
    carotagedata list; // an older list's value column: plain (depth, value) rows
    list.kind = 1;
    list.position = middle - 200;
    list.width = 1;
    for (int k = 0; k < 7; ++k)
        list.samples.push_back({k * 20.0, k * 1.5});
    list.colors.assign(7, 0);
    w->state().shownboreholes = {column, field, list};
    PrepareShownSamples(w->state().shownboreholes);

    // Unchanged: the columns come back as they went.
    edit = [&](BoreholeEditor &ed) {
        const BoreholeEditModel &m = ed.model();
        ASSERT_EQ(m.boreholes.size(), 3u);
        EXPECT_EQ(m.boreholes[0].bottoms, (arofdoubleM{100, 250, 400}));
        EXPECT_EQ(m.boreholes[0].labels, (arofstrM{"L0", "L1", "L2"}));
        EXPECT_EQ(m.boreholes[1].colors, (arofintM{kBoreholeRed, kBoreholeRed}));
        EXPECT_EQ(m.boreholes[1].patterns, (arofintM{kPatternClear, kPatternClear}));
        EXPECT_EQ(ed.layerTable->rowCount(), 4); // the first borehole shown
        EXPECT_TRUE(ed.background()->active);        // over the section's picture
    };
    w.click("Createboreholedata1");
    ASSERT_EQ(runs, 1);
    arcar &holes = w->state().shownboreholes;
    ASSERT_EQ(holes.size(), 3u);
    EXPECT_EQ(holes[0].samples, column.samples);
    EXPECT_EQ(holes[0].colors, column.colors);
    EXPECT_EQ(holes[0].patterns, column.patterns);
    EXPECT_EQ(holes[0].labels, column.labels);
    EXPECT_EQ(holes[2].samples, list.samples);
    EXPECT_EQ(holes[2].colors, list.colors);
    EXPECT_EQ(boreholeOverlay(*w.window.form, BoreholeChart::Mesh).size(), 3);

    // A layer added after the last one: two more samples, its colour, pattern and label twice.
    edit = [&](BoreholeEditor &ed) {
        ed.ShowBorehole(0);
        ed.layerTable->setCurrentCell(3, 1);
        ed.addLayerAction->trigger();
        ed.layerTable->item(4, 1)->setText("60");
        ed.layerTable->item(4, 4)->setText("sand");
    };
    w.click("Createboreholedata1");
    ASSERT_EQ(holes[0].samples.size(), 8u);
    EXPECT_EQ(holes[0].samples[6].re, 400);
    EXPECT_EQ(holes[0].samples[7].re, 460);
    EXPECT_EQ(holes[0].colors[6], column.colors[5]);
    EXPECT_EQ(holes[0].colors[7], column.colors[5]);
    EXPECT_EQ(holes[0].patterns[7], column.patterns[5]);
    EXPECT_EQ(holes[0].labels[6], "sand");
    EXPECT_EQ(holes[0].labels[7], "sand");
    EXPECT_EQ(holes[2].samples, list.samples);

    // "Remove borehole data": no boreholes and no items on the sections.
    w.click("Removeboreholedata1");
    EXPECT_TRUE(w->state().shownboreholes.empty());
    EXPECT_EQ(boreholeOverlay(*w.window.form, BoreholeChart::Mesh).size(), 0);
    EXPECT_FALSE(w.enabledInMenu("Setcolumnswidth1"));
}

TEST(BoreholeCommands, GeologicalEditorTakesTheSectionTheLineModelsAndACopyOfTheBoreholes)
{
    Window w;
    ASSERT_TRUE(w->commands().OpenData(QString::fromStdString(kExample.string())));
    const MeshModel &mesh = w->state().mesh;
    const double middle = std::round((mesh.xnodes.front() + mesh.xnodes.back()) / 2);
    w->state().shownboreholes = {stepColumn(2, middle, {100, 200})};
    QAction *item = w.action("Geologicaleditor1");
    ASSERT_TRUE(item->isEnabled());
    item->trigger();
    GeologicalEditorWindow &ed = geologicalEditor(*w.window.form);
    EXPECT_TRUE(ed.isVisible());
    EXPECT_FALSE(ed.background()->image.isNull());
    ASSERT_EQ(ed.boreholes().size(), 1u);
    // Its boreholes are its own.
    ed.removeBoreholesAction->trigger();
    EXPECT_EQ(w->state().shownboreholes.size(), 1u);

    // "Get from modeling" stores the line's state first: the main polygon chart's model arrives.
    TPolygonChart &main = *w->views().polygonChart;
    const ModelBox box = main.model().box();
    main.NewModel({}, false, {mesh.xnodes.front(), mesh.xnodes.back(), 0, 500});
    PolygonSection &pm = main.model();
    const int n = int(pm.nodelist.size());
    for (const complexM p : {complexM{middle - 100, 50}, complexM{middle + 100, 50},
                             complexM{middle, 200}}) {
        tnode t;
        t.x = p.re;
        t.z = p.im;
        pm.nodelist.push_back(t);
    }
    Polygon body;
    body.nodes = {n, n + 1, n + 2};
    body.props = PolygonDefaults::standardSlots();
    pm.polymodel.push_back({body});
    ed.modelingAction->trigger();
    survey &s = w->state().survdata;
    tlinesd &line = s.lines[std::size_t(s.activeline)];
    ASSERT_EQ(line.polygons.size(), 2u);
    ASSERT_EQ(ed.chart().model().polymodel.size(), 2u);
    EXPECT_EQ(ed.chart().model().polymodel[1][0].nodes, body.nodes);
    (void)box;

    // "Get from layered mode": a copy; moving a node leaves the line's layered model.
    line.polygons3 = pm.polymodel;
    line.nodes3 = pm.nodelist;
    ed.layeredAction->trigger();
    ed.chart().model().nodelist[std::size_t(n)].x += 30;
    EXPECT_EQ(line.nodes3[std::size_t(n)].x, middle - 100);

    // Opened again: the polygons stay.
    item->trigger();
    ASSERT_EQ(ed.chart().model().polymodel.size(), 2u);
    EXPECT_EQ(ed.chart().model().nodelist[std::size_t(n)].x, middle - 70);

    // The editor's drawing belongs to its line: another line shows its own, and coming back
    // brings the drawing back.
    ASSERT_GE(s.lines.size(), 2u);
    const int first = s.activeline;
    const int second = first == 0 ? 1 : 0;
    const AllSpolygon drawing = ed.chart().model().polymodel;
    ASSERT_TRUE(w->commands().lineStore().ActiveLineChanged(second, true));
    EXPECT_EQ(s.lines[std::size_t(first)].polygons2, drawing);
    EXPECT_NE(ed.chart().model().polymodel.size(), 2u);
    ASSERT_TRUE(w->commands().lineStore().ActiveLineChanged(first, true));
    ASSERT_EQ(ed.chart().model().polymodel.size(), drawing.size());
    EXPECT_EQ(ed.chart().model().polymodel[1][0].nodes, drawing[1][0].nodes); // shape numbers
    EXPECT_EQ(ed.chart().model().nodelist[std::size_t(n)].x, middle - 70);      // are renewed
    ed.close();
}

// A rectangle from (400, 200) to (800, 400) drawn on the geological editor's chart with "Add
// polygon", as the mouse draws it: four clicks at its corners, the last one a right click.
void drawRectangle(GeologicalEditorWindow &ed)
{
    TPolygonChart &chart = ed.chart();
    chart.relayout();
    const auto at = [&chart](double x, double z) {
        return QPoint(int(std::lround(chart.data().bottomAxis().valueToPixel(x))),
                      int(std::lround(chart.data().leftAxis().valueToPixel(z))));
    };
    ed.toolAction(0)->trigger();
    const complexM corners[] = {{400, 200}, {800, 200}, {800, 400}, {400, 400}};
    for (int k = 0; k < 4; ++k) {
        const QPoint p = at(corners[k].re, corners[k].im);
        QMouseEvent move(QEvent::MouseMove, QPointF(p), QPointF(chart.mapToGlobal(p)), Qt::NoButton,
                         Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(&chart, &move);
        QTest::mouseClick(&chart, k < 3 ? Qt::LeftButton : Qt::RightButton, {}, p);
    }
    ed.toolAction(0)->trigger();
}

// The example's first line under the geological editor: a rectangle drawn with "Add polygon",
// File › Save polygons as a section file, "Remove all polygons", File › Load polygons of that
// file. The rectangle comes back where it was drawn, under the line's relief, not raised by the
// relief's depth; so it does in the editor of a fresh run on the same line.
TEST(BoreholeCommands, GeologicalEditorReadsItsOwnSectionFileBack)
{
    Window w;
    ASSERT_TRUE(w->commands().OpenData(QString::fromStdString(kExample.string())));
    const arofcomplexM lineRelief = w->state().survdata.relief;
    ASSERT_GE(lineRelief.size(), 2u);
    w.action("Geologicaleditor1")->trigger();
    GeologicalEditorWindow &ed = geologicalEditor(*w.window.form);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&ed));
    GeologicalEditorWindow::FileChoice next;
    ed.chooseFile = [&next](bool, const QString &) { return next; };
    TPolygonChart &chart = ed.chart();
    PolygonSection &m = chart.model();
    ASSERT_EQ(m.reliefinput, lineRelief);
    const arofcomplexM relief = m.relief;
    // The relief is not level where the rectangle stands.
    ASSERT_GT(std::abs(InterpPoints(relief, 800) - InterpPoints(relief, 400)), 10);

    drawRectangle(ed);
    ASSERT_EQ(m.polymodel.size(), 2u);
    const std::vector<arofcomplexM> drawn = polytest::ringPoints(m.polymodel, m.nodelist);

    // Outside the window's folder, which the window of the fresh run makes anew.
    QTemporaryDir files;
    const QString base = files.filePath(QStringLiteral("geo"));
    next = {base, 0};
    ed.savePolygonsAction->trigger();
    ASSERT_TRUE(QFile::exists(base + ".sec"));
    ed.removeAllAction->trigger();
    ASSERT_EQ(m.polymodel.size(), 1u);
    next = {base + ".sec", 0};
    ed.loadPolygonsAction->trigger();
    EXPECT_LE(polytest::ringsApart(polytest::ringPoints(m.polymodel, m.nodelist), drawn), 1e-9);
    EXPECT_EQ(m.reliefinput, lineRelief);
    EXPECT_EQ(m.relief, relief);
    ed.close();

    Window fresh;
    ASSERT_TRUE(fresh->commands().OpenData(QString::fromStdString(kExample.string())));
    fresh.action("Geologicaleditor1")->trigger();
    GeologicalEditorWindow &again = geologicalEditor(*fresh.window.form);
    again.chooseFile = [&next](bool, const QString &) { return next; };
    again.loadPolygonsAction->trigger();
    const PolygonSection &read = again.chart().model();
    EXPECT_LE(polytest::ringsApart(polytest::ringPoints(read.polymodel, read.nodelist), drawn), 1e-9);
    EXPECT_EQ(read.relief, relief);
    again.close();
}

// The geological editor's caption names what it holds. A section file loaded into it ("Section
// editor" and the file's name, its picture under the chart), then "Geological editor" chosen in
// the main window again: the editor now holds the main window's section, whether it was opened on
// the other line, where the editor has drawn nothing, or on the same line with the file's polygons
// kept over the new picture; its caption is its own again and the chart has no title of a file.
TEST(BoreholeCommands, GeologicalEditorCaptionNamesWhatItHolds)
{
    struct Case {
        const char *what;
        bool polygons; // the section file holds a polygon besides the frame
        bool otherLine; // reopened on the example's second line
    };
    const Case cases[] = {{"a picture alone, reopened on the other line", false, true},
                          {"a picture with polygons, reopened on its line", true, false}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        Window w;
        ASSERT_TRUE(w->commands().OpenData(QString::fromStdString(kExample.string())));
        w.action("Geologicaleditor1")->trigger();
        GeologicalEditorWindow &ed = geologicalEditor(*w.window.form);
        EXPECT_EQ(ed.windowTitle(), QStringLiteral("Geological editor"));
        GeologicalEditorWindow::FileChoice next;
        ed.chooseFile = [&next](bool, const QString &) { return next; };
        const QString section = QString::fromStdString((w.dir / "drawn.sec").string());
        if (c.polygons) {
            // The editor's own file: a rectangle over the section's picture.
            drawRectangle(ed);
            ASSERT_EQ(ed.chart().model().polymodel.size(), 2u);
            next = {section, 0};
            ed.savePolygonsAction->trigger();
            ed.removeAllAction->trigger();
        } else {
            // A picture of its own, tied to the first line's extent.
            QImage picture(40, 20, QImage::Format_RGB32);
            picture.fill(Qt::green);
            ASSERT_TRUE(picture.save(QString::fromStdString((w.dir / "drawn.bmp").string())));
            std::ofstream((w.dir / "drawn.sec").string(), std::ios::binary)
                << SectionFileText("drawn.bmp", {0, 0, 2000, 500});
        }
        next = {section, 0};
        ed.loadPolygonsAction->trigger();
        ASSERT_EQ(ed.windowTitle(), QStringLiteral("Section editor ") + section);
        ASSERT_EQ(ed.chart().model().polymodel.size(), c.polygons ? 2u : 1u);
        const QImage fromFile = ed.background()->image;

        if (c.otherLine) {
            test::ChooseLine(w->views(), 1);
            ASSERT_EQ(w->state().survdata.activeline, 1);
            EXPECT_LE(ed.chart().model().polymodel.size(), 1u); // nothing drawn on line 2
        }
        w.action("Geologicaleditor1")->trigger();
        EXPECT_EQ(ed.windowTitle(), QStringLiteral("Geological editor"));
        EXPECT_TRUE(ed.chart().windowTitle().isEmpty()) << ed.chart().windowTitle().toStdString();
        // The main window's section (the editor's own file holds the picture of this very one).
        if (!c.polygons) {
            EXPECT_NE(ed.background()->image, fromFile);
        }
        EXPECT_EQ(ed.chart().model().polymodel.size(), c.polygons ? 2u : 1u);
        ed.close();
    }
}

// The borehole editor's Save over an existing borehole file, as a user goes: the file dialog
// takes the name without a question of its own, and the program asks its one question, "Add
// boreholes to existing file - yes, create new - no". Yes adds the editor's boreholes to those
// of the file, No makes the file anew with them alone.
TEST(BoreholeCommands, SavingOverABoreholeFileAsksOneQuestion)
{
    Window w;
    ASSERT_TRUE(w->commands().OpenData(QString::fromStdString(kExample.string())));
    const MeshModel &mesh = w->state().mesh;
    const double middle = std::round((mesh.xnodes.front() + mesh.xnodes.back()) / 2);
    w->state().shownboreholes = {stepColumn(2, middle - 300, {100, 250}),
                                 stepColumn(2, middle, {80}),
                                 stepColumn(2, middle + 300, {40, 90, 300})};
    const std::size_t n = w->state().shownboreholes.size();
    const fs::path file = w.dir / "holes.crt";

    // The dialogs a user answers: the file dialog, and any message box it would show itself.
    int dialogQuestions = 0;
    test::DialogWatch<QMessageBox> dialogAsks([&](QMessageBox &box) {
        ++dialogQuestions;
        if (QAbstractButton *yes = box.button(QMessageBox::Yes))
            yes->click();
        else
            box.reject();
    });
    test::DialogWatch<QFileDialog> fileDialog([&](QFileDialog &d) {
        d.selectFile(QString::fromStdString(file.string()));
        static_cast<QDialog &>(d).accept();
    });
    SetBoreholeEditorRunner(*w.window.form, [](BoreholeEditor &ed) { ed.saveAction->trigger(); });
    const auto saved = [&file] {
        CrtReadContext plain;
        plain.forSections = false;
        const auto read = ReadCrtFile(file, plain);
        EXPECT_TRUE(read) << (read ? "" : read.error().message);
        return read ? read->boreholes.size() : 0u;
    };
    struct Case {
        const char *what;
        std::optional<Prompter::Answer> answer; // nothing: no question is due
        std::size_t boreholes;
    };
    const Case cases[] = {{"a new file", std::nullopt, n},
                          {"over it, Yes: added", Prompter::Answer::Yes, 2 * n},
                          {"over it, No: made anew", Prompter::Answer::No, n}};
    int asked = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        if (c.answer)
            w.window.prompter.answers = {*c.answer};
        const int shown = fileDialog.shown;
        w.click("Createboreholedata1");
        EXPECT_EQ(fileDialog.shown, shown + 1);
        EXPECT_EQ(dialogQuestions, 0);
        asked += c.answer ? 1 : 0;
        ASSERT_EQ(w.window.prompter.questions.size(), asked);
        if (c.answer) {
            EXPECT_EQ(w.window.prompter.questions.back(),
                      "Add boreholes to existing file - yes, create new - no");
        }
        EXPECT_EQ(saved(), c.boreholes);
    }
    EXPECT_TRUE(w.window.prompter.errors.isEmpty()) << w.window.prompter.errors.join('|').toStdString();
}

}  // namespace KESTRANE_UNITY_ID
