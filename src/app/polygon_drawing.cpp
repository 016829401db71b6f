/*
 * Adds to the polygon chart the fill behind the bodies, the bands that carry edge bodies towards
 * infinity, the colour scale to the right of the plot, and the cursor readouts in the status bar.
 * WirePolygonDrawing installs all of it as callbacks and an event filter, which read the window's
 * state at the moment they run, so a changed line or method needs no new wiring. The scale is the
 * block section's own: painting it and clicking on it both work on that section's MeshView, with
 * ColorBarMarkRow and ColorBarValueAt as inverses of each other.
 */
#include "app/polygon_drawing.h"

#include <QCursor>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>

#include <cmath>

#include "app/background_pictures.h"
#include "app/main_form.h"
#include "app/section_overlays.h"
#include "app/status_bar.h"
#include "charts/plot/series.h"
#include "charts/polygon/polygon_chart.h"
#include "charts/section2d/mesh_section.h"
#include "numerics/number_text.h"

#pragma push_macro("slots")
#undef slots
#include "survey/polygon/polygon_geometry.h"
#pragma pop_macro("slots")

namespace kestrane {

namespace {

// Line setting 17: the horizontal distance of the infinite borders.
constexpr std::size_t kHorizontalInfinitySetting = 17;
// The colour-bar menu's items that make no sense from the polygon chart: "Setup", the separator
// before "Set half-space value", "Set half-space value" and "Set cursor value".
constexpr int kHiddenBarItems[] = {0, 7, 8, 9};

// Side nodes move only in x, bottom nodes only in z and the corners in both, with F stretching
// just the vertical part. With q = 500 and F = 2 a bottom-left corner at (0, 100) goes to (-500,
// 1100). A node of another class stays where it is.
complexM movedOut(const tnode &n, double q, double F)
{
    switch (n.frameclass) {
    case kFrameLeft:
        return {n.x - q, n.z};
    case kFrameBottomLeft:
        return {n.x - q, n.z + q * F};
    case kFrameBottom:
        return {n.x, n.z + q * F};
    case kFrameBottomRight:
        return {n.x + q, n.z + q * F};
    case kFrameRight:
        return {n.x + q, n.z};
    default:
        return {n.x, n.z};
    }
}

bool onSide(const tnode &n)
{
    return n.frameclass >= kFrameLeft && n.frameclass <= kFrameRight;
}

double horizontalInfinity(const survey &s)
{
    // Without a valid active line, or with a settings list too short to hold the entry, the answer
    // is kMissing, which InfiniteBandWidth turns into the width of the model box.
    if (s.activeline < 0 || s.activeline >= int(s.lines.size()))
        return kMissing;
    const arofdoubleM &settings = s.lines[std::size_t(s.activeline)].linesettings;
    return settings.size() > kHorizontalInfinitySetting ? settings[kHorizontalInfinitySetting]
                                                        : kMissing;
}

// The polygon of a shape: the first, frame skipped, whose slot 0 is the shape's identifier.
const Polygon *polygonOfShape(const AllSpolygon &polys, int id)
{
    for (int g = 0; g < int(polys.size()); ++g)
        for (int s = 0; s < int(polys[std::size_t(g)].size()); ++s) {
            if (isFramePolygon(g, s))
                continue;
            const Polygon &p = polys[std::size_t(g)][std::size_t(s)];
            const Expected<int> v = PropToInt(p.props[0]);
            if (v && *v == id)
                return &p;
        }
    return nullptr;
}

class PolygonChartMouse final : public QObject
{
public:
    PolygonChartMouse(TMainForm &w, std::function<bool()> displayScale)
        : QObject(w.views().polygonChart), m_w(w), m_displayScale(std::move(displayScale))
    {
        // The colours of the polygons follow a changed scale, and so does the model picture
        // behind them: a copy made when the view opened would show the scale of before.
        QObject::connect(w.views().blockSection, &TTModelSection2d::colorBarMenu, this, [this] {
            // While the chart is hidden only the shapes are rebuilt; setView sets up the
            // background when the chart is shown again. For a shown chart the section is redrawn
            // before the background is set up from the new scale.
            TPolygonChart &pc = *m_w.views().polygonChart;
            if (!pc.isHidden()) {
                m_w.views().blockSection->Redraw();
                SetupPolygonBackground(m_w);
            }
            pc.RebuildShapes();
        });
    }

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() != QEvent::MouseButtonPress)
            return false;
        const auto *e = static_cast<QMouseEvent *>(event);
        TPolygonChart &pc = *m_w.views().polygonChart;
        TTModelSection2d &mesh = *m_w.views().blockSection;
        const QRectF plot = pc.data().layout().plotRect;
        const int x = int(e->position().x());
        const int y = int(e->position().y());
        if (e->button() == Qt::RightButton) {
            if (x <= plot.right() + 10 || !mesh.colorbarmenu)
                return false;
            const QList<QAction *> items = mesh.colorbarmenu->actions();
            for (int i : kHiddenBarItems)
                if (i < items.size())
                    items[i]->setVisible(false);
            // exec returns only when the menu has closed. The menu belongs to the block section
            // too, so the hidden items have to be shown again afterwards or they would be missing
            // there.
            mesh.colorbarmenu->exec(QCursor::pos());
            for (int i : kHiddenBarItems)
                if (i < items.size())
                    items[i]->setVisible(true);
            pc.RebuildShapes();
            return true;
        }
        if (e->button() != Qt::LeftButton)
            return false;
        const int a = int(std::lround(plot.right())) + mesh.bargap;
        const int top = int(std::lround(plot.top()));
        const int bottom = int(std::lround(plot.bottom()));
        if (!OnColorBar(x, a, mesh.barwidth) || y < top || y > bottom)
            return false;
        MeshView &v = mesh.view();
        if (const std::optional<double> value =
                ColorBarValueAt(v.scaletype, v.minvalue, v.maxvalue, top, bottom, y))
            v.cursorvalue = *value;
        pc.update();
        return true;
    }

private:
    TMainForm &m_w;
    std::function<bool()> m_displayScale;
};

