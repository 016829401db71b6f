/*
 * Exports a section mesh to a DXF file, with the contour picture, a colour bar, axis labels and
 * borehole columns on layers of their own. Section coordinates pass through one Canvas, which
 * rounds them to whole canvas units and then converts these to drawing units; contour points are
 * first taken from the contour's integer picture space back to section coordinates. The input is
 * checked and the contour geometry built before WriteDxfFile is called, and the drawing itself
 * runs in the callback handed to it.
 */
#include "charts/section2d/mesh_dxf.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "charts/contour/contour_geometry.h"
#include "charts/contour/pseudo_section.h"
#include "charts/dxf_writer.h"
#include "charts/plot/scale_match.h"
#include "numerics/number_text.h"
#include "numerics/translatable.h"
#include "survey/mesh_model.h"

#pragma push_macro("slots")
#undef slots
#include "survey/list_routines.h"
#pragma pop_macro("slots")

namespace kestrane {

namespace {

using Ring = std::vector<std::pair<double, double>>;

// 0x00BBGGRR to 0xRRGGBB.
int toRgb(int bgr)
{
    // The two outer bytes change places and the middle one stays: 0x0000FF becomes 0xFF0000. Bits
    // above the lower 24 are dropped.
    return ((bgr & 0xFF) << 16) | (bgr & 0xFF00) | ((bgr >> 16) & 0xFF);
}

// The canvas of the drawing works in thousandths of a drawing unit with y downward; these turn
// section coordinates into canvas units and canvas units into the drawing's.
struct Canvas {
    // ExportMeshDXF sets this to S * 1000. With S = 0.5 and h = 1, x = 2.5 becomes 1250 canvas
    // units and leaves as 1.25 drawing units.
    double s = 1000.0; // canvas units per metre
    double h = 1.0, v = 1.0;
    double d = 0.0; // vertical display offset

