#pragma once
// The main window's side of the "Graphics map": the menu command that fills and shows the map,
// the active line marked on it, a click on a line making it the active line, and the window's
// services (the open dialog, "Set rectangle", "UTM zone", the survey's points and the aerial
// picture of the online map).

namespace kestrane {

class TMainForm;
class Tgrfrm1;

// Makes the one map window and wires "Graphics map". Called once, after the map services.
void WireGraphicsMap(TMainForm &w);
// The map window once wired; null before.
Tgrfrm1 *GraphicsMapWindow(TMainForm &w);

} // namespace kestrane
