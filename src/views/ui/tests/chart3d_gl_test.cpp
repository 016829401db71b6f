// The 3D chart drawn by OpenGL (Mesa llvmpipe under xvfb-run): palette colours at the projected
// centres of known cells, blending of a half-transparent front curtain with the one behind it,
// and the axis labels.

#include <gtest/gtest.h>

#include <QFontMetrics>
#include <QImage>
#include <QSignalSpy>
#include <QTest>

#include <algorithm>
#include <cstdlib>

#include "views/ui/chart3d.h"

namespace kestrane {
namespace KESTRANE_UNITY_ID {

constexpr int kRedWin = 0x0000FF; // Windows colours
constexpr int kBlueWin = 0xFF0000;

// Two curtains one behind the other, 2 × 1 cells each: the front one (y 100) of value 1, the
// rear one (y 200) of value 4, on a palette red in its lower half and blue in its upper half.
Sect3dState TwoCurtains()
{
    Sect3dState s;
    const double values[2] = {1.0, 4.0};
    for (int k = 0; k < 2; ++k) {
        fdata row;
        row.xnodes = {0, 500, 1000};
        row.znodes = {0, 100};
        row.params = {{{values[k]}, {values[k]}}};
        row.polyline = {{0, 100.0 + 100 * k}, {1000, 100.0 + 100 * k}};
        s.rows.push_back(row);
        s.PrepareLine(k + 1);
        s.BuildLineMesh(k + 1);
    }
    s.rows[0].visible = false;
    s.ComputeExtents();
    s.paramlog[0] = false;
    s.colorlimits[0] = {1.0, 4.0};
    arofintM colors(kPaletteStripSize, kRedWin);
    for (int i = kPaletteStripSize / 2; i < kPaletteStripSize; ++i)
        colors[std::size_t(i)] = kBlueWin;
    s.BuildPaletteStrip(colors, false, 16);
    return s;
}

struct Shown {
    Chart3d chart;
    explicit Shown(const Sect3dState &s)
    {
        chart.resize(700, 500);
        chart.setState(&s);
        chart.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&chart));
    }
    QColor at(double x, double y, double z)
    {
        const QImage img = chart.grabFramebuffer();
        const WindowPoint q = chart.projection().project(ChartVertex(chart.axes(), x, y, z));
        return img.pixelColor(int(q.x), int(q.y));
    }
};

void ExpectColour(const QColor &got, int r, int g, int b, int tolerance)
{
    EXPECT_LE(std::abs(got.red() - r), tolerance) << got.name().toStdString();
    EXPECT_LE(std::abs(got.green() - g), tolerance) << got.name().toStdString();
    EXPECT_LE(std::abs(got.blue() - b), tolerance) << got.name().toStdString();
}

TEST(Chart3dGl, CellsShowTheirPaletteColours)
{
    Sect3dState s = TwoCurtains();
    Shown w(s);
    // Facing the viewer the curtains are fully lit: the palette colour itself.
    ExpectColour(w.at(250, 100, 50), 255, 0, 0, 3);
    ExpectColour(w.at(750, 100, 50), 255, 0, 0, 3);
    // The rear curtain shows where the front one is hidden.
    s.rows[1].visible = false;
    w.chart.update();
    ExpectColour(w.at(250, 200, 50), 0, 0, 255, 3);
}

TEST(Chart3dGl, HalfTransparentFrontBlendsWithTheRear)
{
    Sect3dState s = TwoCurtains();
    s.opacitytable = {{1.0, 50.0}, {4.0, 100.0}};
    Shown w(s);
    const QColor c = w.at(250, 100, 50);
    ExpectColour(c, 128, 0, 128, 8);
    EXPECT_TRUE(w.chart.lastScene().transparent);
}

TEST(Chart3dGl, AxisLabelsAreDrawn)
{
    Sect3dState s = TwoCurtains();
    Shown w(s);
    const QImage img = w.chart.grabFramebuffer();
    const QFontMetrics fm(w.chart.font());
    ASSERT_FALSE(w.chart.labels().empty());
    for (const AxisLabel &l : w.chart.labels()) {
        SCOPED_TRACE(l.text.toStdString());
        for (QChar ch : l.text)
            EXPECT_TRUE(fm.inFont(ch));
        int dark = 0;
        const QRect box = l.box.intersected(img.rect());
        for (int y = box.top(); y <= box.bottom(); ++y)
            for (int x = box.left(); x <= box.right(); ++x)
                dark += qGray(img.pixel(x, y)) < 128 ? 1 : 0;
        EXPECT_GT(dark, 0);
    }
}

TEST(Chart3dGl, BoreholesWithoutPlanCoordinatesAreNamed)
{
    Sect3dState s = TwoCurtains();
    carotagedata placed, lost;
    placed.kind = lost.kind = 1;
    placed.planx = 500, placed.plany = 150, placed.planz = 0, placed.width = 2;
    lost.planx = lost.plany = kMissing;
    lost.caption = "BH-2";
    placed.samples = lost.samples = {{0, 1}, {50, 1}};
    placed.shownsamples = lost.shownsamples = placed.samples;
    const arcar list {placed, lost};
    Shown w(s);
    QSignalSpy spy(&w.chart, &Chart3d::boreholesSkipped);
    w.chart.setBoreholes(&list, true);
    w.chart.grabFramebuffer();
    ASSERT_GE(spy.count(), 1);
    EXPECT_EQ(spy.last().at(0).toStringList(), QStringList {QStringLiteral("BH-2")});
    EXPECT_EQ(w.chart.lastScene().columns.size(), 1u);
    EXPECT_EQ(w.chart.pictures().rebuilds(), 1);
    EXPECT_TRUE(Chart3d::skippedBoreholesMessage({QStringLiteral("BH-2")})
                    .contains(QStringLiteral("BH-2")));
    // Another drawing at the same size repaints no picture; a resize repaints them once.
    w.chart.grabFramebuffer();
    EXPECT_EQ(w.chart.pictures().rebuilds(), 1);
    w.chart.resize(640, 460);
    w.chart.grabFramebuffer();
    EXPECT_EQ(w.chart.pictures().rebuilds(), 2);
    // Without the "Draw boreholes" box nothing is named or drawn.
    spy.clear();
    w.chart.setBoreholes(&list, false);
    w.chart.grabFramebuffer();
    EXPECT_EQ(spy.count(), 0);
    EXPECT_TRUE(w.chart.lastScene().columns.empty());
}

