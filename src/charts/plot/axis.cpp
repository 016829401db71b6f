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
    const double r = std::round(x);
    return std::fabs(x - r) < 1e-10 ? r : std::ceil(x);
}

double floorTol(double x)
{
    const double r = std::round(x);
    return std::fabs(x - r) < 1e-10 ? r : std::floor(x);
}

double logBase(double base)
{
    return base > 1.0 && std::isfinite(base) ? base : 10.0;
}

// The smallest of d * {1, 2, 5} * 10^k (k >= 0) that is at least `raw`.
double niceStep(double raw, double desired)
{
    if (desired > 0) {
        double s = desired;
        static const double mult[] = {2.0, 2.5, 2.0};
        for (int i = 0; s < raw && i < 400; ++i)
            s *= mult[i % 3];
        return s;
    }
    if (!(raw > 0) || !std::isfinite(raw))
        return 1.0;
    const double p = std::pow(10.0, std::floor(std::log10(raw)));
    for (const double m : {1.0, 2.0, 5.0, 10.0}) {
        if (m * p >= raw * (1 - 1e-12))
            return m * p;
    }
    return 10.0 * p;
}

double safeFactor(double f)
{
    return f != 0 && std::isfinite(f) ? f : 1.0;
}

} // namespace

QString formatNumber(double v, const QString &pattern)
{
    if (!std::isfinite(v))
        return QStringLiteral("*");
    const int point = pattern.indexOf(QLatin1Char('.'));
    const int expo = pattern.indexOf(QLatin1Char('E'), 0, Qt::CaseInsensitive);
    int minDec = 0, maxDec = 0;
    if (point >= 0) {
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
        text = QString::number(v, 'E', maxDec);
    } else {
        text = QString::number(v, 'f', maxDec);
        if (maxDec > minDec && text.contains(QLatin1Char('.'))) {
            int cut = text.size();
            const int dot = text.indexOf(QLatin1Char('.'));
            while (cut > dot + 1 + minDec && text[cut - 1] == QLatin1Char('0'))
                --cut;
            if (cut == dot + 1)
                --cut;
            text.truncate(cut);
        }
        if (pattern.contains(QLatin1Char(','))) {
            const int neg = text.startsWith(QLatin1Char('-')) ? 1 : 0;
            int dot = text.indexOf(QLatin1Char('.'));
            if (dot < 0)
                dot = text.size();
            for (int i = dot - 3; i > neg; i -= 3)
                text.insert(i, QLatin1Char(','));
        }
    }
    return text;
}

Axis::Axis(AxisSide side, AxisOwner *owner) : m_owner(owner)
{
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
    if (LogFormatReset)
        LabelFormat = QStringLiteral("##0.###");
    if (on)
        AdjustRange();
    if (changed && OnChange)
        OnChange(*this);
}

void Axis::setAutomatic(bool on)
{
    Automatic = on;
    AutomaticMinimum = on;
    AutomaticMaximum = on;
}

void Axis::setMinMax(double minimum, double maximum)
{
    setAutomatic(false);
    const bool changed = minimum != Minimum || maximum != Maximum;
    Minimum = minimum;
    Maximum = maximum;
    if (changed && OnChange)
        OnChange(*this);
}

void Axis::AdjustRange()
{
    adjustRange(m_owner ? m_owner->axisDataLimits(*this) : std::nullopt,
                m_owner && m_owner->axesZoomed());
}

