/*
 * Lays a chart out inside a rectangle and paints it. The title and the legend are cut off first,
 * then the plot rectangle is found by setting the axes' pixel ranges and measuring their texts.
 * The result is kept in the chart's ChartLayout, while pixel ranges and line positions are kept in
 * the axes, so the drawing helpers rely on a layout made before them. Measuring and drawing share
 * the same placement helpers, which keeps the reported text rectangles in step with the painted
 * texts.
 */
#include "charts/plot/paint.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QTransform>

#include <algorithm>
#include <cmath>
#include <functional>
#include <optional>

#include "charts/plot/chart_data.h"
#include "charts/plot/rich_text.h"

namespace kestrane::plot {

namespace {

constexpr std::array<AxisSide, 4> kSides = {AxisSide::Left, AxisSide::Right, AxisSide::Top,
                                            AxisSide::Bottom};
constexpr double kGap = 2;

bool isHorizontalSide(AxisSide s)
{
    return s == AxisSide::Top || s == AxisSide::Bottom;
}

bool axisShown(const ChartData &d, AxisSide side)
{
    const Axis &a = d.axis(side);
    if (!a.Visible)
        return false;
    if (d.axisInUse(side))
        return true;
    // Without any series on either axis of a direction the left and bottom axes still show.
    if (side == AxisSide::Left)
        return !d.axisInUse(AxisSide::Right);
    if (side == AxisSide::Bottom)
        return !d.axisInUse(AxisSide::Top);
    return false;
}

// Any angle that is not a multiple of 180 counts as turned, so 45 is treated like 90.
bool labelTurned(const Axis &a)
{
    return (a.LabelsAngle % 180) != 0;
}

// Bounding rectangle of a text of size `size` drawn at `anchor`, turned by `angle` degrees
// counter-clockwise, with its box aligned to the anchor as `align` says (centred by default).
QRectF turnedTextRect(const QSizeF &size, const QPointF &anchor, double angle, Qt::Alignment align)
{
    double x = -size.width() / 2;
    double y = -size.height() / 2;
    if (align & Qt::AlignLeft)
        x = 0;
    if (align & Qt::AlignRight)
        x = -size.width();
    if (align & Qt::AlignTop)
        y = 0;
    if (align & Qt::AlignBottom)
        y = -size.height();
    QTransform t;
    t.translate(anchor.x(), anchor.y());
    // Qt turns clockwise for positive angles because y grows downwards, hence the minus sign. A
    // text of 100 by 20 turned by 90 degrees gets a rectangle of 20 by 100.
    if (angle != 0)
        t.rotate(-angle);
    return t.mapRect(QRectF(x, y, size.width(), size.height()));
}

bool labelsOn(const Axis &a)
{
    return a.Labels && a.LabelStyle != AxisLabelStyle::None;
}

// Room the labels take across the axis as they are drawn: the widest (or tallest) label,
// whatever room the settings reserve.
double labelsDrawnAcross(const Axis &a, const std::vector<AxisLabel> &labels)
{
    if (!labelsOn(a) || labels.empty())
        return 0;
    const QFontMetricsF fm(toQFont(a.labelsFont));
    const bool horizontal = isHorizontalSide(a.side());
    double across = 0;
    for (const AxisLabel &l : labels) {
        const QSizeF size(fm.horizontalAdvance(fontText(a.labelsFont, l.text)), fm.height());
        // Only the size of the rectangle is used, so the anchor and the alignment do not matter
        // here.
        const QRectF r = turnedTextRect(size, QPointF(), a.LabelsAngle, {});
        across = std::max(across, horizontal ? r.height() : r.width());
    }
    return across;
}

// Room the settings reserve for the labels across the axis: LabelsSize when given (labels wider
// than that reach into the chart's margin), else what they take.
double labelsAcross(const Axis &a, const std::vector<AxisLabel> &labels)
{
    if (!labelsOn(a))
        return 0;
    if (a.LabelsSize > 0)
        return a.LabelsSize;
    return labelsDrawnAcross(a, labels);
}

bool titleShown(const Axis &a)
{
    return a.titleVisible && !a.titleCaption.isEmpty();
}

// Room for a title that runs alongside its axis. A title at an end of the axis gives 0, and
// axisTextPlaces passes that on, so drawAxis and axisTextRects can tell the two kinds apart by it.
double titleAcross(const Axis &a)
{
    if (!titleShown(a) || a.titleAtEnd())
        return 0;
    if (a.TitleSize > 0)
        return a.TitleSize;
    const QSizeF s = RichText(a.titleCaption, a.titleFont).size();
    const bool turned = (a.titleAngle % 180) != 0;
    // The height counts when the text runs along the axis, which is an unturned title on a
    // horizontal axis or a turned one on a vertical axis. In the other two cases it is the width.
    return isHorizontalSide(a.side()) != turned ? s.height() : s.width();
}

// Distance from the axis line to the inner edge of the title: the title lies beyond the widest
// label even when the labels outgrow the room reserved for them.
double titleReach(const Axis &a, const std::vector<AxisLabel> &labels)
{
    // A negative tick length counts as 0. With ticks of 4 and labels of 30 the reach is 4 + 2 + 30
    // + 2 = 38.
    double reach = std::max(0, a.TickLength) + kGap;
    if (labelsOn(a))
        reach += std::max(labelsAcross(a, labels), labelsDrawnAcross(a, labels)) + kGap;
    return reach;
}

// Room across the axis: the reserved one (`drawn` false), which must fit inside the margins,
// or the one its texts really take (`drawn` true), which must fit inside the chart.
double across(const Axis &a, const std::vector<AxisLabel> &labels, bool drawn)
{
    // The drawn room is never less than the reserved one, since it takes the larger of both.
    const double labelRoom = drawn ? std::max(labelsAcross(a, labels), labelsDrawnAcross(a, labels))
                                   : labelsAcross(a, labels);
    const double titleRoom = titleAcross(a);
    // With ticks of 4, labels of 30 and a title of 15 the sum is 4 + 2 + 30, then 2 + 15, then a
    // closing 2, so 55. The title starts at 38, the same place titleReach gives, and the two sums
    // have to stay in step.
    double r = std::max(0, a.TickLength) + kGap + labelRoom;
    if (titleRoom > 0)
        r += kGap + titleRoom;
    return r + kGap;
}

// Picks the edge of the label's box that sits on the anchor, so that the label grows away from the
// axis. The alignment applies in the text's own directions, before it is turned: at 90 degrees the
// text's upper side faces left, so on the left axis its bottom edge goes to the anchor.
Qt::Alignment labelAlignment(const Axis &a)
{
    const bool turned = labelTurned(a);
    switch (a.side()) {
    case AxisSide::Left: return turned ? Qt::AlignBottom : Qt::AlignRight;
    case AxisSide::Right: return turned ? Qt::AlignTop : Qt::AlignLeft;
    case AxisSide::Top: return turned ? Qt::AlignLeft : Qt::AlignBottom;
    case AxisSide::Bottom: return turned ? Qt::AlignRight : Qt::AlignTop;
    }
    return {};
}

// Where the axis puts its texts: each label's anchor and the title's centre.
struct AxisTextPlaces {
    // Holds all tick labels, including those off the axis. shownLabels picks from it, and entry i
    // of shownLabels belongs to entry i of labelAnchors.
    std::vector<AxisLabel> labels;
    std::vector<QPointF> labelAnchors; // one per shown label
    std::vector<std::size_t> shownLabels; // indexes into labels
    QPointF titleCentre;
    // Stays 0 when no title runs alongside the axis; titleCentre is then not used for drawing.
    double titleRoom = 0;
};

// `along` is a pixel position on the axis and `off` the distance outwards from its line. With the
// line at 50, an offset of 6 gives 44 for a left axis and 56 for a right one. A negative offset
// points into the plot, as the inner ticks need.
QPointF axisPoint(const Axis &a, double along, double off)
{
    // Outward is left for the left axis, up for the top axis …
    const double out = (a.side() == AxisSide::Left || a.side() == AxisSide::Top) ? -1 : 1;
    const double line = a.linePosition();
    return a.Horizontal ? QPointF(along, line + out * off) : QPointF(line + out * off, along);
}

bool insideAxis(const Axis &a, double pix)
{
    // Half a pixel of slack keeps a label at the very end of the axis despite rounding in the
    // value conversion.
    return pix >= a.IStartPos() - 0.5 && pix <= a.IEndPos() + 0.5;
}

// Single source of text positions for drawAxis and axisTextRects. It reads the axis's pixel range
// and line position, so the layout has to be done first.
AxisTextPlaces axisTextPlaces(const Axis &a)
{
    AxisTextPlaces t;
    t.labels = a.tickLabels();
    const double labelReach = std::max(0, a.TickLength) + kGap;
    if (labelsOn(a)) {
        for (std::size_t i = 0; i < t.labels.size(); ++i) {
            if (insideAxis(a, t.labels[i].pixel)) {
                t.shownLabels.push_back(i);
                t.labelAnchors.push_back(axisPoint(a, t.labels[i].pixel, labelReach));
            }
        }
    }
    t.titleRoom = titleAcross(a);
    // Centred along the axis. Across it, the centre lies half the title's room beyond the reach of
    // the labels.
    t.titleCentre = axisPoint(a, (a.IStartPos() + a.IEndPos()) / 2,
                              titleReach(a, t.labels) + t.titleRoom / 2);
    return t;
}

// A title placed at an end of its axis: the side of the plot it lies beyond and the room it
// takes there.
struct EndTitle {
    AxisSide beyond;
    double room;
};
std::optional<EndTitle> endTitle(const Axis &a)
{
    if (!titleShown(a) || !a.titleAtEnd())
        return std::nullopt;
    const QSizeF s = RichText(a.titleCaption, a.titleFont).size();
    // For a horizontal axis codes 2 and 3 go to the right and all others to the left. For a
    // vertical one codes up to 2 go to the top and the rest to the bottom.
    const int code = a.TitlePlacementCode;
    if (isHorizontalSide(a.side()))
        return EndTitle{code == 2 || code == 3 ? AxisSide::Right : AxisSide::Left,
                        s.width() + 2 * kGap};
    return EndTitle{code <= 2 ? AxisSide::Top : AxisSide::Bottom, s.height() + 2 * kGap};
}

// The centre of a title placed at an end of its axis.
QPointF endTitleCentre(const Axis &a, const EndTitle &t)
{
    // Takes off the two gaps that endTitle added. A text 40 wide has a room of 44 and a half width
    // of 20, so its centre lies 22 beyond the axis end and its edge 2 beyond it.
    const double half = (t.room - 2 * kGap) / 2;
    const double line = a.linePosition();
    switch (t.beyond) {
    case AxisSide::Top: return {line, a.IStartPos() - kGap - half};
    case AxisSide::Bottom: return {line, a.IEndPos() + kGap + half};
    case AxisSide::Left: return {a.IStartPos() - kGap - half, line};
    case AxisSide::Right: return {a.IEndPos() + kGap + half, line};
    }
    return {};
}

// Gives each axis its pixel range and line position for a plot rectangle. This has to be repeated
// whenever the rectangle changes, because labels and value conversions depend on it.
void setRanges(ChartData &d, const QRectF &plot)
{
    for (const AxisSide side : kSides) {
        Axis &a = d.axis(side);
        const bool h = isHorizontalSide(side);
        const double origin = h ? plot.left() : plot.top();
        const double length = h ? plot.width() : plot.height();
        // Start and end are percentages of the plot's length, counted from the left or the top.
        // With a plot from 100 and 400 long, 25 and 75 give the range 200 to 400.
        a.setPixelRange(origin + a.StartPosition / 100.0 * length,
                        origin + a.EndPosition / 100.0 * length);
        const double extent = h ? plot.height() : plot.width();
        // A positive shift moves the line into the plot from its own side. In percent it is a
        // share of the extent across the axis, so 10 with a plot 400 wide moves a left axis 40
        // pixels to the right; in other units the number is taken as pixels.
        const double shift = a.PositionUnits == PositionUnits::Percent
                                 ? a.PositionPercent / 100.0 * extent
                                 : a.PositionPercent;
        switch (side) {
        case AxisSide::Left: a.setLinePosition(plot.left() + shift); break;
        case AxisSide::Right: a.setLinePosition(plot.right() - shift); break;
        case AxisSide::Top: a.setLinePosition(plot.top() + shift); break;
        case AxisSide::Bottom: a.setLinePosition(plot.bottom() - shift); break;
        }
    }
}

// With check boxes on, inactive series are listed too, so an unticked series keeps its row.
std::vector<Series *> legendSeries(const ChartData &d)
{
    std::vector<Series *> out;
    for (int i = 0; i < d.seriesCount(); ++i) {
        Series *s = d.series(i);
        if (s->showInLegend && (s->active || d.legend.checkBoxes))
            out.push_back(s);
    }
    return out;
}

constexpr double kCheckBox = 11;
constexpr double kScrollBar = 8;

// Places the legend at the top right of `inner` and then narrows `inner` by the legend's width and
// a gap of 6, so the plot gets what is left. The fields are cleared before the early returns, so a
// hidden or empty legend leaves nothing from an earlier layout.
void layoutLegend(ChartData &d, QRectF &inner)
{
    ChartLayout &L = d.layout();
    L.legendItems.clear();
    L.legendEntryCount = 0;
    L.legendFirst = 0;
    L.legendScrollBar = QRectF();
    L.legendRect = QRectF();
    if (!d.legend.visible)
        return;
    const auto entries = legendSeries(d);
    if (entries.empty())
        return;
    const QFontMetricsF fm(toQFont(d.legend.font));
    const double itemHeight = std::max(fm.height(), 12.0) + 2;
    double width = 0;
    for (Series *s : entries) {
        double w = d.legend.symbolWidth + 4 + RichText(s->title, d.legend.font).size().width();
        if (d.legend.checkBoxes)
            w += kCheckBox + 4;
        width = std::max(width, w);
    }
    width += 12;
    // As many entries as the height allows, from the scroll position on.
    L.legendEntryCount = int(entries.size());
    // The 8 is the padding above and below the rows. With a height of 100 and rows of 16, 92 / 16
    // gives 5 rows. At least one row is kept even when none fits.
    const int fit = std::max(1, int((inner.height() - 8) / itemHeight));
    const int shown = std::min(int(entries.size()), fit);
    // Limits the scroll position so that the rows stay filled: with 12 entries and 5 shown the
    // first one is at most 7. As `shown` never exceeds the number of entries, the upper limit is
    // not negative.
    const int first = std::clamp(d.legend.firstItem, 0, int(entries.size()) - shown);
    const double height = shown * itemHeight + 8;
    L.legendFirst = first;
    L.legendScrollBar = QRectF();
    // The scroll bar needs extra width only when some entries do not fit. The width has to be
    // final before the legend's rectangle is placed by its right edge.
    if (shown < int(entries.size()))
        width += kScrollBar;
    L.legendRect = QRectF(inner.right() - width, inner.top(), width, height);
    if (shown < int(entries.size()))
        L.legendScrollBar = QRectF(L.legendRect.right() - kScrollBar, L.legendRect.top() + 1, kScrollBar - 1, height - 2);
    double y = L.legendRect.top() + 4;
    for (int k = first; k < first + shown; ++k) {
        Series *s = entries[std::size_t(k)];
        LegendItem item;
        item.series = s;
        // Without a scroll bar its rectangle is null and has width 0, so the row then keeps the
        // full width inside the padding.
        item.rect = QRectF(L.legendRect.left() + 6, y, width - 12 - L.legendScrollBar.width(), itemHeight);
        if (d.legend.checkBoxes)
            item.checkBox = QRectF(item.rect.left(), y + (itemHeight - kCheckBox) / 2, kCheckBox, kCheckBox);
        L.legendItems.push_back(item);
        y += itemHeight;
    }
    inner.setRight(inner.right() - width - 6);
}

void drawLegend(QPainter &p, const ChartData &d)
{
    const ChartLayout &L = d.layout();
    // An empty item list covers both a hidden legend and one without entries.
    if (L.legendItems.empty())
        return;
    p.setPen(toQPen(d.legend.frame));
    p.setBrush(toQBrush(d.legend.brush));
    p.drawRect(L.legendRect);
    for (const LegendItem &item : L.legendItems) {
        double x = item.rect.left();
        if (d.legend.checkBoxes) {
            p.setPen(QPen(Qt::black));
            p.setBrush(Qt::white);
            p.drawRect(item.checkBox);
            if (item.series->active) {
                const QRectF c = item.checkBox.adjusted(2, 2, -2, -2);
                p.drawLine(QPointF(c.left(), c.center().y()), QPointF(c.center().x(), c.bottom()));
                p.drawLine(QPointF(c.center().x(), c.bottom()), QPointF(c.right(), c.top()));
            }
            x += kCheckBox + 4;
        }
        const QRectF symbol(x, item.rect.top() + 2, d.legend.symbolWidth, item.rect.height() - 4);
        item.series->drawLegendSymbol(p, symbol);
        const RichText text(item.series->title, d.legend.font);
        text.draw(p, QPointF(symbol.right() + 4, item.rect.center().y() - text.size().height() / 2));
    }
    if (!L.legendScrollBar.isNull() && L.legendEntryCount > 0) {
        // The thumb spans the shown part of the entries.
        const QRectF &bar = L.legendScrollBar;
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(230, 230, 230));
        p.drawRect(bar);
        // Height of the bar per entry. A bar of 120 with 12 entries gives 10 each, so with 5 rows
        // shown from index 3 the thumb starts at 30 and is 50 long. It never gets shorter than 4
        // pixels.
        const double per = bar.height() / L.legendEntryCount;
        p.setBrush(QColor(150, 150, 150));
        p.drawRect(QRectF(bar.left() + 1, bar.top() + L.legendFirst * per, bar.width() - 2,
                          std::max(4.0, per * double(L.legendItems.size()))));
    }
}

// Aligns the text by the same arithmetic as turnedTextRect, so a change to one has to be made in
// the other, or the reported rectangles drift from the drawn texts. It measures with the painter's
// current font, which the caller has to set first.
void drawText(QPainter &p, const QString &text, const QPointF &anchor, double angle,
              Qt::Alignment align)
{
    const QFontMetricsF fm(p.font());
    const double w = fm.horizontalAdvance(text);
    const double h = fm.height();
    p.save();
    p.translate(anchor);
    if (angle != 0)
        p.rotate(-angle);
    double x = -w / 2;
    double y = -h / 2;
    if (align & Qt::AlignLeft)
        x = 0;
    if (align & Qt::AlignRight)
        x = -w;
    if (align & Qt::AlignTop)
        y = 0;
    if (align & Qt::AlignBottom)
        y = -h;
    // Qt places text by its baseline, so the ascent is added to the top of the box.
    p.drawText(QPointF(x, y + fm.ascent()), text);
    p.restore();
}

// Draws the axis as a band of alternating black and white pieces that change at each label. With
// an axis from 0 to 100 and labels at 20 and 60 the pieces are 0 to 20 black, 20 to 60 white and
// 60 to 100 black.
void drawRuler(QPainter &p, const Axis &a, const std::vector<AxisLabel> &labels)
{
    if (labels.empty())
        return;
    const double w = std::max(1, a.pen.width);
    const double start = a.IStartPos();
    const double end = a.IEndPos();
    std::vector<double> cuts;
    for (const AxisLabel &l : labels) {
        if (l.pixel >= start - 2 && l.pixel <= end + 2)
            cuts.push_back(l.pixel);
    }
    // Labels may come in falling pixel order, for instance on a vertical axis, and unsorted cuts
    // would give pieces of negative length.
    std::sort(cuts.begin(), cuts.end());
    std::vector<double> edges;
    // Both ends of the axis are added so that the parts before the first label and after the last
    // are drawn as well.
    edges.push_back(start);
    edges.insert(edges.end(), cuts.begin(), cuts.end());
    edges.push_back(end);
    p.setPen(QPen(Qt::black, 1));
    const double line = a.linePosition();
    for (std::size_t i = 0; i + 1 < edges.size(); ++i) {
        p.setBrush(i % 2 == 0 ? Qt::black : Qt::white);
        const double a0 = edges[i];
        const double a1 = edges[i + 1];
        if (a.Horizontal)
            p.drawRect(QRectF(a0, line - w, a1 - a0, 2 * w));
        else
            p.drawRect(QRectF(line - w, a0, 2 * w, a1 - a0));
    }
}

void drawGrid(QPainter &p, const ChartData &d)
{
    const QRectF plot = d.layout().plotRect;
    for (const AxisSide side : kSides) {
        if (!d.layout().axisDrawn[std::size_t(side)])
            continue;
        const Axis &a = d.axis(side);
        const auto labels = a.tickLabels();
        auto line = [&](double pix) {
            if (a.Horizontal)
                p.drawLine(QPointF(pix, plot.top()), QPointF(pix, plot.bottom()));
            else
                p.drawLine(QPointF(plot.left(), pix), QPointF(plot.right(), pix));
        };
        // Minor lines go first, so that the major ones lie on top where they meet.
        if (a.minorGridPen.visible) {
            p.setPen(toQPen(a.minorGridPen));
            for (const double v : a.minorTickValues(labels))
                line(a.valueToPixel(v));
        }
        if (a.gridPen.visible) {
            p.setPen(toQPen(a.gridPen));
            for (const AxisLabel &l : labels) {
                // Strictly between the ends: a line on the border of the axis range is left out.
                if (l.pixel > a.IStartPos() && l.pixel < a.IEndPos())
                    line(l.pixel);
            }
        }
    }
}

// Draws the line, ticks, ruler, labels and title of one axis. Ticks and labels use the same label
// list, so they share their positions, and those off the axis are skipped for both.
void drawAxis(QPainter &p, const Axis &a)
{
    const AxisTextPlaces places = axisTextPlaces(a);
    const auto &labels = places.labels;
    const double start = a.IStartPos();
    const double end = a.IEndPos();
    auto point = [&](double along, double off) { return axisPoint(a, along, off); };

    if (a.pen.visible) {
        p.setPen(toQPen(a.pen));
        p.drawLine(point(start, 0), point(end, 0));
    }
    auto inside = [&](double pix) { return insideAxis(a, pix); };
    if (a.ticksPen.visible && a.TickLength > 0) {
        p.setPen(toQPen(a.ticksPen));
        for (const AxisLabel &l : labels) {
            if (inside(l.pixel))
                p.drawLine(point(l.pixel, 0), point(l.pixel, a.TickLength));
        }
    }
    if (a.innerTicksPen.visible && a.TickInnerLength > 0) {
        p.setPen(toQPen(a.innerTicksPen));
        for (const AxisLabel &l : labels) {
            // The minus sign turns the tick into the plot.
            if (inside(l.pixel))
                p.drawLine(point(l.pixel, 0), point(l.pixel, -a.TickInnerLength));
        }
    }
    if (a.minorTicksPen.visible && a.MinorTickLength > 0) {
        p.setPen(toQPen(a.minorTicksPen));
        for (const double v : a.minorTickValues(labels)) {
            const double pix = a.valueToPixel(v);
            if (inside(pix))
                p.drawLine(point(pix, 0), point(pix, a.MinorTickLength));
        }
    }
    if (a.DrawRuler)
        drawRuler(p, a, labels);

    if (!places.shownLabels.empty()) {
        // The font has to be set before drawText, which measures with it.
        p.setFont(toQFont(a.labelsFont));
        p.setPen(toQColor(a.labelsFont.color));
        const Qt::Alignment align = labelAlignment(a);
        for (std::size_t i = 0; i < places.shownLabels.size(); ++i)
            drawText(p, fontText(a.labelsFont, places.labels[places.shownLabels[i]].text), places.labelAnchors[i],
                     a.LabelsAngle, align);
    }
    // A room above 0 means the title runs alongside the axis. Otherwise endTitle decides whether
    // there is one at an end; that one is measured and drawn unturned.
    if (places.titleRoom > 0) {
        const RichText title(a.titleCaption, a.titleFont);
        title.drawCentered(p, places.titleCentre, a.titleAngle);
    } else if (const auto t = endTitle(a)) {
        RichText(a.titleCaption, a.titleFont).drawCentered(p, endTitleCentre(a, *t), 0);
    }
}

} // namespace

