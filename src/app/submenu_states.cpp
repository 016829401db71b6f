#include "app/submenu_states.h"

#include <QAction>
#include <QMenu>

#include <algorithm>

#include "app/core/menu_states.h"
#include "app/main_menu.h"
#include "app/menu_table.h"

namespace kestrane {

namespace {

bool judged(const QMenu *submenu)
{
    const std::string name = submenu->objectName().toStdString();
    const auto &withStates = MenusWithStates();
    if (std::find(withStates.begin(), withStates.end(), name) != withStates.end())
        return false;
    // Run-time items: the rows mark such submenus.
    for (const MenuItemRow &row : MainMenuTable())
        if (row.name == name)
            return !row.has(kMenuSubmenu);
    return true;
}

// True when the menu holds an item that runs (a judged submenu counts by its own items).
bool updateAndTell(QMenu *menu)
{
    bool any = false;
    for (QAction *a : menu->actions()) {
        if (a->isSeparator())
            continue;
        // A hidden submenu too: a menu's state may show it later.
        if (QMenu *sub = a->menu(); sub && judged(sub))
            a->setEnabled(updateAndTell(sub));
        any = any || (a->isVisible() && a->isEnabled());
    }
    return any;
}

} // namespace

void FollowSubmenuStates(MainMenus &menus)
{
    for (const MenuItemRow &row : MainMenuTable()) {
        if (row.separator())
            continue;
        QMenu *menu = menus.menu(row.name);
        if (!menu)
            continue;
        QObject::connect(menu, &QMenu::aboutToShow, menu, [menu] { updateAndTell(menu); });
        updateAndTell(menu);
    }
}

} // namespace kestrane
