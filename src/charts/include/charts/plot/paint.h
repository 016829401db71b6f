#pragma once
// The one drawing path of a chart: screen, picture export, print preview and tests call it.

#include <QRectF>

class QPainter;

namespace kestrane::plot {

class ChartData;

// Adjusts the axes and lays the chart out in `rect` (plot rectangle, axis pixels, legend) without
// drawing; afterwards the axes' value <-> pixel conversions and tick labels refer to `rect`.
void layoutChart(ChartData &data, const QRectF &rect);
// Adjusts, lays out and draws the whole chart into `rect`.
void paint(QPainter &p, ChartData &data, const QRectF &rect);

} // namespace kestrane::plot
