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
    parts.state = &w.state;
    parts.mesh = &w.TModelSection2d1->model();
    parts.dataGraph = w.PseudoSection2d1;
    parts.horizontal = w.Series4;
    parts.vertical = w.Series5;
    // The polygon chart joins when it exists.
    parts.sections = {w.TModelSection2d1, w.PseudoSection2d3, nullptr};
    parts.redramp = w.redramp;
    parts.blueramp = w.blueramp;
    ResForwardInvers *engine = w.engine.get();
    parts.gradientsMultiplier = [&w] { return w.state.inversion.switches.gradientsMultiplier; };
    parts.pool = &engine->pool();
    parts.busy = [&w] { return w.InversionRunning(); };
    parts.setStage = [&w](const QString &text) { w.StatusBar1->setPanelText(kStagePanel, text); };
    auto *euler = new EulerWindow(std::move(parts), &w);

    w.MainMenu1->wire("abcToolbarButton8", [euler] { euler->openFromToolbar(); });
    QObject::connect(euler, &EulerWindow::calculationFailed, &w,
                     [&w](const QString &text) { w.prompter().error(text); });
    QObject::connect(w.commands.get(), &MainWindowCommands::activeLineChanged, euler,
                     &EulerWindow::clearSolutionSeries);
    QObject::connect(w.sections, &SectionPresentation::sectionChartChanged, euler,
                     &EulerWindow::AttachEulerSeries);

    // The inversion "With derivatives" computes the derivatives of the working copy this way.
    engine->Context.calcderiv11 = [&w, engine](int method) {
        calcderiv11(w.state.survdata.linepoints, method, w.TModelSection2d1->model().reliefmax,
                    &engine->pool());
    };
    return euler;
}

} // namespace kestrane
