/*
 * Lays out panels on a page, previews them, lets the mouse move and resize them, and sends the
 * result to a printer or a picture file. A panel's place is kept as margins in percent of the
 * page; PaintPanels turns these into a rectangle for the page at hand, and in screen mode records
 * it in PagePlacement, which hit testing, dragging and picture placement then read. So a page must
 * have been painted on screen before those steps have a rectangle to work with. The panel list is
 * also the stacking order, its first entry on top. The dialog passes the chosen picture and its
 * kind through a shared state to PlacePicture, and hands the same panels to PaintPanels for
 * output.
 */
#include "charts/plot/panel_preview.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QMenu>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QBuffer>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <string>

#include "charts/picture_files.h"
#include "charts/plot/chart_data.h"
#include "charts/plot/paint.h"
#include "charts/questions.h"
#include "charts/translated_error.h"
#include "numerics/arrays.h"
#include "numerics/file_replace.h"

namespace kestrane::plot {

namespace {

constexpr int kEdgeZone = 4; // pixels within which a point counts as on an edge

// Puts a chart's layout back to the rectangle it had before a panel drew it elsewhere.
class ChartLayoutKeeper {
public:
    // The rectangle is copied here, before any drawing, because painting lays the chart out anew
    // in the rectangle it is given.
    explicit ChartLayoutKeeper(ChartData &d) : m_data(d), m_rect(d.layout().chartRect) {}
    ~ChartLayoutKeeper()
    {
        // A chart that had no valid layout before is left as the panel laid it out, since there is
        // nothing to go back to.
        if (m_rect.isValid())
            layoutChart(m_data, m_rect);
    }

private:
    ChartData &m_data;
    QRectF m_rect;
};

// A rectangle of `size`'s proportions, as large as fits in `r`, centred in it.
QRectF fitted(const QRectF &r, const QSizeF &size)
{
    // An empty size or target has no usable proportions, so the target comes back unchanged and
    // the division below never meets a zero.
    if (size.width() <= 0 || size.height() <= 0 || r.width() <= 0 || r.height() <= 0)
        return r;
    // The smaller ratio wins so that both sides fit: 200 x 100 into a 100 x 100 square gives 0.5,
    // hence 100 x 50 with 25 left free above and below.
    const double s = std::min(r.width() / size.width(), r.height() / size.height());
    const QSizeF out = size * s;
    return {r.left() + (r.width() - out.width()) / 2, r.top() + (r.height() - out.height()) / 2,
            out.width(), out.height()};
}

// Draws the chart straight onto the target painter, in the 96 dpi units of the logical page. Fonts
// and line widths set in those units grow and shrink with the page, so the preview and the paper
// show the same proportions.
void paintChartVector(QPainter &p, ChartData &chart, const QRectF &r, const QRectF &page,
                      double scale)
{
    ChartLayoutKeeper keep(chart);
    p.save();
    // The clip is set while the painter still uses the caller's coordinates, the ones r is given
    // in; after the translate and scale below it would land elsewhere.
    p.setClipRect(r);
    p.translate(page.topLeft());
    p.scale(scale, scale);
    // Undoes the translation and scale for r. With the page at x = 8, a scale of 0.5 and r
    // starting at 108, the logical left is (108 - 8) / 0.5 = 200, which the painter maps back to
    // 108.
    const QRectF logical((r.left() - page.left()) / scale, (r.top() - page.top()) / scale,
                         r.width() / scale, r.height() / scale);
    paint(p, chart, logical);
    p.restore();
}

void paintChartBitmap(QPainter &p, ChartData &chart, const QRectF &r, double scale)
{
    // Drawn at up to twice the page's 96 dpi and stretched over the rectangle: sharp enough on
    // paper without images of printer size.
    const double f = std::clamp(scale, 1.0, 2.0);
    // The chart is laid out at its logical size whatever the resolution; only the number of pixels
    // grows with f. At scale 3 a 1200 wide rectangle is 400 logical units, drawn in 800 pixels and
    // stretched to 1200.
    const QSizeF logical(r.width() / scale, r.height() / scale);
    const QSize pixels = (logical * f).toSize();
    // Less than one pixel either way would make a null image that no painter can open.
    if (pixels.width() < 1 || pixels.height() < 1)
        return;
    ChartLayoutKeeper keep(chart);
    QImage img(pixels, QImage::Format_ARGB32_Premultiplied);
    // A new QImage holds undefined pixels. The white also makes the chart opaque, so it covers
    // panels lying beneath it.
    img.fill(Qt::white);
    {
        // The inner block ends this painter before the image is drawn onto the page.
        QPainter ip(&img);
        ip.scale(f, f);
        paint(ip, chart, QRectF(QPointF(0, 0), logical));
    }
    p.drawImage(r, img);
}

// Asks through a message box, and is used when the window was given no other way of asking. Yes is
// the default button; closing the box by other means counts as no.
class MessageBoxQuestions final : public YesNoQuestions {
public:
    explicit MessageBoxQuestions(QWidget *parent) : m_parent(parent) {}
    bool askYesNo(const QString &text) override
    {
        return QMessageBox::question(m_parent, m_parent->windowTitle(), text,
                                     QMessageBox::Yes | QMessageBox::No, QMessageBox::Yes)
            == QMessageBox::Yes;
    }

private:
    QWidget *m_parent;
};

} // namespace

// --- geometry and pictures -----------------------------------------------------------------------

PanelMargins MarginsFromRect(const QRectF &rect, const QRectF &page)
{
    // Treating a page below one unit as one unit wide or high avoids a division by zero.
    const double w = std::max(page.width(), 1.0);
    const double h = std::max(page.height(), 1.0);
    // The clamp comes before the rounding so that a far-off value still fits an int. Margins are
    // whole percents, so a rectangle that goes through them can shift by up to half a percent of
    // the page.
    const auto pct = [](double v) { return roundToInt(std::clamp(v, -1e6, 1e6)); };
    PanelMargins m;
    // On a 400 x 200 page at the origin, a 200 x 100 rectangle at (100, 20) gives left 25, top 10,
    // right (400 - 100 - 200) * 100 / 400 = 25 and bottom (200 - 20 - 100) * 100 / 200 = 40.
    m.left = pct((rect.left() - page.left()) * 100 / w);
    m.top = pct((rect.top() - page.top()) * 100 / h);
    m.right = pct((page.left() + page.width() - rect.left() - rect.width()) * 100 / w);
    m.bottom = pct((page.top() + page.height() - rect.top() - rect.height()) * 100 / h);
    return m;
}

// The inverse of MarginsFromRect, up to its rounding. Margins may be negative or above 100, which
// puts an edge off the page.
QRectF RectFromMargins(const PanelMargins &m, const QRectF &page)
{
    const double left = page.left() + m.left * page.width() / 100;
    const double top = page.top() + m.top * page.height() / 100;
    const double right = page.left() + page.width() - m.right * page.width() / 100;
    const double bottom = page.top() + page.height() - m.bottom * page.height() / 100;
    // Margins that together exceed 100 percent cross the edges over: left 80 and right 40 on a
    // page 100 wide give 80 and 60. Normalizing swaps them into a rectangle from 60 to 80 instead
    // of a negative width.
    return QRectF(QPointF(left, top), QPointF(right, bottom)).normalized();
}

// Gives a panel a picture and resizes the panel to suit it, keeping its top left corner. Both
// margins and PagePlacement are updated, so the panel can be hit and dragged before the next
// painting. The page must be in the coordinates PagePlacement uses. A null picture leaves the
// panel untouched.
void PlacePicture(PreviewPanel &panel, const QRectF &page, int kind, const QImage &picture,
                  bool keepRealSize, const QString &logoFile)
{
    if (picture.isNull())
        return;
    panel.Picture = QImage();
    QRectF r(panel.PagePlacement);
    const double pw = picture.width();
    const double ph = picture.height();
    // A map is stretched in every case and a user logo unless its real size was asked for; a
    // compass keeps its own pixel size.
    const bool stretch = kind == kPictureMap || (kind == kPictureUserLogo && !keepRealSize);
    if (stretch) {
        // A picture at most a fifth larger than the panel in both directions is not reduced: the
        // panel takes the picture's size, even if that makes it smaller.
        if (pw <= 1.2 * r.width() && ph <= 1.2 * r.height()) {
            r.setSize({pw, ph});
        } else {
            const double pictureAspect = pw / ph;
            const double panelAspect = r.height() > 0 ? r.width() / r.height() : 1.0;
            // One side of the panel is kept and the other follows the picture. A 100 x 200 panel
            // given a 600 x 300 picture keeps its width and becomes 50 high; given a 300 x 600
            // picture, where both are upright, it keeps its height and becomes 100 wide.
            if (panelAspect >= 1 || pictureAspect >= 1)
                r.setHeight(r.width() / pictureAspect);
            else
                r.setWidth(pictureAspect * r.height());
        }
    } else {
        r.setSize({pw, ph});
    }
    panel.StretchPicture = stretch;
    // Only a logo is a file; a map or a compass stored under an earlier logo's name would bring
    // that logo back when the layout is read again.
    panel.PictureFile = kind == kPictureUserLogo ? logoFile : QString();
    // Taken from the unrounded rectangle, because later paintings derive the panel's place from
    // the margins and not from PagePlacement.
    panel.margins = MarginsFromRect(r, page);
    panel.Picture = picture;
    panel.PagePlacement = r.toRect();
}

// Draws a 96 x 96 compass rose on white whose arrow points in one of eight directions, index times
// 45 degrees clockwise from the top: 2 points right, 4 down. An index outside 0 to 7 is taken as
// the nearest end.
QImage CompassPicture(int index)
{
    constexpr int size = 96;
    QImage img(size, size, QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::white);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    // With the origin at the centre, the turns below go round the middle of the rose.
    p.translate(size / 2.0, size / 2.0);
    p.setPen(QPen(Qt::black, 1.5));
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(QPointF(0, 0), 30, 30);
    for (int k = 0; k < 8; ++k) {
        p.save();
        p.rotate(k * 45.0);
        // Ticks run inwards from the circle, 6 units long at the four main directions and 4 at
        // those between.
        p.drawLine(QPointF(0, -30), QPointF(0, k % 2 ? -26 : -24));
        p.restore();
    }
    // The north arrow turned by the compass's direction; its dark half on the left.
    p.save();
    p.rotate(std::clamp(index, 0, 7) * 45.0);
    QPainterPath left;
    left.moveTo(0, -28);
    left.lineTo(-8, 4);
    left.lineTo(0, 0);
    left.closeSubpath();
    QPainterPath right;
    right.moveTo(0, -28);
    right.lineTo(8, 4);
    right.lineTo(0, 0);
    right.closeSubpath();
    p.setPen(QPen(Qt::black, 1));
    p.setBrush(Qt::black);
    p.drawPath(left);
    p.setBrush(Qt::white);
    p.drawPath(right);
    p.setBrush(Qt::white);
    p.drawEllipse(QPointF(0, 0), 3, 3);
    // The letter stands upright beyond the tip.
    const QPointF tip(0, -39);
    // Moving to the tip comes first, while the axes are still turned with the arrow; turning back
    // afterwards then spins the letter about its own centre. It ends 47 units from the middle at
    // most along an axis, inside the 48 of the half image.
    p.translate(tip);
    p.rotate(-std::clamp(index, 0, 7) * 45.0);
    QFont f(QStringLiteral("DejaVu Sans"));
    f.setPixelSize(13);
    f.setBold(true);
    p.setFont(f);
    p.setPen(Qt::black);
    p.drawText(QRectF(-8, -8, 16, 16), Qt::AlignCenter, QStringLiteral("N"));
    p.restore();
    return img;
}

// Goes by the file name's suffix: one containing "png" in either case is read as PNG, anything
// else as BMP. A failed read comes back as a null image, which callers must test for.
QImage ReadPictureFile(const QString &fileName)
{
    const bool png = QFileInfo(fileName).suffix().toLower().contains(QLatin1String("png"));
    Expected<QImage> img = ReadPictureImage(fileName, png ? "PNG" : "BMP");
    return img ? std::move(*img) : QImage();
}

// Paints the panels onto a page rectangle in the painter's units. Screen mode also writes
// PagePlacement, runs the picture hook and draws the logo frames; print mode leaves the panels'
// geometry alone, so printing does not disturb the mouse handling.
void PaintPanels(QPainter &p, const std::vector<PreviewPanel *> &panels, const QRectF &page,
                 const QSizeF &logicalPage, PanelPaintMode mode, bool vectorCharts)
{
    // Target units per 96 dpi page unit: a page 3300 wide on the device for a logical width of
    // 1100 gives 3.
    const double scale = logicalPage.width() > 0 ? page.width() / logicalPage.width() : 1.0;
    // Runs from the last panel to the first, so the first is painted over the others, in keeping
    // with panelAt, which finds the first one first. Testing before decrementing lets the unsigned
    // index stop at zero and copes with an empty list.
    for (std::size_t i = panels.size(); i-- > 0;) {
        PreviewPanel &panel = *panels[i];
        QRectF r = RectFromMargins(panel.margins, page);
        // Shrinks the rectangle to the chart's own proportions. Only the drawn rectangle changes,
        // not the margins; drag clears the flag, or its new shape would be undone here.
        if (panel.chart && !panel.IsPicture && panel.PrintProportional)
            r = fitted(r, QSizeF(panel.chartSize));
        const bool logo = panel.PanelKind == kPanelLogo;
        if (mode == PanelPaintMode::Screen) {
            // An unstretched logo takes its pixel size on screen, so the frame and the area the
            // mouse can hit match the picture as drawn.
            if (logo && !panel.StretchPicture && !panel.Picture.isNull())
                r.setSize(panel.Picture.size());
            panel.PagePlacement = r.toRect();
            if (logo) {
                p.setPen(QPen(Qt::black, 1));
                p.setBrush(Qt::NoBrush);
                p.drawRect(r);
                // The frame and text mark the place of a logo that has no picture yet; a picture
                // is painted over them.
                p.drawText(r, Qt::AlignCenter, QStringLiteral("pic"));
                if (!panel.Picture.isNull()) {
                    if (panel.StretchPicture)
                        p.drawImage(r, panel.Picture);
                    else
                        p.drawImage(r.topLeft(), panel.Picture);
                }
            } else if (panel.IsPicture) {
                // The hook runs after PagePlacement is set and before Picture is tested, so a
                // picture it assigns is drawn in the same pass.
                if (panel.OnBeforePicture)
                    panel.OnBeforePicture(panel);
                if (!panel.Picture.isNull())
                    p.drawImage(r.topLeft(), panel.Picture);
            } else if (panel.chart && r.width() >= 1 && r.height() >= 1) {
                paintChartVector(p, *panel.chart, r, page, scale);
            }
            // Screen mode stops here and does not reach the event processing below, which would
            // otherwise run inside a paint event.
            continue;
        }
        if (panel.IsPicture || logo) {
            // On paper the picture fills the panel's rectangle, since its pixel count says nothing
            // about its size at printer resolution.
            if (!panel.Picture.isNull())
                p.drawImage(r, panel.Picture);
        } else if (panel.chart && r.width() >= 1 && r.height() >= 1) {
            // A panel of the bitmap kind is drawn as an image even when vector charts are asked
            // for.
            if (vectorCharts && panel.PanelKind != kPanelBitmapChart)
                paintChartVector(p, *panel.chart, r, page, scale);
            else
                paintChartBitmap(p, *panel.chart, r, scale);
        }
        // Printing a page can take long, so waiting events are handled after each panel to keep
        // the window responding.
        QCoreApplication::processEvents();
    }
}

// --- the page ----------------------------------------------------------------------------------

PanelPreviewPage::PanelPreviewPage(QWidget *parent)
    : QWidget(parent),
      m_layout(QPageSize(QPageSize::A4), QPageLayout::Landscape, QMarginsF())
{
    setObjectName(QStringLiteral("PanelPreviewPage"));
    // Without tracking, move events come only while a button is held, and the cursor and hint
    // could not follow a hovering mouse.
    setMouseTracking(true);
    setMinimumSize(200, 150);
}

PanelPreviewPage::~PanelPreviewPage() = default;

// Panels are held by pointer, so the returned reference stays good when more are added or the
// order changes. A new panel goes to the end of the list and so lies beneath the earlier ones; the
// first one added becomes current.
PreviewPanel &PanelPreviewPage::addPanel()
{
    m_panels.push_back(std::make_unique<PreviewPanel>());
    if (!m_current)
        m_current = m_panels.front().get();
    return *m_panels.back();
}

std::vector<PreviewPanel *> PanelPreviewPage::panels() const
{
    std::vector<PreviewPanel *> out;
    out.reserve(m_panels.size());
    for (const auto &p : m_panels)
        out.push_back(p.get());
    return out;
}

// The panels need no adjusting: their margins are percentages and follow the new page at the next
// painting.
void PanelPreviewPage::setPageLayout(const QPageLayout &layout)
{
    m_layout = layout;
    update();
}

// The whole sheet in 96 dpi pixels, page margins included; charts are laid out in these units on
// screen and on paper.
QSizeF PanelPreviewPage::logicalPageSize() const
{
    return QSizeF(m_layout.fullRectPixels(96).size());
}

// The page as shown, in widget coordinates: as large as fits with 8 pixels of background around
// it. PagePlacement uses the same coordinates.
QRectF PanelPreviewPage::pageRect() const
{
    const QRectF area = QRectF(rect()).adjusted(8, 8, -8, -8);
    return fitted(area, logicalPageSize());
}

void PanelPreviewPage::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.fillRect(rect(), QColor(0x80, 0x80, 0x80));
    const QRectF page = pageRect();
    p.fillRect(page, Qt::white);
    // Must come before the outline below, as it brings PagePlacement up to date, for instance
    // after the window was resized.
    PaintPanels(p, panels(), page, logicalPageSize(), PanelPaintMode::Screen, true);
    if (m_current) {
        p.setPen(QPen(Qt::blue, 1, Qt::DotLine));
        p.setBrush(Qt::NoBrush);
        p.drawRect(QRectF(m_current->PagePlacement).adjusted(-1, -1, 0, 0));
    }
}

