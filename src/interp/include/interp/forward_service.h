#pragma once
// "Forward problem": the calculated field of the active line for whichever model form is active
// (cell mesh, polygons or layers), its misfit on the status bar, and the observation points on
// the mesh section. The common last step of loads, line and method switches, mode changes,
// transformations, polygon edits and inversions.

#include "engine/mesh_forward.h"
#include "engine/polygon_field.h"
#include "interp/main_window_state.h"
#include "numerics/expected.h"
#include "numerics/progress.h"
#include "numerics/worker_pool.h"

namespace kestrane {

// The observation points of the active method as the mesh section shows them: (position, depth
// below the model top). The ground under a sensor with height type 0 is the point's own z when
// the polygon chart is shown, its surfaceelevation otherwise.
arofcomplexM ObsPointList(const survey &s, double modelTop, bool polygonChartVisible);

// The layered engine's method flags of the forward calculation: gravity and magnetics on,
// seismic refraction and TEM when their data are loaded and their plot window is shown, MT and
// VES when the active line has stations.
LayeredMethodFlags LayeredForwardFlags(const MainWindowState &state,
                                       const SoundingEngines *soundings);

class ForwardService
{
public:
    ForwardService(MainWindowState &state, MainWindowParts &parts);

    // Nothing without points. Polygon mode: the polygon model's field and RMSText. With the
    // polygon chart hidden: the layered engine for the layered form (RMSText), otherwise the mesh
    // product with the sensitivity matrix (rebuilt only when missing or stale; the stale flag is
    // cleared) and CalcRMS into the engine and onto the status bar; then an undo snapshot of the
    // mesh. Finally the data graphs are shown and replotted and `modelchanged` set. A refused
    // calculation (field settings declined, a model that does not fit) returns its message and
    // changes nothing more.
    Expected<void> ForwardProblem();

    // The mesh section's observation points of the active method.
    void PlotObsPoints();

    // Options of every mesh and polygon field calculation of the main window: its vertical
    // infinity and the observation-settings command for a magnetic line without field settings
    // (without its own recalculation).
    MeshForwardOptions meshOptions();
    PolygonFieldOptions polygonOptions();
    // The progress of the field calculations: the window's (stage text, gauge, pump), else the
    // view's stage text and message pump.
    Progress &progress();

    // The pool of the field calculations: the given one, else the engine's, else none.
    WorkerPool &pool();

private:
    MainWindowView &view();
    bool askObservationSettings();

    MainWindowState &m_state;
    MainWindowParts &m_parts;
    MainWindowView m_noView;
    WorkerPool m_serial {1, 1};

    class ViewProgress : public Progress
    {
    public:
        explicit ViewProgress(ForwardService &service) : m_service(service) { }
        void stage(std::string_view text) override;
        void pump() override;

    private:
        ForwardService &m_service;
    };
    ViewProgress m_viewProgress {*this};
};

} // namespace kestrane
