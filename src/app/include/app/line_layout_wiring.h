#pragma once
// The main window's side of the line layout window ("Line settings"): the one window made at
// start-up, handed to the line builder (opening and adding plan data, "Set survey lines") with
// its services (the open dialog, the rectangle dialog, "UTM zone", the online map, the input box
// and the station table).

namespace kestrane {

class TMainForm;
class LineSettingsWindow;

// Makes the window and wires "Set survey lines". Called once, after the map services.
void WireLineLayout(TMainForm &w);
// The window once wired; null before.
LineSettingsWindow *LineLayoutWindow(TMainForm &w);

} // namespace kestrane
