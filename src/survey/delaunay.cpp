#include "delaunay.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numeric>

namespace kestrane::delaunay {

namespace {

// Floating filters with Shewchuk's error bounds ("Adaptive Precision Floating-Point Arithmetic
// and Fast Robust Geometric Predicates", 1997); eps is half an ulp of 1.
constexpr double kEps = 0x1p-53;
constexpr double kOrientBound = (3.0 + 16.0 * kEps) * kEps;
constexpr double kInCircleBound = (10.0 + 96.0 * kEps) * kEps;

// Exact arithmetic on expansions: sums of doubles whose nonzero components do not overlap, kept
// in increasing magnitude, so that the last one carries the sign. Needs round-to-nearest-even
// and no contraction into fused multiply-adds (the build says -ffp-contract=off).
void twoSum(double a, double b, double &x, double &y)
{
    x = a + b;
    const double bv = x - a;
    const double av = x - bv;
    y = (a - av) + (b - bv);
}

void twoProduct(double a, double b, double &x, double &y)
{
    x = a * b;
    y = std::fma(a, b, -x);
}

template <int N> struct Expansion {
    std::array<double, N> v{};
    int n = 0;
    int sign() const
    {
        const double top = n == 0 ? 0.0 : v[static_cast<std::size_t>(n - 1)];
        return top > 0 ? 1 : (top < 0 ? -1 : 0);
    }
};

// e + f: the components merged by magnitude, then summed in a chain of exact sums.
template <int N, int M> Expansion<N + M> operator+(const Expansion<N> &e, const Expansion<M> &f)
{
    Expansion<N + M> h;
    int i = 0, j = 0;
    double q = 0.0;
    bool started = false;
    while (i < e.n || j < f.n) {
        double g;
        const auto ei = static_cast<std::size_t>(i), fj = static_cast<std::size_t>(j);
        if (j >= f.n || (i < e.n && std::fabs(e.v[ei]) <= std::fabs(f.v[fj]))) {
            g = e.v[ei];
            ++i;
        } else {
            g = f.v[fj];
            ++j;
        }
        if (!started) {
            q = g;
            started = true;
            continue;
        }
        double x, y;
        twoSum(q, g, x, y);
        if (y != 0.0)
            h.v[static_cast<std::size_t>(h.n++)] = y;
        q = x;
    }
    if (q != 0.0 || h.n == 0)
        h.v[static_cast<std::size_t>(h.n++)] = q;
    return h;
}

template <int N> Expansion<N> operator-(Expansion<N> e)
{
    for (int i = 0; i < e.n; ++i)
        e.v[static_cast<std::size_t>(i)] = -e.v[static_cast<std::size_t>(i)];
    return e;
}

// e * b.
template <int N> Expansion<2 * N> scaled(const Expansion<N> &e, double b)
{
    Expansion<2 * N> h;
    double q, hh;
    twoProduct(e.v[0], b, q, hh);
    if (hh != 0.0)
        h.v[static_cast<std::size_t>(h.n++)] = hh;
    for (int i = 1; i < e.n; ++i) {
        double p1, p0, sum;
        twoProduct(e.v[static_cast<std::size_t>(i)], b, p1, p0);
        twoSum(q, p0, sum, hh);
        if (hh != 0.0)
            h.v[static_cast<std::size_t>(h.n++)] = hh;
        twoSum(p1, sum, q, hh);
        if (hh != 0.0)
            h.v[static_cast<std::size_t>(h.n++)] = hh;
    }
    if (q != 0.0 || h.n == 0)
        h.v[static_cast<std::size_t>(h.n++)] = q;
    return h;
}

Expansion<2> product(double a, double b)
{
    Expansion<2> e;
    twoProduct(a, b, e.v[1], e.v[0]);
    e.n = 2;
    if (e.v[0] == 0.0) {
        e.v[0] = e.v[1];
        e.n = 1;
    }
    return e;
}

// e * f as a sum of scaled copies of e (f has at most four components here).
template <int N> Expansion<8 * N> multiplied(const Expansion<N> &e, const Expansion<4> &f)
{
    Expansion<8 * N> h;
    h.n = 1; // zero
    for (int j = 0; j < f.n; ++j) {
        const auto part = scaled(e, f.v[static_cast<std::size_t>(j)]);
        const auto sum = h + part;
        h.n = sum.n;
        std::copy(sum.v.begin(), sum.v.begin() + sum.n, h.v.begin());
    }
    return h;
}

// ax * by - ay * bx, exactly.
Expansion<4> cross(double ax, double ay, double bx, double by)
{
    return product(ax, by) + (-product(ay, bx));
}

Expansion<12> orientExact(double ax, double ay, double bx, double by, double cx, double cy)
{
    return cross(ax, ay, bx, by) + cross(bx, by, cx, cy) + cross(cx, cy, ax, ay);
}

Expansion<4> lift(double x, double y) { return product(x, x) + product(y, y); }

int signOf(double v) { return v > 0 ? 1 : (v < 0 ? -1 : 0); }

} // namespace

int Orientation(double ax, double ay, double bx, double by, double cx, double cy)
{
    const double left = (ax - cx) * (by - cy);
    const double right = (ay - cy) * (bx - cx);
    const double det = left - right;
    double sum;
    if (left > 0) {
        if (right <= 0)
            return signOf(det);
        sum = left + right;
    } else if (left < 0) {
        if (right >= 0)
            return signOf(det);
        sum = -left - right;
    } else {
        return signOf(det);
    }
    if (std::fabs(det) >= kOrientBound * sum)
        return signOf(det);
    return orientExact(ax, ay, bx, by, cx, cy).sign();
}

int InCircleExact(double ax, double ay, double bx, double by, double cx, double cy, double dx,
                  double dy)
{
    // When the differences from d are exact (as for points of a grid), the translated 3 x 3
    // determinant is the shorter exact sum.
    double adx, bdx, cdx, ady, bdy, cdy, t[6];
    twoSum(ax, -dx, adx, t[0]);
    twoSum(bx, -dx, bdx, t[1]);
    twoSum(cx, -dx, cdx, t[2]);
    twoSum(ay, -dy, ady, t[3]);
    twoSum(by, -dy, bdy, t[4]);
    twoSum(cy, -dy, cdy, t[5]);
    if (std::all_of(std::begin(t), std::end(t), [](double v) { return v == 0.0; })) {
        const auto a = multiplied(cross(bdx, bdy, cdx, cdy), lift(adx, ady));
        const auto b = multiplied(cross(cdx, cdy, adx, ady), lift(bdx, bdy));
        const auto c = multiplied(cross(adx, ady, bdx, bdy), lift(cdx, cdy));
        return ((a + b) + c).sign();
    }
    // The lifted 4 x 4 determinant: a's lift times orient(b, c, d) - b's times orient(a, c, d)
    // + c's times orient(a, b, d) - d's times orient(a, b, c).
    const auto a = multiplied(orientExact(bx, by, cx, cy, dx, dy), lift(ax, ay));
    const auto b = multiplied(orientExact(ax, ay, cx, cy, dx, dy), lift(bx, by));
    const auto c = multiplied(orientExact(ax, ay, bx, by, dx, dy), lift(cx, cy));
    const auto d = multiplied(orientExact(ax, ay, bx, by, cx, cy), lift(dx, dy));
    return ((a + (-b)) + (c + (-d))).sign();
}

int InCircle(double ax, double ay, double bx, double by, double cx, double cy, double dx,
             double dy)
{
    const double adx = ax - dx, bdx = bx - dx, cdx = cx - dx;
    const double ady = ay - dy, bdy = by - dy, cdy = cy - dy;
    const double bdxcdy = bdx * cdy, cdxbdy = cdx * bdy;
    const double cdxady = cdx * ady, adxcdy = adx * cdy;
    const double adxbdy = adx * bdy, bdxady = bdx * ady;
    const double alift = adx * adx + ady * ady;
    const double blift = bdx * bdx + bdy * bdy;
    const double clift = cdx * cdx + cdy * cdy;
    const double det = alift * (bdxcdy - cdxbdy) + blift * (cdxady - adxcdy)
                       + clift * (adxbdy - bdxady);
    const double permanent = (std::fabs(bdxcdy) + std::fabs(cdxbdy)) * alift
                             + (std::fabs(cdxady) + std::fabs(adxcdy)) * blift
                             + (std::fabs(adxbdy) + std::fabs(bdxady)) * clift;
    if (std::fabs(det) > kInCircleBound * permanent)
        return signOf(det);
    return InCircleExact(ax, ay, bx, by, cx, cy, dx, dy);
}

namespace {

struct Point {
    double x = 0.0;
    double y = 0.0;
};

int orient(const Point &a, const Point &b, const Point &c)
{
    return Orientation(a.x, a.y, b.x, b.y, c.x, c.y);
}

int inCircle(const Point &a, const Point &b, const Point &c, const Point &d)
{
    return InCircle(a.x, a.y, b.x, b.y, c.x, c.y, d.x, d.y);
}

// p lies strictly inside the segment a-b; the three are known to lie on one line.
bool strictlyBetween(const Point &p, const Point &a, const Point &b)
{
    if (a.x != b.x)
        return std::min(a.x, b.x) < p.x && p.x < std::max(a.x, b.x);
    return std::min(a.y, b.y) < p.y && p.y < std::max(a.y, b.y);
}

constexpr int next3(int i) { return i == 2 ? 0 : i + 1; }
constexpr int prev3(int i) { return i == 0 ? 2 : i - 1; }

// Vertices counter-clockwise; n[i] is the triangle across the edge opposite v[i], that is the
// edge v[i+1] -> v[i+2]. A triangle with the vertex at infinity (a ghost) stands for the outside
// of its one finite edge.
struct Tri {
    std::array<int, 3> v{};
    std::array<int, 3> n{};
};

class Triangulator
{
public:
    explicit Triangulator(std::vector<Point> points)
        : m_p(std::move(points)), m_inf(static_cast<int>(m_p.size())),
          m_startOf(m_p.size() + 1, -1), m_startStamp(m_p.size() + 1, 0)
    {
    }

