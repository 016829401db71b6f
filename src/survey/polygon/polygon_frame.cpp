/*
 * Builds and maintains the frame, the outline of the model box whose top follows the relief, kept
 * as the first polygon of group 0. CreateModelFrame writes the ring twice into one list, forward
 * and then backward, and backwardStart finds the seam that the move limits, the sorting and the
 * outline depend on. Nodes carry a frame class naming the side they lie on; moving, widening and
 * limiting go by that class, so it has to be set beforehand. z grows downwards, with the bottom at
 * zmax.
 */
#include "survey/polygon/polygon_frame.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "numerics/interpolation.h"
#include "survey/polygon/polygon_geometry.h"
#include "survey/polygon/polygon_topology.h"

namespace kestrane {

namespace {

// Serves both as the radius within which a node counts as lying on the frame and as the width by
// which BuildFrameOutline widens the outline.
constexpr double kFrameTolerance = 1e-5;

tnode frameNode(double x, double z, int frameclass)
{
    tnode n;
    n.x = x;
    n.z = z;
    n.frameclass = frameclass;
    return n;
}

bool validNode(int k, const Tnodes &nodes)
{
    return k >= 0 && k < static_cast<int>(nodes.size());
}

bool allValid(const arofintM &list, const Tnodes &nodes)
{
    return std::all_of(list.begin(), list.end(), [&](int k) { return validNode(k, nodes); });
}

// The pointer refers into polys and is valid only until polys[0] or its first list changes. It is
// null when there is no frame.
const arofintM *frameList(const AllSpolygon &polys)
{
    if (polys.empty() || polys[0].empty())
        return nullptr;
    return &polys[0][0].nodes;
}

// Start of the backward part: the last position after 0 that holds the frame's first node.
int backwardStart(const arofintM &f)
{
    // For the list 0 1 2 3 0 3 2 1 this gives 4. A first node that never repeats, or an empty
    // list, gives -1, which callers take as no usable frame.
    for (int k = static_cast<int>(f.size()) - 1; k > 0; --k)
        if (f[k] == f[0])
            return k;
    return -1;
}

} // namespace

int CreateModelFrame(Tnodes &nodes, SPolygon &group0, const arofcomplexM &relief,
                     const ModelBox &box, bool reliefOn)
{
    // The points inside the box and one neighbour on each side: enough to interpolate the top
    // across the whole box.
    arofdoubleM tx, tz;
    if (reliefOn) {
        const int last = static_cast<int>(relief.size()) - 1;
        for (int i = 0; i <= last; ++i) {
            // Relies on relief x ascending. With a box from 0 to 10 and relief x of -5, -2, 3, 12,
            // 20, the points -2, 3 and 12 stay: -5 has its right neighbour still left of the box,
            // 20 its left neighbour already beyond it.
            const bool rightOk = i == last || relief[i + 1].re > box.xmin;
            const bool leftOk = i == 0 || relief[i - 1].re < box.xmax;
            if (rightOk && leftOk) {
                tx.push_back(relief[i].re);
                tz.push_back(relief[i].im);
            }
        }
    }
    // A relief wholly on one side of the box says nothing about its top: flat at zmin.
    const bool allLeft = std::all_of(tx.begin(), tx.end(), [&](double x) { return x < box.xmin; });
    const bool allRight = std::all_of(tx.begin(), tx.end(), [&](double x) { return x > box.xmax; });
    const bool on = !tx.empty() && !allLeft && !allRight;
    const auto top = [&](double x) { return on ? InterpTable(tx, tz, x) : box.zmin; };

    // The corners get fixed indices: 0 top left, 1 bottom left, 2 bottom right, 3 top right.
    // Clearing the nodes invalidates every index held from before.
    nodes.clear();
    nodes.push_back(frameNode(box.xmin, top(box.xmin), kFrameLeft));
    nodes.push_back(frameNode(box.xmin, box.zmax, kFrameBottomLeft));
    nodes.push_back(frameNode(box.xmax, box.zmax, kFrameBottomRight));
    nodes.push_back(frameNode(box.xmax, top(box.xmax), kFrameRight));
    arofintM forward {0, 1, 2, 3};
    if (on) {
        // Runs from right to left, so that the top continues from corner 3 back towards corner 0.
        // The strict comparison leaves out relief points exactly on a side, where a corner already
        // stands.
        for (int i = static_cast<int>(tx.size()) - 1; i >= 0; --i) {
            if (tx[i] > box.xmin && tx[i] < box.xmax) {
                nodes.push_back(frameNode(tx[i], top(tx[i]), kFrameTop));
                forward.push_back(static_cast<int>(nodes.size()) - 1);
            }
        }
    }

    Polygon frame;
    frame.nodes = forward;
    frame.nodes.push_back(0);
    // Ending at rend() - 1 leaves out node 0, which was just added as the seam. Without top nodes
    // the list becomes 0 1 2 3 0 3 2 1; with top nodes 4 and 5 it is 0 1 2 3 4 5 0 5 4 3 2 1.
    frame.nodes.insert(frame.nodes.end(), forward.rbegin(), forward.rend() - 1);
    frame.props = PolygonDefaults::standardSlots();
    frame.props[0] = -1;
    group0.clear();
    group0.push_back(std::move(frame));
    return static_cast<int>(nodes.size());
}

// Classifies by position, not by the class stored in the node. The sides are tested before the
// bottom because a corner lies on both, and the top comes last because it has no fixed z.
int FrameNodeClass(int node, const AllSpolygon &polys, const Tnodes &nodes, const ModelBox &box)
{
    if (!validNode(node, nodes))
        return kFrameFree;
    const double x = nodes[node].x, z = nodes[node].z;
    const double dl = std::abs(x - box.xmin), dr = std::abs(x - box.xmax);
    const double db = std::abs(z - box.zmax);
    // A distance of exactly the tolerance from the bottom on a side falls through to the top test.
    if (dl < kFrameTolerance) {
        if (db < kFrameTolerance)
            return kFrameBottomLeft;
        if (db > kFrameTolerance)
            return kFrameLeft;
    } else if (dr < kFrameTolerance) {
        if (db < kFrameTolerance)
            return kFrameBottomRight;
        if (db > kFrameTolerance)
            return kFrameRight;
    } else if (dl > kFrameTolerance && dr > kFrameTolerance && db < kFrameTolerance) {
        return kFrameBottom;
    }
    // The top is recognised by its nodes: the node must coincide with one in the frame's list. A
    // node that is itself in that list matches at distance 0.
    if (const arofintM *f = frameList(polys))
        for (const int k : *f)
            if (validNode(k, nodes) && std::hypot(nodes[k].x - x, nodes[k].z - z) < kFrameTolerance)
                return kFrameTop;
    return kFrameFree;
}

bool AddSubPolygonToFrame(int a, int b, bool reverse, Tnodes &nodes, AllSpolygon &polys,
                          const arofcomplexM &pts, const ModelBox &box,
                          const PolygonDefaults &defaults)
{
    if (!AddSubPolygonByLine(a, b, 0, reverse, nodes, polys, pts, defaults))
        return false;
    // The new polygon is read as the last one of group 0. All its nodes are classified again,
    // including those it shares with older polygons. On failure above, no class is touched here.
    for (const int k : polys[0].back().nodes)
        nodes[k].frameclass = FrameNodeClass(k, polys, nodes, box);
    return true;
}

// Nodes on the frame are left out, since they follow the box. Without a free node the result is a
// default NodesExtent.
NodesExtent InteriorNodesExtent(const Tnodes &nodes)
{
    NodesExtent e;
    for (const tnode &n : nodes) {
        if (n.frameclass != kFrameFree)
            continue;
        e.xmin = std::min(e.xmin, n.x);
        e.xmax = std::max(e.xmax, n.x);
        e.zmax = std::max(e.zmax, n.z);
    }
    return e;
}

bool NodesFitBox(const Tnodes &nodes, const ModelBox &box)
{
    NodesExtent e;
    bool any = false;
    for (const tnode &n : nodes) {
        const int c = n.frameclass;
        // Each node is tested only in the directions MoveFrameNodes will not set. Bottom nodes get
        // their z from the box, so only their x counts; side nodes get their x from it, so only
        // their z counts. The bottom corners get both and are not tested.
        if (c == kFrameFree || c == kFrameBottom) {
            any = true;
            e.xmin = std::min(e.xmin, n.x);
            e.xmax = std::max(e.xmax, n.x);
        }
        if (c == kFrameFree || c == kFrameLeft || c == kFrameRight)
            e.zmax = std::max(e.zmax, n.z);
    }
    return !any || (e.xmin >= box.xmin && e.xmax <= box.xmax && e.zmax <= box.zmax);
}

namespace {

bool onLeft(int c)
{
    return c == kFrameLeft || c == kFrameBottomLeft;
}
bool onRight(int c)
{
    return c == kFrameRight || c == kFrameBottomRight;
}
bool onBottom(int c)
{
    // A range test, so the order of the class constants matters: each value from the left to the
    // right bottom corner counts as bottom.
    return c >= kFrameBottomLeft && c <= kFrameBottomRight;
}

} // namespace

// A bottom corner belongs to a side and to the bottom and therefore moves diagonally: bottom left
// at (0, 10) with dx = dz = 1 becomes (-1, 11). Top and free nodes stay where they are.
complexM FrameOutward(complexM p, int frameclass, double dx, double dz)
{
    if (onLeft(frameclass))
        p.re -= dx;
    if (onRight(frameclass))
        p.re += dx;
    if (onBottom(frameclass))
        p.im += dz;
    return p;
}

// Goes by the stored class, so nodes find their side again even after the box has changed. Nodes
// on the left and right keep their z, and top nodes are not moved at all.
void MoveFrameNodes(Tnodes &nodes, const ModelBox &box)
{
    for (tnode &n : nodes) {
        if (onLeft(n.frameclass))
            n.x = box.xmin;
        if (onRight(n.frameclass))
            n.x = box.xmax;
        if (onBottom(n.frameclass))
            n.z = box.zmax;
    }
}

bool NodeMoveLimits(int node, const arofcomplexM &relief, bool reliefOn, const ModelBox &box,
                    const Polygon &frame, const Tnodes &nodes, double &x, double &z)
{
    // The frame's own nodes were created first; every later node has a higher index.
    const arofintM &f = frame.nodes;
    const int start = backwardStart(f);
    if (start < 0 || !validNode(node, nodes))
        return false;
    // The backward part names each frame node once, so its maximum is the highest index the frame
    // uses: 3 for a frame without top nodes. Up to here x and z are unchanged.
    const int highest = *std::max_element(f.begin() + start, f.end());
    if (node <= highest)
        return false;

    // From here on x and z are limited even when the result is false; true only tells that the
    // node is bound to a side, the bottom or the top. z has no upper limit towards the surface
    // here.
    x = std::clamp(x, box.xmin, box.xmax);
    z = std::min(z, box.zmax);
    switch (nodes[node].frameclass) {
    case kFrameLeft:
        x = box.xmin;
        return true;
    case kFrameBottom:
        z = box.zmax;
        return true;
    case kFrameRight:
        x = box.xmax;
        return true;
    case kFrameTop:
        z = reliefOn ? InterpPoints(relief, x) : box.zmin;
        return true;
    default:
        return false;
    }
}

void ReorderReliefNodes(int node, bool reliefOn, AllSpolygon &polys, const Tnodes &nodes)
{
    if (!reliefOn || !validNode(node, nodes) || nodes[node].frameclass != kFrameTop)
        return;
    if (polys.empty() || polys[0].empty())
        return;
    arofintM &f = polys[0][0].nodes;
    const int n = static_cast<int>(f.size());
    // Four corners written both ways make 8 entries, the shortest possible frame. The index check
    // lets the sorting below read nodes without further tests.
    if (n < 8 || !allValid(f, nodes))
        return;
    // The right top corner is the first of the last three entries (3, 2, 1).
    const int corner3 = f[n - 3];
    const int first = f[0];
    const auto at3 = std::find(f.begin(), f.end(), corner3);
    const auto at0 = std::find(at3, f.end(), first);
    if (at0 == f.end())
        return;
    // Sorts by swapping neighbours, with the entry at 'to' included, because it + 1 reaches it.
    // Equal x are never swapped, which guarantees an end. If the x along 3 4 5 0 are 10, 4, 6, 0,
    // descending order gives 3 5 4 0.
    const auto sortTop = [&](arofintM::iterator from, arofintM::iterator to, bool descending) {
        for (bool swapped = true; swapped;) {
            swapped = false;
            for (auto it = from; it != to; ++it) {
                const double a = nodes[*it].x, b = nodes[*(it + 1)].x;
                if (descending ? a < b : a > b) {
                    std::iter_swap(it, it + 1);
                    swapped = true;
                }
            }
        }
    };
    // The forward part's top runs from corner 3 to corner 0 (right to left); the backward part's
    // from corner 0 to corner 3. Both follow the new positions, so the outline stays simple.
    sortTop(at3, at0, true);
    const auto back0 = f.begin() + backwardStart(f);
    const auto back3 = std::find(back0, f.end(), corner3);
    if (back3 != f.end())
        sortTop(back0, back3, false);

    // The top from corner 0 to corner 3 in its new order.
    arofintM T(at3, at0 + 1);
    std::reverse(T.begin(), T.end());
    std::vector<char> inT(nodes.size(), 0);
    for (const int k : T)
        inT[k] = 1;

    // Starts at 1 because the frame itself is already sorted. The other polygons of group 0 may
    // run along the same top nodes and must follow the new order.
    for (std::size_t s = 1; s < polys[0].size(); ++s) {
        arofintM &list = polys[0][s].nodes;
        const int m = static_cast<int>(list.size());
        const auto found = FindIndex(node, list);
        if (!found || !allValid(list, nodes))
            continue;
        // The whole run of top nodes around the node: p its first entry, q its last.
        int p = *found, q = *found, steps = 1;
        // The step count stops the walk in a ring made up of top nodes only, which would otherwise
        // go round for ever.
        for (; steps < m && inT[PrevIndex(p, list).value]; ++steps)
            p = PrevIndex(p, list).position;
        for (; steps < m && inT[NextIndex(q, list).value]; ++steps)
            q = NextIndex(q, list).position;
        if (p == q || steps >= m)
            continue; // no run, or a ring of top nodes only
        // The ring keeps q .. p and runs from p to q along the top in its new order.
        arofintM rebuilt;
        // Copies from q round the ring to p, wrapping at the end. Take the ring 1 2 3 4 5 0 after
        // node 4 has moved left past node 5: p is at 3 and q at 0, so this copies 0 1 2 3, and the
        // nodes between are then added as 5 4.
        for (int k = q;; k = NextIndex(k, list).position) {
            rebuilt.push_back(list[k]);
            if (k == p)
                break;
        }
        const double xp = nodes[list[p]].x, xq = nodes[list[q]].x;
        const double lo = std::min(xp, xq), hi = std::max(xp, xq);
        arofintM between;
        for (const int k : T)
            if (nodes[k].x > lo && nodes[k].x < hi)
                between.push_back(k);
        // T runs from left to right, so the nodes between are turned round when the run goes from
        // right to left.
        if (xp > xq)
            std::reverse(between.begin(), between.end());
        rebuilt.insert(rebuilt.end(), between.begin(), between.end());
        list = std::move(rebuilt);
    }
}

// Uses only the backward part, which is a single ring; the whole list would pass along each edge
// twice. Sides and bottom are pushed out by the tolerance so that nodes lying exactly on them test
// as inside. The result is empty without a usable frame, and CheckNodeInFrame then rejects every
// node.
arofcomplexM BuildFrameOutline(const AllSpolygon &polys, const Tnodes &nodes)
{
    arofcomplexM outline;
    const arofintM *f = frameList(polys);
    if (f == nullptr)
        return outline;
    const int start = backwardStart(*f);
    if (start < 0)
        return outline;
    for (int k = start; k < static_cast<int>(f->size()); ++k) {
        const int i = (*f)[k];
        if (!validNode(i, nodes))
            continue;
        const tnode &n = nodes[i];
        outline.push_back(FrameOutward({n.x, n.z}, n.frameclass, kFrameTolerance, kFrameTolerance));
    }
    return outline;
}

bool CheckNodeInFrame(int node, const arofintM &neighbours, const points &pairs,
                      const Tnodes &nodes, const AllSpolygon &polys, int skipGroup,
                      const arofcomplexM &outline)
{
    if (!validNode(node, nodes))
        return false;
    const complexM p {nodes[node].x, nodes[node].z};
    if (!PointInPolygon(p, outline))
        return false;
    for (const int c : neighbours) {
        if (!validNode(c, nodes))
            return false;
        if (ChordCrossesListed(node, c, pairs, nodes, polys))
            return false;
        // Only nodes with a topology class below 2 are tested against other groups. Class 2 is
        // what NodeTopologyClass gives a node whose edges all occur twice in its group.
        if (nodes[node].topoclass < 2
            && SegmentCrossesOtherGroups(p, {nodes[c].x, nodes[c].z}, skipGroup, nodes, polys))
            return false;
    }
    return true;
}

ListStep NextIndex(int position, const arofintM &list)
{
    if (list.empty())
        return {};
    // Any position outside the list, negative ones included, leads to the first entry, as does the
    // step past the last.
    const int k = position + 1 >= static_cast<int>(list.size()) || position < 0 ? 0 : position + 1;
    return {k, list[k]};
}

ListStep PrevIndex(int position, const arofintM &list)
{
    if (list.empty())
        return {};
    const int last = static_cast<int>(list.size()) - 1;
    // Position 0 and any position outside the list lead to the last entry.
    const int k = position <= 0 || position > last ? last : position - 1;
    return {k, list[k]};
}

// Gives the first occurrence only, which matters for the frame, where nodes occur more than once.
std::optional<int> FindIndex(int value, const arofintM &list)
{
    const auto it = std::find(list.begin(), list.end(), value);
    if (it == list.end())
        return std::nullopt;
    return static_cast<int>(it - list.begin());
}

} // namespace kestrane
