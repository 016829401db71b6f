// The menu tables against the design's layout (a fixture transcribed from it), the menus the main
// window builds from them, which items can run today, the Russian texts of every caption and
// hint, the hint normalisation, and the Alt-or-Ctrl+Shift gesture test.

#include <gtest/gtest.h>

#include <QAction>
#include <QActionGroup>
#include <QComboBox>
#include <QMenu>
#include <QMenuBar>
#include <QRegularExpression>
#include <QToolBar>
#include <QTranslator>
#include <QUrl>

#include <fstream>
#include <algorithm>
#include <functional>
#include <map>
#include <set>
#include <sstream>

#include "charts/alt_gesture.h"
#include "app/main_form.h"
#include "app/core/menu_states.h"
#include "app/main_menu.h"
#include "app/menu_hints.h"
#include "app/menu_table.h"
#include "app/startup.h"
#include "app_test_util.h"
#include "charts/alt_gesture.h"

using namespace kestrane;
using kestrane::test::ScriptedPrompter;
using kestrane::test::SettingsFileScope;

namespace KESTRANE_UNITY_ID {

// One item as the design has it.
struct Item {
    std::string caption, name, parent;
    bool checked = false, hidden = false, keepOpen = false;
    std::string group; // tool bar only
    std::string hint;  // tool bar only

    bool operator==(const Item &) const = default;
};

std::ostream &operator<<(std::ostream &os, const Item &i)
{
    return os << '"' << i.caption << "\" " << i.name << " in " << i.parent
              << (i.checked ? " checked" : "") << (i.hidden ? " hidden" : "")
              << (i.keepOpen ? " stays-open" : "") << (i.group.empty() ? "" : " group ")
              << i.group << (i.hint.empty() ? "" : " hint ") << i.hint;
}

// The fixture's sections: menu (or tool bar) name -> items in order.
std::map<std::string, std::vector<Item>> readFixture()
{
    std::ifstream in(std::string(KESTRANE_TEST_DATA) + "/menu/main_menu.txt");
    EXPECT_TRUE(in.good());
    std::map<std::string, std::vector<Item>> sections;
    std::string section, line;
    std::vector<std::string> open; // names of the items whose submenus enclose the line
    const QRegularExpression menuLine(
        QStringLiteral(R"re(^( *)(?:"(.*)" (\S+)(?: \[(.*)\])?|-)$)re"));
    const QRegularExpression toolLine(
        QStringLiteral(R"re(^(\S+) "(.*)" "(.*)"(?: \[(.*)\])?$)re"));
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#')
            continue;
        if (line.front() == '[') {
            section = line.substr(1, line.size() - 2);
            open.assign(1, section);
            continue;
        }
        const QString qline = QString::fromStdString(line);
        auto cap = [](const QRegularExpressionMatch &m, int n) {
            return m.captured(n).toStdString();
        };
        Item item;
        std::string flags;
        if (section == kToolBarName) {
            const QRegularExpressionMatch m = toolLine.match(qline);
            EXPECT_TRUE(m.hasMatch()) << line;
            item.name = cap(m, 1);
            item.caption = cap(m, 2);
            item.hint =
                m.captured(3).replace(QStringLiteral("\\n"), QStringLiteral("\n")).toStdString();
            item.parent = section;
            flags = cap(m, 4);
        } else {
            const QRegularExpressionMatch m = menuLine.match(qline);
            EXPECT_TRUE(m.hasMatch()) << line;
            const std::size_t level = std::size_t(m.capturedLength(1)) / 2;
            EXPECT_LT(level, open.size()) << line;
            open.resize(level + 1);
            item.parent = open.back();
            item.caption = m.hasCaptured(2) ? cap(m, 2) : "-";
            item.name = cap(m, 3);
            flags = cap(m, 4);
            if (!item.name.empty())
                open.push_back(item.name);
        }
        std::istringstream states(flags);
        for (std::string flag; std::getline(states, flag, ',');) {
            flag.erase(0, flag.find_first_not_of(' '));
            if (flag == "checked")
                item.checked = true;
            else if (flag == "hidden")
                item.hidden = true;
            else if (flag == "stays open")
                item.keepOpen = true;
            else if (flag.rfind("group ", 0) == 0)
                item.group = flag.substr(6);
            else
                ADD_FAILURE() << "unknown state " << flag;
        }
        sections[section].push_back(item);
    }
    return sections;
}

