/*
 * Maps axis values to pixels and back for linear, log and pseudo-log scales. valueToPixel
 * transforms the value and both axis ends, then interpolates between the end pixels; pixelToValue
 * runs the same steps backwards through inverse. The pseudo-log pair is odd about zero and nearly
 * linear close to it, so zero and negative values have a place there, unlike on a plain log scale.
 */
#include "charts/plot/scale.h"

#include <cmath>

#include "numerics/arrays.h"

namespace kestrane::plot {

double AxisPseudoLogSign(double x)
{
    return x >= 0 ? 1.0 : -1.0;
}

double AxisPseudoLog(double a, double x)
{
    // log1p and expm1 keep the precision for values far below the scale.
    return AxisPseudoLogSign(x) * std::log1p(std::fabs(x) / a) / std::log(10.0);
}

double AxisPseudoLogInv(double a, double y)
{
    return AxisPseudoLogSign(y) * a * std::expm1(std::fabs(y) * std::log(10.0));
}

double AxisPseudoLogLabel(double a, double b, double c)
{
    // Steps b decades from c on the transformed scale, then rounds to a power of ten. With a = 1,
    // c = 0 and b = 1 the step gives 9, whose log10 rounds to 1, so the label is 10.
    const double y = AxisPseudoLogInv(a, AxisPseudoLog(a, c) + b);
    if (y == 0)
        return 0;
    const double k = roundHalfEven(std::log10(std::fabs(y)));
    const double g = AxisPseudoLogSign(y) * std::pow(10.0, k);
    return std::fabs(g) < 6 * a ? 0.0 : g;
}

double ScaleMap::transform(double v) const
{
    switch (kind) {
    case ScaleKind::Linear: return v;
    case ScaleKind::Log: return std::log10(v);
    case ScaleKind::PseudoLog: return AxisPseudoLog(a, v);
    }
    return v;
}

double ScaleMap::inverse(double t) const
{
    switch (kind) {
    case ScaleKind::Linear: return t;
    case ScaleKind::Log: return std::pow(10.0, t);
    case ScaleKind::PseudoLog: return AxisPseudoLogInv(a, t);
    }
    return t;
}

bool ScaleMap::canPlace(double v) const
{
    if (!std::isfinite(v) || isMissing(v))
        return false;
    return kind != ScaleKind::Log || v > 0;
}

double ScaleMap::valueToPixel(double v) const
{
    if (!canPlace(v))
        return pixelOfMinimum;
    const double t0 = transform(minimum);
    const double t1 = transform(maximum);
    // An empty range would divide by zero and an end without a finite transform would spread NaN,
    // so the middle pixel is returned.
    if (!(t1 != t0) || !std::isfinite(t0) || !std::isfinite(t1))
        return 0.5 * (pixelOfMinimum + pixelOfMaximum);
    return pixelOfMinimum + (transform(v) - t0) / (t1 - t0) * (pixelOfMaximum - pixelOfMinimum);
}

double ScaleMap::pixelToValue(double p) const
{
    const double t0 = transform(minimum);
    const double t1 = transform(maximum);
    if (pixelOfMaximum == pixelOfMinimum || !std::isfinite(t0) || !std::isfinite(t1))
        return minimum;
    return inverse(t0 + (p - pixelOfMinimum) / (pixelOfMaximum - pixelOfMinimum) * (t1 - t0));
}

} // namespace kestrane::plot
