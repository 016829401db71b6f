#pragma once
// Windows that stay on top (the sounding plots, "Help info", the tool windows) must not cover a
// modal dialog or message box of the program: it could not be answered. Qt blocks every window but
// the modal one and its own children (an application-modal dialog also blocks the window it was
// opened from); a modal window that blocks a shown window staying on top stays on top itself while
// it is shown, so the window manager stacks it over them, being mapped after them. The windows
// that stay on top are left alone: each keeps its state and its place among the others through
// every dialog. One rule at the application serves every dialog; only the window system (X11) is
// told, Qt's windows and widgets keep their own flags.

namespace kestrane {

// Installs the rule once for the running application (later calls do nothing); it lives as long
// as the application.
void KeepModalDialogsUncovered();

} // namespace kestrane
