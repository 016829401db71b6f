#include <gtest/gtest.h>

#include <QImage>

#include <cmath>
#include <set>

#include "charts/plot/chart.h"
#include "charts/plot/image_item.h"
#include "charts/plot/series.h"
#include "charts/section2d/borehole_overlay.h"

using namespace kestrane;
using kestrane::plot::Chart;

namespace KESTRANE_UNITY_ID {

// A 500 m section 0 … 100 m deep, the depth axis pointing down.
void sectionAxes(Chart &c)
{
    c.bottomAxis().setMinMax(0, 500);
    c.leftAxis().setMinMax(0, 100);
    c.leftAxis().Inverted = true;
    c.bottomAxis().gridPen.visible = false;
    c.leftAxis().gridPen.visible = false;
    c.resize(500, 300);
}

carotagedata column(double position, int kind)
{
    carotagedata b;
    b.kind = kind;
    b.position = position;
    b.width = 2;
    b.shownsamples = {{0, 1}, {20, 1}, {20, 5}, {60, 5}};
    b.colors = {0x0000FF, 0x0000FF, 0x00FF00, 0x00FF00};
    b.patterns = {0, 0, 4, 4};
    b.valuemin = 1;
    b.valuemax = 5;
    return b;
}

// Depth of a picture row for a column 0 … 60 m drawn `height` rows high.
auto rows(int height)
{
    return [height](int row) { return (row + 0.5) * 60.0 / height; };
}

TEST(BoreholeColumn, LithologyRowsSeparatorsAndTransparency)
{
    const carotagedata b = column(0, 2);
    QImage img(20, 80, QImage::Format_RGB32);
    // Rows below 60 m are outside the samples: the picture is 90 m deep.
    PaintBoreholeColumn(img, b, {1, 5}, {}, [](int row) { return (row + 0.5) * 90.0 / 80; });
    ASSERT_EQ(img.format(), QImage::Format_ARGB32);
    // Black line at the top row and where the pattern changes (20 m: row 18).
    EXPECT_EQ(img.pixelColor(10, 0), QColor(Qt::black));
    EXPECT_EQ(img.pixelColor(10, 18), QColor(Qt::black));
    EXPECT_EQ(img.pixelColor(10, 17), QColor(Qt::red));
    EXPECT_EQ(img.pixelColor(10, 8), QColor(Qt::red)); // solid red (Windows 0x0000FF)
    // The forward diagonal: some green pixels, the rest transparent.
    int green = 0, clear = 0;
    for (int x = 1; x < 19; ++x) {
        const QRgb p = img.pixel(x, 30);
        green += qGreen(p) == 255 && qAlpha(p) == 255;
        clear += qAlpha(p) == 0;
    }
    EXPECT_GT(green, 0);
    EXPECT_GT(clear, 0);
    // Below the last sample: transparent (the frame's pixels aside).
    EXPECT_EQ(qAlpha(img.pixel(10, 70)), 0);
    EXPECT_EQ(img.pixelColor(0, 70), QColor(Qt::black)); // the frame
}

TEST(BoreholeColumn, ValueColumnByPaletteAndEqualLimits)
{
    carotagedata b = column(0, 1);
    BoreholeDrawContext ctx;
    ctx.paletteColors = {0x000000, 0x0000FF, 0xFF0000}; // black, red, blue
    ctx.colorSteps = 2;
    QImage img(10, 60, QImage::Format_RGB32);
    PaintBoreholeColumn(img, b, {1, 5}, ctx, rows(60));
    EXPECT_EQ(img.pixelColor(5, 10), QColor(Qt::blue)); // value 1: the low end, the last colour
    EXPECT_EQ(img.pixelColor(5, 40), QColor(Qt::black)); // value 5: index 0
    // Equal limits: the middle colour, no NaN.
    PaintBoreholeColumn(img, b, {3, 3}, ctx, rows(60));
    EXPECT_EQ(img.pixelColor(5, 40), QColor(Qt::red));
    // Kind 3 of the active method takes the section's colour of e^v when logarithmic.
    b.kind = 3;
    b.logscale = true;
    b.shownsamples = {{0, std::log(7.0)}, {60, std::log(7.0)}};
    double seen = 0;
    ctx.valueColor = [&seen](double v) {
        seen = v;
        return QColor(Qt::cyan);
    };
    PaintBoreholeColumn(img, b, {1, 5}, ctx, rows(60));
    EXPECT_NEAR(seen, 7.0, 1e-9);
    EXPECT_EQ(img.pixelColor(5, 30), QColor(Qt::cyan));
}

TEST(BoreholeColumn, OwnPatternsAreDistinctTwoColourTiles)
{
    std::set<std::array<unsigned char, 8>> tiles;
    for (int code = 8; code <= 56; ++code) {
        const auto bits = BoreholePatternBits(code);
        int on = 0;
        for (unsigned char r : bits)
            on += __builtin_popcount(r);
        EXPECT_GT(on, 0) << code;
        EXPECT_LT(on, 64) << code;
        tiles.insert(bits);
    }
    EXPECT_EQ(tiles.size(), 49u);
    EXPECT_EQ(BoreholePatternBrush(3, Qt::red).style(), Qt::VerPattern);
    EXPECT_EQ(BoreholePatternBrush(1, Qt::red).style(), Qt::SolidPattern); // clear is solid
    EXPECT_EQ(BoreholePatternBrush(20, Qt::red).style(), Qt::TexturePattern);
}

TEST(BoreholeOverlay, ColumnsAndCurvesAtTheirPlaces)
{
    Chart c;
    sectionAxes(c);
    BoreholeOverlay overlay(c);
    carotagedata curve;
    curve.kind = 0;
    curve.position = 100;
    curve.width = 1;
    curve.caption = "GR";
    curve.color = 0xFF0000;
    curve.shownsamples = {{0, 0}, {50, 10}};
    curve.valuemin = 0;
    curve.valuemax = 10;
    arcar holes = {curve, column(300, 2), column(900, 2)};
    overlay.create(holes);
    ASSERT_EQ(overlay.size(), 3);
    BoreholeDrawContext ctx;
    ctx.reliefDepth = [](double x) { return x / 100; };
    overlay.draw(holes, 500, 0, ctx);
    // Width 1 in a 500 m view: a 10 m band.
    EXPECT_EQ(holes[0].bandleft, 95.0);
    EXPECT_EQ(holes[0].bandright, 105.0);
    const plot::LineSeries *s = overlay.series(0);
    ASSERT_EQ(s->count(), 2);
    EXPECT_EQ(s->xValue(1), 105.0);
    EXPECT_EQ(s->yValue(1), 51.0); // on the relief
    ASSERT_EQ(overlay.caption(0)->count(), 1);
    EXPECT_EQ(overlay.caption(0)->label(0), "GR");
    EXPECT_EQ(overlay.caption(0)->xValue(0), 95.0);
    EXPECT_FALSE(s->marks.visible);
    EXPECT_FALSE(s->showInLegend);
    // The column stands on the relief between its two anchors.
    const plot::ImageItem *img = overlay.image(1);
    ASSERT_TRUE(img->active);
    EXPECT_EQ(img->x1, 290.0);
    EXPECT_EQ(img->x2, 310.0);
    EXPECT_EQ(img->y1, 3.0);
    EXPECT_EQ(img->y2, 63.0);
    EXPECT_EQ(img->image.size(), img->pixelSize(c.bottomAxis(), c.leftAxis()));
    // Outside the view: not handled.
    EXPECT_FALSE(overlay.image(2)->active);
    EXPECT_EQ(holes[2].bandleft, 0.0);

    // The picture lies at the column's pixels of the chart.
    const QImage shot = c.grab().toImage();
    const QPointF inRed(c.bottomAxis().valueToPixel(300), c.leftAxis().valueToPixel(3 + 10));
    EXPECT_EQ(shot.pixelColor(inRed.toPoint()), QColor(Qt::red));

    // A curve is not rebuilt by a zoom; a column is.
    overlay.draw(holes, 400, 0, ctx);
    EXPECT_EQ(overlay.series(0)->xValue(1), 105.0);
    EXPECT_EQ(overlay.image(1)->x1, 292.0);
    // The layer hint once per layer.
    holes[1].labels = {"clay", "clay", "sand", "sand"};
    holes[1].hintlayer = -1;
    const QPoint at(int(c.bottomAxis().valueToPixel(300)), int(c.leftAxis().valueToPixel(3 + 40)));
    EXPECT_EQ(overlay.layerHintAt(at), "sand H = 40");
    EXPECT_EQ(overlay.layerHintAt(at + QPoint(0, 3)), "");
    overlay.clear();
    EXPECT_EQ(c.data().imageCount(), 0);
}

}  // namespace KESTRANE_UNITY_ID
