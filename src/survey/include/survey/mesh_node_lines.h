#pragma once
// The mesh of a mesh model changed line by line: X nodes (vertical lines) and Z nodes (horizontal
// lines) dragged, inserted through a point, removed, and a whole direction refined (a line through
// the middle of every column or row) or coarsened (every second line that is not anchored
// removed). Every change keeps all per-cell arrays in step with the mesh: each grid of the stack,
// the selection and fixed masks, the limits and the partner grid with its limits.
//
// What cannot be done is refused silently (a false result, nothing changed): a position outside
// the mesh or on an existing node, a drag that would reach a neighbouring node, removing the
// first or last node, removing from a mesh of two columns or rows.
//
// Events: OnChangingGrid fires when nodes move (and from SetXNodes/SetZNodes), and
// OnAfterChangingParameter after a node is added or removed and after refining or coarsening.
// With `redraw` the model's onRedraw fires too. Undo snapshots are the callers'.

#include "survey/mesh_model.h"

namespace kestrane {

// The flat depth of chart depth z at position x inside column `col`: FlatDepth along the
// column's two X nodes, interpolated at x.
double FlatDepthInColumn(const MeshModel &m, int col, double x, double z);

// Drags X node k to x (strictly between its neighbours). Moving the first or last node changes
// the mesh's extent.
bool MoveXNode(MeshModel &m, int k, double x);
// Drags Z node k (never the last) to the flat depth of chart depth z at x in column `col`.
bool MoveZNode(MeshModel &m, int k, double z, double x, int col);

// Inserts an X node at x inside the mesh; the new column copies the one it splits.
bool AddXNode(MeshModel &m, bool redraw, double x);
// Inserts a Z node at flat depth d inside the mesh; the new row copies the one it splits.
bool AddZNode(MeshModel &m, bool redraw, double d);
// Inserts a Z node through chart depth z at x in column `col`.
bool AddZNodeAtCursor(MeshModel &m, bool redraw, double z, double x, int col);

// Removes inner X node k: in every grid of the stack the two columns beside it merge into their
// mean; the masks, limits and partner grid keep the left column's entries.
bool RemoveXNode(MeshModel &m, int k, bool redraw);
bool RemoveZNode(MeshModel &m, int k, bool redraw);

// A node through the middle of every column (row).
void ThinX(MeshModel &m);
void ThinZ(MeshModel &m);
// Every second node removed, walking from the first: anchored nodes stay and the node after a
// removed one is passed over.
void ThickX(MeshModel &m);
void ThickZ(MeshModel &m);

} // namespace kestrane
