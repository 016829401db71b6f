/*
 * Derives how many data rows a receiver setup gives and sizes a station's value and weight grids
 * to a row and time count.
 */
#include "survey/soundings.h"

#include <algorithm>
#include <cstddef>

namespace kestrane {

int DataRowCount(const multireceiver &tx)
{
    switch (tx.mode) {
    case kModeMagnitude:
    case kModeRatio:
        return 1;
    case kModeDifference:
        return 2;
    default:
        return static_cast<int>(tx.receivers.size());
    }
}

namespace {

// Only added cells take the fill; values inside the new size stay, and a negative count acts as 0.
void resizeGrid(ararofdoubleM &grid, int rows, int times, double fill)
{
    grid.resize(static_cast<std::size_t>(std::max(rows, 0)));
    for (arofdoubleM &row : grid)
        row.resize(static_cast<std::size_t>(std::max(times, 0)), fill);
}

} // namespace

void ResizeSoundingData(StationData &station, int rows, int times)
{
    for (int c = 0; c < 2; ++c) {
        resizeGrid(station.dobs[c], rows, times, kMissing);
        resizeGrid(station.dcalc[c], rows, times, kMissing);
        resizeGrid(station.dweight[c], rows, times, 1.0);
    }
}

} // namespace kestrane
