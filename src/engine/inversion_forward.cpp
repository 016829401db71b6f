// The forward response of the datasets a mesh inversion fits: the active method through the
// mesh forward driver, and in a joint run the partner potential field or the seismic first
// arrivals.

#include <utility>

#include "engine/res_forward_invers.h"
#include "forward_common.h"

namespace kestrane {

namespace {

std::size_t at(int i)
{
    return static_cast<std::size_t>(i);
}

const char *const kNoContext = QT_TRANSLATE_NOOP(
    "kestrane::Messages", "The inversion engine has no survey or sensitivity matrix to work on.");
const char *const kPartnerMismatch = QT_TRANSLATE_NOOP(
    "kestrane::Messages",
    "The partner method's sensitivity matrix does not match the stations or the mesh.");

// Grid 0 of the mesh holds the engine's values while it lives; the previous grid goes back
// whatever the calculation does.
class LentGrid
{
public:
    LentGrid(MeshModel &mesh, const ararofdoubleM &values)
        : m_mesh(mesh), m_added(mesh.grids.empty())
    {
        if (m_added)
            mesh.grids.emplace_back();
        m_kept = std::exchange(mesh.grids[0], values);
    }
    ~LentGrid()
    {
        if (m_added)
            m_mesh.grids.erase(m_mesh.grids.begin());
        else
            m_mesh.grids[0] = std::move(m_kept);
    }
    LentGrid(const LentGrid &) = delete;
    LentGrid &operator=(const LentGrid &) = delete;

private:
    MeshModel &m_mesh;
    bool m_added;
    ararofdoubleM m_kept;
};

} // namespace

Expected<void> ResForwardInvers::CalcForward(MeshModel &mesh, bool rebuildGraph, Progress &progress)
{
    if (!Context.data || !Context.forward)
        return fail(kNoContext);
    survey &s = *Context.data;

    {
        const LentGrid lent(mesh, Mesh.CellValues);
        if (auto done = CalcForwardMesh(s, *Context.forward, mesh, pool(), progress,
                                        Context.forwardOptions);
            !done)
            return done;
    }
    if (!InCalc || !Run.JointMode)
        return {};

    arofdoubleM *settings = activeLineSettings(s);
    if (Run.JointKind == 0) {
        static const arofdoubleM none;
        const arofdoubleM &ls = settings ? *settings : none;
        const int method = Run.PartnerMethod;
        const int columns = mesh.xnodes.size() >= 2 ? static_cast<int>(mesh.xnodes.size()) - 1 : 0;
        const int rows = mesh.znodes.size() >= 2 ? static_cast<int>(mesh.znodes.size()) - 1 : 0;
        const ForwardMatrix &M = Coupling.PartnerMatrix;
        const ararofdoubleM &model = Coupling.PartnerModel;

        int data = 0;
        for (const obs &p : s.linepoints)
            data += hasValue(p, method) ? 1 : 0;
        bool fits =
            M.cellCount() == columns * rows && M.dataCount() == data && model.size() >= at(columns);
        for (int c = 0; fits && c < columns; ++c)
            fits = model[at(c)].size() >= at(rows);
        if (!fits)
            return fail(kPartnerMismatch);

        const arofdoubleM calc = MatrixTimesGrid(M, model, columns, rows, pool());

        // The incident field follows the active method's rule; the gravity level also goes to
        // the derivative rows' "Gz", as the level parameter's Jacobian column has it.
        StoreCalculated(s.linepoints, method, calc, ls, true);
    } else if (Run.JointKind == 1) {
        PrepareSeismicModel();
        seismicModeller().CalcTimes(rebuildGraph);
        if (settings)
            StoreSeismicTimes(s.lines[at(s.activeline)].srtdata);
    }
    return {};
}

} // namespace kestrane
