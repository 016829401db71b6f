// The sounding plot windows on the offscreen platform: curves and captions from line data, the
// legend's partners and wheel, the clicked pair shown alone, the MT phase view and the double
// click's redraw.

#include <gtest/gtest.h>

#include <QTest>
#include <QToolButton>
#include <QWheelEvent>

#include <fstream>
#include <iterator>

#include "charts/contour/pseudo_section.h"
#include "charts/plot/chart.h"
#include "charts/plot/colors.h"
#include "soundings/sounding_files.h"
#include "soundings/ui/sounding_plots.h"

namespace KESTRANE_UNITY_ID {

using namespace kestrane;

statp vesStation(double x, int readings, double obs, double calc)
{
    statp s;
    s.position = x;
    s.readings.resize(std::size_t(readings));
    for (auto &r : s.readings) {
        r.rhoobs = obs;
        r.rhocalc = calc;
    }
    return s;
}

TEST(SoundingCurves, MisfitUsesTheSizeOfBothValues)
{
    EXPECT_NEAR(CurveMisfit(100, 110), 10 / 110.0000001, 1e-12);
    EXPECT_NEAR(CurveMisfit(-100, -110), 10 / 110.0000001, 1e-12);
    EXPECT_GT(CurveMisfit(100, -100), 0);
}

TEST(SoundingCurves, VESCountsAndCaption)
{
    const starr stations = {vesStation(0, 12, 100, 110), vesStation(50, 15, 100, 110)};
    const SoundingCurves c = VESCurves(stations);
    EXPECT_EQ(c.count, 15);
    for (int k = 0; k < 15; ++k) {
        ASSERT_EQ(c.observed[std::size_t(k)].size(), k < 12 ? 2u : 1u) << k;
        EXPECT_EQ(c.observed[std::size_t(k)].back().first, 50.0);
    }
    const starr one = {vesStation(0, 1, 100, 110)};
    EXPECT_EQ(MisfitCaption(QStringLiteral("VES plot "), VESCurves(one)), QStringLiteral("VES plot 9.1 %"));
    // An observed value alone draws but adds nothing; nothing to compare leaves no caption.
    const starr bare = {vesStation(0, 3, 100, kMissing)};
    EXPECT_TRUE(MisfitCaption(QStringLiteral("VES plot "), VESCurves(bare)).isEmpty());
}

TEST(SoundingCurves, SRTComputedOnlyReceiver)
{
    aasource shot;
    shot.x = 10;
    shot.receiverx = {0, 20, 40};
    shot.times = {5, kMissing, 15};
    shot.calctimes = {5.5, 10, 15};
    const SoundingCurves c = SRTCurves({shot});
    ASSERT_EQ(c.count, 1);
    EXPECT_EQ(c.observed[0].size(), 2u);
    ASSERT_EQ(c.computed[0].size(), 3u);
    EXPECT_EQ(c.computed[0][1], std::make_pair(15.0, 10.0)); // the midpoint
    EXPECT_EQ(c.misfitCount, 2);
}

struct Plot {
    tlinesd line;
    SoundingPlotWindow w;
    explicit Plot(SoundingPlotKind kind) : w(kind)
    {
        w.lineSource = [this] { return &line; };
        w.resize(700, 500);
    }
    plot::Chart &chart() { return *w.Chart1; }
    std::vector<bool> visible()
    {
        std::vector<bool> v;
        for (std::size_t i = 0; i < w.observed.curves.size(); ++i) {
            EXPECT_EQ(w.observed.curves[i]->active, w.computed.curves[i]->active) << i;
            v.push_back(w.observed.curves[i]->active);
        }
        return v;
    }
    void wheel(int notches)
    {
        const QPointF at = chart().data().layout().legendRect.center();
        QWheelEvent e(at, chart().mapToGlobal(at), QPoint(), QPoint(0, 120 * notches), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
        QCoreApplication::sendEvent(&chart(), &e);
    }
};

TEST(SoundingPlotWindow, VESDrawsPairsWithCaptionAndPartners)
{
    Plot p(SoundingPlotKind::Ves);
    p.line.vesstations = {vesStation(0, 12, 100, 110), vesStation(50, 15, 100, 110)};
    p.w.DrawData();
    EXPECT_EQ(p.w.windowTitle(), QStringLiteral("VES plot 9.1 %"));
    ASSERT_EQ(p.w.observed.curves.size(), 15u);
    ASSERT_EQ(p.w.computed.curves.size(), 15u);
    EXPECT_EQ(p.chart().data().seriesCount(), 30);
    EXPECT_EQ(p.w.observed.curves[14]->title, QStringLiteral("sp15"));
    EXPECT_EQ(p.w.observed.curves[0]->count(), 2);
    EXPECT_EQ(p.w.observed.curves[14]->count(), 1);
    EXPECT_FALSE(p.w.computed.curves[0]->showInLegend);
    EXPECT_TRUE(p.chart().leftAxis().Logarithmic);
    // The observed family's palette runs from fuchsia, the computed one's from aqua.
    EXPECT_EQ(p.w.observed.curves[0]->color, 0xFF00FF);
    EXPECT_EQ(p.w.computed.curves[0]->color, 0xFFFF00);

    // Unticking an observed curve hides its computed partner.
    p.chart().relayout();
    const auto &items = p.chart().data().layout().legendItems;
    ASSERT_FALSE(items.empty());
    QTest::mouseClick(&p.chart(), Qt::LeftButton, {}, items[0].checkBox.center().toPoint());
    EXPECT_FALSE(p.w.observed.curves[0]->active);
    EXPECT_FALSE(p.w.computed.curves[0]->active);
    EXPECT_TRUE(p.w.channelHidden(0));
    EXPECT_FALSE(p.w.channelHidden(1));

    // A redraw with as many curves keeps the choice; another count starts afresh.
    p.w.DrawData();
    EXPECT_FALSE(p.w.observed.curves[0]->active);
    p.line.vesstations.pop_back();
    p.w.DrawData();
    ASSERT_EQ(p.w.observed.curves.size(), 12u);
    EXPECT_TRUE(p.w.observed.curves[0]->active);

    // Nothing to draw changes nothing.
    p.line.vesstations.clear();
    p.w.DrawData();
    EXPECT_EQ(p.w.observed.curves.size(), 12u);
}

TEST(SoundingPlotWindow, TDEMCaptionWithNegativeSignals)
{
    Plot p(SoundingPlotKind::Tem);
    p.line.hastem = true;
    p.line.temflag = true;
    p.line.temdata.times = {1e-4};
    StationData s;
    s.x = 10;
    s.dobs[1] = {{-100}};
    s.dcalc[1] = {{-110}};
    p.line.temdata.stations = {s};
    p.w.DrawData();
    EXPECT_EQ(p.w.windowTitle(), QStringLiteral("TDEM plot 9.1 %"));
    EXPECT_EQ(p.w.observed.curves[0]->title, QStringLiteral("ch1"));
}

TEST(SoundingPlotWindow, WheelOverTheLegendSlidesTheVisiblePairs)
{
    Plot p(SoundingPlotKind::Ves);
    for (int i = 0; i < 4; ++i)
        p.line.vesstations.push_back(vesStation(i * 10, 10, 100 + i, 90));
    p.w.DrawData();
    for (int i = 0; i < 10; ++i)
        p.w.observed.curves[std::size_t(i)]->active = p.w.computed.curves[std::size_t(i)]->active = i >= 2 && i <= 4;
    p.chart().relayout();
    p.wheel(-1);
    EXPECT_EQ(p.visible(), (std::vector<bool>{false, false, false, true, true, true, false, false, false, false}));
    p.wheel(1);
    EXPECT_EQ(p.visible(), (std::vector<bool>{false, false, true, true, true, false, false, false, false, false}));
    // With the last pair shown, down does nothing.
    p.w.observed.curves[9]->active = p.w.computed.curves[9]->active = true;
    const auto before = p.visible();
    p.wheel(-1);
    EXPECT_EQ(p.visible(), before);
}

TEST(SoundingPlotWindow, PressedCurveShownAloneUntilRelease)
{
    Plot p(SoundingPlotKind::Tem);
    p.line.hastem = true;
    p.line.temflag = true;
    p.line.temdata.times = {1, 2, 3, 4};
    for (int st = 0; st < 3; ++st) {
        StationData s;
        s.x = st * 100;
        s.dobs[1] = {{10.0 + st, 100.0 + st, 1000.0 + st, 10000.0 + st}};
        s.dcalc[1] = {{11.0, 110.0, 1100.0, 11000.0}};
        p.line.temdata.stations.push_back(s);
    }
    p.w.DrawData();
    p.w.observed.curves[3]->active = p.w.computed.curves[3]->active = false;
    p.chart().relayout();
    const double lo = p.chart().leftAxis().Minimum, hi = p.chart().leftAxis().Maximum;
    const QPoint on(int(p.chart().bottomAxis().valueToPixel(50)), int(p.chart().leftAxis().valueToPixel(1000.5)));
    QTest::mousePress(&p.chart(), Qt::LeftButton, {}, on);
    ASSERT_TRUE(p.w.curveShownAlone());
    EXPECT_EQ(p.visible(), (std::vector<bool>{false, false, true, false}));
    p.chart().relayout();
    EXPECT_EQ(p.chart().leftAxis().Minimum, lo);
    EXPECT_EQ(p.chart().leftAxis().Maximum, hi);
    QTest::mouseRelease(&p.chart(), Qt::LeftButton, {}, on);
    EXPECT_FALSE(p.w.curveShownAlone());
    EXPECT_EQ(p.visible(), (std::vector<bool>{true, true, true, false}));
    EXPECT_FALSE(p.chart().leftAxis().RangeLocked);
}

TEST(SoundingPlotWindow, MTPhaseView)
{
    Plot p(SoundingPlotKind::Mt);
    tmstation s;
    s.position = 5;
    s.periods = {1};
    s.rhoobs = {100};
    s.rhocalc = {100};
    s.phaseobs = {45};
    s.phasecalc = {50};
    p.line.mtdata = {s};
    p.w.DrawData();
    EXPECT_EQ(p.w.windowTitle(), QStringLiteral("MT plot 0 %"));
    EXPECT_TRUE(p.chart().leftAxis().Logarithmic);
    QTest::mouseClick(p.w.SpeedButton2, Qt::LeftButton);
    EXPECT_TRUE(p.w.SpeedButton2->isChecked());
    EXPECT_FALSE(p.w.SpeedButton1->isChecked());
    EXPECT_FALSE(p.chart().leftAxis().Logarithmic);
    EXPECT_EQ(p.chart().leftAxis().titleCaption, QStringLiteral("f"));
    EXPECT_EQ(p.w.windowTitle(), QStringLiteral("MT plot 10.0 %"));
    EXPECT_EQ(p.w.observed.curves[0]->yValue(0), 45.0);
}

TEST(SoundingPlotWindow, DoubleClickRedrawsTheRecomputedResponse)
{
    Plot p(SoundingPlotKind::Ves);
    p.line.vesstations = {vesStation(0, 2, 100, 110), vesStation(10, 2, 100, 110)};
    p.w.DrawData();
    p.w.observed.curves[1]->active = p.w.computed.curves[1]->active = false;
    int runs = 0;
    p.w.recompute = [&] {
        ++runs;
        for (statp &s : p.line.vesstations)
            for (vesreading &r : s.readings)
                r.rhocalc = 100;
    };
    p.chart().relayout();
    QTest::mouseDClick(&p.chart(), Qt::LeftButton, {}, p.chart().data().layout().plotRect.topLeft().toPoint() + QPoint(3, 3));
    EXPECT_EQ(runs, 1);
    EXPECT_EQ(p.w.computed.curves[0]->yValue(0), 100.0);
    EXPECT_EQ(p.w.windowTitle(), QStringLiteral("VES plot 0 %"));
    EXPECT_FALSE(p.w.observed.curves[1]->active);
}

TEST(SoundingPlotWindow, AMissingVESReadingLeavesAGapAtItsOwnSpacing)
{
    // The fixture's second station has no value at AB/2 = 8, its fifth spacing.
    std::ifstream in(std::string(KESTRANE_TEST_DATA) + "/soundings_text/two_stations.ves");
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    Plot p(SoundingPlotKind::Ves);
    ReadVESText(text, p.line.vesstations, nullptr);
    p.w.DrawData();
    ASSERT_EQ(p.w.observed.curves.size(), 6u);
    const plot::LineSeries &sp5 = *p.w.observed.curves[4], &sp6 = *p.w.observed.curves[5];
    EXPECT_EQ(sp5.title, QStringLiteral("sp5"));
    ASSERT_EQ(sp5.count(), 1);
    EXPECT_EQ(sp5.xValue(0), 100.0);
    EXPECT_EQ(sp5.yValue(0), 30.0);
    ASSERT_EQ(sp6.count(), 2);
    EXPECT_EQ(sp6.xValue(1), 200.0);
    EXPECT_EQ(sp6.yValue(1), 41.0);

    // On the picture, each curve shown alone: sp6 runs across the middle between the stations,
    // sp5 does not reach it.
    const auto crossesTheMiddle = [&](std::size_t k) {
        for (std::size_t i = 0; i < p.w.observed.curves.size(); ++i)
            p.w.observed.curves[i]->active = p.w.computed.curves[i]->active = i == k;
        p.chart().relayout();
        const QImage picture = p.chart().grab().toImage();
        const int x = int(p.chart().bottomAxis().valueToPixel(150.0));
        const QRectF area = p.chart().data().layout().plotRect;
        const QColor colour = plot::toQColor(p.w.observed.curves[k]->color);
        int hits = 0;
        for (int y = int(area.top()) + 1; y < int(area.bottom()); ++y) {
            const QColor c = picture.pixelColor(x, y);
            hits += std::abs(c.red() - colour.red()) + std::abs(c.green() - colour.green())
                    + std::abs(c.blue() - colour.blue()) < 90;
        }
        return hits > 0;
    };
    EXPECT_TRUE(crossesTheMiddle(5));
    EXPECT_FALSE(crossesTheMiddle(4));
}

TEST(SoundingPlotWindow, SRTPaneAndComputedPointers)
{
    Plot p(SoundingPlotKind::Srt);
    ASSERT_NE(p.w.PseudoSection2d1, nullptr);
    p.w.PseudoSection2d1->data().setMargin(0, 37);
    aasource shot;
    shot.receiverx = {0, 10};
    shot.times = {kMissing, 4};
    shot.calctimes = {1, 4.4};
    p.line.srtdata = {shot};
    p.w.DrawData(); // no SRT flag on the line: nothing
    EXPECT_TRUE(p.w.observed.curves.empty());
    p.line.hassrt = true;
    p.w.DrawData();
    EXPECT_EQ(p.chart().data().MarginLeft, 37);
    EXPECT_EQ(p.w.observed.curves[0]->title, QStringLiteral("s1"));
    EXPECT_FALSE(p.w.computed.curves[0]->pointer.visible);
    EXPECT_EQ(p.w.computed.curves[0]->count(), 2);
    EXPECT_EQ(p.w.windowTitle(), QStringLiteral("SRT plot 9.1 %"));
}


TEST(SoundingPlotWindow, CtrlReleaseMatchesTheSectionScaleInTDEMAndMTOnly)
{
    const struct {
        SoundingPlotKind kind;
        int matches;
    } cases[] = {{SoundingPlotKind::Tem, 1}, {SoundingPlotKind::Mt, 1}, {SoundingPlotKind::Ves, 0}, {SoundingPlotKind::Srt, 0}};
    for (const auto &c : cases) {
        Plot p(c.kind);
        int matched = 0;
        p.w.matchScale = [&] { ++matched; };
        const QPoint at(100, 100);
        QTest::mouseClick(&p.chart(), Qt::LeftButton, Qt::ControlModifier, at);
        QTest::mouseClick(&p.chart(), Qt::LeftButton, {}, at);
        EXPECT_EQ(matched, c.matches) << int(c.kind);
    }
    // In the SRT window the velocity section's Ctrl + release matches both scales.
    Plot srt(SoundingPlotKind::Srt);
    int matched = 0;
    srt.w.matchScale = [&] { ++matched; };
    srt.w.PseudoSection2d1->resize(400, 200);
    QTest::mouseClick(srt.w.PseudoSection2d1, Qt::LeftButton, Qt::ControlModifier, QPoint(50, 50));
    EXPECT_EQ(matched, 1);
}

} // namespace KESTRANE_UNITY_ID
