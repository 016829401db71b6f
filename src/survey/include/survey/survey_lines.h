#pragma once
// Building survey lines from the point table of a data file, and making one line the active line:
// its working copy of points, positions, sensor heights, relief, plotting orders and components.
// Everything works on the main window's survey in the GUI thread; what the main window shows and
// the line layout window are reached through the two small interfaces below.

#include <string>

#include "numerics/arrays.h"
#include "survey/survey.h"

namespace kestrane {

// What the line builder tells the main window. Every member does nothing by default.
class SurveyLinesView
{
public:
    virtual ~SurveyLinesView() = default;
    // The line selector: its items (line names), the chosen one, and whether it is shown.
    virtual void setLineSelector(const arofstrM &items, int index, bool shown) {}
    // The component selector: hidden, or shown with the component texts and the chosen one.
    virtual void hideComponentSelector() {}
    virtual void showComponentSelector(const arofstrM &items, int index) {}
    // The method buttons: which are enabled, and the active method (kGravity, kMagnetics).
    virtual void setMethodButtons(bool gravity, bool magnetics, int method) {}
    // The annotation elements shown with the lines are discarded.
    virtual void clearAnnotations() {}
    // The data graphs are drawn again.
    virtual void plotGraphs() {}
};

// The line layout window ("Line settings") as the line builder drives it: it lays out lines over
// the stations of a plan survey on its own copy of the survey.
class LineLayoutDialog
{
public:
    virtual ~LineLayoutDialog() = default;
    // Takes a copy of the survey (lines, polylines, stations) and shows the given line.
    virtual void load(const survey &s, int activeLine) = 0;
    // "Create lines auto" on the loaded stations.
    virtual void createLinesAuto() = 0;
    // Shows the window modally; true when it was closed with OK.
    virtual bool exec() = 0;
    // After a cancel with restore: the window rebuilds its active line and takes back the
    // polylines it was loaded with.
    virtual void restore() = 0;
    // "Goto Interpretation mode", as if pressed.
    virtual void gotoInterpretationMode() = 0;
    // The window's survey with the lines as laid out and the stations' fields it wrote.
    virtual survey takeSurvey() = 0;
};

enum LineBuildMode : int {
    kReplaceLines = 0, // the table replaces the survey's lines and points
    kAddLines = 1,     // the table adds lines and points
};

// Turns the point table of state into points and lines of the survey. addIncidentField is the
// observation settings' "Adds incident field value to calculated data": a geographic block that
// creates a line's settings then sets its entry 9 to 1.
void BuildSurveyLines(int mode, survey &s, ModuleState &state, bool addIncidentField = false);

// Lays the lines out (through the dialog for plan data when showDialog is set and a dialog is
// given; without a dialog the lines stay as built), projects the stations, selects the first line
// and refreshes the view. Nothing happens without lines.
void SetupSurveyLines(survey &s, ModuleState &state, bool showDialog, bool restoreOnCancel,
                      SurveyLinesView *view = nullptr, LineLayoutDialog *dialog = nullptr);

// Makes the line active: its working copy in position order, positions, heights, below-surface
// flags and plotting orders. Nothing happens for a line without points or out of range.
void SelectLine(int index, survey &s);

// SelectLine of the active line, then the components, the component selector, positions,
// heights and relief.
void FillComponentList(survey &s, SurveyLinesView *view = nullptr);

// The line's gravity and magnetic plotting orders (places in its pointindex).
void SortLinePoints(int index, survey &s);
void SortAllLines(survey &s);

// Copies the working copy back over the active line's points.
void StoreCurrentLine(survey &s);

// Sets geometrychanged (and empties the mesh settings) when the line's positions, polyline or
// point list differ from their stored copies; then refreshes the stored copies.
void CheckLineChanged(int index, survey &s);
void CheckAllLinesChanged(survey &s);

// The component codes in use over all lines. dataLoaded false counts every point.
void CollectUsedComponents(const survey &s, ModuleState &state, bool dataLoaded = true);

// The text of a line in the line selector: its name, or its number.
std::string LineCaption(const tlinesd &line);

} // namespace kestrane
