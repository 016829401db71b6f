#include "charts/plot/chart.h"

#include <QMenu>
#include <QMetaMethod>
#include <QMouseEvent>
#include <QPainter>
#include <QToolTip>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>

#include "charts/plot/export.h"
#include "charts/plot/paint.h"
#include "charts/settings_text.h"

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
    Q_EMIT laidOut();
}

void Chart::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    paint(p, m_data, QRectF(rect()));
    Q_EMIT laidOut();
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

// --- hit testing ---------------------------------------------------------------------------------

bool Chart::seriesTried(const Series &s, bool press) const
{
    if (!s.active || s.NoClick)
        return false;
    if (!TopSeriesFirst || !press || SettingsClick)
        return true;
    return isSignalConnected(QMetaMethod::fromSignal(&Chart::seriesClicked));
}

ChartMouseEvent Chart::hitTest(const QPoint &pos) const
{
    return hitTestAt(pos, false);
}

ChartMouseEvent Chart::hitTestAt(const QPoint &pos, bool press) const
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
        // A series is hit at a point (or its line), then at its marks, then inside its figure.
        for (int i = m_data.seriesCount() - 1; i >= 0; --i) {
            Series *s = m_data.series(i);
            if (!seriesTried(*s, press))
                continue;
            const DrawContext ctx = m_data.drawContext(*s);
            const SeriesHit hit = s->hitTest(pt, ctx);
            if (hit.index >= 0) {
                e.part = ChartPart::Series;
                e.series = s;
                e.valueIndex = hit.index;
                e.onSegment = hit.onSegment;
                return e;
            }
            if (s->marksHitTest(pt, ctx) >= 0) {
                e.part = ChartPart::SeriesMarks;
                e.series = s;
                e.valueIndex = -999;
                return e;
            }
            if (hit.index == -999) {
                e.part = ChartPart::Series;
                e.series = s;
                e.valueIndex = -999;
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

ChartMouseEvent Chart::makeEvent(QMouseEvent *event, bool press) const
{
    ChartMouseEvent e = hitTestAt(event->position().toPoint(), press);
    e.button = event->button();
    e.buttons = event->buttons();
    e.modifiers = event->modifiers();
    return e;
}

// --- axis arrows -------------------------------------------------------------------------------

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
            Q_EMIT axisArrowClicked(&a);
            return true;
        }
    }
    return false;
}

// --- mouse -------------------------------------------------------------------------------------

void Chart::mousePressEvent(QMouseEvent *event)
{
    RubberStartX = -1;
    if (m_zooming || m_panning)
        return;
    const Qt::KeyboardModifiers mods = event->modifiers();
    SettingsClick = event->button() == Qt::RightButton && mods.testFlag(Qt::ShiftModifier)
        && !mods.testFlag(Qt::ControlModifier) && !mods.testFlag(Qt::AltModifier);
    ChartMouseEvent e = makeEvent(event, true);
    // The owner's tools come first.
    Q_EMIT mousePressed(&e);
    if (e.handled)
        return;
    if (e.button == Qt::LeftButton && axisArrowPress(e.pos))
        return;
    if (RubberLineOn) {
        if (e.button == Qt::LeftButton && e.modifiers.testFlag(Qt::ControlModifier)
            && m_data.layout().plotRect.contains(QPointF(e.pos))) {
            rubberStart(e.pos);
            return;
        }
        rubberClear();
    }
    const QPoint global = event->globalPosition().toPoint();
    bool mayZoom = false;
    switch (e.part) {
    case ChartPart::Legend:
        legendPress(e);
        if (SettingsClick)
            return;
        break;
    case ChartPart::Title:
        if (SettingsClick)
            editTitle();
        break;
    case ChartPart::Series: {
        bool menu = false;
        if (SettingsClick) {
            ClickedSeries = e.series;
            if (OnSeriesGroupSettings && OnSeriesGroupSettings(*e.series))
                return;
            if (!e.series->NoSettings && !SeriesMenuOff) {
                openSeriesMenu(*e.series, global);
                menu = true;
            }
        }
        Q_EMIT seriesClicked(&e);
        mayZoom = !menu && !e.handled && ZoomFromSeries;
        break;
    }
    case ChartPart::SeriesMarks:
        Q_EMIT seriesClicked(&e);
        break;
    case ChartPart::Axis: {
        bool menu = false;
        if (SettingsClick) {
            ClickedAxis = &m_data.axis(e.axis);
            openAxisMenu(*ClickedAxis, global);
            menu = true;
        }
        Q_EMIT axisClicked(&e);
        mayZoom = !menu && !e.handled;
        break;
    }
    default: mayZoom = true; break;
    }
    if (mayZoom) {
        if (e.button == Qt::LeftButton && AllowZoom) {
            m_zooming = true;
            m_zoomStart = m_zoomEnd = e.pos;
        } else if (e.button == PanButton && AllowPanning) {
            m_panning = true;
            m_panLast = e.pos;
        }
    }
    Q_EMIT afterMouseDown(&e);
}

