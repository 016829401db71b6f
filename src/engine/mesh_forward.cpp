#include "engine/mesh_forward.h"

#include <cmath>

#include "numerics/worker_pool.h"

namespace kestrane {

namespace {

const char *const kNoFieldSettings =
    "The magnetic field of the line is not set: the inclination, declination, intensity and "
    "azimuth are needed for the calculation.";
const char *const kGridMismatch = "The cell values do not match the mesh.";

bool hasValue(const ForwardPoint &p, int method)
{
    return !isMissing(method == kMethodMagnetics ? p.mag : p.grav);
}

bool fieldSettingsMissing(const arofdoubleM &s)
{
    if (s.size() < 4)
        return true;
    for (int i = 0; i < 4; ++i)
        if (isMissing(s[static_cast<std::size_t>(i)]))
            return true;
    return false;
}

// Depth of the sensor below the model top: a height above the ground (type 0) or an elevation.
double stationDepth(const ForwardPoint &p, int method, double modelTop)
{
    const bool magnetic = method == kMethodMagnetics;
    const double height = magnetic ? p.magheight : p.gravheight;
    const int type = magnetic ? p.magheighttype : p.gravheighttype;
    return type == 0 ? modelTop - height - p.surfaceelevation : modelTop - height;
}

bool gridFits(const MeshForwardModel &model)
{
    const std::size_t columns = model.xnodes.size() >= 2 ? model.xnodes.size() - 1 : 0;
    const std::size_t rows = model.zNodes >= 2 ? static_cast<std::size_t>(model.zNodes - 1) : 0;
    if (columns == 0 || rows == 0)
        return true;
    if (model.grid == nullptr || model.grid->size() < columns)
        return false;
    for (std::size_t c = 0; c < columns; ++c)
        if ((*model.grid)[c].size() < rows)
            return false;
    return true;
}

} // namespace

Expected<void> PrepareForwardMatrix(MeshForwardState &state, std::span<const ForwardPoint> linepoints,
                                    arofdoubleM &linesettings, int method,
                                    const MeshForwardModel &model, WorkerPool &pool,
                                    const MeshForwardOptions &options)
{
    InducingField field;
    if (method == kMethodMagnetics) {
        if (fieldSettingsMissing(linesettings)) {
            // Constants from missing entries would be meaningless: without the settings the
            // calculation is refused rather than run on them.
            if (!options.observationSettings || !options.observationSettings(linesettings)
                || fieldSettingsMissing(linesettings))
                return fail(kNoFieldSettings);
        }
        field = InducingField::fromAngles(linesettings[0], linesettings[1], linesettings[2],
                                          linesettings[3]);
    }

    // The mesh's own nodes are never changed: the widened X nodes and the lowered deepest Z node
    // exist only in these copies.
    arofdoubleM x(model.xnodes.begin(), model.xnodes.end());
    double deepest = model.deepestZNode;
    if (options.infinitenodes && x.size() >= 2) {
        double f = std::fabs(x.back() - x.front()) * 1.0;
        if (linesettings.size() > 17 && linesettings[17] > 1 && linesettings[17] < 1e7)
            f = linesettings[17];
        x.front() -= f;
        x.back() += f;
        deepest += f * options.verticalInfinity;
    }

    const int xNodes = static_cast<int>(x.size());
    const int zNodes = model.zNodes;
    arofdoubleM depth;
    if (xNodes >= 2 && zNodes >= 2) {
        depth.resize(static_cast<std::size_t>(xNodes) * static_cast<std::size_t>(zNodes));
        for (int i = 0; i < xNodes; ++i)
            for (int j = 0; j < zNodes; ++j)
                depth[static_cast<std::size_t>(i) * zNodes + j] = model.nodeZ(i, j, deepest);
    }

    std::vector<ForwardStation> stations;
    for (const ForwardPoint &p : linepoints) {
        if (!hasValue(p, method))
            continue;
        stations.push_back({p.position, stationDepth(p, method, model.modelTop),
                            method == kMethodMagnetics ? p.magcomp : p.gravcomp,
                            p.rowkind == kDerivativeRowKind});
    }

    ForwardMatrixOptions build;
    build.kernel = options.kernel;
    build.status = options.status;
    build.pump = options.pump;
    const ForwardMesh mesh{x, depth, xNodes >= 2 ? zNodes : 0};
    BuildForwardMatrix(state.forwardmatrix, mesh, stations, method, field, pool, build);
    return {};
}

Expected<void> CalcForwardMesh(MeshForwardState &state, std::vector<ForwardPoint> &linepoints,
                               arofdoubleM &linesettings, int method, const MeshForwardModel &model,
                               WorkerPool &pool, const MeshForwardOptions &options)
{
    if (linepoints.empty())
        return {};
    if (!gridFits(model))
        return fail(kGridMismatch);

    const int columns = model.xnodes.size() >= 2 ? static_cast<int>(model.xnodes.size()) - 1 : 0;
    const int rows = model.zNodes >= 2 ? model.zNodes - 1 : 0;
    int data = 0;
    for (const ForwardPoint &p : linepoints)
        data += hasValue(p, method) ? 1 : 0;

    // A matrix of another shape belongs to other stations or another mesh: it is stale too.
    const ForwardMatrix &M = state.forwardmatrix;
    if (M.empty() || state.matrixdirty || M.cellCount() != columns * rows || M.dataCount() != data) {
        if (auto built = PrepareForwardMatrix(state, linepoints, linesettings, method, model, pool, options); !built)
            return built;
        state.matrixdirty = false;
    }

    // Sum over the cells in matrix order, column by column, top cell first.
    arofdoubleM calc(static_cast<std::size_t>(data), 0.0);
    for (int c = 0; c < columns; ++c) {
        const arofdoubleM &values = (*model.grid)[static_cast<std::size_t>(c)];
        for (int r = 0; r < rows; ++r) {
            const double g = values[static_cast<std::size_t>(r)];
            const double *row = M.row(c * rows + r).data();
            for (int j = 0; j < data; ++j)
                calc[static_cast<std::size_t>(j)] += row[j] * g;
        }
    }

    const bool addField = linesettings.size() > 9 && !isMissing(linesettings[9])
                          && roundHalfEven(linesettings[9]) == 1.0;
    const bool addLevel = linesettings.size() >= 9 && !isMissing(linesettings[8]);
    int j = 0;
    for (ForwardPoint &p : linepoints) {
        if (!hasValue(p, method))
            continue;
        double value = calc[static_cast<std::size_t>(j++)];
        const bool derivative = p.rowkind == kDerivativeRowKind;
        if (method == kMethodMagnetics) {
            if (!derivative && addField && p.magcomp != 1 && p.magcomp != 2)
                value += linesettings[2];
            p.magcalc = value;
        } else {
            if (!derivative && addLevel && p.gravcomp == 0)
                value += linesettings[8];
            p.gravcalc = value;
        }
    }
    return {};
}

} // namespace kestrane
