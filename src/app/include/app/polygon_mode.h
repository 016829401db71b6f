#pragma once
// The polygonal modelling mode of the main window: the mode buttons "Polygonal forward modeling"
// and "Mesh mode" with the polygon chart taking the section's place, the polygon tool window, the
// undo button, the recalculation after every polygon edit, the "Modeling" menu (model size,
// default size, removing polygons, values between polygons and mesh, the polygon clipboard, the
// colour scale) and the polygon inversion's menu.

#include <functional>

#include "numerics/arrays.h"

#pragma push_macro("slots")
#undef slots
#include "survey/polygon/polygon_frame.h"
#include "survey/polygon/polygon_model.h"
#pragma pop_macro("slots")

class QAction;

namespace kestrane {

class TMainForm;

// Called once when the main window has made its commands.
void WirePolygonMode(TMainForm &w);
// The mode buttons and the undo button need data: enabled while data are loaded.
void UpdatePolygonModeCommands(TMainForm &w);

// Before new data replace the window's: the polygon view is left (without storing its polygons),
// the mesh mode's button pressed, and the next polygon view starts afresh.
void LeavePolygonViewOnOpen(TMainForm &w);

// The layered mode's first steps: the polygons kept in the line and the polygon view left.
void LeavePolygonView(TMainForm &w);

// "Set model size" (also the mesh constructor's command in the polygonal mode).
void AskPolygonModelSize(TMainForm &w);

// The polygon view on or off (the line switch and the method buttons call it with on).
void SetPolygonView(TMainForm &w, bool on);

// The tool button of the polygon tool window for a tool code (0..11 as the chart knows them).
QAction *PolygonToolButton(TMainForm &w, int tool);

// The polygon clipboard: the polygons, their nodes and the box, kept for the program's life.
struct BUFPOL {
    AllSpolygon polygons;
    Tnodes nodes;
    ModelBox box;
};
BUFPOL &polybuffer();

// The question of "Paste polygons" when the clipboard does not fit: Yes widens the box.
ModelBox WidenedPasteBox(const ModelBox &chart, const ModelBox &clipboard, double shift);

} // namespace kestrane
