// The flatness filter from the section picture: where the picture shows a strong contrast along
// a side of an inversion block, the smoothness link across that side is weakened; the block's
// grey level feeds the picture coupling term.

#include "engine/picture_filter.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <utility>

#include "engine/res_forward_invers.h"
#include "numerics/color_values.h"

namespace kestrane {

namespace {

std::size_t at(int i) { return static_cast<std::size_t>(i); }

// A [pixel column][pixel row] grid in one block of storage. Grey levels (0 .. 255), their
// second differences (-510 .. 510) and three-pixel sums of those are whole numbers, so small
// integer cells hold them exactly.
template <typename T>
class PixelGrid
{
public:
    PixelGrid(int w, int h) : m_h(h), m_v(static_cast<std::size_t>(w) * static_cast<std::size_t>(h), T{0}) {}
    T &operator()(int c, int r) { return m_v[at(c) * at(m_h) + at(r)]; }
    T operator()(int c, int r) const { return m_v[at(c) * at(m_h) + at(r)]; }

private:
    int m_h;
    std::vector<T> m_v;
};

// Positions [first, last) of a list that lie within lo .. hi when it is ascending; the whole
// list when it is not (the caller tests every position then).
std::pair<int, int> indexRange(const arofdoubleM &v, bool ascending, double lo, double hi)
{
    if (!ascending)
        return {0, static_cast<int>(v.size())};
    const auto first = std::lower_bound(v.begin(), v.end(), lo);
    const auto last = std::upper_bound(first, v.end(), hi);
    return {static_cast<int>(first - v.begin()), static_cast<int>(last - v.begin())};
}

// InsidePolygon(MakeRectangle(x1, x2, z1, z2), x, z) without building the outline: a vertex
// within the tolerance, or the half-open box of the even-odd rule.
bool insideRectangle(double x1, double x2, double z1, double z2, double x, double z)
{
    const auto near = [](double a, double b) { return std::fabs(a - b) < 1e-10; };
    if ((near(x, x1) || near(x, x2)) && (near(z, z1) || near(z, z2)))
        return true;
    return ((z1 <= z && z < z2) || (z2 <= z && z < z1)) && ((x1 <= x && x < x2) || (x2 <= x && x < x1));
}

// Weighted sum of one side of a block.
struct SideSum {
    double sum = 0.0;
    double weight = 0.0;
    void add(double v, double w)
    {
        sum += std::fabs(v) * w;
        weight += w;
    }
    double value() const { return weight != 0.0 ? sum / weight : kMissing; }
};

// The pixel's place in its block: 1 left, 2 right, 3 upper, 4 lower third, 11 upper-left,
// 12 upper-right, 21 lower-left, 22 lower-right, -1 the middle; the first match wins.
int sideClass(bool left, bool right, bool upper, bool lower)
{
    if (upper && left)
        return 11;
    if (upper && right)
        return 12;
    if (lower && left)
        return 21;
    if (lower && right)
        return 22;
    if (left)
        return 1;
    if (right)
        return 2;
    if (upper)
        return 3;
    if (lower)
        return 4;
    return -1;
}

} // namespace

bool InsidePolygon(const arofcomplexM &outline, double x, double z)
{
    for (const complexM &v : outline)
        if (std::fabs(v.re - x) < 1e-10 && std::fabs(v.im - z) < 1e-10)
            return true;
    bool inside = false;
    const std::size_t n = outline.size();
    for (std::size_t i = 0, j = n - 1; i < n; j = i++) {
        const complexM &a = outline[i];
        const complexM &b = outline[j];
        if ((a.im <= z && z < b.im) || (b.im <= z && z < a.im)) {
            const double xe = a.re + (b.re - a.re) * (z - a.im) / (b.im - a.im);
            if (xe > x)
                inside = !inside;
        }
    }
    return inside;
}

arofcomplexM MakeRectangle(double x1, double x2, double z1, double z2)
{
    return {{x1, z1}, {x2, z1}, {x2, z2}, {x1, z2}};
}

void ResForwardInvers::BuildPictureWeights(const SectionPicture &picture, complexM p1, complexM p2)
{
    const int nb = static_cast<int>(Blocks.BlockCells.size());
    auto &weights = Picture.PictureWeights;
    weights.assign(at(nb), picrec{});
    // A picture without pixels or without an extent in both directions shows no contrast.
    if (!picture.valid() || p2.re == p1.re || p2.im == p1.im) {
        Run.PictureMode = false;
        return;
    }
    const int w = picture.width;
    const int h = picture.height;

    // Grey level and second differences; border pixels keep 0.
    PixelGrid<std::uint8_t> grey(w, h);
    PixelGrid<std::int16_t> dx(w, h), dz(w, h);
    for (int c = 0; c < w; ++c)
        for (int r = 0; r < h; ++r) {
            const int rgb = static_cast<int>(picture.pixel(c, r) & 0xFFFFFFu);
            grey(c, r) = static_cast<std::uint8_t>(
                roundHalfEven(0.3 * redOf(rgb) + 0.6 * greenOf(rgb) + 0.1 * blueOf(rgb)));
        }
    for (int c = 1; c < w - 1; ++c)
        for (int r = 1; r < h - 1; ++r) {
            const int g = grey(c, r);
            dx(c, r) = static_cast<std::int16_t>((grey(c + 1, r) - g) - (g - grey(c - 1, r)));
            dz(c, r) = static_cast<std::int16_t>((grey(c, r + 1) - g) - (g - grey(c, r - 1)));
        }
    // Smoothed across three pixels, z first, each from the unsmoothed values (kept a column at
    // a time). The grids keep |sum of three|; the smoothed value is that sum / 3, and border
    // pixels, whose sum stays 0, keep their 0.
    std::vector<std::int16_t> before(at(h)), current(at(h));
    for (int c = 0; c < w; ++c) {
        for (int r = 0; r < h; ++r)
            current[at(r)] = dz(c, r);
        for (int r = 1; r < h - 1; ++r)
            dz(c, r) = static_cast<std::int16_t>(std::abs(current[at(r - 1)] + current[at(r)] + current[at(r + 1)]));
    }
    for (int r = 0; r < h; ++r)
        before[at(r)] = dx(0, r);
    for (int c = 1; c < w - 1; ++c) {
        for (int r = 0; r < h; ++r)
            current[at(r)] = dx(c, r);
        for (int r = 0; r < h; ++r)
            dx(c, r) = static_cast<std::int16_t>(std::abs(before[at(r)] + current[at(r)] + dx(c + 1, r)));
        std::swap(before, current);
    }
    const auto smoothed = [](std::int16_t sum) { return sum / 3.0; };

    arofdoubleM xs(at(w)), zs(at(h));
    for (int c = 0; c < w; ++c)
        xs[at(c)] = p1.re + (p2.re - p1.re) * (c + 0.5) / w;
    for (int r = 0; r < h; ++r)
        zs[at(r)] = p1.im + (p2.im - p1.im) * (r + 0.5) / h;
    const bool xsAscending = std::is_sorted(xs.begin(), xs.end());
    const bool zsAscending = std::is_sorted(zs.begin(), zs.end());
    const auto square = [](double v) { return v * v; };

    const int xNodes = static_cast<int>(Mesh.XNodes.size());
    const int zNodes = static_cast<int>(Mesh.ZNodes.size());
    std::vector<arofcomplexM> outlines;
    for (int b = 0; b < nb; ++b) {
        // Outlines of the block's cells (cells beyond the mesh have none) and the block's box.
        outlines.clear();
        double xmin = 1e30, xmax = -1e30, zmin = 1e30, zmax = -1e30;
        for (const IntPoint &cell : Blocks.BlockCells[at(b)]) {
            const int i = cell.x;
            const int j = cell.y;
            if (i < 0 || j < 0 || i + 1 >= xNodes || j + 1 >= zNodes)
                continue;
            const double x0 = Mesh.XNodes[at(i)], x1 = Mesh.XNodes[at(i + 1)];
            const double z0 = Mesh.ZNodes[at(j)], z1 = Mesh.ZNodes[at(j + 1)];
            outlines.push_back({{x0, NodeZ(i, z0)}, {x1, NodeZ(i + 1, z0)}, {x1, NodeZ(i + 1, z1)}, {x0, NodeZ(i, z1)}});
            for (const complexM &v : outlines.back()) {
                xmin = std::min(xmin, v.re);
                xmax = std::max(xmax, v.re);
                zmin = std::min(zmin, v.im);
                zmax = std::max(zmax, v.im);
            }
        }
        const double bw = xmax - xmin;
        const double bh = zmax - zmin;
        // The thirds of the box, each 0.33 of its width or height.
        const double leftEnd = xmin + 0.33 * bw;
        const double rightStart = xmax - 0.33 * bw;
        const double upperEnd = zmin + 0.33 * bh;
        const double lowerStart = zmax - 0.33 * bh;

        SideSum left, right, upper, lower;
        double greySum = 0.0;
        int pixels = 0;
        for (const arofcomplexM &outline : outlines) {
            // Only pixels within the cell's own box (and the vertex tolerance) can be inside it.
            double cx0 = 1e30, cx1 = -1e30, cz0 = 1e30, cz1 = -1e30;
            for (const complexM &v : outline) {
                cx0 = std::min(cx0, v.re);
                cx1 = std::max(cx1, v.re);
                cz0 = std::min(cz0, v.im);
                cz1 = std::max(cz1, v.im);
            }
            const auto [cFirst, cLast] = indexRange(xs, xsAscending, cx0 - 1e-10, cx1 + 1e-10);
            const auto [rFirst, rLast] = indexRange(zs, zsAscending, cz0 - 1e-10, cz1 + 1e-10);
            for (int c = cFirst; c < cLast; ++c) {
                const double x = xs[at(c)];
                if (x < xmin || x > xmax)
                    continue;
                for (int r = rFirst; r < rLast; ++r) {
                    const double z = zs[at(r)];
                    if (z < zmin || z > zmax || !InsidePolygon(outline, x, z))
                        continue;
                    const int side = sideClass(insideRectangle(xmin, leftEnd, zmin, zmax, x, z),
                                               insideRectangle(rightStart, xmax, zmin, zmax, x, z),
                                               insideRectangle(xmin, xmax, zmin, upperEnd, x, z),
                                               insideRectangle(xmin, xmax, lowerStart, zmax, x, z));
                    if (side == 1 || side == 11 || side == 21)
                        left.add(smoothed(dx(c, r)), std::fabs(1.0 - square((x - p1.re) / (p2.re - p1.re))));
                    if (side == 2 || side == 12 || side == 22)
                        right.add(smoothed(dx(c, r)), std::fabs(1.0 - square((x - p2.re) / (p2.re - p1.re))));
                    if (side == 3 || side == 11 || side == 12)
                        upper.add(smoothed(dz(c, r)), std::fabs(1.0 - square((z - p1.im) / (p1.im - p2.im))));
                    if (side == 4 || side == 21 || side == 22)
                        lower.add(smoothed(dz(c, r)), std::fabs(1.0 - square((z - p2.im) / (p1.im - p2.im))));
                    greySum += grey(c, r);
                    ++pixels;
                }
            }
        }
        picrec &rec = weights[at(b)];
        rec.left = left.value();
        rec.right = right.value();
        rec.upper = upper.value();
        rec.lower = lower.value();
        rec.grey = pixels > 0 ? greySum / pixels : kMissing;
    }

    // Grey levels to -1 .. 1; a picture of (nearly) one grey gives nothing to couple to.
    double gmin = 1e300, gmax = -1e300;
    for (const picrec &rec : weights)
        if (isValid(rec.grey)) {
            gmin = std::min(gmin, rec.grey);
            gmax = std::max(gmax, rec.grey);
        }
    if (gmin > gmax || std::fabs(gmin - gmax) <= 5.0) {
        Run.PictureMode = false;
        return;
    }
    for (picrec &rec : weights)
        if (isValid(rec.grey))
            rec.grey = -1.0 + 2.0 * (rec.grey - gmin) / (gmax - gmin);

    // Side values: the strongest contrast becomes 0.001, no contrast 10.
    double smin = 1e300, smax = -1e300;
    for (const picrec &rec : weights)
        for (const double v : {rec.left, rec.right, rec.upper, rec.lower})
            if (isValid(v) && v != 0.0) {
                smin = std::min(smin, v);
                smax = std::max(smax, v);
            }
    if (smin > smax || std::fabs(smin - smax) <= 1.0) {
        Run.PictureMode = false;
        return;
    }
    const double a = 1.0 / (smin + smax);
    const double bHigh = 1.0 / smin;
    const auto mapSide = [&](double &v) {
        if (isMissing(v))
            return;
        const double u = 1.0 / (smin + v);
        v = 0.001 + (u - a) * (10.0 - 0.001) / (bHigh - a);
    };
    for (picrec &rec : weights) {
        mapSide(rec.left);
        mapSide(rec.right);
        mapSide(rec.upper);
        mapSide(rec.lower);
    }
}

} // namespace kestrane
