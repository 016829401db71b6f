#pragma once
// The distribution of a section's cell values as the "Histogram" and "Set isolines" dialogs show
// it: the 40-bin histogram between two optional limits, the 50 candidate isoline levels scored by
// how sharply each separates neighbouring cells, and the editing of a level list around picked
// values. Headless: grids are [column][row], kMissing marks a cell without a value.

#include <array>
#include <utility>
#include <vector>

#include "numerics/arrays.h"

namespace kestrane {

// --- the histogram -------------------------------------------------------------------------------

inline constexpr int kHistogramBins = 40;

struct ValueHistogram {
    double minimum = 0.0;
    double maximum = 0.0;
    std::array<int, kHistogramBins> counts {};
    // The limit lines: shown when their limit is given, at the limit.
    bool lowerShown = false;
    bool upperShown = false;
    // x of bin k: minimum + k / 39 · (maximum - minimum).
    double binValue(int k) const;
};

// The range runs from the given limits (kMissing: none) widened to the smallest and largest valid
// value; every valid value falls into bin round((v - minimum) / (maximum - minimum) · 39) (half
// to even, limited to 0 … 39), or into bin 0 when the range is empty.
ValueHistogram BuildHistogram(const arofdoubleM &values, double lower, double upper);

// The limits the dialog hands back from its two lines: the lower limit becomes the smaller of
// the two lines when the first is shown, the upper the larger when the second is; a hidden line
// counts as lying on the other one. A limit whose line is hidden is left as it is.
void LimitsFromLines(bool lowerShown, double lowerLine, bool upperShown, double upperLine,
                     double &lower, double &upper);

// Every cell of the grid, column after column.
arofdoubleM GridValues(const ararofdoubleM &grid);

// --- isoline candidates --------------------------------------------------------------------------

inline constexpr int kIsolineCandidates = 50;

struct IsolineHistogram {
    // (level, score 0 … 1) of the 50 candidates, ascending.
    std::vector<std::pair<double, double>> scores;
    // (bin centre, count 0 … 1) of the 49 bins between neighbouring candidates.
    std::vector<std::pair<double, double>> histogram;
    // False when the logarithmic scale was asked for but a cell is not above 0: the candidates
    // are then spread linearly.
    bool logarithmic = false;
};

// Candidates spread evenly (in logarithms when `logarithmic`) between the smallest and the
// largest valid cell; each pair of differing neighbours (eight per cell, each pair seen from both
// cells) gives every candidate L between the two values (1 - |L - f| / e) · e², e their
// difference and f their mean (in logarithms when logarithmic); scores and counts are scaled to a
// largest value of 1. Empty results for a grid without valid cells.
IsolineHistogram BuildIsolineHistogram(const ararofdoubleM &grid, bool logarithmic);

// --- level editing -------------------------------------------------------------------------------

// Index of the level nearest to v (in logarithms when logarithmic and both are above 0); the
// first of equal distances; -1 without levels.
int NearestLevel(const arofdoubleM &levels, double v, bool logarithmic);

// Appends v to the picked values, or replaces a picked value that has the same nearest level.
void PickValue(arofdoubleM &picked, const arofdoubleM &levels, double v, bool logarithmic);

// The index of the pixel column nearest to x (the first of equal distances) when it lies less
// than 3 pixels away; -1 otherwise.
int PickedNear(const std::vector<int> &pixels, int x);

// The indices of the picked values' nearest levels, ascending and without repeats; the picked
// values are reordered with them (a value whose level another value already holds is dropped).
std::vector<int> SelectedLevels(arofdoubleM &picked, const arofdoubleM &levels, bool logarithmic);

// Each selected level takes its picked value; the levels between two selected ones, before the
// first and after the last are spread evenly (geometrically when logarithmic) between the ends of
// their stretch; the first and last levels keep their values unless selected. Nothing without
// picked values.
void RespaceLevels(arofdoubleM &levels, arofdoubleM &picked, bool logarithmic);

} // namespace kestrane