void Chart::legendPress(ChartMouseEvent &e)
{
    if (e.button == Qt::LeftButton && e.modifiers.testFlag(Qt::ShiftModifier)) {
        // Every series of the legend switches its visibility.
        for (const LegendItem &item : m_data.layout().legendItems) {
            item.series->active = !item.series->active;
            if (item.series->LegendPartner)
                item.series->LegendPartner->active = item.series->active;
        }
        relayout();
        update();
    } else if (SettingsClick) {
        return; // a settings click on the legend means nothing
    } else if (e.button == Qt::LeftButton && m_data.layout().legendScrollBar.contains(QPointF(e.pos))) {
        // A page up or down, by the side of the thumb's middle the click fell on.
        const ChartLayout &L = m_data.layout();
        const int page = std::max(1, int(L.legendItems.size()) - 1);
        const double per = L.legendScrollBar.height() / std::max(1, L.legendEntryCount);
        const double mid = L.legendScrollBar.top() + (L.legendFirst + L.legendItems.size() / 2.0) * per;
        m_data.legend.firstItem = std::max(0, L.legendFirst + (e.pos.y() < mid ? -page : page));
        relayout();
        update();
    } else if (e.button == Qt::LeftButton) {
        if (e.onCheckBox && e.series) {
            e.series->active = !e.series->active;
            if (e.series->LegendPartner)
                e.series->LegendPartner->active = e.series->active;
            relayout();
            update();
            Q_EMIT legendChecked(e.series);
        }
    } else if (e.button == Qt::RightButton && e.series && !e.series->NoSettings) {
        editSeries(*e.series);
    }
    Q_EMIT legendClicked(&e);
}

void Chart::mouseMoveEvent(QMouseEvent *event)
{
    ChartMouseEvent e = makeEvent(event);
    Q_EMIT mouseMoved(&e);
    if (RubberLineOn && RubberStartX != -1 && e.modifiers.testFlag(Qt::ControlModifier)
        && e.buttons.testFlag(Qt::LeftButton)) {
        rubberMove(e.pos);
    } else {
        axisHint(e, event->globalPosition().toPoint());
    }
    if (m_zooming) {
        m_zoomEnd = e.pos;
        update();
    } else if (m_panning && e.pos != m_panLast) {
        m_data.panPixels(QPointF(m_panLast), QPointF(e.pos));
        m_panLast = e.pos;
        relayout();
        update();
        Q_EMIT scrolled();
    }
}

void Chart::mouseReleaseEvent(QMouseEvent *event)
{
    ChartMouseEvent e = makeEvent(event);
    Q_EMIT mouseReleased(&e);
    if (RubberStartX != -1) {
        LineSeries *r = rubberSeries();
        if (r && r->count() > 0) {
            // The line disappears when the button is released.
            RubberStartX = -1;
            r->clear();
            update();
            return;
        }
    }
    if (m_zooming) {
        m_zooming = false;
        m_zoomEnd = e.pos;
        const QPoint d = m_zoomEnd - m_zoomStart;
        if (d.x() < 0 || d.y() < 0) {
            // A rectangle drawn backwards undoes the zoom.
            if (isZoomed())
                undoZoom();
        } else if (d.x() >= MinimumZoomPixels && d.y() >= MinimumZoomPixels
                   && !(ZoomGuard && zoomGuardDrops(zoomRect()))) {
            m_data.zoomToPixels(QRectF(zoomRect()));
            relayout();
            Q_EMIT zoomed();
        }
        update();
    }
    m_panning = false;
}

void Chart::mouseDoubleClickEvent(QMouseEvent *event)
{
    ChartMouseEvent e = makeEvent(event);
    Q_EMIT mouseDoubleClicked(&e);
}

