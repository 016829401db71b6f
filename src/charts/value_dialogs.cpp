/*
 * Two dialogs built around a chart that takes mouse input: one shows a value distribution with two
 * draggable limit lines, the other lets the user pick, respace and restore isoline levels. Free
 * functions do the arithmetic; the methods here carry data between them, the dialogs' fields and
 * the chart series. BuildHistogram() must run before the limit lines can be dragged, and done()
 * turns their positions back into limits. For isolines, fill() belongs before showing, because
 * showEvent() copies the levels that RemoveAll() returns to.
 */
#include "charts/value_dialogs.h"

#include <QAction>
#include <QDialogButtonBox>
#include <QPushButton>
#include <QToolBar>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

#include "charts/plot/chart.h"
#include "charts/plot/series.h"

namespace kestrane {

namespace {

// A chart that fills the dialog and draws nothing but what the dialog puts in it.
plot::Chart *makeChart(QWidget *parent)
{
    auto *chart = new plot::Chart(parent);
    chart->setObjectName(QStringLiteral("Chart1"));
    chart->setMinimumSize(400, 250);
    chart->data().legend.visible = false;
    return chart;
}

plot::VerticalLineSeries *addLines(plot::Chart &chart, int color, int width = 1)
{
    auto *s = chart.data().addSeries<plot::VerticalLineSeries>();
    s->color = color;
    s->linePen.width = width;
    s->NoAutoX = true;
    s->showInLegend = false;
    return s;
}

} // namespace

// --- "Histogram" ---------------------------------------------------------------------------------

HistogramDialog::HistogramDialog(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("distrfrm"));
    setWindowTitle(tr("Histogram"));
    chart = makeChart(this);
    plot::ChartData &d = chart->data();
    d.title.text = tr("Model distribution");
    d.leftAxis().titleCaption = QStringLiteral("<font name=arial>m<font name=arial size=-2>N");
    // The value axis leaves 5 % free on both sides for the limit lines.
    d.bottomAxis().StartPosition = 5;
    d.bottomAxis().EndPosition = 95;
    // The count axis never shows a minus sign below 0.
    d.leftAxis().LabelFormatter = [](double v) {
        // Just the first character is replaced, so -20 becomes 20 with a leading space and the
        // label keeps its length.
        QString s = QString::number(v, 'g', 10);
        if (v < 0 && s.startsWith(QLatin1Char('-')))
            s[0] = QLatin1Char(' ');
        return s;
    };
    chart->AllowZoom = false;
    chart->AllowPanning = false;
    binSeries = d.addSeries<plot::AreaSeries>();
    binSeries->color = 0xC08040;
    binSeries->showInLegend = false;
    lowerLine = addLines(*chart, plot::kColorBlue, 2);
    upperLine = addLines(*chart, plot::kColorRed, 2);

    // A line follows the mouse while it is dragged.
    connect(chart, &plot::Chart::mousePressed, this, [this](plot::ChartMouseEvent *e) {
        if (e->button != Qt::LeftButton)
            return;
        // The lower line is tested first, so it is the one taken where both lie under the mouse.
        // Hidden or empty lines cannot be grabbed.
        for (plot::VerticalLineSeries *line : {lowerLine, upperLine}) {
            if (!line->active || line->count() == 0)
                continue;
            if (line->hitTest(e->pos, chart->data().drawContext(*line)).index >= 0) {
                m_dragged = line;
                e->handled = true;
                return;
            }
        }
    });
    connect(chart, &plot::Chart::mouseMoved, this, [this](plot::ChartMouseEvent *e) {
        if (!m_dragged)
            return;
        // Dragging moves the line alone; lower and upper are not touched before done().
        m_dragged->setXY(0, chart->bottomAxis().pixelToValue(e->pos.x()), 0);
        chart->update();
    });
    connect(chart, &plot::Chart::mouseReleased, this,
            [this](plot::ChartMouseEvent *) { m_dragged = nullptr; });

    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(chart, 1);
    layout->addWidget(buttons);
    resize(560, 380);
}

