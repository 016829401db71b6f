#include "charts/plot/plan_picture.h"

#include <QFileInfo>
#include <QImageReader>
#include <QPainter>
#include <QPainterPath>
#include <QSvgRenderer>

#include <cmath>

#include "charts/contour/pseudo_section.h"
#include "charts/grad_palette.h"
#include "views/dxf_drawing.h"

namespace kestrane {

namespace {

constexpr int rgb(int r, int g, int b) { return r | (g << 8) | (b << 16); }

} // namespace

LoadedPicture LoadPlanPicture(const QString &file)
{
    LoadedPicture out;
    if (QFileInfo(file).suffix().compare(QStringLiteral("svg"), Qt::CaseInsensitive) == 0) {
        QSvgRenderer svg(file);
        if (!svg.isValid())
            return out;
        QRectF box = svg.viewBoxF();
        if (box.isEmpty())
            box = QRectF(QPointF(0, 0), QSizeF(svg.defaultSize()));
        if (box.isEmpty())
            return out;
        QPainter p(&out.picture);
        svg.render(&p, box);
        p.end();
        out.rect = box;
        out.ok = true;
        return out;
    }
    QImageReader reader(file);
    // Pictures larger than this many pixels are refused rather than allocated.
    constexpr qint64 kMaxPixels = 200'000'000;
    const QSize size = reader.size();
    if (size.isValid() && qint64(size.width()) * size.height() > kMaxPixels)
        return out;
    out.image = reader.read();
    out.ok = !out.image.isNull();
    return out;
}

QPicture DxfPicture(const DxfDrawing &d, QRectF &rect)
{
    QPicture picture;
    QPainter p(&picture);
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
        p.translate(t.x, -t.y);
        p.rotate(-t.angle);
        p.scale(t.height / 100.0, t.height / 100.0);
        p.drawText(QPointF(0, 0), QString::fromStdString(t.text));
        p.restore();
    }
    p.end();
    rect = QRectF(QPointF(d.minx, -d.maxy), QPointF(d.maxx, -d.miny));
    return picture;
}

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

} // namespace kestrane
