/*
 * Writes pens, brushes, gradients, fonts, shadows, axes and series as one-line texts and reads
 * such texts back into live objects. Each kind of object joins its items with a separator of its
 * own, so a nested text stays one item when the outer text is split. Writer and reader agree only
 * by item position, so an item added, dropped or moved on one side must be matched on the other.
 * Splitting turns the separator into blanks and drops empty pieces, which is why names are stored
 * without blanks. Copies and stored defaults of axes go through the same texts.
 */
#include "charts/settings_text.h"

#include <QRegularExpression>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <optional>

#include "numerics/arrays.h"
#include "numerics/number_text.h"

namespace kestrane {

using namespace plot;

namespace {

// Flags are stored as 1 and 0; the readers take any nonzero integer as true.
QString b(bool v) { return v ? QStringLiteral("1") : QStringLiteral("0"); }
QString n(int v) { return QString::number(v); }
// Enumerations are stored by their numeric value, so renumbering an enumerator changes the meaning
// of texts already stored.
template <typename E> QString e(E v) { return QString::number(static_cast<int>(v)); }

// The QStringList parameter lets the writers below pass a braced list of items directly.
QString join(const QStringList &items, QChar sep)
{
    return items.join(sep);
}

// The run time's integer conversion: an optional sign and decimal digits, or "$" / "0x" and
// hexadecimal digits, within 32 bits.
std::optional<int> toInt(const QString &s)
{
    bool ok = false;
    qlonglong v = 0;
    QString t = s;
    bool negative = false;
    if (t.startsWith(QLatin1Char('-')) || t.startsWith(QLatin1Char('+'))) {
        negative = t.startsWith(QLatin1Char('-'));
        t = t.mid(1);
    }
    // A lone sign ends here, as does an empty text.
    if (t.isEmpty())
        return std::nullopt;
    if (t.startsWith(QLatin1Char('$')))
        v = t.mid(1).toLongLong(&ok, 16);
    else if (t.startsWith(QLatin1String("0x"), Qt::CaseInsensitive))
        v = t.mid(2).toLongLong(&ok, 16);
    else {
        for (const QChar c : t) {
            // isDigit also accepts digits of other scripts, hence the limit to ASCII. A second
            // sign, as in "--5", is turned away here too.
            if (!c.isDigit() || c.unicode() > 127)
                return std::nullopt;
        }
        v = t.toLongLong(&ok, 10);
    }
    if (!ok)
        return std::nullopt;
    if (negative)
        v = -v;
    // The sign is applied in 64 bits before this check, so "-2147483648" passes while "2147483648"
    // is refused.
    if (v < INT32_MIN || v > INT32_MAX)
        return std::nullopt;
    return int(v);
}

double toReal(const QString &s)
{
    return StrToValue(s.toStdString());
}

// One overloaded name for the five parsers, so that ItemReader::nested picks the right one from
// the type of the object it fills.
bool readNested(const QString &t, Pen &o) { return StrToPen(t, o); }
bool readNested(const QString &t, Brush &o) { return StrToBrush(t, o); }
bool readNested(const QString &t, Gradient &o) { return StrToGradient(t, o); }
bool readNested(const QString &t, Font &o) { return StrToFont(t, o); }
bool readNested(const QString &t, Shadow &o) { return StrToShadow(t, o); }

// Reads the integer items of an axis or series text; the first item that is not an integer
// stops the reading.
class ItemReader {
public:
    // Only a reference to the items is kept, so the list must outlive the reader.
    explicit ItemReader(const TEEarofstr &items) : m_items(items) {}
    bool failed() const { return m_failed; }
    const QString &badItem() const { return m_bad; }

