#pragma once
// The gravity and magnetic response of the layered model at the points of the active line. Each
// layer is cut into vertical strips between its parameter nodes; inside a strip the density and
// the susceptibility vary linearly in x. A strip's field is a sum of line integrals along its
// edges, taken by 5-point Gauss quadrature with adaptive halving. The same routine gives the
// partial responses (one layer, or the edges that move with one boundary node) from which the
// joint inversion forms its finite-difference columns.

#include <functional>
#include <vector>

#include "numerics/arrays.h"
#include "numerics/expected.h"
#include "survey/survey.h"

namespace kestrane {

class LayeredModel;
class WorkerPool;

// The four line integrals of one edge (G1..G4 for gravity, M1..M4 for magnetics) and the parts
// of it that did not converge within the step limit and were left out.
struct EdgeIntegrals {
    double v[4] = {0.0, 0.0, 0.0, 0.0};
    int dropped = 0;
};

// P and Q are the edge's ends relative to the station (x along the line, z positive down). An
// edge that crosses the station's vertical is split there.
EdgeIntegrals GravEdgeIntegral(complexM P, complexM Q);
EdgeIntegrals MagEdgeIntegral(complexM P, complexM Q);

struct GravMagOptions {
    double verticalInfinity = 0.1; // "Vertical infinity, %" / 100
    // Asked when the line has magnetic data but not its field settings (entries 0 to 3): may fill
    // them and returns false when the user declines; the calculation is then refused.
    std::function<bool(arofdoubleM &linesettings)> observationSettings;
    // Called while the calling thread waits for the workers.
    std::function<void()> pump;
    // A node call also takes the edges that move with these nodes: a thickness step moves
    // every deeper boundary at its node.
    std::vector<int> alsoNodes;
};

struct GravMagStats {
    int droppedParts = 0; // edge parts left out because they did not converge
};

// Sets the calculated gravity and magnetic value of every point of the active line of `s` from
// the layers of `model` over its mesh. layer = node = -1: the full response; onlyLayer >= 0: only
// that layer's strips; node >= 0: only the edges whose ends move with boundary node `node`
// (node k of the top boundary of layer j >= 1 is number N * (j - 1) + k). The line's gravity
// level and incident field are added in every call. Fails, writing nothing, when the magnetic
// field settings are needed and refused. Stations are spread over `pool`; the results do not
// depend on how many workers it has.
Expected<GravMagStats> GravMagForward(const LayeredModel &model, survey &s, int onlyLayer, int node,
                                      WorkerPool &pool, const GravMagOptions &options = {});

// The joint inversion's data of the active line: every gravity datum (when the observed gravity
// curve is shown), then every magnetic datum (when the observed magnetic curve is shown), each
// in point order, a point counting when it carries an observed value of the method. Per datum
// the calculated value (what = 0), the observed value (1) or its weight (2).
arofdoubleM GatherGravMagData(const LinePoints &points, int what, bool gravityShown,
                              bool magneticShown);
// Per datum of the same order: 0 for gravity, 1 for magnetics.
arofintM GravMagDataMethods(const LinePoints &points, bool gravityShown, bool magneticShown);

// The slope of log10(a + |v|) with ln 10 taken as 2.3026.
double LogScaleDerivative(double a, double v);

} // namespace kestrane
