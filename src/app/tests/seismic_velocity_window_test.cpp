// A mesh inversion coupled with seismic first arrivals, run from the window: the velocities of
// the accepted model are kept by the window, drawn under the curves of the "SRT plot" window and
// stored in the project; "Show SRT plot" shows both panes in the mesh mode only.

#include <gtest/gtest.h>

#include <QAction>
#include <QCoreApplication>
#include <QMenu>
#include <QSplitter>

#include <filesystem>

#include <unistd.h>

#include "app/main_commands.h"
#include "app/main_form.h"
#include "app/main_menu.h"
#include "app/main_window_views.h"
#include "app/project_commands.h"
#include "app/sounding_wiring.h"
#include "app_test_util.h"
#include "charts/contour/pseudo_section.h"
#include "soundings/ui/sounding_plots.h"

using namespace kestrane;

namespace KESTRANE_UNITY_ID {

namespace fs = std::filesystem;

// Shots at a quarter, the middle and three quarters of the mesh, receivers every tenth of it;
// the times of a ground of 1 km/s.
adatasurv picksAlong(double x0, double x1)
{
    adatasurv shots;
    for (const double at : {0.25, 0.5, 0.75}) {
        aasource shot;
        shot.x = x0 + at * (x1 - x0);
        for (int k = 1; k <= 9; ++k) {
            const double rx = x0 + k * (x1 - x0) / 10;
            if (std::abs(rx - shot.x) < 1e-6)
                continue;
            shot.receiverx.push_back(rx);
            shot.receiverdepth.push_back(0);
            shot.times.push_back(std::abs(rx - shot.x) / 1.0); // ms at 1 m/ms
            shot.calctimes.push_back(0);
        }
        shots.push_back(shot);
    }
    return shots;
}

// Coloured pixels: neither white nor grey (the frame, the axes and the labels are grey).
int colouredPixels(const QImage &image)
{
    int n = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, y);
            n += std::max({c.red(), c.green(), c.blue()}) - std::min({c.red(), c.green(), c.blue()}) > 60;
        }
    return n;
}

