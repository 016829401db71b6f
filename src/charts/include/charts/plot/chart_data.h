#pragma once
// Everything a chart shows, as plain data: title, margins, four axes, series, image items,
// legend, and the zoom state. The chart widget, the picture export, printing and the tests all
// draw it with the one free function `paint` (plot/paint.h).

#include <QRectF>
#include <QString>

#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "charts/plot/axis.h"
#include "charts/plot/image_item.h"
#include "charts/plot/series.h"
#include "charts/plot/style.h"

class QPainter;

namespace kestrane::plot {

struct ChartTitle {
    QString text; // rich text
    Font font;
    bool visible = true;
};

struct Legend {
    bool visible = true;
    bool checkBoxes = false; // each entry switches its series on and off
    Font font;
    Pen frame;
    Brush brush;
    int symbolWidth = 20;
    // Scroll position: the index of the first entry shown. Entries that do not fit the chart's
    // height are left out (before this one and after the last that fits).
    int firstItem = 0;
};

struct LegendItem {
    Series *series = nullptr;
    QRectF rect;
    QRectF checkBox;
};

// Where the last paint (or layout) put things, in pixels.
struct ChartLayout {
    QRectF chartRect;
    QRectF plotRect;
    QRectF titleRect;
    QRectF legendRect;
    std::vector<LegendItem> legendItems; // the entries shown
    int legendEntryCount = 0;            // all entries, shown or scrolled away
    int legendFirst = 0;                 // the entry shown first
    QRectF legendScrollBar;              // the legend's scroll bar; null when all entries fit
    std::array<QRectF, 4> axisBands{}; // indexed by AxisSide: the axis line, ticks, labels, title
    std::array<bool, 4> axisDrawn{};
    // Room the plot would leave at the chart's left and right on its own, before the plot
    // column's insets (see ChartData::ColumnLeftInset).
    double ownLeftInset = 0;
    double ownRightInset = 0;
    // Boxes of the marks the last picture drew, when marks are kept from overlapping.
    std::vector<QRectF> markBoxes;
};

class ChartData : public AxisOwner {
public:
    ChartData();
    ~ChartData() override;
    ChartData(const ChartData &) = delete;
    ChartData &operator=(const ChartData &) = delete;

    ChartTitle title;
    Legend legend;
    int MarginLeft = 10; // pixels around the chart's contents
    int MarginTop = 10;
    int MarginRight = 10;
    int MarginBottom = 10;
    // The margins by index: 0 left, 1 top, 2 right, 3 bottom; other indices read 0 and set nothing.
    int margin(int index) const;
    void setMargin(int index, int pixels);
    int color = kColorWhite; // background of the whole picture
    Brush plotBrush;         // background of the plot rectangle
    Pen plotFrame;
    bool AxisBehind = true; // grid and axes drawn before the images and series
    bool View3D = false;    // always drawn flat; kept for the settings that test it
    // Point marks that would cover a mark drawn before them (of any series) are left out, so
    // that crowded values stay readable instead of printing over each other.
    bool MarksNoOverlap = false;
    // With MarksNoOverlap, marks keep off every curve and marker too: they are drawn after all
    // the series, each beside its point where it covers nothing (see DrawContext::curveLines).
    bool MarksClearOfCurves = false;
    std::function<void(QPainter &, ChartData &)> OnBeforeDraw;
    std::function<void(QPainter &, ChartData &)> OnAfterDraw;
    // After the plot rectangle's background, before the grid and the axes.
    std::function<void(QPainter &, ChartData &)> OnAfterPlotBackground;
    // Least room, in pixels, between the chart's left (right) edge and its plot rectangle: charts
    // stacked one above the other get equal insets so that their x positions line up (set by
    // plot::PlotColumn; 0 leaves the plot where its own axes put it).
    double ColumnLeftInset = 0;
    double ColumnRightInset = 0;