// Computes all positions for drawing the chart in `rect`. Besides the layout it changes the axes'
// pixel ranges and scales, so laying out for another size affects every later value conversion
// until the chart is laid out again.
void layoutChart(ChartData &d, const QRectF &rect)
{
    d.adjustAxes();
    ChartLayout &L = d.layout();
    L.chartRect = rect;
    QRectF inner = rect.adjusted(d.MarginLeft, d.MarginTop, -d.MarginRight, -d.MarginBottom);

    // Reset first: paint() draws the title only when this rectangle is not null.
    L.titleRect = QRectF();
    if (d.title.visible && !d.title.text.isEmpty()) {
        const QSizeF s = RichText(d.title.text, d.title.font).size();
        L.titleRect = QRectF(inner.left(), inner.top(), inner.width(), s.height());
        inner.setTop(inner.top() + s.height() + 4);
    }
    // Comes after the title, so the legend starts below it, and before the axes, which share the
    // narrowed rectangle.
    layoutLegend(d, inner);

    for (const AxisSide side : kSides)
        L.axisDrawn[std::size_t(side)] = axisShown(d, side);

    // Two passes: the labels' room depends on the pixel length, which depends on the room.
    // The reserved room must fit inside the margins, the room the texts really take inside the
    // chart (labels wider than their reserved room reach into the margin).
    QRectF plot = inner;
    // Indexed by the value of AxisSide; the sums below take 0 as left, 1 as right, 2 as top and 3
    // as bottom.
    std::array<double, 4> room{};
    std::array<double, 4> drawnRoom{};
    // The first pass measures against the whole inner rectangle, the second against the plot that
    // the first one found.
    for (int pass = 0; pass < 2; ++pass) {
        setRanges(d, plot);
        d.equalizeScales();
        for (const AxisSide side : kSides) {
            const std::size_t i = std::size_t(side);
            const Axis &a = d.axis(side);
            const auto labels = L.axisDrawn[i] ? a.tickLabels() : std::vector<AxisLabel>();
            // Assigned anew in each pass, so the room added for end titles below does not pile up.
            room[i] = L.axisDrawn[i] ? across(a, labels, false) : 0;
            drawnRoom[i] = L.axisDrawn[i] ? across(a, labels, true) : 0;
        }
        // Titles at the ends of their axes need room beyond the plot on that side.
        for (const AxisSide side : kSides) {
            if (!L.axisDrawn[std::size_t(side)])
                continue;
            if (const auto t = endTitle(d.axis(side))) {
                const std::size_t j = std::size_t(t->beyond);
                // The larger room is taken, not the sum, because an end title shares the strip
                // with the axis on that side.
                room[j] = std::max(room[j], t->room);
                drawnRoom[j] = std::max(drawnRoom[j], t->room);
            }
        }
        // Whole pixels: axis lines, grid and points fall on pixel rows and columns.
        const double ownLeft = std::ceil(std::max(inner.left() + room[0], rect.left() + drawnRoom[0]));
        // The stricter of two limits wins. With the chart's top at 0, a top margin of 10, a
        // reserved room of 30.4 and a drawn room of 45, the limits are 40.4 and 45, so the plot
        // starts at 45. Left and top round up, right and bottom round down, so rounding never
        // takes room from the texts.
        const double top = std::ceil(std::max(inner.top() + room[2], rect.top() + drawnRoom[2]));
        const double ownRight = std::floor(std::min(inner.right() - room[1], rect.right() - drawnRoom[1]));
        const double bottom = std::floor(std::min(inner.bottom() - room[3], rect.bottom() - drawnRoom[3]));
        // Taken before the column insets are applied below, so both values hold the room that this
        // chart's own texts and axes ask for.
        L.ownLeftInset = ownLeft - rect.left();
        L.ownRightInset = rect.right() - ownRight;
        const double left = std::max(ownLeft, std::ceil(rect.left() + std::max(0.0, d.ColumnLeftInset)));
        // The column insets can only push the plot's sides inwards. With an own left side at 47
        // and the chart's left at 0, a ColumnLeftInset of 60 moves the side to 60, while one of 40
        // leaves it at 47. Negative insets count as 0.
        const double right = std::min(ownRight, std::floor(rect.right() - std::max(0.0, d.ColumnRightInset)));
        // A chart too small for its texts still gets a plot of at least 1 by 1 pixel.
        plot = QRectF(left, top, std::max(1.0, right - left), std::max(1.0, bottom - top));
    }
    // The last pass changed the plot after the ranges were set, so they are set once more for the
    // final rectangle.
    setRanges(d, plot);
    d.equalizeScales();
    L.plotRect = plot;
    for (const AxisSide side : kSides) {
        const std::size_t i = std::size_t(side);
        const Axis &a = d.axis(side);
        // The band covers the drawn room as well, so labels that outgrow their reserved size still
        // lie inside it. It starts at the axis line, which may have been shifted into the plot.
        const double r = std::max(room[i], drawnRoom[i]);
        const double line = a.linePosition();
        switch (side) {
        case AxisSide::Left: L.axisBands[i] = QRectF(line - r, a.IStartPos(), r, a.IEndPos() - a.IStartPos()); break;
        case AxisSide::Right: L.axisBands[i] = QRectF(line, a.IStartPos(), r, a.IEndPos() - a.IStartPos()); break;
        case AxisSide::Top: L.axisBands[i] = QRectF(a.IStartPos(), line - r, a.IEndPos() - a.IStartPos(), r); break;
        case AxisSide::Bottom: L.axisBands[i] = QRectF(a.IStartPos(), line, a.IEndPos() - a.IStartPos(), r); break;
        }
    }
}

