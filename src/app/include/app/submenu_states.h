#pragma once
// A submenu whose items all stay disabled (their commands are not there yet) is disabled itself:
// the user does not open a menu to find nothing that runs. Judged each time the menu holding the
// submenu opens. Left alone: the menus whose own items change state when they open (they are
// judged only by opening them) and the submenus filled at run time ("Recent").

namespace kestrane {

class MainMenus;

void FollowSubmenuStates(MainMenus &menus);

} // namespace kestrane