Item fromRow(const MenuItemRow &row)
{
    Item i;
    i.caption = row.caption;
    i.name = row.name;
    i.parent = row.parent;
    i.checked = row.has(kMenuChecked);
    i.hidden = row.has(kMenuHidden);
    i.keepOpen = row.has(kMenuKeepOpen);
    return i;
}

void expectSame(const std::vector<Item> &expected, const std::vector<Item> &actual,
                const std::string &what)
{
    const std::size_t n = std::min(expected.size(), actual.size());
    for (std::size_t i = 0; i < n; ++i)
        EXPECT_EQ(actual[i], expected[i]) << what << " item " << i;
    EXPECT_EQ(actual.size(), expected.size()) << what;
}

std::string text(const QString &s)
{
    return s.toStdString();
}

// The built menu under `container` in order, as the design describes it (English texts).
void walk(const QList<QAction *> &actions, const std::string &parent, std::vector<Item> &out)
{
    for (const QAction *a : actions) {
        Item i;
        i.parent = parent;
        if (a->isSeparator()) {
            i.caption = "-";
            out.push_back(i);
            continue;
        }
        i.caption = text(a->text());
        i.name = text(a->objectName());
        i.checked = a->isChecked();
        i.hidden = !a->isVisible();
        i.keepOpen = a->property(kTagProperty).toInt() == kOptionItemTag;
        out.push_back(i);
        if (a->menu())
            walk(a->menu()->actions(), i.name, out);
    }
}

using Window = test::TestMainWindow;

std::string hostOf(const std::string &address)
{
    return text(QUrl(QString::fromStdString(address)).host());
}

TEST(MenuTable, MainMenuFollowsTheDesign)
{
    const auto fixture = readFixture();
    std::vector<Item> table;
    for (const MenuItemRow &row : MainMenuTable())
        table.push_back(fromRow(row));
    expectSame(fixture.at(std::string(kMainMenuName)), table, "main menu");
}

TEST(MenuTable, PopupMenusFollowTheDesign)
{
    const auto fixture = readFixture();
    std::vector<Item> expected, table;
    for (const std::string_view name : PopupMenuNames()) {
        const auto &items = fixture.at(std::string(name));
        expected.insert(expected.end(), items.begin(), items.end());
    }
    for (const MenuItemRow &row : PopupMenuTable())
        table.push_back(fromRow(row));
    expectSame(expected, table, "popup menus");
}

TEST(MenuTable, ToolBarFollowsTheDesign)
{
    const auto fixture = readFixture();
    std::vector<Item> table;
    for (const ToolRow &tool : ToolBarTable()) {
        Item i;
        i.name = tool.name;
        i.caption = tool.caption;
        i.hint = tool.hint;
        i.parent = kToolBarName;
        i.checked = tool.has(kMenuChecked);
        i.hidden = tool.has(kMenuHidden);
        i.group = tool.group;
        table.push_back(i);
    }
    expectSame(fixture.at(std::string(kToolBarName)), table, "tool bar");
}

TEST(MenuTable, RowsAreConsistent)
{
    std::set<std::string_view> names {kMainMenuName, kToolBarName};
    for (const std::string_view popup : PopupMenuNames())
        names.insert(popup);
    std::map<std::string_view, int> checkedInGroup;
    auto check = [&](std::span<const MenuItemRow> rows) {
        for (const MenuItemRow &row : rows) {
            // A parent stands before its items.
            EXPECT_TRUE(names.count(row.parent)) << row.name << " before " << row.parent;
            if (row.separator())
                continue;
            EXPECT_TRUE(names.insert(row.name).second) << "twice: " << row.name;
            if (row.has(kMenuChecked) || row.has(kMenuToggle) || !row.group.empty()) {
                EXPECT_TRUE(row.has(kMenuCheckable)) << row.name;
            }
            if (!row.group.empty())
                checkedInGroup[row.group] += row.has(kMenuChecked);
        }
    };
    check(MainMenuTable());
    check(PopupMenuTable());
    for (const ToolRow &tool : ToolBarTable()) {
        EXPECT_TRUE(names.insert(tool.name).second) << "twice: " << tool.name;
        if (!tool.group.empty())
            checkedInGroup[tool.group] += tool.has(kMenuChecked);
    }
    for (const auto &[group, checked] : checkedInGroup)
        EXPECT_LE(checked, 1) << group;
    // Every main-menu item explains itself on a right click.
    for (const MenuItemRow &row : MainMenuTable())
        EXPECT_TRUE(row.separator() || *row.hint) << row.name;
}

