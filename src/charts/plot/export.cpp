/*
 * Draws a chart into an image, a PNG, SVG or PDF file, a printer or a print preview. The image,
 * file and printer routes call paint(), which lays the chart out anew for the target size, so a
 * LayoutKeeper in each puts the former layout back afterwards. File exports draw into memory first
 * and hand over the finished bytes in one step.
 */
#include "charts/plot/export.h"

#include <QPainter>
#include <QPdfWriter>
#include <QPrinter>
#include <QBuffer>
#include <QSvgGenerator>

#include <filesystem>
#include <memory>

#include "charts/plot/chart_data.h"
#include "charts/plot/paint.h"
#include "charts/plot/panel_preview.h"
#include "numerics/file_replace.h"

namespace kestrane::plot {

namespace {

// Puts the chart's layout back to the rectangle it had before an export drew it elsewhere.
class LayoutKeeper {
public:
    // Copies the rectangle at construction, so the keeper has to be created before paint()
    // overwrites it.
    explicit LayoutKeeper(ChartData &d) : m_data(d), m_rect(d.layout().chartRect) {}
    ~LayoutKeeper()
    {
        // The layout is computed again from the rectangle, not copied back. An invalid rectangle
        // leaves nothing to restore.
        if (m_rect.isValid())
            layoutChart(m_data, m_rect);
    }

private:
    ChartData &m_data;
    QRectF m_rect;
};

// The bytes made in memory go to the file through the one atomic-write helper.
Expected<void> writeBytes(const QString &fileName, const QByteArray &bytes)
{
    return ReplaceFileContents(std::filesystem::path(fileName.toStdString()),
                               std::string_view(bytes.constData(), std::size_t(bytes.size())));
}

// Paints the chart on a vector device that writes into memory, then into the file.
template <typename MakeDevice>
Expected<void> paintToFile(ChartData &data, const QString &fileName, QSize size, MakeDevice make)
{
    // `make` gets the open buffer and returns the paint device that writes to it.
    LayoutKeeper keep(data);
    QByteArray bytes;
    {
        // The scopes fix the order of the ending: the painter finishes first, then the device
        // completes its document, then the buffer closes. Only after that are the bytes complete
        // enough to write.
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        {
            const std::unique_ptr<QPaintDevice> device = make(buffer);
            QPainter p(device.get());
            paint(p, data, QRectF(QPointF(0, 0), QSizeF(size)));
        }
    }
    return writeBytes(fileName, bytes);
}

} // namespace

QImage renderChartImage(ChartData &data, QSize size)
{
    LayoutKeeper keep(data);
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    // A new QImage holds uninitialised pixels, and a transparent chart colour covers nothing, so
    // white shows through there.
    image.fill(Qt::white);
    QPainter p(&image);
    paint(p, data, QRectF(QPointF(0, 0), QSizeF(size)));
    return image;
}

Expected<void> exportChartPng(ChartData &data, const QString &fileName, QSize size)
{
    const QImage image = renderChartImage(data, size);
    QByteArray bytes;
    {
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        // A failed encoding returns here, before the file is touched.
        if (!image.save(&buffer, "PNG"))
            return failWith(QT_TRANSLATE_NOOP("kestrane::Messages", "Cannot write file \"%1\"."),
                            {fileName.toStdString()});
    }
    return writeBytes(fileName, bytes);
}

Expected<void> exportChartSvg(ChartData &data, const QString &fileName, QSize size)
{
    return paintToFile(data, fileName, size, [&](QIODevice &out) {
        auto svg = std::make_unique<QSvgGenerator>();
        svg->setOutputDevice(&out);
        // The size, view box and resolution have to be set before a painter starts on the
        // generator.
        svg->setSize(size);
        svg->setViewBox(QRect(QPoint(0, 0), size));
        svg->setResolution(kPixelsPerInch);
        return std::unique_ptr<QPaintDevice>(std::move(svg));
    });
}

Expected<void> exportChartPdf(ChartData &data, const QString &fileName, QSize size)
{
    return paintToFile(data, fileName, size, [&](QIODevice &out) {
        auto pdf = std::make_unique<QPdfWriter>(&out);
        // One PDF unit per screen pixel: fonts and pens keep their pixel sizes.
        pdf->setResolution(kPixelsPerInch);
        // A point is 1/72 inch. At 96 pixels per inch, for example, a width of 800 pixels would
        // give 600 points.
        pdf->setPageSize(QPageSize(QSizeF(size.width() * 72.0 / kPixelsPerInch,
                                          size.height() * 72.0 / kPixelsPerInch),
                                   QPageSize::Point));
        // Without margins the chart's origin is the corner of the page.
        pdf->setPageMargins(QMarginsF(0, 0, 0, 0));
        return std::unique_ptr<QPaintDevice>(std::move(pdf));
    });
}

// Fits the chart into the printable area, keeping its proportions and centring it. Neither side of
// chartSize may be zero, as both are divisors.
void printChart(ChartData &data, QPrinter &printer, QSize chartSize)
{
    LayoutKeeper keep(data);
    QPainter p(&printer);
    const QRectF page = printer.pageLayout().paintRectPixels(printer.resolution());
    const double sx = page.width() / chartSize.width();
    const double sy = page.height() / chartSize.height();
    // The smaller factor lets both sides fit. A page of 4000 by 6000 and a chart of 800 by 600
    // give 5 and 10, so 5 is used; the chart is 3000 high and moves down by 1500.
    const double s = std::min(sx, sy);
    // Shifting before scaling keeps the offset in printer pixels.
    p.translate((page.width() - chartSize.width() * s) / 2, (page.height() - chartSize.height() * s) / 2);
    p.scale(s, s);
    paint(p, data, QRectF(QPointF(0, 0), QSizeF(chartSize)));
}

void showChartPrintPreview(ChartData &data, QSize chartSize, QWidget *parent, int marginPercent)
{
    // Declared before the preview that refers to it, so it is destroyed after it.
    PreviewPictureState pictures;
    ChartPreview preview(pictures, nullptr, parent);
    // A square chart counts as landscape.
    preview.page().setPageLayout(QPageLayout(QPageSize(QPageSize::A4),
                                             chartSize.width() >= chartSize.height()
                                                 ? QPageLayout::Landscape
                                                 : QPageLayout::Portrait,
                                             QMarginsF()));
    PreviewPanel &panel = preview.page().addPanel();
    // The panel keeps a pointer to the chart, which has to stay alive until exec() returns.
    panel.chart = &data;
    panel.chartSize = chartSize;
    panel.PrintProportional = true;
    panel.margins = {marginPercent, marginPercent, marginPercent, marginPercent};
    preview.exec();
}

} // namespace kestrane::plot
