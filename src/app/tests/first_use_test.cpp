// What a first-time user meets: a refused file leaves the window as it was and says which file
// and line; a missing or gone file is named, never passed over in silence.

#include <gtest/gtest.h>

#include <filesystem>
#include <algorithm>
#include <cstring>
#include <fstream>
#include <functional>
#include <map>

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QToolBar>
#include <QAbstractItemView>
#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QLayout>
#include <QRegularExpression>
#include <QTranslator>
#include <QTest>
#include <QTimer>

#include "app/file_commands.h"
#include "app/main_commands.h"
#include "app/main_form.h"
#include "app/main_menu.h"
#include "app/menu_table.h"
#include "app/recent_files_menu.h"
#include "app/status_bar.h"
#include "app/window_progress.h"
#include "app_test_util.h"
#include "dialog_watch.h"
#include "charts/contour/pseudo_section.h"
#include "charts/plot/chart.h"
#include "charts/plot/series.h"
#include "charts/section2d/mesh_section.h"
#include "engine/res_forward_invers.h"
#include "numerics/number_text.h"

using namespace kestrane;
using kestrane::test::ScriptedPrompter;
using kestrane::test::TestMainWindow;

namespace KESTRANE_UNITY_ID {

namespace fs = std::filesystem;

const std::filesystem::path &kExample = kestrane::test::kExampleData;

struct Window {
    TestMainWindow window;
    MainWindowCommands &commands;
    Window() : commands(window->commands()) { commands.arguments = [] { return QStringList(); }; }
    TMainForm &form() const { return *window.form; }
    QAction *action(std::string_view name) const { return window->views().menus->action(name); }
    QComboBox *lines() const { return window->views().menus->comboBox("ComboBox1"); }
    QStringList &errors() { return window.prompter.errors; }
    fs::path write(const std::string &name, const std::string &bytes) const
    {
        const fs::path p = window.settings.dir() / name;
        std::ofstream(p, std::ios::binary) << bytes;
        return p;
    }
};

// What the user sees of an open file.
struct Shown {
    QString title;
    QStringList lineItems;
    int selectedLine = -1;
    ararofdoubleM grid;
    arofdoubleM xnodes;
    int curvePoints[4] {};
    int stations = 0;
    bool forwardEnabled = false;

