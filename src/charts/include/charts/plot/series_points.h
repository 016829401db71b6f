#pragma once
// A series' points as the user sees them, written to a text file or put on the clipboard: x
// through the series' horizontal axis and y through its vertical axis, each as
// (value + DisplayOffset) * DisplayFactor.

#include <QString>

#include <string>

#include "numerics/arrays.h"
#include "numerics/expected.h"

namespace kestrane {

namespace plot {
class ChartData;
class Series;
} // namespace plot

struct DisplayedPoints {
    arofdoubleM x;
    arofdoubleM y;
};

DisplayedPoints DisplayedSeriesPoints(const plot::ChartData &chart, const plot::Series &series);

// The line "X", tab, "Y", then one line per point: x, a tab, y, each in the 23-character form
// (ExtendedToStr); every line ends with CR LF. Pairs run to the shorter array's end.
std::string SeriesPointsText(const arofdoubleM &xs, const arofdoubleM &ys);
// Writes SeriesPointsText into the file through a temporary file and a rename.
Expected<void> SaveSeriesPoints(const QString &fileName, const arofdoubleM &xs,
                                const arofdoubleM &ys);

// One line per index: xs[i], a tab, ys[i], each in the general real form, CR LF after each.
QString XYClipboardText(const arofdoubleM &xs, const arofdoubleM &ys);
void CopyXYToClipboard(const arofdoubleM &xs, const arofdoubleM &ys);

} // namespace kestrane
