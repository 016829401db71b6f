#pragma once
// Model builders, a byte image of a model and an invariant check shared by the polygon tests.

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "survey/polygon/polygon_geometry.h"
#include "survey/polygon/polygon_model.h"
#include "survey/polygon/polygon_topology.h"

namespace kestrane::polytest {

struct Model {
    AllSpolygon polys;
    Tnodes nodes;
};

inline tnode node(double x, double z, int frameclass = 0)
{
    tnode n;
    n.x = x;
    n.z = z;
    n.frameclass = frameclass;
    return n;
}

inline Polygon poly(arofintM list, int id = -1)
{
    Polygon p;
    p.nodes = std::move(list);
    p.props = PolygonDefaults::standardSlots();
    p.props[0] = id;
    return p;
}

// Reverses the list when its ring is not in the normalised orientation.
inline arofintM normalised(arofintM list, const Tnodes &nodes)
{
    if (NodePolygonOrientation(list, nodes))
        std::reverse(list.begin(), list.end());
    return list;
}

// A box frame 0..w x 0..h with relief nodes at the given x (top at z = 0), right to left.
inline Model frameModel(double w, double h, arofdoubleM reliefX = {})
{
    Model m;
    m.nodes = {node(0, 0, 1), node(0, h, 2), node(w, h, 4), node(w, 0, 5)};
    std::sort(reliefX.rbegin(), reliefX.rend());
    arofintM forward{0, 1, 2, 3}, relief;
    for (double x : reliefX) {
        m.nodes.push_back(node(x, 0, 6));
        relief.push_back(static_cast<int>(m.nodes.size()) - 1);
    }
    forward.insert(forward.end(), relief.begin(), relief.end());
    arofintM list = forward;
    list.push_back(0);
    list.insert(list.end(), forward.rbegin(), forward.rend() - 1);
    m.polys = {{poly(list)}};
    return m;
}

inline int addNode(Model &m, double x, double z)
{
    m.nodes.push_back(node(x, z));
    return static_cast<int>(m.nodes.size()) - 1;
}

inline void classify(Model &m)
{
    for (int g = 0; g < static_cast<int>(m.polys.size()); ++g)
        RecomputeGroupClasses(g, m.polys, m.nodes);
}

// Every ring of a model (the frame included) as the points it passes through, in list order.
inline std::vector<arofcomplexM> ringPoints(const AllSpolygon &polys, const Tnodes &nodes)
{
    std::vector<arofcomplexM> out;
    for (const SPolygon &g : polys)
        for (const Polygon &p : g)
            out.push_back(NodesToPoints(p.nodes, nodes));
    return out;
}

// The largest difference in x or z between the points of two sets of rings; infinity when the
// sets differ in their number of rings or of points.
inline double ringsApart(const std::vector<arofcomplexM> &a, const std::vector<arofcomplexM> &b)
{
    if (a.size() != b.size())
        return HUGE_VAL;
    double apart = 0;
    for (std::size_t r = 0; r < a.size(); ++r) {
        if (a[r].size() != b[r].size())
            return HUGE_VAL;
        for (std::size_t i = 0; i < a[r].size(); ++i)
            apart = std::max({apart, std::fabs(a[r][i].re - b[r][i].re),
                              std::fabs(a[r][i].im - b[r][i].im)});
    }
    return apart;
}

// Every byte of the model: a failed operation must leave exactly these.
inline std::string modelBytes(const Model &m)
{
    std::string out;
    out.reserve(64 * m.nodes.size() + 4096);
    auto put = [&](const void *p, std::size_t n) { out.append(static_cast<const char *>(p), n); };
    auto putInt = [&](int v) { put(&v, sizeof v); };
    auto putDouble = [&](double v) { put(&v, sizeof v); };
    putInt(static_cast<int>(m.nodes.size()));
    for (const tnode &n : m.nodes) {
        putDouble(n.x);
        putDouble(n.z);
        putInt(n.fixed);
        putInt(n.topoclass);
        putInt(n.zindex);
        putInt(n.xindex);
        putInt(n.frameclass);
        putDouble(n.radius);
    }
    putInt(static_cast<int>(m.polys.size()));
    for (const SPolygon &g : m.polys) {
        putInt(static_cast<int>(g.size()));
        for (const Polygon &p : g) {
            putInt(static_cast<int>(p.nodes.size()));
            for (int k : p.nodes)
                putInt(k);
            for (const PolyProp &v : p.props) {
                putInt(static_cast<int>(v.index()));
                if (const int *i = std::get_if<int>(&v))
                    putInt(*i);
                else if (const double *d = std::get_if<double>(&v))
                    putDouble(*d);
                else {
                    const std::string &s = std::get<std::string>(v);
                    putInt(static_cast<int>(s.size()));
                    out += s;
                }
            }
        }
    }
    return out;
}

// Do the two segments cross at a point inside both? Touching (an end on the other segment, a
// shared end, collinear overlap) is no crossing; 1e-9 of the squared scale absorbs the rounding
// of nodes snapped onto an edge. Independent of SegmentsIntersect, which counts some touches.
inline bool properlyCross(complexM p1, complexM p2, complexM q1, complexM q2)
{
    auto orient = [](complexM a, complexM b, complexM c) {
        return (b.re - a.re) * (c.im - a.im) - (b.im - a.im) * (c.re - a.re);
    };
    const double eps = 1e-9 * 1e4;
    const double d1 = orient(p1, p2, q1), d2 = orient(p1, p2, q2);
    const double d3 = orient(q1, q2, p1), d4 = orient(q1, q2, p2);
    return ((d1 > eps && d2 < -eps) || (d1 < -eps && d2 > eps))
           && ((d3 > eps && d4 < -eps) || (d3 < -eps && d4 > eps));
}

inline bool boxesMeet(const arofcomplexM &a, const arofcomplexM &b)
{
    const auto box = [](const arofcomplexM &r) {
        std::array<double, 4> x{1e300, -1e300, 1e300, -1e300};
        for (const complexM &p : r)
            x = {std::min(x[0], p.re), std::max(x[1], p.re), std::min(x[2], p.im),
                 std::max(x[3], p.im)};
        return x;
    };
    const auto p = box(a), q = box(b);
    return p[0] <= q[1] && q[0] <= p[1] && p[2] <= q[3] && q[2] <= p[3];
}

// Is p inside the ring and farther than 1e-7 from its edges? Even-odd rule of our own.
inline bool strictlyInside(complexM p, const arofcomplexM &ring)
{
    const std::size_t n = ring.size();
    bool inside = false;
    for (std::size_t i = 0; i < n; ++i) {
        const complexM a = ring[i], b = ring[(i + 1) % n];
        const double dx = b.re - a.re, dz = b.im - a.im, len2 = dx * dx + dz * dz;
        const double t =
            len2 > 0 ? std::clamp(((p.re - a.re) * dx + (p.im - a.im) * dz) / len2, 0.0, 1.0) : 0.0;
        if (std::hypot(a.re + t * dx - p.re, a.im + t * dz - p.im) < 1e-7)
            return false;
        if ((a.im > p.im) != (b.im > p.im) && p.re < a.re + (p.im - a.im) * dx / dz)
            inside = !inside;
    }
    return inside;
}

// Empty when the model keeps every invariant, else the first one broken.
inline std::string checkInvariants(const Model &m)
{
    std::ostringstream why;
    const int nn = static_cast<int>(m.nodes.size());
    std::vector<int> owner(nn, -1);
    for (int g = 0; g < static_cast<int>(m.polys.size()); ++g) {
        if (m.polys[g].empty())
            return "empty group " + std::to_string(g);
        for (int s = 0; s < static_cast<int>(m.polys[g].size()); ++s) {
            const arofintM &l = m.polys[g][s].nodes;
            for (int k : l) {
                if (k < 0 || k >= nn) {
                    why << "index " << k << " out of range in " << g << "/" << s;
                    return why.str();
                }
                if (owner[k] >= 0 && owner[k] != g) {
                    why << "node " << k << " used by groups " << owner[k] << " and " << g;
                    return why.str();
                }
                owner[k] = g;
            }
            if (std::set<int>(l.begin(), l.end()).size() < 3) {
                why << "ring " << g << "/" << s << " has fewer than 3 distinct nodes";
                return why.str();
            }
        }
    }
    for (int k = 0; k < nn; ++k) {
        if (owner[k] < 0)
            return "dangling node " + std::to_string(k);
        const int c = NodeTopologyClass(k, owner[k], m.polys, m.nodes);
        if (m.nodes[k].topoclass != c) {
            why << "node " << k << " has topoclass " << m.nodes[k].topoclass << ", not " << c;
            return why.str();
        }
    }

    // Frame list: forward part, its first node again, then the frame's own nodes backward.
    if (m.polys.empty())
        return "no frame";
    const arofintM &f = m.polys[0][0].nodes;
    const int n = static_cast<int>(f.size());
    int mpos = -1;
    for (int k = 1; k < n; ++k)
        if (f[k] == f[0]) {
            if (mpos >= 0)
                return "frame lists its first node three times";
            mpos = k;
        }
    if (mpos < 0)
        return "frame list without its backward part";
    arofintM backward(f.begin() + mpos + 1, f.end());
    std::reverse(backward.begin(), backward.end());
    if (backward.size() < 3)
        return "frame backward part lost a corner";
    std::size_t b = 0;
    for (int k = 1; k < mpos; ++k)
        if (b < backward.size() && f[k] == backward[b])
            ++b;
        else if (std::find(backward.begin(), backward.end(), f[k]) != backward.end())
            return "frame forward part out of order";
    if (b != backward.size())
        return "frame backward part does not follow the forward part";
    if (edgeRangeLast(m.polys, 0, 0) != mpos - 1)
        return "frame edge range wrong";

    // Groups neither cross nor overlap; they may touch.
    const auto pt = [&](int k) { return complexM{m.nodes[k].x, m.nodes[k].z}; };
    std::vector<std::vector<arofcomplexM>> outlines(m.polys.size());
    for (std::size_t g = 0; g < m.polys.size(); ++g)
        for (const Polygon &p : m.polys[g])
            outlines[g].push_back(NodesToPoints(p.nodes, m.nodes));
    for (int g1 = 0; g1 < static_cast<int>(m.polys.size()); ++g1)
        for (int g2 = 0; g2 < static_cast<int>(m.polys.size()); ++g2) {
            if (g1 == g2)
                continue;
            for (int s1 = 0; s1 < static_cast<int>(m.polys[g1].size()); ++s1) {
                const arofintM &ring = m.polys[g1][s1].nodes;
                const arofcomplexM &outline = outlines[g1][s1];
                for (int s2 = 0; s2 < static_cast<int>(m.polys[g2].size()); ++s2) {
                    if (!boxesMeet(outline, outlines[g2][s2]))
                        continue;
                    bool bad = false;
                    forEachRangeEdge(
                        m.polys[g2][s2].nodes, edgeRangeLast(m.polys, g2, s2),
                        [&](int, int p, int q) {
                            const complexM mid{(pt(p).re + pt(q).re) / 2,
                                               (pt(p).im + pt(q).im) / 2};
                            bad = bad || strictlyInside(pt(p), outline)
                                  || strictlyInside(mid, outline);
                            if (g1 < g2)
                                forEachRangeEdge(
                                    ring, edgeRangeLast(m.polys, g1, s1), [&](int, int u, int v) {
                                        bad = bad || properlyCross(pt(u), pt(v), pt(p), pt(q));
                                    });
                        });
                    if (bad) {
                        why << "groups " << g1 << " and " << g2 << " overlap";
                        return why.str();
                    }
                }
            }
        }
    return {};
}

// Frame 100 x 60 with two layers in group 0 (0..20 and 40..60 deep, their inner boundaries bent
// at x = 50) and two bodies in the free band between them: group 1 a square, group 2 two squares
// sharing an edge.
inline Model layeredModel()
{
    Model m;
    m.nodes = {node(0, 0, 1),    node(0, 60, 2),   node(100, 60, 4), node(100, 0, 5),
               node(0, 20, 1),   node(0, 40, 1),   node(100, 40, 5), node(100, 20, 5),
               node(50, 22),     node(50, 41)};
    m.polys = {{poly({0, 4, 5, 1, 2, 6, 7, 3, 0, 3, 2, 1}),
                poly(normalised({0, 4, 8, 7, 3}, m.nodes), 1),
                poly(normalised({5, 1, 2, 6, 9}, m.nodes), 2)}};
    const int a = addNode(m, 20, 26), b = addNode(m, 30, 26), c = addNode(m, 30, 34),
              d = addNode(m, 20, 34);
    m.polys.push_back({poly(normalised({a, b, c, d}, m.nodes), 3)});
    const int e = addNode(m, 60, 26), f = addNode(m, 70, 26), g = addNode(m, 80, 26),
              h = addNode(m, 80, 34), i = addNode(m, 70, 34), j = addNode(m, 60, 34);
    m.polys.push_back({poly(normalised({e, f, i, j}, m.nodes), 4),
                       poly(normalised({f, g, h, i}, m.nodes), 5)});
    classify(m);
    return m;
}

} // namespace kestrane::polytest
