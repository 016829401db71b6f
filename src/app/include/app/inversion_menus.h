#pragma once
// The inversion menus' check marks as views of the window state's InversionSettings: a click
// writes the setting, and each menu shows the settings' values when it opens. The settings'
// defaults in the window are the marks the menus are built with.

#include "engine/inversion_settings.h"

namespace kestrane {

class MainMenus;

// Takes the menus' built-in marks as the settings' values, then keeps the settings in step with
// every click. The settings must outlive the menus' use of them.
void BindInversionMenus(MainMenus &menus, InversionSettings &settings);

// Sets every bound mark from the settings (a menu about to open, settings read from a file).
void ShowInversionMarks(MainMenus &menus, const InversionSettings &settings);

} // namespace kestrane
