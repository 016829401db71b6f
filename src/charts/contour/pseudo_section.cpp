/*
 * Draws a contour section on a chart, as flat colour bands or smooth shading, with isolines,
 * labels, a colour bar and a popup menu. The points, levels and settings live in m_section;
 * Rebuild, MakeLevels and Redraw are called in this order after the points change. Redraw brings
 * the points to the axes' scale and records a vector picture, which zooming just stretches, while
 * smooth mode also renders a raster for the size on screen. The painted frame is kept in an image,
 * and the value under the mouse is told from its colours.
 */
#include "charts/contour/pseudo_section.h"

#include <QAction>
#include <QFileDialog>
#include <QFileInfo>
#include <QFontMetricsF>
#include <QMenu>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPainter>

#include <algorithm>
#include <cmath>

#include "charts/contour/contour_setup_dialog.h"
#include "charts/core/contour_levels.h"
#include "charts/plot/colors.h"
#include "charts/plot/export.h"
#include "charts/plot/paint.h"
#include "charts/section_texts.h"
#include "charts/settings_text.h"
#include "charts/translated_error.h"
#include "io/level_file.h"
#include "numerics/color_values.h"
#include "numerics/file_replace.h"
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
    // Corner 1 may lie right of or below corner 2 when an axis runs backwards, so the sizes use
    // absolute differences.
    double px1 = 0, py1 = 0, px2 = 0, py2 = 0;
    double w() const { return std::fabs(px2 - px1); }
    double h() const { return std::fabs(py2 - py1); }
};

Placement placementOf(const plot::ImageItem &item, const plot::Axis &h, const plot::Axis &v)
{
    // Rounds to the nearest pixel with halves going up, also left of zero: 10.5 gives 11 and -0.5
    // gives 0.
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
    // Mirrors the picture when an axis runs backwards: with px1 at 500 and px2 at 100 it is drawn
    // from 500 to the left.
    p.scale(at.px2 >= at.px1 ? 1 : -1, at.py2 >= at.py1 ? 1 : -1);
    // Turns picture units into pixels, so the full kPictureUnits cover exactly the width and
    // height of the place.
    p.scale(at.w() / kPictureUnits, at.h() / kPictureUnits);
    p.drawPicture(0, 0, picture);
    p.restore();
}

// Captions of the menu's items in the section charts' table, in the items' order.
constexpr std::array<int, kContourMenuItemCount> kMenuTexts = {2, 138, 4, 6, 8, 10, 12, 14, 16};

// A smooth picture wider or taller than this (a deep zoom) is made at this size and stretched.
constexpr int kMaxSmoothSide = 4096;

std::filesystem::path toPath(const QString &fileName)
{
    return std::filesystem::path(fileName.toStdString());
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
    // The core's own text is dropped in favour of the message in the current language.
    m_section.onWarning = [this](std::string_view) { Q_EMIT warning(SectionText(0, LanguageIndex)); };
    m_section.showlabels = false;
    m_section.fixedlevels = false;
    m_section.extendbottom = false;
    colorbarfont.name = QStringLiteral("Small fonts");
    colorbarfont.size = 7;

    // Two invisible points at opposite corners of the data, through which the automatic axes learn
    // the extent.
    extentseries = d.addSeries<plot::PointSeries>();
    extentseries->pointer.visible = false;
    extentseries->showInLegend = false;
    extentseries->NoClick = true;
    imagetool = d.addImage();
    imagetool->pictureRect = QRectF(0, 0, kPictureUnits, kPictureUnits);
    // The smooth picture follows the size the picture covers on screen (or on an export).
    imagetool->OnSizeChanged = [this](plot::ImageItem &, QSize) {
        // The vector picture is stretched when drawn and needs no new rendering for another size.
        if (m_section.smoothmode)
            RenderSmooth();
    };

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
    // Comes after the series are made, because syncToChart writes to gridpointseries.
    SetDefaults();

    // The axes are watched from here on, so the scale changes made during the setup above do not
    // start a redraw.
    watchAxis(leftAxis());
    watchAxis(bottomAxis());
    d.OnAfterDraw = [this](QPainter &p, plot::ChartData &) { ChartAfterDraw(p); };
    buildPopupMenu();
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
        // The scale kinds were noted at the last update of the display coordinates. Both axes are
        // compared whichever one changed, and a plain zoom ends here.
        if (leftAxis().scaleKind() != m_kindZ || bottomAxis().scaleKind() != m_kindX)
            Redraw();
    };
}

