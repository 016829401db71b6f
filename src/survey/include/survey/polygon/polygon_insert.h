#pragma once
// Fitting a polygon model made on one box and relief (read from a file, kept from another box,
// pasted from another line) into the frame of another: depths are taken relative to the source's
// surface, the nodes beyond the new box are squeezed into its edge, and depths are laid on the
// new relief again.

#include "numerics/expected.h"
#include "survey/polygon/polygon_frame.h"
#include "survey/polygon/polygon_model.h"

namespace kestrane {

// Is the model fit to be inserted? At least the four frame corners, a frame polygon that lists
// them, no empty group, coordinates within a million kilometres, node classes in range, every
// index naming a node and every sub-polygon but the frame a ring of at least three distinct
// nodes. The error names the first fault.
Expected<void> CheckPolygonModel(const Tnodes &nodes, const AllSpolygon &polys);

// Fits the source model into the target, which holds the bare frame just made for `box` and
// `relief` (depths below the highest relief point; empty for a flat top). The source arrays are
// changed on the way. Inserted nodes keep position, classes and their fixed flag; the topology
// classes of every group are computed again.
void InsertPolygons(Tnodes &sourceNodes, AllSpolygon &sourcePolys, Tnodes &targetNodes,
                    AllSpolygon &targetPolys, const arofcomplexM &relief, const ModelBox &box);

} // namespace kestrane