TEST(MenuTable, BuiltMenusAreTheDesign)
{
    Window w;
    const auto fixture = readFixture();
    ASSERT_NE(w->views().menus, nullptr);
    QMenuBar *bar = w->menuBar();
    EXPECT_EQ(bar->objectName(), "MainMenu1");

    std::vector<Item> built;
    walk(bar->actions(), std::string(kMainMenuName), built);
    // The captions as the design stores them ("&&" is one "&" on screen); the server items show
    // their servers' hosts.
    std::vector<Item> expected = fixture.at(std::string(kMainMenuName));
    for (Item &i : expected) {
        if (i.name == "Serveraddress1")
            i.caption = hostOf(DefaultServerAddress());
        if (i.name == "Serveraddress2")
            i.caption = hostOf(SecondServerAddress());
    }
    expectSame(expected, built, "built main menu");

    for (const std::string_view name : PopupMenuNames()) {
        QMenu *popup = w->views().menus->menu(name);
        ASSERT_NE(popup, nullptr) << name;
        EXPECT_EQ(text(popup->objectName()), name);
        std::vector<Item> items;
        walk(popup->actions(), std::string(name), items);
        expectSame(fixture.at(std::string(name)), items, std::string(name));
    }

    QToolBar *toolBar = w->views().menus->ToolBar1;
    ASSERT_NE(toolBar, nullptr);
    EXPECT_EQ(toolBar->objectName(), "ToolBar1");
    const auto &tools = fixture.at(std::string(kToolBarName));
    const QList<QAction *> actions = toolBar->actions();
    ASSERT_EQ(std::size_t(actions.size()), tools.size());
    for (std::size_t k = 0; k < tools.size(); ++k) {
        const Item &t = tools[k];
        const QAction *a = actions[qsizetype(k)];
        EXPECT_EQ(text(a->objectName()), t.name);
        EXPECT_EQ(a->isVisible(), !t.hidden) << t.name;
        EXPECT_EQ(a->isChecked(), t.checked) << t.name;
        EXPECT_EQ(a->actionGroup() ? text(a->actionGroup()->objectName()) : "", t.group) << t.name;
        if (t.name.rfind("ComboBox", 0) == 0) {
            const QComboBox *combo = w->views().menus->comboBox(t.name);
            ASSERT_NE(combo, nullptr) << t.name;
            EXPECT_EQ(text(combo->toolTip()), t.hint) << t.name;
            continue;
        }
        EXPECT_EQ(text(a->toolTip()), t.hint) << t.name;
        // A caption, or else a picture.
        if (t.caption.empty()) {
            EXPECT_FALSE(a->icon().isNull()) << t.name;
        } else {
            EXPECT_EQ(text(a->text()), t.caption) << t.name;
        }
    }
    const QComboBox *layout = w->views().menus->comboBox("ComboBox2");
    ASSERT_EQ(layout->count(), 2);
    EXPECT_EQ(layout->itemText(0), "Surface");
    EXPECT_EQ(layout->itemText(1), "Borehole");
}

