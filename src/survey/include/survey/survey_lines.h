#pragma once
// Building survey lines from the point table of a data file, and making one line the active line:
// its points, positions, sensor heights, relief, plotting orders and components.
// Everything works on the main window's survey in the GUI thread; laying lines out through the
// windows is interp's (interp/line_setup.h).

#include <string>

#include "numerics/arrays.h"
#include "numerics/progress.h"
#include "survey/survey.h"

namespace kestrane {

enum LineBuildMode : int {
    kReplaceLines = 0, // the table replaces the survey's lines and points
    kAddLines = 1,     // the table adds lines and points
};

// Turns the point table of state into points and lines of the survey. addIncidentField is the
// observation settings' "Adds incident field value to calculated data": a geographic block that
// creates a line's settings then sets its entry 9 to 1. The table is used up: each block of rows
// goes once its points are made, so a large survey is not held twice, and the table is left empty.
void BuildSurveyLines(int mode, survey &s, ModuleState &state, bool addIncidentField = false);
// The same, reporting to progress; false when Escape stopped it, with the survey and the table
// half built (the caller builds into a copy it can drop).
bool BuildSurveyLines(int mode, survey &s, ModuleState &state, bool addIncidentField,
                      Progress &progress);

// Makes the line active: its points in position order, positions, heights, below-surface
// flags and plotting orders. Nothing happens for a line without points or out of range.
void SelectLine(int index, survey &s);

// SelectLine of the active line, then its components (the chosen one kept when the line has it),
// positions, heights and relief.
void CollectLineComponents(survey &s);
// The component selector's texts of the active line's components.
arofstrM ComponentTexts(const survey &s);

// Marks the points of the line active and every other point inactive.
void MarkLineActive(survey &s, int line);
// Lines with a polyline take it as their geographic coordinates.
void PolylinesToGeocoords(survey &s);

// The line's gravity and magnetic plotting orders (places in its pointindex).
void SortLinePoints(int index, survey &s);
void SortAllLines(survey &s);

// Puts the active line's points back into the survey's records, where they are a list of their
// own (the line's points normally are the records themselves).
void StoreCurrentLine(survey &s);
// The other way: the line's points take the survey's records again.
void ReloadCurrentLine(survey &s);

// Sets geometrychanged (and empties the mesh settings) when the line's positions, polyline or
// point list differ from their stored copies; then refreshes the stored copies.
void CheckLineChanged(int index, survey &s);
void CheckAllLinesChanged(survey &s);

// The component codes in use over all lines. dataLoaded false counts every point.
void CollectUsedComponents(const survey &s, ModuleState &state, bool dataLoaded = true);

// The text of a line in the line selector: its name, or its number.
std::string LineCaption(const tlinesd &line);

} // namespace kestrane
