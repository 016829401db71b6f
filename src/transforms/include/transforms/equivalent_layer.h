#pragma once
// Regional-residual separation by upward continuation through an equivalent layer: a row of 2D
// source blocks under the relief whose strengths are fitted to the active line's data by a
// regularised least-squares solve; the layer's field at stations raised by a height is then
// subtracted from the data.

#include <vector>

#include "numerics/arrays.h"
#include "numerics/expected.h"
#include "survey/survey.h"

namespace kestrane {

class MeshModel;
class Progress;
class TransformQuestions;
class WorkerPool;

// The geometry the layer needs of the mesh section: the model top (elevation of the highest
// relief point), the relief (chart depth d below the surface at x) and the X nodes for the
// outer blocks of the infinite-nodes mode.
struct EqLayerGeometry {
    const MeshModel *mesh = nullptr; // null: flat relief, model top 0, no X nodes
    bool infiniteNodes = false;
};

// One row per source block, one entry per taking-part point of `points` (its value of the method
// is not missing), in point order: the field at the point of a unit strength of the block.
// Gradient readings (components 1 and 2) are evaluated as differences over 0.01 m. Fails with
// fewer than two distinct positions.
Expected<ararofdoubleM> CalcEqLayerMatrix(const LinePoints &points, int method,
                                          const EqLayerGeometry &geometry, double depthShift = -1.0,
                                          double positionShift = 0.0);

// The height at or below which "Subtract fields from height" would put a station of `points`
// (a taking-part one) at or below the layer's top, the relief at its x: the field is taken 1.001 m
// above the station, so on flat ground with the sensors on it the limit is -1.001 m.
double EqLayerHeightLimit(const LinePoints &points, int method, const EqLayerGeometry &geometry);

// Σ_k G[k][j] x[k] per column j.
arofdoubleM CalcEqFP(const ararofdoubleM &G, const arofdoubleM &x);

// The strengths that fit the data d (one per column of G) with a smoothness term whose weight
// is searched on a logarithmic grid; the normal matrix and the inner solve are single precision.
// The rows of the normal matrix and its products are shared out over `pool` when one is given
// (each row's sum is the same on any number of workers). Fails when no finite fit is found.
Expected<arofdoubleM> SolveEqLayer(const ararofdoubleM &G, const arofdoubleM &d,
                                   Progress *progress = nullptr, WorkerPool *pool = nullptr);

// BiCGSTAB on a square single-precision system (rows of N); the best iterate as doubles. Its
// stop tests (ratio <= tolerance, |r|²/n < 1e-25) count only after its tenth iteration.
arofdoubleM EqLayerBiCGStab(const std::vector<std::vector<float>> &N, const std::vector<float> &g,
                            double tolerance, int limit, WorkerPool *pool = nullptr);

// The command on the working copy of the active line: asks the height ("Set height if substrated
// field"); Cancel changes nothing, an answer that is not a number is refused, and so is a height
// at or below EqLayerHeightLimit, naming the limit. On success the
// active method's values of the line's points are reduced by the layer's field at that height and
// true is returned; false: nothing changed.
Expected<bool> EqLayerTransform(survey &s, const EqLayerGeometry &geometry, TransformQuestions &ask,
                                Progress *progress = nullptr, WorkerPool *pool = nullptr);

} // namespace kestrane