// Renders the page without the grey surround or the selection outline, at the size it has in the
// window, so a larger window gives a larger picture.
QImage PanelPreviewPage::pagePicture()
{
    const QRectF page = pageRect();
    QImage img(page.size().toSize(), QImage::Format_RGB32);
    img.fill(Qt::white);
    QPainter p(&img);
    // The page keeps its widget coordinates and the painter is moved instead. PaintPanels writes
    // PagePlacement in this mode, and a page at the origin would leave the panels displaced for
    // the mouse.
    p.translate(-page.topLeft());
    PaintPanels(p, panels(), page, logicalPageSize(), PanelPaintMode::Screen, true);
    return img;
}

PreviewPanel *PanelPreviewPage::panelAt(const QPoint &pos) const
{
    // Searches from the front of the list, so where panels overlap the one on top is found.
    for (const auto &p : m_panels) {
        if (QRectF(p->PagePlacement).contains(pos))
            return p.get();
    }
    return nullptr;
}

// Makes the panel current and moves it to the start of the list, which paints it on top. Other
// code relies on it having index 0 afterwards.
void PanelPreviewPage::bringToFront(PreviewPanel *panel)
{
    const auto it = std::find_if(m_panels.begin(), m_panels.end(),
                                 [panel](const auto &p) { return p.get() == panel; });
    // Moves one entry to the front and keeps the order of the rest: A, B, C with C chosen becomes
    // C, A, B.
    if (it != m_panels.end())
        std::rotate(m_panels.begin(), it, it + 1);
    m_current = panel;
}

