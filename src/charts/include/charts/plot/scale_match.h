#pragma once
// Comparing charts by eye: another plot window resized until its axes show as many units per
// pixel as a reference chart (the visible model section), and the numeric tick labels of one
// axis of a chart as the chart draws them (for the DXF exports). Neither needs the main window.

#include "numerics/arrays.h"

namespace kestrane {

namespace plot {
class Chart;
} // namespace plot

// How many times `samescale` changed the other window's width and height.
struct SameScaleSteps {
    int width = 0;
    int height = 0;
};

// Grows or shrinks the window of `other` (its top-level widget) until the bottom axis, then the
// left axis, of `other` have the units per pixel of those of `reference`: at most 20 width and
// 40 height steps, each by 95 % of the pixels missing; a window that is too large shrinks in one
// step. The window's layout and the chart are laid out again after each step, so no events are
// processed on the way. Nothing at all is done when the reference's bottom axis has no extent;
// logarithmic reference axes are not matched.
SameScaleSteps samescale(plot::Chart &reference, plot::Chart &other);
// The horizontal half of samescale.
SameScaleSteps samescalex(plot::Chart &reference, plot::Chart &other);

// What CollectAxisLabels reads and leaves: the caller sets `chart` and `axis` (0 bottom, 1 left).
// (x1, y1) and (x2, y2) are the ends of that axis's line in data coordinates: the bottom axis at
// the section's lower edge (the left axis's maximum plus its display offset), the left axis at
// the bottom axis's minimum.
struct axparams {
    double x1 = 0.0;
    double y1 = 0.0;
    double x2 = 0.0;
    double y2 = 0.0;
    int axis = 0;
    plot::Chart *chart = nullptr;
    arofstrM labels; // label texts in drawing order, unchanged
};

// Lays the chart out and collects the texts of the selected axis's tick labels that are numbers
// (StrToValue) whose value, taken back through the axis's display factor and offset, lies within
// the axis range. Nothing without a chart.
void CollectAxisLabels(axparams &axpar);

} // namespace kestrane