void TPseudoSection2d::SetDefaults()
{
    m_section.SetDefaults();
    syncToChart();
}

// The margins and the visibility of the grid points are held twice: in the section, where they are
// saved and loaded, and in the chart, where they take effect. This copies the section's values to
// the chart after a load or a reset.
void TPseudoSection2d::syncToChart()
{
    plot::ChartData &d = data();
    d.MarginLeft = m_section.margins.left;
    d.MarginTop = m_section.margins.top;
    d.MarginRight = m_section.margins.right;
    d.MarginBottom = m_section.margins.bottom;
    gridpointseries->active = m_section.gridpointsvisible;
}

// Needed before saving, as the chart's values may have been changed directly. It also runs before
// loading, so that a setting the load leaves alone comes back as the chart has it.
void TPseudoSection2d::syncFromChart()
{
    const plot::ChartData &d = data();
    m_section.margins = {d.MarginLeft, d.MarginTop, d.MarginRight, d.MarginBottom};
    m_section.gridpointsvisible = gridpointseries->active;
}

// The section keeps colours and positions only; the step settings are held beside it so that
// copyPaletteTo can return them. Neither the level colours nor the smooth texture are renewed
// here.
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
    // A full rebuild may have changed the points themselves, so the series is filled anew even
    // while hidden. Otherwise a visible series keeps its positions and gets just new label texts.
    if (full || (g.active && g.count() == 0)) {
        fillGridPoints();
    } else if (g.active) {
        for (int i = 0; i < g.count() && std::size_t(i) < v.size(); ++i)
            g.setLabel(i, QString::fromStdString(v[std::size_t(i)].text));
    }
}

void TPseudoSection2d::fillGridPoints()
{
    plot::PointSeries &g = *gridpointseries;
    g.clear();
    g.pointer.visible = true;
    // The series takes the original ox and oz, since the chart applies the axes' scales itself; x
    // and z are already transformed.
    for (const dVertex3d &p : m_section.vertices)
        g.addXY(p.ox, p.oz, QString::fromStdString(p.text));
}

// Converts a horizontal data value to the axis's scale, in which the contours are computed; dataX
// goes the other way.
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

// Derives x and z from the untouched ox and oz each time, so repeated calls do not apply a
// logarithm twice.
void TPseudoSection2d::updateDisplayCoordinates()
{
    const plot::ScaleMap h = data().bottomAxis().scaleMap();
    const plot::ScaleMap v = data().leftAxis().scaleMap();
    for (dVertex3d &p : m_section.vertices) {
        p.x = h.transform(p.ox);
        p.z = v.transform(p.oz);
    }
    // Noted for the handlers in watchAxis, which redraw when a scale no longer matches.
    m_kindX = data().bottomAxis().scaleKind();
    m_kindZ = data().leftAxis().scaleKind();
}

// Makes the picture anew from the current points and levels. With fewer than two points or a
// hidden picture nothing is touched. The steps depend on each other: the extent sets the axes, the
// axes give the display coordinates, these give the mapping, and the picture is built with that
// mapping.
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
        // The first finite point starts the range, so zero does not creep in: points with x of 5,
        // 9 and 7 span 5 to 9. Points that are not finite are left out of the extent.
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
    // Must follow updateDisplayCoordinates, as the vertices it is made from carry the transformed
    // x and z.
    m_mapping = ContourMapping::of(m_section.vertices);
    BuildPicture();
    if (m_section.smoothmode)
        RenderSmooth();
    else
        imagetool->image = QImage();
}

