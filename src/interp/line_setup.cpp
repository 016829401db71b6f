#include "interp/line_setup.h"

#include <algorithm>

#include "survey/line_projection.h"
#include "survey/list_routines.h"

namespace kestrane {

namespace {

void refillLineSelector(const survey &s, SurveyLinesView *view)
{
    if (!view)
        return;
    arofstrM items;
    for (const tlinesd &line : s.lines)
        items.push_back(LineCaption(line));
    const int last = static_cast<int>(s.lines.size()) - 1;
    view->setLineSelector(items, std::min(s.activeline, last), s.lines.size() > 1);
}

} // namespace

void FillComponentList(survey &s, SurveyLinesView *view)
{
    CollectLineComponents(s);
    if (!view)
        return;
    view->hideComponentSelector();
    if (s.components.size() > 1)
        view->showComponentSelector(ComponentTexts(s),
                                    std::max(FindInt(s.components, s.component), 0));
}

void SetupSurveyLines(survey &s, ModuleState &state, bool showDialog, bool restoreOnCancel,
                      SurveyLinesView *view, LineLayoutDialog *dialog)
{
    if (s.lines.empty())
        return;
    if (s.areal) {
        if (!showDialog) {
            s.activeline = std::max(s.activeline, 0);
            SelectLine(s.activeline, s);
            refillLineSelector(s, view);
            return;
        }
        if (dialog) {
            dialog->load(s, std::max(s.activeline, 0));
            if (state.autolines)
                dialog->createLinesAuto();
            state.autolines = false;
            if (!dialog->exec()) {
                if (restoreOnCancel) {
                    // The survey keeps its own lines; the stored copies of the last change
                    // test are what a cancelled edit returns to.
                    dialog->restore();
                    for (tlinesd &line : s.lines) {
                        line.pointindex = line.savedpointindex;
                        line.linepositions = line.savedlinepositions;
                        line.polyline = line.savedpolyline;
                    }
                    PolylinesToGeocoords(s);
                    return;
                }
                dialog->gotoInterpretationMode();
            }
            s = dialog->takeSurvey();
        } else {
            // Without a layout window the lines stay as they were built.
            state.autolines = false;
        }
    }

    if (view)
        view->clearAnnotations();
    for (tlinesd &line : s.lines)
        line.annotations.clear();

    // Every line's stations are projected on it, the first line last (in one pass: a line at a
    // time over all points would be quadratic in a large survey).
    ProjectEveryLine(s);
    s.activeline = 0;

    SelectLine(s.activeline, s);
    if (view && !s.lines.empty()) {
        const tlinesd &active = s.lines.front();
        view->setMethodButtons(active.hasgrav, active.hasmag, s.method);
    }
    CheckAllLinesChanged(s);

    refillLineSelector(s, view);
    if (view)
        view->plotGraphs();
    PolylinesToGeocoords(s);
}

} // namespace kestrane
