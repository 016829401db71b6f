#pragma once
// The main window's side of the "Graphics map": the menu command that fills and shows the map,
// the active line marked on it, a click on a line making it the active line, and the window's
// services (the open dialog, "Set rectangle", "UTM zone", the survey's points and the aerial
// picture of the online map).

#include <QImage>

namespace kestrane {

class TMainForm;
class GraphicsMap;
class MapRequests;

// Makes the one map window and wires "Graphics map". Called once, after the map services.
void WireGraphicsMap(TMainForm &w);
// The map window once wired; null before.
GraphicsMap *GraphicsMapWindow(TMainForm &w);

// The aerial picture of the online map over the plan rectangle (x1, y1)–(x2, y2) in metres of
// the UTM zone, width × height pixels; a failure is reported and gives an empty picture.
QImage FetchAerialPicture(TMainForm &w, MapRequests &requests, int width, int height, int zone,
                          double x1, double y1, double x2, double y2);

} // namespace kestrane
