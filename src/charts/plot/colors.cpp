/*
 * Converts between the charts' integer colours and QColor; none and default become fully
 * transparent, and fromQColor drops the alpha.
 */
#include "charts/plot/colors.h"

namespace kestrane::plot {

QColor toQColor(int color, int alpha)
{
    if (color == kColorNone || color == kColorDefault)
        return QColor(0, 0, 0, 0);
    const int c = ColorToRGB(color);
    return QColor(redOf(c), greenOf(c), blueOf(c), alpha);
}

int fromQColor(const QColor &color)
{
    return rgbColor(color.red(), color.green(), color.blue());
}

} // namespace kestrane::plot