// Tells which part of a panel a point is on. Edges can be caught from both sides: with the left
// edge at 100, x from 96 to 104 counts as on it.
PanelPreviewPage::Zone PanelPreviewPage::zoneAt(const PreviewPanel &panel, const QPoint &pos) const
{
    const QRectF r(panel.PagePlacement);
    if (!r.adjusted(-kEdgeZone, -kEdgeZone, kEdgeZone, kEdgeZone).contains(pos))
        return Zone::None;
    const bool l = std::fabs(pos.x() - r.left()) <= kEdgeZone;
    const bool rt = std::fabs(pos.x() - r.right()) <= kEdgeZone;
    const bool t = std::fabs(pos.y() - r.top()) <= kEdgeZone;
    const bool b = std::fabs(pos.y() - r.bottom()) <= kEdgeZone;
    // Corners are tested before edges, since a point on a corner also satisfies both edge tests.
    // On a panel so narrow that left and right both match, left wins.
    if (l && t)
        return Zone::TopLeft;
    if (rt && t)
        return Zone::TopRight;
    if (l && b)
        return Zone::BottomLeft;
    if (rt && b)
        return Zone::BottomRight;
    if (l)
        return Zone::Left;
    if (t)
        return Zone::Top;
    if (rt)
        return Zone::Right;
    if (b)
        return Zone::Bottom;
    return Zone::Move;
}

