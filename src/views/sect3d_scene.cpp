/*
 * Turns section rows, boreholes and a map picture into vertices, lines and columns for GL drawing,
 * inside a three-axis chart box measured in pixels. ApplyAxisScales sets the ranges, LayoutChart3d
 * then fixes the pixel spans, and Projection3d::Make reads the result, so they run in that order
 * before BuildScene. BuildScene empties a Scene3d, adds the boreholes and the map, then fills in
 * the rows by mode: polygons and layers as plain triangle triples, the mesh as face corners plus
 * an index list. Window coordinates from the projection decide which way normals face and the
 * order of transparent faces.
 */
#include "views/sect3d_scene.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <numeric>

#include "boreholes/borehole_drawing.h"
#include "numerics/interpolation.h"

namespace kestrane {

namespace {

constexpr double kMaxAxisPixels = 30000.0;
constexpr int kColumnSides = 15;
// The palette index of a value column runs over this many steps whatever the table's length.
constexpr int kColumnPaletteSteps = 250;

Vec3 sub(const Vec3 &a, const Vec3 &b)
{
    return {a[0] - b[0], a[1] - b[1], a[2] - b[2]};
}
Vec3 cross(const Vec3 &a, const Vec3 &b)
{
    return {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
}
double norm(const Vec3 &a)
{
    return std::sqrt(a[0] * a[0] + a[1] * a[1] + a[2] * a[2]);
}

GlVertex glVertex(const Vec3 &p, const Vec3 &n, double s, double t, double alpha)
{
    GlVertex v;
    v.x = float(p[0]), v.y = float(p[1]), v.z = float(p[2]);
    v.nx = float(n[0]), v.ny = float(n[1]), v.nz = float(n[2]);
    v.s = float(s), v.t = float(t);
    v.alpha = float(alpha);
    return v;
}

// Chart pixels grow downward and into the box, while GL y grows upward and z toward the viewer, so
// both are negated: chart (10, 20, 5) becomes (10, -20, -5).
Vec3 glOfChart(const Vec3 &chart)
{
    return {chart[0], -chart[1], -chart[2]};
}

// Values far outside an axis stay within 30000 pixels of the origin, well below the 1e5 depth
// reach that Projection3d::Make allows for.
double clampedPixels(double v)
{
    return std::clamp(v, -kMaxAxisPixels, kMaxAxisPixels);
}

// The active parameter's value of a polygon, 0 when its slot holds none.
double polygonValue(const Polygon &p, int activeparam)
{
    const auto v =
        PropToDouble(p.props[std::size_t(activeparam == 1 ? kSlotSusceptibility : kSlotDensity)]);
    return v ? *v : 0.0;
}

// Twice the signed area of triangle a, b, c: positive when the turn from ab to ac is
// counterclockwise with y up, zero when the points lie on one line. For (0,0), (1,0), (0,1) it is
// 1.
double triArea2(const std::array<double, 2> &a, const std::array<double, 2> &b,
                const std::array<double, 2> &c)
{
    return (b[0] - a[0]) * (c[1] - a[1]) - (b[1] - a[1]) * (c[0] - a[0]);
}

} // namespace

// Axes ----------------------------------------------------------------------------------------

double Axis3d::range() const
{
    return std::fabs(maximum - minimum);
}
double Axis3d::length() const
{
    return std::fabs(endPixel - startPixel);
}

// Finds the fraction of the range at which v lies, flips it for an inverted axis and spreads it
// over the pixel span. Values outside the range are not cut here and give pixels outside the span.
// On a logarithmic axis from 10 to 1000 over pixels 0 to 400, the value 100 gives f = 0.5 and
// pixel 200.
double Axis3d::ValueToPixel(double v) const
{
    double f = 0.0;
    // The logarithms need both bounds and the value to be positive; otherwise the linear formula
    // takes over. An axis of no range leaves f at 0 instead of dividing by zero.
    if (logarithmic && minimum > 0.0 && maximum > 0.0 && v > 0.0) {
        const double den = std::log(maximum) - std::log(minimum);
        f = den != 0.0 ? (std::log(v) - std::log(minimum)) / den : 0.0;
    } else if (maximum != minimum) {
        f = (v - minimum) / (maximum - minimum);
    }
    if (inverted)
        f = 1.0 - f;
    return startPixel + f * (endPixel - startPixel);
}

// Undoes ValueToPixel by the same steps in reverse. Here the bounds alone choose the logarithmic
// branch, so a value of zero or less, which was placed linearly, does not come back unchanged. A
// span of no pixels gives the minimum, or the maximum on an inverted axis.
double Axis3d::PixelToValue(double p) const
{
    double f = endPixel != startPixel ? (p - startPixel) / (endPixel - startPixel) : 0.0;
    if (inverted)
        f = 1.0 - f;
    if (logarithmic && minimum > 0.0 && maximum > 0.0)
        return std::exp(std::log(minimum) + f * (std::log(maximum) - std::log(minimum)));
    return minimum + f * (maximum - minimum);
}

// Accepts the bounds in either order. The direction of an axis is held in its inverted flag, not
// in the order of its bounds.
void Axis3d::SetMinMax(double a, double b)
{
    minimum = std::min(a, b);
    maximum = std::max(a, b);
}

// Places the three axes in a window of w by h pixels. Without equal scale the plot fills the space
// between the margins; with it the bottom axis keeps that width, and the depth and left lengths
// follow from its pixels per unit. The ranges, equalScale and factors must be set beforehand.
void LayoutChart3d(Chart3dAxes &axes, int w, int h)
{
    PlotRect &plot = axes.plot;
    plot.left = axes.marginLeft;
    plot.top = axes.marginTop;
    // At least one pixel remains when the margins are larger than the window.
    plot.width = std::max(1, w - axes.marginLeft - axes.marginRight);
    plot.height = std::max(1, h - axes.marginTop - axes.marginBottom);
    // The bottom span comes first because the equal-scale branch takes its pixels per unit from
    // axes.bottom.length().
    axes.bottom.startPixel = plot.left;
    axes.bottom.endPixel = plot.left + plot.width;
    if (!axes.equalScale) {
        // The depth axis gets a third of the plot width: 901 / 3 = 300.33 gives 300 pixels.
        axes.depthPixels = int(roundHalfEven(plot.width / 3.0));
        axes.left.startPixel = plot.top;
        axes.left.endPixel = plot.top + plot.height;
    } else {
        const std::array<double, 3> f =
            axes.factors ? axes.factors() : std::array<double, 3> {1.0, 1.0, 1.0};
        // The bound keeps den above zero when the bottom axis has no range.
        const double den = std::max(axes.bottom.range() * f[0], 1e-10);
        // Both lengths are cut at the same bound: a bottom axis of no range would otherwise
        // ask for lengths beyond any integer.
        const double depth =
            std::min(kMaxAxisPixels, axes.depth.range() * f[1] * axes.bottom.length() / den);
        axes.depthPixels = int(roundHalfEven(std::max(0.0, depth)));
        // With unit factors, a bottom range of 100 over 800 pixels and a left range of 50, the
        // left axis gets 50 * 800 / 100 = 400 pixels.
        const double vertical =
            std::min(kMaxAxisPixels, axes.left.range() * f[2] * plot.width / den);
        const int length = int(roundHalfEven(std::max(0.0, vertical)));
        axes.left.startPixel = plot.left;
        axes.left.endPixel = plot.left + length;
        // The plot rectangle is refitted to the left axis with one pixel to spare at each end, so
        // its height is length + 2.
        plot.top = axes.left.startPixel - 1;
        plot.height = axes.left.endPixel + 1 - plot.top;
    }
    axes.depth.startPixel = 0;
    axes.depth.endPixel = axes.depthPixels;
}

// Returned in the order LayoutChart3d reads them: bottom (x), depth (y), left (z). Being
// reciprocals, a yfactor of 2 gives 0.5 and halves the depth axis.
std::array<double, 3> AxisFactorCallback(const Sect3dState &state)
{
    return {1.0 / state.xfactor, 1.0 / state.yfactor, 1.0 / state.zfactor};
}

// Switches the user's axis factors on or off and copies the section's extent into the axes that
// are automatic. LayoutChart3d has to run afterwards, as the ranges and the scaling mode decide
// the pixel lengths.
void ApplyAxisScales(const Sect3dState &state, Chart3dAxes &axes)
{
    if (state.userfactors && !axes.factors) {
        // The callback holds a reference, so later changes to the factors reach the next layout
        // without reinstalling it. In return the state must outlive the callback, and passing
        // another state does not replace one already installed.
        axes.factors = [&state] { return AxisFactorCallback(state); };
        axes.equalScale = true;
    } else if (!state.userfactors && axes.factors) {
        axes.factors = nullptr;
        axes.equalScale = false;
    }
    // Section z belongs to the left axis and section y to the depth axis. An axis that is not
    // automatic keeps the range it was given.
    if (axes.left.automatic)
        axes.left.SetMinMax(state.zmin, state.zmax);
    if (axes.bottom.automatic)
        axes.bottom.SetMinMax(state.xmin, state.xmax);
    if (axes.depth.automatic)
        axes.depth.SetMinMax(state.ymin, state.ymax);
}

// Matrices and projection ---------------------------------------------------------------------

std::array<double, 4> Mat4::apply(const std::array<double, 4> &v) const
{
    std::array<double, 4> r {};
    for (int i = 0; i < 4; ++i)
        r[std::size_t(i)] = at(i, 0) * v[0] + at(i, 1) * v[1] + at(i, 2) * v[2] + at(i, 3) * v[3];
    return r;
}

// Mat4::apply multiplies a column vector from the left, so in a * b the right-hand matrix acts
// first. Read the long products in Projection3d::Make from right to left.
Mat4 operator*(const Mat4 &a, const Mat4 &b)
{
    Mat4 r;
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) {
            double s = 0.0;
            for (int k = 0; k < 4; ++k)
                s += a.at(i, k) * b.at(k, j);
            r.at(i, j) = s;
        }
    return r;
}

// Fills in the last column alone and relies on a default-constructed Mat4 being the identity, as
// do the scaling, rotation and projection builders.
Mat4 Mat4::translation(double x, double y, double z)
{
    Mat4 r;
    r.at(0, 3) = x, r.at(1, 3) = y, r.at(2, 3) = z;
    return r;
}

Mat4 Mat4::scaling(double s)
{
    Mat4 r;
    r.at(0, 0) = r.at(1, 1) = r.at(2, 2) = s;
    return r;
}

// A positive angle turns the y axis toward the z axis.
Mat4 Mat4::rotationX(double degrees)
{
    const double a = degrees * std::numbers::pi / 180.0, c = std::cos(a), s = std::sin(a);
    Mat4 r;
    r.at(1, 1) = c, r.at(1, 2) = -s, r.at(2, 1) = s, r.at(2, 2) = c;
    return r;
}

// A positive angle turns the z axis toward the x axis.
Mat4 Mat4::rotationY(double degrees)
{
    const double a = degrees * std::numbers::pi / 180.0, c = std::cos(a), s = std::sin(a);
    Mat4 r;
    r.at(0, 0) = c, r.at(0, 2) = s, r.at(2, 0) = -s, r.at(2, 2) = c;
    return r;
}

// Maps the box to -1..1 on each axis without touching w. With b = -h and t = 0, y = 0 lands on 1
// and y = -h on -1, which is how Make matches GL y to window rows.
Mat4 Mat4::ortho(double l, double r, double b, double t, double n, double f)
{
    Mat4 m;
    m.at(0, 0) = 2.0 / (r - l), m.at(0, 3) = -(r + l) / (r - l);
    m.at(1, 1) = 2.0 / (t - b), m.at(1, 3) = -(t + b) / (t - b);
    m.at(2, 2) = -2.0 / (f - n), m.at(2, 3) = -(f + n) / (f - n);
    return m;
}

// The -1 in the last row puts -z into w, and the later division by w makes distant points smaller.
// The last diagonal element has to be cleared, as the identity leaves a 1 there.
Mat4 Mat4::frustum(double l, double r, double b, double t, double n, double f)
{
    Mat4 m;
    m.at(0, 0) = 2.0 * n / (r - l), m.at(0, 2) = (r + l) / (r - l);
    m.at(1, 1) = 2.0 * n / (t - b), m.at(1, 2) = (t + b) / (t - b);
    m.at(2, 2) = -(f + n) / (f - n), m.at(2, 3) = -2.0 * f * n / (f - n);
    m.at(3, 2) = -1.0, m.at(3, 3) = 0.0;
    return m;
}

// Builds the model matrix from the camera and joins it to an orthographic or a perspective
// projection. The axes must already be laid out, since the centre of the box comes from their
// pixel spans.
Projection3d Projection3d::Make(const Chart3dAxes &axes, const Camera3d &camera, int w, int h)
{
    Projection3d p;
    p.width = std::max(1, w);
    p.height = std::max(1, h);
    const double cx = axes.plot.left + axes.plot.width / 2.0;
    const double cy = (axes.left.startPixel + axes.left.endPixel) / 2.0;
    const double cz = axes.depthPixels / 2.0;
    // The rightmost translation brings the box centre (cx, -cy, -cz) to the origin, so rotation
    // and zoom act about it, and the leftmost one brings it back. Pan is added after the zoom and
    // so stays in unscaled pixels; a positive panY moves the picture down. A zoom of 100 is
    // natural size.
    p.model = Mat4::translation(cx + camera.panX, -cy - camera.panY, -cz)
        * Mat4::scaling(camera.zoom / 100.0) * Mat4::rotationX(camera.elevation)
        * Mat4::rotationY(camera.rotation) * Mat4::translation(-cx, cy, cz);
    // Far enough for the longest axes turned any way.
    constexpr double reach = 1e5;
    if (camera.perspective <= 0.0) {
        // These bounds make one GL unit one window pixel, with y = 0 at the top edge and y =
        // -height at the bottom.
        p.mvp = Mat4::ortho(0.0, p.width, -p.height, 0.0, -reach, reach) * p.model;
    } else {
        // The eye looks at the box centre from a distance that shrinks as the perspective grows;
        // the plane through the centre keeps its pixel scale.
        const double d = std::max(p.width, p.height) * 100.0 / std::min(camera.perspective, 100.0);
        const double n = d * 0.05;
        const Mat4 view = Mat4::translation(-cx, cy, cz - d);
        // The window's edges, measured from the centre, are scaled by n / d onto the near plane.
        // At distance d they open out to exactly the window's size again, so a point in that plane
        // lands where the orthographic view would put it.
        const Mat4 frustum = Mat4::frustum(-cx * n / d, (p.width - cx) * n / d,
                                           (cy - p.height) * n / d, cy * n / d, n, d + reach);
        p.mvp = frustum * view * p.model;
    }
    return p;
}

// Gives window pixels with y running down from the top edge, and a depth of 0 at the near plane
// and 1 at the far plane. A larger depth is therefore farther away, which the face sorting depends
// on.
WindowPoint Projection3d::project(const std::array<double, 3> &v) const
{
    const auto c = mvp.apply({v[0], v[1], v[2], 1.0});
    const double w = c[3] != 0.0 ? c[3] : 1e-300;
    WindowPoint q;
    q.x = (c[0] / w + 1.0) / 2.0 * width;
    q.y = (1.0 - c[1] / w) / 2.0 * height;
    q.depth = (c[2] / w + 1.0) / 2.0;
    return q;
}

// The zero fourth component keeps the translations out, so directions are turned and not moved.
// The zoom still applies: at 200 a unit normal comes back with length 2.
std::array<double, 3> Projection3d::turn(const std::array<double, 3> &n) const
{
    const auto r = model.apply({n[0], n[1], n[2], 0.0});
    return {r[0], r[1], r[2]};
}

// Carries a data point to GL coordinates. Note the swap: data z goes to the vertical axis and data
// y to the depth axis, and both are negated as in glOfChart.
Vec3 ChartVertex(const Chart3dAxes &axes, double x, double y, double z)
{
    return {clampedPixels(axes.bottom.ValueToPixel(x)), -clampedPixels(axes.left.ValueToPixel(z)),
            -clampedPixels(axes.depth.ValueToPixel(y))};
}

// Geometry ------------------------------------------------------------------------------------

Vec3 FaceNormal(const Vec3 &p0, const Vec3 &p1, const Vec3 &p2)
{
    // With this order of factors the normal points toward the viewer when FaceIsCounterClockwise
    // holds for the projected points. Swapping the factors would mean reversing the sign tests in
    // rowNormal and addMeshView too.
    const Vec3 n = cross(sub(p0, p1), sub(p2, p1));
    const double l = norm(n);
    // Written as a negated test so that a NaN length, like a zero one, gives the zero normal
    // instead of a division.
    if (!(l > 0.0))
        return {0.0, 0.0, 0.0};
    return {n[0] / l, n[1] / l, n[2] / l};
}

// Tests the turn at the first three points. Window y runs down, so a positive result is a turn
// that looks clockwise on the screen. Fewer than three points count as true, which leaves a normal
// unflipped.
bool FaceIsCounterClockwise(const std::vector<WindowPoint> &q)
{
    if (q.size() < 3)
        return true;
    return (q[1].x - q[0].x) * (q[2].y - q[0].y) - (q[1].y - q[0].y) * (q[2].x - q[0].x) > 0.0;
}

// Looks for a usable corner from the end of the list backwards and lets the first one that is not
// nearly straight decide. Repeated or collinear corners are thus passed over; if no corner turns,
// the answer is true. The signed index lets the loop end at once for short lists.
bool OutlineIsCounterClockwise(const std::vector<WindowPoint> &q)
{
    for (std::ptrdiff_t i = std::ptrdiff_t(q.size()) - 3; i >= 0; --i) {
        const WindowPoint &a = q[std::size_t(i)], &b = q[std::size_t(i + 1)],
                          &c = q[std::size_t(i + 2)];
        const double z = (b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x);
        if (std::fabs(z) >= 1e-10)
            return z > 0.0;
    }
    return true;
}

namespace {

// Sorting (depth, index) pairs keeps equal depths in list order, as a stable sort would, and
// reads the depths in place.
void sortKeyed(std::vector<std::pair<double, int>> &keyed)
{
    for (auto &k : keyed)
        if (std::isnan(k.first))
            k.first = 1.0; // NaN would break the order
    std::sort(keyed.begin(), keyed.end());
}

} // namespace

// Returns face indices by growing depth, the nearest first. Depths 0.7, 0.2, 0.7 give 1, 0, 2.
std::vector<int> SortFacesByDepth(const std::vector<double> &depths)
{
    std::vector<std::pair<double, int>> keyed(depths.size());
    for (std::size_t i = 0; i < depths.size(); ++i)
        keyed[i] = {depths[i], int(i)};
    sortKeyed(keyed);
    std::vector<int> order(depths.size());
    for (std::size_t i = 0; i < keyed.size(); ++i)
        order[i] = keyed[i].second;
    return order;
}

// Cuts the outline into triangles by ear clipping: a convex corner whose triangle holds no other
// point is cut off until three points remain. The result holds indices into pts, also where points
// were skipped, so callers can look up their own nodes. The square (0,0), (1,0), (1,1), (0,1)
// gives {3, 0, 1} and {1, 2, 3}. Fewer than three distinct neighbours give no triangles.
std::vector<std::array<int, 3>> TriangulatePolygon(const std::vector<std::array<double, 2>> &pts)
{
    std::vector<std::array<int, 3>> out;
    // Repeated neighbours (and a closing repeat of the first point) add nothing.
    std::vector<int> ring;
    for (int i = 0; i < int(pts.size()); ++i)
        if (ring.empty() || pts[std::size_t(i)] != pts[std::size_t(ring.back())])
            ring.push_back(i);
    while (ring.size() > 1 && pts[std::size_t(ring.front())] == pts[std::size_t(ring.back())])
        ring.pop_back();
    if (ring.size() < 3)
        return out;
    // The shoelace sum is twice the signed area. Its sign makes a convex corner positive in the
    // tests below, so outlines may run in either direction.
    double area = 0.0;
    for (std::size_t i = 0; i < ring.size(); ++i) {
        const auto &a = pts[std::size_t(ring[i])],
                   &b = pts[std::size_t(ring[(i + 1) % ring.size()])];
        area += a[0] * b[1] - b[0] * a[1];
    }
    const double sign = area >= 0.0 ? 1.0 : -1.0;
    const auto P = [&pts](int i) -> const std::array<double, 2> & { return pts[std::size_t(i)]; };
    // Points on an edge count as inside, so an ear is not cut along a line that another corner
    // touches.
    const auto inside = [&](int p, int a, int b, int c) {
        const double d1 = sign * triArea2(P(a), P(b), P(p));
        const double d2 = sign * triArea2(P(b), P(c), P(p));
        const double d3 = sign * triArea2(P(c), P(a), P(p));
        return d1 >= 0.0 && d2 >= 0.0 && d3 >= 0.0;
    };
    std::size_t guard = 0;
    // A pass that clips nothing sets guard to the ring's size and ends the loop; a clip resets it.
    // Since a clip removes one point, the loop must end.
    while (ring.size() > 3 && guard < ring.size()) {
        bool clipped = false;
        for (std::size_t i = 0; i < ring.size(); ++i) {
            const std::size_t n = ring.size();
            const int a = ring[(i + n - 1) % n], b = ring[i], c = ring[(i + 1) % n];
            const double turn = sign * triArea2(P(a), P(b), P(c));
            if (turn < 0.0)
                continue; // a reflex corner
            if (turn == 0.0) {
                // A straight-through point adds no area: drop it.
                ring.erase(ring.begin() + std::ptrdiff_t(i));
                clipped = true;
                break;
            }
            bool ear = true;
            for (int p : ring) {
                // Points at the same place as a corner of the ear are ignored. Otherwise the
                // inclusive inside test would block each ear at a spot where the outline touches
                // itself.
                if (p == a || p == b || p == c || P(p) == P(a) || P(p) == P(b) || P(p) == P(c))
                    continue;
                if (inside(p, a, b, c)) {
                    ear = false;
                    break;
                }
            }
            if (!ear)
                continue;
            out.push_back({a, b, c});
            ring.erase(ring.begin() + std::ptrdiff_t(i));
            clipped = true;
            break;
        }
        // A self-touching outline may leave no ear: the rest is fanned rather than lost.
        guard = clipped ? 0 : ring.size();
    }
    // The last triangle is dropped if it has no area; a larger rest means that no ear was found.
    if (ring.size() == 3) {
        if (triArea2(P(ring[0]), P(ring[1]), P(ring[2])) != 0.0)
            out.push_back({ring[0], ring[1], ring[2]});
    } else {
        for (std::size_t i = 1; i + 1 < ring.size(); ++i)
            out.push_back({ring[0], ring[i], ring[i + 1]});
    }
    return out;
}

// Scene ---------------------------------------------------------------------------------------

bool RowIsDrawable(const Sect3dState &state, std::size_t r)
{
    // Exactly four corners are required because rowNormal reads the first three without checking.
    const fdata &row = state.rows[r];
    return row.visible && row.topparam >= state.activeparam && row.corners.size() == 4;
}

// Gathers the drawable rows into one vertex list in GL coordinates and one face list, with a
// centre and a normal for each face. scenefaces and facecentres run in parallel and share their
// index. Faces with fewer than three corners or with an index out of range are left out, so later
// steps can count on three or four valid corners.
void BuildSceneLists(const Sect3dState &state, const Chart3dAxes &axes, Scene3d &scene)
{
    scene.scenevertices.clear();
    scene.scenefaces.clear();
    scene.facecentres.clear();
    std::size_t vertices = 0, faces = 0;
    for (std::size_t r = 0; r < state.rows.size(); ++r)
        if (RowIsDrawable(state, r)) {
            vertices += state.rows[r].vertices.size();
            faces += state.rows[r].faces.size();
        }
    scene.scenevertices.reserve(vertices);
    scene.scenefaces.reserve(faces);
    scene.facecentres.reserve(faces);
    // Reads its corners from scene.scenevertices, so the vertices of a row have to be appended
    // before its faces.
    const auto add = [&scene](const std::array<int, 4> &idx, int count) {
        SceneFace f;
        f.indices = idx;
        f.count = count;
        Vec3 centre {0, 0, 0};
        std::array<Vec3, 4> p {};
        for (int k = 0; k < count; ++k) {
            const p3d &v = scene.scenevertices[std::size_t(idx[std::size_t(k)])];
            p[std::size_t(k)] = {v.x, v.y, v.z};
            centre[0] += v.x, centre[1] += v.y, centre[2] += v.z;
        }
        for (double &c : centre)
            c /= count;
        f.normal = FaceNormal(p[0], p[1], p[2]);
        scene.scenefaces.push_back(f);
        scene.facecentres.push_back(centre);
    };
    for (std::size_t r = 0; r < state.rows.size(); ++r) {
        if (!RowIsDrawable(state, r))
            continue;
        const fdata &row = state.rows[r];
        // Face indices count within their row; adding the vertices already gathered makes them
        // count within the scene. After a row of 10 vertices, index 3 of the next row becomes 13.
        const int shift = int(scene.scenevertices.size());
        for (const p3d &v : row.vertices) {
            const Vec3 g = ChartVertex(axes, v.x, v.y, v.z);
            p3d s;
            s.x = g[0], s.y = g[1], s.z = g[2];
            s.value = v.value;
            scene.scenevertices.push_back(s);
        }
        for (const arofintM &f : row.faces) {
            if (f.size() < 3)
                continue;
            bool valid = true;
            for (int i : f)
                valid = valid && i >= 0 && std::size_t(i) < row.vertices.size();
            if (!valid)
                continue;
            if (f.size() <= 4) {
                std::array<int, 4> idx {};
                for (std::size_t k = 0; k < f.size(); ++k)
                    idx[k] = f[k] + shift;
                add(idx, int(f.size()));
            } else {
                // Larger faces are split into a fan around their first corner: five corners give
                // (0,1,2), (0,2,3) and (0,3,4). The fourth index is a filler that a count of 3
                // leaves unread.
                for (std::size_t k = 1; k + 1 < f.size(); ++k)
                    add({f[0] + shift, f[k] + shift, f[k + 1] + shift, 0}, 3);
            }
        }
    }
}

// Lays the map picture flat in the chart, with re along the bottom axis and im along the depth
// axis, rounded to whole pixels. Corners that are not supplied leave their points at the origin.
std::array<Vec3, 4> MapPictureQuad(const Chart3dAxes &axes, const arofcomplexM &corners)
{
    std::array<Vec3, 4> q {};
    // The map lies at the left axis's maximum value, which puts it at the largest data z of the
    // range.
    const double floor = roundHalfEven(clampedPixels(axes.left.ValueToPixel(axes.left.maximum)));
    for (std::size_t i = 0; i < 4 && i < corners.size(); ++i)
        q[i] =
            glOfChart({roundHalfEven(clampedPixels(axes.bottom.ValueToPixel(corners[i].re))), floor,
                       roundHalfEven(clampedPixels(axes.depth.ValueToPixel(corners[i].im)))});
    return q;
}

namespace {

// The row's normal turned to the viewer by the winding of its projected corners.
Vec3 rowNormal(const fdata &row, const Chart3dAxes &axes, const Projection3d &proj)
{
    std::vector<Vec3> c;
    std::vector<WindowPoint> q;
    for (const p3d &p : row.corners) {
        c.push_back(ChartVertex(axes, p.x, p.y, p.z));
        q.push_back(proj.project(c.back()));
    }
    // Relies on RowIsDrawable having checked the corner count. Flipping by the projected winding
    // makes the normal depend on the camera, so the scene has to be rebuilt after a turn.
    Vec3 n = FaceNormal(c[0], c[1], c[2]);
    if (!OutlineIsCounterClockwise(q))
        n = {-n[0], -n[1], -n[2]};
    return n;
}

// Draws one row as its frame outline and its filled polygons. A node's x is turned into a fraction
// of the row's length and placed along the polyline in plan, so a bent profile bends its polygons
// too. The triangles are appended as plain triples and scene.indices stays empty.
void addPolygonView(const Sect3dState &state, const fdata &row, const Chart3dAxes &axes,
                    const Vec3 &normal, Scene3d &scene)
{
    if (row.xnodes.size() < 2 || row.polyline.size() < 2)
        return;
    const double x0 = row.xnodes.front(), span = row.xnodes.back() - row.xnodes.front();
    // Polygon nodes carry the relief already: depths count from the row's highest surface.
    const double top =
        row.surfacez.empty() ? 0.0 : *std::min_element(row.surfacez.begin(), row.surfacez.end());
    const auto place = [&](const tnode &n) {
        const complexM plan = PointAlongLine(row.polyline, span != 0.0 ? (n.x - x0) / span : 0.0);
        return ChartVertex(axes, plan.re, plan.im, RowReliefZFlat(row, top, n.z));
    };
    for (std::size_t g = 0; g < row.polygons.size(); ++g)
        for (std::size_t s = 0; s < row.polygons[g].size(); ++s) {
            const Polygon &poly = row.polygons[g][s];
            std::vector<int> nodes;
            // Node numbers outside the row are dropped first, so the lookups below need no checks.
            for (int i : poly.nodes)
                if (i >= 0 && std::size_t(i) < row.nodes.size())
                    nodes.push_back(i);
            if (g == 0 && s == 0) {
                // The frame lists its top nodes after its bottom ones; the outline is the first
                // half and one more.
                GlLine frame;
                frame.loop = true;
                // Eight nodes give 8 / 2 + 1 = 5 points, and the minimum keeps an empty list at 0.
                // As a loop, the line closes itself.
                const std::size_t count = std::min(nodes.size(), nodes.size() / 2 + 1);
                for (std::size_t k = 0; k < count; ++k)
                    frame.points.push_back(
                        glVertex(place(row.nodes[std::size_t(nodes[k])]), normal, 0, 0, 1));
                scene.lines.push_back(std::move(frame));
                continue;
            }
            // One value colours the whole polygon, so its vertices share a single texture
            // coordinate.
            const double tex = state.ValueToTexCoord(polygonValue(poly, state.activeparam))[0];
            std::vector<std::array<double, 2>> outline;
            for (int i : nodes)
                outline.push_back({row.nodes[std::size_t(i)].x, row.nodes[std::size_t(i)].z});
            // The triangulation runs in the flat x, z plane of the section, before relief and plan
            // position are applied. Its indices count within outline and reach row.nodes through
            // nodes.
            for (const auto &t : TriangulatePolygon(outline))
                for (int k : t)
                    scene.triangles.push_back(glVertex(
                        place(row.nodes[std::size_t(nodes[std::size_t(k)])]), normal, tex, 0.5, 1));
        }
}

// Draws the layers of one row as strips of quadrilaterals between neighbouring boundaries,
// coloured along x by the layer's values. Rows without matching surface heights, a plan line or z
// nodes add nothing.
void addLayerView(const Sect3dState &state, const fdata &row, const Chart3dAxes &axes,
                  Scene3d &scene)
{
    const std::size_t nx = row.xnodes.size();
    if (nx < 2 || row.surfacez.size() != nx || row.polyline.size() < 2 || row.znodes.empty())
        return;
    const double x0 = row.xnodes.front(), xl = row.xnodes.back(), span = xl - x0;
    // Clamping keeps the index inside the params array whatever parameter is active.
    const std::size_t kind = std::size_t(std::clamp(state.activeparam, 0, kLayerParamKinds - 1));
    // Height of layer f's boundary at x node h, with the surface relief applied. A layer without
    // boundary points counts as lying at depth 0.
    const auto boundaryZ = [&](std::size_t f, std::size_t h) {
        const layer &L = row.layers[f];
        const double d = L.boundary.empty() ? 0.0 : InterpPoints(L.boundary, row.xnodes[h]);
        return RowReliefZFlat(row, row.surfacez[h], d);
    };
    // The lowest layer ends at one level along the whole row: the largest z that the last z node
    // reaches under any x node.
    double flat = -1e100;
    for (std::size_t h = 0; h < nx; ++h)
        flat = std::max(flat, RowReliefZFlat(row, row.surfacez[h], row.znodes.back()));
    const Vec3 normal {0.0, 0.0, 1.0};
    for (std::size_t f = 0; f < row.layers.size(); ++f) {
        const arofdoubleM &values = row.layers[f].params[kind];
        const std::size_t m = values.size();
        if (m == 0)
            continue;
        // The layer's values are spread evenly over the row: five values from x = 0 to 100 sit at
        // 0, 25, 50, 75 and 100. A single value applies throughout.
        arofdoubleM positions(m);
        for (std::size_t i = 0; i < m; ++i)
            positions[i] =
                m == 1 ? (x0 + xl) / 2.0 : x0 + std::fabs(xl - x0) * double(i) / double(m - 1);
        struct OutlinePoint {
            double position, z;
        };
        std::vector<OutlinePoint> outline;
        // The upper edge runs left to right and the lower edge right to left. The first layer
        // starts at the surface; the others start where the layer above ends, so no gap opens
        // between them.
        for (std::size_t h = 0; h < nx; ++h)
            outline.push_back({row.xnodes[h], f == 0 ? row.surfacez[h] : boundaryZ(f, h)});
        for (std::size_t h = nx; h-- > 0;)
            outline.push_back(
                {row.xnodes[h], f + 1 < row.layers.size() ? boundaryZ(f + 1, h) : flat});
        std::vector<GlVertex> points;
        for (const OutlinePoint &o : outline) {
            const double value = m == 1 ? values[0] : InterpTable(positions, values, o.position);
            const complexM plan =
                PointAlongLine(row.polyline, span != 0.0 ? (o.position - x0) / span : 0.0);
            points.push_back(glVertex(ChartVertex(axes, plan.re, plan.im, o.z), normal,
                                      state.ValueToTexCoord(value)[0], 0.5, 1));
        }
        const std::size_t count = points.size();
        // Point l on the upper edge faces point count - 1 - l on the lower one. With three x nodes
        // there are six points and two quadrilaterals: 0, 1, 4, 5 and 1, 2, 3, 4.
        for (std::size_t l = 0; l < (count - 1) / 2; ++l) {
            const GlVertex q[4] = {points[l], points[l + 1], points[count - l - 2],
                                   points[count - l - 1]};
            for (int k : {0, 1, 2, 0, 2, 3})
                scene.triangles.push_back(q[k]);
        }
    }
}

// Builds the mesh as separate corners for each face plus an index list. Neighbouring faces share
// positions but not normals, so their corners can't be merged. The scene's transparent flag must
// be set before the call, as it selects both the depth order and the opacity.
void addMeshView(const Sect3dState &state, const Chart3dAxes &axes, const Projection3d &proj,
                 Scene3d &scene)
{
    BuildSceneLists(state, axes, scene);
    const std::size_t n = scene.scenefaces.size();
    auto &work = scene.scratch;
    if (scene.transparent) {
        // SortFacesByDepth on the scene's own storage; drawn farthest first.
        work.keyed.resize(n);
        // Faces are ordered by the depth of their centres. The keys are sorted nearest first and
        // then read from the end, so that farther faces are blended before nearer ones.
        for (std::size_t i = 0; i < n; ++i)
            work.keyed[i] = {proj.project(scene.facecentres[i]).depth, int(i)};
        sortKeyed(work.keyed);
        scene.faceorder.resize(n);
        for (std::size_t i = 0; i < n; ++i)
            scene.faceorder[i] = work.keyed[n - 1 - i].second;
    } else {
        // Opaque faces keep their list order.
        scene.faceorder.resize(n);
        std::iota(scene.faceorder.begin(), scene.faceorder.end(), 0);
    }
    // Each vertex is projected, placed on the palette and given its opacity once, however many
    // faces share it; what a face needs of a vertex lies together, as faces in depth order
    // visit the vertices in no order.
    const std::size_t nv = scene.scenevertices.size();
    auto &prepared = work.vertices;
    prepared.resize(nv);
    for (std::size_t i = 0; i < nv; ++i) {
        const p3d &v = scene.scenevertices[i];
        const WindowPoint w = proj.project({v.x, v.y, v.z});
        Scene3d::Prepared &p = prepared[i];
        p.wx = w.x, p.wy = w.y;
        p.x = float(v.x), p.y = float(v.y), p.z = float(v.z);
        p.s = float(state.ValueToTexCoord(v.value)[0]);
        // The opacity table holds percentages: 45 gives an alpha of 0.45.
        p.alpha = scene.transparent
            ? float(std::clamp(InterpPoints(state.opacitytable, v.value) / 100.0, 0.0, 1.0))
            : 1.0f;
    }
    // The corners go out in list order (a sequential write); the depth order only arranges
    // the indices.
    std::size_t corners = 0, triangles = 0;
    // Each face has at least three corners, so count - 2 can't go negative. These totals size the
    // arrays exactly, and the loops below write by index without growing them.
    for (const SceneFace &f : scene.scenefaces) {
        corners += std::size_t(f.count);
        triangles += std::size_t(f.count - 2);
    }
    scene.triangles.resize(corners);
    scene.indices.resize(3 * triangles);
    scene.faceOfTriangle.resize(triangles);
    auto &first = work.first;
    first.resize(n);
    std::uint32_t next = 0;
    for (std::size_t fi = 0; fi < n; ++fi) {
        const SceneFace &e = scene.scenefaces[fi];
        // Records where the face's corners begin. A quadrilateral followed by a triangle gives
        // offsets 0 and 4.
        first[fi] = next;
        const Scene3d::Prepared *p[4] = {};
        for (int k = 0; k < e.count; ++k)
            p[k] = &prepared[std::size_t(e.indices[std::size_t(k)])];
        // FaceIsCounterClockwise of the projected face.
        const bool ccw = (p[1]->wx - p[0]->wx) * (p[2]->wy - p[0]->wy)
                - (p[1]->wy - p[0]->wy) * (p[2]->wx - p[0]->wx)
            > 0.0;
        // Turns the normal toward the viewer, so both sides of a sheet are lit alike; hence the
        // corners depend on the projection.
        const float sign = ccw ? 1.0f : -1.0f;
        const float nx = sign * float(e.normal[0]), ny = sign * float(e.normal[1]),
                    nz = sign * float(e.normal[2]);
        for (int k = 0; k < e.count; ++k) {
            const Scene3d::Prepared &v = *p[k];
            GlVertex &g = scene.triangles[next++];
            g.x = v.x, g.y = v.y, g.z = v.z;
            g.nx = nx, g.ny = ny, g.nz = nz;
            g.s = v.s, g.t = 0.5f;
            g.alpha = v.alpha;
        }
    }
    // Curtain quadrilaterals and slice triangles are convex: a fan covers them.
    std::size_t t = 0;
    // For a quadrilateral and a triangle drawn in the order 1, 0, the indices become 4, 5, 6, 0,
    // 1, 2, 0, 2, 3, and faceOfTriangle becomes 1, 0, 0. The latter leads from a drawn triangle
    // back to its face.
    for (int fi : scene.faceorder) {
        const std::uint32_t f0 = first[std::size_t(fi)];
        const int count = scene.scenefaces[std::size_t(fi)].count;
        for (int k = 1; k + 1 < count; ++k) {
            scene.indices[3 * t] = f0;
            scene.indices[3 * t + 1] = f0 + std::uint32_t(k);
            scene.indices[3 * t + 2] = f0 + std::uint32_t(k + 1);
            scene.faceOfTriangle[t++] = fi;
        }
    }
}

// Adds each borehole as a curve when its kind is 0 and otherwise as a textured column. Boreholes
// without a position or samples are listed by caption, or by file name if that is empty.
void addBoreholes(const Sect3dState &state, const Chart3dAxes &axes, const arcar &boreholes,
                  const BoreholeOptions &opts, Scene3d &scene)
{
    for (std::size_t i = 0; i < boreholes.size(); ++i) {
        const carotagedata &b = boreholes[i];
        BoreholeEnds ends;
        if (!BoreholeEndsOf(b, opts.verticalLogarithmic, ends)) {
            scene.skippedBoreholes.push_back(!b.caption.empty() ? b.caption : b.filename);
            continue;
        }
        const DrawLimits limits = BoreholeLimits3d(boreholes, i);
        if (b.kind == 0) {
            // The curve's swing is a share of the bottom range: a width of 5 on a range of 1000
            // gives 1000 * 5 / 100 * 2 = 100, or 50 to either side of the borehole.
            const double band = (axes.bottom.maximum - axes.bottom.minimum) * b.width / 100.0 * 2.0;
            const arofcomplexM &s = b.shownsamples;
            GlLine curve;
            curve.color = b.color;
            if (s.empty())
                continue;
            const double d0 = s.front().re, dl = s.back().re;
            for (const complexM &u : s) {
                // Missing samples are skipped, and the line joins their neighbours directly.
                if (isMissing(u.im) || isMissing(u.re))
                    continue;
                // The sample's share of the measured length is carried over to the span from head
                // to bottom; samples that all lie at one depth stay at the head.
                const double f = dl != d0 ? (u.re - d0) / (dl - d0) : 0.0;
                const double z = ends.headz + f * (ends.bottomz - ends.headz);
                const double x = ends.x + band * (LimitFraction(u.im, limits) - 0.5);
                const Vec3 chart {roundHalfEven(clampedPixels(axes.bottom.ValueToPixel(x))),
                                  roundHalfEven(clampedPixels(axes.left.ValueToPixel(z))),
                                  roundHalfEven(clampedPixels(axes.depth.ValueToPixel(ends.y)))};
                curve.points.push_back(glVertex(glOfChart(chart), {0, 0, 1}, 0, 0, 1));
            }
            scene.lines.push_back(std::move(curve));
            continue;
        }
        // The radius is in pixels: axes of 800 and 400 pixels and a width of 5 give 1200 * 5 / 100
        // / 2 = 30.
        const double r = (axes.bottom.length() + axes.depthPixels) * b.width / 100.0 / 2.0;
        const Vec3 head {axes.bottom.ValueToPixel(ends.x), axes.left.ValueToPixel(ends.headz),
                         axes.depth.ValueToPixel(ends.y)};
        const Vec3 bottom {axes.bottom.ValueToPixel(ends.x), axes.left.ValueToPixel(ends.bottomz),
                           axes.depth.ValueToPixel(ends.y)};
        GlColumn column;
        // Links the column back to its place in the borehole list, as skipped boreholes and curves
        // make the two lists differ.
        column.borehole = int(i);
        column.triangles =
            ColumnCylinder(head, bottom, r, std::max(1, int(roundHalfEven(axes.left.length()))));
        scene.columns.push_back(std::move(column));
    }
    (void)state;
}

} // namespace

Scene3d BuildScene(const Sect3dState &state, const Chart3dAxes &axes, const Projection3d &proj,
                   SceneView::Mode mode, const arcar *boreholes, const BoreholeOptions &bopts,
                   const arofcomplexM &mapCorners)
{
    Scene3d scene;
    BuildScene(state, axes, proj, mode, boreholes, bopts, mapCorners, scene);
    return scene;
}

// Fills a scene supplied by the caller, so that the vectors can keep their storage from one build
// to the next. Lists are emptied before anything is added, because the helpers append.
void BuildScene(const Sect3dState &state, const Chart3dAxes &axes, const Projection3d &proj,
                SceneView::Mode mode, const arcar *boreholes, const BoreholeOptions &bopts,
                const arofcomplexM &mapCorners, Scene3d &scene)
{
    scene.transparent = false;
    scene.triangles.clear();
    scene.indices.clear();
    scene.faceOfTriangle.clear();
    scene.lines.clear();
    scene.columns.clear();
    scene.hasMap = false;
    scene.faceorder.clear();
    scene.skippedBoreholes.clear();
    if (boreholes && bopts.draw && !boreholes->empty())
        addBoreholes(state, axes, *boreholes, bopts, scene);
    if (mapCorners.size() >= 4) {
        scene.mapQuad = MapPictureQuad(axes, mapCorners);
        scene.hasMap = true;
    }
    // One entry under 90 percent makes the scene transparent. A table that stays at 90 or above is
    // drawn fully opaque, so 95 gives an alpha of 1. This has to be settled before addMeshView
    // runs.
    for (const complexM &p : state.opacitytable)
        scene.transparent = scene.transparent || p.im < 90.0;
    if (mode != SceneView::Mesh) {
        // The polygon and layer views start at row 1; the mesh view also takes row 0.
        for (std::size_t r = 1; r < state.rows.size(); ++r) {
            if (!RowIsDrawable(state, r))
                continue;
            const fdata &row = state.rows[r];
            if (mode == SceneView::Polygons)
                addPolygonView(state, row, axes, rowNormal(row, axes, proj), scene);
            else
                addLayerView(state, row, axes, scene);
        }
        return;
    }
    addMeshView(state, axes, proj, scene);
}

// Boreholes -----------------------------------------------------------------------------------

DrawLimits BoreholeLimits3d(const arcar &boreholes, std::size_t i)
{
    // Flags every borehole in the list as included.
    return BoreholeLimits(boreholes, i, std::vector<bool>(boreholes.size(), true));
}

// Finds where the borehole starts and ends in data coordinates. It returns false, leaving ends
// untouched, if the plan position is missing or there are no samples.
bool BoreholeEndsOf(const carotagedata &b, bool verticalLogarithmic, BoreholeEnds &ends)
{
    if (isMissing(b.planx) || isMissing(b.plany) || b.samples.empty())
        return false;
    ends.x = b.planx;
    ends.y = b.plany;
    // Section z grows downward, so the head's height is negated. With planz = 120 and samples from
    // 0 to 50, the head is at -120 and the bottom at -70.
    ends.headz = verticalLogarithmic ? 0.0 : (isMissing(b.planz) ? 0.0 : -b.planz);
    ends.bottomz = ends.headz + std::fabs(b.samples.back().re - b.samples.front().re);
    return true;
}

// Turns the samples of a layered borehole into coloured bands on a picture H rows high. Samples
// come in pairs, the top and bottom of a layer. Too few samples, no height or equal end depths
// give no bands.
std::vector<ColumnBand> ColumnBands(const carotagedata &b, const DrawLimits &limits,
                                    const Sect3dState &state, int H)
{
    std::vector<ColumnBand> bands;
    const arofcomplexM &s = b.samples;
    if (s.size() < 2 || H <= 0)
        return bands;
    const double d0 = s.front().re, dl = s.back().re;
    if (d0 == dl)
        return bands;
    const std::size_t layers = (s.size() - 1) / 2 + 1;
    // Five samples make layers 3, but the third has no bottom sample and the second condition
    // leaves it out.
    for (std::size_t j = 0; j < layers && 2 * j + 1 < s.size(); ++j) {
        const double top = s[2 * j].re, bottom = s[2 * j + 1].re;
        if (top == bottom)
            continue;
        ColumnBand band;
        band.layer = int(j);
        // The shown value is preferred; the raw sample steps in where shownsamples is shorter.
        const double v = 2 * j < b.shownsamples.size() ? b.shownsamples[2 * j].im : s[2 * j].im;
        if (b.kind == 2) {
            band.color = 2 * j < b.colors.size() ? b.colors[2 * j] : 0;
            band.pattern = 2 * j < b.patterns.size() ? b.patterns[2 * j] : 0;
            if (band.pattern == 1)
                continue; // clear: the picture's white stays
        } else if (b.kind == 3 && b.dataindex == state.activeparam) {
            // A column of the parameter on display takes the section's own colours, so the two can
            // be compared. Values on a logarithmic scale go through exp first.
            band.color = state.ValueToColor(b.logscale ? std::exp(v) : v);
        } else {
            const int index =
                PaletteIndex(v, limits, kColumnPaletteSteps, int(state.palette.size()));
            band.color = state.palette.empty() ? 0 : state.palette[std::size_t(index)];
        }
        // Scales a depth to a picture row: with H = 200 and depths from 0 to 50, a layer from 10
        // to 20 covers rows 40 to 80. The clamp keeps layers that reach past the end depths inside
        // the picture.
        const auto rowOf = [&](double d) {
            return std::clamp(int(roundHalfEven(H * (d - d0) / (dl - d0))), 0, H);
        };
        band.top = rowOf(top);
        band.bottom = rowOf(bottom);
        // A layer listed bottom first is turned round, so top never exceeds bottom.
        if (band.top > band.bottom)
            std::swap(band.top, band.bottom);
        bands.push_back(band);
    }
    return bands;
}

// Builds the side wall of a column from head h to end e, given in chart pixels, as 15 flat sides
// of 24 degrees without end caps. Each side becomes two triangles, 90 vertices in all. With e
// below h the normals point outward.
std::vector<GlVertex> ColumnCylinder(const Vec3 &h, const Vec3 &e, double r, int pictureWidth)
{
    std::vector<GlVertex> out;
    const double step = 2.0 * std::numbers::pi / kColumnSides;
    for (int u = 0; u < kColumnSides; ++u) {
        const double a = u * step, a2 = a + step;
        const Vec3 p0 = glOfChart({h[0] + r * std::cos(a), h[1], h[2] + r * std::sin(a)});
        const Vec3 p1 = glOfChart({h[0] + r * std::cos(a2), h[1], h[2] + r * std::sin(a2)});
        const Vec3 p2 = glOfChart({e[0] + r * std::cos(a2), e[1], e[2] + r * std::sin(a2)});
        const Vec3 p3 = glOfChart({e[0] + r * std::cos(a), e[1], e[2] + r * std::sin(a)});
        const Vec3 n = FaceNormal(p0, p1, p2);
        // The share of the picture's width that matches the column's girth, so the picture is not
        // stretched: 15 sides of 10 pixels on a picture 300 wide give 0.5.
        const double S = kColumnSides * norm(sub(p0, p1)) / std::max(1, pictureWidth);
        const double s0 = u / 14.0 * S, s1 = (u + 1) / 14.0 * S;
        // The t coordinate runs from 0 at the head to 1 at the end, so the picture's height covers
        // the whole column.
        const GlVertex q[4] = {glVertex(p0, n, s0, 0, 1), glVertex(p1, n, s1, 0, 1),
                               glVertex(p2, n, s1, 1, 1), glVertex(p3, n, s0, 1, 1)};
        for (int k : {0, 1, 2, 0, 2, 3})
            out.push_back(q[k]);
    }
    return out;
}

} // namespace kestrane
