#include "interp/open_data.h"

#include <filesystem>
#include <system_error>

#include "survey/gm_file.h"
#include "interp/line_setup.h"
#include "survey/mesh_model.h"

namespace kestrane {

namespace {

std::string lowerExtension(const std::string &fileName)
{
    std::string ext = std::filesystem::path(fileName).extension().string();
    for (char &c : ext)
        if (c >= 'A' && c <= 'Z')
            c = char(c - 'A' + 'a');
    return ext;
}

} // namespace

Expected<bool> OpenDataFile(const std::string &fileName, MainWindowState &state,
                            std::string &datafilename, const OpenDataInputs &inputs)
{
    std::error_code ec;
    if (fileName.empty() || !std::filesystem::is_regular_file(fileName, ec))
        return false;
    const std::string ext = lowerExtension(fileName);
    if (ext == ".gmp" || ext == ".zgmp")
        return fail(kProjectNotReadable);
    if (ext != ".gm" && ext != ".xyz")
        return fail(kUnknownFileKind);

    survey &s = state.survdata;
    s.lines.clear();
    const Expected<void> read = ext == ".gm" ? ReadDataFile(fileName, s, state.readerstate)
                                             : ReadAltDataFile(fileName, s, state.readerstate);
    if (!read) {
        // Without lines nothing refers to the points of the file that was open before.
        s.allpoints.clear();
        s.linepoints.clear();
        s.activeline = -1;
        state.dataloaded = false;
        if (read.error().code == kReadRejected)
            return fail(kDataFileError);
        return Unexpected(read.error());
    }
    if (ext == ".gm")
        datafilename = fileName;

    // No line is active until the window selects one; the mesh of the file before is gone, so the
    // first line gets a new one.
    s.activeline = -1;
    MeshModel &m = state.mesh;
    m.grids.clear();
    m.xnodes.clear();
    m.znodes.clear();
    m.lastcol = -1;
    m.lastrow = -1;
    state.forward.matrixdirty = true;
    state.eulersolutions.clear();
    state.shownboreholes.clear();
    state.dataloaded = true;

    const bool table = !state.readerstate.pointtable.empty();
    if (table)
        BuildSurveyLines(kReplaceLines, s, state.readerstate);
    SetupSurveyLines(s, state.readerstate, table, false, inputs.view, inputs.layout);
    SortAllLines(s);
    CollectUsedComponents(s, state.readerstate);
    return true;
}

} // namespace kestrane