// A left press selects a panel and may start a drag, which mouseMoveEvent continues; a right press
// selects one and opens its table editor or the logo menu.
void PanelPreviewPage::mousePressEvent(QMouseEvent *event)
{
    const QPoint pos = event->position().toPoint();
    if (event->button() == Qt::LeftButton) {
        Zone z = m_current ? zoneAt(*m_current, pos) : Zone::None;
        // The current panel's edges come first, so it can be resized even where another panel
        // covers them. Elsewhere the topmost panel under the mouse becomes current and the zone is
        // worked out again for it. A press on empty page keeps the current panel.
        if (z == Zone::None || z == Zone::Move) {
            if (PreviewPanel *p = panelAt(pos))
                bringToFront(p);
            z = m_current ? zoneAt(*m_current, pos) : Zone::None;
        }
        const bool resize = z != Zone::None && z != Zone::Move;
        // A zone other than None implies a current panel, so m_current can be used here without a
        // further test.
        if ((z == Zone::Move && AllowMove) || (resize && AllowResize)) {
            m_dragZone = z;
            m_dragLast = pos;
            // The drag works on its own unrounded rectangle. Rebuilding it from the whole-percent
            // margins at each step would lose small movements.
            m_dragRect = QRectF(m_current->PagePlacement);
        }
    } else if (event->button() == Qt::RightButton) {
        // The right button never drags.
        if (PreviewPanel *p = panelAt(pos)) {
            bringToFront(p);
            if (p->PanelKind == kPanelTable && p->OnTableEdit) {
                p->OnTableEdit(*p);
            } else if (p->PanelKind == kPanelLogo) {
                update();
                // The receiver addresses the panel by index 0, which holds because it was brought
                // to the front above.
                Q_EMIT logoMenuRequested(event->globalPosition().toPoint());
            }
        }
    }
    update();
}

