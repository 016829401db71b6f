/*
 * Draws a box chart that the mouse can turn and zoom: grey walls, boreholes, an optional map
 * picture and curtains in OpenGL, then axis labels and legend with QPainter on top. The setters
 * store their data and ask for a repaint; paintGL() does the work, first fixing layout and
 * projection, then building the scene from them and drawing it in an order that depth and blending
 * rely on. Textures are made during painting, where the context is current, and reused until their
 * source changes. Ticks, labels, margins and camera steps are computed by free functions that need
 * no GL context.
 */
#include "views/ui/chart3d.h"

#include <QFontMetrics>
#include <QGenericMatrix>
#include <QMatrix4x4>
#include <QMouseEvent>
#include <QOpenGLShaderProgram>
#include <QOpenGLTexture>
#include <QPainter>
#include <QVector3D>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>

#include "charts/section2d/borehole_overlay.h"

namespace kestrane {

namespace {

QColor windowsColor(int c)
{
    const Rgb rgb = WindowsColor(c);
    return QColor(rgb.r, rgb.g, rgb.b);
}

// Shading: an ambient part of 35 % and a Lambert part of one light along the view direction;
// a face lights the same from either side, its normal having been turned to the viewer.
const char *const kVertexShader = R"(#version 120
attribute vec3 position;
attribute vec3 normal;
attribute vec2 texcoord;
attribute float alpha;
uniform mat4 mvp;
uniform mat3 turn;
uniform int lit;
varying vec2 v_tex;
varying float v_alpha;
varying float v_light;
varying vec3 v_position;
void main()
{
    gl_Position = mvp * vec4(position, 1.0);
    v_position = position;
    v_tex = texcoord;
    v_alpha = alpha;
    vec3 n = turn * normal;
    float l = length(n);
    float diffuse = l > 0.0 ? abs(n.z) / l : 1.0;
    v_light = lit == 1 ? 0.35 + 0.65 * diffuse : 1.0;
}
)";

// Clipping compares the position before projection, so the box limits hold however the view is
// turned. The light scales only the colour, leaving alpha to the texture, the uniform colour and
// the vertex.
const char *const kFragmentShader = R"(#version 120
uniform sampler2D tex;
uniform int textured;
uniform vec4 color;
uniform int clipped;
uniform vec3 boxLow;
uniform vec3 boxHigh;
varying vec2 v_tex;
varying float v_alpha;
varying float v_light;
varying vec3 v_position;
void main()
{
    if (clipped == 1 && (any(lessThan(v_position, boxLow)) || any(greaterThan(v_position, boxHigh))))
        discard;
    vec4 c = textured == 1 ? texture2D(tex, v_tex) * color : color;
    gl_FragColor = vec4(c.rgb * v_light, c.a * v_alpha);
}
)";

// These numbers are bound to the shader's names in initializeGL() and used again for the arrays in
// each draw; both sides must agree.
enum Attribute { kPosition = 0, kNormal = 1, kTexcoord = 2, kAlpha = 3 };

QMatrix4x4 toQt(const Mat4 &m)
{
    QMatrix4x4 q;
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            q(r, c) = float(m.at(r, c));
    return q;
}

// Takes the upper left 3x3 part, so a translation in the matrix cannot move the normals. Their
// length may change, as the vertex shader divides by it.
QMatrix3x3 turnOf(const Mat4 &m)
{
    QMatrix3x3 q;
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            q(r, c) = float(m.at(r, c));
    return q;
}

// Sets the position only; normal, texture coordinates and alpha keep the defaults of GlVertex
// unless the caller fills them.
GlVertex at(double x, double y, double z)
{
    GlVertex v;
    v.x = float(x), v.y = float(y), v.z = float(z);
    return v;
}

// A tick in fixed notation with the decimals its step needs: plan coordinates of hundreds of
// kilometres read as whole metres ("6100400", not "6.1004e+06").
QString tickText(double v, double step)
{
    if (v == 0.0)
        v = 0.0; // no "-0"
    int decimals = 0;
    // A step of 0.5 gives 0.3 before rounding up, so one decimal; a step of 20 gives -1.3, which
    // the clamp lifts to none. The 1e-9 keeps rounding noise at exact powers of ten, such as 0.01,
    // from adding a decimal.
    if (step > 0.0 && std::isfinite(step))
        decimals = std::clamp(int(std::ceil(-std::log10(step) - 1e-9)), 0, 10);
    return QString::number(v, 'f', decimals);
}

