// A screenshot of the started program, taken from the X server: the whole run from start to close
// through the event loop, with the window on screen showing its (empty) data graph above the
// model section. The screen's pixels over each chart must be the chart's own picture.

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QScreen>
#include <QTabWidget>
#include <QTest>
#include <QTimer>

#include "app/main_commands.h"
#include "app/main_form.h"
#include "app/main_menu.h"
#include "app/main_window_views.h"
#include "app/startup.h"
#include "app_test_util.h"
#include "charts/contour/pseudo_section.h"
#include "charts/contour/pseudo_section.h"
#include "charts/plot/chart.h"
#include "charts/plot/series.h"
#include "charts/section2d/mesh_section.h"
#include "views/ui/chart3d.h"
#include "views/ui/sect3d_window.h"

using namespace kestrane;

namespace KESTRANE_UNITY_ID {

struct Shot {
    QImage screen;
    QRect graph, section; // screen rectangles of the two charts
    QImage graphPicture, sectionPicture; // what the charts draw themselves
    QString title;
};

QRect screenRect(const QWidget *w)
{
    return QRect(w->mapToGlobal(QPoint(0, 0)), w->size());
}

// Share of pixels of `picture` equal (within a small tolerance) to those of the screen at `at`.
double agreement(const QImage &screen, const QRect &at, const QImage &picture)
{
    const QImage s = screen.copy(at).convertToFormat(QImage::Format_RGB32);
    const QImage p = picture.convertToFormat(QImage::Format_RGB32).scaled(s.size());
    long equal = 0;
    for (int y = 0; y < s.height(); ++y) {
        for (int x = 0; x < s.width(); ++x) {
            const QColor a = s.pixelColor(x, y), b = p.pixelColor(x, y);
            equal += std::abs(a.red() - b.red()) + std::abs(a.green() - b.green())
                    + std::abs(a.blue() - b.blue())
                < 24;
        }
    }
    return double(equal) / (double(s.width()) * s.height());
}

// Dark pixels (axes, ticks, labels) in a picture.
int darkPixels(const QImage &picture)
{
    int n = 0;
    for (int y = 0; y < picture.height(); ++y) {
        for (int x = 0; x < picture.width(); ++x)
            n += qGray(picture.pixel(x, y)) < 80;
    }
    return n;
}

// The screen and what the two charts draw, while the window shows.
Shot capture(TMainForm &form)
{
    Shot shot;
    shot.title = form.windowTitle();
    shot.graph = screenRect(form.views().dataGraph);
    shot.section = screenRect(form.views().blockSection);
    shot.graphPicture = form.views().dataGraph->grab().toImage();
    shot.sectionPicture = form.views().blockSection->grab().toImage();
    shot.screen = form.screen()->grabWindow(0).toImage();
    return shot;
}

// A loaded X server shows a frame some time after the charts draw it, and a calculation that ends
// after the file opened redraws the graph: grab until the screen shows what both charts draw or
// the wait ends; the checks judge the last grab.
Shot settledCapture(TMainForm &form)
{
    Shot shot;
    (void)QTest::qWaitFor(
        [&] {
            shot = capture(form);
            const QRect screen = shot.screen.rect();
            return screen.contains(shot.graph) && screen.contains(shot.section)
                && agreement(shot.screen, shot.graph, shot.graphPicture) > 0.98
                && agreement(shot.screen, shot.section, shot.sectionPicture) > 0.98;
        },
        10000);
    return shot;
}

StartOptions startOptions(kestrane::test::ScriptedPrompter &prompter)
{
    StartOptions options;
    options.prompter = &prompter;
    options.threads = 2;
    return options;
}

TEST(ScreenshotTest, StartedProgramShowsGraphAboveSection)
{
    ASSERT_EQ(QGuiApplication::platformName(), "xcb");
    kestrane::test::SettingsFileScope settings;
    kestrane::test::ScriptedPrompter prompter;
    const StartOptions options = startOptions(prompter);

    Shot shot;
    kestrane::test::whenMainWindowShown([&](TMainForm &w) {
        TMainForm *form = &w;
        if (!QTest::qWaitForWindowExposed(form, 20000)) {
            form->close();
            return;
        }
        QTest::qWait(500); // the splash fades, the charts paint
        shot = settledCapture(*form);
        form->close();
    });
    ASSERT_EQ(RunKestrane(options), 0);

    ASSERT_FALSE(shot.screen.isNull());
    shot.screen.save(QStringLiteral(KESTRANE_SCREENSHOT_DIR "/kestrane_started.png"));
    EXPECT_EQ(shot.title, "Kestrane");
    ASSERT_TRUE(shot.screen.rect().contains(shot.graph)) << "graph off screen";
    ASSERT_TRUE(shot.screen.rect().contains(shot.section)) << "section off screen";
    // Both panes have room, the graph above the section, about half the height each.
    EXPECT_GT(shot.graph.height(), 100);
    EXPECT_GT(shot.section.height(), 100);
    EXPECT_LE(shot.graph.bottom(), shot.section.top());
    EXPECT_NEAR(double(shot.graph.height()) / shot.section.height(), 1.0, 0.1);
    // What the X server shows there is what the charts draw: axes on white, not an empty frame.
    EXPECT_GT(agreement(shot.screen, shot.graph, shot.graphPicture), 0.98);
    EXPECT_GT(agreement(shot.screen, shot.section, shot.sectionPicture), 0.98);
    EXPECT_GT(darkPixels(shot.screen.copy(shot.graph)), 200);
    EXPECT_GT(darkPixels(shot.screen.copy(shot.section)), 200);
    // The run wrote its settings when the window closed.
    EXPECT_EQ(IniFile(settings.file()).keys("common").size(), CommonSettingsKeys().size());
}

// The program started on the example data file as `kestrane examples/two_lines.gm` starts it: one
// second after the start the command-line file is opened, and its first line is shown with its
// curves above the model section.
TEST(ScreenshotTest, CommandLineFileShowsCurvesOverTheSection)
{
    ASSERT_EQ(QGuiApplication::platformName(), "xcb");
    kestrane::test::SettingsFileScope settings;
    kestrane::test::ScriptedPrompter prompter;
    const StartOptions options = startOptions(prompter);
    const QString example = QStringLiteral(KESTRANE_TEST_DATA "/../../examples/two_lines.gm");

    Shot shot;
    int observed[2] = {0, 0};
    int obsPoints = 0;
    kestrane::test::whenMainWindowShown([&](TMainForm &w) {
        TMainForm *form = &w;
        // The program's arguments as the command line gives them.
        form->commands().arguments = [&] { return QStringList {example}; };
        if (!QTest::qWaitForWindowExposed(form, 20000)
            || !QTest::qWaitFor([&] { return form->state().dataloaded; }, 20000)) {
            form->close();
            return;
        }
        shot = settledCapture(*form);
        observed[0] = form->views().observedGravity->count();
        observed[1] = form->views().observedMagnetics->count();
        obsPoints = form->views().stationPoints->count();
        // The calculated model is not saved.
        prompter.answers.push_back(Prompter::Answer::No);
        form->close();
    });
    ASSERT_EQ(RunKestrane(options), 0);

    ASSERT_FALSE(shot.screen.isNull());
    shot.screen.save(QStringLiteral(KESTRANE_SCREENSHOT_DIR "/kestrane_two_lines.png"));
    EXPECT_EQ(shot.title, "Kestrane [two_lines.gm]");
    EXPECT_TRUE(prompter.errors.isEmpty()) << prompter.errors.join("|").toStdString();
    EXPECT_GT(obsPoints, 0);
    EXPECT_GT(observed[0], 0);
    EXPECT_GT(observed[1], 0);
    EXPECT_GT(agreement(shot.screen, shot.graph, shot.graphPicture), 0.98);
    EXPECT_GT(agreement(shot.screen, shot.section, shot.sectionPicture), 0.98);
}

// Pixels in clear colours (neither grey nor white): the palette colours of the curtains.
int colouredPixels(const QImage &picture)
{
    int n = 0;
    for (int y = 0; y < picture.height(); ++y) {
        for (int x = 0; x < picture.width(); ++x) {
            const QColor c = picture.pixelColor(x, y);
            n += std::max({c.red(), c.green(), c.blue()}) - std::min({c.red(), c.green(), c.blue()})
                > 60;
        }
    }
    return n;
}

// "3D fence diagram" on the example data: the viewer's 3D view shows the lines' curtains, on the
// X server's screen as in the chart's own picture.
TEST(ScreenshotTest, FenceDiagramShowsTheCurtains)
{
    ASSERT_EQ(QGuiApplication::platformName(), "xcb");
    kestrane::test::SettingsFileScope settings;
    kestrane::test::ScriptedPrompter prompter;
    const StartOptions options = startOptions(prompter);
    const QString example = QStringLiteral(KESTRANE_TEST_DATA "/../../examples/two_lines.gm");

    QImage screen, chart;
    QRect at;
    int rows = 0;
    bool exposed = false;
    kestrane::test::whenMainWindowShown([&](TMainForm &w) {
        TMainForm *form = &w;
        form->commands().arguments = [&] { return QStringList {example}; };
        if (!QTest::qWaitForWindowExposed(form, 20000)
            || !QTest::qWaitFor([&] { return form->state().dataloaded; }, 20000)) {
            form->close();
            return;
        }
        QTimer poll;
        poll.setInterval(50);
        QObject::connect(&poll, &QTimer::timeout, [&] {
            for (QWidget *top : QApplication::topLevelWidgets()) {
                auto *viewer = qobject_cast<Sect3dWindow *>(top);
                if (!viewer || !viewer->isVisible())
                    continue;
                poll.stop();
                rows = int(viewer->state.rows.size()) - 1;
                viewer->tabs->setCurrentIndex(1);
                exposed = QTest::qWaitForWindowExposed(viewer, 20000);
                // A loaded X server shows the frame some time after it is drawn: grab until the
                // screen agrees with the framebuffer or the wait ends; the checks below judge
                // the last grab.
                (void)QTest::qWaitFor(
                    [&] {
                        chart = viewer->view3d->grabFramebuffer();
                        at = screenRect(viewer->view3d);
                        screen = viewer->screen()->grabWindow(0).toImage();
                        return screen.rect().contains(at) && agreement(screen, at, chart) > 0.9;
                    },
                    10000);
                viewer->reject();
                return;
            }
        });
        poll.start();
        form->views().menus->action("N3Dsections1")->trigger();
        prompter.answers.push_back(Prompter::Answer::No);
        form->close();
    });
    ASSERT_EQ(RunKestrane(options), 0);

    ASSERT_FALSE(screen.isNull());
    screen.save(QStringLiteral(KESTRANE_SCREENSHOT_DIR "/kestrane_fence.png"));
    EXPECT_TRUE(exposed);
    EXPECT_GE(rows, 1);
    ASSERT_TRUE(screen.rect().contains(at)) << "3D view off screen";
    EXPECT_GT(colouredPixels(chart), 1000);
    EXPECT_GT(colouredPixels(screen.copy(at)), 1000);
    EXPECT_GT(agreement(screen, at, chart), 0.9);
}

}  // namespace KESTRANE_UNITY_ID
