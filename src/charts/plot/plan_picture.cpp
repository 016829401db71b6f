/*
 * Loads raster, SVG, DXF and section-file pictures and shows one at a time beneath the other
 * images of a chart. A loader yields either a QImage or a recorded QPicture with its source
 * rectangle. place() then fixes the area in axis values, and its caller copies the content into
 * the image item. That item and its corner series are made on first use, so content can be
 * assigned only after place(). Isoline pictures and pictures made for the visible plan go through
 * the same item.
 */
#include "charts/plot/plan_picture.h"

#include <QFileInfo>
#include <QPainter>
#include <QPainterPath>
#include <QSvgRenderer>

#include <cmath>

#include "boreholes/section_file.h"
#include "charts/contour/isoline_image.h"
#include "charts/contour/pseudo_section.h"
#include "charts/plot/chart.h"
#include "charts/plot/image_item.h"
#include "charts/plot/series.h"
#include "charts/grad_palette.h"
#include "charts/picture_files.h"
#include "views/dxf_drawing.h"

namespace kestrane {

namespace {

// Red sits in the lowest byte: rgb(255, 0, 0) is 255 and rgb(0, 0, 255) is 0xFF0000.
constexpr int rgb(int r, int g, int b) { return r | (g << 8) | (b << 16); }

} // namespace

// On success either the image or the picture is filled. The error is set only when the bytes
// cannot be read; content that does not decode leaves it empty with ok false, and loadFile() tells
// the two cases apart by this.
LoadedPicture LoadPlanPicture(const QString &file)
{
    LoadedPicture out;
    Expected<QByteArray> bytes = ReadPictureBytes(file);
    if (!bytes) {
        out.error = bytes.error();
        return out;
    }
    if (QFileInfo(file).suffix().compare(QStringLiteral("svg"), Qt::CaseInsensitive) == 0) {
        QSvgRenderer svg(*bytes);
        if (!svg.isValid())
            return out;
        QRectF box = svg.viewBoxF();
        // Without a usable view box the default size at the origin is taken; if that is empty too,
        // there is nothing to scale from and the load is not ok.
        if (box.isEmpty())
            box = QRectF(QPointF(0, 0), QSizeF(svg.defaultSize()));
        if (box.isEmpty())
            return out;
        // The SVG is recorded as paint commands, not pixels, so it can be scaled later without
        // blurring. end() completes the recording.
        QPainter p(&out.picture);
        svg.render(&p, box);
        p.end();
        out.rect = box;
        out.ok = true;
        return out;
    }
    // A picture the decoder cannot read is told of by the caller in its own words.
    Expected<QImage> image = DecodePicture(std::move(*bytes), file);
    out.ok = bool(image);
    if (image)
        out.image = std::move(*image);
    return out;
}

QPicture DxfPicture(const DxfDrawing &d, QRectF &rect)
{
    QPicture picture;
    QPainter p(&picture);
    // Width 0 makes a cosmetic pen: lines stay one pixel wide however much the picture is scaled.
    QPen pen(Qt::black, 0);
    p.setPen(pen);
    p.setBrush(Qt::NoBrush);
    // The picture's y runs down: the drawing's y is negated.
    for (std::size_t i = 0; i < d.polylines.size(); ++i) {
        QPolygonF poly;
        for (const complexM &c : d.polylines[i])
            poly << QPointF(c.re, -c.im);
        if (i < d.closed.size() && d.closed[i])
            p.drawPolygon(poly);
        else
            p.drawPolyline(poly);
    }
    for (const DxfArc &a : d.arcs) {
        const QRectF box(a.cx - a.radius, -a.cy - a.radius, 2 * a.radius, 2 * a.radius);
        // Arcs run counter-clockwise from angle1 to angle2, and Qt counts arc angles the same way,
        // so they are not negated. From 350 to 10 the remainder is -340, which becomes a sweep of
        // 20; equal angles give 0 and so a full circle.
        double sweep = std::fmod(a.angle2 - a.angle1, 360.0);
        if (sweep <= 0)
            sweep += 360.0;
        QPainterPath path;
        path.arcMoveTo(box, a.angle1);
        path.arcTo(box, a.angle1, sweep);
        p.drawPath(path);
    }
    for (const DxfText &t : d.texts) {
        QFont font(QStringLiteral("DejaVu Sans"));
        // Fonts take whole pixel sizes: draw at 100 and scale down to the text's height.
        font.setPixelSize(100);
        p.save();
        p.setFont(font);
        // The text is scaled first, then turned, then moved, since painter transforms apply in
        // reverse order of the calls. The angle is negated because QPainter turns clockwise. A
        // height of 2.5 gives a scale of 0.025.
        p.translate(t.x, -t.y);
        p.rotate(-t.angle);
        p.scale(t.height / 100.0, t.height / 100.0);
        p.drawText(QPointF(0, 0), QString::fromStdString(t.text));
        p.restore();
    }
    p.end();
    // Negating y swaps the extremes: a drawing from y 10 to 30 has its top at -30 and its bottom
    // at -10.
    rect = QRectF(QPointF(d.minx, -d.maxy), QPointF(d.maxx, -d.miny));
    return picture;
}

// Topography gets a ramp from blue through white to red, other values six colours from dark blue
// to magenta. Both use 30 levels on a linear scale, without isolines.
void SetPlanValuePalette(TPseudoSection2d &section, bool topography)
{
    ContourSection &s = section.section();
    s.levelcount = 30;
    s.showisolines = false;
    s.logscale = false;
    TGradPalette palette;
    if (topography)
        palette.Colors = {rgb(0, 0, 255), rgb(255, 255, 255), rgb(255, 0, 0)};
    else
        palette.Colors = {rgb(0, 25, 80),    rgb(37, 87, 255), rgb(0, 185, 0),
                          rgb(255, 255, 0), rgb(255, 72, 72), rgb(255, 0, 255)};
    palette.Positions.clear();
    palette.Stepped = false;
    palette.CheckPositions();
    palette.MakeColorTable();
    section.setPalette(palette);
}

void PlanBackground::ensure()
{
    // A null m_image means nothing was ever placed; hide() relies on this as well. The stacking
    // order is therefore set once, at creation.
    if (m_image)
        return;
    plot::ChartData &d = m_chart.data();
    m_image = d.addImage();
    // Under every other picture of the chart.
    d.moveImage(m_image, 0);
    m_corners = d.addSeries<plot::PointSeries>();
    m_corners->pointer.visible = false;
    m_corners->showInLegend = false;
    m_corners->NoClick = true;
    m_corners->NoSettings = true;
    m_corners->NoAutoX = true;
    m_corners->NoAutoY = true;
}

// Takes left, top, right, bottom in axis values. It leaves the item's former content alone, so
// callers that bring a new picture must assign image, picture and pictureRect themselves.
void PlanBackground::place(const std::array<double, 4> &r)
{
    ensure();
    m_corners->clear();
    m_corners->addXY(r[0], r[1]);
    m_corners->addXY(r[2], r[3]);
    // Pixel (0, 0) of the picture at (left, top): the item keeps it there whichever way the
    // axes run, so no flip of its own is needed.
    m_image->setArea(r[0], r[1], r[2], r[3]);
    m_image->active = true;
    m_chart.update();
}

void PlanBackground::hide()
{
    if (!m_image)
        return;
    // Area and content are kept; the next place() switches the item on again.
    m_image->active = false;
    m_chart.update();
}

// The suffix, in any letter case, chooses the reader. Each path calls place() only once the
// picture has loaded and the rectangle is settled, so a failed or cancelled load leaves the
// earlier background as it was.
PlanBackground::Load PlanBackground::loadFile(const QString &file, const AskRectangle &ask,
                                              double dxfDivisor, Error *failure)
{
    const QString ext = QFileInfo(file).suffix().toLower();
    // Without a callback the prefill itself is the answer; an empty answer from the callback means
    // cancelled.
    const auto asked = [&ask](const std::array<double, 4> &prefill) {
        return ask ? ask(prefill) : std::optional<std::array<double, 4>>(prefill);
    };
    if (ext == QLatin1String("dxf")) {
        const Expected<DxfDrawing> d = ReadDxfFile(file.toStdString());
        if (!d) {
            if (failure)
                *failure = d.error();
            return Load::Failed;
        }
        // The divisor changes only the offered extents, while rect stays in drawing units. With a
        // divisor of 1000, a drawing 5000 wide is offered as 5 wide. The divisor must not be zero.
        QRectF rect;
        QPicture picture = DxfPicture(*d, rect);
        // The drawing's own extents: left, top, right, bottom.
        const auto r = asked({d->minx / dxfDivisor, d->maxy / dxfDivisor, d->maxx / dxfDivisor,
                              d->miny / dxfDivisor});
        if (!r)
            return Load::Cancelled;
        place(*r);
        // Clears any raster left by an earlier load, as a DXF supplies only a recorded picture.
        m_image->image = QImage();
        m_image->picture = picture;
        m_image->pictureRect = rect;
        return Load::Placed;
    }
    // A file no reader could take at all is told of; a section file that names no picture, or
    // whose picture does not decode, is passed over as before.
    const auto refused = [failure](const Error &e) {
        if (failure)
            *failure = e;
        return Load::Failed;
    };
    if (ext == QLatin1String("sec")) {
        const Expected<SectionFile> sec = ReadSectionFile(file.toStdString());
        // The kNoSectionFile code gives NotLoaded and leaves failure untouched; other read errors
        // are passed on through it.
        if (!sec)
            return sec.error().code == kNoSectionFile ? Load::NotLoaded : refused(sec.error());
        const LoadedPicture pic = LoadPlanPicture(QString::fromStdString(sec->picture.string()));
        if (!pic.error.message.empty())
            return refused(pic.error);
        if (!pic.ok)
            return Load::NotLoaded;
        // The section file brings its own corners, so the callback is not asked.
        place({sec->corners.x1, sec->corners.z1, sec->corners.x2, sec->corners.z2});
        m_image->image = pic.image;
        m_image->picture = pic.picture;
        m_image->pictureRect = pic.rect;
        return Load::Placed;
    }
    const LoadedPicture pic = LoadPlanPicture(file);
    if (!pic.error.message.empty())
        return refused(pic.error);
    if (!pic.ok)
        return Load::Unreadable;
    // The layout is refreshed before the axis limits are read for the prefill. Vertical values are
    // offered in displayed form and converted back after the answer; horizontal values pass
    // unchanged.
    m_chart.relayout();
    const plot::Axis &h = m_chart.bottomAxis();
    const plot::Axis &v = m_chart.leftAxis();
    std::optional<std::array<double, 4>> r =
        asked({h.Minimum, v.displayValue(v.Minimum), h.Maximum, v.displayValue(v.Maximum)});
    if (!r)
        return Load::Cancelled;
    (*r)[1] = v.valueFromDisplay((*r)[1]);
    (*r)[3] = v.valueFromDisplay((*r)[3]);
    place(*r);
    m_image->image = pic.image;
    m_image->picture = pic.picture;
    m_image->pictureRect = pic.rect;
    return Load::Placed;
}

void PlanBackground::takeIsolinePicture(IsolineImages &isolines)
{
    const IsolineImages::Target t = isolines.targetOf(m_chart);
    if (!t.image)
        return;
    // The source image and its corners are switched off so that the picture does not show twice.
    t.image->active = false;
    t.corners->active = false;
    place({t.image->x1, t.image->y1, t.image->x2, t.image->y2});
    m_image->image = t.image->image;
    m_image->picture = t.image->picture;
    m_image->pictureRect = t.image->pictureRect;
    // place() has switched the item on; this switches it off again if the source holds neither an
    // image nor a picture.
    m_image->active = !t.image->image.isNull() || !t.image->picture.isNull();
    m_chart.update();
}

PlanBackground::VisiblePlan PlanBackground::visiblePlan()
{
    m_chart.relayout();
    const QRectF plot = m_chart.data().layout().plotRect;
    const plot::Axis &h = m_chart.bottomAxis();
    const plot::Axis &v = m_chart.leftAxis();
    VisiblePlan out;
    // The edges are given in axis values, the size below in pixels. The absolute difference keeps
    // the size positive whichever way an axis runs.
    out.left = h.pixelToValue(plot.left());
    out.right = h.pixelToValue(plot.right());
    out.top = v.pixelToValue(plot.top());
    out.bottom = v.pixelToValue(plot.bottom());
    out.width = int(std::lround(std::fabs(h.IEndPos() - h.IStartPos())));
    out.height = int(std::lround(std::fabs(v.IEndPos() - v.IStartPos())));
    return out;
}

// Expects a plan from visiblePlan(), whose edges become the area. The recorded picture is cleared
// so that only the given image remains.
void PlanBackground::placeOverPlan(const VisiblePlan &plan, const QImage &picture)
{
    place({plan.left, plan.top, plan.right, plan.bottom});
    m_image->image = picture;
    m_image->picture = QPicture();
    m_chart.update();
}

} // namespace kestrane