// A single tick has no neighbour to measure against; the step of 1 makes tickText() print it
// without decimals.
double tickStep(const std::vector<double> &ticks)
{
    return ticks.size() >= 2 ? std::abs(ticks[1] - ticks[0]) : 1.0;
}

} // namespace

// Column pictures -----------------------------------------------------------------------------

void PaintColumnPicture(QImage &picture, const std::vector<ColumnBand> &bands)
{
    picture.fill(Qt::white);
    QPainter p(&picture);
    for (const ColumnBand &b : bands) {
        const QRect r(0, b.top, picture.width(), b.bottom - b.top);
        if (r.isEmpty())
            continue;
        const QColor c = windowsColor(b.color);
        if (b.pattern < 0) {
            p.fillRect(r, c);
            continue;
        }
        // White goes down first, so that where the pattern brush leaves pixels open an overlapped
        // earlier band does not show through. The fixed brush origin lets a pattern run on in step
        // from band to band.
        p.fillRect(r, Qt::white);
        p.setBrushOrigin(0, 0);
        p.fillRect(r, BoreholePatternBrush(b.pattern, c));
    }
}

void BoreholePictures::clear()
{
    m_pictures.clear();
}

// Repaints all pictures or none, and returns whether it did. Only the number of boreholes, missing
// pictures and the height are compared; different boreholes of the same count and size are noticed
// only after clear(), which setBoreholes() calls for that reason.
bool BoreholePictures::update(const arcar &boreholes, const Sect3dState &state, int side)
{
    side = std::max(side, 1);
    bool rebuild = m_pictures.size() != boreholes.size();
    for (std::size_t i = 0; i < boreholes.size() && !rebuild; ++i)
        if (boreholes[i].kind >= 1 && (m_pictures[i].isNull() || m_pictures[i].height() != side))
            rebuild = true;
    if (!rebuild)
        return false;
    m_pictures.assign(boreholes.size(), QImage());
    for (std::size_t i = 0; i < boreholes.size(); ++i) {
        // A borehole of kind below 1 keeps a null picture, so that picture and borehole share the
        // same index. The check above skips these kinds, or their null pictures would force a
        // rebuild each time.
        if (boreholes[i].kind < 1)
            continue;
        QImage picture(side, side, QImage::Format_RGB888);
        PaintColumnPicture(picture,
                           ColumnBands(boreholes[i], BoreholeLimits3d(boreholes, i), state, side));
        m_pictures[i] = std::move(picture);
    }
    // Counts the rebuilds, so that a change of the whole set shows without comparing pictures.
    ++m_rebuilds;
    return true;
}

// Axis labels ---------------------------------------------------------------------------------

std::vector<double> AxisTicks(double minimum, double maximum, int maxTicks)
{
    std::vector<double> ticks;
    if (minimum > maximum)
        std::swap(minimum, maximum);
    const double range = maximum - minimum;
    if (!(range > 0.0) || !std::isfinite(range) || maxTicks < 1)
        return {minimum};
    const double raw = range / maxTicks;
    const double magnitude = std::pow(10.0, std::floor(std::log10(raw)));
    double step = magnitude;
    for (double m : {1.0, 2.0, 5.0, 10.0})
        if (m * magnitude >= raw) {
            step = m * magnitude;
            break;
        }
    // The slack of a billionth of a step keeps a tick that lies on a limit but misses it by
    // rounding. Multiplying k by the step, instead of adding up steps, avoids a growing error.
    for (double k = std::ceil(minimum / step - 1e-9); k * step <= maximum + step * 1e-9; k += 1.0)
        ticks.push_back(k * step);
    return ticks;
}

