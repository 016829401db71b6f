// Contour pictures of scattered points for other charts: near points left out, one picture per
// target chart, the picture over the points' extent, an empty array.

#include <gtest/gtest.h>

#include <QPainter>

#include "charts/contour/isoline_image.h"
#include "charts/contour/pseudo_section.h"
#include "charts/plot/chart.h"
#include "charts/plot/image_item.h"

using namespace kestrane;

namespace KESTRANE_UNITY_ID {

// A 5 x 5 square of points, value x + z, from (x0, z0) spaced `step`.
ar3d square(double x0, double z0, double step)
{
    ar3d p;
    for (int i = 0; i < 5; ++i) {
        for (int j = 0; j < 5; ++j)
            p.push_back({x0 + step * i, z0 + step * j, double(i + j)});
    }
    return p;
}

QImage pictureOf(const plot::ImageItem &item)
{
    QImage image(100, 100, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter p(&image);
    const QRectF r = item.pictureRect.isEmpty() ? QRectF(item.picture.boundingRect()) : item.pictureRect;
    p.scale(100 / r.width(), 100 / r.height());
    p.translate(-r.topLeft());
    p.drawPicture(0, 0, item.picture);
    return image;
}

TEST(IsolineImage, PointsNearAnEarlierOneAreLeftOut)
{
    IsolineImages images;
    plot::Chart target;
    struct Case {
        double gap;
        int points;
    };
    for (const Case c : {Case{0.01, 3}, Case{0.04, 4}, Case{0.0316, 3}, Case{0.0317, 4}}) {
        images.MakeIsolineImage(target, {{0, 0, 1}, {c.gap, 0, 2}, {10, 0, 3}, {0, 10, 4}});
        EXPECT_EQ(images.section().section().pointcount(), c.points) << c.gap;
    }
    // The first of two near points is the one kept.
    EXPECT_EQ(images.section().section().vertices[0].value, 1);
}

TEST(IsolineImage, EachTargetKeepsItsOwnPicture)
{
    IsolineImages images;
    int calls = 0;
    images.beforeRender = [&](TPseudoSection2d &s) {
        ++calls;
        s.section().levelcount = 4;
    };
    plot::Chart a, b;
    images.MakeIsolineImage(a, square(0, 0, 10));
    const IsolineImages::Target ta = images.targetOf(a);
    ASSERT_NE(ta.image, nullptr);
    const QImage first = pictureOf(*ta.image);
    images.MakeIsolineImage(b, square(1000, 500, 1));
    const IsolineImages::Target tb = images.targetOf(b);
    ASSERT_NE(tb.image, nullptr);
    EXPECT_NE(ta.image, tb.image);
    EXPECT_EQ(calls, 2);
    EXPECT_EQ(images.section().section().levels.size(), 4u);

    // Each picture lies over its own points' extent; the first target's is untouched.
    EXPECT_EQ(ta.image->x1, 0);
    EXPECT_EQ(ta.image->x2, 40);
    EXPECT_EQ(ta.image->y2, 40);
    EXPECT_EQ(tb.image->x1, 1000);
    EXPECT_EQ(tb.image->y1, 500);
    EXPECT_EQ(tb.image->x2, 1004);
    EXPECT_TRUE(ta.image->active);
    EXPECT_EQ(pictureOf(*ta.image), first);
    ASSERT_EQ(ta.corners->count(), 2);
    EXPECT_EQ(ta.corners->xValue(1), 40);
    EXPECT_FALSE(ta.corners->pointer.visible);

    // A second call for a target reuses its image item and corner series.
    const std::size_t items = std::size_t(a.data().imageCount());
    images.MakeIsolineImage(a, square(0, 0, 20));
    EXPECT_EQ(images.targetOf(a).image, ta.image);
    EXPECT_EQ(std::size_t(a.data().imageCount()), items);
    EXPECT_EQ(ta.image->x2, 80);
}

TEST(IsolineImage, AnEmptyArrayGivesAnEmptySection)
{
    IsolineImages images;
    plot::Chart target;
    images.MakeIsolineImage(target, square(0, 0, 10));
    ASSERT_FALSE(images.targetOf(target).image->picture.isNull());
    images.MakeIsolineImage(target, {});
    EXPECT_EQ(images.section().section().pointcount(), 0);
    EXPECT_EQ(images.section().section().trianglecount(), 0);
    EXPECT_TRUE(images.targetOf(target).image->picture.isNull());
    EXPECT_TRUE(images.targetOf(target).image->image.isNull());
}

TEST(IsolineImage, ATargetThatGoesIsForgotten)
{
    IsolineImages images;
    auto target = std::make_unique<plot::Chart>();
    const plot::Chart *key = target.get();
    images.MakeIsolineImage(*target, square(0, 0, 10));
    ASSERT_NE(images.targetOf(*key).image, nullptr);
    target.reset();
    auto next = std::make_unique<plot::Chart>();
    images.MakeIsolineImage(*next, square(0, 0, 10));
    EXPECT_EQ(next->data().imageCount(), 1);
}

}  // namespace KESTRANE_UNITY_ID
