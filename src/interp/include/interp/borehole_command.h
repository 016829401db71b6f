#pragma once
// The main window's borehole commands without a window: "Load borehole data" and "Set column's
// width", and the relief the sections' borehole drawing stands on.

#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "boreholes/crt_file.h"
#include "interp/main_window_state.h"
#include "interp/projection_services.h"
#include "numerics/expected.h"
#include "survey/data_projection.h"

namespace kestrane {

// Reads a borehole file (or an older list) into the shown boreholes, offering the projection of
// their plan points when `projection` is given and can project them; creates their chart objects
// and draws them. A file that cannot be read changes nothing. Gives the reader's warnings.
Expected<std::vector<Error>> LoadBoreholeData(MainWindowState &state, MainWindowParts &parts,
                                              const std::filesystem::path &file,
                                              ProjectionDialog *projection, LengthUnit unit);

// "Load borehole data" for a MOD1D file: one borehole per sounding of one parameter kind (the
// only one present, else the one `chooseKind` picks from the kinds' captions; -1 takes the
// first), their plan points offered to `projection` when every borehole has one. A file without
// parameters changes nothing; a damaged one is refused with its line.
Expected<void> Load1dModelAsBoreholes(
    MainWindowState &state, MainWindowParts &parts, const std::filesystem::path &file,
    DataProjection *projection,
    const std::function<int(const std::vector<std::string> &captions)> &chooseKind);

// "Set column's width": the answer read as a half-width within 0.05 … 5 % becomes every shown
// borehole's width and the boreholes are drawn again; false (nothing changes) otherwise.
bool SetColumnsWidth(MainWindowState &state, MainWindowParts &parts, std::string_view answer);

// The relief depth of the mesh section at a position (0 without relief).
double SectionReliefDepth(const MeshModel &mesh, double position);

} // namespace kestrane
