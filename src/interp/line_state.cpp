#include "interp/line_state.h"

#include <algorithm>
#include <string>

#include "interp/line_setup.h"

namespace kestrane {

namespace {

bool validLine(const survey &s, int index)
{
    return index >= 0 && static_cast<std::size_t>(index) < s.lines.size();
}

// The index is not checked here; callers test it with validLine first or pass an index already
// tested.
tlinesd &lineAt(survey &s, int index)
{
    return s.lines[static_cast<std::size_t>(index)];
}

// A stored [column][row] array fits the mesh when it has exactly its columns and rows. A record
// that does not (an inconsistent project file) is not loaded: the chart keeps the fresh arrays of
// its new mesh.
template<class Grid> bool fitsMesh(const Grid &grid, const MeshModel &mesh)
{
    // lastcol and lastrow are indices, so the sizes are one larger: with lastcol 9 and lastrow 4 a
    // grid must have 10 columns of 5 values each.
    const std::size_t columns = static_cast<std::size_t>(mesh.lastcol + 1);
    const std::size_t rows = static_cast<std::size_t>(mesh.lastrow + 1);
    if (grid.size() != columns)
        return false;
    return std::all_of(grid.begin(), grid.end(),
                       [rows](const auto &c) { return c.size() == rows; });
}

} // namespace

// Tells which record slot belongs to the mesh's main grid and which to its second grid; other is
// -1 when the line has one method or none. With both methods and magnetics active the result is
// {1, 0}, with gravity {0, 1}; the expression 1 - active relies on the two method constants being
// 0 and 1.
GridSlots LineGridSlots(const tlinesd &line, int method)
{
    if (!line.hasgrav && !line.hasmag)
        return {0, -1};
    const int active = method == kMagnetics ? kMagnetics : kGravity;
    if (line.hasgrav && line.hasmag)
        return {active, 1 - active};
    return {active, -1};
}

// Keeps the wanted method when the line has data for it and otherwise gives the one it has. A line
// with neither returns early; without that test both corrections below would run and it would end
// on gravity whatever was asked.
int LineMethod(const tlinesd &line, int method)
{
    if (!line.hasgrav && !line.hasmag)
        return method;
    if (!line.hasgrav)
        method = kMagnetics;
    if (!line.hasmag)
        method = kGravity;
    return method;
}

bool HeadlessMeshConstructor::exec(MeshConstructor &maker, bool)
{
    maker.BuildXNodes();
    maker.BuildZNodes();
    return true;
}

LineStateStore::LineStateStore(MainWindowState &state, MainWindowParts &parts,
                               ForwardService &forward)
    : m_state(state), m_parts(parts), m_forward(forward)
{ }

// Gives callers a view to call without null tests.
MainWindowView &LineStateStore::view()
{
    return m_parts.view ? *m_parts.view : m_noView;
}

// Elevation is the highest relief minus the depth of the relief below it: with reliefmax 120 and a
// depth of 15 at the station it becomes 105. It reads the installed mesh, so it must run after
// SetMesh.
void LineStateStore::ObsHeightsFromTopo()
{
    const MeshModel &mesh = m_state.mesh;
    for (obs &p : m_state.survdata.linepoints)
        p.surfaceelevation = mesh.reliefmax - mesh.ReliefDepthAt(p.position);
}

// Copies the shown state into the record, the reverse of loadMesh and loadCommon. The slots must
// be those of the method the mesh holds now, not of the one being switched to.
void LineStateStore::storeLine(tlinesd &line, GridSlots slots)
{
    const MeshModel &mesh = m_state.mesh;
    line.boreholes = m_state.shownboreholes;
    if (GeologicalEditor *editor = m_parts.geologicalEditor) {
        line.polygons2 = editor->polygons();
        line.nodes2 = editor->nodes();
        line.drawnlines = editor->drawnLines();
    }
    if (AnnotationToolbox *toolbox = m_parts.annotations) {
        // The shown elements' series carry their latest edits.
        if (!toolbox->elements().empty() && toolbox->visible())
            toolbox->StoreElements();
        line.annotations = toolbox->elements();
    }
    if (PolygonChartModel *chart = m_parts.polygonChart) {
        line.polygons = chart->polymodel();
        line.nodes = chart->nodelist();
    }
    CopyLayers(mesh.layers, line.layers);
    line.decs = m_state.eulersolutions;
    const auto active = static_cast<std::size_t>(slots.active);
    line.cellvalues[active] = mesh.grids[0];
    line.celllimits[active] = mesh.limits;
    // For a line with a single method the other slot of the record is left as it is.
    if (slots.other >= 0) {
        const auto other = static_cast<std::size_t>(slots.other);
        line.cellvalues[other] = mesh.secondgrid;
        line.celllimits[other] = mesh.secondlimits;
    }
    line.fixedcells = mesh.fixedcells;
    line.xnodes = mesh.xnodes;
    line.znodes = mesh.znodes;
    line.topocoefficient = mesh.topocoef;
}

void LineStateStore::NewPolygonModel()
{
    PolygonChartModel *chart = m_parts.polygonChart;
    if (!chart)
        return;
    const MeshModel &mesh = m_state.mesh;
    ModelBox box;
    if (!mesh.xnodes.empty()) {
        box.xmin = mesh.xnodes.front();
        box.xmax = mesh.xnodes.back();
    }
    if (!mesh.znodes.empty()) {
        const int last = static_cast<int>(mesh.znodes.size()) - 1;
        // Nodes of the last row can lie at different depths from column to column, so the box
        // takes the deepest: last-row depths of 50, 62 and 55 raise zmax to 62 if it started
        // lower.
        for (int i = 0; i < static_cast<int>(mesh.xnodes.size()); ++i)
            box.zmax = std::max(box.zmax, mesh.NodeZ(i, last));
    }
    const arofcomplexM &relief = m_state.survdata.relief;
    chart->NewModel(relief, !relief.empty(), box);
}

// Builds a mesh from the line's settings, installs it and writes nodes and settings back into the
// record. Nothing is written to the record before both limit tests have passed, so a refused line
// keeps its old nodes and its geometrychanged flag.
Expected<void> LineStateStore::buildMesh(int index, GridSlots slots)
{
    survey &s = m_state.survdata;
    MeshModel &mesh = m_state.mesh;
    tlinesd &line = lineAt(s, index);

    m_maker.positions = s.positions;
    m_maker.depths = s.heights;
    m_maker.meshsettings = line.meshsettings;
    m_maker.DefaultSettings(
        index, [&s](int k) -> const arofdoubleM & { return lineAt(s, k).meshsettings; });
    arofdoubleM &settings = m_maker.meshsettings;
    // Short settings are padded with zeros so that the indexed entries below exist; entries
    // already there keep their values.
    if (settings.size() < kMeshSettingsCount)
        settings.resize(kMeshSettingsCount, 0.0);
    // A line with more stations than the limit does not get X nodes from its stations; a fixed
    // node count takes their place.
    if (s.positions.size() > kMaxXNodesInPoints) {
        settings[kMsXInPoints] = 0.0;
        settings[kMsXCount] = kDenseLineXNodes;
    }
    // Without a sensor below the surface there are no depths to put Z nodes at.
    const bool zInPoints = line.sensorkind != 0;
    if (!zInPoints)
        settings[kMsZInPoints] = 0.0;
    // A mesh beyond what an axis may hold is refused before anything is built: the line stays
    // without a mesh and the survey as it is.
    if (const std::string cause = m_maker.NodeLimitCause(); !cause.empty())
        return refuseMesh(line, cause);
    MeshConstructorDialog &dialog = m_parts.meshConstructor ? *m_parts.meshConstructor : m_headless;
    dialog.exec(m_maker, zInPoints);
    // Tested again because the dialog may have changed the settings since the first test.
    if (const std::string cause = m_maker.NodeLimitCause(); !cause.empty())
        return refuseMesh(line, cause);

    mesh.dualmode = slots.other >= 0;
    mesh.SetMesh(m_maker.xnodes, m_maker.znodes, s.relief, 0.0);
    // A new mesh starts with default grids: the partner grid of the line left behind goes.
    if (!mesh.dualmode) {
        mesh.secondgrid.clear();
        mesh.secondlimits.clear();
    }
    ObsHeightsFromTopo();
    mesh.ClearFixedNodes();

    line.meshsettings = m_maker.meshsettings;
    line.xnodes = mesh.xnodes;
    line.znodes = mesh.znodes;
    line.topocoefficient = mesh.topocoef;
    // From here on the nodes match the geometry, so the next switch to this line loads the mesh
    // instead of building it again.
    line.geometrychanged = false;

    NewPolygonModel();
    if (PolygonChartModel *chart = m_parts.polygonChart) {
        // The new empty frame replaces the record's polygons, which were drawn for the former
        // mesh.
        line.polygons = chart->polymodel();
        line.nodes = chart->nodelist();
    }
    // The line's own solutions: those of the line left would be stored into it at the next switch.
    m_state.eulersolutions = line.decs;
    return {};
}

// Installs an empty mesh and drops the forward matrix of the mesh shown before. Because the store
// steps skip a mesh without nodes, leaving this line later does not overwrite its record with
// empty arrays.
Expected<void> LineStateStore::refuseMesh(const tlinesd &line, const std::string &cause)
{
    survey &s = m_state.survdata;
    m_state.mesh.SetMesh({}, {}, s.relief, 0.0);
    m_state.forward.forwardmatrix.clear();
    return failWith(QT_TRANSLATE_NOOP("kestrane::Messages", "The line %1 gets no mesh model: %2; a mesh axis has at most %3 nodes."),
                    {LineCaption(line), cause, std::to_string(static_cast<int>(kMaxMeshNodes))});
}

void LineStateStore::loadMesh(int index, GridSlots slots)
{
    survey &s = m_state.survdata;
    MeshModel &mesh = m_state.mesh;
    const tlinesd &line = lineAt(s, index);

    mesh.topocoef = line.topocoefficient;
    mesh.dualmode = slots.other >= 0;
    mesh.SetMesh(line.xnodes, line.znodes, s.relief, 0.0);
    ObsHeightsFromTopo();

    const auto active = static_cast<std::size_t>(slots.active);
    // Without stored values for the active method the fresh grid stays. Otherwise values, limits
    // and fixed cells are checked one by one, so one array of the wrong size does not keep the
    // others from loading.
    if (!line.cellvalues[active].empty()) {
        mesh.ClearFixedNodes();
        if (fitsMesh(line.cellvalues[active], mesh))
            mesh.grids[0] = line.cellvalues[active];
        if (fitsMesh(line.celllimits[active], mesh))
            mesh.limits = line.celllimits[active];
        if (fitsMesh(line.fixedcells, mesh))
            mesh.fixedcells = line.fixedcells;
    }

    // The frame is made first to give the chart the box of this mesh; the line's own polygons and
    // nodes then replace the empty model.
    NewPolygonModel();
    if (PolygonChartModel *chart = m_parts.polygonChart) {
        chart->polymodel() = line.polygons;
        chart->nodelist() = line.nodes;
    }

    if (slots.other < 0) {
        mesh.secondgrid.clear();
        mesh.secondlimits.clear();
    } else {
        const auto other = static_cast<std::size_t>(slots.other);
        if (fitsMesh(line.cellvalues[other], mesh))
            mesh.secondgrid = line.cellvalues[other];
        if (fitsMesh(line.celllimits[other], mesh))
            mesh.secondlimits = line.celllimits[other];
    }

    m_state.eulersolutions = line.decs;
}

// Brings in what does not depend on whether the mesh was built or loaded. It reads s.method and
// the new mesh, so both must be in place.
void LineStateStore::loadCommon(tlinesd &line)
{
    survey &s = m_state.survdata;
    MeshModel &mesh = m_state.mesh;
    m_state.forward.matrixdirty = true;

    // Stored layers win; otherwise the dialog makes a start model; without a dialog the list is
    // emptied, so that the layers of the line left behind do not stay.
    if (!line.layers.empty()) {
        CopyLayers(line.layers, mesh.layers);
    } else if (LayeredModelDialog *dialog = m_parts.layeredModel) {
        dialog->InitFromMain();
        dialog->BuildStartModel();
        CopyLayers(dialog->layers(), mesh.layers);
    } else {
        mesh.layers.clear();
    }

    const complexM range = s.valuerange[static_cast<std::size_t>(s.method)];
    // Equal ends mean that no range was stored for the method; the colour bar then keeps its
    // present one.
    if (range.re != range.im)
        view().setColourRange(range.re, range.im);

    m_state.shownboreholes = line.boreholes;

    if (GeologicalEditor *editor = m_parts.geologicalEditor) {
        editor->polygons() = line.polygons2;
        editor->nodes() = line.nodes2;
        editor->setDrawnLines(line.drawnlines);
    }

    if (AnnotationToolbox *toolbox = m_parts.annotations) {
        // Clearing comes before the assignment because it frees the chart series of the old
        // elements, which could no longer be reached through the list afterwards.
        toolbox->ClearElements();
        toolbox->elements() = line.annotations;
        if (toolbox->visible()) {
            MainWindowView &v = view();
            for (SectionChart chart :
                 {SectionChart::Mesh, SectionChart::Contour, SectionChart::Polygon}) {
                if (v.chartVisible(chart)) {
                    toolbox->AttachChart(chart);
                    break;
                }
            }
            toolbox->CreateElementSeries();
        }
    }

    if (BoreholeViews *b = m_parts.boreholes)
        b->CreateBoreholeSeries(m_state.shownboreholes);
}

void LineStateStore::finish()
{
    survey &s = m_state.survdata;
    MeshModel &mesh = m_state.mesh;
    MainWindowView &v = view();

    v.setLeftAxisOffset(SectionChart::Mesh, 0.0);
    if (v.absoluteCoordinates()) {
        for (SectionChart chart :
             {SectionChart::Mesh, SectionChart::Contour, SectionChart::Polygon})
            v.setLeftAxisOffset(chart, -mesh.reliefmax);
    }

    // Undo steps and the selection belong to the model shown before and must not act on the new
    // one.
    mesh.ResetUndo();
    if (PolygonChartModel *chart = m_parts.polygonChart)
        chart->clearSelection();

    if (!validLine(s, s.activeline))
        return;
    tlinesd &line = lineAt(s, s.activeline);
    v.setMethodButtons(line.hasgrav, line.hasmag, s.method);
    v.setBoreholeSelectorVisible(line.sensorkind == 2);

    m_state.srtloaded = line.hassrt;
    m_state.tdemloaded = line.hastem;
    if (SoundingEngines *e = m_parts.soundings) {
        e->SetTemData(line.temdata, line.temflag);
        e->SetLineData(LineRecordRef {&s, s.activeline});
        if (!line.vesstations.empty())
            e->VESPrepareAll();
    }
}

// Here method only picks the slot for the colour range, while the grids go by s.method. The two
// differ during a method switch, when the palette is already the new method's but the mesh still
// holds the old one's grids.
void LineStateStore::leaveActiveLine(bool store, int method)
{
    survey &s = m_state.survdata;
    const MeshModel &mesh = m_state.mesh;
    if (!validLine(s, s.activeline))
        return;
    tlinesd &current = lineAt(s, s.activeline);
    if (current.buffers.empty()) {
        current.buffers.resize(kModelBufferCount);
        for (int k = 0; k < kModelBufferCount; ++k)
            current.buffers[static_cast<std::size_t>(k)].name = "Model " + std::to_string(k + 1);
    }
    StoreCurrentLine(s);
    // The value range of the colour bar; 0 .. x is the range of a model never shown.
    const complexM shown = view().colourRange();
    // A range is kept only if its low end is not 0 and its ends differ: (-2, 5) is stored, (0, 5)
    // and (3, 3) are not.
    if (shown.re != 0.0 && shown.re != shown.im)
        s.valuerange[static_cast<std::size_t>(method == kMagnetics)] = shown;
    if (store && !mesh.xnodes.empty() && !mesh.grids.empty() && !mesh.grids[0].empty())
        storeLine(current, LineGridSlots(current, s.method));
}

// Stores the model without leaving the line: unlike leaveActiveLine it touches neither the colour
// range nor the model buffers.
void LineStateStore::StoreActiveLine()
{
    survey &s = m_state.survdata;
    const MeshModel &mesh = m_state.mesh;
    if (!validLine(s, s.activeline))
        return;
    if (!mesh.xnodes.empty() && !mesh.grids.empty() && !mesh.grids[0].empty()) {
        tlinesd &current = lineAt(s, s.activeline);
        storeLine(current, LineGridSlots(current, s.method));
    }
}

Expected<void> LineStateStore::SwitchLineState(int index, bool store, int method, bool newMesh)
{
    if (index == -1)
        return {};
    survey &s = m_state.survdata;
    leaveActiveLine(store, method);

    // Changed only now, since the store above needed the old method to find its slots.
    s.method = method == kMagnetics ? kMagnetics : kGravity;
    Expected<void> result;
    if (validLine(s, index)) {
        tlinesd &line = lineAt(s, index);
        s.method = LineMethod(line, s.method);
        // Nodes are built when the line has none, when its geometry changed or when the caller
        // demands it; otherwise the stored mesh is loaded.
        const bool build = line.xnodes.empty() || line.geometrychanged || newMesh;
        s.activeline = index;
        // The working copy and the line's data flags are made anew, so the rule is applied
        // again to what they say.
        FillComponentList(s, m_parts.view);
        s.method = LineMethod(line, s.method);
        const GridSlots slots = LineGridSlots(line, s.method);
        if (build)
            result = buildMesh(index, slots);
        else
            loadMesh(index, slots);
        loadCommon(line);
        // Installing the mesh drew the picture of its fresh grid before the line's values and
        // colour range came in; a store-only switch (a save) is followed by no other redraw.
        view().DrawModel();
    }

    // Runs for a refused mesh and for an index that names no line as well, so the controls always
    // follow the line that is active in the end.
    finish();
    return result;
}

Expected<void> LineStateStore::ActiveLineChanged(int selected, bool userChange)
{
    survey &s = m_state.survdata;
    MainWindowView &v = view();
    v.setLineSelectorEnabled(false);
    // The destructor enables the selector again on every way out, the early return for -1
    // included.
    struct Enable {
        MainWindowView &v;
        ~Enable() { v.setLineSelectorEnabled(true); }
    } enableAtEnd {v};

    if (selected != s.activeline) {
        v.clearObsPoints();
        // A polygon half drawn on this line must not be stored with it or finished on the next.
        if (PolygonChartModel *chart = m_parts.polygonChart)
            chart->DropEdit();
    }
    if (selected == -1)
        return {};

    int method = s.method;
    if (validLine(s, s.activeline))
        method = LineMethod(lineAt(s, s.activeline), method);
    // The active line may lack the survey's current method; the value limits and the default
    // colours then follow the method it does have before the switch reads them.
    if (method != s.method) {
        ValueLimits &limits = m_state.mesh.valuelimits;
        limits.method = method;
        v.setDefaultColourRange(limits.active().colourRange.re, limits.active().colourRange.im);
    }
    v.clearIterations();

    Expected<void> switched = SwitchLineState(selected, userChange, method, false);

    v.plotGraphs();
    m_forward.PlotObsPoints();
    v.RedrawModel();
    if (v.polygonChartVisible())
        v.SetPolygonView();

    Expected<void> result = switched;
    // After a failed switch there is no mesh to calculate on, so the views are still refreshed but
    // the switch's error is returned.
    if (switched && !m_state.nolineforward) {
        m_state.forward.forwardmatrix.clear();
        result = m_forward.ForwardProblem();
    }
    v.Drawc();
    v.MarkLineOnMap();
    return result;
}

Expected<void> LineStateStore::SwitchMethod(int method)
{
    survey &s = m_state.survdata;
    method = method == kMagnetics ? kMagnetics : kGravity;
    const int other = 1 - method;
    // The buttons are enabled by the active line's data; a disabled one cannot be pressed.
    const tlinesd *line = validLine(s, s.activeline) ? &lineAt(s, s.activeline) : nullptr;
    const auto enabled = [line](int m) {
        return line && (m == kGravity ? line->hasgrav : line->hasmag);
    };
    // Switching needs data of both methods on the active line; a repeated or impossible choice
    // does nothing.
    if (s.method == method || !enabled(method) || !enabled(other))
        return {};
    MainWindowView &v = view();

    v.attachCursorTool(v.observedSeriesHasPoints(method) ? method : other);
    v.setMethodButtons(line->hasgrav, line->hasmag, method);
    v.SwitchMethodPalette(s.method, method);

    // Switching to the same line exchanges the two grids through its record: from gravity to
    // magnetics, grids[0] goes to slot 0 and secondgrid to slot 1, then loading with the slots {1,
    // 0} makes slot 1 the main grid.
    if (auto switched = SwitchLineState(s.activeline, true, method, false); !switched)
        return switched;
    if (method == kMagnetics)
        v.attachCursorTool(kMagnetics);

    m_forward.PlotObsPoints();
    if (method == kGravity) {
        v.RedrawModel();
        v.Drawc();
    } else {
        v.Drawc();
        v.RedrawModel();
    }
    if (v.polygonChartVisible())
        v.SetPolygonView();
    m_state.forward.matrixdirty = true;
    m_state.forward.forwardmatrix.clear();
    return m_forward.ForwardProblem();
}

Expected<void> LineStateStore::SetSurveyLines()
{
    survey &s = m_state.survdata;
    if (!s.areal)
        return {};
    MainWindowView &v = view();
    // The layout makes line 0 active: the shown model is stored into the line it belongs to
    // first, and the switch that follows must not store it again into line 0.
    leaveActiveLine(true, s.method);
    SetupSurveyLines(s, m_state.readerstate, true, true, &v, m_parts.lineLayout);
    if (validLine(s, s.activeline)) {
        const tlinesd &line = lineAt(s, s.activeline);
        v.setMethodButtons(line.hasgrav, line.hasmag, s.method);
    }
    // With no lines the selection is -1, and the call below then changes no line.
    const int selected = s.lines.empty() ? -1 : s.activeline;
    Expected<void> result = ActiveLineChanged(selected, false);

    // The selector is filled here again because a cancelled layout returns from the setup before
    // it gets there.
    arofstrM captions;
    for (const tlinesd &line : s.lines)
        captions.push_back(LineCaption(line));
    v.setLineSelector(captions, selected, s.lines.size() > 1);
    return result;
}

} // namespace kestrane