    Axis &axis(AxisSide side) { return m_axes[std::size_t(side)]; }
    const Axis &axis(AxisSide side) const { return m_axes[std::size_t(side)]; }
    Axis &leftAxis() { return axis(AxisSide::Left); }
    Axis &rightAxis() { return axis(AxisSide::Right); }
    Axis &topAxis() { return axis(AxisSide::Top); }
    Axis &bottomAxis() { return axis(AxisSide::Bottom); }
    const Axis &leftAxis() const { return axis(AxisSide::Left); }
    const Axis &rightAxis() const { return axis(AxisSide::Right); }
    const Axis &topAxis() const { return axis(AxisSide::Top); }
    const Axis &bottomAxis() const { return axis(AxisSide::Bottom); }
    // Which side an axis of this chart sits on; nothing for a foreign axis.
    std::optional<AxisSide> sideOf(const Axis &axis) const;

    template <typename S> S *addSeries()
    {
        auto s = std::make_unique<S>();
        S *raw = s.get();
        m_series.push_back(std::move(s));
        return raw;
    }
    Series *addSeries(std::unique_ptr<Series> series);
    void removeSeries(const Series *series);
    // Hands a series over to another owner (another chart); null when it is not this chart's.
    std::unique_ptr<Series> takeSeries(const Series *series);
    void clearSeries() { m_series.clear(); }
    int seriesCount() const { return int(m_series.size()); }
    Series *series(int i) const { return m_series[std::size_t(i)].get(); }
    int indexOf(const Series *series) const;

    // Image items are drawn in list order (the first lies lowest).
    ImageItem *addImage();
    ImageItem *addImage(std::unique_ptr<ImageItem> item);
    void removeImage(const ImageItem *item);
    std::unique_ptr<ImageItem> takeImage(const ImageItem *item);
    int imageCount() const { return int(m_images.size()); }
    ImageItem *image(int i) const { return m_images[std::size_t(i)].get(); }
    void moveImage(const ImageItem *item, int newIndex);

    // An axis is in use when an active series or image item draws on it.
    bool axisInUse(AxisSide side) const;

    // AxisOwner
    std::optional<std::pair<double, double>> axisDataLimits(const Axis &axis) const override;
    bool axesZoomed() const override { return m_zoomed; }

    // Range adjustment of all four axes.
    void adjustAxes();
    // The left axis's equal-scale mode (Axis::EqualScale) for the axes' current pixel lengths.
    // The limits it widened are remembered: while they stand, the next call starts again from
    // the limits before the widening, so resizing the chart does not widen them step by step.
    // The layout calls it whenever it sets the axes' pixel ranges.
    void equalizeScales();
    // Zooms every axis to the rectangle given in pixels of the last layout.
    void zoomToPixels(const QRectF &r);
    // Shifts every axis so that the value under `from` comes under `to`, in the units of its
    // scale (linear, logarithmic or pseudo-logarithmic).
    void panPixels(const QPointF &from, const QPointF &to);
    // Back to the limits and automatic flags from before the first zoom or pan.
    void undoZoom();
    bool isZoomed() const { return m_zoomed; }
    // The limits of an axis before the first zoom or pan; its current limits when not zoomed.
    std::pair<double, double> unzoomedLimits(AxisSide side) const;

    const ChartLayout &layout() const { return m_layout; }
    ChartLayout &layout() { return m_layout; }
    DrawContext drawContext(const Series &series) const;

private:
    struct SavedScale {
        bool automatic, automaticMinimum, automaticMaximum;
        double minimum, maximum;
    };
    void saveScales();

    std::array<Axis, 4> m_axes;
    std::vector<std::unique_ptr<Series>> m_series;
    std::vector<std::unique_ptr<ImageItem>> m_images;
    bool m_zoomed = false;
    std::array<SavedScale, 4> m_saved{};
    struct EqualizedLimits {
        bool set = false;
        double requestedMin = 0, requestedMax = 0; // before the widening
        double appliedMin = 0, appliedMax = 0;     // after it
    };
    std::array<EqualizedLimits, 2> m_equalized{}; // left, bottom
    ChartLayout m_layout;
};

} // namespace kestrane::plot
