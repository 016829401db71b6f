/*
 * Computes and draws the value axis of a bar: tick values, pixel positions, label texts and an
 * optional title. DrawValueScale measures the font and asks ValueScaleTicks for the ticks, whose
 * step is searched by label height on a vertical bar and by label width on a horizontal one. On
 * the logarithmic scales the search runs on transformed values, which are then turned back and
 * rounded. Positions are computed after rounding, so a mark stands at the value its label is made
 * from.
 */
#include "charts/section2d/value_scale.h"

#include <QFontMetricsF>
#include <QPainter>

#include <algorithm>
#include <charconv>
#include <cmath>

#include "charts/plot/rich_text.h"
#include "charts/plot/style.h"
#include "numerics/interpolation.h"
#include "numerics/number_text.h"

namespace kestrane {

namespace {

// No more ticks than any bar can show; a damaged range never asks for millions.
constexpr double kMaxTicks = 100000;
constexpr int kMaxCandidates = 7;

// Tick count of step s over [lo, hi].
double tickCount(double s, double lo, double hi)
{
    // The slack of a ten-billionth of a step keeps a tick that floating-point error puts just past
    // an end. For step 0.1 over 0 to 0.3, the quotient 0.3 / 0.1 comes out slightly under 3, yet
    // the count is 4.
    return std::floor((hi + s / 1e10) / s) - std::ceil((lo - s / 1e10) / s) + 1;
}

// The step search shared by the vertical and the horizontal scale: candidates derived by factors
// of 2 and 10, the one whose labels cover the share closest to `target` wins.
arofdoubleM searchTicks(double lo, double hi, int length, double target, double tolerance,
                        const std::function<double(double)> &labelExtent)
{
    arofdoubleM ticks;
    if (!(hi > lo) || !std::isfinite(lo) || !std::isfinite(hi) || length <= 0)
        return ticks;
    // Starts at the power of ten at or below the range. For 0 to 100 on 200 pixels with labels 12
    // high and target 0.7, step 100 gives 2 ticks and a share of 12 * 3 / 200 = 0.18, step 50
    // gives 0.24, and step 10 gives 11 ticks and 0.72, which is within 0.1, so the search stops.
    double last = std::pow(10.0, std::floor(std::log10(hi - lo)));
    double kept = last;
    double best = last;
    double bestShare = 0;
    double bestCount = 0;
    bool haveBest = false;
    for (int attempt = 1; attempt <= kMaxCandidates; ++attempt) {
        const double s = last;
        const double count = tickCount(s, lo, hi);
        if (!(s > 0) || !std::isfinite(s) || !std::isfinite(count))
            break;
        const double extent = labelExtent(s);
        const double share = extent * (count + 1) / length;
        if (!haveBest || std::fabs(share - target) < std::fabs(bestShare - target)) {
            best = s;
            bestShare = share;
            bestCount = count;
            haveBest = true;
        }
        // A good share with a single tick does not end the search. The second test gives up once
        // three labels of this size cannot fit the length.
        if ((std::fabs(bestShare - target) <= tolerance && bestCount > 1) || 3 * extent > length)
            break;
        const bool larger = share > target;
        // Odd passes change the step by 2 and remember where they came from; even passes go back
        // to that step and change it by 10, so 100 and 50 are followed by 10, not 5.
        if (attempt % 2 == 1) {
            kept = last;
            last = larger ? last * 2 : last / 2;
        } else {
            last = larger ? kept * 10 : kept / 10;
        }
    }
    if (!haveBest)
        return ticks;
    if (3 * labelExtent(best) <= length && bestCount >= 1 && bestCount <= kMaxTicks) {
        const double first = std::ceil((lo - best / 1e10) / best);
        for (int k = 0; k < int(bestCount); ++k)
            ticks.push_back((first + k) * best);
    } else {
        // When no step fits, the middle of the searched range stands alone. On a log scale from 1
        // to 100 the middle is 1, which ValueScaleTicks turns into 10.
        ticks.push_back((hi + lo) / 2);
    }
    return ticks;
}

// Digits before the point of the widest label of the range: an end equal to 0 counts as one.
int integerDigits(double v)
{
    if (v == 0 || !std::isfinite(v))
        return 1;
    return int(std::floor(std::fabs(std::log10(std::fabs(v))))) + 1;
}

// The value rounded to a multiple of 10^e, by integer arithmetic on the decimal exponent so that
// 0.30000000000000004 at e = -1 gives the double nearest 0.3.
double roundToPower(double v, int e)
{
    if (e >= 0) {
        const double p = std::pow(10.0, e);
        return roundHalfEven(v / p) * p;
    }
    const double p = std::pow(10.0, -e);
    return roundHalfEven(v * p) / p;
}

// ceil(-log10 |v|), with 0 for a zero value; a tolerance keeps 0.1 - computed as
// 0.09999999999999998 - at one decimal.
int decimalsFor(double v)
{
    if (v == 0 || !std::isfinite(v))
        return 0;
    const double d = -std::log10(std::fabs(v));
    // Values from 10 up give a negative result, -2 for 100, so callers take the maximum with 0.
    return int(std::ceil(d - 1e-9));
}

double transformed(double v, int scaleType, double a)
{
    switch (scaleType) {
    // Zero gives minus infinity and a negative value NaN; ValueScaleTicks returns no ticks when an
    // end of the range does so.
    case kScaleLog: return std::log10(v);
    case kScalePseudoLog: return PseudoLog(a, v);
    default: return v;
    }
}

} // namespace

// The extent does not depend on the step here, as only the text height counts along a vertical
// bar. The maximum comes before the minimum, the reverse of searchTicks.
arofdoubleM ChooseTickStep(double textHeight, int length, double maximum, double minimum)
{
    return searchTicks(minimum, maximum, length, 0.7, 0.1, [&](double) { return textHeight; });
}

arofdoubleM ChooseLabelStep(const std::function<double(std::string_view)> &textWidth, int length,
                            double maximum, double minimum)
{
    const int digits = std::max(integerDigits(minimum), integerDigits(maximum));
    auto modelWidth = [&](double s) {
        // A string of zeros is measured in place of real labels: a range of 0 to 20 with step 0.5
        // is taken as 00.0, and with step 0.05 as 00.00.
        std::string label(std::size_t(std::clamp(digits, 1, 400)), '0');
        if (s < 1) {
            const double l = std::fabs(std::log10(s));
            label += '.';
            label.append(std::size_t(std::clamp(std::floor(l + l / 1e5) + 1, 1.0, 400.0)), '0');
        }
        return textWidth ? textWidth(label) : 0.0;
    };
    return searchTicks(minimum, maximum, length, 0.5, 0.15, modelWidth);
}

void RoundLabels(arofdoubleM &values, double tolerance)
{
    const std::size_t n = values.size();
    if (n <= 1)
        return;
    // Gaps are measured on a copy, since values already rounded in this loop would distort the
    // gaps of those that follow.
    const arofdoubleM v = values;
    for (std::size_t i = 0; i < n; ++i) {
        const double spacing = i + 1 < n ? std::fabs(v[i + 1] - v[i]) : std::fabs(v[i] - v[i - 1]);
        const double limit = tolerance * spacing;
        // Goes from coarse to fine, and the first rounding that moves the value by less than the
        // limit wins. With ticks 1, 3.1623 and 10 and tolerance 0.1 the middle one may move by
        // 0.68, so it becomes 3. If none qualifies, as when two ticks coincide, the value stays.
        for (int e = 10; e >= -10; --e) {
            const double r = roundToPower(v[i], e);
            if (std::fabs(r - v[i]) < limit) {
                values[i] = r;
                break;
            }
        }
    }
    for (std::size_t i = 1; i + 1 < n; ++i) {
        // Only a tick between neighbours of opposite sign can be a blurred zero. In -10, 0.3, 10
        // the limit is 0.05 * 9.7 = 0.485, so 0.3 becomes 0.
        if (!(values[i - 1] * values[i + 1] < 0))
            continue;
        const double spacing = std::min(std::fabs(values[i] - values[i - 1]), std::fabs(values[i + 1] - values[i]));
        if (std::fabs(values[i]) < 0.05 * spacing)
            values[i] = 0;
    }
}

std::vector<int> LabelDecimals(const arofdoubleM &ticks)
{
    const std::size_t n = ticks.size();
    std::vector<int> d(n, 0);
    if (n == 1)
        d[0] = std::max(0, decimalsFor(ticks[0]));
    // A label needs decimals for itself, its neighbour and the gap between them. Ticks 10, 10.5,
    // 11 get 1 each because of the gap 0.5, while 0.1, 1, 10 get 1, 0, 0. The last tick has no gap
    // after it and copies the one before.
    for (std::size_t i = 0; i + 1 < n; ++i)
        d[i] = std::max({0, decimalsFor(ticks[i]), decimalsFor(ticks[i + 1]),
                         decimalsFor(ticks[i + 1] - ticks[i])});
    if (n > 1)
        d[n - 1] = d[n - 2];
    return d;
}

std::string ScaleLabelText(double value, int decimals)
{
    if (!std::isfinite(value))
        return ValueToStr(kMissing, 0);
    // The longest case, 309 digits with sign, point and 20 decimals, is 331 characters and fits.
    char buf[512];
    const auto r = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::fixed, std::clamp(decimals, 0, 20));
    std::string s = r.ec == std::errc() ? std::string(buf, r.ptr) : std::string("*");
    // A small negative value rounded away is zero, not "-0".
    if (s.starts_with('-') && s.find_first_not_of("-0.") == std::string::npos)
        s.erase(0, 1);
    return s;
}

