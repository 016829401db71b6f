/*
 * Geometric tests and nearest searches for polygons given as points or as lists of node indices.
 * The model tests reduce to two primitives, SegmentsIntersect and the even-odd test in
 * pointInRing. Loops over edges ask edgeRangeLast where to stop, because the frame's list runs
 * round its ring twice. The searches choose by distance in pixels, so their tolerances look the
 * same at any zoom. Nothing is kept between calls, and node indices are used unchecked, so the
 * lists must be valid.
 */
#include "survey/polygon/polygon_geometry.h"

#include <algorithm>
#include <cmath>

#include "numerics/interpolation.h"

namespace kestrane {

namespace {

complexM nodePoint(const tnode &n) { return {n.x, n.z}; }

// The even-odd test over vertex(0) .. vertex(n - 1). Templated so that node lists need no point
// copy.
template <typename Vertex>
bool pointInRing(complexM p, std::size_t n, Vertex vertex, VertexRule rule = VertexRule::Outside)
{
    if (n == 0)
        return false;
    // Under this rule a point within 1e-10 of a vertex in both coordinates is outside at once,
    // before any crossing is counted.
    if (rule == VertexRule::Outside) {
        for (std::size_t i = 0; i < n; ++i) {
            const complexM v = vertex(i);
            if (std::abs(v.re - p.re) < 1e-10 && std::abs(v.im - p.im) < 1e-10)
                return false;
        }
    }
    bool inside = false;
    for (std::size_t i = 0, j = n - 1; i < n; j = i++) {
        const complexM a = vertex(i), b = vertex(j);
        // Each edge includes its lower end and excludes its upper one, so a vertex level with p is
        // not counted twice where the outline passes through. Horizontal edges never qualify,
        // which also keeps the division below away from zero.
        if ((a.im <= p.im && p.im < b.im) || (b.im <= p.im && p.im < a.im)) {
            const double x = a.re + (b.re - a.re) * (p.im - a.im) / (b.im - a.im);
            // Counts crossings to the right of p. In the square from (0, 0) to (4, 4), p = (1, 2)
            // has crossings at x = 4 and x = 0; only the first counts, so p is inside.
            if (x > p.re)
                inside = !inside;
        }
    }
    return inside;
}

double pixelDistance(complexM p, complexM q, const PolyPixelConversion &px)
{
    return std::hypot(px.PolyXToPixel(p.re) - px.PolyXToPixel(q.re),
                      px.PolyZToPixel(p.im) - px.PolyZToPixel(q.im));
}

bool isBoundaryEdge(int a, int b, const Tnodes &nodes)
{
    return nodes[a].topoclass < 2 && nodes[b].topoclass < 2;
}

// Does the segment cross an edge of the group's edge ranges whose ends are both boundary nodes?
bool segmentCrossesBoundaryOf(complexM p0, complexM p1, const SPolygon &grp, int group,
                              const Tnodes &nodes)
{
    for (int s = 0; s < static_cast<int>(grp.size()); ++s) {
        const arofintM &list = grp[s].nodes;
        // The callback cannot end the walk over the edges, so the flag makes it skip the remaining
        // tests after the first hit.
        bool hit = false;
        forEachRangeEdge(list, edgeRangeLast(list, isFramePolygon(group, s)),
                         [&](int, int u, int v) {
                             if (!hit && isBoundaryEdge(u, v, nodes)
                                 && SegmentsIntersect(p0, p1, nodePoint(nodes[u]),
                                                      nodePoint(nodes[v])))
                                 hit = true;
                         });
        if (hit)
            return true;
    }
    return false;
}

// Does chord a-b cross an edge of the list (given range) that has neither a nor b as an end?
bool chordCrossesEdges(int a, int b, const arofintM &list, int c, const Tnodes &nodes)
{
    bool hit = false;
    // Edges that end in a or b meet the chord at a shared node, which is no crossing.
    forEachRangeEdge(list, c, [&](int, int u, int v) {
        if (!hit && u != a && u != b && v != a && v != b
            && NodeSegmentsIntersect(a, b, u, v, nodes))
            hit = true;
    });
    return hit;
}

NearestEdge nearestEdge(complexM p, const Tnodes &nodes, const AllSpolygon &polys,
                        const PolyPixelConversion &px, bool boundaryOnly)
{
    NearestEdge r;
    double best = 1e30;
    for (int g = 0; g < static_cast<int>(polys.size()); ++g) {
        for (int s = 0; s < static_cast<int>(polys[g].size()); ++s) {
            const arofintM &list = polys[g][s].nodes;
            forEachRangeEdge(list, edgeRangeLast(list, isFramePolygon(g, s)),
                             [&](int, int u, int v) {
                                 if (boundaryOnly && !isBoundaryEdge(u, v, nodes))
                                     return;
                                 const double d = PixelDistanceToSegment(
                                     p, nodePoint(nodes[u]), nodePoint(nodes[v]), px);
                                 // On equal distances the first edge met wins, so groups and
                                 // polygons with lower indices take precedence.
                                 if (d < best) {
                                     best = d;
                                     r.group = g;
                                     r.first = u;
                                     r.second = v;
                                 }
                             });
        }
    }
    r.distance = best;
    if (r.first < 0)
        return r; // no edge at all: a model without its frame
    const double tolerance = boundaryOnly ? 7.0 : 2.0;
    const complexM a = nodePoint(nodes[r.first]);
    const complexM b = nodePoint(nodes[r.second]);
    const double d = pixelDistance(p, b, px);
    const double e = pixelDistance(p, a, px);
    // The nearer end of the edge is reported only within the tolerance, otherwise -1. If both ends
    // are equally far, the first is taken.
    if (d < e)
        r.node = d < tolerance ? r.second : -1;
    else
        r.node = e < tolerance ? r.first : -1;
    const double nearer = std::min(d, e);
    // min / length < 0.1 written without the division: an edge of zero length never snaps.
    r.snap = nearer < tolerance && nearer < 0.1 * pixelDistance(a, b, px);
    // After a snap on the boundary the distance refers to the node, no longer to the edge.
    if (boundaryOnly && r.snap)
        r.distance = nearer;
    return r;
}

} // namespace

// ---- Edge range -------------------------------------------------------------------------------

int edgeRangeLast(const arofintM &nodes, bool isFrame)
{
    // Returns the last position at which an edge starts. In an ordinary list that is the last
    // entry, whose edge closes the ring; an empty list gives -1.
    const int last = static_cast<int>(nodes.size()) - 1;
    if (!isFrame)
        return last;
    // Finds the seam from the end. For 0 1 2 3 0 3 2 1 the first node repeats at 4, so the result
    // is 3 and the edges are 0-1, 1-2, 2-3 and 3-0, each once. Without a repeat there are no
    // edges.
    for (int k = last - 1; k >= 0; --k)
        if (nodes[k + 1] == nodes[0])
            return k;
    return -1;
}

int edgeRangeLast(const AllSpolygon &polys, int group, int sub)
{
    return edgeRangeLast(polys[group][sub].nodes, isFramePolygon(group, sub));
}

// ---- Predicates on points ---------------------------------------------------------------------

bool SegmentsIntersect(complexM p1, complexM p2, complexM q1, complexM q2)
{
    // Cheap rejection first: segments whose bounding boxes are apart cannot meet.
    if (std::min(q1.re, q2.re) > std::max(p1.re, p2.re)
        || std::max(q1.re, q2.re) < std::min(p1.re, p2.re))
        return false;
    if (std::min(q1.im, q2.im) > std::max(p1.im, p2.im)
        || std::max(q1.im, q2.im) < std::min(p1.im, p2.im))
        return false;
    // A common end point is no crossing, which lets callers test neighbouring segments. The
    // comparison is exact, without a tolerance.
    if (p1 == q1 || p1 == q2 || p2 == q1 || p2 == q2)
        return false;
    const double dx = p2.re - p1.re, dz = p2.im - p1.im;
    // s has one constant value along the line through p1 and p2, so comparing with sp tells on
    // which side a point lies. For (0, 0)-(4, 4) against (0, 4)-(4, 0), s is 16 and -16 around sp
    // = 0, so the ends of q lie on different sides; the second test then does the same with the
    // roles exchanged.
    auto s = [&](complexM x) { return dx * x.im - dz * x.re; };
    const double sp = s(p1);
    // A point exactly on the line counts with the larger side. Segments on one common line
    // therefore give equal answers and do not intersect.
    if ((s(q1) < sp) == (s(q2) < sp))
        return false;
    const double ex = q2.re - q1.re, ez = q2.im - q1.im;
    auto t = [&](complexM x) { return ex * x.im - ez * x.re; };
    const double tq = t(q1);
    return (t(p1) < tq) != (t(p2) < tq);
}

bool PointInPolygon(complexM p, const arofcomplexM &pts, VertexRule rule)
{
    return pointInRing(p, pts.size(), [&](std::size_t i) { return pts[i]; }, rule);
}

arofcomplexM NodesToPoints(const arofintM &list, const Tnodes &nodes)
{
    arofcomplexM pts;
    pts.reserve(list.size());
    for (int k : list)
        pts.push_back(nodePoint(nodes[k]));
    return pts;
}

// Goes through the complete list, not the edge range. In the frame's list as CreateModelFrame
// builds it, each edge occurs twice and the crossings cancel, so no point is inside the frame by
// this test.
bool PointInPolygonByNodes(complexM p, const arofintM &list, const Tnodes &nodes)
{
    return pointInRing(p, list.size(), [&](std::size_t i) { return nodePoint(nodes[list[i]]); });
}

bool PolygonOrientation(const arofcomplexM &pts)
{
    const std::size_t n = pts.size();
    double sum = 0.0;
    for (std::size_t i = 0; i < n; ++i) {
        const complexM &a = pts[i], &b = pts[(i + 1) % n], &c = pts[(i + 2) % n];
        // Only triangles whose centroid lies inside are added, which leaves out those cut off at
        // inward corners, whose sign is opposite.
        const complexM centroid{(a.re + b.re + c.re) / 3.0, (a.im + b.im + c.im) / 3.0};
        if (PointInPolygon(centroid, pts))
            sum += 0.5 * ((b.im - c.im) * a.re + (c.im - a.im) * b.re + (a.im - b.im) * c.re);
    }
    // True means clockwise when im is drawn upwards. The square (0, 0), (1, 0), (1, 1), (0, 1)
    // sums four triangles of 0.5 to 2 and gives false; reversed it gives true. The sum serves for
    // its sign only, as the triangles overlap. No points, or no area, also give true.
    return sum <= 0.0;
}

bool NodePolygonOrientation(const arofintM &list, const Tnodes &nodes)
{
    return PolygonOrientation(NodesToPoints(list, nodes));
}

// Afterwards the sum in PolygonOrientation is positive, except for points without area, which are
// reversed on each call.
void NormalizeOrientation(arofcomplexM &pts)
{
    if (PolygonOrientation(pts))
        std::reverse(pts.begin(), pts.end());
}

bool IsSimplePolygon(const arofcomplexM &pts)
{
    const int n = static_cast<int>(pts.size());
    // Up to three points there are no two edges without a common vertex, so nothing can cross.
    if (n - 1 <= 2)
        return true;
    for (int i = 0; i < n; ++i) {
        const int i1 = (i + 1) % n;
        for (int j = i + 1; j < n; ++j) {
            const int j1 = (j + 1) % n;
            if (j == i1 || j1 == i)
                continue; // neighbouring edges share a vertex
            if (SegmentsIntersect(pts[i], pts[i1], pts[j], pts[j1]))
                return false;
        }
    }
    return true;
}

bool IsSimplePolyline(const arofcomplexM &pts)
{
    const int n = static_cast<int>(pts.size());
    if (n - 1 <= 2)
        return true;
    // The line is not closed: no segment joins the last point to the first. Starting j at i + 2
    // leaves out the neighbour that shares a point.
    for (int i = 0; i + 1 < n; ++i)
        for (int j = i + 2; j + 1 < n; ++j)
            if (SegmentsIntersect(pts[i], pts[i + 1], pts[j], pts[j + 1]))
                return false;
    return true;
}

// Tests just the newest segment, which is enough when the line was free of crossings before its
// last point was added. With fewer than three points the result is false.
bool LastSegmentCrosses(const arofcomplexM &pts)
{
    const int n = static_cast<int>(pts.size());
    for (int i = 0; i <= n - 3; ++i)
        if (SegmentsIntersect(pts[n - 2], pts[n - 1], pts[i], pts[i + 1]))
            return true;
    return false;
}

// ---- Predicates on the model ------------------------------------------------------------------

bool NodeSegmentsIntersect(int a, int b, int c, int d, const Tnodes &nodes)
{
    return SegmentsIntersect(nodePoint(nodes[a]), nodePoint(nodes[b]), nodePoint(nodes[c]),
                             nodePoint(nodes[d]));
}

bool SegmentCrossesGroupBoundary(complexM p0, complexM p1, int group, const Tnodes &nodes,
                                 const AllSpolygon &polys)
{
    return segmentCrossesBoundaryOf(p0, p1, polys[group], group, nodes);
}

bool SegmentCrossesOtherGroups(complexM p0, complexM p1, int skipGroup, const Tnodes &nodes,
                               const AllSpolygon &polys)
{
    // A skipGroup that is no valid index, such as -1, leaves no group out.
    for (int g = 0; g < static_cast<int>(polys.size()); ++g)
        if (g != skipGroup && segmentCrossesBoundaryOf(p0, p1, polys[g], g, nodes))
            return true;
    return false;
}

bool PointInOtherGroups(complexM p, int skipGroup, const AllSpolygon &polys, const Tnodes &nodes)
{
    for (int g = 0; g < static_cast<int>(polys.size()); ++g) {
        if (g == skipGroup)
            continue;
        for (const Polygon &poly : polys[g])
            if (PointInPolygonByNodes(p, poly.nodes, nodes))
                return true;
    }
    return false;
}

bool GroupsNest(int g1, int g2, const AllSpolygon &polys, const Tnodes &nodes)
{
    if (g1 == g2)
        return false;
    // Tests a single node, the first of the inner group's first polygon. That decides nesting only
    // if the outlines do not cross each other. Both directions are tried because either group may
    // be the outer one.
    auto firstInside = [&](int inner, int outer) {
        const SPolygon &in = polys[inner];
        if (in.empty() || in[0].nodes.empty())
            return false;
        const complexM p = nodePoint(nodes[in[0].nodes[0]]);
        for (const Polygon &poly : polys[outer])
            if (PointInPolygonByNodes(p, poly.nodes, nodes))
                return true;
        return false;
    };
    return firstInside(g1, g2) || firstInside(g2, g1);
}

bool ChordCrossesGroup(int a, int b, int group, const Tnodes &nodes, const AllSpolygon &polys)
{
    const SPolygon &grp = polys[group];
    for (int s = 0; s < static_cast<int>(grp.size()); ++s)
        if (chordCrossesEdges(a, b, grp[s].nodes, edgeRangeLast(polys, group, s), nodes))
            return true;
    return false;
}

bool ChordCrossesListed(int a, int b, const points &pairs, const Tnodes &nodes,
                        const AllSpolygon &polys)
{
    // Each pair holds the group in x and the position within the group in y; both must exist.
    for (const IntPoint &gs : pairs)
        if (chordCrossesEdges(a, b, polys[gs.x][gs.y].nodes, edgeRangeLast(polys, gs.x, gs.y),
                              nodes))
            return true;
    return false;
}

bool ChordCrossesPolygon(int a, int b, int group, int sub, const Tnodes &nodes,
                         const AllSpolygon &polys)
{
    const arofintM &list = polys[group][sub].nodes;
    // Covers the whole list including the closing edge, without the shortened range used for the
    // frame elsewhere.
    return chordCrossesEdges(a, b, list, static_cast<int>(list.size()) - 1, nodes);
}

// Returns 2 for a node whose edges all occur twice in the group, 1 for another node listed more
// than once, and 0 otherwise. With the triangles 0 1 2 and 0 2 3, edge 0-2 occurs twice but 0-1
// and 0-3 once, so node 0 gets 1 and node 1 gets 0.
int NodeTopologyClass(int node, int group, const AllSpolygon &polys, const Tnodes &nodes)
{
    struct SeenEdge {
        int u, v;
        bool twice;
    };
    std::vector<SeenEdge> edges;
    const SPolygon &grp = polys[group];
    for (int s = 0; s < static_cast<int>(grp.size()); ++s)
        forEachRangeEdge(grp[s].nodes, edgeRangeLast(polys, group, s), [&](int, int u, int v) {
            if (u != node && v != node)
                return;
            // Direction is ignored, since polygons sharing an edge may run along it in opposite
            // directions.
            for (SeenEdge &e : edges)
                if ((e.u == u && e.v == v) || (e.u == v && e.v == u)) {
                    e.twice = true;
                    return;
                }
            edges.push_back({u, v, false});
        });
    // Also true when no edge was found, so a node that the group does not use gets 2.
    if (std::all_of(edges.begin(), edges.end(), [](const SeenEdge &e) { return e.twice; }))
        return 2;
    int count = 0;
    for (int s = 0; s < static_cast<int>(grp.size()); ++s) {
        // Counting within the edge range keeps the frame's backward part from making each of its
        // nodes appear repeated.
        const int c = edgeRangeLast(polys, group, s);
        for (int k = 0; k <= c; ++k)
            if (grp[s].nodes[k] == node)
                ++count;
    }
    return count > 1 ? 1 : 0;
}

IntPoint FindPolygonAtPoint(const AllSpolygon &polys, const Tnodes &nodes, complexM p)
{
    // The first match wins where polygons overlap. The frame is skipped, so a point in no other
    // polygon gives -1 for both values.
    for (int g = 0; g < static_cast<int>(polys.size()); ++g)
        for (int s = 0; s < static_cast<int>(polys[g].size()); ++s)
            if (!isFramePolygon(g, s) && PointInPolygonByNodes(p, polys[g][s].nodes, nodes))
                return {g, s};
    return {-1, -1};
}

// ---- Searches with pixel tolerances -----------------------------------------------------------

NearestNode FindNearestNode(complexM p, const Tnodes &nodes, const PolyPixelConversion &px)
{
    NearestNode r;
    double best = 1e80;
    double bestModel = 1e80;
    const double ppx = px.PolyXToPixel(p.re), ppz = px.PolyZToPixel(p.im);
    for (int k = 0; k < static_cast<int>(nodes.size()); ++k) {
        const tnode &n = nodes[k];
        const double hx = px.PolyXToPixel(n.x) - ppx, hz = px.PolyZToPixel(n.z) - ppz;
        const double h = hx * hx + hz * hz;
        // At equal distance a node with frame class 0 replaces the one found so far; otherwise the
        // earlier node stays. Squared distances suffice for the comparison, and the roots are
        // taken once at the end.
        if (h < best || (h == best && n.frameclass == 0)) {
            r.node = k;
            best = h;
            bestModel = (n.x - p.re) * (n.x - p.re) + (n.z - p.im) * (n.z - p.im);
        }
    }
    r.pixelDistance = std::sqrt(best);
    r.distance = std::sqrt(bestModel);
    return r;
}

NearestLineVertex FindNearestLineVertex(complexM p, const lines &ls, const PolyPixelConversion &px)
{
    NearestLineVertex r;
    double best = 1e10;
    for (int l = 0; l < static_cast<int>(ls.size()); ++l)
        for (int v = 0; v < static_cast<int>(ls[l].vertices.size()); ++v) {
            const complexM q = ls[l].vertices[v];
            // Pixels decide which vertex is nearest, but the distance returned is in model units.
            const double d = pixelDistance(p, q, px);
            if (d < best) {
                best = d;
                r.line = l;
                r.vertex = v;
                r.distance = std::hypot(q.re - p.re, q.im - p.im);
            }
        }
    return r;
}

double PixelDistanceToSegment(complexM p, complexM a, complexM b, const PolyPixelConversion &px)
{
    // It is enough that p lies between the ends in one direction; whether its foot really falls on
    // the segment is decided by t below.
    const bool within = (std::min(a.re, b.re) < p.re && p.re < std::max(a.re, b.re))
                        || (std::min(a.im, b.im) < p.im && p.im < std::max(a.im, b.im));
    const complexM pp{px.PolyXToPixel(p.re), px.PolyZToPixel(p.im)};
    const complexM pa{px.PolyXToPixel(a.re), px.PolyZToPixel(a.im)};
    const complexM pb{px.PolyXToPixel(b.re), px.PolyZToPixel(b.im)};
    if (within) {
        const double dx = pb.re - pa.re, dz = pb.im - pa.im;
        const double u = dx * dx + dz * dz;
        // The small addend avoids a division by zero when both ends fall on the same pixel
        // position.
        const double t = (dx * (pp.re - pa.re) + dz * (pp.im - pa.im)) / (u + 1e-18);
        if (t >= 0.0 && t <= 1.0)
            return std::abs(pp.re * (pa.im - pb.im) + dx * pp.im + (pa.re * pb.im - pb.re * pa.im)
                            + 1e-50)
                   / (std::sqrt(u) + 1e-50);
    }
    // Distances to an end count double, so a segment that p lies beside is preferred to one it
    // lies beyond. With a at (0, 0) and b at (10, 0) in pixels, a point at (5, 3) gets 3, while
    // one at (13, 0) gets 6.
    return 2.0 * std::min(std::hypot(pp.re - pb.re, pp.im - pb.im),
                          std::hypot(pp.re - pa.re, pp.im - pa.im));
}

NearestEdge FindNearestEdge(complexM p, const Tnodes &nodes, const AllSpolygon &polys,
                            const PolyPixelConversion &px)
{
    return nearestEdge(p, nodes, polys, px, false);
}

NearestEdge FindNearestBoundaryEdge(complexM p, const Tnodes &nodes, const AllSpolygon &polys,
                                    const PolyPixelConversion &px)
{
    return nearestEdge(p, nodes, polys, px, true);
}

NearestLineSegment FindNearestLineSegment(complexM p, const lines &ls,
                                          const PolyPixelConversion &px)
{
    NearestLineSegment r;
    for (int l = 0; l < static_cast<int>(ls.size()); ++l) {
        const arofcomplexM &v = ls[l].vertices;
        for (int j = 0; j + 1 < static_cast<int>(v.size()); ++j) {
            const double d = PixelDistanceToSegment(p, v[j], v[j + 1], px);
            // The default distance of the result is the starting limit; if no segment comes
            // closer, the result keeps its default values.
            if (d < r.distance) {
                r.distance = d;
                r.line = l;
                r.segment = j;
            }
        }
    }
    return r;
}

void SnapPointToSegment(complexM &p, complexM a, complexM b, double sx, double sz,
                        const PolyPixelConversion &px)
{
    // Changes only one coordinate, the one in which the scaled segment extends less, and
    // interpolates along the longer extent. With both scales 1, a segment from (0, 0) to (10, 2)
    // keeps x and recomputes z. Equal extents keep z. The interpolation works in pixels and the
    // result is converted back.
    if (std::abs(a.re - b.re) * sx > std::abs(a.im - b.im) * sz)
        p.im = px.PolyPixelToZ(LinInterp(px.PolyXToPixel(p.re), px.PolyXToPixel(a.re),
                                         px.PolyXToPixel(b.re), px.PolyZToPixel(a.im),
                                         px.PolyZToPixel(b.im)));
    else
        p.re = px.PolyPixelToX(LinInterp(px.PolyZToPixel(p.im), px.PolyZToPixel(a.im),
                                         px.PolyZToPixel(b.im), px.PolyXToPixel(a.re),
                                         px.PolyXToPixel(b.re)));
}

} // namespace kestrane
