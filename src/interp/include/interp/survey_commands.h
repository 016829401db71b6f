#pragma once
// Two survey commands of the main window without their windows: "Create synthetic survey" (one
// straight line of evenly spaced stations without observations, so that a model's field can be
// computed before any data exist) and "Import 3D topography" (station elevations from a text file
// of topography points). The window shows the dialog and the file choice, then re-selects the
// active line so that the views and the forward calculation follow the new geometry.

#include <string>
#include <string_view>

#include "numerics/expected.h"

#include "interp/main_window_state.h"

namespace kestrane {

struct SyntheticSurveyInput {
    double minimum = 0.0;   // position of the first station
    double maximum = 300.0; // position of the last station
    int points = 299;       // number of stations, at least 3
    bool gravity = true;
    bool magnetics = true;
};

// Replaces the survey by one line of `points` stations from minimum to maximum. A chosen method
// gets kSyntheticStation as each station's observed value (a station present but without an
// observation; the curves and the misfit show none), the other the missing value. False, changing
// nothing, when neither method is chosen or there are fewer than 3 points. The line is active
// (index 0) and its geometry new; `dataloaded` is cleared.
bool MakeSyntheticSurvey(const SyntheticSurveyInput &input, MainWindowState &state);

// What an import of topography did.
struct TopographyImport {
    int arealPoints = 0;  // distinct (x, y, z) points read for an areal survey
    int profilePairs = 0; // distinct (position, height) pairs read for a profile survey
    bool applied = false; // the survey took them (at least 5 areal points or 3 pairs)
};

// Appends (x, y) unless x is the missing value or a pair lies strictly within 1e-5 of it in both x
// and y.
void AddUniqueXY(arofcomplexM &list, complexM pair);

// Reads a topography text: for an areal survey the lines of exactly three numbers are (x, y, z)
// points, for a profile survey the lines of exactly two are (position, height) pairs; other lines
// are ignored. Five or more areal points become the survey's 3D topography, triangulated, and
// every station's elevation is interpolated from it; every line's mesh and polygon nodes go, so
// they are built again for the new relief. Three or more pairs become the active line's relief:
// its stations' elevations are interpolated along it and the active line's mesh and polygon
// nodes go. Fewer change nothing.
TopographyImport ImportTopography(std::string_view text, survey &s);
// The same for a file the user picked, read through the one guard first: a pipe, a device, a
// folder or a file above 512 MB fails with a message and changes nothing.
Expected<TopographyImport> ImportTopographyFile(const std::string &file, survey &s);

} // namespace kestrane
