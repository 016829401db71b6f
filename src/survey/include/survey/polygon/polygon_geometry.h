#pragma once
// Read-only geometry of the polygon model: segment and point-in-polygon tests, orientation and
// simplicity, crossing tests against groups, node topology classes, and the nearest node, edge
// and line searches that the polygon chart runs with pixel tolerances.
//
// Coordinates are model units: x along the line, z depth growing downward. Points are complexM
// (re = x, im = z).

#include "numerics/arrays.h"
#include "survey/polygon/polygon_model.h"

namespace kestrane {

// Value <-> pixel maps of the chart that shows the model. The pixel-tolerance searches measure
// distances on screen through it; the chart passes its current axes, tests an affine map.
class PolyPixelConversion {
public:
    virtual ~PolyPixelConversion() = default;
    virtual double PolyXToPixel(double x) const = 0;
    virtual double PolyZToPixel(double z) const = 0;
    virtual double PolyPixelToX(double p) const = 0;
    virtual double PolyPixelToZ(double p) const = 0;
};

// pixel = origin + scale * value on each axis; the default is the identity (1 px = 1 m).
// Scales must not be zero.
class AffinePixelConversion final : public PolyPixelConversion {
public:
    AffinePixelConversion(double xOrigin = 0.0, double xScale = 1.0, double zOrigin = 0.0,
                          double zScale = 1.0)
        : m_x0(xOrigin), m_sx(xScale), m_z0(zOrigin), m_sz(zScale) {}
    double PolyXToPixel(double x) const override { return m_x0 + m_sx * x; }
    double PolyZToPixel(double z) const override { return m_z0 + m_sz * z; }
    double PolyPixelToX(double p) const override { return (p - m_x0) / m_sx; }
    double PolyPixelToZ(double p) const override { return (p - m_z0) / m_sz; }

private:
    double m_x0, m_sx, m_z0, m_sz;
};

// ---- Edge range -------------------------------------------------------------------------------
// Last edge position c of a node list: the edges are (nodes[k], nodes[k+1]) for k < c and the
// closing edge (nodes[c], nodes[0]); -1 means no edge. The frame polygon (group 0, sub-polygon 0)
// lists its outline forward and then backward; only the forward part counts, so c is the position
// just before the second occurrence of its first node.
int edgeRangeLast(const arofintM &nodes, bool isFrame);
int edgeRangeLast(const AllSpolygon &polys, int group, int sub);
inline bool isFramePolygon(int group, int sub) { return group == 0 && sub == 0; }

// Calls f(position, first node, second node) for every edge of the edge range.
template <typename F> void forEachRangeEdge(const arofintM &list, int c, F &&f)
{
    for (int k = 0; k < c; ++k)
        f(k, list[k], list[k + 1]);
    if (c >= 0)
        f(c, list[c], list[0]);
}
// The same over the whole ring (the frame's backward part included).
template <typename F> void forEachRingEdge(const arofintM &list, F &&f)
{
    forEachRangeEdge(list, static_cast<int>(list.size()) - 1, f);
}

// ---- Predicates on points ---------------------------------------------------------------------
// Proper crossing: segments that share an end point exactly, or overlap on one line, do not
// intersect.
bool SegmentsIntersect(complexM p1, complexM p2, complexM q1, complexM q2);
// What the even-odd test makes of a point on a vertex.
enum class VertexRule {
    Outside, // a point within 1e-10 of a vertex in both coordinates is outside (the model
             // polygons, the layer outlines)
    HalfOpen // no vertex test: edges count by the half-open span of their end ordinates (the
             // plan's selection band)
};
// Even-odd rule over the implicitly closed ring.
bool PointInPolygon(complexM p, const arofcomplexM &pts, VertexRule rule = VertexRule::Outside);
arofcomplexM NodesToPoints(const arofintM &list, const Tnodes &nodes);
bool PointInPolygonByNodes(complexM p, const arofintM &list, const Tnodes &nodes);
// Orientation by ear sums: true when the signed sum of the triples whose centroid lies inside is
// not positive. A ring normalised by NormalizeOrientation gives false.
bool PolygonOrientation(const arofcomplexM &pts);
bool NodePolygonOrientation(const arofintM &list, const Tnodes &nodes);
void NormalizeOrientation(arofcomplexM &pts);
bool IsSimplePolygon(const arofcomplexM &pts);
bool IsSimplePolyline(const arofcomplexM &pts);
// The segment from the second-last to the last point against the earlier segments.
bool LastSegmentCrosses(const arofcomplexM &pts);

// ---- Predicates on the model ------------------------------------------------------------------
bool NodeSegmentsIntersect(int a, int b, int c, int d, const Tnodes &nodes);
// The segment crosses an edge (edge range) of the group whose two ends have topoclass below 2.
bool SegmentCrossesGroupBoundary(complexM p0, complexM p1, int group, const Tnodes &nodes,
                                 const AllSpolygon &polys);
// The same for every group but skipGroup (-1 skips none).
bool SegmentCrossesOtherGroups(complexM p0, complexM p1, int skipGroup, const Tnodes &nodes,
                               const AllSpolygon &polys);
bool PointInOtherGroups(complexM p, int skipGroup, const AllSpolygon &polys, const Tnodes &nodes);
bool GroupsNest(int g1, int g2, const AllSpolygon &polys, const Tnodes &nodes);
// The segment between nodes a and b crosses an edge (edge range) of the group that has neither a
// nor b as an end.
bool ChordCrossesGroup(int a, int b, int group, const Tnodes &nodes, const AllSpolygon &polys);
// The same over listed (x = group, y = sub-polygon) pairs.
bool ChordCrossesListed(int a, int b, const points &pairs, const Tnodes &nodes,
                        const AllSpolygon &polys);
// The same over the whole ring of one sub-polygon.
bool ChordCrossesPolygon(int a, int b, int group, int sub, const Tnodes &nodes,
                         const AllSpolygon &polys);
// 0 boundary node of one sub-polygon, 1 shared boundary node, 2 interior node (every edge at it
// is listed twice; also a node the group does not use).
int NodeTopologyClass(int node, int group, const AllSpolygon &polys, const Tnodes &nodes);
// The first sub-polygon (x = group, y = sub-polygon) containing p, the frame skipped; (-1, -1).
IntPoint FindPolygonAtPoint(const AllSpolygon &polys, const Tnodes &nodes, complexM p);

// ---- Searches with pixel tolerances -----------------------------------------------------------
struct NearestNode {
    int node = 0;
    double distance = 1e40;      // model units
    double pixelDistance = 1e40; // pixels
};
// On equal pixel distance a later free node (frameclass 0) wins.
NearestNode FindNearestNode(complexM p, const Tnodes &nodes, const PolyPixelConversion &px);

struct NearestLineVertex {
    int line = -1;
    int vertex = -1;
    double distance = 1e10; // model units
};
NearestLineVertex FindNearestLineVertex(complexM p, const lines &ls, const PolyPixelConversion &px);

// Perpendicular pixel distance when p projects onto the segment; otherwise twice the distance to
// the nearer end, so that a node near the click wins over the edge through it.
double PixelDistanceToSegment(complexM p, complexM a, complexM b, const PolyPixelConversion &px);

struct NearestEdge {
    int node = -1;   // the nearer end when it lies within the tolerance, else -1
    int group = -1;
    int first = -1;  // the edge's nodes
    int second = -1;
    bool snap = false; // the nearer end is close and the edge long on screen
    double distance = 1e30;
};
NearestEdge FindNearestEdge(complexM p, const Tnodes &nodes, const AllSpolygon &polys,
                            const PolyPixelConversion &px);
// Only boundary edges (both ends of topoclass below 2), a 7-pixel tolerance, and with the snap
// flag the distance to the snapped end.
NearestEdge FindNearestBoundaryEdge(complexM p, const Tnodes &nodes, const AllSpolygon &polys,
                                    const PolyPixelConversion &px);

struct NearestLineSegment {
    int line = -1;
    int segment = -1;
    double distance = 1e30; // pixels
};
NearestLineSegment FindNearestLineSegment(complexM p, const lines &ls,
                                          const PolyPixelConversion &px);

// Moves p onto the line through a and b, changing one coordinate: z on a segment that is flatter
// on screen, x otherwise. sx and sz are the chart's pixels per model unit.
void SnapPointToSegment(complexM &p, complexM a, complexM b, double sx, double sz,
                        const PolyPixelConversion &px);

} // namespace kestrane