// Records the band polygons and isolines in whole picture units. The record does not depend on the
// size on screen, so drawing it at another zoom takes no new contouring.
void TPseudoSection2d::BuildPicture()
{
    if (m_section.levelcount <= 0 || m_section.trianglecount() < 3)
        return;
    const bool isolines = m_section.showisolines;
    // PlaceLabels recognises each line by its colour in a bitmap, so the line colours are made
    // distinct before the geometry takes them over. The old label places no longer fit the new
    // picture.
    if (isolines && m_section.showlabels) {
        invalidateLabels();
        MakeUniqueLineColors(m_section.lineshown, m_section.linecolors, m_section.bandcolors);
    }
    // In smooth mode the bands are left out, as the shading takes their place, but the lines are
    // still recorded.
    m_geometry = BuildContourGeometry(m_section, m_mapping, fillbands && !m_section.smoothmode,
                                      isolines);
    m_picture = QPicture();
    QPainter p(&m_picture);
    // Blended edge pixels would match no colour in the exact comparisons of PlaceLabels and
    // ChartMouseMove.
    p.setRenderHint(QPainter::Antialiasing, false);
    QPolygon poly;
    for (const ContourPolygon &c : m_geometry.polygons) {
        // The outline in the fill colour closes the seams between neighbouring polygons.
        const QColor color = plot::toQColor(c.color);
        // A pen of width 0 is cosmetic: it stays one pixel wide however far the picture is
        // stretched.
        p.setPen(QPen(color, 0));
        p.setBrush(color);
        poly.resize(int(c.outline.size()));
        for (std::size_t i = 0; i < c.outline.size(); ++i)
            poly.setPoint(int(i), c.outline[i].x, c.outline[i].y);
        p.drawPolygon(poly);
    }
    p.setBrush(Qt::NoBrush);
    // Drawn after the polygons so that the lines lie on top of them.
    for (const ContourLine &l : m_geometry.lines) {
        p.setPen(QPen(plot::toQColor(l.color), 0));
        poly.resize(int(l.samples.size()));
        for (std::size_t i = 0; i < l.samples.size(); ++i)
            poly.setPoint(int(i), l.samples[i].x, l.samples[i].y);
        p.drawPolyline(poly);
    }
    // The recording has to be closed before the picture is copied to the image item.
    p.end();
    imagetool->picture = m_picture;
    imagetool->pictureRect = QRectF(0, 0, kPictureUnits, kPictureUnits);
    update();
}