// Gives the rectangles of the texts as drawAxis places them, with the same anchors, angles and
// alignment. It needs a finished layout; an axis that is not drawn gives an empty result.
AxisTextRects axisTextRects(const ChartData &d, AxisSide side)
{
    AxisTextRects out;
    if (!d.layout().axisDrawn[std::size_t(side)])
        return out;
    const Axis &a = d.axis(side);
    const AxisTextPlaces places = axisTextPlaces(a);
    const QFontMetricsF fm(toQFont(a.labelsFont));
    const Qt::Alignment align = labelAlignment(a);
    for (std::size_t i = 0; i < places.shownLabels.size(); ++i) {
        const QSizeF size(fm.horizontalAdvance(fontText(a.labelsFont, places.labels[places.shownLabels[i]].text)),
                          fm.height());
        out.labels.push_back(turnedTextRect(size, places.labelAnchors[i], a.LabelsAngle, align));
    }
    if (places.titleRoom > 0) {
        const QSizeF size = RichText(a.titleCaption, a.titleFont).size();
        out.title = turnedTextRect(size, places.titleCentre, a.titleAngle, {});
    } else if (const auto t = endTitle(a)) {
        const QSizeF size = RichText(a.titleCaption, a.titleFont).size();
        out.title = turnedTextRect(size, endTitleCentre(a, *t), 0, {});
    }
    return out;
}

