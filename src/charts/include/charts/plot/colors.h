#pragma once
// Colour values (plot/color_value.h) as Qt colours.

#include <QColor>

#include "charts/plot/color_value.h"

namespace kestrane::plot {

// RGB of a colour value (system colours resolved); "none" and "default" give a transparent colour.
QColor toQColor(int color, int alpha = 255);
int fromQColor(const QColor &color);

} // namespace kestrane::plot
