#include "app/velocity_section.h"

#include "charts/contour/pseudo_section.h"
#include "charts/core/cell_section.h"
#include "interp/section_values.h"
#include "survey/mesh_model.h"

namespace kestrane {

bool DrawCellSection(const ararofdoubleM &grid, const MeshModel &mesh, int smoothPasses,
                     TPseudoSection2d &target)
{
    std::optional<ararofdoubleM> nodes = CellSectionNodes(grid, mesh.xnodes, mesh.znodes);
    if (!nodes)
        return false;
    if (smoothPasses > 0)
        *nodes = ASmoothArray(*nodes, false, smoothPasses);
    ContourSection &s = target.section();
    s.clearPoints();
    s.topocoef = mesh.topocoef;
    s.gridmode = true;
    s.gridx = mesh.xnodes;
    s.gridz = mesh.znodes;
    s.gridrelief = mesh.reliefon ? mesh.relief : arofdoubleM{};
    s.gridvalues = std::move(*nodes);
    target.data().title.text = QObject::tr("Velocity contour-section");
    target.colorbartitle = QStringLiteral("<font name=arial>V<font name=arial size=-3>m");
    target.Rebuild(true);
    target.MakeLevels();
    target.Redraw();
    return true;
}

} // namespace kestrane
