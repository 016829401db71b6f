// The chart additions the sounding plots use: legend partners, the scrolled legend with its wheel
// signal, and the margins by index.

#include <gtest/gtest.h>

#include <QTest>
#include <QWheelEvent>

#include "charts/plot/chart.h"

namespace KESTRANE_UNITY_ID {

using kestrane::plot::Chart;
using kestrane::plot::ChartMouseEvent;
using kestrane::plot::LineSeries;

// Sends synthetic mouse and wheel events to a chart widget and checks what they do to the series
// and to the legend. PartnerChart builds pairs of lines: the first is listed in the legend and
// names the second as its partner. The tests take their click points from the rectangles in the
// chart's layout, so a layout must exist before they aim. After setting the first legend entry
// directly they call relayout before reading the layout again.
struct PartnerChart {
    Chart chart;
    std::vector<LineSeries *> observed, computed;
    explicit PartnerChart(int pairs, QSize size = {500, 400})
    {
        chart.resize(size);
        chart.data().legend.checkBoxes = true;
        for (int i = 0; i < pairs; ++i) {
            auto *o = chart.data().addSeries<LineSeries>();
            auto *c = chart.data().addSeries<LineSeries>();
            o->title = QStringLiteral("ch%1").arg(i + 1);
            c->showInLegend = false;
            // The partner is hidden from the legend and reached through this pointer, so n pairs
            // give n legend entries, not 2n.
            o->LegendPartner = c;
            o->addXY(0, i);
            o->addXY(10, i + 1);
            c->addXY(0, i + 0.5);
            observed.push_back(o);
            computed.push_back(c);
        }
        // The widget is not shown here, so the layout is computed explicitly; the tests read its
        // rectangles straight away.
        chart.relayout();
    }
};

TEST(LegendPartners, CheckBoxSwitchesThePartnerToo)
{
    PartnerChart p(3);
    const auto &items = p.chart.data().layout().legendItems;
    ASSERT_EQ(items.size(), 3u);
    QTest::mouseClick(&p.chart, Qt::LeftButton, {}, items[1].checkBox.center().toPoint());
    EXPECT_FALSE(p.observed[1]->active);
    EXPECT_FALSE(p.computed[1]->active);
    EXPECT_TRUE(p.computed[0]->active);
    // The legend still lists the switched-off curve, so it can come back.
    ASSERT_EQ(p.chart.data().layout().legendItems.size(), 3u);
    // The check box position is read again because the first click may have changed the layout.
    QTest::mouseClick(&p.chart, Qt::LeftButton, {},
                      p.chart.data().layout().legendItems[1].checkBox.center().toPoint());
    EXPECT_TRUE(p.observed[1]->active);
    EXPECT_TRUE(p.computed[1]->active);
    // Shift + click switches all, partners following.
    QTest::mouseClick(&p.chart, Qt::LeftButton, Qt::ShiftModifier,
                      p.chart.data().layout().legendItems[0].rect.center().toPoint());
    for (int i = 0; i < 3; ++i) {
        EXPECT_FALSE(p.observed[i]->active) << i;
        EXPECT_FALSE(p.computed[i]->active) << i;
    }
}

TEST(LegendScrolling, ShowsWhatFitsFromTheScrollPosition)
{
    PartnerChart p(40, {400, 200});
    const auto &L = p.chart.data().layout();
    // legendEntryCount counts the whole list, while legendItems holds just the entries in view.
    EXPECT_EQ(L.legendEntryCount, 40);
    const int shown = int(L.legendItems.size());
    ASSERT_GT(shown, 1);
    ASSERT_LT(shown, 40);
    EXPECT_EQ(L.legendItems[0].series, p.observed[0]);
    EXPECT_LE(L.legendRect.bottom(), 200.0);

    // L is a reference into the chart, so after relayout it shows the new state without being
    // fetched again.
    p.chart.data().legend.firstItem = 5;
    p.chart.relayout();
    EXPECT_EQ(L.legendItems[0].series, p.observed[5]);
    // Past the end the last entries stay in view.
    p.chart.data().legend.firstItem = 1000;
    p.chart.relayout();
    EXPECT_EQ(L.legendItems.back().series, p.observed[39]);
    // The page stays full: with 8 entries in view, a start of 1000 would be held at 32, showing 32
    // to 39.
    EXPECT_EQ(int(L.legendItems.size()), shown);
}

TEST(LegendScrolling, WheelOverTheLegendIsOfferedToReceivers)
{
    PartnerChart p(4);
    int got = 0;
    QObject::connect(&p.chart, &Chart::legendWheel, [&](ChartMouseEvent *e, int notches) {
        got += notches;
        e->handled = true;
    });
    const QPointF inLegend = p.chart.data().layout().legendRect.center();
    // One wheel notch is 120 units of angle and turning down is negative, so -120 arrives as -1.
    QWheelEvent down(inLegend, p.chart.mapToGlobal(inLegend), QPoint(), QPoint(0, -120), Qt::NoButton,
                     Qt::NoModifier, Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(&p.chart, &down);
    EXPECT_EQ(got, -1);
    EXPECT_TRUE(down.isAccepted());
    // Over the plot the legend's receivers hear nothing.
    const QPointF inPlot = p.chart.data().layout().plotRect.center();
    QWheelEvent up(inPlot, p.chart.mapToGlobal(inPlot), QPoint(), QPoint(0, 120), Qt::NoButton,
                   Qt::NoModifier, Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(&p.chart, &up);
    // Had the upward notch been delivered too, the sum would be back at 0.
    EXPECT_EQ(got, -1);
}

TEST(ChartMargins, ByIndex)
{
    kestrane::plot::ChartData d;
    struct Case {
        int index, value;
        int *field;
    } cases[] = {{0, 31, &d.MarginLeft}, {1, 32, &d.MarginTop}, {2, 33, &d.MarginRight}, {3, 34, &d.MarginBottom}};
    for (const Case &c : cases) {
        d.setMargin(c.index, c.value);
        EXPECT_EQ(*c.field, c.value) << c.index;
        EXPECT_EQ(d.margin(c.index), c.value) << c.index;
    }
    // Index 7 names no margin: the write is dropped and the read gives 0.
    d.setMargin(7, 99);
    EXPECT_EQ(d.margin(7), 0);
    EXPECT_EQ(d.MarginLeft, 31);
}


TEST(LegendScrolling, ScrollBarPagesAndTheWheelScrollsWithoutReceivers)
{
    PartnerChart p(40, {400, 200});
    const auto &L = p.chart.data().layout();
    ASSERT_FALSE(L.legendScrollBar.isNull());
    EXPECT_LE(L.legendScrollBar.right(), L.legendRect.right());
    for (const auto &item : L.legendItems)
        EXPECT_FALSE(item.rect.intersects(L.legendScrollBar));
    const int shown = int(L.legendItems.size());
    // A click low on the bar pages down; the curves stay as they were.
    QTest::mouseClick(&p.chart, Qt::LeftButton, {}, QPoint(int(L.legendScrollBar.center().x()), int(L.legendScrollBar.bottom()) - 2));
    // A page is one less than the entries in view, so one entry carries over: with 8 in view, 0 to
    // 7 is followed by 7 to 14.
    EXPECT_EQ(L.legendFirst, shown - 1);
    for (auto *o : p.observed)
        EXPECT_TRUE(o->active);
    // A click high on it pages back.
    QTest::mouseClick(&p.chart, Qt::LeftButton, {}, QPoint(int(L.legendScrollBar.center().x()), int(L.legendScrollBar.top()) + 2));
    EXPECT_EQ(L.legendFirst, 0);
    // The wheel that nobody takes scrolls by one entry per notch.
    const QPointF at = L.legendRect.center();
    // Nothing is connected to legendWheel here; -240 is two notches, which moves the first entry
    // from 0 to 2.
    QWheelEvent down(at, p.chart.mapToGlobal(at), QPoint(), QPoint(0, -240), Qt::NoButton, Qt::NoModifier,
                     Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(&p.chart, &down);
    EXPECT_EQ(L.legendFirst, 2);

    // A legend that fits has no bar and its wheel passes on.
    PartnerChart small(2);
    EXPECT_TRUE(small.chart.data().layout().legendScrollBar.isNull());
}

} // namespace KESTRANE_UNITY_ID
