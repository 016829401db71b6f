#include "charts/contour/pseudo_section.h"

#include <QFontMetricsF>
#include <QMouseEvent>
#include <QPainter>

#include <algorithm>
#include <cmath>

#include "charts/plot/colors.h"
#include "charts/plot/paint.h"
#include "charts/section_texts.h"
#include "charts/settings_text.h"
#include "numerics/number_text.h"

namespace kestrane {

namespace {

void setupSectionAxis(plot::Axis &a)
{
    a.setAutomatic(true);
    a.gridPen.visible = false;
    a.pen.visible = false;
    a.MinorTickCount = 1;
    a.LabelsSize = 1;
    a.LabelStyle = plot::AxisLabelStyle::Value;
    a.Decades = 1;
}

plot::PointSeries *addPointSeries(plot::ChartData &d, plot::PointerStyle style, int size)
{
    auto *s = d.addSeries<plot::PointSeries>();
    s->pointer.style = style;
    s->pointer.horizSize = size;
    s->pointer.vertSize = size;
    s->pointer.pen.color = plot::kColorBlack;
    s->showInLegend = false;
    return s;
}

// The corners of the picture on screen in whole pixels, as the image item draws it.
struct Placement {
    double px1 = 0, py1 = 0, px2 = 0, py2 = 0;
    double w() const { return std::fabs(px2 - px1); }
    double h() const { return std::fabs(py2 - py1); }
};

Placement placementOf(const plot::ImageItem &item, const plot::Axis &h, const plot::Axis &v)
{
    const auto px = [](double p) { return std::floor(p + 0.5); };
    return {px(h.valueToPixel(item.x1)), px(v.valueToPixel(item.y1)), px(h.valueToPixel(item.x2)),
            px(v.valueToPixel(item.y2))};
}

// Draws the picture (picture units 0..kPictureUnits both ways) over its place on screen.
void drawStretched(QPainter &p, const QPicture &picture, const Placement &at)
{
    if (at.w() <= 0 || at.h() <= 0)
        return;
    p.save();
    p.translate(at.px1, at.py1);
    p.scale(at.px2 >= at.px1 ? 1 : -1, at.py2 >= at.py1 ? 1 : -1);
    p.scale(at.w() / kPictureUnits, at.h() / kPictureUnits);
    p.drawPicture(0, 0, picture);
    p.restore();
}

} // namespace

TPseudoSection2d::TPseudoSection2d(QWidget *parent) : plot::Chart(parent)
{
    plot::ChartData &d = data();
    m_section.scalecolors = [](const KeyColors &keys, int n) {
        // The bands are continuous whatever step settings the palette carries.
        TGradPalette p;
        p.Colors = keys.Colors;
        p.Positions = keys.Positions;
        p.Stepped = false;
        p.SteppedAllowed = false;
        return p.GetColors(n);
    };
    m_section.onWarning = [this](std::string_view) { emit warning(SectionText(0, LanguageIndex)); };
    m_section.showlabels = false;
    m_section.fixedlevels = false;
    m_section.extendbottom = false;
    colorbarfont.name = QStringLiteral("Small fonts");
    colorbarfont.size = 7;

    extentseries = d.addSeries<plot::PointSeries>();
    extentseries->pointer.visible = false;
    extentseries->showInLegend = false;
    extentseries->NoClick = true;
    imagetool = d.addImage();
    imagetool->pictureRect = QRectF(0, 0, kPictureUnits, kPictureUnits);

    gridpointseries = addPointSeries(d, plot::PointerStyle::Circle, 2);
    gridpointseries->pointer.brush.style = plot::BrushStyle::Clear;
    gridpointseries->marks.visible = false;
    gridpointseries->marks.font.name = QStringLiteral("small fonts");
    gridpointseries->marks.font.size = 7;
    gridpointseries->marks.transparent = true;
    gridpointseries->marks.pen.visible = false;
    gridpointseries->marks.arrow.visible = false;
    gridpointseries->marks.arrowLength = 0;
    stationseries = addPointSeries(d, plot::PointerStyle::DownTriangle, 3);
    stationseries->colorEachPoint = true;
    electrodeseries = addPointSeries(d, plot::PointerStyle::Circle, 3);
    electrodeseries->colorEachPoint = true;
    electrodeseries->cursor = int(Qt::CrossCursor);
    for (plot::Series *s : {static_cast<plot::Series *>(gridpointseries),
                            static_cast<plot::Series *>(stationseries),
                            static_cast<plot::Series *>(electrodeseries)})
        StoreDefaults(*s);

    d.color = plot::kColorWhite;
    d.plotBrush = plot::Brush{plot::kColorWhite, plot::BrushStyle::Clear};
    d.plotFrame.visible = false;
    d.title.visible = true;
    d.title.font.name = QStringLiteral("arial");
    d.title.font.size = 8;
    d.title.text.clear();
    setupSectionAxis(bottomAxis());
    setupSectionAxis(leftAxis());
    leftAxis().Inverted = true;
    leftAxis().setLogarithmic(false);
    leftAxis().StartPosition = 5;
    bottomAxis().LabelsSeparation = 100;
    rightAxis().pen.width = 0;
    d.legend.visible = false;
    d.legend.checkBoxes = true;
    d.legend.font.name = QStringLiteral("small fonts");
    d.legend.font.size = 7;
    StoreAxesDefaults(d);

    m_section.gridmode = false;
    m_section.usermin = m_section.usermax = kMissing;
    m_section.showisolines = true;
    m_section.clearPoints();
    m_section.triangles.clear();
    SetDefaults();

    watchAxis(leftAxis());
    watchAxis(bottomAxis());
    d.OnAfterDraw = [this](QPainter &p, plot::ChartData &) { ChartAfterDraw(p); };
}

TPseudoSection2d::~TPseudoSection2d()
{
    // The core's callbacks point at this chart.
    m_section.onWarning = nullptr;
}

void TPseudoSection2d::watchAxis(plot::Axis &axis)
{
    // A change of the axis's scale (linear, logarithmic) moves every point of the picture; a
    // change of its range only stretches the picture.
    axis.OnChange = [this](plot::Axis &) {
        if (leftAxis().scaleKind() != m_kindZ || bottomAxis().scaleKind() != m_kindX)
            Redraw();
    };
}

void TPseudoSection2d::SetDefaults()
{
    m_section.SetDefaults();
    syncToChart();
}

void TPseudoSection2d::syncToChart()
{
    plot::ChartData &d = data();
    d.MarginLeft = m_section.margins.left;
    d.MarginTop = m_section.margins.top;
    d.MarginRight = m_section.margins.right;
    d.MarginBottom = m_section.margins.bottom;
    gridpointseries->active = m_section.gridpointsvisible;
}

void TPseudoSection2d::syncFromChart()
{
    const plot::ChartData &d = data();
    m_section.margins = {d.MarginLeft, d.MarginTop, d.MarginRight, d.MarginBottom};
    m_section.gridpointsvisible = gridpointseries->active;
}

void TPseudoSection2d::setPalette(const TGradPalette &palette)
{
    m_section.palette.Colors = palette.Colors;
    m_section.palette.Positions = palette.Positions;
    m_paletteStepped = palette.Stepped;
    m_paletteSteps = palette.Steps;
}

void TPseudoSection2d::copyPaletteTo(TGradPalette &target) const
{
    target.Colors = m_section.palette.Colors;
    target.Positions = m_section.palette.Positions;
    target.Stepped = m_paletteStepped;
    target.Steps = m_paletteSteps;
}

void TPseudoSection2d::MakeLevels()
{
    m_section.MakeLevels();
}

void TPseudoSection2d::Rebuild(bool full)
{
    m_section.Rebuild(full);
    // The points as small circles labelled with their values.
    plot::PointSeries &g = *gridpointseries;
    const auto &v = m_section.vertices;
    if (full || (g.active && g.count() == 0)) {
        g.clear();
        g.pointer.visible = true;
        for (const dVertex3d &p : v)
            g.addXY(p.ox, p.oz, QString::fromStdString(p.text));
    } else if (g.active) {
        for (int i = 0; i < g.count() && std::size_t(i) < v.size(); ++i)
            g.setLabel(i, QString::fromStdString(v[std::size_t(i)].text));
    }
}

double TPseudoSection2d::displayX(double ox) const
{
    return data().bottomAxis().scaleMap().transform(ox);
}

double TPseudoSection2d::displayZ(double oz) const
{
    return data().leftAxis().scaleMap().transform(oz);
}

double TPseudoSection2d::dataX(double x) const
{
    return data().bottomAxis().scaleMap().inverse(x);
}

double TPseudoSection2d::dataZ(double z) const
{
    return data().leftAxis().scaleMap().inverse(z);
}

void TPseudoSection2d::updateDisplayCoordinates()
{
    const plot::ScaleMap h = data().bottomAxis().scaleMap();
    const plot::ScaleMap v = data().leftAxis().scaleMap();
    for (dVertex3d &p : m_section.vertices) {
        p.x = h.transform(p.ox);
        p.z = v.transform(p.oz);
    }
    m_kindX = data().bottomAxis().scaleKind();
    m_kindZ = data().leftAxis().scaleKind();
}

void TPseudoSection2d::Redraw()
{
    if (m_section.pointcount() < 2 || !imagetool->active)
        return;
    // The data extent spans the automatic axes and the picture.
    double x0 = 0, x1 = 0, z0 = 0, z1 = 0;
    bool first = true;
    for (const dVertex3d &p : m_section.vertices) {
        if (!std::isfinite(p.ox) || !std::isfinite(p.oz))
            continue;
        if (first) {
            x0 = x1 = p.ox;
            z0 = z1 = p.oz;
            first = false;
        }
        x0 = std::min(x0, p.ox);
        x1 = std::max(x1, p.ox);
        z0 = std::min(z0, p.oz);
        z1 = std::max(z1, p.oz);
    }
    if (extentseries->count() == 2) {
        extentseries->setXY(0, x0, z0);
        extentseries->setXY(1, x1, z1);
    } else {
        extentseries->clear();
        extentseries->addXY(x0, z0);
        extentseries->addXY(x1, z1);
    }
    imagetool->setArea(x0, z0, x1, z1);
    relayout(); // the automatic axes take the extent
    update();
    updateDisplayCoordinates();
    m_mapping = ContourMapping::of(m_section.vertices);
    BuildPicture();
}

void TPseudoSection2d::BuildPicture()
{
    if (m_section.levelcount <= 0 || m_section.trianglecount() < 3)
        return;
    const bool isolines = m_section.showisolines;
    if (isolines && m_section.showlabels) {
        invalidateLabels();
        MakeUniqueLineColors(m_section.lineshown, m_section.linecolors, m_section.bandcolors);
    }
    m_geometry = BuildContourGeometry(m_section, m_mapping, fillbands && !m_section.smoothmode,
                                      isolines);
    m_picture = QPicture();
    QPainter p(&m_picture);
    p.setRenderHint(QPainter::Antialiasing, false);
    QPolygon poly;
    for (const ContourPolygon &c : m_geometry.polygons) {
        // The outline in the fill colour closes the seams between neighbouring polygons.
        const QColor color = plot::toQColor(c.color);
        p.setPen(QPen(color, 0));
        p.setBrush(color);
        poly.resize(int(c.outline.size()));
        for (std::size_t i = 0; i < c.outline.size(); ++i)
            poly.setPoint(int(i), c.outline[i].x, c.outline[i].y);
        p.drawPolygon(poly);
    }
    p.setBrush(Qt::NoBrush);
    for (const ContourLine &l : m_geometry.lines) {
        p.setPen(QPen(plot::toQColor(l.color), 0));
        poly.resize(int(l.samples.size()));
        for (std::size_t i = 0; i < l.samples.size(); ++i)
            poly.setPoint(int(i), l.samples[i].x, l.samples[i].y);
        p.drawPolyline(poly);
    }
    p.end();
    imagetool->picture = m_picture;
    imagetool->pictureRect = QRectF(0, 0, kPictureUnits, kPictureUnits);
    update();
}

bool TPseudoSection2d::TraceIsoline(double &level, arofcomplexM &line, double x, double z)
{
    line.clear();
    updateDisplayCoordinates();
    m_mapping = ContourMapping::of(m_section.vertices);
    std::vector<complexM> traced;
    if (!TraceIsolineAt(m_section, m_mapping, displayX(x), displayZ(z), coarsetrace ? 3 : 11, level,
                        traced))
        return false;
    line.reserve(traced.size());
    for (const complexM &p : traced)
        line.push_back({dataX(p.re), dataZ(p.im)});
    return true;
}

// --- settings ---------------------------------------------------------------------------------

std::string TPseudoSection2d::SettingsToStr()
{
    syncFromChart();
    return m_section.SettingsToStr();
}

void TPseudoSection2d::StrToSettings(std::string_view text)
{
    syncFromChart();
    m_section.StrToSettings(text);
    syncToChart();
    update();
}

Expected<void> TPseudoSection2d::SaveSettings(IniFile &file, std::string_view prefix)
{
    syncFromChart();
    return m_section.SaveSettings(file, prefix);
}

void TPseudoSection2d::LoadSettings(const IniFile &file, std::string_view prefix)
{
    syncFromChart();
    m_section.LoadSettings(file, prefix);
    syncToChart();
    update();
}

// --- colour bar and labels ---------------------------------------------------------------------

void TPseudoSection2d::ChartAfterDraw(QPainter &p)
{
    if (m_section.pointcount() < 2)
        return;
    const QRectF P = data().layout().plotRect;
    if (m_section.showcolorbar)
        DrawColorBar(p, int(P.right()) + 10, int(P.top()), colorbartitle, colorbarfont,
                     int(P.height()), 15);
    if (m_section.showlabels && m_section.showisolines)
        PlaceLabels(p);
}

void TPseudoSection2d::DrawColorBar(QPainter &p, int x0, int y0, const QString &title,
                                    const plot::Font &font, int h, int w) const
{
    arofintM smooth;
    if (m_section.smoothmode && m_section.scalecolors)
        smooth = m_section.scalecolors(m_section.palette, 1023);
    DrawContourColorBar(p, m_section, x0, y0, h, w, title, font, smooth);
}

QRect TPseudoSection2d::pictureRect() const
{
    const Placement at = placementOf(*imagetool, data().axis(imagetool->horizAxis),
                                     data().axis(imagetool->vertAxis));
    return QRectF(QPointF(at.px1, at.py1), QPointF(at.px2, at.py2)).normalized().toRect();
}

void TPseudoSection2d::PlaceLabels(QPainter &p)
{
    const QRect rect = pictureRect();
    if (rect == m_labelCache) {
        DrawLabels(p);
        return;
    }
    const QRect visible = rect.intersected(data().layout().plotRect.toAlignedRect());
    m_labels.clear();
    m_labelArea = visible;
    const int W = visible.width(), H = visible.height();
    m_labelTexts = MakeLabelTexts(m_section.levels, m_section.lineshown, m_section.linecolors,
                                  m_section.logscale && m_section.minvalue > 0);
    if (W > 9 && H > 9 && !m_labelTexts.empty()) {
        QImage bitmap(W, H, QImage::Format_RGB32);
        bitmap.fill(Qt::white);
        {
            QPainter bp(&bitmap);
            bp.setRenderHint(QPainter::Antialiasing, false);
            bp.translate(-visible.left(), -visible.top());
            drawStretched(bp, m_picture,
                          placementOf(*imagetool, data().axis(imagetool->horizAxis),
                                      data().axis(imagetool->vertAxis)));
        }
        LabelGrid grid;
        grid.width = W;
        grid.height = H;
        grid.cls.assign(std::size_t(W) * std::size_t(H), -1);
        std::vector<QRgb> colors;
        for (const LabelText &t : m_labelTexts)
            colors.push_back(plot::toQColor(t.color).rgb() | 0xFF000000u);
        for (int row = 0; row < H; ++row) {
            const auto *line = reinterpret_cast<const QRgb *>(bitmap.constScanLine(row));
            for (int col = 0; col < W; ++col) {
                const QRgb c = line[col] | 0xFF000000u;
                for (std::size_t q = 0; q < colors.size(); ++q) {
                    if (colors[q] == c) {
                        grid.at(col, row) = int(q);
                        break;
                    }
                }
            }
        }
        plot::Font labelFont;
        labelFont.name = QStringLiteral("arial");
        labelFont.size = 6;
        const QFontMetricsF fm(plot::toQFont(labelFont));
        std::vector<QSizeF> sizes;
        for (const LabelText &t : m_labelTexts)
            sizes.emplace_back(fm.horizontalAdvance(t.text), fm.height());
        m_labels = PlaceLabelsOnGrid(grid, sizes);
    }
    m_labelCache = rect;
    DrawLabels(p);
}

void TPseudoSection2d::DrawLabels(QPainter &p) const
{
    if (m_labels.empty())
        return;
    plot::Font labelFont;
    labelFont.name = QStringLiteral("Arial");
    labelFont.size = 6;
    p.save();
    p.setRenderHint(QPainter::Antialiasing, false);
    p.setFont(plot::toQFont(labelFont));
    const QFontMetricsF fm(p.font());
    const double w1 = fm.horizontalAdvance(QStringLiteral("1"));
    // Horizontal labels first, the turned ones after them.
    for (const bool vertical : {false, true}) {
        for (const PlacedLabel &l : m_labels) {
            if (l.vertical != vertical || l.label < 0 || l.label >= int(m_labelTexts.size()))
                continue;
            const LabelText &t = m_labelTexts[std::size_t(l.label)];
            const double x = m_labelArea.left() + l.column;
            const double y = m_labelArea.top() + l.row;
            const double a = w1 + fm.horizontalAdvance(t.text) / 2;
            const double b = fm.height() / 2;
            p.save();
            p.translate(x, y);
            if (vertical)
                p.rotate(-90);
            p.setPen(QPen(plot::toQColor(t.color), 1));
            p.setBrush(Qt::white);
            p.drawRoundedRect(QRectF(-a, -b, 2 * a, 2 * b), a / 2, b / 2);
            p.setPen(Qt::black);
            p.drawText(QRectF(-a, -b, 2 * a, 2 * b), Qt::AlignCenter, t.text);
            p.restore();
        }
    }
    p.restore();
}

// --- mouse ----------------------------------------------------------------------------------------

void TPseudoSection2d::UpdateZone(int x, int y)
{
    const QRectF P = data().layout().plotRect;
    const QRect pic = pictureRect();
    if (x > pic.left() && x <= pic.right() && y >= pic.top() && y <= pic.bottom())
        zone = 0;
    else if (x < P.left() && y >= P.top() && y <= P.bottom())
        zone = 1;
    else if (x >= P.right() && y >= P.top() && y <= P.bottom())
        zone = 2;
    else if (x >= P.left() && x <= P.right() && y < P.top())
        zone = 3;
    else if (x >= P.left() && x <= P.right() && y > P.bottom())
        zone = 4;
}

void TPseudoSection2d::ChartMouseMove(int x, int y)
{
    if (m_section.pointcount() < 2)
        return;
    const plot::Axis &h = data().axis(imagetool->horizAxis);
    const plot::Axis &v = data().axis(imagetool->vertAxis);
    cursorx = h.pixelToValue(x);
    cursorz = v.pixelToValue(y);
    UpdateZone(x, y);
    const double offset = v.Logarithmic ? 0.0 : v.DisplayOffset;
    cursortext = QString::fromStdString(ValueToStr(cursorx, 0, true)) + QLatin1Char(' ')
                 + QString::fromStdString(ValueToStr((cursorz + offset) * v.DisplayFactor, 0, true));
    // The band or level under the mouse, told by the colour drawn there.
    valuetext.clear();
    const arofdoubleM &levels = m_section.levels;
    const arofintM &bands = m_section.bandcolors;
    const arofintM &lines = m_section.linecolors;
    if (x >= 0 && y > 0 && m_canvas.valid(x, y) && !levels.empty() && !bands.empty()) {
        const int c = plot::fromQColor(m_canvas.pixelColor(x, y));
        const auto text = [&](std::size_t i) {
            return QString::fromStdString(ValueToStr(levels[i], 1, true));
        };
        const auto lineAt = std::find(lines.begin(), lines.end(), c);
        const auto bandAt = std::find(bands.begin(), bands.end(), c);
        if (lineAt != lines.end() && std::size_t(lineAt - lines.begin()) < levels.size()) {
            valuetext = text(std::size_t(lineAt - lines.begin()));
        } else if (c == bands.front()) {
            valuetext = QLatin1Char('<') + text(0);
        } else if (c == bands.back()) {
            valuetext = QLatin1Char('>') + text(levels.size() - 1);
        } else if (bandAt != bands.end()) {
            const std::size_t i = std::size_t(bandAt - bands.begin());
            if (i >= 1 && i < levels.size())
                valuetext = text(i - 1) + QStringLiteral(" - ") + text(i);
        }
    }
    emit cursorMove();
}

void TPseudoSection2d::paintEvent(QPaintEvent *)
{
    // Painted through an image kept for the colour under the mouse.
    if (m_canvas.size() != size())
        m_canvas = QImage(size(), QImage::Format_RGB32);
    {
        QPainter ip(&m_canvas);
        plot::paint(ip, data(), QRectF(rect()));
    }
    QPainter p(this);
    p.drawImage(0, 0, m_canvas);
    if (isZooming()) {
        p.setPen(QPen(Qt::black, 1, Qt::DashLine));
        p.setBrush(Qt::NoBrush);
        p.drawRect(zoomRect());
    }
}

void TPseudoSection2d::mouseMoveEvent(QMouseEvent *event)
{
    plot::Chart::mouseMoveEvent(event);
    const QPoint pos = event->position().toPoint();
    if (imagetool->active)
        ChartMouseMove(pos.x(), pos.y());
}

} // namespace kestrane