void HistogramDialog::BuildHistogram()
{
    // The qualifier is needed: inside the class the plain name finds this method, which takes no
    // arguments, and hides the free function.
    m_histogram = kestrane::BuildHistogram(values, lower, upper);
    binSeries->clear();
    for (int k = 0; k < kHistogramBins; ++k)
        binSeries->addXY(m_histogram.binValue(k), m_histogram.counts[std::size_t(k)]);
    // A line gets its one point even when not shown, so index 0 exists for later moves. The 0.0 is
    // then a placeholder, which lowerLineValue() and upperLineValue() report as kMissing.
    const auto place = [](plot::VerticalLineSeries &line, bool shown, double v) {
        line.clear();
        line.addLine(shown ? v : 0.0);
        line.active = shown;
    };
    place(*lowerLine, m_histogram.lowerShown, lower);
    place(*upperLine, m_histogram.upperShown, upper);
    chart->relayout();
    chart->update();
}

bool HistogramDialog::lowerLineShown() const
{
    return lowerLine->active && lowerLine->count() > 0;
}
bool HistogramDialog::upperLineShown() const
{
    return upperLine->active && upperLine->count() > 0;
}
double HistogramDialog::lowerLineValue() const
{
    return lowerLineShown() ? lowerLine->xValue(0) : kMissing;
}
double HistogramDialog::upperLineValue() const
{
    return upperLineShown() ? upperLine->xValue(0) : kMissing;
}

void HistogramDialog::moveLine(int line, double value)
{
    plot::VerticalLineSeries *s = line == 0 ? lowerLine : upperLine;
    if (s->count() > 0)
        s->setXY(0, value, 0);
    chart->update();
}

// Qt's accept() and reject() both come through here, so the limits are taken from the lines
// whichever way the dialog closes, before exec() returns.
void HistogramDialog::done(int result)
{
    LimitsFromLines(lowerLineShown(), lowerLineValue(), upperLineShown(), upperLineValue(), lower,
                    upper);
    // A drag still under way at closing must not go on when the dialog is shown again.
    m_dragged = nullptr;
    QDialog::done(result);
}

// --- "Set isolines" ------------------------------------------------------------------------------

IsolinesDialog::IsolinesDialog(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("cntfrm"));
    setWindowTitle(tr("Set isolines"));
    chart = makeChart(this);
    plot::ChartData &d = chart->data();
    d.title.visible = false;
    d.leftAxis().StartPosition = 5;
    chart->AllowZoom = false;
    chart->AllowPanning = false;

    scoreSeries = d.addSeries<plot::AreaSeries>();
    scoreSeries->color = 0xF0C8A0; // pale: the levels stand out over it
    scoreSeries->showInLegend = false;
    levelLines = addLines(*chart, plot::kColorBlack);
    pickedLines = addLines(*chart, plot::kColorRed, 2);
    histogramSeries = d.addSeries<plot::LineSeries>();
    histogramSeries->color = plot::kColorGreen;
    histogramSeries->pointer.visible = false;
    histogramSeries->NoAutoX = true;
    histogramSeries->NoAutoY = true;
    histogramSeries->showInLegend = false;
    cursorLine = addLines(*chart, plot::kColorGray);
    cursorLine->linePen.style = plot::PenStyle::Dot;
    cursorLine->active = false;
    // The mouse handler below moves point 0, so that point has to exist from the start; the line
    // stays hidden until the mouse is over the plot.
    cursorLine->addLine(0);

    // Without tracking, Qt sends move events only while a button is held, and the cursor line
    // would not follow a free mouse.
    chart->setMouseTracking(true);
    connect(chart, &plot::Chart::mouseMoved, this, [this](plot::ChartMouseEvent *e) {
        cursorLine->active = chart->data().layout().plotRect.contains(e->pos);
        cursorLine->setXY(0, pixelValue(e->pos.x()), 0);
        chart->update();
    });
    connect(chart, &plot::Chart::mousePressed, this, [this](plot::ChartMouseEvent *e) {
        if (e->button == Qt::LeftButton)
            PickValue(e->pos.x());
        else if (e->button == Qt::RightButton)
            RemovePicked(e->pos.x());
        else
            return;
        e->handled = true;
        DrawPicked();
    });

    toolBar = new QToolBar(this);
    toolBar->setToolButtonStyle(Qt::ToolButtonTextOnly);
    equidistanceAction = toolBar->addAction(tr("Equidistance between lines"));
    equidistanceAction->setObjectName(QStringLiteral("equidistance"));
    removeAllAction = toolBar->addAction(tr("Remove all isolines"));
    removeAllAction->setObjectName(QStringLiteral("removeAll"));
    applyAction = toolBar->addAction(tr("Apply"));
    applyAction->setObjectName(QStringLiteral("apply"));
    connect(equidistanceAction, &QAction::triggered, this, &IsolinesDialog::RespaceLevels);
    connect(removeAllAction, &QAction::triggered, this, &IsolinesDialog::RemoveAll);
    connect(applyAction, &QAction::triggered, this, &QDialog::accept);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(toolBar);
    layout->addWidget(chart, 1);
    resize(640, 400);
}

