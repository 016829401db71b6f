/*
 * Turns the points of a series into the values shown on its axes and writes X and Y columns as
 * tab-separated text, either to a file or to the clipboard. The file text has a heading line and
 * the clipboard text has none; the two also use different number formats.
 */
#include "charts/plot/series_points.h"

#include <QClipboard>
#include <QGuiApplication>

#include <algorithm>
#include <filesystem>

#include "charts/plot/chart_data.h"
#include "charts/settings_text.h"
#include "numerics/file_replace.h"
#include "numerics/number_text.h"

namespace kestrane {

namespace {

std::size_t pairCount(const arofdoubleM &xs, const arofdoubleM &ys)
{
    // Columns of unequal length are cut to the shorter one: with 3 xs and 2 ys, two rows are
    // written.
    return std::min(xs.size(), ys.size());
}

} // namespace

DisplayedPoints DisplayedSeriesPoints(const plot::ChartData &chart, const plot::Series &series)
{
    const plot::Axis &h = chart.axis(series.horizAxis);
    const plot::Axis &v = chart.axis(series.vertAxis);
    DisplayedPoints out;
    out.x.reserve(std::size_t(series.count()));
    out.y.reserve(std::size_t(series.count()));
    for (int i = 0; i < series.count(); ++i) {
        // Each coordinate goes through the axis the series is attached to, so the result holds
        // display values and not the raw ones.
        out.x.push_back(h.displayValue(series.xValue(i)));
        out.y.push_back(v.displayValue(series.yValue(i)));
    }
    return out;
}

std::string SeriesPointsText(const arofdoubleM &xs, const arofdoubleM &ys)
{
    // With no points the result is still this heading line.
    std::string out = "X\tY\r\n";
    for (std::size_t i = 0; i < pairCount(xs, ys); ++i)
        out += ExtendedToStr(xs[i]) + '\t' + ExtendedToStr(ys[i]) + "\r\n";
    return out;
}

Expected<void> SaveSeriesPoints(const QString &fileName, const arofdoubleM &xs,
                                const arofdoubleM &ys)
{
    return ReplaceFileContents(std::filesystem::path(fileName.toStdString()),
                               SeriesPointsText(xs, ys));
}

QString XYClipboardText(const arofdoubleM &xs, const arofdoubleM &ys)
{
    QString out;
    for (std::size_t i = 0; i < pairCount(xs, ys); ++i)
        out += FloatToStrGeneral(xs[i]) + QLatin1Char('\t') + FloatToStrGeneral(ys[i])
            + QStringLiteral("\r\n");
    return out;
}

void CopyXYToClipboard(const arofdoubleM &xs, const arofdoubleM &ys)
{
    // With no points this puts an empty text on the clipboard in place of what was there.
    if (QClipboard *clip = QGuiApplication::clipboard())
        clip->setText(XYClipboardText(xs, ys));
}

} // namespace kestrane
