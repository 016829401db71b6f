// Dialogs and messages over the windows that stay on top, on an X server managed by a window
// manager (openbox, started with an X server of its own by with_window_manager.sh), where the
// window manager decides what lies over what. With the VES plot laid over the middle of the main
// window, where dialogs open, each dialog the program opens there is stacked over every window of
// the program that stays on top, the screen shows its own pixels and it has the focus; closed,
// the plot is back on top of the main window; so is "Help info". With the four plots of the
// example's soundings open, forward problems and dialogs leave every plot on top in the order it
// had. At the first start without a server, the connection message comes after the opening's
// dialogs and is as free.

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QFileDialog>
#include <QInputDialog>
#include <QMessageBox>
#include <QScopedValueRollback>
#include <QScreen>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QWindow>
#include <QtGui/qguiapplication_platform.h>

#include <xcb/xcb.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "app/help_window.h"
#include "app/main_commands.h"
#include "app/main_form.h"
#include "app/main_menu.h"
#include "app/main_window_views.h"
#include "app/mesh_constructor_dialog.h"
#include "app/small_dialogs.h"
#include "app/sounding_wiring.h"
#include "app/startup.h"
#include "app_test_util.h"
#include "dialog_watch.h"
#include "examples/example_models.h"
#include "io/ui/line_layout_window.h"
#include "loopback_server.h"
#include "soundings/ui/sounding_plots.h"
#include "views/ui/axis3d_editor.h"
#include "views/ui/sect3d_window.h"

using namespace kestrane;
using kestrane::test::DialogWatch;

namespace KESTRANE_UNITY_ID {

const QString kExample = QString::fromStdString(test::kExampleData.string());

xcb_connection_t *connection()
{
    auto *x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    return x11 ? x11->connection() : nullptr;
}

// The windows a property of the root window names (a list of windows); none when it is not set.
std::vector<xcb_window_t> rootWindowList(const char *property)
{
    std::vector<xcb_window_t> out;
    xcb_connection_t *c = connection();
    if (!c)
        return out;
    xcb_intern_atom_reply_t *name = xcb_intern_atom_reply(
        c, xcb_intern_atom(c, 1, uint16_t(std::strlen(property)), property), nullptr);
    if (!name)
        return out;
    const xcb_atom_t atom = name->atom;
    std::free(name);
    if (atom == XCB_ATOM_NONE)
        return out;
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
    xcb_get_property_reply_t *value = xcb_get_property_reply(
        c, xcb_get_property(c, 0, root, atom, XCB_ATOM_WINDOW, 0, 4096), nullptr);
    if (!value)
        return out;
    const auto *windows = static_cast<const xcb_window_t *>(xcb_get_property_value(value));
    out.assign(windows, windows + xcb_get_property_value_length(value) / int(sizeof(xcb_window_t)));
    std::free(value);
    return out;
}

bool windowManagerRuns()
{
    return !rootWindowList("_NET_SUPPORTING_WM_CHECK").empty();
}

// The X window the screen shows for the widget now: Qt may replace a window's native window (when
// its stay-on-top flag changed), and the widget's own id is then that of the one it had before.
xcb_window_t shownWindow(const QWidget &w)
{
    const QWindow *handle = w.windowHandle();
    return xcb_window_t(handle ? handle->winId() : w.winId());
}

xcb_atom_t atomNamed(const char *name)
{
    xcb_connection_t *c = connection();
    if (!c)
        return XCB_ATOM_NONE;
    xcb_intern_atom_reply_t *reply =
        xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, uint16_t(std::strlen(name)), name), nullptr);
    if (!reply)
        return XCB_ATOM_NONE;
    const xcb_atom_t atom = reply->atom;
    std::free(reply);
    return atom;
}

// The window's _NET_WM_STATE names `state` (the window manager keeps it while it manages the
// window).
bool hasNetWmState(const QWidget &w, const char *state)
{
    xcb_connection_t *c = connection();
    const xcb_atom_t wanted = atomNamed(state);
    if (!c || wanted == XCB_ATOM_NONE)
        return false;
    xcb_get_property_reply_t *value = xcb_get_property_reply(
        c, xcb_get_property(c, 0, shownWindow(w), atomNamed("_NET_WM_STATE"), XCB_ATOM_ATOM,
                            0, 1024),
        nullptr);
    if (!value)
        return false;
    const auto *atoms = static_cast<const xcb_atom_t *>(xcb_get_property_value(value));
    const int n = xcb_get_property_value_length(value) / int(sizeof(xcb_atom_t));
    const bool found = std::find(atoms, atoms + n, wanted) != atoms + n;
    std::free(value);
    return found;
}