void Chart::wheelEvent(QWheelEvent *event)
{
    const QPoint pos = event->position().toPoint();
    const int notches = event->angleDelta().y() / 120;
    if (notches != 0 && m_data.layout().legendRect.contains(pos)) {
        ChartMouseEvent e = hitTestAt(pos, false);
        e.part = ChartPart::Legend;
        e.modifiers = event->modifiers();
        Q_EMIT legendWheel(&e, notches);
        const ChartLayout &L = m_data.layout();
        if (!e.handled && !L.legendScrollBar.isNull()) {
            // Nobody took the wheel: it scrolls a legend that does not fit.
            m_data.legend.firstItem = std::max(0, L.legendFirst - notches);
            relayout();
            update();
            e.handled = true;
        }
        if (e.handled) {
            event->accept();
            return;
        }
    }
    QWidget::wheelEvent(event);
}

void Chart::leaveEvent(QEvent *event)
{
    QWidget::leaveEvent(event);
    MouseOverAxis = false;
    setHandCursor(false);
}

void Chart::undoZoom()
{
    if (!m_data.isZoomed())
        return;
    m_data.undoZoom();
    relayout();
    update();
    Q_EMIT unzoomed();
}

bool Chart::zoomGuardDrops(const QRect &r) const
{
    for (int i = 0; i < 4; ++i) {
        const Axis &a = m_data.axis(AxisSide(i));
        const double v0 = a.pixelToValue(a.Horizontal ? r.left() : r.top());
        const double v1 = a.pixelToValue(a.Horizontal ? r.right() : r.bottom());
        if (!std::isfinite(v0) || !std::isfinite(v1))
            continue;
        const auto [lo, hi] = m_data.unzoomedLimits(AxisSide(i));
        const double unzoomed = std::max(std::fabs(hi - lo), 1e-10);
        if (std::fabs(v1 - v0) < 0.05 * unzoomed)
            return true;
    }
    return false;
}

// --- rubber line -------------------------------------------------------------------------------

LineSeries *Chart::rubberSeries() const
{
    return isOwnSeries(m_rubber) ? m_rubber : nullptr;
}

LineSeries *Chart::makeRubberSeries()
{
    auto *r = m_data.addSeries<LineSeries>();
    r->horizAxis = AxisSide::Bottom;
    r->vertAxis = AxisSide::Left;
    r->NoAutoX = true;
    r->NoAutoY = true;
    r->NoClick = true;
    r->NoSettings = true;
    r->showInLegend = false;
    r->color = kColorBlack;
    r->linePen.color = kColorBlack;
    r->linePen.mode = PenMode::Not;
    r->pointer.visible = false;
    r->marks.visible = true;
    r->marks.style = MarksStyle::Label;
    m_rubber = r;
    return r;
}

void Chart::rubberStart(const QPoint &pos)
{
    RubberStartX = pos.x();
    RubberStartY = pos.y();
    LineSeries *r = rubberSeries();
    if (r)
        r->clear();
    else
        r = makeRubberSeries();
    r->addXY(bottomAxis().pixelToValue(pos.x()), leftAxis().pixelToValue(pos.y()));
    update();
}

void Chart::rubberMove(const QPoint &pos)
{
    LineSeries *r = rubberSeries();
    if (!r || r->count() == 0)
        return;
    const double x = bottomAxis().pixelToValue(pos.x());
    const double y = leftAxis().pixelToValue(pos.y());
    if (r->count() == 1)
        r->addXY(x, y);
    else
        r->setXY(1, x, y);
    const double d = std::hypot(r->xValue(1) - r->xValue(0), r->yValue(1) - r->yValue(0));
    r->setLabel(1, FloatToStrGeneral(d, 4));
    repaint();
}

void Chart::rubberClear()
{
    if (LineSeries *r = rubberSeries(); r && r->count() > 0) {
        r->clear();
        update();
    }
}

// --- axis hint ---------------------------------------------------------------------------------

QString Chart::axisHintText(int languageIndex)
{
    return languageIndex == 1 ? QStringLiteral("[Shift+правая кнопка] настройка оси")
                              : QStringLiteral("[Shift+RightClick] axis settings");
}

void Chart::setHandCursor(bool on)
{
    if (on == m_handCursor)
        return;
    m_handCursor = on;
    if (on) {
        m_hadCursor = testAttribute(Qt::WA_SetCursor);
        m_savedCursor = cursor();
        setCursor(Qt::PointingHandCursor);
    } else if (cursor().shape() == Qt::PointingHandCursor) {
        // Put back what was there, unless the owner has set a cursor of its own meanwhile.
        if (m_hadCursor)
            setCursor(m_savedCursor);
        else
            unsetCursor();
    }
}

