// "Reduce to pole", "Equialent layer", "Downward continuation" and the fast-transformation button
// with its popup menu and the tool bar's double click.

#include "app/transforms_wiring.h"

#include <QAction>
#include <QActionGroup>
#include <QCursor>
#include <QEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QToolBar>
#include <QToolButton>

#include "app/dialog_hub.h"
#include "app/main_commands.h"
#include "app/main_form.h"
#include "app/main_menu.h"
#include "app/section_dialogs.h"
#include "app/section_windows.h"
#include "charts/contour/pseudo_section.h"
#include "charts/section2d/mesh_section.h"
#include "charts/translated_error.h"
#include "engine/res_forward_invers.h"
#include "interp/main_window_state.h"
#include "numerics/worker_pool.h"
#include "survey/survey_lines.h"
#include "transform_command_support.h"
#include "transforms/bicgstab.h"
#include "transforms/derivatives.h"
#include "transforms/downwarding.h"
#include "transforms/probability.h"
#include "transforms/reduce_to_pole.h"

namespace kestrane {

namespace {

// Only asks, without taking the lock; the commands below test it first and then create their own
// SolveLock.
bool busy(TMainForm &w)
{
    return SolveLock::running() || w.InversionRunning();
}

// A name with no action behind it counts as unchecked.
bool checked(TMainForm &w, std::string_view name)
{
    const QAction *a = w.views().menus->action(name);
    return a && a->isChecked();
}

// Only reports. A caller that must stop after a failure has to test the result itself, as
// prepareMatrix does.
void showFailure(TMainForm &w, const Expected<void> &result)
{
    if (!result)
        w.prompter().error(TranslatedError(result.error()));
}

// The forward problem that brings the sensitivity matrix of the active line up to date; false
// when it was refused or the matrix does not fit the mesh's cells.
bool prepareMatrix(TMainForm &w)
{
    const Expected<void> forward = w.commands().forwardService().ForwardProblem();
    showFailure(w, forward);
    if (!forward)
        return false;
    const MeshModel &mesh = w.state().mesh;
    // Cells lie between nodes, so 11 x nodes and 6 z nodes make 10 * 5 = 50 cells.
    const int cells = (int(mesh.xnodes.size()) - 1) * (int(mesh.znodes.size()) - 1);
    // The matrix needs one column set per cell and as many data as the anomaly vector; a mismatch
    // gives false without a message.
    const ForwardMatrix &G = w.state().forward.forwardmatrix;
    return cells > 0 && G.cellCount() == cells
        && G.dataCount() == int(ProbabilityAnomaly(w.state().survdata).size());
}

// The result points at the matrix in the main state and, when windowed, at the caller's window
// object. Both must stay alive and unchanged for as long as the input is used, which is why the
// caller owns the window.
ProbabilityInput probabilityInput(TMainForm &w, ProbabilityWindow &window, bool windowed)
{
    const survey &s = w.state().survdata;
    const MeshModel &mesh = w.state().mesh;
    ProbabilityInput in;
    in.matrix = &w.state().forward.forwardmatrix;
    in.anomaly = ProbabilityAnomaly(s);
    in.columns = int(mesh.xnodes.size()) - 1;
    in.rows = int(mesh.znodes.size()) - 1;
    in.infiniteBorders = s.infinitenodes;
    if (windowed) {
        const int method = s.method;
        for (const obs &p : s.linepoints) {
            // Stations without a value of the active method are left out of both lists, so entry i
            // of x and of depth belongs to the same station.
            if (isMissing(method == kMagnetics ? p.mag : p.grav))
                continue;
            window.x.push_back(p.position);
            window.depth.push_back(DerivativeStationDepth(p, method, mesh.reliefmax));
        }
        window.xnodes = mesh.xnodes;
        window.znodes = mesh.znodes;
        in.window = &window;
    }
    return in;
}

// Replaces the first grid of the model, creating it if there is none, then marks the model as
// changed and redraws it. It runs no forward problem; fastTransformation does that after the
// transformation returns.
void setCells(TMainForm &w, const ararofdoubleM &cells)
{
    MeshModel &mesh = w.state().mesh;
    if (mesh.grids.empty())
        mesh.grids.emplace_back();
    mesh.grids[0] = cells;
    w.state().modelchanged = true;
    w.commands().RedrawModel();
}

// The probability transformations; the limit-based one when "Lim based inv" is checked.
void probability(TMainForm &w, bool compact)
{
    // The input built below points at the matrix, so the matrix must fit the mesh before anything
    // else is done.
    if (!prepareMatrix(w))
        return;
    StageProgress progress(w);
    ProbabilityWindow window;
    const ProbabilityInput in = probabilityInput(w, window, checked(w, "Windowed1"));
    // The switch is stored in the negative: false means that the limit-based way is on.
    if (!w.state().inversion.switches.limbasedoff) {
        // With no anomaly the model stays as it is.
        if (in.anomaly.empty())
            return;
        const InversionSettings &inv = w.state().inversion;
        const bool magnetics = w.state().survdata.method == kMagnetics;
        // The limits are kept per method: the pair ending in 1 serves magnetics, the pair ending
        // in 0 gravity.
        const double lo = magnetics ? inv.minres1 : inv.minres0;
        const double hi = magnetics ? inv.maxres1 : inv.maxres0;
        const MeshModel &mesh = w.state().mesh;
        // The cells present now are copied as the starting model; a mesh without a grid passes an
        // empty array.
        const ararofdoubleM start = mesh.grids.empty() ? ararofdoubleM() : mesh.grids[0];
        const ararofdoubleM p =
            ProbabilityInversionLim(in, compact, start, lo, hi, &progress, &w.engine().pool());
        MeshModel &target = w.state().mesh;
        if (target.grids.empty())
            target.grids.emplace_back();
        target.grids[0] = p;
        w.state().modelchanged = true;
        showFailure(w, w.commands().forwardService().ForwardProblem());
        w.commands().RedrawModel();
        return;
    }
    setCells(w, ProbabilityInversion(in, compact, &progress, &w.engine().pool()));
}

// "Downwarding" of the active method into the cells.
void downwarding(TMainForm &w)
{
    if (!prepareMatrix(w))
        return;
    StageProgress progress(w);
    const std::optional<ararofdoubleM> cells =
        DownwardingCells(w.state().survdata, w.state().mesh, w.state().forward.forwardmatrix,
                         &progress, &w.engine().pool());
    // Clears the stage text whether or not cells came back; without a result the model stays
    // unchanged.
    w.views().statusBar->setPanelText(kStagePanel, QString());
    if (cells)
        setCells(w, *cells);
}

// Runs the kind of transformation checked in the menu on the active line. It does nothing while a
// solver works, without data or stations, or while the polygon chart is shown, as the result goes
// into mesh cells.
void fastTransformation(TMainForm &w)
{
    if (busy(w) || !w.state().dataloaded || w.commands().polygonChartVisible()
        || w.state().survdata.linepoints.empty())
        return;
    // Held to the end of the function, so it also covers the closing forward problem.
    SolveLock lock(w);
    if (checked(w, "Probabilityinversion1"))
        probability(w, false);
    else if (checked(w, "Compactprobabilityinversion1"))
        probability(w, true);
    else if (checked(w, "Downwarding1"))
        downwarding(w);
    else
        return;
    // The cells may have been replaced, so the response is calculated again from the model as it
    // now stands. With no kind checked this point is not reached.
    showFailure(w, w.commands().forwardService().ForwardProblem());
}

// Shows one downward section in a pane. The columns sit at the section's own positions, the rows
// at the depth nodes of the mesh.
void fillPane(TMainForm &w, TPseudoSection2d &pane, const DownwardSection &section,
              const QString &title, const QString &unit)
{
    const MeshModel &mesh = w.state().mesh;
    ContourSection &c = pane.section();
    c.logscale = false;
    c.clearPoints();
    // The image tool stays off until a grid is in place.
    pane.imagetool->active = false;
    c.topocoef = mesh.topocoef;
    // An empty section still clears and redraws the pane, so that no picture from an earlier run
    // is left in it.
    if (section.grid.empty()) {
        c.gridvalues.clear();
        pane.Redraw();
        return;
    }
    PaneGrid g;
    g.nodes = section.grid;
    g.x = section.positions;
    g.z = mesh.znodes;
    // One relief depth per column, taken from the mesh at the same position as the column's
    // values.
    for (double x : section.positions)
        g.relief.push_back(mesh.ReliefDepthAt(x));
    g.topocoef = mesh.topocoef;
    const TTModelSection2d &block = *w.views().blockSection;
    // Offset and factor come from the left axis of the model section, so depths are displayed
    // there and here on the same scale.
    g.axisOffset = block.data().leftAxis().DisplayOffset;
    g.axisFactor = block.data().leftAxis().DisplayFactor;
    FillPane(pane, g, title, unit, false);
    pane.imagetool->active = true;
    // Levels are made after the pane has its new values and before it is redrawn.
    pane.MakeLevels();
    pane.Redraw();
}

// Handles both methods whatever the active one is, and writes to the section window instead of the
// model. The flag tells the two menu commands apart: true for Standart1, false for Normed1.
void downwardContinuation(TMainForm &w, bool standard)
{
    const survey &s = w.state().survdata;
    if (busy(w) || s.linepoints.empty())
        return;
    SolveLock lock(w);
    // Declared after the lock, so it is destroyed first and progress ends while the lock is still
    // held. The other commands keep the same order.
    StageProgress progress(w);
    const MeshModel &mesh = w.state().mesh;
    // One valid value among the stations is enough for a method to be calculated.
    const auto has = [&](int method) {
        for (const obs &p : s.linepoints)
            if (isValid(method == kMagnetics ? p.mag : p.grav))
                return true;
        return false;
    };
    // A method without data keeps its default section, whose empty grid makes fillPane clear that
    // pane.
    DownwardSection gravity, magnetic;
    if (has(kGravity))
        gravity = DownwardContinuation(s.linepoints, kGravity, mesh, standard, &progress,
                                       &w.engine().pool());
    if (has(kMagnetics))
        magnetic = DownwardContinuation(s.linepoints, kMagnetics, mesh, standard, &progress,
                                        &w.engine().pool());
    w.views().statusBar->setPanelText(kStagePanel, QString());
    GravMagSectionsWindow &window = w.dialogs().get<GravMagSectionsWindow>();
    fillPane(w, *window.gravityPane, gravity,
             QCoreApplication::translate("kestrane::FieldTransformations",
                                         "Downwarded gravity sources intensity"),
             QStringLiteral("<font name=symbol>I<font name=arial size=-3>g"));
    fillPane(w, *window.magneticPane, magnetic,
             QCoreApplication::translate("kestrane::FieldTransformations",
                                         "Downwarded magnetic sources intensity"),
             QStringLiteral("<font name=symbol>I<font name=arial size=-3>m"));
    // Its tool bar works whichever command opens the window first.
    ConnectSectionsWindow(w, window);
    // Shown without waiting: the function returns and frees the lock while the window stays open.
    window.show();
}

// Changes the survey's data in place, with questions to the user on the way. There are three
// outcomes: an error is shown, false ends quietly, and only true goes on to refresh what depends
// on the data.
void reduceToPole(TMainForm &w)
{
    survey &s = w.state().survdata;
    if (busy(w) || s.linepoints.empty())
        return;
    SolveLock lock(w);
    WindowQuestions ask(w.prompter());
    StageProgress progress(w);
    const Expected<bool> done =
        ReduceToPole(s, w.state().mesh.reliefmax, ask, &progress, &w.engine().pool());
    if (!done) {
        w.prompter().error(TranslatedError(done.error()));
        return;
    }
    if (!*done)
        return;
    w.commands().lineStore().ObsHeightsFromTopo();
    // The matrix belongs to the state before the reduction, so it is dropped before the forward
    // problem runs; the graphs are plotted last, from the new results.
    w.state().forward.forwardmatrix.clear();
    showFailure(w, w.commands().forwardService().ForwardProblem());
    w.commands().plotGraphs();
}

void equivalentLayer(TMainForm &w)
{
    survey &s = w.state().survdata;
    if (busy(w) || s.linepoints.empty())
        return;
    SolveLock lock(w);
    // The calculation takes the whole survey, so the current line is stored in it first.
    StoreCurrentLine(s);
    WindowQuestions ask(w.prompter());
    StageProgress progress(w);
    const Expected<bool> done =
        findallderXY(s, w.state().mesh.reliefmax, ask, &progress, &w.engine().pool());
    if (!done)
        w.prompter().error(TranslatedError(done.error()));
    // Reached after a failure or a false answer too, unlike the end of reduceToPole. No forward
    // problem follows, and the model is not touched.
    w.commands().lineStore().ObsHeightsFromTopo();
}

// A right press on the fast-transformation button opens its menu; a double click on the tool bar
// runs "Downwarding".
class FastTransformationFilter final : public QObject
{
public:
    FastTransformationFilter(TMainForm &w, QObject *parent) : QObject(parent), m_w(w) { }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // The event type is tested before the cast, because only a mouse event may be read as one.
        // The filter sits on the bar and on the button, so the watched object's type tells which
        // of them was hit.
        if (event->type() == QEvent::MouseButtonPress
            && static_cast<QMouseEvent *>(event)->button() == Qt::RightButton
            && qobject_cast<QToolButton *>(watched)) {
            if (QMenu *menu = m_w.views().menus->menu("PopupMenu4"))
                menu->popup(QCursor::pos());
            // Swallows the press even when the menu was not found, so the button does not react to
            // it.
            return true;
        }
        if (event->type() == QEvent::MouseButtonDblClick && qobject_cast<QToolBar *>(watched)) {
            // The same conditions as in fastTransformation, but the kind checked in the menu plays
            // no part here.
            if (!busy(m_w) && m_w.state().dataloaded && !m_w.commands().polygonChartVisible()
                && !m_w.state().survdata.linepoints.empty())
                m_w.commands().guard(QT_TRANSLATE_NOOP("MainMenu", "Downwarding"), [this] {
                    // Taken inside the guarded call, so it is released when the lambda ends, by an
                    // exception as well.
                    SolveLock lock(m_w);
                    downwarding(m_w);
                });
            return true;
        }
        return QObject::eventFilter(watched, event);
    }

private:
    TMainForm &m_w;
};

} // namespace

