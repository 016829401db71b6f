/*
 * Edits the polygon model and answers queries about its groups, nodes and ids. A model is one node
 * list plus groups of sub-polygons that refer to nodes by index, so removing a node renumbers the
 * lists of all groups. Adding a sub-polygon by line and deleting a node work in place, test the
 * result for overlaps and put the old state back on refusal. Deleting and uncoupling end by
 * splitting groups whose polygons no longer share nodes and by recomputing the topology classes.
 * Sub-polygon 0 of group 0 is the frame, whose doubled list needs its own handling throughout.
 */
#include "survey/polygon/polygon_topology.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <utility>

namespace kestrane {

namespace {

complexM nodePoint(const tnode &n) { return {n.x, n.z}; }

tnode newNodeAt(complexM p)
{
    tnode n;
    n.x = p.re;
    n.z = p.im;
    return n;
}

bool validNode(int k, const Tnodes &nodes) { return k >= 0 && k < static_cast<int>(nodes.size()); }
bool validGroup(int g, const AllSpolygon &polys)
{
    return g >= 0 && g < static_cast<int>(polys.size());
}
bool validSub(int g, int s, const AllSpolygon &polys)
{
    return validGroup(g, polys) && s >= 0 && s < static_cast<int>(polys[g].size());
}

bool listHolds(const arofintM &list, int node)
{
    return std::find(list.begin(), list.end(), node) != list.end();
}

// Does any group but `group` list the node? Removing it then would leave others a dangling index.
bool usedOutsideGroup(int node, int group, const AllSpolygon &polys)
{
    // Both halves of the frame's list are searched, so a node found only in the backward part
    // counts as used too.
    for (int g = 0; g < static_cast<int>(polys.size()); ++g)
        if (g != group)
            for (const Polygon &p : polys[g])
                if (listHolds(p.nodes, node))
                    return true;
    return false;
}

// Position where the frame list returns to its first node: the start of its backward part.
int frameReturn(const arofintM &f)
{
    // In 0 1 2 3 4 0 4 3 2 1 the first node returns at position 5. A result of -1 means the list
    // has no backward part, and callers then leave the frame alone.
    for (int k = 1; k < static_cast<int>(f.size()); ++k)
        if (f[k] == f[0])
            return k;
    return -1;
}

// The frame list is the outline forward, its first node again, then the outline backward. Its
// corners are that first node and the last three entries; removing one would destroy the box.
bool isFrameCorner(int node, const AllSpolygon &polys)
{
    if (polys.empty() || polys[0].empty())
        return false;
    const arofintM &f = polys[0][0].nodes;
    const int n = static_cast<int>(f.size());
    const int m = frameReturn(f);
    if (m < 0)
        return false;
    if (node == f[0])
        return true;
    // In 0 1 2 3 4 0 4 3 2 1 the scan covers positions 7 to 9, the corners 3, 2 and 1. The lower
    // bound m + 1 keeps it inside the backward part when that part is short.
    for (int k = std::max(m + 1, n - 3); k < n; ++k)
        if (f[k] == node)
            return true;
    return false;
}

// Removes node k and renumbers every later node in every list.
void removeNode(int k, AllSpolygon &polys, Tnodes &nodes)
{
    // No list may still hold k at this point: such an entry would silently come to mean the node
    // after it. Indices above k that a caller has stored are out of date after this call.
    nodes.erase(nodes.begin() + k);
    for (SPolygon &grp : polys)
        for (Polygon &p : grp)
            for (int &e : p.nodes)
                if (e > k)
                    --e;
}

// The list is taken by value because counting sorts it, and the caller's ring order must survive.
int distinctCount(arofintM list)
{
    std::sort(list.begin(), list.end());
    return static_cast<int>(std::unique(list.begin(), list.end()) - list.begin());
}

arofintM distinctInOrder(const arofintM &list)
{
    arofintM out;
    for (int k : list)
        if (!listHolds(out, k))
            out.push_back(k);
    return out;
}

// A point inside the ring: the centroid of the first three consecutive vertices whose centroid
// lies inside. False for a ring that contains nothing (the frame, a degenerate ring).
bool innerPoint(const arofcomplexM &ring, complexM &inner)
{
    const std::size_t n = ring.size();
    // At a concave corner the centroid of three neighbours can fall outside the ring, so the
    // search goes on round the ring until one fits.
    for (std::size_t i = 0; i < n; ++i) {
        const complexM &a = ring[i], &b = ring[(i + 1) % n], &c = ring[(i + 2) % n];
        inner = {(a.re + b.re + c.re) / 3.0, (a.im + b.im + c.im) / 3.0};
        if (PointInPolygon(inner, ring))
            return true;
    }
    return false;
}

// Is p inside the ring and clear of its edges? Points on a shared edge or at a shared node are
// touching, not inside; the clearance follows the size of the coordinates.
bool strictlyInside(complexM p, const arofcomplexM &ring)
{
    if (!PointInPolygon(p, ring))
        return false;
    double extent = 1.0;
    for (const complexM &v : ring)
        extent = std::max({extent, std::abs(v.re), std::abs(v.im)});
    // With coordinates up to 5000 the clearance is 5e-6. It never drops below 1e-9, because the
    // extent starts at 1.
    const double eps = 1e-9 * extent;
    const std::size_t n = ring.size();
    for (std::size_t i = 0; i < n; ++i) {
        const complexM a = ring[i], b = ring[(i + 1) % n];
        const double dx = b.re - a.re, dz = b.im - a.im, len2 = dx * dx + dz * dz;
        // This is the position along the edge of the point nearest to p, clamped so that it stays
        // between the ends. An edge of zero length uses its start, which avoids a division by
        // zero.
        const double t =
            len2 > 0 ? std::clamp(((p.re - a.re) * dx + (p.im - a.im) * dz) / len2, 0.0, 1.0) : 0.0;
        if (std::hypot(a.re + t * dx - p.re, a.im + t * dz - p.im) <= eps)
            return false;
    }
    return true;
}

// Does a point of `inner` (a node, an edge midpoint or an inner point) lie inside `outer`?
bool ringEntersRing(const arofcomplexM &inner, const arofcomplexM &outer)
{
    const std::size_t n = inner.size();
    for (std::size_t i = 0; i < n; ++i) {
        const complexM a = inner[i], b = inner[(i + 1) % n];
        if (strictlyInside(a, outer)
            || strictlyInside({(a.re + b.re) / 2, (a.im + b.im) / 2}, outer))
            return true;
    }
    // Two identical rings have all their nodes and midpoints on each other's edges, so only a
    // point from the interior reveals that they cover each other.
    complexM p;
    return innerPoint(inner, p) && strictlyInside(p, outer);
}

// Does the group overlap another group? The crossing and first-node tests of the operations miss
// groups that touch (pieces left by uncoupling share node positions, which those tests ignore):
// here nodes, edge midpoints and inner points of each side are tested against the other.
struct Box {
    // The limits start inverted, so a box built from an empty ring overlaps nothing.
    double x0 = 1e300, x1 = -1e300, z0 = 1e300, z1 = -1e300;
    explicit Box(const arofcomplexM &ring)
    {
        for (const complexM &p : ring) {
            x0 = std::min(x0, p.re);
            x1 = std::max(x1, p.re);
            z0 = std::min(z0, p.im);
            z1 = std::max(z1, p.im);
        }
    }
    // The comparisons are strict: boxes that only touch cannot have a point of one ring strictly
    // inside the other, and the costly ring test is skipped.
    bool overlaps(const Box &o) const { return x0 < o.x1 && o.x0 < x1 && z0 < o.z1 && o.z0 < z1; }
};

bool groupOverlapsOthers(int group, const AllSpolygon &polys, const Tnodes &nodes)
{
    // The group's own rings and boxes are built once and reused against every other ring. The
    // frame is left out on both sides because it covers the whole section, and members of the
    // group are not compared with each other.
    std::vector<std::pair<arofcomplexM, Box>> mine;
    for (int s = 0; s < static_cast<int>(polys[group].size()); ++s)
        if (!isFramePolygon(group, s)) {
            arofcomplexM ring = NodesToPoints(polys[group][s].nodes, nodes);
            const Box box(ring);
            mine.emplace_back(std::move(ring), box);
        }
    for (int h = 0; h < static_cast<int>(polys.size()); ++h) {
        if (h == group)
            continue;
        for (int t = 0; t < static_cast<int>(polys[h].size()); ++t) {
            if (isFramePolygon(h, t))
                continue;
            const arofcomplexM other = NodesToPoints(polys[h][t].nodes, nodes);
            const Box otherBox(other);
            // Both directions are needed: when one ring lies wholly inside the other, only the
            // inner ring has points that enter.
            for (const auto &[ring, box] : mine)
                if (box.overlaps(otherBox)
                    && (ringEntersRing(ring, other) || ringEntersRing(other, ring)))
                    return true;
        }
    }
    return false;
}

// The deletion itself. When it returns false it has changed node lists and nodes only.
bool deleteNodeInPlace(int node, int group, AllSpolygon &polys, Tnodes &nodes)
{
    // The class has to be read now, because after removeNode this index belongs to another node or
    // to none.
    const int cls = nodes[node].topoclass;
    for (Polygon &p : polys[group]) {
        // Every occurrence goes, including the one in the frame's backward part, since removeNode
        // requires that no list still holds the node.
        auto it = std::find(p.nodes.begin(), p.nodes.end(), node);
        while (it != p.nodes.end()) {
            p.nodes.erase(it);
            // Fewer than three distinct nodes is no polygon, even with a node listed twice.
            if (distinctCount(p.nodes) < 3)
                return false;
            it = std::find(p.nodes.begin(), p.nodes.end(), node);
        }
    }
    // The crossing tests below come after the renumbering, so that the lists and the node array
    // agree again when edges are looked up.
    removeNode(node, polys, nodes);

    bool crossing = false;
    const SPolygon &grp = polys[group];
    for (int s = 0; s < static_cast<int>(grp.size()) && !crossing; ++s) {
        if (isFramePolygon(group, s))
            continue;
        // All edges of the group are tested, not just the ones that closed the gap. The callback
        // cannot stop the iteration, so it returns early once a crossing is known.
        forEachRangeEdge(grp[s].nodes, edgeRangeLast(polys, group, s), [&](int, int u, int v) {
            if (crossing)
                return;
            const complexM pu = nodePoint(nodes[u]), pv = nodePoint(nodes[v]);
            // A node is also "interior" when the frame doubles its layers' outer edges; its
            // removal then opens the free space, so the other groups are tested in both cases.
            if (cls == 2)
                crossing = ChordCrossesGroup(u, v, group, nodes, polys)
                           || SegmentCrossesOtherGroups(pu, pv, group, nodes, polys);
            else
                crossing = SegmentCrossesOtherGroups(pu, pv, group, nodes, polys)
                           || SegmentCrossesGroupBoundary(pu, pv, group, nodes, polys);
        });
    }
    if (crossing)
        return false;
    for (int j = 0; j < static_cast<int>(polys.size()); ++j)
        if (GroupsNest(group, j, polys, nodes))
            return false;
    if (groupOverlapsOthers(group, polys, nodes))
        return false;
    // The deleted node may have been the only link between two parts of the group. Regrouping can
    // append groups, so it waits until no refusal is possible any more.
    RegroupConnected(group, polys, nodes);
    return true;
}

// Appends to `out` the triple of one sub-polygon; an error when its slot 0 holds no number.
Expected<void> appendId(int group, int sub, const AllSpolygon &polys, PolygonIdLists &out,
                        bool skipListedId)
{
    // The id is read before anything is appended, so on an error the three lists keep equal
    // lengths and their entries still belong together.
    const auto id = PropToInt(polys[group][sub].props[0]);
    if (!id)
        return Unexpected(id.error());
    if (skipListedId && listHolds(out.ids, *id))
        return {};
    out.ids.push_back(*id);
    out.subs.push_back(sub);
    out.groups.push_back(group);
    return {};
}

GroupNodes collectNodes(bool freeOnly, const arofintM &listed, const Tnodes &nodes)
{
    GroupNodes r;
    for (int k : distinctInOrder(listed)) {
        // One fixed or frame node makes the whole selection immovable, even when freeOnly keeps
        // that node out of the returned list.
        const bool isFree = !nodes[k].fixed && nodes[k].frameclass == 0;
        if (!isFree)
            r.movable = false;
        if (!freeOnly || isFree)
            r.nodes.push_back(k);
    }
    return r;
}

} // namespace

// ---- Supporting operations --------------------------------------------------------------------

bool OverlapsExisting(const arofcomplexM &pts, const AllSpolygon &polys, const Tnodes &nodes)
{
    if (pts.empty())
        return false;
    for (int g = 0; g < static_cast<int>(polys.size()); ++g)
        for (int s = 0; s < static_cast<int>(polys[g].size()); ++s) {
            if (isFramePolygon(g, s))
                continue;
            const arofintM &list = polys[g][s].nodes;
            // One point of each ring is tested against the other. That finds a ring inside another
            // but not edges that merely cross; CheckNewPolylinePoint tests the segments while a
            // line is being drawn.
            if (PointInPolygonByNodes(pts[0], list, nodes))
                return true;
            if (!list.empty() && PointInPolygon(nodePoint(nodes[list[0]]), pts))
                return true;
        }
    return false;
}

double VectorAngle(complexM u, complexM v)
{
    const Extended nu = std::hypot(static_cast<Extended>(u.re), static_cast<Extended>(u.im));
    const Extended nv = std::hypot(static_cast<Extended>(v.re), static_cast<Extended>(v.im));
    // A vector without length has no direction. Counting it as 180 degrees puts it last when
    // AddSubPolygonByLine looks for the smallest angle.
    if (nu == 0 || nv == 0)
        return 180.0;
    Extended c = (static_cast<Extended>(u.re) * v.re + static_cast<Extended>(u.im) * v.im)
                 / (nu * nv);
    // Rounding can push the cosine of parallel vectors slightly past 1, where acos would return
    // NaN.
    c = std::clamp(c, Extended(-1), Extended(1));
    return static_cast<double>(std::abs(std::acos(c)) * 180 / std::numbers::pi_v<Extended>);
}

int IndexOfOrAppend(arofintM &list, int value)
{
    const auto it = std::find(list.begin(), list.end(), value);
    if (it != list.end())
        return static_cast<int>(it - list.begin());
    list.push_back(value);
    return static_cast<int>(list.size()) - 1;
}

bool PolygonsShareNode(int i, int j, int group, const AllSpolygon &polys)
{
    // A polygon counts as connected to itself even when its list is empty.
    if (i == j)
        return true;
    const arofintM &a = polys[group][i].nodes;
    for (int k : polys[group][j].nodes)
        if (listHolds(a, k))
            return true;
    return false;
}

void UncoupleNodeFromPolygon(int node, int sub, int group, Tnodes &nodes, AllSpolygon &polys)
{
    // Class 0 marks a node that occurs once in its group, so there is nobody to separate it from.
    // The classes must therefore be up to date before this call.
    if (nodes[node].topoclass == 0)
        return;
    SPolygon &grp = polys[group];
    bool shared = false;
    for (int s = 0; s < static_cast<int>(grp.size()) && !shared; ++s) {
        if (s == sub)
            continue;
        // For the frame this limits the search to the forward part; the backward repetition is not
        // a second user of the node.
        const int c = edgeRangeLast(polys, group, s);
        for (int k = 0; k <= c && !shared; ++k)
            shared = grp[s].nodes[k] == node;
    }
    if (!shared)
        return;
    arofintM &list = grp[sub].nodes;
    // Only the last occurrence within the edge range is redirected to the copy; an earlier one in
    // the same ring keeps the original node.
    int last = -1;
    for (int k = 0; k <= edgeRangeLast(polys, group, sub); ++k)
        if (list[k] == node)
            last = k;
    if (last < 0)
        return; // only the frame's backward part holds it: nothing to redirect
    // The copy leaves the frame while the original keeps its frame class for the polygons that
    // still use it. The topology class copied along is provisional until the caller regroups.
    tnode copy = nodes[node];
    copy.frameclass = 0;
    nodes.push_back(copy);
    list[last] = static_cast<int>(nodes.size()) - 1;
}

void RecomputeGroupClasses(int group, const AllSpolygon &polys, Tnodes &nodes,
                           bool resetFrameClass)
{
    // The same classes as NodeTopologyClass, from one pass over the group's edges.
    const SPolygon &grp = polys[group];
    std::vector<std::pair<int, int>> edges;
    std::vector<int> occurrences(nodes.size(), 0);
    std::vector<char> used(nodes.size(), 0), singleEdge(nodes.size(), 0);
    for (int s = 0; s < static_cast<int>(grp.size()); ++s) {
        for (int k : grp[s].nodes)
            used[k] = 1;
        const int c = edgeRangeLast(polys, group, s);
        for (int k = 0; k <= c; ++k)
            ++occurrences[grp[s].nodes[k]];
        forEachRangeEdge(grp[s].nodes, c, [&](int, int u, int v) {
            // The smaller index goes first, so an edge that two neighbours walk in opposite
            // directions gives the same pair and sorts together.
            edges.emplace_back(std::min(u, v), std::max(u, v));
        });
    }
    std::sort(edges.begin(), edges.end());
    for (std::size_t i = 0; i < edges.size();) {
        std::size_t j = i;
        while (j < edges.size() && edges[j] == edges[i])
            ++j;
        // An edge that occurs once lies on the outline of the group, and both its ends are outline
        // nodes.
        if (j - i == 1)
            singleEdge[edges[i].first] = singleEdge[edges[i].second] = 1;
        i = j;
    }
    for (std::size_t k = 0; k < nodes.size(); ++k) {
        if (!used[k])
            continue;
        // Class 2 is interior, 1 an outline node used more than once, 0 an outline node used once.
        // For triangles 0 1 2 and 2 1 3 only edge 1-2 is doubled: nodes 1 and 2 get class 1, nodes
        // 0 and 3 get class 0. Nodes that the group does not list keep their classes.
        nodes[k].topoclass = !singleEdge[k] ? 2 : (occurrences[k] > 1 ? 1 : 0);
        if (resetFrameClass)
            nodes[k].frameclass = 0;
    }
}

void RegroupConnected(int group, AllSpolygon &polys, Tnodes &nodes)
{
    if (!validGroup(group, polys))
        return;
    const int n = static_cast<int>(polys[group].size());
    // Sorted copies let two lists be compared in a single pass, while the rings themselves keep
    // their order.
    std::vector<arofintM> sorted(n);
    for (int i = 0; i < n; ++i) {
        sorted[i] = polys[group][i].nodes;
        std::sort(sorted[i].begin(), sorted[i].end());
    }
    auto share = [&](int i, int j) {
        const arofintM &a = sorted[i], &b = sorted[j];
        std::size_t p = 0, q = 0;
        while (p < a.size() && q < b.size()) {
            if (a[p] == b[q])
                return true;
            a[p] < b[q] ? ++p : ++q;
        }
        return false;
    };
    std::vector<int> label(n, -1);
    int labels = 0;
    for (int start = 0; start < n; ++start) {
        if (label[start] >= 0)
            continue;
        // This floods outward from one polygon: whatever shares a node with a labelled polygon
        // gets the same label, so two polygons can belong together through a chain of neighbours.
        std::vector<int> todo{start};
        label[start] = labels;
        while (!todo.empty()) {
            const int i = todo.back();
            todo.pop_back();
            for (int j = 0; j < n; ++j)
                if (label[j] < 0 && share(i, j)) {
                    label[j] = labels;
                    todo.push_back(j);
                }
        }
        ++labels;
    }
    const int firstNew = static_cast<int>(polys.size());
    if (labels > 1) {
        std::vector<SPolygon> parts(labels);
        for (int i = 0; i < n; ++i)
            parts[label[i]].push_back(std::move(polys[group][i]));
        // Label 0 is given to polygon 0, and the order within a part is kept. In group 0 the frame
        // therefore stays at position (0, 0), as isFramePolygon and the other frame code expect.
        polys[group] = std::move(parts[0]);
        for (int l = 1; l < labels; ++l)
            polys.push_back(std::move(parts[l]));
    }
    // Only group 0 keeps its frame classes. The groups split off are no longer attached to the
    // frame, so their nodes become free.
    RecomputeGroupClasses(group, polys, nodes, group != 0);
    for (int g = firstNew; g < static_cast<int>(polys.size()); ++g)
        RecomputeGroupClasses(g, polys, nodes, true);
}

void PruneFrameNodes(AllSpolygon &polys, Tnodes &nodes)
{
    // Nodes whose removal failed stay; the flags follow the renumbering.
    std::vector<char> kept(nodes.size(), 0);
    // One node is dealt with per pass, because a deletion renumbers the rest. Each pass removes a
    // node, marks one as kept or returns, so the loop ends.
    for (;;) {
        if (polys.empty() || polys[0].empty())
            return;
        const arofintM &f = polys[0][0].nodes;
        const int m = frameReturn(f);
        if (m < 0)
            return;
        int removable = -1;
        for (int pos = 0; pos < m && removable < 0; ++pos) {
            const int node = f[pos];
            // Nodes that also stand in the backward part belong to the outline itself. In 0 5 1 2
            // 3 0 3 2 1 only node 5 is a candidate, and it goes once no other polygon of group 0
            // lists it.
            if (kept[node] || std::find(f.begin() + m, f.end(), node) != f.end())
                continue;
            bool other = false;
            for (int s = 1; s < static_cast<int>(polys[0].size()) && !other; ++s)
                other = listHolds(polys[0][s].nodes, node);
            if (!other)
                removable = node;
        }
        if (removable < 0)
            return;
        // The flags are indexed by node, so the entry of a deleted node must go too, or later
        // flags would describe the wrong nodes.
        if (DeleteNode(removable, 0, polys, nodes))
            kept.erase(kept.begin() + removable);
        else
            kept[removable] = 1;
    }
}

// ---- Editing operations -----------------------------------------------------------------------

bool AddPolygonFromPoints(const arofcomplexM &pts, AllSpolygon &polys, Tnodes &nodes,
                          const PolygonDefaults &defaults)
{
    if (pts.size() < 3)
        return false;
    arofcomplexM ring = pts;
    NormalizeOrientation(ring);
    // The overlap test runs before the first node is appended, so a refusal leaves the model
    // unchanged.
    if (OverlapsExisting(ring, polys, nodes))
        return false;
    Polygon poly;
    for (const complexM &p : ring) {
        nodes.push_back(newNodeAt(p));
        poly.nodes.push_back(static_cast<int>(nodes.size()) - 1);
    }
    poly.props = defaults.slots;
    // The new polygon starts a group of its own with fresh nodes, even where a point coincides
    // with an existing node; JoinNodes can connect them afterwards.
    polys.push_back(SPolygon{std::move(poly)});
    return true;
}

bool CheckNewPolylinePoint(const arofcomplexM &pts, const AllSpolygon &polys, const Tnodes &nodes,
                           bool closing)
{
    // Only the newest point and the segment leading to it are tested. Call this after each added
    // point, because earlier segments are taken as already checked.
    const int n = static_cast<int>(pts.size());
    if (n == 0)
        return false;
    if (PointInOtherGroups(pts[n - 1], -1, polys, nodes))
        return false;
    if (n < 2)
        return true;
    if (SegmentCrossesOtherGroups(pts[n - 2], pts[n - 1], -1, nodes, polys))
        return false;
    if (n < 3)
        return true;
    if (LastSegmentCrosses(pts))
        return false;
    // Closing adds one more segment, from the last point back to the first, and it too must not
    // cross another group.
    if (closing)
        return !SegmentCrossesOtherGroups(pts[n - 1], pts[0], -1, nodes, polys);
    return true;
}

bool AddSubPolygonByLine(int a, int b, int group, bool reverse, Tnodes &nodes, AllSpolygon &polys,
                         const arofcomplexM &drawn, const PolygonDefaults &defaults)
{
    if (!validGroup(group, polys) || !validNode(a, nodes) || !validNode(b, nodes)
        || drawn.size() < 2)
        return false;
    arofcomplexM pts = drawn;
    // The ends are swapped together with the points, so the line still runs from a to b. Two
    // points enclose no area and have no orientation to correct.
    if (pts.size() >= 3 && PolygonOrientation(pts)) {
        std::swap(a, b);
        std::reverse(pts.begin(), pts.end());
    }
    // The walk below follows edges in one direction only, so exchanging the ends makes it take the
    // other way round the group's outline.
    if (reverse) {
        std::swap(a, b);
        std::reverse(pts.begin(), pts.end());
    }
    // The line must run from a to b. Points that start at b would be joined to the wrong nodes
    // and give a ring that crosses itself.
    const auto at = [&](complexM p, int k) {
        return std::hypot(p.re - nodes[k].x, p.im - nodes[k].z) <= 1e-6;
    };
    if (!at(pts.front(), a) || !at(pts.back(), b))
        return false;

    // Boundary walk from a to b along successor edges. A walk that makes more steps than the group
    // has edges repeats an edge and can never reach b.
    const SPolygon &grp = polys[group];
    int edgeCount = 0;
    for (int s = 0; s < static_cast<int>(grp.size()); ++s)
        edgeCount += edgeRangeLast(polys, group, s) + 1;
    struct Candidate {
        int node;
        double angle;
    };
    std::vector<Candidate> candidates;
    arofintM visited, path;
    int current = a;
    // The first direction to compare with is the drawn line itself, so at node a the walk takes
    // the outline edge closest to it.
    complexM reference = pts[1];
    for (int steps = 0; current != b; ++steps) {
        if (steps >= edgeCount)
            return false;
        candidates.clear();
        const complexM here = nodePoint(nodes[current]);
        for (int s = 0; s < static_cast<int>(grp.size()); ++s) {
            const arofintM &list = grp[s].nodes;
            const int c = edgeRangeLast(polys, group, s);
            for (int k = 0; k <= c; ++k) {
                if (list[k] != current)
                    continue;
                const int next = k < c ? list[k + 1] : list[0];
                // Interior nodes are not on the outline, and nodes chosen earlier at a branch are
                // not entered again. The last condition drops a neighbour just found through
                // another ring.
                if (nodes[next].topoclass == 2 || listHolds(visited, next)
                    || (!candidates.empty() && candidates.back().node == next))
                    continue;
                const complexM q = nodePoint(nodes[next]);
                candidates.push_back(
                    {next, VectorAngle({q.re - here.re, q.im - here.im},
                                       {reference.re - here.re, reference.im - here.im})});
            }
        }
        if (candidates.empty())
            return false;
        // The smallest angle to the reference wins. From (0, 0) with the reference at (1, 0), a
        // neighbour at (1, 1) scores 45 degrees and beats one at (0, 1) with 90.
        Candidate best = candidates[0];
        for (const Candidate &c : candidates)
            if (c.angle < best.angle)
                best = c;
        // Only choices made at a branch are remembered; where there is a single way on, there was
        // nothing to choose.
        if (candidates.size() >= 2)
            visited.push_back(best.node);
        if (best.node != b)
            path.push_back(best.node);
        // From the second step on, the reference is the node the walk came from, so the next edge
        // is the one that turns back most sharply towards it.
        reference = here;
        current = best.node;
    }

    // Build in place; a refusal below takes the new sub-polygon and nodes away again.
    const std::size_t oldCount = nodes.size();
    Polygon poly;
    poly.nodes.push_back(a);
    // The first and last drawn points are the existing nodes a and b, so only the points between
    // them become new nodes.
    for (std::size_t i = 1; i + 1 < pts.size(); ++i) {
        nodes.push_back(newNodeAt(pts[i]));
        poly.nodes.push_back(static_cast<int>(nodes.size()) - 1);
    }
    poly.nodes.push_back(b);
    // The ring goes along the line to b and returns over the outline. With a = 4, b = 7, new nodes
    // 10 and 11 and path 5 6, it reads 4 10 11 7 6 5.
    poly.nodes.insert(poly.nodes.end(), path.rbegin(), path.rend());
    // A two-point line between direct neighbours encloses nothing and ends here, as no ring has
    // been added yet.
    if (distinctCount(poly.nodes) < 3) {
        nodes.resize(oldCount);
        return false;
    }
    // Rings are stored in the orientation for which this test is false; CheckGroupGeometry refuses
    // a group with a ring turned the other way.
    if (NodePolygonOrientation(poly.nodes, nodes))
        std::reverse(poly.nodes.begin(), poly.nodes.end());
    poly.props = defaults.slots;
    SPolygon &target = polys[group];
    target.push_back(std::move(poly));
    // This may only run while the new polygon is last in its group and the new nodes are last in
    // the node list, so nothing may be appended before the checks are done.
    const auto refuse = [&] {
        target.pop_back();
        nodes.resize(oldCount);
        return false;
    };
    for (int j = 0; j < static_cast<int>(polys.size()); ++j)
        if (GroupsNest(group, j, polys, nodes))
            return refuse();
    // The first-node test misses polygons whose nodes all lie on the new ring (pieces left by
    // uncoupling, or the group's own sub-polygons when the walk went round the far side).
    if (groupOverlapsOthers(group, polys, nodes))
        return refuse();
    const arofcomplexM ring = NodesToPoints(target.back().nodes, nodes);
    // The loop stops before the last entry, which is the new ring itself. The existing siblings
    // were not covered by groupOverlapsOthers.
    for (int s = 0; s + 1 < static_cast<int>(target.size()); ++s)
        if (!isFramePolygon(group, s)
            && ringEntersRing(NodesToPoints(target[s].nodes, nodes), ring))
            return refuse();
    RecomputeGroupClasses(group, polys, nodes);
    return true;
}

Expected<bool> DividePolygon(int a, int b, int group, AllSpolygon &polys, Tnodes &nodes, int &id)
{
    id = -1;
    if (!validGroup(group, polys) || !validNode(a, nodes) || !validNode(b, nodes))
        return false;
    SPolygon &grp = polys[group];
    const complexM mid{(nodes[a].x + nodes[b].x) / 2, (nodes[a].z + nodes[b].z) / 2};
    int cand = -1;
    for (int s = 0; s < static_cast<int>(grp.size()); ++s) {
        const arofintM &list = grp[s].nodes;
        // Several polygons can hold both ends. The one containing the middle of the chord is
        // preferred; otherwise the last one found remains the candidate and the midpoint test
        // further down refuses it.
        if (std::count_if(list.begin(), list.end(), [&](int k) { return k == a || k == b; }) == 2) {
            cand = s;
            if (PointInPolygonByNodes(mid, list, nodes))
                break;
        }
    }
    if (cand < 0)
        return false;
    // The id is read before any change, so an unreadable one leaves the model as it was. From here
    // on the caller gets the candidate's id even if the division is refused.
    const auto slot = PropToInt(grp[cand].props[0]);
    if (!slot)
        return Unexpected(slot.error());
    id = *slot;

    const arofintM list = grp[cand].nodes;
    const int n = static_cast<int>(list.size());
    for (int k = 0; k < n; ++k) {
        // Ends that are already neighbours would leave one half with only two nodes.
        const int u = list[k], v = list[(k + 1) % n];
        if ((u == a && v == b) || (u == b && v == a))
            return false;
    }
    if (ChordCrossesPolygon(a, b, group, cand, nodes, polys)
        || !PointInPolygonByNodes(mid, list, nodes))
        return false;

    const auto isEnd = [&](int k) { return k == a || k == b; };
    const int o = static_cast<int>(std::find_if(list.begin(), list.end(), isEnd) - list.begin());
    Polygon first, second;
    first.props = second.props = grp[cand].props;
    // Both halves inherit the other properties but not the id, which the caller receives
    // separately.
    first.props[0] = second.props[0] = -1;
    int k = o;
    first.nodes.push_back(list[k]);
    // The walk goes from one end to the other and then on to the start, so both halves contain
    // both ends. Ring 0 1 2 3 4 cut from 1 to 3 gives 1 2 3 and 3 4 0 1.
    do {
        k = (k + 1) % n;
        first.nodes.push_back(list[k]);
    } while (!isEnd(list[k]));
    second.nodes.push_back(list[k]);
    do {
        k = (k + 1) % n;
        second.nodes.push_back(list[k]);
    } while (!isEnd(list[k]));

    // The halves are appended before the old polygon is erased, so cand still points to it.
    // Sub-polygons after it move down by one, and sub indices held by callers must be looked up
    // again.
    grp.push_back(std::move(first));
    grp.push_back(std::move(second));
    grp.erase(grp.begin() + cand);
    RecomputeGroupClasses(group, polys, nodes);
    return true;
}

bool InsertNodeOnEdge(int a, int b, int group, complexM p, AllSpolygon &polys, Tnodes &nodes,
                      double sx, double sz, const PolyPixelConversion &px)
{
    if (!validGroup(group, polys) || !validNode(a, nodes) || !validNode(b, nodes))
        return false;
    const complexM pa = nodePoint(nodes[a]), pb = nodePoint(nodes[b]);
    // A node this close to an end would leave an edge of almost no length, so the call is refused.
    if (std::hypot(p.re - pa.re, p.im - pa.im) < 1e-4
        || std::hypot(p.re - pb.re, p.im - pb.im) < 1e-4)
        return false;
    SnapPointToSegment(p, pa, pb, sx, sz, px);

    SPolygon &grp = polys[group];
    std::vector<int> at(grp.size(), -1);
    bool any = false;
    for (int s = 0; s < static_cast<int>(grp.size()); ++s) {
        forEachRangeEdge(grp[s].nodes, edgeRangeLast(polys, group, s), [&](int k, int u, int v) {
            // Either direction matches, because neighbours list a shared edge in opposite order.
            // The position after the edge's start also suits the closing edge: in 4 5 6 the edge
            // 6-4 puts the new node at position 3, behind 6.
            if (at[s] < 0 && ((u == a && v == b) || (u == b && v == a)))
                at[s] = k + 1;
        });
        any = any || at[s] >= 0;
    }
    // A node that no ring lists would dangle: without the edge nothing is inserted.
    if (!any)
        return false;
    nodes.push_back(newNodeAt(p));
    const int added = static_cast<int>(nodes.size()) - 1;
    // Every polygon of the group with this edge gets the same node, so a shared edge remains
    // shared on both sides.
    for (int s = 0; s < static_cast<int>(grp.size()); ++s)
        if (at[s] >= 0)
            grp[s].nodes.insert(grp[s].nodes.begin() + at[s], added);
    RecomputeGroupClasses(group, polys, nodes);
    return true;
}

bool JoinNodes(int a, int b, int groupA, int groupB, AllSpolygon &polys, Tnodes &nodes)
{
    // Node a is merged into b and disappears, while b keeps its position. A node a that another
    // group also lists is refused, because removing it would leave that group with a wrong index.
    if (!validNode(a, nodes) || !validNode(b, nodes) || !validGroup(groupA, polys)
        || !validGroup(groupB, polys) || a == b || usedOutsideGroup(a, groupA, polys))
        return false;
    int target = groupA;
    if (groupA != groupB) {
        // Joining an interior node would change nothing: that is a refusal, not a success.
        if (nodes[a].topoclass >= 2 || nodes[b].topoclass >= 2)
            return false;
        for (Polygon &p : polys[groupA])
            std::replace(p.nodes.begin(), p.nodes.end(), a, b);
        // The replacement has to come first: removeNode needs lists that no longer hold a.
        removeNode(a, polys, nodes);
        int from = groupA, into = groupB;
        if (from == 0)
            std::swap(from, into); // group 0 holds the frame and always survives
        for (Polygon &p : polys[from])
            polys[into].push_back(p);
        polys.erase(polys.begin() + from);
        // Erasing a group moves the later ones down: with from 1 and into 3 the merged group ends
        // up at 2.
        target = into > from ? into - 1 : into;
    } else {
        // Rings may shrink too far during the merge, so a copy is edited and a refusal can simply
        // drop it.
        SPolygon grp = polys[groupA];
        bool restart = true;
        while (restart) {
            restart = false;
            for (Polygon &p : grp) {
                const int n = static_cast<int>(p.nodes.size());
                for (int k = 0; k < n; ++k) {
                    if (p.nodes[k] != a)
                        continue;
                    p.nodes[k] = b;
                    // When a and b were neighbours, b now stands next to itself and one entry must
                    // go: joining 5 to 6 in 4 5 6 7 gives 4 6 6 7 and then 4 6 7. The scan starts
                    // over because the erasure shifted the positions.
                    if (p.nodes[(k + n - 1) % n] == b || p.nodes[(k + 1) % n] == b) {
                        if (n == 1)
                            continue;
                        p.nodes.erase(p.nodes.begin() + k);
                        restart = true;
                        break;
                    }
                }
                if (restart)
                    break;
            }
        }
        // A ring left with fewer than three distinct nodes would be no polygon.
        for (const Polygon &p : grp)
            if (distinctCount(p.nodes) < 3)
                return false;
        polys[groupA] = std::move(grp);
        removeNode(a, polys, nodes);
    }
    RecomputeGroupClasses(target, polys, nodes);
    return true;
}

bool DeleteNode(int node, int group, AllSpolygon &polys, Tnodes &nodes)
{
    // Corners are refused because the box hangs on them, and nodes listed by another group because
    // that group would be left with a wrong index.
    if (!validNode(node, nodes) || !validGroup(group, polys) || usedOutsideGroup(node, group, polys)
        || isFrameCorner(node, polys))
        return false;
    // Until its checks pass the deletion changes only node lists and nodes: keep those.
    std::vector<ararofintM> lists(polys.size());
    for (std::size_t g = 0; g < polys.size(); ++g)
        for (const Polygon &p : polys[g])
            lists[g].push_back(p.nodes);
    Tnodes kept = nodes;
    if (deleteNodeInPlace(node, group, polys, nodes))
        return true;
    // Groups are only split once the deletion can no longer fail, so here the model still has the
    // same groups and polygons as the saved lists.
    for (std::size_t g = 0; g < polys.size(); ++g)
        for (std::size_t s = 0; s < polys[g].size(); ++s)
            polys[g][s].nodes = std::move(lists[g][s]);
    nodes = std::move(kept);
    return false;
}

bool DeleteSubPolygon(int sub, int group, AllSpolygon &polys, Tnodes &nodes)
{
    // The frame polygon is the model box itself and cannot be deleted.
    if (!validSub(group, sub, polys) || isFramePolygon(group, sub))
        return false;
    const arofintM mine = distinctInOrder(polys[group][sub].nodes);
    arofintM onlyMine;
    for (int k : mine) {
        int count = 0;
        for (int s = 0; s < static_cast<int>(polys[group].size()); ++s) {
            const int c = edgeRangeLast(polys, group, s);
            const arofintM &list = polys[group][s].nodes;
            if (std::find(list.begin(), list.begin() + (c + 1), k) != list.begin() + (c + 1))
                ++count;
        }
        // Nodes used by this polygon alone go with it. A node that the frame's forward part also
        // lists counts twice and stays for now; PruneFrameNodes decides about it at the end.
        if (count == 1)
            onlyMine.push_back(k);
    }
    polys[group].erase(polys[group].begin() + sub);
    // Removal runs from the highest index down, so the indices still waiting stay valid: with 2, 6
    // and 9 the order is 9, 6, 2.
    std::sort(onlyMine.rbegin(), onlyMine.rend());
    for (int k : onlyMine)
        removeNode(k, polys, nodes);
    polys.erase(std::remove_if(polys.begin(), polys.end(),
                               [](const SPolygon &g) { return g.empty(); }),
                polys.end());
    // If the group became empty and was erased, this index now names the following group or none
    // at all; the range check in RegroupConnected covers the second case.
    RegroupConnected(group, polys, nodes);
    PruneFrameNodes(polys, nodes);
    return true;
}

bool UncoupleNode(int node, int group, AllSpolygon &polys, Tnodes &nodes)
{
    if (!validNode(node, nodes) || !validGroup(group, polys) || nodes[node].topoclass == 0)
        return false;
    bool first = true;
    SPolygon &grp = polys[group];
    for (int s = 0; s < static_cast<int>(grp.size()); ++s) {
        const int c = edgeRangeLast(polys, group, s);
        for (int k = 0; k <= c; ++k) {
            if (grp[s].nodes[k] != node)
                continue;
            // The first occurrence keeps the original node and each later one gets a copy at the
            // same place, so three users end with the original and two copies. In group 0 the
            // frame comes first and therefore keeps the node that carries the frame class.
            if (first) {
                first = false;
                continue;
            }
            tnode copy = nodes[node];
            copy.frameclass = 0;
            nodes.push_back(copy);
            grp[s].nodes[k] = static_cast<int>(nodes.size()) - 1;
        }
    }
    // Once the links are cut, polygons that share no other node move into groups of their own.
    RegroupConnected(group, polys, nodes);
    PruneFrameNodes(polys, nodes);
    return true;
}

bool UncoupleSubPolygon(int sub, int group, AllSpolygon &polys, Tnodes &nodes)
{
    // The frame polygon keeps its outline listed forward and backward; it is never detached.
    if (!validSub(group, sub, polys) || isFramePolygon(group, sub))
        return false;
    // Entries are replaced during the loop but the list never changes length, so walking it by
    // position is sound. Nodes that no other polygon of the group uses are left alone.
    for (std::size_t k = 0; k < polys[group][sub].nodes.size(); ++k)
        UncoupleNodeFromPolygon(polys[group][sub].nodes[k], sub, group, nodes, polys);
    RegroupConnected(group, polys, nodes);
    PruneFrameNodes(polys, nodes);
    return true;
}

bool CheckGroupGeometry(const arofintM &moved, int group, const AllSpolygon &polys, bool chord,
                        int mode, const Tnodes &nodes)
{
    if (!validGroup(group, polys))
        return false;
    const SPolygon &grp = polys[group];
    // A ring whose orientation has flipped was turned inside out by the move.
    for (int s = 0; s < static_cast<int>(grp.size()); ++s)
        if (!isFramePolygon(group, s) && NodePolygonOrientation(grp[s].nodes, nodes))
            return false;
    bool bad = false;
    for (const Polygon &p : grp) {
        forEachRingEdge(p.nodes, [&](int, int u, int v) {
            // Only edges with at least one moved end can have gained a crossing, so the others are
            // skipped.
            if (bad || (!listHolds(moved, u) && !listHolds(moved, v)))
                return;
            // With a mode other than 0, edges touching an interior node are not tested for
            // crossings.
            if (mode != 0 && (nodes[u].topoclass >= 2 || nodes[v].topoclass >= 2))
                return;
            // Crossings inside the own group are only looked for on request or in mode 0. The test
            // against other groups follows in either case, unless a crossing has already been
            // found.
            if ((chord || mode == 0) && ChordCrossesGroup(u, v, group, nodes, polys))
                bad = true;
            else if (SegmentCrossesOtherGroups(nodePoint(nodes[u]), nodePoint(nodes[v]), group,
                                               nodes, polys))
                bad = true;
        });
        if (bad)
            return false;
    }
    for (int j = 0; j < static_cast<int>(polys.size()); ++j)
        if (GroupsNest(group, j, polys, nodes))
            return false;
    return !groupOverlapsOthers(group, polys, nodes);
}

// ---- Queries for the chart --------------------------------------------------------------------

Expected<void> CollectPolygonIdsOfNodes(const arofintM &nodeList, int group,
                                        const AllSpolygon &polys, const Tnodes &nodes,
                                        PolygonIdLists &out)
{
    if (!validGroup(group, polys))
        return {};
    // The ids are gathered in a copy, so a property that holds no number leaves out untouched
    // instead of half filled. An id that out already holds is not added again.
    PolygonIdLists r = out;
    for (int s = 0; s < static_cast<int>(polys[group].size()); ++s) {
        const arofintM &list = polys[group][s].nodes;
        if (!std::any_of(nodeList.begin(), nodeList.end(),
                         [&](int k) { return listHolds(list, k); }))
            continue;
        if (auto e = appendId(group, s, polys, r, true); !e)
            return e;
    }
    out = std::move(r);
    return {};
}

Expected<void> CollectGroupPolygonIds(int group, const AllSpolygon &polys, const Tnodes &nodes,
                                      PolygonIdLists &out)
{
    if (!validGroup(group, polys))
        return {};
    PolygonIdLists r = out;
    // Unlike the collection by nodes, this one keeps repeated ids, so each sub-polygon has its own
    // entry.
    for (int s = 0; s < static_cast<int>(polys[group].size()); ++s)
        if (auto e = appendId(group, s, polys, r, false); !e)
            return e;
    out = std::move(r);
    return {};
}

Expected<void> CollectPolygonId(int group, int sub, const AllSpolygon &polys, const Tnodes &nodes,
                                PolygonIdLists &out)
{
    // An index out of range, or a sub of -1, counts as nothing selected and not as an error.
    if (sub == -1 || !validSub(group, sub, polys))
        return {};
    return appendId(group, sub, polys, out, false);
}

bool FindGroupOfNode(int node, const AllSpolygon &polys, const Tnodes &nodes, int &group)
{
    // The lowest group that lists the node is reported. Without a match group keeps its old value,
    // so the result must be checked first.
    for (int g = 0; g < static_cast<int>(polys.size()); ++g)
        for (const Polygon &p : polys[g])
            if (listHolds(p.nodes, node)) {
                group = g;
                return true;
            }
    return false;
}

GroupNodes NodesOfGroup(bool freeOnly, int group, const AllSpolygon &polys, const Tnodes &nodes)
{
    if (!validGroup(group, polys))
        return {};
    arofintM all;
    for (const Polygon &p : polys[group])
        all.insert(all.end(), p.nodes.begin(), p.nodes.end());
    // Nodes shared by several sub-polygons come out once, in order of first appearance.
    return collectNodes(freeOnly, all, nodes);
}

GroupNodes NodesOfSubPolygon(bool freeOnly, int group, int sub, const Tnodes &nodes,
                             const AllSpolygon &polys)
{
    if (!validSub(group, sub, polys))
        return {};
    return collectNodes(freeOnly, polys[group][sub].nodes, nodes);
}

} // namespace kestrane