void Axis::adjustRange(std::optional<std::pair<double, double>> data, bool zoomed)
{
    if (RangeLocked)
        return;
    if (zoomed)
        return;

    double lo = Minimum;
    double hi = Maximum;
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

    if (Logarithmic)
        PseudoLogActive = std::min(lo, hi) <= 0;

    if (RoundedLimits) {
        if (!Logarithmic) {
            if (Increment > 0) {
                hi = ceilTol(hi / Increment) * Increment;
                lo = floorTol(lo / Increment) * Increment;
            }
        } else if (PseudoLogActive) {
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
            hi = std::pow(b, ceilTol(std::log(std::fabs(hi)) / lb));
            lo = std::pow(b, floorTol(std::log(std::fabs(lo)) / lb));
            if (hi == lo) {
                hi *= b;
                lo /= b;
            }
        }
    }

    Minimum = lo;
    Maximum = hi;

    if (PseudoLogActive) {
        const double m = std::max(std::fabs(lo), std::fabs(hi));
        double a = 1.0;
        if (m == 0) {
            a = 1.0;
        } else if (MinDecadeOn) {
            if (!(MinDecadeValue > 0))
                MinDecadeValue = m / 100;
            if (MinDecadeValue > m)
                a = std::pow(10.0, std::floor(std::log10(m))) / 9;
            else
                a = std::pow(10.0, roundHalfEven(std::log10(MinDecadeValue))) / 9;
        } else if (hi >= 0) {
            a = std::pow(10.0, roundHalfEven(std::log10(m)) - Decades) / 9;
        } else {
            a = std::pow(10.0, roundHalfEven(std::log10(std::fabs(hi) * 1e-5))) / 9;
        }
        if (a > 0 && std::isfinite(a))
            PseudoLogScale = a;
    }
}

std::pair<double, double> Axis::workingLimits() const
{
    double lo = Minimum;
    double hi = Maximum;
    if (lo == hi) {
        // A range of one value still needs a scale: widen it around the value.
        if (scaleKind() == ScaleKind::Log && lo > 0) {
            lo /= 10;
            hi *= 10;
        } else {
            const double d = lo == 0 ? 1.0 : std::fabs(lo) * 0.1;
            lo -= d;
            hi += d;
        }
    }
    return {lo, hi};
}

bool Axis::stepLimit(bool maximum, bool raise)
{
    const ScaleMap m = scaleMap();
    const double lo = m.transform(Minimum);
    const double hi = m.transform(Maximum);
    if (!std::isfinite(lo) || !std::isfinite(hi))
        return false;
    double t = maximum ? hi : lo;
    if (Logarithmic && RoundedLimits) {
        t += raise ? 1.0 : -1.0;
        if (!maximum && raise)
            t = std::min(t, hi);
        if (maximum && !raise)
            t = std::max(t, lo);
    } else {
        const double step = 0.1 * (hi - lo);
        if (step == 0)
            return false;
        t += raise ? step : -step;
    }
    const double v = m.inverse(t);
    if (!std::isfinite(v) || v == (maximum ? Maximum : Minimum))
        return false;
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
    const double d = 0.1 * (hi - lo) * (up ? 1 : -1);
    if (!std::isfinite(d) || d == 0)
        return;
    setMinMax(m.inverse(lo + d), m.inverse(hi + d));
}

