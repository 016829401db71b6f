#pragma once
// The numeric scale beside a colour bar: ticks at round values whose labels fill a fixed share of
// the bar, on a linear, logarithmic or pseudo-logarithmic scale, vertical or horizontal. The tick
// and label choice is plain logic that takes the measures of the label font as numbers, so it
// gives the same ticks on every screen and in tests; DrawValueScale draws the result.

#include <QString>

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "numerics/arrays.h"

class QPainter;

namespace kestrane {

// Scale types of the section charts.
inline constexpr int kScaleLinear = 0;
inline constexpr int kScaleLog = 1;
inline constexpr int kScalePseudoLog = 2;

// Tick values for a vertical scale of `length` pixels over [minimum, maximum] whose labels are
// `textHeight` pixels high: round steps (1, 2 or 5 times a power of ten) chosen so that the labels
// cover close to 70 % of the bar; one tick in the middle when three labels do not fit. Nothing
// when the range is empty or not finite.
arofdoubleM ChooseTickStep(double textHeight, int length, double maximum, double minimum);

// The same for a horizontal scale: labels measured by their width, aiming at 50 % of the bar.
arofdoubleM ChooseLabelStep(const std::function<double(std::string_view)> &textWidth, int length,
                            double maximum, double minimum);

// Shortens tick values to few significant digits: each value is rounded to the coarsest power of
// ten whose rounding error stays below `tolerance` times its spacing to the next value (the last
// value: to the previous one); an inner value lying between values of opposite signs and within
// 5 % of its smaller spacing becomes exactly 0.
void RoundLabels(arofdoubleM &values, double tolerance);

// Decimals of each label: as many as the tick and its spacing to the next one need (the last tick
// takes those of the one before it; a single tick as many as its own size needs).
std::vector<int> LabelDecimals(const arofdoubleM &ticks);

// A label in fixed-point notation with the given decimals ("-0" is written "0").
std::string ScaleLabelText(double value, int decimals);

struct ScaleTick {
    double value = 0;
    double position = 0; // pixels from the bar's start along the bar
    std::string text;
};

// Measures of the label font.
struct ScaleTextMetrics {
    double height = 0;                              // height of "0123456789"
    std::function<double(std::string_view)> width; // width of a text
};

// The ticks of a scale along a bar of `length` pixels: `steps` > 0 for a stepped palette (then the
// linear and logarithmic scales tick the steps), the scale type, the pseudo-logarithm's constant a.
// A reversed scale has the maximum at the bar's start and lists its ticks from the maximum down.
std::vector<ScaleTick> ValueScaleTicks(int steps, bool vertical, bool reversed, double a, int length,
                                       double maximum, double minimum, int scaleType,
                                       const ScaleTextMetrics &metrics);

// Draws the scale of [minimum, maximum] along a bar of `length` pixels whose axis starts at
// (x, y): strip cleared for the labels, axis line, ticks with half ticks between them, labels that
// do not overlap, and the title beyond them. `side` 0 puts the labels right of a vertical or below
// a horizontal axis, 1 on the other side. An empty font name keeps the painter's font, an empty
// title draws none.
void DrawValueScale(int steps, QPainter &canvas, bool vertical, bool reversed, const QString &fontName,
                    const QString &title, double a, int length, int y, int x, double maximum,
                    double minimum, int scaleType, int side);

} // namespace kestrane