// Follows the isoline through a place given in data units and returns it in data units too; the
// tracing itself runs in display coordinates. The line is emptied first, so it is empty when the
// method returns false.
bool TPseudoSection2d::TraceIsoline(double &level, arofcomplexM &line, double x, double z)
{
    line.clear();
    // The coordinates and the mapping are renewed here, so the trace uses the axes' present scales
    // even if nothing was redrawn since they changed.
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

// Renews the chart's copies and the smooth raster, but not the vector picture; for that the caller
// adds a Redraw, as the menu's Default item does.
void TPseudoSection2d::StrToSettings(std::string_view text)
{
    syncFromChart();
    m_section.StrToSettings(text);
    syncToChart();
    syncSmoothPicture();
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
    syncSmoothPicture();
    update();
}

// Loaded settings may have switched the mode, so the raster is either rendered or dropped to
// match.
void TPseudoSection2d::syncSmoothPicture()
{
    if (m_section.smoothmode)
        RenderSmooth();
    else
        imagetool->image = QImage();
}

// --- colour bar and labels ---------------------------------------------------------------------

void TPseudoSection2d::ChartAfterDraw(QPainter &p)
{
    if (m_section.pointcount() < 2)
        return;
    const QRectF P = data().layout().plotRect;
    // Called for its effect: it renews stale colours before DrawColorBar, which is const and
    // cannot do so.
    if (m_section.smoothmode)
        smoothColors(); // the bar shows the smooth picture's scale
    // The bar is 15 pixels wide, starts 10 pixels right of the plot area and takes its full
    // height.
    if (m_section.showcolorbar)
        DrawColorBar(p, int(P.right()) + 10, int(P.top()), colorbartitle, colorbarfont,
                     int(P.height()), 15);
    if (m_section.showlabels && m_section.showisolines)
        PlaceLabels(p);
}

void TPseudoSection2d::DrawColorBar(QPainter &p, int x0, int y0, const QString &title,
                                    const plot::Font &font, int h, int w) const
{
    // Stays empty for flat bands. In smooth mode the texture's colours are used, or ones made on
    // the spot from the palette if the texture was not built yet.
    arofintM smooth;
    if (m_section.smoothmode)
        smooth = m_smoothColors.empty() && m_section.scalecolors
                     ? m_section.scalecolors(m_section.palette, 1023)
                     : m_smoothColors;
    DrawContourColorBar(p, m_section, x0, y0, h, w, title, font, smooth);
}

// Normalised, because an axis that runs backwards swaps the corners.
QRect TPseudoSection2d::pictureRect() const
{
    const Placement at = placementOf(*imagetool, data().axis(imagetool->horizAxis),
                                     data().axis(imagetool->vertAxis));
    return QRectF(QPointF(at.px1, at.py1), QPointF(at.px2, at.py2)).normalized().toRect();
}

// Finds room for the isoline labels by looking at pixels: the picture is drawn into a bitmap, each
// pixel is assigned to the line whose colour it has, and the placing works on that grid. The
// result is kept, as this runs on each repaint.
void TPseudoSection2d::PlaceLabels(QPainter &p)
{
    const QRect rect = pictureRect();
    // The same rectangle means that neither zoom nor size has changed. A new picture with labels
    // resets the kept places through invalidateLabels in BuildPicture.
    if (rect == m_labelCache) {
        DrawLabels(p);
        return;
    }
    // A zoomed picture reaches beyond the plot area; searching just the visible part keeps the
    // bitmap small and the labels in view.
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
            // Moves the visible part's top left corner to pixel 0, 0 of the bitmap, so grid
            // positions count from there and DrawLabels adds the corner back.
            bp.translate(-visible.left(), -visible.top());
            drawStretched(bp, m_picture,
                          placementOf(*imagetool, data().axis(imagetool->horizAxis),
                                      data().axis(imagetool->vertAxis)));
        }
        LabelGrid grid;
        grid.width = W;
        grid.height = H;
        // -1 marks a pixel that belongs to no line; other values are indices into m_labelTexts.
        grid.cls.assign(std::size_t(W) * std::size_t(H), -1);
        std::vector<QRgb> colors;
        for (const LabelText &t : m_labelTexts)
            colors.push_back(plot::toQColor(t.color).rgb() | 0xFF000000u);
        for (int row = 0; row < H; ++row) {
            const auto *line = reinterpret_cast<const QRgb *>(bitmap.constScanLine(row));
            for (int col = 0; col < W; ++col) {
                // The alpha byte of an RGB32 pixel carries no colour, so it is set to full on both
                // sides of the comparison.
                const QRgb c = line[col] | 0xFF000000u;
                // The first match wins, so two lines of one colour would both count as the earlier
                // one.
                for (std::size_t q = 0; q < colors.size(); ++q) {
                    if (colors[q] == c) {
                        grid.at(col, row) = int(q);
                        break;
                    }
                }
            }
        }
        // The same face and size as in DrawLabels, so that the room reserved here fits the text
        // drawn there.
        plot::Font labelFont;
        labelFont.name = QStringLiteral("arial");
        labelFont.size = 6;
        const QFontMetricsF fm(plot::toQFont(labelFont));
        std::vector<QSizeF> sizes;
        for (const LabelText &t : m_labelTexts)
            sizes.emplace_back(fm.horizontalAdvance(t.text), fm.height());
        m_labels = PlaceLabelsOnGrid(grid, sizes);
    }
    // Holds the whole picture's rectangle, not the visible part, to match the test at the top. It
    // is set even when no label found room, so the search is not repeated on the next paint.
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
    // The width of one digit serves as the margin left and right of a label's text.
    const double w1 = fm.horizontalAdvance(QStringLiteral("1"));
    // Horizontal labels first, the turned ones after them.
    for (const bool vertical : {false, true}) {
        for (const PlacedLabel &l : m_labels) {
            if (l.vertical != vertical || l.label < 0 || l.label >= int(m_labelTexts.size()))
                continue;
            const LabelText &t = m_labelTexts[std::size_t(l.label)];
            const double x = m_labelArea.left() + l.column;
            const double y = m_labelArea.top() + l.row;
            // Half the box's width: a text of 20 pixels and a digit of 4 give 14, so the box is 28
            // wide.
            const double a = w1 + fm.horizontalAdvance(t.text) / 2;
            const double b = fm.height() / 2;
            p.save();
            // With the origin at the label's centre, the box and the text can be turned together
            // about that point.
            p.translate(x, y);
            if (vertical)
                p.rotate(-90);
            p.setPen(QPen(plot::toQColor(t.color), 1));
            // The white box hides the isoline beneath the text.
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

// Works out the texts for the position and the value under the mouse, then emits cursorMove even
// if no value was found.
void TPseudoSection2d::ChartMouseMove(int x, int y)
{
    if (m_section.pointcount() < 2)
        return;
    const plot::Axis &h = data().axis(imagetool->horizAxis);
    const plot::Axis &v = data().axis(imagetool->vertAxis);
    cursorx = h.pixelToValue(x);
    cursorz = v.pixelToValue(y);
    UpdateZone(x, y);
    // The offset is left out on a logarithmic axis. On a linear one, a value of 10 with offset 5
    // and factor 2 is shown as 30.
    const double offset = v.Logarithmic ? 0.0 : v.DisplayOffset;
    cursortext = QString::fromStdString(ValueToStr(cursorx, 0, true)) + QLatin1Char(' ')
                 + QString::fromStdString(ValueToStr((cursorz + offset) * v.DisplayFactor, 0, true));
    // The band or level under the mouse, told by the colour drawn there.
    valuetext.clear();
    const arofdoubleM &levels = m_section.levels;
    const arofintM &bands = m_section.bandcolors;
    const arofintM &lines = m_section.linecolors;
    // Outside the last painted frame, or without levels and bands, there is no colour to look up
    // and the value text stays empty.
    if (x >= 0 && y > 0 && m_canvas.valid(x, y) && !levels.empty() && !bands.empty()) {
        const int c = plot::fromQColor(m_canvas.pixelColor(x, y));
        const auto text = [&](std::size_t i) {
            return QString::fromStdString(ValueToStr(levels[i], 1, true));
        };
        const auto bandAt = std::find(bands.begin(), bands.end(), c);
        // A line colour counts only where lines are drawn, and not when a band has it too (the
        // default line and band scales share their end colours): bands cover far more pixels.
        std::size_t line = lines.size();
        if (m_section.showisolines && bandAt == bands.end()) {
            for (std::size_t i = 0; i < lines.size() && i < levels.size(); ++i) {
                const bool shown = i >= m_section.lineshown.size() || m_section.lineshown[i];
                if (shown && lines[i] == c) {
                    line = i;
                    break;
                }
            }
        }
        // With levels 10, 20 and 30 there are four bands: the first reads as below 10, the last as
        // above 30, and band 2 as 20 to 30. A line gives its own level, and any other colour gives
        // no text.
        if (line < lines.size()) {
            valuetext = text(line);
        } else if (c == bands.front()) {
            valuetext = QLatin1Char('<') + text(0);
        } else if (c == bands.back()) {
            valuetext = QLatin1Char('>') + text(levels.size() - 1);
        } else if (bandAt != bands.end()) {
            const std::size_t i = std::size_t(bandAt - bands.begin());
            // Guards the two level indices, i - 1 and i, against a band list that does not match
            // the levels.
            if (i >= 1 && i < levels.size())
                valuetext = text(i - 1) + QStringLiteral(" - ") + text(i);
        }
    }
    Q_EMIT cursorMove();
}

void TPseudoSection2d::paintEvent(QPaintEvent *)
{
    // Painted through an image kept for the colour under the mouse.
    if (m_canvas.size() != size())
        m_canvas = QImage(size(), QImage::Format_RGB32);
    {
        // The inner scope ends this painter before the image is drawn to the widget.
        QPainter ip(&m_canvas);
        plot::paint(ip, data(), QRectF(rect()));
    }
    Q_EMIT laidOut();
    QPainter p(this);
    p.drawImage(0, 0, m_canvas);
    // The zoom frame goes straight to the widget, so its dashes do not get into m_canvas and
    // disturb the colour lookup.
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

void TPseudoSection2d::mousePressEvent(QMouseEvent *event)
{
    if (ChartMouseDown(event->position().toPoint(), event->button(), event->modifiers(),
                       event->globalPosition().toPoint())) {
        // The menu takes the click: no zoom, no panning.
        event->accept();
        return;
    }
    plot::Chart::mousePressEvent(event);
}

void TPseudoSection2d::resizeEvent(QResizeEvent *event)
{
    // The base class handles the new size first; the smooth raster is then rendered for it.
    plot::Chart::resizeEvent(event);
    RefreshPicture();
}

// Returns true when the press opened the menu. That takes a right press without Shift outside the
// plot area; the rest is left to the chart's own zooming and panning.
bool TPseudoSection2d::ChartMouseDown(const QPoint &pos, Qt::MouseButton button,
                                      Qt::KeyboardModifiers modifiers, const QPoint &globalPos)
{
    if (button != Qt::RightButton || (modifiers & Qt::ShiftModifier))
        return false;
    if (data().layout().plotRect.contains(QPointF(pos)))
        return false;
    // The part under the mouse as a move there would have found it.
    if (m_section.pointcount() >= 2)
        UpdateZone(pos.x(), pos.y());
    return ShowPopup(this, globalPos);
}

// --- the menu ---------------------------------------------------------------------------------

void TPseudoSection2d::buildPopupMenu()
{
    popupmenu = new QMenu(this);
    popupmenu->setObjectName(QStringLiteral("popupmenu"));
    for (int i = 0; i < kContourMenuItemCount; ++i) {
        QAction *a = popupmenu->addAction(SectionText(kMenuTexts[std::size_t(i)], LanguageIndex));
        // Relies on the order of the enum: the items up to ColorBar are switches with a tick, the
        // later ones are commands. A new item has to go into the matching group and into
        // kMenuTexts at the same place.
        a->setCheckable(i <= int(ContourMenuItem::ColorBar));
        connect(a, &QAction::triggered, this, [this, i] { PopupMenuClick(i); });
    }
}

// Refuses over the picture itself, where zone is 0. The menu opens without blocking, so the choice
// arrives later in PopupMenuClick.
bool TPseudoSection2d::ShowPopup(TPseudoSection2d *sender, const QPoint &globalPos)
{
    if (zone == 0)
        return false;
    const QList<QAction *> items = popupmenu->actions();
    // The captions are set again each time because the language may have changed since the menu
    // was built.
    for (int i = 0; i < kContourMenuItemCount && i < items.size(); ++i)
        items[i]->setText(SectionText(kMenuTexts[std::size_t(i)], LanguageIndex));
    // A click flips the tick of a checkable item by itself, even when the log scale is then
    // refused, so the ticks are set from the real state before each opening.
    items[int(ContourMenuItem::LogScale)]->setChecked(m_section.logscale);
    items[int(ContourMenuItem::SmoothMode)]->setChecked(m_section.smoothmode);
    items[int(ContourMenuItem::GridPoints)]->setChecked(gridpointseries->active);
    items[int(ContourMenuItem::ColorBar)]->setChecked(m_section.showcolorbar);
    // Kept for the print preview chosen later; a null sender leaves the former chart in place.
    if (sender)
        previewchart = sender;
    popupmenu->popup(globalPos);
    return true;
}

// Carries out one menu item by its position. settingsChanged is emitted at the end for each of
// them, also after an export or a cancelled file dialog.
void TPseudoSection2d::PopupMenuClick(int index)
{
    ContourSection &s = m_section;
    switch (ContourMenuItem(index)) {
    case ContourMenuItem::LogScale: {
        // With a minimum of -2, switching on is undone at once, the state equals the old one, and
        // no levels are made again.
        const bool before = s.logscale;
        s.logscale = !s.logscale;
        // Levels in ln need a range above 0.
        if (!(s.minvalue > 0 && s.usermin > 0))
            s.logscale = false;
        if (s.logscale != before) {
            MakeLevels();
            Redraw();
        }
        break;
    }
    case ContourMenuItem::SmoothMode:
        s.smoothmode = !s.smoothmode;
        if (s.smoothmode)
            ResetSmooth();
        else
            imagetool->image = QImage();
        // The recorded picture holds bands in one mode and just lines in the other, so a switch
        // either way needs a new one.
        Redraw();
        update();
        break;
    case ContourMenuItem::GridPoints:
        gridpointseries->active = !gridpointseries->active;
        s.gridpointsvisible = gridpointseries->active;
        // The series may still be empty if it was hidden until now.
        if (gridpointseries->active && gridpointseries->count() == 0)
            fillGridPoints();
        update();
        break;
    case ContourMenuItem::ColorBar:
        s.showcolorbar = !s.showcolorbar;
        update();
        break;
    case ContourMenuItem::Setup: {
        ContourSetupDialog &d = setupDialog();
        d.ShowSection(*this);
        d.exec();
        break;
    }
    case ContourMenuItem::PrintPreview: {
        TPseudoSection2d *c = previewchart ? previewchart : this;
        plot::showChartPrintPreview(c->data(), c->size(), this, 0);
        update();
        break;
    }
    case ContourMenuItem::SavePicture: {
        const QString f = chooseSaveFile(SectionText(12, LanguageIndex),
                                         tr("SVG pictures [*.svg] (*.svg)"), QStringLiteral("svg"));
        if (!f.isEmpty())
            reportFailure(SavePicture(f));
        break;
    }
    case ContourMenuItem::SaveXyz: {
        const QString f = chooseSaveFile(SectionText(14, LanguageIndex),
                                         tr("XYZ files [*.dat] (*.dat)"), QStringLiteral("dat"));
        if (!f.isEmpty())
            reportFailure(SaveXYZ(f));
        break;
    }
    case ContourMenuItem::Default:
        if (!defaultsettings.empty()) {
            StrToSettings(defaultsettings);
            Redraw();
        }
        break;
    }
    Q_EMIT settingsChanged();
}

// Made on first use and kept; as a child of this chart it is deleted with it, so the pointer it
// holds to the chart does not outlive the chart.
ContourSetupDialog &TPseudoSection2d::setupDialog()
{
    if (!m_setup)
        m_setup = new ContourSetupDialog(this);
    return *m_setup;
}

// Asks through askSaveFileName if that is set, otherwise with the file dialog. Returns an empty
// name on cancel; "line.v2.txt" with the extension svg becomes "line.v2.svg".
QString TPseudoSection2d::chooseSaveFile(const QString &caption, const QString &filter,
                                         const QString &extension)
{
    const QString name = askSaveFileName ? askSaveFileName(caption, filter)
                                         : QFileDialog::getSaveFileName(this, caption, QString(), filter);
    if (name.isEmpty())
        return {};
    // The name takes the export's extension in place of its own.
    const QFileInfo info(name);
    return QFileInfo(info.dir(), info.completeBaseName() + QLatin1Char('.') + extension).filePath();
}

// Does nothing on success. A failure goes to showError if that is set, otherwise to a message box.
void TPseudoSection2d::reportFailure(const Expected<void> &result)
{
    if (result)
        return;
    const QString text = TranslatedError(result.error());
    if (showError)
        showError(text);
    else
        QMessageBox::critical(this, windowTitle(), text);
}

// --- smooth mode ------------------------------------------------------------------------------

void TPseudoSection2d::BuildPaletteTexture()
{
    // One colour list serves both the texture and the colour bar, so the two cannot differ.
    // Without a scalecolors function the key colours are interpolated and their positions play no
    // part.
    m_smoothColors = m_section.scalecolors ? m_section.scalecolors(m_section.palette, 1023)
                                           : InterpolateColors(1023, m_section.palette.Colors);
    m_texture = raster::PaletteTexture::fromColors(m_smoothColors);
    // Cleared here so that RenderSmooth and smoothColors do not build the texture again until the
    // section marks it stale.
    m_section.smoothtexturestale = false;
}

const arofintM &TPseudoSection2d::smoothColors()
{
    if (m_smoothColors.empty() || m_section.smoothtexturestale)
        BuildPaletteTexture();
    return m_smoothColors;
}

// Rebuilds the texture even when it is not marked stale, then renders with it.
void TPseudoSection2d::ResetSmooth()
{
    BuildPaletteTexture();
    RenderSmooth();
    update();
}

void TPseudoSection2d::RefreshPicture()
{
    if (m_section.smoothmode)
        RenderSmooth();
    update();
}

// Renders the shading at the size the picture has on screen: each triangle is filled through the
// palette texture, then the recorded lines are drawn on top. Without an area or triangles the
// raster is dropped.
void TPseudoSection2d::RenderSmooth()
{
    const plot::Axis &h = data().axis(imagetool->horizAxis);
    const plot::Axis &v = data().axis(imagetool->vertAxis);
    const QSize size = imagetool->pixelSize(h, v);
    if (size.width() <= 0 || size.height() <= 0 || m_section.trianglecount() == 0) {
        imagetool->image = QImage();
        return;
    }
    if (m_texture.empty() || m_section.smoothtexturestale)
        BuildPaletteTexture();
    const int w = std::min(size.width(), kMaxSmoothSide);
    const int ht = std::min(size.height(), kMaxSmoothSide);
    // A picture 10000 by 2000 pixels is made 4096 by 2000: kx is 0.4096 and kz is 1, and the
    // columns below shrink by kx to fit.
    const double kx = double(w) / size.width();
    const double kz = double(ht) / size.height();
    // Pixels outside the triangles stay transparent, so what lies behind the picture shows
    // through.
    QImage image(w, ht, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    raster::Canvas canvas;
    canvas.bits = reinterpret_cast<std::uint32_t *>(image.bits());
    canvas.width = w;
    canvas.height = ht;
    // The stride counts pixels, not bytes; each pixel takes four bytes.
    canvas.stride = image.bytesPerLine() / 4;
    // The colours between the corners run along the palette, not between the corners' colours.
    const auto &vertices = m_section.vertices;
    for (int t = 0; t < m_section.trianglecount(); ++t) {
        std::array<raster::Vertex<1>, 3> c;
        for (int k = 0; k < 3; ++k) {
            const dVertex3d &q = vertices[std::size_t(m_section.corner(t, k))];
            // Taken from the original ox and oz, since the image item applies the axes' scales
            // itself.
            c[std::size_t(k)].x = imagetool->valueToColumn(q.ox, h) * kx;
            c[std::size_t(k)].y = imagetool->valueToRow(q.oz, v) * kz;
            // The value is passed as a place on the palette; its colour is looked up after the
            // place has been interpolated across the triangle.
            c[std::size_t(k)].a[0] = ValueToTexCoord(q.value);
        }
        raster::fillTextured(canvas, m_texture, c[0], c[1], c[2]);
    }
    // The isolines over the shading.
    {
        QPainter p(&image);
        p.setRenderHint(QPainter::Antialiasing, false);
        drawStretched(p, m_picture, Placement{0, 0, double(w), double(ht)});
    }
    imagetool->image = image;
}

// --- exports ----------------------------------------------------------------------------------

Expected<void> TPseudoSection2d::SaveLevels(const QString &fileName)
{
    // The four lists go into the same kind of set that the level editor saves, so the editor can
    // load the file.
    LevelSet set;
    set.levels = m_section.levels;
    set.flags = m_section.lineshown;
    set.lineColors = m_section.linecolors;
    set.fillColors = m_section.bandcolors;
    return SaveLevelFile(toPath(fileName), set);
}

Expected<void> TPseudoSection2d::SaveXYZ(const QString &fileName)
{
    // The axes' display factors, offset and direction go along, as the section itself knows
    // nothing of them.
    XyzAxes axes;
    axes.bottomFactor = bottomAxis().DisplayFactor;
    axes.leftFactor = leftAxis().DisplayFactor;
    axes.leftOffset = leftAxis().DisplayOffset;
    axes.leftInverted = leftAxis().Inverted;
    return ReplaceFileContents(toPath(fileName), XyzText(m_section, axes));
}

Expected<void> TPseudoSection2d::SavePicture(const QString &fileName)
{
    // The widget's present size sets the size of the exported drawing.
    return plot::exportChartSvg(data(), fileName, size());
}

} // namespace kestrane
