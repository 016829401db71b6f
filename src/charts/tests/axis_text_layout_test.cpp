// Where the axes put their texts: a title never covers a tick label, whatever room the settings
// reserve for the labels; and charts of one plot column share their plot's x pixels.

#include <gtest/gtest.h>

#include <QFontMetricsF>

#include <ostream>

#include "charts/plot/chart.h"
#include "charts/plot/paint.h"
#include "charts/plot/plot_column.h"
#include "charts/plot/series.h"

using namespace kestrane;
using namespace kestrane::plot;

namespace KESTRANE_UNITY_ID {

const QString kZTitle = QStringLiteral("<font name=arial>Z<font name=arial size=-2>m");
const QString kXTitle = QStringLiteral("<font name=arial>X<font name=arial size=-2>m");
const QString kGTitle = QStringLiteral("<font name=arial>G<font name=arial size=-2>a");
const QString kTTitle = QStringLiteral("<font name=arial>T<font name=arial size=-2>a");

struct AxisCase {
    const char *name;
    AxisSide side;
    int labelsSize;   // 1: the sections' setting (labels reach into the margin); 0: measured
    int labelsAngle;
    double minimum, maximum;
    QString title;
};

void PrintTo(const AxisCase &c, std::ostream *os)
{
    *os << c.name;
}

class AxisTitleClearOfLabels : public ::testing::TestWithParam<AxisCase> { };

// One series on the axis under test and on the axis across it, margins of the model section.
TEST_P(AxisTitleClearOfLabels, InTheChartAndOffEveryLabel)
{
    const AxisCase &c = GetParam();
    ChartData d;
    d.MarginLeft = 35;
    d.MarginTop = 1;
    d.MarginRight = 70;
    d.MarginBottom = 20;
    d.legend.visible = false;
    const bool horizontal = c.side == AxisSide::Top || c.side == AxisSide::Bottom;
    auto *s = d.addSeries<LineSeries>();
    s->horizAxis = horizontal ? c.side : AxisSide::Bottom;
    s->vertAxis = horizontal ? AxisSide::Left : c.side;
    Axis &a = d.axis(c.side);
    a.LabelsSize = c.labelsSize;
    a.LabelsAngle = c.labelsAngle;
    a.titleCaption = c.title;
    a.setMinMax(c.minimum, c.maximum);
    Axis &other = d.axis(horizontal ? AxisSide::Left : AxisSide::Bottom);
    other.setMinMax(0, 2000);
    s->addXY(0, 0);
    s->addXY(2000, 2000);

    const QRectF chart(0, 0, 796, 340);
    layoutChart(d, chart);
    const AxisTextRects texts = axisTextRects(d, c.side);
    ASSERT_GE(texts.labels.size(), 2u);
    ASSERT_FALSE(texts.title.isEmpty());
    ASSERT_TRUE(QFontMetricsF(toQFont(a.titleFont)).inFont(QLatin1Char('Z')));
    EXPECT_TRUE(chart.contains(texts.title)) << "title outside the chart";
    for (const QRectF &label : texts.labels) {
        EXPECT_FALSE(texts.title.intersects(label))
            << "title (" << texts.title.x() << ", " << texts.title.y() << ", " << texts.title.width()
            << " x " << texts.title.height() << ") over a label at (" << label.x() << ", "
            << label.y() << ", " << label.width() << " x " << label.height() << ")";
        EXPECT_FALSE(d.layout().plotRect.intersects(label)) << "label inside the plot";
    }
}

const AxisCase kAxisCases[] = {
    {"SectionDepths", AxisSide::Left, 1, 0, -850, 0, kZTitle},
    {"SectionPositions", AxisSide::Bottom, 1, 0, 0, 2000, kXTitle},
    {"GraphGravity", AxisSide::Left, 1, 0, -0.65, 0.55, kGTitle},
    {"GraphMagnetics", AxisSide::Right, 0, 0, -45, 270, kTTitle},
    {"WideLabelsFixedRoom", AxisSide::Left, 1, 0, -123456, 123456, kGTitle},
    {"WideLabelsMeasured", AxisSide::Left, 0, 0, -123456, 123456, kGTitle},
    {"TurnedLabels", AxisSide::Bottom, 1, 90, -123456, 123456, kXTitle},
    {"RightFixedRoom", AxisSide::Right, 1, 0, -123456, 123456, kTTitle},
    {"TopFixedRoom", AxisSide::Top, 1, 0, 0, 2000, kXTitle},
};

INSTANTIATE_TEST_SUITE_P(Axes, AxisTitleClearOfLabels, ::testing::ValuesIn(kAxisCases),
                         [](const auto &info) { return std::string(info.param.name); });

// A chart with the left and bottom axes only, over 0 .. 2000.
void plainChart(Chart &c)
{
    c.resize(796, 300);
    c.data().MarginLeft = 35;
    c.data().MarginRight = 70;
    auto *s = c.data().addSeries<LineSeries>();
    s->addXY(0, -850);
    s->addXY(2000, 0);
    c.bottomAxis().setMinMax(0, 2000);
    c.leftAxis().titleCaption = kZTitle;
}

// The same with a right axis of wide labels and a legend taking room on the right.
void twoScaleChart(Chart &c)
{
    plainChart(c);
    auto *right = c.data().addSeries<LineSeries>();
    right->vertAxis = AxisSide::Right;
    right->title = QStringLiteral("wide");
    right->addXY(0, -123456);
    right->addXY(2000, 123456);
    c.rightAxis().titleCaption = kTTitle;
}

TEST(PlotColumn, MembersShareTheirPlotEdgesAndLetThemGoWhenRemovedOrHidden)
{
    // Children of a window that is not shown: shown themselves, as in the main window.
    QWidget window;
    Chart graph(&window), section(&window);
    twoScaleChart(graph);
    plainChart(section);
    graph.relayout();
    section.relayout();
    const QRectF ownGraph = graph.data().layout().plotRect;
    const QRectF ownSection = section.data().layout().plotRect;
    ASSERT_GT(ownSection.right() - ownGraph.right(), 40) << "the test needs unequal plots";

    PlotColumn column;
    column.add(&graph);
    column.add(&section);
    const QRectF g = graph.data().layout().plotRect;
    const QRectF s = section.data().layout().plotRect;
    EXPECT_EQ(g.left(), s.left());
    EXPECT_EQ(g.right(), s.right());
    EXPECT_EQ(g.right(), ownGraph.right()); // the narrower plot sets the column
    for (const double x : {0.0, 1000.0, 2000.0})
        EXPECT_NEAR(graph.bottomAxis().valueToPixel(x), section.bottomAxis().valueToPixel(x), 0.5)
            << x;
    // Laid out again (a resize, new labels): still aligned.
    graph.resize(900, 300);
    section.resize(900, 300);
    EXPECT_EQ(graph.data().layout().plotRect.right(), section.data().layout().plotRect.right());

    // A hidden member neither counts nor follows.
    graph.resize(796, 300);
    section.resize(796, 300);
    graph.hide();
    section.relayout();
    EXPECT_EQ(section.data().layout().plotRect, ownSection);
    graph.show();
    graph.relayout();
    EXPECT_EQ(section.data().layout().plotRect.right(), ownGraph.right());
    // A removed member is free again.
    column.remove(&section);
    EXPECT_EQ(section.data().layout().plotRect, ownSection);
    EXPECT_EQ(graph.data().layout().plotRect, ownGraph);
}

}  // namespace KESTRANE_UNITY_ID
