/*
 * Draws a mesh model into an image, either cell by cell in flat colours or as a smooth picture
 * shaded between nodes or along layers. PictureMap turns model coordinates into image pixels,
 * through the chart's axes or a plain linear map, and both ways of drawing take whole-pixel
 * corners from it so that neighbouring cells meet. Filling and lines write straight into the
 * image's memory through the canvas that pictureCanvas returns. For a layered model, a QPainter
 * adds labels and marks once that is done.
 */
#include "charts/section2d/mesh_picture.h"

#include <QFontMetricsF>
#include <QPainter>

#include <algorithm>
#include <cmath>

#include "charts/plot/axis.h"
#include "charts/plot/colors.h"
#include "charts/plot/image_item.h"
#include "numerics/color_values.h"
#include "numerics/interpolation.h"
#include "numerics/number_text.h"
#include "survey/mesh_model.h"

namespace kestrane {

MeshChartSettings::MeshChartSettings() { SetDisplayDefaults(); }

void MeshChartSettings::SetDisplayDefaults()
{
    palette.SetDefault();
    colorcount = 1023;
    // The table is derived from the palette and colorcount and must be rebuilt when either
    // changes, because DrawMeshCell reads the table and not the palette.
    palette.ColorTable = palette.GetColors(colorcount);
    histcolors = false;
    smoothmode = false;
    showcolorbar = true;
    bargap = 10;
    barwidth = 15;
    showcursormark = true;
    colorbartitle = QStringLiteral("<font name=symbol>r<font name=arial size=-3>m");
    colorbarfont = plot::Font();
    colorbarfont.name = QStringLiteral("Small fonts");
    colorbarfont.size = 7;
    meshcolor = plot::kColorGray;
    bordercolor = plot::kColorBlack;
    selectcolor = plot::kColorWhite;
    selectinverted = true;
    fixedcolor = plot::kColorBlack;
    showmesh = true;
    showborders = false;
    contrastpct = 10;
    wandpct = 10;
    alterpct = 10;
    transparency = 50;
}

namespace {

// Pixel positions far outside any picture are held at a distance that still draws as "off the
// picture" and never overflows an int.
int toPixel(double p)
{
    // NaN goes to pixel 0, since the clamp below would let it through to the integer conversion.
    if (!(p == p))
        return 0;
    return roundToInt(std::clamp(p, -1e8, 1e8));
}

double direction(double from, double to)
{
    return to >= from ? 1.0 : -1.0;
}

} // namespace

int PictureMap::XToPixel(double x) const
{
    // The chart position is taken relative to the image's first corner and then scaled to picture
    // pixels. With the corner at 100 and 400 picture pixels drawn over 200 chart pixels, the scale
    // is 2 and chart position 150 becomes pixel 100.
    return toPixel((h.valueToPixel(x) - originX) * scaleX);
}

int PictureMap::ZToPixel(double z) const
{
    return toPixel((v.valueToPixel(z) - originY) * scaleY);
}

PictureMap PictureMap::fromImage(const plot::ImageItem &item, const plot::Axis &h, const plot::Axis &v,
                                 QSize pictureSize)
{
    PictureMap m;
    m.h = h.scaleMap();
    m.v = v.scaleMap();
    // The whole-pixel corners the image item draws the picture at.
    const double px1 = std::floor(m.h.valueToPixel(item.x1) + 0.5);
    const double py1 = std::floor(m.v.valueToPixel(item.y1) + 0.5);
    const double px2 = std::floor(m.h.valueToPixel(item.x2) + 0.5);
    const double py2 = std::floor(m.v.valueToPixel(item.y2) + 0.5);
    m.originX = px1;
    m.originY = py1;
    m.width = pictureSize.width();
    m.height = pictureSize.height();
    const double w = std::fabs(px2 - px1);
    const double ht = std::fabs(py2 - py1);
    // The sign follows the direction of the axis, so picture pixels grow from the first corner
    // even on a reversed axis. With corners at 300 and 100 and a width of 400 the scale is -2, and
    // chart position 200 becomes (200 - 300) * -2 = 200. An image without extent in the chart gets
    // a factor of 1 in place of a division by zero.
    m.scaleX = direction(px1, px2) * (w > 0 ? m.width / w : 1.0);
    m.scaleY = direction(py1, py2) * (ht > 0 ? m.height / ht : 1.0);
    return m;
}

PictureMap PictureMap::linear(double x0, double z0, double x1, double z1, int width, int height)
{
    // The scale maps already give picture pixels here, so origin and scale keep their initial
    // values.
    PictureMap m;
    m.h = plot::ScaleMap{plot::ScaleKind::Linear, 1.0, x0, x1, 0.0, double(width)};
    m.v = plot::ScaleMap{plot::ScaleKind::Linear, 1.0, z0, z1, 0.0, double(height)};
    m.width = width;
    m.height = height;
    return m;
}

MeshPixels MeshPixels::of(const MeshModel &m, const PictureMap &map)
{
    MeshPixels px;
    const int nx = int(m.xnodes.size());
    px.nz = int(m.znodes.size());
    px.x.resize(std::size_t(nx));
    px.z.resize(std::size_t(nx) * std::size_t(px.nz));
    for (int i = 0; i < nx; ++i) {
        // Nodes are stored column after column, node (i, j) at i * nz + j: with nz = 4, node (2,
        // 1) is entry 9. Converting each node once spares the cells from repeating it for the
        // corners they share.
        px.x[std::size_t(i)] = map.XToPixel(m.xnodes[std::size_t(i)]);
        for (int j = 0; j < px.nz; ++j)
            px.z[std::size_t(i) * std::size_t(px.nz) + std::size_t(j)] = map.ZToPixel(m.NodeZ(i, j));
    }
    return px;
}

CellCorners cellCorners(const MeshModel &m, const PictureMap &map, int i, int j)
{
    // Converts the corners of a single cell without going through the whole mesh; i + 1 and j + 1
    // must still be nodes.
    CellCorners c;
    c.x0 = map.XToPixel(m.xnodes[std::size_t(i)]);
    c.x1 = map.XToPixel(m.xnodes[std::size_t(i) + 1]);
    c.yTL = map.ZToPixel(m.NodeZ(i, j));
    c.yBL = map.ZToPixel(m.NodeZ(i, j + 1));
    c.yTR = map.ZToPixel(m.NodeZ(i + 1, j));
    c.yBR = map.ZToPixel(m.NodeZ(i + 1, j + 1));
    return c;
}

const std::array<std::uint8_t, 8> &CellPatternRows()
{
    static const std::array<std::uint8_t, 8> rows = {0x00, 0x88, 0x00, 0x00, 0x00, 0x88, 0x00, 0x00};
    return rows;
}

// Meant for a cell with at least one of the two marks; with neither, the result is that of a fixed
// cell. With both, each colour channel is the mean of the two mark colours.
int CellMarkColor(bool selected, bool fixed, int selectcolor, int fixedcolor, int cell)
{
    const int sc = ColorToRGB(selectcolor);
    const int fc = ColorToRGB(fixedcolor);
    int m;
    if (selected && fixed) {
        auto mean = [](int a, int b) { return roundToInt((a + b) / 2.0); };
        m = rgbColor(mean(redOf(fc), redOf(sc)), mean(greenOf(fc), greenOf(sc)), mean(blueOf(fc), blueOf(sc)));
    } else {
        m = selected ? sc : fc;
    }
    // White marks would vanish on a bright cell, so there they turn black. A cell of 200, 200, 200
    // sums to 600 and gets black dots; one of 100, 100, 100 sums to 300 and keeps white ones.
    if (m == plot::kColorWhite) {
        const int c = ColorToRGB(cell);
        m = redOf(c) + greenOf(c) + blueOf(c) < 384 ? plot::kColorWhite : plot::kColorBlack;
    }
    return m;
}

namespace {

bool cellFlag(const ararofboolM &mask, int i, int j)
{
    // A mask may be empty or smaller than the mesh; cells beyond it count as unmarked.
    return std::size_t(i) < mask.size() && std::size_t(j) < mask[std::size_t(i)].size()
           && mask[std::size_t(i)][std::size_t(j)];
}

} // namespace

// The canvas borrows the image's memory and must not be used after the image is destroyed,
// reassigned or converted. The caller's image itself changes format when it is not one of the two
// 32-bit formats, and a null image gives a canvas whose bits DrawMeshCell tests for null.
raster::Canvas pictureCanvas(QImage &picture)
{
    if (picture.format() != QImage::Format_ARGB32_Premultiplied && picture.format() != QImage::Format_ARGB32)
        picture = picture.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    raster::Canvas c;
    if (picture.isNull())
        return c;
    // The non-const bits() first detaches an image that shares its data, so drawing does not show
    // up in earlier copies of it.
    c.bits = reinterpret_cast<std::uint32_t *>(picture.bits());
    c.width = picture.width();
    c.height = picture.height();
    // Counted in 32-bit pixels, not bytes.
    c.stride = picture.bytesPerLine() / 4;
    return c;
}

void DrawMeshCell(raster::Canvas &cv, const MeshModel &m, const MeshChartSettings &s, const ColorScale &scale,
                  const CellCorners &c, int i, int j, bool fullBorders)
{
    if (cv.bits == nullptr)
        return;
    const double v = m.CellValue(i, j);
    const int color = ValueToColor(scale, s.palette.ColorTable, v);
    const std::uint32_t pc = raster::opaquePixel(color);

    // Fill: plain, or the dot pattern of selected and fixed cells (a dot where the picture's
    // column is a multiple of 4 and its row one more than a multiple of 4).
    const bool sel = cellFlag(m.selected, i, j);
    const bool fix = cellFlag(m.fixedcells, i, j);
    // An unmarked cell gets the same pixel for dots and ground, so one shading function serves
    // both cases.
    const std::uint32_t pm = sel || fix ? raster::opaquePixel(CellMarkColor(sel, fix, s.selectcolor, s.fixedcolor, color)) : pc;
    const auto shade = [&](int x, int y) { return (x & 3) == 0 && (y & 3) == 1 ? pm : pc; };

    // The bottom row reaches down to the picture's bottom edge where the relief is drawn.
    if (j == m.lastrow && m.reliefx.size() >= 3) {
        // This strip is painted before the cell itself, whose own fill and outline then go on top
        // of it.
        const IntPoint pts[] = {{c.x0, c.yTL}, {c.x0, cv.height}, {c.x1, cv.height}, {c.x1, c.yTR}};
        raster::fillConvex(cv, pts, shade);
        raster::drawPolygonOutline(cv, pts, pc);
    }

    if (s.showmesh) {
        const IntPoint pts[] = {{c.x0, c.yTL}, {c.x0, c.yBL}, {c.x1, c.yBR}, {c.x1, c.yTR}};
        raster::fillConvex(cv, pts, shade);
        raster::drawPolygonOutline(cv, pts, raster::opaquePixel(s.meshcolor));
    } else {
        // The cell covers its left and top edges; the right and bottom ones are the neighbours',
        // except at the mesh's last column and row.
        const int a = (i == m.lastcol || c.x0 == c.x1) ? 1 : 0;
        // A cell from column 10 to 20 fills columns 10 to 19 and leaves 20 to its neighbour; in
        // the mesh's last column it fills 20 as well. A cell of zero width or height also gets the
        // 1, as its far edge would otherwise lie before its near one.
        const int b = (j == m.lastrow || c.yTL == c.yBL) ? 1 : 0;
        const IntPoint pts[] = {{c.x0, c.yTL}, {c.x0, c.yBL - 1 + b}, {c.x1 - 1 + a, c.yBR - 1 + b}, {c.x1 - 1 + a, c.yTR}};
        raster::fillConvex(cv, pts, shade);
        raster::drawPolygonOutline(cv, pts, pc);
        raster::setPixel(cv, c.x0, c.yTL, pc);
    }

    // Borders between contrasting cells.
    if (!s.showborders || c.yBL < c.yTL || c.x1 < c.x0)
        return;
    const double T = s.contrastpct;
    // The neighbour must exist. The tests for the first and last column and row below come before
    // each call and keep the indices inside the mesh. A difference of exactly contrastpct draws no
    // border.
    auto differs = [&](int ni, int nj) { return ValueDifference(scale, m.CellValue(ni, nj), v) > T; };
    const bool left = i == 0 || differs(i - 1, j);
    const bool top = j == 0 || differs(i, j - 1);
    // Without fullBorders, a border between two cells is left to the cell on its right or below
    // it, and only the last column draws its own right side. The mesh's outer bottom edge gets no
    // border in either case.
    const bool right = (fullBorders || i == m.lastcol) && (i == m.lastcol || differs(i + 1, j));
    const bool bottom = fullBorders && j != m.lastrow && differs(i, j + 1);
    const std::uint32_t pb = raster::opaquePixel(s.bordercolor);
    if (left)
        raster::drawLine(cv, c.x0, c.yTL, c.x0, c.yBL, pb);
    if (right)
        raster::drawLine(cv, c.x1, c.yTR, c.x1, c.yBR, pb);
    if (top)
        raster::drawLine(cv, c.x0, c.yTL, c.x1, c.yTR, pb);
    if (bottom)
        raster::drawLine(cv, c.x0, c.yBL, c.x1, c.yBR, pb);
}

void DrawMeshCells(QImage &picture, const MeshModel &m, const ColorScale &scale,
                   const MeshChartSettings &s, const PictureMap &map)
{
    if (picture.isNull() || m.grids.empty() || m.lastcol < 0 || m.lastrow < 0)
        return;
    raster::Canvas cv = pictureCanvas(picture);
    const MeshPixels px = MeshPixels::of(m, map);
    // Cells go left to right and top to bottom, so a shared edge is painted last by the cell to
    // its right or below, the same one that draws the border there.
    for (int i = 0; i <= m.lastcol; ++i) {
        for (int j = 0; j <= m.lastrow; ++j)
            DrawMeshCell(cv, m, s, scale, px.cell(i, j), i, j, false);
    }
}

// Gives one node more than there are cells in each direction. Clamped indices repeat the outer
// cells, so a corner node takes its cell's value and an edge node the mean of two: a single row of
// cells 1 and 3 gives nodes 1, 2 and 3. On scale 1 the cells 1 and 100 meet at 10. The row count
// comes from the first column, and the other columns must be at least as long.
ararofdoubleM SmoothNodeValues(const ararofdoubleM &grid, int scaletype)
{
    const int cols = int(grid.size());
    const int rows = cols > 0 ? int(grid[0].size()) : 0;
    ararofdoubleM nodes;
    if (cols == 0 || rows == 0)
        return nodes;
    nodes.assign(std::size_t(cols) + 1, arofdoubleM(std::size_t(rows) + 1, 0.0));
    auto cell = [&](int i, int j) {
        return grid[std::size_t(std::clamp(i, 0, cols - 1))][std::size_t(std::clamp(j, 0, rows - 1))];
    };
    for (int i = 0; i <= cols; ++i) {
        for (int j = 0; j <= rows; ++j) {
            const double a = cell(i, j), b = cell(i - 1, j), c = cell(i - 1, j - 1), d = cell(i, j - 1);
            // The geometric mean as the exponential of the mean logarithm: the product of four
            // values may overflow where the mean of their logarithms does not.
            nodes[std::size_t(i)][std::size_t(j)] =
                scaletype == 1 ? std::exp((std::log(a) + std::log(b) + std::log(c) + std::log(d)) / 4)
                               : (a + b + c + d) / 4;
        }
    }
    return nodes;
}

namespace {

void renderCells(raster::Canvas &canvas, const MeshModel &m, const PictureMap &map, const ColorScale &scale,
                 const raster::PaletteTexture &texture)
{
    if (m.grids.empty() || m.lastcol < 0 || m.lastrow < 0)
        return;
    // The node array is indexed up to lastcol + 1 and lastrow + 1 below, so the first grid must
    // cover all cells up to lastcol and lastrow.
    const ararofdoubleM nodes = SmoothNodeValues(m.grids[0], scale.scaletype);
    const MeshPixels px = MeshPixels::of(m, map);
    const int nx = m.lastcol + 2;
    const int nz = m.lastrow + 2;
    // Texture coordinates of every node, once.
    std::vector<double> tex(std::size_t(nx) * std::size_t(nz));
    for (int i = 0; i < nx; ++i)
        for (int j = 0; j < nz; ++j)
            tex[std::size_t(i) * std::size_t(nz) + std::size_t(j)] =
                ValueToTexCoord(scale, nodes[std::size_t(i)][std::size_t(j)]);
    auto corner = [&](int i, int j) {
        return raster::Vertex<1>{double(px.x[std::size_t(i)]), double(px.zAt(i, j)),
                                 {tex[std::size_t(i) * std::size_t(nz) + std::size_t(j)]}};
    };
    std::array<raster::Vertex<1>, 6> fan;
    for (int i = 0; i <= m.lastcol; ++i) {
        for (int j = 0; j <= m.lastrow; ++j) {
            // The cell is drawn as four triangles round its mean centre, so the shading does not
            // depend on a choice of diagonal. The first corner is repeated at the end to close the
            // fan.
            fan[1] = corner(i, j);
            fan[2] = corner(i + 1, j);
            fan[3] = corner(i + 1, j + 1);
            fan[4] = corner(i, j + 1);
            fan[5] = fan[1];
            raster::Vertex<1> &c = fan[0];
            c.x = (fan[1].x + fan[2].x + fan[3].x + fan[4].x) / 4;
            c.y = (fan[1].y + fan[2].y + fan[3].y + fan[4].y) / 4;
            // What is averaged and interpolated is the position in the palette, not the colour, so
            // the shades between corners are palette colours too.
            c.a[0] = (fan[1].a[0] + fan[2].a[0] + fan[3].a[0] + fan[4].a[0]) / 4;
            raster::fillTexturedFan(canvas, texture, fan);
        }
    }
}

// A layer's parameter of the given kind at x over its nodes spread across the mesh; on a
// non-linear scale interpolated between logarithms.
double layerValueAt(const MeshModel &m, const arofdoubleM &values, double x, bool logarithmic)
{
    // The values must not be empty; renderLayers tests for that before calling.
    const int n = int(values.size());
    auto f = [&](double v) { return logarithmic ? std::log(v) : v; };
    if (n == 1)
        return values[0];
    arofdoubleM xs(values.size()), ys(values.size());
    for (int k = 0; k < n; ++k) {
        xs[std::size_t(k)] = m.LayerNodeX(k, n);
        ys[std::size_t(k)] = f(values[std::size_t(k)]);
    }
    const double y = InterpTable(xs, ys, x);
    // Undoes the logarithm: halfway between the logarithms of 1 and 100 lies 10, where the plain
    // values would give 50.5.
    return logarithmic ? std::exp(y) : y;
}

double layerTop(const MeshModel &m, int i, double x)
{
    // The top of the first layer is the relief, whatever its own boundary holds.
    return i == 0 ? m.ReliefDepthAt(x) : InterpPoints(m.layers[std::size_t(i)].boundary, x);
}

void renderLayers(raster::Canvas &canvas, const MeshModel &m, const MeshChartSettings &s,
                  const PictureMap &map, const ColorScale &scale, const SmoothInputs &in)
{
    const int n = int(m.layers.size());
    if (n == 0)
        return;
    // Sample positions: the X nodes and the second layer's boundary nodes between them.
    arofdoubleM xs = m.xnodes;
    if (n > 1) {
        for (const complexM &b : m.layers[1].boundary) {
            // Nodes closer than 0.00001 count as the same position, which avoids slivers of nearly
            // no width between samples.
            const bool present = std::any_of(xs.begin(), xs.end(), [&](double x) { return std::fabs(x - b.re) < 0.00001; });
            if (!present)
                xs.push_back(b.re);
        }
    }
    // The bands join neighbouring samples, so the boundary nodes appended at the end have to be
    // sorted in.
    std::sort(xs.begin(), xs.end());
    // A standalone picture shows parameter kind 0, whichever method is active in the view.
    const int kind = std::clamp(in.standalone ? 0 : s.layeredview.activeMethod, 0, kLayerParamKinds - 1);
    // True for scale types 1 and 2 alike; the pseudo-logarithmic scale too is interpolated between
    // plain logarithms.
    const bool logarithmic = scale.scaletype != 0;
    const bool fill = in.standalone || !s.layeredview.transparent;
    const std::size_t count = xs.size();
    std::vector<raster::Vertex<1>> top(count), bottom(count);
    const std::uint32_t black = raster::opaquePixel(plot::kColorBlack);
    for (int i = 0; i < n; ++i) {
        const arofdoubleM &values = m.layers[std::size_t(i)].params[std::size_t(kind)];
        for (std::size_t k = 0; k < count; ++k) {
            const double x = xs[k];
            const double t = values.empty() ? 0.01 : ValueToTexCoord(scale, layerValueAt(m, values, x, logarithmic));
            const double zt = layerTop(m, i, x);
            // The last layer has no boundary below it and reaches the mesh's bottom, or 100 below
            // its own top where that is deeper, so its thickness does not vanish.
            const double zb = i + 1 < n ? layerTop(m, i + 1, x) : std::max(m.zbottom, zt + 100);
            // Top and bottom share one texture coordinate, so the colour changes along x but not
            // with depth inside a layer.
            top[k] = {double(map.XToPixel(x)), double(map.ZToPixel(zt)), {t}};
            bottom[k] = {double(map.XToPixel(x)), double(map.ZToPixel(zb)), {t}};
        }
        // A layer without values is left unfilled but still gets its top line.
        if (fill && !values.empty()) {
            for (std::size_t k = 0; k + 1 < count; ++k) {
                const raster::Vertex<1> quad[] = {top[k], top[k + 1], bottom[k + 1], bottom[k]};
                raster::fillTexturedFan(canvas, in.texture, quad);
            }
        }
        // The layer's top line over the band; the painter draws on the same pixels.
        for (std::size_t k = 0; k + 1 < count; ++k)
            raster::drawLine(canvas, int(top[k].x), int(top[k].y), int(top[k + 1].x), int(top[k + 1].y), black);
    }
}

void drawLayerOverlays(QPainter &p, const MeshModel &m, const MeshChartSettings &s, const PictureMap &map,
                       const SmoothInputs &in)
{
    const int n = int(m.layers.size());
    plot::Font f;
    f.name = QStringLiteral("Small fonts");
    f.size = 7;
    p.setFont(plot::toQFont(f));
    const QFontMetricsF fm(p.font());
    // The red ground of a label follows the active method's fixed flags, while the number shown is
    // of shownKind; the two can be different parameters.
    const int method = std::clamp(s.layeredview.activeMethod, 0, kLayerParamKinds - 1);
    if (s.layeredview.drawLabels) {
        const int kind = std::clamp(in.standalone ? 0 : s.layeredview.shownKind, 0, kLayerParamKinds - 1);
        for (int i = 0; i < n; ++i) {
            const layer &L = m.layers[std::size_t(i)];
            const arofdoubleM &values = L.params[std::size_t(kind)];
            const int count = int(values.size());
            for (int k = 0; k < count; ++k) {
                const double x = m.LayerNodeX(k, count);
                const double z = m.LayerLabelDepth(i, x, in.depthCap, in.depthCap);
                const QString text = QString::fromStdString(ValueToStr(values[std::size_t(k)], 1, true));
                const double w = fm.horizontalAdvance(text);
                const double px = map.XToPixel(x);
                // With several labels, the first starts at its node and the last ends at its node,
                // which keeps them from running past the ends of the section. The others, and a
                // single label, are centred.
                const double left = count > 1 && k == 0 ? px : (count > 1 && k == count - 1 ? px - w : px - w / 2);
                const double y = map.ZToPixel(z) - fm.boundingRect(QStringLiteral("1")).height() / 2;
                const arofboolM &fixed = L.paramfixed[std::size_t(method)];
                const bool isFixed = std::size_t(k) < fixed.size() && fixed[std::size_t(k)];
                const QRectF box(left, y, w, fm.height());
                p.fillRect(box, isFixed ? Qt::red : Qt::white);
                p.setPen(Qt::black);
                p.drawText(QPointF(left, y + fm.ascent()), text);
            }
        }
    }
    if (s.layeredview.editMarks && !in.standalone) {
        // Starts at the second layer, because the top of the first is drawn from the relief and
        // not from boundary nodes.
        for (int i = 1; i < n; ++i) {
            const layer &L = m.layers[std::size_t(i)];
            for (std::size_t k = 0; k < L.boundary.size(); ++k) {
                const bool isFixed = k < L.boundaryfixed.size() && L.boundaryfixed[k];
                const QColor c = isFixed ? Qt::red : Qt::black;
                p.setPen(c);
                p.setBrush(c);
                p.drawEllipse(QPoint(map.XToPixel(L.boundary[k].re), map.ZToPixel(L.boundary[k].im)), 2, 2);
            }
        }
    }
}

} // namespace

void RenderSmoothPicture(QImage &picture, const MeshModel &m, const ColorScale &scale,
                         const MeshChartSettings &s, const PictureMap &map, const SmoothInputs &in)
{
    if (picture.isNull())
        return;
    // Clears what an earlier drawing left, and keeps the parts that the mesh does not cover
    // transparent.
    picture.fill(Qt::transparent);
    raster::Canvas canvas = pictureCanvas(picture);
    // Transparent layers let the smoothed cells show: the cells are painted here, and renderLayers
    // then adds only the top lines. A standalone layered picture skips the cells and fills its
    // layers.
    if (!m.layered || (s.layeredview.transparent && !in.standalone))
        renderCells(canvas, m, map, scale, in.texture);
    if (!m.layered)
        return;
    renderLayers(canvas, m, s, map, scale, in);
    // The painter is opened after the last write through the canvas, so labels and marks end up
    // above the bands and lines.
    QPainter p(&picture);
    p.setRenderHint(QPainter::Antialiasing, false);
    drawLayerOverlays(p, m, s, map, in);
}

} // namespace kestrane
