#pragma once
// The model frame: the box (xmin, xmax, zmin, zmax; z is depth, so zmax is the bottom) whose top
// may follow the relief, built as the frame polygon (group 0, sub-polygon 0) on four corner nodes
// and the top-boundary nodes. Here are its construction, the frame-position classes of nodes, the
// fit and move of frame nodes for a new box, the limits of a dragged frame node, the order of
// relief nodes after a drag and the outline test of the polygon inversion.
//
// The frame lists its nodes as 0, 1, 2, 3, r1 .. rk, 0, rk .. r1, 3, 2, 1: corners left top (0),
// left bottom (1), right bottom (2), right top (3), then the top nodes from right to left; the
// outline once forward and once backward. Nodes inserted later on frame edges enter only the
// forward part, so the backward part holds exactly the frame's own nodes.

#include <optional>

#include "numerics/arrays.h"
#include "survey/polygon/polygon_model.h"

namespace kestrane {

// Frame-position classes (tnode::frameclass).
inline constexpr int kFrameFree = 0;
inline constexpr int kFrameLeft = 1; // left side above the bottom, left top corner included
inline constexpr int kFrameBottomLeft = 2; // bottom left corner
inline constexpr int kFrameBottom = 3; // bottom side between the corners
inline constexpr int kFrameBottomRight = 4; // bottom right corner
inline constexpr int kFrameRight = 5; // right side above the bottom, right top corner included
inline constexpr int kFrameTop = 6; // top boundary (relief)

struct ModelBox {
    double xmin = 0.0;
    double xmax = 0.0;
    double zmin = 0.0; // top without relief
    double zmax = 0.0; // bottom
};

// Replaces the node list and group 0 by a new frame on the box; relief points are (x, depth).
// With the relief flag, the points inside the box and one neighbour on each side give the top;
// a relief that leaves nothing, or lies wholly on one side outside the box, counts as off and
// the top is flat at zmin. Returns the number of nodes created (4 + top nodes).
int CreateModelFrame(Tnodes &nodes, SPolygon &group0, const arofcomplexM &relief,
                     const ModelBox &box, bool reliefOn);

// Class 0 .. 6 of a node by its position against the box (tolerance 1e-5); a node within 1e-5
// of a node the frame lists is a top node.
int FrameNodeClass(int node, const AllSpolygon &polys, const Tnodes &nodes, const ModelBox &box);

// AddSubPolygonByLine in group 0; on success the nodes of the new sub-polygon get their frame
// classes.
bool AddSubPolygonToFrame(int a, int b, bool reverse, Tnodes &nodes, AllSpolygon &polys,
                          const arofcomplexM &pts, const ModelBox &box,
                          const PolygonDefaults &defaults);

struct NodesExtent {
    double xmin = 1e30;
    double xmax = -1e30;
    double zmax = -1e30;
};
// Smallest x, largest x and largest z of the free nodes (frame class 0).
NodesExtent InteriorNodesExtent(const Tnodes &nodes);

// Can every node stay inside, or move with, the new box? Free and bottom nodes must lie within
// the new sides, free and side nodes above the new bottom; zmin is not tested.
bool NodesFitBox(const Tnodes &nodes, const ModelBox &box);

// p moved away from the box by a node's class: dx to the left of the left side or right of the
// right side, dz below the bottom; free and top nodes stay.
complexM FrameOutward(complexM p, int frameclass, double dx, double dz);

// Puts the side, corner and bottom nodes on the new box by their class; the top corners keep
// their depth.
void MoveFrameNodes(Tnodes &nodes, const ModelBox &box);

// Constrains the proposed position (x, z) of a dragged frame node: into the box, onto its side,
// onto the bottom, or onto the top (the relief when on, else zmin). False, with (x, z) as given,
// for the frame's own nodes (corners and the top nodes it created); false with the clamps applied
// for a node of no side class.
bool NodeMoveLimits(int node, const arofcomplexM &relief, bool reliefOn, const ModelBox &box,
                    const Polygon &frame, const Tnodes &nodes, double &x, double &z);

// After a top node moved (relief on): re-sorts the frame's top by x, in the forward and the
// backward part, and in every other sub-polygon of group 0 that holds the node rebuilds the run
// of top nodes around it in the new order, so that a node dragged past its neighbour is listed
// once, in its new place.
void ReorderReliefNodes(int node, bool reliefOn, AllSpolygon &polys, const Tnodes &nodes);

// The backward part of the frame list as points, each moved 1e-5 outward by its class, so that
// nodes lying exactly on the frame count as inside. The caller keeps it while the model stays.
arofcomplexM BuildFrameOutline(const AllSpolygon &polys, const Tnodes &nodes);

// May the node stay where it is? Inside the outline, no chord to a neighbour crossing the listed
// (x = group, y = sub-polygon) pairs, and for a boundary node no chord crossing a boundary edge of
// a group other than skipGroup.
bool CheckNodeInFrame(int node, const arofintM &neighbours, const points &pairs,
                      const Tnodes &nodes, const AllSpolygon &polys, int skipGroup,
                      const arofcomplexM &outline);

// Cyclic steps through a list.
struct ListStep {
    int position = -1;
    int value = 0;
};
// position + 1, or 0 after the last; the entry there. An empty list gives position -1.
ListStep NextIndex(int position, const arofintM &list);
// position - 1, or the last before 0; the entry there. An empty list gives position -1.
ListStep PrevIndex(int position, const arofintM &list);
// Position of the first occurrence of value.
std::optional<int> FindIndex(int value, const arofintM &list);

} // namespace kestrane
