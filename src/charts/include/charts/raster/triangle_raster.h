#pragma once
// A small CPU triangle rasteriser for the smooth pictures of the sections (mesh model, contour
// section, shaded map, plan bands): the same pixels on every machine and no GL context.
//
// Coverage follows the rule graphics hardware uses: a pixel belongs to a triangle when its centre
// (x + 0.5, y + 0.5) lies inside it, or on a top or left edge; so triangles that share an edge,
// or a fan around one vertex, cover every pixel exactly once. Attributes given at the vertices
// (a texture coordinate, a grey level, ...) are interpolated linearly at the pixel centre.
// Pixel coordinates run right and down, origin at the top-left corner of the picture.

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>
#include <vector>

#include "numerics/arrays.h"

namespace kestrane::raster {

// A buffer of 32-bit pixels 0xAARRGGBB (the layout of QImage::Format_ARGB32 and, for opaque
// pixels, of Format_ARGB32_Premultiplied); rows lie `stride` pixels apart.
struct Canvas {
    std::uint32_t *bits = nullptr;
    int width = 0;
    int height = 0;
    std::ptrdiff_t stride = 0;

    std::uint32_t *row(int y) const { return bits + std::ptrdiff_t(y) * stride; }
};

template <int N> struct Vertex {
    double x = 0;
    double y = 0;
    std::array<double, N> a{};
};

namespace detail {

// One edge a -> b of a triangle turned so that its inside is positive. The edge function is
// always evaluated with the end points in one fixed order and then negated where needed, so two
// triangles sharing an edge get exactly opposite values and the tie rule splits it cleanly.
struct Edge {
    double ax, ay, bx, by;
    double sign;
    bool owned; // a pixel centre exactly on the edge belongs to this triangle

