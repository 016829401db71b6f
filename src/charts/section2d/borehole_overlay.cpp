/*
 * Draws boreholes over a section chart: kind 0 as a curve with a caption point, kinds 1 to 3 as
 * column pictures painted row by row. create makes one item per borehole at the same index, and
 * draw places the items in view and stores the list and context that later repaints use. A column
 * is repainted by draw and also when its image reports a new size. Mouse moves look up a layer
 * hint in the kind 2 columns. The overlay keeps a pointer to the caller's list, which must stay
 * alive until clear or the next draw.
 */
#include "charts/section2d/borehole_overlay.h"

#include <QFont>
#include <QPainter>
#include <QToolTip>

#include <array>
#include <cmath>

#include "charts/plot/chart.h"
#include "charts/plot/colors.h"
#include "charts/plot/image_item.h"
#include "charts/plot/series.h"

namespace kestrane {

namespace {

constexpr int kOwnPatterns = 49;

QColor windowsColor(int c)
{
    const Rgb rgb = WindowsColor(c);
    return QColor(rgb.r, rgb.g, rgb.b);
}

double reliefAt(const BoreholeDrawContext &c, double position)
{
    return c.reliefDepth ? c.reliefDepth(position) : 0.0;
}

} // namespace

// Gives an 8 by 8 picture for codes 8 to 56, where bit x of rows[y] is the pixel in column x.
// Other codes give eight empty rows. Code 30, for example, has n = 22, so family 3 and variant k =
// 1.
std::array<unsigned char, 8> BoreholePatternBits(int code)
{
    std::array<unsigned char, 8> rows{};
    const int n = code - 8;
    if (n < 0 || n >= kOwnPatterns)
        return rows;
    // Seven families of seven: dots, lines, dashes, checks, bricks, waves, crosses, each at
    // seven spacings or offsets, so that every code has its own picture.
    const int family = n / 7;
    const int k = n % 7;
    for (int y = 0; y < 8; ++y) {
        unsigned bits = 0;
        for (int x = 0; x < 8; ++x) {
            bool on = false;
            switch (family) {
            // The column step runs over 2 to 4 and the row step over 2 to 4: k = 4 puts a dot at
            // every third column and every third row.
            case 0: on = (x % (k % 3 + 2) == 0) && (y % (k / 3 + 2) == 0); break;
            case 1: on = ((x + y * (k + 1)) % 8) == 0; break;
            // Dashes are 2 pixels long for k up to 3 and 3 pixels long from k = 4.
            case 2: on = (y % 4 == k % 4) && ((x + k) % 4 < 2 + k / 4); break;
            // The checks are k % 2 + 1 wide and k / 2 % 4 + 1 high, so k = 5 gives cells 2 wide
            // and 3 high.
            case 3: on = ((x / (k % 2 + 1) + y / (k / 2 % 4 + 1)) % 2) == 0; break;
            // Full lines at rows 0 and 4, with one upright joint per course. The joint moves by
            // half a tile in the lower course: for k = 6 it is in column 6, then in column 2.
            case 4: on = y % 4 == 0 || (x == ((y / 4) % 2 ? (k + 4) % 8 : k)); break;
            // The sine has a period of 8 columns, so the wave joins up when tiles repeat. Its row
            // runs from 0 to 6.
            case 5: on = y == int(3.5 + 3 * std::sin((x + k) * 3.14159265 / 4)) % 8; break;
            default: on = (x == k) || (y == (k + 3) % 8) || (x == (k + 4) % 8 && y % 2 == 0); break;
            }
            if (on)
                bits |= 1u << x;
        }
        rows[std::size_t(y)] = static_cast<unsigned char>(bits);
    }
    return rows;
}

// Codes 0 to 7 map to Qt's own brush styles, codes 8 to 56 to a tile made from
// BoreholePatternBits, and the rest to a solid fill.
QBrush BoreholePatternBrush(int code, const QColor &color)
{
    static const Qt::BrushStyle hatches[] = {
        Qt::SolidPattern, Qt::SolidPattern, Qt::HorPattern,   Qt::VerPattern,
        Qt::FDiagPattern, Qt::BDiagPattern, Qt::CrossPattern, Qt::DiagCrossPattern};
    if (code >= 0 && code < 8)
        return QBrush(color, hatches[code]);
    if (code < 8 || code >= 8 + kOwnPatterns)
        return QBrush(color, Qt::SolidPattern);
    QImage tile(8, 8, QImage::Format_RGB32);
    const auto bits = BoreholePatternBits(code);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x)
            tile.setPixel(x, y, (bits[std::size_t(y)] >> x) & 1 ? color.rgb() : qRgb(255, 255, 255));
    return QBrush(tile);
}

