#pragma once
// Drawing objects of the chart layer: pens, brushes, gradients, fonts and shadows as plain values.
// Their enumerations keep the order in which the settings texts number them, so a stored ordinal
// always means the same style.

#include <QBrush>
#include <QFont>
#include <QPen>
#include <QString>

#include <optional>

#include "charts/plot/colors.h"

namespace kestrane::plot {

enum class BrushStyle { Solid, Clear, Horizontal, Vertical, FDiagonal, BDiagonal, Cross, DiagCross };
enum class PenStyle { Solid, Dash, Dot, DashDot, DashDotDot, Clear, InsideFrame };
enum class PenMode {
    Black, White, Nop, Not, Copy, NotCopy, MergePenNot, MaskPenNot, MergeNotPen, MaskNotPen, Merge,
    NotMerge, Mask, NotMask, Xor, NotXor
};
enum class PenEndStyle { Round, Square, Flat };
enum class FontPitch { Default, Variable, Fixed };
enum class GradientDirection {
    TopBottom, BottomTop, LeftRight, RightLeft, FromCenter, FromTopLeft, FromBottomLeft, Radial,
    DiagonalUp, DiagonalDown
};
enum class AxisLabelStyle { Auto, None, Value, Mark, Text };
enum class LabelAlign { Default, Opposite };
enum class PositionUnits { Percent, Pixels };
enum class MarksStyle {
    Value, Percent, Label, LabelPercent, LabelValue, Legend, PercentTotal, LabelPercentTotal, XValue,
    XY
};
enum class ShapeStyle { Rectangle, RoundRectangle };
enum class PointerStyle {
    Rectangle, Circle, Triangle, DownTriangle, Cross, DiagCross, Star, Diamond, SmallDot, Nothing,
    LeftTriangle, RightTriangle
};
enum class ArrowHead { None, Line, Solid };
enum class Bevel { None, Lowered, Raised, Space };

// Largest ordinal of each enumeration, for readers that must reject out-of-range values.
template <typename E> constexpr int enumCount();
template <> constexpr int enumCount<BrushStyle>() { return 8; }
template <> constexpr int enumCount<PenStyle>() { return 7; }
template <> constexpr int enumCount<PenMode>() { return 16; }
template <> constexpr int enumCount<PenEndStyle>() { return 3; }
template <> constexpr int enumCount<FontPitch>() { return 3; }
template <> constexpr int enumCount<GradientDirection>() { return 10; }
template <> constexpr int enumCount<AxisLabelStyle>() { return 5; }
template <> constexpr int enumCount<LabelAlign>() { return 2; }
template <> constexpr int enumCount<PositionUnits>() { return 2; }
template <> constexpr int enumCount<MarksStyle>() { return 10; }
template <> constexpr int enumCount<ShapeStyle>() { return 2; }
template <> constexpr int enumCount<PointerStyle>() { return 12; }
template <> constexpr int enumCount<ArrowHead>() { return 3; }
template <> constexpr int enumCount<Bevel>() { return 4; }

// An ordinal read from text becomes the enumeration value; one out of range keeps `fallback`.
template <typename E> E enumFromInt(int v, E fallback)
{
    return v >= 0 && v < enumCount<E>() ? static_cast<E>(v) : fallback;
}

struct Pen {
    int color = kColorBlack;
    bool smallDots = false;
    PenEndStyle endStyle = PenEndStyle::Round;
    bool visible = true;
    PenStyle style = PenStyle::Solid;
    PenMode mode = PenMode::Copy;
    int width = 1;
    friend bool operator==(const Pen &, const Pen &) = default;
};

struct Brush {
    int color = kColorWhite;
    BrushStyle style = BrushStyle::Solid;
    friend bool operator==(const Brush &, const Brush &) = default;
};

struct Gradient {
    int balance = 50;
    GradientDirection direction = GradientDirection::TopBottom;
    int radialX = 0;
    int midColor = kColorNone;
    int endColor = kColorYellow;
    int radialY = 0;
    int startColor = kColorWhite;
    bool visible = false;
    friend bool operator==(const Gradient &, const Gradient &) = default;
};

// Fonts are drawn pixel-sized from one family, so pictures are the same on every screen; the name
// is kept for the settings texts and picks the mono and symbol variants.
struct Font {
    int charset = 1;
    int color = kColorBlack;
    int interCharSize = 0;
    int size = 8; // points at 96 pixels per inch
    FontPitch pitch = FontPitch::Default;
    std::optional<Gradient> gradient;
    bool bold = false;
    bool italic = false;
    bool underline = false;
    bool strikeOut = false;
    QString name = QStringLiteral("DejaVu Sans");
    friend bool operator==(const Font &, const Font &) = default;

    // The font height a settings text carries: negative pixels at 96 pixels per inch.
    int height() const;
    // Letters of the symbol font are drawn as Greek letters.
    bool isSymbol() const;
};

struct Shadow {
    int color = kColorGray;
    int horizSize = 0;
    int vertSize = 0;
    int transparency = 0;
    friend bool operator==(const Shadow &, const Shadow &) = default;
};

inline constexpr int kPixelsPerInch = 96;

// Qt objects for drawing. A pen that is not visible (or of the clear style) gives Qt::NoPen.
QPen toQPen(const Pen &pen, int colorOverride = kColorDefault);
QBrush toQBrush(const Brush &brush, int colorOverride = kColorDefault);
QFont toQFont(const Font &font, int sizeDelta = 0);
// While one lives, every font drawn on this thread is `points` larger: pictures made for print
// get larger text while the charts' own fonts stay as they are.
class ScopedFontIncrease {
public:
    explicit ScopedFontIncrease(int points);
    ~ScopedFontIncrease();
    ScopedFontIncrease(const ScopedFontIncrease &) = delete;
    ScopedFontIncrease &operator=(const ScopedFontIncrease &) = delete;

private:
    int m_before;
};
// Text as it is drawn in the font: Latin letters of the symbol font become Greek ("r" -> "ρ").
QString fontText(const Font &font, const QString &text);
QString symbolToGreek(const QString &text);

} // namespace kestrane::plot