    Edge(double x0, double y0, double x1, double y1)
    {
        const bool swap = x1 < x0 || (x1 == x0 && y1 < y0);
        ax = swap ? x1 : x0;
        ay = swap ? y1 : y0;
        bx = swap ? x0 : x1;
        by = swap ? y0 : y1;
        sign = swap ? -1.0 : 1.0;
        const double dx = x1 - x0;
        const double dy = y1 - y0;
        // Top edge (horizontal, running right with the inside below) or left edge (running up).
        owned = dy < 0 || (dy == 0 && dx > 0);
    }
    double at(double px, double py) const { return sign * ((bx - ax) * (py - ay) - (by - ay) * (px - ax)); }
    // Change of `at` per pixel to the right.
    double slope() const { return -sign * (by - ay); }
    bool inside(double w) const { return w > 0 || (w == 0 && owned); }
};

// Pixel index range whose centres lie within [lo, hi], limited to [0, size - 1].
inline bool pixelSpan(double lo, double hi, int size, int &first, int &last)
{
    const double f = std::ceil(std::clamp(lo - 0.5, -1.0, double(size)));
    const double l = std::floor(std::clamp(hi - 0.5, -1.0, double(size)));
    first = int(std::max(f, 0.0));
    last = int(std::min(l, double(size - 1)));
    return first <= last;
}

} // namespace detail

// Calls shade(x, y, attributes) for every pixel of a width x height picture that the triangle
// covers. Degenerate triangles and triangles with coordinates that are not finite cover nothing.
template <int N, typename Shade>
void fillTriangle(const Vertex<N> &v0, const Vertex<N> &v1, const Vertex<N> &v2, int width, int height,
                  Shade &&shade)
{
    const double area = (v1.x - v0.x) * (v2.y - v0.y) - (v1.y - v0.y) * (v2.x - v0.x);
    if (!std::isfinite(area) || area == 0 || width <= 0 || height <= 0)
        return;
    // Inside is where all three edge functions are positive; turn the triangle round if needed.
    const Vertex<N> &p0 = v0;
    const Vertex<N> &p1 = area > 0 ? v1 : v2;
    const Vertex<N> &p2 = area > 0 ? v2 : v1;
    const double twice = std::fabs(area);
    const detail::Edge e0(p1.x, p1.y, p2.x, p2.y); // opposite p0
    const detail::Edge e1(p2.x, p2.y, p0.x, p0.y); // opposite p1
    const detail::Edge e2(p0.x, p0.y, p1.x, p1.y); // opposite p2

    int xFirst, xLast, yFirst, yLast;
    if (!detail::pixelSpan(std::min({p0.x, p1.x, p2.x}), std::max({p0.x, p1.x, p2.x}), width, xFirst, xLast)
        || !detail::pixelSpan(std::min({p0.y, p1.y, p2.y}), std::max({p0.y, p1.y, p2.y}), height, yFirst,
                              yLast))
        return;
    // Edge functions exact at each row's first pixel, then stepped pixel by pixel: the steps of
    // two triangles sharing an edge are exact negatives, so the edge still splits cleanly.
    const double s0 = e0.slope(), s1 = e1.slope(), s2 = e2.slope();
    const double inv = 1.0 / twice;
    std::array<double, N> d1, d2;
    for (std::size_t k = 0; k < std::size_t(N); ++k) {
        d1[k] = p1.a[k] - p0.a[k];
        d2[k] = p2.a[k] - p0.a[k];
    }
    std::array<double, N> attr;
    for (int y = yFirst; y <= yLast; ++y) {
        const double cy = y + 0.5;
        const double cx = xFirst + 0.5;
        double w0 = e0.at(cx, cy), w1 = e1.at(cx, cy), w2 = e2.at(cx, cy);
        for (int x = xFirst; x <= xLast; ++x, w0 += s0, w1 += s1, w2 += s2) {
            if (!e0.inside(w0) || !e1.inside(w1) || !e2.inside(w2))
                continue;
            // Relative to the first corner, so that an attribute equal at all corners comes out
            // exactly (a uniform model is one colour).
            const double l1 = w1 * inv;
            const double l2 = w2 * inv;
            for (std::size_t k = 0; k < std::size_t(N); ++k)
                attr[k] = p0.a[k] + l1 * d1[k] + l2 * d2[k];
            shade(x, y, attr);
        }
    }
}

// A convex polygon as a fan of triangles (p0, pk, pk+1), the way a GL polygon, fan or
// quadrilateral is split.
template <int N, typename Shade>
void fillFan(std::span<const Vertex<N>> pts, int width, int height, Shade &&shade)
{
    for (std::size_t k = 1; k + 1 < pts.size(); ++k)
        fillTriangle<N>(pts[0], pts[k], pts[k + 1], width, height, shade);
}

// --- flat drawing, for pictures painted pixel by pixel -----------------------------------------

// An opaque pixel of a colour stored as 0x00BBGGRR (system colours resolved).
std::uint32_t opaquePixel(int color);

// Calls plot(x, y) for the pixels of the segment from (x0, y0) to (x1, y1), both ends included,
// that lie in a width x height picture: one pixel per column of a shallow segment (per row of a
// steep one), the nearest to the exact line, halves rounded up; the same pixels whichever end
// comes first. Only the visible part is walked, so segments far beyond the picture cost nothing.
template <typename Plot>
void forEachLinePixel(int x0, int y0, int x1, int y1, int width, int height, Plot &&plot)
{
    const bool steep = std::abs(std::int64_t(y1) - y0) > std::abs(std::int64_t(x1) - x0);
    // Walk along the major axis: u is the major coordinate, v the minor one.
    std::int64_t u0 = steep ? y0 : x0, v0 = steep ? x0 : y0;
    std::int64_t u1 = steep ? y1 : x1, v1 = steep ? x1 : y1;
    if (u1 < u0) {
        std::swap(u0, u1);
        std::swap(v0, v1);
    }
    const std::int64_t du = u1 - u0;
    const std::int64_t dv = v1 - v0;
    const std::int64_t uSize = steep ? height : width;
    const std::int64_t vSize = steep ? width : height;
    const std::int64_t first = std::max<std::int64_t>(u0, 0);
    const std::int64_t last = std::min<std::int64_t>(u1, uSize - 1);
    for (std::int64_t u = first; u <= last; ++u) {
        std::int64_t v = v0;
        if (du != 0) {
            // v0 + round((u - u0) dv / du), halves up, in integers.
            const std::int64_t num = 2 * (u - u0) * dv + du;
            const std::int64_t den = 2 * du;
            v += num >= 0 ? num / den : -((-num + den - 1) / den);
        }
        if (v < 0 || v >= vSize)
            continue;
        if (steep)
            plot(int(v), int(u));
        else
            plot(int(u), int(v));
    }
}

inline void setPixel(Canvas &canvas, int x, int y, std::uint32_t pixel)
{
    if (x >= 0 && y >= 0 && x < canvas.width && y < canvas.height)
        canvas.row(y)[x] = pixel;
}

inline void drawLine(Canvas &canvas, int x0, int y0, int x1, int y1, std::uint32_t pixel)
{
    forEachLinePixel(x0, y0, x1, y1, canvas.width, canvas.height,
                     [&](int x, int y) { canvas.row(y)[x] = pixel; });
}

// The outline of a closed polygon: every edge, the last point joined to the first.
void drawPolygonOutline(Canvas &canvas, std::span<const IntPoint> pts, std::uint32_t pixel);

// A convex polygon filled by pixel centres with the coverage rule above, each covered pixel
// taking shade(x, y).
template <typename Shade>
void fillConvex(Canvas &canvas, std::span<const IntPoint> pts, Shade &&shade)
{
    if (canvas.bits == nullptr)
        return;
    for (std::size_t k = 1; k + 1 < pts.size(); ++k)
        fillTriangle<0>({double(pts[0].x), double(pts[0].y), {}}, {double(pts[k].x), double(pts[k].y), {}},
                        {double(pts[k + 1].x), double(pts[k + 1].y), {}}, canvas.width, canvas.height,
                        [&](int x, int y, const std::array<double, 0> &) { canvas.row(y)[x] = shade(x, y); });
}

// A one-dimensional colour texture looked up the way GL looks up a clamped texture with nearest
// filtering: texel floor(t * n), limited to the table. As many texels as the table has colours.
class PaletteTexture {
public:
    PaletteTexture() = default;
    explicit PaletteTexture(std::vector<std::uint32_t> texels) : m_texels(std::move(texels)) {}
    // Texels from colours stored as 0x00BBGGRR (system colours resolved), all opaque.
    static PaletteTexture fromColors(const arofintM &colors);

    bool empty() const { return m_texels.empty(); }
    int size() const { return int(m_texels.size()); }
    const std::vector<std::uint32_t> &texels() const { return m_texels; }
    // Index of the texel that coordinate t picks; a coordinate that is not a number takes the
    // first texel.
    int indexOf(double t) const
    {
        const int n = size();
        if (n == 0 || !(t == t))
            return 0;
        const double i = std::floor(std::clamp(t, 0.0, 1.0) * n);
        return std::min(int(i), n - 1);
    }
    std::uint32_t at(double t) const { return m_texels.empty() ? 0u : m_texels[std::size_t(indexOf(t))]; }

private:
    std::vector<std::uint32_t> m_texels;
};

// A triangle coloured through the texture by its interpolated texture coordinate (attribute 0).
void fillTextured(Canvas &canvas, const PaletteTexture &texture, const Vertex<1> &v0, const Vertex<1> &v1,
                  const Vertex<1> &v2);
// A convex polygon as a textured fan (p0, pk, pk+1).
void fillTexturedFan(Canvas &canvas, const PaletteTexture &texture, std::span<const Vertex<1>> pts);

} // namespace kestrane::raster
