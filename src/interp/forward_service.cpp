/*
 * Recalculates the response of the current model at the survey's points and brings the view up to
 * date. The main routine runs the polygon, layered or mesh calculation according to what the view
 * shows and how the model is described, then refreshes misfit text and graphs. Small helpers
 * supply each calculation with a view, worker pool, progress and options, falling back to members
 * of the service when the window has no such part. A calculation that needs observation settings
 * calls back into the service, which runs the settings command on the same window state.
 */
#include "interp/forward_service.h"

#include "engine/misfit.h"
#include "engine/res_forward_invers.h"
#include "interp/observation_settings.h"

namespace kestrane {

namespace {

// Returns null when no line is active or the index is out of range, so callers test the pointer
// before use.
const tlinesd *activeLine(const survey &s)
{
    if (s.activeline < 0 || static_cast<std::size_t>(s.activeline) >= s.lines.size())
        return nullptr;
    return &s.lines[static_cast<std::size_t>(s.activeline)];
}

} // namespace

// Gives position and depth below the model top for each point with a value for the current method.
// Points without one are left out, so indices here do not match those of the line points.
arofcomplexM ObsPointList(const survey &s, double modelTop, bool polygonChartVisible)
{
    const bool magnetic = s.method == kMagnetics;
    arofcomplexM out;
    for (const obs &p : s.linepoints) {
        if (isMissing(magnetic ? p.mag : p.grav))
            continue;
        const double h = magnetic ? p.magheight : p.gravheight;
        const int heightType = magnetic ? p.magheighttype : p.gravheighttype;
        const double ground = polygonChartVisible ? p.z : p.surfaceelevation;
        // Height type 0 is a height above ground: top 200, ground 150 and height 2 give depth 48.
        // Otherwise the height is itself an elevation, so 180 gives depth 20.
        out.push_back({p.position, heightType == 0 ? modelTop - h - ground : modelTop - h});
    }
    return out;
}

// Gravity and magnetics are always calculated. Seismic and TEM need loaded data and a visible
// plot, while MT and VES need only stations on the active line.
LayeredMethodFlags LayeredForwardFlags(const MainWindowState &state,
                                       const SoundingEngines *soundings)
{
    const auto shown = [soundings](SoundingPlot plot) {
        return soundings && soundings->plotVisible(plot);
    };
    const tlinesd *line = activeLine(state.survdata);
    LayeredMethodFlags flags {};
    flags[kLayeredGravity] = true;
    flags[kLayeredMagnetics] = true;
    flags[kLayeredSeismic] = state.srtloaded && shown(SoundingPlot::Srt);
    flags[kLayeredTem] = state.tdemloaded && shown(SoundingPlot::Tem);
    flags[kLayeredReserved] = false;
    flags[kLayeredMt] = line && !line->mtdata.empty();
    flags[kLayeredVes] = line && !line->vesstations.empty();
    return flags;
}

ForwardService::ForwardService(MainWindowState &state, MainWindowParts &parts)
    : m_state(state), m_parts(parts)
{ }

// Callers can use the result without a null test, since a stand-by view takes the calls when the
// window has none.
MainWindowView &ForwardService::view()
{
    return m_parts.view ? *m_parts.view : m_noView;
}

// The window's own pool comes first, then the engine's, then the service's member pool, so a
// calculation can run with neither part present.
WorkerPool &ForwardService::pool()
{
    if (m_parts.pool)
        return *m_parts.pool;
    if (m_parts.engine)
        return m_parts.engine->pool();
    return m_serial;
}

bool ForwardService::askObservationSettings()
{
    // The command edits the active line's settings, the very array the field calculation asks
    // about; it must not start a calculation of its own meanwhile.
    const bool saved = m_state.recalcAfterSettings;
    m_state.recalcAfterSettings = false;
    const Expected<bool> ok = LineObservationSettings(m_state, m_parts, *this);
    // The saved value is put back, not simply true, because the flag may already have been off.
    // This happens before the result is examined, so a failed command restores it too; failure and
    // refusal both come out as false.
    m_state.recalcAfterSettings = saved;
    return ok && *ok;
}

MeshForwardOptions ForwardService::meshOptions()
{
    MeshForwardOptions o;
    o.verticalInfinity = m_state.vertinfinity;
    o.memoryBudget = m_state.memoryBudget;
    // The array argument is ignored because the command edits the window state directly. The
    // callback captures this service, so the options must not outlive it.
    o.observationSettings = [this](arofdoubleM &) { return askObservationSettings(); };
    return o;
}

PolygonFieldOptions ForwardService::polygonOptions()
{
    PolygonFieldOptions o;
    o.verticalInfinity = m_state.vertinfinity;
    o.observationSettings = [this](arofdoubleM &) { return askObservationSettings(); };
    return o;
}

Progress &ForwardService::progress()
{
    return m_parts.progress ? *m_parts.progress : m_viewProgress;
}

// The view is looked up at each call instead of being held, so messages go to whichever view the
// window has at that moment.
void ForwardService::ViewProgress::stage(std::string_view text)
{
    m_service.view().setStageText(std::string(text));
}

void ForwardService::ViewProgress::pump()
{
    m_service.view().processMessages();
}

void ForwardService::PlotObsPoints()
{
    MainWindowView &v = view();
    v.clearObsPoints();
    const double modelTop = m_state.mesh.reliefmax;
    v.setObsPoints(ObsPointList(m_state.survdata, modelTop, v.polygonChartVisible()));
}

// The polygon and mesh parts have separate conditions, so one call may run both, and the later
// misfit text then replaces the earlier. An error returns at once, skipping the final refresh and
// the changed mark, but results already written to the survey stay. An empty survey is a success
// that touches nothing.
Expected<void> ForwardService::ForwardProblem()
{
    survey &s = m_state.survdata;
    if (s.linepoints.empty())
        return {};
    MeshModel &mesh = m_state.mesh;
    MainWindowView &v = view();

    if (v.polygonMode() && m_parts.polygonChart) {
        PolygonChartModel &chart = *m_parts.polygonChart;
        const PolygonModelView model {chart.polymodel(), chart.nodelist(), chart.box(),
                                      mesh.reliefmax};
        ararofdoubleM noMatrix; // plain mode fills the points, not a matrix
        if (auto done =
                CalcForwardPolygons(s, model, noMatrix, {}, pool(), progress(), polygonOptions());
            !done)
            return done;
        v.setMisfitText(RMSText(s));
    }

    if (!v.polygonChartVisible()) {
        if (mesh.layered) {
            const LayeredMethodFlags flags = LayeredForwardFlags(m_state, m_parts.soundings);
            if (m_parts.layeredModel) {
                // The layers are copied in before the calculation so that it works on the mesh's
                // current layers.
                m_parts.layeredModel->CopyLayers(mesh.layers);
                LayeredForwardContext context;
                context.data = &s;
                context.verticalInfinity = m_state.vertinfinity;
                context.observationSettings = [this](arofdoubleM &) {
                    return askObservationSettings();
                };
                context.pool = &pool();
                context.pump = [this] { progress().pump(); };
                context.engines = m_parts.soundings;
                if (auto done = m_parts.layeredModel->ForwardAll(flags, context); !done)
                    return done;
            }
            // A shown plot window is redrawn with the new response where it is.
            if (SoundingEngines *e = m_parts.soundings) {
                const tlinesd *line = activeLine(s);
                // This array and the next are read with the same index, so their order must agree:
                // seismic, TEM, VES, MT. A hidden plot is left hidden even when its data are
                // present.
                const bool present[] = {m_state.srtloaded, m_state.tdemloaded,
                                        line && !line->vesstations.empty(),
                                        line && !line->mtdata.empty()};
                const SoundingPlot plots[] = {SoundingPlot::Srt, SoundingPlot::Tem,
                                              SoundingPlot::Ves, SoundingPlot::Mt};
                for (int k = 0; k < 4; ++k) {
                    if (present[k] && e->plotVisible(plots[k]))
                        e->redrawPlot(plots[k]);
                }
            }
            v.plotGraphs();
            v.setMisfitText(RMSText(s));
        } else {
            // The engine receives a copy of the first grid, or an empty one if there are no grids,
            // so it does not follow later edits of the mesh until the next run.
            if (m_parts.engine)
                m_parts.engine->Mesh.CellValues =
                    mesh.grids.empty() ? ararofdoubleM {} : mesh.grids[0];
            if (auto done =
                    CalcForwardMesh(s, m_state.forward, mesh, pool(), progress(), meshOptions());
                !done)
                return done;
            // The misfit is taken after the calculation has filled the points, and the same number
            // goes to the engine and to the text.
            const double rms = CalcRMS(s);
            if (m_parts.engine)
                m_parts.engine->RMS = rms;
            v.setMisfitText(RMSValueText(rms));
            // Cleared only after success; an error above returns with the flag untouched.
            m_state.forward.matrixdirty = false;
        }
        // The undo state is saved after the layered or mesh calculation succeeds; with the polygon
        // chart visible this step is skipped.
        mesh.SaveUndo();
    }

    v.showDataGraphs();
    // Every successful run on a survey with points marks the model as changed, whichever
    // calculation was made.
    m_state.modelchanged = true;
    v.plotGraphs();
    return {};
}

} // namespace kestrane
