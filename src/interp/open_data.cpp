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

    // The file is read beside what is open: a file that is refused leaves everything as it was.
    survey read;
    ModuleState reader = state.readerstate;
    RejectedLine rejected;
    const Expected<void> result = ext == ".gm" ? ReadDataFile(fileName, read, reader, &rejected)
                                               : ReadAltDataFile(fileName, read, reader, &rejected);
    if (!result) {
        if (result.error().code == kReadRejected) {
            if (inputs.rejectedLine)
                *inputs.rejectedLine = std::move(rejected);
            return fail(kDataFileError, kReadRejected);
        }
        return Unexpected(result.error());
    }
    if (ext == ".gm")
        datafilename = fileName;

    survey &s = state.survdata;
    s.lines.clear();
    state.readerstate = std::move(reader);
    s.profiletopo = std::move(read.profiletopo);
    s.topo3d = std::move(read.topo3d);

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
