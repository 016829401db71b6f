/*
 * Draws a mesh of coloured cells into an image that lies under the chart's series, with a colour
 * bar to its right and a mark for the cursor value. Changes of mesh, widget size or smooth mode go
 * through ChartResize, which lays out the chart, sizes the image and calls Redraw; Redraw clears
 * the image and fills it, cell by cell or smoothly. Range, scale type and cursor state live in
 * m_view, colours in the palette and a texture built from it. The model reports back through
 * callbacks that capture the chart, so they are cleared before the chart leaves the model.
 */
#include "charts/section2d/mesh_section.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QResizeEvent>

#include <algorithm>
#include <cmath>

#include "charts/plot/picture_tools.h"
#include "charts/plot/rich_text.h"
#include "charts/section2d/mesh_chart_host.h"
#include "charts/section2d/value_scale.h"
#include "numerics/interpolation.h"
#include "numerics/number_text.h"

namespace kestrane {

namespace {

// The picture follows the rectangle it covers on screen, but a deep zoom must not ask for
// gigabytes: beyond these sizes it is drawn coarser and stretched over the rectangle.
constexpr int kMaxPictureSide = 8192;
// At four bytes a pixel this limits the image to 64 MiB.
constexpr double kMaxPicturePixels = 16.0 * 1024 * 1024;

// The sides are limited first, then the area. 20000 x 1000 becomes 8192 x 1000, which is under the
// pixel limit and stays so; 8192 x 8192 is four times over it, so f is 0.5 and the result 4096 x
// 4096. A negative or zero side gives 0, which callers take as "no picture".
QSize cappedSize(QSize s)
{
    double w = std::min(std::max(0, s.width()), kMaxPictureSide);
    double h = std::min(std::max(0, s.height()), kMaxPictureSide);
    if (w * h > kMaxPicturePixels) {
        const double f = std::sqrt(kMaxPicturePixels / (w * h));
        w = std::max(1.0, std::floor(w * f));
        h = std::max(1.0, std::floor(h * f));
    }
    return {int(w), int(h)};
}

void setupSectionAxis(plot::Axis &a)
{
    a.setAutomatic(true);
    a.gridPen.visible = false;
    a.pen.visible = false;
    a.MinorTickCount = 1;
    a.LabelsSize = 1;
    a.LabelsSeparation = 100;
    a.LabelStyle = plot::AxisLabelStyle::Value;
    a.Decades = 1;
}

plot::PointSeries *addMarkerSeries(plot::ChartData &d, plot::PointerStyle style, int color, int hs, int vs)
{
    auto *s = d.addSeries<plot::PointSeries>();
    s->pointer.style = style;
    s->pointer.horizSize = hs;
    s->pointer.vertSize = vs;
    s->color = color;
    s->colorEachPoint = true;
    s->showInLegend = false;
    return s;
}

} // namespace

// The order matters: the images and series must exist before bindModel and refreshExtent, because
// the redraw callback and the extent code use them without a check.
TTModelSection2d::TTModelSection2d(QWidget *parent) : plot::Chart(parent)
{
    plot::ChartData &d = data();
    d.color = plot::kColorWhite;
    d.plotBrush = plot::Brush{plot::kColorWhite, plot::BrushStyle::Clear};
    d.plotFrame.visible = false;
    d.legend.visible = false;
    d.title.visible = true;
    d.title.font.name = QStringLiteral("Small fonts");
    d.title.font.size = 7;
    AllowPanning = false;
    // A drag-zoom to a sliver of the section is taken as a slip of the mouse.
    ZoomGuard = true;
    setupSectionAxis(bottomAxis());
    setupSectionAxis(leftAxis());
    leftAxis().Inverted = true;
    leftAxis().StartPosition = 5;

    // The background picture lies under the model picture; both lie under the series.
    overlaytool = d.addImage();
    overlaytool->active = false;
    modelimage = d.addImage();
    // Both images share this handler, and it ignores its arguments: a size change of either one
    // rechecks the model picture only.
    const auto sizeChanged = [this](plot::ImageItem &, QSize) { CheckImageSize(); };
    modelimage->OnSizeChanged = sizeChanged;
    overlaytool->OnSizeChanged = sizeChanged;

    overlayseries = d.addSeries<plot::PointSeries>();
    overlayseries->pointer.visible = false;
    overlayseries->showInLegend = false;
    overlayseries->NoClick = true;
    overlaytool->cornerSeries = overlayseries;

    // Invisible points at two opposite corners of the mesh, set by refreshExtent, so that the
    // automatic axes have the whole section to span even while the marker series are empty.
    extentseries = d.addSeries<plot::PointSeries>();
    extentseries->pointer.visible = false;
    extentseries->showInLegend = false;
    extentseries->NoClick = true;
    crossseries = addMarkerSeries(d, plot::PointerStyle::Cross, plot::kColorBlack, 3, 1);
    crossseries->cursor = int(Qt::PointingHandCursor);
    circleseries = addMarkerSeries(d, plot::PointerStyle::Circle, plot::kColorBlack, 3, 3);
    markerseries = addMarkerSeries(d, plot::PointerStyle::DownTriangle, plot::kColorRed, 3, 3);
    // addMarkerSeries turns on a colour for each point; these markers keep the one series colour.
    markerseries->colorEachPoint = false;
    markerseries->showInLegend = false;

    d.OnAfterDraw = [this](QPainter &p, plot::ChartData &) { afterDraw(p); };

    bindModel();
    buildMenus();

    SetDefaults();
    m_model->topocoef = 1.0;
    m_model->layered = false;
    // A negative column means that nothing has been drawn yet: afterDraw leaves out the colour bar
    // until DrawModel sets it to 0.
    m_view.cursorcol = m_view.cursorrow = -1;
    m_model->passive = false;
    m_view.standalone = false;
    refreshExtent();
    resize(783, 324);
}

void TTModelSection2d::bindModel()
{
    m_model->onRedraw = [this] {
        // SetMesh of this chart updates the extent and redraws by itself once the model is filled,
        // so calls that arrive in between are dropped.
        if (m_settingMesh)
            return;
        // A mesh set on the model itself (a line switch does so) has moved the picture's area:
        // the picture follows it as after SetMesh.
        const plot::ImageItem &a = *modelimage;
        // refreshExtent passes these same four values to the image, so an exact comparison finds a
        // real change and not rounding. ChartResize ends in Redraw, hence the early return.
        if (a.x1 != m_model->xmin || a.y1 != m_model->ztop || a.x2 != m_model->xmax
            || a.y2 != m_model->zbottom) {
            checkScaleType();
            refreshExtent();
            ChartResize();
            return;
        }
        Redraw();
    };
    m_model->OnAfterChangingParameter = [this] { Q_EMIT afterChangingParameter(); };
    m_model->OnChangingGrid = [this] { Q_EMIT changingGrid(); };
}

// The callbacks capture this chart. Left in place, they would call into it after it has switched
// models or been destroyed.
void TTModelSection2d::unbindModel()
{
    m_model->onRedraw = nullptr;
    m_model->OnAfterChangingParameter = nullptr;
    m_model->OnChangingGrid = nullptr;
}

// The chart keeps only a pointer, so the model must live until another one is set or the chart is
// destroyed. Each callback is a single slot: binding a second chart to the same model replaces the
// callbacks of the first.
void TTModelSection2d::setModel(MeshModel &model)
{
    if (&model == m_model)
        return;
    unbindModel();
    m_model = &model;
    m_view.setModel(model);
    bindModel();
    checkScaleType();
    refreshExtent();
    ChartResize();
}

TTModelSection2d::~TTModelSection2d()
{
    unbindModel();
    // The model's callbacks point at this chart.
    m_model->onRedraw = nullptr;
    m_model->OnAfterChangingParameter = nullptr;
    m_model->OnChangingGrid = nullptr;
}

// Does not redraw. The wide right margin leaves room for the colour bar and its labels, which are
// painted outside the plot area.
void TTModelSection2d::SetDefaults()
{
    m_model->SetDefaults();
    m_view.SetDefaults();
    SetDisplayDefaults();
    data().MarginLeft = 35;
    data().MarginRight = 70;
    data().MarginTop = 1;
    data().MarginBottom = 20;
    FreeTexture();
}

void TTModelSection2d::SetMesh(const arofdoubleM &x, const arofdoubleM &z, const arofcomplexM &reliefPoints,
                               double h)
{
    m_settingMesh = true;
    m_model->SetMesh(x, z, reliefPoints, h);
    m_settingMesh = false;
    // The scale type is settled before ChartResize, because that draws at once with whatever scale
    // is set.
    checkScaleType();
    refreshExtent();
    ChartResize();
}

// Keeps the axes' extent and the picture's area on the same rectangle. The picture's pixel size
// may change with it, so callers follow with ChartResize.
void TTModelSection2d::refreshExtent()
{
    extentseries->clear();
    extentseries->addXY(m_model->xmin, m_model->ztop);
    extentseries->addXY(m_model->xmax, m_model->zbottom);
    modelimage->setArea(m_model->xmin, m_model->ztop, m_model->xmax, m_model->zbottom);
}

// --- the model picture ---------------------------------------------------------------------

const QImage &TTModelSection2d::picture() const
{
    return modelimage->image;
}

// Maps section coordinates to pixels of the image, which can be coarser than the screen. It
// depends on the current axes and image size, so build a new one after a layout or resize instead
// of keeping it.
PictureMap TTModelSection2d::pictureMap() const
{
    return PictureMap::fromImage(*modelimage, data().bottomAxis(), data().leftAxis(), modelimage->image.size());
}

void TTModelSection2d::clearPicture()
{
    // Transparent rather than white, so that the background picture below shows wherever no cell
    // is drawn.
    if (!modelimage->image.isNull())
        modelimage->image.fill(Qt::transparent);
}

// A layered model takes the smooth path even when smooth mode is off. Clearing the old picture and
// asking for a repaint are left to the callers.
void TTModelSection2d::drawCells()
{
    if (m_model->grids.empty() || modelimage->image.isNull())
        return;
    if (smoothmode || m_model->layered)
        RenderSmooth();
    else
        DrawMeshCells(modelimage->image, *m_model, colorScale(), *this, pictureMap());
}

void TTModelSection2d::Redraw()
{
    // This only schedules a paint; Qt runs it later from the event loop, when the picture below is
    // finished.
    update();
    clearPicture();
    // lastcol and lastrow are the highest cell indices, so a mesh with a single column or row
    // leaves the picture clear.
    if (m_model->lastcol > 0 && m_model->lastrow > 0)
        DrawModel();
}

void TTModelSection2d::DrawModel()
{
    if (m_model->grids.empty())
        return;
    // The picture is see-through only while there is an active background image to see; otherwise
    // it is set to 0.
    modelimage->transparency = transparency >= 1 && overlaytool->active ? transparency : 0;
    drawCells();
    // From now on the colour bar is drawn; the old cursor outline went with the old picture.
    m_view.cursorcol = 0;
    m_view.cursorrow = 0;
    update();
}

// Both upper limits are inclusive. Column lastcol still has a node at lastcol + 1, which the
// cursor code reads, so this test also guards the node lookups.
bool TTModelSection2d::validCell(int column, int row) const
{
    return column >= 0 && column <= m_model->lastcol && row >= 0 && row <= m_model->lastrow && !m_model->grids.empty();
}

// Corners are in picture pixels: the sides are vertical at x0 and x1, while top and bottom may
// slope, hence separate left and right heights. Smooth mode is skipped because that picture is
// only rendered as a whole.
void TTModelSection2d::DrawCell(int x0, int yTL, int x1, int yBL, int yTR, int yBR, int column, int row,
                                bool fullBorders)
{
    if (smoothmode || modelimage->image.isNull() || !validCell(column, row))
        return;
    raster::Canvas cv = pictureCanvas(modelimage->image);
    DrawMeshCell(cv, *m_model, *this, colorScale(), {x0, yTL, x1, yBL, yTR, yBR}, column, row, fullBorders);
    update();
}

void TTModelSection2d::RedrawCell(int column, int row)
{
    if (!validCell(column, row))
        return;
    const CellCorners c = cellCorners(*m_model, pictureMap(), column, row);
    DrawCell(c.x0, c.yTL, c.x1, c.yBL, c.yTR, c.yBR, column, row, true);
}

// Ranges are inclusive and clipped to the mesh, so callers may pass neighbours that do not exist.
// Map, scale and canvas are made once for the whole block, and one repaint covers it.
void TTModelSection2d::redrawCells(int firstColumn, int lastColumn, int firstRow, int lastRow)
{
    if (smoothmode || modelimage->image.isNull() || m_model->grids.empty())
        return;
    const PictureMap map = pictureMap();
    const ColorScale scale = colorScale();
    raster::Canvas cv = pictureCanvas(modelimage->image);
    for (int i = std::max(firstColumn, 0); i <= std::min(lastColumn, m_model->lastcol); ++i) {
        for (int j = std::max(firstRow, 0); j <= std::min(lastRow, m_model->lastrow); ++j)
            DrawMeshCell(cv, *m_model, *this, scale, cellCorners(*m_model, map, i, j), i, j, true);
    }
    update();
}

// Only inner nodes count. With five nodes, k = 2 redraws columns 1 and 2, while k = 0 and k = 4 do
// nothing.
void TTModelSection2d::RedrawColumns(int k)
{
    // The two columns beside X node k cover the strip where its line was and is.
    if (k > 0 && k < int(m_model->xnodes.size()) - 1)
        redrawCells(k - 1, k, 0, m_model->lastrow);
}

void TTModelSection2d::RedrawRows(int k)
{
    // The same for Z node k: rows k - 1 and k, over the full width of the mesh.
    if (k > 0 && k < int(m_model->znodes.size()) - 1)
        redrawCells(0, m_model->lastcol, k - 1, k);
}

void TTModelSection2d::DrawCursorCell(int column, int row)
{
    if (m_model->passive || !validCell(column, row))
        return;
    // Stored before the smooth mode test, so the readout works there too, although the signal and
    // the outline are left out.
    m_view.cellvalue = CellValue(column, row);
    if (smoothmode)
        return;
    const CellCorners c = cellCorners(*m_model, pictureMap(), column, row);
    const int L = c.x0 + 1, R = c.x1 - 1;
    const int TL = c.yTL + 1, BL = c.yBL - 1, TR = c.yTR + 1, BR = c.yBR - 1;
    // Sent before the size test below, so listeners get the corner coordinates even of a cell too
    // small to outline.
    Q_EMIT cursorCell(m_model->NodeZ(column + 1, row + 1), m_model->NodeZ(column, row + 1), m_model->NodeZ(column + 1, row),
                    m_model->NodeZ(column, row), m_model->xnodes[std::size_t(column) + 1],
                    m_model->xnodes[std::size_t(column)]);
    // After the inset of one pixel a side, a cell from 10 to 12 has L = R = 11 and gets no
    // outline; one from 10 to 13 does.
    if (R - L <= 0 || BL - TL <= 0 || modelimage->image.isNull())
        return;
    QPolygon outline;
    if (showmesh) {
        outline << QPoint(L, TL) << QPoint(L, BL) << QPoint(R, BR) << QPoint(R, TR);
    } else {
        // Without mesh lines the right and bottom edges move in by one more pixel, except in the
        // last column or row. For x0 = 10 and x1 = 20 the right edge is at 18, in the last column
        // at 19.
        const int a = (column == m_model->lastcol || L == R) ? 1 : 0;
        const int b = (row == m_model->lastrow || TL == BL) ? 1 : 0;
        outline << QPoint(L, TL) << QPoint(L, BL - 1 + b) << QPoint(R - 1 + a, BR - 1 + b) << QPoint(R - 1 + a, TR);
    }
    plot::invertOutline(modelimage->image, outline, true);
    update();
}

// The outline is inverted into the picture itself, so it is removed by drawing the cell again. In
// smooth mode this does nothing, which fits, as no outline was drawn.
void TTModelSection2d::EraseCursorCell(int column, int row)
{
    if (m_model->passive)
        return;
    RedrawCell(column, row);
}

// --- values and colours ----------------------------------------------------------------------

int TTModelSection2d::ValueToColor(double v) const
{
    // The namespace is needed: inside the class, the member of the same name hides the free
    // function.
    return kestrane::ValueToColor(colorScale(), palette.ColorTable, v);
}

double TTModelSection2d::ValueToTexCoord(double v) const
{
    return kestrane::ValueToTexCoord(colorScale(), v);
}

double TTModelSection2d::ValueDifference(double a, double b) const
{
    return kestrane::ValueDifference(colorScale(), a, b);
}

void TTModelSection2d::checkScaleType()
{
    // The logarithm of a range that reaches 0 has no meaning: such a range is shown
    // pseudo-logarithmically, and the cursor value stays on the scale.
    if (m_view.scaletype == kScaleLog && !(m_view.minvalue > 0))
        m_view.scaletype = kScalePseudoLog;
    // Past the first test a logarithmic scale has a positive minimum, so that minimum is a valid
    // cursor value. Both tests are written as !(x > 0) so that NaN fails them too.
    if (m_view.scaletype == kScaleLog && !(m_view.cursorvalue > 0))
        SetCursorValue(m_view.minvalue);
}

// The maximum comes before the minimum, here and in the view.
void TTModelSection2d::SetRange(int mode, double max, double min)
{
    m_view.SetRange(mode, max, min);
    checkScaleType();
    Redraw();
}

void TTModelSection2d::SetScaleType(int scaletype)
{
    m_view.scaletype = std::clamp(scaletype, 0, 2);
    checkScaleType();
    Redraw();
}

// Does not redraw, unlike ApplyHistogramColors; the caller does that. The texture is freed because
// it is a copy of the old colours.
void TTModelSection2d::RebuildColorTable()
{
    palette.ColorTable = palette.GetColors(colorcount);
    histcolors = false;
    FreeTexture();
}

// Fits the colours to the values of the first grid as they are now. Without grids an empty set is
// passed instead, so that grids[0] is never read.
void TTModelSection2d::ApplyHistogramColors()
{
    static const ararofdoubleM kNoValues;
    const ararofdoubleM &values = m_model->grids.empty() ? kNoValues : m_model->grids[0];
    palette.ColorTable = HistogramColors(palette, colorcount, m_view.maxvalue, m_view.minvalue, 25, values,
                                         m_view.scaletype, m_view.logprecision);
    histcolors = true;
    FreeTexture();
    Redraw();
}

// --- conversions -------------------------------------------------------------------------------

int TTModelSection2d::XToPixel(double x) const
{
    // The result is a position in the picture, whereas PixelToX takes a position on the chart's
    // axis. The two are not inverses of each other.
    return pictureMap().XToPixel(x);
}

int TTModelSection2d::ZToPixel(double z) const
{
    return pictureMap().ZToPixel(z);
}

double TTModelSection2d::PixelToX(double px) const
{
    return data().bottomAxis().pixelToValue(px);
}

double TTModelSection2d::PixelToZ(double py) const
{
    return data().leftAxis().pixelToValue(py);
}

// --- size --------------------------------------------------------------------------------------

QSize TTModelSection2d::wantedPictureSize() const
{
    return cappedSize(modelimage->pixelSize(data().bottomAxis(), data().leftAxis()));
}

void TTModelSection2d::ChartResize()
{
    // The wanted size is computed from the axes, so the layout must be current first.
    relayout();
    const QSize s = wantedPictureSize();
    // An empty size leaves a null image, which the drawing methods test for. A new QImage holds
    // undefined pixels until Redraw clears it, so that call must follow.
    if (s.isEmpty())
        modelimage->image = QImage();
    else if (modelimage->image.size() != s)
        modelimage->image = QImage(s, QImage::Format_ARGB32_Premultiplied);
    if (smoothmode)
        FreeTexture();
    Redraw();
}

void TTModelSection2d::CheckImageSize()
{
    // Called while the chart paints, after its layout: only the picture changes, never the model.
    const QSize s = wantedPictureSize();
    // A wanted size such as 0 x 300 is empty but differs from the 0 x 0 of a null image; without
    // the second test the null image would be replaced again on every call.
    if (s == modelimage->image.size() || (s.isEmpty() && modelimage->image.isNull()))
        return;
    modelimage->image = s.isEmpty() ? QImage() : QImage(s, QImage::Format_ARGB32_Premultiplied);
    if (smoothmode)
        FreeTexture();
    // Redraw is not used here: its update() would ask for another paint from within a paint.
    clearPicture();
    if (m_model->lastcol > 0 && m_model->lastrow > 0)
        drawCells();
}

void TTModelSection2d::resizeEvent(QResizeEvent *event)
{
    plot::Chart::resizeEvent(event);
    ChartResize();
}

// --- colour bar ------------------------------------------------------------------------------

namespace {

// Applies the same fallback as checkScaleType but leaves the view unchanged, so painting code can
// use it even when the range has not been checked yet.
int barScaleType(const MeshView &m)
{
    return m.scaletype == kScaleLog && !(m.minvalue > 0) ? kScalePseudoLog : m.scaletype;
}

} // namespace

void TTModelSection2d::afterDraw(QPainter &p)
{
    if (m_view.cursorcol < 0)
        return;
    const QRectF P = data().layout().plotRect;
    DrawColorBar(p, int(P.right()) + bargap, int(P.top()), int(P.height()), barwidth);
    // The cursor mark belongs beside this chart's own bar, also when other charts draw the bar.
    if (showcolorbar && showcursormark && !m_model->passive)
        DrawCursorMark(p, m_view.cursorvalue);
}

// Position and size come from the caller rather than from this chart's layout, so the bar can be
// painted elsewhere as well.
void TTModelSection2d::DrawColorBar(QPainter &p, int left, int top, int h, int w) const
{
    if (!showcolorbar || h <= 0)
        return;
    p.save();
    p.setRenderHint(QPainter::Antialiasing, false);
    const arofintM &table = palette.ColorTable;
    // -1 for an empty table; the loop is then skipped and only the frame is drawn.
    const int N = int(table.size()) - 1;
    // Colour rows inside the frame, the first colour at the bottom and the last at the top.
    const int inner = h - 2;
    for (int r = 0; r < inner && N >= 0; ++r) {
        // Spreads the table over the rows so that both end colours appear. With h = 102 there are
        // 100 rows; for N = 255, row 0 takes colour 0, row 50 colour 129 and row 99 colour 255. A
        // single row takes colour 0, which avoids dividing by zero.
        const int k = inner > 1 ? roundToInt(double(r) * N / (inner - 1)) : 0;
        p.setPen(QPen(plot::toQColor(table[std::size_t(std::clamp(k, 0, N))]), 1));
        const int y = top + h - 2 - r;
        p.drawLine(left, y, left + w - 1, y);
    }
    p.setPen(QPen(Qt::black, 1));
    p.setBrush(Qt::NoBrush);
    p.drawRect(QRect(left, top, w, h - 1));

    p.setBrush(Qt::white);
    p.setFont(plot::toQFont(colorbarfont));
    const int st = barScaleType(m_view);
    const int steps = palette.Stepped && palette.SteppedAllowed ? palette.Steps : 0;
    DrawValueScale(steps, p, true, true, QString(), QString(), st == kScalePseudoLog ? m_view.logprecision : 1.0, h,
                   top, left + w, m_view.maxvalue, m_view.minvalue, st, 0);


    plot::Font titleFont = colorbarfont;
    titleFont.size += 2;
    p.setFont(plot::toQFont(titleFont));
    // The height of the digits in the larger title font decides how far above the bar the title
    // starts.
    const double t = std::fabs(QFontMetricsF(p.font()).boundingRect(QStringLiteral("123")).height());
    const plot::RichText title(colorbartitle, titleFont);
    title.draw(p, QPointF(left, top - t - 3));
    p.restore();
}

void TTModelSection2d::DrawCursorMark(QPainter &p, double v) const
{
    if (!showcolorbar)
        return;
    const QRectF P = data().layout().plotRect;
    const int top = int(P.top());
    const int bottom = int(P.bottom());
    const int X0 = int(P.right()) + bargap;
    const double lo = m_view.minvalue;
    const double hi = m_view.maxvalue;
    const int st = barScaleType(m_view);
    if (st == kScaleLog && !(v > 0))
        v = lo;
    p.save();
    p.setRenderHint(QPainter::Antialiasing, false);
    // Clears just the strip the triangle can reach: five pixels wide and three beyond either end
    // of the bar.
    p.fillRect(QRect(X0 - 5, top - 3, 5, bottom - top + 7), Qt::white);
    // A range without width gives no position, so neither mark nor text is drawn.
    if (hi - lo == 0) {
        p.restore();
        return;
    }
    ColorScale scale = colorScale();
    scale.scaletype = st;
    const double f = scale.fraction(v);
    // Fraction 0 is the bottom, 1 the top: with top 1, bottom 301 and f = 0.25, y is 226. The
    // limit of a million keeps far-off values within int before the clamp to the bar; a fraction
    // that is not finite goes to the bottom.
    int y = bottom - roundToInt(std::clamp(std::isfinite(f) ? f : 0.0, -1e6, 1e6) * std::abs(bottom - top));
    y = std::clamp(y, top, bottom);
    int y0 = y - 1;
    QColor fill = Qt::black;
    // Red means that the value is at or beyond an end of the range: y equal to top or bottom
    // already counts.
    if (y0 < top) {
        y0 = top;
        fill = Qt::red;
    }
    if (y + 1 > bottom)
        fill = Qt::red;
    p.setPen(QPen(Qt::black, 1));
    p.setBrush(fill);
    const QPoint mark[] = {{X0 - 1, y0}, {X0 - 5, y0 - 3}, {X0 - 5, y0 + 3}};
    p.drawPolygon(mark, 3);

    p.setBrush(Qt::NoBrush);
    p.setFont(plot::toQFont(colorbarfont));
    // No white box under the text: every paint draws the chart afresh, so there is no old value
    // to wipe, and such a box cut the bottom axis' last label in half where it reaches under the
    // bar ("200(" for "2000").
    const QFontMetricsF fm(p.font());
    // Prints the stored value, not v, so a value outside the range is still shown as it is while
    // its mark stops at the end.
    p.drawText(QPointF(X0 + barwidth, bottom + 5 + fm.ascent()), CursorValueText(m_view.cursorvalue));
    p.restore();
}

QString TTModelSection2d::CursorValueText(double v)
{
    // From 10 up the text is a whole number, with halves going to the even neighbour: 12.5 gives
    // 12, 13.5 gives 14. Negative values, however large, take the other branch.
    if (v >= 10)
        return QString::fromStdString(ValueToStr(roundHalfEven(v), 0));
    return QString::fromStdString(ValueToStr(v, 0, true));
}

void TTModelSection2d::SetCursorValue(double v)
{
    // False only for NaN, which is ignored.
    if (!(v == v))
        return;
    if (barScaleType(m_view) == kScaleLog && !(v > 0))
        v = m_view.minvalue;
    // No signal for an unchanged value, so a listener that sets the same value back does not start
    // a loop.
    if (v == m_view.cursorvalue)
        return;
    m_view.cursorvalue = v;
    update();
    Q_EMIT afterChangeCB();
}

// The inverse of the mark's placing: r is 0 at the bottom and 1 at the top, and positions outside
// the bar extrapolate. Halfway up a range of 1 to 100, the logarithmic scale gives 10 and the
// linear one 50.5. The pseudo-logarithmic case interpolates between transformed limits and
// transforms back.
void TTModelSection2d::CursorValueFromBar(int y)
{
    const QRectF P = data().layout().plotRect;
    const double span = P.bottom() - P.top();
    if (span == 0)
        return;
    const double r = (P.bottom() - y) / span;
    const double lo = m_view.minvalue;
    const double hi = m_view.maxvalue;
    double v;
    switch (barScaleType(m_view)) {
    case kScaleLog: v = std::exp(std::log(lo) + std::log(hi / lo) * r); break;
    case kScalePseudoLog: {
        const double a = m_view.logprecision;
        v = PseudoLogInv(a, PseudoLog(a, lo) + (PseudoLog(a, hi) - PseudoLog(a, lo)) * r);
        break;
    }
    default: v = lo + (hi - lo) * r; break;
    }
    SetCursorValue(v);
}

// --- smooth mode -------------------------------------------------------------------------------

void TTModelSection2d::SetSmoothMode(bool on)
{
    smoothmode = on;
    if (on)
        FreeTexture();
    ChartResize();
}

void TTModelSection2d::MakePaletteTexture()
{
    // A snapshot of the colour table: code that changes the table must free or rebuild the
    // texture, or the smooth picture keeps the old colours.
    m_texture = raster::PaletteTexture::fromColors(palette.ColorTable);
}

// Builds the texture on first use after it was freed. It neither clears the picture nor schedules
// a repaint.
void TTModelSection2d::RenderSmooth()
{
    if (modelimage->image.isNull())
        return;
    if (m_texture.empty())
        MakePaletteTexture();
    // The layers show the parameter of the method the host shows (the one "Automatic" and the
    // readout take).
    if (m_host)
        layeredview.activeMethod = m_host->layeredKind();
    SmoothInputs in;
    in.texture = m_texture;
    in.standalone = m_view.standalone;
    in.depthCap = leftAxis().Maximum;
    RenderSmoothPicture(modelimage->image, *m_model, colorScale(), *this, pictureMap(), in);
}

// Does not test smoothmode, so calling it in cell mode paints the smooth picture over the cells.
void TTModelSection2d::ResetGL()
{
    FreeTexture();
    RenderSmooth();
    update();
}

// Rebuilds the texture even if one exists, so a changed colour table shows at once without a new
// layout.
void TTModelSection2d::UpdateSmooth()
{
    MakePaletteTexture();
    RenderSmooth();
    update();
}

} // namespace kestrane
