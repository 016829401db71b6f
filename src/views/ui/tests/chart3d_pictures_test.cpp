// The 3D chart's parts that need no OpenGL: the column pictures of the boreholes (painted bands,
// rebuilt only when the vertical axis length changes) and the axis ticks.

#include <gtest/gtest.h>

#include <QFontMetrics>
#include <QImage>

#include <cmath>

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

// Plan coordinates of a survey in UTM metres, seen from the angles a user turns to: every label
// reads as whole metres ("6100400", never "6.1004e+06"), lies whole in the picture, and no label
// covers another, not where the northing axis meets the easting axis either.
TEST(Chart3dPictures, AxisLabelsOfPlanCoordinatesAreWholeMetresAndDoNotOverlap)
{
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(11);
    const QFontMetrics fm(font);
    Chart3dAxes axes;
    axes.bottom.SetMinMax(500000, 502000);
    axes.depth.SetMinMax(6100000, 6101400);
    axes.left.SetMinMax(-150, 900);
    LayoutChart3d(axes, 900, 600);
    struct View {
        double rotation, elevation, zoom;
        bool labelled; // some tick lies in the picture
    };
    // Zoomed in by half, the box turned half a turn puts every tick beyond the picture's edges.
    const View views[] = {{0, 0, 100, true},    {30, 20, 100, true},   {75, 10, 100, true},
                          {120, 40, 60, true},  {200, -30, 150, false}, {270, 80, 100, true},
                          {89, 0, 40, true}};
    const QRect picture(0, 0, 900, 600);
    for (const View &v : views) {
        SCOPED_TRACE(v.rotation);
        Camera3d camera;
        camera.rotation = v.rotation;
        camera.elevation = v.elevation;
        camera.zoom = v.zoom;
        const std::vector<AxisLabel> labels = AxisLabels(axes, Projection3d::Make(axes, camera, 900, 600), fm);
        EXPECT_EQ(!labels.empty(), v.labelled);
        for (std::size_t i = 0; i < labels.size(); ++i) {
            const QString &t = labels[i].text;
            EXPECT_TRUE(picture.contains(labels[i].box)) << t.toStdString();
            bool whole = false;
            t.toLongLong(&whole);
            EXPECT_TRUE(whole) << t.toStdString();
            for (std::size_t j = i + 1; j < labels.size(); ++j)
                EXPECT_FALSE(labels[i].box.intersects(labels[j].box))
                    << t.toStdString() << " over " << labels[j].text.toStdString();
        }
    }
    // Head-on the northing axis runs into the screen, and its labels would pile up on the
    // easting's last one: they are left out, the easting's kept.
    Camera3d front;
    QStringList texts;
    for (const AxisLabel &l : AxisLabels(axes, Projection3d::Make(axes, front, 900, 600), fm))
        texts << l.text;
    EXPECT_TRUE(texts.contains(QStringLiteral("502000")));
    EXPECT_FALSE(texts.contains(QStringLiteral("6101000")));

    // Decimals appear where the step needs them.
    Chart3dAxes small;
    small.bottom.SetMinMax(0, 1);
    small.depth.SetMinMax(0, 1);
    small.left.SetMinMax(0, 1);
    LayoutChart3d(small, 900, 600);
    QStringList fine;
    for (const AxisLabel &l : AxisLabels(small, Projection3d::Make(small, front, 900, 600), fm))
        fine << l.text;
    EXPECT_TRUE(fine.contains(QStringLiteral("0.2"))) << fine.join(' ').toStdString();
}

// A drag across the whole view turns the box half a turn; a wheel notch zooms by a tenth of the
// opening zoom.
TEST(Chart3dPictures, DragTurnsHalfATurnAcrossTheViewAndTheWheelZoomsByATenth)
{
    struct Case {
        QPoint drag;
        QSize view;
        double rotation, elevation;
    };
    const Case cases[] = {{{900, 0}, {900, 600}, 180, 0},   {{150, 0}, {900, 600}, 30, 0},
                          {{0, 150}, {900, 600}, 0, 45},    {{0, 600}, {900, 600}, 0, 90},
                          {{-450, -60}, {900, 600}, -90, -18}, {{10, 10}, {0, 0}, 1800, 90}};
    for (const Case &c : cases) {
        const Camera3d turned = RotatedByDrag(Camera3d {}, c.drag, c.view);
        EXPECT_NEAR(std::fmod(turned.rotation, 360.0), std::fmod(c.rotation, 360.0), 1e-9) << c.drag.x();
        EXPECT_NEAR(turned.elevation, c.elevation, 1e-9) << c.drag.y();
        EXPECT_EQ(turned.zoom, Camera3d {}.zoom);
    }
    EXPECT_DOUBLE_EQ(ZoomAfterWheel(100, 1), 110);
    EXPECT_DOUBLE_EQ(ZoomAfterWheel(100, -3), 70);
    // Ten notches in double the picture from its opening size.
    double zoom = Camera3d {}.zoom;
    for (int k = 0; k < 10; ++k)
        zoom = ZoomAfterWheel(zoom, 1);
    EXPECT_DOUBLE_EQ(zoom, 2 * Camera3d {}.zoom);
    EXPECT_DOUBLE_EQ(ZoomAfterWheel(15, -1), kWheelZoomStep);
    EXPECT_DOUBLE_EQ(ZoomAfterWheel(4995, 2), 5000);
}

} // namespace KESTRANE_UNITY_ID
} // namespace kestrane