std::vector<AxisLabel> AxisLabels(const Chart3dAxes &axes, const Projection3d &proj,
                                  const QFontMetrics &metrics)
{
    std::vector<AxisLabel> labels;
    const auto add = [&](double px, double py, double pd, const QString &text, int align) {
        // Axis pixels grow downwards and into the depth, while the scene's y and z grow the other
        // way; drawWalls() negates them likewise, so labels and walls meet.
        const WindowPoint q = proj.project({px, -py, -pd});
        const QRect r = metrics.boundingRect(text);
        QRect box(0, 0, r.width() + 2, metrics.height());
        // 0 centres the label 6 pixels below its point, 1 ends it 8 pixels to the left, and any
        // other value starts it 8 pixels to the right.
        switch (align) {
        case 0:
            box.moveCenter(QPoint(int(q.x), int(q.y) + 6 + box.height() / 2));
            break;
        case 1:
            box.moveCenter(QPoint(int(q.x) - 8 - box.width() / 2, int(q.y)));
            break;
        default:
            box.moveCenter(QPoint(int(q.x) + 8 + box.width() / 2, int(q.y)));
            break;
        }
        labels.push_back({text, box});
    };
    const double floor = axes.left.endPixel;
    const std::vector<double> x = AxisTicks(axes.bottom.minimum, axes.bottom.maximum, 6);
    for (double v : x)
        add(axes.bottom.ValueToPixel(v), floor, 0.0, tickText(v, tickStep(x)), 0);
    // The vertical axis shows elevations: z times −1.
    const std::vector<double> z = AxisTicks(axes.left.minimum, axes.left.maximum, 6);
    for (double v : z)
        add(axes.bottom.startPixel, axes.left.ValueToPixel(v), 0.0, tickText(-v, tickStep(z)), 1);
    const std::vector<double> y = AxisTicks(axes.depth.minimum, axes.depth.maximum, 4);
    for (double v : y)
        add(axes.bottom.endPixel, floor, axes.depth.ValueToPixel(v), tickText(v, tickStep(y)), 2);
    // A tick the view puts at or beyond the picture's edge would be cut to a few digits that read
    // as another value: it is left out. Turned views bring labels of one axis, or of two axes
    // meeting at a corner, onto each other: a label that would cover one kept before it is left
    // out as well.
    const QRect picture(0, 0, proj.width, proj.height);
    // Order decides who stays: bottom axis labels come first, then the vertical ones, then depth.
    // Where two collide at a corner, the one from the earlier axis is kept.
    std::vector<AxisLabel> kept;
    for (AxisLabel &l : labels) {
        if (!picture.contains(l.box))
            continue;
        const auto covers = [&l](const AxisLabel &k) { return k.box.intersects(l.box); };
        if (std::none_of(kept.begin(), kept.end(), covers))
            kept.push_back(std::move(l));
    }
    return kept;
}

// The area the legend covers, empty if there are no items. Lines and frames may give their ends in
// either order, hence the sorting. A text item's y1 is its top edge, as paintOverlay() draws it.
QRect LegendBox(const std::vector<LegendItem> &items, const QFontMetrics &metrics)
{
    QRect box;
    for (const LegendItem &item : items) {
        if (item.kind == LegendItem::Text)
            box |= QRect(item.x1, item.y1,
                         metrics.horizontalAdvance(QString::fromStdString(item.text)), metrics.height());
        else
            box |= QRect(QPoint(std::min(item.x1, item.x2), std::min(item.y1, item.y2)),
                         QPoint(std::max(item.x1, item.x2), std::max(item.y1, item.y2)));
    }
    return box;
}

// Widens the left margin only if the legend begins left of the plain margin. The tick count and
// text format must stay those of AxisLabels(), or the width reserved here will not fit the labels
// drawn.
int LeftMarginBesideLegend(const Chart3dAxes &axes, const QRect &legend, const QFontMetrics &metrics,
                           int plainMargin)
{
    if (legend.isEmpty() || legend.left() >= plainMargin)
        return plainMargin;
    // The vertical axis' labels as AxisLabels lays them: right-aligned 8 pixels left of the axis.
    int widest = 0;
    const std::vector<double> z = AxisTicks(axes.left.minimum, axes.left.maximum, 6);
    for (double v : z)
        widest = std::max(widest, metrics.boundingRect(tickText(-v, tickStep(z))).width() + 2);
    constexpr int kGap = 6;
    // right() is the last pixel inside the box, hence the 1. A legend ending at pixel 79 with
    // labels 40 wide needs 79 + 1 + 6 + 40 + 8 = 134.
    return std::max(plainMargin, legend.right() + 1 + kGap + widest + 8);
}

