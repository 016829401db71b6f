/*
 * Builds in-memory surroundings in which main-window code runs without real windows. Window owns
 * the state, the fakes, a worker pool and the two services, and its constructor stores the fakes'
 * addresses in parts, through which the services reach them. A test sets public switches such as
 * polygonShown or refuse, runs a command, then reads the counters and lists that the overrides
 * filled. FakePolygonChart and RecordingMeshConstructor go further and build nodes, so that later
 * steps have a model to work on. Counters are not reset here, so a test compares totals or takes a
 * value beforehand.
 */
#pragma once
// Stand-ins of the windows and subsystems the main window's commands reach, recording what they
// are asked, and a small survey to switch between.

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "../../engine/tests/forward_test_util.h" // shared with the field tests
#include "engine/sensitivity.h"
#include "interp/forward_service.h"
#include "interp/line_state.h"
#include "interp/main_window_state.h"
#include "interp/observation_settings.h"
#include "survey/polygon/polygon_frame.h"

namespace kestrane::fixture {

// The polygon chart's model: a new model is the bare frame on the box, the relief turned into
// depths below its highest point.
class FakePolygonChart : public PolygonChartModel
{
public:
    AllSpolygon polys;
    Tnodes nodes;
    ModelBox modelBox;
    int newModels = 0;
    int selectionsCleared = 0;

    AllSpolygon &polymodel() override { return polys; }
    Tnodes &nodelist() override { return nodes; }
    ModelBox box() const override { return modelBox; }
    void NewModel(const arofcomplexM &reliefPoints, bool reliefOn, const ModelBox &b) override
    {
        ++newModels;
        // The points arrive const, so the conversion to depths works on a copy and the caller's
        // relief keeps its elevations.
        arofcomplexM depths = reliefPoints;
        // With fewer than two points the relief goes to the frame builder unchanged, and front()
        // is not called on an empty list. Elevations 100, 105 and 102 give a top of 105 and depths
        // of 5, 0 and 3.
        if (depths.size() >= 2) {
            double top = depths.front().im;
            // The maximum must be complete before the second loop starts, because that loop
            // overwrites the elevations in im with depths.
            for (const complexM &p : depths)
                top = std::max(top, p.im);
            for (complexM &p : depths)
                p.im = top - p.im;
        }
        modelBox = b;
        // Replaces earlier polygons with one default polygon, so that polys[0] exists when
        // CreateModelFrame fills it. References a test held into the old polygons end here.
        polys.assign(1, SPolygon {});
        CreateModelFrame(nodes, polys[0], depths, b, reliefOn);
    }
    void clearSelection() override { ++selectionsCleared; }
    void MoveToBox(const ModelBox &b) override
    {
        // Takes the sides and zmax from b but keeps the old zmin: a box from 0 to 50 moved to one
        // from -5 to 80 becomes 0 to 80. The nodes are then moved to this mixed box, not to b.
        modelBox = {b.xmin, b.xmax, modelBox.zmin, b.zmax};
        MoveFrameNodes(nodes, modelBox);
    }
};

class FakeGeologicalEditor : public GeologicalEditor
{
public:
    AllSpolygon polys;
    Tnodes nodeList;
    lines drawn;
    int linesReplaced = 0;

    // Hands out the member itself, so what the tested code changes through the reference is at
    // once visible in polys.
    AllSpolygon &polygons() override { return polys; }
    Tnodes &nodes() override { return nodeList; }
    const lines &drawnLines() const override { return drawn; }
    void setDrawnLines(const lines &l) override
    {
        // Counts calls, not changes: setting the same lines again still adds one.
        ++linesReplaced;
        drawn = l;
    }
};

class FakeToolbox : public AnnotationToolbox
{
public:
    allcoments list;
    bool shown = false;
    int stored = 0, cleared = 0, seriesCreated = 0;
    // Charts in call order, repeats included.
    std::vector<SectionChart> attached;

    allcoments &elements() override { return list; }
    bool visible() const override { return shown; }
    void StoreElements() override { ++stored; }
    void ClearElements() override
    {
        // Empties the list as well as counting, while StoreElements leaves the list as it is. A
        // test can therefore see from list itself whether the annotations survived a command.
        ++cleared;
        list.clear();
    }
    void AttachChart(SectionChart chart) override { attached.push_back(chart); }
    void CreateElementSeries() override { ++seriesCreated; }
};

class FakeLayeredDialog : public LayeredModelDialog
{
public:
    alayers model;
    std::vector<LayeredMethodFlags> forwards;
    int startModels = 0;

