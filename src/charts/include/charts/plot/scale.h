#pragma once
// Scales of the chart axes, free of any widget: the pseudo-logarithm that lets a logarithmic axis
// take zero and negative values, and the value <-> pixel map of one axis.

namespace kestrane::plot {

// Pseudo-logarithm with scale a > 0: sign(x) * log10(|x| / a + 1), and its inverse.
double AxisPseudoLogSign(double x);
double AxisPseudoLog(double a, double x);
double AxisPseudoLogInv(double a, double y);
// Label value near c (b = 0), the next one above (b = 1) or below (b = -1); 0 for values whose
// magnitude is below 6a.
double AxisPseudoLogLabel(double a, double b, double c);

enum class ScaleKind { Linear, Log, PseudoLog };

// The map of one axis: a value is transformed (identity, log10 or pseudo-log), then placed
// linearly between the pixel of the minimum and the pixel of the maximum. The pixels carry the
// orientation: an inverted vertical axis has its minimum at the top.
struct ScaleMap {
    ScaleKind kind = ScaleKind::Linear;
    double a = 1.0;            // scale of the pseudo-logarithm
    double minimum = 0.0;      // limits in values
    double maximum = 1.0;
    double pixelOfMinimum = 0.0;
    double pixelOfMaximum = 1.0;

    double transform(double v) const;
    double inverse(double t) const;
    // A value that cannot be placed (not a number, the missing value, not positive on a
    // logarithmic scale) maps to the pixel of the minimum without calculation.
    double valueToPixel(double v) const;
    double pixelToValue(double p) const;
    bool canPlace(double v) const;
};

} // namespace kestrane::plot
