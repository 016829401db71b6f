// The 3D chart's parts that need no OpenGL: the column pictures of the boreholes (painted bands,
// rebuilt only when the vertical axis length changes) and the axis ticks.

#include <gtest/gtest.h>

#include <QImage>

#include "views/ui/chart3d.h"

namespace kestrane {
namespace KESTRANE_UNITY_ID {

carotagedata ThreeLayerColumn()
{
    carotagedata b;
    b.kind = 2;
    b.planx = 0, b.plany = 0, b.planz = 0;
    b.width = 2;
    b.samples = {{0, 1}, {10, 1}, {10, 2}, {30, 2}, {30, 3}, {60, 3}};
    b.shownsamples = b.samples;
    b.colors = {0x0000FF, 0, 0x00FF00, 0, 0xFF0000, 0};
    b.patterns = {0, 0, 4, 0, 0, 0};
    return b;
}

int CountColour(const QImage &img, int row0, int row1, QRgb c)
{
    int n = 0;
    for (int y = row0; y < row1; ++y)
        for (int x = 0; x < img.width(); ++x)
            n += img.pixel(x, y) == c ? 1 : 0;
    return n;
}

TEST(Chart3dPictures, LayersFillTheirRowsAndResizesRebuildOnce)
{
    Sect3dState s;
    carotagedata curve;
    curve.kind = 0;
    carotagedata clear = ThreeLayerColumn();
    clear.patterns[4] = 1; // the last layer clear
    const arcar list {curve, ThreeLayerColumn(), clear};
    BoreholePictures pictures;
    EXPECT_TRUE(pictures.update(list, s, 300));
    EXPECT_EQ(pictures.rebuilds(), 1);
    EXPECT_TRUE(pictures.picture(0).isNull());
    const QImage &img = pictures.picture(1);
    ASSERT_EQ(img.size(), QSize(300, 300));
    const int w = img.width();
    // Layer 0 solid red over rows 0 – 50, layer 2 solid blue over 150 – 300.
    EXPECT_EQ(CountColour(img, 0, 50, qRgb(255, 0, 0)), 50 * w);
    EXPECT_EQ(CountColour(img, 150, 300, qRgb(0, 0, 255)), 150 * w);
    // Layer 1: a green hatch on white over 50 – 150, and nothing else.
    const int green = CountColour(img, 50, 150, qRgb(0, 255, 0));
    const int white = CountColour(img, 50, 150, qRgb(255, 255, 255));
    EXPECT_GT(green, 0);
    EXPECT_GT(white, 0);
    EXPECT_EQ(green + white, 100 * w);
    // A clear layer stays white.
    EXPECT_EQ(CountColour(pictures.picture(2), 150, 300, qRgb(255, 255, 255)), 150 * w);

    // The same length: nothing repainted; a new length: every picture once.
    EXPECT_FALSE(pictures.update(list, s, 300));
    EXPECT_EQ(pictures.rebuilds(), 1);
    EXPECT_TRUE(pictures.update(list, s, 420));
    EXPECT_EQ(pictures.rebuilds(), 2);
    EXPECT_EQ(pictures.picture(1).size(), QSize(420, 420));
    EXPECT_EQ(pictures.picture(2).size(), QSize(420, 420));
    EXPECT_FALSE(pictures.update(list, s, 420));
}

TEST(Chart3dPictures, AxisTicksAreRoundSteps)
{
    struct Case {
        double lo, hi;
        int max;
        std::vector<double> ticks;
    } cases[] = {
        {0, 1000, 6, {0, 200, 400, 600, 800, 1000}},
        {-35, 120, 4, {0, 50, 100}},
        {5, 5, 6, {5}},
        {100, 0, 2, {0, 50, 100}},
    };
    for (const Case &c : cases) {
        const auto t = AxisTicks(c.lo, c.hi, c.max);
        ASSERT_EQ(t.size(), c.ticks.size()) << c.lo << " " << c.hi;
        for (std::size_t i = 0; i < t.size(); ++i)
            EXPECT_NEAR(t[i], c.ticks[i], 1e-9);
    }
}

} // namespace KESTRANE_UNITY_ID
} // namespace kestrane