std::vector<ScaleTick> ValueScaleTicks(int steps, bool vertical, bool reversed, double a, int length,
                                       double maximum, double minimum, int scaleType,
                                       const ScaleTextMetrics &metrics)
{
    std::vector<ScaleTick> out;
    const double tmin = transformed(minimum, scaleType, a);
    const double tmax = transformed(maximum, scaleType, a);
    if (!std::isfinite(tmin) || !std::isfinite(tmax) || length <= 0)
        return out;

    auto choose = [&](double lo, double hi) {
        return vertical ? ChooseTickStep(metrics.height, length, hi, lo)
                        : ChooseLabelStep(metrics.width, length, hi, lo);
    };
    const int labelSize = int(std::ceil(metrics.height));
    arofdoubleM ticks;
    if (scaleType == kScaleLog) {
        if (steps >= 1) {
            ticks = MakeTickValues(length, steps, labelSize, minimum, maximum, true);
        } else {
            ticks = choose(tmin, tmax);
            for (double &t : ticks)
                t = std::pow(10.0, t);
        }
    } else if (scaleType == kScalePseudoLog) {
        // The steps argument has no effect on this scale; the ticks are searched whatever its
        // value.
        ticks = choose(tmin, tmax);
        for (double &t : ticks)
            t = PseudoLogInv(a, t);
    } else {
        ticks = steps >= 1 ? MakeTickValues(length, steps, labelSize, minimum, maximum, false)
                           : choose(minimum, maximum);
    }
    RoundLabels(ticks, scaleType == kScaleLinear ? 0.05 : 0.1);
    // Reversing the list along with the positions keeps positions growing with the index, which
    // the half ticks and the overlap test in DrawValueScale rely on.
    if (reversed)
        std::reverse(ticks.begin(), ticks.end());

    const std::vector<int> decimals = LabelDecimals(ticks);
    const double span = tmax - tmin;
    for (std::size_t i = 0; i < ticks.size(); ++i) {
        ScaleTick t;
        t.value = ticks[i];
        const double tv = transformed(ticks[i], scaleType, a);
        const double f = span != 0 ? (tv - tmin) / span : 0.5;
        t.position = (reversed ? 1.0 - f : f) * length;
        t.text = ScaleLabelText(ticks[i], decimals[i]);
        out.push_back(std::move(t));
    }
    return out;
}

