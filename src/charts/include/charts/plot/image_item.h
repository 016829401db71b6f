#pragma once
// A picture laid over the plot: a raster image or a vector picture stretched over a rectangle of
// axis values. Pixel (0, 0) of the picture lies at the corner (x1, y1) and the far corner at
// (x2, y2), so the picture keeps its orientation to the data whatever the axes' inversion: over
// (xmin, depth 0) .. (xmax, zbottom) on an inverted depth axis row 0 is at the top.

#include <QImage>
#include <QPainter>
#include <QPicture>

#include <functional>

#include "charts/plot/axis.h"

namespace kestrane::plot {
class Series;
}

namespace kestrane::plot {

class ImageItem {
public:
    ImageItem() = default;
    ImageItem(const ImageItem &) = delete;
    ImageItem &operator=(const ImageItem &) = delete;

    QImage image;            // a raster picture (alpha lets the chart show through), or
    QPicture picture;        // a vector picture, used when `image` is null
    QRectF pictureRect;      // the part of the vector picture to stretch (its bounding rect if empty)
    double x1 = 0, y1 = 0;   // axis values of the picture's pixel (0, 0)
    double x2 = 1, y2 = 1;   // axis values of the far corner
    AxisSide horizAxis = AxisSide::Bottom;
    AxisSide vertAxis = AxisSide::Left;
    bool active = true;
    int transparency = 0;    // percent; 0 is opaque
    bool drawAfterSeries = false;
    // A point series the item is bound to: while it holds two points or more, its first two
    // points are the corners (x1, y1) and (x2, y2) at every paint.
    const Series *cornerSeries = nullptr;
    // Before-draw hook: fired when the covered rectangle's size in pixels changed since the last
    // paint, before the picture is drawn (the owner resizes and redraws its picture here).
    std::function<void(ImageItem &, QSize)> OnSizeChanged;
    std::function<void(QPainter &, ImageItem &)> OnBeforeDraw;
    std::function<void(QPainter &, ImageItem &)> OnAfterDraw;

    void setArea(double ax1, double ay1, double ax2, double ay2);
    // The corners from cornerSeries, when it holds two points.
    void followCorners();

    // The rectangle covered on screen with the given axes, and its size in whole pixels.
    QRectF screenRect(const Axis &h, const Axis &v) const;
    QSize pixelSize(const Axis &h, const Axis &v) const;
    QSize lastSize() const { return m_lastSize; }

    // Picture column of an x value and row of a y value, in pixels of the covered rectangle
    // (the pixel of x minus the left edge, or the right edge minus it on an inverted axis).
    double valueToColumn(double x, const Axis &h) const;
    double valueToRow(double y, const Axis &v) const;
    double columnToValue(double column, const Axis &h) const;
    double rowToValue(double row, const Axis &v) const;

    // Draws the picture (with the hooks) clipped to `clip`.
    void draw(QPainter &p, const Axis &h, const Axis &v, const QRectF &clip);

private:
    QSize m_lastSize{-1, -1};
};

} // namespace kestrane::plot
