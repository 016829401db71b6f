#pragma once
// "Run inversion": the first press locks the interface (the open, setup and forward buttons and
// the File and Options menus) and runs the inversion of the active line; a press while it runs
// asks it to stop; a press while it is already stopping unlocks at once, without a forward
// calculation. Whatever ends the run (its own end, a stop, an error or an exception) restores the
// interface, and a forward calculation follows. With the polygon chart shown the button either
// asks a running polygon inversion to stop or offers the polygon inversion's menu.
//
// The button's presses reach the run through the program's one stop request: a press while a run
// lasts requests a stop by the run button, which the run's progress answers.

#include <functional>

#include "numerics/expected.h"
#include "numerics/progress.h"

namespace kestrane {

struct RunInversionHooks {
    std::function<bool()> dataLoaded; // observed data were loaded
    std::function<bool()> polygonChartVisible;
    std::function<void()> popupPolygonMenu; // the polygon inversion's menu at the mouse
    // Locks (stop picture, the buttons and menus disabled, the section's readout panel hidden,
    // pending messages processed) or restores the interface.
    std::function<void(bool locked)> setLocked;
    // Before a run: ParameterType 0, the run's settings gathered from the window.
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
    // The engine's InCalc (set while a run lasts) and the program's stop request, whose run-button
    // request the command clears before and after every run.
    RunInversionCommand(bool &inCalc, StopRequest &stop, RunInversionHooks hooks);

    // One press of the button. Returns the failure of the run or of the forward calculation that
    // follows it; the interface is restored in every case.
    Expected<void> press();

    // The button shows its stop picture: the interface is locked.
    bool locked() const { return m_locked; }
    // The button's hint: "Stop inversion" while locked, "Start inversion" otherwise.
    const char *hint() const { return hintFor(m_locked); }
    // The hint of the button while a run (of any model form) lasts, or while none does.
    static const char *hintFor(bool running)
    {
        return running ? QT_TRANSLATE_NOOP("kestrane::Messages", "Stop inversion")
                       : QT_TRANSLATE_NOOP("kestrane::Messages", "Start inversion");
    }

private:
    void setLocked(bool on);

    bool &m_inCalc;
    StopRequest &m_stop;
    RunInversionHooks m_hooks;
    bool m_locked = false;
};

} // namespace kestrane
