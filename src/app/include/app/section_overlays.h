#pragma once
// What the main window paints over its sections beside the charts' own drawing: the borders of
// the inversion blocks on the mesh section's model picture, and the fill under the relief that the
// polygon chart shows behind its polygons when their colours come from the colour scale. Free
// functions, so the window, exports and tests draw the same pixels.

#include <QColor>
#include <QRectF>

#include "charts/plot/scale.h"
#include "numerics/arrays.h"

class QImage;
class QPainter;

namespace kestrane {

class MeshModel;
class TPolygonChart;
class TTModelSection2d;
struct PictureMap;

// Black lines along every cell side whose neighbour across it lies in another block (cellBlock
// [row][column], -1 for a cell in none). The outer border of the mesh is not drawn.
void PaintInversionBlocks(QImage &picture, const MeshModel &mesh, const PictureMap &map,
                          const ararofintM &cellBlock);

// The area below the relief line over the whole bottom axis: (axis minimum, first relief depth)
// when the axis starts left of the first X node, (X node, its relief depth) for every node,
// (axis maximum, last relief depth) when the axis ends right of the last node, then down to the
// plot's bottom edge; filled with `color`, clipped to the plot rectangle.
void PaintPolygonFrameFill(QPainter &p, const arofdoubleM &xnodes, const arofdoubleM &relief,
                           const QRectF &plotRect, const plot::ScaleMap &h,
                           const plot::ScaleMap &v, const QColor &color);

// The polygon chart's fill before its axes: nothing unless `colorsFromScale` and the polygon model
// has a group; then the mesh section's relief, filled in the colour its scale gives to the frame's
// density (method 0) or magnetisation (method 1).
void PolygonChartBeforeDrawAxes(QPainter &p, const TPolygonChart &chart,
                                const TTModelSection2d &meshChart, bool colorsFromScale,
                                int method);

} // namespace kestrane
