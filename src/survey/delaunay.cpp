#include "delaunay.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numeric>

namespace kestrane::delaunay {

namespace {

__extension__ typedef __int128 Int128;

// Lattice steps across the extent. Coordinate differences stay below 2^29, so orientations fit
// in 64 bits and the in-circle determinant (below 2^120) in 128 bits.
constexpr double kLattice = 268435456.0; // 2^28

struct LatticePoint {
    std::int64_t x = 0;
    std::int64_t y = 0;
};

// > 0 when c lies left of a -> b.
std::int64_t orient(const LatticePoint &a, const LatticePoint &b, const LatticePoint &c)
{
    return (b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x);
}

// > 0 when d lies strictly inside the circle through the counter-clockwise a, b, c.
int inCircle(const LatticePoint &a, const LatticePoint &b, const LatticePoint &c,
             const LatticePoint &d)
{
    const Int128 adx = a.x - d.x, ady = a.y - d.y;
    const Int128 bdx = b.x - d.x, bdy = b.y - d.y;
    const Int128 cdx = c.x - d.x, cdy = c.y - d.y;
    const Int128 det = (adx * adx + ady * ady) * (bdx * cdy - cdx * bdy)
                       + (bdx * bdx + bdy * bdy) * (cdx * ady - adx * cdy)
                       + (cdx * cdx + cdy * cdy) * (adx * bdy - bdx * ady);
    return det > 0 ? 1 : (det < 0 ? -1 : 0);
}

// p lies strictly inside the segment a-b; p is known to be on the line through them.
bool strictlyBetween(const LatticePoint &p, const LatticePoint &a, const LatticePoint &b)
{
    return (p.x - a.x) * (b.x - a.x) + (p.y - a.y) * (b.y - a.y) > 0
           && (p.x - b.x) * (a.x - b.x) + (p.y - b.y) * (a.y - b.y) > 0;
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
    explicit Triangulator(std::vector<LatticePoint> points)
        : m_p(std::move(points)), m_inf(static_cast<int>(m_p.size())),
          m_startOf(m_p.size() + 1, -1), m_startStamp(m_p.size() + 1, 0)
    {
    }

    // Builds the triangulation of the points in the order given; false when they are collinear.
    bool build(const std::vector<int> &order)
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
        for (std::size_t i = 2; i < order.size(); ++i) {
            if (i != third)
                insert(order[i]);
        }
        return true;
    }

    std::vector<std::array<int, 3>> finiteTriangles() const
    {
        std::vector<std::array<int, 3>> out;
        out.reserve(m_t.size() / 2 + 1);
        for (const Tri &t : m_t) {
            if (t.v[0] != m_inf && t.v[1] != m_inf && t.v[2] != m_inf)
                out.push_back(t.v);
        }
        return out;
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
        const LatticePoint &q = m_p[static_cast<std::size_t>(p)];
        if (isGhost(t)) {
            const int k = infIndex(t);
            const LatticePoint &a = m_p[static_cast<std::size_t>(t.v[next3(k)])];
            const LatticePoint &b = m_p[static_cast<std::size_t>(t.v[prev3(k)])];
            const std::int64_t o = orient(a, b, q);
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
        const LatticePoint &q = m_p[static_cast<std::size_t>(p)];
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

    std::vector<LatticePoint> m_p;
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

} // namespace

std::vector<std::array<int, 3>> Triangulate(std::span<const double> x, std::span<const double> z,
                                            Scaling scaling)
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
    double dx = xmax - xmin, dz = zmax - zmin;
    if (scaling == Scaling::Equal)
        dx = dz = std::max(dx, dz);
    // One depth or one position for all: the points lie on a line.
    if (used.size() < 3 || !(dx > 0) || !(dz > 0) || !std::isfinite(dx) || !std::isfinite(dz))
        return {};

    const auto toLattice = [](double v, double lo, double span) {
        const double s = std::clamp((v - lo) / span * kLattice, 0.0, kLattice);
        return static_cast<std::int64_t>(std::llround(s));
    };
    std::vector<LatticePoint> lattice(n);
    for (const int i : used) {
        const auto k = static_cast<std::size_t>(i);
        lattice[k] = {toLattice(x[k], xmin, dx), toLattice(z[k], zmin, dz)};
    }

    // Insertion by ascending x, then z: neighbouring insertions lie close together, and the
    // order does not depend on the input order.
    std::sort(used.begin(), used.end(), [&](int a, int b) {
        const LatticePoint &p = lattice[static_cast<std::size_t>(a)];
        const LatticePoint &q = lattice[static_cast<std::size_t>(b)];
        if (p.x != q.x)
            return p.x < q.x;
        if (p.y != q.y)
            return p.y < q.y;
        return a < b;
    });
    std::vector<int> order;
    order.reserve(used.size());
    for (const int i : used) {
        const LatticePoint &p = lattice[static_cast<std::size_t>(i)];
        if (!order.empty()) {
            const LatticePoint &q = lattice[static_cast<std::size_t>(order.back())];
            if (p.x == q.x && p.y == q.y)
                continue; // a duplicate: the first in input order stays
        }
        order.push_back(i);
    }

    // The triangulator numbers its own points 0..m-1; map them back at the end.
    std::vector<LatticePoint> pts(order.size());
    for (std::size_t k = 0; k < order.size(); ++k)
        pts[k] = lattice[static_cast<std::size_t>(order[k])];
    std::vector<int> sequence(order.size());
    std::iota(sequence.begin(), sequence.end(), 0);
    Triangulator tr(std::move(pts));
    if (!tr.build(sequence))
        return {};
    auto triangles = tr.finiteTriangles();
    for (auto &t : triangles) {
        for (int &v : t)
            v = order[static_cast<std::size_t>(v)];
    }
    return triangles;
}

} // namespace kestrane::delaunay
