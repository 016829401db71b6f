/*
 * Draws the gravity and magnetic curves of the active line in a chart lined up with the model
 * section, and lets the user edit single observations with the mouse. PlotGraphs chooses the
 * layout, takes margins and axis range from the section, then refills the series and stores with
 * the points their index among the line's observations in the list "TMPINT". The mouse handlers,
 * the point menu and the pen hook go back through that index to the observation. An edit changes
 * the survey first and then calls PlotGraphs, so the curves are rebuilt from the data and not
 * patched.
 */
#include "app/data_graphs.h"
#include "app/main_menu.h"

#include <QAction>
#include <QMenu>
#include <QPainter>
#include <QSplitter>
#include <QTimer>
#include <QToolTip>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>

#include "app/core/settings.h"
#include "charts/alt_gesture.h"
#include "charts/contour/pseudo_section.h"
#include "charts/plot/plot_column.h"
#include "charts/plot/series.h"
#include "charts/section2d/mesh_section.h"
#include "numerics/color_values.h"
#include "numerics/number_text.h"

namespace kestrane {

namespace {

const QString kGravityTitle = QStringLiteral("<font name=arial>G<font name=arial size=-2>a");
const QString kMagneticTitle = QStringLiteral("<font name=arial>T<font name=arial size=-2>a");
const QString kDepthTitle = QStringLiteral("<font name=arial>Z<font name=arial size=-2>m");
const QString kPositionTitle = QStringLiteral("<font name=arial>X<font name=arial size=-2>m");

void setAxisColor(plot::Axis &a, int color)
{
    a.labelsFont.color = color;
    a.titleFont.color = color;
}

QString valueText(double v)
{
    return QString::fromStdString(ValueToStr(v, 0, true));
}

} // namespace

// The graph and all the series are used without a check and must exist. The point menu, polygon
// chart, splitter, focus window and callbacks may be absent, and the code tests for them where it
// uses them.
DataGraphs::DataGraphs(MainWindowState &state, DataGraphParts parts, QObject *parent)
    : QObject(parent), m_state(state), m_parts(std::move(parts))
{
    TPseudoSection2d *g = m_parts.graph;
    m_graphAlive = g;
    for (plot::LineSeries *s : m_parts.series) {
        s->OnPointPen = [this](const plot::Series &series, int i, int &color, int &width) {
            pointPen(series, i, color, width);
        };
    }
    cursorSeries = m_parts.series[kObservedGravity];

    // The lambda reads pointMenu when it is called, not when it is defined, so the menu has to be
    // set before the first item below. An item already in the menu under that name is reused,
    // which avoids a second entry.
    const auto item = [this](const char *name, const QString &caption,
                             void (DataGraphs::*command)()) {
        QAction *a = pointMenu->findChild<QAction *>(QLatin1String(name));
        if (!a) {
            a = pointMenu->addAction(caption);
            a->setObjectName(QLatin1String(name));
        }
        // The window's menus run the command as they run their own items; else the design's
        // item waits for its command, and here it is.
        if (m_parts.wire) {
            m_parts.wire(name, [this, command] { (this->*command)(); });
        } else {
            a->setProperty(kWiredProperty, true);
            a->setEnabled(true);
            connect(a, &QAction::triggered, this, command);
        }
        return a;
    };
    pointMenu = m_parts.pointMenu;
    if (!pointMenu) {
        // The graph is the parent, so Qt deletes this menu together with the graph.
        pointMenu = new QMenu(g);
        pointMenu->setObjectName(QStringLiteral("PopupMenu3"));
    }
    Removepoint1 = item("Removepoint1", tr("Remove point"), &DataGraphs::Removepoint1Click);
    Add1 = item("Add1", tr("Bad point"), &DataGraphs::Add1Click);
    Goodpoint1 = item("Goodpoint1", tr("Good point"), &DataGraphs::Goodpoint1Click);

    m_tipTimer = new QTimer(this);
    m_tipTimer->setObjectName(QStringLiteral("ChartTool2"));
    // Each mouse move starts this timer anew, so the tip appears once the pointer has rested for
    // 300 ms and not while it travels.
    m_tipTimer->setSingleShot(true);
    m_tipTimer->setInterval(300);
    connect(m_tipTimer, &QTimer::timeout, this, [this] {
        const QString text = getmt(m_mouse);
        if (!text.isEmpty())
            QToolTip::showText(m_parts.graph->mapToGlobal(m_mouse), text, m_parts.graph);
    });

    connect(g, &plot::Chart::mousePressed, this, &DataGraphs::PseudoSection2d1MouseDown);
    connect(g, &plot::Chart::seriesClicked, this, &DataGraphs::PseudoSection2d1ClickSeries);
    connect(g, &plot::Chart::mouseMoved, this, &DataGraphs::onGraphMouseMoved);
    // The filter sees wheel events before the graph does, which lets wheel() take those that
    // resize the pick circle.
    g->installEventFilter(this);

    m_column = new plot::PlotColumn(this);
    m_column->add(m_parts.block);
    m_column->add(m_parts.contour);
    // The polygon chart takes the section's place in the polygonal mode.
    if (m_parts.polygon)
        m_column->add(m_parts.polygon);
    m_column->add(g);
}

DataGraphs::~DataGraphs()
{
    // The window deletes the graph (with its series) before this object, or after it: only a
    // living graph still holds the pens and the drawing hook that point here.
    if (!m_graphAlive)
        return;
    for (plot::LineSeries *s : m_parts.series)
        s->OnPointPen = nullptr;
    m_graphAlive->data().OnAfterDraw = nullptr;
}

// --- the curves ----------------------------------------------------------------------------------

void DataGraphs::PlotGraphs(bool)
{
    // Without a usable active line the method leaves the curves as last drawn; it does not clear
    // them.
    survey &s = m_state.survdata;
    if (s.activeline < 0 || s.lines.empty() || std::size_t(s.activeline) >= s.lines.size())
        return;
    TPseudoSection2d &g = *m_parts.graph;
    TTModelSection2d &block = *m_parts.block;
    plot::ChartData &gd = g.data();
    const auto shown = [](const plot::Chart *c) { return c && !c->isHidden(); };
    // The section the graph lines up with: the block section (which shares its geometry with
    // the contour section), else the polygon chart in its place.
    plot::Chart *ref = &block;
    if (!shown(m_parts.contour) && !shown(&block) && shown(m_parts.polygon))
        ref = m_parts.polygon;

    // The graph lines up with the section under it.
    g.imagetool->active = false;
    // Equal margins give the two charts the same plot edges, so that a position on the graph falls
    // in line with the same position on the section.
    gd.MarginLeft = ref->data().MarginLeft;
    gd.MarginTop = ref->data().MarginTop;
    gd.MarginRight = ref->data().MarginRight;
    gd.MarginBottom = ref->data().MarginBottom;

    const tlinesd &line = s.lines[std::size_t(s.activeline)];
    // An empty result means the current layout stays. On the first call m_layout is empty too and
    // so differs from any layout chosen, which makes applyLayout run at least once before a chosen
    // layout is used.
    const std::optional<GraphLayout> wanted = ChooseGraphLayout(line.sensorkind, layoutChoice, m_layout);
    if (wanted && wanted != m_layout)
        applyLayout(*wanted);
    // With no layout settled yet, the curves are built for the surface without recording that as
    // the layout, so a later choice of Surface is still applied in full.
    const GraphLayout layout = m_layout.value_or(GraphLayout::Surface);

    // The curves span the visible section's extent: the block section, else the contour
    // section, else the polygon chart.
    plot::Chart *section = &block;
    if (!shown(&block) && shown(m_parts.contour))
        section = m_parts.contour;
    else if (!shown(&block) && shown(m_parts.polygon))
        section = m_parts.polygon;
    // The section is laid out first, so that the axis limits copied below belong to its present
    // state and not to an earlier one.
    section->relayout();
    // The shared direction depends on the layout: along the line on the surface, where the charts
    // stand one above the other, and depth in a borehole, where they stand side by side. The other
    // axes carry the data values.
    if (layout == GraphLayout::Surface) {
        const plot::Axis &b = section->data().bottomAxis();
        gd.bottomAxis().setMinMax(b.Minimum, b.Maximum);
    } else {
        const plot::Axis &l = section->data().leftAxis();
        gd.leftAxis().setMinMax(l.Minimum, l.Maximum);
    }

    CurveOptions options;
    options.layout = layout;
    options.gradmultiplier = m_state.inversion.switches.gradientsMultiplier;
    options.reliefmax = block.model().reliefmax;
    const DataCurves curves = BuildDataCurves(s, options);
    for (int k = 0; k < kDataSeriesCount; ++k) {
        plot::LineSeries &series = *m_parts.series[std::size_t(k)];
        series.clear();
        // A series without these lists is still drawn, just without error gates or index; the null
        // checks below allow for that.
        plot::ValueList *low = series.valueList(QStringLiteral("StdError"), 0);
        plot::ValueList *high = series.valueList(QStringLiteral("StdError"), 1);
        plot::ValueList *index = series.valueList(QStringLiteral("TMPINT"));
        bool any = false;
        for (const CurvePoint &p : curves[std::size_t(k)]) {
            // The pending values are taken in by the next addXY, so they have to be set before it.
            // Setting them afterwards would shift error gates and indices by one point.
            if (low && high) {
                low->pending = p.errorLow;
                high->pending = p.errorHigh;
            }
            if (index)
                index->pending = p.index;
            // A gap is added as a colourless point instead of being left out, which keeps the
            // positions in the index list level with the points of the series.
            series.addXY(p.x, p.y, QString(), p.gap ? plot::kColorNone : plot::kColorDefault);
            any = any || !p.gap;
        }
        // A series that is empty or holds nothing but gaps gets no legend entry.
        series.showInLegend = any;
    }
    g.relayout();
    g.update();
}

// Turns the graph between depth downwards with values across, and position across with values
// upwards. The chart keeps what the former layout set, so a setting changed in one branch usually
// needs its counterpart in the other, as with Inverted, DisplayOffset and ErrorGatesAcross.
void DataGraphs::applyLayout(GraphLayout layout)
{
    TPseudoSection2d &g = *m_parts.graph;
    plot::ChartData &gd = g.data();
    const plot::ChartData &bd = m_parts.block->data();
    auto &S = m_parts.series;
    plot::Axis &left = gd.leftAxis(), &right = gd.rightAxis(), &top = gd.topAxis(),
               &bottom = gd.bottomAxis();
    if (layout == GraphLayout::Borehole) {
        top.titleCaption = kGravityTitle;
        bottom.titleCaption = kMagneticTitle;
        left.titleCaption = kDepthTitle;
        right.titleCaption.clear();
        left.Inverted = true;
        if (m_parts.split)
            m_parts.split->setOrientation(Qt::Horizontal);
        for (int k = 0; k < kDataSeriesCount; ++k) {
            plot::LineSeries *s = S[std::size_t(k)];
            // The comparison relies on the gravity series standing before the magnetic ones in the
            // array. Gravity goes to the top axis and magnetics to the bottom one, matching the
            // titles and the red and blue axis colours.
            s->horizAxis = k < kObservedMagnetics ? plot::AxisSide::Top : plot::AxisSide::Bottom;
            s->vertAxis = plot::AxisSide::Left;
            s->ErrorGatesAcross = true;
        }
        left.StartPosition = bd.leftAxis().StartPosition;
        left.EndPosition = bd.leftAxis().EndPosition;
        gd.MarginTop = bd.MarginTop;
        gd.MarginBottom = bd.MarginBottom;
        top.LabelsSize = bd.topAxis().LabelsSize;
        bottom.LabelsSize = bd.bottomAxis().LabelsSize;
        for (plot::Axis *a : {&top, &bottom}) {
            a->StartPosition = 3;
            a->EndPosition = 97;
        }
        top.LabelsSize = 1;
        // Depths read as on the section.
        left.DisplayOffset = bd.leftAxis().DisplayOffset;
        left.DisplayFactor = bd.leftAxis().DisplayFactor;
        setAxisColor(top, plot::kColorRed);
        setAxisColor(bottom, plot::kColorBlue);
        setAxisColor(left, plot::kColorBlack);
        setAxisColor(right, plot::kColorBlack);
        TTModelSection2d &block = *m_parts.block;
        block.relayout();
        left.setMinMax(block.leftAxis().Minimum, block.leftAxis().Maximum);
        // On the surface the bottom axis was fixed to the section's range of positions. Here it
        // carries magnetic values, so it must return to automatic or the curves could fall outside
        // it.
        top.setAutomatic(true);
        bottom.setAutomatic(true);
    } else {
        // Depth is no longer on the left axis, so the section's offset and factor must go;
        // otherwise the gravity labels would be shifted and scaled like depths.
        left.DisplayOffset = 0;
        left.DisplayFactor = 1;
        left.titleCaption = kGravityTitle;
        left.Inverted = false;
        right.titleCaption = kMagneticTitle;
        bottom.titleCaption = kPositionTitle;
        top.titleCaption.clear();
        if (m_parts.split)
            m_parts.split->setOrientation(Qt::Vertical);
        for (int k = 0; k < kDataSeriesCount; ++k) {
            plot::LineSeries *s = S[std::size_t(k)];
            s->horizAxis = plot::AxisSide::Bottom;
            // The same split of the array as in the borehole layout, now between the left and
            // right axes. The two fields get separate scales, so the weaker curve is not flattened
            // by the other.
            s->vertAxis = k < kObservedMagnetics ? plot::AxisSide::Left : plot::AxisSide::Right;
            s->ErrorGatesAcross = false;
        }
        bottom.StartPosition = bd.bottomAxis().StartPosition;
        bottom.EndPosition = bd.bottomAxis().EndPosition;
        for (plot::Axis *a : {&left, &right}) {
            a->StartPosition = 3;
            a->EndPosition = 97;
        }
        gd.MarginLeft = bd.MarginLeft;
        left.LabelsSize = bd.leftAxis().LabelsSize;
        setAxisColor(left, plot::kColorRed);
        setAxisColor(right, plot::kColorBlue);
        setAxisColor(top, plot::kColorBlack);
        setAxisColor(bottom, plot::kColorBlack);
        // The left axis had the fixed depth range of the borehole layout, which would make no
        // sense for gravity values.
        left.setAutomatic(true);
        right.setAutomatic(true);
    }
    // Side by side the graph's x is no position along the line.
    if (layout == GraphLayout::Borehole)
        m_column->remove(m_parts.graph);
    else
        m_column->add(m_parts.graph);
    // Recorded before the callback, so a listener that plots again finds this layout as the
    // current one.
    m_layout = layout;
    if (m_parts.onLayoutChanged)
        m_parts.onLayoutChanged();
}

// Decides who draws on top of the finished chart: type 0 leaves it to the pseudo-section's own
// drawing, any other type to the pick circle. The second hook captures this object, which is why
// the destructor clears OnAfterDraw on a living graph.
void DataGraphs::SetPlotEvents(int dataPlotType)
{
    TPseudoSection2d &g = *m_parts.graph;
    if (dataPlotType != 0) {
        g.data().OnAfterDraw = [this](QPainter &p, plot::ChartData &) { drawCursorTool(p); };
        // The curve legend follows the switch that shows the colour bar.
        g.data().legend.visible = g.section().showcolorbar;
    } else {
        g.data().OnAfterDraw = [&g](QPainter &p, plot::ChartData &) { g.ChartAfterDraw(p); };
        g.data().legend.visible = false;
    }
    g.update();
}

void DataGraphs::prepaxises()
{
    // The zooms go first: undoing one gives an axis back the range it had before, which may be
    // a fixed one (the polygon chart's, taken over when the polygon view closed).
    for (plot::Chart *c : {static_cast<plot::Chart *>(m_parts.graph),
                           static_cast<plot::Chart *>(m_parts.contour),
                           static_cast<plot::Chart *>(m_parts.block)}) {
        if (c)
            c->undoZoom();
    }
    for (plot::Chart *c : {static_cast<plot::Chart *>(m_parts.block),
                           static_cast<plot::Chart *>(m_parts.contour)}) {
        if (!c)
            continue;
        // Automatic ranges are set after all the zooms are undone; in the other order an undo
        // could bring a fixed range back.
        c->leftAxis().setAutomatic(true);
        c->bottomAxis().setAutomatic(true);
    }
    if (m_parts.contour)
        m_parts.contour->section().userrange = false;
    m_parts.block->model().ResetUndo();
}

void DataGraphs::SaveAxisSettings(IniFile &ini, std::string_view name)
{
    // Saving has a visible effect: zooms are undone and the section axes go back to automatic,
    // even when there are no palette texts to write.
    prepaxises();
    if (!m_parts.palettetexts)
        return;
    const std::string section = ChartSectionName(name, "difparams");
    // The texts go into the ini object; storing that object on disk is left to the caller.
    ini.writeString(section, "modelcb0", (*m_parts.palettetexts)[0].toStdString());
    ini.writeString(section, "modelcb1", (*m_parts.palettetexts)[1].toStdString());
}

void DataGraphs::LoadAxisSettings(const IniFile &ini, std::string_view name)
{
    if (!m_parts.palettetexts)
        return;
    const std::string section = ChartSectionName(name, "difparams");
    for (int k = 0; k < 2; ++k) {
        QString &text = (*m_parts.palettetexts)[std::size_t(k)];
        // The present text is passed as the default, so a key missing from the settings leaves it
        // unchanged.
        text = QString::fromStdString(
            ini.readString(section, k == 0 ? "modelcb0" : "modelcb1", text.toStdString()));
    }
}

// --- mouse ---------------------------------------------------------------------------------------

int DataGraphs::methodOf(const plot::Series *series) const
{
    // Any series other than the two magnetic ones counts as gravity, so callers have to rule out
    // foreign series first.
    const auto &S = m_parts.series;
    return series == S[kObservedMagnetics] || series == S[kCalculatedMagnetics] ? kMagnetics
                                                                                : kGravity;
}

void DataGraphs::PseudoSection2d1MouseDown(plot::ChartMouseEvent *e)
{
    const auto &S = m_parts.series;
    // The cursor series follows the current method on every press, before it is known whether the
    // press is an edit.
    cursorSeries = m_state.survdata.method == kMagnetics ? S[kObservedMagnetics] : S[kObservedGravity];
    if (m_parts.window)
        m_parts.window->setFocus();
    if (!AltGesture(e->modifiers))
        return;
    e->handled = true; // no zoom from an edit
    LinePoints &pts = points();
    const QPointF at(e->pos);
    // All the buttons held are passed on, not just the one that caused the event, so
    // EditPointWeight can tell combinations apart.
    const bool left = e->buttons.testFlag(Qt::LeftButton);
    const bool right = e->buttons.testFlag(Qt::RightButton);
    const bool middle = e->buttons.testFlag(Qt::MiddleButton);
    for (plot::LineSeries *s : {S[kObservedGravity], S[kObservedMagnetics]}) {
        // An inactive curve is skipped, so points the user cannot see are not edited along with
        // the visible ones.
        if (!s->active)
            continue;
        const plot::ValueList *index = s->valueList(QStringLiteral("TMPINT"));
        if (!index)
            continue;
        // Gravity and magnetics may use different axes, so the conversion to pixels is prepared
        // for each series separately.
        const plot::DrawContext ctx = m_parts.graph->data().drawContext(*s);
        for (int i = 0; i < s->count(); ++i) {
            if (s->isNull(i) || std::size_t(i) >= index->values.size())
                continue;
            const double px = ctx.horiz.valueToPixel(s->xValue(i));
            const double py = ctx.vert.valueToPixel(s->yValue(i));
            // Distance is measured in screen pixels, so the reach is the same at any zoom. A click
            // at (100, 200) and a point at (103, 204) are 5 apart, so a radius of 5 takes the
            // point. The loop goes on after a hit: one press edits every point inside the circle.
            if (std::hypot(px - at.x(), py - at.y()) > pickRadius)
                continue;
            const double k = index->values[std::size_t(i)];
            // Written as a negation so that NaN is refused too, along with negative indices and
            // those past the end of the points.
            if (!(k >= 0) || k >= double(pts.size()))
                continue;
            EditPointWeight(pts[std::size_t(roundToInt(k))], methodOf(s), left, right, middle);
        }
    }
    // The weights changed: the next forward problem builds the matrix again.
    m_state.forward.forwardmatrix.clear();
    PlotGraphs();
}

void DataGraphs::PseudoSection2d1ClickSeries(plot::ChartMouseEvent *e)
{
    const auto &S = m_parts.series;
    if (e->button != Qt::RightButton || e->modifiers.testFlag(Qt::ShiftModifier))
        return;
    // The menu changes observations, so a click on a calculated curve is left to the chart.
    if (e->series != S[kObservedGravity] && e->series != S[kObservedMagnetics])
        return;
    const plot::ValueList *index = e->series->valueList(QStringLiteral("TMPINT"));
    if (!index || e->valueIndex < 0 || std::size_t(e->valueIndex) >= index->values.size())
        return;
    // popup() returns before the user has chosen, so the pick is stored for the commands. An index
    // is kept and not a pointer, because the points may be replaced while the menu is open.
    pickedPoint = roundToInt(index->values[std::size_t(e->valueIndex)]);
    pickedMethod = methodOf(e->series);
    e->handled = true;
    pointMenu->popup(m_parts.graph->mapToGlobal(e->pos));
}

void DataGraphs::onGraphMouseMoved(plot::ChartMouseEvent *e)
{
    const bool tool = AltGesture(e->modifiers);
    const bool moved = m_mouse != e->pos;
    m_mouse = e->pos;
    // The circle needs a repaint when it appears, disappears or moves while shown. Plain mouse
    // moves without the gesture cause none.
    if (tool != cursorToolActive || (tool && moved)) {
        cursorToolActive = tool;
        m_parts.graph->update();
    }
    const plot::ChartData &d = m_parts.graph->data();
    if (d.seriesCount() > 0 && m_parts.status) {
        const plot::Series *first = d.series(0);
        const double x = d.axis(first->horizAxis).pixelToValue(e->pos.x());
        const double y = d.axis(first->vertAxis).pixelToValue(e->pos.y());
        // The third number reads the height on the magnetic axis. On the surface that is the right
        // axis, so it differs from the second number; in a borehole all curves share the left axis
        // and both show the same depth.
        const double y2 =
            d.axis(m_parts.series[kObservedMagnetics]->vertAxis).pixelToValue(e->pos.y());
        m_parts.status(1, valueText(x) + QLatin1Char(' ') + valueText(y) + QLatin1Char(' ')
                              + valueText(y2));
    }
    m_tipTimer->start();
}

QString DataGraphs::getmt(const QPoint &pos) const
{
    const plot::ChartMouseEvent hit = m_parts.graph->hitTest(pos);
    // The index list marks a data curve: a series without it gives an empty text, and the timer
    // then shows no tip.
    if (hit.part != plot::ChartPart::Series || !hit.series || hit.valueIndex < 0
        || !hit.series->valueList(QStringLiteral("TMPINT")))
        return {};
    return QStringLiteral("X= ") + valueText(hit.series->xValue(hit.valueIndex))
           + QStringLiteral(" Val= ") + valueText(hit.series->yValue(hit.valueIndex));
}

// The radius is the one the mouse press tests against, so the circle shows exactly how far an edit
// reaches.
void DataGraphs::drawCursorTool(QPainter &p)
{
    if (!cursorToolActive)
        return;
    p.save();
    p.setRenderHint(QPainter::Antialiasing, false);
    p.setPen(QPen(Qt::black, 1));
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(QPointF(m_mouse), pickRadius, pickRadius);
    p.restore();
}

bool DataGraphs::wheel(const QPoint &pos, int delta, Qt::KeyboardModifiers modifiers)
{
    // A false return lets the event go on to the graph, so its usual wheel handling is kept
    // without the gesture or outside the plot area.
    if (!AltGesture(modifiers) || delta == 0
        || !m_parts.graph->data().layout().plotRect.contains(QPointF(pos)))
        return false;
    // One event changes the radius by one pixel however large delta is: 120 and 240 both add 1.
    // The limits hold the radius between the two constants.
    pickRadius = delta > 0 ? std::min(kPickRadiusMax, pickRadius + 1)
                           : std::max(kPickRadiusMin, pickRadius - 1);
    m_parts.graph->update();
    return true;
}

bool DataGraphs::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_parts.graph && event->type() == QEvent::Wheel) {
        auto *w = static_cast<QWheelEvent *>(event);
        // Alt turns the wheel sideways on some platforms.
        const QPoint d = w->angleDelta();
        const int delta = d.y() != 0 ? d.y() : d.x();
        if (wheel(w->position().toPoint(), delta, w->modifiers())) {
            w->accept();
            return true;
        }
    }
    return QObject::eventFilter(watched, event);
}