void drawColorScale(QPainter &p, TPolygonChart &pc, TTModelSection2d &mesh)
{
    // Gap, width, top and bottom are worked out as in PolygonChartMouse, so that a press hits the
    // bar where it is painted; change both together.
    const QRectF plot = pc.data().layout().plotRect;
    const int right = int(std::lround(plot.right()));
    const int top = int(std::lround(plot.top()));
    const int bottom = int(std::lround(plot.bottom()));
    MeshModel &model = mesh.model();
    const bool passive = model.passive;
    // The model is shared with the block section, so the flag is raised for this one call and then
    // gets its former value back.
    model.passive = true;
    mesh.DrawColorBar(p, right + mesh.bargap, top, bottom - top, mesh.barwidth);
    model.passive = passive;
    const MeshView &v = mesh.view();
    const int y = ColorBarMarkRow(v.scaletype, v.cursorvalue, v.minvalue, v.maxvalue, top, bottom);
    const int bx = right + mesh.bargap;
    p.fillRect(QRect(bx - 5, top - 3, 5, bottom - top + 6), Qt::white);
    // ColorBarMarkRow gives 0 when the value has no place on the scale, and a value beyond the
    // limits lands outside the bar; with a non-negative top both fail this test and no mark is
    // drawn.
    if (top < y && y < bottom) {
        p.save();
        p.setPen(Qt::black);
        p.setBrush(Qt::black);
        const QPoint corners[] = {{bx - 1, y}, {bx - 5, y - 3}, {bx - 5, y + 3}};
        p.drawPolygon(corners, 3);
        p.restore();
    }
}

} // namespace

double InfiniteBandWidth(const ModelBox &box, double h)
{
    // Both limits are exclusive: for a box from -200 to 300 a setting of 1, or a missing one,
    // gives 500, while a setting of 2000 is taken as it is.
    if (!isMissing(h) && h > 1 && h < 10000000)
        return h;
    return box.xmax - box.xmin;
}

std::vector<std::array<complexM, 4>> InfiniteBands(const arofintM &ring, const Tnodes &nodes,
                                                   double q, double F)
{
    std::vector<std::array<complexM, 4>> out;
    const std::size_t n = ring.size();
    for (std::size_t i = 0; i < n; ++i) {
        const int ia = ring[i], ib = ring[(i + 1) % n];
        if (ia < 0 || ib < 0 || ia >= int(nodes.size()) || ib >= int(nodes.size()))
            continue;
        const tnode &a = nodes[std::size_t(ia)];
        const tnode &b = nodes[std::size_t(ib)];
        // Only an edge lying along one side of the frame gets a band. Classes that differ by more
        // than one are taken as different sides, so an edge cutting across the body is passed
        // over.
        if (!onSide(a) || !onSide(b) || std::abs(a.frameclass - b.frameclass) > 1)
            continue;
        // The corners run round the quadrilateral: back along the edge from b to a, then out from
        // a and over to the moved b. Another order could make the outline cross itself.
        out.push_back(
            {complexM {b.x, b.z}, complexM {a.x, a.z}, movedOut(a, q, F), movedOut(b, q, F)});
    }
    return out;
}

int ColorBarMarkRow(int scaletype, double v, double minvalue, double maxvalue, int top, int bottom)
{
    // Linear example: limits 0 and 10, top 100, bottom 300 and v = 2.5 give 2.5 * 200 / 10 = 50
    // rows above the bottom, row 250. Logarithmic example: limits 1 and 100 with v = 10 lie
    // half-way, row 200.
    const double H = std::abs(bottom - top);
    if (scaletype == 0) {
        if (maxvalue == minvalue)
            return 0;
        return bottom - int(roundHalfEven((v - minvalue) * H / (maxvalue - minvalue)));
    }
    if (scaletype == 1) {
        // Written as a negation so that NaN fails too; equal limits would divide by log(1) = 0.
        if (!(minvalue > 0 && maxvalue > 0 && v > 0) || maxvalue == minvalue)
            return 0;
        return bottom
            - int(roundHalfEven(std::log(v / minvalue) * H / std::log(maxvalue / minvalue)));
    }
    return 0;
}