// The place of a window in the window manager's stacking of `order` (bottom first); -1: absent.
int placeOf(const std::vector<xcb_window_t> &order, const QWidget &w)
{
    const auto it = std::find(order.begin(), order.end(), shownWindow(w));
    return it == order.end() ? -1 : int(it - order.begin());
}

// The program's shown windows that stay on top which the window manager stacks over `dialog`
// where they meet it; `met` counts those that meet it at all.
QStringList coveringWindows(const QWidget &dialog, int *met = nullptr)
{
    const std::vector<xcb_window_t> order = rootWindowList("_NET_CLIENT_LIST_STACKING");
    const int place = placeOf(order, dialog);
    QStringList out;
    int meeting = 0;
    for (QWidget *w : QApplication::topLevelWidgets()) {
        if (w == &dialog || !w->isVisible() || !w->windowFlags().testFlag(Qt::WindowStaysOnTopHint))
            continue;
        if (!w->frameGeometry().intersects(dialog.frameGeometry()))
            continue;
        ++meeting;
        if (place < 0 || placeOf(order, *w) > place)
            out << w->windowTitle();
    }
    if (met)
        *met = meeting;
    return out;
}

// Share of the dialog's pixels that the screen shows as the dialog draws them.
double shownAsDrawn(QWidget &dialog)
{
    const QImage own = dialog.grab().toImage().convertToFormat(QImage::Format_RGB32);
    const QPoint at = dialog.mapToGlobal(QPoint(0, 0));
    const QImage screen = dialog.screen()
                              ->grabWindow(0, at.x(), at.y(), dialog.width(), dialog.height())
                              .toImage()
                              .convertToFormat(QImage::Format_RGB32);
    if (screen.size() != own.size() || own.isNull())
        return 0.0;
    long equal = 0;
    for (int y = 0; y < own.height(); ++y)
        for (int x = 0; x < own.width(); ++x) {
            const QRgb a = own.pixel(x, y), b = screen.pixel(x, y);
            equal += std::abs(qRed(a) - qRed(b)) + std::abs(qGreen(a) - qGreen(b))
                    + std::abs(qBlue(a) - qBlue(b))
                < 24;
        }
    return double(equal) / (double(own.width()) * own.height());
}

// `dialog` is the modal window now: once the window manager has handled it, no window of the
// program that stays on top lies over it, the screen shows it as it draws itself, and it has the
// focus. `over`, a window that stays on top, lies where the dialog opened: else the check would
// show nothing.
void expectAnswerable(QWidget &dialog, const QWidget *over)
{
    ASSERT_EQ(QApplication::activeModalWidget(), &dialog);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog, 10000));
    if (over) {
        ASSERT_TRUE(over->isVisible());
        ASSERT_TRUE(over->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
        ASSERT_TRUE(over->frameGeometry().intersects(dialog.frameGeometry()))
            << "the dialog opened away from " << over->windowTitle().toStdString();
    }
    // The window manager handles the windows' requests in turn: a window left over the dialog
    // stays there, one on its way below it is given a moment.
    const bool clear = QTest::qWaitFor(
        [&] { return coveringWindows(dialog).isEmpty() && QApplication::activeWindow() == &dialog; },
        5000);
    int met = 0;
    const QStringList covering = coveringWindows(dialog, &met);
    EXPECT_TRUE(clear) << "over the dialog: " << covering.join(", ").toStdString();
    EXPECT_EQ(QApplication::activeWindow(), &dialog);
    if (over) {
        EXPECT_GE(met, 1);
    }
    (void)QTest::qWaitFor([&] { return shownAsDrawn(dialog) > 0.95; }, 5000);
    EXPECT_GT(shownAsDrawn(dialog), 0.95);
}

// Returns once the window manager has handled every request the program made before: it handles
// them in turn, so a window mapped now joins its stacking only after them. The probe takes no
// focus and lies in a corner away from the program's windows.
void settleWindowManager()
{
    QWidget probe(nullptr, Qt::Tool | Qt::WindowDoesNotAcceptFocus);
    probe.setAttribute(Qt::WA_ShowWithoutActivating);
    probe.setGeometry(1900, 1060, 8, 8);
    probe.show();
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return placeOf(rootWindowList("_NET_CLIENT_LIST_STACKING"), probe) >= 0; }, 10000))
        << "the window manager did not take a new window";
}