// --- the point menu ------------------------------------------------------------------------------

obs *DataGraphs::pickedObs()
{
    // Null when nothing is picked or the stored index no longer fits the points. The pointer goes
    // into the points' storage, so use it before anything changes their number.
    LinePoints &pts = points();
    if (pickedPoint < 0 || std::size_t(pickedPoint) >= pts.size())
        return nullptr;
    return &pts[std::size_t(pickedPoint)];
}

void DataGraphs::Removepoint1Click()
{
    // The observation stays in the list and loses one field's value. Erasing it would shift the
    // indices of the points after it and drop the other field's value as well.
    if (obs *p = pickedObs())
        (pickedMethod == kMagnetics ? p->mag : p->grav) = kMissing;
    PlotGraphs();
    PlotGraphs();
}

void DataGraphs::Add1Click()
{
    // Weight 0 marks the point as bad but keeps its value, so "Good point" can bring it back.
    if (obs *p = pickedObs())
        (pickedMethod == kMagnetics ? p->magweight : p->gravweight) = 0.0;
    PlotGraphs();
    PlotGraphs();
}

void DataGraphs::Goodpoint1Click()
{
    // The weight becomes 1, whatever it was before the point was marked bad.
    if (obs *p = pickedObs())
        (pickedMethod == kMagnetics ? p->magweight : p->gravweight) = 1.0;
    PlotGraphs();
    PlotGraphs();
}

