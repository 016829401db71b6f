// The sounding plot windows on the offscreen platform: curves and captions from line data, the
// legend's partners and wheel, the clicked pair shown alone, the MT phase view and the double
// click's redraw.

#include <gtest/gtest.h>

#include <QApplication>
#include <QFontMetricsF>
#include <QSplitter>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QWheelEvent>

#include <fstream>
#include <iterator>

#include "charts/contour/pseudo_section.h"
#include "charts/plot/chart.h"
#include "charts/plot/colors.h"
#include "charts/plot/paint.h"
#include "numerics/number_text.h"
#include "text_recorder.h"
#include "soundings/sounding_files.h"
#include "charts/plot/style_editors.h"
#include "soundings/ui/curve_set_dialog.h"
#include "soundings/ui/sounding_plots.h"

#include <set>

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

TEST(SoundingCurves, LinesBreakWhereAValueIsMissing)
{
    using Points = std::vector<std::pair<double, double>>;
    const double M = kMissing;
    struct Case {
        const char *what;
        Points points;
        std::vector<double> gaps;
        Points drawn;
    };
    const Case cases[] = {
        {"a gap between two points", {{0, 1}, {10, 2}, {30, 3}}, {20}, {{0, 1}, {10, 2}, {20, M}, {30, 3}}},
        {"no gap", {{0, 1}, {10, 2}}, {}, {{0, 1}, {10, 2}}},
        {"gaps beyond the ends", {{0, 1}, {10, 2}}, {-5, 40}, {{0, 1}, {10, 2}}},
        {"a gap at a point's own x", {{0, 1}, {10, 2}}, {10}, {{0, 1}, {10, 2}}},
        {"a curve running backwards", {{30, 3}, {10, 2}}, {20}, {{30, 3}, {20, M}, {10, 2}}},
        {"two gaps, one break", {{0, 1}, {30, 3}}, {25, 5}, {{0, 1}, {5, M}, {30, 3}}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(CurveWithBreaks(c.points, c.gaps), c.drawn) << c.what;

    // Where the readers' missing values become gaps.
    aasource shot;
    shot.receiverx = {20, 40, 60};
    shot.times = {5, kMissing, 15};
    shot.calctimes = {kMissing, 10, 15};
    const SoundingCurves srt = SRTCurves({shot});
    EXPECT_EQ(srt.observedGaps[0], std::vector<double>{20});
    EXPECT_EQ(srt.computedGaps[0], std::vector<double>{10});
    // A station with fewer readings leaves a gap in the curves of the readings it lacks.
    const SoundingCurves ves = VESCurves({vesStation(0, 3, 100, 110), vesStation(50, 1, 100, kMissing),
                                          vesStation(100, 3, 100, 110)});
    EXPECT_TRUE(ves.observedGaps[0].empty());
    EXPECT_EQ(ves.computedGaps[0], std::vector<double>{50});
    EXPECT_EQ(ves.observedGaps[2], std::vector<double>{50});
}

struct Plot {
    tlinesd line;
    SoundingPlotWindow w;
    explicit Plot(SoundingPlotKind kind) : w(kind)
    {
        w.lineSource = [this] { return &line; };
        w.resize(700, 500);
    }
    plot::Chart &chart() { return *w.chart; }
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
    QTest::mouseClick(p.w.phaseButton, Qt::LeftButton);
    EXPECT_TRUE(p.w.phaseButton->isChecked());
    EXPECT_FALSE(p.w.resistivityButton->isChecked());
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
    const QPoint inside = p.chart().data().layout().plotRect.topLeft().toPoint() + QPoint(3, 3);
    QTest::mouseDClick(&p.chart(), Qt::LeftButton, {}, inside);
    QTest::mouseRelease(&p.chart(), Qt::LeftButton, {}, inside);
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

// Ink of a curve or a text at a pixel of a picture: dark, or of a strong colour (not the white
// plot nor its grey grid).
bool darkAt(const QImage &img, QPointF p)
{
    const QColor c = img.pixelColor(int(std::lround(p.x())), int(std::lround(p.y())));
    const int hi = std::max({c.red(), c.green(), c.blue()}), lo = std::min({c.red(), c.green(), c.blue()});
    return hi < 90 || hi - lo > 80;
}

// A reading without a value breaks the curve: no line joins its neighbours across it.
TEST(SoundingPlotWindow, NoLineIsDrawnThroughAMissingValue)
{
    struct Case {
        SoundingPlotKind kind;
        double x0, x1; // the neighbours of the missing value on the horizontal axis
    };
    for (const Case c : {Case{SoundingPlotKind::Srt, 20, 40}, Case{SoundingPlotKind::Ves, 20, 40}}) {
        Plot p(c.kind);
        if (c.kind == SoundingPlotKind::Srt) {
            aasource shot; // midpoints 10, 20, 30, 40
            shot.receiverx = {20, 40, 60, 80};
            shot.times = {10, 20, kMissing, 40};
            shot.calctimes.assign(4, kMissing);
            p.line.srtdata = {shot};
            p.line.hassrt = true;
        } else {
            for (const double x : {10.0, 20.0, 30.0, 40.0})
                p.line.vesstations.push_back(vesStation(x, 1, x, kMissing));
            p.line.vesstations[2].readings[0].rhoobs = kMissing;
        }
        p.w.DrawData();
        plot::Chart &chart = p.chart();
        const QImage img = chart.grab().toImage();
        const auto at = [&](double x, double y) {
            return QPointF(chart.bottomAxis().valueToPixel(x), chart.leftAxis().valueToPixel(y));
        };
        // The neighbours are joined where both have values …
        // (On a logarithmic axis the straight segment's middle is the geometric mean.)
        const bool log = chart.leftAxis().Logarithmic;
        EXPECT_TRUE(darkAt(img, at(15, log ? std::sqrt(10.0 * 20.0) : 15))) << int(c.kind);
        // … and not across the missing one.
        const double xm = (c.x0 + c.x1) / 2, ym = std::sqrt(c.x0 * c.x1);
        EXPECT_FALSE(darkAt(img, at(xm, log ? ym : xm))) << int(c.kind);
        EXPECT_FALSE(darkAt(img, at(xm + 2.5, log ? std::sqrt(ym * c.x1) : xm + 2.5))) << int(c.kind);
    }
}

// The extreme points of every kind of plot lie inside the plot with their markers, and the value
// printed above the highest one is not cut off by the frame.
TEST(SoundingPlotWindow, ExtremePointsAndTheirValuesStayInsideThePlot)
{
    struct Case {
        SoundingPlotKind kind;
        bool phase;
    };
    const Case cases[] = {{SoundingPlotKind::Srt, false}, {SoundingPlotKind::Tem, false},
                          {SoundingPlotKind::Ves, false}, {SoundingPlotKind::Mt, false},
                          {SoundingPlotKind::Mt, true}};
    for (const Case &c : cases) {
        SCOPED_TRACE(int(c.kind) * 10 + int(c.phase));
        Plot p(c.kind);
        switch (c.kind) {
        case SoundingPlotKind::Srt: {
            aasource shot;
            shot.x = 0;
            shot.receiverx = {100, 200, 300};
            shot.times = {5, 9.1, 12.2};
            shot.calctimes = {4.94, 9.9, 14.88};
            p.line.srtdata = {shot};
            p.line.hassrt = true;
            break;
        }
        case SoundingPlotKind::Tem: {
            p.line.hastem = true;
            p.line.temflag = true;
            p.line.temdata.times = {1e-4, 2e-4};
            for (const double x : {0.0, 100.0}) {
                StationData s;
                s.x = x;
                s.dobs[1] = {{x == 0 ? 200.0 : 0.5, 100.0}};
                s.dcalc[1] = {{0.29, x == 0 ? 0.048 : 0.0079}};
                p.line.temdata.stations.push_back(s);
            }
            break;
        }
        case SoundingPlotKind::Ves:
            p.line.vesstations = {vesStation(0, 3, 100, 87), vesStation(50, 3, 1000, 870)};
            break;
        case SoundingPlotKind::Mt: {
            for (const double x : {0.0, 50.0}) {
                tmstation s;
                s.position = x;
                s.periods = {0.01, 0.1};
                s.rhoobs = {100.0, x == 0 ? 1000.0 : 30.0};
                s.rhocalc = {90, 300};
                s.phaseobs = {44.0, x == 0 ? 60.0 : 51.0};
                s.phasecalc = {35, 45};
                p.line.mtdata.push_back(s);
            }
            break;
        }
        }
        p.w.DrawData();
        if (c.phase)
            QTest::mouseClick(p.w.phaseButton, Qt::LeftButton);
        plot::Chart &chart = p.chart();
        const QImage img = chart.grab().toImage();
        const QRectF plot = chart.data().layout().plotRect;
        double top = 1e300;
        QPointF highest;
        int points = 0;
        for (const multigraph *set : {&p.w.observed, &p.w.computed})
            for (const plot::LineSeries *s : set->curves)
                for (int i = 0; i < s->count(); ++i) {
                    const QPointF px(chart.bottomAxis().valueToPixel(s->xValue(i)),
                                     chart.leftAxis().valueToPixel(s->yValue(i)));
                    const int r = s->pointer.visible ? s->pointer.vertSize : 0;
                    EXPECT_GE(px.y() - r, plot.top()) << s->yValue(i);
                    EXPECT_LE(px.y() + r, plot.bottom()) << s->yValue(i);
                    EXPECT_TRUE(plot.contains(px)) << s->xValue(i) << " " << s->yValue(i);
                    if (px.y() < top) {
                        top = px.y();
                        highest = px;
                    }
                    ++points;
                }
        EXPECT_GE(points, 4);
        // The value above the highest point is drawn in the room under the frame.
        int text = 0;
        const QFontMetricsF fm(plot::toQFont(p.w.observed.curves[0]->marks.font));
        for (double y = plot.top() + 1; y < highest.y() - 3; ++y)
            for (double dx = -12; dx <= 12; ++dx)
                text += darkAt(img, QPointF(highest.x() + dx, y));
        EXPECT_GT(text, 0);
        EXPECT_GE(highest.y() - fm.height() - 2, plot.top());
    }
}

// The legends of VES and MT colour each curve by its place in the palette; the TDEM and SRT
// families are all black as set up, and "Graphics setup" (Shift + right click on a curve) gives
// them a palette of their own.
TEST(SoundingPlotWindow, LegendColoursTellTheCurvesApart)
{
    // The colours of the legend's symbols as drawn: the left end of each entry's line.
    const auto legendColours = [](Plot &p) {
        const QImage img = p.chart().grab().toImage();
        std::set<QRgb> colours;
        for (const plot::LegendItem &item : p.chart().data().layout().legendItems) {
            QRgb darkest = qRgb(255, 255, 255);
            for (int dy = -2; dy <= 2; ++dy) {
                const QRgb px = img.pixel(int(item.checkBox.right()) + 6, int(item.rect.center().y()) + dy);
                if (qGray(px) < qGray(darkest))
                    darkest = px;
            }
            colours.insert(darkest);
        }
        return colours;
    };
    Plot ves(SoundingPlotKind::Ves);
    ves.line.vesstations = {vesStation(0, 3, 100, 110), vesStation(50, 3, 100, 110)};
    ves.w.DrawData();
    EXPECT_EQ(legendColours(ves).size(), 3u);

    Plot tem(SoundingPlotKind::Tem);
    tem.line.hastem = true;
    tem.line.temflag = true;
    tem.line.temdata.times = {1e-4, 2e-4, 4e-4};
    for (const double x : {0.0, 100.0}) {
        StationData s;
        s.x = x;
        s.dobs[1] = {{10.0, 1.0, 0.1}};
        tem.line.temdata.stations.push_back(s);
    }
    tem.w.DrawData();
    EXPECT_EQ(legendColours(tem), std::set<QRgb>{qRgb(0, 0, 0)});
    // The user's palette, black, red, green, through the settings click on channel 1.
    tem.chart().relayout();
    const QPoint on(int(tem.chart().bottomAxis().valueToPixel(50)),
                    int(tem.chart().leftAxis().valueToPixel(10.0)));
    bool opened = false;
    QTimer poll;
    poll.setInterval(5);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        for (QWidget *w : QApplication::topLevelWidgets())
            if (auto *d = qobject_cast<CurveSetDialog *>(w); d && d->isVisible()) {
                poll.stop();
                opened = true;
                d->keyBoxes[1]->setColor(0x0000FF); // red
                d->keyBoxes[2]->setColor(0x008000); // green
                d->closeButton->click();
            }
    });
    poll.start();
    QTest::mouseClick(&tem.chart(), Qt::RightButton, Qt::ShiftModifier, on);
    tem.w.DrawData();
    ASSERT_TRUE(opened);
    const std::set<QRgb> colours = legendColours(tem);
    EXPECT_EQ(colours.size(), 3u);
    EXPECT_TRUE(colours.count(qRgb(255, 0, 0)));
    EXPECT_TRUE(colours.count(qRgb(0, 128, 0)));
}

// Shots along a 2 km line as a refraction survey gives them: five shots, receivers every 40 m,
// times growing with the offset; the computed times a little off the observed ones.
adatasurv surveyShots()
{
    adatasurv shots;
    for (const double x : {20.0, 500.0, 1000.0, 1500.0, 1980.0}) {
        aasource shot;
        shot.x = x;
        for (double r = 40; r <= 1960; r += 40) {
            if (std::abs(r - x) > 900)
                continue;
            const double t = std::abs(r - x) * (std::abs(r - x) < 300 ? 1.0 : 0.6) + 30;
            shot.receiverx.push_back(r);
            shot.times.push_back(t);
            shot.calctimes.push_back(t * (r < x ? 1.03 : 0.97));
        }
        shots.push_back(shot);
    }
    return shots;
}

// Whether any part of the segment a–b lies inside the box: the segment sampled every half pixel.
bool segmentEnters(QPointF a, QPointF b, const QRectF &box)
{
    const double n = std::max(1.0, 2 * std::hypot(b.x() - a.x(), b.y() - a.y()));
    for (int i = 0; i <= int(n); ++i) {
        const QPointF q = a + (b - a) * (i / n);
        if (q.x() > box.left() + 0.5 && q.x() < box.right() - 0.5 && q.y() > box.top() + 0.5
            && q.y() < box.bottom() - 0.5)
            return true;
    }
    return false;
}

// The times printed by the SRT curves: none covers another, a curve, a marker or the frame, and
// the axis labels keep off each other, their titles and the plot.
TEST(SoundingPlotWindow, SRTTimesPrintClearOfEachOtherAndOfTheCurves)
{
    for (const QSize size : {QSize(700, 500), QSize(1000, 320)}) {
        SCOPED_TRACE(size.width());
        Plot p(SoundingPlotKind::Srt);
        p.w.resize(size);
        p.line.srtdata = surveyShots();
        p.line.hassrt = true;
        p.w.DrawData();
        plot::Chart &chart = p.chart();
        const QImage img = chart.grab().toImage();
        const QRectF plotRect = chart.data().layout().plotRect;
        const std::vector<QRectF> &marks = chart.data().layout().markBoxes;
        ASSERT_GE(marks.size(), 20u);

        // Where the curves run and their markers sit, from the points and the axes.
        std::vector<std::pair<QPointF, QPointF>> segments;
        std::vector<QRectF> markers;
        for (const multigraph *set : {&p.w.observed, &p.w.computed})
            for (const plot::LineSeries *s : set->curves)
                for (int i = 0; i < s->count(); ++i) {
                    if (isMissing(s->yValue(i)))
                        continue;
                    const QPointF at(std::round(chart.bottomAxis().valueToPixel(s->xValue(i))),
                                     std::round(chart.leftAxis().valueToPixel(s->yValue(i))));
                    if (s->pointer.visible)
                        markers.emplace_back(at.x() - s->pointer.horizSize, at.y() - s->pointer.vertSize,
                                             2 * s->pointer.horizSize, 2 * s->pointer.vertSize);
                    if (i > 0 && !isMissing(s->yValue(i - 1)))
                        segments.emplace_back(QPointF(std::round(chart.bottomAxis().valueToPixel(s->xValue(i - 1))),
                                                      std::round(chart.leftAxis().valueToPixel(s->yValue(i - 1)))),
                                              at);
                }
        for (std::size_t i = 0; i < marks.size(); ++i) {
            const QRectF &m = marks[i];
            EXPECT_TRUE(plotRect.contains(m));
            for (std::size_t j = i + 1; j < marks.size(); ++j)
                EXPECT_FALSE(m.intersects(marks[j])) << i << " " << j;
            for (const QRectF &k : markers)
                EXPECT_FALSE(m.intersects(k));
            for (const auto &[a, b] : segments)
                EXPECT_FALSE(segmentEnters(a, b, m));
            // On the picture: the text is there, and no red of a computed curve runs through it.
            int ink = 0, red = 0;
            for (int y = int(m.top()) + 1; y < int(m.bottom()); ++y)
                for (int x = int(m.left()) + 1; x < int(m.right()); ++x) {
                    const QColor c = img.pixelColor(x, y);
                    ink += c.red() < 100 && c.green() < 100 && c.blue() < 100;
                    red += c.red() > 150 && c.green() < 100 && c.blue() < 100;
                }
            EXPECT_GT(ink, 0) << i;
            EXPECT_EQ(red, 0) << i;
        }

        // The axis texts: apart from each other, from their titles and from the plot.
        std::vector<QRectF> texts;
        for (const plot::AxisSide side : {plot::AxisSide::Left, plot::AxisSide::Bottom}) {
            const plot::AxisTextRects r = plot::axisTextRects(chart.data(), side);
            ASSERT_GE(r.labels.size(), 2u);
            texts.insert(texts.end(), r.labels.begin(), r.labels.end());
            texts.push_back(r.title);
        }
        for (std::size_t i = 0; i < texts.size(); ++i) {
            EXPECT_FALSE(texts[i].intersects(plotRect.adjusted(1, 1, -1, -1))) << i;
            for (std::size_t j = i + 1; j < texts.size(); ++j)
                EXPECT_FALSE(texts[i].intersects(texts[j])) << i << " " << j;
        }
    }
}

// The velocity section under the SRT curves: one x on one pixel column in both panes, whatever
// the window's size, the widths of the two panes' labels and the curves' legend.
TEST(SoundingPlotWindow, SRTPanesLineUpAtEveryWindowSize)
{
    Plot p(SoundingPlotKind::Srt);
    // One shot whose midpoints are 0 and 2000 m: the red computed line runs from 0 to 2000 m.
    aasource shot;
    shot.x = 0;
    shot.receiverx = {0, 4000};
    shot.times = {10.5, 2000.25}; // labels wider than the section's depths
    shot.calctimes = {1000, 1000};
    p.line.srtdata = {shot};
    p.line.hassrt = true;
    // Velocities of a mesh over 0 … 2000 m.
    TPseudoSection2d &section = *p.w.PseudoSection2d1;
    ContourSection &grid = section.section();
    grid.gridmode = true;
    grid.gridx = {0, 500, 1000, 1500, 2000};
    grid.gridz = {0, 50, 100};
    grid.gridvalues.assign(5, arofdoubleM {1.0, 2.0, 3.0});
    section.Rebuild(true);
    section.MakeLevels();
    section.Redraw();
    p.w.show();
    for (const QSize size : {QSize(700, 600), QSize(1200, 800)}) {
        SCOPED_TRACE(size.width());
        p.w.resize(size);
        QCoreApplication::processEvents();
        p.w.DrawData();
        const QImage img = p.w.grab().toImage();
        // The red line of the curves: its first and last columns.
        const QRect c(p.chart().mapTo(&p.w, QPoint()), p.chart().size());
        int redLeft = img.width(), redRight = -1;
        for (int y = c.top(); y <= c.bottom(); ++y)
            for (int x = c.left(); x <= c.right(); ++x) {
                const QColor k = img.pixelColor(x, y);
                if (k.red() > 200 && k.green() < 60 && k.blue() < 60)
                    redLeft = std::min(redLeft, x), redRight = std::max(redRight, x);
            }
        ASSERT_GE(redRight, redLeft);
        // The coloured velocities: the run of coloured pixels through the middle of the section.
        const QRect s(section.mapTo(&p.w, QPoint()), section.size());
        const QRectF plot = section.data().layout().plotRect;
        const int y = s.top() + int(plot.center().y());
        const auto coloured = [&](int x) {
            const QColor k = img.pixelColor(x, y);
            return std::max({k.red(), k.green(), k.blue()}) - std::min({k.red(), k.green(), k.blue()}) > 40;
        };
        int left = s.left() + int(plot.center().x()), right = left;
        ASSERT_TRUE(coloured(left));
        while (coloured(left - 1))
            --left;
        while (coloured(right + 1))
            ++right;
        EXPECT_LE(std::abs(left - redLeft), 1) << left << " " << redLeft;
        EXPECT_LE(std::abs(right - redRight), 1) << right << " " << redRight;
    }
    // With the section's pane closed (the layered modes) the curves take the room of their own
    // labels only.
    auto *split = p.w.findChild<QSplitter *>(QStringLiteral("Splitter1"));
    ASSERT_NE(split, nullptr);
    split->setSizes({1, 0});
    QCoreApplication::processEvents();
    p.w.DrawData();
    const plot::ChartLayout &own = p.chart().data().layout();
    EXPECT_EQ(own.plotRect.left(), own.ownLeftInset);
    EXPECT_EQ(p.chart().width() - own.plotRect.right(), own.ownRightInset);
}

// TEM readings from hundreds down to a millionth, and a zero: every value reads with its
// significant digits beside its point, none of them as "0", and so do the logarithmic axis'
// labels; a frequency sounding's axis whose range holds no decade still has its labels.
TEST(SoundingPlotWindow, SmallTEMValuesReadWithTheirDigits)
{
    const double values[] = {265.117, 0.004, 3.2e-5, 1.1e-6, 0};
    const auto station = [](double x, const arofdoubleM &readings) {
        StationData s;
        s.x = x;
        s.dobs[1] = {readings};
        return s;
    };
    Plot p(SoundingPlotKind::Tem);
    p.line.hastem = true;
    p.line.temflag = true;
    p.line.temdata.times = {1e-5, 2e-5, 4e-5, 8e-5, 1.6e-4};
    p.line.temdata.stations = {station(100, arofdoubleM(std::begin(values), std::end(values)))};
    p.w.DrawData();
    for (std::size_t k = 0; k < std::size(values); ++k) {
        const QString text = p.w.observed.curves[k]->markText(0);
        SCOPED_TRACE(text.toStdString());
        EXPECT_NEAR(StrToValue(text.toStdString()), values[k], 0.01 * values[k]);
        EXPECT_EQ(text == QStringLiteral("0"), values[k] == 0);
    }
    // The readings without the zero, on a logarithmic axis down to the millionths: each value
    // drawn beside its point as it reads.
    p.line.temdata.times.pop_back();
    p.line.temdata.stations = {station(100, arofdoubleM(std::begin(values), std::end(values) - 1))};
    p.w.DrawData();
    plot::Chart &chart = p.chart();
    chart.relayout();
    ASSERT_TRUE(chart.leftAxis().scaleKind() == plot::ScaleKind::Log);
    test::TextRecorder painted(chart.size());
    {
        QPainter painter(&painted);
        plot::paint(painter, chart.data(), QRectF(chart.rect()));
    }
    for (const plot::LineSeries *curve : p.w.observed.curves) {
        const QString text = curve->markText(0);
        EXPECT_NE(text, QStringLiteral("0"));
        EXPECT_TRUE(painted.texts().contains(text)) << text.toStdString();
    }
    const auto axisLabelsReadTheirValues = [](const plot::Axis &axis) {
        const auto labels = axis.tickLabels();
        EXPECT_GE(labels.size(), 2u);
        for (const plot::AxisLabel &l : labels) {
            SCOPED_TRACE(l.text.toStdString());
            if (l.value != 0) {
                EXPECT_NE(l.text, QStringLiteral("0"));
            }
            EXPECT_NEAR(StrToValue(l.text.toStdString()), l.value, 0.01 * std::abs(l.value));
        }
    };
    axisLabelsReadTheirValues(chart.leftAxis());

    // The frequency domain: signals between 2 and 8.
    Plot f(SoundingPlotKind::Tem);
    f.line.hastem = true;
    f.line.temflag = false;
    f.line.temdata.times = {100, 1000};
    for (const double x : {0.0, 100.0}) {
        StationData st;
        st.x = x;
        st.dobs[0] = {{2.0 + x / 100, 7.9 - x / 100}};
        f.line.temdata.stations.push_back(st);
    }
    f.w.DrawData();
    f.chart().relayout();
    ASSERT_TRUE(f.chart().leftAxis().scaleKind() == plot::ScaleKind::Log);
    axisLabelsReadTheirValues(f.chart().leftAxis());
    const auto shown = plot::axisTextRects(f.chart().data(), plot::AxisSide::Left);
    EXPECT_GE(shown.labels.size(), 2u);
}

} // namespace KESTRANE_UNITY_ID
