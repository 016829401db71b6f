#pragma once
// The calculated field of the cell mesh at the points of the active line: the sensitivity
// matrix, rebuilt only when it is missing or stale, times the cell values, plus the line's
// constant levels. It is the mesh branch of "Forward problem" and the forward routine the mesh
// inversion calls for every trial model.

#include <functional>
#include <span>
#include <string>
#include <vector>

#include "engine/sensitivity.h"
#include "numerics/arrays.h"
#include "numerics/expected.h"

namespace kestrane {

class WorkerPool;

// The fields of an observation point that the mesh forward calculation reads and writes, named
// as in the survey's point record so that record can take its place.
struct ForwardPoint {
    double position = 0.0;
    double grav = kMissing;
    double mag = kMissing;
    double gravheight = 0.0;
    double magheight = 0.0;
    double surfaceelevation = 0.0;
    int gravheighttype = 0;
    int magheighttype = 0;
    int gravcomp = 0;
    int magcomp = 0;
    int rowkind = 0;
    double gravcalc = kMissing;
    double magcalc = kMissing;
};

// Depth of mesh node (X node i, Z node j) by the mesh's relief-following rule, evaluated as if
// the deepest Z node were `deepestZNode` (infinite borders lower it for the build only). Called
// on the calling thread before the workers start.
using NodeDepthFn = std::function<double(int i, int j, double deepestZNode)>;

// What the calculation reads of the mesh model.
struct MeshForwardModel {
    std::span<const double> xnodes; // X nodes of the mesh
    int zNodes = 0;                 // number of Z nodes
    double deepestZNode = 0.0;      // the last Z node
    double modelTop = 0.0;          // highest ground elevation at the X nodes, 0 without relief
    NodeDepthFn nodeZ;
    const ararofdoubleM *grid = nullptr; // cell values [column][row] (the first grid)
};

// The matrix of the active line and its stale flag (set by whoever changes the mesh, the
// stations or the infinite borders).
struct MeshForwardState {
    ForwardMatrix forwardmatrix;
    bool matrixdirty = false;
};

struct MeshForwardOptions {
    bool infinitenodes = false;    // the survey's infinite-nodes mode
    double verticalInfinity = 0.1; // the "Vertical infinity, %" value / 100
    // Asked when a magnetic line lacks its field settings (entries 0 to 3): may fill them and
    // returns false when the user declines. The calculation is then refused.
    std::function<bool(arofdoubleM &linesettings)> observationSettings;
    ForwardKernel kernel = ForwardKernel::Automatic;
    std::function<void(const std::string &)> status; // "Forward matrix calculation .. %", then ""
    std::function<void()> pump;                       // while the workers run
};

// Rebuilds state.forwardmatrix for the points of `linepoints` that carry a value of `method`
// (0 gravity, 1 magnetics). Fails, changing nothing, when a magnetic line has no field settings.
Expected<void> PrepareForwardMatrix(MeshForwardState &state, std::span<const ForwardPoint> linepoints,
                                    arofdoubleM &linesettings, int method,
                                    const MeshForwardModel &model, WorkerPool &pool,
                                    const MeshForwardOptions &options);

// Writes gravcalc (method 0) or magcalc (method 1) of every point that carries an observed value
// of the method; other values are not touched. Fails, writing nothing, when the field settings
// are refused or the cell values do not fit the mesh.
Expected<void> CalcForwardMesh(MeshForwardState &state, std::vector<ForwardPoint> &linepoints,
                               arofdoubleM &linesettings, int method, const MeshForwardModel &model,
                               WorkerPool &pool, const MeshForwardOptions &options = {});

} // namespace kestrane
