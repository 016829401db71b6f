#pragma once
// Boreholes drawn over one section chart. Each chart owns its own overlay and the overlay owns
// its items in that chart: a line series per logging curve (kind 0) and a picture per column
// (kinds 1 – 3) stretched between its two anchors, the band's left edge at the column top and its
// right edge at the column bottom. Nothing moves between charts.
//
// The column picture is painted by a pure function (white is transparent): kind 1, and kind 3 of
// the other method, by palette index of the shown value; kind 3 of the active method by the
// section's colour of the value; kind 2 by the layers' fill patterns, with a black line where the
// pattern changes. Pattern codes 0 – 7 are the standard hatches (solid, clear, horizontal,
// vertical, forward and backward diagonal, cross, diagonal cross; clear is filled solid in a
// column), 8 – 56 our own 49 two-colour 8 × 8 patterns.

#include <QBrush>
#include <QColor>
#include <QImage>
#include <QMetaObject>
#include <QPointer>

#include <array>
#include <functional>
#include <vector>

#include "boreholes/borehole_drawing.h"
#include "survey/boreholes.h"

namespace kestrane {

namespace plot {
class Chart;
class ImageItem;
class LineSeries;
class PointSeries;
} // namespace plot

// What the drawing needs of the main window.
struct BoreholeDrawContext {
    std::function<double(double position)> reliefDepth; // the section's relief depth; 0 if null
    bool columnsOnRelief = true; // the line's profile relief has two points or more
    int method = 0;              // the active method: 0 gravity, 1 magnetics
    arofintM paletteColors;      // the section's colour table (Windows colours)
    int colorSteps = 1023;
    // The section's colour of a value (kind 3 of the active method); palette middle when null.
    std::function<QColor(double value)> valueColor;
    bool drawAfterSeries = false; // columns above the chart's series (the polygon chart)
};

// A fill pattern code in a colour on white; codes outside 0 … 56 are solid.
QBrush BoreholePatternBrush(int code, const QColor &color);
// The 8 × 8 bits of our own pattern 8 … 56 (bit x of row y set: the pattern colour).
std::array<unsigned char, 8> BoreholePatternBits(int code);

// Paints a column picture (its size already set): rowDepth gives the depth below the column top
// of a picture row's centre.
void PaintBoreholeColumn(QImage &picture, const carotagedata &b, const DrawLimits &limits,
                         const BoreholeDrawContext &context,
                         const std::function<double(int row)> &rowDepth);

class BoreholeOverlay
{
public:
    explicit BoreholeOverlay(plot::Chart &chart);
    ~BoreholeOverlay();
    BoreholeOverlay(const BoreholeOverlay &) = delete;
    BoreholeOverlay &operator=(const BoreholeOverlay &) = delete;

    // CreateBoreholeSeries: the items of every borehole, the old ones removed.
    void create(const arcar &boreholes);
    // FreeBoreholes: removes every item from the chart.
    void clear();
    // DrawBoreholes over the horizontal range between a and b. Boreholes outside it keep what
    // they showed. The array is kept for the layer hints until the next create or clear.
    void draw(arcar &boreholes, double a, double b, const BoreholeDrawContext &context);

    int size() const { return int(m_items.size()); }
    plot::LineSeries *series(int i) const { return m_items[std::size_t(i)].series; }
    plot::PointSeries *caption(int i) const { return m_items[std::size_t(i)].caption; }
    plot::ImageItem *image(int i) const { return m_items[std::size_t(i)].image; }
    // ShowLayerHint at a chart pixel: the hint text shown, empty when none changed.
    QString layerHintAt(const QPoint &pixel);

private:
    struct Item {
        plot::LineSeries *series = nullptr;
        plot::PointSeries *caption = nullptr; // the curve's caption at its first point
        plot::ImageItem *image = nullptr;
        DrawLimits limits;
    };
    void paintColumn(std::size_t index, QSize size);

    // The chart may go first when a window closes: its items go with it.
    QPointer<plot::Chart> m_chart;
    std::vector<Item> m_items;
    arcar *m_boreholes = nullptr;
    BoreholeDrawContext m_context;
    QMetaObject::Connection m_hover;
};

} // namespace kestrane
