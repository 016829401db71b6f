#include <gtest/gtest.h>

#include <functional>

#include "engine/picture_filter.h"
#include "engine/res_forward_invers.h"
#include "numerics/color_values.h"
#include "test_mesh.h"

using namespace kestrane;
using kestrane::fixture::setMesh;

namespace KESTRANE_UNITY_ID {

// A grey picture: pixel (column, row) has red = green = blue = level(column, row).
SectionPicture greyPicture(int w, int h, const std::function<int(int, int)> &level)
{
    SectionPicture p;
    p.width = w;
    p.height = h;
    p.pixels.resize(static_cast<std::size_t>(w * h));
    for (int r = 0; r < h; ++r)
        for (int c = 0; c < w; ++c) {
            const int g = level(c, r);
            p.pixels[static_cast<std::size_t>(r * w + c)] = static_cast<std::uint32_t>(rgbColor(g, g, g));
        }
    return p;
}

// 4 x 3 blocks of 6 x 10 m, and a 24 x 30 pixel picture over them (one pixel a metre).
void pictureMesh(ResForwardInvers &e)
{
    setMesh(e, 4, 3, 6.0, 10.0);
    e.BuildBlocks(true);
    e.Run.PictureMode = true;
}

const complexM kP1{0.0, 0.0};
const complexM kP2{24.0, 30.0};

TEST(PictureFilter, InsidePolygon)
{
    const arofcomplexM square = MakeRectangle(0.0, 1.0, 0.0, 1.0);
    EXPECT_EQ(square, (arofcomplexM{{0.0, 0.0}, {1.0, 0.0}, {1.0, 1.0}, {0.0, 1.0}}));
    struct Case {
        double x, z;
        bool inside;
    } cases[] = {
        {0.5, 0.5, true},
        {1.5, 0.5, false},
        {-0.1, 0.5, false},
        {0.5, 1.5, false},
        {0.0, 0.5, true},          // the edge of smaller x
        {1.0, 0.5, false},         // the edge of larger x
        {0.5, 0.0, true},          // the edge of smaller z
        {0.5, 1.0, false},         // the edge of larger z
        {1.0, 1.0, true},          // a vertex counts as inside
        {1.0 + 5e-11, 1.0, true},  // within the vertex tolerance
        {1.0 + 1e-9, 1.0, false},
    };
    for (const auto &c : cases)
        EXPECT_EQ(InsidePolygon(square, c.x, c.z), c.inside) << c.x << " " << c.z;
    const arofcomplexM triangle = {{0.0, 0.0}, {4.0, 0.0}, {0.0, 4.0}};
    EXPECT_TRUE(InsidePolygon(triangle, 1.0, 1.0));
    EXPECT_FALSE(InsidePolygon(triangle, 3.0, 3.0));
    EXPECT_FALSE(InsidePolygon({}, 0.0, 0.0));
}

// A vertical black-white edge along the boundary between block columns 1 and 2: the two sides
// that face the edge get small values, every other side 10; the grey levels become -1 and +1.
// The edge-facing sides of the middle block row see the full contrast (mapped to 0.001); those
// of the top and bottom rows see 9 of their 10 pixel rows (the picture's border rows have no
// second difference), so s_min = 0.9 s_max, which maps to
// 0.001 + 9.999 (1/1.8 - 1/1.9) / (1/0.9 - 1/1.9) = 0.001 + 9.999 x 0.05.
TEST(PictureFilter, VerticalEdgeWeakensTheLinksAcrossIt)
{
    ResForwardInvers e(1);
    pictureMesh(e);
    const SectionPicture picture = greyPicture(24, 30, [](int c, int) { return c < 12 ? 0 : 255; });
    e.BuildPictureWeights(picture, kP1, kP2);
    ASSERT_TRUE(e.Run.PictureMode);
    const auto &w = e.Picture.PictureWeights;
    ASSERT_EQ(w.size(), 12u);
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 4; ++c) {
            const picrec &p = w[static_cast<std::size_t>(r * 4 + c)];
            SCOPED_TRACE(::testing::Message() << "block row " << r << " column " << c);
            const double facing = r == 1 ? 0.001 : 0.001 + 9.999 * 0.05;
            EXPECT_DOUBLE_EQ(p.upper, 10.0);
            EXPECT_DOUBLE_EQ(p.lower, 10.0);
            EXPECT_EQ(p.grey, c < 2 ? -1.0 : 1.0);
            if (c == 1)
                EXPECT_NEAR(p.right, facing, 1e-9);
            else
                EXPECT_DOUBLE_EQ(p.right, 10.0);
            if (c == 2)
                EXPECT_NEAR(p.left, facing, 1e-9);
            else
                EXPECT_DOUBLE_EQ(p.left, 10.0);
        }
}