void Chart::axisHint(const ChartMouseEvent &e, const QPoint &globalPos)
{
    MouseOverAxis = e.part == ChartPart::Axis;
    setHandCursor(MouseOverAxis);
    if (m_data.View3D || !MouseOverAxis || AxisHintCount > 9) {
        if (toolTip().contains(QLatin1String("Shift"))) {
            setToolTip({});
            QToolTip::hideText();
        }
        return;
    }
    const QString text = axisHintText(LanguageIndex);
    if (toolTip() == text)
        return;
    setToolTip(text);
    ++AxisHintCount;
    QToolTip::showText(globalPos, text, this);
}

// --- pictures ----------------------------------------------------------------------------------

namespace {

// Pixels of the area between x1 and x2 of the bottom axis and y1 and y2 of the left axis in
// the chart's last layout.
QRect areaPixels(const ChartData &d, double x1, double x2, double y1, double y2)
{
    const int a = d.bottomAxis().calcPosValue(x1);
    const int b = d.bottomAxis().calcPosValue(x2);
    const int c = d.leftAxis().calcPosValue(y1);
    const int e = d.leftAxis().calcPosValue(y2);
    return {QPoint(std::min(a, b), std::min(c, e)), QSize(std::abs(b - a), std::abs(e - c))};
}

} // namespace

QImage Chart::GetAreaBitmap(double x1, double x2, double y1, double y2)
{
    return GetAreaBitmap(x1, x2, y1, y2, QSize());
}

QImage Chart::GetAreaBitmap(double x1, double x2, double y1, double y2, QSize areaSize)
{
    if (!areaSize.isValid() || areaSize.isEmpty()) {
        relayout();
        const QImage full = renderChartImage(m_data, size());
        relayout();
        return full.copy(areaPixels(m_data, x1, x2, y1, y2)).convertToFormat(QImage::Format_RGB32);
    }
    // Drawn on axes that span the area exactly and keep no equal scale, so that the area takes
    // the asked shape; the axes are given back as they were.
    Axis &h = bottomAxis();
    Axis &v = leftAxis();
    const int equal = v.EqualScale;
    v.EqualScale = 0;
    relayout(); // the limits an equal scale widened go back to those asked for
    struct Kept {
        bool automatic, automaticMinimum, automaticMaximum, rounded, user;
        double minimum, maximum;
    };
    const auto keep = [](const Axis &a) {
        return Kept{a.Automatic, a.AutomaticMinimum, a.AutomaticMaximum, a.RoundedLimits, a.UseUserLimits,
                    a.Minimum, a.Maximum};
    };
    const Kept kh = keep(h), kv = keep(v);
    const auto fix = [](Axis &a, double lo, double hi) {
        a.Automatic = a.AutomaticMinimum = a.AutomaticMaximum = false;
        a.RoundedLimits = a.UseUserLimits = false;
        a.Minimum = std::min(lo, hi);
        a.Maximum = std::max(lo, hi);
    };
    fix(h, x1, x2);
    fix(v, y1, y2);
    QSize picture = size();
    // The room around the plot changes a little with the labels of the new size: further steps
    // take up what the first left.
    for (int step = 0; step < 3; ++step) {
        layoutChart(m_data, QRectF(QPointF(0, 0), QSizeF(picture)));
        const QRect now = areaPixels(m_data, x1, x2, y1, y2);
        if (now.isEmpty() || now.size() == areaSize)
            break;
        picture = (picture + areaSize - now.size()).expandedTo(QSize(16, 16)).boundedTo(QSize(10000, 10000));
    }
    layoutChart(m_data, QRectF(QPointF(0, 0), QSizeF(picture)));
    const QRect r = areaPixels(m_data, x1, x2, y1, y2);
    const QImage full = renderChartImage(m_data, picture);
    const auto restore = [](Axis &a, const Kept &k) {
        a.Automatic = k.automatic;
        a.AutomaticMinimum = k.automaticMinimum;
        a.AutomaticMaximum = k.automaticMaximum;
        a.RoundedLimits = k.rounded;
        a.UseUserLimits = k.user;
        a.Minimum = k.minimum;
        a.Maximum = k.maximum;
    };
    restore(h, kh);
    restore(v, kv);
    v.EqualScale = equal;
    relayout();
    return full.copy(r).convertToFormat(QImage::Format_RGB32);
}

} // namespace kestrane::plot
