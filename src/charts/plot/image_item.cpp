/*
 * Places a picture on a chart by two opposite corners given in axis values, and converts between
 * axis values and picture columns and rows. When drawing, the corners are refreshed from
 * cornerSeries first, then a changed pixel size is reported, then OnBeforeDraw runs, and only then
 * is the picture painted, so a handler can still supply one of the right size.
 */
#include "charts/plot/image_item.h"

#include <algorithm>
#include <cmath>

#include "charts/plot/series.h"

namespace kestrane::plot {

namespace {

// Equal positions count as forward, so the result is never 0 and can serve as a scale factor.
double direction(double from, double to)
{
    return to >= from ? 1.0 : -1.0;
}

} // namespace

void ImageItem::setArea(double ax1, double ay1, double ax2, double ay2)
{
    x1 = ax1;
    y1 = ay1;
    x2 = ax2;
    y2 = ay2;
}

void ImageItem::followCorners()
{
    // With fewer than two points the corners stay as they were.
    if (cornerSeries && cornerSeries->count() >= 2)
        setArea(cornerSeries->xValue(0), cornerSeries->yValue(0), cornerSeries->xValue(1),
                cornerSeries->yValue(1));
}

QRectF ImageItem::screenRect(const Axis &h, const Axis &v) const
{
    const QPointF a(h.valueToPixel(x1), v.valueToPixel(y1));
    const QPointF b(h.valueToPixel(x2), v.valueToPixel(y2));
    return QRectF(a, b).normalized();
}

// Each edge is rounded before subtracting, as draw() does. Edges at 10.4 and 20.6 become 10 and
// 21, a width of 11, where rounding the difference of 10.2 would give 10.
QSize ImageItem::pixelSize(const Axis &h, const Axis &v) const
{
    const QRectF r = screenRect(h, v);
    const auto px = [](double p) { return std::floor(p + 0.5); };
    return {int(std::fabs(px(r.right()) - px(r.left()))), int(std::fabs(px(r.bottom()) - px(r.top())))};
}

// Counts pixels from x1 towards x2. With x1 at pixel 300, x2 at 100 and x at 250 the column is 50.
// The result is neither rounded nor limited to the picture.
double ImageItem::valueToColumn(double x, const Axis &h) const
{
    const double p0 = h.valueToPixel(x1);
    return (h.valueToPixel(x) - p0) * direction(p0, h.valueToPixel(x2));
}

double ImageItem::valueToRow(double y, const Axis &v) const
{
    const double p0 = v.valueToPixel(y1);
    return (v.valueToPixel(y) - p0) * direction(p0, v.valueToPixel(y2));
}

// Inverse of valueToColumn: in the same example column 50 leads back to pixel 250.
double ImageItem::columnToValue(double column, const Axis &h) const
{
    const double p0 = h.valueToPixel(x1);
    return h.pixelToValue(p0 + column * direction(p0, h.valueToPixel(x2)));
}

double ImageItem::rowToValue(double row, const Axis &v) const
{
    const double p0 = v.valueToPixel(y1);
    return v.pixelToValue(p0 + row * direction(p0, v.valueToPixel(y2)));
}

void ImageItem::draw(QPainter &p, const Axis &h, const Axis &v, const QRectF &clip)
{
    if (!active)
        return;
    followCorners();
    const QSize size = pixelSize(h, v);
    if (size != m_lastSize) {
        // Stored before the handler runs, so a nested draw at the same size does not report it
        // again.
        m_lastSize = size;
        if (OnSizeChanged)
            OnSizeChanged(*this, size);
    }
    if (OnBeforeDraw)
        OnBeforeDraw(p, *this);

    // Whole-pixel corners: a picture made at the covered size is drawn one to one.
    const double px1 = std::floor(h.valueToPixel(x1) + 0.5);
    const double py1 = std::floor(v.valueToPixel(y1) + 0.5);
    const double px2 = std::floor(h.valueToPixel(x2) + 0.5);
    const double py2 = std::floor(v.valueToPixel(y2) + 0.5);
    const double w = std::fabs(px2 - px1);
    const double ht = std::fabs(py2 - py1);
    if (w > 0 && ht > 0 && (!image.isNull() || !picture.isNull())) {
        p.save();
        p.setClipRect(clip, Qt::IntersectClip);
        // Transparency is a percentage: 25 gives an opacity of 0.75, and values outside 0 to 100
        // are clamped.
        p.setOpacity(std::clamp(1.0 - transparency / 100.0, 0.0, 1.0));
        // The corner (x1, y1) is the picture's origin; mirror where the axes run the other way.
        p.translate(px1, py1);
        p.scale(direction(px1, px2), direction(py1, py2));
        // The image wins when both an image and a picture are set.
        if (!image.isNull()) {
            p.drawImage(QRectF(0, 0, w, ht), image);
        } else {
            const QRectF src = pictureRect.isEmpty() ? QRectF(picture.boundingRect()) : pictureRect;
            if (src.width() > 0 && src.height() > 0) {
                // The scale comes first, so the shift that brings the source's corner to the
                // origin counts in picture units.
                p.scale(w / src.width(), ht / src.height());
                p.translate(-src.topLeft());
                p.drawPicture(0, 0, picture);
            }
        }
        p.restore();
    }
    if (OnAfterDraw)
        OnAfterDraw(p, *this);
}

} // namespace kestrane::plot
