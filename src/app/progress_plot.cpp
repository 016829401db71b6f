/*
 * Plots the progress of an inversion as coloured lines on a logarithmic value axis, in a window of
 * its own. The feed is the source of the data: its show and repaint callbacks both go through
 * syncFromFeed, which copies the points into the chart, and show then also brings the window to
 * the front.
 */
#include "app/progress_plot.h"

#include <QVBoxLayout>

#include "charts/plot/chart.h"
#include "charts/plot/series.h"
#include "charts/window_placement.h"

namespace kestrane {

namespace {

// ε (the symbol font's e) and a small subscript; the coupling and layered terms in plain letters.
const std::array<const char *, InversionProgressPlot::kSeriesCount> kTitles = {
    "<font name=symbol>e<font name=arial size=-3>d1",
    "<font name=symbol>e<font name=arial size=-3>m1",
    "<font name=symbol>e<font name=arial size=-3>d2",
    "<font name=symbol>e<font name=arial size=-3>m2",
    "<font name=arial>CG<font name=arial size=-3>",
    "<font name=arial>LT<font name=arial size=-3>",
};

constexpr std::array<int, InversionProgressPlot::kSeriesCount> kColors = {
    plot::kColorRed, plot::kColorGreen, plot::kColorBlue, 0xFF00FF, 0x808000, plot::kColorGray};

} // namespace

ProgressPlotWindow::ProgressPlotWindow(QWidget *parent) : QWidget(parent, Qt::Window)
{
    setObjectName(QStringLiteral("prfrm"));
    setWindowTitle(tr("Inversion progress plot"));
    chart = new plot::Chart(this);
    chart->setObjectName(QStringLiteral("Chart2"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(chart);
    resize(520, 360);
    CentreOnOwnerWhenFirstShown(*this);
    // Has to come before the callbacks can run, because syncFromFeed dereferences the series
    // created here.
    FormCreate();

    m_feed.show = [this] {
        syncFromFeed();
        show();
        raise();
    };
    m_feed.repaint = [this] { syncFromFeed(); };
}

void ProgressPlotWindow::FormCreate()
{
    plot::ChartData &d = chart->data();
    d.title.visible = false;
    // Whole decades on a logarithmic value axis.
    plot::Axis &left = chart->leftAxis();
    left.LogFormatReset = true;
    left.RoundedLimits = true;
    left.setLogarithmic(true);
    for (std::size_t i = 0; i < series.size(); ++i) {
        auto *s = d.addSeries<plot::LineSeries>();
        s->title = QString::fromLatin1(kTitles[i]);
        s->color = kColors[i];
        s->linePen.color = kColors[i];
        s->linePen.width = 2;
        s->pointer.visible = true;
        s->pointer.style = plot::PointerStyle::Circle;
        s->pointer.color = kColors[i];
        series[i] = s;
    }
}

void ProgressPlotWindow::syncFromFeed()
{
    for (std::size_t i = 0; i < series.size(); ++i) {
        plot::LineSeries &s = *series[i];
        // The points are replaced, not appended, so the feed must hold the whole curve at every
        // repaint. A feed point keeps x in re and y in im.
        s.clear();
        for (const complexM &p : m_feed.series[i])
            s.addXY(p.re, p.im);
        s.showInLegend = m_feed.inLegend[i];
    }
    // A maximum below the minimum is raised to it, so the axis never runs backwards: 1 and 0 give
    // the range 1 to 1.
    chart->bottomAxis().setMinMax(m_feed.bottomMin, std::max(m_feed.bottomMax, m_feed.bottomMin));
    // Gives up a fixed value range, so the new points set the scale.
    chart->leftAxis().setAutomatic(true);
    chart->update();
}

} // namespace kestrane
