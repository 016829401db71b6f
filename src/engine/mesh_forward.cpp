#include "engine/mesh_forward.h"

#include <cmath>
#include <new>

#include "forward_common.h"
#include "numerics/memory_budget.h"
#include "numerics/number_text.h"
#include "numerics/worker_pool.h"

namespace kestrane {

namespace {

const char *const kGridMismatch =
    QT_TRANSLATE_NOOP("kestrane::Messages", "The cell values do not match the mesh.");

int columnsOf(const MeshModel &mesh)
{
    return mesh.xnodes.size() >= 2 ? static_cast<int>(mesh.xnodes.size()) - 1 : 0;
}

int rowsOf(const MeshModel &mesh)
{
    return mesh.znodes.size() >= 2 ? static_cast<int>(mesh.znodes.size()) - 1 : 0;
}

bool gridFits(const MeshModel &mesh)
{
    const std::size_t columns = static_cast<std::size_t>(columnsOf(mesh));
    const std::size_t rows = static_cast<std::size_t>(rowsOf(mesh));
    if (columns == 0 || rows == 0)
        return true;
    if (mesh.grids.empty() || mesh.grids[0].size() < columns)
        return false;
    for (std::size_t c = 0; c < columns; ++c)
        if (mesh.grids[0][c].size() < rows)
            return false;
    return true;
}

} // namespace

std::uint64_t ForwardMatrixBytes(std::int64_t cells, std::int64_t data)
{
    const std::int64_t pitch = (std::max<std::int64_t>(data, 0) + 7) / 8 * 8;
    return static_cast<std::uint64_t>(std::max<std::int64_t>(cells, 0))
        * static_cast<std::uint64_t>(pitch) * sizeof(double);
}

Error LineTooLargeError(std::int64_t stations, std::int64_t cells)
{
    return Error(QT_TRANSLATE_NOOP("kestrane::Messages", "The line is too large for a mesh model: %1 stations × %2 cells needs %3."),
                 {std::to_string(stations), std::to_string(cells),
                  MemorySizeText(static_cast<double>(ForwardMatrixBytes(cells, stations)))},
                 0);
}

std::string LineTooLargeText(std::int64_t stations, std::int64_t cells)
{
    return LineTooLargeError(stations, cells).message;
}

Expected<void> PrepareForwardMatrix(survey &s, MeshForwardState &state, const MeshModel &mesh,
                                    WorkerPool &pool, Progress &progress,
                                    const MeshForwardOptions &options)
{
    arofdoubleM none;
    arofdoubleM *settings = activeLineSettings(s);
    const arofdoubleM &ls = settings ? *settings : none;
    const int method = s.method;

    InducingField field;
    if (method == kMagnetics) {
        const auto f = lineInducingField(settings, options.observationSettings);
        if (!f)
            return Unexpected(f.error());
        field = *f;
    }

    // The matrix is estimated before anything is allocated: on this system an allocation far
    // beyond the memory succeeds and the program is killed when the pages are touched.
    const std::int64_t cells = static_cast<std::int64_t>(columnsOf(mesh)) * rowsOf(mesh);
    std::int64_t data = 0;
    for (const obs &p : s.linepoints)
        data += hasValue(p, method) ? 1 : 0;
    const std::uint64_t budget = options.memoryBudget ? options.memoryBudget : ModelMemoryBudget();
    if (ForwardMatrixBytes(cells, data) > budget)
        return fail(LineTooLargeError(data, cells));

    // The mesh's own nodes are never changed: the widened X nodes and the lowered deepest Z node
    // exist only in these copies, so workers never see a mesh being modified.
    arofdoubleM x = CopyDoubleArray(mesh.xnodes);
    NodeDepthInputs depthRule = mesh.DepthInputs();
    if (s.infinitenodes && x.size() >= 2 && !mesh.znodes.empty()) {
        const double f = horizontalInfinity(ls, std::fabs(x.back() - x.front()));
        x.front() -= f;
        x.back() += f;
        depthRule.deepestz = mesh.znodes.back() + f * options.verticalInfinity;
    }

    const int columns = columnsOf(mesh);
    const int zNodes = rowsOf(mesh) > 0 ? static_cast<int>(mesh.znodes.size()) : 0;
    arofdoubleM depth;
    if (columns > 0 && zNodes > 0) {
        depth.resize(static_cast<std::size_t>(columns + 1) * static_cast<std::size_t>(zNodes));
        for (int i = 0; i <= columns; ++i)
            for (int j = 0; j < zNodes; ++j)
                depth[static_cast<std::size_t>(i) * zNodes + j] = NodeDepth(depthRule, i, j);
    }

    // The model top is the highest ground elevation at the X nodes.
    std::vector<ForwardStation> stations;
    for (const obs &p : s.linepoints) {
        if (!hasValue(p, method))
            continue;
        stations.push_back({p.position, sensorDepth(p, method, mesh.reliefmax, p.surfaceelevation),
                            method == kMagnetics ? p.magcomp : p.gravcomp,
                            p.rowkind == kDerivativeRow});
    }

    ForwardMatrixOptions build;
    build.kernel = options.kernel;
    const ForwardMesh nodes{x, depth, zNodes};
    try {
        BuildForwardMatrix(state.forwardmatrix, nodes, stations, method, field, pool, progress,
                           build);
    } catch (const std::bad_alloc &) {
        state.forwardmatrix.clear();
        return fail(LineTooLargeError(data, cells));
    }
    return {};
}

Expected<void> CalcForwardMesh(survey &s, MeshForwardState &state, const MeshModel &mesh,
                               WorkerPool &pool, Progress &progress,
                               const MeshForwardOptions &options)
{
    if (s.linepoints.empty())
        return {};
    if (!gridFits(mesh))
        return fail(kGridMismatch);

    const int method = s.method;
    const int columns = columnsOf(mesh);
    const int rows = rowsOf(mesh);
    int data = 0;
    for (const obs &p : s.linepoints)
        data += hasValue(p, method) ? 1 : 0;

    // A matrix of another shape belongs to other stations or another mesh: stale as well.
    const ForwardMatrix &M = state.forwardmatrix;
    if (M.empty() || state.matrixdirty || M.cellCount() != columns * rows || M.dataCount() != data) {
        if (auto built = PrepareForwardMatrix(s, state, mesh, pool, progress, options); !built)
            return built;
        state.matrixdirty = false;
    }

    // The product's arrays, like the matrix, grow with the line: running out of memory for them
    // is the line's size again, and nothing is written.
    arofdoubleM calc;
    arofdoubleM before;
    try {
        calc = MatrixTimesGrid(M, mesh.grids[0], columns, rows, pool);
        before.reserve(s.linepoints.size());
    } catch (const std::bad_alloc &) {
        return fail(LineTooLargeError(data, static_cast<std::int64_t>(columns) * rows));
    }

    // A value that is not a finite number (a cell value, a level or a matrix entry gone wrong)
    // is refused, and the values calculated before stay.
    for (const obs &p : s.linepoints)
        before.push_back(method == kMagnetics ? p.magcalc : p.gravcalc);
    arofdoubleM none;
    const arofdoubleM *settings = activeLineSettings(s);
    StoreCalculated(s.linepoints, method, calc, settings ? *settings : none);
    for (const obs &p : s.linepoints) {
        const double v = method == kMagnetics ? p.magcalc : p.gravcalc;
        if (!hasValue(p, method) || std::isfinite(v))
            continue;
        const std::string where = ValueToStr(p.position, 2, true);
        for (std::size_t k = 0; k < s.linepoints.size(); ++k)
            (method == kMagnetics ? s.linepoints[k].magcalc : s.linepoints[k].gravcalc) = before[k];
        return failWith(QT_TRANSLATE_NOOP("kestrane::Messages", "The calculated field is not a number at the station at %1 m: the model or the line's settings hold a value out of range."),
                        {where});
    }
    return {};
}

} // namespace kestrane