// The window that stays on top is back on top of the main window once the dialogs have closed.
void expectBackOnTop(const QWidget &onTop, const QWidget &mainWindow)
{
    ASSERT_NE(onTop.windowHandle(), nullptr);
    EXPECT_TRUE(onTop.windowHandle()->flags().testFlag(Qt::WindowStaysOnTopHint));
    const bool above = QTest::qWaitFor(
        [&] {
            const std::vector<xcb_window_t> order = rootWindowList("_NET_CLIENT_LIST_STACKING");
            return placeOf(order, onTop) > placeOf(order, mainWindow) && placeOf(order, mainWindow) >= 0;
        },
        5000);
    EXPECT_TRUE(above);
}

class ModalStacking : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_EQ(QGuiApplication::platformName(), "xcb");
        ASSERT_TRUE(QTest::qWaitFor(windowManagerRuns, 10000))
            << "no window manager runs on the display (see with_window_manager.sh)";
    }
};

// The main window on the example data in the layered mode, with message boxes of its own (no
// prompter given); the sounding files it loads are those `file` names.
struct LayeredWindow {
    test::SettingsFileScope settings;
    std::unique_ptr<TMainForm> form;
    std::string file; // the file the open dialog gives

    LayeredWindow()
    {
        MainFormContext c;
        c.settingsFile = settings.file();
        c.threads = 1;
        c.terminate = [] { };
        form = std::make_unique<TMainForm>(std::move(c));
        form->commands().arguments = [] { return QStringList(); };
        form->setGeometry(100, 100, 1200, 800);
        form->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(form.get(), 10000));
        EXPECT_TRUE(form->commands().OpenData(kExample));
        form->views().menus->action("SpeedButton21")->trigger(); // the layered mode
        SetSoundingFileChooser(*form, [this](const QString &, bool) {
            return QStringList {QString::fromStdString(file)};
        });
    }

    void load(const std::string &item, const std::string &path)
    {
        file = path;
        trigger(item.c_str());
    }
    void trigger(const char *item)
    {
        QAction *a = form->views().menus->action(item);
        ASSERT_NE(a, nullptr);
        ASSERT_TRUE(a->isEnabled()) << item;
        a->trigger();
    }
};

// The layered window with the VES plot open and laid over the middle of the main window.
struct LayeredProgram : LayeredWindow {
    SoundingPlotWindow *ves = nullptr;

    LayeredProgram()
    {
        {
            DialogWatch<StationPositionsWindow> review([](StationPositionsWindow &d) { d.accept(); });
            load("LoadVESdata1", "soundings_text/two_stations.ves");
        }
        ves = soundingPlot(*form, SoundingPlot::Ves);
        EXPECT_TRUE(ves && ves->isVisible());
        if (!ves)
            return;
        ves->setGeometry(form->geometry().adjusted(100, 100, -100, -100));
        EXPECT_TRUE(QTest::qWaitForWindowExposed(ves, 10000));
        expectBackOnTop(*ves, *form);
    }

    void load(const char *item, const char *fixture)
    {
        LayeredWindow::load(item, std::string(KESTRANE_TEST_DATA) + "/" + fixture);
    }
};

// Every modal window that comes up while it lives: checked with expectAnswerable, noted ("class
// title", and a message box's icon and text) and answered as the user of the cases below would.
class ModalWatch
{
public:
    explicit ModalWatch(const QWidget *over) : m_over(over)
    {
        test::ClearPendingQuit();
        arm();
    }
    QStringList seen, messages;
    QString inputAnswer = QStringLiteral("500"); // given to a question that asks for a value

private:
    // A new timer each time: a timer does not fire again while its own handler runs, and a
    // dialog's answer may wait for a dialog it opened.
    void arm()
    {
        QTimer::singleShot(10, &m_context, [this] {
            arm();
            poll();
        });
    }