TEST(MenuTable, OnlyItemsWithACommandCanRun)
{
    Window w;
    MainMenus &menus = *w->views().menus;
    // Commands that exist, items that only toggle their own check mark, and items that carry no
    // command at all.
    const std::set<std::string_view> runnable = {
        "ERRORDefaultsettings1", "Bingmapsaipkey1", "Exit1", "Median1", "N01", "Startmodel1",
        "Previous1", "Displayprocess1", "Diagonalfilter1", "Lognorm1", "GCcriteria1",
        "withderivatives1", "Synchronizedzoom1", "InvertTDEMdata1", "InvertVESdata1",
        "InvertMTdata1", "Autorecalc1", "Windowed1", "Gravity1", "Extendednodes1", "Openfile1",
        "Editfile1",
        "Russian1", "English1", "Context1", "SpeedButton1", "SpeedButton7",
        "SpeedButton3", "Serveraddress1", "Serveraddress2", "Checkforupdates1", "Shownews1",
        // The mesh constructor, the start model, the layered menu's marks and files, mesh mode.
        "Newmodel2", "Set1Dmodel1", "InvertSRTdata1", "Invertboundaries1", "Drawlabels1",
        "ransparent1", "Editmode1", "Savelayers1", "Loadlayers1",
        // The layered model's settings dialog: the mode, its model commands, its DXF drawing.
        "SpeedButton21", "Modelconstructor1", "Savetomesh1", "Loadfrommesh1", "ExporttoDXF1",
        // Options of the inversion and the section, the setup and the small dialogs.
        "L01", "L11", "L21", "Robust1", "x11", "x21", "x41", "x81", "x161", "Own1", "Other1",
        "Limbasedinv1", "Invert1", "Seismicdata2", "BGimage1", "Layeredterm1",
        "pushingfactor1", "Okklayersnum1", "ManMaxrange1",
        "Gradientsmultiplier1", "Contoursection1", "Blocksection1", "Smoothsection1",
        "Extendbottom1", "Infiniteborders1", "Projectinformation1", "Linefieldsettings1",
        "Programsetup1", "SpeedButton4",
        // The line layout window.
        "Setsurveylines1",
        // The online elevations.
        "Bingtopography1",
        // The Operations menu's corrections, equivalent layer and smoothing.
        "Boug1", "Subtracttotalfield1", "Substratmedianvalue1", "Subrtatuservalue1",
        "Substratmedinwindow1", "Substratfieldsfromheight1", "Denoisedata1", "Returntostart1",
        "CalculatedObserved1", "BouguerFreeAir1", "Subtracttotalfield2", "Subtratmedianvalue1",
        "Subrtatuservalue2", "smd2", "Returntooriginaldata1", "CalculatedObserved2",
        // The mesh chart's summarization window.
        "Cellssummarzation1",
        // The polygonal mode: the Modeling menu, the modeller tools, the contour smoothing and
        // the polygon inversion's commands.
        "Setmodelsize1", "Setdefaultsize1", "Removeallpolygons1", "Getvaluesfrombackground1",
        "Setvaluestobackground1", "Copypoygons1", "Pastepolygons1", "DisplayColorScale1",
        "ColorsframColorScale1", "Showmodelertools1", "Smoothcontours1", "Parametersinversion1",
        "Znodesinversion1", "Xnodesinversion1", "ZXnodesinversion1", "PZinversion1",
        "PZXinversion1",
        // The survey commands of the project; saving waits for data.
        "Addtoproject1", "Synteticsurvey1", "Importtopography1",
        // Boreholes: the editors, loading and removing them, and their columns' width.
        "Geologicaleditor1", "Createboreholedata1", "Loadboreholedata1", "Removeboreholedata1", "Setcolumnswidth1",
        // The model exchange files, the model parts, the polygon files and the focused filter's
        // reference model.
        "SaveMOD2Dfile1", "LoadMOD2Dfile1", "Load1", "Saveselection1", "Loadselection1",
        "SaveZprofile1", "LoadZprofile1", "Exportmodeltogeosoft1", "Savepolygons1",
        "Loadpolygons1", "ExporttoCAD1",
        // Data from tables, and comparison data beside the model.
        "Exportfromtextexcel1", "Importdata1", "Removeimport1",
        // The a priori boundaries' tools and the element toolbox.
        "Setboundaries1", "Elementstoolbox1",
        // The background picture of the section and of the polygon chart.
        "Showbackgroundimage1", "Removebackground2", "Resizebackgroundimage1", "Showbackground1",
        "Removebackground1",
        // The plan map of all lines and the 3D fence diagram.
        "Graphicsmap1", "N3Dsections1",
        // The X:Z scale of the section charts.
        "XZscale1",
        // The model buffers, the sections windows and the shaded map.
        "Model11", "Model21", "Model31", "Model41", "Model51", "Open1",
        "GravityMagneticsections1", "Viewiterations1", "Createshadedmap1",
        // The equivalent layer with derivatives, the reduction to the pole, the downward
        // continuation and the kinds of the fast transformation.
        "Reducetopole1", "Equialentlayer1", "Standart1", "Normed1", "Probabilityinversion1",
        "Compactprobabilityinversion1", "Downwarding1",
        // The line's topography and the section's background picture.
        "opocoefficient1", "Importtopography2", "Removetopography1", "Restoretopography1",
        "Edittopography1", "Smoothtopography2", "Smoothtopography3", "Setbymouse1",
        "Smoothtopography1", "Sectionfile1",
        // The model's exports: SEG-Y, the spreadsheet and the picture settings.
        "ExportmodeltoSEGY1", "Model2", "Outputsettings1",
        // The contour section drawn in Surfer.
        "DrawmodelinSurfer1",
        // The model histogram and the user isolines; the print preview waits for data.
        "Modelhistogram1", "Setuserisolines1",
        // The data graph's point menu.
        "Removepoint1", "Add1", "Goodpoint1",
        // The sounding plot windows.
        "ShowSRTplot1", "ShowTDEMdata1", "ShowVESplot1", "ShowMTplot1",
        // The TEM load command and the dataset weights of the joint inversion.
        "LoadSRTdata1", "LoadTDEMdata1", "LoadVESdata1", "LoadMTdata1", "SetweightofSRT1", "SetweightofTDEM1", "SetweightofVES1", "SetweightofMT1"};
    // Forward, inversion and ED run once data are loaded; the window starts without.
    // A submenu can be opened when something in it runs, or when its items' states are set as
    // it opens, or when its items come at run time.
    std::map<std::string_view, std::vector<std::string_view>> children;
    for (const MenuItemRow &row : MainMenuTable())
        if (!row.separator())
            children[row.parent].push_back(row.name);
    std::function<bool(std::string_view)> live = [&](std::string_view name) {
        if (runnable.count(name))
            return true;
        const auto &states = MenusWithStates();
        if (std::find(states.begin(), states.end(), name) != states.end())
            return true;
        for (const MenuItemRow &row : MainMenuTable())
            if (row.name == name && (row.has(kMenuSubmenu) || row.parent == kMainMenuName))
                return true;
        for (std::string_view child : children[name])
            if (live(child))
                return true;
        return false;
    };
    auto expectEnabled = [&](std::string_view name, bool opensMenu, bool hiddenInDesign) {
        QAction *a = menus.action(name);
        ASSERT_NE(a, nullptr) << name;
        const bool expected = opensMenu ? live(name) : runnable.count(name) > 0;
        // The window starts with the design's visibility.
        EXPECT_EQ(a->isVisible(), !hiddenInDesign) << name;
        // A hidden item is disabled while hidden; shown (as a menu's state may show it) it
        // must not become runnable without its command.
        const bool hidden = !a->isVisible();
        a->setVisible(true);
        EXPECT_EQ(a->isEnabled(), expected) << name;
        a->setVisible(!hidden);
    };
    std::set<std::string_view> parents;
    for (const MenuItemRow &row : MainMenuTable())
        parents.insert(row.parent);
    for (const MenuItemRow &row : MainMenuTable()) {
        if (!row.separator())
            expectEnabled(row.name, parents.count(row.name) || row.has(kMenuSubmenu),
                          row.has(kMenuHidden));
    }
    for (const MenuItemRow &row : PopupMenuTable()) {
        if (!row.separator())
            expectEnabled(row.name, false, row.has(kMenuHidden));
    }
    for (const ToolRow &tool : ToolBarTable()) {
        EXPECT_EQ(menus.action(tool.name)->isVisible(), !tool.has(kMenuHidden)) << tool.name;
        if (tool.kind == ToolKind::Button) {
            EXPECT_EQ(menus.action(tool.name)->isEnabled(), runnable.count(tool.name) > 0)
                << tool.name;
        }
    }
    // "Recent" is a submenu even while it is empty.
    EXPECT_NE(menus.menu("Recent1"), nullptr);
}

