#pragma once
// The main window's command surface as data: the tool bar, the main menu and the popup menus, one
// row per item with its design name, its parent, its caption, its hint and its design state. The
// menu builder and the tests read the same rows; nothing else spells the layout out.

#include <span>
#include <string_view>

namespace kestrane {

// Translation context of every caption and hint of the tables.
inline constexpr const char *kMenuContext = "MainMenu";

// Design name of the main menu: the parent of the top-level items.
inline constexpr std::string_view kMainMenuName = "MainMenu1";

enum MenuFlag : unsigned {
    kMenuChecked = 1u << 0,   // checked in the design
    kMenuHidden = 1u << 1,    // invisible in the design
    kMenuKeepOpen = 1u << 2,  // option item: clicked in place, the menu stays open
    kMenuCheckable = 1u << 3, // carries a check mark (set by its command or its menu)
    // The click only toggles the item's own check mark, which is the setting that the
    // calculations read: the command is complete without any handler.
    kMenuToggle = 1u << 4,
    kMenuSubmenu = 1u << 5, // opens a submenu, also when its items come at run time
};

struct MenuItemRow {
    std::string_view name;   // design name (objectName); empty for a separator
    std::string_view parent; // design name of the item or menu it belongs to
    unsigned flags = 0;
    std::string_view group;  // exclusive group of check marks; empty: none
    const char *caption;     // as the design stores it ("&&" shows as "&"); "-" a separator
    const char *hint;        // the long explanation a right click shows; empty: none

    bool separator() const { return name.empty(); }
    bool has(MenuFlag f) const { return (flags & f) != 0; }
};

enum class ToolKind { Button, ComboBox };

struct ToolRow {
    std::string_view name;
    ToolKind kind = ToolKind::Button;
    unsigned flags = 0; // kMenuChecked (pressed), kMenuHidden, kMenuCheckable
    std::string_view group;
    const char *caption; // shown on the button; empty: a picture
    const char *hint;    // the tool tip
    bool has(MenuFlag f) const { return (flags & f) != 0; }
};

// The main menu in design order, each submenu's items right after the item that opens it.
std::span<const MenuItemRow> MainMenuTable();

// The popup menus of the main window; their items name the popup menu as parent.
std::span<const MenuItemRow> PopupMenuTable();
// Design names of the popup menus, in design order.
std::span<const std::string_view> PopupMenuNames();

// The tool bar "ToolBar1", left to right.
std::span<const ToolRow> ToolBarTable();
inline constexpr std::string_view kToolBarName = "ToolBar1";

// Items of the data-layout selector "ComboBox2".
std::span<const char *const> DataLayoutItems();

} // namespace kestrane
