#pragma once
// The main window's borehole commands: "Create/Edit borehole data", "Geological editor", "Load
// borehole data", "Remove borehole data", "Set column's width", and the boreholes drawn on the
// visible section chart (Drawc), each chart with its own overlay.

#include <QString>

#include <functional>

namespace kestrane {

class TMainForm;
class BoreholeOverlay;
class ProjectionDialog;
class BoreholeEditor;
class GeologicalEditorWindow;

// Where "Load borehole data" asks for a file: the chosen name, empty when cancelled. Tests
// replace it.
using BoreholeFileChooser = std::function<QString()>;
BoreholeFileChooser &boreholeFileChooser(TMainForm &w);

// The projection of the boreholes' plan points offered after a load; none until the plan
// geometry's projection dialog exists (the positions stored in the file are kept).
void SetBoreholeProjection(TMainForm &w, ProjectionDialog *dialog);
// Who reads a MOD1D file chosen in "Load borehole data" (the model-file commands).
void SetBoreholeModelLoader(TMainForm &w, std::function<void(const QString &file)> loader);

// The borehole editor of "Create/Edit borehole data", made on first use and kept for the run.
BoreholeEditor &boreholeEditor(TMainForm &w);
// The geological editor, made on first use and kept for the run (modeless).
GeologicalEditorWindow &geologicalEditor(TMainForm &w);
// How the command shows the editor; modally unless tests replace it.
void SetBoreholeEditorRunner(TMainForm &w, std::function<void(BoreholeEditor &)> run);

// The overlay of the mesh section, the contour section and the polygon chart.
enum class BoreholeChart { Mesh, Contour, Polygon };
BoreholeOverlay &boreholeOverlay(TMainForm &w, BoreholeChart chart);

// Called once when the main window has made its commands.
void WireBoreholes(TMainForm &w);

} // namespace kestrane