// Painter y grows downward, so a vertical bar that is not reversed has its minimum at the top.
// Side 0 puts the labels to the right of the axis or below it, another value to the left or above.
// In the argument list y comes before x and maximum before minimum.
void DrawValueScale(int steps, QPainter &canvas, bool vertical, bool reversed, const QString &fontName,
                    const QString &title, double a, int length, int y, int x, double maximum,
                    double minimum, int scaleType, int side)
{
    canvas.save();
    if (!fontName.isEmpty()) {
        plot::Font f;
        f.name = fontName;
        QFont q = canvas.font();
        q.setFamily(plot::toQFont(f).family());
        canvas.setFont(q);
    }
    const QFontMetricsF fm(canvas.font());
    const double textHeight = fm.boundingRect(QStringLiteral("0123456789")).height();
    const double lineHeight = fm.height();
    ScaleTextMetrics metrics;
    metrics.height = textHeight;
    metrics.width = [&fm](std::string_view s) {
        return fm.horizontalAdvance(QString::fromUtf8(s.data(), qsizetype(s.size())));
    };
    // Outward from the axis, toward the labels.
    const int out = side == 0 ? 1 : -1;

    // 1. The strip where the labels go.
    if (vertical) {
        const int w = int(std::ceil(2 * fm.horizontalAdvance(QStringLiteral("123456789")))) + 6;
        canvas.fillRect(out > 0 ? QRect(x + 1, y, w, length) : QRect(x - w, y, w, length), Qt::white);
    } else {
        const int h = int(std::ceil(3 * lineHeight)) + 6;
        canvas.fillRect(out > 0 ? QRect(x, y + 1, length, h) : QRect(x, y - h, length, h), Qt::white);
    }

    // 2. The axis line.
    canvas.setPen(QPen(Qt::black, 1));
    canvas.setBrush(Qt::NoBrush);
    if (vertical)
        canvas.drawLine(x, y, x, y + length);
    else
        canvas.drawLine(x, y, x + length, y);

    // 3.-7. Ticks, positions and texts.
    const std::vector<ScaleTick> ticks =
        ValueScaleTicks(steps, vertical, reversed, a, length, maximum, minimum, scaleType, metrics);

    // 8. Ticks, half ticks between them, labels that do not overlap the previous one drawn.
    QRectF previous;
    double farthest = 0;
    for (std::size_t i = 0; i < ticks.size(); ++i) {
        const double along = std::floor(ticks[i].position + 0.5);
        const QString text = QString::fromStdString(ticks[i].text);
        const double w = fm.horizontalAdvance(text);
        QRectF box;
        if (vertical) {
            const int py = y + int(along);
            canvas.drawLine(x, py, x + out * 4, py);
            if (i > 0) {
                const int mid = y + int(std::floor((ticks[i - 1].position + ticks[i].position) / 2 + 0.5));
                canvas.drawLine(x, mid, x + out * 2, mid);
            }
            const double left = out > 0 ? x + 6 : x - 6 - w;
            box = QRectF(left, py - lineHeight / 2, w, lineHeight);
        } else {
            const int px = x + int(along);
            canvas.drawLine(px, y, px, y + out * 4);
            if (i > 0) {
                const int mid = x + int(std::floor((ticks[i - 1].position + ticks[i].position) / 2 + 0.5));
                canvas.drawLine(mid, y, mid, y + out * 2);
            }
            const double top = out > 0 ? y + 6 : y - 6 - lineHeight;
            box = QRectF(px - w / 2, top, w, lineHeight);
        }
        // The marks are already drawn, so a crowded tick loses only its text. previous stays at
        // the last label drawn, not the last one tried.
        if (!previous.isNull() && box.intersects(previous))
            continue;
        canvas.drawText(QPointF(box.left(), box.top() + fm.ascent()), text);
        previous = box;
        farthest = std::max(farthest, vertical ? w : lineHeight);
    }

    // 9. The title, centred along the bar beyond the labels.
    if (!title.isEmpty()) {
        plot::Font base;
        base.size = std::max(1, int(std::floor(canvas.font().pixelSize() * 72.0 / plot::kPixelsPerInch + 0.5)));
        if (!fontName.isEmpty())
            base.name = fontName;
        const plot::RichText t(title, base);
        const QSizeF s = t.size();
        if (vertical) {
            // The centre lies beyond the label offset of 6, the widest label drawn and 4 pixels
            // more. Half the height is added because the rotated title extends across the bar by
            // its height.
            const double cx = x + out * (6 + farthest + 4 + s.height() / 2);
            t.drawCentered(canvas, QPointF(cx, y + length / 2.0), out > 0 ? -90 : 90);
        } else {
            const double cy = y + out * (6 + farthest + 4 + s.height() / 2);
            t.drawCentered(canvas, QPointF(x + length / 2.0, cy));
        }
    }
    canvas.restore();
}

} // namespace kestrane