    // Builds the triangulation of the points in the order given; false when they are collinear.
    bool build(const std::vector<int> &order, Progress &progress)
    {
        if (order.size() < 3)
            return false;
        const int a = order[0], b = order[1];
        std::size_t third = 2;
        while (third < order.size() && orient(m_p[a], m_p[b], m_p[order[third]]) == 0)
            ++third;
        if (third == order.size())
            return false;
        start(a, b, order[third]);
        // A report every few thousand points costs nothing beside the insertions.
        constexpr std::size_t kReportEvery = 4096;
        for (std::size_t i = 2; i < order.size(); ++i) {
            if (i != third)
                insert(order[i]);
            if (i % kReportEvery == 0) {
                progress.fraction(static_cast<double>(i) / static_cast<double>(order.size()));
                progress.pump();
            }
        }
        progress.fraction(1.0);
        return true;
    }

    // The finite triangles, numbered in storage order, with their neighbours across each edge.
    Mesh finiteMesh() const
    {
        std::vector<int> number(m_t.size(), -1);
        Mesh mesh;
        for (std::size_t i = 0; i < m_t.size(); ++i) {
            if (!isGhost(m_t[i])) {
                number[i] = static_cast<int>(mesh.corners.size());
                mesh.corners.push_back(m_t[i].v);
            }
        }
        mesh.neighbours.reserve(mesh.corners.size());
        for (std::size_t i = 0; i < m_t.size(); ++i) {
            if (number[i] < 0)
                continue;
            // Edge k runs from corner k to corner k + 1, opposite corner k + 2.
            const Tri &t = m_t[i];
            std::array<int, 3> across{};
            for (int k = 0; k < 3; ++k) {
                const auto n = static_cast<std::size_t>(t.n[prev3(k)]);
                across[static_cast<std::size_t>(k)] = number[n];
            }
            mesh.neighbours.push_back(across);
        }
        return mesh;
    }

private:
    bool isGhost(const Tri &t) const
    {
        return t.v[0] == m_inf || t.v[1] == m_inf || t.v[2] == m_inf;
    }

