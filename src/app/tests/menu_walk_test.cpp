// A walk over everything a user can click in the main window: the main menu bar with every
// submenu opened as the user opens it, the window's tool bars, the popup menus of the design and
// the section charts' own popups, in three states (no data, a data file open, a project open).
// Every visible enabled action must do something; every item of the design shows or hides as
// the menus' rules say; the hidden items still run their commands when triggered.

#include <gtest/gtest.h>

#include <QAction>
#include <QActionGroup>
#include <QComboBox>
#include <QCoreApplication>
#include <QDialog>
#include <QWidgetAction>
#include <QMenu>
#include <QMenuBar>
#include <QToolBar>
#include <QToolButton>

#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <set>
#include <string>

#include <unistd.h>

#include "app/main_commands.h"
#include "app/main_form.h"
#include "app/main_menu.h"
#include "app/main_window_views.h"
#include "app/menu_table.h"
#include "app/project_commands.h"
#include "app_test_util.h"
#include "charts/contour/pseudo_section.h"
#include "charts/plot/image_item.h"
#include "charts/polygon/polygon_chart.h"
#include "charts/section2d/mesh_section.h"
#include "dialog_watch.h"

using namespace kestrane;

namespace KESTRANE_UNITY_ID {

namespace fs = std::filesystem;

// Connections to a signal: QObject keeps the count protected; a pointer to the member, taken
// through a class of ours, reads it for any object.
struct SignalReceivers : QObject {
    static int count(const QObject *o, const char *signal)
    {
        return (o->*&SignalReceivers::receivers)(signal);
    }
};

int connections(const QAction *a)
{
    return SignalReceivers::count(a, SIGNAL(triggered(bool)))
        + SignalReceivers::count(a, SIGNAL(toggled(bool)));
}

// What Qt itself connects to an action: the menus, bars and groups that hold it listen to it.
// Measured on a probe held by the same kinds of holders.
int builtInConnections(const QAction *a)
{
    QWidget holder;
    auto *probe = new QAction(&holder);
    for (QObject *o : a->associatedObjects()) {
        if (qobject_cast<QMenu *>(o))
            (new QMenu(&holder))->addAction(probe);
        else if (qobject_cast<QMenuBar *>(o))
            (new QMenuBar(&holder))->addAction(probe);
        else if (qobject_cast<QToolBar *>(o))
            (new QToolBar(&holder))->addAction(probe);
        else if (qobject_cast<QToolButton *>(o))
            continue; // made by its tool bar, which the probe's bar makes as well
        else if (qobject_cast<QWidget *>(o))
            (new QWidget(&holder))->addAction(probe);
    }
    if (a->actionGroup())
        (new QActionGroup(&holder))->addAction(probe);
    return connections(probe);
}

// The connections made by the program: its commands.
int receivers(const QAction *a)
{
    return connections(a) - builtInConnections(a);
}

const MenuItemRow *rowOf(std::string_view name)
{
    for (const auto rows : {MainMenuTable(), PopupMenuTable()})
        for (const MenuItemRow &row : rows)
            if (!row.separator() && row.name == name)
                return &row;
    return nullptr;
}

// Hidden in the design, itself or through the submenu that holds it.
bool hiddenByDesign(const MenuItemRow &row)
{
    if (row.has(kMenuHidden))
        return true;
    const MenuItemRow *parent = rowOf(row.parent);
    return parent && hiddenByDesign(*parent);
}

enum class State { NoData, DataFile, Project, MixedSensors };

const char *nameOf(State s)
{
    switch (s) {
    case State::NoData: return "no data";
    case State::DataFile: return "a data file";
    case State::Project: return "a project";
    case State::MixedSensors: return "surface and borehole sensors";
    }
    return "";
}

// A window in one of the states; the project is the example data saved as a project and opened
// in a window of its own.
struct Walk {
    State state;
    fs::path dir;
    std::unique_ptr<test::TestMainWindow> window;

    explicit Walk(State s) : state(s)
    {
        static int made = 0;
        dir = fs::temp_directory_path()
            / ("kestrane_walk_" + std::to_string(::getpid()) + "_" + std::to_string(++made));
        fs::create_directories(dir);
        window = std::make_unique<test::TestMainWindow>();
        if (s == State::NoData)
            return;
        if (s == State::MixedSensors) {
            const fs::path file = dir / "mixed.gm";
            std::ofstream(file, std::ios::binary) << test::kMixedSensorsData;
            EXPECT_TRUE(open(file));
            return;
        }
        EXPECT_TRUE(open(test::kExampleData));
        if (s == State::DataFile)
            return;
        const fs::path project = dir / "walk.gmp";
        ProjectCommands &commands = *form().findChild<ProjectCommands *>(QStringLiteral("ProjectCommands"));
        commands.saveType = ProjectCommands::kSaveProject;
        commands.runSaveDialog = [project](const QString &) { return QString::fromStdString(project.string()); };
        EXPECT_TRUE(commands.saveFile());
        window = std::make_unique<test::TestMainWindow>();
        EXPECT_TRUE(open(project));
    }
    ~Walk() { fs::remove_all(dir); }
    TMainForm &form() const { return *window->form; }
    MainMenus &menus() const { return *form().views().menus; }
    QAction *action(std::string_view name) const { return menus().action(name); }
    bool open(const fs::path &file) const
    {
        return form().commands().OpenData(QString::fromStdString(file.string()));
    }