    double X(double x) const { return roundHalfEven(x * s * h); }
    // The offset is added before scaling, so it is given in section units, not in canvas units.
    double Y(double z) const { return roundHalfEven((z + d) * s * v); }
    static std::pair<double, double> out(double X, double Y) { return {X / 1000.0, -Y / 1000.0}; }
    std::pair<double, double> at(double x, double z) const { return out(X(x), Y(z)); }
};

// The hatch lines of brush styles 2 .. 7 inside a rectangle (canvas units), spaced `gap`.
void hatchLines(DxfSink &draw, double x1, double y1, double x2, double y2, int style, double gap)
{
    // The corners may come in either order, as they do when a scaled interval runs upward.
    const double l = std::min(x1, x2), r = std::max(x1, x2);
    const double t = std::min(y1, y2), b = std::max(y1, y2);
    const auto seg = [&](double ax, double ay, double bx, double by) {
        const auto p = Canvas::out(ax, ay);
        const auto q = Canvas::out(bx, by);
        draw.segment(p.first, p.second, q.first, q.second);
    };
    // A step of zero or less would keep the loops below from ever ending.
    if (gap <= 0)
        return;
    const bool horizontal = style == 2 || style == 6;
    const bool vertical = style == 3 || style == 6;
    const bool forward = style == 4 || style == 7;
    const bool backward = style == 5 || style == 7;
    if (horizontal)
        for (double y = t + gap; y < b; y += gap)
            seg(l, y, r, y);
    if (vertical)
        for (double x = l + gap; x < r; x += gap)
            seg(x, t, x, b);
    // Diagonals: lines x - y = c (forward) and x + y = c (backward) clipped to the rectangle.
    const auto clip = [&](bool rising) {
        // The range of c is that of x - y when rising is true and of x + y otherwise, taken over
        // the rectangle's corners. For x from 0 to 6 and y from 0 to 4, x - y runs from -4 to 6,
        // so a gap of 1 starts at c = -3.
        const double lo = rising ? l - b : l + t, hi = rising ? r - t : r + b;
        for (double c = lo + gap; c < hi; c += gap) {
            std::vector<std::pair<double, double>> pts;
            for (double x : {l, r}) {
                const double y = rising ? x - c : c - x;
                if (y >= t && y <= b)
                    pts.emplace_back(x, y);
            }
            // Strict comparisons here, because the loop over the vertical sides has already taken
            // the corners; a line through a corner would otherwise yield the same point twice and
            // a segment of no length.
            for (double y : {t, b}) {
                const double x = rising ? c + y : c - y;
                if (x > l && x < r)
                    pts.emplace_back(x, y);
            }
            if (pts.size() >= 2)
                seg(pts[0].first, pts[0].second, pts[1].first, pts[1].second);
        }
    };
    if (forward)
        clip(false);
    if (backward)
        clip(true);
}

} // namespace

std::string LevelLabel(double value, double spacing)
{
    if (value == 0.0)
        return "0";
    double m = std::log10(std::fabs(value));
    if (spacing != 0.0 && std::isfinite(spacing))
        m = std::min(m, std::log10(std::fabs(spacing)));
    // The smaller magnitude of value and spacing decides the decimals. For 12.5 with spacing 0.5,
    // log10 of 0.5 is about -0.3, which floors to -1 and gives one decimal; for 100 with spacing
    // 25 the floor is 1 and no decimals are printed.
    const double D = std::floor(m);
    const int decimals = D < 0 ? int(std::min(-D, 15.0)) : 0;
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.*f", decimals, value);
    return buf;
}

// The result 0 means either the first entry or a value that is not in the list. The borehole
// drawing relies on this, since it draws both cases solid.
int IndexOfInt(const arofintM &a, int value)
{
    const auto it = std::find(a.begin(), a.end(), value);
    return it == a.end() ? 0 : int(it - a.begin());
}

Expected<void> ExportMeshDXF(const std::string &fileName, const MeshDxfInput &in,
                             const OutputScales &sc)
{
    const auto good = [](double v) { return !isMissing(v) && std::isfinite(v) && v > 0; };
    if (!good(sc.H) || !good(sc.V) || !good(sc.S))
        return fail(QT_TRANSLATE_NOOP("kestrane::Messages",
                                      "The output scales must be numbers above 0."));
    // The mesh pointer must not be null, as it is used at once. The contours, boreholes and both
    // callbacks may be absent and are tested where they are needed.
    const MeshModel &m = *in.mesh;
    if (m.xnodes.size() < 2 || m.znodes.size() < 2 || !in.grid)
        return fail(QT_TRANSLATE_NOOP("kestrane::Messages", "The model has no cells to export."));
    Canvas c;
    c.s = sc.S * 1000.0;
    c.h = sc.H;
    c.v = sc.V;
    c.d = in.displayOffset;
    const ararofdoubleM &grid = *in.grid;
    const int nx = int(m.xnodes.size()), nz = int(m.znodes.size());

    // The corners go round the cell, along the upper edge and back along the lower one, so the
    // ring does not cross itself. Depths are asked for at both node columns, because they can
    // differ from column to column. Both i + 1 and j + 1 must be valid nodes.
    const auto cell = [&](int i, int j) {
        return Ring {c.at(m.xnodes[std::size_t(i)], m.NodeZ(i, j)),
                     c.at(m.xnodes[std::size_t(i + 1)], m.NodeZ(i + 1, j)),
                     c.at(m.xnodes[std::size_t(i + 1)], m.NodeZ(i + 1, j + 1)),
                     c.at(m.xnodes[std::size_t(i)], m.NodeZ(i, j + 1))};
    };

    // The contour geometry in section coordinates.
    ContourGeometry bands, lines;
    ContourMapping map;
    TPseudoSection2d *contour = in.contours;
    // Without a usable contour or a valid mapping, bands and lines stay empty. Their loops then
    // draw nothing, and fromPicture, which uses contour without a test, is not called.
    if (contour && contour->section().pointcount() >= 2) {
        map = ContourMapping::of(contour->section().vertices);
        if (map.valid()) {
            bands = BuildContourGeometry(contour->section(), map, true, false);
            lines = BuildContourGeometry(contour->section(), map, false, true);
        }
    }
    const auto fromPicture = [&](const IntPoint &p) {
        const complexM d = map.toDisplay({double(p.x), double(p.y)});
        return c.at(contour->dataX(d.re), contour->dataZ(d.im));
    };

    return WriteDxfFile(fileName, kMeshDxfLayers, [&](DxfSink &draw) {
        // Layer "0": the coloured cells; "mesh": their outlines.
        draw.setLayer("0");
        for (int i = 0; i + 1 < nx; ++i)
            for (int j = 0; j + 1 < nz; ++j) {
                // A cell that the grid does not cover takes the value 0, so a grid smaller than
                // the mesh neither reads out of range nor leaves holes in the drawing.
                const double value = std::size_t(i) < grid.size() && std::size_t(j) < grid[std::size_t(i)].size()
                    ? grid[std::size_t(i)][std::size_t(j)]
                    : 0.0;
                draw.fill(cell(i, j), toRgb(in.valueColor ? in.valueColor(value) : 0));
            }
        draw.setLayer("mesh");
        for (int i = 0; i + 1 < nx; ++i)
            for (int j = 0; j + 1 < nz; ++j)
                draw.polyline(cell(i, j), true);

        // "contours" and "isolines".
        draw.setLayer("contours");
        for (const ContourPolygon &p : bands.polygons) {
            Ring ring;
            for (const IntPoint &q : p.outline)
                ring.push_back(fromPicture(q));
            draw.fill(ring, toRgb(p.color));
        }
        draw.setLayer("isolines");
        for (const ContourLine &l : lines.lines) {
            Ring ring;
            for (const IntPoint &q : l.samples)
                ring.push_back(fromPicture(q));
            draw.polyline(ring, l.closed);
        }

        // "colorbar": one bar width right of the section, as high as the section.
        draw.setLayer("colorbar");
        const double top = c.Y(m.ztop), bottom = c.Y(m.zbottom);
        const double H = std::fabs(bottom - top);
        // The bar's measures follow from the section's height in canvas units: a height of 2000
        // gives a bar 100 wide with ticks 10 long.
        const double W = std::floor(H / 20);
        const double x0 = c.X(m.xmax) + W;
        const double y1 = std::min(top, bottom);
        // Without bands N is 0, which guards the divisions below, and only the empty frame of the
        // bar is drawn.
        const int N = contour ? int(contour->section().bandcolors.size()) : 0;
        const double step = N > 0 ? H / N : 0.0;
        // Half a band high: 8 bands over 2000 units are 250 each, giving a font size of 125 and a
        // text height of 200.
        const double fontSize = N > 0 ? roundHalfEven(H / N / 2) : 0.0;
        const double t = roundHalfEven(1.6 * fontSize);
        const double tick = std::floor(W / 10);
        for (int i = 0; i < N; ++i) {
            const ContourSection &s = contour->section();
            // Both edges are computed from the band's number instead of adding up rounded heights,
            // so neighbouring bands share an edge exactly and rounding errors do not pile up.
            const double ya = roundHalfEven(y1 + i * step), yb = roundHalfEven(y1 + (i + 1) * step);
            const Ring rect {Canvas::out(x0, ya), Canvas::out(x0 + W, ya), Canvas::out(x0 + W, yb),
                             Canvas::out(x0, yb)};
            // Canvas y grows downward and i starts at the top, so the last band colour comes
            // first.
            draw.fill(rect, toRgb(s.bandcolors[std::size_t(N - 1 - i)]));
            const int L = int(s.levels.size());
            // The upper edge of band i carries level L - i. With 5 bands and 4 levels, i = 1 is
            // labelled with level 3 and i = 4 with level 0; the top edge of the bar has no label.
            const int level = L - i;
            if (i < 1 || level < 0 || level >= L)
                continue;
            const double yi = roundHalfEven(y1 + i * step);
            const auto a = Canvas::out(x0 + W, yi), b = Canvas::out(x0 + W + tick, yi);
            draw.segment(a.first, a.second, b.first, b.second);
            double spacing = 0.0;
            // The spacing to the level below sets the label's decimals; the lowest level has none
            // below it and borrows the spacing to the next one up.
            if (level >= 1)
                spacing = s.levels[std::size_t(level)] - s.levels[std::size_t(level - 1)];
            else if (L >= 2)
                spacing = s.levels[1] - s.levels[0];
            const auto at = Canvas::out(x0 + W + 2 * tick, roundHalfEven(yi - t / 2));
            draw.text(LevelLabel(s.levels[std::size_t(level)], spacing), at.first, at.second,
                      t / 1000.0, 0, 3);
        }
        draw.polyline({Canvas::out(x0, y1), Canvas::out(x0 + W, y1), Canvas::out(x0 + W, y1 + H),
                       Canvas::out(x0, y1 + H)},
                      true);
        // The axis labels of the contour chart along the section's bottom and left edges.
        const double L = std::floor(H / 40);
        const double textHeight = std::max(t, 2 * L) / 1000.0;
        if (contour) {
            for (int axis : {0, 1}) {
                axparams ap;
                ap.chart = contour;
                ap.axis = axis;
                CollectAxisLabels(ap);
                const plot::Axis &a = axis == 0 ? contour->bottomAxis() : contour->leftAxis();
                for (const std::string &label : ap.labels) {
                    // The label text is read back as a number and converted from the displayed
                    // value to the axis value, which gives the place of the tick. Text that yields
                    // a missing value gets neither tick nor label.
                    const double shown = StrToValue(label);
                    if (isMissing(shown))
                        continue;
                    const double value = a.valueFromDisplay(shown);
                    if (axis == 0) {
                        const double X = c.X(value), Y = std::max(top, bottom);
                        const auto p = Canvas::out(X, Y), q = Canvas::out(X, Y + L);
                        draw.segment(p.first, p.second, q.first, q.second);
                        const auto tp = Canvas::out(X, Y + 2 * L);
                        draw.text(label, tp.first, tp.second, textHeight, 1, 3);
                    } else {
                        const double X = c.X(m.xmin), Y = c.Y(value);
                        const auto p = Canvas::out(X, Y), q = Canvas::out(X - L, Y);
                        draw.segment(p.first, p.second, q.first, q.second);
                        draw.text(label, q.first, q.second, textHeight, 2, 3);
                    }
                }
            }
        }

        // "boreholes": the columns within the mesh's X range; curves are never drawn.
        draw.setLayer("boreholes");
        // Leaves the drawing callback only; what has been drawn so far stays.
        if (!in.boreholes)
            return;
        // The position of a code in this table becomes its hatch style. All boreholes contribute,
        // also those skipped below, so leaving a column out does not change the styles of the
        // others.
        arofintM patterns;
        for (const carotagedata &b : *in.boreholes)
            for (int code : b.patterns)
                if (int(patterns.size()) < kDxfPatterns)
                    AddUniqueInt(patterns, code);
        const double lo = std::min(m.xmin, m.xmax), hi = std::max(m.xmin, m.xmax);
        for (const carotagedata &b : *in.boreholes) {
            if (b.kind == 0 || b.position < lo || b.position > hi)
                continue;
            // Sample depths count from the relief at the borehole, or from 0 when no relief
            // function is given.
            const double e = in.reliefDepth ? in.reliefDepth(b.position) : 0.0;
            // Two successive samples are the ends of one interval, and its colour and pattern are
            // stored at the index of the first. Five samples give two intervals; the odd last one
            // is ignored.
            for (std::size_t k = 0; 2 * k + 1 < b.samples.size(); ++k) {
                const double xa = c.X(b.bandleft), xb = c.X(b.bandright);
                const double ya = c.Y(e + b.samples[2 * k].re), yb = c.Y(e + b.samples[2 * k + 1].re);
                const int color = 2 * k < b.colors.size() ? b.colors[2 * k] : 0;
                const int code = 2 * k < b.patterns.size() ? b.patterns[2 * k] : 0;
                // A code outside the table is drawn solid.
                const int style = IndexOfInt(patterns, code);
                const Ring rect {Canvas::out(xa, ya), Canvas::out(xb, ya), Canvas::out(xb, yb),
                                 Canvas::out(xa, yb)};
                // The hatch spacing is a sixth of the column's width, 100 for a column of 600
                // units. The floor of 1 keeps a very narrow column from getting a step close to 0
                // and with it a flood of lines.
                if (style == 0)
                    draw.fill(rect, toRgb(color));
                else
                    hatchLines(draw, xa, ya, xb, yb, style, std::max(1.0, std::fabs(xb - xa) / 6));
                draw.polyline(rect, true);
            }
        }
    });
}

} // namespace kestrane