    int infIndex(const Tri &t) const
    {
        return t.v[0] == m_inf ? 0 : (t.v[1] == m_inf ? 1 : 2);
    }

    // Delaunay conflict: the point lies strictly inside the triangle's circle; for a ghost, it
    // lies strictly outside the finite edge or strictly inside that edge.
    bool conflicts(int ti, int p) const
    {
        const Tri &t = m_t[static_cast<std::size_t>(ti)];
        const Point &q = m_p[static_cast<std::size_t>(p)];
        if (isGhost(t)) {
            const int k = infIndex(t);
            const Point &a = m_p[static_cast<std::size_t>(t.v[next3(k)])];
            const Point &b = m_p[static_cast<std::size_t>(t.v[prev3(k)])];
            const int o = orient(a, b, q);
            return o > 0 || (o == 0 && strictlyBetween(q, a, b));
        }
        return inCircle(m_p[static_cast<std::size_t>(t.v[0])],
                        m_p[static_cast<std::size_t>(t.v[1])],
                        m_p[static_cast<std::size_t>(t.v[2])], q)
               > 0;
    }

    void start(int a, int b, int c)
    {
        if (orient(m_p[a], m_p[b], m_p[c]) < 0)
            std::swap(b, c);
        m_t.reserve(2 * m_p.size() + 4);
        m_t.push_back({{a, b, c}, {}});
        m_t.push_back({{c, b, m_inf}, {}});
        m_t.push_back({{a, c, m_inf}, {}});
        m_t.push_back({{b, a, m_inf}, {}});
        // Four triangles: link every edge to the one that runs the other way.
        for (int i = 0; i < 4; ++i) {
            for (int e = 0; e < 3; ++e) {
                const int u = m_t[i].v[next3(e)], w = m_t[i].v[prev3(e)];
                for (int j = 0; j < 4; ++j) {
                    for (int f = 0; f < 3; ++f) {
                        if (j != i && m_t[j].v[next3(f)] == w && m_t[j].v[prev3(f)] == u)
                            m_t[i].n[e] = j;
                    }
                }
            }
        }
        m_last = 0;
        m_inCavity.assign(m_t.size(), 0);
        m_rejected.assign(m_t.size(), 0);
    }