    // Returns false and leaves the target as it was both for an index past the end and for a bad
    // item, but only the bad item marks the reader as failed. Once failed, every later read does
    // nothing, so callers can read a long run of items and test failed() once at the end.
    bool integer(std::size_t i, int &out)
    {
        if (m_failed || i >= m_items.size())
            return false;
        const auto v = toInt(m_items[i]);
        if (!v) {
            m_failed = true;
            m_bad = m_items[i];
            return false;
        }
        out = *v;
        return true;
    }
    void boolean(std::size_t i, bool &out)
    {
        int v = 0;
        if (integer(i, v))
            out = v != 0;
    }
    void number(std::size_t i, int &out)
    {
        int v = 0;
        if (integer(i, v))
            out = v;
    }
    // The target is a double but the item must still be an integer: "12.5" would fail the reader.
    // It serves the axis positions, which AxisToStr writes rounded.
    void number(std::size_t i, double &out)
    {
        int v = 0;
        if (integer(i, v))
            out = v;
    }
    template <typename E> void enumeration(std::size_t i, E &out)
    {
        int v = 0;
        if (integer(i, v))
            out = enumFromInt(v, out);
    }
    // Does not go through toInt, so an item read here never sets the failure mark; it only
    // respects one set earlier.
    void real(std::size_t i, double &out)
    {
        if (!m_failed && i < m_items.size())
            out = toReal(m_items[i]);
    }
    // A nested object, read when no integer item failed before it.
    template <typename T> void nested(std::size_t i, T &object)
    {
        // The parser's result is dropped: a nested text with too few items leaves its object
        // unchanged and does not stop the reading.
        if (!m_failed && i < m_items.size())
            readNested(m_items[i], object);
    }

private:
    const TEEarofstr &m_items;
    bool m_failed = false;
    QString m_bad;
};

// Blanks separate items once a text is split, so a name such as "Courier New" is stored as
// "Courier*New" to remain one item. StrToFont turns the stars back into blanks.
QString noBlanks(const QString &s)
{
    QString r = s;
    r.replace(QLatin1Char(' '), QLatin1Char('*'));
    r.replace(QLatin1Char('\t'), QLatin1Char('*'));
    return r;
}

// The offending item travels as the argument for %1, apart from the message, so the message can be
// looked up for translation unchanged.
Expected<void> notInteger(const QString &item)
{
    return failWith(QT_TRANSLATE_NOOP("kestrane::Messages", "'%1' is not a valid integer value"),
                    {item.toStdString()});
}

} // namespace

// ---------------------------------------------------------------------------------------------
// Splitting and numbers

QString ReplaceByBlank(const QString &text, QChar ch)
{
    QString r = text;
    r.replace(ch, QLatin1Char(' '));
    return r;
}

// A run of blanks counts as one separator, so an empty item disappears and those after it move up:
// "1~~3", with its separators made blank, gives two items, not three. The skip count refers to the
// pieces that remain, and a negative one counts as zero.
TEEarofstr SplitToStrs(const QString &text, int skip)
{
    static const QRegularExpression blanks(QStringLiteral("[ \\t]+"));
    const QStringList pieces = text.split(blanks, Qt::SkipEmptyParts);
    TEEarofstr out;
    for (int i = std::max(0, skip); i < pieces.size(); ++i)
        out.push_back(pieces[i]);
    return out;
}

TEEarofint SplitToInts(const QString &text, int skip)
{
    TEEarofint out;
    for (const double v : ParseDoubleLine(text.toStdString(), skip)) {
        const double r = roundHalfEven(v);
        // Cut to 32 bits as the run time's conversion does.
        const auto wide = std::fabs(r) < 9.2e18 ? static_cast<std::int64_t>(r) : std::int64_t(0);
        // The low 32 bits are kept, so 4294967295 becomes -1, where toInt would refuse it. NaN and
        // magnitudes from 9.2e18 up were replaced by 0 above, because casting a value outside the
        // 64-bit range is undefined.
        out.push_back(static_cast<std::int32_t>(static_cast<std::uint32_t>(wide)));
    }
    return out;
}

// Lets snprintf round to the wanted number of significant digits, strips that result to bare
// digits and a decimal exponent, then sets the point itself. With precision 15, 123.456 gives
// digits "123456" and exponent 2, hence "123.456".
QString FloatToStrGeneral(double v, int precision)
{
    precision = std::clamp(precision, 1, 15);
    if (std::isnan(v))
        return QStringLiteral("NAN");
    if (std::isinf(v))
        return v > 0 ? QStringLiteral("INF") : QStringLiteral("-INF");
    // Also catches negative zero, which is therefore written without a sign.
    if (v == 0)
        return QStringLiteral("0");
    char buf[64];
    // One digit stands before the point, so precision - 1 after it gives precision digits in all.
    // The sign is left out here and put back in the return.
    std::snprintf(buf, sizeof buf, "%.*e", precision - 1, std::fabs(v));
    // buf: d.dddddddddddddde[+-]xx
    QString digits;
    int i = 0;
    for (; buf[i] && buf[i] != 'e'; ++i) {
        if (buf[i] != '.')
            digits += QLatin1Char(buf[i]);
    }
    // The loop stopped at the 'e', so the number starts one character later; atoi reads its sign
    // as well, "+02" giving 2.
    const int exponent = std::atoi(buf + i + 1);
    // At least one digit is kept, since the code below relies on a first digit.
    while (digits.size() > 1 && digits.endsWith(QLatin1Char('0')))
        digits.chop(1);
    QString out;
    // Fixed notation covers exponents from -5 up to precision - 1. So 0.00001 stays as it is,
    // 0.000001 becomes "1E-6", and with precision 15 the value 1e15 becomes "1E15".
    if (exponent < -5 || exponent >= precision) {
        out = digits.left(1);
        if (digits.size() > 1)
            out += QLatin1Char('.') + digits.mid(1);
        out += QLatin1Char('E') + QString::number(exponent);
    } else if (exponent >= 0) {
        QString intPart = digits.left(exponent + 1);
        // Puts back zeros that were stripped but belong to the whole part: 1200 has digits "12"
        // and exponent 3, so two zeros are added.
        while (intPart.size() < exponent + 1)
            intPart += QLatin1Char('0');
        out = intPart;
        if (digits.size() > exponent + 1)
            out += QLatin1Char('.') + digits.mid(exponent + 1);
    } else {
        // An exponent of -2 needs one zero after the point, so 0.05 is built from "0.", "0" and
        // "5".
        out = QStringLiteral("0.") + QString(-exponent - 1, QLatin1Char('0')) + digits;
    }
    return v < 0 ? QLatin1Char('-') + out : out;
}

// ---------------------------------------------------------------------------------------------
// Nested objects

QString BrushToStr(const Brush &brush)
{
    return join({n(brush.color), e(brush.style)}, QLatin1Char('#'));
}

// StrToGradient reads these eight items by position. The '$' separator differs from the font's
// '^', as a gradient is nested in a font text.
QString GradientToStr(const Gradient &g)
{
    return join({n(g.balance), e(g.direction), n(g.radialX), n(g.midColor), n(g.endColor),
                 n(g.radialY), n(g.startColor), b(g.visible)},
                QLatin1Char('$'));
}

QString FontToStr(const Font &f)
{
    // The four flags form a single item in this order; bold and underline together give "1010".
    const QString style = b(f.bold) + b(f.italic) + b(f.underline) + b(f.strikeOut);
    // A font without a gradient writes a default one, so that the style and the name keep their
    // places 9 and 10.
    return join({n(f.charset), n(f.color), n(f.height()), n(f.interCharSize), n(f.size),
                 n(kPixelsPerInch), QStringLiteral("0"), e(f.pitch),
                 GradientToStr(f.gradient.value_or(Gradient{})), style, noBlanks(f.name)},
                QLatin1Char('^'));
}

QString PenToStr(const Pen &p)
{
    return join({n(p.color), b(p.smallDots), e(p.endStyle), b(p.visible), e(p.style), e(p.mode),
                 n(p.width)},
                QLatin1Char('&'));
}

// The larger of the two sizes leads as a common size, followed by each size on its own;
// StrToShadow relies on that order.
QString ShadowToStr(const Shadow &s)
{
    return join({n(std::max(s.horizSize, s.vertSize)), n(s.color), n(s.horizSize),
                 n(s.transparency), n(s.vertSize)},
                QLatin1Char('@'));
}

// Like the other parsers of nested texts, it checks the item count before its first assignment, so
// a short text returns false with the object untouched. Surplus items are ignored.
bool StrToBrush(const QString &text, Brush &brush)
{
    const TEEarofint v = SplitToInts(ReplaceByBlank(text, QLatin1Char('#')));
    if (v.size() < 2)
        return false;
    brush.color = v[0];
    brush.style = enumFromInt(v[1], brush.style);
    return true;
}

bool StrToGradient(const QString &text, Gradient &g)
{
    const TEEarofint v = SplitToInts(ReplaceByBlank(text, QLatin1Char('$')));
    if (v.size() < 8)
        return false;
    g.balance = v[0];
    g.direction = enumFromInt(v[1], g.direction);
    g.radialX = v[2];
    g.midColor = v[3];
    g.endColor = v[4];
    g.radialY = v[5];
    g.startColor = v[6];
    g.visible = v[7] != 0;
    return true;
}

// The text is split twice: the numbers are taken from the integer list, while the gradient, style
// and name at places 8 to 10 come from the string list. Items 5 and 6 are not read.
bool StrToFont(const QString &text, Font &f)
{
    const QString blanks = ReplaceByBlank(text, QLatin1Char('^'));
    const TEEarofint v = SplitToInts(blanks);
    const TEEarofstr s = SplitToStrs(blanks);
    // An empty font name drops out of the split, leaving ten strings, so such a text is refused as
    // a whole.
    if (v.size() < 8 || s.size() < 11)
        return false;
    f.charset = v[0];
    f.color = v[1];
    // Item 2, the height, is followed by the size in points, which wins.
    f.interCharSize = v[3];
    f.size = v[4];
    f.pitch = enumFromInt(v[7], f.pitch);
    // The gradient is optional, and StrToGradient needs an existing object to fill.
    if (!f.gradient)
        f.gradient = Gradient{};
    StrToGradient(s[8], *f.gradient);
    const QString style = s[9];
    // The size checks make a flag missing from a shortened style item count as off.
    f.bold = style.size() > 0 && style[0] == QLatin1Char('1');
    f.italic = style.size() > 1 && style[1] == QLatin1Char('1');
    f.underline = style.size() > 2 && style[2] == QLatin1Char('1');
    f.strikeOut = style.size() > 3 && style[3] == QLatin1Char('1');
    f.name = ReplaceByBlank(s[10], QLatin1Char('*'));
    return true;
}

bool StrToPen(const QString &text, Pen &p)
{
    const TEEarofint v = SplitToInts(ReplaceByBlank(text, QLatin1Char('&')));
    if (v.size() < 7)
        return false;
    p.color = v[0];
    p.smallDots = v[1] != 0;
    p.endStyle = enumFromInt(v[2], p.endStyle);
    p.visible = v[3] != 0;
    p.style = enumFromInt(v[4], p.style);
    p.mode = enumFromInt(v[5], p.mode);
    p.width = v[6];
    return true;
}

bool StrToShadow(const QString &text, Shadow &sh)
{
    const TEEarofint v = SplitToInts(ReplaceByBlank(text, QLatin1Char('@')));
    if (v.size() < 5)
        return false;
    // Item 0 sets both sizes, then items 2 and 4 override them one by one: "4@0@4@0@2" ends with
    // horizSize 4 and vertSize 2.
    sh.horizSize = v[0];
    sh.vertSize = v[0];
    sh.color = v[1];
    sh.horizSize = v[2];
    sh.transparency = v[3];
    sh.vertSize = v[4];
    return true;
}

// Carries over what the font text holds and no more. The target always ends up with a gradient if
// the copy succeeds, and a source with an empty name leaves the target as it was.
void CopyFontByStr(const Font &source, Font &target)
{
    StrToFont(FontToStr(source), target);
}

// ---------------------------------------------------------------------------------------------
// Axis

QString AxisToStr(const Axis &a)
{
    // The clamp keeps the rounded value inside the range of int, whose limit is about 2.147e9.
    const auto rounded = [](double v) { return n(roundToInt(std::clamp(v, -2e9, 2e9))); };
    // The numbers on the right are the indices StrToAxis reads by. Only the caption, item 53, can
    // be empty and so drop out when the text is split.
    QStringList items = {
        b(a.Automatic),                         // 0
        PenToStr(a.pen),                        // 1
        PenToStr(a.gridPen),                    // 2
        b(a.GridCentered),                      // 3
        b(a.Inverted),                          // 4
        b(a.Horizontal),                        // 5
        b(a.OtherSide),                         // 6
        b(a.Labels),                            // 7
        e(a.LabelsAlign),                       // 8
        n(a.LabelsAngle),                       // 9
        b(a.LabelsExponent),                    // 10
        FontToStr(a.labelsFont),                // 11
        b(a.LabelsMultiLine),                   // 12
        b(a.LabelsOnAxis),                      // 13
        n(a.LabelsSeparation),                  // 14
        n(a.LabelsSize),                        // 15
        e(a.LabelStyle),                        // 16
        b(a.Logarithmic),                       // 17
        n(a.MaximumOffset),                     // 18
        n(a.MinimumOffset),                     // 19
        PenToStr(a.minorGridPen),               // 20
        n(a.MinorTickCount),                    // 21
        n(a.MinorTickLength),                   // 22
        PenToStr(a.minorTicksPen),              // 23
        rounded(a.StartPosition),               // 24
        rounded(a.EndPosition),                 // 25
        rounded(a.PositionPercent),             // 26
        e(a.PositionUnits),                     // 27
        b(a.RoundFirstLabel),                   // 28
        n(a.TickInnerLength),                   // 29
        n(a.TickLength),                        // 30
        PenToStr(a.ticksPen),                   // 31
        PenToStr(a.innerTicksPen),              // 32
        b(a.TickOnLabelsOnly),                  // 33
        n(a.titleAngle),                        // 34
        FontToStr(a.titleFont),                 // 35
        b(a.titleVisible),                      // 36
        n(a.TitleSize),                         // 37
        b(a.Visible),                           // 38
        n(a.Decades),                           // 39
        b(a.RoundedLimits),                     // 40
        b(a.MinDecadeOn),                       // 41
        FloatToStrGeneral(a.MinDecadeValue),    // 42
        b(a.AutomaticMinimum),                  // 43
        b(a.AutomaticMaximum),                  // 44
        FloatToStrGeneral(a.LogarithmicBase),   // 45
        FloatToStrGeneral(a.Increment),         // 46
        FloatToStrGeneral(a.UserMinimum),       // 47
        FloatToStrGeneral(a.UserMaximum),       // 48
        FloatToStrGeneral(a.Minimum),           // 49
        FloatToStrGeneral(a.Maximum),           // 50
        b(a.LogFormatReset),                    // 51
        b(a.UseUserLimits),                     // 52
        noBlanks(a.titleCaption),               // 53
    };
    // AxisBehind belongs to the chart, not the axis, so these two items are written only when a
    // chart owns the axis.
    if (const auto *chart = dynamic_cast<const ChartData *>(a.owner())) {
        items << b(chart->AxisBehind) // 54
              << b(a.DrawRuler);      // 55
    }
    return items.join(QLatin1Char('~'));
}

// Applies the items directly to the axis as they are read, so after an error the items before the
// bad one stay applied. Items 38, 47, 48 and 53 are written but not read: visibility, user limits
// and title caption are not taken from the text.
Expected<void> StrToAxis(Axis &a, const QString &text, bool placement)
{
    const TEEarofstr s = SplitToStrs(ReplaceByBlank(text, QLatin1Char('~')));
    // The count is 53 and not 54 because an empty caption leaves only items 0 to 52. A shorter
    // text changes nothing and still counts as success.
    if (s.size() < 53)
        return {};
    ItemReader r(s);
    r.boolean(0, a.Automatic);
    r.nested(1, a.pen);
    r.nested(2, a.gridPen);
    r.boolean(3, a.GridCentered);
    r.boolean(4, a.Inverted);
    // Without placement the axis keeps its own orientation and side, which copying between
    // different axes depends on.
    if (placement) {
        r.boolean(5, a.Horizontal);
        r.boolean(6, a.OtherSide);
    }
    r.boolean(7, a.Labels);
    r.enumeration(8, a.LabelsAlign);
    r.number(9, a.LabelsAngle);
    r.boolean(10, a.LabelsExponent);
    r.nested(11, a.labelsFont);
    r.boolean(12, a.LabelsMultiLine);
    r.boolean(13, a.LabelsOnAxis);
    r.number(14, a.LabelsSeparation);
    r.number(15, a.LabelsSize);
    r.enumeration(16, a.LabelStyle);
    r.number(18, a.MaximumOffset);
    r.number(19, a.MinimumOffset);
    r.nested(20, a.minorGridPen);
    r.number(21, a.MinorTickCount);
    r.number(22, a.MinorTickLength);
    r.nested(23, a.minorTicksPen);
    r.number(24, a.StartPosition);
    r.number(25, a.EndPosition);
    r.number(26, a.PositionPercent);
    r.enumeration(27, a.PositionUnits);
    r.boolean(28, a.RoundFirstLabel);
    r.number(29, a.TickInnerLength);
    r.number(30, a.TickLength);
    r.nested(31, a.ticksPen);
    r.nested(32, a.innerTicksPen);
    r.boolean(33, a.TickOnLabelsOnly);
    r.number(34, a.titleAngle);
    r.nested(35, a.titleFont);
    r.boolean(36, a.titleVisible);
    r.number(37, a.TitleSize);
    r.number(39, a.Decades);
    r.boolean(40, a.RoundedLimits);
    r.boolean(41, a.MinDecadeOn);
    r.real(42, a.MinDecadeValue);
    r.boolean(43, a.AutomaticMinimum);
    r.boolean(44, a.AutomaticMaximum);
    r.real(45, a.LogarithmicBase);
    r.real(46, a.Increment);
    // The limits go straight into the axis, unchecked; the logarithmic switch then re-adjusts.
    r.real(49, a.Minimum);
    r.real(50, a.Maximum);
    r.boolean(51, a.LogFormatReset);
    // Item 17 is read out of turn into a local, so that setLogarithmic runs once, after the
    // decades, base and limits from the text are in place.
    bool logarithmic = a.Logarithmic;
    r.boolean(17, logarithmic);
    if (!r.failed())
        a.setLogarithmic(logarithmic);
    r.boolean(52, a.UseUserLimits);
    // Must come before the chart's items, so that the chart is left alone when the axis part has
    // failed.
    if (r.failed())
        return notInteger(r.badItem());

    auto *chart = dynamic_cast<ChartData *>(a.owner());
    if (chart) {
        // An empty title caption drops out of the split text: the chart's two items then stand
        // one place early.
        const std::size_t behind = s.size() == 55 ? 53 : 54;
        // A text written for an axis without a chart has 53 or 54 items, so neither read below
        // takes place and the chart keeps its settings.
        if (s.size() > behind)
            r.boolean(behind, chart->AxisBehind);
        if (s.size() > behind + 1)
            r.boolean(behind + 1, a.DrawRuler);
        if (r.failed())
            return notInteger(r.badItem());
    }
    return {};
}

// Goes through the text with placement off, so a left axis can take the settings of a bottom axis
// without turning. When both axes belong to charts, AxisBehind of the target's chart is set as
// well.
Expected<void> CopyAxisSettings(const Axis &source, Axis &target)
{
    return StrToAxis(target, AxisToStr(source), false);
}

// ---------------------------------------------------------------------------------------------
// Series

namespace {

// Joined with the same '~' as the series text, so these ten values become items of the series
// itself, at places 44 to 53, and not one nested item.
QString pointerBlock(const Pointer &p)
{
    return QStringList{n(p.color),       BrushToStr(p.brush), b(p.dark3D),   GradientToStr(p.gradient),
                       n(p.horizSize),   PenToStr(p.pen),     e(p.style),    n(p.vertSize),
                       b(p.visible),     PenToStr(p.pen)}
        .join(QLatin1Char('~'));
}

} // namespace

// A null series gives an empty text, which StrToSeries answers with false.
QString SeriesToStr(const Series *series)
{
    if (!series)
        return {};
    const Series &s = *series;
    const Marks &m = s.marks;
    const Callout &c = m.callout;
    // The colour and two of the pens appear twice (0 and 1, 19 and 21, 30 and 36). The reader
    // applies both in order, so in a text changed by hand the later one wins.
    QStringList items = {
        n(s.color),                 // 0
        n(s.color),                 // 1
        b(s.colorEachPoint),        // 2
        BrushToStr(s.brush),        // 3
        PenToStr(s.pen),            // 4
        n(s.cursor),                // 5
        n(m.angle),                 // 6
        PenToStr(m.arrow),          // 7
        n(m.arrowLength),           // 8
        n(c.length),                // 9
        b(c.visible),               // 10
        PenToStr(c.arrow),          // 11
        e(c.arrowHead),             // 12
        n(c.arrowHeadSize),         // 13
        n(c.distance),              // 14
        e(c.style),                 // 15
        n(c.color),                 // 16
        BrushToStr(c.brush),        // 17
        n(c.horizSize),             // 18
        PenToStr(c.pen),            // 19
        n(c.vertSize),              // 20
        PenToStr(c.pen),            // 21
        GradientToStr(c.gradient),  // 22
        n(m.backColor),             // 23
        e(m.bevel),                 // 24
        n(m.bevelWidth),            // 25
        BrushToStr(m.brush),        // 26
        b(m.clip),                  // 27
        n(m.color),                 // 28
        FontToStr(m.font),          // 29
        PenToStr(m.pen),            // 30
        GradientToStr(m.gradient),  // 31
        b(m.multiLine),             // 32
        e(m.shapeStyle),            // 33
        e(m.style),                 // 34
        b(m.visible),               // 35
        PenToStr(m.pen),            // 36
        n(m.transparency),          // 37
        ShadowToStr(m.shadow),      // 38
        b(s.drawFlag),              // 39
        b(m.transparent),           // 40
        noBlanks(s.typeName()),     // 41
    };
    // Item 43 of a line series tells the reader that a pointer block follows. Other series have a
    // single "0" at place 42, and their last two items come right after it.
    if (const auto *line = dynamic_cast<const LineSeries *>(&s)) {
        items << PenToStr(line->linePen) << QStringLiteral("1") << pointerBlock(line->pointer);
    } else {
        items << QStringLiteral("0");
    }
    items << n(m.drawEvery) << (s.ErrorGates ? QStringLiteral("iserr") : QStringLiteral("isnerr"));
    return items.join(QLatin1Char('~'));
}

// Returns false for a null series, an empty text or a bad integer. A text that is too short or
// meant for another kind of series is passed over with true and changes nothing.
bool StrToSeries(Series *series, const QString &text)
{
    if (!series || text.isEmpty())
        return false;
    const TEEarofstr s = SplitToStrs(ReplaceByBlank(text, QLatin1Char('~')));
    if (s.size() <= 41)
        return true;
    const QString type = s[41];
    const QString typeLower = type.toLower();
    // The stored type may equal the type name exactly or just occur, in any letter case, within
    // the class name.
    if (type != series->typeName() && !series->className().toLower().contains(typeLower))
        return true;
    if (typeLower.contains(QLatin1String("error")))
        return true;

    auto *line = dynamic_cast<LineSeries *>(series);
    // Only a text holding every item of its kind is applied.
    if (line) {
        // Places 0 to 43 make 44 items; a pointer block adds ten, up to place 53, which makes 54.
        if (s.size() < 44 || (s[43] == QLatin1String("1") && s.size() < 54))
            return true;
    }

    Series &t = *series;
    Marks &m = t.marks;
    Callout &c = m.callout;
    // The series is inactive while its settings change. Each early return lies above this point;
    // one added below would have to restore the flag first.
    const bool wasActive = t.active;
    t.active = false;
    ItemReader r(s);
    r.number(0, t.color);
    r.number(1, t.color);
    r.boolean(2, t.colorEachPoint);
    r.nested(3, t.brush);
    r.nested(4, t.pen);
    r.number(5, t.cursor);
    r.number(6, m.angle);
    r.nested(7, m.arrow);
    r.number(8, m.arrowLength);
    r.number(9, c.length);
    r.boolean(10, c.visible);
    r.nested(11, c.arrow);
    r.enumeration(12, c.arrowHead);
    r.number(13, c.arrowHeadSize);
    r.number(14, c.distance);
    r.enumeration(15, c.style);
    r.number(16, c.color);
    r.nested(17, c.brush);
    r.number(18, c.horizSize);
    r.nested(19, c.pen);
    r.number(20, c.vertSize);
    r.nested(21, c.pen);
    r.nested(22, c.gradient);
    r.number(23, m.backColor);
    r.enumeration(24, m.bevel);
    r.number(25, m.bevelWidth);
    r.nested(26, m.brush);
    r.boolean(27, m.clip);
    r.number(28, m.color);
    r.nested(29, m.font);
    r.nested(30, m.pen);
    r.nested(31, m.gradient);
    r.boolean(32, m.multiLine);
    r.enumeration(33, m.shapeStyle);
    r.enumeration(34, m.style);
    r.boolean(35, m.visible);
    r.nested(36, m.pen);
    r.number(37, m.transparency);
    r.nested(38, m.shadow);
    r.boolean(39, t.drawFlag);
    r.boolean(40, m.transparent);

    // Series other than lines stop at item 40: their drawEvery and ErrorGates items are not read.
    if (line && !r.failed()) {
        r.nested(42, line->linePen);
        // Place of the drawEvery item: 44 without a pointer block, 54 after one.
        std::size_t next = 44;
        if (s[43] == QLatin1String("1")) {
            Pointer &p = line->pointer;
            r.number(44, p.color);
            r.nested(45, p.brush);
            r.boolean(46, p.dark3D);
            r.nested(47, p.gradient);
            r.number(48, p.horizSize);
            r.nested(49, p.pen);
            r.enumeration(50, p.style);
            r.number(51, p.vertSize);
            r.boolean(52, p.visible);
            r.nested(53, p.pen);
            next = 54;
        }
        if (next < s.size())
            r.number(next, m.drawEvery);
        if (!r.failed()) {
            // The flag is found by its word, not its place. "isnerr" does not contain "iserr", so
            // the two tests cannot both match one such item, and a text with neither word leaves
            // ErrorGates alone.
            for (const QString &item : s) {
                if (item.contains(QLatin1String("iserr")))
                    t.ErrorGates = true;
                if (item.contains(QLatin1String("isnerr")))
                    t.ErrorGates = false;
            }
        }
    }
    t.active = wasActive;
    // After a bad integer the items read before it stay applied, although the result is false.
    return !r.failed();
}

// ---------------------------------------------------------------------------------------------

void StoreDefaults(Axis &axis)
{
    // The snapshot has the form StrToAxis reads, so the limits of that reader apply when it is
    // used to restore the axis.
    axis.DefaultText = AxisToStr(axis);
}

void StoreDefaults(Series &series)
{
    series.DefaultText = SeriesToStr(&series);
}

void StoreAxesDefaults(ChartData &chart)
{
    for (const AxisSide side : {AxisSide::Left, AxisSide::Right, AxisSide::Top, AxisSide::Bottom})
        StoreDefaults(chart.axis(side));
}

void copyaxis1(const plot::ChartData &source, plot::ChartData &target)
{
    // Copies what CopyAxisSettings leaves behind: the display scaling and title placement are not
    // in the axis text, and the caption is written there but not read.
    const auto copy = [](const plot::Axis &from, plot::Axis &to) {
        to.DisplayFactor = from.DisplayFactor;
        to.DisplayOffset = from.DisplayOffset;
        to.titleCaption = from.titleCaption;
        to.TitlePlacement = from.TitlePlacement;
        to.TitlePlacementCode = from.TitlePlacementCode;
    };
    // Only the left and bottom axes are handled; the right and top axes of the target keep their
    // values.
    copy(source.leftAxis(), target.leftAxis());
    copy(source.bottomAxis(), target.bottomAxis());
}

} // namespace kestrane