// Lays the chart out for `rect` and draws it from back to front. The layout stays in the chart
// data afterwards, so a caller that paints at a foreign size has to restore it.
void paint(QPainter &p, ChartData &d, const QRectF &rect)
{
    layoutChart(d, rect);
    const ChartLayout &L = d.layout();
    p.save();
    // The plot's edges lie on whole pixels, so lines stay sharp without antialiasing; only texts
    // are smoothed.
    p.setRenderHint(QPainter::Antialiasing, false);
    p.setRenderHint(QPainter::TextAntialiasing, true);
    p.fillRect(rect, toQColor(d.color));
    if (d.OnBeforeDraw)
        d.OnBeforeDraw(p, d);

    if (d.plotBrush.style != BrushStyle::Clear)
        p.fillRect(L.plotRect, toQBrush(d.plotBrush));
    if (d.OnAfterPlotBackground)
        d.OnAfterPlotBackground(p, d);

    // Called exactly once, either before the images and series or after them, as AxisBehind says.
    auto gridAndAxes = [&] {
        drawGrid(p, d);
        for (const AxisSide side : kSides) {
            if (L.axisDrawn[std::size_t(side)])
                drawAxis(p, d.axis(side));
        }
    };
    if (d.AxisBehind)
        gridAndAxes();

    // Called twice, and drawAfterSeries sorts each active image into one of the two calls, so none
    // is drawn twice.
    auto images = [&](bool afterSeries) {
        for (int i = 0; i < d.imageCount(); ++i) {
            ImageItem *im = d.image(i);
            if (im->active && im->drawAfterSeries == afterSeries)
                im->draw(p, d.axis(im->horizAxis), d.axis(im->vertAxis), L.plotRect);
        }
    };
    images(false);
    // Shared by all series, so a mark can avoid those of series drawn before it.
    std::vector<QRectF> takenMarks;
    // Each shown series with its context, clipped to the plot.
    const auto eachShownSeries = [&](const std::function<void(const Series &, DrawContext &)> &draw) {
        for (int i = 0; i < d.seriesCount(); ++i) {
            const Series *s = d.series(i);
            if (!s->active)
                continue;
            p.save();
            // A line on the plot's right or bottom edge fills the pixel just beyond the rectangle.
            // With a plot from 50 to 450 the clip has to reach 451 to keep it.
            p.setClipRect(L.plotRect.adjusted(0, 0, 1, 1), Qt::IntersectClip);
            DrawContext ctx = d.drawContext(*s);
            if (d.MarksNoOverlap)
                ctx.takenMarks = &takenMarks;
            draw(*s, ctx);
            p.restore();
        }
    };
    const bool marksLater = d.MarksNoOverlap && d.MarksClearOfCurves;
    eachShownSeries([&](const Series &s, DrawContext &ctx) {
        ctx.marksLater = marksLater;
        s.draw(p, ctx);
    });
    if (marksLater) {
        // Every curve is down before any mark looks for a free place beside its point.
        std::vector<QLineF> lines;
        std::vector<QRectF> markers;
        // This runs over all series before the first mark is drawn. Collecting and drawing in one
        // run would hide the curves of later series from the marks of earlier ones.
        eachShownSeries([&](const Series &s, DrawContext &ctx) { s.collectCurveInk(ctx, lines, markers); });
        eachShownSeries([&](const Series &s, DrawContext &ctx) {
            ctx.curveLines = &lines;
            ctx.curveMarkers = &markers;
            s.drawMarks(p, ctx);
        });
    }
    // Moved only after the last mark is drawn. It replaces the boxes of the previous painting, and
    // is empty when MarksNoOverlap is off.
    d.layout().markBoxes = std::move(takenMarks);
    images(true);

    if (!d.AxisBehind)
        gridAndAxes();

    if (d.plotFrame.visible) {
        p.setPen(toQPen(d.plotFrame));
        // Without this the brush left by earlier drawing would fill the rectangle and cover the
        // curves.
        p.setBrush(Qt::NoBrush);
        p.drawRect(L.plotRect);
    }
    if (!L.titleRect.isNull()) {
        const RichText title(d.title.text, d.title.font);
        title.drawCentered(p, L.titleRect.center());
    }
    drawLegend(p, d);
    if (d.OnAfterDraw)
        d.OnAfterDraw(p, d);
    // Undoes the render hints and whatever pens, brushes or clips were left set, including those
    // from the handlers.
    p.restore();
}

} // namespace kestrane::plot