    // Opens every menu of the bar as the user does, each submenu from its parent, so that the
    // states set on opening are in force.
    void openMenus() const
    {
        std::function<void(QMenu *)> openAll = [&](QMenu *m) {
            m->popup(QPoint(20, 20));
            QCoreApplication::processEvents();
            for (QAction *a : m->actions())
                if (a->menu() && a->isVisible() && a->isEnabled())
                    openAll(a->menu());
            m->hide();
        };
        for (QAction *top : form().menuBar()->actions())
            if (top->menu() && top->isVisible())
                openAll(top->menu());
    }
};

struct Reached {
    QAction *action;
    std::string where;
};

void collect(const QList<QAction *> &actions, const std::string &where, std::vector<Reached> &out)
{
    for (QAction *a : actions) {
        if (a->isSeparator())
            continue;
        out.push_back({a, where});
        if (QMenu *m = a->menu())
            collect(m->actions(), where + " > " + a->objectName().toStdString(), out);
    }
}

// Everything the user can click: the bar's menus, the window's tool bars, the design's popups and
// the popups of the section charts and of the data graph.
std::vector<Reached> reachable(const Walk &w)
{
    std::vector<Reached> out;
    TMainForm &form = w.form();
    collect(form.menuBar()->actions(), "menu bar", out);
    for (QToolBar *bar : form.findChildren<QToolBar *>(QString(), Qt::FindDirectChildrenOnly))
        collect(bar->actions(), "tool bar " + bar->objectName().toStdString(), out);
    for (const std::string_view popup : PopupMenuNames())
        collect(w.menus().menu(popup)->actions(), std::string(popup), out);
    const MainWindowViews &v = form.views();
    for (QWidget *chart : std::initializer_list<QWidget *> {v.blockSection, v.contourSection,
                                                           v.dataGraph, v.polygonChart})
        for (QMenu *m : chart->findChildren<QMenu *>(QString(), Qt::FindDirectChildrenOnly))
            collect(m->actions(), chart->objectName().toStdString() + " " + m->objectName().toStdString(), out);
    return out;
}

// The visibility of an item of the design in the mesh mode, the mode every state opens in, once
// its menu has been opened.
bool expectedVisible(const MenuItemRow &row, State state)
{
    const std::string_view n = row.name;
    const bool data = state != State::NoData;
    // "Options": "Seismic data" in the mesh and layered modes, the other soundings in the
    // layered mode only.
    if (n == "Seismicdata1")
        return true;
    if (n == "DEMdata1" || n == "VESdata1" || n == "MTdata1")
        return false;
    // "Model": "Set 1D model" in the mesh mode.
    if (n == "Set1Dmodel1")
        return true;
    // "Operations": "Bouguer&&Free Air" for gravity with more than one point (both data files
    // open on gravity).
    if (n == "Boug1" || n == "BouguerFreeAir1")
        return data;
    // "Extra": "Gradients multiplier" with gradient components (the mixed file's code 1) or
    // derivative curves; "Set user isolines" while the contour section shows.
    if (n == "Gradientsmultiplier1")
        return state == State::MixedSensors;
    if (n == "Setuserisolines1")
        return false;
    // "Modeling" with the polygon view, "Layered" with the layered mode.
    if (n == "Modeling1" || n == "Layered1")
        return false;
    return !row.has(kMenuHidden);
}

// The item and every submenu over it are visible: the user can see it.
bool seen(const Walk &w, const MenuItemRow &row)
{
    for (const MenuItemRow *r = &row; r; r = rowOf(r->parent))
        if (!w.action(r->name)->isVisible())
            return false;
    return true;
}

bool expectedSeen(const MenuItemRow &row, State state)
{
    for (const MenuItemRow *r = &row; r; r = rowOf(r->parent))
        if (!expectedVisible(*r, state))
            return false;
    return true;
}

class MenuWalk : public ::testing::TestWithParam<State>
{
};

// Every visible enabled action of the window, its menus opened, does something.
void expectEveryActionDoesSomething(const Walk &w)
{
    w.openMenus();
    int checked = 0;
    for (const Reached &r : reachable(w)) {
        QAction *a = r.action;
        if (!a->isVisible() || !a->isEnabled())
            continue;
        SCOPED_TRACE(r.where + " " + a->objectName().toStdString() + " \"" + a->text().toStdString() + "\"");
        ++checked;
        if (a->menu()) {
            EXPECT_FALSE(a->menu()->actions().isEmpty() && a->objectName() != "Recent1");
            continue;
        }
        if (auto *widget = qobject_cast<QWidgetAction *>(a)) {
            // A tool-bar selector answers its choice.
            auto *combo = qobject_cast<QComboBox *>(widget->defaultWidget());
            ASSERT_NE(combo, nullptr);
            EXPECT_GT(SignalReceivers::count(combo, SIGNAL(activated(int)))
                          + SignalReceivers::count(combo, SIGNAL(currentIndexChanged(int))),
                      0);
            continue;
        }
        if (receivers(a) > 0)
            continue;
        // An item whose check mark is itself the setting (the commands read it) only toggles.
        const MenuItemRow *row = rowOf(a->objectName().toStdString());
        ASSERT_TRUE(row && row->has(kMenuToggle)) << "enabled without a command";
        const bool before = a->isChecked();
        a->trigger();
        EXPECT_NE(a->isChecked(), before);
        a->trigger();
        EXPECT_EQ(a->isChecked(), before);
    }
    EXPECT_GT(checked, 100);
}

TEST_P(MenuWalk, EveryVisibleEnabledActionDoesSomething)
{
    expectEveryActionDoesSomething(Walk(GetParam()));
}

TEST_P(MenuWalk, ItemsShowAsTheMenusRulesSay)
{
    const State state = GetParam();
    const Walk w(state);
    w.openMenus();
    for (const auto rows : {MainMenuTable(), PopupMenuTable()})
        for (const MenuItemRow &row : rows) {
            if (row.separator())
                continue;
            QAction *a = w.action(row.name);
            ASSERT_NE(a, nullptr) << row.name;
            EXPECT_EQ(a->isVisible(), expectedVisible(row, state)) << row.name;
        }
    // The tool bar: the line selector with more than one line (the example has two); the
    // component and layout selectors only for data with several components or a line with
    // both layouts (the mixed file, not the example).
    for (const ToolRow &tool : ToolBarTable()) {
        const std::string_view n = tool.name;
        bool shown = !tool.has(kMenuHidden);
        if (n == "ComboBox1")
            shown = state == State::DataFile || state == State::Project;
        else if (n == "ComboBox2" || n == "ComboBox4")
            shown = state == State::MixedSensors;
        EXPECT_EQ(w.action(n)->isVisible(), shown) << n;
    }
}

INSTANTIATE_TEST_SUITE_P(States, MenuWalk,
                         ::testing::Values(State::NoData, State::DataFile, State::Project,
                                           State::MixedSensors),
                         [](const ::testing::TestParamInfo<State> &info) {
                             switch (info.param) {
                             case State::NoData: return std::string("NoData");
                             case State::DataFile: return std::string("DataFile");
                             case State::Project: return std::string("Project");
                             case State::MixedSensors: return std::string("MixedSensors");
                             }
                             return std::string();
                         });

TEST(MenuWalkModes, ThePolygonalAndTheLayeredModesShowTheirMenus)
{
    const Walk w(State::DataFile);
    struct Case {
        const char *button;
        std::vector<std::string_view> shown, hidden;
    } cases[] = {
        // The polygonal mode: its "Modeling" menu; no "Seismic data" or 1D start model.
        {"SpeedButton9", {"Modeling1"}, {"Layered1", "Seismicdata1", "Set1Dmodel1", "VESdata1"}},
        // The layered mode: its "Layered" menu and all four sounding menus.
        {"SpeedButton21", {"Layered1", "Seismicdata1", "DEMdata1", "VESdata1", "MTdata1"},
         {"Modeling1", "Set1Dmodel1"}},
        // Back to the mesh mode.
        {"SpeedButton20", {"Seismicdata1", "Set1Dmodel1"},
         {"Modeling1", "Layered1", "DEMdata1", "VESdata1", "MTdata1"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.button);
        ASSERT_TRUE(w.action(c.button)->isEnabled());
        w.action(c.button)->trigger();
        ASSERT_TRUE(w.action(c.button)->isChecked());
        expectEveryActionDoesSomething(w);
        for (std::string_view n : c.shown)
            EXPECT_TRUE(w.action(n)->isVisible()) << n;
        for (std::string_view n : c.hidden)
            EXPECT_FALSE(w.action(n)->isVisible()) << n;
    }
}

// What a command leaves behind that a user can see or that the program keeps: questions and
// dialogs, the observed data, the settings, the relief, check marks, the polygon picture.
struct Footprint {
    int asked = 0; // prompter calls and modal dialogs
    std::vector<obs> points;
    InversionSettings inversion;
    arofcomplexM relief;
    bool checkedMark = false;
    bool polygonPicture = false;

    Footprint(const Walk &w, const QAction *a, int dialogs)
    {
        const test::ScriptedPrompter &p = w.window->prompter;
        asked = int(p.questions.size() + p.informed.size() + p.errors.size() + p.inputCalls.size()
                    + p.choiceCalls.size())
            + dialogs;
        const MainWindowState &s = w.form().state();
        points = s.survdata.linepoints.copy();
        inversion = s.inversion;
        relief = s.survdata.relief;
        checkedMark = a->isChecked();
        const plot::ImageItem *bg = w.form().data().bgimagetool;
        polygonPicture = bg && bg->active;
    }
    std::string differences(const Footprint &o) const
    {
        std::string d;
        if (asked != o.asked)
            d += " asked";
        if (points != o.points)
            d += " data";
        if (!(inversion == o.inversion))
            d += " settings";
        if (relief != o.relief)
            d += " relief";
        if (checkedMark != o.checkedMark)
            d += " mark";
        if (polygonPicture != o.polygonPicture)
            d += " picture";
        return d;
    }
};

TEST(MenuWalkHidden, HiddenItemsStayHiddenAndRunTheirCommands)
{
    Walk w(State::DataFile);
    w.openMenus();
    int dialogs = 0;
    test::DialogWatch<QDialog> closer([&](QDialog &d) {
        ++dialogs;
        d.reject();
    });
    // Each hidden item of the design with a command, and what its command does first: asks
    // (a question, an input or a dialog), changes the data, a setting, the relief, its own mark
    // or the polygon chart's picture. The polygon chart's items run in the polygonal mode.
    struct Case {
        const char *name;
        const char *effect;
        bool polygonal;
    } cases[] = {
        {"Other1", "settings", false},
        {"Own1", "settings", false},
        {"Load1", "asked", false},
        {"x11", "settings", false},
        {"Smoothtopography2", "relief", false},
        {"Smoothtopography1", "mark", false},
        {"Boug1", "asked", false},
        {"BouguerFreeAir1", "asked", false},
        {"Substratmedianvalue1", "data", false},
        {"Subtratmedianvalue1", "data", false},
        {"Substratmedinwindow1", "asked", false},
        {"Substratfieldsfromheight1", "asked", false},
        {"Equialentlayer1", "asked", false},
        {"Downwarding1", "mark", false},
        {"Removebackground1", "picture", true},
        {"Showbackground1", "picture", true},
        {"ExporttoCAD1", "asked", true},
    };
    std::set<std::string_view> covered;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        covered.insert(c.name);
        if (c.polygonal && !w.action("SpeedButton9")->isChecked()) {
            w.action("SpeedButton9")->trigger();
            ASSERT_TRUE(w.form().views().polygonChart->isVisibleTo(&w.form()));
        }
        QAction *a = w.action(c.name);
        ASSERT_NE(a, nullptr);
        const MenuItemRow *row = rowOf(c.name);
        ASSERT_TRUE(row && hiddenByDesign(*row));
        // Hidden as the design has it, unless a menu's rule shows it.
        EXPECT_EQ(seen(w, *row), expectedSeen(*row, State::DataFile));
        // A hidden action reads as disabled; its command is connected all the same.
        ASSERT_TRUE(a->property(kWiredProperty).toBool());
        ASSERT_GT(receivers(a), 0);
        const Footprint before(w, a, dialogs);
        a->trigger();
        QCoreApplication::processEvents();
        const Footprint after(w, a, dialogs);
        EXPECT_NE(before.differences(after).find(c.effect), std::string::npos)
            << "changed:" << before.differences(after);
    }
    // The other hidden items open submenus, or carry no command and stay disabled.
    for (const auto rows : {MainMenuTable(), PopupMenuTable()})
        for (const MenuItemRow &row : rows) {
            if (row.separator() || !row.has(kMenuHidden) || covered.count(row.name))
                continue;
            QAction *a = w.action(row.name);
            if (a->menu())
                continue;
            EXPECT_EQ(receivers(a), 0) << row.name;
            // Shown, it would still be disabled.
            const bool visible = a->isVisible();
            a->setVisible(true);
            EXPECT_FALSE(a->isEnabled()) << row.name;
            a->setVisible(visible);
        }
}

} // namespace KESTRANE_UNITY_ID