TEST(Chart3dGl, ColumnPictureRunsFromTheHeadDown)
{
    Sect3dState s = TwoCurtains();
    s.rows[1].visible = s.rows[2].visible = false;
    carotagedata column;
    column.kind = 2;
    column.planx = 500, column.plany = 150, column.planz = 0, column.width = 4;
    column.samples = {{0, 1}, {50, 1}, {50, 2}, {100, 2}};
    column.shownsamples = column.samples;
    column.colors = {0x00FF00, 0, 0x0000FF, 0}; // green over red
    column.patterns = {0, 0, 0, 0};
    const arcar list {column};
    Shown w(s);
    w.chart.setBoreholes(&list, true);
    // The side facing the viewer is lit almost fully.
    ExpectColour(w.at(500, 150, 25), 0, 255, 0, 12);
    ExpectColour(w.at(500, 150, 75), 255, 0, 0, 12);
}

// Colour limits of thousandths: the legend's tick texts ("0.0012") are wider than the room the
// plain margin leaves left of the vertical axis' labels. Seen head-on and turned, no label lies
// under the legend, and head-on every label of the vertical axis is still drawn.
TEST(Chart3dGl, LegendKeepsOffTheAxisLabels)
{
    Sect3dState s = TwoCurtains();
    s.colorlimits[0] = {0.0012, 0.0045};
    Shown w(s);
    struct View {
        double rotation, elevation;
    };
    for (const View v : {View {0, 0}, View {30, 20}, View {-40, 10}}) {
        SCOPED_TRACE(v.rotation);
        w.chart.camera().rotation = v.rotation;
        w.chart.camera().elevation = v.elevation;
        const QImage img = w.chart.grabFramebuffer();
        const QRect legend = w.chart.legendBox();
        ASSERT_FALSE(legend.isEmpty());
        // The legend as painted: its bar's red and blue lie inside the box.
        int bar = 0;
        for (int y = legend.top(); y <= legend.bottom(); ++y)
            for (int x = legend.left(); x <= legend.right(); ++x) {
                const QColor c = img.pixelColor(x, y);
                bar += (c.red() > 200 && c.green() < 60) || (c.blue() > 200 && c.green() < 60);
            }
        EXPECT_GT(bar, 100);
        for (const AxisLabel &l : w.chart.labels()) {
            SCOPED_TRACE(l.text.toStdString());
            EXPECT_FALSE(l.box.intersects(legend));
            if (v.rotation != 0)
                continue; // turned, labels may lie over the curtains
            // Head-on no colour lies inside a label: neither the bar nor a curtain prints over it.
            int coloured = 0;
            const QRect box = l.box.intersected(img.rect());
            for (int y = box.top(); y <= box.bottom(); ++y)
                for (int x = box.left(); x <= box.right(); ++x) {
                    const QColor c = img.pixelColor(x, y);
                    coloured += std::max({c.red(), c.green(), c.blue()}) - std::min({c.red(), c.green(), c.blue()}) > 80;
                }
            EXPECT_EQ(coloured, 0);
        }
        if (v.rotation == 0) {
            const std::vector<double> z = AxisTicks(w.chart.axes().left.minimum, w.chart.axes().left.maximum, 6);
            const double axisX = w.chart.axes().bottom.startPixel;
            const auto onTheVerticalAxis = std::count_if(w.chart.labels().begin(), w.chart.labels().end(),
                                                         [&](const AxisLabel &l) { return l.box.right() < axisX; });
            EXPECT_EQ(std::size_t(onTheVerticalAxis), z.size());
        }
    }
}

// Fixed axis limits narrower than the rows: the curtains end at the box's floor and its right
// wall instead of running past them.
TEST(Chart3dGl, CurtainsAreCutAtFixedAxisLimits)
{
    Sect3dState s = TwoCurtains();
    s.rows[2].visible = false;
    Shown w(s);
    Chart3dAxes &axes = w.chart.axes();
    axes.left.automatic = false;
    axes.left.SetMinMax(0, 80);
    axes.bottom.automatic = false;
    axes.bottom.SetMinMax(0, 800);
    const auto red = [](const QColor &c) { return c.red() > 200 && c.green() < 60 && c.blue() < 60; };
    // Inside the box the curtain shows …
    EXPECT_TRUE(red(w.at(400, 100, 40)));
    EXPECT_TRUE(red(w.at(780, 100, 75)));
    // … and past the floor (z beyond 80) or the right wall (x beyond 800) it does not.
    for (const auto &[x, z] : {std::pair {400.0, 85.0}, std::pair {400.0, 88.0}, std::pair {820.0, 40.0},
                               std::pair {830.0, 84.0}}) {
        SCOPED_TRACE(x * 1000 + z);
        const WindowPoint q = w.chart.projection().project(ChartVertex(axes, x, 100, z));
        ASSERT_TRUE(QRect(QPoint(), w.chart.size()).contains(int(q.x), int(q.y)));
        EXPECT_FALSE(red(w.at(x, 100, z)));
    }
}

} // namespace KESTRANE_UNITY_ID
} // namespace kestrane
