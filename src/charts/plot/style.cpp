/*
 * Converts the chart's own pen, brush and font descriptions into the Qt objects used for drawing,
 * and maps text in the Symbol font to Greek letters. A colour override replaces the stored colour
 * unless it is kColorDefault. Font sizes also depend on a per-thread increase, which a
 * ScopedFontIncrease raises for as long as it lives.
 */
#include "charts/plot/style.h"

#include <algorithm>
#include <cmath>

namespace kestrane::plot {

int Font::height() const
{
    // Points become pixels, rounded to the nearest, and the result is negative. At 96 pixels per
    // inch a size of 9 would give 9 * 96 / 72 = 12, hence -12.
    return -static_cast<int>(std::floor(size * double(kPixelsPerInch) / 72.0 + 0.5));
}

bool Font::isSymbol() const
{
    return name.compare(QLatin1String("Symbol"), Qt::CaseInsensitive) == 0;
}

QPen toQPen(const Pen &pen, int colorOverride)
{
    if (!pen.visible || pen.style == PenStyle::Clear)
        return QPen(Qt::NoPen);
    QPen q(toQColor(colorOverride == kColorDefault ? pen.color : colorOverride));
    // Qt treats width 0 as a cosmetic pen, so widths below 1 are raised to 1.
    q.setWidth(std::max(1, pen.width));
    switch (pen.style) {
    case PenStyle::Dash: q.setStyle(Qt::DashLine); break;
    case PenStyle::Dot: q.setStyle(Qt::DotLine); break;
    case PenStyle::DashDot: q.setStyle(Qt::DashDotLine); break;
    case PenStyle::DashDotDot: q.setStyle(Qt::DashDotDotLine); break;
    // The styles without a case of their own, such as the inside frame one, are drawn solid.
    default: q.setStyle(Qt::SolidLine); break;
    }
    // Small dots win over the style chosen above. Dash lengths count in pen widths, so the pattern
    // grows with the pen.
    if (pen.smallDots) {
        q.setStyle(Qt::CustomDashLine);
        q.setDashPattern({1.0, 1.0});
    }
    switch (pen.endStyle) {
    case PenEndStyle::Round: q.setCapStyle(Qt::RoundCap); break;
    case PenEndStyle::Square: q.setCapStyle(Qt::SquareCap); break;
    case PenEndStyle::Flat: q.setCapStyle(Qt::FlatCap); break;
    }
    // One-pixel pens keep their pixels exact (the pictures and tests probe them).
    if (q.width() == 1)
        q.setCapStyle(Qt::SquareCap);
    q.setJoinStyle(Qt::MiterJoin);
    return q;
}

QBrush toQBrush(const Brush &brush, int colorOverride)
{
    const QColor c = toQColor(colorOverride == kColorDefault ? brush.color : colorOverride);
    switch (brush.style) {
    case BrushStyle::Solid: return QBrush(c);
    // A clear brush ignores the colour, even an override.
    case BrushStyle::Clear: return QBrush(Qt::NoBrush);
    case BrushStyle::Horizontal: return QBrush(c, Qt::HorPattern);
    case BrushStyle::Vertical: return QBrush(c, Qt::VerPattern);
    case BrushStyle::FDiagonal: return QBrush(c, Qt::FDiagPattern);
    case BrushStyle::BDiagonal: return QBrush(c, Qt::BDiagPattern);
    case BrushStyle::Cross: return QBrush(c, Qt::CrossPattern);
    case BrushStyle::DiagCross: return QBrush(c, Qt::DiagCrossPattern);
    }
    return QBrush(c);
}

namespace {
// The increase of the ScopedFontIncrease alive on this thread.
thread_local int tFontIncrease = 0;
} // namespace

// Increases add up when nested: 2 outside and 3 inside make 5. Each object restores the value it
// found, so they must end in reverse order of creation, as local variables do.
ScopedFontIncrease::ScopedFontIncrease(int points) : m_before(tFontIncrease)
{
    tFontIncrease += points;
}

ScopedFontIncrease::~ScopedFontIncrease() { tFontIncrease = m_before; }

QFont toQFont(const Font &font, int sizeDelta)
{
    sizeDelta += tFontIncrease;
    // Just two families are ever used; the stored name and pitch only choose between them.
    const bool mono = font.pitch == FontPitch::Fixed
                      || font.name.contains(QLatin1String("courier"), Qt::CaseInsensitive)
                      || font.name.contains(QLatin1String("mono"), Qt::CaseInsensitive);
    QFont q(mono ? QStringLiteral("DejaVu Sans Mono") : QStringLiteral("DejaVu Sans"));
    // A negative delta cannot push the size below one point: size 8 with a delta of -10 gives 1.
    const int points = std::max(1, font.size + sizeDelta);
    q.setPixelSize(std::max(1, static_cast<int>(std::floor(points * double(kPixelsPerInch) / 72.0 + 0.5))));
    q.setBold(font.bold);
    q.setItalic(font.italic);
    q.setUnderline(font.underline);
    q.setStrikeOut(font.strikeOut);
    if (font.interCharSize != 0)
        q.setLetterSpacing(QFont::AbsoluteSpacing, font.interCharSize);
    q.setHintingPreference(QFont::PreferFullHinting);
    return q;
}

QString symbolToGreek(const QString &text)
{
    // Letter positions of the symbol font: a..z and A..Z.
    static const char16_t lower[] = u"αβχδεφγηιϕκλμνοπθρστυϖωξψζ";
    // Both tables are indexed by distance from the first letter, so they need 26 entries in this
    // order: 'c' is index 2 and gives χ, 'J' is index 9 and gives ϑ. Other characters stay as they
    // are.
    static const char16_t upper[] = u"ΑΒΧΔΕΦΓΗΙϑΚΛΜΝΟΠΘΡΣΤΥςΩΞΨΖ";
    QString r = text;
    for (QChar &ch : r) {
        const char16_t u = ch.unicode();
        if (u >= u'a' && u <= u'z')
            ch = QChar(lower[u - u'a']);
        else if (u >= u'A' && u <= u'Z')
            ch = QChar(upper[u - u'A']);
    }
    return r;
}

QString fontText(const Font &font, const QString &text)
{
    // toQFont() never picks a symbol family, so Symbol text has to be turned into Greek characters
    // before it is drawn.
    return font.isSymbol() ? symbolToGreek(text) : text;
}

} // namespace kestrane::plot
