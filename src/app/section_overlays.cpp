/*
 * Paints additions to the section pictures: the borders between inversion blocks, and the coloured
 * ground behind the polygon model. The first draws straight into an image with the pixel positions
 * of the mesh cells. The second is prepared by PolygonChartBeforeDrawAxes, which picks colour and
 * axes and hands them to PaintPolygonFrameFill.
 */
#include "app/section_overlays.h"

#include <QImage>
#include <QPainter>
#include <QPolygonF>

#include "charts/plot/colors.h"
#include "charts/polygon/polygon_chart.h"
#include "charts/section2d/mesh_picture.h"
#include "charts/section2d/mesh_section.h"
#include "survey/mesh_model.h"
#include "survey/polygon/polygon_model.h"

namespace kestrane {

// cellBlock holds a block number per cell, indexed by row and then column. If it has too few rows
// or a row is too short, nothing is painted at all, so no partial grid can appear.
void PaintInversionBlocks(QImage &picture, const MeshModel &mesh, const PictureMap &map,
                          const ararofintM &cellBlock)
{
    // There is one cell fewer than there are nodes in each direction.
    const int columns = static_cast<int>(mesh.xnodes.size()) - 1;
    const int rows = static_cast<int>(mesh.znodes.size()) - 1;
    if (picture.isNull() || columns < 1 || rows < 1 || static_cast<int>(cellBlock.size()) < rows)
        return;
    for (const arofintM &row : cellBlock)
        if (static_cast<int>(row.size()) < columns)
            return;
    const auto block = [&](int i, int j) { return cellBlock[std::size_t(j)][std::size_t(i)]; };
    const MeshPixels px = MeshPixels::of(mesh, map);
    QPainter p(&picture);
    p.setRenderHint(QPainter::Antialiasing, false);
    // A pen of width 0 stays one pixel wide under any transformation.
    p.setPen(QPen(Qt::black, 0));
    for (int i = 0; i < columns; ++i)
        for (int j = 0; j < rows; ++j) {
            const CellCorners c = px.cell(i, j);
            const int b = block(i, j);
            // A side is drawn where the neighbour belongs to another block. In a row numbered 1 1
            // 2 the second cell draws its right side and the third its left side, while the outer
            // edge of the mesh gets no line.
            if (j >= 1 && block(i, j - 1) != b)
                p.drawLine(c.x0, c.yTL, c.x1, c.yTR);
            if (i >= 1 && block(i - 1, j) != b)
                p.drawLine(c.x0, c.yTL, c.x0, c.yBL);
            if (i < columns - 1 && block(i + 1, j) != b)
                p.drawLine(c.x1, c.yTR, c.x1, c.yBR);
            if (j < rows - 1 && block(i, j + 1) != b)
                p.drawLine(c.x0, c.yBL, c.x1, c.yBR);
        }
}

// Fills the area from the relief down to the bottom of the plot. Where the axis reaches beyond the
// mesh, the end heights are continued level: for nodes from 0 to 100 and an axis from -20 to 120,
// points are added at -20 and 120.
void PaintPolygonFrameFill(QPainter &p, const arofdoubleM &xnodes, const arofdoubleM &relief,
                           const QRectF &plotRect, const plot::ScaleMap &h,
                           const plot::ScaleMap &v, const QColor &color)
{
    const std::size_t n = std::min(xnodes.size(), relief.size());
    if (n == 0)
        return;
    QPolygonF area;
    const auto add = [&](double x, double z) { area << QPointF(h.valueToPixel(x), v.valueToPixel(z)); };
    const double low = std::min(h.minimum, h.maximum);
    const double high = std::max(h.minimum, h.maximum);
    if (low < xnodes.front())
        add(low, relief.front());
    for (std::size_t i = 0; i < n; ++i)
        add(xnodes[i], relief[i]);
    if (xnodes[n - 1] < high)
        add(high, relief[n - 1]);
    // The outline is closed along the bottom edge, below the last point and then below the first.
    // At least one point exists here because n is not 0.
    const double bottom = plotRect.bottom();
    area << QPointF(area.back().x(), bottom) << QPointF(area.front().x(), bottom);

    p.save();
    p.setClipRect(plotRect);
    p.setPen(Qt::NoPen);
    p.setBrush(color);
    p.drawPolygon(area);
    p.restore();
}

void PolygonChartBeforeDrawAxes(QPainter &p, const TPolygonChart &chart,
                                const TTModelSection2d &meshChart, bool colorsFromScale,
                                int method)
{
    const AllSpolygon &model = chart.model().polymodel;
    // The fill colour comes from the first polygon, so an empty model or a switched off colour
    // scale leaves the background alone.
    if (!colorsFromScale || model.empty() || model[0].empty())
        return;
    const Expected<double> value =
        PropToDouble(model[0][0].props[std::size_t(kSlotDensity + (method == 1 ? 1 : 0))]);
    // A property that cannot be read as a number also means no fill.
    if (!value)
        return;
    const plot::ChartData &d = chart.data();
    // The scales are those of the first series, or bottom and left if the chart has none.
    const plot::Series *first = d.seriesCount() > 0 ? d.series(0) : nullptr;
    const plot::ScaleMap h =
        d.axis(first ? first->horizAxis : plot::AxisSide::Bottom).scaleMap();
    const plot::ScaleMap v = d.axis(first ? first->vertAxis : plot::AxisSide::Left).scaleMap();
    const MeshModel &mesh = meshChart.model();
    PaintPolygonFrameFill(p, mesh.xnodes, mesh.relief, d.layout().plotRect, h, v,
                          plot::toQColor(meshChart.ValueToColor(*value)));
}

} // namespace kestrane
