#include "interp/borehole_command.h"

#include "numerics/interpolation.h"
#include "numerics/number_text.h"

namespace kestrane {

Expected<std::vector<Error>> LoadBoreholeData(MainWindowState &state, MainWindowParts &parts,
                                              const std::filesystem::path &file,
                                              ProjectionDialog *projection, LengthUnit unit)
{
    CrtReadContext context;
    context.unit = unit;
    context.forSections = true;
    if (projection)
        context.project = [projection](const arofcomplexM &points) -> std::optional<arofdoubleM> {
            if (!projection->CanProject(points))
                return std::nullopt;
            return projection->ProjectAndShow(points);
        };
    auto read = ReadCrtFile(file, std::move(context));
    if (!read)
        return fail(read.error());
    state.shownboreholes = std::move(read->boreholes);
    if (parts.boreholes)
        parts.boreholes->CreateBoreholeSeries(state.shownboreholes);
    if (!state.shownboreholes.empty() && parts.view)
        parts.view->Drawc();
    return std::move(read->warnings);
}

bool SetColumnsWidth(MainWindowState &state, MainWindowParts &parts, std::string_view answer)
{
    const double width = StrToValue(answer, true, 0.05, 5.0);
    if (isMissing(width))
        return false;
    for (carotagedata &b : state.shownboreholes)
        b.width = width;
    if (parts.view)
        parts.view->Drawc();
    return true;
}

double SectionReliefDepth(const MeshModel &mesh, double position)
{
    if (mesh.relief.size() != mesh.xnodes.size() || mesh.xnodes.empty())
        return 0.0;
    return InterpTable(mesh.xnodes, mesh.relief, position);
}

} // namespace kestrane
