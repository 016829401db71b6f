#pragma once
// The one drawing path of a chart: screen, picture export, print preview and tests call it.

#include <QRectF>

#include <vector>

#include "charts/plot/axis.h"

class QPainter;

namespace kestrane::plot {

class ChartData;

// Adjusts the axes and lays the chart out in `rect` (plot rectangle, axis pixels, legend) without
// drawing; afterwards the axes' value <-> pixel conversions and tick labels refer to `rect`.
void layoutChart(ChartData &data, const QRectF &rect);
// Adjusts, lays out and draws the whole chart into `rect`.
void paint(QPainter &p, ChartData &data, const QRectF &rect);

// Where an axis's tick labels and its title fall in the last layout (bounding rectangles of the
// turned texts); empty when the axis is not drawn. Only labels inside the axis's extent count.
struct AxisTextRects {
    std::vector<QRectF> labels;
    QRectF title;
};
AxisTextRects axisTextRects(const ChartData &data, AxisSide side);

} // namespace kestrane::plot
