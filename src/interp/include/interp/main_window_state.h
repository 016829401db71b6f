#pragma once
// The main window's data that its calculation commands work on, and the parts of the window they
// reach. The main window owns one MainWindowState, which owns the survey and the active line's
// mesh model (the mesh chart shows it); the polygon chart, the dialogs and the other subsystems are
// reached through MainWindowParts. A part left null is absent: a command skips what only that
// part would do.
//
// The sensitivity matrix of the active line is `forward` here, with its stale flag; the survey's
// own `forwardmatrix` field is not used.

#include <cstdint>

#include "engine/inversion_settings.h"
#include "engine/mesh_forward.h"
#include "interp/borehole_services.h"
#include "interp/chart_services.h"
#include "interp/layout_services.h"
#include "interp/main_window_view.h"
#include "interp/sounding_services.h"
#include "survey/mesh_model.h"
#include "numerics/progress.h"
#include "survey/survey.h"

namespace kestrane {

class ResForwardInvers;
class WorkerPool;

struct MainWindowState {
    survey survdata;
    MeshModel mesh; // the active line's mesh model; the mesh chart shows it
    ModuleState readerstate; // what the data readers leave for the line builder
    MeshForwardState forward; // the active line's sensitivity matrix and `matrixdirty`
    ardec eulersolutions; // the Euler deconvolution solutions shown with the active line
    arcar shownboreholes; // the active line's boreholes on the sections
    bool dataloaded = false;
    bool modelchanged = false; // the undo button acts only while it is set
    bool srtloaded = false; // the active line's seismic first arrivals are loaded
    bool tdemloaded = false; // its TEM soundings are loaded
    // Line switches made by batch operations (saving, model buffers, exports) calculate nothing.
    bool nolineforward = false;
    // The observation-settings command runs "Forward problem" after OK; cleared while the mesh
    // or polygon field opens the command itself.
    bool recalcAfterSettings = true;
    double vertinfinity = 0.1; // "Vertical infinity, %" / 100
    // The most a line's sensitivity matrix, or the open of a data file, may take, in bytes; 0:
    // ModelMemoryBudget().
    std::uint64_t memoryBudget = 0;
    // The one stop request of long calculations: the Escape key and a second press of a run
    // button set it, each calculation tests the sources it listens to.
    StopRequest stop;
    // The inversion settings each mesh inversion run is given.
    InversionSettings inversion;
    // The focused filter's reference grid [column][row] (loaded from a model file).
    ararofdoubleM focusgrid;
    // The velocities [column][row] of the seismic partner model: each accepted iteration of a
    // mesh inversion coupled with seismic picks writes them; the project keeps them and the SRT
    // plot draws them under its curves.
    ararofdoubleM velmodel;
};

struct MainWindowParts {
    PolygonChartModel *polygonChart = nullptr;
    GeologicalEditor *geologicalEditor = nullptr;
    AnnotationToolbox *annotations = nullptr;
    BoreholeViews *boreholes = nullptr;
    LayeredModelDialog *layeredModel = nullptr;
    SoundingEngines *soundings = nullptr;
    MeshConstructorDialog *meshConstructor = nullptr; // nodes made without a window when null
    ObservationSettingsDialog *observationSettings = nullptr;
    LineLayoutDialog *lineLayout = nullptr;
    MainWindowView *view = nullptr;
    ResForwardInvers *engine = nullptr; // takes the cell values and the misfit of mesh forwards
    WorkerPool *pool = nullptr; // when null: the engine's pool, else the calling thread
    Progress *progress = nullptr; // the window's stage text, gauge and pump; null: none
};

} // namespace kestrane
