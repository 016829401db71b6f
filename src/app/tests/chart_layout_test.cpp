// The main window's charts on the bundled example, in both languages: axis titles clear of the
// tick labels, and the data graph's x positions over the same pixel columns as the section's.

#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>

#include <filesystem>

#include "app/main_commands.h"
#include "app/main_form.h"
#include "app/progress_plot.h"
#include "app/startup.h"
#include "app_test_util.h"
#include "charts/contour/pseudo_section.h"
#include "charts/plot/chart.h"
#include "charts/plot/paint.h"
#include "charts/section2d/mesh_section.h"

using namespace kestrane;

namespace KESTRANE_UNITY_ID {

namespace fs = std::filesystem;

const std::filesystem::path &kExample = kestrane::test::kExampleData;

// Checks two things for each titled side: the title lies inside the chart, and it overlaps none of
// that side's tick labels. The rectangles come from the chart's layout, so the chart has to be
// laid out first.
void expectTitlesClear(const plot::Chart &chart, const char *name)
{
    for (const plot::AxisSide side : {plot::AxisSide::Left, plot::AxisSide::Right,
                                      plot::AxisSide::Top, plot::AxisSide::Bottom}) {
        const plot::AxisTextRects texts = plot::axisTextRects(chart.data(), side);
        // A side without a title passes unseen, which is why the test below also requires certain
        // titles to be there.
        if (texts.title.isEmpty())
            continue;
        EXPECT_TRUE(QRectF(chart.rect()).contains(texts.title)) << name << " side " << int(side);
        for (const QRectF &label : texts.labels)
            EXPECT_FALSE(texts.title.intersects(label)) << name << " side " << int(side);
    }
}

class MainWindowCharts : public ::testing::TestWithParam<int> { };

TEST_P(MainWindowCharts, TitlesClearOfLabelsAndTheGraphOverTheSection)
{
    // Declared before the window, so that the window is destroyed first and the prompter and the
    // settings outlive it.
    test::SettingsFileScope settings;
    test::ScriptedPrompter prompter;
    auto started = test::StartInLanguage(settings, prompter, GetParam());
    ASSERT_TRUE(started) << started.error().message;
    TMainForm &w = *started->window;
    // Set before show(), so that the window gets an empty argument list and not the test program's
    // own.
    w.commands().arguments = [] { return QStringList(); };
    w.show();
    ASSERT_TRUE(w.commands().OpenData(QString::fromStdString(kExample.string())))
        << prompter.errors.join("|").toStdString();
    // Delivers the resize and layout events that showing and loading have queued, so that the
    // charts have their final sizes.
    QApplication::processEvents();

    plot::Chart &graph = *w.views().dataGraph;
    plot::Chart &section = *w.views().blockSection;
    ASSERT_FALSE(section.isHidden());
    // Draw both, so that both layouts are the painted ones.
    graph.grab();
    section.grab();
    const int graphX = test::BottomTickColumn(graph, 2000);
    const int sectionX = test::BottomTickColumn(section, 2000);
    // A negative column means that no tick was found. Without these two checks, two missing ticks
    // would count as aligned.
    ASSERT_GE(graphX, 0) << "no tick at 2000 m on the graph";
    ASSERT_GE(sectionX, 0) << "no tick at 2000 m on the section";
    // One pixel is allowed, since each chart rounds its positions on its own.
    EXPECT_LE(std::abs(graphX - sectionX), 1) << graphX << " over " << sectionX;
    const QPoint graphAt = graph.mapTo(&w, QPoint());
    const QPoint sectionAt = section.mapTo(&w, QPoint());
    // Each chart counts pixels from its own left edge. Adding the chart's place in the main window
    // makes the two zero positions comparable.
    EXPECT_NEAR(graphAt.x() + graph.bottomAxis().valueToPixel(0),
                sectionAt.x() + section.bottomAxis().valueToPixel(0), 1.0);

    expectTitlesClear(graph, "graph");
    expectTitlesClear(section, "section");
    // The section's axis titles are the ones a user reads.
    EXPECT_FALSE(plot::axisTextRects(section.data(), plot::AxisSide::Left).title.isEmpty());
    EXPECT_FALSE(plot::axisTextRects(graph.data(), plot::AxisSide::Left).title.isEmpty());
    EXPECT_FALSE(plot::axisTextRects(graph.data(), plot::AxisSide::Bottom).title.isEmpty());
}

// The parameter is the language index given to StartInLanguage; the names replace the bare numbers
// in the test report.
INSTANTIATE_TEST_SUITE_P(Languages, MainWindowCharts, ::testing::Values(0, 1),
                         [](const auto &info) { return info.param == 0 ? "English" : "Russian"; });

// Terms of a well-fitting run fall below 0.001: their decades are labelled by their values.
TEST(ProgressPlotAxis, SmallDecadesAreNotLabelledZero)
{
    ProgressPlotWindow form;
    InversionProgressPlot &feed = form.feed();
    feed.bottomMin = 1;
    feed.bottomMax = 3;
    // The smallest term, 2e-5, lies in the decade that starts at 1E-5, so the axis has to label
    // decades well below 0.001.
    feed.series[0] = {{1, 0.4}, {2, 2e-3}, {3, 2e-5}};
    feed.series[1] = {{1, 0.05}, {2, 0.03}, {3, 0.02}};
    feed.inLegend = {true, true, false, false, false, false};
    form.chart->resize(520, 600);
    // The feed is plain data until syncFromFeed() hands it to the chart, and the tick labels are
    // read after relayout() has worked them out for the new size.
    form.syncFromFeed();
    form.chart->relayout();
    QStringList texts;
    for (const plot::AxisLabel &l : form.chart->leftAxis().tickLabels())
        texts << l.text;
    // Rounded to three decimals, 1E-5 would read "0", and several decades would share that label.
    EXPECT_FALSE(texts.contains(QStringLiteral("0"))) << texts.join(' ').toStdString();
    EXPECT_TRUE(texts.contains(QStringLiteral("1E-5"))) << texts.join(' ').toStdString();
    EXPECT_TRUE(texts.contains(QStringLiteral("0.001"))) << texts.join(' ').toStdString();
}

}  // namespace KESTRANE_UNITY_ID
