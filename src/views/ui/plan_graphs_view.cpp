/*
 * Draws graphs along survey lines as coloured bands on a plan chart, with their settings dialog.
 * BuildGraphSeries sets the axes and makes one series per line. At each chart draw the picture's
 * hook calls render, which gathers the active series and has RenderPlanBands rasterise their bands
 * into an image for the visible area; drawOverlays then adds line labels and the colour bar. The
 * shared state is m_s, so wheel, clicks and settings just change it or the series colours and
 * request a redraw. Entry i of m_series, m_s.lines and sources must mean the same line.
 */
#include "views/ui/plan_graphs_view.h"

#include <QCheckBox>
#include <QColorDialog>
#include <QFontMetricsF>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QSpinBox>
#include <QTabWidget>
#include <QVBoxLayout>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>

#include "charts/plot/chart.h"
#include "charts/plot/colors.h"
#include "charts/raster/triangle_raster.h"
#include "numerics/number_text.h"

namespace kestrane {

namespace {

// 0xAARRGGBB of a TColor with an alpha.
std::uint32_t argb(int color, int alpha)
{
    // The colour has red in its low byte while the result has blue there, so the two swap places:
    // colour 0x0000FF with alpha 128 becomes 0x80FF0000.
    const std::uint32_t r = std::uint32_t(color) & 0xFF;
    const std::uint32_t g = (std::uint32_t(color) >> 8) & 0xFF;
    const std::uint32_t b = (std::uint32_t(color) >> 16) & 0xFF;
    return (std::uint32_t(alpha) << 24) | (r << 16) | (g << 8) | b;
}

// Source over destination for non-premultiplied ARGB pixels.
std::uint32_t over(std::uint32_t src, std::uint32_t dst)
{
    const double sa = double(src >> 24) / 255.0;
    if (sa >= 1.0)
        return src;
    const double da = double(dst >> 24) / 255.0;
    const double oa = sa + da * (1.0 - sa);
    // With both pixels fully transparent there is no colour to weigh, and the division by oa below
    // would fail.
    if (oa <= 0.0)
        return 0;
    std::uint32_t out = std::uint32_t(std::lround(oa * 255.0)) << 24;
    for (int shift : {16, 8, 0}) {
        const double sc = double((src >> shift) & 0xFF);
        const double dc = double((dst >> shift) & 0xFF);
        // Each colour is weighted by its own alpha and divided by the joint alpha, as the pixels
        // are not premultiplied. 0x80FF0000 over opaque white gives green 255 * (1 - 128/255) =
        // 127, thus 0xFFFF7F7F.
        const double c = (sc * sa + dc * da * (1.0 - sa)) / oa;
        out |= std::uint32_t(std::clamp(std::lround(c), 0L, 255L)) << shift;
    }
    return out;
}

QString numberText(double v) { return QString::fromStdString(ValueToStr(v, 3, true)); }

} // namespace

// Bands are painted in list order, later ones over earlier ones. The toPixel function must return
// pixels of this image, not of the chart. An empty size gives a null image, and a null line or one
// with fewer than two points is skipped.
QImage RenderPlanBands(const setting &s, const std::vector<BandLine> &lines, QSize size,
                       const std::function<QPointF(double, double)> &toPixel, double h, double u)
{
    if (size.isEmpty())
        return {};
    // This format is not premultiplied, which the blending in over() relies on.
    QImage image(size, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    // Transparency is in percent: 0 gives alpha 255, 50 gives 128 and 100 gives 0.
    const int alpha = int(std::lround(255.0 * (1.0 - std::clamp(s.transparency, 0, 100) / 100.0)));
    // The canvas writes straight into the image's pixels, with the row stride counted in pixels,
    // not bytes. Do not copy the image inside the loop: the painter below would then detach it,
    // and later bands would land in the old buffer.
    const raster::Canvas canvas{reinterpret_cast<std::uint32_t *>(image.bits()), image.width(),
                                image.height(), image.bytesPerLine() / 4};
    std::array<std::uint32_t, 256> texels{};
    for (std::size_t k = 0; k < texels.size(); ++k)
        texels[k] = argb(s.colortable[k], alpha);
    for (const BandLine &band : lines) {
        if (!band.line || band.line->size() < 2)
            continue;
        const std::vector<BandPolygon> polygons = BandPolygons(*band.line, s.origin, s.scale, h, u);
        std::vector<raster::Vertex<1>> v;
        for (const BandPolygon &poly : polygons) {
            v.clear();
            for (const BandVertex &b : poly.v) {
                const QPointF p = toPixel(b.x, b.y);
                v.push_back({p.x(), p.y(), {BandTexCoord(b.value, s.origin, s.minimum, s.maximum)}});
            }
            // The polygon is filled as a fan around its first vertex: four corners give the
            // triangles 0-1-2 and 0-2-3. Fewer than three vertices draw nothing.
            for (std::size_t k = 1; k + 1 < v.size(); ++k) {
                raster::fillTriangle(v[0], v[k], v[k + 1], canvas.width, canvas.height,
                                     [&](int x, int y, const std::array<double, 1> &t) {
                                         // The texture coordinate is interpolated per pixel and
                                         // the colour looked up afterwards, so colours follow the
                                         // table between vertices. A coordinate of 1.0 gives 256
                                         // and is clamped to the last entry, 255; a value that is
                                         // not finite takes entry 0.
                                         const double texel = std::floor(t[0] * 256.0);
                                         const int i = std::isfinite(texel)
                                                           ? int(std::clamp(texel, 0.0, 255.0))
                                                           : 0;
                                         std::uint32_t &px = canvas.row(y)[x];
                                         px = over(texels[std::size_t(i)], px);
                                     });
            }
        }
        if (!band.outline)
            continue;
        // The outline traces the pushed curve and the line's own track.
        QPainter p(&image);
        p.setRenderHint(QPainter::Antialiasing, false);
        // Width 0 is a cosmetic pen, one pixel wide. The outline shares the fill's alpha, so it
        // fades with the transparency setting.
        p.setPen(QPen(plot::toQColor(band.color, alpha), 0));
        for (const BandPolygon &poly : polygons) {
            for (const std::array<int, 2> &e : BandOutline(poly)) {
                const BandVertex &a = poly.v[std::size_t(e[0])];
                const BandVertex &b = poly.v[std::size_t(e[1])];
                p.drawLine(toPixel(a.x, a.y), toPixel(b.x, b.y));
            }
        }
    }
    return image;
}

PlanLineSeries::PlanLineSeries()
{
    // Black also marks a line as not selected; SeriesClick tests for it.
    pointer.visible = false;
    color = plot::kColorBlack;
}

// --- "Settings" ---------------------------------------------------------------------------------

PlanGraphsSettingsDialog::PlanGraphsSettingsDialog(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("Tgrsetfr"));
    setWindowTitle(tr("Settings"));
    auto *tabs = new QTabWidget(this);
    auto *page = new QWidget(tabs);
    tabs->addTab(page, tr("Graphics"));
    auto *grid = new QGridLayout;
    const QString captions[kPlanKeys] = {tr("Min color"),    tr("1/2 color"), tr("Middle color"),
                                         tr("Middle color"), tr("2/3 color"), tr("Max color")};
    for (int k = 0; k < kPlanKeys; ++k) {
        keyBoxes[std::size_t(k)] = new QCheckBox(page);
        colorButtons[std::size_t(k)] = new QPushButton(page);
        colorButtons[std::size_t(k)]->setFixedWidth(40);
        grid->addWidget(keyBoxes[std::size_t(k)], k, 0);
        grid->addWidget(new QLabel(captions[k], page), k, 1);
        grid->addWidget(colorButtons[std::size_t(k)], k, 2);
        // The function chooseColor is looked up at the click, so it can be assigned later, as
        // below, or replaced.
        connect(colorButtons[std::size_t(k)], &QPushButton::clicked, this, [this, k] {
            const int c = chooseColor(m_colors[std::size_t(k)]);
            setButtonColor(k, c);
        });
    }
    auto *form = new QFormLayout;
    minEdit = new QLineEdit(page);
    maxEdit = new QLineEdit(page);
    originEdit = new QLineEdit(page);
    scaleEdit = new QLineEdit(page);
    transparencySpin = new QSpinBox(page);
    transparencySpin->setRange(0, 100);
    form->addRow(tr("Min value"), minEdit);
    form->addRow(tr("Max value"), maxEdit);
    form->addRow(tr("Origin"), originEdit);
    form->addRow(tr("Scale"), scaleEdit);
    form->addRow(tr("Transparency"), transparencySpin);
    auto *row = new QHBoxLayout(page);
    row->addLayout(grid);
    row->addLayout(form);
    auto *outer = new QVBoxLayout(this);
    outer->addWidget(tabs);
    // A cancelled colour dialog returns the current colour, which leaves the key as it was.
    chooseColor = [this](int current) {
        const QColor c = QColorDialog::getColor(plot::toQColor(current), this);
        return c.isValid() ? plot::fromQColor(c) : current;
    };
}

// The dialog's result is read from m_colors and the style sheet is only what the user sees, so
// both must change together.
void PlanGraphsSettingsDialog::setButtonColor(int key, int color)
{
    m_colors[std::size_t(key)] = color;
    colorButtons[std::size_t(key)]->setStyleSheet(
        QStringLiteral("background-color: %1").arg(plot::toQColor(color).name()));
}

void PlanGraphsSettingsDialog::showSettings(const PlanGraphSettings &s)
{
    for (int k = 0; k < kPlanKeys; ++k) {
        keyBoxes[std::size_t(k)]->setChecked(s.keyswitches[std::size_t(k)]);
        setButtonColor(k, s.keycolors[std::size_t(k)]);
    }
    minEdit->setText(numberText(s.minimum));
    maxEdit->setText(numberText(s.maximum));
    originEdit->setText(numberText(s.origin));
    scaleEdit->setText(numberText(s.scale));
    transparencySpin->setValue(s.transparency);
    // Removes error marks that a refused close may have left.
    for (QLineEdit *e : {minEdit, maxEdit, originEdit, scaleEdit})
        e->setStyleSheet({});
}

// Reads the controls as they stand, without checking them; done() does the check. The numbers come
// from the edit texts, so even untouched fields return the value as printed.
PlanGraphSettings PlanGraphsSettingsDialog::settings() const
{
    PlanGraphSettings s;
    for (int k = 0; k < kPlanKeys; ++k) {
        s.keyswitches[std::size_t(k)] = keyBoxes[std::size_t(k)]->isChecked();
        s.keycolors[std::size_t(k)] = m_colors[std::size_t(k)];
    }
    const auto value = [](const QLineEdit *e) { return StrToValue(e->text().toStdString()); };
    s.minimum = value(minEdit);
    s.maximum = value(maxEdit);
    s.origin = value(originEdit);
    s.scale = value(scaleEdit);
    s.transparency = transparencySpin->value();
    return s;
}

// QDialog routes accepting, rejecting, Escape and the window's close button through here. A field
// that fails the check keeps the dialog open whatever the result code, so exec() returns only with
// settings that passed.
void PlanGraphsSettingsDialog::done(int result)
{
    QLineEdit *bad = nullptr;
    switch (CheckPlanSettings(settings())) {
    case PlanSettingsField::Minimum: bad = minEdit; break;
    case PlanSettingsField::Maximum: bad = maxEdit; break;
    case PlanSettingsField::Origin: bad = originEdit; break;
    case PlanSettingsField::Scale: bad = scaleEdit; break;
    case PlanSettingsField::None: break;
    }
    // All marks are cleared first, so a field corrected since the last attempt loses its colour
    // even when another one is now refused.
    for (QLineEdit *e : {minEdit, maxEdit, originEdit, scaleEdit})
        e->setStyleSheet({});
    if (bad) {
        bad->setStyleSheet(QStringLiteral("background-color: #ffc0c0"));
        bad->setFocus();
        bad->selectAll();
        return;
    }
    QDialog::done(result);
}

// --- the graphs on the chart --------------------------------------------------------------------

PlanGraphs::PlanGraphs(plot::Chart &chart, QObject *parent) : QObject(parent), m_chart(chart)
{
    if (const QScreen *screen = QGuiApplication::primaryScreen())
        screenSize = screen->size();
    // Without a usable screen a fixed size stands in, since ComputeGraphRange needs one.
    if (screenSize.isEmpty())
        screenSize = QSize(1920, 1080);

    plot::ChartData &d = chart.data();
    d.legend.visible = true;
    d.legend.checkBoxes = true;
    d.legend.font.size = 7;
    d.color = plot::kColorWhite;
    d.AxisBehind = false;
    d.leftAxis().titleCaption = tr("Y, m");
    d.bottomAxis().titleCaption = tr("X, m");
    d.leftAxis().LabelsSeparation = 30;
    d.bottomAxis().LabelsSeparation = 30;
    d.bottomAxis().LabelStyle = plot::AxisLabelStyle::Value;

    m_picture = d.addImage();
    m_picture->active = false;
    // The image is made on demand while the chart draws, so a zoom or a changed setting needs no
    // more than a chart update.
    m_picture->OnBeforeDraw = [this](QPainter &, plot::ImageItem &item) { render(item); };
    // This series only carries the two corners of the picture rectangle, which render() reads
    // back. It is hidden from the legend and from clicks, so it never gets in the way of the
    // lines.
    m_extent = d.addSeries<plot::PointSeries>();
    m_extent->pointer.visible = false;
    m_extent->showInLegend = false;
    m_extent->NoClick = true;
    m_extent->NoSettings = true;
    d.OnAfterDraw = [this](QPainter &p, plot::ChartData &) { drawOverlays(p); };

    // The filter lets the wheel change the graph scale before the chart itself sees the event.
    chart.installEventFilter(this);
    connect(&chart, &plot::Chart::seriesClicked, this, &PlanGraphs::SeriesClick);
    connect(&chart, &plot::Chart::mousePressed, this, &PlanGraphs::mouseDown);
    connect(&chart, &plot::Chart::legendChecked, this, [this](plot::Series *) { LegendCheckChanged(); });
}

// The chart must still exist at this point, because its hooks and event filter are removed through
// it.
PlanGraphs::~PlanGraphs()
{
    // The chart may outlive these graphs: its hooks must not call back.
    m_chart.data().OnAfterDraw = nullptr;
    if (m_chart.data().imageCount() > 0 && m_picture)
        m_picture->OnBeforeDraw = nullptr;
    m_chart.removeEventFilter(this);
}

void PlanGraphs::ComputeGraphRange()
{
    // The range is computed for the screen size, not the chart's, so resizing the window does not
    // change it.
    m_s.ComputeGraphRange(screenSize.width(), screenSize.height());
}

// Call this after the lines in m_s change; it replaces the chart's line series and resets the
// axes. Changes of scale, colours or limits only need RenderGraphs.
void PlanGraphs::BuildGraphSeries()
{
    plot::ChartData &d = m_chart.data();
    const PlanGraphAxes a = m_s.GraphAxes();
    d.bottomAxis().setMinMax(a.bottomMin, a.bottomMax);
    d.leftAxis().setMinMax(a.leftMin, a.leftMax);
    m_extent->clear();
    m_extent->addXY(a.pictureX1, a.pictureY1);
    m_extent->addXY(a.pictureX2, a.pictureY2);
    m_extent->active = true;
    m_picture->active = true;

    // The pointers in m_series do not own the series, so the list is cleared once the chart has
    // removed them.
    for (PlanLineSeries *s : m_series)
        d.removeSeries(s);
    m_series.clear();
    // One angle per line, starting at 0; drawOverlays keeps the last usable angle here.
    m_labelAngles.assign(m_s.lines.size(), 0);
    for (std::size_t i = 0; i < m_s.lines.size(); ++i) {
        auto *s = d.addSeries<PlanLineSeries>();
        s->title = i < m_s.names.size() ? QString::fromStdString(m_s.names[i]) : QString();
        s->color = plot::kColorBlack;
        for (const PlanPoint &p : m_s.lines[i])
            s->addXY(p.x, p.y);
        m_series.push_back(s);
    }
    m_chart.update();
}

void PlanGraphs::RenderGraphs() { m_chart.update(); }

void PlanGraphs::ResizePicture() { m_chart.update(); }

// Runs inside the chart's drawing, before the picture is painted. It sets the item's area and
// image and stores the current plan units per pixel in m_s.
void PlanGraphs::render(plot::ImageItem &item)
{
    const plot::ChartData &d = m_chart.data();
    const plot::Axis &h = d.axis(item.horizAxis);
    const plot::Axis &v = d.axis(item.vertAxis);
    // Cleared first, so that every early return below leaves no outdated picture.
    item.image = QImage();
    if (m_extent->count() < 2 || m_series.empty())
        return;
    // Only the visible part of the picture rectangle is rendered: a deep zoom stays small.
    const double hlo = std::min(h.workingMinimum(), h.workingMaximum());
    const double hhi = std::max(h.workingMinimum(), h.workingMaximum());
    const double vlo = std::min(v.workingMinimum(), v.workingMaximum());
    const double vhi = std::max(v.workingMinimum(), v.workingMaximum());
    // Intersects the picture rectangle with the axis range: corners at 0 and 1000 with an axis
    // showing 400 to 600 leave 400 to 600. If nothing remains, the test below ends the rendering.
    const double xa = std::max(std::min(m_extent->xValue(0), m_extent->xValue(1)), hlo);
    const double xb = std::min(std::max(m_extent->xValue(0), m_extent->xValue(1)), hhi);
    const double ya = std::max(std::min(m_extent->yValue(0), m_extent->yValue(1)), vlo);
    const double yb = std::min(std::max(m_extent->yValue(0), m_extent->yValue(1)), vhi);
    if (!(xa < xb && ya < yb))
        return;
    // The first corner takes the larger y, so on an axis that grows upwards it is the top left of
    // the image.
    item.setArea(xa, yb, xb, ya);
    const QSize size = item.pixelSize(h, v);
    if (size.isEmpty())
        return;
    // The first corner is rounded to a whole pixel and becomes the image's origin, from which the
    // band points are measured.
    const double px1 = std::floor(h.valueToPixel(item.x1) + 0.5);
    const double py1 = std::floor(v.valueToPixel(item.y1) + 0.5);
    // On an inverted axis the second corner lies at a smaller pixel. The sign turns the offsets
    // round, so image coordinates still grow from the first corner.
    const double dx = h.valueToPixel(item.x2) >= px1 ? 1.0 : -1.0;
    const double dy = v.valueToPixel(item.y2) >= py1 ? 1.0 : -1.0;
    const double hspan = std::fabs(h.IEndPos() - h.IStartPos());
    const double vspan = std::fabs(v.IEndPos() - v.IStartPos());
    if (hspan <= 0 || vspan <= 0)
        return;
    // Plan units per screen pixel: 500 units shown across 250 pixels give 2.
    m_s.hunits = (hhi - hlo) / hspan;
    m_s.vunits = (vhi - vlo) / vspan;
    std::vector<BandLine> bands;
    // Goes through the chart's series rather than m_series because SeriesClick moves the chosen
    // one to the end of the chart's list, and its band has to be painted last.
    for (int i = 0; i < d.seriesCount(); ++i) {
        const auto *s = dynamic_cast<const PlanLineSeries *>(d.series(i));
        if (!s || !s->active)
            continue;
        // The chart's order can differ from that of m_s.lines, so the line is found through the
        // series' place in m_series.
        const auto it = std::find(m_series.begin(), m_series.end(), s);
        const std::size_t line = std::size_t(it - m_series.begin());
        if (line >= m_s.lines.size())
            continue;
        const bool outline = s->linePen.visible && s->linePen.style != plot::PenStyle::Clear;
        bands.push_back({&m_s.lines[line], s->color, outline});
    }
    item.image = RenderPlanBands(
        m_s, bands, size,
        [&](double x, double y) {
            return QPointF((h.valueToPixel(x) - px1) * dx, (v.valueToPixel(y) - py1) * dy);
        },
        m_s.hunits, m_s.vunits);
}

// Runs after the chart has drawn, so labels and colour bar lie on top. The painter's state is
// saved and restored around all of it.
void PlanGraphs::drawOverlays(QPainter &p)
{
    if (m_series.empty())
        return;
    const plot::ChartData &d = m_chart.data();
    const plot::Axis &h = d.bottomAxis();
    const plot::Axis &v = d.leftAxis();
    p.save();
    // Line labels at the last station, turned along the last segment.
    QFont labelFont(QStringLiteral("DejaVu Sans"));
    labelFont.setPixelSize(9);
    p.setFont(labelFont);
    p.setPen(Qt::black);
    p.setClipRect(d.layout().plotRect);
    for (std::size_t i = 0; i < m_series.size() && i < m_s.lines.size(); ++i) {
        const PlanLine &line = m_s.lines[i];
        if (!m_series[i]->active || line.size() < 2)
            continue;
        const PlanPoint &last = line.back();
        const PlanPoint &before = line[line.size() - 2];
        const QPointF at(h.valueToPixel(last.x), v.valueToPixel(last.y));
        const QPointF prev(h.valueToPixel(before.x), v.valueToPixel(before.y));
        // When no angle comes back, the label keeps its previous one, or 0 if there was none.
        if (const auto angle = LineLabelAngle(prev.x() - at.x(), prev.y() - at.y()))
            m_labelAngles[i] = *angle;
        p.save();
        // Moving the origin to the station first makes the text turn about that point, and its
        // small offset turns with it. QPainter rotates clockwise for positive angles, hence the
        // minus sign.
        p.translate(at);
        p.rotate(-m_labelAngles[i]);
        p.drawText(QPointF(4, -2), QString::fromStdString(m_s.names[i]));
        p.restore();
    }
    // The colour bar follows the legend, not the plot area, so the plot's clip must not apply to
    // it.
    p.setClipping(false);

    // The colour bar under the legend: the band offset of the full range.
    const QRectF legend = d.layout().legendRect;
    const int m = ColorBarRows(m_s);
    if (d.legend.visible && !legend.isEmpty() && m > 0) {
        const int left = int(std::lround(legend.left()));
        const int y0 = int(std::lround(legend.bottom())) + 15;
        // Both ends count, so the bar has m + 1 rows: the maximum is labelled at its top, the
        // minimum at its bottom and the origin in the middle.
        for (int k = 0; k <= m; ++k) {
            p.setPen(plot::toQColor(m_s.colortable[std::size_t(ColorBarEntry(k, m))]));
            p.drawLine(left, y0 + k, left + 7, y0 + k);
        }
        QFont small(QStringLiteral("DejaVu Sans"));
        small.setPixelSize(8);
        p.setFont(small);
        const QFontMetricsF fm(small);
        // Halves go to the even row: from y0 = 100, m = 61 gives 130.5 and row 130, while m = 63
        // gives 131.5 and row 132.
        const int mid = int(roundHalfEven(y0 + m / 2.0));
        p.setPen(Qt::black);
        for (int y : {y0, mid, y0 + m})
            p.drawLine(left + 7, y, left + 10, y);
        const auto text = [&](double y, double value) {
            const QString s = numberText(value);
            const QRectF r(left + 12, y, fm.horizontalAdvance(s) + 2, fm.height());
            p.fillRect(r, Qt::white);
            p.drawText(r, Qt::AlignLeft | Qt::AlignTop, s);
        };
        // A short bar has no room for three texts: those in the way are left out.
        const ColorBarTexts shown = ColorBarTextsShown(m, fm.height());
        text(y0, m_s.maximum);
        if (shown.minimum)
            text(y0 + m, m_s.minimum);
        if (shown.origin)
            text(roundHalfEven(y0 + m / 2.0 - fm.height()), m_s.origin);
    }
    p.restore();
}

// Scales in equal ratios, so a step up and one down cancel: 10 goes to 12 and back to 10. The axes
// stay as they are; the new scale takes effect in the next render().
void PlanGraphs::wheelStep(bool up)
{
    m_s.scale = up ? m_s.scale * 1.2 : m_s.scale / 1.2;
    m_chart.update();
}

bool PlanGraphs::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == &m_chart && event->type() == QEvent::Wheel) {
        auto *wheel = static_cast<QWheelEvent *>(event);
        // Only the sign of the vertical movement counts, so one event is one step however far the
        // wheel turned. The flag prevents a nested step.
        if (!m_wheelBusy && wheel->angleDelta().y() != 0) {
            m_wheelBusy = true;
            wheelStep(wheel->angleDelta().y() > 0);
            m_wheelBusy = false;
        }
        // Every wheel event on the chart is consumed, also a purely horizontal one, so the chart's
        // own wheel handling does not run.
        event->accept();
        return true;
    }
    return QObject::eventFilter(watched, event);
}