// Paints one borehole into the picture, asking rowDepth for the depth of each pixel row. Rows
// outside the samples or without a value stay white and end up transparent. The picture comes back
// in a format with alpha, whatever format it had.
void PaintBoreholeColumn(QImage &picture, const carotagedata &b, const DrawLimits &limits,
                         const BoreholeDrawContext &context,
                         const std::function<double(int row)> &rowDepth)
{
    picture.fill(Qt::white);
    if (picture.isNull())
        return;
    QPainter p(&picture);
    const int width = picture.width();
    const arofcomplexM &s = b.shownsamples;
    int previousPattern = -1;
    bool first = true;
    for (int y = 0; y < picture.height(); ++y) {
        const double d = rowDepth(y);
        const int k = SampleInterval(s, d);
        if (k < 0)
            continue;
        if (b.kind == 2) {
            const int color = IntervalCode(b.colors, s, k, d);
            const int pattern = IntervalCode(b.patterns, s, k, d);
            p.fillRect(QRect(0, y, width, 1), Qt::white);
            // Each fill is one pixel high. The common origin makes the strips continue the same
            // tile from row to row instead of starting it anew.
            p.setBrushOrigin(0, 0);
            p.fillRect(QRect(0, y, width, 1), BoreholePatternBrush(pattern, windowsColor(color)));
            // A black line marks the top of the first layer and each change of pattern. A change
            // of colour alone draws no line.
            if (first || pattern != previousPattern)
                p.fillRect(QRect(0, y, width, 1), Qt::black);
            previousPattern = pattern;
            first = false;
            continue;
        }
        double v = IntervalValue(s, k, d);
        if (isMissing(v))
            continue;
        QColor color;
        if (b.kind == 3 && b.dataindex == context.method) {
            // Values on a log scale are stored as logarithms, while valueColor is given the plain
            // value.
            if (b.logscale)
                v = std::exp(v);
            color = context.valueColor ? context.valueColor(v) : QColor(Qt::gray);
        } else {
            const int size = int(context.paletteColors.size());
            const int index = PaletteIndex(v, limits, context.colorSteps, size);
            // With an empty palette the index is not used and the row is grey.
            color = size ? windowsColor(context.paletteColors[std::size_t(index)]) : QColor(Qt::gray);
        }
        p.fillRect(QRect(0, y, width, 1), color);
    }
    p.setPen(Qt::black);
    p.setBrush(Qt::NoBrush);
    p.drawRect(0, 0, width - 1, picture.height() - 1);
    if (!b.caption.empty()) {
        QFont font(QStringLiteral("DejaVu Sans"));
        font.setPixelSize(9);
        p.setFont(font);
        const QString text = QString::fromStdString(b.caption);
        const QRect r(1, 1, p.fontMetrics().horizontalAdvance(text) + 2, p.fontMetrics().height());
        p.fillRect(r, Qt::yellow);
        p.setPen(Qt::blue);
        p.drawText(r, Qt::AlignLeft | Qt::AlignTop, text);
    }
    // The painter has to let go of the picture before it is replaced by its converted copy.
    p.end();
    // White is the transparent colour: the section shows through blank rows and white pattern
    // pixels.
    picture = picture.convertToFormat(QImage::Format_ARGB32);
    // The test ignores alpha and takes pure white wherever it comes from, so a layer coloured
    // 0xFFFFFF vanishes as well.
    for (int y = 0; y < picture.height(); ++y) {
        auto *line = reinterpret_cast<QRgb *>(picture.scanLine(y));
        for (int x = 0; x < picture.width(); ++x)
            if ((line[x] & 0xFFFFFF) == 0xFFFFFF)
                line[x] = 0;
    }
}