    // A triangle in conflict with p, by a visibility walk from the last new triangle.
    int locate(int p)
    {
        const Point &q = m_p[static_cast<std::size_t>(p)];
        int ti = m_last;
        const std::size_t limit = 4 * m_t.size() + 64;
        for (std::size_t step = 0; step < limit; ++step) {
            const Tri &t = m_t[static_cast<std::size_t>(ti)];
            if (isGhost(t)) {
                if (conflicts(ti, p))
                    return ti;
                ti = t.n[infIndex(t)];
                continue;
            }
            // A varying first edge keeps the walk from circling.
            m_rng = m_rng * 6364136223846793005ULL + 1442695040888963407ULL;
            const int r = static_cast<int>((m_rng >> 33) % 3);
            int across = -1;
            for (int i = 0; i < 3 && across < 0; ++i) {
                const int e = (r + i) % 3;
                if (orient(m_p[static_cast<std::size_t>(t.v[next3(e)])],
                           m_p[static_cast<std::size_t>(t.v[prev3(e)])], q)
                    < 0)
                    across = e;
            }
            if (across < 0)
                return ti; // inside or on an edge: strictly inside the circle
            ti = t.n[across];
        }
        for (std::size_t i = 0; i < m_t.size(); ++i) {
            if (conflicts(static_cast<int>(i), p))
                return static_cast<int>(i);
        }
        return m_last; // unreachable with exact tests
    }