// Applies one mouse step to the rectangle and stores the result as margins. It needs a current
// panel, which mouseMoveEvent checks.
void PanelPreviewPage::drag(const QPoint &pos, bool proportional)
{
    QRectF r = m_dragRect;
    const double x = pos.x();
    const double y = pos.y();
    // An edge stops a pixel short of the opposite one.
    const auto setLeft = [&](bool scale) {
        if (x >= r.right() - 1)
            return;
        const double w0 = r.width();
        r.setLeft(x);
        // Proportional sizing changes the other side by the same factor and keeps the top in
        // place: pulling the left edge of a 200 x 100 panel out by 50 makes it 250 x 125.
        if (scale && w0 > 0)
            r.setHeight(r.height() * r.width() / w0);
    };
    const auto setRight = [&](bool scale) {
        if (x <= r.left() + 1)
            return;
        const double w0 = r.width();
        r.setRight(x);
        if (scale && w0 > 0)
            r.setHeight(r.height() * r.width() / w0);
    };
    const auto setTop = [&](bool scale) {
        if (y >= r.bottom() - 1)
            return;
        const double h0 = r.height();
        r.setTop(y);
        if (scale && h0 > 0)
            r.setWidth(r.width() * r.height() / h0);
    };
    const auto setBottom = [&](bool scale) {
        if (y <= r.top() + 1)
            return;
        const double h0 = r.height();
        r.setBottom(y);
        if (scale && h0 > 0)
            r.setWidth(r.width() * r.height() / h0);
    };
    switch (m_dragZone) {
    // Moving goes by the step since the last event, while the resizing cases put the edge right at
    // the mouse.
    case Zone::Move: r.translate(QPointF(pos - m_dragLast)); break;
    case Zone::Left: setLeft(proportional); break;
    case Zone::Right: setRight(proportional); break;
    case Zone::Top: setTop(proportional); break;
    case Zone::Bottom: setBottom(proportional); break;
    // Corners move their two edges independently and ignore proportional sizing. If one edge is
    // stopped, the other still follows.
    case Zone::TopLeft: setLeft(false); setTop(false); break;
    case Zone::TopRight: setRight(false); setTop(false); break;
    case Zone::BottomLeft: setLeft(false); setBottom(false); break;
    case Zone::BottomRight: setRight(false); setBottom(false); break;
    case Zone::None: return;
    }
    m_dragRect = r;
    m_dragLast = pos;
    m_current->margins = MarginsFromRect(r, pageRect());
    // A size set by hand replaces the chart's own proportions; with the flag left on, painting
    // would fit the chart back into them.
    m_current->PrintProportional = false;
    Q_EMIT marginsChanged(m_current);
    update();
}