    explicit Shown(Window &w)
    {
        const MainWindowViews &v = w.form().views();
        title = w.form().windowTitle();
        for (int i = 0; i < w.lines()->count(); ++i)
            lineItems << w.lines()->itemText(i);
        selectedLine = w.lines()->currentIndex();
        const MeshModel &mesh = v.blockSection->model();
        if (!mesh.grids.empty())
            grid = mesh.grids[0];
        xnodes = mesh.xnodes;
        const plot::LineSeries *curves[] = {v.observedGravity, v.calculatedGravity,
                                            v.observedMagnetics, v.calculatedMagnetics};
        for (int i = 0; i < 4; ++i)
            curvePoints[i] = curves[i]->count();
        stations = v.stationPoints->count();
        forwardEnabled = w.action("SpeedButton6")->isEnabled();
    }
    bool operator==(const Shown &) const = default;
};

TEST(FirstUse, RefusedFileLeavesTheWindowAsItWasAndNamesFileAndLine)
{
    Window w;
    ASSERT_TRUE(w.commands.OpenData(QString::fromStdString(kExample.string())));
    w.commands.selectLine(1, true);
    const Shown before(w);
    ASSERT_EQ(before.lineItems.size(), 2);
    ASSERT_GT(before.curvePoints[0], 0);

    struct Case {
        const char *name;
        const char *bytes;
        const char *reason; // the reader's reason, on the line after the window's message
        const char *where; // the place the message gives after the file name
    };
    const char *noColumn = "The header line names no gravity or magnetic column.";
    const Case cases[] = {
        {"garbage.gm", "\x7f" "ELF\x02\x01\x01 binary\n\x00\x01\x02\n", noColumn,
         ", line 1: ?ELF??? binary"},
        {"empty.gm", "", noColumn, ", line 1"},
        {"header_then_garbage.gm", "line prpos grav\nfoo bar baz\nqux quux corge\n",
         "The file holds fewer than two data rows, or none with a gravity or magnetic value.",
         ", line 2: foo bar baz"},
    };
    for (const Case &c : cases) {
        w.errors().clear();
        const fs::path bad = w.write(c.name, std::string(c.bytes, std::strlen(c.bytes)));
        // The menu's way: the open dialog's choice.
        w.commands.chooseOpenFile = [&] { return QString::fromStdString(bad.string()); };
        // The calculations changed the model: the save offer is declined.
        w.window.prompter.answers = {Prompter::Answer::No};
        w.action("SpeedButton1")->trigger();
        ASSERT_EQ(w.errors().size(), 1) << c.name;
        EXPECT_EQ(w.errors()[0], QStringLiteral("Error in data file!\n") + QString::fromUtf8(c.reason)
                                     + QLatin1Char('\n') + QString::fromStdString(bad.string())
                                     + QString::fromUtf8(c.where))
            << c.name;
        EXPECT_TRUE(Shown(w) == before) << c.name;
        EXPECT_TRUE(w.form().state().dataloaded) << c.name;
        EXPECT_EQ(w.form().state().survdata.activeline, 1) << c.name;
        // The refused file is not a recent file, and the commands still work on the open one.
        EXPECT_EQ(w.commands.recentFiles->items().size(), 0u) << c.name;
        w.form().views().statusBar->setPanelText(MainStatusBar::kMisfitPanel, QString());
        w.action("SpeedButton6")->trigger();
        EXPECT_FALSE(isMissing(StrToValue(
            w.form().views().statusBar->panelText(MainStatusBar::kMisfitPanel).toStdString())))
            << c.name;
    }
}

TEST(FirstUse, GoneRecentFileIsNamedAndKept)
{
    Window w;
    const fs::path copy = w.write("gone.gm", "");
    fs::copy_file(kExample, copy, fs::copy_options::overwrite_existing);
    w.commands.chooseOpenFile = [&] { return QString::fromStdString(copy.string()); };
    w.action("SpeedButton1")->trigger();
    ASSERT_EQ(w.commands.recentFiles->items().size(), 1u);
    QAction *item = w.commands.recentFiles->items()[0];
    fs::remove(copy);
    w.errors().clear();
    item->trigger();
    EXPECT_EQ(w.errors(), QStringList {QStringLiteral("File not found: ") + QString::fromStdString(copy.string())});
    // The entry stays in the list.
    const std::vector<std::string> entries = w.commands.recentFiles->list().entries();
    ASSERT_FALSE(entries.empty());
    EXPECT_EQ(entries[0], copy.string());
}

TEST(FirstUse, CommandLineNamesAMissingFileOnceAndAFolderAtOnce)
{
    {
        Window w;
        const fs::path missing = w.window.settings.dir() / "not here.gm";
        w.commands.arguments = [&] { return QStringList {QString::fromStdString(missing.string())}; };
        w.form().commandLineTimer().start(1);
        QTRY_COMPARE_WITH_TIMEOUT(w.errors().size(), 1, 5000);
        EXPECT_EQ(w.errors()[0], QStringLiteral("File not found: ") + QString::fromStdString(missing.string()));
        // It is still looked for (it may be being copied), without a second message.
        QTest::qWait(50);
        EXPECT_TRUE(w.form().commandLineTimer().isActive());
        EXPECT_EQ(w.errors().size(), 1);
        fs::copy_file(kExample, missing);
        QTRY_VERIFY_WITH_TIMEOUT(w.form().state().dataloaded, 5000);
        EXPECT_EQ(w.errors().size(), 1);
    }
    {
        Window w;
        const QString folder = QString::fromStdString(w.window.settings.dir().string());
        w.commands.arguments = [&] { return QStringList {folder}; };
        w.form().commandLineTimer().start(1);
        QTRY_COMPARE_WITH_TIMEOUT(w.errors().size(), 1, 5000);
        EXPECT_EQ(w.errors()[0], folder + QStringLiteral(" is a folder, not a data file."));
        EXPECT_FALSE(w.form().commandLineTimer().isActive());
        EXPECT_FALSE(w.form().state().dataloaded);
    }
}

// Help › Manual on the manual the build made. The system's answer whether a program shows PDF
// files is the test's own, both ways: with one the manual opens, without one the message names the
// manual's file, which is the built PDF.
TEST(FirstUse, HelpManualOpensTheManualBuiltBesideTheProgram)
{
    for (const bool viewer : {true, false}) {
        SCOPED_TRACE(viewer ? "a PDF viewer" : "no PDF viewer");
        Window w;
        QList<QUrl> opened;
        w.commands.openUrl = [&](const QUrl &url) {
            opened << url;
            return true;
        };
        int asked = 0;
        w.commands.pdfViewer = [&] {
            ++asked;
            return viewer;
        };
        w.action("Context1")->trigger();
        EXPECT_EQ(asked, 1);
        EXPECT_TRUE(w.errors().isEmpty()) << w.errors().join("|").toStdString();
        fs::path manual;
        if (viewer) {
            EXPECT_TRUE(w.window.prompter.informed.isEmpty());
            ASSERT_EQ(opened.size(), 1);
            manual = opened[0].toLocalFile().toStdString();
        } else {
            EXPECT_TRUE(opened.isEmpty());
            ASSERT_EQ(w.window.prompter.informed.size(), 1);
            const QString said = w.window.prompter.informed[0];
            const QString prefix =
                QStringLiteral("No program to show PDF files was found. The manual is the file\n");
            ASSERT_TRUE(said.startsWith(prefix)) << said.toStdString();
            manual = said.mid(prefix.size()).toStdString();
        }
        EXPECT_EQ(manual.filename(), "Kestrane_en.pdf");
        std::ifstream in(manual, std::ios::binary);
        std::string head(5, '\0');
        in.read(head.data(), 5);
        EXPECT_EQ(head, "%PDF-");
        EXPECT_GT(fs::file_size(manual), 5000u);
    }

    // An installation under another prefix finds its documentation beside the program's folder.
    const fs::path moved = InstalledDocDir("/opt/elsewhere/bin");
    if (!fs::exists(moved / kManualFileName)) {
        EXPECT_EQ(moved, fs::path("/opt/elsewhere/share/doc/Kestrane"));
    }
}

TEST(FirstUse, SpaceIsTheForwardProblemAlsoOverTheLineSelector)
{
    Window w;
    w.form().show();
    ASSERT_TRUE(w.commands.OpenData(QString::fromStdString(kExample.string())));
    QComboBox *lines = w.lines();
    lines->setFocus();
    const auto misfit = [&] {
        return w.form().views().statusBar->panelText(MainStatusBar::kMisfitPanel);
    };
    w.form().views().statusBar->setPanelText(MainStatusBar::kMisfitPanel, QString());
    QTest::keyClick(lines, Qt::Key_Space);
    EXPECT_FALSE(isMissing(StrToValue(misfit().toStdString()))) << misfit().toStdString();
    EXPECT_FALSE(lines->view()->isVisible());
    EXPECT_EQ(w.form().state().survdata.activeline, 0);
    // Alt+Down still opens its list.
    QTest::keyClick(lines, Qt::Key_Down, Qt::AltModifier);
    EXPECT_TRUE(lines->view()->isVisible());
    lines->hidePopup();
}

// What a click can change: the window's state, its windows or its messages.
struct Effects {
    QString title, misfit;
    int method = 0, activeline = 0, iteration = 0, messages = 0, windows = 0;
    bool dataloaded = false;
    bool polygonView = false; // the polygon chart in the section's place

