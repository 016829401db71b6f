/*
 * Turns one value for each mesh cell into values at the mesh nodes, smooths them on request and
 * draws them as a contour section.
 */
#include "app/velocity_section.h"

#include "charts/contour/pseudo_section.h"
#include "charts/plot/axis.h"
#include "interp/section_values.h"
#include "survey/mesh_model.h"

namespace kestrane {

bool DrawCellSection(const ararofdoubleM &grid, const MeshModel &mesh, int smoothPasses,
                     TPseudoSection2d &target, const plot::Axis *meshLeftAxis)
{
    // Only a grid of the mesh's own cells: a velocity model of another mesh draws nothing.
    if (mesh.xnodes.size() < 2 || mesh.znodes.size() < 2 || grid.size() != mesh.xnodes.size() - 1)
        return false;
    // Cells lie between nodes: 11 x nodes and 6 z nodes need 10 columns of 5 values.
    for (const arofdoubleM &column : grid)
        if (column.size() != mesh.znodes.size() - 1)
            return false;
    ararofdoubleM nodes = ContourNodeValues(mesh.xnodes, mesh.znodes, grid);
    if (smoothPasses > 0)
        nodes = ASmoothArray(nodes, false, smoothPasses);
    ContourSection &s = target.section();
    s.clearPoints();
    s.topocoef = mesh.topocoef;
    s.gridmode = true;
    s.gridx = mesh.xnodes;
    s.gridz = mesh.znodes;
    // The relief goes along only while the mesh has it switched on; otherwise the section gets an
    // empty one.
    s.gridrelief = mesh.reliefon ? mesh.relief : arofdoubleM{};
    s.gridvalues = std::move(nodes);
    target.data().title.text = QObject::tr("Velocity contour-section");
    target.colorbartitle = QStringLiteral("<font name=arial>V<font name=arial size=-3>m");
    // Takes over the mesh axis's range or its automatic scaling; a null axis leaves the target's
    // own setting.
    if (meshLeftAxis) {
        plot::Axis &left = target.leftAxis();
        if (meshLeftAxis->Automatic)
            left.setAutomatic(true);
        else
            left.setMinMax(meshLeftAxis->Minimum, meshLeftAxis->Maximum);
    }
    target.Rebuild(true);
    target.MakeLevels();
    target.Redraw();
    return true;
}

} // namespace kestrane
