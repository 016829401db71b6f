#include "charts/plot/colors.h"

namespace kestrane::plot {

namespace {

// The classic desktop scheme: settings texts written with system colours read the same everywhere.
constexpr int kSystemColors[] = {
    rgbColor(200, 200, 200), // scroll bar
    rgbColor(0, 0, 0),       // background
    rgbColor(153, 180, 209), // active caption
    rgbColor(191, 205, 219), // inactive caption
    rgbColor(240, 240, 240), // menu
    rgbColor(255, 255, 255), // window
    rgbColor(100, 100, 100), // window frame
    rgbColor(0, 0, 0),       // menu text
    rgbColor(0, 0, 0),       // window text
    rgbColor(0, 0, 0),       // caption text
    rgbColor(180, 180, 180), // active border
    rgbColor(244, 247, 252), // inactive border
    rgbColor(171, 171, 171), // application work space
    rgbColor(51, 153, 255),  // highlight
    rgbColor(255, 255, 255), // highlight text
    rgbColor(240, 240, 240), // button face
    rgbColor(160, 160, 160), // button shadow
    rgbColor(109, 109, 109), // grey text
    rgbColor(0, 0, 0),       // button text
    rgbColor(67, 78, 84),    // inactive caption text
    rgbColor(255, 255, 255), // button highlight
    rgbColor(105, 105, 105), // 3D dark shadow
    rgbColor(227, 227, 227), // 3D light
    rgbColor(0, 0, 0),       // info text
    rgbColor(255, 255, 225), // info background
};

} // namespace

int resolveColor(int color)
{
    if (color >= 0)
        return color;
    const unsigned index = unsigned(color) & 0xFFu;
    constexpr unsigned count = sizeof(kSystemColors) / sizeof(kSystemColors[0]);
    return index < count ? kSystemColors[index] : kColorBlack;
}

QColor toQColor(int color, int alpha)
{
    if (color == kColorNone || color == kColorDefault)
        return QColor(0, 0, 0, 0);
    const int c = resolveColor(color);
    return QColor(redOf(c), greenOf(c), blueOf(c), alpha);
}

int fromQColor(const QColor &color)
{
    return rgbColor(color.red(), color.green(), color.blue());
}

} // namespace kestrane::plot
