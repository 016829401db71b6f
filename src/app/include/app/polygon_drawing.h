#pragma once
// What the main window draws on the polygon chart beside the chart's own drawing: the bands of
// polygons that touch the model box towards the infinite borders, the mesh section's colour bar
// with the cursor value's mark, the frame fill behind the polygons, the colours of the polygons
// from the colour scale, the colour bar's clicks, and the mouse readouts on the status bar.

#include <QPolygonF>

#include <array>
#include <functional>
#include <optional>
#include <vector>

#include "numerics/arrays.h"

#pragma push_macro("slots")
#undef slots
#include "survey/polygon/polygon_frame.h"
#include "survey/polygon/polygon_model.h"
#pragma pop_macro("slots")

namespace kestrane {

class TMainForm;
class TTModelSection2d;

// The band width q: the box width, or the line's horizontal infinity h when 1 < h < 1e7 (line
// setting 17, missing when the line has none).
double InfiniteBandWidth(const ModelBox &box, double horizontalInfinity);

// The quadrilaterals (b, a, a', b') in model units of every edge a-b of the ring whose two nodes
// lie on the left, bottom or right side (frame classes 1..5) with classes at most 1 apart; a'
// and b' move outwards by q and down by q * F by their classes.
std::vector<std::array<complexM, 4>> InfiniteBands(const arofintM &ring, const Tnodes &nodes,
                                                   double q, double F);

// The row of the cursor value's mark on a colour bar from `top` to `bottom` (pixels) for scale
// type 0 linear, 1 logarithmic, 2 pseudo-logarithmic; 0 (no mark) for the pseudo-logarithmic
// scale and for a logarithmic one without a positive range and value.
int ColorBarMarkRow(int scaletype, double v, double minvalue, double maxvalue, int top, int bottom);

// The value of a click at row y on the bar; none on a pseudo-logarithmic scale (and on a
// logarithmic one without a positive range).
std::optional<double> ColorBarValueAt(int scaletype, double minvalue, double maxvalue, int top,
                                      int bottom, int y);

// A click at x lies on a bar whose left edge is at a, `barwidth` wide: a < x <= a + barwidth.
inline bool OnColorBar(int x, int a, int barwidth)
{
    return a < x && x <= a + barwidth;
}

// The colour of a polygon's value of `method` on the mesh section's scale, when `on`.
std::optional<int> PolygonColorFromScale(const aaa &props, const TTModelSection2d &mesh, bool on,
                                         int method);

// Attaches the drawing, the clicks and the readouts to the window's polygon chart.
void WirePolygonDrawing(TMainForm &w, std::function<bool()> displayScale,
                        std::function<bool()> colorsFromScale);

} // namespace kestrane
