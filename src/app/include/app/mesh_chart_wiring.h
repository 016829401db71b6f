#pragma once
// The block section in the main window: what its menus ask of the window (the polygon chart's
// range, the active method, the contour section's margins), its cursor readout on the status bar,
// the model keys the window forwards to it, and "Model smooth/raster" behind the Extra menu.

namespace kestrane {

class TMainForm;

// Called once when the main window has made its commands.
void WireMeshChart(TMainForm &w);

} // namespace kestrane