    struct BoundaryEdge {
        int a, b;    // in the order of the cavity triangle
        int outside; // the triangle beyond the edge
    };

    void insert(int p)
    {
        ++m_stamp;
        m_cavity.clear();
        m_boundary.clear();
        const int first = locate(p);
        m_cavity.push_back(first);
        m_inCavity[static_cast<std::size_t>(first)] = m_stamp;
        for (std::size_t k = 0; k < m_cavity.size(); ++k) {
            const Tri t = m_t[static_cast<std::size_t>(m_cavity[k])];
            for (int e = 0; e < 3; ++e) {
                const int nb = t.n[e];
                const auto nbi = static_cast<std::size_t>(nb);
                if (m_inCavity[nbi] == m_stamp)
                    continue;
                if (m_rejected[nbi] != m_stamp && conflicts(nb, p)) {
                    m_inCavity[nbi] = m_stamp;
                    m_cavity.push_back(nb);
                    continue;
                }
                m_rejected[nbi] = m_stamp;
                m_boundary.push_back({t.v[next3(e)], t.v[prev3(e)], nb});
            }
        }

        // One new triangle (a, b, p) per boundary edge, in the cavity's slots first.
        m_created.clear();
        for (std::size_t k = 0; k < m_boundary.size(); ++k) {
            const BoundaryEdge &be = m_boundary[k];
            int ti;
            if (k < m_cavity.size()) {
                ti = m_cavity[k];
            } else {
                ti = static_cast<int>(m_t.size());
                m_t.push_back({});
                m_inCavity.push_back(0);
                m_rejected.push_back(0);
            }
            Tri &t = m_t[static_cast<std::size_t>(ti)];
            t.v = {be.a, be.b, p};
            t.n = {-1, -1, be.outside};
            Tri &o = m_t[static_cast<std::size_t>(be.outside)];
            for (int f = 0; f < 3; ++f) {
                if (o.v[next3(f)] == be.b && o.v[prev3(f)] == be.a)
                    o.n[f] = ti;
            }
            m_startOf[static_cast<std::size_t>(be.a)] = ti;
            m_startStamp[static_cast<std::size_t>(be.a)] = m_stamp;
            m_created.push_back(ti);
        }
        // The boundary is one cycle around p: (a, b, p) meets (b, c, p) across b -> p.
        for (const int ti : m_created) {
            Tri &t = m_t[static_cast<std::size_t>(ti)];
            const auto b = static_cast<std::size_t>(t.v[1]);
            if (m_startStamp[b] != m_stamp)
                continue; // cannot happen with exact tests
            const int other = m_startOf[b];
            t.n[0] = other;
            m_t[static_cast<std::size_t>(other)].n[1] = ti;
        }
        m_last = m_created.empty() ? m_last : m_created.front();
    }