TEST(MenuTable, WiredItemsRunTheirCommands)
{
    Window w;
    MainMenus &menus = *w->views().menus;
    w.prompter.inputs.push_back("key-from-the-menu");
    menus.action("Bingmapsaipkey1")->trigger();
    EXPECT_EQ(w->common().MapServiceKey, "key-from-the-menu");

    // The reset asks first; "No" leaves everything.
    menus.action("ERRORDefaultsettings1")->trigger();
    ASSERT_EQ(w.prompter.questions.size(), 1);

    // Reference model: exactly one of four, and "Start model" is a setting of its own.
    menus.action("Startmodel1")->trigger();
    EXPECT_TRUE(w->state().inversion.startmodelasapriory);
    EXPECT_FALSE(menus.action("Median1")->isChecked());
    menus.action("Previous1")->trigger();
    EXPECT_FALSE(w->state().inversion.startmodelasapriory);
    EXPECT_TRUE(menus.action("Previous1")->isChecked());
    EXPECT_FALSE(menus.action("Startmodel1")->isChecked());
    int checked = 0;
    for (QAction *a : menus.group("reference")->actions())
        checked += a->isChecked();
    EXPECT_EQ(checked, 1);

    // A toggle item is its own setting.
    QAction *lognorm = menus.action("Lognorm1");
    ASSERT_TRUE(lognorm->isChecked());
    lognorm->trigger();
    EXPECT_FALSE(lognorm->isChecked());
}