void PanelPreviewPage::updateHover(const QPoint &pos)
{
    // The cursor follows the current panel, the one whose edges a press tries first, while the
    // hint further down describes the topmost panel under the mouse.
    const Zone z = m_current ? zoneAt(*m_current, pos) : Zone::None;
    Qt::CursorShape shape = Qt::ArrowCursor;
    switch (z) {
    case Zone::TopLeft:
    case Zone::BottomRight: shape = AllowResize ? Qt::SizeFDiagCursor : shape; break;
    case Zone::TopRight:
    case Zone::BottomLeft: shape = AllowResize ? Qt::SizeBDiagCursor : shape; break;
    case Zone::Left:
    case Zone::Right: shape = AllowResize ? Qt::SizeHorCursor : shape; break;
    case Zone::Top:
    case Zone::Bottom: shape = AllowResize ? Qt::SizeVerCursor : shape; break;
    case Zone::Move: shape = AllowMove ? Qt::SizeAllCursor : shape; break;
    case Zone::None: break;
    }
    setCursor(shape);
    QString hint;
    if (const PreviewPanel *p = panelAt(pos)) {
        if (p->PanelKind == kPanelLogo)
            hint = tr("Upload your logo here(right click)");
        else if (p->PanelKind == kPanelTable)
            hint = tr("Use right click for  table editing");
        else
            hint = tr("Use mouse to move or change size");
    }
    if (toolTip() != hint)
        setToolTip(hint);
}

void PanelPreviewPage::mouseMoveEvent(QMouseEvent *event)
{
    const QPoint pos = event->position().toPoint();
    // The held button is checked as well as the zone, so a drag does not go on after the left
    // button is up. Ctrl asks for proportional sizing.
    if (m_dragZone != Zone::None && m_current && event->buttons().testFlag(Qt::LeftButton))
        drag(pos, event->modifiers().testFlag(Qt::ControlModifier));
    else
        updateHover(pos);
}

void PanelPreviewPage::mouseReleaseEvent(QMouseEvent *)
{
    m_dragZone = Zone::None;
}

// Writes one section per panel, named from the given name and the panel's number, such as "panel3"
// for "panel" and 3. The number is used instead of the list position because bringToFront changes
// the latter. Of a picture only the file name is stored.
void PanelPreviewPage::SavePanels(IniFile &ini, std::string_view name) const
{
    for (const auto &p : m_panels) {
        const std::string section = std::string(name) + std::to_string(p->PanelNumber);
        ini.writeInteger(section, "left", p->margins.left);
        ini.writeInteger(section, "right", p->margins.right);
        ini.writeInteger(section, "top", p->margins.top);
        ini.writeInteger(section, "bottom", p->margins.bottom);
        ini.writeString(section, "filename", p->PictureFile.toStdString());
        ini.writeBool(section, "stre", p->StretchPicture);
    }
}

// Reads what SavePanels wrote into the panels that exist already, so they must be added and
// numbered first. The present values are passed as the defaults for what is read.
void PanelPreviewPage::LoadPanels(const IniFile &ini, std::string_view name)
{
    // Margins far off the page come from a damaged file; they are kept within reach.
    const auto margin = [&](const std::string &section, const char *key, int current) {
        // A stored 5000 becomes 200 and a stored -300 becomes -100.
        return std::clamp(ini.readInteger(section, key, current), -100, 200);
    };
    for (const auto &p : m_panels) {
        const std::string section = std::string(name) + std::to_string(p->PanelNumber);
        p->margins.left = margin(section, "left", p->margins.left);
        p->margins.right = margin(section, "right", p->margins.right);
        p->margins.top = margin(section, "top", p->margins.top);
        p->margins.bottom = margin(section, "bottom", p->margins.bottom);
        p->StretchPicture = ini.readBool(section, "stre", p->StretchPicture);
        p->PictureFile = QString::fromStdString(
            ini.readString(section, "filename", p->PictureFile.toStdString()));
        if (!p->PictureFile.isEmpty() && QFileInfo::exists(p->PictureFile)) {
            const QImage img = ReadPictureFile(p->PictureFile);
            // If the file is gone or cannot be read, the panel keeps the picture it has.
            if (!img.isNull())
                p->Picture = img;
        }
    }
    update();
}

// --- the window --------------------------------------------------------------------------------