ScaleKind Axis::scaleKind() const
{
    if (!Logarithmic)
        return ScaleKind::Linear;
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
    if (minAtStart) {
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
    return static_cast<int>(std::floor(valueToPixel(v) + 0.5));
}

double Axis::displayValue(double v) const
{
    return (v + DisplayOffset) * DisplayFactor;
}

double Axis::valueFromDisplay(double shown) const
{
    return shown / safeFactor(DisplayFactor) - DisplayOffset;
}

namespace {

// A non-zero value as mantissa and power of ten, "1E-4" or "-2.5E-7": three significant digits
// at most, no exponent sign for positive powers.
QString powerOfTenText(double v)
{
    int e = int(std::floor(std::log10(std::fabs(v))));
    double m = v / std::pow(10.0, e);
    m = std::round(m * 100.0) / 100.0;
    if (std::fabs(m) >= 10.0) {
        m /= 10.0;
        ++e;
    }
    return formatNumber(m, QStringLiteral("0.##")) + QLatin1Char('E') + QString::number(e);
}

} // namespace

QString Axis::labelText(double shown) const
{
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
    const bool rotated = (LabelsAngle % 180) != 0;
    // Labels follow each other by their height along a vertical axis (or when turned across a
    // horizontal one), by their width otherwise.
    if (vertical != rotated)
        return metrics.height;
    const double f = safeFactor(DisplayFactor);
    auto shown = [&](double v) { return logText ? v * f : (v + DisplayOffset) * f; };
    double w = 0;
    if (metrics.width) {
        w = std::max(metrics.width(labelText(shown(lo))), metrics.width(labelText(shown(hi))));
    }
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
    const double af = std::fabs(f);
    const ScaleKind kind = map.kind;

    const double extent = labelExtent(metrics, lo, hi, kind != ScaleKind::Linear);
    const double spacing = std::max(1.0, extent * (1.0 + LabelsSeparation / 100.0));

    auto push = [&](double value, double shownMagnitude) {
        AxisLabel l;
        l.value = value;
        l.pixel = map.valueToPixel(value);
        l.text = labelText(f < 0 ? -shownMagnitude : shownMagnitude);
        out.push_back(l);
    };

    if (kind == ScaleKind::Linear) {
        const double dlo = af * (lo + DisplayOffset);
        const double dhi = af * (hi + DisplayOffset);
        const double range = dhi - dlo;
        const double maxCount = std::max(1.0, std::floor(length / spacing));
        const double desired = Increment > 0 ? Increment * af : 0.0;
        double step = niceStep(range / maxCount, desired);
        // Labels laid side by side are as wide as their texts, and inner labels ("-0.75") may be
        // wider than the end labels ("-1") the first guess measured: widen the step until the
        // widest label of the step fits between its neighbours.
        const bool sideBySide = Horizontal == ((LabelsAngle % 180) == 0) && metrics.width;
        for (int attempt = 0; attempt < 64; ++attempt) {
            out.clear();
            if (!(step > 0) || !std::isfinite(step) || range / step > kMaxLabels)
                return out;
            const double k0 = std::ceil(dlo / step - 1e-9);
            const double k1 = std::floor(dhi / step + 1e-9);
            // Counted from k0 by whole numbers: far from zero k0 + 1 may equal k0 in doubles.
            const double steps = k1 - k0;
            if (!(steps >= 0) || steps > kMaxLabels)
                return out;
            double widest = 0;
            for (int j = 0; j <= int(steps); ++j) {
                double shown = (k0 + j) * step;
                if (std::fabs(shown) < step * 1e-9)
                    shown = 0;
                push(shown / af - DisplayOffset, shown);
                if (sideBySide)
                    widest = std::max(widest, metrics.width(out.back().text));
            }
            const double pixelsPerStep = length * step / range;
            if (!sideBySide || out.size() < 2
                || widest * (1.0 + LabelsSeparation / 100.0) <= pixelsPerStep)
                return out;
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
        const double e0 = std::ceil(std::log(lo) / lb - 1e-9);
        const double e1 = std::floor(std::log(hi) / lb + 1e-9);
        for (double e = e0; e <= e1 && values.size() < kMaxLabels; e += 1)
            values.push_back(std::pow(b, e));
    } else {
        const double a = map.a;
        double v = AxisPseudoLogLabel(a, 0, lo);
        for (int guard = 0; guard < kMaxLabels && v <= hi * (1 + 1e-12) + 1e-300; ++guard) {
            if (v >= lo - std::fabs(lo) * 1e-12)
                values.push_back(v);
            const double next = AxisPseudoLogLabel(a, 1, v);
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
        if (any && std::fabs(p - lastPixel) < spacing)
            continue;
        push(v, v * af);
        lastPixel = p;
        any = true;
    }
    return out;
}

std::vector<AxisLabel> Axis::tickLabels() const
{
    const QFont font = toQFont(labelsFont);
    const QFontMetricsF fm(font);
    LabelMetrics m;
    m.height = fm.height();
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
        if (v > lo && v < hi)
            out.push_back(v);
    };
    auto split = [&](double from, double to, int parts) {
        for (int i = 1; i < parts; ++i)
            add(from + (to - from) * i / parts);
    };
    if (map.kind == ScaleKind::Linear) {
        if (MinorTickCount <= 0 || MinorTickCount > 100)
            return out;
        const int parts = MinorTickCount + 1;
        const double step = labels.size() > 1 ? labels[1].value - labels[0].value : 0.0;
        if (step == 0)
            return out;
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
    split(prev(labels.front().value), labels.front().value, 9);
    for (const AxisLabel &l : labels)
        split(l.value, next(l.value), 9);
    return out;
}

} // namespace kestrane::plot