    void poll()
    {
        QWidget *dialog = QApplication::activeModalWidget();
        if (!dialog || m_answering.contains(dialog))
            return;
        m_answering << dialog;
        seen << QString::fromLatin1(dialog->metaObject()->className()) + ' ' + dialog->windowTitle();
        expectAnswerable(*dialog, m_over);
        if (auto *box = qobject_cast<QMessageBox *>(dialog))
            messages << (box->icon() == QMessageBox::Warning ? QStringLiteral("warning: ") : QStringLiteral("other: "))
                    + box->text();
        // The reviews and the question are accepted so that the loads go on; the 3D viewer opens
        // its "X-Axis" editor; everything else is left with Cancel.
        if (auto *review = qobject_cast<StationPositionsWindow *>(dialog)) {
            review->accept();
        } else if (auto *question = qobject_cast<QInputDialog *>(dialog)) {
            question->setTextValue(inputAnswer);
            question->accept();
        } else if (auto *viewer = qobject_cast<Sect3dWindow *>(dialog)) {
            viewer->xAxisAction->trigger();
            viewer->reject();
        } else if (auto *other = qobject_cast<QDialog *>(dialog)) {
            other->reject();
        }
        m_answering.removeOne(dialog);
    }

    const QWidget *m_over;
    QList<QWidget *> m_answering; // dialogs whose answer waits for a dialog they opened
    QObject m_context; // the pending timer goes with the watch
};

// With the VES plot over the middle of the main window: Options › MT data › Load MT data with its
// "Stations positions"; the SRT reader's question "Set horizontal shift,m"; TEM soundings whose
// plan points lie far off the example line, whose message is a warning (the import goes on),
// then their review; the 3D viewer (itself a modal dialog) and its "X-Axis" editor; a save
// dialog (Layered › Save layers).
TEST_F(ModalStacking, DialogsAndMessagesOverTheVESPlot)
{
    struct Case {
        const char *item;
        const char *fixture; // the file the open dialog gives; null: none asked for
        QStringList seen;
        QStringList messages;
    };
    const Case cases[] = {
        // The fixture's second station has fewer resistivities than periods: the load names it.
        {"LoadMTdata1", "soundings_text/two_stations.mt",
         {"kestrane::StationPositionsWindow Stations positions", "QMessageBox Kestrane"},
         {"other: Stations of the file " KESTRANE_TEST_DATA "/soundings_text/two_stations.mt "
          "whose resistivities or phases do not match their periods in number: 1 (station at "
          "file line 6). Values beyond a station's last period are left out; periods beyond its "
          "last value have none."}},
        {"LoadSRTdata1", "srt/two_shots.vs", {"QInputDialog Set horizontal shift,m"}, {}},
        {"LoadTDEMdata1", "usf/two_soundings.usf",
         {"QMessageBox Kestrane", "kestrane::StationPositionsWindow Stations positions"},
         {"warning: The plan locations of these stations lie far off the active line: S1. Check "
          "their positions in the station table."}},
        {"N3Dsections1", nullptr,
         {"kestrane::Sect3dWindow 3D sections viewer", "kestrane::Axis3dEditor X-Axis"}, {}},
        {"Savelayers1", nullptr, {"QFileDialog Save As"}, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.item);
        LayeredProgram p;
        ASSERT_NE(p.ves, nullptr);
        ModalWatch watch(p.ves);
        if (c.fixture)
            p.load(c.item, c.fixture);
        else
            p.trigger(c.item);
        EXPECT_EQ(watch.seen, c.seen);
        EXPECT_EQ(watch.messages, c.messages);
        expectBackOnTop(*p.ves, *p.form);
    }
}

// "Help info" (a main-menu item's hint) laid over the middle of the main window, then a save dialog
// and a message over it: each comes up over "Help info", which is back on top of the main window
// afterwards, still staying on top.
TEST_F(ModalStacking, HelpInfoUnderDialogsAndBackOnTop)
{
    LayeredWindow p;
    p.form->ShowMenuHint(p.form->views().menus->action("Median1"));
    HelpWindow *help = p.form->dialogs().find<HelpWindow>();
    ASSERT_TRUE(help && help->isVisible());
    help->setGeometry(p.form->geometry().adjusted(150, 150, -150, -150));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(help, 10000));
    expectBackOnTop(*help, *p.form);
    ModalWatch watch(help);
    p.trigger("Savelayers1");
    p.form->prompter().inform(QStringLiteral("A message over the hint"));
    EXPECT_EQ(watch.seen, (QStringList {"QFileDialog Save As", "QMessageBox Kestrane"}));
    expectBackOnTop(*help, *p.form);
    settleWindowManager();
    EXPECT_TRUE(hasNetWmState(*help, "_NET_WM_STATE_ABOVE"));
}

