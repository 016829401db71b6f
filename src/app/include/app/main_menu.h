#pragma once
// The main window's main menu, tool bar and popup menus, built from the menu tables. Every item
// is a QAction named by its design name; an item whose command is not connected yet stays
// visible and disabled, and `wire` connects a command and enables its item. Items that only
// toggle their own check mark, and items that open a submenu or carry no command, are enabled
// from the start.

#include <QObject>
#include <QString>

#include <array>
#include <functional>
#include <map>
#include <string_view>
#include <utility>
#include <vector>

#include "app/menu_hints.h"
#include "app/menu_table.h"

class QAction;
class QActionGroup;
class QComboBox;
class QMainWindow;
class QMenu;
class QToolBar;

namespace kestrane {

// Set on an item once its command is connected: a menu's state rules may enable only such items.
inline constexpr const char *kWiredProperty = "kestraneWired";

class MainMenus : public QObject
{
    Q_OBJECT

public:
    // Builds everything into `window` (its menu bar and a tool bar). The "Server" items take
    // the two host names as captions.
    MainMenus(QMainWindow *window, const std::array<QString, 2> &serverHosts);

    // An item of the main menu or of a popup menu, or a tool-bar control, by design name; the
    // item that opens a submenu is that submenu's menu action. Null for an unknown name.
    QAction *action(std::string_view name) const;
    // The submenu an item opens, or a popup menu by its design name.
    QMenu *menu(std::string_view name) const;
    QComboBox *comboBox(std::string_view name) const;
    // The exclusive group of check marks by its table name.
    QActionGroup *group(std::string_view name) const;

    // Connects the item's command and enables it. The command runs through the guard when one
    // is set, named by the item's caption (a tool button by its hint).
    void wire(std::string_view name, std::function<void()> command);
    // Runs a wired item's command; `caption` is its caption's source text (context "MainMenu").
    // Set once the commands exist; the items wired before then use it too.
    using CommandGuard =
        std::function<void(const char *caption, const std::function<void()> &command)>;
    void setCommandGuard(CommandGuard guard) { m_guard = std::move(guard); }

    MenuTracker &tracker() { return *m_tracker; }
    QToolBar *ToolBar1 = nullptr;

private:
    void buildMainMenu(QMainWindow *window, const std::array<QString, 2> &serverHosts);
    void buildPopupMenus(QMainWindow *window);
    void buildToolBar(QMainWindow *window);
    QAction *addItem(QWidget *container, const MenuItemRow &row, bool opensMenu);

    MenuTracker *m_tracker = nullptr;
    std::map<std::string_view, QAction *> m_actions;
    std::map<std::string_view, const char *> m_captions; // source texts, by design name
    CommandGuard m_guard;
    std::map<std::string_view, QMenu *> m_menus;
    std::map<std::string_view, QComboBox *> m_combos;
    std::map<std::string_view, QActionGroup *> m_groups;
};

} // namespace kestrane
