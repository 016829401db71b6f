/*
 * Picks round contour levels for a value range, counts how values spread around given levels, and
 * writes the vertices of a contour section as X Y Z text. The three functions share no state and
 * do not call one another. The first two can work on natural logarithms but treat limits or levels
 * that are not positive differently: level making refuses them, while the histogram falls back to
 * linear bins.
 */
#include "charts/core/contour_levels.h"

#include <algorithm>
#include <cmath>

#include "numerics/number_text.h"

namespace kestrane {

// The size of the vector on entry sets how many levels are made, and on false it is left
// untouched. Both ends of the range are levels themselves until the rounding.
bool AutomaticLevels(arofdoubleM &levels, double min, double max, bool logarithmic)
{
    // The negated comparison also refuses a NaN limit.
    if (!(min < max) || isMissing(std::max(min, max)) || levels.empty())
        return false;
    if (logarithmic && !(min > 0 && max > 0))
        return false;
    const std::size_t count = levels.size();
    const double n = double(count - 1);
    const double lo = logarithmic ? std::log(min) : min;
    const double hi = logarithmic ? std::log(max) : max;
    arofdoubleM spread(count);
    for (std::size_t i = 0; i < count; ++i) {
        // One level takes the minimum.
        const double v = count == 1 ? lo : lo + (hi - lo) * double(i) / n;
        spread[i] = logarithmic ? std::exp(v) : v;
    }
    for (std::size_t i = 0; i < count; ++i) {
        const double v = spread[i];
        if (v == 0 || count == 1)
            continue;
        const double d = i + 1 < count ? std::fabs(spread[i + 1] - v) : std::fabs(v - spread[i - 1]);
        if (!(d > 0) || !std::isfinite(d))
            continue;
        // The rounding unit is the power of ten at or below the smaller of the gap and the level
        // itself. For 0 to 10 in 5 levels the gap is 2.5 and the unit 1, so 0, 2.5, 5, 7.5, 10
        // become 0, 2, 5, 8, 10 with halves going to even.
        const double s = std::pow(10.0, std::floor(std::min(std::log10(d), std::log10(std::fabs(v)))));
        if (s > 0 && std::isfinite(s))
            spread[i] = s * roundHalfEven(v / s);
    }
    // In order: a level that became 0 is no longer negative for the level after it.
    for (std::size_t i = 1; i + 1 < count; ++i) {
        // For example -4, 1, 6 becomes -4, 0, 6; the first and last levels are not changed here.
        if (spread[i - 1] < 0 && spread[i + 1] > 0)
            spread[i] = 0;
    }
    levels = std::move(spread);
    return true;
}

arofintM LevelHistogram(const arofdoubleM &levels, const arofdoubleM &values, bool logarithmic)
{
    const std::size_t n = levels.size();
    if (n == 0)
        return {};
    // One level at or below 0 has no logarithm, so it makes all bins linear.
    const bool log = logarithmic
                     && std::all_of(levels.begin(), levels.end(), [](double v) { return v > 0; });
    arofdoubleM x(n);
    for (std::size_t i = 0; i < n; ++i)
        x[i] = log ? std::log(levels[i]) : levels[i];
    // One step below and above; a single level takes a step of 1.
    const double first = n > 1 ? x[1] - x[0] : 1.0;
    const double last = n > 1 ? x[n - 1] - x[n - 2] : 1.0;
    arofdoubleM knots;
    knots.reserve(n + 2);
    knots.push_back(x[0] - first);
    knots.insert(knots.end(), x.begin(), x.end());
    knots.push_back(x[n - 1] + last);
    constexpr int kParts = 5;
    arofdoubleM bounds;
    bounds.reserve((knots.size() - 1) * kParts + 1);
    for (std::size_t k = 0; k + 1 < knots.size(); ++k) {
        for (int p = 0; p < kParts; ++p) {
            // Only the lower bound of each part is added, so neighbouring intervals do not repeat
            // a bound; the last knot follows after the loop. Levels 10, 20, 30 give knots 0 to 40
            // and 20 bins of width 2.
            const double b = knots[k] + (knots[k + 1] - knots[k]) * p / kParts;
            bounds.push_back(log ? std::exp(b) : b);
        }
    }
    bounds.push_back(log ? std::exp(knots.back()) : knots.back());
    // The end bins are opened wide to take values far outside the levels; beyond 1e30 in magnitude
    // a value is not counted.
    bounds.front() = -1e30;
    bounds.back() = 1e30;
    const std::size_t bins = bounds.size() - 1;
    arofintM counts(bins, 0);
    const bool sorted = std::is_sorted(bounds.begin(), bounds.end());
    for (const double v : values) {
        if (isMissing(v) || std::isnan(v))
            continue;
        if (sorted) {
            // The first bound not below v closes the first bin that holds it.
            const auto k = std::size_t(std::lower_bound(bounds.begin(), bounds.end(), v) - bounds.begin());
            if (k == bounds.size())
                continue;
            // A value equal to a bound goes to the bin below it: with the levels 10, 20, 30 the
            // value 10 is bound 5 and counts in bin 4.
            const std::size_t j = k == 0 ? 0 : k - 1;
            if (bounds[j] <= v && v <= bounds[j + 1])
                ++counts[j];
            continue;
        }
        // Levels out of order: the first enclosing pair, as the bins lie.
        for (std::size_t j = 0; j < bins; ++j) {
            if (bounds[j] <= v && v <= bounds[j + 1]) {
                ++counts[j];
                break;
            }
        }
    }
    return counts;
}

std::string XyzText(const ContourSection &s, const XyzAxes &axes)
{
    const bool log = s.logscale;
    std::string out = log ? "X Y Z LOG10(Z)\r\n" : "X Y  Z\r\n";
    const auto &v = s.vertices;
    if (v.empty())
        return out;
    const double lastValue = v.back().value;
    const double sign = axes.leftInverted ? -1.0 : 1.0;
    for (std::size_t k = 0; k < v.size(); ++k) {
        const dVertex3d &p = v[k];
        // Only the first and the hundredth vertex can be raised, and only when their value equals
        // that of the last vertex.
        const bool raised = (k == 0 || k == 99) && p.value == lastValue;
        double z = p.value;
        if (raised)
            z = log ? p.value * 1.001 : p.value + 1e-6;
        out += ExtendedToStr(p.ox * axes.bottomFactor);
        out += ' ';
        // The sign of leftFactor is dropped; the direction comes from leftInverted alone.
        out += ExtendedToStr(std::fabs(axes.leftFactor) * (p.oz + axes.leftOffset) * sign);
        out += ' ';
        out += ExtendedToStr(z);
        if (log) {
            out += ' ';
            // The star keeps the fourth column filled where no logarithm exists.
            if (p.value > 0)
                out += ExtendedToStr(std::log10(p.value) * (raised ? 1.001 : 1.0));
            else
                out += '*';
        }
        out += "\r\n";
    }
    return out;
}

} // namespace kestrane