// The layered window with the soundings of the example's first line loaded, each through its
// menu item as a user loads it: the SRT, TDEM, VES and MT plots are open where they open.
struct FourPlots : LayeredWindow {
    static constexpr const char *kNames[] = {"SRT", "TDEM", "VES", "MT"};
    std::vector<SoundingPlotWindow *> plots; // SRT, TDEM, VES, MT

    FourPlots()
    {
        const std::filesystem::path examples = test::kExampleData.parent_path();
        ModalWatch watch(nullptr);
        watch.inputAnswer = QStringLiteral("0"); // no shift of the seismic picks
        const std::pair<const char *, const char *> loads[] = {
            {"LoadSRTdata1", examples::kSrtFile},
            {"LoadTDEMdata1", examples::kTdfFile},
            {"LoadVESdata1", examples::kVesFile},
            {"LoadMTdata1", examples::kMtFile}};
        for (const auto &[item, example] : loads)
            load(item, (examples / example).string());
        EXPECT_TRUE(watch.messages.isEmpty()) << watch.messages.join('|').toStdString();
        for (const SoundingPlot k :
             {SoundingPlot::Srt, SoundingPlot::Tem, SoundingPlot::Ves, SoundingPlot::Mt}) {
            SoundingPlotWindow *plot = soundingPlot(*form, k);
            EXPECT_TRUE(plot && plot->isVisible()) << kNames[int(k)];
            if (!plot)
                return;
            EXPECT_TRUE(QTest::qWaitForWindowExposed(plot, 10000)) << kNames[int(k)];
            plots.push_back(plot);
        }
    }

    // The plots as the window manager stacks them, bottom first.
    std::vector<std::string> order() const
    {
        const std::vector<xcb_window_t> stacking = rootWindowList("_NET_CLIENT_LIST_STACKING");
        std::vector<std::pair<int, std::string>> placed;
        for (std::size_t k = 0; k < plots.size(); ++k)
            placed.emplace_back(placeOf(stacking, *plots[k]), kNames[k]);
        std::sort(placed.begin(), placed.end());
        std::vector<std::string> out;
        for (const auto &[place, name] : placed)
            out.push_back(place < 0 ? name + " (not stacked)" : name);
        return out;
    }

    // Every plot is in the window manager's layer of windows that stay on top, over the main
    // window, and the plots lie in the order `expected`.
    void expectOnTopInOrder(const std::vector<std::string> &expected) const
    {
        settleWindowManager();
        const std::vector<xcb_window_t> stacking = rootWindowList("_NET_CLIENT_LIST_STACKING");
        for (std::size_t k = 0; k < plots.size(); ++k) {
            EXPECT_TRUE(plots[k]->isVisible()) << kNames[k];
            EXPECT_TRUE(hasNetWmState(*plots[k], "_NET_WM_STATE_ABOVE")) << kNames[k];
            EXPECT_GT(placeOf(stacking, *plots[k]), placeOf(stacking, *form)) << kNames[k];
        }
        EXPECT_EQ(order(), expected);
    }
};

// The four plots laid apart over the main window, then Space (the forward problem) ten times:
// after each, every plot still stays on top, in the order the plots had; then a plot brought
// forward comes over the others.
TEST_F(ModalStacking, PlotsStayOnTopInTheirOrderThroughForwardProblems)
{
    FourPlots p;
    ASSERT_EQ(p.plots.size(), 4u);
    const QRect area = p.form->geometry();
    const int w = area.width() / 2 - 20, h = area.height() / 2 - 40;
    const QPoint corners[] = {area.topLeft(), area.topLeft() + QPoint(w + 20, 0),
                              area.topLeft() + QPoint(0, h + 40),
                              area.topLeft() + QPoint(w + 20, h + 40)};
    for (std::size_t k = 0; k < 4; ++k)
        p.plots[k]->setGeometry(QRect(corners[k] + QPoint(10, 30), QSize(w, h)));
    settleWindowManager();
    const std::vector<std::string> before = p.order();
    p.expectOnTopInOrder(before);
    QStringList misfits;
    for (int press = 1; press <= 10; ++press) {
        SCOPED_TRACE("press " + std::to_string(press));
        QTest::keyClick(p.form.get(), Qt::Key_Space);
        p.expectOnTopInOrder(before);
        if (HasFailure())
            return;
    }
    // The presses did compute: the captions carry the misfits.
    for (SoundingPlotWindow *plot : p.plots)
        EXPECT_TRUE(plot->windowTitle().endsWith(QLatin1String(" %")))
            << plot->windowTitle().toStdString();
    // A plot brought forward (as a click brings it) comes over the others.
    for (const std::size_t k : {0, 2}) {
        p.plots[k]->raise();
        settleWindowManager();
        ASSERT_EQ(p.order().back(), FourPlots::kNames[k]);
    }
}

