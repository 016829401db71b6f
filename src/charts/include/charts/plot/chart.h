#pragma once
// The chart widget: a ChartData drawn by the free paint function, plus mouse input (hit testing,
// rectangle zoom, panning, legend check boxes) and signals for what the user did. Receivers of
// the press, series and axis signals may mark the event handled, which stops the chart's own
// handling of that press (no zoom, no pan).
//
// Every chart also offers:
// - the settings click, Shift + right button with neither Ctrl nor Alt: on an axis it opens the
//   axis menu ("Options", "Default", "Fix range"), on a series the series menu ("Options",
//   "Default", "Save", "to clipboard"), on the title the title editor; the menus read English
//   or Russian by LanguageIndex and are built for each click;
// - Shift + left button on the legend switches every series of the legend on or off, the right
//   button on a legend item opens the series editor;
// - the rubber line (when RubberLineOn): Ctrl + left drag on the plot area draws a line labelled
//   with its length in axis units, gone when the button is released;
// - the hint "[Shift+RightClick] axis settings" over an axis, at most ten times per chart;
// - the zoom guard (when ZoomGuard): a drag-zoom to less than 5 % of the unzoomed span of an
//   axis is dropped.

#include <QCursor>
#include <QImage>
#include <QPoint>
#include <QPointer>
#include <QWidget>

#include <functional>

#include "charts/plot/chart_data.h"
#include "numerics/expected.h"

#include <QMenu>

namespace kestrane::plot {

enum class ChartPart { None, PlotArea, Axis, Series, SeriesMarks, Legend, Title };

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
    int valueIndex = -1;   // point index, or -999 for a hit inside a figure or on the marks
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

    // The settings click and its menus.
    Series *ClickedSeries = nullptr; // the series of the last settings click
    Axis *ClickedAxis = nullptr;     // the axis of the last settings click
    bool SettingsClick = false;      // the current press is a settings click
    bool SeriesMenuOff = false;      // no series menu while set (an edit in progress)
    int LanguageIndex = 0;           // menus and hints: 0 English, 1 Russian
    // Takes the settings click of a series that belongs to a sounding-curve group in place of
    // the series menu; returns false for a series of no group, which then gets the menu.
    std::function<bool(Series &)> OnSeriesGroupSettings;
    // Drag-zooms are checked against the unzoomed view.
    bool ZoomGuard = false;
    // Hit testing tries the series from the last one and, on a press, only those a click means
    // something to (a settings click, or a receiver of seriesClicked).
    bool TopSeriesFirst = false;

    // The rubber line.
    bool RubberLineOn = false;
    int RubberStartX = -1; // -1: no rubber line started
    int RubberStartY = 0;
    // The rubber line's series, created on first use; null before.
    LineSeries *rubberSeries() const;

    // The axis hint.
    bool MouseOverAxis = false;
    int AxisHintCount = 0;
    static QString axisHintText(int languageIndex);

    // Lays the chart out for its current size without painting, so that axis conversions and
    // tick labels are valid after data or size changes. (Pictures and prints of the chart go
    // through plot/export.h, which puts this layout back afterwards.)
    void relayout();

    ChartMouseEvent hitTest(const QPoint &pos) const;
    void undoZoom();
    bool isZoomed() const { return m_data.isZoomed(); }
    bool isZooming() const { return m_zooming; }
    QRect zoomRect() const;

    // The popup menu of the last settings click while it is open (null otherwise).
    QMenu *popupMenu() const { return m_popup; }
    // Opens the axis or series menu at a global position (the settings click does).
    void openAxisMenu(Axis &axis, const QPoint &globalPos);
    void openSeriesMenu(Series &series, const QPoint &globalPos);
    // The modal editors: the series editor ("Graphic editor") and the title editor.
    void editSeries(Series &series);
    void editTitle();
    // The displayed points of a series saved as text, or put on the clipboard.
    Expected<void> saveSeriesPoints(const Series &series, const QString &fileName) const;
    void copySeriesPoints(const Series &series) const;
    // The part of the chart's picture (drawn on white at the widget's size) between x1 and x2 of
    // the bottom axis and y1 and y2 of the left axis, in any order.
    QImage GetAreaBitmap(double x1, double x2, double y1, double y2);
    // The same part drawn so that it comes out at `areaSize` pixels: the chart is laid out
    // afresh on a picture larger or smaller than the widget by the difference (equal scales set
    // aside while it is drawn), so texts and markers keep their shapes instead of being
    // stretched. An invalid size gives the area at the widget's size.
    QImage GetAreaBitmap(double x1, double x2, double y1, double y2, QSize areaSize);

Q_SIGNALS:
    // After every layout of the chart at its own size (a relayout or a paint).
    void laidOut();
    void mousePressed(kestrane::plot::ChartMouseEvent *event);
    // At the end of every press that was not ended early (by a receiver, an axis arrow, the
    // rubber line or a group's settings).
    void afterMouseDown(kestrane::plot::ChartMouseEvent *event);
    // After a command of the axis or the series menu.
    void axisMenuDone(kestrane::plot::Axis *axis);
    void seriesMenuDone(kestrane::plot::Series *series);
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
    // The mouse wheel turned over the legend: notches > 0 away from the user (up), < 0 towards
    // (down). A receiver that marks the event handled takes the wheel; else it passes on.
    void legendWheel(kestrane::plot::ChartMouseEvent *event, int notches);

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;

    void leaveEvent(QEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;

private:
    ChartMouseEvent makeEvent(QMouseEvent *event, bool press = false) const;
    ChartMouseEvent hitTestAt(const QPoint &pos, bool press) const;
    bool seriesTried(const Series &s, bool press) const;
    bool axisArrowPress(const QPoint &pos);
    void legendPress(ChartMouseEvent &e);
    void rubberStart(const QPoint &pos);
    void rubberMove(const QPoint &pos);
    void rubberClear();
    LineSeries *makeRubberSeries();
    void axisHint(const ChartMouseEvent &e, const QPoint &globalPos);
    void setHandCursor(bool on);
    bool zoomGuardDrops(const QRect &r) const;
    // Repaints after a menu command and tells the receivers.
    void axisCommandDone(Axis &axis);
    void seriesCommandDone(Series &series);
    void saveSeriesWithDialog(Series &series);
    bool isOwnSeries(const Series *s) const { return s && m_data.indexOf(s) >= 0; }

    ChartData m_data;
    bool m_zooming = false;
    bool m_panning = false;
    QPoint m_zoomStart;
    QPoint m_zoomEnd;
    QPoint m_panLast;
    LineSeries *m_rubber = nullptr;
    QPointer<QMenu> m_popup;
    bool m_handCursor = false;
    bool m_hadCursor = false;
    QCursor m_savedCursor;
};

} // namespace kestrane::plot