    // Replaces the model, which layers() then returns, so a test can compare it with the source.
    void CopyLayers(const alayers &source) override { model = source; }
    LayeredForwardContext context; // of the last forward
    bool refuse = false;           // the forward fails (field settings declined)
    Expected<void> ForwardAll(const LayeredMethodFlags &flags,
                              const LayeredForwardContext &c) override
    {
        // The call is recorded before refuse is looked at, so a refused forward still adds an
        // entry to forwards and updates context. No field is calculated in either case.
        forwards.push_back(flags);
        context = c;
        if (refuse)
            return fail("refused");
        return {};
    }
    void InitFromMain() override { }
    void BuildStartModel() override
    {
        ++startModels;
        // Drops copied layers and leaves two, with default fields except for the second one's
        // thickness of 50.
        model.assign(2, layer {});
        model[1].nominalthickness = 50.0;
    }
    const alayers &layers() const override { return model; }
};

class FakeSoundings : public SoundingEngines
{
public:
    LineRecordRef shared;
    ProfileData tem;
    bool timeDomain = false;
    int vesPrepared = 0;
    // Set by the test alone: showPlot and hidePlot write to the log but leave this list as it is,
    // so plotVisible gives the same answer after either call.
    std::vector<SoundingPlot> visiblePlots;
    std::vector<std::string> log;

    void SetLineData(LineRecordRef line) override { shared = line; }
    void SetTemData(const ProfileData &copy, bool td) override
    {
        tem = copy;
        timeDomain = td;
    }
    void VESPrepareAll() override { ++vesPrepared; }
    bool plotVisible(SoundingPlot plot) const override
    {
        return std::find(visiblePlots.begin(), visiblePlots.end(), plot) != visiblePlots.end();
    }
    void hidePlot(SoundingPlot plot) override { log.push_back("hide " + name(plot)); }
    void showPlot(SoundingPlot plot) override { log.push_back("show " + name(plot)); }
    void redrawPlot(SoundingPlot plot) override { log.push_back("redraw " + name(plot)); }

    // Gives the short names used in log entries such as "redraw SRT". The switch has no default
    // label, so a compiler that checks enum switches can point out a new enumerator; a value
    // without a case gives an empty text.
    static std::string name(SoundingPlot p)
    {
        switch (p) {
        case SoundingPlot::Srt:
            return "SRT";
        case SoundingPlot::Tem:
            return "TEM";
        case SoundingPlot::Ves:
            return "VES";
        case SoundingPlot::Mt:
            return "MT";
        }
        return "";
    }
};

// The mesh constructor as the user leaves it: the node maker's nodes of what it was given,
// recording that.
class RecordingMeshConstructor : public MeshConstructorDialog
{
public:
    int shown = 0;
    arofdoubleM settingsGiven;
    bool zInPointsEnabled = true;
    bool apply = true; // closed with "Apply"
    // Run on the maker before the nodes are built: the user's edits.
    std::function<void(MeshConstructor &)> edit;

    bool exec(MeshConstructor &maker, bool zEnabled) override
    {
        ++shown;
        // Taken before edit runs, so settingsGiven holds what the caller passed in and not what
        // the simulated user made of it.
        settingsGiven = maker.meshsettings;
        zInPointsEnabled = zEnabled;
        // Calling an empty std::function throws, and a test that edits nothing leaves it empty.
        if (edit)
            edit(maker);
        // The builders come after edit so that they see the changed maker. They also run when
        // apply is false, so a caller learns of a cancel only from the returned value.
        maker.BuildXNodes();
        maker.BuildZNodes();
        return apply;
    }
};

class FakeView : public MainWindowView
{
public:
    bool polygons = false; // "Polygonal forward modeling"
    bool polygonShown = false; // the polygon chart is visible
    bool absolute = false;
    // Texts are appended, so size() counts the updates and back() is the text shown last.
    std::vector<std::string> misfit, stage;
    arofcomplexM obsPoints;
    int graphs = 0, dataGraphsShown = 0, drawModels = 0, redraws = 0, boreholeDraws = 0;
    int selectorDisables = 0, selectorEnables = 0, iterationsCleared = 0, polygonViews = 0;
    bool gravityEnabled = false, magneticEnabled = false;
    int buttonMethod = -1;
    bool boreholeSelector = false;
    std::vector<std::pair<SectionChart, double>> offsets;
    std::vector<std::pair<double, double>> colourRanges;
    std::vector<std::pair<int, int>> paletteSwitches;
    std::vector<int> cursorTool;
    // Only RedrawModel and Drawc write here, which lets a test check which of the two came first.
    std::vector<std::string> order; // drawing calls in order
    arofstrM selectorItems;
    int selectorIndex = -1;

