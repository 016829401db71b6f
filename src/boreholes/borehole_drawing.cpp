/*
 * Computes what drawing boreholes on a section needs: their bands, value limits, curve points,
 * layer codes, palette indexes and hints. A DrawLimits range sets the scale on which LimitFraction
 * and PaletteIndex turn a value into a place in the band or the palette. SampleInterval finds the
 * interval whose index IntervalValue and IntervalCode take, so its -1 has to be caught before they
 * are called.
 */
#include "boreholes/borehole_drawing.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "numerics/number_text.h"

namespace kestrane {

bool BoreholeInView(const carotagedata &b, double a, double limitB)
{
    return b.position >= std::min(a, limitB) && b.position <= std::max(a, limitB);
}

void SetBoreholeBand(carotagedata &b, double range)
{
    b.bandleft = b.position - range * b.width / 100.0;
    b.bandright = b.position + range * b.width / 100.0;
}

DrawLimits BoreholeLimits(const arcar &boreholes, std::size_t index,
                           const std::vector<bool> &handled)
{
    const carotagedata &b = boreholes[index];
    DrawLimits l{b.valuemin, b.valuemax};
    if (b.norming == 2)
        return l;
    // Only boreholes marked as handled, of the same kind and data index, widen the range: own
    // limits 10 to 50 and another's 5 to 40 give 5 to 50.
    for (std::size_t k = 0; k < boreholes.size(); ++k) {
        const carotagedata &o = boreholes[k];
        if (k == index || k >= handled.size() || !handled[k] || o.kind != b.kind
            || o.dataindex != b.dataindex)
            continue;
        l.lo = std::min(l.lo, o.valuemin);
        l.hi = std::max(l.hi, o.valuemax);
    }
    return l;
}

double LimitFraction(double v, const DrawLimits &l)
{
    const double span = l.hi - l.lo;
    if (span == 0.0 || !std::isfinite(span))
        return 0.5;
    const double f = (v - l.lo) / span;
    return std::isfinite(f) ? f : 0.5;
}

arofcomplexM CurvePoints(const carotagedata &b, const DrawLimits &limits, double relief)
{
    arofcomplexM pts;
    const double band = std::fabs(b.bandleft - b.bandright);
    const bool turned = b.angle != 0.0 && !isMissing(b.angle);
    const double rad = b.angle * std::numbers::pi / 180.0;
    const double c = std::cos(rad), s = std::sin(rad);
    double first = 0.0, last = 0.0;
    for (const complexM &p : b.shownsamples) {
        if (isMissing(p.im) || !std::isfinite(p.re))
            continue;
        const double f = LimitFraction(p.im, limits);
        if (pts.empty())
            first = p.re;
        last = p.re;
        if (turned) {
            // u is the offset from the borehole's axis, and the turn is about the point (position,
            // relief). At 90 degrees a sample at depth 3 with u = 1 lands at position - 3, relief
            // + 1.
            const double u = band * f + b.bandleft - b.position;
            pts.push_back({b.position + u * c - p.re * s, relief + u * s + p.re * c});
        } else {
            pts.push_back({b.bandleft + band * f, relief + p.re});
        }
    }
    // A turned curve is closed into an outline: along the axis from the last depth back to the
    // first, then to its starting point.
    if (turned && pts.size() >= 2) {
        const complexM head = pts.front();
        pts.push_back({b.position - last * s, relief + last * c});
        pts.push_back({b.position - first * s, relief + first * c});
        pts.push_back(head);
    }
    return pts;
}

int SampleInterval(const arofcomplexM &samples, double depth)
{
    // A depth on a shared boundary goes to the first interval that matches: with samples at 0, 2
    // and 5, depth 2 gives 0.
    for (std::size_t k = 0; k + 1 < samples.size(); ++k)
        if (samples[k].re <= depth && depth <= samples[k + 1].re)
            return int(k);
    return -1;
}

double IntervalValue(const arofcomplexM &s, int k, double depth)
{
    const complexM &p = s[std::size_t(k)];
    const complexM &q = s[std::size_t(k) + 1];
    if (isMissing(p.im) || isMissing(q.im))
        return isMissing(p.im) ? q.im : p.im;
    if (q.re == p.re)
        return p.im;
    return p.im + (depth - p.re) / (q.re - p.re) * (q.im - p.im);
}

int IntervalCode(const arofintM &codes, const arofcomplexM &s, int k, double depth)
{
    const std::size_t i = std::size_t(k);
    if (i + 1 >= codes.size())
        return i < codes.size() ? codes[i] : 0;
    const double d0 = s[i].re, d1 = s[i + 1].re;
    const double t = d1 == d0 ? 0.0 : (depth - d0) / (d1 - d0);
    const double v = codes[i] + t * (double(codes[i + 1]) - double(codes[i]));
    // The clamp keeps the value within the range of int before it is rounded.
    return roundToInt(std::clamp(v, -2.0e9, 2.0e9));
}

int PaletteIndex(double v, const DrawLimits &l, int steps, int tableSize)
{
    if (tableSize <= 0)
        return 0;
    const double span = std::fabs(l.hi - l.lo);
    // The upper limit maps to index 0: with limits 0 to 100 and 10 steps, 30 gives 7. A range
    // without width takes the middle of the table.
    double index = span == 0.0 || !std::isfinite(span) ? tableSize / 2
                                                       : (l.hi - v) * steps / span;
    if (!std::isfinite(index))
        index = tableSize / 2;
    index = std::clamp(index, 0.0, double(tableSize - 1));
    return roundToInt(index);
}

std::optional<std::string> LayerHint(carotagedata &b, double depth)
{
    if (b.kind != 2)
        return std::nullopt;
    const int k = SampleInterval(b.shownsamples, depth);
    if (k < 0 || k == b.hintlayer)
        return std::nullopt;
    // Remembered even when the layer has no label, so repeated calls within one layer give its
    // hint once.
    b.hintlayer = k;
    if (std::size_t(k) >= b.labels.size() || b.labels[std::size_t(k)].empty())
        return std::nullopt;
    const double h = b.shownsamples[std::size_t(k) + 1].re - b.shownsamples[std::size_t(k)].re;
    return b.labels[std::size_t(k)] + " H = " + ValueToStr(h, 0, true);
}

Rgb WindowsColor(int color)
{
    // The lowest byte is red: 0xFF8000 gives red 0, green 128 and blue 255.
    return {color & 0xFF, (color >> 8) & 0xFF, (color >> 16) & 0xFF};
}

} // namespace kestrane
