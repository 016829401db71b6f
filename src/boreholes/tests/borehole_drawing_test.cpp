/*
 * Pins down the geometry and lookups behind the drawing of boreholes, using small hand-made
 * records: bands, shared value limits, curve points, sample intervals, palette indices and layer
 * hints. SetBoreholeBand comes before CurvePoints in these tests, because the curve is laid out
 * inside the band that it stores in the record.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "boreholes/borehole_drawing.h"

using namespace kestrane;

namespace KESTRANE_UNITY_ID {

carotagedata curve(double position, double lo, double hi, int norming)
{
    carotagedata b;
    b.position = position;
    b.width = 1.0;
    b.norming = norming;
    b.shownsamples = {{0, lo}, {10, hi}};
    b.valuemin = lo;
    b.valuemax = hi;
    return b;
}

TEST(BoreholeDrawing, BandIsAPercentOfTheView)
{
    carotagedata b = curve(250, 0, 1, 0);
    // Width 1 gives one percent of 500, so the band reaches 5 to each side of 250.
    SetBoreholeBand(b, 500.0);
    EXPECT_EQ(b.bandleft, 245.0);
    EXPECT_EQ(b.bandright, 255.0);
    EXPECT_TRUE(BoreholeInView(b, 500, 250));
    // The ends of the view count as inside and may come in either order: 250 is in 0..250 but not
    // in 0..249.
    EXPECT_TRUE(BoreholeInView(b, 0, 250));
    EXPECT_FALSE(BoreholeInView(b, 0, 249));
}

TEST(BoreholeDrawing, NormingSharesLimits)
{
    arcar two = {curve(1, 0, 10, 0), curve(2, 5, 20, 0)};
    const std::vector<bool> both = {true, true};
    for (int norming : {0, 1}) {
        // Normings 0 and 1 both pool the ranges 0..10 and 5..20 into 0..20; norming 2 leaves each
        // curve its own.
        two[0].norming = two[1].norming = norming;
        EXPECT_EQ(BoreholeLimits(two, 0, both).hi, 20.0);
        EXPECT_EQ(BoreholeLimits(two, 1, both).lo, 0.0);
    }
    two[0].norming = two[1].norming = 2;
    EXPECT_EQ(BoreholeLimits(two, 0, both).hi, 10.0);
    EXPECT_EQ(BoreholeLimits(two, 1, both).lo, 5.0);
    // Another data index, or a borehole not handled, does not count.
    two[0].norming = two[1].norming = 0;
    EXPECT_EQ(BoreholeLimits(two, 0, {true, false}).hi, 10.0);
    two[1].dataindex = 1;
    EXPECT_EQ(BoreholeLimits(two, 0, both).hi, 10.0);
}

TEST(BoreholeDrawing, CurvePointsStraightAndTurned)
{
    carotagedata b = curve(100, 0, 10, 2);
    b.shownsamples = {{0, 0}, {5, 5}, {10, 10}};
    SetBoreholeBand(b, 500.0);
    const DrawLimits l{0, 10};
    auto pts = CurvePoints(b, l, 7.0);
    ASSERT_EQ(pts.size(), 3u);
    EXPECT_EQ(pts[0].re, 95.0);
    EXPECT_EQ(pts[1].re, 100.0);
    EXPECT_EQ(pts[2].re, 105.0);
    EXPECT_EQ(pts[2].im, 17.0);
    // Equal limits put the curve at the band's centre, never NaN.
    pts = CurvePoints(b, {3, 3}, 0.0);
    for (const auto &p : pts)
        EXPECT_EQ(p.re, 100.0);
    // Turned by 90 degrees: depth runs along -X, the offset along Z.
    b.angle = 90;
    pts = CurvePoints(b, l, 0.0);
    // The three curve points are followed by three on the axis in reverse order, which closes the
    // outline back to the first depth.
    ASSERT_EQ(pts.size(), 6u);
    EXPECT_NEAR(pts[2].re, 100 - 10, 1e-9);
    EXPECT_NEAR(pts[2].im, 5, 1e-9);
    EXPECT_NEAR(pts[3].re, 90, 1e-9); // the axis at the last depth
    EXPECT_NEAR(pts[3].im, 0, 1e-9);
    EXPECT_EQ(pts[5].re, pts[0].re);
    // A missing angle counts as 0.
    b.angle = kMissing;
    EXPECT_EQ(CurvePoints(b, l, 0.0).size(), 3u);
}

TEST(BoreholeDrawing, IntervalsAndCodes)
{
    const arofcomplexM s = {{0, 1}, {5, 2}, {5, 3}, {12, 4}};
    EXPECT_EQ(SampleInterval(s, 0), 0);
    EXPECT_EQ(SampleInterval(s, 5), 0); // the first interval that holds it
    // Interval 1 runs from 5 to 5 and has no length, so depth 6 falls in interval 2.
    EXPECT_EQ(SampleInterval(s, 6), 2);
    EXPECT_EQ(SampleInterval(s, 12.5), -1);
    EXPECT_EQ(SampleInterval(s, -1), -1);
    EXPECT_DOUBLE_EQ(IntervalValue(s, 2, 8.5), 3.5);
    // Depth 2.6 is 0.52 of the way from 0 to 5, so the code between 10 and 20 is 15.2, given as
    // 15.
    EXPECT_EQ(IntervalCode({10, 20, 30, 30}, s, 0, 2.6), 15);
    EXPECT_EQ(PaletteIndex(0, {0, 10}, 1023, 1024), 1023);
    EXPECT_EQ(PaletteIndex(10, {0, 10}, 1023, 1024), 0);
    EXPECT_EQ(PaletteIndex(50, {0, 10}, 1023, 1024), 0);
    EXPECT_EQ(PaletteIndex(3, {3, 3}, 1023, 1024), 512); // equal limits: the middle colour
}

TEST(BoreholeDrawing, LayerHintOncePerLayer)
{
    carotagedata b;
    b.kind = 2;
    b.shownsamples = {{0, 0}, {5, 0}, {5, 0}, {12, 0}, {12, 0}, {30, 0}};
    b.labels = {"soil", "soil", "clay", "clay", "sand", "sand"};
    b.hintlayer = -1;
    // Layer sand runs from 12 to 30, hence 18. The remembered hintlayer is the index of the
    // layer's first sample, 4, not the layer's number.
    EXPECT_EQ(LayerHint(b, 20).value_or("none"), "sand H = 18");
    EXPECT_EQ(b.hintlayer, 4);
    EXPECT_FALSE(LayerHint(b, 25)); // same layer: not shown again
    EXPECT_EQ(LayerHint(b, 8).value_or("none"), "clay H = 7");
    EXPECT_FALSE(LayerHint(b, 99));
    b.kind = 0;
    EXPECT_FALSE(LayerHint(b, 1));
    // The lowest byte is red and the third is blue.
    const Rgb c = WindowsColor(0x00FF8001);
    EXPECT_EQ(c.r, 1);
    EXPECT_EQ(c.g, 0x80);
    EXPECT_EQ(c.b, 0xFF);
}

}  // namespace KESTRANE_UNITY_ID
