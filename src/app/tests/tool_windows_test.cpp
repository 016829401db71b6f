// Where the tool windows open: the Euler deconvolution, the inversion progress plot and the
// graphics map appear on the main window (centred on it, never at the screen's corner over its
// menu and tool bar), and open again where the user left them. The sounding plots are in
// sounding_wiring_test.cpp.

#include <gtest/gtest.h>

#include <QAction>
#include <QGuiApplication>
#include <QScreen>
#include <QTimer>

#include <functional>

#include "app/graphics_map_wiring.h"
#include "app/main_commands.h"
#include "app/main_form.h"
#include "app/main_menu.h"
#include "app/main_window_views.h"
#include "app/progress_plot.h"
#include "app_test_util.h"
#include "dialog_watch.h"
#include "engine/res_forward_invers.h"
#include "transforms/ui/euler_window.h"
#include "views/ui/graphics_map.h"
#include "charts/window_placement.h"

using namespace kestrane;

namespace KESTRANE_UNITY_ID {

// The main window over the whole screen, not maximised, with the example open.
struct ScreenWideWindow {
    test::TestMainWindow w;

    ScreenWideWindow()
    {
        w->commands().arguments = [] { return QStringList(); };
        w->setWindowState(Qt::WindowNoState);
        w->setGeometry(QGuiApplication::primaryScreen()->availableGeometry());
        w->show();
        EXPECT_TRUE(w->commands().OpenData(QString::fromStdString(test::kExampleData.string())));
    }
    QAction *action(const char *name) const { return w->views().menus->action(name); }
};

// The window lies on the main window, centred on it when it fits the screen.
void expectOnTheMainWindow(const QWidget &main, const QWidget &tool, const char *what)
{
    const QRect m = main.frameGeometry();
    const QRect t = tool.frameGeometry();
    EXPECT_TRUE(m.contains(t)) << what;
    if (t.width() < m.width() && t.height() < m.height()) {
        EXPECT_LE(std::abs(t.center().x() - m.center().x()), 1) << what;
        EXPECT_LE(std::abs(t.center().y() - m.center().y()), 1) << what;
    }
}

TEST(ToolWindows, OpenCentredOnTheMainWindowAndAgainWhereTheUserLeftThem)
{
    ScreenWideWindow s;
    TMainForm &w = *s.w.form;
    test::DialogWatch<ComponentDialog> component([](ComponentDialog &d) { d.accept(); });
    struct Case {
        const char *what;
        std::function<QWidget *()> open; // through the user's item; the window shown
    };
    const Case cases[] = {
        {"Euler deconvolution",
         [&]() -> QWidget * {
             s.action("abcToolbarButton8")->trigger();
             return w.findChild<EulerWindow *>();
         }},
        {"Graphics map",
         [&]() -> QWidget * {
             s.action("Graphicsmap1")->trigger();
             return GraphicsMapWindow(w);
         }},
        {"Inversion progress plot",
         [&]() -> QWidget * {
             // "Display process" shows the plot while "Run inversion" runs its one iteration.
             QAction *display = s.action("Displayprocess1");
             if (!display->isChecked())
                 display->trigger();
             w.state().inversion.IterNumb = 1;
             s.action("abcToolbarButton1")->trigger();
             return w.commands().progressPlot;
         }},
    };
    for (const Case &c : cases) {
        QWidget *tool = c.open();
        ASSERT_NE(tool, nullptr) << c.what;
        ASSERT_TRUE(tool->isVisible()) << c.what;
        expectOnTheMainWindow(w, *tool, c.what);

        // Moved by the user, closed and opened again: where it was left.
        const QPoint left = w.frameGeometry().topLeft() + QPoint(40, 30);
        tool->move(left);
        tool->close();
        ASSERT_FALSE(tool->isVisible()) << c.what;
        EXPECT_EQ(c.open(), tool) << c.what;
        EXPECT_TRUE(tool->isVisible()) << c.what;
        EXPECT_EQ(tool->pos(), left) << c.what;
        tool->close();
    }
    EXPECT_TRUE(s.w.prompter.errors.isEmpty()) << s.w.prompter.errors.join("|").toStdString();
}

TEST(ToolWindows, APositionIsCentredAndKeptOnTheScreen)
{
    struct Case {
        QSize size;
        QRect anchor, area;
        QPoint expected;
    };
    const QRect screen(0, 0, 1000, 800);
    const Case cases[] = {
        {{200, 100}, {100, 100, 600, 400}, screen, {300, 250}},     // centred
        {{400, 300}, {-300, -200, 500, 400}, screen, {0, 0}},       // pulled back onto the screen
        {{400, 300}, {800, 600, 400, 400}, screen, {600, 500}},     // past the right and bottom
        {{1200, 900}, {0, 0, 1000, 800}, screen, {0, 0}},           // too large: its corner shows
        {{200, 100}, {1100, 100, 400, 400}, QRect(1000, 0, 800, 600), {1200, 250}}, // second screen
        {{200, 100}, {100, 100, 600, 400}, QRect(), {300, 250}},    // no screen known
    };
    for (const Case &c : cases)
        EXPECT_EQ(CentredPosition(c.size, c.anchor, c.area), c.expected)
            << c.size.width() << "x" << c.size.height();
}

} // namespace KESTRANE_UNITY_ID
