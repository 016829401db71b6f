#pragma once
// Small drawing helpers for pictures that charts paint themselves: 8 x 8 pattern brushes and
// outlines drawn by inverting pixels (drawing the same outline twice restores the picture).

#include <QBrush>
#include <QImage>
#include <QPolygon>

#include <array>
#include <cstdint>

namespace kestrane::plot {

// An 8 x 8 pattern: bit 7 of rows[r] is column 0. Set bits take `foreground`, clear ones
// `background`.
QBrush patternBrush(const std::array<std::uint8_t, 8> &rows, const QColor &foreground,
                    const QColor &background);

// Inverts the colour of every pixel of the outline exactly once (shared corners included), so a
// second call with the same outline restores the image. Pixels outside the image are skipped.
void invertOutline(QImage &image, const QPolygon &outline, bool closed = true);

} // namespace kestrane::plot
