// Main-window items clicked as a user does: "Extended nodes" through a project, Ctrl+R over the
// polygon chart, "Save data as text" with either answer read back, the block section's readout
// in status panel 1, "Run inversion" while the polygon inversion runs, and the tool bar's layout
// and component selectors.

#include <gtest/gtest.h>

#include <QAction>
#include <QComboBox>
#include <QCoreApplication>
#include <QLabel>
#include <QLayout>
#include <QMenu>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>

#include <filesystem>
#include <fstream>

#include <unistd.h>

#include "app/data_graphs.h"
#include "app/main_commands.h"
#include "app/main_form.h"
#include "app/main_menu.h"
#include "app/main_window_views.h"
#include "app/project_commands.h"
#include "app/status_bar.h"
#include "app_test_util.h"
#include "charts/contour/pseudo_section.h"
#include "charts/polygon/polygon_chart.h"
#include "charts/section2d/mesh_section.h"
#include "numerics/number_text.h"
#include "survey/gm_file.h"

using namespace kestrane;

namespace KESTRANE_UNITY_ID {

namespace fs = std::filesystem;

struct Window {
    test::TestMainWindow window;
    fs::path dir;
    Window()
    {
        static int made = 0;
        dir = fs::temp_directory_path()
            / ("kestrane_items_" + std::to_string(::getpid()) + "_" + std::to_string(++made));
        fs::remove_all(dir);
        fs::create_directories(dir);
    }
    ~Window() { fs::remove_all(dir); }
    TMainForm &form() const { return *window.form; }
    MainWindowState &state() const { return window->state(); }
    MainMenus &menus() const { return *window->views().menus; }
    QAction *action(std::string_view name) const { return menus().action(name); }
    ProjectCommands &project() const
    {
        return *window->findChild<ProjectCommands *>(QStringLiteral("ProjectCommands"));
    }
    bool open(const fs::path &file) const
    {
        return window->commands().OpenData(QString::fromStdString(file.string()));
    }
    // "Save file" with the type chosen and the name given in the save dialog.
    bool save(int type, const fs::path &file) const
    {
        project().saveType = type;
        project().runSaveDialog = [file](const QString &) {
            return QString::fromStdString(file.string());
        };
        return project().saveFile();
    }
};

TEST(MainWindowItems, ExtendedNodesTogglesAndTravelsWithTheProject)
{
    Window w;
    ASSERT_TRUE(w.open(test::kExampleData));
    QAction *item = w.action("Extendednodes1");
    ASSERT_TRUE(item->isVisible());
    ASSERT_TRUE(item->isEnabled());
    ASSERT_TRUE(item->isChecked());
    EXPECT_EQ(item->whatsThis(), "A mark kept in the project file; no calculation reads it.");
    for (const bool mark : {false, true}) {
        SCOPED_TRACE(mark);
        item->trigger();
        ASSERT_EQ(item->isChecked(), mark);
        const fs::path file = w.dir / (mark ? "on.gmp" : "off.gmp");
        ASSERT_TRUE(w.save(ProjectCommands::kSaveProject, file));
        Window reopened;
        // The new window starts with the mark of the design; the project sets it.
        reopened.action("Extendednodes1")->setChecked(!mark);
        ASSERT_TRUE(reopened.open(file));
        EXPECT_EQ(reopened.action("Extendednodes1")->isChecked(), mark);
    }
}

// Counts the paint events of one widget.
struct PaintCounter : QObject {
    int paints = 0;
    bool eventFilter(QObject *, QEvent *e) override
    {
        paints += e->type() == QEvent::Paint;
        return false;
    }
};

TEST(MainWindowItems, CtrlRRepaintsThePolygonChart)
{
    Window w;
    ASSERT_TRUE(w.open(test::kExampleData));
    w.form().resize(1000, 700);
    w.form().show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w.form()));
    w.action("SpeedButton9")->trigger();
    TPolygonChart &chart = *w.form().views().polygonChart;
    ASSERT_TRUE(chart.isVisible());
    QTest::qWait(50);
    PaintCounter counter;
    chart.installEventFilter(&counter);
    QTest::qWait(50);
    const int quiet = counter.paints;
    // Ctrl+A only toggles the zoom permission: no repaint.
    QTest::keyClick(&chart, Qt::Key_A, Qt::ControlModifier);
    QTest::qWait(50);
    EXPECT_EQ(counter.paints, quiet);
    QTest::keyClick(&chart, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(&chart, Qt::Key_R, Qt::ControlModifier);
    QTest::qWait(50);
    EXPECT_GT(counter.paints, quiet);
    chart.removeEventFilter(&counter);
}

