#pragma once
// Editing operations on the polygon model: adding polygons and sub-polygons, dividing, inserting,
// joining, deleting and uncoupling nodes and sub-polygons, and the bookkeeping that keeps groups
// connected, node classes current and the frame free of nodes nothing else uses.
//
// Every operation is transactional: when it returns false the polygons and the nodes are exactly
// as they were. Removing a node renumbers every later node in every list; removing a sub-polygon
// or a group shifts the later ones down. Indices out of range make an operation fail.

#include "numerics/expected.h"
#include "survey/polygon/polygon_geometry.h"
#include "survey/polygon/polygon_model.h"

namespace kestrane {

// ---- Editing operations -----------------------------------------------------------------------

// A closed point list (first point not repeated) becomes a new group at the end; false with fewer
// than 3 points or when it overlaps an existing sub-polygon.
bool AddPolygonFromPoints(const arofcomplexM &pts, AllSpolygon &polys, Tnodes &nodes,
                          const PolygonDefaults &defaults);
// May the newest drawn point (the last of pts) be accepted? With closing, also the segment back
// to the first point must cross no boundary.
bool CheckNewPolylinePoint(const arofcomplexM &pts, const AllSpolygon &polys, const Tnodes &nodes,
                           bool closing);
// Adds to the group the sub-polygon enclosed by the drawn points (from node a to node b) and the
// group's boundary walked from a to b; the reverse flag takes the other side of the line. False
// when the walk cannot reach b, when the points do not run from a to b, when the new ring would
// cover another polygon or hold fewer than three distinct nodes.
bool AddSubPolygonByLine(int a, int b, int group, bool reverse, Tnodes &nodes, AllSpolygon &polys,
                         const arofcomplexM &pts, const PolygonDefaults &defaults);
// Splits the sub-polygon of the group that holds a and b along the chord a-b. id receives slot 0
// of the sub-polygon chosen (-1 when none was). An error: that slot holds no number.
Expected<bool> DividePolygon(int a, int b, int group, AllSpolygon &polys, Tnodes &nodes, int &id);
// Inserts a node at p (snapped onto the edge on screen) into every sub-polygon of the group that
// has the edge a-b. sx, sz: the chart's pixels per model unit.
bool InsertNodeOnEdge(int a, int b, int group, complexM p, AllSpolygon &polys, Tnodes &nodes,
                      double sx, double sz, const PolyPixelConversion &px);
// Replaces node a by node b (the caller has already put a onto b) and removes a. Nodes of two
// groups join only when both are boundary nodes; the groups then merge (group 0 survives).
// False for a = b, for an interior node of two groups, and when a ring would keep fewer than
// three distinct nodes.
bool JoinNodes(int a, int b, int groupA, int groupB, AllSpolygon &polys, Tnodes &nodes);
// False when a ring would keep fewer than three distinct nodes, when an edge would cross or a
// ring cover another group, and for the frame's corners.
bool DeleteNode(int node, int group, AllSpolygon &polys, Tnodes &nodes);
// Removes the sub-polygon, the nodes only it used and a group left empty. The frame polygon
// cannot be deleted.
bool DeleteSubPolygon(int sub, int group, AllSpolygon &polys, Tnodes &nodes);
// Gives every sub-polygon after the first that lists the node a copy of its own.
bool UncoupleNode(int node, int group, AllSpolygon &polys, Tnodes &nodes);
// Detaches the sub-polygon from the rest of its group; a detached part becomes a group of its own.
// The frame polygon is never detached.
bool UncoupleSubPolygon(int sub, int group, AllSpolygon &polys, Tnodes &nodes);
// Is the group still valid after its listed nodes moved? mode 0 tests every edge at a moved node,
// mode 1 only boundary edges.
bool CheckGroupGeometry(const arofintM &moved, int group, const AllSpolygon &polys, bool chord,
                        int mode, const Tnodes &nodes);
// Splits the group into its connected components: the component of sub-polygon 0 stays, the
// others become new groups at the end.
void RegroupConnected(int group, AllSpolygon &polys, Tnodes &nodes);
// Removes the nodes on frame edges that no sub-polygon but the frame uses; one whose removal
// DeleteNode refuses stays.
void PruneFrameNodes(AllSpolygon &polys, Tnodes &nodes);

// ---- Supporting operations --------------------------------------------------------------------

bool OverlapsExisting(const arofcomplexM &pts, const AllSpolygon &polys, const Tnodes &nodes);
// Angle between u and v in degrees, [0, 180]. A zero-length vector gives 180: it has no
// direction, so it ranks last in the boundary walk.
double VectorAngle(complexM u, complexM v);
int IndexOfOrAppend(arofintM &list, int value);
bool PolygonsShareNode(int i, int j, int group, const AllSpolygon &polys);
void UncoupleNodeFromPolygon(int node, int sub, int group, Tnodes &nodes, AllSpolygon &polys);
// Sets topoclass of every node the group uses; with resetFrameClass also frameclass = 0.
void RecomputeGroupClasses(int group, const AllSpolygon &polys, Tnodes &nodes,
                           bool resetFrameClass = false);

// ---- Queries for the chart --------------------------------------------------------------------

// Parallel lists: shape id (slot 0), sub-polygon index and group index.
struct PolygonIdLists {
    arofintM ids;
    arofintM subs;
    arofintM groups;
};
// The group's sub-polygons that use any listed node; a sub-polygon whose id is already listed is
// not added again. An error (lists untouched): a slot 0 that holds no number.
Expected<void> CollectPolygonIdsOfNodes(const arofintM &nodeList, int group,
                                        const AllSpolygon &polys, const Tnodes &nodes,
                                        PolygonIdLists &out);
Expected<void> CollectGroupPolygonIds(int group, const AllSpolygon &polys, const Tnodes &nodes,
                                      PolygonIdLists &out);
// With sub -1 the lists are left untouched.
Expected<void> CollectPolygonId(int group, int sub, const AllSpolygon &polys, const Tnodes &nodes,
                                PolygonIdLists &out);
// The first group one of whose sub-polygons lists the node.
bool FindGroupOfNode(int node, const AllSpolygon &polys, const Tnodes &nodes, int &group);

struct GroupNodes {
    arofintM nodes;       // distinct, in order of first occurrence
    bool movable = true;  // no node is fixed or on the frame
};
// With freeOnly, fixed nodes and frame nodes are left out of the list.
GroupNodes NodesOfGroup(bool freeOnly, int group, const AllSpolygon &polys, const Tnodes &nodes);
GroupNodes NodesOfSubPolygon(bool freeOnly, int group, int sub, const Tnodes &nodes,
                             const AllSpolygon &polys);

} // namespace kestrane