TEST(SeismicVelocityWindow, ACoupledRunDrawsItsVelocitiesUnderTheCurvesAndTheProjectKeepsThem)
{
    test::TestMainWindow w;
    MainMenus &menus = *w->views().menus;
    ASSERT_TRUE(w->commands().OpenData(QString::fromStdString(test::kExampleData.string())));
    MainWindowState &st = w->state();
    const MeshModel &mesh = st.mesh;
    ASSERT_GE(mesh.xnodes.size(), 3u);
    tlinesd &line = st.survdata.lines[std::size_t(st.survdata.activeline)];
    line.srtdata = picksAlong(mesh.xnodes.front(), mesh.xnodes.back());
    line.hassrt = true;
    st.srtloaded = true;
    EXPECT_TRUE(st.velmodel.empty());

    // The node values as the cells give them, without the contour smoothing.
    menus.action("Smoothcontours1")->trigger();
    ASSERT_FALSE(menus.action("Smoothcontours1")->isChecked());
    // "Seismic data" of the cross-gradient menu, ticked as a user does, and one iteration.
    Q_EMIT menus.menu("Crossgradient1")->aboutToShow();
    ASSERT_TRUE(menus.action("Seismicdata2")->isEnabled());
    menus.action("Seismicdata2")->trigger();
    ASSERT_TRUE(st.inversion.switches.Seismicdata2);
    st.inversion.IterNumb = 1;
    menus.action("abcToolbarButton1")->trigger();
    EXPECT_TRUE(w.prompter.errors.isEmpty()) << w.prompter.errors.join('|').toStdString();

    // One velocity per cell; the run starts from velocities growing with depth (0.2 km/s at the
    // top, 2 km/s at the bottom) and one iteration keeps that order.
    const std::size_t columns = mesh.xnodes.size() - 1, rows = mesh.znodes.size() - 1;
    ASSERT_EQ(st.velmodel.size(), columns);
    for (const arofdoubleM &column : st.velmodel) {
        ASSERT_EQ(column.size(), rows);
        for (const double v : column)
            EXPECT_TRUE(v > 0.0 && v < 10.0) << v;
        EXPECT_LT(column.front(), column.back());
    }

    // The SRT plot's section holds them as node values: a corner node is its one cell.
    SoundingPlotWindow *plot = soundingPlot(*w.form, SoundingPlot::Srt);
    ASSERT_NE(plot, nullptr);
    TPseudoSection2d &velocities = *plot->PseudoSection2d1;
    const ContourSection &section = velocities.section();
    ASSERT_TRUE(section.gridmode);
    EXPECT_EQ(velocities.data().title.text, "Velocity contour-section");
    ASSERT_EQ(section.gridvalues.size(), columns + 1);
    EXPECT_DOUBLE_EQ(section.gridvalues[0][0], st.velmodel[0][0]);
    EXPECT_DOUBLE_EQ(section.gridvalues[columns][rows], st.velmodel[columns - 1][rows - 1]);
    EXPECT_EQ(section.gridx, mesh.xnodes);

    // "Show SRT plot" in the mesh mode: both panes, half each, the split can be moved.
    menus.action("ShowSRTplot1")->trigger();
    ASSERT_TRUE(plot->isVisible());
    plot->resize(700, 600);
    QCoreApplication::processEvents();
    auto *split = plot->findChild<QSplitter *>(QStringLiteral("Splitter1"));
    ASSERT_NE(split, nullptr);
    QList<int> sizes = split->sizes();
    ASSERT_EQ(sizes.size(), 2);
    EXPECT_GT(sizes[1], 100);
    EXPECT_NEAR(sizes[0], sizes[1], 10);
    EXPECT_TRUE(split->handle(1)->isEnabled());
    // On the screen the lower pane shows the coloured velocities.
    EXPECT_GT(colouredPixels(velocities.grab().toImage()), 1000);
    // Both panes put the mesh's ends on the same pixel columns, at any window size.
    for (const QSize size : {QSize(700, 600), QSize(1150, 750)}) {
        plot->resize(size);
        QCoreApplication::processEvents();
        plot->chart->relayout();
        velocities.relayout();
        for (const double x : {mesh.xnodes.front(), mesh.xnodes.back()})
            EXPECT_NEAR(plot->chart->bottomAxis().valueToPixel(x), velocities.bottomAxis().valueToPixel(x), 1.0)
                << size.width() << " " << x;
    }

    // The project keeps the velocities.
    const fs::path dir = fs::temp_directory_path() / ("kestrane_velocities_" + std::to_string(::getpid()));
    fs::create_directories(dir);
    const fs::path project = dir / "coupled.gmp";
    auto &commands = *w->findChild<ProjectCommands *>(QStringLiteral("ProjectCommands"));
    commands.saveType = ProjectCommands::kSaveProject;
    commands.runSaveDialog = [&](const QString &) { return QString::fromStdString(project.string()); };
    ASSERT_TRUE(commands.saveFile());
    {
        test::TestMainWindow reopened;
        ASSERT_TRUE(reopened->commands().OpenData(QString::fromStdString(project.string())));
        EXPECT_EQ(reopened->state().velmodel, st.velmodel);
    }
    fs::remove_all(dir);

    // Out of the mesh mode the curves take the whole window and the split is locked.
    plot->hide();
    menus.action("SpeedButton9")->trigger();
    ASSERT_TRUE(menus.action("SpeedButton9")->isChecked());
    menus.action("ShowSRTplot1")->trigger();
    QCoreApplication::processEvents();
    sizes = split->sizes();
    EXPECT_EQ(sizes[1], 0);
    EXPECT_GT(sizes[0], 100);
    EXPECT_FALSE(split->handle(1)->isEnabled());
    plot->hide();
}

} // namespace KESTRANE_UNITY_ID