TEST(MainWindowItems, SaveDataAsTextWritesObservedOnYesAndCalculatedOnNo)
{
    Window w;
    ASSERT_TRUE(w.open(test::kExampleData));
    const survey &s = w.state().survdata;
    const tlinesd &active = s.lines[std::size_t(s.activeline)];
    for (const bool observed : {true, false}) {
        SCOPED_TRACE(observed);
        w.window.prompter.questions.clear();
        w.window.prompter.answers = {observed ? Prompter::Answer::Yes : Prompter::Answer::No};
        const fs::path file = w.dir / (observed ? "observed.gm" : "calculated.gm");
        ASSERT_TRUE(w.save(ProjectCommands::kSaveDataText, file));
        EXPECT_EQ(w.window.prompter.questions,
                  QStringList {"Would you like to save observed data?"});
        // Read back by the data-file reader: the active line's rows carry the values asked for,
        // to the written decimals.
        survey back;
        ModuleState rows;
        ASSERT_TRUE(ReadDataFile(file.string(), back, rows));
        std::size_t row = 0, checked = 0, calculatedWhereNoneObserved = 0;
        for (const tlinesd &line : s.lines) {
            for (const int index : line.pointindex) {
                ASSERT_LT(row, rows.pointtable.size());
                const obs &p = s.allpoints[std::size_t(index)];
                const double grav = rows.pointtable[row][7], mag = rows.pointtable[row][8];
                ++row;
                if (&line != &active)
                    continue;
                const double wantGrav = observed ? p.grav : p.gravcalc;
                const double wantMag = observed ? p.mag : p.magcalc;
                EXPECT_EQ(grav, StrToValue(ValueToStr(wantGrav, 3, true))) << index;
                EXPECT_EQ(mag, StrToValue(ValueToStr(wantMag, 2, true))) << index;
                ++checked;
                calculatedWhereNoneObserved += !observed && isMissing(p.grav) && isValid(grav);
            }
        }
        EXPECT_EQ(row, rows.pointtable.size());
        EXPECT_GT(checked, 10u);
        // The example has stations without gravity: their calculated gravity is written.
        if (!observed) {
            EXPECT_GT(calculatedWhereNoneObserved, 0u);
        }
    }
}

TEST(MainWindowItems, TheBlockSectionReadoutFitsStatusPanelOne)
{
    Window w;
    ASSERT_TRUE(w.open(test::kExampleData));
    w.form().show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w.form()));
    MainStatusBar &bar = *w.form().views().statusBar;
    auto *panel = qobject_cast<QLabel *>(bar.panel(1));
    ASSERT_NE(panel, nullptr);
    // The width the panel asks for, which it gets wherever the window is wide enough for all
    // panels (the test screen is not).
    const auto fits = [&](const QString &text) {
        const int need = panel->fontMetrics().horizontalAdvance(text) + 2 * panel->frameWidth();
        return panel->sizeHint().width() >= need;
    };
    // The cursor over the section's last cell: the readout the section itself writes.
    TTModelSection2d &section = *w.form().views().blockSection;
    const MeshModel &mesh = section.model();
    const QPoint lastCell(int(section.bottomAxis().valueToPixel(
                              0.5 * (mesh.xnodes[mesh.xnodes.size() - 2] + mesh.xnodes.back()))),
                          int(section.leftAxis().valueToPixel(
                              0.5 * (mesh.znodes[mesh.znodes.size() - 2] + mesh.znodes.back()))));
    QTest::mouseMove(&section, lastCell);
    QCoreApplication::processEvents();
    ASSERT_TRUE(bar.panelText(1).contains(QStringLiteral("cellZ:"))) << bar.panelText(1).toStdString();
    EXPECT_TRUE(fits(bar.panelText(1)));
    // And the widest such readouts: positions of millions of metres, thousands of cells.
    EXPECT_TRUE(fits(QStringLiteral("X:-1234567 Z:-12345 cellX:1234 cellZ:1234")));
    EXPECT_TRUE(fits(QStringLiteral("X:-1234567 Z:-12345 D:-12345")));
    // In a status bar as wide as a desktop window the readout is shown whole.
    MainStatusBar wide;
    wide.resize(1600, 30);
    wide.show();
    wide.setPanelText(1, QStringLiteral("X:-1234567 Z:-12345 cellX:1234 cellZ:1234"));
    QCoreApplication::processEvents();
    wide.layout()->activate();
    auto *shown = qobject_cast<QLabel *>(wide.panel(1));
    EXPECT_GE(shown->contentsRect().width(),
              shown->fontMetrics().horizontalAdvance(shown->text()));
}

