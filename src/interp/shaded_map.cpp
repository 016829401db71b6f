/*
 * Computes a grey level for each mesh node so that a section of cell values looks like a relief
 * lit from the side. Cell values become node values, are optionally smoothed and clamped to the
 * colour range, and are differentiated by splines in pixel units. Four shadings from different
 * light directions are then blended, weighted by how strongly each departs from the shade of flat
 * ground, and stretched to the grey range.
 */
#include "interp/shaded_map.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>

#include "interp/section_values.h"
#include "numerics/svd_ext.h"

namespace kestrane {

namespace {

constexpr std::array<double, 4> kAzimuths = {315.0, 360.0, 270.0, 225.0};
constexpr double kAltitude = 25.0;
constexpr double kSlopeFactor = 100.0;
// Close to the shade of a flat node, 255 * cos(65 degrees), or about 107.77, with the light at
// kAltitude. It must be changed together with kAltitude.
constexpr double kReferenceShade = 107.76;
constexpr double kTinyDerivative = 1e-12;
constexpr double kGreyLow = 5.0;
constexpr double kGreySpan = 234.0;
constexpr double kFlatGrey = 239.0;

// Derivative of the Akima spline through (t, v) at every t; zeros where no spline can be built
// (fewer than two nodes or nodes that are not distinct).
arofdoubleM derivatives(const arofdoubleM &t, const arofdoubleM &v)
{
    arofdoubleM d(t.size(), 0.0);
    const Expected<AkimaSpline> spline = BuildAkimaSpline(t, v);
    if (!spline)
        return d;
    for (std::size_t k = 0; k < t.size(); ++k) {
        const double g = SplineTableDerivative(*spline, t[k]);
        // Rounding noise is set to exactly zero, because aspectOf treats a zero gradient as a case
        // of its own.
        d[k] = std::fabs(g) < kTinyDerivative ? 0.0 : g;
    }
    return d;
}

double aspectOf(double gx, double gz)
{
    constexpr double pi = std::numbers::pi;
    if (gx != 0.0) {
        // VectorAngle gives angles from -pi to pi; negative ones are moved up a full turn so that
        // the aspect lies between 0 and 2 pi.
        const double a = VectorAngle(-gx, gz);
        return a < 0.0 ? a + 2.0 * pi : a;
    }
    if (gz > 0.0)
        return pi / 2.0;
    if (gz < 0.0)
        return 4.71238898;
    return 0.0;
}

} // namespace

double VectorAngle(double x, double y)
{
    constexpr double pi = std::numbers::pi;
    if (x == 0.0) {
        if (y > 0.0)
            return pi / 2.0;
        if (y < 0.0)
            return -pi / 2.0;
        return 0.0;
    }
    if (x > 0.0)
        return std::atan(y / x);
    // The arctangent covers just the right half-plane, so points on the left are shifted by half a
    // turn: (-1, 1) gives -45 + 180 = 135 degrees, in radians. The zero vector gives 0.
    return y >= 0.0 ? std::atan(y / x) + pi : std::atan(y / x) - pi;
}

complexM ShadeClampRange(double low, double high)
{
    if (low > high)
        std::swap(low, high);
    // Each end moves outward by a tenth of its own magnitude, whatever its sign: -10 and 20 become
    // -11 and 22.
    return {low - 0.1 * std::fabs(low), high + 0.1 * std::fabs(high)};
}

ararofdoubleM ShadedGreyLevels(const ShadedMapInput &in)
{
    if (in.cells.empty() || in.cells[0].empty())
        return {};
    const std::size_t columns = in.cells.size();
    const std::size_t rows = in.cells[0].size();
    // There must be one more node than cells in each direction and all columns must be equally
    // long, since the loops below index without checks.
    if (in.x.size() != columns + 1 || in.z.size() != rows + 1
        || std::any_of(in.cells.begin(), in.cells.end(),
                       [rows](const arofdoubleM &c) { return c.size() != rows; }))
        return {};
    const std::size_t nx = columns + 1;
    const std::size_t nz = rows + 1;

    ararofdoubleM n = ContourNodeValues(in.x, in.z, in.cells);
    if (in.smooth)
        n = ASmoothArray(n, false, in.passes);

    const complexM range = ShadeClampRange(in.low, in.high);
    for (arofdoubleM &column : n)
        for (double &v : column)
            v = std::max(std::min(v, range.im), range.re);

    // Node positions in pixels, so the gradients are in value per pixel.
    arofdoubleM px = in.x, pz = in.z;
    // A span of 50 drawn over 200 pixels multiplies positions by 4. The offset of the first node
    // is left in, as it has no effect on derivatives. A zero span is left unscaled to avoid
    // dividing by it.
    const double spanX = in.x.back() - in.x.front();
    const double spanZ = in.z.back() - in.z.front();
    if (spanX != 0.0)
        for (double &v : px)
            v *= in.pixelsX / spanX;
    if (spanZ != 0.0)
        for (double &v : pz)
            v *= in.pixelsZ / spanZ;

    ararofdoubleM gx(nx, arofdoubleM(nz, 0.0)), gz(nx, arofdoubleM(nz, 0.0));
    for (std::size_t i = 0; i < nx; ++i)
        gz[i] = derivatives(pz, n[i]);
    // Values are stored by column, so each row has to be gathered before it can be differentiated
    // along x.
    arofdoubleM row(nx);
    for (std::size_t j = 0; j < nz; ++j) {
        for (std::size_t i = 0; i < nx; ++i)
            row[i] = n[i][j];
        const arofdoubleM d = derivatives(px, row);
        for (std::size_t i = 0; i < nx; ++i)
            gx[i][j] = d[i];
    }

    constexpr double deg = std::numbers::pi / 180.0;
    const double zenith = (90.0 - kAltitude) * deg;
    std::array<ararofdoubleM, 4> shades;
    std::array<double, 4> spread {};
    for (std::size_t k = 0; k < kAzimuths.size(); ++k) {
        // Turns a compass bearing, clockwise from north, into an angle counterclockwise from the x
        // axis: 315 becomes 135 and 270 becomes 180.
        double a = 360.0 - kAzimuths[k] + 90.0;
        if (a >= 360.0)
            a -= 360.0;
        a *= deg;
        ararofdoubleM &s = shades[k];
        s.assign(nx, arofdoubleM(nz));
        double sum = 0.0;
        for (std::size_t i = 0; i < nx; ++i)
            for (std::size_t j = 0; j < nz; ++j) {
                const double slope = std::atan(kSlopeFactor * std::hypot(gx[i][j], gz[i][j]));
                const double aspect = aspectOf(gx[i][j], gz[i][j]);
                // The usual hillshade formula: a flat node depends on the light's height alone,
                // and a slope is brighter when its aspect faces the light.
                s[i][j] = 255.0
                          * (std::cos(zenith) * std::cos(slope)
                             + std::sin(zenith) * std::sin(slope) * std::cos(a - aspect));
                sum += (s[i][j] - kReferenceShade) * (s[i][j] - kReferenceShade);
            }
        // Root mean square departure from the flat shade; a direction that shows more relief gets
        // more weight.
        spread[k] = std::sqrt(sum / double(nx * nz));
    }
    const double total = spread[0] + spread[1] + spread[2] + spread[3];
    std::array<double, 4> w {};
    for (std::size_t k = 0; k < w.size(); ++k)
        w[k] = total > 0.0 ? spread[k] / total : 0.25; // no contrast anywhere: equal weights

    ararofdoubleM grey(nx, arofdoubleM(nz));
    double lo = 0.0, hi = 0.0;
    for (std::size_t i = 0; i < nx; ++i)
        for (std::size_t j = 0; j < nz; ++j) {
            double v = 0.0;
            for (std::size_t k = 0; k < w.size(); ++k)
                v += w[k] * shades[k][i][j];
            // Slopes turned away from the light can come out negative and count as black before
            // the stretch.
            v = std::max(v, 0.0);
            grey[i][j] = v;
            lo = (i == 0 && j == 0) ? v : std::min(lo, v);
            hi = (i == 0 && j == 0) ? v : std::max(hi, v);
        }
    for (arofdoubleM &column : grey)
        for (double &v : column)
            v = lo != hi ? (v - lo) / (hi - lo) * kGreySpan + kGreyLow : kFlatGrey;
    return grey;
}

} // namespace kestrane
