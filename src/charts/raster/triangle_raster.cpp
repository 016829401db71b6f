/*
 * Turns colour numbers into opaque pixels and draws outlines and palette-textured triangles with
 * them. Palette colours become texels once, in fromColors; the fills then look up a texel for each
 * pixel from its texture coordinate.
 */
#include "charts/raster/triangle_raster.h"

#include "numerics/color_values.h"

namespace kestrane::raster {

std::uint32_t opaquePixel(int color)
{
    const int rgb = ColorToRGB(color);
    return 0xFF000000u | (std::uint32_t(redOf(rgb)) << 16) | (std::uint32_t(greenOf(rgb)) << 8)
           | std::uint32_t(blueOf(rgb));
}

void drawPolygonOutline(Canvas &canvas, std::span<const IntPoint> pts, std::uint32_t pixel)
{
    for (std::size_t k = 0; k < pts.size(); ++k) {
        const IntPoint &a = pts[k];
        // The modulo closes the outline: with 4 points, k = 3 joins point 3 to point 0.
        const IntPoint &b = pts[(k + 1) % pts.size()];
        drawLine(canvas, a.x, a.y, b.x, b.y, pixel);
    }
}

PaletteTexture PaletteTexture::fromColors(const arofintM &colors)
{
    std::vector<std::uint32_t> texels;
    texels.reserve(colors.size());
    for (const int c : colors)
        texels.push_back(opaquePixel(c));
    return PaletteTexture(std::move(texels));
}

void fillTextured(Canvas &canvas, const PaletteTexture &texture, const Vertex<1> &v0, const Vertex<1> &v1,
                  const Vertex<1> &v2)
{
    if (canvas.bits == nullptr || texture.empty())
        return;
    fillTriangle<1>(v0, v1, v2, canvas.width, canvas.height,
                    [&](int x, int y, const std::array<double, 1> &t) { canvas.row(y)[x] = texture.at(t[0]); });
}

void fillTexturedFan(Canvas &canvas, const PaletteTexture &texture, std::span<const Vertex<1>> pts)
{
    // All triangles share pts[0], so 5 points give 3 triangles. Writing k + 1 < size() avoids the
    // unsigned wrap that size() - 1 would have on an empty span.
    for (std::size_t k = 1; k + 1 < pts.size(); ++k)
        fillTextured(canvas, texture, pts[0], pts[k], pts[k + 1]);
}

} // namespace kestrane::raster
