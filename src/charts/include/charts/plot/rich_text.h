#pragma once
// Texts with inline font tags, as chart titles, axis titles and legend entries carry them:
//   "<font name=arial>G<font name=arial size=-2>o"   (G with a smaller o)
//   "<font name=symbol>e<font name=arial size=-3>d1" (ε, then a small d1)
// Tags: <font name|face=… size=±n|n color=…>, </font>, <b>, <i>, <u>, <s>, <sub>, <sup> with
// their closing forms, and <br>. A font tag without a closing tag holds to the end of the text.
// Anything else in angle brackets is plain text. Letters in the symbol font are drawn as Greek.

#include <QPainter>
#include <QString>

#include <vector>

#include "charts/plot/style.h"

namespace kestrane::plot {

struct RichRun {
    QString text; // as drawn (symbol letters already Greek)
    QFont font;
    QColor color;
    double rise = 0; // pixels above the baseline (superscript) or below (negative)
};

class RichText {
public:
    RichText() = default;
    RichText(const QString &source, const Font &base, int colorOverride = kColorDefault);

    bool isEmpty() const;
    QSizeF size() const;
    // The text without tags, lines joined by "\n".
    QString plainText() const;
    const std::vector<std::vector<RichRun>> &lines() const { return m_lines; }

    // Draws with the top-left corner at `topLeft`.
    void draw(QPainter &p, const QPointF &topLeft) const;
    // Draws centred on `center`, turned counter-clockwise by `angle` degrees.
    void drawCentered(QPainter &p, const QPointF &center, double angle = 0) const;

private:
    std::vector<std::vector<RichRun>> m_lines;
};

} // namespace kestrane::plot
