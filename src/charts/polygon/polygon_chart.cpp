/*
 * Draws a polygon model as a cross-section chart and turns mouse and wheel input into changes of
 * the model or its view. Nodes, polygons and lines live in the model; the chart mirrors them as
 * map shapes and line series and refills these when the model reports a change. Presses and moves
 * go to the editor, which calls back through the host class to alter shapes and lines, and its
 * point lists are then copied into the helper series. A polygon finds its shape by the id in
 * props[0], a line finds its series by index. Line styling lives on the series and must be copied
 * to the model before a save or rebuild.
 */
#include "charts/polygon/polygon_chart.h"

#include <QPainter>
#include <QResizeEvent>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>

#include "charts/alt_gesture.h"
#include "charts/polygon/body_dialog.h"
#include "charts/polygon/node_dialog.h"
#include "charts/settings_text.h"

#pragma push_macro("slots")
#undef slots
#include "survey/polygon/polygon_insert.h"
#pragma pop_macro("slots")

namespace kestrane {

// The chart as the editing tools see it: its shapes, lines and questions.
class PolygonChartEditorHost final : public PolygonEditorHost
{
public:
    explicit PolygonChartEditorHost(TPolygonChart &chart) : c(chart) { }
    void RebuildShapes() override { c.RebuildShapes(); }
    void AddShape(int group, int sub) override { c.AddShape(group, sub); }
    void UpdateShapes(const arofintM &groups, const arofintM &subs,
                      const arofintM &shapes) override
    {
        c.UpdateShapes(groups, subs, shapes);
    }
    void ShapesOfIds(const arofintM &ids, arofintM &groups, arofintM &subs,
                     arofintM &shapes) const override
    {
        c.ShapesOfIds(ids, groups, subs, shapes);
    }
    void MoveShapesToFront(arofintM &shapes) override { c.MoveShapesToFront(shapes); }
    // An index outside the list, such as the -1 that FindShape gives for a polygon without a
    // shape, yields nullopt.
    std::optional<int> ShapeBorderColour(int shape) const override
    {
        const auto &all = c.shapeseries->shapes;
        if (shape < 0 || shape >= int(all.size()))
            return std::nullopt;
        return all[std::size_t(shape)].pen.color;
    }
    void SetShapeBorder(int shape, int colour, std::optional<int> width) override
    {
        auto &all = c.shapeseries->shapes;
        if (shape < 0 || shape >= int(all.size()))
            return;
        all[std::size_t(shape)].pen.color = colour;
        if (width)
            all[std::size_t(shape)].pen.width = *width;
        c.update();
    }
    void MarkFrameCut(int group, int sub) override
    {
        const int shape = c.FindShape(group, sub);
        if (shape < 0)
            return;
        auto &sh = c.shapeseries->shapes[std::size_t(shape)];
        sh.brushStyle = plot::BrushStyle::Cross;
        sh.color = plot::kColorBlack;
        // repaint() paints at once, where update() would wait for the event loop, so the crossed
        // fill is on screen before the caller goes on.
        c.repaint();
    }
    bool AskCorrectGeometry() override
    {
        // With no question handler set, the answer counts as yes.
        return c.questions.yesNo ? c.questions.yesNo(
                   TPolygonChart::tr("Correct polygon geometry?").toStdString())
                                 : true;
    }
    void LineAdded(int index) override
    {
        lines &drawn = c.m_model.drawnlines;
        // RebuildLines restyles each series from the look stored with its line, so the present
        // styling is copied to the model first. Without this, changes made on a series since the
        // last copy would be lost.
        c.syncLineLooks();
        c.RebuildLines();
        plot::LineSeries *s = c.lineSeries(index);
        if (!s || index < 0 || index >= int(drawn.size()))
            return;
        s->color = plot::kColorRed;
        s->pointer.visible = true;
        s->pointer.horizSize = 2;
        s->pointer.vertSize = 2;
        // NewLineLook is applied over the red defaults set above, and the resulting look is stored
        // with the line so that the next RebuildLines draws it the same way.
        if (!c.NewLineLook.isEmpty())
            StrToSeries(s, c.NewLineLook);
        drawn[std::size_t(index)].look = SeriesToStr(s).toStdString();
    }
    void LineRemoving(int index) override
    {
        // Looks are copied by index, so this comes before the erase below moves the later series
        // down: with three series, removing number 1 leaves the old number 2 at index 1.
        c.syncLineLooks();
        if (index < 0 || index >= int(c.m_lineSeries.size()))
            return;
        if (c.m_lineSeries[std::size_t(index)])
            c.data().removeSeries(c.m_lineSeries[std::size_t(index)]);
        c.m_lineSeries.erase(c.m_lineSeries.begin() + index);
    }
    void LinesChanged() override
    {
        c.syncLineLooks();
        c.RebuildLines();
    }
    void ModelChanged() override { c.DoChangeModel(); }

private:
    // The chart holds this host in m_editorHost, so the reference stays valid for as long as the
    // host is in use.
    TPolygonChart &c;
};

namespace {

const QString kCaptionFont = QStringLiteral("Small fonts");

void setupEditSeries(plot::LineSeries &s)
{
    s.color = plot::kColorRed;
    s.pointer.visible = true;
    s.pointer.style = plot::PointerStyle::Circle;
    s.pointer.horizSize = 3;
    s.pointer.vertSize = 3;
    s.pointer.color = plot::kColorRed;
    s.pointer.pen.color = plot::kColorRed;
    s.marks.visible = false;
    // Drawn over the picture so that it shows on white and on fills alike.
    s.linePen.color = plot::kColorWhite;
    s.linePen.mode = plot::PenMode::NotXor;
}

// Kept out of the automatic ranges and out of the series menu.
void helperSeries(plot::Series &s)
{
    s.NoAutoX = true;
    s.NoAutoY = true;
    s.NoSettings = true;
    s.showInLegend = false;
}

void setupAxisTicks(plot::Axis &a)
{
    a.LogFormatReset = true;
    a.gridPen.visible = false;
    a.LabelStyle = plot::AxisLabelStyle::Value;
    a.MinorTickCount = 4;
    a.ticksPen.color = plot::kColorBlack;
    a.minorTicksPen.color = plot::kColorBlack;
    a.TickLength = 3;
    a.TickInnerLength = 0;
    a.innerTicksPen.visible = false;
    a.setLogarithmic(false);
}

} // namespace

TPolygonChart::TPolygonChart(QWidget *parent)
    : plot::Chart(parent), m_pixels(bottomAxis(), leftAxis())
{
    plot::ChartData &d = data();
    AllowPanning = false;
    AllowZoom = false;
    ZoomFromSeries = true;
    d.legend.visible = false;
    d.MarginLeft = 35;
    d.MarginRight = 30;
    d.MarginTop = 1;
    d.MarginBottom = 10;
    d.title.visible = true;
    d.title.text = QStringLiteral("Cross-section");
    d.title.font.name = kCaptionFont;
    d.title.font.size = 7;
    d.View3D = false;
    d.color = plot::kColorWhite;

    plot::Axis &bottom = bottomAxis();
    setupAxisTicks(bottom);
    bottom.pen.width = 0;
    bottom.titleCaption.clear();
    // This range and the 0 to 100 of the vertical axes hold until ShowModelBox copies the model's
    // own box to the axes.
    bottom.setMinMax(0, 1000);
    plot::Axis &left = leftAxis();
    setupAxisTicks(left);
    left.StartPosition = 10;
    left.pen.width = 1;
    // Inverted, so z grows downward as a depth does. The right axis gets the same inversion, start
    // position and range, since its labels describe the same depths.
    left.Inverted = true;
    left.LabelsSize = 1;
    left.Decades = 1;
    left.setMinMax(0, 100);
    plot::Axis &right = rightAxis();
    right.Visible = true;
    right.LogFormatReset = true;
    right.Inverted = true;
    right.StartPosition = 10;
    right.LabelsSize = 1;
    right.Decades = 1;
    right.setLogarithmic(false);
    right.setMinMax(0, 100);
    plot::Axis &top = topAxis();
    top.Visible = true;
    top.minorGridPen.visible = false;
    top.MinorTickCount = 0;

    // Shapes first, then the air mask over them, then what the tools draw.
    shapeseries = d.addSeries<plot::MapSeries>();
    shapeseries->showInLegend = false;
    plot::Marks &m = shapeseries->marks;
    m.visible = true;
    m.font.name = kCaptionFont;
    m.font.size = 7;
    m.shapeStyle = plot::ShapeStyle::RoundRectangle;
    m.brush = plot::Brush{plot::kColorWhite, plot::BrushStyle::Solid};
    m.color = plot::kColorWhite;
    m.backColor = plot::kColorWhite;
    m.pen.visible = true;
    m.shadow = plot::Shadow{};
    m.transparent = false;
    m.arrow.visible = false;
    m.arrowLength = 0;
    m.callout.brush = plot::Brush{plot::kColorBlack, plot::BrushStyle::Solid};
    m.callout.arrow.visible = false;
    m.callout.arrowHeadSize = 0;
    m.callout.length = 0;

    airseries = d.addSeries<plot::AreaSeries>();
    airseries->color = plot::kColorWhite;
    airseries->brush = plot::Brush{plot::kColorWhite, plot::BrushStyle::Solid};
    airseries->linePen.visible = false;
    airseries->marks.visible = false;
    airseries->useOrigin = true;
    // The area is filled between its line and z = -1000. With the depth axis inverted that lies
    // above the section, so the white covers whatever shapes reach into the air.
    airseries->origin = -1000;
    helperSeries(*airseries);

    rubberseries = d.addSeries<plot::LineSeries>();
    setupEditSeries(*rubberseries);
    rubberseries->linePen.style = plot::PenStyle::Dot;
    rubberseries->pointer.brush = plot::Brush{plot::kColorRed, plot::BrushStyle::Solid};
    helperSeries(*rubberseries);
    drawseries = d.addSeries<plot::LineSeries>();
    setupEditSeries(*drawseries);
    drawseries->pointer.brush = plot::Brush{plot::kColorRed, plot::BrushStyle::Clear};
    helperSeries(*drawseries);
    hiliteseries = d.addSeries<plot::LineSeries>();
    setupEditSeries(*hiliteseries);
    hiliteseries->pointer.brush = plot::Brush{plot::kColorRed, plot::BrushStyle::Clear};
    helperSeries(*hiliteseries);
    StoreDefaults(*rubberseries);
    StoreDefaults(*drawseries);

    // Runs after the series are drawn, which puts the node markers on top of the shapes and the
    // air mask.
    d.OnAfterDraw = [this](QPainter &p, plot::ChartData &) { DrawNodeMarkers(p); };
    connect(this, &plot::Chart::mouseMoved, this, &TPolygonChart::ChartMouseMove);
    connect(this, &plot::Chart::mousePressed, this, &TPolygonChart::ChartMouseDown);
    connect(this, &plot::Chart::mouseReleased, this, &TPolygonChart::ChartMouseUp);
    connect(this, &plot::Chart::mouseDoubleClicked, this, &TPolygonChart::ChartDblClick);
    connect(this, &plot::Chart::axisMenuDone, this, [this](plot::Axis *) { AxesChanged(); });

    // The host has to exist before the editor, which is handed it together with the chart's own
    // model, view state and pixel scale. Chart and editor thus work on the same data.
    m_editorHost = std::make_unique<PolygonChartEditorHost>(*this);
    m_editor = std::make_unique<PolygonEditor>(m_model, m_view, m_pixels, *m_editorHost);
    m_editor->nodeDialog = [this](NodeDialogFields &f) { return ShowNodeDialog(f, this); };
    ShowBodyDialog = [this](int shape, int group, int sub) {
        // The dialog is made on the first call and reused later; as a child of the chart it is
        // deleted with it. setBody names the polygon, so it comes before LoadBody.
        if (!m_bodyDialog)
            m_bodyDialog = new BodyDialog(this);
        m_bodyDialog->setBody(this, shape, group, sub);
        m_bodyDialog->LoadBody();
        m_bodyDialog->exec();
    };

    // From here on the model can call linesReplacing, boxChanged, modelReplaced and
    // snapshotRestored. These use the series and axes, so the chart is attached after they have
    // been set up.
    m_model.setDisplay(this);
    setFocusPolicy(Qt::ClickFocus);
}

TPolygonChart::~TPolygonChart()
{
    // Detaching first keeps the model from calling back into a chart that is already being taken
    // apart.
    m_model.setDisplay(nullptr);
}

// Returns null for an index outside the list as well as for an empty slot, so callers test the
// result before using it.
plot::LineSeries *TPolygonChart::lineSeries(int i) const
{
    return i >= 0 && i < int(m_lineSeries.size()) ? m_lineSeries[std::size_t(i)] : nullptr;
}

// --- settings text ---------------------------------------------------------------------------

void TPolygonChart::SettingsToStr(QString &text) const
{
    const plot::ChartData &d = data();
    // The text is appended to what the caller already has. The margins go out as left, right, top,
    // bottom, the order in which StrToSettings takes them back.
    text += QString::fromStdString(PolygonSettingsText(
        m_view, {d.MarginLeft, d.MarginRight, d.MarginTop, d.MarginBottom},
        FontToStr(shapeseries->marks.font).toStdString()));
}

bool TPolygonChart::StrToSettings(const QString &text)
{
    // A text that does not parse returns false before the view, margins or font are touched.
    const auto s = ParsePolygonSettings(text.toStdString());
    if (!s)
        return false;
    ApplyPolygonSettings(*s, m_view);
    plot::ChartData &d = data();
    // Pointers in the order of the parsed margins let one loop assign them. A margin missing from
    // the text keeps its present value.
    int *margins[] = {&d.MarginLeft, &d.MarginRight, &d.MarginTop, &d.MarginBottom};
    for (std::size_t k = 0; k < 4; ++k)
        if (s->margins[k])
            *margins[k] = *s->margins[k];
    if (s->font)
        StrToFont(QString::fromStdString(*s->font), shapeseries->marks.font);
    relayout();
    update();
    return true;
}

// --- files -----------------------------------------------------------------------------------

void TPolygonChart::syncLineLooks()
{
    // Copies from the series to the model, the opposite way to RebuildLines. It stops at the
    // shorter list, so a line that has no series yet keeps the look it was stored with.
    lines &drawn = m_model.drawnlines;
    for (std::size_t i = 0; i < drawn.size() && i < m_lineSeries.size(); ++i)
        if (m_lineSeries[i])
            drawn[i].look = SeriesToStr(m_lineSeries[i]).toStdString();
}

Expected<void> TPolygonChart::SavePolygons(const std::string &fileName, int keptLines)
{
    // Styling changed on the chart lives on the series until this copy; without it the file would
    // get the older looks.
    syncLineLooks();
    return kestrane::SavePolygons(m_model, fileName, keptLines);
}

std::string TPolygonChart::PolygonBlock()
{
    syncLineLooks();
    return PolygonBlockText(m_model);
}

Expected<void> TPolygonChart::LoadPolygons(const std::string &fileName)
{
    // A failed load returns the error before the chart's own lines, scale and change notice are
    // touched.
    if (auto r = kestrane::LoadPolygons(m_model, fileName, questions); !r)
        return r;
    RebuildLines();
    AdjustScale();
    DoChangeModel();
    return {};
}

// --- box and scale ---------------------------------------------------------------------------

void TPolygonChart::ShowModelBox()
{
    bottomAxis().setMinMax(m_model.xmin, m_model.xmax);
    leftAxis().setMinMax(m_model.zmin, m_model.zmax);
    rightAxis().setMinMax(m_model.zmin, m_model.zmax);
}

void TPolygonChart::measureScale()
{
    // The pixel ends of the axes come from the layout, so it is brought up to date before they are
    // read. A stale layout would give the view a wrong pixels-per-unit scale.
    relayout();
    const plot::Axis &b = bottomAxis();
    const plot::Axis &l = leftAxis();
    m_view.pxperx = PixelsPerUnit(b.IEndPos() - b.IStartPos(), b.Minimum, b.Maximum);
    m_view.pxperz = PixelsPerUnit(l.IEndPos() - l.IStartPos(), l.Minimum, l.Maximum);
}

void TPolygonChart::AdjustScale()
{
    measureScale();
    update();
}

// With fill the chart follows its parent's size through an event filter. Without it the chart gets
// the width at which a unit of x is as long on screen as a unit of z. Nothing happens until a
// model is ready.
void TPolygonChart::SetClientAlign(bool fill)
{
    if (!m_model.modelready)
        return;
    QWidget *host = parentWidget();
    if (fill) {
        m_view.clientfill = true;
        if (host) {
            host->installEventFilter(this);
            setGeometry(host->rect());
        }
    } else {
        if (host)
            host->removeEventFilter(this);
        relayout();
        const plot::Axis &l = leftAxis();
        const plot::Axis &b = bottomAxis();
        const double a = l.valueToPixel(l.Maximum);
        const double c = l.valueToPixel(l.Minimum);
        const double zRange = std::fabs(l.Maximum - l.Minimum);
        if (zRange > 0) {
            const double plotWidth = data().layout().plotRect.width();
            // The first difference is what the frame around the plot takes. With x from 0 to 1000,
            // z from 0 to 100, a plot 50 pixels high and 65 pixels of frame, the width becomes 65
            // + 1000 * 50 / 100 = 565.
            const int wanted = int(std::lround(width() - plotWidth
                                               + std::fabs(b.Maximum - b.Minimum)
                                                     * std::fabs(a - c) / zRange));
            // Differences of up to 3 pixels are left alone, so rounding does not cause a resize on
            // repeated calls.
            if (std::abs(wanted - width()) > 3 && wanted > 0) {
                if (host)
                    setGeometry(0, 0, wanted, host->height());
                else
                    resize(wanted, height());
            }
        }
        m_view.clientfill = false;
    }
    AdjustScale();
}

bool TPolygonChart::ResizeModelBox(int keep, double left, double right, double top,
                                   double bottom,
                                   const std::function<ResizeAnswer(const QString &)> &ask)
{
    PolygonSection &m = m_model;
    // An unchanged box ends here with false, except for keep 1, which goes on to SetModelBox all
    // the same.
    if (left == m.xmin && right == m.xmax && top == m.zmin && bottom == m.zmax && keep != 1)
        return false;
    const AllSpolygon &polys = m.polymodel;
    // True when the model has more than the frame, which is the first polygon of the first group,
    // and keep is 0. Then the nodes must fit the new box, or the user is asked.
    const bool holding =
        (polys.size() > 1 || (polys.size() == 1 && polys[0].size() > 1)) && keep == 0;
    ModelBox box {left, right, m.zmin, bottom};
    if (holding && !m.nodelist.empty() && !NodesFitBox(m.nodelist, box)) {
        // The caller's question takes precedence over the chart's own. With neither set the answer
        // is None and the model stays as it is.
        const auto &question = ask ? ask : resizeQuestion;
        const ResizeAnswer answer =
            question ? question(tr("Cant normally insert polygons, change model size?"))
                     : ResizeAnswer::None;
        // Closing the question without an answer leaves the model as it is.
        if (answer == ResizeAnswer::None)
            return false;
        // Yes widens the request until it also covers the old box: a model from 0 to 1000 asked to
        // span 200 to 1500 gets 0 to 1500. Any other answer that reaches this point keeps the
        // requested box.
        if (answer == ResizeAnswer::Yes)
            box = {std::min(left, m.xmin), std::max(m.xmax, right), m.zmin,
                   std::max(m.zmax, bottom)};
        // Nodes, polygons and relief are copied before the model is emptied and built anew, since
        // references into it would not keep their contents.
        Tnodes nodes = CopyNodes(m.nodelist);
        AllSpolygon kept = CopyAllSpolygon(m.polymodel);
        const arofcomplexM relief = m.reliefinput;
        const bool reliefOn = m.reliefon;
        // The old nodes would hold the box at its present size.
        m.nodelist.clear();
        m.polymodel.clear();
        NewModel(relief, reliefOn, box);
        // The saved polygons go back only if they pass the check against the new model; otherwise
        // it keeps just what NewModel made.
        if (CheckPolygonModel(nodes, kept))
            InsertPolygons(nodes, kept);
    }
    SetModelBox(keep != 0, box);
    ShowModelBox();
    AdjustScale();
    return true;
}

// Alt zooms the left axis and Ctrl the bottom one, with Alt tested first. Without either it
// returns nullopt and changes nothing. The zoom sets the axis range and leaves the model's box
// alone.
std::optional<plot::AxisSide> TPolygonChart::WheelZoom(bool in, Qt::KeyboardModifiers modifiers,
                                                       const QPoint &pos)
{
    plot::Axis *axis = nullptr;
    if (AltGesture(modifiers))
        axis = &leftAxis();
    else if (modifiers.testFlag(Qt::ControlModifier))
        axis = &bottomAxis();
    if (!axis)
        return std::nullopt;
    relayout();
    const plot::ScaleMap map = axis->scaleMap();
    const double pmin = map.pixelOfMinimum;
    const double pmax = map.pixelOfMaximum;
    // Works on the pixel span through its centre c and half-length h. Zooming out takes 105
    // percent about the middle, so 0 to 1000 becomes -25 to 1025.
    double c = (pmax + pmin) / 2;
    double h = (pmax - pmin) * 1.05 / 2;
    if (in) {
        const double pm = axis->Horizontal ? pos.x() : pos.y();
        // Moving the centre by 5 percent of its distance to the pointer keeps the value under the
        // pointer in place. For pixels 0 to 1000 and a pointer at 800, c is 515 and h is 475,
        // giving 40 to 990; 800 is still four fifths of the way along.
        c += (pm - c) * 0.05;
        h = (pmax - pmin) * 0.95 / 2;
    }
    const double v1 = axis->pixelToValue(c + h);
    const double v2 = axis->pixelToValue(c - h);
    // Which end is larger depends on the axis direction, so the two values are sorted. A range
    // that is not finite or has no length is dropped and the axis keeps its old one.
    if (std::isfinite(v1) && std::isfinite(v2) && v1 != v2)
        axis->setMinMax(std::min(v1, v2), std::max(v1, v2));
    AdjustScale();
    const plot::AxisSide side = axis == &bottomAxis() ? plot::AxisSide::Bottom : plot::AxisSide::Left;
    Q_EMIT wheelZoomed(side == plot::AxisSide::Bottom);
    return side;
}

void TPolygonChart::wheelEvent(QWheelEvent *event)
{
    // Alt turns the wheel sideways on some platforms.
    int delta = event->angleDelta().y();
    if (delta == 0)
        delta = event->angleDelta().x();
    if (delta != 0)
        WheelZoom(delta > 0, event->modifiers(), event->position().toPoint());
    // Accepted even when nothing was zoomed, so the wheel does not go on to scroll a parent
    // widget.
    event->accept();
}

bool TPolygonChart::eventFilter(QObject *watched, QEvent *event)
{
    if (m_view.clientfill && watched == parentWidget() && event->type() == QEvent::Resize)
        setGeometry(parentWidget()->rect());
    // The resize is observed, not consumed: the base class decides the result, and the parent can
    // still handle its own event.
    return plot::Chart::eventFilter(watched, event);
}

void TPolygonChart::resizeEvent(QResizeEvent *event)
{
    plot::Chart::resizeEvent(event);
    // The pixels-per-unit values depend on the plot size, so they are measured again after every
    // resize.
    measureScale();
}

void TPolygonChart::AxesChanged()
{
    const plot::Axis &b = bottomAxis();
    const plot::Axis &l = leftAxis();
    // Takes the range set on the axes as the model's box, the reverse of ShowModelBox, which
    // copies the box to the axes.
    m_model.SetModelBox(false, {b.Minimum, b.Maximum, l.Minimum, l.Maximum});
    AdjustScale();
}

// --- what the model reports ------------------------------------------------------------------

void TPolygonChart::linesReplacing()
{
    for (plot::LineSeries *s : m_lineSeries)
        if (s)
            data().removeSeries(s);
    // Emptied after the series have left the chart, so no old pointer is reused and RebuildLines
    // makes a new series for each line.
    m_lineSeries.clear();
}

void TPolygonChart::boxChanged()
{
    ShowModelBox();
    measureScale();
    RebuildShapes();
}

void TPolygonChart::modelReplaced()
{
    shapeseries->shapes.clear();
    RebuildShapes();
    AdjustScale();
}

void TPolygonChart::snapshotRestored()
{
    ShowModelBox();
    RebuildShapes();
    RebuildLines();
    // An unfinished edit belongs to the nodes from before the restore, so it is no longer pending.
    m_view.editpending = false;
    measureScale();
    update();
}

// --- shapes ----------------------------------------------------------------------------------

void TPolygonChart::fillShape(int g, int s, int shape)
{
    // The three indexes are used unchecked here; AddShape and UpdateShapes test them first. Node
    // numbers outside the node list are left out of the outline.
    Polygon &poly = m_model.polymodel[std::size_t(g)][std::size_t(s)];
    plot::MapSeries::Shape &sh = shapeseries->shapes[std::size_t(shape)];
    sh.points.clear();
    for (int k : poly.nodes)
        if (k >= 0 && k < int(m_model.nodelist.size()))
            sh.points.push_back({m_model.nodelist[std::size_t(k)].x,
                                 m_model.nodelist[std::size_t(k)].z});
    PropsToShape(g, s, shape);
    // The polygon remembers its shape by id, not by position, because MoveShapesToFront changes
    // positions. FindShape looks the id up again.
    poly.props[0] = sh.id;
}

void TPolygonChart::RebuildShapes()
{
    AllSpolygon &polys = m_model.polymodel;
    shapeseries->shapes.clear();
    for (int g = 0; g < int(polys.size()); ++g)
        for (int s = 0; s < int(polys[std::size_t(g)].size()); ++s)
            if (!isFramePolygon(g, s))
                AddShape(g, s);
    // The frame gets no shape, and -1 makes FindShape report that instead of matching an id from
    // an earlier build.
    if (!polys.empty() && !polys[0].empty())
        polys[0][0].props[0] = -1;

    // The air above the top: the band above depth 0, or above the frame's top from its right
    // corner to its left one.
    airseries->clear();
    if (!m_model.reliefon) {
        airseries->addXY(m_model.xmin, 0);
        airseries->addXY(m_model.xmax, 0);
    } else if (!polys.empty() && !polys[0].empty()) {
        const arofintM &f = polys[0][0].nodes;
        // Takes the part of the frame's ring from node 3 up to node 0. With nodes 0, 1, 2, 3, 5,
        // 4, 0 the line runs 3, 5, 4, 0. If there is no node 3 the mask stays empty.
        const auto start = std::find(f.begin(), f.end(), 3);
        for (auto it = start; it != f.end(); ++it) {
            if (*it >= 0 && *it < int(m_model.nodelist.size()))
                airseries->addXY(m_model.nodelist[std::size_t(*it)].x,
                                 m_model.nodelist[std::size_t(*it)].z);
            if (*it == 0)
                break;
        }
    }
    update();
}

void TPolygonChart::AddShape(int g, int s)
{
    const AllSpolygon &polys = m_model.polymodel;
    if (g < 0 || g >= int(polys.size()) || s < 0 || s >= int(polys[std::size_t(g)].size()))
        return;
    fillShape(g, s, shapeseries->addShape());
}

void TPolygonChart::UpdateShapes(const arofintM &groups, const arofintM &subs,
                                 const arofintM &shapes)
{
    const AllSpolygon &polys = m_model.polymodel;
    // The lists are read in parallel up to the shortest. An entry with a bad index is skipped by
    // itself and the rest are still updated.
    const std::size_t n = std::min({groups.size(), subs.size(), shapes.size()});
    for (std::size_t i = 0; i < n; ++i) {
        const int g = groups[i], s = subs[i], shape = shapes[i];
        if (shape < 0 || shape >= int(shapeseries->shapes.size()) || g < 0
            || g >= int(polys.size()) || s < 0 || s >= int(polys[std::size_t(g)].size()))
            continue;
        fillShape(g, s, shape);
    }
    update();
}

void TPolygonChart::PropsToShape(int g, int s, int shape)
{
    aaa &props = m_model.polymodel[std::size_t(g)][std::size_t(s)].props;
    plot::MapSeries::Shape &sh = shapeseries->shapes[std::size_t(shape)];
    // A slot that holds no number leaves the shape's present colour.
    sh.color = PropToInt(props[4]).value_or(sh.color);
    if (onpolygoncolour) {
        if (const std::optional<int> c = onpolygoncolour(props)) {
            sh.color = *c;
            // A colour from the callback wins over the stored one and is written back, so the
            // model and the shape agree.
            props[4] = *c;
        }
    }
    plot::Brush brush;
    if (StrToBrush(QString::fromStdString(PropToText(props[1])), brush))
        sh.brushStyle = brush.style;
    StrToPen(QString::fromStdString(PropToText(props[2])), sh.pen);
    StrToGradient(QString::fromStdString(PropToText(props[3])), sh.gradient);
    const CaptionContext line = captionContext ? captionContext() : CaptionContext{};
    if (const auto caption = PolygonCaption(props, m_view.showcaptions, line))
        sh.text = QString::fromStdString(*caption);
}

void TPolygonChart::ShapeToProps(int g, int s, int shape)
{
    // Only the shape index is tested, which covers the -1 from FindShape; group and sub must be
    // valid on entry.
    if (shape < 0 || shape >= int(shapeseries->shapes.size()))
        return;
    const plot::MapSeries::Shape &sh = shapeseries->shapes[std::size_t(shape)];
    aaa &props = m_model.polymodel[std::size_t(g)][std::size_t(s)].props;
    props[4] = sh.color;
    // The shape keeps the brush's style; its colour stays as the slot had it.
    plot::Brush brush;
    StrToBrush(QString::fromStdString(PropToText(props[1])), brush);
    brush.style = sh.brushStyle;
    props[1] = BrushToStr(brush).toStdString();
    props[2] = PenToStr(sh.pen).toStdString();
    props[3] = GradientToStr(sh.gradient).toStdString();
    props[5] = std::string("*");
    props[6] = std::string("*");
    props[7] = sh.text.toStdString();
    for (int k = 14; k <= 18; ++k)
        props[std::size_t(k)] = std::string("*");
    props[9] = std::string("*");
}

// Returns the shape's position in the list, or -1 for indexes out of range, a missing or negative
// id, or an id that no shape has. The position holds only until shapes are added, removed or
// reordered.
int TPolygonChart::FindShape(int g, int s) const
{
    const AllSpolygon &polys = m_model.polymodel;
    if (g < 0 || g >= int(polys.size()) || s < 0 || s >= int(polys[std::size_t(g)].size()))
        return -1;
    const auto id = PropToInt(polys[std::size_t(g)][std::size_t(s)].props[0]);
    if (!id || *id < 0)
        return -1;
    const auto &shapes = shapeseries->shapes;
    for (std::size_t i = 0; i < shapes.size(); ++i)
        if (shapes[i].id == *id)
            return int(i);
    return -1;
}

void TPolygonChart::ShapesOfIds(const arofintM &ids, arofintM &groups, arofintM &subs,
                                arofintM &shapes) const
{
    // Drops each id that is -1 or has no shape, along with its group and sub, so the lists stay
    // parallel. With shapes of ids 9 and 5 in that order, ids 5, -1, 9 and groups 0, 1, 2 give
    // shapes 1, 0 and groups 0, 2. The new lists are built aside because the old ones are still
    // being read.
    arofintM g2, s2;
    shapes.clear();
    const auto &all = shapeseries->shapes;
    for (std::size_t i = 0; i < ids.size(); ++i) {
        if (ids[i] == -1)
            continue;
        const auto it = std::find_if(all.begin(), all.end(),
                                     [&](const plot::MapSeries::Shape &s) { return s.id == ids[i]; });
        if (it == all.end())
            continue;
        shapes.push_back(int(it - all.begin()));
        if (i < groups.size())
            g2.push_back(groups[i]);
        if (i < subs.size())
            s2.push_back(subs[i]);
    }
    groups = std::move(g2);
    subs = std::move(s2);
}

void TPolygonChart::MoveShapesToFront(arofintM &shapes)
{
    auto &all = shapeseries->shapes;
    const int count = int(all.size());
    arofintM ids;
    // The swaps below change positions, so the ids are noted first and serve to find the shapes
    // again afterwards.
    for (int k : shapes)
        ids.push_back(k >= 0 && k < count ? all[std::size_t(k)].id : -1);
    for (int i = 0; i < int(shapes.size()) && i < count; ++i) {
        const int k = shapes[std::size_t(i)];
        if (k < 0 || k >= count)
            continue;
        // Neighbour swaps carry the shape from k to place i and keep the others in order. For A B
        // C D and positions 2, 3 the first pass gives C A B D and the second C D A B; the caller's
        // list then reads 0, 1.
        const int top = std::max(k, i);
        for (int t = 0; t < std::abs(k - i); ++t)
            std::swap(all[std::size_t(top - t)], all[std::size_t(top - t - 1)]);
    }
    for (std::size_t i = 0; i < shapes.size(); ++i) {
        const auto it = std::find_if(all.begin(), all.end(),
                                     [&](const plot::MapSeries::Shape &s) { return s.id == ids[i]; });
        shapes[i] = it == all.end() ? -1 : int(it - all.begin());
    }
    update();
}

void TPolygonChart::RebuildLines()
{
    const lines &drawn = m_model.drawnlines;
    // Slots added for new lines start as null and get a series below; existing series are emptied
    // and reused.
    m_lineSeries.resize(drawn.size(), nullptr);
    for (std::size_t i = 0; i < drawn.size(); ++i) {
        plot::LineSeries *&s = m_lineSeries[i];
        if (s) {
            s->clear();
        } else {
            s = data().addSeries<plot::LineSeries>();
            s->showInLegend = false;
        }
        // Red is the fallback, set before the stored look so that the look can override it.
        s->color = plot::kColorRed;
        if (!drawn[i].look.empty())
            StrToSeries(s, QString::fromStdString(drawn[i].look));
        for (const complexM &v : drawn[i].vertices)
            s->addXY(v.re, v.im);
    }
    update();
}

// --- drawing and mouse -----------------------------------------------------------------------

void TPolygonChart::DrawNodeMarkers(QPainter &p)
{
    if (!m_model.modelready || m_view.tool == -1)
        return;
    const plot::Axis &b = bottomAxis();
    const plot::Axis &l = leftAxis();
    const Tnodes &nodes = m_model.nodelist;
    p.save();
    p.setPen(Qt::NoPen);
    // The first four nodes, among them the frame's corners 3 and 0, get no marker.
    for (int i = 4; i < int(nodes.size()); ++i) {
        const auto colour = m_view.NodeMarkerColour(i, nodes[std::size_t(i)]);
        if (!colour)
            continue;
        const int px = int(std::lround(b.valueToPixel(nodes[std::size_t(i)].x)));
        const int py = int(std::lround(l.valueToPixel(nodes[std::size_t(i)].z)));
        // A square of 3 by 3 pixels centred on the node: px = 100 covers columns 99 to 101.
        p.fillRect(QRect(px - 1, py - 1, 3, 3), plot::toQColor(*colour));
    }
    p.restore();
}

void TPolygonChart::ChartMouseMove(plot::ChartMouseEvent *e)
{
    if (!m_model.modelready)
        return;
    // Focus follows the pointer, so keys reach the chart without a click.
    setFocus(Qt::MouseFocusReason);
    m_view.mousex = e->pos.x();
    m_view.mousey = e->pos.y();
    m_view.cursorx = bottomAxis().pixelToValue(e->pos.x());
    m_view.cursorz = leftAxis().pixelToValue(e->pos.y());
    Q_EMIT cursorMove();
    m_view.cursorpoint = {m_view.cursorx, m_view.cursorz};
    // Tools get moves only while AllowZoom is off; ChartMouseDown holds back presses in the same
    // way.
    if (!AllowZoom)
        ToolEvent(m_view.tool, 1, m_view.cursorx, m_view.cursorz, 0);
}

void TPolygonChart::ChartMouseDown(plot::ChartMouseEvent *e)
{
    if (!m_model.modelready || e->modifiers.testFlag(Qt::ShiftModifier) || AllowZoom)
        return;
    // The editor gets 0 for the left button and 1 for the right; other buttons are ignored.
    const int button = e->button == Qt::LeftButton ? 0 : e->button == Qt::RightButton ? 1 : -1;
    if (button < 0)
        return;
    // The press acts where it happens, also when no move came before it.
    m_view.mousex = e->pos.x();
    m_view.mousey = e->pos.y();
    m_view.cursorx = bottomAxis().pixelToValue(e->pos.x());
    m_view.cursorz = leftAxis().pixelToValue(e->pos.y());
    m_view.cursorpoint = {m_view.cursorx, m_view.cursorz};
    // With an edit pending, the series menu stays off from this press until ChartMouseUp turns it
    // on again.
    if (m_view.editpending)
        SeriesMenuOff = true;
    const plot::Axis &left = leftAxis();
    // The depth display settings are handed over at each press, so the editor works with the axis
    // as it is now.
    m_editor->depthOffset = left.DisplayOffset;
    m_editor->depthFactor = left.DisplayFactor;
    m_editor->MouseDown(button, e->modifiers.testFlag(Qt::ControlModifier));
    syncEditSeries();
}

void TPolygonChart::ChartMouseUp(plot::ChartMouseEvent *)
{
    SeriesMenuOff = false;
}

bool TPolygonChart::ToolEvent(int tool, int kind, double x, double z, int button)
{
    const bool result = m_editor->ToolEvent(tool, kind, x, z, button);
    syncEditSeries();
    return result;
}

void TPolygonChart::ResetTool()
{
    // The scale is measured before the editor resets, so the tool starts with the current
    // pixels-per-unit values.
    AdjustScale();
    m_editor->ResetTool();
    syncEditSeries();
}

void TPolygonChart::ClearEditState()
{
    m_editor->ClearEditState();
    syncEditSeries();
}

void TPolygonChart::syncEditSeries()
{
    // The editor keeps its own point lists, and these series are full copies of them. The methods
    // here that call into the editor end with this step; without it the drawing and the cursor
    // would lag behind the tool.
    const std::pair<plot::LineSeries *, const arofcomplexM *> pairs[] = {
        {drawseries, &m_editor->drawseries},
        {rubberseries, &m_editor->rubberseries},
        {hiliteseries, &m_editor->hiliteseries}};
    for (const auto &[series, points] : pairs) {
        series->clear();
        for (const complexM &p : *points)
            series->addXY(p.re, p.im);
    }
    switch (m_editor->cursor) {
    case PolygonCursor::Hand:
        setCursor(Qt::PointingHandCursor);
        break;
    case PolygonCursor::Cross:
        setCursor(Qt::CrossCursor);
        break;
    default:
        setCursor(Qt::ArrowCursor);
        break;
    }
    update();
}

void TPolygonChart::ChartDblClick(plot::ChartMouseEvent *e)
{
    if (!m_model.modelready || !ShowBodyDialog)
        return;
    const complexM at{bottomAxis().pixelToValue(e->pos.x()), leftAxis().pixelToValue(e->pos.y())};
    const IntPoint hit = FindPolygonAtPoint(m_model.polymodel, m_model.nodelist, at);
    // A negative group means that the point lies in no polygon, so an edit in progress is left
    // undisturbed.
    if (hit.x < 0)
        return;
    const int shape = FindShape(hit.x, hit.y);
    // The edit in progress is taken off the screen before the modal dialog opens; its points and
    // targets in the view are reset once the dialog has closed.
    drawseries->clear();
    rubberseries->clear();
    hiliteseries->clear();
    m_view.editpending = false;
    ShowBodyDialog(shape, hit.x, hit.y);
    m_view.drawpoints.clear();
    m_view.startnode = m_view.endnode = -1;
    m_view.targetgroup = m_view.targetsub = -1;
    m_view.ringclosed = false;
    SaveUndo();
    DoChangeModel();
    KeepCopy();
    ResetTool();
    e->handled = true;
}

} // namespace kestrane