TEST(MenuTable, EveryCaptionAndHintHasItsRussianText)
{
    QTranslator ru;
    ASSERT_TRUE(ru.load(QStringLiteral("kestrane_ru"), QStringLiteral(":/i18n")));
    auto expectRussian = [&](const char *source, std::string_view where) {
        if (!*source || std::string_view(source) == "-")
            return;
        EXPECT_FALSE(ru.translate(kMenuContext, source).isEmpty()) << where << ": " << source;
    };
    for (const auto rows : {MainMenuTable(), PopupMenuTable()}) {
        for (const MenuItemRow &row : rows) {
            expectRussian(row.caption, row.name);
            expectRussian(row.hint, row.name);
        }
    }
    for (const ToolRow &tool : ToolBarTable()) {
        expectRussian(tool.caption, tool.name);
        expectRussian(tool.hint, tool.name);
    }
    for (const char *layout : DataLayoutItems())
        expectRussian(layout, "ComboBox2");
}

TEST(MenuTable, LanguageOneGivesRussianTopLevelCaptions)
{
    SettingsFileScope settings;
    ScriptedPrompter prompter;
    auto started = test::StartInLanguage(settings, prompter, 1);
    ASSERT_TRUE(started) << started.error().message;
    TMainForm &w = *started->window;
    const QList<QAction *> titles = w.menuBar()->actions();
    ASSERT_EQ(titles.size(), 7);
    const QRegularExpression cyrillic(QStringLiteral("\\p{Cyrillic}"));
    for (const QAction *title : titles) {
        EXPECT_TRUE(title->text().contains(cyrillic)) << text(title->text());
        EXPECT_TRUE(title->whatsThis().contains(cyrillic)) << text(title->objectName());
    }
    EXPECT_EQ(w.views().menus->action("File1")->text(), QString::fromUtf8("Файл"));
    EXPECT_TRUE(w.views().menus->action("SpeedButton1")->toolTip().contains(cyrillic));
    started->window.reset();
}

struct HintCase {
    const char *hint, *line;
};

TEST(MenuHints, NormalisationGivesOneLineWithSingleBlanks)
{
    const HintCase cases[] = {
        {"a|b", "a b"},
        {"x!!  y", "x y"},
        {"Reset all settings|and rerun", "Reset all settings and rerun"},
        {"ERROR!!! Set default values", "ERROR Set default values"},
        {"a | b", "a b"},
        {"  leading", " leading"}, // the first character always stays
        {"|first", " first"},
        {"trailing!", "trailing "},
        {"", ""},
        {"plain", "plain"},
    };
    for (const HintCase &c : cases)
        EXPECT_EQ(text(NormaliseHint(QString::fromUtf8(c.hint))), c.line) << c.hint;
}

TEST(MenuHints, OnlyOptionItemsAreClickedInPlace)
{
    QAction option, ordinary;
    option.setProperty(kTagProperty, kOptionItemTag);
    ordinary.setProperty(kTagProperty, 0);
    bool pass = true;
    TrackMenuItemClick(nullptr, &option, pass);
    EXPECT_FALSE(pass);
    TrackMenuItemClick(nullptr, &ordinary, pass);
    EXPECT_TRUE(pass);
}

TEST(AltGesture, CtrlShiftStandsForAlt)
{
    struct Case {
        Qt::KeyboardModifiers mods;
        bool alt;
    };
    const Case cases[] = {
        {Qt::AltModifier, true},
        {Qt::AltModifier | Qt::ShiftModifier, true},
        {Qt::ControlModifier | Qt::ShiftModifier, true},
        {Qt::ControlModifier, false},
        {Qt::ShiftModifier, false},
        {Qt::NoModifier, false},
    };
    for (const Case &c : cases)
        EXPECT_EQ(AltGesture(c.mods), c.alt) << int(c.mods);
}

}  // namespace KESTRANE_UNITY_ID