    explicit Effects(Window &w)
    {
        TMainForm &f = w.form();
        title = f.windowTitle();
        misfit = f.views().statusBar->panelText(MainStatusBar::kMisfitPanel);
        method = f.state().survdata.method;
        activeline = f.state().survdata.activeline;
        iteration = f.engine().Run.IterationNo;
        const ScriptedPrompter &p = w.window.prompter;
        messages = int(p.errors.size() + p.informed.size() + p.questions.size());
        for (QWidget *top : QApplication::topLevelWidgets())
            windows += top->isVisible() ? 1 : 0;
        dataloaded = f.state().dataloaded;
        polygonView = f.commands().polygonChartVisible();
    }
    bool operator==(const Effects &) const = default;
};

// Tool bar buttons with a menu item of the same command.
const std::map<std::string_view, std::string_view> kMenuTwin = {
    {"SpeedButton1", "Openfile1"}, {"SpeedButton2", "Savefile1"}, {"SpeedButton4", "Programsetup1"}};

// Every tool bar button: enabled only when its menu item is (or, without one, when its command
// can run), and a click on an enabled one that is not already pressed changes something.
void walkToolBar(Window &w, const char *stateName)
{
    // A button may open a modal dialog or a menu (the polygon inversion's, from "Run
    // inversion" in the polygonal mode): seen counts as its effect, and it is closed.
    int dialogs = 0;
    test::DialogWatch<QDialog> watch([&](QDialog &d) {
        ++dialogs;
        d.reject();
    });
    test::DialogWatch<QMenu> menuWatch([&](QMenu &m) {
        ++dialogs;
        m.close();
    });
    for (const ToolRow &row : ToolBarTable()) {
        if (row.kind != ToolKind::Button)
            continue;
        SCOPED_TRACE(std::string(stateName) + " / " + std::string(row.name));
        QAction *button = w.action(row.name);
        ASSERT_NE(button, nullptr);
        if (const auto twin = kMenuTwin.find(row.name); twin != kMenuTwin.end()) {
            EXPECT_EQ(button->isEnabled(), w.action(twin->second)->isEnabled());
        }
        if (!button->isEnabled() || (button->isCheckable() && button->isChecked()))
            continue;
        // The menu's way of opening a file: another file than the open one.
        w.errors().clear();
        w.form().views().statusBar->setPanelText(MainStatusBar::kMisfitPanel, QString());
        const Effects before(w);
        const int dialogsBefore = dialogs;
        // A click on the button as the user makes it.
        QWidget *widget = w.form().views().menus->ToolBar1->widgetForAction(button);
        ASSERT_NE(widget, nullptr);
        QTest::mouseClick(widget, Qt::LeftButton);
        // The undo button has nothing to take back in a window no one has edited yet.
        if (row.name != "SpeedButton8") {
            EXPECT_FALSE(Effects(w) == before && dialogs == dialogsBefore)
                << "the click changed nothing";
        }
        // Windows opened by the click are closed again.
        for (QWidget *top : QApplication::topLevelWidgets())
            if (top != &w.form() && top->isVisible() && top->isWindow())
                top->close();
    }
}

TEST(FirstUse, EveryToolBarButtonFollowsItsCommandInEveryState)
{
    Window w;
    w.form().show();
    const fs::path other = w.window.settings.dir() / "other.gm";
    fs::copy_file(kExample, other);
    bool pickOther = false;
    w.commands.chooseOpenFile = [&] {
        pickOther = !pickOther;
        return QString::fromStdString((pickOther ? other : kExample).string());
    };
    w.form().state().inversion.IterNumb = 1;

    for (const char *name : {"SpeedButton6", "abcToolbarButton1", "abcToolbarButton8"})
        EXPECT_FALSE(w.action(name)->isEnabled()) << name;
    walkToolBar(w, "no data"); // its open button opens a file

    ASSERT_TRUE(w.commands.OpenData(QString::fromStdString(kExample.string())));
    walkToolBar(w, "data open");
    // The walk left the layered mode on (the last mode button): the mesh mode again, whose
    // inversion runs below.
    ASSERT_TRUE(w.action("SpeedButton21")->isChecked());
    w.action("SpeedButton20")->trigger();
    ASSERT_FALSE(w.form().commands().polygonChartVisible());

    // During an inversion: only the run button (its stop) is live.
    bool sawRun = false;
    QTimer probe;
    QObject::connect(&probe, &QTimer::timeout, [&] {
        if (!w.form().engine().InCalc)
            return;
        sawRun = true;
        probe.stop();
        for (const ToolRow &row : ToolBarTable()) {
            if (row.kind == ToolKind::Button && row.name != "abcToolbarButton1"
                && row.name != "abcToolbarButton8" && row.name != "SpeedButton7"
                && row.name != "SpeedButton3") {
                EXPECT_FALSE(w.action(row.name)->isEnabled()) << row.name;
            }
        }
    });
    probe.start(0);
    w.form().state().inversion.IterNumb = 2;
    w.action("abcToolbarButton1")->trigger();
    probe.stop();
    EXPECT_TRUE(sawRun);
    w.form().state().inversion.IterNumb = 1;

    walkToolBar(w, "after an inversion");

    // After a refused file the open data stay, and so do the states.
    const fs::path bad = w.write("bad.gm", "nothing here\n");
    w.commands.chooseOpenFile = [&] { return QString::fromStdString(bad.string()); };
    w.window.prompter.answers = {Prompter::Answer::No}; // the save offer after the inversion
    w.action("SpeedButton1")->trigger();
    ASSERT_EQ(w.errors().size(), 1);
    EXPECT_TRUE(w.action("SpeedButton6")->isEnabled());
}

TEST(FirstUse, ASubmenuWithNothingThatRunsIsDisabled)
{
    Window w;
    QMenu *modules = w.form().views().menus->menu("Modules1");
    ASSERT_NE(modules, nullptr);
    Q_EMIT modules->aboutToShow();
    // A submenu with a live item stays enabled: the downward continuation, the Help menu's
    // server choice, "Export to Excel" with its model table.
    EXPECT_TRUE(w.action("Standart1")->isEnabled());
    EXPECT_TRUE(w.action("Downwardcontinuation1")->isEnabled());
    QMenu *exchange = w.form().views().menus->menu("ImportExport1");
    ASSERT_NE(exchange, nullptr);
    Q_EMIT exchange->aboutToShow();
    EXPECT_TRUE(w.action("Model2")->isEnabled());
    EXPECT_TRUE(w.action("ExporttoExcel1")->isEnabled());
    EXPECT_TRUE(w.action("Modelparts1")->isEnabled());
    QMenu *help = w.form().views().menus->menu("Help1");
    Q_EMIT help->aboutToShow();
    EXPECT_TRUE(w.action("Server1")->isEnabled());
}

TEST(FirstUse, StatusPanelsHoldTheirLongestTextsInBothLanguages)
{
    for (const int language : {0, 1}) {
        SCOPED_TRACE(language == 1 ? "Russian" : "English");
        QTranslator russian;
        if (language == 1) {
            ASSERT_TRUE(russian.load(QStringLiteral("kestrane_ru"), QStringLiteral(":/i18n")));
            QCoreApplication::installTranslator(&russian);
        }
        StopRequest stop;
        MainStatusBar bar;
        bar.resize(1600, 30);
        bar.show();
        WindowProgress progress(stop, &bar);
        struct Shown {
            int panel;
            std::function<void()> show;
        };
        const Shown texts[] = {
            // The engine's widest stage texts, as it composes them.
            {7, [&] { progress.stage("Smoothing factor optimize Iter 100 RMS 99999.9"); }},
            {7, [&] { progress.stage("Done... Iter 100 RMS 99999.9"); }},
            {7, [&] { progress.stage("Forward matrix calculation 100 %"); }},
            {7, [&] { progress.stage("Constructing flatness filter"); }},
            // Misfits of both methods, a data-graph cursor readout.
            {6, [&] { bar.setPanelText(6, QStringLiteral("12345/54321")); }},
            {1, [&] { bar.setPanelText(1, QStringLiteral("-1234567 -12345.67 -12345.67")); }},
        };
        for (const Shown &t : texts) {
            t.show();
            auto *label = qobject_cast<QLabel *>(bar.panel(t.panel));
            ASSERT_NE(label, nullptr);
            const int need = label->fontMetrics().horizontalAdvance(label->text())
                + 2 * label->frameWidth();
            EXPECT_GE(label->contentsRect().width() + 2 * label->frameWidth(), need)
                << label->text().toStdString();
            if (language == 1 && t.panel == 7) {
                // Translated: no English word is left.
                EXPECT_FALSE(label->text().contains(QRegularExpression(QStringLiteral("[A-Za-z]{3,}"))))
                    << label->text().toStdString();
            }
        }
        // The section readout hidden during a run keeps its place: nothing moves.
        QCoreApplication::processEvents();
        bar.layout()->activate();
        const int stageX = bar.panel(7)->x();
        bar.setPanelText(1, QStringLiteral("1"));
        bar.setPanelText(4, QStringLiteral("1200 -350"));
        bar.setPanelShown(4, false);
        QCoreApplication::processEvents();
        bar.layout()->activate();
        EXPECT_EQ(bar.panel(7)->x(), stageX);
        EXPECT_EQ(bar.panelText(4), QString());
        bar.setPanelShown(4, true);
        EXPECT_EQ(bar.panelText(4), QStringLiteral("1200 -350"));
        if (language == 1)
            QCoreApplication::removeTranslator(&russian);
    }
}

// The labels of an axis as drawn, in screen order (left to right, top to bottom), with the value
// each text shows.
std::vector<std::pair<double, double>> shownLabels(const plot::Axis &axis)
{
    std::vector<std::pair<double, double>> out; // (pixel, shown value)
    for (const plot::AxisLabel &l : axis.tickLabels())
        out.emplace_back(l.pixel, StrToValue(l.text.toStdString()));
    std::sort(out.begin(), out.end());
    return out;
}

TEST(FirstUse, TheEmptyWindowShowsNeutralAxesNoneUpsideDown)
{
    Window w;
    w.form().resize(1200, 900);
    w.form().show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w.form()));
    w.form().grab(); // laid out and painted once
    const MainWindowViews &v = w.form().views();
    struct Case {
        const char *name;
        plot::Chart *chart;
        plot::AxisSide side;
        bool downwards; // shown values grow down the screen, else up / to the right
    };
    const Case cases[] = {
        {"graph left", v.dataGraph, plot::AxisSide::Left, false},
        {"graph bottom", v.dataGraph, plot::AxisSide::Bottom, false},
        // Depths shown as heights below the model's top: they grow upwards like any value.
        {"section left", v.blockSection, plot::AxisSide::Left, false},
        {"section bottom", v.blockSection, plot::AxisSide::Bottom, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        c.chart->relayout();
        const plot::Axis &axis = c.chart->data().axis(c.side);
        if (!axis.Visible)
            continue;
        EXPECT_LE(axis.Minimum, axis.Maximum);
        const auto labels = shownLabels(axis);
        ASSERT_GE(labels.size(), 2u);
        const bool horizontal = c.side == plot::AxisSide::Bottom || c.side == plot::AxisSide::Top;
        for (std::size_t i = 1; i < labels.size(); ++i) {
            const double step = labels[i].second - labels[i - 1].second;
            // Screen order: rightwards or downwards.
            if (horizontal || c.downwards)
                EXPECT_GT(step, 0) << labels[i - 1].second << " then " << labels[i].second;
            else
                EXPECT_LT(step, 0) << labels[i - 1].second << " then " << labels[i].second;
        }
    }
}

}  // namespace KESTRANE_UNITY_ID
