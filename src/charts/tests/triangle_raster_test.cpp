// The CPU triangle rasteriser: coverage by pixel centres with the top-left rule (shared edges and
// fans cover every pixel once), linear attributes reproduced exactly, the palette texture's
// nearest-texel look-up.

#include <gtest/gtest.h>

#include <random>

#include "charts/raster/triangle_raster.h"
#include "numerics/color_values.h"

using namespace kestrane;
using namespace kestrane::raster;

namespace KESTRANE_UNITY_ID {

using V = Vertex<1>;

struct Coverage {
    int width, height;
    std::vector<int> count;
    Coverage(int w, int h) : width(w), height(h), count(std::size_t(w) * std::size_t(h), 0) {}
    int &at(int x, int y) { return count[std::size_t(y) * std::size_t(width) + std::size_t(x)]; }
    void triangle(const V &a, const V &b, const V &c)
    {
        fillTriangle<1>(a, b, c, width, height, [&](int x, int y, const std::array<double, 1> &) { ++at(x, y); });
    }
    void fan(std::initializer_list<V> pts)
    {
        const std::vector<V> v(pts);
        fillFan<1>(std::span<const V>(v), width, height, [&](int x, int y, const std::array<double, 1> &) { ++at(x, y); });
    }
};

TEST(TriangleRaster, SquareOfTwoTrianglesCoversItsPixelsOnce)
{
    // A square split along its diagonal, given in either winding: its top and left edges are
    // inside, the bottom and right ones belong to the neighbours. Corners on pixel corners cover
    // the centres 0.5 .. 3.5; edges through pixel centres (half coordinates) keep the first row
    // and column and leave the last.
    struct Case {
        double lo, hi;
        int pixels; // covered columns (and rows) 0 .. pixels - 1
    };
    const Case cases[] = {{0, 4, 4}, {0.5, 3.5, 3}};
    for (const Case &k : cases) {
        Coverage c(8, 8);
        c.triangle({k.lo, k.lo, {0}}, {k.hi, k.lo, {0}}, {k.hi, k.hi, {0}});
        c.triangle({k.lo, k.lo, {0}}, {k.lo, k.hi, {0}}, {k.hi, k.hi, {0}});
        for (int y = 0; y < 8; ++y) {
            for (int x = 0; x < 8; ++x)
                EXPECT_EQ(c.at(x, y), x < k.pixels && y < k.pixels ? 1 : 0) << k.lo << ": " << x << "," << y;
        }
    }
}

TEST(TriangleRaster, MeshOfCellFansCoversEveryPixelExactlyOnce)
{
    // A mesh whose inner nodes are jittered (as cells following a relief are), each cell drawn
    // as a fan of four triangles around its centre, must cover the whole picture once.
    const int nx = 9, nz = 7, W = 160, H = 120;
    std::mt19937 rng(7);
    std::uniform_real_distribution<double> jitter(-4.3, 4.3);
    std::vector<double> px(std::size_t(nx) * nz), py(std::size_t(nx) * nz);
    for (int i = 0; i < nx; ++i) {
        for (int j = 0; j < nz; ++j) {
            const bool inner = i > 0 && i < nx - 1 && j > 0 && j < nz - 1;
            px[std::size_t(i) * nz + j] = double(W) * i / (nx - 1) + (inner ? jitter(rng) : 0);
            py[std::size_t(i) * nz + j] = double(H) * j / (nz - 1) + (inner ? jitter(rng) : 0);
        }
    }
    auto node = [&](int i, int j) { return V{px[std::size_t(i) * nz + j], py[std::size_t(i) * nz + j], {0}}; };
    Coverage c(W, H);
    for (int i = 0; i + 1 < nx; ++i) {
        for (int j = 0; j + 1 < nz; ++j) {
            const V a = node(i, j), b = node(i + 1, j), d = node(i + 1, j + 1), e = node(i, j + 1);
            const V centre{(a.x + b.x + d.x + e.x) / 4, (a.y + b.y + d.y + e.y) / 4, {0}};
            c.fan({centre, a, b, d, e, a});
        }
    }
    int wrong = 0;
    for (const int n : c.count)
        wrong += n != 1;
    EXPECT_EQ(wrong, 0);
}

TEST(TriangleRaster, LinearAttributeIsReproducedAtPixelCentres)
{
    // An attribute that is a linear function of the position, given at the corners, must come
    // out as that function at every covered pixel centre.
    auto f = [](double x, double y) { return 0.25 * x - 0.75 * y + 3; };
    const V a{1.3, 2.1, {f(1.3, 2.1)}}, b{57.9, 9.4, {f(57.9, 9.4)}}, c{20.2, 44.6, {f(20.2, 44.6)}};
    int covered = 0;
    double worst = 0;
    fillTriangle<1>(a, b, c, 64, 64, [&](int x, int y, const std::array<double, 1> &t) {
        ++covered;
        worst = std::max(worst, std::fabs(t[0] - f(x + 0.5, y + 0.5)));
    });
    EXPECT_GT(covered, 900); // about half of 56.6 x 42.5
    EXPECT_LT(worst, 1e-12);
}

TEST(TriangleRaster, DegenerateAndFarTrianglesAreSafe)
{
    Coverage c(16, 16);
    c.triangle({1, 1, {0}}, {5, 5, {0}}, {9, 9, {0}});            // collinear
    c.triangle({0, 0, {0}}, {NAN, 3, {0}}, {3, 3, {0}});          // not a number
    c.triangle({-1e12, -1e12, {0}}, {1e12, -1e12, {0}}, {0, 1e12, {0}}); // far beyond the picture
    int total = 0;
    for (const int n : c.count)
        total += n;
    // Only the huge triangle covers pixels: all of them, once.
    EXPECT_EQ(total, 16 * 16);
}

TEST(PaletteTexture, NearestTexelWithClamping)
{
    arofintM colors(1024);
    for (int k = 0; k < 1024; ++k)
        colors[std::size_t(k)] = rgbColor(k & 255, k >> 8, 0);
    const PaletteTexture t = PaletteTexture::fromColors(colors);
    ASSERT_EQ(t.size(), 1024);
    EXPECT_EQ(t.indexOf(0.5), 512);
    EXPECT_EQ(t.indexOf(0.0), 0);
    EXPECT_EQ(t.indexOf(1.0), 1023);
    EXPECT_EQ(t.indexOf(-3), 0);
    EXPECT_EQ(t.indexOf(NAN), 0);
    // Texels are opaque 0xAARRGGBB.
    EXPECT_EQ(t.at(0.5), 0xFF000200u);
}

TEST(PaletteTexture, SizedToTheColourCount)
{
    // More colours than the fixed texel block of old: every colour gets a texel.
    const PaletteTexture t = PaletteTexture::fromColors(arofintM(4001, 0x0000FF));
    EXPECT_EQ(t.size(), 4001);
    EXPECT_EQ(t.at(0.99999), 0xFFFF0000u);
    EXPECT_TRUE(PaletteTexture::fromColors({}).empty());
}

}  // namespace KESTRANE_UNITY_ID