// Each notch adds a fixed amount. The lower bound is one step, so turning the wheel back cannot
// bring the zoom to zero or below.
double ZoomAfterWheel(double zoom, double notches)
{
    return std::clamp(zoom + kWheelZoomStep * notches, kWheelZoomStep, 5000.0);
}

Camera3d RotatedByDrag(Camera3d camera, QPoint drag, QSize view)
{
    // A drag across the whole view turns the box half a turn.
    const double perX = 180.0 / std::max(1, view.width());
    const double perY = 180.0 / std::max(1, view.height());
    // In a view 600 pixels wide a drag of 100 adds 30 degrees, and 350 becomes 20. fmod keeps the
    // sign, so angles from a drag to the left may be negative. The elevation stops at 90 either
    // way, so the box never tips over.
    camera.rotation = std::fmod(camera.rotation + drag.x() * perX, 360.0);
    camera.elevation = std::clamp(camera.elevation + drag.y() * perY, -90.0, 90.0);
    return camera;
}

// The chart -----------------------------------------------------------------------------------

Chart3d::Chart3d(QWidget *parent) : QOpenGLWidget(parent)
{
    QFont f(QStringLiteral("DejaVu Sans"));
    // A size in pixels, since the layout measures labels and legend in pixels with this font.
    f.setPixelSize(11);
    setFont(f);
}

// Textures and shader program must be released while their context is current, so they are dropped
// here and not left to the members' own destruction.
Chart3d::~Chart3d()
{
    makeCurrent();
    m_columnTextures.clear();
    m_palette.reset();
    m_map.reset();
    m_program.reset();
    doneCurrent();
}

void Chart3d::setState(const Sect3dState *state)
{
    // The factor source reads the state it was installed for.
    m_axes.factors = nullptr;
    m_axes.equalScale = false;
    // Only the pointer is kept, so the state must outlive its use here or be replaced first. With
    // null the chart still draws the box and its labels.
    m_state = state;
    update();
}

void Chart3d::setViewMode(SceneView::Mode mode)
{
    m_mode = mode;
    update();
}

void Chart3d::setBoreholes(const arcar *boreholes, bool draw)
{
    m_boreholes = boreholes;
    m_drawBoreholes = draw;
    // Without this a new set of the same size would keep the old columns, as the pictures' update
    // does not compare contents.
    m_pictures.clear();
    update();
}

void Chart3d::setMapPicture(const QImage &picture, const arofcomplexM &corners)
{
    m_mapPicture = picture;
    m_mapCorners = corners;
    // The texture is replaced at the next paint, because the GL context need not be current here.
    m_mapChanged = true;
    update();
}

void Chart3d::setBackground(const QColor &c)
{
    m_background = c;
    update();
}

// The steps build on each other: the ranges decide the vertical labels, their width decides the
// margin, and the margin goes into the box layout.
void Chart3d::prepareLayout()
{
    // Without a line row the viewer's extents are not set: the chart keeps its ranges.
    if (m_state && m_state->rows.size() > 1 && m_state->xmin <= m_state->xmax)
        ApplyAxisScales(*m_state, m_axes);
    // The legend in its place left of the box pushes the box aside, so that it does not print
    // over the vertical axis' labels.
    const QFontMetrics fm(font());
    m_legendBox = m_state ? LegendBox(m_state->DrawLegend(fm.height()), fm) : QRect();
    // Starts from the default margin each time; feeding back the present one would keep the box
    // pushed aside after the legend has gone.
    m_axes.marginLeft = LeftMarginBesideLegend(m_axes, m_legendBox, fm, Chart3dAxes {}.marginLeft);
    LayoutChart3d(m_axes, width(), height());
}

QString Chart3d::skippedBoreholesMessage(const QStringList &names)
{
    return tr("Boreholes without plan coordinates are not drawn: %1")
        .arg(names.join(QStringLiteral(", ")));
}