std::optional<double> ColorBarValueAt(int scaletype, double minvalue, double maxvalue, int top,
                                      int bottom, int y)
{
    if (bottom == top)
        return std::nullopt;
    // The share of the height counted from the bottom: row 250 of a bar from 100 to 300 has t =
    // 0.25, which gives 2.5 on a linear scale from 0 to 10.
    const double t = double(bottom - y) / double(bottom - top);
    if (scaletype == 0)
        return minvalue + (maxvalue - minvalue) * t;
    if (scaletype == 1 && minvalue > 0 && maxvalue > 0)
        return std::exp(std::log(minvalue) + std::log(maxvalue / minvalue) * t);
    return std::nullopt;
}

std::optional<int> PolygonColorFromScale(const aaa &props, const TTModelSection2d &mesh, bool on,
                                         int method)
{
    if (!on)
        return std::nullopt;
    const Expected<double> v = PropToDouble(props[std::size_t(kSlotDensity + (method == 1))]);
    if (!v)
        return std::nullopt;
    return mesh.ValueToColor(*v);
}

void WirePolygonDrawing(TMainForm &w, std::function<bool()> displayScale,
                        std::function<bool()> colorsFromScale)
{
    TPolygonChart &pc = *w.views().polygonChart;
    TTModelSection2d &mesh = *w.views().blockSection;
    const MainWindowState &state = w.state();

    // The frame's fill behind the polygons, over the plot's background.
    pc.data().OnAfterPlotBackground = [&pc, &mesh, &state, colorsFromScale](QPainter &p,
                                                                            plot::ChartData &) {
        PolygonChartBeforeDrawAxes(p, pc, mesh, colorsFromScale(),
                                   state.survdata.method == 1 ? 1 : 0);
    };

    // The colour scale after the chart's own drawing (its node markers).
    auto previous = pc.data().OnAfterDraw;
    // previous is held by value and runs first, so the scale is painted over whatever the earlier
    // handler drew; calling the wiring twice would chain the scale twice.
    pc.data().OnAfterDraw = [&pc, &mesh, previous, displayScale](QPainter &p, plot::ChartData &d) {
        if (previous)
            previous(p, d);
        if (displayScale())
            drawColorScale(p, pc, mesh);
    };

    // The bands towards the infinite borders, in each shape's own fill.
    pc.shapeseries->OnShapeDrawn = [&pc, &state](QPainter &p, int index) {
        // Tool -1 stands for no tool chosen, so the bands show only while a tool is in use and the
        // survey has infinite nodes switched on.
        if (pc.view().tool == -1 || !state.survdata.infinitenodes)
            return;
        if (index < 0 || index >= int(pc.shapeseries->shapes.size()))
            return;
        const Polygon *poly =
            polygonOfShape(pc.model().polymodel, pc.shapeseries->shapes[std::size_t(index)].id);
        if (!poly)
            return;
        const double q = InfiniteBandWidth(pc.model().box(), horizontalInfinity(state.survdata));
        const plot::Axis &b = pc.bottomAxis();
        const plot::Axis &l = pc.leftAxis();
        p.save();
        p.setPen(Qt::NoPen);
        for (const auto &band :
             InfiniteBands(poly->nodes, pc.model().nodelist, q, state.vertinfinity)) {
            QPolygonF area;
            for (const complexM &c : band)
                area << QPointF(b.valueToPixel(c.re), l.valueToPixel(c.im));
            p.drawPolygon(area);
        }
        p.restore();
    };

    // displayScale is moved away here, so the drawing callback above must have taken its copy
    // before.
    pc.installEventFilter(new PolygonChartMouse(w, std::move(displayScale)));

    // The readouts: the position on panel 1, the value of the polygon under the mouse on panel 3.
    QObject::connect(&pc, &TPolygonChart::cursorMove, &pc, [&w, &pc] {
        MainStatusBar *bar = w.views().statusBar;
        const PolygonView &v = pc.view();
        const plot::Axis &l = pc.leftAxis();
        const double z = (v.cursorz + l.DisplayOffset) * l.DisplayFactor;
        bar->setPanelText(
            1,
            QString::fromStdString(ValueToStr(v.cursorx, 0, true) + " " + ValueToStr(z, 0, true)));
        const PolygonSection &m = pc.model();
        // Off the bodies (the frame has no shape) the last body's value would read as the
        // value here: the panel is emptied.
        const IntPoint hit = FindPolygonAtPoint(m.polymodel, m.nodelist, {v.cursorx, v.cursorz});
        const bool magnetics = w.state().survdata.method == 1;
        QString text;
        if (hit.x >= 0) {
            const Expected<double> value = PropToDouble(
                m.polymodel[std::size_t(hit.x)][std::size_t(hit.y)]
                    .props[std::size_t(magnetics ? kSlotSusceptibility : kSlotDensity)]);
            if (value)
                text = QString::fromStdString(ValueToStr(*value, 0, true))
                    + (magnetics ? " SGS 10^(-4)" : " g/cm^3");
        }
        bar->setPanelText(3, text);
    });
}

} // namespace kestrane
