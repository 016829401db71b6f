#include "charts/plot/chart.h"

#include <QMouseEvent>
#include <QPainter>

#include <cmath>

#include "charts/plot/paint.h"

namespace kestrane::plot {

Chart::Chart(QWidget *parent) : QWidget(parent)
{
    setMouseTracking(true);
    setAttribute(Qt::WA_OpaquePaintEvent);
}

Chart::~Chart() = default;

void Chart::relayout()
{
    layoutChart(m_data, QRectF(rect()));
}

void Chart::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    paint(p, m_data, QRectF(rect()));
    if (m_zooming) {
        p.setPen(QPen(Qt::black, 1, Qt::DashLine));
        p.setBrush(Qt::NoBrush);
        p.drawRect(zoomRect());
    }
}

void Chart::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    relayout();
}

QRect Chart::zoomRect() const
{
    return QRect(m_zoomStart, m_zoomEnd).normalized();
}

ChartMouseEvent Chart::hitTest(const QPoint &pos) const
{
    ChartMouseEvent e;
    e.pos = pos;
    const ChartLayout &L = m_data.layout();
    const QPointF pt(pos);
    for (std::size_t i = 0; i < L.legendItems.size(); ++i) {
        const LegendItem &item = L.legendItems[i];
        if (item.rect.contains(pt) || item.checkBox.contains(pt)) {
            e.part = ChartPart::Legend;
            e.series = item.series;
            e.legendIndex = int(i);
            e.onCheckBox = item.checkBox.adjusted(-1, -1, 1, 1).contains(pt);
            return e;
        }
    }
    if (L.legendRect.contains(pt)) {
        e.part = ChartPart::Legend;
        return e;
    }
    if (L.titleRect.contains(pt)) {
        e.part = ChartPart::Title;
        return e;
    }
    if (L.plotRect.adjusted(-3, -3, 3, 3).contains(pt)) {
        for (int i = m_data.seriesCount() - 1; i >= 0; --i) {
            Series *s = m_data.series(i);
            if (!s->active || s->NoClick)
                continue;
            const SeriesHit hit = s->hitTest(pt, m_data.drawContext(*s));
            if (hit.index != -1) {
                e.part = ChartPart::Series;
                e.series = s;
                e.valueIndex = hit.index;
                e.onSegment = hit.onSegment;
                return e;
            }
        }
    }
    for (int i = 0; i < 4; ++i) {
        if (L.axisDrawn[std::size_t(i)] && L.axisBands[std::size_t(i)].contains(pt)
            && m_data.axis(AxisSide(i)).Clickable) {
            e.part = ChartPart::Axis;
            e.axis = AxisSide(i);
            return e;
        }
    }
    if (L.plotRect.contains(pt))
        e.part = ChartPart::PlotArea;
    return e;
}

ChartMouseEvent Chart::makeEvent(QMouseEvent *event) const
{
    ChartMouseEvent e = hitTest(event->position().toPoint());
    e.button = event->button();
    e.buttons = event->buttons();
    e.modifiers = event->modifiers();
    return e;
}

bool Chart::axisArrowPress(const QPoint &pos)
{
    for (int i = 0; i < 4; ++i) {
        const AxisArrows &tool = axisArrows[std::size_t(i)];
        if (!tool.active || !m_data.layout().axisDrawn[std::size_t(i)])
            continue;
        Axis &a = m_data.axis(AxisSide(i));
        const double across = a.Horizontal ? pos.y() : pos.x();
        const double along = a.Horizontal ? pos.x() : pos.y();
        if (std::fabs(across - a.linePosition()) > 2)
            continue;
        const ScaleMap m = a.scaleMap();
        for (const bool atMaximum : {false, true}) {
            const double end = atMaximum ? m.pixelOfMaximum : m.pixelOfMinimum;
            const double dist = std::fabs(along - end);
            if (dist > tool.length)
                continue;
            const bool outer = dist <= tool.length / 2.0;
            if (tool.limitMode) {
                // Outward lowers the minimum and raises the maximum.
                if (!a.stepLimit(atMaximum, atMaximum == outer))
                    return true;
            } else {
                a.scroll(atMaximum);
            }
            relayout();
            update();
            emit axisArrowClicked(&a);
            return true;
        }
    }
    return false;
}

void Chart::mousePressEvent(QMouseEvent *event)
{
    ChartMouseEvent e = makeEvent(event);
    emit mousePressed(&e);
    if (e.handled)
        return;
    if (e.button == Qt::LeftButton && axisArrowPress(e.pos))
        return;
    switch (e.part) {
    case ChartPart::Legend:
        if (e.onCheckBox && e.series && e.button == Qt::LeftButton) {
            e.series->active = !e.series->active;
            relayout();
            update();
            emit legendChecked(e.series);
        }
        emit legendClicked(&e);
        return;
    case ChartPart::Title: return;
    case ChartPart::Series:
        emit seriesClicked(&e);
        if (e.handled || !ZoomFromSeries)
            return;
        break;
    case ChartPart::Axis:
        emit axisClicked(&e);
        if (e.handled)
            return;
        break;
    default: break;
    }
    if (e.button == Qt::LeftButton && AllowZoom) {
        m_zooming = true;
        m_zoomStart = m_zoomEnd = e.pos;
    } else if (e.button == PanButton && AllowPanning) {
        m_panning = true;
        m_panLast = e.pos;
    }
}

void Chart::mouseMoveEvent(QMouseEvent *event)
{
    ChartMouseEvent e = makeEvent(event);
    emit mouseMoved(&e);
    if (m_zooming) {
        m_zoomEnd = e.pos;
        update();
    } else if (m_panning && e.pos != m_panLast) {
        m_data.panPixels(QPointF(m_panLast), QPointF(e.pos));
        m_panLast = e.pos;
        relayout();
        update();
        emit scrolled();
    }
}

void Chart::mouseReleaseEvent(QMouseEvent *event)
{
    ChartMouseEvent e = makeEvent(event);
    emit mouseReleased(&e);
    if (m_zooming) {
        m_zooming = false;
        m_zoomEnd = e.pos;
        const QPoint d = m_zoomEnd - m_zoomStart;
        if (d.x() < 0 || d.y() < 0) {
            // A rectangle drawn backwards undoes the zoom.
            if (isZoomed())
                undoZoom();
        } else if (d.x() >= MinimumZoomPixels && d.y() >= MinimumZoomPixels) {
            m_data.zoomToPixels(QRectF(zoomRect()));
            relayout();
            emit zoomed();
        }
        update();
    }
    m_panning = false;
}

void Chart::mouseDoubleClickEvent(QMouseEvent *event)
{
    ChartMouseEvent e = makeEvent(event);
    emit mouseDoubleClicked(&e);
}

void Chart::undoZoom()
{
    if (!m_data.isZoomed())
        return;
    m_data.undoZoom();
    relayout();
    update();
    emit unzoomed();
}

} // namespace kestrane::plot