void WireFieldTransformations(TMainForm &w)
{
    MainMenus &menus = *w.views().menus;
    menus.wire("Reducetopole1", [&w] { reduceToPole(w); });
    menus.wire("Equialentlayer1", [&w] { equivalentLayer(w); });
    menus.wire("Standart1", [&w] { downwardContinuation(w, true); });
    menus.wire("Normed1", [&w] { downwardContinuation(w, false); });
    // The three kinds check themselves through their exclusive group.
    for (std::string_view kind :
         {"Probabilityinversion1", "Compactprobabilityinversion1", "Downwarding1"})
        menus.wire(kind, [] { });
    menus.wire("SpeedButton24", [&w] { fastTransformation(w); });
    w.commands().updateDataCommands();
    // fastTransformation refuses to run while the polygon chart is shown, so the commands are
    // updated each time this button toggles.
    if (QAction *polygons = menus.action("SpeedButton9"))
        QObject::connect(polygons, &QAction::toggled, &w,
                         [&w] { w.commands().updateDataCommands(); });

    // The main form is the parent and deletes the filter; the filter's reference to the form
    // therefore stays valid.
    auto *filter = new FastTransformationFilter(w, &w);
    // The length is passed along with the characters, so the name needs no closing zero.
    if (QToolBar *bar = w.findChild<QToolBar *>(QString::fromLatin1(kToolBarName.data(),
                                                                     qsizetype(kToolBarName.size())))) {
        bar->installEventFilter(filter);
        // Null when the action has no widget on this bar; then only the bar itself is filtered.
        if (QWidget *button = bar->widgetForAction(menus.action("SpeedButton24")))
            button->installEventFilter(filter);
    }
}

} // namespace kestrane
