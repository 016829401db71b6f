/*
 * Resizes the window of one chart until its axes show the same units per pixel as a reference
 * chart, and gathers the axis label texts of a chart. match lays out both charts, reads the
 * reference scale and lets matchAxis change the other window step by step, width before height.
 * Each step lays the chart out again, since the next one measures the resulting axis. Logarithmic
 * reference axes are left out, as they have no constant units per pixel.
 */
#include "charts/plot/scale_match.h"

#include <QLayout>
#include <QWidget>

#include <algorithm>
#include <cmath>

#include "charts/plot/chart.h"
#include "numerics/arrays.h"
#include "numerics/number_text.h"

namespace kestrane {

namespace {

double pixelLength(const plot::Axis &a)
{
    return std::fabs(a.IEndPos() - a.IStartPos());
}

// Units per pixel; 0 when the axis has no extent on screen or in value.
double unitsPerPixel(const plot::Axis &a)
{
    const double pixels = pixelLength(a);
    if (pixels <= 0)
        return 0.0;
    const double u = std::fabs(a.Maximum - a.Minimum) / pixels;
    return std::isfinite(u) ? u : 0.0;
}

// The window of `chart` grown by the given pixels, its layout and the chart laid out at once.
void growWindow(plot::Chart &chart, int dw, int dh)
{
    QWidget *form = chart.window();
    form->resize(std::max(1, form->width() + dw), std::max(1, form->height() + dh));
    // The layout is applied here because a resize alone may leave it to a later event, while the
    // next step measures the axis right away.
    if (form != &chart)
        if (QLayout *l = form->layout())
            l->setGeometry(form->contentsRect());
    chart.relayout();
}

// One direction of the match: returns the number of size changes.
int matchAxis(plot::Chart &other, bool horizontal, int maxSteps, double a)
{
    int steps = 0;
    for (int i = 0; i < maxSteps; ++i) {
        const plot::Axis &o = horizontal ? other.bottomAxis() : other.leftAxis();
        if (unitsPerPixel(o) == 0)
            break;
        // The number of pixels the axis lacks: a range of 100 at 0.5 units per pixel needs 200, so
        // a length of 120 gives 80 and a change of 76.
        const double d = std::fabs(o.Maximum - o.Minimum) / a - pixelLength(o);
        const int change = int(roundHalfEven(0.95 * d));
        growWindow(other, horizontal ? change : 0, horizontal ? 0 : change);
        ++steps;
        // Only a shortfall of a whole pixel or more earns another round; otherwise the change just
        // made is the last.
        if (!(d >= 1))
            break;
    }
    return steps;
}

SameScaleSteps match(plot::Chart &reference, plot::Chart &other, bool vertical)
{
    SameScaleSteps steps;
    reference.relayout();
    other.relayout();
    const plot::Axis &rb = reference.bottomAxis();
    if (!rb.Logarithmic) {
        const double a = unitsPerPixel(rb);
        if (a == 0)
            return steps;
        steps.width = matchAxis(other, true, 20, a);
    }
    if (!vertical)
        return steps;
    const plot::Axis &rl = reference.leftAxis();
    if (!rl.Logarithmic) {
        const double a = unitsPerPixel(rl);
        if (a != 0)
            steps.height = matchAxis(other, false, 40, a);
    }
    return steps;
}

} // namespace

SameScaleSteps samescale(plot::Chart &reference, plot::Chart &other)
{
    return match(reference, other, true);
}

SameScaleSteps samescalex(plot::Chart &reference, plot::Chart &other)
{
    return match(reference, other, false);
}

void CollectAxisLabels(axparams &axpar)
{
    axpar.labels.clear();
    plot::Chart *chart = axpar.chart;
    if (!chart)
        return;
    chart->relayout();
    const plot::Axis &bottom = chart->bottomAxis();
    const plot::Axis &left = chart->leftAxis();
    if (axpar.axis == 0) {
        axpar.y1 = axpar.y2 = left.Maximum + left.DisplayOffset;
        axpar.x1 = bottom.Maximum;
        axpar.x2 = bottom.Minimum;
    } else {
        axpar.y2 = left.Minimum;
        axpar.y1 = left.Maximum;
        axpar.x1 = axpar.x2 = bottom.Minimum;
    }
    const plot::Axis &a = axpar.axis == 0 ? bottom : left;
    if (!a.Visible || !a.Labels)
        return;
    const double lo = std::min(a.Minimum, a.Maximum);
    const double hi = std::max(a.Minimum, a.Maximum);
    for (const plot::AxisLabel &label : a.tickLabels()) {
        const std::string text = label.text.toStdString();
        const double number = StrToValue(text);
        if (isMissing(number) || a.DisplayFactor == 0)
            continue;
        // Undoes the display scaling so that the number compares with the axis range: with factor
        // 1000 and offset 0, a label of 5000 becomes 5.
        const double value = number / a.DisplayFactor - a.DisplayOffset;
        if (value >= lo && value <= hi)
            axpar.labels.push_back(text);
    }
}

} // namespace kestrane
