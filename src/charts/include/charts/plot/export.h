#pragma once
// Pictures and prints of a chart through the one paint function. Files are written through a
// temporary file and renamed, so a failed export never destroys an older file.

#include <QImage>
#include <QSize>
#include <QString>

#include "numerics/expected.h"

class QPrinter;
class QWidget;

namespace kestrane::plot {

class ChartData;

// Draws the chart into a new image of `size` pixels.
QImage renderChartImage(ChartData &data, QSize size);
Expected<void> exportChartPng(ChartData &data, const QString &fileName, QSize size);
Expected<void> exportChartSvg(ChartData &data, const QString &fileName, QSize size);
Expected<void> exportChartPdf(ChartData &data, const QString &fileName, QSize size);
// Draws the chart fitted into the printer's page, keeping its aspect ratio.
void printChart(ChartData &data, QPrinter &printer, QSize chartSize);
// The print preview of the chart alone on a page (plot/panel_preview.h), modal, the chart in its
// proportions within `marginPercent` of the page on every side.
void showChartPrintPreview(ChartData &data, QSize chartSize, QWidget *parent = nullptr,
                           int marginPercent = 5);

} // namespace kestrane::plot