// Uses m_axes as last laid out, so prepareLayout() has to run first after a change of size or
// ranges.
Projection3d Chart3d::projection() const
{
    return Projection3d::Make(m_axes, m_camera, width(), height());
}

void Chart3d::initializeGL()
{
    initializeOpenGLFunctions();
    m_program = std::make_unique<QOpenGLShaderProgram>();
    m_program->addShaderFromSourceCode(QOpenGLShader::Vertex, kVertexShader);
    m_program->addShaderFromSourceCode(QOpenGLShader::Fragment, kFragmentShader);
    // Attribute locations take effect at linking, so they are bound before it. If linking fails,
    // paintGL() leaves out the scene but still clears the view and paints labels and legend.
    m_program->bindAttributeLocation("position", kPosition);
    m_program->bindAttributeLocation("normal", kNormal);
    m_program->bindAttributeLocation("texcoord", kTexcoord);
    m_program->bindAttributeLocation("alpha", kAlpha);
    if (!m_program->link())
        qWarning("3D chart: shader program not linked: %s", qPrintable(m_program->log()));
}

// Needs the program bound and its attribute arrays enabled. The arrays point straight into v,
// which must stay unchanged until the draw call returns. With no indices, or an empty list, each
// three vertices in a row form a triangle.
void Chart3d::drawTriangles(const std::vector<GlVertex> &v, int textured, const QColor &color,
                            bool lit, const std::vector<std::uint32_t> *indices)
{
    if (v.empty())
        return;
    m_program->setUniformValue("textured", textured);
    m_program->setUniformValue("color", color);
    m_program->setUniformValue("lit", lit ? 1 : 0);
    const int stride = int(sizeof(GlVertex));
    m_program->setAttributeArray(kPosition, GL_FLOAT, &v[0].x, 3, stride);
    m_program->setAttributeArray(kNormal, GL_FLOAT, &v[0].nx, 3, stride);
    m_program->setAttributeArray(kTexcoord, GL_FLOAT, &v[0].s, 2, stride);
    m_program->setAttributeArray(kAlpha, GL_FLOAT, &v[0].alpha, 1, stride);
    if (indices && !indices->empty())
        glDrawElements(GL_TRIANGLES, GLsizei(indices->size()), GL_UNSIGNED_INT, indices->data());
    else
        glDrawArrays(GL_TRIANGLES, 0, GLsizei(v.size()));
}

void Chart3d::drawLine(const GlLine &line)
{
    if (line.points.size() < 2)
        return;
    m_program->setUniformValue("textured", 0);
    m_program->setUniformValue("color", windowsColor(line.color));
    m_program->setUniformValue("lit", 0);
    const int stride = int(sizeof(GlVertex));
    const auto &v = line.points;
    // All four arrays are set even for an unlit, untextured line: they are enabled, and would
    // otherwise still point into the vertices of an earlier draw.
    m_program->setAttributeArray(kPosition, GL_FLOAT, &v[0].x, 3, stride);
    m_program->setAttributeArray(kNormal, GL_FLOAT, &v[0].nx, 3, stride);
    m_program->setAttributeArray(kTexcoord, GL_FLOAT, &v[0].s, 2, stride);
    m_program->setAttributeArray(kAlpha, GL_FLOAT, &v[0].alpha, 1, stride);
    glLineWidth(line.width);
    glDrawArrays(line.loop ? GL_LINE_LOOP : GL_LINE_STRIP, 0, GLsizei(v.size()));
    // The width is GL state that outlasts the call, so it goes back to 1 for whatever is drawn
    // next.
    glLineWidth(1.0f);
}