BoreholeOverlay::BoreholeOverlay(plot::Chart &chart) : m_chart(&chart)
{
    // The chart is the connection's context and can outlive this object, while the lambda uses
    // this. The handle is therefore kept, and the destructor disconnects it.
    m_hover = QObject::connect(&chart, &plot::Chart::mouseMoved, &chart,
                               [this](plot::ChartMouseEvent *e) {
                                   const QString hint = layerHintAt(e->pos);
                                   if (!hint.isEmpty())
                                       QToolTip::showText(m_chart->mapToGlobal(e->pos), hint,
                                                          m_chart);
                               });
}

BoreholeOverlay::~BoreholeOverlay()
{
    QObject::disconnect(m_hover);
    clear();
}

// Takes the overlay's series and images out of the chart and forgets the borehole list, which also
// stops hints and repaints until the next draw. Without a chart only the records are dropped.
void BoreholeOverlay::clear()
{
    for (const Item &item : m_chart ? m_items : std::vector<Item>()) {
        if (item.series)
            (void)m_chart->data().takeSeries(item.series);
        if (item.caption)
            (void)m_chart->data().takeSeries(item.caption);
        if (item.image)
            (void)m_chart->data().takeImage(item.image);
    }
    m_items.clear();
    m_boreholes = nullptr;
}

void BoreholeOverlay::create(const arcar &boreholes)
{
    clear();
    if (!m_chart)
        return;
    m_items.resize(boreholes.size());
    for (std::size_t k = 0; k < boreholes.size(); ++k) {
        const carotagedata &b = boreholes[k];
        Item &item = m_items[k];
        if (b.kind == 0) {
            auto *s = m_chart->data().addSeries<plot::LineSeries>();
            s->pointer.visible = false;
            s->color = b.color;
            s->showInLegend = false;
            s->NoSettings = true;
            s->NoClick = true;
            item.series = s;
            // Marks show every point's value without a label: the caption has its own point.
            auto *c = m_chart->data().addSeries<plot::PointSeries>();
            c->pointer.visible = false;
            c->marks.visible = true;
            c->marks.style = plot::MarksStyle::Label;
            c->showInLegend = false;
            c->NoSettings = true;
            c->NoClick = true;
            item.caption = c;
        } else if (b.kind >= 1 && b.kind <= 3) {
            plot::ImageItem *image = m_chart->data().addImage();
            // Stays inactive until draw has given it an area.
            image->active = false;
            // The callback captures the index rather than a pointer to the item. Between create
            // and the end of its caller's setup m_boreholes is null, and a size change is then
            // ignored.
            image->OnSizeChanged = [this, k](plot::ImageItem &, QSize size) {
                if (m_boreholes && k < m_items.size())
                    paintColumn(k, size);
            };
            item.image = image;
        }
    }
}

void BoreholeOverlay::paintColumn(std::size_t index, QSize size)
{
    if (!m_boreholes || index >= m_boreholes->size() || !m_chart)
        return;
    const carotagedata &b = (*m_boreholes)[index];
    plot::ImageItem &image = *m_items[index].image;
    const plot::Axis &v = m_chart->data().axis(image.vertAxis);
    // At least one pixel each way, since a QImage of zero size would be null.
    image.image = QImage(size.expandedTo({1, 1}), QImage::Format_RGB32);
    PaintBoreholeColumn(image.image, b, m_items[index].limits, m_context, [&](int row) {
        // Samples the middle of the pixel row. layerHintAt subtracts the same y1, so the hint
        // matches the layer painted under the mouse.
        return image.rowToValue(row + 0.5, v) - image.y1;
    });
}