    std::vector<Point> m_p;
    int m_inf;
    std::vector<Tri> m_t;
    std::vector<int> m_inCavity;
    std::vector<int> m_rejected;
    std::vector<int> m_startOf;
    std::vector<int> m_startStamp;
    std::vector<int> m_cavity;
    std::vector<int> m_created;
    std::vector<BoundaryEdge> m_boundary;
    int m_stamp = 0;
    int m_last = 0;
    std::uint64_t m_rng = 0x9E3779B97F4A7C15ULL;
};

// Position of (u, v), each in 0..1, along a Hilbert curve through a 2^16 x 2^16 grid.
std::uint64_t hilbertIndex(double u, double v)
{
    constexpr std::uint32_t n = 1u << 16;
    const auto cell = [](double t) {
        return static_cast<std::uint32_t>(std::clamp(t * n, 0.0, static_cast<double>(n - 1)));
    };
    std::uint32_t x = cell(u), y = cell(v);
    std::uint64_t d = 0;
    for (std::uint32_t s = n / 2; s > 0; s /= 2) {
        const std::uint32_t rx = (x & s) ? 1 : 0, ry = (y & s) ? 1 : 0;
        d += static_cast<std::uint64_t>(s) * s * ((3 * rx) ^ ry);
        if (ry == 0) {
            if (rx == 1) {
                x = n - 1 - x;
                y = n - 1 - y;
            }
            std::swap(x, y);
        }
    }
    return d;
}

} // namespace

Mesh Triangulate(std::span<const double> x, std::span<const double> z, Scaling scaling)
{
    NullProgress quiet;
    return Triangulate(x, z, scaling, quiet);
}

Mesh Triangulate(std::span<const double> x, std::span<const double> z, Scaling scaling,
                 Progress &progress)
{
    const std::size_t n = std::min(x.size(), z.size());
    std::vector<int> used;
    used.reserve(n);
    double xmin = 0, xmax = 0, zmin = 0, zmax = 0;
    for (std::size_t i = 0; i < n; ++i) {
        if (!std::isfinite(x[i]) || !std::isfinite(z[i]))
            continue;
        if (used.empty()) {
            xmin = xmax = x[i];
            zmin = zmax = z[i];
        } else {
            xmin = std::min(xmin, x[i]);
            xmax = std::max(xmax, x[i]);
            zmin = std::min(zmin, z[i]);
            zmax = std::max(zmax, z[i]);
        }
        used.push_back(static_cast<int>(i));
    }
    const double dx = xmax - xmin, dz = zmax - zmin;
    // One depth or one position for all: the points lie on a line.
    if (used.size() < 3 || !(dx > 0) || !(dz > 0) || !std::isfinite(dx) || !std::isfinite(dz))
        return {};

    std::vector<Point> scaled(n);
    for (const int i : used) {
        const auto k = static_cast<std::size_t>(i);
        scaled[k] = scaling == Scaling::PerAxis
                         ? Point{(x[k] - xmin) / dx, (z[k] - zmin) / dz}
                         : Point{x[k], z[k]};
    }

    // Insertion along a Hilbert curve over the extent: each point lies near the one before, so
    // the walk to it is short; ties by coordinates bring coinciding points together, and the
    // order does not depend on the input order.
    std::vector<std::uint64_t> key(n, 0);
    for (const int i : used) {
        const auto k = static_cast<std::size_t>(i);
        key[k] = hilbertIndex((x[k] - xmin) / dx, (z[k] - zmin) / dz);
    }
    std::sort(used.begin(), used.end(), [&](int a, int b) {
        const auto ia = static_cast<std::size_t>(a), ib = static_cast<std::size_t>(b);
        const Point &p = scaled[ia];
        const Point &q = scaled[ib];
        if (key[ia] != key[ib])
            return key[ia] < key[ib];
        if (p.x != q.x)
            return p.x < q.x;
        if (p.y != q.y)
            return p.y < q.y;
        return a < b;
    });
    std::vector<int> order;
    order.reserve(used.size());
    for (const int i : used) {
        const Point &p = scaled[static_cast<std::size_t>(i)];
        if (!order.empty()) {
            const Point &q = scaled[static_cast<std::size_t>(order.back())];
            if (p.x == q.x && p.y == q.y)
                continue; // a duplicate: the first in input order stays
        }
        order.push_back(i);
    }

    // The triangulator numbers its own points 0..m-1; map them back at the end.
    std::vector<Point> pts(order.size());
    for (std::size_t k = 0; k < order.size(); ++k)
        pts[k] = scaled[static_cast<std::size_t>(order[k])];
    std::vector<int> sequence(order.size());
    std::iota(sequence.begin(), sequence.end(), 0);
    Triangulator tr(std::move(pts));
    if (!tr.build(sequence, progress))
        return {};
    Mesh mesh = tr.finiteMesh();
    for (auto &t : mesh.corners) {
        for (int &v : t)
            v = order[static_cast<std::size_t>(v)];
    }
    return mesh;
}

} // namespace kestrane::delaunay
