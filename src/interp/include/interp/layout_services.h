#pragma once
// What the line builder needs of the line layout window ("Line settings"), which lays out lines
// over the stations of a plan survey.
#include "survey/survey.h"

namespace kestrane {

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

} // namespace kestrane