void PlanGraphs::mouseDown(plot::ChartMouseEvent *e)
{
    m_chart.setFocus();
    m_wheelBusy = false;
    const QRectF legend = m_chart.data().layout().legendRect;
    // The area right of the legend's left edge and below its bottom holds the colour bar. It has
    // no far limit: with the left edge at 500 and the bottom at 120, right clicks at (510, 150)
    // and at (700, 400) both open the settings.
    if (e->button == Qt::RightButton && !legend.isEmpty() && e->pos.x() > legend.left()
        && e->pos.y() > legend.bottom()) {
        // Marked before the dialog opens, as EditSettings returns only after it is closed.
        e->handled = true;
        EditSettings();
    }
}

// Toggles the selection: a black line turns red and the others black, while a click on the red
// line leaves all black. Either way the line is announced through lineChosen, provided sources has
// an entry for it.
void PlanGraphs::SeriesClick(plot::ChartMouseEvent *e)
{
    auto *clicked = dynamic_cast<PlanLineSeries *>(e->series);
    if (!clicked)
        return;
    const auto it = std::find(m_series.begin(), m_series.end(), clicked);
    if (it == m_series.end())
        return;
    // Read before the loop below turns every line black.
    const bool wasBlack = clicked->color == plot::kColorBlack;
    for (PlanLineSeries *s : m_series)
        s->color = plot::kColorBlack;
    if (wasBlack)
        clicked->color = plot::kColorRed;
    // Drawn last, so its band lies over the others.
    plot::ChartData &d = m_chart.data();
    // The same object is taken out and added again, so the pointers and the order in m_series stay
    // valid and only the drawing order changes.
    if (std::unique_ptr<plot::Series> taken = d.takeSeries(clicked))
        d.addSeries(std::move(taken));
    e->handled = true;
    m_chart.update();
    // The index is taken before the signal, and no series is touched afterwards, so a receiver may
    // rebuild the graphs.
    const std::size_t line = std::size_t(it - m_series.begin());
    if (line < sources.size())
        Q_EMIT lineChosen(sources[line]);
}

void PlanGraphs::LegendCheckChanged() { m_chart.update(); }

// Marks lines from outside by their source number without emitting lineChosen, so a receiver of
// that signal can call it without a loop. Every line with this source turns red; a source that
// matches none clears the marking.
void PlanGraphs::markLine(int source)
{
    for (std::size_t i = 0; i < m_series.size(); ++i)
        m_series[i]->color =
            i < sources.size() && sources[i] == source ? plot::kColorRed : plot::kColorBlack;
    m_chart.update();
}

void PlanGraphs::EditSettings()
{
    PlanGraphsSettingsDialog dialog(m_chart.window());
    // Points to a dialog on the stack, so it is valid only while exec() runs and must be reset
    // right after.
    m_dialog = &dialog;
    dialog.showSettings(SettingsOf(m_s));
    dialog.exec();
    m_dialog = nullptr;
    // However it was closed, it was checked: what it shows applies.
    ApplySettings(m_s, dialog.settings());
    m_chart.update();
}

} // namespace kestrane