TEST(PictureFilter, PicturesWithoutUsableContrastSwitchPictureModeOff)
{
    struct Case {
        const char *name;
        SectionPicture picture;
        complexM p1, p2;
    } cases[] = {
        {"uniform", greyPicture(24, 30, [](int, int) { return 128; }), kP1, kP2},
        // Every second difference is 0, every side value 0: no division by zero.
        {"linear ramp", greyPicture(24, 30, [](int c, int) { return 10 * c; }), kP1, kP2},
        {"overlapping no block", greyPicture(24, 30, [](int c, int) { return c < 12 ? 0 : 255; }),
         {100.0, 100.0}, {124.0, 130.0}},
        {"empty", SectionPicture{}, kP1, kP2},
        {"fewer pixels than its size", SectionPicture{24, 30, {}}, kP1, kP2},
        {"no extent", greyPicture(24, 30, [](int c, int) { return c < 12 ? 0 : 255; }), kP1, {0.0, 30.0}},
    };
    for (const auto &c : cases) {
        ResForwardInvers e(1);
        pictureMesh(e);
        e.BuildPictureWeights(c.picture, c.p1, c.p2);
        EXPECT_FALSE(e.Run.PictureMode) << c.name;
        EXPECT_EQ(e.Picture.PictureWeights.size(), 12u) << c.name;
    }
}

TEST(PictureFilter, OnePixelWidePictureHasNoHorizontalContrast)
{
    ResForwardInvers e(1);
    pictureMesh(e);
    // One pixel column at x = 12, on the left edge of block column 2; dark above z = 15.
    const SectionPicture picture = greyPicture(1, 30, [](int, int r) { return r < 15 ? 0 : 255; });
    e.BuildPictureWeights(picture, kP1, kP2);
    const auto &w = e.Picture.PictureWeights;
    for (int r = 0; r < 3; ++r) {
        EXPECT_EQ(w[static_cast<std::size_t>(r * 4 + 2)].left, 0.0) << r;
        EXPECT_EQ(w[static_cast<std::size_t>(r * 4 + 1)].grey, kMissing) << r;
    }
    // Second differences need a pixel on either side in both directions: none is formed.
    EXPECT_FALSE(e.Run.PictureMode);
}

TEST(PictureFilter, ASideWithoutPixelsStaysMissing)
{
    ResForwardInvers e(1);
    pictureMesh(e);
    // Shifted 2 m to the right: no pixel centre lies in the left third (0 .. 1.98) of the
    // first block column.
    const SectionPicture picture = greyPicture(24, 30, [](int c, int) { return c < 12 ? 0 : 255; });
    e.BuildPictureWeights(picture, {2.0, 0.0}, {26.0, 30.0});
    ASSERT_TRUE(e.Run.PictureMode);
    for (int r = 0; r < 3; ++r) {
        const picrec &p = e.Picture.PictureWeights[static_cast<std::size_t>(r * 4)];
        EXPECT_EQ(p.left, kMissing) << r;
        EXPECT_DOUBLE_EQ(p.right, 10.0) << r;
    }
}

TEST(PictureFilter, CellsFollowTheRelief)
{
    ResForwardInvers e(1);
    pictureMesh(e);
    // The surface drops 12 m from the first to the last X node; the cells move down with it.
    e.Mesh.Relief = {0.0, 3.0, 6.0, 9.0, 12.0};
    e.Mesh.ReliefDepth = 12.0;
    e.Mesh.TopoCoefficient = 0.0;
    // Dark above z = 3 + x / 2 (the top of the model's first row of cells moves from 0 to 12).
    const SectionPicture picture = greyPicture(24, 42, [](int c, int r) { return r + 0.5 < (c + 0.5) / 2.0 ? 0 : 200; });
    e.BuildPictureWeights(picture, kP1, {24.0, 42.0});
    // Every block lies below the dark wedge, so all hold the same grey: no contrast.
    EXPECT_FALSE(e.Run.PictureMode);
    for (const picrec &p : e.Picture.PictureWeights)
        EXPECT_NE(p.grey, kMissing);
}

}  // namespace KESTRANE_UNITY_ID
