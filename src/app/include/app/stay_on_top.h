#pragma once
// Windows that stay on top (the sounding plots, "Help info", the tool windows) step down while a
// modal dialog blocks them and go back on top when it has ended, so a dialog or message box of
// the program is never covered by them and can be answered, whatever window it was opened over.
// Qt blocks every window but the modal one and its own children (an application-modal dialog
// also blocks the window it was opened from), so one rule at the application serves every dialog.
// Only the window system is told: the windows keep their own flags.

namespace kestrane {

// Installs the rule once for the running application (later calls do nothing); it lives as long
// as the application.
void KeepModalDialogsUncovered();

} // namespace kestrane
