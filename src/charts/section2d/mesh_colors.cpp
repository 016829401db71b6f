/*
 * Maps mesh values to colours: a value becomes a fraction of the range between two limits on a
 * linear, logarithmic or pseudo-logarithmic scale, and from that a colour table index or a texture
 * coordinate. ColorScale::of copies the limits, so a scale does not follow later changes of the
 * mesh view. Differences are measured on the same scale, in percent of the range. HistogramColors
 * moves the inner palette colours so that they split the values into about equal shares.
 */
#include "charts/section2d/mesh_colors.h"

#include <algorithm>
#include <cmath>

#include "numerics/interpolation.h"
#include "charts/core/mesh_view.h"

namespace kestrane {

ColorScale ColorScale::of(const MeshView &model)
{
    ColorScale s;
    s.minvalue = model.minvalue;
    s.maxvalue = model.maxvalue;
    s.scaletype = model.scaletype;
    s.logprecision = model.logprecision;
    return s;
}

// Nothing is clamped or checked here: values outside the limits give results below 0 or above 1,
// and equal limits divide by zero, so callers must handle both. On scale 1 with limits 1 and 100,
// the value 10 gives 0.5.
double ColorScale::fraction(double v) const
{
    switch (scaletype) {
    case 1: return std::log(v / minvalue) / std::log(maxvalue / minvalue);
    case 2: {
        const double p0 = PseudoLog(logprecision, minvalue);
        return (PseudoLog(logprecision, v) - p0) / (PseudoLog(logprecision, maxvalue) - p0);
    }
    default: return (v - minvalue) / (maxvalue - minvalue);
    }
}

int ValueToColorIndex(const ColorScale &s, double v, int lastIndex)
{
    if (lastIndex <= 0 || s.minvalue == s.maxvalue)
        return 0;
    if (v < s.minvalue)
        v = s.minvalue;
    else if (v > s.maxvalue)
        v = s.maxvalue;
    const double n = lastIndex;
    double k;
    // Each scale in the order its formula is written, so that halves round the same way.
    switch (s.scaletype) {
    case 1: k = n * std::log(v / s.minvalue) / std::log(s.maxvalue / s.minvalue); break;
    case 2: {
        const double p0 = PseudoLog(s.logprecision, s.minvalue);
        k = (PseudoLog(s.logprecision, v) - p0) * n / (PseudoLog(s.logprecision, s.maxvalue) - p0);
        break;
    }
    default: k = n * (v - s.minvalue) / (s.maxvalue - s.minvalue); break;
    }
    // A zero or negative ratio under the logarithm can make k infinite or NaN; neither could
    // become a valid index, so the first colour is used.
    if (!std::isfinite(k))
        return 0;
    return std::clamp(roundToInt(std::clamp(k, 0.0, n)), 0, lastIndex);
}

int ValueToColor(const ColorScale &scale, const arofintM &colorTable, double v)
{
    if (colorTable.empty())
        return 0;
    return colorTable[std::size_t(ValueToColorIndex(scale, v, int(colorTable.size()) - 1))];
}

double ValueToTexCoord(const ColorScale &scale, double v)
{
    if (scale.minvalue == scale.maxvalue)
        return 0.01;
    const double t = scale.fraction(v);
    // Only NaN differs from itself, and the clamp below would not catch it.
    if (!(t == t))
        return 0.01;
    return std::clamp(t, 0.01, 0.99);
}

// The result is a percentage of the range. Both values are clamped first, so two values beyond the
// same limit differ by 0. On the linear scale with limits 0 and 50, the values 10 and 15 give 5 /
// 50 * 100 = 10. The floor of 1e-10 keeps the division defined when the limits coincide.
double ValueDifference(const ColorScale &s, double a, double b)
{
    const double lo = std::min(s.minvalue, s.maxvalue);
    const double hi = std::max(s.minvalue, s.maxvalue);
    a = std::clamp(a, lo, hi);
    b = std::clamp(b, lo, hi);
    switch (s.scaletype) {
    case 1:
        return std::fabs(std::log(a / b)) / std::max(std::fabs(std::log(s.maxvalue / s.minvalue)), 1e-10) * 100;
    case 2: {
        const double p = s.logprecision;
        return std::fabs(PseudoLog(p, a) - PseudoLog(p, b))
               / std::max(std::fabs(PseudoLog(p, s.maxvalue) - PseudoLog(p, s.minvalue)), 1e-10) * 100;
    }
    default: return std::fabs(a - b) / std::max(std::fabs(s.maxvalue - s.minvalue), 1e-10) * 100;
    }
}

arofintM HistogramColors(TGradPalette &palette, int colorcount, double maximum, double minimum, int bins,
                         const ararofdoubleM &values, int scaletype, double a)
{
    auto T = [&](double v) {
        switch (scaletype) {
        case 1: return std::log(v);
        case 2: return PseudoLog(a, v);
        default: return v;
        }
    };
    const double lo = T(minimum);
    const double span = T(maximum) - lo;
    palette.CheckPositions();
    const std::size_t n = palette.Positions.size();
    if (bins >= 2 && span > 0 && std::isfinite(span) && n > 2) {
        // Levels of the bins and their cumulative counts; the counts start at 0.1 i so that they
        // rise strictly and the inverse look-up below is defined everywhere.
        const std::size_t B = std::size_t(bins);
        arofdoubleM counts(B);
        for (std::size_t i = 0; i < B; ++i)
            counts[i] = 0.1 * double(i);
        arofdoubleM hits(B, 0.0);
        for (const arofdoubleM &column : values) {
            for (const double v : column) {
                if (!(minimum <= v && v <= maximum))
                    continue;
                // Rounds to the nearest bin level: with 5 bins from 0 to 10 on the linear scale,
                // the value 6 gives 2.4 and counts in bin 2.
                const double k = roundHalfEven((T(v) - lo) / span * double(B - 1));
                if (k >= 0 && k <= double(B - 1))
                    hits[std::size_t(k)] += 1;
            }
        }
        double running = 0;
        arofcomplexM table(B);
        for (std::size_t i = 0; i < B; ++i) {
            running += hits[i];
            counts[i] += running;
            table[i] = {counts[i], lo + double(i) * span / double(B - 1)};
        }
        // Inner key colour k goes where the cumulative count reaches its share.
        for (std::size_t k = 1; k + 1 < n; ++k) {
            // With four key colours the inner two go to one third and two thirds of the count. The
            // first and last positions stay put, and the change is made in the caller's palette.
            const double c = counts.front() + (counts.back() - counts.front()) * double(k) / double(n - 1);
            palette.Positions[k] = (InterpPoints(table, c) - lo) / span * 100;
        }
    }
    return palette.GetColors(colorcount);
}

} // namespace kestrane