void Chart3d::drawWalls(const Projection3d &)
{
    const double x0 = m_axes.bottom.startPixel, x1 = m_axes.bottom.endPixel;
    const double yt = -m_axes.left.startPixel, yb = -m_axes.left.endPixel;
    const double d0 = 0.0, d1 = -double(m_axes.depthPixels);
    std::vector<GlVertex> walls;
    // Splits a quad into the triangles a, b, c and a, c, d, so the corners must be given in order
    // around its edge.
    const auto quad = [&walls](GlVertex a, GlVertex b, GlVertex c, GlVertex d) {
        for (const GlVertex &v : {a, b, c, a, c, d})
            walls.push_back(v);
    };
    quad(at(x0, yb, d0), at(x1, yb, d0), at(x1, yb, d1), at(x0, yb, d1)); // floor
    quad(at(x0, yt, d0), at(x0, yb, d0), at(x0, yb, d1), at(x0, yt, d1)); // left wall
    quad(at(x0, yt, d1), at(x1, yt, d1), at(x1, yb, d1), at(x0, yb, d1)); // back wall
    // The walls lie behind everything: they take no depth, so nothing on them flickers.
    glDepthMask(GL_FALSE);
    drawTriangles(walls, 0, QColor(235, 235, 235), false);
    GlLine edges;
    edges.color = 0x808080;
    // One closed path around the outer edges of floor, left wall and back wall; the two lines
    // after it add the inner edges where these three meet.
    for (const GlVertex &v : {at(x0, yt, d0), at(x0, yb, d0), at(x1, yb, d0), at(x1, yb, d1),
                              at(x1, yt, d1), at(x0, yt, d1), at(x0, yt, d0)})
        edges.points.push_back(v);
    drawLine(edges);
    GlLine inner;
    inner.color = 0x808080;
    for (const GlVertex &v : {at(x0, yb, d0), at(x0, yb, d1), at(x1, yb, d1)})
        inner.points.push_back(v);
    drawLine(inner);
    GlLine corner;
    corner.color = 0x808080;
    corner.points = {at(x0, yb, d1), at(x0, yt, d1)};
    drawLine(corner);
    // Depth writes must be on again for the boreholes, and also for the next frame, whose depth
    // clear obeys this mask.
    glDepthMask(GL_TRUE);
}

