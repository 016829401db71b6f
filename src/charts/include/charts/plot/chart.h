#pragma once
// The chart widget: a ChartData drawn by the free paint function, plus mouse input (hit testing,
// rectangle zoom, panning, legend check boxes) and signals for what the user did. Receivers of
// the press, series and axis signals may mark the event handled, which stops the chart's own
// handling of that press (no zoom, no pan).

#include <QPoint>
#include <QWidget>

#include "charts/plot/chart_data.h"

namespace kestrane::plot {

enum class ChartPart { None, PlotArea, Axis, Series, Legend, Title };

// Arrows at both ends of an axis: a click within 2 pixels of the axis line and within `length`
// pixels of an end scrolls the axis that way, or, in limit mode, moves the limit of that end:
// the outer half of the arrow zone moves it outward, the inner half inward.
struct AxisArrows {
    bool active = false;
    bool limitMode = false;
    int length = 16;
};

struct ChartMouseEvent {
    QPoint pos;
    Qt::MouseButton button = Qt::NoButton;
    Qt::MouseButtons buttons;
    Qt::KeyboardModifiers modifiers;
    ChartPart part = ChartPart::None;
    Series *series = nullptr;
    int valueIndex = -1;   // point index, or -999 for a hit inside a figure
    bool onSegment = false; // the hit lies on a line segment, not on a point
    AxisSide axis = AxisSide::Left;
    int legendIndex = -1;
    bool onCheckBox = false;
    bool handled = false;
};

class Chart : public QWidget {
    Q_OBJECT

public:
    explicit Chart(QWidget *parent = nullptr);
    ~Chart() override;

    ChartData &data() { return m_data; }
    const ChartData &data() const { return m_data; }
    Axis &leftAxis() { return m_data.leftAxis(); }
    Axis &rightAxis() { return m_data.rightAxis(); }
    Axis &topAxis() { return m_data.topAxis(); }
    Axis &bottomAxis() { return m_data.bottomAxis(); }

    bool AllowZoom = true;
    bool AllowPanning = true;
    bool ZoomFromSeries = false; // a click on a series that nobody handled may start a zoom
    int MinimumZoomPixels = 16;
    Qt::MouseButton PanButton = Qt::RightButton;
    std::array<AxisArrows, 4> axisArrows{}; // indexed by AxisSide

    // Lays the chart out for its current size without painting, so that axis conversions and
    // tick labels are valid after data or size changes. (Pictures and prints of the chart go
    // through plot/export.h, which puts this layout back afterwards.)
    void relayout();

    ChartMouseEvent hitTest(const QPoint &pos) const;
    void undoZoom();
    bool isZoomed() const { return m_data.isZoomed(); }
    bool isZooming() const { return m_zooming; }
    QRect zoomRect() const;

signals:
    void mousePressed(kestrane::plot::ChartMouseEvent *event);
    void mouseMoved(kestrane::plot::ChartMouseEvent *event);
    void mouseReleased(kestrane::plot::ChartMouseEvent *event);
    void mouseDoubleClicked(kestrane::plot::ChartMouseEvent *event);
    void seriesClicked(kestrane::plot::ChartMouseEvent *event);
    void axisClicked(kestrane::plot::ChartMouseEvent *event);
    void legendClicked(kestrane::plot::ChartMouseEvent *event);
    // A legend check box switched a series on or off.
    void legendChecked(kestrane::plot::Series *series);
    void zoomed();
    void unzoomed();
    void scrolled();
    // An axis arrow moved the axis.
    void axisArrowClicked(kestrane::plot::Axis *axis);

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;

private:
    ChartMouseEvent makeEvent(QMouseEvent *event) const;
    bool axisArrowPress(const QPoint &pos);

    ChartData m_data;
    bool m_zooming = false;
    bool m_panning = false;
    QPoint m_zoomStart;
    QPoint m_zoomEnd;
    QPoint m_panLast;
};

} // namespace kestrane::plot
