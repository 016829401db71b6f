#pragma once
// A line's observation settings (gravity level, inducing-field direction and intensity, azimuth
// of its X axis): the command that edits them for the active line and copies them to every line,
// and the azimuth of a line from its end points.

#include "interp/main_window_state.h"
#include "numerics/expected.h"
#include "survey/survey.h"

namespace kestrane {

class ForwardService;

// Azimuth in degrees, clockwise from north, in (-180, 180], of the direction with easting
// difference dx and northing difference dy; 0 when both are 0.
double LineAzimuth(double dx, double dy);

// "Copy to other lines": every line (the source included) takes a copy of the source line's
// settings. When the source has no azimuth (entry 3 missing or absent), each line whose
// geographic coordinates hold two pairs or more gets the azimuth from its first to its last pair;
// the others keep it missing.
void CopySettingsToLines(survey &s, int sourceLine);

// "Line's observation settings" on the active line: only when the survey has points. The line's
// settings are lengthened to 18 entries (new ones missing) and shown; "Copy to other lines" is
// offered with more than one line. After OK: the copy when ticked, the components in use, the
// observation points, and with state.recalcAfterSettings an emptied matrix and "Forward
// problem". True when closed with OK; Cancel changes nothing more. Fails with the message of a
// forward calculation that was refused.
Expected<bool> LineObservationSettings(MainWindowState &state, MainWindowParts &parts,
                                       ForwardService &forward);

} // namespace kestrane
