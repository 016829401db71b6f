/*
 * Collects the window's state, charts, colour ramps and engine pool into the parts of one Euler
 * window, creates it and connects it to the menu, the error box, the line selection and the
 * section charts. It also hands the engine its derivative routine and wires the field
 * transformations. The views are dereferenced on the way, so they have to exist beforehand.
 */
#include "app/transforms_wiring.h"

#include "app/main_commands.h"
#include "app/main_form.h"
#include "app/main_menu.h"
#include "app/section_presentation.h"
#include "app/status_bar.h"
#include "charts/contour/pseudo_section.h"
#include "charts/section2d/mesh_section.h"
#include "engine/res_forward_invers.h"
#include "transforms/derivatives.h"
#include "transforms/ui/euler_window.h"

namespace kestrane {

namespace {

constexpr int kStagePanel = 7;

} // namespace

EulerWindow *WireTransforms(TMainForm &w)
{
    EulerWindowParts parts;
    parts.state = &w.state();
    parts.mesh = &w.views().blockSection->model();
    parts.dataGraph = w.views().dataGraph;
    parts.horizontal = w.views().horizontalDerivative;
    parts.vertical = w.views().verticalDerivative;
    // The polygon chart joins when it exists.
    parts.sections = {w.views().blockSection, w.views().contourSection, nullptr};
    parts.redramp = w.data().redramp;
    parts.blueramp = w.data().blueramp;
    ResForwardInvers *engine = &w.engine();
    // A function and not a copied value, so the window gets the setting in force at the moment it
    // asks.
    parts.gradientsMultiplier = [&w] { return w.state().inversion.switches.gradientsMultiplier; };
    parts.pool = &engine->pool();
    parts.busy = [&w] { return w.InversionRunning(); };
    parts.setStage = [&w](const QString &text) { w.views().statusBar->setPanelText(kStagePanel, text); };
    auto *euler = new EulerWindow(std::move(parts), &w);

    w.views().menus->wire("abcToolbarButton8", [euler] { euler->openFromToolbar(); });
    QObject::connect(euler, &EulerWindow::calculationFailed, &w,
                     [&w](const QString &text) { w.prompter().error(text); });
    QObject::connect(&w.commands(), &MainWindowCommands::activeLineChanged, euler,
                     &EulerWindow::clearSolutionSeries);
    QObject::connect(w.views().sections, &SectionPresentation::sectionChartChanged, euler,
                     &EulerWindow::AttachEulerSeries);

    // The inversion "With derivatives" computes the derivatives of the working copy this way.
    engine->Context.calcderiv11 = [&w, engine](int method) {
        // The points and reliefmax are read at the time of the call, so a line or mesh changed
        // since the wiring is taken as it then stands.
        calcderiv11(w.state().survdata.linepoints, method, w.views().blockSection->model().reliefmax,
                    &engine->pool());
    };
    WireFieldTransformations(w);
    return euler;
}

} // namespace kestrane
