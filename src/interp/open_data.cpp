#include "interp/open_data.h"

#include <filesystem>
#include <system_error>


#include "io/project_file.h"
#include "survey/gm_file.h"
#include "interp/line_setup.h"
#include "survey/mesh_model.h"
#include "numerics/translatable.h"

namespace kestrane {

std::string LowerFileExtension(const std::string &fileName)
{
    std::string ext = std::filesystem::path(fileName).extension().string();
    for (char &c : ext)
        if (c >= 'A' && c <= 'Z')
            c = char(c - 'A' + 'a');
    return ext;
}

bool IsProjectFileName(const std::string &fileName)
{
    const std::string ext = LowerFileExtension(fileName);
    return ext == ".gmp" || ext == ".zgmp";
}

namespace {

// The survey without its points, lines and matrix (the open builds new ones beside the old).
survey withoutLines(survey &s)
{
    adata allpoints = std::move(s.allpoints);
    LinePoints linepoints = std::move(s.linepoints);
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

// What every open does once the new survey is in place: no line active until the window selects
// one, the mesh of the file before gone (the first line gets a new one or its stored one), the
// lines laid out and sorted, the components in use collected.
void finishOpen(MainWindowState &state, bool table, const OpenDataInputs &inputs,
                Progress &progress)
{
    survey &s = state.survdata;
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

    progress.stage(QT_TRANSLATE_NOOP("kestrane::Messages", "Laying out survey lines"));
    SetupSurveyLines(s, state.readerstate, table, false, inputs.view, inputs.layout);
    SortAllLines(s);
    CollectUsedComponents(s, state.readerstate);
    progress.stage("");
}

Expected<bool> openProject(const std::string &fileName, MainWindowState &state,
                           const OpenDataInputs &inputs, Progress &progress)
{
    // The whole file is read before anything is replaced: a truncated or corrupt project leaves
    // the open one as it was.
    Expected<ProjectFile> read =
        ReadProjectFile(fileName, state.inversion, &progress, state.memoryBudget);
    if (!read) {
        if (read.error().code == kProjectStopped)
            return false;
        return Unexpected(read.error());
    }
    ProjectFile &project = *read;
    ararofdoubleM matrix = std::move(state.survdata.forwardmatrix);
    state.survdata = std::move(project.survdata);
    state.survdata.forwardmatrix = std::move(matrix);
    project.survdata = survey();
    state.inversion = project.inversion;
    state.vertinfinity = project.vertinfinity;
    // A project brings its lines: the reader's point table of a data file before has no use.
    state.readerstate.pointtable.clear();
    if (inputs.project)
        *inputs.project = std::move(project);
    finishOpen(state, false, inputs, progress);
    return true;
}

} // namespace

Expected<bool> OpenDataFile(const std::string &fileName, MainWindowState &state,
                            std::string &datafilename, const OpenDataInputs &inputs)
{
    // A folder, a pipe or a device goes on to its reader, whose guard names what it is.
    std::error_code ec;
    if (fileName.empty() || !std::filesystem::exists(fileName, ec))
        return false;
    const std::string ext = LowerFileExtension(fileName);
    NullProgress none;
    Progress &progress = inputs.progress ? *inputs.progress : none;
    if (ext == ".gmp" || ext == ".zgmp")
        return openProject(fileName, state, inputs, progress);
    if (ext != ".gm" && ext != ".xyz")
        return fail(kUnknownFileKind);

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
        ? ReadDataFile(fileName, work, reader, progress, &rejected, state.memoryBudget)
        : ReadAltDataFile(fileName, work, reader, progress, &rejected, state.memoryBudget);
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

    work.forwardmatrix = std::move(s.forwardmatrix);
    s = std::move(work);
    state.readerstate = std::move(reader);
    if (ext == ".gm")
        datafilename = fileName;
    // Field derivatives come from the transformations of the data now open.
    for (obs &p : s.allpoints)
        p.deriv.fill(kMissing);
    finishOpen(state, table, inputs, progress);
    return true;
}

Expected<bool> AddDataFile(const std::string &fileName, MainWindowState &state,
                           std::string &datafilename, const OpenDataInputs &inputs)
{
    // A folder, a pipe or a device goes on to its reader, whose guard names what it is.
    std::error_code ec;
    if (fileName.empty() || !std::filesystem::exists(fileName, ec))
        return false;
    if (LowerFileExtension(fileName) != ".gm")
        return false;
    NullProgress none;
    Progress &progress = inputs.progress ? *inputs.progress : none;
    survey &s = state.survdata;
    // Read and built into copies: a refused file adds nothing.
    survey work = s;
    ModuleState reader = withoutTable(state.readerstate);
    RejectedLine rejected;
    const Expected<void> read =
        ReadDataFile(fileName, work, reader, progress, &rejected, state.memoryBudget);
    if (!read) {
        if (read.error().code == kReadStopped)
            return false;
        if (read.error().code == kReadRejected) {
            if (inputs.rejectedLine)
                *inputs.rejectedLine = std::move(rejected);
            return fail(kDataFileError, kReadRejected);
        }
        return Unexpected(read.error());
    }
    const bool table = !reader.pointtable.empty();
    if (table && !BuildSurveyLines(kAddLines, work, reader, false, progress))
        return false;
    reader.pointtable.clear();
    s = std::move(work);
    state.readerstate = std::move(reader);
    datafilename = fileName;
    progress.stage(QT_TRANSLATE_NOOP("kestrane::Messages", "Laying out survey lines"));
    SetupSurveyLines(s, state.readerstate, table, false, inputs.view, inputs.layout);
    SortAllLines(s);
    progress.stage("");
    return true;
}

} // namespace kestrane
