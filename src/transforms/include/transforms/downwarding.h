#pragma once
// Downwarding: the observed profile of a method continued down to each depth level of the mesh
// and turned into a source intensity per station and level. A line of sources under the stations
// is solved twice with different regularisation; the stable solution divided by the disagreement
// of the two concentrates where the downward continuation is well determined. It fills the
// sections window ("Downward continuation") and the mesh cells (the "Downwarding" transformation).

#include <optional>
#include <string>
#include <vector>

#include "numerics/arrays.h"
#include "survey/survey.h"

namespace kestrane {

class ForwardMatrix;
class MeshModel;
class Progress;
class WorkerPool;

// In-place smoothing from the first element that is not exactly 0: a seven-point filter inside,
// one-sided seven-point formulas for the three elements at each end. Linear data stay as they
// are. Left unchanged when fewer than seven values start at that element.
void Smooth7(arofdoubleM &y);

// The first group of the method's stations (the first component-0 pair of component and rounded
// level value in point order, else the first pair of another non-gradient component), as
// indices into `points` sorted by position.
std::vector<int> FirstGroup(const LinePoints &points, int method);

// One level: N = n + 40 values, those at 20 … 20 + n - 1 belonging to the n stations of the first
// group in position order. Empty when the group has fewer than six stations or a solve meets a
// zero pivot. standard: c = 1, else c = 1 / sqrt(1 + D) with D the mean depth of the level below
// the stations.
arofdoubleM DownwardLevel(const LinePoints &points, int method, const MeshModel &mesh, int level,
                          bool standard);

// One method's section: values [station of the first group][Z node level] and the stations'
// positions. Empty grid: nothing to show. Levels are computed on the pool, each on its own; the
// stage text "Calculating gravity " / "Calculating magnetic " + percent + "%" before each level.
struct DownwardSection {
    ararofdoubleM grid;
    arofdoubleM positions;
};
DownwardSection DownwardContinuation(const LinePoints &points, int method, const MeshModel &mesh,
                                     bool standard, Progress *progress = nullptr,
                                     WorkerPool *pool = nullptr);

// "Downwarding": the cell values of the active method from the levels (station values
// interpolated at the X nodes by position, each cell the mean of its four nodes), scaled to fit
// the anomaly through the sensitivity matrix. Nothing when there are no levels or the cells have
// no response.
std::optional<ararofdoubleM> DownwardingCells(const survey &s, const MeshModel &mesh,
                                              const ForwardMatrix &G, Progress *progress = nullptr,
                                              WorkerPool *pool = nullptr);

} // namespace kestrane
