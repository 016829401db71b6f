/*
 * Two helpers for raster images: one expands an 8 by 8 bit pattern into a textured brush, the
 * other inverts the pixels under a polygon's outline in place. The outline is first collected as a
 * list of pixels, then freed of repeats, and only then applied to the image.
 */
#include "charts/plot/picture_tools.h"

#include <algorithm>
#include <cstdlib>
#include <vector>

namespace kestrane::plot {

QBrush patternBrush(const std::array<std::uint8_t, 8> &rows, const QColor &foreground,
                    const QColor &background)
{
    // Each byte is one row from the top, its highest bit the leftmost pixel: 0x81 sets columns 0
    // and 7.
    QImage tile(8, 8, QImage::Format_ARGB32);
    for (int r = 0; r < 8; ++r) {
        for (int c = 0; c < 8; ++c) {
            const bool set = (rows[std::size_t(r)] >> (7 - c)) & 1;
            tile.setPixelColor(c, r, set ? foreground : background);
        }
    }
    return QBrush(tile);
}

void invertOutline(QImage &image, const QPolygon &outline, bool closed)
{
    if (outline.isEmpty())
        return;
    std::vector<QPoint> pixels;
    auto segment = [&](QPoint a, const QPoint &b) {
        // Bresenham: every pixel of the segment, both ends included.
        const int dx = std::abs(b.x() - a.x());
        const int dy = -std::abs(b.y() - a.y());
        const int sx = a.x() < b.x() ? 1 : -1;
        const int sy = a.y() < b.y() ? 1 : -1;
        int err = dx + dy;
        for (;;) {
            pixels.push_back(a);
            if (a == b)
                break;
            const int e2 = 2 * err;
            if (e2 >= dy) {
                err += dy;
                a.rx() += sx;
            }
            if (e2 <= dx) {
                err += dx;
                a.ry() += sy;
            }
        }
    };
    if (outline.size() == 1)
        pixels.push_back(outline[0]);
    for (int i = 1; i < outline.size(); ++i)
        segment(outline[i - 1], outline[i]);
    // Two points are not closed, as that would only retrace the same segment.
    if (closed && outline.size() > 2 && outline.first() != outline.last())
        segment(outline.last(), outline.first());
    // Inverting a pixel twice restores it, so shared vertices and crossings must count once.
    // Sorting puts equal points side by side, which std::unique needs.
    std::sort(pixels.begin(), pixels.end(), [](const QPoint &a, const QPoint &b) {
        return a.y() != b.y() ? a.y() < b.y() : a.x() < b.x();
    });
    pixels.erase(std::unique(pixels.begin(), pixels.end()), pixels.end());
    for (const QPoint &pt : pixels) {
        // The outline may run past the image; those pixels are dropped.
        if (!image.valid(pt))
            continue;
        const QColor c = image.pixelColor(pt);
        image.setPixelColor(pt, QColor(255 - c.red(), 255 - c.green(), 255 - c.blue(), c.alpha()));
    }
}

} // namespace kestrane::plot
