// The left axis's equal-scale mode: after any layout a unit takes as many pixels along the left
// axis as along the bottom one, the axis with the larger units per pixel keeps its range and the
// other is widened about its centre.

#include <gtest/gtest.h>

#include <cmath>

#include "charts/plot/chart.h"
#include "charts/plot/chart_data.h"
#include "charts/plot/paint.h"
#include "charts/plot/series.h"

using namespace kestrane;
using namespace kestrane::plot;

namespace KESTRANE_UNITY_ID {

double unitsPerPixel(const Axis &a)
{
    const ScaleMap m = a.scaleMap();
    return (m.maximum - m.minimum) / std::fabs(m.pixelOfMaximum - m.pixelOfMinimum);
}

// Points from (0, 0) to (1000, 200), the axes fitting them exactly.
void fillChart(ChartData &d)
{
    auto *s = d.addSeries<PointSeries>();
    s->addXY(0, 0);
    s->addXY(1000, 200);
    d.leftAxis().EqualScale = 1;
}

struct Case {
    const char *name;
    QSizeF size;
    bool leftWidened; // else the bottom axis is widened
};

TEST(EqualScale, BothAxesGetTheLargerUnitsPerPixelAndTheOtherRangeIsCentred)
{
    const Case cases[] = {
        {"wide chart: 1000 m across is the tighter fit", {900, 400}, true},
        {"tall chart", {300, 700}, true},
        {"very flat chart: 200 m upright is the tighter fit", {1200, 120}, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ChartData d;
        fillChart(d);
        layoutChart(d, QRectF(QPointF(0, 0), c.size));
        const Axis &left = d.leftAxis();
        const Axis &bottom = d.bottomAxis();
        EXPECT_NEAR(unitsPerPixel(left), unitsPerPixel(bottom), 1e-9 * unitsPerPixel(bottom));
        const Axis &kept = c.leftWidened ? bottom : left;
        const Axis &widened = c.leftWidened ? left : bottom;
        const double keptSpan = c.leftWidened ? 1000 : 200;
        const double dataCentre = c.leftWidened ? 100 : 500;
        EXPECT_NEAR(kept.Maximum - kept.Minimum, keptSpan, 1e-9);
        EXPECT_GT(widened.Maximum - widened.Minimum, c.leftWidened ? 200 : 1000);
        EXPECT_NEAR((widened.Minimum + widened.Maximum) / 2, dataCentre, 1e-9);
    }
}

TEST(EqualScale, ResizingBackAndForthGivesTheSameLimitsForFixedAxes)
{
    ChartData d;
    fillChart(d);
    d.bottomAxis().setMinMax(0, 1000);
    d.leftAxis().setMinMax(0, 200);
    const QRectF wide(0, 0, 900, 400);
    layoutChart(d, wide);
    const double lo = d.leftAxis().Minimum, hi = d.leftAxis().Maximum;
    // A tall layout widens the left axis further; a flat one widens the bottom axis instead.
    layoutChart(d, QRectF(0, 0, 300, 800));
    layoutChart(d, QRectF(0, 0, 1200, 100));
    EXPECT_DOUBLE_EQ(d.leftAxis().Minimum, 0);
    EXPECT_DOUBLE_EQ(d.leftAxis().Maximum, 200);
    EXPECT_GT(d.bottomAxis().Maximum - d.bottomAxis().Minimum, 1000);
    layoutChart(d, wide);
    EXPECT_DOUBLE_EQ(d.leftAxis().Minimum, lo);
    EXPECT_DOUBLE_EQ(d.leftAxis().Maximum, hi);
    EXPECT_DOUBLE_EQ(d.bottomAxis().Minimum, 0);
    EXPECT_DOUBLE_EQ(d.bottomAxis().Maximum, 1000);
    // Limits set by the user afterwards are the new starting point.
    d.leftAxis().setMinMax(-50, 50);
    layoutChart(d, wide);
    EXPECT_NEAR((d.leftAxis().Minimum + d.leftAxis().Maximum) / 2, 0, 1e-9);
    EXPECT_NEAR(unitsPerPixel(d.leftAxis()), unitsPerPixel(d.bottomAxis()), 1e-9);
}

TEST(EqualScale, OffWithoutTheModeOrWithALogarithmicAxis)
{
    for (int variant = 0; variant < 3; ++variant) {
        SCOPED_TRACE(variant);
        ChartData d;
        fillChart(d);
        if (variant == 0)
            d.leftAxis().EqualScale = 0;
        else
            (variant == 1 ? d.leftAxis() : d.bottomAxis()).setLogarithmic(true);
        d.bottomAxis().setMinMax(1, 1000);
        d.leftAxis().setMinMax(1, 200);
        layoutChart(d, QRectF(0, 0, 900, 400));
        EXPECT_DOUBLE_EQ(d.leftAxis().Minimum, 1);
        EXPECT_DOUBLE_EQ(d.leftAxis().Maximum, 200);
        EXPECT_DOUBLE_EQ(d.bottomAxis().Maximum, 1000);
    }
}

TEST(EqualScale, ChartWidgetKeepsEqualScalesAfterAResize)
{
    Chart c;
    fillChart(c.data());
    for (const QSize size : {QSize(640, 480), QSize(300, 700), QSize(1000, 150)}) {
        c.resize(size);
        c.relayout();
        EXPECT_NEAR(unitsPerPixel(c.leftAxis()), unitsPerPixel(c.bottomAxis()),
                    1e-9 * unitsPerPixel(c.bottomAxis()));
        // A point placed through both axes lands where the geometry says: 100 m right and
        // 100 m up from the data centre are equally many pixels away.
        const double dx = c.bottomAxis().valueToPixel(600) - c.bottomAxis().valueToPixel(500);
        const double dy = c.leftAxis().valueToPixel(100) - c.leftAxis().valueToPixel(200);
        EXPECT_NEAR(dx, dy, 1e-6);
    }
}

}  // namespace KESTRANE_UNITY_ID