void BoreholeOverlay::draw(arcar &boreholes, double a, double limitB,
                           const BoreholeDrawContext &context)
{
    // Items are rebuilt only when the number of boreholes changes; at an equal number the existing
    // ones are reused.
    if (boreholes.size() != m_items.size())
        create(boreholes);
    m_boreholes = &boreholes;
    m_context = context;
    if (boreholes.empty() || !m_chart)
        return;
    m_chart->relayout();
    const double range = std::fabs(a - limitB);
    std::vector<bool> handled(boreholes.size());
    // The flags for the whole list are set before the main loop because BoreholeLimits gets all of
    // them for each borehole.
    for (std::size_t k = 0; k < boreholes.size(); ++k)
        handled[k] = BoreholeInView(boreholes[k], a, limitB);
    for (std::size_t k = 0; k < boreholes.size(); ++k) {
        if (!handled[k])
            continue;
        carotagedata &b = boreholes[k];
        Item &item = m_items[k];
        SetBoreholeBand(b, range);
        item.limits = BoreholeLimits(boreholes, k, handled);
        const double relief = reliefAt(context, b.position);
        if (item.series) {
            const bool turned = b.angle != 0.0 && !isMissing(b.angle);
            // An upright curve that already has one point per sample is kept as it is; a turned
            // one is rebuilt at each draw. A missing angle counts as upright.
            if (turned || item.series->count() != int(b.shownsamples.size())) {
                item.series->clear();
                item.series->color = b.color;
                const arofcomplexM pts = CurvePoints(b, item.limits, relief);
                for (const complexM &pt : pts)
                    item.series->addXY(pt.re, pt.im);
                item.caption->clear();
                if (!pts.empty() && !b.caption.empty())
                    item.caption->addXY(pts[0].re, pts[0].im, QString::fromStdString(b.caption));
            }
        } else if (item.image && !b.shownsamples.empty()) {
            // With relief 12 and samples from 0 to 30, the column covers 12 to 42 when it hangs
            // from the relief, and 0 to 30 otherwise.
            const double top = context.columnsOnRelief ? relief : 0.0;
            plot::ImageItem &image = *item.image;
            image.setArea(b.bandleft, top + b.shownsamples.front().re, b.bandright,
                          top + b.shownsamples.back().re);
            image.drawAfterSeries = context.drawAfterSeries;
            image.active = true;
            const plot::Axis &h = m_chart->data().axis(image.horizAxis);
            const plot::Axis &v = m_chart->data().axis(image.vertAxis);
            // Has to come after the area and the limits are set: the pixel size follows from the
            // area, and the painting reads the limits.
            paintColumn(k, image.pixelSize(h, v));
        }
    }
    m_chart->update();
}

QString BoreholeOverlay::layerHintAt(const QPoint &pixel)
{
    if (!m_boreholes || !m_chart)
        return {};
    for (std::size_t k = 0; k < m_items.size() && k < m_boreholes->size(); ++k) {
        plot::ImageItem *image = m_items[k].image;
        carotagedata &b = (*m_boreholes)[k];
        if (!image || !image->active || b.kind != 2)
            continue;
        const plot::Axis &h = m_chart->data().axis(image->horizAxis);
        const plot::Axis &v = m_chart->data().axis(image->vertAxis);
        if (!image->screenRect(h, v).contains(QPointF(pixel)))
            continue;
        const double depth = v.pixelToValue(pixel.y()) - image->y1;
        const auto hint = LayerHint(b, depth);
        // The first column under the mouse decides: if it has no hint, later columns at the same
        // place are not tried.
        return hint ? QString::fromStdString(*hint) : QString();
    }
    return {};
}

} // namespace kestrane
