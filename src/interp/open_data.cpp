#include "interp/open_data.h"

#include <filesystem>
#include <system_error>


#include "survey/gm_file.h"
#include "interp/line_setup.h"
#include "survey/mesh_model.h"
#include "numerics/translatable.h"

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

// The survey without its points, lines and matrix (the open builds new ones beside the old).
survey withoutLines(survey &s)
{
    adata allpoints = std::move(s.allpoints);
    adata linepoints = std::move(s.linepoints);
    std::vector<tlinesd> lines = std::move(s.lines);
    ararofdoubleM matrix = std::move(s.forwardmatrix);
    survey copy = s;
    s.allpoints = std::move(allpoints);
    s.linepoints = std::move(linepoints);
    s.lines = std::move(lines);
    s.forwardmatrix = std::move(matrix);
    copy.allpoints.clear();
    copy.linepoints.clear();
    copy.lines.clear();
    copy.forwardmatrix.clear();
    return copy;
}

ModuleState withoutTable(ModuleState &state)
{
    PointTable table = std::move(state.pointtable);
    ModuleState copy = state;
    state.pointtable = std::move(table);
    copy.pointtable.clear();
    return copy;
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

    NullProgress none;
    Progress &progress = inputs.progress ? *inputs.progress : none;
    survey &s = state.survdata;
    // The file is read and its lines built beside what is open, into copies without the
    // survey's points and lines and the reader's table: a file that is refused, or an open that
    // Escape stops, leaves everything as it was.
    survey work = withoutLines(s);
    ModuleState reader = withoutTable(state.readerstate);
    RejectedLine rejected;
    const auto refuse = [&]() -> Expected<bool> {
        if (inputs.rejectedLine)
            *inputs.rejectedLine = std::move(rejected);
        return fail(kDataFileError, kReadRejected);
    };
    const Expected<void> read = ext == ".gm"
        ? ReadDataFile(fileName, work, reader, progress, &rejected)
        : ReadAltDataFile(fileName, work, reader, progress, &rejected);
    if (!read) {
        if (read.error().code == kReadStopped)
            return false;
        if (read.error().code == kReadRejected)
            return refuse();
        return Unexpected(read.error());
    }

    const bool table = !reader.pointtable.empty();
    if (table && !BuildSurveyLines(kReplaceLines, work, reader, false, progress))
        return false;
    // Nothing reads the table once the lines are built; a large survey would hold it twice.
    reader.pointtable.clear();
    if (work.lines.empty()) {
        rejected = {0, {}, Error(kNoUsableLines, kReadRejected)};
        return refuse();
    }

    // No line is active until the window selects one; the mesh of the file before is gone, so the
    // first line gets a new one.
    work.activeline = -1;
    work.forwardmatrix = std::move(s.forwardmatrix);
    s = std::move(work);
    state.readerstate = std::move(reader);
    if (ext == ".gm")
        datafilename = fileName;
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

    progress.stage(QT_TRANSLATE_NOOP("kestrane::Messages", "Laying out survey lines"));
    SetupSurveyLines(s, state.readerstate, table, false, inputs.view, inputs.layout);
    SortAllLines(s);
    CollectUsedComponents(s, state.readerstate);
    progress.stage("");
    return true;
}

} // namespace kestrane