TEST(MainWindowItems, RunInversionShowsItsBusyPictureWithoutItsMarkWhileThePolygonsAreInverted)
{
    Window w;
    ASSERT_TRUE(w.open(test::kExampleData));
    w.form().resize(1200, 800);
    w.form().show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w.form()));
    QAction *run = w.action("abcToolbarButton1");
    auto *button = qobject_cast<QToolButton *>(w.menus().ToolBar1->widgetForAction(run));
    ASSERT_NE(button, nullptr);
    // The mesh mode: no drop-down mark.
    EXPECT_EQ(button->menu(), nullptr);
    const int meshWidth = button->sizeHint().width();

    // The polygonal mode: the mark, whose arrow opens the polygon inversion's commands.
    w.action("SpeedButton9")->trigger();
    QCoreApplication::processEvents();
    EXPECT_EQ(button->menu(), w.menus().menu("PopupMenu2"));
    EXPECT_EQ(button->popupMode(), QToolButton::MenuButtonPopup);
    EXPECT_GT(button->sizeHint().width(), meshWidth);
    const qint64 idlePicture = run->icon().cacheKey();
    const QImage idle = button->grab().toImage();

    // A body whose density the run inverts; its trials let the window serve events.
    const ModelBox box = w.form().views().polygonChart->model().box();
    test::DrawPolygonRectangle(w.form(), 0.6 * box.xmin + 0.4 * box.xmax,
                               0.8 * box.zmin + 0.2 * box.zmax, 0.4 * box.xmin + 0.6 * box.xmax,
                               0.5 * box.zmin + 0.5 * box.zmax);
    QCoreApplication::processEvents();
    ASSERT_EQ(button->grab().toImage(), idle);
    struct During {
        bool seen = false;
        qint64 picture = 0;
        QMenu *menu = nullptr;
        QString hint;
        QImage image;
    } during;
    QTimer::singleShot(0, [&] {
        during.seen = true;
        during.picture = run->icon().cacheKey();
        during.menu = button->menu();
        during.hint = run->toolTip();
        during.image = button->grab().toImage();
    });
    w.state().inversion.IterNumb = 1;
    w.action("Parametersinversion1")->trigger();
    ASSERT_TRUE(during.seen);
    EXPECT_NE(during.picture, idlePicture);
    EXPECT_EQ(during.menu, nullptr);
    EXPECT_EQ(during.hint, "Stop inversion");
    EXPECT_NE(during.image, idle);

    // Afterwards the idle picture and the mark are back, on the screen too.
    QCoreApplication::processEvents();
    EXPECT_EQ(run->icon().cacheKey(), idlePicture);
    EXPECT_EQ(button->menu(), w.menus().menu("PopupMenu2"));
    EXPECT_EQ(run->toolTip(), "Start inversion");
    EXPECT_EQ(button->grab().toImage(), idle);
    EXPECT_FALSE(w.form().InversionRunning());

    // Back in the mesh mode the mark goes.
    w.action("SpeedButton20")->trigger();
    EXPECT_EQ(button->menu(), nullptr);
}

TEST(MainWindowItems, TheLayoutAndComponentSelectorsRedrawTheDataGraph)
{
    Window w;
    const fs::path file = w.dir / "mixed.gm";
    std::ofstream(file, std::ios::binary) << test::kMixedSensorsData;
    ASSERT_TRUE(w.open(file));
    w.form().show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w.form()));
    QComboBox *layouts = w.menus().comboBox("ComboBox2");
    QComboBox *components = w.menus().comboBox("ComboBox4");
    ASSERT_TRUE(w.action("ComboBox2")->isVisible());
    ASSERT_TRUE(w.action("ComboBox4")->isVisible());
    ASSERT_EQ(components->count(), 2);
    EXPECT_EQ(components->itemText(0), "Gz");
    EXPECT_EQ(components->itemText(1), "Grz");
    TPseudoSection2d &graph = *w.form().views().dataGraph;
    DataGraphs &graphs = *w.form().views().graphs;
    const auto choose = [](QComboBox *combo, int index) {
        combo->setCurrentIndex(index);
        Q_EMIT combo->activated(index);
        QCoreApplication::processEvents();
    };

    // "Borehole": the curves of the sensors below the surface, in the borehole layout.
    ASSERT_EQ(graphs.layout(), GraphLayout::Surface);
    const QImage surface = graph.grab().toImage();
    choose(layouts, 1);
    EXPECT_EQ(graphs.layout(), GraphLayout::Borehole);
    EXPECT_NE(graph.grab().toImage(), surface);
    choose(layouts, 0);
    EXPECT_EQ(graphs.layout(), GraphLayout::Surface);
    EXPECT_EQ(graph.grab().toImage(), surface);

    // "Grz": the gradient is the selected component; its points are drawn one pixel wider, the
    // others paler.
    const int before = w.state().survdata.component;
    choose(components, 1);
    EXPECT_NE(w.state().survdata.component, before);
    EXPECT_EQ(w.state().survdata.component, 1);
    EXPECT_NE(graph.grab().toImage(), surface);
}

} // namespace KESTRANE_UNITY_ID
