/*
 * Stores the points of chart series and draws, measures and hit-tests them as lines, markers,
 * areas, vertical lines or map shapes. Point data sits in parallel arrays that share one index,
 * and the extents computed from it leave out points that cannot be placed. Drawing and hit testing
 * both go through the scales in DrawContext and round to whole pixels, so a click is compared with
 * the place where the point was painted. Marks can also share a list of taken boxes in the
 * context, through which they avoid each other across calls.
 */
#include "charts/plot/series.h"

#include <QLinearGradient>
#include <QPaintEngine>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

namespace kestrane::plot {

namespace {

bool placeable(double v)
{
    return std::isfinite(v) && !isMissing(v);
}

// Halves go up on both sides of zero: 2.5 gives 3 and -2.5 gives -2. std::round would give -3 for
// the latter and make the spacing uneven around pixel 0.
double snap(double pixel)
{
    return std::floor(pixel + 0.5);
}

// Smallest and largest of the first values of `n` pairs whose both values can be placed.
template <typename Pair> bool extentOf(int n, Pair pair, double &lo, double &hi)
{
    // While this is false, lo and hi hold whatever the caller put there. The first usable pair
    // overwrites them, and without one they stay untouched and the result is false, so callers
    // must check it before using the range.
    bool any = false;
    for (int i = 0; i < n; ++i) {
        const auto [v, other] = pair(i);
        // The second value counts too: a point with a good x but a missing y is not drawn and must
        // not widen the x range.
        if (!placeable(v) || !placeable(other))
            continue;
        lo = any ? std::min(lo, v) : v;
        hi = any ? std::max(hi, v) : v;
        any = true;
    }
    return any;
}

double segmentDistance(const QPointF &p, const QPointF &a, const QPointF &b)
{
    const QPointF d = b - a;
    const double len2 = d.x() * d.x() + d.y() * d.y();
    double t = 0;
    // Projects p onto the line and clamps to the segment's ends. For a = (0,0), b = (10,0) and p =
    // (13,4), t is 1.3, clamped to 1, so the nearest point is b and the distance 5. With a and b
    // equal, t stays 0 and the distance to a results.
    if (len2 > 0)
        t = std::clamp(((p.x() - a.x()) * d.x() + (p.y() - a.y()) * d.y()) / len2, 0.0, 1.0);
    const QPointF q = a + t * d;
    return std::hypot(p.x() - q.x(), p.y() - q.y());
}

} // namespace

Series::Series() = default;
Series::~Series() = default;

int Series::addXY(double x, double y, const QString &label, int pointColor)
{
    m_x.push_back(x);
    m_y.push_back(y);
    m_labels.push_back(label);
    m_colors.push_back(pointColor);
    // Every value list grows along with the points, taking its pending value for the new one, so
    // index i means the same point in all the arrays.
    for (ValueList &l : m_lists)
        l.values.push_back(l.pending);
    return count() - 1;
}

void Series::clear()
{
    m_x.clear();
    m_y.clear();
    m_labels.clear();
    m_colors.clear();
    // Only the values go; the lists and their names stay, and points added later fill them again.
    for (ValueList &l : m_lists)
        l.values.clear();
}

void Series::deletePoint(int index)
{
    if (index < 0 || index >= count())
        return;
    const auto i = std::ptrdiff_t(index);
    m_x.erase(m_x.begin() + i);
    m_y.erase(m_y.begin() + i);
    m_labels.erase(m_labels.begin() + i);
    m_colors.erase(m_colors.begin() + i);
    for (ValueList &l : m_lists) {
        // A list can be shorter than the point arrays, as its values are reachable through
        // valueList; erasing past its end would be undefined.
        if (i < std::ptrdiff_t(l.values.size()))
            l.values.erase(l.values.begin() + i);
    }
}

// The index is not checked and must lie in 0 to count() - 1. Label, colour and value lists of the
// point keep their contents.
void Series::setXY(int i, double x, double y)
{
    m_x[std::size_t(i)] = x;
    m_y[std::size_t(i)] = y;
}

// Only the default colour falls back to the series colour. kColorNone is passed through, which
// lets VerticalLineSeries recognise a hidden line by it.
int Series::valueColor(int i) const
{
    const int c = m_colors[std::size_t(i)];
    return c == kColorDefault ? color : c;
}

// A null point keeps its index but is neither drawn nor hit, and it breaks the line. Colour none
// hides a point this way without touching its values.
bool Series::isNull(int i) const
{
    return m_colors[std::size_t(i)] == kColorNone || !placeable(xValue(i)) || !placeable(yValue(i));
}

int Series::addValueList(const QString &name)
{
    ValueList l;
    l.name = name;
    // Points that exist already get 0, so the new list is aligned with them from the start.
    l.values.assign(m_x.size(), 0.0);
    m_lists.push_back(std::move(l));
    // This is the position among all the lists. It is not the index valueList expects, which
    // counts only lists of the same name.
    return int(m_lists.size()) - 1;
}

ValueList *Series::valueList(const QString &name, int index)
{
    for (ValueList &l : m_lists) {
        // The index is lowered only on a name match, because && stops before it otherwise. With
        // index 1 the first match compares 1 and leaves 0, and the second match is returned. A
        // negative index finds nothing.
        if (l.name == name && index-- == 0)
            return &l;
    }
    return nullptr;
}

const ValueList *Series::valueList(const QString &name, int index) const
{
    // The cast only avoids a second copy of the search, which modifies nothing in the series.
    return const_cast<Series *>(this)->valueList(name, index);
}

bool Series::extentX(double &lo, double &hi) const
{
    return extentOf(count(), [this](int i) { return std::make_pair(xValue(i), yValue(i)); }, lo, hi);
}

bool Series::extentY(double &lo, double &hi) const
{
    return extentOf(count(), [this](int i) { return std::make_pair(yValue(i), xValue(i)); }, lo, hi);
}

QPointF Series::toPixel(int i, const DrawContext &ctx) const
{
    // Whole pixels, as the axes' calcPosValue gives them: a point lies exactly on its pixel.
    return {snap(ctx.horiz.valueToPixel(xValue(i))), snap(ctx.vert.valueToPixel(yValue(i)))};
}

std::vector<QPolygonF> Series::runs(const DrawContext &ctx) const
{
    // Starts with one empty run so that back() is valid throughout. For the points A, B, null,
    // null, C the result is AB and C: the second null finds an empty run and opens no other. The
    // last run can be empty, or hold a single point, so callers check the size.
    std::vector<QPolygonF> out(1);
    for (int i = 0; i < count(); ++i) {
        if (isNull(i)) {
            if (!out.back().isEmpty())
                out.emplace_back();
            continue;
        }
        out.back() << toPixel(i, ctx);
    }
    return out;
}

QString Series::markText(int i) const
{
    // Small values keep their significant digits: a TEM reading of 3.2e-5 does not read "0".
    const QString y = valueText(yValue(i), QStringLiteral("##0.###"));
    const QString x = valueText(xValue(i), QStringLiteral("##0.###"));
    const QString &l = label(i);
    // Styles built on the label fall back to the plain y value when the point has none, so the
    // mark does not come out blank.
    switch (marks.style) {
    case MarksStyle::Label:
    case MarksStyle::Legend: return l.isEmpty() ? y : l;
    case MarksStyle::LabelValue:
    case MarksStyle::LabelPercent:
    case MarksStyle::LabelPercentTotal: return l.isEmpty() ? y : l + QLatin1Char(' ') + y;
    case MarksStyle::XValue: return x;
    case MarksStyle::XY: return x + QLatin1Char(' ') + y;
    default: return y;
    }
}

// Gives the default box of a mark, centred above its point with the arrow length between them, and
// hands back the text to draw. For a point at (100,50), arrow length 10, text 36 wide and font
// height 14, the box starts at (80,24) and measures 40 by 16. A null box means that there is no
// mark.
QRectF Series::markBox(int i, const DrawContext &ctx, const QFontMetricsF &fm, QString &text) const
{
    if (isNull(i))
        return {};
    text = fontText(marks.font, markText(i));
    if (text.isEmpty())
        return {};
    const QPointF c = toPixel(i, ctx);
    const QPointF top(c.x(), c.y() - marks.arrowLength);
    const double w = fm.horizontalAdvance(text) + 4;
    const double h = fm.height() + 2;
    return {top.x() - w / 2, top.y() - h, w, h};
}

int Series::marksHitTest(const QPointF &pixel, const DrawContext &ctx) const
{
    if (!marks.visible)
        return -1;
    const QFontMetricsF fm(toQFont(marks.font));
    // The same step as in drawMarks, so that points whose marks are skipped there cannot be hit.
    // The lower bound of 1 keeps a zero or negative setting from looping forever.
    const int every = std::max(1, marks.drawEvery);
    for (int i = 0; i < count(); i += every) {
        QString text;
        if (markBox(i, ctx, fm, text).contains(pixel))
            return i;
    }
    return -1;
}

namespace {

// Whether the segment a–b passes through the rectangle (Liang–Barsky clipping).
bool segmentCrosses(const QLineF &s, const QRectF &r)
{
    const double dx = s.dx(), dy = s.dy();
    double t0 = 0, t1 = 1;
    // For the edges left, right, top and bottom, the point at parameter t lies on the inner side
    // when p * t <= q. Each edge thus cuts the range t0 to t1, and the segment crosses the box if
    // something remains of it.
    const double p[4] = {-dx, dx, -dy, dy};
    const double q[4] = {s.x1() - r.left(), r.right() - s.x1(), s.y1() - r.top(), r.bottom() - s.y1()};
    for (int k = 0; k < 4; ++k) {
        // Parallel to this edge, the segment is wholly on one side of it; dividing by p would
        // fail, and only the sign of q matters.
        if (p[k] == 0) {
            if (q[k] < 0)
                return false;
            continue;
        }
        const double t = q[k] / p[k];
        // A negative p means the segment enters through this edge, a positive one that it leaves.
        // From (0,5) to (20,5) with a box from x 10 to 15, the left edge raises t0 to 0.5 and the
        // right one lowers t1 to 0.75, so it crosses.
        if (p[k] < 0)
            t0 = std::max(t0, t);
        else
            t1 = std::min(t1, t);
        if (t0 > t1)
            return false;
    }
    return true;
}

// The first place around point c for a mark box of `size` that stays inside the plot and covers
// no curve, marker or mark drawn before it; a null box when there is none.
QRectF freeMarkPlace(const QPointF &c, const QSizeF &size, double gap, const DrawContext &ctx)
{
    const double w = size.width(), h = size.height();
    // The order is the order of preference: the four sides come first, then the corners, upper
    // before lower and right before left.
    const QPointF corners[] = {
        {c.x() - w / 2, c.y() - gap - h}, // above
        {c.x() - w / 2, c.y() + gap},     // below
        {c.x() + gap, c.y() - h / 2},     // right
        {c.x() - gap - w, c.y() - h / 2}, // left
        {c.x() + gap, c.y() - gap - h},   {c.x() - gap - w, c.y() - gap - h},
        {c.x() + gap, c.y() + gap},       {c.x() - gap - w, c.y() + gap},
    };
    const QRectF inside = ctx.plot.adjusted(1, 1, -1, -1);
    for (const QPointF &corner : corners) {
        const QRectF box(corner, size);
        if (!inside.contains(box))
            continue;
        const auto hits = [&box](const QRectF &r) { return r.intersects(box); };
        if (ctx.takenMarks && std::any_of(ctx.takenMarks->begin(), ctx.takenMarks->end(), hits))
            continue;
        // curveMarkers and curveLines are used without a test, so the caller must have both set.
        // takenMarks is optional.
        if (std::any_of(ctx.curveMarkers->begin(), ctx.curveMarkers->end(), hits))
            continue;
        if (std::any_of(ctx.curveLines->begin(), ctx.curveLines->end(),
                        [&box](const QLineF &l) { return segmentCrosses(l, box); }))
            continue;
        return box;
    }
    return {};
}

} // namespace

// The base series reports no ink, so marks are kept clear only of those series types that override
// this.
void Series::collectCurveInk(const DrawContext &, std::vector<QLineF> &, std::vector<QRectF> &) const { }

void Series::drawMarks(QPainter &p, const DrawContext &ctx) const
{
    // With marksLater set nothing is drawn here; the marks then need a call of their own with the
    // flag off, which can come after all curves are known.
    if (!marks.visible || ctx.marksLater)
        return;
    const QFont font = toQFont(marks.font);
    const QFontMetricsF fm(font);
    p.save();
    p.setFont(font);
    const int every = std::max(1, marks.drawEvery);
    // Selects between three ways of placing: with the curves' ink known, a free place is searched;
    // with only takenMarks, the default box is moved into the plot and dropped on overlap; with
    // neither, the default box is used as it is.
    const bool clearOfCurves = ctx.curveLines && ctx.curveMarkers;
    for (int i = 0; i < count(); i += every) {
        QString text;
        QRectF box = markBox(i, ctx, fm, text);
        if (box.isNull())
            continue;
        if (clearOfCurves) {
            // The gap clears the point's own marker: a radius of 4 and an arrow length of 10 keep
            // the box 15 pixels away. A negative arrow length counts as 0.
            box = freeMarkPlace(toPixel(i, ctx), box.size(), markerRadius() + 1 + std::max(0, marks.arrowLength), ctx);
            if (box.isNull())
                continue;
            // Recorded so that the marks drawn next keep off this one. Earlier points therefore
            // win the place over later ones.
            if (ctx.takenMarks)
                ctx.takenMarks->push_back(box);
        } else if (ctx.takenMarks) {
            // Readable marks: a mark by the plot's edge is moved in rather than cut off.
            const QRectF &in = ctx.plot;
            // The inner max keeps the upper limit from falling below the lower one, which
            // std::clamp does not allow. A box wider than the plot is then aligned to the left
            // edge, and one too high to the top.
            box.moveLeft(std::clamp(box.left(), in.left() + 1, std::max(in.left() + 1, in.right() - box.width())));
            box.moveTop(std::clamp(box.top(), in.top() + 1, std::max(in.top() + 1, in.bottom() - box.height())));
            const auto &taken = *ctx.takenMarks;
            if (std::any_of(taken.begin(), taken.end(), [&](const QRectF &r) { return r.intersects(box); }))
                continue;
            ctx.takenMarks->push_back(box);
        }
        const QPointF c = toPixel(i, ctx);
        const QPointF top(c.x(), c.y() - marks.arrowLength);
        // No arrow when the place was searched, as the box may then lie beside or below the point
        // while the arrow always runs upwards.
        if (marks.arrowLength > 0 && marks.arrow.visible && !clearOfCurves) {
            p.setPen(toQPen(marks.arrow));
            p.drawLine(c, top);
        }
        if (!marks.transparent) {
            p.setPen(toQPen(marks.pen));
            p.setBrush(toQBrush(marks.brush, marks.color));
            p.drawRect(box);
        }
        p.setPen(toQColor(marks.font.color));
        p.drawText(box, Qt::AlignCenter, text);
    }
    p.restore();
}

void Series::drawPointer(QPainter &p, const Pointer &ptr, const QPointF &c, int fill) const
{
    // The sizes are half extents: 3 gives a marker 6 pixels across, centred on the point.
    const double h = ptr.horizSize;
    const double v = ptr.vertSize;
    // A colour set on the pointer itself outranks the one passed in, which the line series takes
    // from the point.
    const int fillColor = ptr.color != kColorDefault ? ptr.color : fill;
    p.setPen(toQPen(ptr.pen));
    p.setBrush(toQBrush(ptr.brush, fillColor));
    const double x = c.x();
    const double y = c.y();
    switch (ptr.style) {
    case PointerStyle::Rectangle: p.drawRect(QRectF(x - h, y - v, 2 * h, 2 * v)); break;
    case PointerStyle::Circle: p.drawEllipse(QRectF(x - h, y - v, 2 * h, 2 * v)); break;
    case PointerStyle::Triangle:
        p.drawPolygon(QPolygonF({{x - h, y + v}, {x + h, y + v}, {x, y - v}}));
        break;
    case PointerStyle::DownTriangle:
        p.drawPolygon(QPolygonF({{x - h, y - v}, {x + h, y - v}, {x, y + v}}));
        break;
    case PointerStyle::LeftTriangle:
        p.drawPolygon(QPolygonF({{x + h, y - v}, {x + h, y + v}, {x - h, y}}));
        break;
    case PointerStyle::RightTriangle:
        p.drawPolygon(QPolygonF({{x - h, y - v}, {x - h, y + v}, {x + h, y}}));
        break;
    case PointerStyle::Diamond:
        p.drawPolygon(QPolygonF({{x, y - v}, {x + h, y}, {x, y + v}, {x - h, y}}));
        break;
    case PointerStyle::Cross:
    case PointerStyle::DiagCross:
    case PointerStyle::Star: {
        // Line-only markers take the fill colour, as the pen would hide them otherwise.
        QPen pen = toQPen(ptr.pen, fillColor);
        if (pen.style() == Qt::NoPen)
            pen = QPen(toQColor(fillColor));
        p.setPen(pen);
        // The star is both crosses on top of each other, so each block leaves out only the one
        // style that lacks its strokes.
        if (ptr.style != PointerStyle::DiagCross) {
            p.drawLine(QPointF(x - h, y), QPointF(x + h, y));
            p.drawLine(QPointF(x, y - v), QPointF(x, y + v));
        }
        if (ptr.style != PointerStyle::Cross) {
            p.drawLine(QPointF(x - h, y - v), QPointF(x + h, y + v));
            p.drawLine(QPointF(x - h, y + v), QPointF(x + h, y - v));
        }
        break;
    }
    case PointerStyle::SmallDot:
        // A dot is drawn by the pen alone, hence the fill colour goes into the pen; the marker
        // sizes play no part.
        p.setPen(toQColor(fillColor));
        p.drawPoint(QPointF(x, y));
        break;
    case PointerStyle::Nothing: break;
    }
}

bool Series::pointHit(const QPointF &pixel, const DrawContext &ctx, double radius, int &index) const
{
    // Runs backwards because later points are painted over earlier ones, so the topmost of several
    // overlapping markers is found. The hit area is a square of the given radius, and index is
    // written only on success.
    for (int i = count() - 1; i >= 0; --i) {
        if (isNull(i))
            continue;
        const QPointF c = toPixel(i, ctx);
        if (std::fabs(c.x() - pixel.x()) <= radius && std::fabs(c.y() - pixel.y()) <= radius) {
            index = i;
            return true;
        }
    }
    return false;
}

bool Series::insideHit(const QPointF &pixel, const DrawContext &ctx) const
{
    // Null points are left out without splitting the outline, unlike in runs, so the area closes
    // straight across a gap. Fewer than three points enclose nothing.
    QPolygonF poly;
    for (int i = 0; i < count(); ++i) {
        if (!isNull(i))
            poly << toPixel(i, ctx);
    }
    return poly.size() >= 3 && poly.containsPoint(pixel, Qt::OddEvenFill);
}

SeriesHit Series::hitTest(const QPointF &pixel, const DrawContext &ctx) const
{
    SeriesHit hit;
    int index = -1;
    if (pointHit(pixel, ctx, 3, index))
        hit.index = index;
    else if (ClickInside && insideHit(pixel, ctx))
        hit.index = -999;
    return hit;
}

void Series::drawLegendSymbol(QPainter &p, const QRectF &r) const
{
    p.setPen(toQPen(pen));
    p.setBrush(toQBrush(brush, color));
    p.drawRect(r.adjusted(2, 2, -2, -2));
}

// ---------------------------------------------------------------------------------------------

LineSeries::LineSeries()
{
    pointer.visible = false;
}

void LineSeries::drawLine(QPainter &p, const DrawContext &ctx) const
{
    if (!linePen.visible || linePen.style == PenStyle::Clear || count() < 2)
        return;
    // Without a handler or point colours of its own, the line goes out as one polyline per run,
    // which keeps joins and dash patterns continuous. Colour none does not count as a point colour
    // here, since such points are null and only break the run.
    bool plain = !OnPointPen;
    for (int i = 0; plain && i < count(); ++i)
        plain = m_colors[std::size_t(i)] == kColorDefault || m_colors[std::size_t(i)] == kColorNone;
    p.setBrush(Qt::NoBrush);
    if (plain) {
        p.setPen(toQPen(linePen, color));
        for (const QPolygonF &run : runs(ctx)) {
            if (run.size() >= 2)
                p.drawPolyline(run);
        }
        return;
    }
    for (int i = 1; i < count(); ++i) {
        if (isNull(i) || isNull(i - 1))
            continue;
        // A segment takes its colour from the point where it ends. Colour and width start from the
        // point and line settings and go through OnPointPen before the pen is built.
        int c = valueColor(i);
        int w = linePen.width;
        if (OnPointPen)
            OnPointPen(*this, i, c, w);
        Pen segPen = linePen;
        segPen.width = w;
        p.setPen(toQPen(segPen, c));
        p.drawLine(toPixel(i - 1, ctx), toPixel(i, ctx));
    }
}

void LineSeries::drawGates(QPainter &p, const DrawContext &ctx) const
{
    if (!ErrorGates)
        return;
    // Two lists of the same name hold the ends of the gate: the first the lower and the second the
    // upper one. Without both, no gates are drawn.
    const ValueList *lower = valueList(QStringLiteral("StdError"), 0);
    const ValueList *upper = valueList(QStringLiteral("StdError"), 1);
    if (!lower || !upper)
        return;
    for (int i = 0; i < count(); ++i) {
        if (isNull(i) || std::size_t(i) >= lower->values.size() || std::size_t(i) >= upper->values.size())
            continue;
        const double a = lower->values[std::size_t(i)];
        const double b = upper->values[std::size_t(i)];
        // The ends are positions on the axis, not distances from the point: 8 and 13 draw a bar
        // from 8 to 13. Equal ends mean no gate, which also covers the zeros that addValueList
        // fills in.
        if (a == b || !placeable(a) || !placeable(b))
            continue;
        p.setPen(toQPen(linePen, valueColor(i)));
        // Across, the ends are read on the horizontal axis and the bar lies at the point's y. The
        // caps reach one pixel to either side of the bar.
        if (ErrorGatesAcross) {
            const double y = snap(ctx.vert.valueToPixel(yValue(i)));
            const double xa = snap(ctx.horiz.valueToPixel(a));
            const double xb = snap(ctx.horiz.valueToPixel(b));
            p.drawLine(QPointF(xa, y), QPointF(xb, y));
            p.drawLine(QPointF(xa, y - 1), QPointF(xa, y + 1));
            p.drawLine(QPointF(xb, y - 1), QPointF(xb, y + 1));
            continue;
        }
        const double x = snap(ctx.horiz.valueToPixel(xValue(i)));
        const double ya = snap(ctx.vert.valueToPixel(a));
        const double yb = snap(ctx.vert.valueToPixel(b));
        p.drawLine(QPointF(x, ya), QPointF(x, yb));
        p.drawLine(QPointF(x - 1, ya), QPointF(x + 1, ya));
        p.drawLine(QPointF(x - 1, yb), QPointF(x + 1, yb));
    }
}

void LineSeries::drawPointers(QPainter &p, const DrawContext &ctx) const
{
    if (!pointer.visible || pointer.style == PointerStyle::Nothing)
        return;
    for (int i = 0; i < count(); ++i) {
        if (!isNull(i))
            drawPointer(p, pointer, toPixel(i, ctx), valueColor(i));
    }
}

// Half the larger marker extent, or 0 when no marker is drawn; drawMarks adds it to the distance
// between point and mark.
double LineSeries::markerRadius() const
{
    if (!pointer.visible || pointer.style == PointerStyle::Nothing)
        return 0;
    return std::max(pointer.horizSize, pointer.vertSize);
}

// Reports what drawLine and drawPointers paint, under the same visibility tests, so that marks can
// avoid it. It appends, and leaves what other series have put in the vectors. Marker boxes get one
// spare pixel on each side: a half size of 3 gives a box 8 wide.
void LineSeries::collectCurveInk(const DrawContext &ctx, std::vector<QLineF> &lines,
                                 std::vector<QRectF> &markers) const
{
    if (linePen.visible && linePen.style != PenStyle::Clear)
        for (const QPolygonF &run : runs(ctx))
            for (int k = 1; k < run.size(); ++k)
                lines.emplace_back(run[k - 1], run[k]);
    if (pointer.visible && pointer.style != PointerStyle::Nothing)
        for (int i = 0; i < count(); ++i)
            if (!isNull(i)) {
                const QPointF c = toPixel(i, ctx);
                const double h = pointer.horizSize + 1, v = pointer.vertSize + 1;
                markers.emplace_back(c.x() - h, c.y() - v, 2 * h, 2 * v);
            }
}

void LineSeries::draw(QPainter &p, const DrawContext &ctx) const
{
    // The "not" pen mode inverts what lies under the line (the rubber line stays visible on
    // any picture); devices without raster operations draw it plainly.
    const QPaintEngine *engine = p.paintEngine();
    if (linePen.mode == PenMode::Not && engine && engine->hasFeature(QPaintEngine::RasterOpModes)) {
        // The save and restore confine the inverting mode to the line; gates, markers and marks
        // would be inverted as well without them.
        p.save();
        p.setCompositionMode(QPainter::RasterOp_NotDestination);
        drawLine(p, ctx);
        p.restore();
    } else {
        drawLine(p, ctx);
    }
    // From here on each layer lies over the one before, with marks last so that the series' own
    // line and markers do not cover their text.
    drawGates(p, ctx);
    drawPointers(p, ctx);
    drawMarks(p, ctx);
}

SeriesHit LineSeries::hitTest(const QPointF &pixel, const DrawContext &ctx) const
{
    SeriesHit hit;
    int index = -1;
    // Larger markers can be hit over their whole size, while small or hidden ones still offer 3
    // pixels around the point.
    const double radius = pointer.visible ? std::max({3, pointer.horizSize, pointer.vertSize}) : 3;
    if (pointHit(pixel, ctx, radius, index)) {
        hit.index = index;
        return hit;
    }
    if (linePen.visible && linePen.style != PenStyle::Clear) {
        // Points were tested first, so a click near a joint reports the point and not the segment.
        // The tolerance grows with half the line width: 4 pixels for a width of 2.
        const double tolerance = 3 + linePen.width / 2.0;
        for (int i = count() - 1; i >= 1; --i) {
            if (isNull(i) || isNull(i - 1))
                continue;
            if (segmentDistance(pixel, toPixel(i - 1, ctx), toPixel(i, ctx)) <= tolerance) {
                // A segment is named by the point where it starts, and onSegment tells this apart
                // from a hit on that point.
                hit.index = i - 1;
                hit.onSegment = true;
                return hit;
            }
        }
    }
    if (ClickInside && insideHit(pixel, ctx))
        hit.index = -999;
    return hit;
}

void LineSeries::drawLegendSymbol(QPainter &p, const QRectF &r) const
{
    const QPointF a(r.left() + 1, r.center().y());
    const QPointF b(r.right() - 1, r.center().y());
    if (linePen.visible && linePen.style != PenStyle::Clear) {
        p.setPen(toQPen(linePen, color));
        p.drawLine(a, b);
    }
    if (pointer.visible) {
        // Works on a copy, as the series' own pointer must keep its size. In a symbol 14 pixels
        // high the half size is limited to 6, which leaves a pixel free above and below.
        Pointer small = pointer;
        small.horizSize = std::min(small.horizSize, int(r.height() / 2) - 1);
        small.vertSize = std::min(small.vertSize, int(r.height() / 2) - 1);
        drawPointer(p, small, r.center(), color);
    }
}

PointSeries::PointSeries()
{
    // The reverse of the defaults in LineSeries: markers without a connecting line.
    linePen.visible = false;
    pointer.visible = true;
}

// ---------------------------------------------------------------------------------------------

AreaSeries::AreaSeries() = default;

void AreaSeries::draw(QPainter &p, const DrawContext &ctx) const
{
    // The filled area reaches down to the origin or else to the minimum end of the axis. An origin
    // that the scale cannot place, such as 0 on a log axis, also ends at the minimum, because
    // valueToPixel returns that pixel.
    const double base = useOrigin ? ctx.vert.valueToPixel(origin) : ctx.vert.pixelOfMinimum;
    for (const QPolygonF &run : runs(ctx)) {
        if (run.size() < 2)
            continue;
        QPolygonF area = run;
        // Goes from the last point to the base and back along it to below the first, and the
        // polygon closes itself. A run from (0,10) to (50,20) with base 100 gains (50,100) and
        // (0,100).
        area << QPointF(run.last().x(), base) << QPointF(run.first().x(), base);
        p.setPen(Qt::NoPen);
        p.setBrush(toQBrush(brush, color));
        p.drawPolygon(area);
        // Only the curve is outlined; a pen on the polygon would also draw the sides and the base.
        if (linePen.visible) {
            p.setPen(toQPen(linePen, color));
            p.setBrush(Qt::NoBrush);
            p.drawPolyline(run);
        }
    }
    drawMarks(p, ctx);
}

void AreaSeries::drawLegendSymbol(QPainter &p, const QRectF &r) const
{
    p.setPen(toQPen(linePen, color));
    p.setBrush(toQBrush(brush, color));
    p.drawRect(r.adjusted(2, 2, -2, -2));
}

// ---------------------------------------------------------------------------------------------

VerticalLineSeries::VerticalLineSeries()
{
    color = kColorBlack;
    NoAutoY = true;
}

// Used by both draw and hitTest, so that the clickable place is the painted one.
double VerticalLineSeries::linePixel(int i, const DrawContext &ctx) const
{
    return snap(ctx.horiz.valueToPixel(xValue(i)));
}

// The lines span the plot's full height whatever y the points carry, so they contribute nothing to
// the vertical range.
bool VerticalLineSeries::extentY(double &, double &) const { return false; }

void VerticalLineSeries::draw(QPainter &p, const DrawContext &ctx) const
{
    if (!linePen.visible || linePen.style == PenStyle::Clear)
        return;
    for (int i = 0; i < count(); ++i) {
        const double x = xValue(i);
        // isNull is not used here, since it would also hide lines whose y is missing, and y has no
        // meaning for them.
        if (valueColor(i) == kColorNone || !std::isfinite(x) || isMissing(x))
            continue;
        const double px = linePixel(i, ctx);
        // The scale does not limit its result to the plot, so lines beyond the axis range are
        // dropped here; half a pixel of slack keeps those on the border.
        if (px < ctx.plot.left() - 0.5 || px > ctx.plot.right() + 0.5)
            continue;
        p.setPen(toQPen(linePen, valueColor(i)));
        p.drawLine(QPointF(px, ctx.plot.top()), QPointF(px, ctx.plot.bottom()));
    }
}

SeriesHit VerticalLineSeries::hitTest(const QPointF &pixel, const DrawContext &ctx) const
{
    SeriesHit hit;
    // The margin matches the 3 pixel reach of the lines, so a line on the plot's border can be hit
    // from just outside.
    if (!ctx.plot.adjusted(-3, -3, 3, 3).contains(pixel))
        return hit;
    for (int i = 0; i < count(); ++i)
        if (valueColor(i) != kColorNone && std::abs(linePixel(i, ctx) - pixel.x()) < 3) {
            hit.index = i;
            hit.onSegment = true;
            return hit;
        }
    return hit;
}

void VerticalLineSeries::drawLegendSymbol(QPainter &p, const QRectF &r) const
{
    p.setPen(toQPen(linePen, color));
    p.drawLine(QPointF(r.center().x(), r.top() + 1), QPointF(r.center().x(), r.bottom() - 1));
}

// ---------------------------------------------------------------------------------------------

MapSeries::MapSeries() = default;

bool MapSeries::extentX(double &lo, double &hi) const
{
    const arofcomplexM all = allPoints();
    // The constant stands in for the second value of the pair, so each coordinate is judged by
    // itself. The points are gathered once before, as allPoints copies them on each call.
    return extentOf(int(all.size()), [&](int i) { return std::make_pair(all[std::size_t(i)].re, 0.0); },
                    lo, hi);
}

bool MapSeries::extentY(double &lo, double &hi) const
{
    const arofcomplexM all = allPoints();
    return extentOf(int(all.size()), [&](int i) { return std::make_pair(all[std::size_t(i)].im, 0.0); },
                    lo, hi);
}

arofcomplexM MapSeries::allPoints() const
{
    arofcomplexM all;
    for (const Shape &s : shapes)
        all.insert(all.end(), s.points.begin(), s.points.end());
    return all;
}

// Drawing, marks and hit testing all build the outline here, so they agree on it. Each point keeps
// its place in the polygon: one that cannot be placed is not left out but lands on the axis
// minimum.
QPolygonF MapSeries::shapePolygon(const Shape &s, const DrawContext &ctx) const
{
    QPolygonF poly;
    poly.reserve(qsizetype(s.points.size()));
    for (const complexM &pt : s.points)
        poly << QPointF(snap(ctx.horiz.valueToPixel(pt.re)), snap(ctx.vert.valueToPixel(pt.im)));
    return poly;
}

int MapSeries::addShape()
{
    Shape s;
    // The id comes from a counter that only goes up here and is separate from the returned value,
    // which is the position in shapes.
    s.id = m_nextId++;
    shapes.push_back(std::move(s));
    return int(shapes.size()) - 1;
}

namespace {

// A linear gradient across the shape's extent, by the gradient's direction (the radial and
// diagonal kinds run from top to bottom).
QBrush gradientBrush(const Gradient &g, const QRectF &r, int alpha)
{
    QPointF from = r.topLeft(), to = r.bottomLeft();
    switch (g.direction) {
    case GradientDirection::BottomTop: from = r.bottomLeft(); to = r.topLeft(); break;
    case GradientDirection::LeftRight: from = r.topLeft(); to = r.topRight(); break;
    case GradientDirection::RightLeft: from = r.topRight(); to = r.topLeft(); break;
    default: break;
    }
    QLinearGradient lg(from, to);
    lg.setColorAt(0, toQColor(g.startColor, alpha));
    // The middle colour is optional, and its balance is a percentage of the way: 30 puts it at
    // 0.3. Values outside 0 to 100 are clamped, because a gradient accepts stops from 0 to 1 only.
    if (g.midColor != kColorNone && g.midColor != kColorDefault)
        lg.setColorAt(std::clamp(g.balance, 0, 100) / 100.0, toQColor(g.midColor, alpha));
    lg.setColorAt(1, toQColor(g.endColor, alpha));
    return QBrush(lg);
}

} // namespace

void MapSeries::draw(QPainter &p, const DrawContext &ctx) const
{
    // Transparency is a percentage, turned into opacity: 0 gives 255, 40 gives 153 and 100 gives
    // 0. The clamp catches settings outside that range.
    const int alpha = std::clamp(255 - transparency * 255 / 100, 0, 255);
    for (std::size_t i = 0; i < shapes.size(); ++i) {
        const Shape &s = shapes[i];
        if (s.points.size() < 2)
            continue;
        const QPolygonF poly = shapePolygon(s, ctx);
        const int c = s.color == kColorDefault ? color : s.color;
        QBrush b = toQBrush(Brush{c, s.brushStyle});
        // A visible gradient replaces the brush altogether and carries the opacity in its stops.
        // An absent brush is left alone, as it has no colour to make transparent.
        if (s.gradient.visible) {
            b = gradientBrush(s.gradient, poly.boundingRect(), alpha);
        } else if (b.style() != Qt::NoBrush) {
            QColor qc = b.color();
            qc.setAlpha(alpha);
            b.setColor(qc);
        }
        p.setBrush(b);
        p.setPen(toQPen(s.pen));
        // With the odd-even rule, parts that the outline encloses twice stay open; hitTest applies
        // the same rule, so a click there misses the shape.
        p.drawPolygon(poly, Qt::OddEvenFill);
        // Called after each shape, before the next is painted, so what the handler draws can be
        // covered by later shapes. Skipped shapes get no call.
        if (OnShapeDrawn)
            OnShapeDrawn(p, int(i));
    }
    // Marks wait until all shapes are painted, or a neighbouring shape could cover them.
    drawShapeMarks(p, ctx);
}

void MapSeries::drawShapeMarks(QPainter &p, const DrawContext &ctx) const
{
    if (!marks.visible)
        return;
    const QFont font = toQFont(marks.font);
    const QFontMetricsF fm(font);
    p.save();
    p.setFont(font);
    for (const Shape &s : shapes) {
        const QString text = fontText(marks.font, s.text);
        if (s.points.empty() || text.isEmpty())
            continue;
        // This is the middle of the bounding box, which for a concave shape can lie outside the
        // outline. Marks are not checked against each other here.
        const QPointF c = shapePolygon(s, ctx).boundingRect().center();
        const double w = fm.horizontalAdvance(text) + 4;
        const double h = fm.height() + 2;
        const QRectF box(c.x() - w / 2, c.y() - h / 2, w, h);
        if (!marks.transparent) {
            p.setPen(toQPen(marks.pen));
            p.setBrush(toQBrush(marks.brush, marks.color));
            if (marks.shapeStyle == ShapeStyle::RoundRectangle)
                p.drawRoundedRect(box, 3, 3);
            else
                p.drawRect(box);
        }
        p.setPen(toQColor(marks.font.color));
        p.drawText(box, Qt::AlignCenter, text);
    }
    p.restore();
}

SeriesHit MapSeries::hitTest(const QPointF &pixel, const DrawContext &ctx) const
{
    SeriesHit hit;
    // Goes from the last shape to the first, so that where shapes overlap the one painted on top
    // is found. The decrement sits in the condition because the unsigned index could not fall
    // below 0 to end the loop.
    for (std::size_t i = shapes.size(); i-- > 0;) {
        if (shapes[i].points.size() >= 3
            && shapePolygon(shapes[i], ctx).containsPoint(pixel, Qt::OddEvenFill)) {
            hit.index = int(i);
            return hit;
        }
    }
    return hit;
}

void MapSeries::drawLegendSymbol(QPainter &p, const QRectF &r) const
{
    // Uses the series' own pen, brush and colour, since each shape may have different ones and the
    // symbol stands for them all.
    p.setPen(toQPen(pen));
    p.setBrush(toQBrush(brush, color));
    p.drawRect(r.adjusted(2, 2, -2, -2));
}

} // namespace kestrane::plot
