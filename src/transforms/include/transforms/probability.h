#pragma once
// The probability transformations: every mesh cell gets the normalised correlation between the
// anomaly not yet explained and the cell's column of the sensitivity matrix, and 35 passes build
// a model from these correlation images, each scaled to fit what is left of the anomaly. The
// limit-based version keeps the cells inside the inversion limits through a bounded transform and
// searches each pass's step.

#include <functional>

#include "numerics/arrays.h"
#include "survey/survey.h"

namespace kestrane {

class ForwardMatrix;
class Progress;
class WorkerPool;

inline constexpr int kProbabilityPasses = 35;

// The anomaly of the active method: the observed values of the working copy (points holding one,
// point order) less the incident field (magnetics, when the line adds it) or the gravity level
// (gravity, when the settings hold one).
arofdoubleM ProbabilityAnomaly(const survey &s);

// Where the data and the cells are, for the windowed correlation.
struct ProbabilityWindow {
    arofdoubleM x;      // per datum: position
    arofdoubleM depth;  // per datum: station depth below the model top
    arofdoubleM xnodes; // the mesh's X nodes
    arofdoubleM znodes; // and flat Z nodes
};

// What both versions read: the sensitivity matrix (cells x data), the anomaly, the cell counts
// and the survey's infinite-border switch.
struct ProbabilityInput {
    const ForwardMatrix *matrix = nullptr;
    arofdoubleM anomaly;
    int columns = 0; // X cells
    int rows = 0;    // Z cells
    bool infiniteBorders = false;
    const ProbabilityWindow *window = nullptr; // windowed correlation when set
    // Called after each pass with the pass, its correlation image (flat, matrix order) and the
    // anomaly left (by the limit-based version: at the start of the pass); may be empty.
    std::function<void(int pass, const arofdoubleM &q, const arofdoubleM &residual)> onPass;
};

// C_t = Σ_s G[s][t] q_s; fixed blocks of cells are shared out over the pool and their partial
// sums added in block order, so the result does not depend on the number of workers.
arofdoubleM ModelResponse(const ForwardMatrix &G, const arofdoubleM &q, WorkerPool *pool = nullptr);

// Blends the border cells of a correlation grid [column][row] with their inner neighbours.
void BlendBorders(ararofdoubleM &q);

// The status text after pass k (0-based): "Transformation " + percent + "%".
std::string ProbabilityStageText(int pass);

// The plain (and windowed) version: the model [column][row] built from zero. The cells' sums run
// on the pool; each cell's are its own.
ararofdoubleM ProbabilityInversion(const ProbabilityInput &in, bool compact,
                                   Progress *progress = nullptr, WorkerPool *pool = nullptr);

// Golden-section search of u in [a, b] for the smallest misfit(exp(u)), at most 20 rounds, until
// the interval is 0.001 wide; exp of the final middle.
double GoldenStepSearch(const std::function<double(double)> &misfit, double a, double b);

// The limit-based version: refines `start` (clamped to [lo, hi] first) inside [lo, hi] with the
// bounded transform of factor 0.95. Returns `start` clamped when the anomaly is empty, and as it
// is when lo >= hi.
ararofdoubleM ProbabilityInversionLim(const ProbabilityInput &in, bool compact,
                                      const ararofdoubleM &start, double lo, double hi,
                                      Progress *progress = nullptr, WorkerPool *pool = nullptr);

} // namespace kestrane