void Chart3d::paintGL()
{
    // Layout comes before the projection, and both before the scene, which is built from the same
    // axes and projection that labels and walls use.
    prepareLayout();
    const Projection3d proj = projection();
    glClearColor(float(m_background.redF()), float(m_background.greenF()),
                 float(m_background.blueF()), 1.0f);
    glClearDepthf(1.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glEnable(GL_DEPTH_TEST);
    // Equal depth passes, so something drawn later on the same surface replaces what is there.
    glDepthFunc(GL_LEQUAL);
    glDisable(GL_CULL_FACE);
    glDisable(GL_BLEND);

    if (m_program && m_program->isLinked()) {
        m_program->bind();
        m_program->setUniformValue("mvp", toQt(proj.mvp));
        m_program->setUniformValue("turn", turnOf(proj.model));
        m_program->setUniformValue("tex", 0);
        for (int a : {kPosition, kNormal, kTexcoord, kAlpha})
            m_program->enableAttributeArray(a);
        // The curtains end at the box's walls: with fixed axis limits they would run past them.
        // Half a pixel of slack keeps the faces that end on a wall.
        const double x0 = std::min(m_axes.bottom.startPixel, m_axes.bottom.endPixel);
        const double x1 = std::max(m_axes.bottom.startPixel, m_axes.bottom.endPixel);
        const double y0 = std::min(m_axes.left.startPixel, m_axes.left.endPixel);
        const double y1 = std::max(m_axes.left.startPixel, m_axes.left.endPixel);
        // Negating swaps the ends: vertical pixels from 20 to 320 become -320.5 to -19.5 with the
        // slack.
        m_program->setUniformValue("boxLow", QVector3D(float(x0 - 0.5), float(-y1 - 0.5),
                                                       float(-m_axes.depthPixels - 0.5)));
        m_program->setUniformValue("boxHigh", QVector3D(float(x1 + 0.5), float(-y0 + 0.5), 0.5f));
        // A uniform keeps its value between draws. Walls, open lines, columns and map are drawn
        // unclipped; it is switched on only for the curtains and the closed lines.
        m_program->setUniformValue("clipped", 0);
        drawWalls(proj);

        const bool lineRows = m_state && m_state->rows.size() > 1;
        if (lineRows) {
            BoreholeOptions bopts;
            bopts.draw = m_drawBoreholes;
            bopts.verticalLogarithmic = m_axes.left.logarithmic;
            // Without a picture the scene gets no map corners, whatever m_mapCorners still holds.
            BuildScene(*m_state, m_axes, proj, m_mode, m_boreholes, bopts,
                       m_mapPicture.isNull() ? arofcomplexM {} : m_mapCorners, m_scene);
            if (!m_scene.skippedBoreholes.empty()) {
                QStringList names;
                for (const std::string &n : m_scene.skippedBoreholes)
                    names << QString::fromStdString(n);
                // Sent at every paint that leaves boreholes out, so a receiver may get the same
                // names repeatedly.
                Q_EMIT boreholesSkipped(names);
            }

            // Boreholes, with blending off and before the curtains.
            for (const GlLine &l : m_scene.lines)
                if (l.width > 0 && !l.loop)
                    drawLine(l);
            if (m_boreholes && m_drawBoreholes && !m_scene.columns.empty()) {
                // The picture's height is the vertical axis' length in pixels, at least 1, so a
                // resize that changes this length repaints the columns.
                m_pictures.update(*m_boreholes, *m_state,
                                  std::max(1, int(std::lround(m_axes.left.length()))));
                if (m_columnGeneration != m_pictures.generation()) {
                    // New pictures make all column textures stale. The slots match the boreholes
                    // by index and are filled when a column is first drawn.
                    m_columnTextures.clear();
                    m_columnTextures.resize(m_boreholes->size());
                    m_columnGeneration = m_pictures.generation();
                }
                for (const GlColumn &c : m_scene.columns) {
                    auto &tex = m_columnTextures[std::size_t(c.borehole)];
                    if (!tex) {
                        tex = std::make_unique<QOpenGLTexture>(
                            m_pictures.picture(std::size_t(c.borehole)),
                            QOpenGLTexture::DontGenerateMipMaps);
                        tex->setMinMagFilters(QOpenGLTexture::Linear, QOpenGLTexture::Linear);
                        tex->setWrapMode(QOpenGLTexture::Repeat);
                    }
                    tex->bind(0);
                    // The picture is modulated by the window's background colour.
                    drawTriangles(c.triangles, 1, m_background, true);
                    tex->release(0);
                }
            }
            if (m_scene.hasMap) {
                if (!m_map || m_mapChanged) {
                    m_map = std::make_unique<QOpenGLTexture>(m_mapPicture,
                                                             QOpenGLTexture::DontGenerateMipMaps);
                    m_map->setMinMagFilters(QOpenGLTexture::Linear, QOpenGLTexture::Linear);
                    m_map->setWrapMode(QOpenGLTexture::ClampToEdge);
                    m_mapChanged = false;
                }
                std::vector<GlVertex> quad;
                // The image is uploaded with its top row at t = 0, so corner 0 of the quad
                // receives the picture's lower left and corner 2 its upper right.
                const float st[4][2] = {{0, 1}, {1, 1}, {1, 0}, {0, 0}};
                for (int k : {0, 1, 2, 0, 2, 3}) {
                    GlVertex v =
                        at(m_scene.mapQuad[std::size_t(k)][0], m_scene.mapQuad[std::size_t(k)][1],
                           m_scene.mapQuad[std::size_t(k)][2]);
                    v.s = st[k][0], v.t = st[k][1];
                    quad.push_back(v);
                }
                m_map->bind(0);
                drawTriangles(quad, 1, Qt::white, false);
                m_map->release(0);
            }

            // The curtains through the palette strip.
            if (!m_palette || m_paletteStrip != m_state->palettestrip) {
                // A copy is kept to compare contents, so the texture is rebuilt only when a colour
                // changes. The strip is at least one pixel wide, as an empty image could not
                // become a texture; that pixel stays white.
                m_paletteStrip = m_state->palettestrip;
                QImage strip(std::max<int>(1, int(m_paletteStrip.size())), 1,
                             QImage::Format_ARGB32);
                strip.fill(Qt::white);
                for (std::size_t i = 0; i < m_paletteStrip.size(); ++i)
                    strip.setPixel(int(i), 0, m_paletteStrip[i]);
                m_palette =
                    std::make_unique<QOpenGLTexture>(strip, QOpenGLTexture::DontGenerateMipMaps);
                // Each texel is a palette entry of its own; linear filtering would mix
                // neighbouring entries into colours the palette does not have.
                m_palette->setMinMagFilters(QOpenGLTexture::Nearest, QOpenGLTexture::Nearest);
                m_palette->setWrapMode(QOpenGLTexture::ClampToEdge);
            }
            // See-through curtains write no depth, so one drawn first does not hide another behind
            // it. The depth test stays on, and columns in front still cover them.
            if (m_scene.transparent) {
                glEnable(GL_BLEND);
                glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
                glDepthMask(GL_FALSE);
            }
            m_palette->bind(0);
            m_program->setUniformValue("clipped", 1);
            drawTriangles(m_scene.triangles, 1, Qt::white, true, &m_scene.indices);
            m_palette->release(0);
            // Reset whether or not the curtains were transparent, so the closed lines below are
            // drawn opaque and with depth. They come after the curtains, and the clipping is still
            // on for them.
            glDisable(GL_BLEND);
            glDepthMask(GL_TRUE);
            for (const GlLine &l : m_scene.lines)
                if (l.loop)
                    drawLine(l);
            m_program->setUniformValue("clipped", 0);
        }
        // The arrays still point into vertex vectors, some already gone, and QPainter draws next
        // in the same context, so they are switched off.
        for (int a : {kPosition, kNormal, kTexcoord, kAlpha})
            m_program->disableAttributeArray(a);
        m_program->release();
    }
    // The overlay is flat and must not be hidden by the depth the scene has left behind.
    glDisable(GL_DEPTH_TEST);
    paintOverlay(proj);
}

void Chart3d::paintOverlay(const Projection3d &proj)
{
    QPainter p(this);
    p.setFont(font());
    const QFontMetrics fm(font());
    m_labels = AxisLabels(m_axes, proj, fm);
    // A turned view may still bring labels under the legend, which is drawn over the chart:
    // those are left out, as labels covering each other are.
    if (!m_legendBox.isEmpty())
        std::erase_if(m_labels, [this](const AxisLabel &l) { return l.box.intersects(m_legendBox); });
    p.setPen(Qt::black);
    for (const AxisLabel &l : m_labels)
        p.drawText(l.box, Qt::AlignCenter, l.text);
    if (!m_state)
        return;
    // The same line height as in prepareLayout(), so the legend fills the box for which the margin
    // was widened and labels were dropped.
    for (const LegendItem &item : m_state->DrawLegend(fm.height())) {
        switch (item.kind) {
        case LegendItem::Line:
            p.setPen(windowsColor(item.color));
            p.drawLine(item.x1, item.y1, item.x2, item.y2);
            break;
        case LegendItem::Frame:
            p.setPen(windowsColor(item.color));
            p.setBrush(Qt::NoBrush);
            p.drawRect(QRect(QPoint(item.x1, item.y1), QPoint(item.x2, item.y2)));
            break;
        case LegendItem::Text:
            p.setPen(windowsColor(item.color));
            // drawText() takes the baseline, while y1 is the top of the text, so the ascent is
            // added.
            p.drawText(item.x1, item.y1 + fm.ascent(), QString::fromStdString(item.text));
            break;
        }
    }
}

void Chart3d::mousePressEvent(QMouseEvent *e)
{
    m_dragFrom = e->position().toPoint();
}

void Chart3d::mouseMoveEvent(QMouseEvent *e)
{
    if (!(e->buttons() & Qt::LeftButton))
        return;
    const QPoint to = e->position().toPoint();
    m_camera = RotatedByDrag(m_camera, to - m_dragFrom, size());
    // Moving the start along makes each event turn the view only by the distance since the last
    // one.
    m_dragFrom = to;
    update();
}

void Chart3d::wheelEvent(QWheelEvent *e)
{
    // Qt reports 120 units for a usual wheel notch; finer wheels send less, so 30 units zoom by a
    // quarter of a step.
    m_camera.zoom = ZoomAfterWheel(m_camera.zoom, e->angleDelta().y() / 120.0);
    update();
}

} // namespace kestrane