ChartPreview::ChartPreview(PreviewPictureState &state, YesNoQuestions *questions, QWidget *parent)
    : QDialog(parent), m_state(state), m_questions(questions)
{
    setObjectName(QStringLiteral("ChartPreview"));
    setWindowTitle(tr("Print preview"));
    resize(900, 700);
    // The buttons are created without a parent; putting the layouts on the dialog makes it their
    // owner.
    auto *print = new QPushButton(tr("Print"));
    print->setObjectName(QStringLiteral("printButton"));
    m_metafile = new QCheckBox(tr("print as metafile"));
    m_metafile->setObjectName(QStringLiteral("printAsMetafile"));
    // Set before the toggled signal is connected, so filling in the stored choice does not write
    // it back.
    m_metafile->setChecked(state.printAsMetafile);
    auto *save = new QPushButton(tr("Save"));
    save->setObjectName(QStringLiteral("saveButton"));
    auto *close = new QPushButton(tr("Close"));
    close->setObjectName(QStringLiteral("closeButton"));
    m_page = new PanelPreviewPage(this);

    auto *bar = new QHBoxLayout;
    bar->addWidget(print);
    bar->addWidget(m_metafile);
    bar->addWidget(save);
    bar->addStretch();
    bar->addWidget(close);
    auto *main = new QVBoxLayout(this);
    main->addLayout(bar);
    main->addWidget(m_page, 1);

    connect(print, &QPushButton::clicked, this, &ChartPreview::printWithDialog);
    connect(save, &QPushButton::clicked, this, &ChartPreview::saveWithDialog);
    connect(close, &QPushButton::clicked, this, &QDialog::accept);
    connect(m_metafile, &QCheckBox::toggled, this, [this](bool on) { m_state.printAsMetafile = on; });
    connect(m_page, &PanelPreviewPage::logoMenuRequested, this, [this](const QPoint &at) {
        // Opening the menu drops the previous kind. Index 0 is the clicked panel, which the page
        // has just brought to the front.
        m_state.kind = kPictureNone;
        m_state.currentPanelIndex = 0;
        m_menu->popup(at);
    });
    buildMenu();
}

ChartPreview::~ChartPreview() = default;

// QDialog accepts and rejects through this method, so the provider is dropped whichever way the
// window is closed.
void ChartPreview::done(int result)
{
    // The map provider serves one preview.
    m_state.mapProvider = nullptr;
    QDialog::done(result);
}

void ChartPreview::buildMenu()
{
    m_menu = new QMenu(this);
    m_menu->setObjectName(QStringLiteral("pictureMenu"));
    connect(m_menu->addAction(tr("User logo")), &QAction::triggered, this,
            [this] { choosePicture(kPictureUserLogo); });
    m_menu->addSeparator();
    connect(m_menu->addAction(tr("MAP")), &QAction::triggered, this,
            [this] { choosePicture(kPictureMap); });
    // The order matters: an entry's position is added to kPictureCompassN and later becomes the
    // turn in steps of 45 degrees, so "compass SE" at 3 gives 135. The strings are only marked
    // here and translated when the actions are made.
    const char *const compass[] = {QT_TR_NOOP("compass N"),  QT_TR_NOOP("compass NE"),
                                   QT_TR_NOOP("compass E"),  QT_TR_NOOP("compass SE"),
                                   QT_TR_NOOP("compass S"),  QT_TR_NOOP("compass SW"),
                                   QT_TR_NOOP("compass W"),  QT_TR_NOOP("compass NW")};
    for (int i = 0; i < 8; ++i) {
        connect(m_menu->addAction(tr(compass[i])), &QAction::triggered, this,
                [this, i] { choosePicture(kPictureCompassN + i); });
    }
}

// Obtains a picture of the wanted kind, stores it in the state and places it on the current panel.
// Cancelling, a failed read, a missing map or an unknown kind returns before the state is changed.
// A given logo file skips the file dialog.
void ChartPreview::choosePicture(int kind, const QString &logoFile)
{
    // With no panels the upper bound is held at 0, because std::clamp must not get a bound below
    // the lower one; the empty case leaves just after.
    const int index = std::clamp(m_state.currentPanelIndex, 0, std::max(0, m_page->panelCount() - 1));
    if (m_page->panelCount() == 0)
        return;
    const PreviewPanel &panel = m_page->panel(index);
    QImage picture;
    QString file;
    if (kind == kPictureUserLogo) {
        file = logoFile;
        if (file.isEmpty())
            file = QFileDialog::getOpenFileName(this, tr("User logo"), QString(),
                                                tr("Pictures (*.bmp *.png)"));
        if (file.isEmpty())
            return;
        picture = ReadPictureFile(file);
        if (picture.isNull()) {
            QMessageBox::critical(this, windowTitle(),
                                  tr("Cannot read the picture \"%1\".").arg(file));
            return;
        }
    } else if (kind == kPictureMap) {
        if (!m_state.mapProvider)
            return;
        // The map is requested at the panel's size on screen, in pixels.
        picture = m_state.mapProvider(panel.PagePlacement.width(), panel.PagePlacement.height());
        if (picture.isNull())
            return;
    } else if (kind >= kPictureCompassN && kind < kPictureCompassN + 8) {
        picture = CompassPicture(kind - kPictureCompassN);
    } else {
        return;
    }
    m_state.kind = kind;
    m_state.picture = picture;
    // The name is kept for logos only; PlacePicture stores no file name for the other kinds.
    if (kind == kPictureUserLogo)
        m_state.pictureFile = file;
    placeChosen();
}

