/*
 * Works out an axis's value range, its mapping to pixels, and the labels and minor ticks drawn
 * along it. adjustRange settles Minimum, Maximum and the pseudo-log state from user limits or the
 * owner's data; scaleMap then combines these with the pixel range into a ScaleMap. Label
 * placement, scrolling and limit stepping go through that map, so the limits and setPixelRange
 * must be settled before labels are asked for. Minor ticks are derived in turn from the finished
 * label list. The text helpers near the top turn numbers into label strings and fall back to more
 * digits or powers of ten where a format would misstate the value.
 */
#include "charts/plot/axis.h"

#include <QFontMetricsF>

#include <algorithm>
#include <cmath>
#include <tuple>

#include "numerics/arrays.h"
#include "numerics/number_text.h"

namespace kestrane::plot {

namespace {

constexpr int kMaxLabels = 2000; // guards the label loops against absurd ranges

// Ceiling and floor that take a value within 1e-10 of an integer as that integer.
double ceilTol(double x)
{
    // The tolerance is absolute: a quotient of 3.00000000001 stays at 3 instead of stepping up to
    // 4, which would add a whole increment or decade to a rounded limit.
    const double r = std::round(x);
    return std::fabs(x - r) < 1e-10 ? r : std::ceil(x);
}

double floorTol(double x)
{
    // 0.3 / 0.1 comes out just under 3 in doubles; a plain floor would give 2 and push the lower
    // limit one step too far out.
    const double r = std::round(x);
    return std::fabs(x - r) < 1e-10 ? r : std::floor(x);
}

double logBase(double base)
{
    // Bases of 1 or less, NaN and infinity fall back to 10, so the logarithm that callers divide
    // by is positive.
    return base > 1.0 && std::isfinite(base) ? base : 10.0;
}

// The smallest of d * {1, 2, 5} * 10^k (k >= 0) that is at least `raw`.
double niceStep(double raw, double desired)
{
    if (desired > 0) {
        double s = desired;
        // The factors turn 1 into 2, 5 and 10, then repeat. A desired step of 0.25 with raw 1.1
        // thus grows to 0.5 and then 1.25. The cap of 400 rounds ends the loop when raw is
        // infinite.
        static const double mult[] = {2.0, 2.5, 2.0};
        for (int i = 0; s < raw && i < 400; ++i)
            s *= mult[i % 3];
        return s;
    }
    if (!(raw > 0) || !std::isfinite(raw))
        return 1.0;
    // For raw = 0.3, p is 0.1; 0.1 and 0.2 are too small, so the step is 0.5.
    const double p = std::pow(10.0, std::floor(std::log10(raw)));
    for (const double m : {1.0, 2.0, 5.0, 10.0}) {
        // The relative slack keeps a raw value that rounding left a hair above 0.2 at 0.2 instead
        // of jumping to 0.5.
        if (m * p >= raw * (1 - 1e-12))
            return m * p;
    }
    return 10.0 * p;
}

double safeFactor(double f)
{
    // Callers divide by the result, so zero, NaN and infinity become 1.
    return f != 0 && std::isfinite(f) ? f : 1.0;
}

} // namespace

QString formatNumber(double v, const QString &pattern)
{
    if (!std::isfinite(v))
        return QStringLiteral("*");
    // The pattern is read for three things: the decimals after the point, an E for scientific
    // notation, and a comma anywhere for grouping. Placeholders before the point have no effect.
    // "0.0##" gives minDec 1 and maxDec 3.
    const int point = pattern.indexOf(QLatin1Char('.'));
    const int expo = pattern.indexOf(QLatin1Char('E'), 0, Qt::CaseInsensitive);
    int minDec = 0, maxDec = 0;
    if (point >= 0) {
        // Counting stops at the E, so that the zeros of an exponent part such as "E+00" are not
        // taken for decimals.
        for (int i = point + 1; i < pattern.size() && (expo < 0 || i < expo); ++i) {
            if (pattern[i] == QLatin1Char('0')) {
                ++minDec;
                ++maxDec;
            } else if (pattern[i] == QLatin1Char('#')) {
                ++maxDec;
            }
        }
    }
    QString text;
    if (expo >= 0) {
        // Scientific text keeps its full maxDec decimals; trimming and grouping apply to the fixed
        // form alone.
        text = QString::number(v, 'E', maxDec);
    } else {
        text = QString::number(v, 'f', maxDec);
        // Optional decimals are printed first and then trimmed down to minDec: with "0.0##",
        // "1.500" becomes "1.5".
        if (maxDec > minDec && text.contains(QLatin1Char('.'))) {
            int cut = text.size();
            const int dot = text.indexOf(QLatin1Char('.'));
            while (cut > dot + 1 + minDec && text[cut - 1] == QLatin1Char('0'))
                --cut;
            // With no decimals left the point goes too: "2.00" under "0.##" ends as "2", not "2.".
            if (cut == dot + 1)
                --cut;
            text.truncate(cut);
        }
        if (pattern.contains(QLatin1Char(','))) {
            const int neg = text.startsWith(QLatin1Char('-')) ? 1 : 0;
            int dot = text.indexOf(QLatin1Char('.'));
            if (dot < 0)
                dot = text.size();
            // Inserting from right to left keeps the remaining positions valid. Stopping at the
            // sign prevents "-,123"; "-1234567.5" becomes "-1,234,567.5".
            for (int i = dot - 3; i > neg; i -= 3)
                text.insert(i, QLatin1Char(','));
        }
    }
    return text;
}

namespace {

// A non-zero value as mantissa and power of ten, "1E-4" or "-2.5E-7": three significant digits
// at most, no exponent sign for positive powers.
QString powerOfTenText(double v)
{
    int e = int(std::floor(std::log10(std::fabs(v))));
    double m = v / std::pow(10.0, e);
    m = std::round(m * 100.0) / 100.0;
    // Rounding can carry the mantissa to 10: 9.996E-5 rounds to 10.0E-5 and is renormalized to
    // 1E-4.
    if (std::fabs(m) >= 10.0) {
        m /= 10.0;
        ++e;
    }
    return formatNumber(m, QStringLiteral("0.##")) + QLatin1Char('E') + QString::number(e);
}

// The number a label text reads as (grouping commas of the pattern left out).
double textValue(QString text, const QString &pattern)
{
    if (pattern.contains(QLatin1Char(',')))
        text.remove(QLatin1Char(','));
    return StrToValue(text.trimmed().toStdString());
}

} // namespace

QString significantText(double v)
{
    if (!std::isfinite(v))
        return QStringLiteral("*");
    if (v == 0)
        return QStringLiteral("0");
    const double a = std::fabs(v);
    if (a < 1e-3 || a >= 1e15)
        return powerOfTenText(v);
    // Three significant digits, trailing zeros dropped.
    const int decimals = std::max(0, 2 - int(std::floor(std::log10(a))));
    // The decimals follow the leading digit: 0.01234 gets four and reads "0.0123". From 100 up
    // there are none and the integer digits stay whole, so 1234 reads "1234", not 1230.
    return formatNumber(v, QStringLiteral("0.") + QString(decimals, QLatin1Char('#')));
}

QString valueText(double v, const QString &pattern)
{
    const QString text = formatNumber(v, pattern);
    // The relative test below means nothing for zero or a non-finite value, so these keep the
    // pattern's text. Other values may be off by half a percent: 1.2346 shown as "1.235" passes.
    if (!std::isfinite(v) || v == 0)
        return text;
    // "0" for 3.2e-5, "0.002" for 0.0015: the pattern has too few decimals for the value.
    if (std::fabs(textValue(text, pattern) - v) > 0.005 * std::fabs(v))
        return significantText(v);
    return text;
}

namespace {

// Tick labels read as their values: when the axis format rounds a label further from its value
// than `tolerance(shown)` (ticks finer than the format's decimals would read "0", "0.002",
// "0.002"), every label gets the decimals all of them need; values too small for six decimals
// read as powers of ten. A label formatter or a scientific format is left as it is.
void makeTextsReadable(const Axis &axis, std::vector<AxisLabel> &labels, const std::vector<double> &shown,
                       const std::function<double(double)> &tolerance)
{
    if (axis.LabelFormatter || axis.LabelFormat.contains(QLatin1Char('E'), Qt::CaseInsensitive))
        return;
    bool misread = false;
    // labels and shown are parallel, index for index. One misread label is enough to rewrite the
    // whole set, which keeps the decimals consistent along the axis.
    for (std::size_t i = 0; i < labels.size() && !misread; ++i)
        misread = std::fabs(textValue(labels[i].text, axis.LabelFormat) - shown[i]) > tolerance(shown[i]);
    if (!misread)
        return;
    int decimals = -1;
    // Looks for the fewest decimals that bring each value within a tenth of its tolerance. Ticks
    // 0, 0.0005, 0.001 with a tolerance of 0.00005 fail at three decimals, where 0.0005 rounds to
    // 0.001, and settle at four. If six do not suffice, decimals stays -1 and significantText
    // takes over.
    for (int d = 0; d <= 6 && decimals < 0; ++d) {
        const double scale = std::pow(10.0, d);
        bool exact = true;
        for (const double v : shown)
            exact = exact && std::fabs(std::round(v * scale) / scale - v) <= tolerance(v) / 10;
        if (exact)
            decimals = d;
    }
    // Grouping carries over to the new pattern: "#,##" joined with "0.##" gives "#,##0.##".
    const QString grouping = axis.LabelFormat.contains(QLatin1Char(',')) ? QStringLiteral("#,##") : QString();
    const QString pattern =
        grouping + (decimals > 0 ? QStringLiteral("0.") + QString(decimals, QLatin1Char('#')) : QStringLiteral("0"));
    for (std::size_t i = 0; i < labels.size(); ++i) {
        // Also catches the negative zero that a negative display factor makes of 0, which would
        // otherwise print with a minus sign.
        if (shown[i] == 0)
            labels[i].text = QStringLiteral("0");
        else
            labels[i].text = decimals >= 0 ? formatNumber(shown[i], pattern) : significantText(shown[i]);
    }
}

} // namespace

Axis::Axis(AxisSide side, AxisOwner *owner) : m_owner(owner)
{
    // The side is kept as two flags, which side() turns back into the enum; Left is the case where
    // both are false.
    Horizontal = side == AxisSide::Top || side == AxisSide::Bottom;
    OtherSide = side == AxisSide::Right || side == AxisSide::Top;
    titleAngle = Horizontal ? 0 : 90;
    gridPen.color = kColorSilver;
    gridPen.style = PenStyle::Dot;
    minorGridPen.visible = false;
    minorGridPen.color = kColorSilver;
    titleFont.size = 9;
}

AxisSide Axis::side() const
{
    if (Horizontal)
        return OtherSide ? AxisSide::Top : AxisSide::Bottom;
    return OtherSide ? AxisSide::Right : AxisSide::Left;
}

void Axis::setLogarithmic(bool on)
{
    const bool changed = Logarithmic != on;
    Logarithmic = on;
    // The format is reset on each call, even when the mode stays the same.
    if (LogFormatReset)
        LabelFormat = QStringLiteral("##0.###");
    if (on)
        AdjustRange();
    // Notified last, so a handler sees the adjusted range and the new format.
    if (changed && OnChange)
        OnChange(*this);
}

void Axis::setAutomatic(bool on)
{
    // Sets the flags without recomputing limits or notifying; the range stays as it is until
    // AdjustRange runs.
    Automatic = on;
    AutomaticMinimum = on;
    AutomaticMaximum = on;
}

void Axis::setMinMax(double minimum, double maximum)
{
    // The automatic flags are cleared first, so a later AdjustRange starts from these limits and
    // not from the data. They are cleared even when the limits are unchanged and no notification
    // follows.
    setAutomatic(false);
    const bool changed = minimum != Minimum || maximum != Maximum;
    Minimum = minimum;
    Maximum = maximum;
    if (changed && OnChange)
        OnChange(*this);
}

void Axis::AdjustRange()
{
    // An axis without an owner has no data limits and counts as not zoomed.
    adjustRange(m_owner ? m_owner->axisDataLimits(*this) : std::nullopt,
                m_owner && m_owner->axesZoomed());
}

void Axis::adjustRange(std::optional<std::pair<double, double>> data, bool zoomed)
{
    // A locked or zoomed axis returns before anything is written, so the pseudo-log state stays as
    // it was along with the limits.
    if (RangeLocked)
        return;
    if (zoomed)
        return;

    double lo = Minimum;
    double hi = Maximum;
    // Automatic overrides the separate flag of each end. User limits win over data; with neither,
    // the end keeps its present value.
    if (Automatic || AutomaticMinimum) {
        if (UseUserLimits)
            lo = UserMinimum;
        else if (data)
            lo = data->first;
    }
    if (Automatic || AutomaticMaximum) {
        if (UseUserLimits)
            hi = UserMaximum;
        else if (data)
            hi = data->second;
    }

    // A limit at or below zero has no logarithm, so one such end is enough to select the
    // pseudo-log scale. This has to be settled before rounding, which branches on it.
    if (Logarithmic)
        PseudoLogActive = std::min(lo, hi) <= 0;

    if (RoundedLimits) {
        if (!Logarithmic) {
            // Limits widen outward to multiples of Increment: with 5, a range of 3 … 12 becomes 0
            // … 15. Without a positive Increment a linear range is left unrounded.
            if (Increment > 0) {
                hi = ceilTol(hi / Increment) * Increment;
                lo = floorTol(lo / Increment) * Increment;
            }
        } else if (PseudoLogActive) {
            // Powers of ten are rounded by magnitude, so the direction flips for negative values:
            // an upper limit of -30 rises to -10, a lower limit of -30 drops to -100. Zero stays
            // zero.
            if (hi > 0)
                hi = std::pow(10.0, ceilTol(std::log10(hi)));
            else if (hi < 0)
                hi = -std::pow(10.0, floorTol(std::log10(-hi)));
            if (lo > 0)
                lo = std::pow(10.0, floorTol(std::log10(lo)));
            else if (lo < 0)
                lo = -std::pow(10.0, ceilTol(std::log10(-lo)));
        } else {
            const double b = logBase(LogarithmicBase);
            const double lb = std::log(b);
            // Rounds outward to whole powers of the base: 3 … 450 becomes 1 … 1000 in base 10.
            hi = std::pow(b, ceilTol(std::log(std::fabs(hi)) / lb));
            lo = std::pow(b, floorTol(std::log(std::fabs(lo)) / lb));
            // Equal limits that already sit on a power would leave no span; 10 … 10 opens to 1 …
            // 100.
            if (hi == lo) {
                hi *= b;
                lo /= b;
            }
        }
    }

    Minimum = lo;
    Maximum = hi;

    if (PseudoLogActive) {
        // The scale constant comes from the decade at which the pseudo-log scale should start,
        // divided by 9. That decade is taken from MinDecadeValue, or from Decades below the larger
        // magnitude, or, for a wholly negative range, from the upper limit.
        const double m = std::max(std::fabs(lo), std::fabs(hi));
        double a = 1.0;
        if (m == 0) {
            a = 1.0;
        } else if (MinDecadeOn) {
            // The default is written back to the field, so later adjustments reuse it even if the
            // data's magnitude changes.
            if (!(MinDecadeValue > 0))
                MinDecadeValue = m / 100;
            if (MinDecadeValue > m)
                a = std::pow(10.0, std::floor(std::log10(m))) / 9;
            else
                a = std::pow(10.0, roundHalfEven(std::log10(MinDecadeValue))) / 9;
        } else if (hi >= 0) {
            // With m = 1000 and Decades = 4 the start is 10^(3-4) = 0.1, giving a scale of about
            // 0.0111.
            a = std::pow(10.0, roundHalfEven(std::log10(m)) - Decades) / 9;
        } else {
            a = std::pow(10.0, roundHalfEven(std::log10(std::fabs(hi) * 1e-5))) / 9;
        }
        // A result that underflowed to zero or overflowed is dropped, and the previous scale stays
        // in force.
        if (a > 0 && std::isfinite(a))
            PseudoLogScale = a;
    }
}

std::pair<double, double> Axis::workingLimits() const
{
    // The widening affects the returned pair alone; Minimum and Maximum keep the equal values.
    double lo = Minimum;
    double hi = Maximum;
    if (lo == hi) {
        // A range of one value still needs a scale: widen it around the value.
        if (scaleKind() == ScaleKind::Log && lo > 0) {
            lo /= 10;
            hi *= 10;
        } else {
            // 5 becomes 4.5 … 5.5. Zero needs a fixed width, since a tenth of it is still nothing,
            // and becomes -1 … 1.
            const double d = lo == 0 ? 1.0 : std::fabs(lo) * 0.1;
            lo -= d;
            hi += d;
        }
    }
    return {lo, hi};
}

bool Axis::stepLimit(bool maximum, bool raise)
{
    // Moves one limit within transformed space. Nothing is written until the checks have passed,
    // so a false result means an unchanged axis and no notification.
    const ScaleMap m = scaleMap();
    const double lo = m.transform(Minimum);
    const double hi = m.transform(Maximum);
    if (!std::isfinite(lo) || !std::isfinite(hi))
        return false;
    double t = maximum ? hi : lo;
    // Rounded logarithmic limits move by a whole unit of the transformed scale. That can exceed
    // the span, so the moving end is stopped at the other one.
    if (Logarithmic && RoundedLimits) {
        t += raise ? 1.0 : -1.0;
        if (!maximum && raise)
            t = std::min(t, hi);
        if (maximum && !raise)
            t = std::max(t, lo);
    } else {
        // A tenth of the span cannot carry one end past the other, so no clamp is needed here.
        // Equal limits give a step of zero and nothing to move.
        const double step = 0.1 * (hi - lo);
        if (step == 0)
            return false;
        t += raise ? step : -step;
    }
    const double v = m.inverse(t);
    if (!std::isfinite(v) || v == (maximum ? Maximum : Minimum))
        return false;
    // Automatic must go because it would override the flag of the moved end in adjustRange. The
    // other end keeps its own flag and can go on following the data.
    Automatic = false;
    if (maximum) {
        AutomaticMaximum = false;
        Maximum = v;
    } else {
        AutomaticMinimum = false;
        Minimum = v;
    }
    if (OnChange)
        OnChange(*this);
    return true;
}

void Axis::scroll(bool up)
{
    const ScaleMap m = scaleMap();
    const double lo = m.transform(Minimum);
    const double hi = m.transform(Maximum);
    // Both ends shift by the same transformed distance, which on a logarithmic scale preserves
    // their ratio rather than their difference.
    const double d = 0.1 * (hi - lo) * (up ? 1 : -1);
    if (!std::isfinite(d) || d == 0)
        return;
    // Scrolling therefore turns automatic limits off and notifies once for the pair.
    setMinMax(m.inverse(lo + d), m.inverse(hi + d));
}

ScaleKind Axis::scaleKind() const
{
    if (!Logarithmic)
        return ScaleKind::Linear;
    // PseudoLogActive may keep an old value after the axis goes back to linear, so it is consulted
    // only once Logarithmic is known to be set.
    return PseudoLogActive ? ScaleKind::PseudoLog : ScaleKind::Log;
}

double Axis::workingMinimum() const
{
    return workingLimits().first;
}

double Axis::workingMaximum() const
{
    return workingLimits().second;
}

void Axis::setPixelRange(double start, double end)
{
    // Stored in ascending order whatever the argument order; the direction of the axis is decided
    // in scaleMap.
    m_start = std::min(start, end);
    m_end = std::max(start, end);
}

ScaleMap Axis::scaleMap() const
{
    ScaleMap m;
    m.kind = scaleKind();
    m.a = PseudoLogScale > 0 ? PseudoLogScale : 1.0;
    std::tie(m.minimum, m.maximum) = workingLimits();
    // The minimum lies at the left of a horizontal and at the bottom of a vertical axis,
    // unless the axis is inverted.
    const bool minAtStart = Horizontal ? !Inverted : Inverted;
    // Pixel rows count downward, so the bottom of a vertical axis is m_end.
    if (minAtStart) {
        // Offsets pull the ends inward: with a start of 100 and a MinimumOffset of 10 the minimum
        // lies at pixel 110.
        m.pixelOfMinimum = m_start + MinimumOffset;
        m.pixelOfMaximum = m_end - MaximumOffset;
    } else {
        m.pixelOfMinimum = m_end - MinimumOffset;
        m.pixelOfMaximum = m_start + MaximumOffset;
    }
    return m;
}

int Axis::calcPosValue(double v) const
{
    // Halves go up on both sides of zero: -2.5 gives -2, where std::round would give -3.
    return static_cast<int>(std::floor(valueToPixel(v) + 0.5));
}

double Axis::displayValue(double v) const
{
    return (v + DisplayOffset) * DisplayFactor;
}

double Axis::valueFromDisplay(double shown) const
{
    // Undoes displayValue in reverse order: with offset 1 and factor 2, 3 is shown as 8, and 8 / 2
    // - 1 is 3 again.
    return shown / safeFactor(DisplayFactor) - DisplayOffset;
}

QString Axis::labelText(double shown) const
{
    // The value is expected in display units already. The zero check below applies to a
    // formatter's text as well.
    QString text = LabelFormatter ? LabelFormatter(shown) : formatNumber(shown, LabelFormat);
    // A label that reads as the number zero ("-0", "0.00") is drawn as "0" ...
    const double v = StrToValue(text.trimmed().toStdString());
    if (v == 0 && !text.isEmpty()) {
        // ... except on a logarithmic scale, whose labels (decades below what the format shows)
        // are not zero: there the value reads as a power of ten.
        if (shown != 0 && std::isfinite(shown) && scaleKind() != ScaleKind::Linear)
            return powerOfTenText(shown);
        text = QStringLiteral("0");
    }
    return text;
}

double Axis::labelExtent(const LabelMetrics &metrics, double lo, double hi, bool logText) const
{
    const bool vertical = !Horizontal;
    // Any angle that is not a multiple of 180 counts as turned, including slanted ones such as 45.
    const bool rotated = (LabelsAngle % 180) != 0;
    // Labels follow each other by their height along a vertical axis (or when turned across a
    // horizontal one), by their width otherwise.
    if (vertical != rotated)
        return metrics.height;
    const double f = safeFactor(DisplayFactor);
    // DisplayOffset is left out for logarithmic labels, matching the way labels() pushes them, so
    // the measured text is the drawn text.
    auto shown = [&](double v) { return logText ? v * f : (v + DisplayOffset) * f; };
    double w = 0;
    if (metrics.width) {
        w = std::max(metrics.width(labelText(shown(lo))), metrics.width(labelText(shown(hi))));
    }
    // The height serves as a lower bound, so very short texts such as "1" are not packed too
    // tightly. It is also the result when no width function is given.
    return std::max(w, metrics.height);
}

std::vector<AxisLabel> Axis::labels(const LabelMetrics &metrics) const
{
    std::vector<AxisLabel> out;
    const ScaleMap map = scaleMap();
    const double length = m_end - m_start - MinimumOffset - MaximumOffset;
    if (!(length > 0))
        return out;
    double lo = std::min(map.minimum, map.maximum);
    double hi = std::max(map.minimum, map.maximum);
    if (!std::isfinite(lo) || !std::isfinite(hi))
        return out;
    const double f = safeFactor(DisplayFactor);
    // The step arithmetic uses the factor's magnitude so that the range stays ascending; push puts
    // the sign back. With a factor of -1, value 10 is computed as 10 and labelled "-10".
    const double af = std::fabs(f);
    const ScaleKind kind = map.kind;

    const double extent = labelExtent(metrics, lo, hi, kind != ScaleKind::Linear);
    // LabelsSeparation is a percentage of the extent: 20 pixels with 50 make a spacing of 30.
    const double spacing = std::max(1.0, extent * (1.0 + LabelsSeparation / 100.0));

    std::vector<double> shownValues; // of `out`, as the texts show them
    // Fills out and shownValues together, since makeTextsReadable pairs them by index.
    auto push = [&](double value, double shownMagnitude) {
        AxisLabel l;
        l.value = value;
        l.pixel = map.valueToPixel(value);
        const double shown = f < 0 ? -shownMagnitude : shownMagnitude;
        l.text = labelText(shown);
        out.push_back(l);
        shownValues.push_back(shown);
    };

    if (kind == ScaleKind::Linear) {
        const double dlo = af * (lo + DisplayOffset);
        const double dhi = af * (hi + DisplayOffset);
        const double range = dhi - dlo;
        // 400 pixels at a spacing of 60 leave room for 6 intervals, so a range of 30 asks for a
        // step of at least 5.
        const double maxCount = std::max(1.0, std::floor(length / spacing));
        const double desired = Increment > 0 ? Increment * af : 0.0;
        double step = niceStep(range / maxCount, desired);
        // Labels laid side by side are as wide as their texts, and inner labels ("-0.75") may be
        // wider than the end labels ("-1") the first guess measured: widen the step until the
        // widest label of the step fits between its neighbours.
        const bool sideBySide = Horizontal == ((LabelsAngle % 180) == 0) && metrics.width;
        for (int attempt = 0; attempt < 64; ++attempt) {
            // Each attempt starts afresh, because a wider step changes the positions as well as
            // the texts.
            out.clear();
            shownValues.clear();
            if (!(step > 0) || !std::isfinite(step) || range / step > kMaxLabels)
                return out;
            const double k0 = std::ceil(dlo / step - 1e-9);
            // The 1e-9 is a fraction of a step; it keeps an end tick that division left just short
            // of a whole number.
            const double k1 = std::floor(dhi / step + 1e-9);
            // Counted from k0 by whole numbers: far from zero k0 + 1 may equal k0 in doubles.
            const double steps = k1 - k0;
            if (!(steps >= 0) || steps > kMaxLabels)
                return out;
            for (int j = 0; j <= int(steps); ++j) {
                // Multiplying a whole count avoids the drift that repeated addition of the step
                // would build up.
                double shown = (k0 + j) * step;
                if (std::fabs(shown) < step * 1e-9)
                    shown = 0;
                // Back from display units to the axis value: with factor 2 and offset 1, a shown 8
                // sits at value 3.
                push(shown / af - DisplayOffset, shown);
            }
            // A label is read to a tenth of the step.
            makeTextsReadable(*this, out, shownValues, [step](double) { return 0.1 * step; });
            double widest = 0;
            if (sideBySide)
                for (const AxisLabel &l : out)
                    widest = std::max(widest, metrics.width(l.text));
            // 600 pixels over a range of 30 give a step of 5 its 100 pixels.
            const double pixelsPerStep = length * step / range;
            if (!sideBySide || out.size() < 2
                || widest * (1.0 + LabelsSeparation / 100.0) <= pixelsPerStep)
                return out;
            // The small excess matters: niceStep(5) would return 5 again, while 5.0005 moves on to
            // 10.
            step = niceStep(step * 1.0001, desired); // the next round step
        }
        return out;
    }

    std::vector<double> values;
    if (kind == ScaleKind::Log) {
        if (!(lo > 0))
            return out;
        const double b = logBase(LogarithmicBase);
        const double lb = std::log(b);
        // Whole exponents inside the range, with slack for limits that lie on a power: 3 … 4500 in
        // base 10 gives 1 to 3, hence 10, 100 and 1000.
        const double e0 = std::ceil(std::log(lo) / lb - 1e-9);
        const double e1 = std::floor(std::log(hi) / lb + 1e-9);
        for (double e = e0; e <= e1 && values.size() < kMaxLabels; e += 1)
            values.push_back(std::pow(b, e));
        if (values.size() < 2) {
            // A range without two decades (a frequency sounding's 2 … 8) still gets ticks: the
            // round mantissas 1, 2, 5 of the decades it touches when they give three, or every
            // one of 1 … 9, or else round steps as on a linear axis.
            values.clear();
            if (b == 10.0) {
                const int d0 = int(std::floor(std::log10(lo)));
                const int d1 = int(std::floor(std::log10(hi)));
                const auto mantissaTicks = [&](std::initializer_list<int> mantissas) {
                    values.clear();
                    for (int d = d0; d <= d1; ++d)
                        for (const int m : mantissas) {
                            const double v = m * std::pow(10.0, d);
                            if (v >= lo * (1 - 1e-12) && v <= hi * (1 + 1e-12))
                                values.push_back(v);
                        }
                };
                mantissaTicks({1, 2, 5});
                // For 2 … 8 the first set yields just 2 and 5, so the full set is used and gives
                // seven ticks, 2 to 8.
                if (values.size() < 3)
                    mantissaTicks({1, 2, 3, 4, 5, 6, 7, 8, 9});
            }
            // Reached by very narrow ranges and by other bases. With room for four labels, 2.1 …
            // 2.9 gets steps of 0.2 starting at 2.2.
            if (values.size() < 2) {
                values.clear();
                const double maxCount = std::max(1.0, std::floor(length / spacing));
                const double step = niceStep((hi - lo) / maxCount, 0.0);
                for (double k = std::ceil(lo / step - 1e-9); k * step <= hi * (1 + 1e-12) && values.size() < kMaxLabels; k += 1)
                    values.push_back(k * step);
            }
        }
    } else {
        const double a = map.a;
        double v = AxisPseudoLogLabel(a, 0, lo);
        for (int guard = 0; guard < kMaxLabels && v <= hi * (1 + 1e-12) + 1e-300; ++guard) {
            if (v >= lo - std::fabs(lo) * 1e-12)
                values.push_back(v);
            const double next = AxisPseudoLogLabel(a, 1, v);
            // A label that no longer advances ends the walk; otherwise the same value would be
            // repeated until the guard runs out.
            if (!(next > v))
                break;
            v = next;
        }
    }
    // Thin out labels that would overlap.
    double lastPixel = 0;
    bool any = false;
    for (const double v : values) {
        const double p = map.valueToPixel(v);
        // Distance is measured from the last label kept, not the last candidate: at a spacing of
        // 30, pixels 0, 20, 40, 60 keep 0 and 40. The absolute value covers axes whose pixels
        // descend.
        if (any && std::fabs(p - lastPixel) < spacing)
            continue;
        push(v, v * af);
        lastPixel = p;
        any = true;
    }
    // A label is read to a hundredth of its value.
    makeTextsReadable(*this, out, shownValues, [](double shown) { return 0.01 * std::fabs(shown); });
    return out;
}

std::vector<AxisLabel> Axis::tickLabels() const
{
    const QFont font = toQFont(labelsFont);
    const QFontMetricsF fm(font);
    LabelMetrics m;
    m.height = fm.height();
    // The metrics are captured by value, so the function does not refer to the local fm.
    m.width = [fm](const QString &s) { return fm.horizontalAdvance(s); };
    return labels(m);
}

std::vector<double> Axis::minorTickValues(const std::vector<AxisLabel> &labels) const
{
    std::vector<double> out;
    if (labels.empty())
        return out;
    const ScaleMap map = scaleMap();
    const double lo = std::min(map.minimum, map.maximum);
    const double hi = std::max(map.minimum, map.maximum);
    auto add = [&](double v) {
        // Strict bounds leave out ticks on the axis ends and clip the spans that reach past them.
        if (v > lo && v < hi)
            out.push_back(v);
    };
    auto split = [&](double from, double to, int parts) {
        // Yields parts - 1 inner points: 0 to 10 in five parts gives 2, 4, 6 and 8, without the
        // ends.
        for (int i = 1; i < parts; ++i)
            add(from + (to - from) * i / parts);
    };
    if (map.kind == ScaleKind::Linear) {
        if (MinorTickCount <= 0 || MinorTickCount > 100)
            return out;
        const int parts = MinorTickCount + 1;
        // The spacing is taken from the first two labels, so a single label yields no minor ticks
        // on a linear axis.
        const double step = labels.size() > 1 ? labels[1].value - labels[0].value : 0.0;
        if (step == 0)
            return out;
        // One extra step before the first label, and another after the last, fills the partial
        // spans at the ends of the axis.
        split(labels.front().value - step, labels.front().value, parts);
        for (std::size_t i = 0; i + 1 < labels.size(); ++i)
            split(labels[i].value, labels[i + 1].value, parts);
        split(labels.back().value, labels.back().value + step, parts);
        return out;
    }
    // Eight ticks in every span between label values on a logarithmic axis.
    auto next = [&](double v) {
        return map.kind == ScaleKind::Log ? v * logBase(LogarithmicBase)
                                           : AxisPseudoLogLabel(map.a, 1, v);
    };
    auto prev = [&](double v) {
        return map.kind == ScaleKind::Log ? v / logBase(LogarithmicBase)
                                           : AxisPseudoLogLabel(map.a, -1, v);
    };
    // Nine equal parts of 10 … 100 fall on 20, 30 … 90. The span before the first label is added
    // here, as the loop only looks forward from each label.
    split(prev(labels.front().value), labels.front().value, 9);
    for (const AxisLabel &l : labels)
        split(l.value, next(l.value), 9);
    return out;
}

} // namespace kestrane::plot
