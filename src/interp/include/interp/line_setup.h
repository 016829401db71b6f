#pragma once
// Laying out the survey lines through the windows: the line layout window for plan data, the line
// and component selectors and the method buttons of the main window.

#include "interp/layout_services.h"
#include "interp/main_window_view.h"
#include "survey/survey.h"
#include "survey/survey_lines.h"

namespace kestrane {

// Lays the lines out (through the dialog for plan data when showDialog is set and a dialog is
// given; without a dialog the lines stay as built), projects the stations, selects the first line
// and refreshes the view. Nothing happens without lines.
void SetupSurveyLines(survey &s, ModuleState &state, bool showDialog, bool restoreOnCancel,
                      SurveyLinesView *view = nullptr, LineLayoutDialog *dialog = nullptr);

// SelectLine of the active line, then the components, the component selector, positions,
// heights and relief.
void FillComponentList(survey &s, SurveyLinesView *view = nullptr);

} // namespace kestrane