// The four plots stacked where they open, the TDEM plot raised over the others; File › Save file
// and Cancel in its dialog: afterwards the plots lie in the order they had, each on top.
TEST_F(ModalStacking, StackedPlotsKeepTheirOrderThroughADialog)
{
    FourPlots p;
    ASSERT_EQ(p.plots.size(), 4u);
    for (std::size_t k : {2, 0, 3, 1}) { // VES, SRT, MT and then TDEM on top
        p.plots[k]->raise();
        settleWindowManager();
    }
    const std::vector<std::string> before = p.order();
    ASSERT_EQ(before.back(), "TDEM");
    for (int attempt = 1; attempt <= 3; ++attempt) {
        SCOPED_TRACE("save " + std::to_string(attempt));
        ModalWatch watch(nullptr);
        p.trigger("Savefile1");
        EXPECT_EQ(watch.seen, QStringList {"QFileDialog Save file"});
        p.expectOnTopInOrder(before);
    }
}

// The first start with fresh settings on the command line's data file, the authors' server
// refusing: Line settings and the mesh constructor come and go first, then "Problem with
// connection to server", stacked over the program's windows with the focus.
TEST_F(ModalStacking, ConnectionMessageAtTheFirstStartAfterTheOpeningsDialogs)
{
    test::SettingsFileScope settings;
    settings.write("[common]\r\nserver=http://127.0.0.1:"
                   + std::to_string(test::LoopbackServer::closedPort()) + "\r\n");
    StartOptions options;
    options.splash = false;
    options.threads = 1;
    options.newsAtStart = true;
    options.meshDialogAtFirstVisit = true;
    const QScopedValueRollback<bool> byHand(test::AutoAcceptLineLayout, false);
    // The watches come before the program: each runs the application's loop once as it is made,
    // which on a busy machine could fire the command-line timer and start the open inside that
    // loop, whose ending then ended Line settings' own loop too.
    TMainForm *form = nullptr;

    int boxesBeforeLayout = -1, boxesBeforeMesh = -1, boxes = 0;
    bool layoutOpen = false, meshOpen = false, dialogsOpenAtMessage = true;
    QString message;
    DialogWatch<QMessageBox> box([&](QMessageBox &d) {
        ++boxes;
        message = d.text();
        dialogsOpenAtMessage = layoutOpen || meshOpen;
        expectAnswerable(d, nullptr);
        const std::vector<xcb_window_t> order = rootWindowList("_NET_CLIENT_LIST_STACKING");
        EXPECT_GT(placeOf(order, d), placeOf(order, *form));
        d.accept();
    });
    // Each opening dialog stays open long enough for a message held back only by chance to come
    // up, and notes the message boxes shown meanwhile.
    const auto hold = [&](QDialog &d, bool &open, int &boxesBefore) {
        open = true;
        QTest::qWait(500);
        boxesBefore = boxes;
        expectAnswerable(d, nullptr);
        open = false;
    };
    DialogWatch<LineSettingsWindow> layout([&](LineSettingsWindow &d) {
        hold(d, layoutOpen, boxesBeforeLayout);
        d.interpretationButton->click();
    });
    DialogWatch<MeshConstructorWindow> mesh([&](MeshConstructorWindow &d) {
        hold(d, meshOpen, boxesBeforeMesh);
        d.accept();
    });
    Expected<StartedProgram> started = StartKestrane(options);
    ASSERT_TRUE(started);
    TMainForm &w = *started->window;
    form = &w;
    w.commands().arguments = [] { return QStringList {kExample}; };
    w.show();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !message.isEmpty(); }, 30000));
    EXPECT_EQ(layout.shown, 1);
    EXPECT_EQ(mesh.shown, 1);
    EXPECT_EQ(boxesBeforeLayout, 0);
    EXPECT_EQ(boxesBeforeMesh, 0);
    EXPECT_FALSE(dialogsOpenAtMessage);
    EXPECT_EQ(message, QStringLiteral("Problem with connection to server"));
    EXPECT_EQ(boxes, 1);
    EXPECT_TRUE(w.state().dataloaded);
}

} // namespace KESTRANE_UNITY_ID