    bool polygonMode() const override { return polygons; }
    bool polygonChartVisible() const override { return polygonShown; }
    bool chartVisible(SectionChart chart) const override
    {
        // Follows polygonShown and not polygons, so polygon mode can be on while the mesh chart is
        // the visible one. Just one chart is visible at a time.
        return chart == (polygonShown ? SectionChart::Polygon : SectionChart::Mesh);
    }
    bool absoluteCoordinates() const override { return absolute; }
    void setMisfitText(const std::string &text) override { misfit.push_back(text); }
    void setStageText(const std::string &text) override { stage.push_back(text); }
    void plotGraphs() override { ++graphs; }
    void showDataGraphs() override { ++dataGraphsShown; }
    void setObsPoints(const arofcomplexM &p) override { obsPoints = p; }
    void clearObsPoints() override { obsPoints.clear(); }
    void DrawModel() override { ++drawModels; }
    void RedrawModel() override
    {
        ++redraws;
        order.push_back("model");
    }
    void Drawc() override
    {
        ++boreholeDraws;
        order.push_back("boreholes");
    }
    void SetPolygonView() override { ++polygonViews; }
    // The conditional picks one of the two counters and the increment acts on that counter, so a
    // call raises exactly one of them.
    void setLineSelectorEnabled(bool on) override { ++(on ? selectorEnables : selectorDisables); }
    void setBoreholeSelectorVisible(bool v) override { boreholeSelector = v; }
    void setLeftAxisOffset(SectionChart c, double o) override { offsets.emplace_back(c, o); }
    void setDefaultColourRange(double lo, double hi) override { colourRanges.emplace_back(lo, hi); }
    // The chart's colour range, kept as a chart would.
    complexM shownRange {0.0, 0.0};
    complexM colourRange() const override { return shownRange; }
    void setColourRange(double lo, double hi) override { shownRange = {lo, hi}; }
    void SwitchMethodPalette(int a, int b) override { paletteSwitches.emplace_back(a, b); }
    // Gravity has points whatever the survey holds; other methods have none.
    bool observedSeriesHasPoints(int method) const override { return method == kGravity; }
    void attachCursorTool(int method) override { cursorTool.push_back(method); }
    void clearIterations() override { ++iterationsCleared; }
    void setMethodButtons(bool g, bool m, int method) override
    {
        gravityEnabled = g;
        magneticEnabled = m;
        buttonMethod = method;
    }
    void setLineSelector(const arofstrM &items, int index, bool) override
    {
        // Overwrites the last items and index; the unnamed flag is not recorded.
        selectorItems = items;
        selectorIndex = index;
    }

    // Every build of the sensitivity matrix ends by clearing its progress text.
    int matrixBuilds() const
    {
        // Counts the empty texts: stages "a", "", "b", "" give 2. An empty stage text set for
        // another reason would count as well.
        return static_cast<int>(std::count(stage.begin(), stage.end(), ""));
    }
};

// A line of `count` stations every `step` metres from `x0` over a gentle hill, with gravity,
// magnetics or both.
inline void addLine(survey &s, double number, int count, double step, bool gravity, bool magnetic,
                    double x0 = 0.0)
{
    tlinesd line;
    line.linenumber = number;
    line.linesettings = magneticSettings();
    for (int k = 0; k < count; ++k) {
        obs p;
        // Station k lies at x0 + k * step: with x0 = 5 and a step of 12.5, eight stations run from
        // 5 to 92.5.
        p.x = x0 + k * step;
        p.position = p.x;
        p.z = 100.0 + 5.0 * std::sin(p.x / 40.0);
        // A method the line lacks is kMissing at its stations, in agreement with hasgrav and
        // hasmag set below.
        p.grav = gravity ? 0.1 * std::cos(p.x / 30.0) : kMissing;
        p.mag = magnetic ? 20.0 * std::sin(p.x / 25.0) : kMissing;
        p.gravread = p.grav;
        p.magread = p.mag;
        p.linenumber = number;
        // The index must be taken before push_back, while size() is still the place the point will
        // get. After a first line of 11 points, the next line starts at index 11.
        line.pointindex.push_back(static_cast<int>(s.allpoints.size()));
        s.allpoints.push_back(p);
    }
    line.hasgrav = gravity;
    line.hasmag = magnetic;
    s.lines.push_back(line);
}

// Line 0 with both methods, line 1 gravity only; the active line not yet shown.
inline survey twoLines()
{
    survey s;
    // The lines differ in count, step and start: the first covers 0 to 100, the second 5 to 92.5.
    // A switch between them therefore shows in the positions.
    addLine(s, 1, 11, 10.0, true, true);
    addLine(s, 2, 8, 12.5, true, false, 5.0);
    s.activeline = 0;
    return s;
}

// The main window's state and parts with every stand-in wired.
struct Window {
    // Members are built in the order declared, so state and parts must stay above forward and
    // store, which are constructed from them and destroyed before them.
    MainWindowState state;
    MeshModel &mesh = state.mesh;
    FakePolygonChart polygonChart;
    FakeGeologicalEditor editor;
    FakeToolbox toolbox;
    FakeLayeredDialog layered;
    FakeSoundings soundings;
    RecordingMeshConstructor constructor;
    FakeView view;
    WorkerPool pool {4, 1};
    MainWindowParts parts;
    ForwardService forward {state, parts};
    LineStateStore store {state, parts, forward};

    explicit Window(survey s = twoLines())
    {
        state.survdata = std::move(s);
        // These pointers do not own their targets and lead into this object, so it must stay where
        // it was built. The services see entries stored after construction too; engine and
        // observationSettings are left for a test that needs them.
        parts.polygonChart = &polygonChart;
        parts.geologicalEditor = &editor;
        parts.annotations = &toolbox;
        parts.layeredModel = &layered;
        parts.soundings = &soundings;
        parts.meshConstructor = &constructor;
        parts.view = &view;
        parts.pool = &pool;
    }
};

} // namespace kestrane::fixture
