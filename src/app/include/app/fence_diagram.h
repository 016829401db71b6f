#pragma once
// The main window's "3D fence diagram": every line with a model grid becomes a row of the 3D
// viewer, the viewer is shown modally, and the plan polylines edited there go back to the lines
// they came from.

#include <QString>

#include "survey/boreholes.h"
#include "survey/survey.h"

namespace kestrane {

class Sect3dState;
class TMainForm;
class Sect3dWindow;

// Where the viewer's print preview keeps its page layout.
inline constexpr const char *kFencePreviewKey = "sectdata3d";
// Where the viewer's hand-over folder for Surfer is kept in the settings file.
inline constexpr const char *kFenceSettingsSection = "sect3d";
inline constexpr const char *kHandOverFolderKey = "HandOverFolder";

// The hand-over folder for Surfer, shared by the viewer and the section maps and kept from one
// run to the next; empty when none was chosen yet.
QString RememberedHandOverFolder(TMainForm &w);
// Keeps `folder` as the hand-over folder; a settings file that cannot be written is said.
void RememberHandOverFolder(TMainForm &w, const QString &folder);

// Rows 1 … n of the viewer from the survey's lines that hold a density or a magnetisation grid,
// in survey order (deep copies; relief elevations negated into z; a line without plan
// coordinates stands east–west from (first X node, 0) to (last X node, 0)); each row remembers
// its line. The active parameter follows the survey's method; parameters 0 and 1 linear.
void FillFenceRows(const survey &s, Sect3dState &viewer);
// Each row's polyline of two points or more back to the line it came from; nothing for an areal
// survey.
void ReturnFencePolylines(survey &s, const Sect3dState &viewer);
// The boreholes of every line, line by line, placed on their line's plan polyline where their
// plan coordinates are missing, and on the line's relief where their elevation is.
arcar CollectViewerBoreholes(const survey &s);

// "Print preview" of the viewer: a landscape page with the 3D chart and the project-information
// table, its layout kept under "sectdata3d".
void PreviewFence(TMainForm &w, Sect3dWindow &viewer);

// Makes the viewer window with its services and wires "3D fence diagram".
void WireFenceDiagram(TMainForm &w);
void FenceDiagramClick(TMainForm &w);

} // namespace kestrane
