#pragma once
// "Run inversion": the first press locks the interface (the open, setup and forward buttons and
// the File and Options menus) and runs the inversion of the active line; a press while it runs
// asks it to stop; a press while it is already stopping unlocks at once, without a forward
// calculation. Whatever ends the run (its own end, a stop, an error or an exception) restores the
// interface, and a forward calculation follows. With the polygon chart shown the button either
// asks a running polygon inversion to stop or offers the polygon inversion's menu.
//
// The hand-over of the main window's inversion settings and of the mesh model to the engine
// (RunMeshInversion) is here too.

#include <atomic>
#include <functional>

#include "engine/res_forward_invers.h"
#include "numerics/expected.h"
#include "survey/mesh_model.h"

namespace kestrane {

struct RunInversionHooks {
    std::function<bool()> dataLoaded; // observed data were loaded
    std::function<bool()> polygonChartVisible;
    std::function<void()> popupPolygonMenu; // the polygon inversion's menu at the mouse
    // Locks (stop picture, the buttons and menus disabled, the section's readout panel hidden,
    // pending messages processed) or restores the interface.
    std::function<void(bool locked)> setLocked;
    // Before a run: ParameterType 0, the engine gets the mesh chart's per-cell limits.
    std::function<void()> prepare;
    // The inversion itself (the layered joint inversion in the layered mode, the mesh inversion
    // otherwise); the engine's events keep the window responsive meanwhile.
    std::function<Expected<void>()> run;
    // After every run: a snapshot of the mesh model onto its undo ring.
    std::function<void()> saveUndo;
    std::function<Expected<void>()> forward; // "Forward problem"
};

class RunInversionCommand
{
public:
    // The engine's flags: InCalc (set while a run lasts) and StopCalc (the stop request).
    RunInversionCommand(bool &inCalc, std::atomic<bool> &stopCalc, RunInversionHooks hooks);

    // One press of the button. Returns the failure of the run or of the forward calculation that
    // follows it; the interface is restored in every case.
    Expected<void> press();

    // The button shows its stop picture: the interface is locked.
    bool locked() const { return m_locked; }
    // The button's hint: "Stop inversion" while locked, "Start inversion" otherwise.
    const char *hint() const { return m_locked ? "Stop inversion" : "Start inversion"; }

private:
    void setLocked(bool on);

    bool &m_inCalc;
    std::atomic<bool> &m_stopCalc;
    RunInversionHooks m_hooks;
    bool m_locked = false;
};

// The main window's settings that a mesh inversion run reads.
struct MeshInversionSettings {
    double es = 0.01;
    double alfa = 0.0;
    double minRMS = 0.1;
    bool useRms = false;
    double RMSred = 1.0;
    bool UseRMSred = false;
    int IterNumb = 10;
    bool UseIterNumb = true;
    bool robustweights = true;
    bool startmodelasapriory = false;
    int InversionStyle = 1;
    double DampingFac = 0.1;
    double FlatnessRatio = 0.5;
};

// Hands the settings and the mesh chart's model to the engine and, with run, runs the inversion.
// Nothing without a cell-value grid. A cells grouping that does not have one entry per mesh row
// is replaced by the ungrouped one, (1, row) for every row, and cellgrouping is set.
Expected<void> RunMeshInversion(ResForwardInvers &engine, const MeshModel &mesh,
                                const MeshInversionSettings &settings, points &cellgroups,
                                bool &cellgrouping, bool run);

} // namespace kestrane