void DataGraphs::onGraphLayoutChosen(int index)
{
    // Every index but 1 means the surface. This is a wish that ChooseGraphLayout weighs against
    // the line's sensor kind, so the graph may keep another layout.
    layoutChoice = index == 1 ? GraphLayout::Borehole : GraphLayout::Surface;
    if (!m_state.survdata.linepoints.empty())
        PlotGraphs();
}

void DataGraphs::onComponentChosen(int index)
{
    // While the choice is not on show, a change of index does not come from the user and must not
    // alter the survey's component.
    if (!componentChoiceShown)
        return;
    survey &s = m_state.survdata;
    if (index < 0 || std::size_t(index) >= s.components.size())
        return;
    s.component = s.components[std::size_t(index)];
    PlotGraphs();
    PlotGraphs();
}

// Called for each point as it is drawn, to set off the chosen component: its points get a pen one
// pixel wider, those of other components a paler colour. Without a component choice the pens stay
// as they are.
void DataGraphs::pointPen(const plot::Series &series, int index, int &color, int &width) const
{
    if (!componentChoiceShown)
        return;
    const plot::ValueList *list = series.valueList(QStringLiteral("TMPINT"));
    if (!list || index < 0 || std::size_t(index) >= list->values.size())
        return;
    const double k = list->values[std::size_t(index)];
    const LinePoints &pts = m_state.survdata.linepoints;
    if (!(k >= 0) || k >= double(pts.size()))
        return;
    const obs &p = pts[std::size_t(roundToInt(k))];
    const int component = m_state.survdata.method == kMagnetics ? p.magcomp : p.gravcomp;
    if (component == m_state.survdata.component) {
        width += 1;
        return;
    }
    // The default colour is a marker and not a real colour, so it is replaced by the series' own
    // before the channels are read. Adding 150 to each channel and stopping at 255 turns red (255,
    // 0, 0) into (255, 150, 150).
    const int c = ColorToRGB(color == plot::kColorDefault ? series.color : color);
    color = rgbColor(std::min(255, redOf(c) + 150), std::min(255, greenOf(c) + 150),
                     std::min(255, blueOf(c) + 150));
}

} // namespace kestrane
