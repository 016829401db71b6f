#pragma once
// The calculated field of the cell mesh at the points of the active line: the sensitivity
// matrix, rebuilt only when it is missing or stale, times the cell values, plus the line's
// constant levels. It is the mesh branch of "Forward problem" and the forward routine the mesh
// inversion calls for every trial model.

#include <cstdint>
#include <functional>
#include <string>

#include "engine/sensitivity.h"
#include "numerics/arrays.h"
#include "numerics/expected.h"
#include "numerics/progress.h"
#include "survey/mesh_model.h"
#include "survey/survey.h"

namespace kestrane {

class WorkerPool;

// The matrix of the active line and its stale flag. Whoever changes the mesh, the stations or
// the infinite borders sets matrixdirty; a line switch or new observation settings clear the
// matrix.
struct MeshForwardState {
    ForwardMatrix forwardmatrix;
    bool matrixdirty = false;
};

struct MeshForwardOptions {
    double verticalInfinity = 0.1; // the "Vertical infinity, %" value / 100
    // Asked when a magnetic line lacks its field settings (entries 0 to 3): may fill them and
    // returns false when the user declines; the calculation is then refused. Whatever it opens
    // must not start a calculation of its own.
    std::function<bool(arofdoubleM &linesettings)> observationSettings;
    ForwardKernel kernel = ForwardKernel::Automatic;
    // The most the sensitivity matrix may take, in bytes; 0: ModelMemoryBudget().
    std::uint64_t memoryBudget = 0;
};

// The bytes of a sensitivity matrix of `cells` rows and `data` entries each (rows padded to eight
// entries).
std::uint64_t ForwardMatrixBytes(std::int64_t cells, std::int64_t data);
// "The line is too large for a mesh model: N stations × M cells needs X GB."
Error LineTooLargeError(std::int64_t stations, std::int64_t cells);
std::string LineTooLargeText(std::int64_t stations, std::int64_t cells);

// Rebuilds state.forwardmatrix for the active line's points that carry a value of the active
// method, on the mesh's nodes (widened for the survey's infinite borders in a copy; the mesh is
// not changed). The build reports its stage text and fraction through `progress` and pumps it
// while the workers run; it is not stopped. Fails, changing nothing, when a magnetic line has no
// field settings, and with LineTooLargeText when the matrix would exceed the memory budget or
// cannot be allocated.
Expected<void> PrepareForwardMatrix(survey &s, MeshForwardState &state, const MeshModel &mesh,
                                    WorkerPool &pool, Progress &progress,
                                    const MeshForwardOptions &options = {});

// Writes gravcalc (gravity) or magcalc (magnetics) of every point of s.linepoints that carries
// an observed value of the active method, from the mesh's first grid; other values are not
// touched. A missing or stale matrix is rebuilt first (PrepareForwardMatrix, with `progress`).
// Fails, writing nothing, when the field settings are refused, the cell values do not fit the
// mesh, the matrix is too large or it or the product cannot be allocated (LineTooLargeError), or
// a calculated value is not a finite number.
Expected<void> CalcForwardMesh(survey &s, MeshForwardState &state, const MeshModel &mesh,
                               WorkerPool &pool, Progress &progress,
                               const MeshForwardOptions &options = {});

} // namespace kestrane