// Computes the score curve and histogram that DrawLevels() plots. It leaves picked and savedLevels
// alone; showEvent() resets those.
void IsolinesDialog::fill(const arofdoubleM &contourLevels, bool logScale,
                          const ararofdoubleM &grid)
{
    levels = contourLevels;
    scores = BuildIsolineHistogram(grid, logScale);
    // Cells at or below 0 have no logarithm: such a grid is looked at linearly.
    logarithmic = scores.logarithmic;
    DrawLevels();
}

void IsolinesDialog::DrawLevels()
{
    chart->bottomAxis().setLogarithmic(logarithmic);
    scoreSeries->clear();
    for (const auto &[level, score] : scores.scores)
        scoreSeries->addXY(level, score);
    levelLines->clear();
    for (double l : levels)
        levelLines->addLine(l);
    histogramSeries->clear();
    for (const auto &[centre, count] : scores.histogram)
        histogramSeries->addXY(centre, count);
    chart->relayout();
    DrawPicked();
}

void IsolinesDialog::DrawPicked()
{
    pickedLines->clear();
    for (double p : picked)
        pickedLines->addLine(p);
    chart->update();
}

int IsolinesDialog::valuePixel(double v) const
{
    return int(std::floor(chart->data().drawContext(*pickedLines).horiz.valueToPixel(v) + 0.5));
}

double IsolinesDialog::pixelValue(int x) const
{
    return chart->data().drawContext(*pickedLines).horiz.pixelToValue(x);
}

// A pick is made in axis units, unlike a removal, which compares pixels.
void IsolinesDialog::PickValue(int x)
{
    kestrane::PickValue(picked, levels, pixelValue(x), logarithmic);
}

// Compares screen columns rather than values, so nearness means the same on a linear and a
// logarithmic axis. The pixel list keeps the order of picked, so an index found in one fits the
// other: with picks 10, 20, 30 and index 1, the 20 is erased.
void IsolinesDialog::RemovePicked(int x)
{
    std::vector<int> pixels;
    pixels.reserve(picked.size());
    for (double p : picked)
        pixels.push_back(valuePixel(p));
    const int i = PickedNear(pixels, x);
    if (i >= 0)
        picked.erase(picked.begin() + i);
}

std::vector<int> IsolinesDialog::SelectedLevels()
{
    return kestrane::SelectedLevels(picked, levels, logarithmic);
}

// Without picks the levels stay as they are. savedLevels is not touched, so RemoveAll() can still
// undo the respacing.
void IsolinesDialog::RespaceLevels()
{
    if (picked.empty())
        return;
    kestrane::RespaceLevels(levels, picked, logarithmic);
    DrawLevels();
}

// The levels are not emptied: they go back to the copy made when the dialog was shown, and the
// picks are dropped.
void IsolinesDialog::RemoveAll()
{
    levels = savedLevels;
    picked.clear();
    DrawLevels();
}

// Each showing starts without picks, and the levels of that moment become the ones RemoveAll()
// restores. DrawPicked() clears lines left from an earlier showing.
void IsolinesDialog::showEvent(QShowEvent *event)
{
    picked.clear();
    savedLevels = levels;
    DrawPicked();
    QDialog::showEvent(event);
}

} // namespace kestrane