// Puts the picture held in the state on the panel the state points to. Only a user logo raises the
// question about its size, as the other kinds have a fixed treatment in PlacePicture.
void ChartPreview::placeChosen()
{
    if (m_page->panelCount() == 0 || m_state.picture.isNull())
        return;
    const int index = std::clamp(m_state.currentPanelIndex, 0, m_page->panelCount() - 1);
    PreviewPanel &panel = m_page->panel(index);
    bool keep = false;
    if (m_state.kind == kPictureUserLogo) {
        const QString question = tr("Would you like to keep real image dimensions?");
        if (m_questions) {
            keep = m_questions->askYesNo(question);
        } else {
            MessageBoxQuestions boxes(this);
            keep = boxes.askYesNo(question);
        }
    }
    PlacePicture(panel, m_page->pageRect(), m_state.kind, m_state.picture, keep,
                 m_state.pictureFile);
    m_page->update();
}

// Paints the page over the full area of any paint device, so the device's pixel size alone sets
// the scale. Returns an error if painting cannot start or a printer reports failure.
Expected<void> ChartPreview::printPage(QPaintDevice &device)
{
    QPainter p;
    if (!p.begin(&device))
        return fail(QT_TRANSLATE_NOOP("kestrane::Messages", "Cannot start printing."));
    const QRectF page(0, 0, device.width(), device.height());
    PaintPanels(p, m_page->panels(), page, m_page->logicalPageSize(), PanelPaintMode::Print,
                m_state.printAsMetafile);
    // Only a printer has a state to ask. It is read after painting, since PaintPanels itself
    // returns nothing; for other devices the cast gives null and the check is skipped.
    auto *printer = dynamic_cast<QPrinter *>(&device);
    if (printer && printer->printerState() == QPrinter::Error) {
        printer->abort();
        return fail(QT_TRANSLATE_NOOP("kestrane::Messages", "Printing failed."));
    }
    p.end();
    return {};
}

// Prepares the printer and passes it to the general method. The page layout of the preview is set
// again here, so it replaces one changed in the print dialog.
Expected<void> ChartPreview::printPage(QPrinter &printer)
{
    // Margins are percentages of the whole sheet, so coordinates have to start at the paper's
    // corner and not at the printable area.
    printer.setFullPage(true);
    printer.setPageLayout(m_page->pageLayout());
    // The job is named after the window's title member, or after the current panel if that is
    // empty.
    QString job = title;
    if (job.isEmpty() && m_page->currentPanel())
        job = m_page->currentPanel()->name;
    printer.setDocName(job);
    // The cast selects the overload for paint devices; without it this method would call itself.
    return printPage(static_cast<QPaintDevice &>(printer));
}

// Saves the page as shown in the window, as PNG if the name ends in that suffix and as BMP
// otherwise. The picture is encoded in memory first, so a failed encoding returns before the
// target file is touched.
Expected<void> ChartPreview::savePage(const QString &fileName)
{
    QImage img = m_page->pagePicture();
    const bool png = QFileInfo(fileName).suffix().toLower() == QLatin1String("png");
    // The 64-bit format makes Qt write a PNG with 16 bits per channel; a BMP is written from the
    // 32-bit image.
    if (png)
        img = img.convertToFormat(QImage::Format_RGBX64);
    // Sets the size at which other programs show or print the picture; the number of pixels stays
    // the same.
    img.setDotsPerMeterX(kSavedPageDotsPerMeter);
    img.setDotsPerMeterY(kSavedPageDotsPerMeter);
    QByteArray bytes;
    {
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        if (!img.save(&buffer, png ? "PNG" : "BMP"))
            return failWith(QT_TRANSLATE_NOOP("kestrane::Messages", "Cannot write file \"%1\"."),
                            {fileName.toStdString()});
    }
    return ReplaceFileContents(std::filesystem::path(fileName.toStdString()),
                               std::string_view(bytes.constData(), std::size_t(bytes.size())));
}

void ChartPreview::saveWithDialog()
{
    const QString bmp = tr("Bitmap files (*.bmp)");
    const QString png = tr("PNG files (*.png)");
    QString filter = bmp;
    QString name = QFileDialog::getSaveFileName(this, tr("Save"), QString(), bmp + QStringLiteral(";;") + png,
                                                &filter);
    if (name.isEmpty())
        return;
    const QString suffix = QFileInfo(name).suffix();
    // The chosen filter decides the format, so a typed suffix is replaced: "page.jpeg" with the
    // PNG filter loses 5 characters and becomes "page.png". A plain "page" just gains the suffix,
    // and savePage then reads the format from it.
    if (!suffix.isEmpty())
        name.chop(suffix.size() + 1);
    name += filter == png ? QStringLiteral(".png") : QStringLiteral(".bmp");
    if (const auto r = savePage(name); !r)
        QMessageBox::critical(this, windowTitle(), TranslatedError(r.error()));
}

void ChartPreview::printWithDialog()
{
    QPrinter printer(QPrinter::HighResolution);
    // Set before the dialog is built, so it opens with the preview's paper size and orientation.
    printer.setPageLayout(m_page->pageLayout());
    QPrintDialog dialog(&printer, this);
    if (dialog.exec() != QDialog::Accepted)
        return;
    if (const auto r = printPage(printer); !r)
        QMessageBox::critical(this, windowTitle(), TranslatedError(r.error()));
}

} // namespace kestrane::plot
