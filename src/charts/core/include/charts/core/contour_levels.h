#pragma once
// What the level editor computes without a window: levels spread between a minimum and a maximum
// and rounded ("Automatic"), the histogram of the data over the levels that the palette dialog
// shows, and the XYZ text of the contour section's points.

#include <string>

#include "charts/core/contour_section.h"
#include "numerics/arrays.h"

namespace kestrane {

// Spreads the levels (their number unchanged) evenly from min to max, or evenly in ln with
// `logarithmic`; then each level other than 0 is rounded to the power of ten below the smaller of
// its gap to the next level (the previous one for the last) and its own size, and a level between
// a negative and a positive neighbour becomes 0. Nothing changes, and false is returned, unless
// min < max, max is not the missing value and, with `logarithmic`, both lie above 0.
bool AutomaticLevels(arofdoubleM &levels, double min, double max, bool logarithmic);

// Counts of `values` in 5 bins per interval between the levels, with one interval of the first
// step below the first level and one of the last step above the last (in ln with `logarithmic`
// when every level lies above 0); the outermost bounds are -1e30 and 1e30. A value goes to the
// first bin whose bounds enclose it; missing values count nowhere. No levels, no bins.
arofintM LevelHistogram(const arofdoubleM &levels, const arofdoubleM &values, bool logarithmic);

// How the chart's axes show positions, for the XYZ text.
struct XyzAxes {
    double bottomFactor = 1.0; // display factor of the bottom axis
    double leftFactor = 1.0;   // display factor of the left axis
    double leftOffset = 0.0;   // display offset of the left axis
    bool leftInverted = false; // depth down: the written Y is an elevation
};

// The points as text, CR LF line ends: the header "X Y  Z" ("X Y Z LOG10(Z)" with logscale), then
// per point X, Y, the value and with logscale log10 of the value ("*" for a value not above 0), in
// the 23-character real form separated by blanks. The first and the 100th point, when their value
// equals the last point's, are written slightly raised, as files of this form always had them.
std::string XyzText(const ContourSection &s, const XyzAxes &axes);

} // namespace kestrane
