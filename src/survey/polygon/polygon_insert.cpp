#include "survey/polygon/polygon_insert.h"

#include <algorithm>
#include <cmath>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "numerics/interpolation.h"
#include "survey/polygon/polygon_geometry.h"
#include "survey/polygon/polygon_topology.h"

namespace kestrane {

namespace {

// Bottom corners and bottom-side nodes keep absolute depths; every other node is measured from
// the surface while the model moves.
bool keepsDepth(int frameclass)
{
    return frameclass == kFrameBottomLeft || frameclass == kFrameBottom
           || frameclass == kFrameBottomRight;
}

// Depths are relative to the surface while the model moves: a node this close to 0 lies on it.
constexpr double kSurfaceTolerance = 1e-6;

// A node a run along the surface passes through: a top node, or a side node at the top (the
// top corners). A side node below the top is not on the surface, so an edge from it to the
// other side is a boundary inside the model, not a stretch of the surface.
bool onSurface(const tnode &n)
{
    const bool side = n.frameclass == kFrameLeft || n.frameclass == kFrameRight;
    return n.frameclass == kFrameTop || (side && std::fabs(n.z) <= kSurfaceTolerance);
}

// A million kilometres: coordinates beyond it are no section's, and the arithmetic of the fit
// must not overflow.
constexpr double kFarthest = 1e12;

bool valid(int k, const Tnodes &nodes)
{
    return k >= 0 && k < static_cast<int>(nodes.size());
}

// A side or corner node put onto the box by its class.
void toBox(tnode &n, const ModelBox &b)
{
    switch (n.frameclass) {
    case kFrameLeft: n.x = b.xmin; break;
    case kFrameBottomLeft: n.x = b.xmin; n.z = b.zmax; break;
    case kFrameBottom: n.z = b.zmax; break;
    case kFrameBottomRight: n.x = b.xmax; n.z = b.zmax; break;
    case kFrameRight: n.x = b.xmax; break;
    default: break;
    }
}

int lastPositionOf(int value, const arofintM &list)
{
    for (int k = static_cast<int>(list.size()) - 1; k >= 0; --k)
        if (list[static_cast<std::size_t>(k)] == value)
            return k;
    return -1;
}

// A new node on a side or the bottom enters the forward part of the frame list after the edge
// that holds it: a vertical edge at its x with its depth between the ends, or a horizontal one at
// its depth with its x between the ends. The scan runs from the forward part's last edge down.
void insertOnFrameEdge(arofintM &frame, const Tnodes &t, int node)
{
    const tnode &n = t[static_cast<std::size_t>(node)];
    for (int l = edgeRangeLast(frame, true); l >= 0; --l) {
        const tnode &a = t[static_cast<std::size_t>(frame[static_cast<std::size_t>(l)])];
        const tnode &b = t[static_cast<std::size_t>(frame[static_cast<std::size_t>(l + 1)])];
        const bool vertical = a.x == b.x && a.x == n.x && n.z >= std::min(a.z, b.z)
                              && n.z <= std::max(a.z, b.z);
        const bool horizontal = a.z == b.z && a.z == n.z && n.x >= std::min(a.x, b.x)
                                && n.x <= std::max(a.x, b.x);
        if (vertical || horizontal) {
            frame.insert(frame.begin() + l + 1, node);
            return;
        }
    }
}

// A new top node enters the forward part after the first edge, from its last one down, that
// spans its x with a top node at one end.
void insertOnTopEdge(arofintM &frame, const Tnodes &t, int node)
{
    const double x = t[static_cast<std::size_t>(node)].x;
    for (int m = edgeRangeLast(frame, true); m >= 0; --m) {
        const tnode &a = t[static_cast<std::size_t>(frame[static_cast<std::size_t>(m)])];
        const tnode &b = t[static_cast<std::size_t>(frame[static_cast<std::size_t>(m + 1)])];
        if (x > std::min(a.x, b.x) && x < std::max(a.x, b.x)
            && (a.frameclass == kFrameTop || b.frameclass == kFrameTop)) {
            frame.insert(frame.begin() + m + 1, node);
            return;
        }
    }
}

tnode copyNode(const tnode &s, int sourceIndex)
{
    tnode n;
    n.x = s.x;
    n.z = s.z;
    n.fixed = s.fixed;
    n.topoclass = s.topoclass;
    n.frameclass = s.frameclass;
    n.zindex = sourceIndex; // the source node it was made from, while the model is assembled
    return n;
}

} // namespace

Expected<void> CheckPolygonModel(const Tnodes &nodes, const AllSpolygon &polys)
{
    const auto damaged = [](const std::string &what) {
        return failWith(QT_TRANSLATE_NOOP("kestrane::Messages", "The polygon model is damaged: %1."), {what});
    };
    if (nodes.size() < 4)
        return damaged("fewer than the four corners of the frame");
    for (std::size_t i = 0; i < nodes.size(); ++i) {
        const tnode &n = nodes[i];
        if (!std::isfinite(n.x) || !std::isfinite(n.z))
            return damaged("node " + std::to_string(i) + " has no position");
        if (std::fabs(n.x) > kFarthest || std::fabs(n.z) > kFarthest)
            return damaged("node " + std::to_string(i) + " lies beyond any section");
        if (n.frameclass < kFrameFree || n.frameclass > kFrameTop || n.topoclass < 0
            || n.topoclass > 2)
            return damaged("node " + std::to_string(i) + " has an unknown class");
    }
    if (polys.empty() || polys[0].empty())
        return damaged("no frame polygon");
    for (std::size_t g = 0; g < polys.size(); ++g) {
        if (polys[g].empty())
            return damaged("group " + std::to_string(g) + " is empty");
        for (std::size_t s = 0; s < polys[g].size(); ++s) {
            const arofintM &list = polys[g][s].nodes;
            for (int k : list)
                if (!valid(k, nodes))
                    return damaged("a polygon lists node " + std::to_string(k)
                                   + ", which does not exist");
            if (g == 0 && s == 0) {
                for (int corner = 0; corner < 4; ++corner)
                    if (std::find(list.begin(), list.end(), corner) == list.end())
                        return damaged("the frame does not list its corners");
                continue;
            }
            const std::set<int> distinct(list.begin(), list.end());
            if (distinct.size() < 3)
                return damaged("a polygon has fewer than three nodes");
        }
    }
    return {};
}

void InsertPolygons(Tnodes &S, AllSpolygon &SP, Tnodes &T, AllSpolygon &TP,
                    const arofcomplexM &relief, const ModelBox &box)
{
    // A model that would make indices run wild is not inserted: the target stays the bare frame.
    if (!CheckPolygonModel(S, SP) || TP.empty() || TP[0].empty())
        return;
    const auto idx = [](int k) { return static_cast<std::size_t>(k); };

    // The source surface from its left top corner to its right top corner.
    arofcomplexM sourceTop;
    {
        const arofintM &f = SP[0][0].nodes;
        const int start = lastPositionOf(0, f);
        for (int k = std::max(start, 0); start >= 0 && k < static_cast<int>(f.size()); ++k) {
            const int n = f[idx(k)];
            if (valid(n, S))
                sourceTop.push_back({S[idx(n)].x, S[idx(n)].z});
            if (n == 3)
                break;
        }
    }
    for (tnode &n : S) {
        if (!keepsDepth(n.frameclass))
            n.z -= InterpPoints(sourceTop, n.x);
        if (n.frameclass == kFrameTop)
            n.z = 0.0;
    }

    // Extent as the fit test measures it.
    double sxmin = 1e30, sxmax = -1e30, szmax = -1e30;
    for (const tnode &n : S) {
        if (n.frameclass == kFrameFree || n.frameclass == kFrameBottom) {
            sxmin = std::min(sxmin, n.x);
            sxmax = std::max(sxmax, n.x);
        }
        if (n.frameclass == kFrameFree || n.frameclass == kFrameLeft
            || n.frameclass == kFrameRight)
            szmax = std::max(szmax, n.z);
    }

    // Squeeze what lies beyond the box into its outer twentieth (sides) or tenth (bottom).
    const double p = std::fabs(box.xmax - box.xmin) / 20.0;
    if (sxmin < box.xmin) {
        const double q = S[0].x;
        const double den = std::fabs(box.xmin + p - q);
        for (tnode &n : S)
            if (n.x < box.xmin + p)
                n.x = den > 0.0 ? std::max(box.xmin, box.xmin + p * (n.x - q) / den) : box.xmin;
    }
    if (sxmax > box.xmax) {
        const double q = S[2].x;
        const double den = std::fabs(box.xmax - p - q);
        for (tnode &n : S)
            if (n.x > box.xmax - p)
                n.x = den > 0.0 ? std::min(box.xmax, box.xmax - p * (q - n.x) / den) : box.xmax;
    }
    if (szmax > box.zmax) {
        const double pz = std::fabs(box.zmax) / 10.0;
        const double q = S[2].z;
        const double d = box.zmax - pz;
        const double den = std::fabs(d - q);
        for (tnode &n : S) {
            const double r = InterpPoints(relief, n.x);
            const double v = n.z + r;
            if (v > d)
                n.z = (den > 0.0 ? pz * (v - d) / den : 0.0) + d - r;
        }
    }

    // The target's top nodes from left to right.
    std::vector<std::pair<int, double>> targetTop;
    {
        const arofintM &f = TP[0][0].nodes;
        const int start = lastPositionOf(0, f);
        for (int k = start + 1; start >= 0 && k < static_cast<int>(f.size()); ++k) {
            const int n = f[idx(k)];
            if (n == 3)
                break;
            targetTop.emplace_back(n, T[idx(n)].x);
        }
    }
    for (tnode &n : T) {
        if (!keepsDepth(n.frameclass))
            n.z -= InterpPoints(relief, n.x);
        if (n.frameclass == kFrameTop)
            n.z = 0.0;
        n.zindex = -1;
    }

    // Runs along the source surface keep only their ends: the target's own surface replaces
    // what lay between them.
    std::vector<std::vector<char>> touchedTop(SP.size());
    std::vector<char> dropped(S.size(), 0);
    for (std::size_t g = 0; g < SP.size(); ++g) {
        touchedTop[g].assign(SP[g].size(), 0);
        for (std::size_t s = 0; s < SP[g].size(); ++s) {
            if (g == 0 && s == 0)
                continue;
            arofintM &list = SP[g][s].nodes;
            const bool uses = std::any_of(list.begin(), list.end(), [&](int k) {
                return S[idx(k)].frameclass == kFrameTop;
            });
            if (!uses)
                continue;
            touchedTop[g][s] = 1;
            const int n = static_cast<int>(list.size());
            std::vector<char> drop(list.size(), 0);
            int kept = n;
            for (int k = 0; k < n; ++k) {
                const int prev = list[idx((k + n - 1) % n)];
                const int next = list[idx((k + 1) % n)];
                if (S[idx(list[idx(k)])].frameclass == kFrameTop && onSurface(S[idx(prev)])
                    && onSurface(S[idx(next)])) {
                    drop[idx(k)] = 1;
                    --kept;
                }
            }
            // A sliver that lies wholly on the surface keeps its nodes rather than vanish.
            if (kept < 3)
                continue;
            arofintM rest;
            for (int k = 0; k < n; ++k) {
                if (drop[idx(k)])
                    dropped[idx(list[idx(k)])] = 1;
                else
                    rest.push_back(list[idx(k)]);
            }
            list = std::move(rest);
        }
    }

    // The source's corners onto the target box; its other side and bottom nodes join the target.
    for (int i = 0; i < 4; ++i)
        toBox(S[idx(i)], box);
    arofintM &frame = TP[0][0].nodes;
    for (int i = 4; i < static_cast<int>(S.size()); ++i) {
        tnode &s = S[idx(i)];
        if (s.frameclass < kFrameLeft || s.frameclass > kFrameRight)
            continue;
        toBox(s, box);
        T.push_back(copyNode(s, i));
        if (s.frameclass == kFrameLeft || s.frameclass == kFrameBottom
            || s.frameclass == kFrameRight)
            insertOnFrameEdge(frame, T, static_cast<int>(T.size()) - 1);
    }

    // Surface nodes: the target's own top node when one lies within 0.01 in x, else a new one.
    for (std::size_t g = 0; g < SP.size(); ++g) {
        for (std::size_t s = 0; s < SP[g].size(); ++s) {
            if (g == 0 && s == 0)
                continue;
            for (int k : SP[g][s].nodes) {
                const tnode &sn = S[idx(k)];
                if (sn.frameclass != kFrameTop || dropped[idx(k)])
                    continue;
                double nearest = 1e300;
                for (const tnode &tn : T)
                    if (tn.frameclass == kFrameTop)
                        nearest = std::min(nearest, std::fabs(tn.x - sn.x));
                if (nearest <= 0.01)
                    continue;
                tnode n;
                n.x = sn.x;
                n.z = 0.0;
                n.fixed = sn.fixed;
                n.frameclass = kFrameTop;
                n.topoclass = sn.topoclass;
                T.push_back(n);
                insertOnTopEdge(frame, T, static_cast<int>(T.size()) - 1);
            }
        }
    }
    for (int i = 0; i < static_cast<int>(S.size()); ++i)
        if (S[idx(i)].frameclass == kFrameFree)
            T.push_back(copyNode(S[idx(i)], i));

    // The target node of a source node: the one at its very position (the one made from it when
    // several are), else the nearest.
    const auto targetOf = [&](int k) {
        const tnode &sn = S[idx(k)];
        int exact = -1, nearest = 0;
        double best = 1e300;
        for (int t = 0; t < static_cast<int>(T.size()); ++t) {
            const tnode &tn = T[idx(t)];
            if (tn.x == sn.x && tn.z == sn.z) {
                if (exact < 0 || T[idx(exact)].zindex != k)
                    exact = t;
            }
            const double d = std::fabs(tn.x - sn.x) + std::fabs(tn.z - sn.z);
            if (d < best) {
                best = d;
                nearest = t;
            }
        }
        return exact >= 0 ? exact : nearest;
    };
    // After an entry on the surface followed by another, the target's top nodes between them.
    const auto followTargetRelief = [&](const arofintM &list) {
        arofintM out;
        const std::size_t n = list.size();
        for (std::size_t i = 0; i < n; ++i) {
            const int a = list[i];
            const int b = list[(i + 1) % n];
            out.push_back(a);
            if (!onSurface(T[idx(a)]) || !onSurface(T[idx(b)]))
                continue;
            const double xa = T[idx(a)].x, xb = T[idx(b)].x;
            if (xa < xb) {
                for (const auto &[node, x] : targetTop)
                    if (x > xa && x < xb)
                        out.push_back(node);
            } else {
                for (auto it = targetTop.rbegin(); it != targetTop.rend(); ++it)
                    if (it->second < xa && it->second > xb)
                        out.push_back(it->first);
            }
        }
        return out;
    };

    TP.resize(SP.size());
    for (std::size_t g = 0; g < SP.size(); ++g) {
        TP[g].resize(g == 0 ? std::max<std::size_t>(SP[g].size(), 1) : SP[g].size());
        for (std::size_t s = 0; s < SP[g].size(); ++s) {
            if (g == 0 && s == 0)
                continue;
            arofintM list;
            for (int k : SP[g][s].nodes)
                if (!dropped[idx(k)])
                    list.push_back(targetOf(k));
            if (touchedTop[g][s])
                list = followTargetRelief(list);
            TP[g][s].nodes = std::move(list);
            TP[g][s].props = SP[g][s].props;
        }
    }

    for (tnode &n : T) {
        if (!keepsDepth(n.frameclass))
            n.z += InterpPoints(relief, n.x);
        n.zindex = -1;
    }
    MoveFrameNodes(T, box);
    for (int g = 0; g < static_cast<int>(TP.size()); ++g)
        RecomputeGroupClasses(g, TP, T);
}

} // namespace kestrane
