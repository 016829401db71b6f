/*
 * Fills the window state's list of shown boreholes, either from a borehole file or from a
 * one-dimensional model file. Both loaders read and check first and replace the list only once
 * nothing can fail any more, then rebuild the borehole series from the stored list and redraw the
 * section. The remaining functions give the shown boreholes a common width and look up the relief
 * at a position along the section.
 */
#include "interp/borehole_command.h"

#include <algorithm>

#include "io/model_text.h"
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
            // An empty result tells the reader that these points have no projection, so the dialog
            // is asked to project only what it accepts.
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

// A file with no usable kind counts as success and leaves the shown boreholes as they were.
Expected<void> Load1dModelAsBoreholes(
    MainWindowState &state, MainWindowParts &parts, const std::filesystem::path &file,
    DataProjection *projection,
    const std::function<int(const std::vector<std::string> &captions)> &chooseKind)
{
    const Expected<std::string> bytes = ReadModelTextBytes(file);
    if (!bytes)
        return fail(bytes.error());
    const Expected<Mod1dFile> read = ReadMod1dText(*bytes);
    if (!read)
        return fail(read.error());
    const std::vector<int> kinds = Mod1dKindsPresent(*read);
    if (kinds.empty())
        return {};
    int chosen = 0;
    if (kinds.size() > 1 && chooseKind) {
        std::vector<std::string> captions;
        for (int k : kinds)
            captions.emplace_back(Mod1dKinds()[std::size_t(k)].caption);
        // The answer is an index into the captions, not a kind number. With three kinds, 7 becomes
        // 2 and -1 becomes 0, so a dismissed choice still loads the first kind.
        chosen = std::clamp(chooseKind(captions), 0, int(kinds.size()) - 1);
    }
    std::vector<std::array<double, 3>> rows;
    arcar holes = Mod1dBoreholes(*read, kinds[std::size_t(chosen)], rows, file.string());
    // Rows and holes are matched by index, so projection is skipped unless both have the same
    // length.
    if (projection && !holes.empty() && rows.size() == holes.size()) {
        ProjectionTable table;
        for (const auto &r : rows) {
            ar3a row{};
            row[kProjX] = r[0];
            row[kProjY] = r[1];
            row[kProjFree2] = r[2];
            table.push_back(row);
        }
        // Without confirmed positions the holes keep those they were built with, and loading goes
        // on.
        if (const std::optional<arofdoubleM> positions = projection->projectAndConfirm(table))
            for (std::size_t i = 0; i < holes.size() && i < positions->size(); ++i)
                holes[i].position = (*positions)[i];
    }
    state.shownboreholes = std::move(holes);
    if (parts.boreholes)
        parts.boreholes->CreateBoreholeSeries(state.shownboreholes);
    if (!state.shownboreholes.empty() && parts.view)
        parts.view->Drawc();
    return {};
}

bool SetColumnsWidth(MainWindowState &state, MainWindowParts &parts, std::string_view answer)
{
    const double width = StrToValue(answer, true, 0.05, 5.0);
    if (isMissing(width))
        return false;
    // The width is stored in each borehole, so a later load that replaces the list replaces the
    // widths too.
    for (carotagedata &b : state.shownboreholes)
        b.width = width;
    if (parts.view)
        parts.view->Drawc();
    return true;
}

double SectionReliefDepth(const MeshModel &mesh, double position)
{
    // Interpolation needs one relief value per node; a mesh without matching relief is treated as
    // flat, at depth 0.
    if (mesh.relief.size() != mesh.xnodes.size() || mesh.xnodes.empty())
        return 0.0;
    return InterpTable(mesh.xnodes, mesh.relief, position);
}

} // namespace kestrane
