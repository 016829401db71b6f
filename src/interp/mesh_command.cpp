/*
 * Runs the model-building step for the active survey line. Layered and polygonal modes are handed
 * to callbacks; otherwise a dialog works on the mesh constructor obtained from the line state
 * store. An accepted mesh is checked first and then written to the shown mesh, the line record and
 * the polygon chart together, so the three stay in step. The forward problem is solved afterwards
 * whether the mesh was accepted, cancelled or refused.
 */
#include "interp/mesh_command.h"

#include <algorithm>

#include "numerics/translatable.h"
#include "survey/polygon/polygon_frame.h"

namespace kestrane {

MeshConstructorCommand::MeshConstructorCommand(MainWindowState &state, MainWindowParts &parts,
                                               ForwardService &forward, LineStateStore &lines)
    : m_state(state), m_parts(parts), m_forward(forward), m_lines(lines)
{ }

// Layered is tested before polygonal, so a mode with both flags set goes to the layered
// constructor. An unset callback, a false modelchanged or an active line out of range returns
// success with nothing done.
Expected<void> MeshConstructorCommand::Newmodel2Click(Mode mode)
{
    if (!m_state.modelchanged)
        return {};
    if (mode.layered) {
        if (layeredConstructor)
            layeredConstructor();
        return {};
    }
    if (mode.polygonal) {
        if (polygonModelBox)
            polygonModelBox();
        return {};
    }
    survey &s = m_state.survdata;
    if (s.activeline < 0 || static_cast<std::size_t>(s.activeline) >= s.lines.size())
        return {};
    tlinesd &line = s.lines[static_cast<std::size_t>(s.activeline)];

    MeshConstructor &maker = m_lines.meshConstructor();
    maker.positions = s.positions;
    maker.depths = s.heights;
    maker.meshsettings = line.meshsettings;
    maker.DefaultSettings(s.activeline, [&s](int k) -> const arofdoubleM & {
        return s.lines[static_cast<std::size_t>(k)].meshsettings;
    });
    // Short settings are padded with zeros before kMsZInPoints is used as an index into them.
    if (maker.meshsettings.size() < kMeshSettingsCount)
        maker.meshsettings.resize(kMeshSettingsCount, 0.0);
    // Without a sensor below the surface there are no depths to put Z nodes at.
    const bool zInPoints = line.sensorkind != 0;
    if (!zInPoints)
        maker.meshsettings[kMsZInPoints] = 0.0;

    MeshConstructorDialog &shown = dialog                   ? *dialog
                                   : m_parts.meshConstructor ? *m_parts.meshConstructor
                                                             : m_headless;
    Expected<void> refused;
    // Nothing here builds the nodes, so exec must leave them in maker. Cancelled edits do not
    // reach the line, because its meshsettings are written in applyMesh.
    if (shown.exec(maker, zInPoints)) {
        if (const std::string cause = maker.NodeLimitCause(); !cause.empty())
            refused = failWith(QT_TRANSLATE_NOOP("kestrane::Messages",
                                                 "The mesh settings give no mesh: %1; a mesh "
                                                 "axis has at most %2 nodes. The line keeps its "
                                                 "mesh."),
                               {cause, std::to_string(static_cast<int>(kMaxMeshNodes))});
        else if (maker.xnodes.size() < 2 || maker.znodes.size() < 2)
            refused = fail(QT_TRANSLATE_NOOP(
                "kestrane::Messages",
                "The mesh settings give fewer than two nodes on an axis. The line keeps its mesh."));
        else
            applyMesh(maker);
    }
    // Whatever the dialog's result, the field of the model as it now stands.
    m_state.forward.forwardmatrix.clear();
    Expected<void> forward = m_forward.ForwardProblem();
    // A refused mesh is reported ahead of an error from the forward problem.
    if (!refused)
        return refused;
    return forward;
}

// Needs a valid active line and at least two nodes per axis. Newmodel2Click checks both, and the
// unchecked index, front() and back() below rely on it.
void MeshConstructorCommand::applyMesh(MeshConstructor &maker)
{
    survey &s = m_state.survdata;
    MeshModel &mesh = m_state.mesh;
    tlinesd &line = s.lines[static_cast<std::size_t>(s.activeline)];

    mesh.SetMesh(maker.xnodes, maker.znodes, s.relief, 0.0);
    mesh.ClearFixedNodes();

    line.meshsettings = maker.meshsettings;
    line.xnodes = mesh.xnodes;
    line.znodes = mesh.znodes;
    line.topocoefficient = mesh.topocoef;
    line.geometrychanged = false;
    // The models made on the old mesh go; the geological editor's drawing stays. The shown
    // layered model is the line's until the next switch stores it, so it goes too.
    line.polygons.clear();
    line.nodes.clear();
    line.polygons3.clear();
    line.nodes3.clear();
    line.layers.clear();
    mesh.layers.clear();
    m_state.forward.matrixdirty = true;

    // The bottom row can lie at a different depth in each column, so the deepest one bounds the
    // chart: bottoms at 40, 55 and 48 give 55.
    double zmax = 0.0;
    const int last = static_cast<int>(mesh.znodes.size()) - 1;
    for (int i = 0; i < static_cast<int>(mesh.xnodes.size()); ++i)
        zmax = std::max(zmax, mesh.NodeZ(i, last));
    if (PolygonChartModel *chart = m_parts.polygonChart) {
        ModelBox box = chart->box();
        box.xmin = mesh.xnodes.front();
        box.xmax = mesh.xnodes.back();
        box.zmax = zmax;
        // A drawing whose nodes fit the new extent is kept and moved to the box. Otherwise a new
        // model is started from the relief, and the selection is cleared with the old one.
        if (NodesFitBox(chart->nodelist(), {box.xmin, box.xmax, 0.0, zmax})) {
            chart->MoveToBox(box);
        } else {
            chart->NewModel(s.relief, !s.relief.empty(), box);
            chart->clearSelection();
        }
    }
}

} // namespace kestrane
