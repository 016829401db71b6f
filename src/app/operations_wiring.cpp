/*
 * Connects the menu items that change the survey's data to the functions that do the calculating.
 * Each handler first checks that no solve or inversion runs, asks its questions where needed,
 * works directly on the survey in the window state and then has the graphs redrawn. Simple
 * operations share one wrapper, while the longer solves hold a SolveLock for their whole duration.
 * The handlers keep a reference to the main form, which must outlive them.
 */
#include "app/operations_wiring.h"
#include "app/small_dialogs.h"
#include "transform_command_support.h"

#include <QAction>
#include <QCoreApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPushButton>
#include <QToolBar>
#include <QVBoxLayout>

#include "app/dialog_hub.h"
#include "app/main_commands.h"
#include "app/main_form.h"
#include "app/main_menu.h"
#include "app/main_window_views.h"
#include "app/prompter.h"
#include "app/status_bar.h"
#include "charts/section2d/mesh_section.h"
#include "charts/translated_error.h"
#include "interp/main_window_state.h"
#include "numerics/progress.h"
#include "numerics/translatable.h"
#include "numerics/worker_pool.h"
#include "survey/survey_lines.h"
#include "transforms/bicgstab.h"
#include "transforms/data_operations.h"
#include "transforms/equivalent_layer.h"
#include "transforms/smooth_data.h"
#include "transforms/transform_questions.h"

namespace kestrane {

namespace {

// The one message of "Calculated->Observed" on the lines whose observed values it kept: a line
// kept whole by its name, a line kept in part with the count.
QString KeptObservationsText(const survey &s, const std::vector<KeptObservations> &kept)
{
    const auto translated = [](const char *context, const char *text) {
        return QCoreApplication::translate(context, text);
    };
    QStringList places;
    for (const KeptObservations &k : kept) {
        // An index that does not fit the survey is skipped, which keeps the access below in range.
        if (k.line < 0 || std::size_t(k.line) >= s.lines.size())
            continue;
        const QString line = QString::fromStdString(LineCaption(s.lines[std::size_t(k.line)]));
        // With 5 of 5 values kept, the line is given by its caption alone; with 3 of 5 the text
        // reads "3 of the 5 values of line" and the caption.
        if (k.kept >= k.observed)
            places << translated(kMessagesContext,
                                 QT_TRANSLATE_NOOP("kestrane::Messages", "line %1"))
                          .arg(line);
        else
            places << translated(kMessagesContext,
                                 QT_TRANSLATE_NOOP("kestrane::Messages",
                                                   "%1 of the %2 values of line %3"))
                          .arg(QString::number(k.kept), QString::number(k.observed), line);
    }
    // The quoted command names are looked up in the MainMenu context, separately from the sentence
    // around them.
    return translated(kMessagesContext,
                      QT_TRANSLATE_NOOP("kestrane::Messages",
                                        "\"%1\" left these observed values as they were, having no "
                                        "calculated values for them: %2. \"%3\" calculates the "
                                        "values of the active line."))
        .arg(translated("MainMenu", "Calculated->Observed"),
             places.join(QStringLiteral("; ")), translated("MainMenu", "Forward problem"));
}

} // namespace

void WireOperations(TMainForm &w)
{
    MainMenus &menus = *w.views().menus;
    auto replot = [&w] { w.commands().plotGraphs(); };

    // A command runs when no calculation or solve runs; it replots when it ran to its end.
    auto simple = [&w, &menus, replot](std::string_view name, std::function<bool(survey &)> op) {
        menus.wire(name, [&w, replot, op = std::move(op)] {
            // Tested at each click and not at wiring, since the answer changes while the program
            // runs.
            if (SolveLock::running() || w.InversionRunning())
                return;
            if (op(w.state().survdata))
                replot();
        });
    };
    using S = OperationScope;
    simple("Subtracttotalfield1", [](survey &s) { return SubtractIncidentField(s, S::Line); });
    simple("Subtracttotalfield2", [](survey &s) { return SubtractIncidentField(s, S::AllLines); });
    simple("Substratmedianvalue1", [](survey &s) { return SubtractMedianValue(s, S::Line); });
    simple("Subtratmedianvalue1", [](survey &s) { return SubtractMedianValue(s, S::AllLines); });
    // The object that asks the user is made anew for each click and lives only as long as the
    // operation.
    simple("Subrtatuservalue1", [&w](survey &s) {
        WindowQuestions ask(w.prompter());
        return SubtractUserValue(s, S::Line, ask);
    });
    simple("Subrtatuservalue2", [&w](survey &s) {
        WindowQuestions ask(w.prompter());
        return SubtractUserValue(s, S::AllLines, ask);
    });
    simple("Substratmedinwindow1", [&w](survey &s) {
        WindowQuestions ask(w.prompter());
        return SubtractMedianInWindow(s, ask);
    });
    simple("Returntostart1", [](survey &s) { return ReturnToOriginalData(s, S::Line); });
    simple("Returntooriginaldata1", [](survey &s) { return ReturnToOriginalData(s, S::AllLines); });
    // "Calculated->Observed" runs to its end; the lines it had nothing to put in place of
    // observed values are named once the graphs show the result.
    auto calculatedToObserved = [&w, replot](S scope) {
        return [&w, replot, scope] {
            if (SolveLock::running() || w.InversionRunning())
                return;
            w.state().dataloaded = true;
            const std::vector<KeptObservations> kept =
                CalculatedToObserved(w.state().survdata, scope);
            replot();
            // An empty list means that no observed values had to be kept, and then no message
            // appears.
            if (!kept.empty())
                w.prompter().warn(KeptObservationsText(w.state().survdata, kept));
        };
    };
    menus.wire("CalculatedObserved1", calculatedToObserved(S::Line));
    menus.wire("CalculatedObserved2", calculatedToObserved(S::AllLines));
    // Builds an operation for the simple wrapper, which adds the running check and the redraw.
    // Both a cancelled dialog and a refused density return false, so neither causes a redraw.
    auto bouguer = [&w](S scope) {
        return [&w, scope](survey &s) {
            BouguerDensityDialog &d = w.dialogs().get<BouguerDensityDialog>();
            if (d.exec() != QDialog::Accepted)
                return false;
            // The text goes on unparsed; BouguerFreeAir decides whether it is a number and returns
            // false if not.
            const std::string text = d.densityEdit->text().trimmed().toStdString();
            if (!BouguerFreeAir(s, scope, text)) {
                w.prompter().error(QCoreApplication::translate(
                    kMessagesContext,
                    QT_TRANSLATE_NOOP("kestrane::Messages", "The density is not a number.")));
                return false;
            }
            return true;
        };
    };
    simple("Boug1", bouguer(S::Line));
    simple("BouguerFreeAir1", bouguer(S::AllLines));

    menus.wire("Substratfieldsfromheight1", [&w, replot] {
        if (SolveLock::running() || w.InversionRunning() || w.state().survdata.linepoints.empty())
            return;
        // Held until the handler returns. The commands here test SolveLock::running() first, so a
        // click that arrives during the solve starts nothing.
        SolveLock lock(w);
        WindowQuestions ask(w.prompter());
        StageProgress progress(w);
        EqLayerGeometry geometry;
        // Only a pointer to the block section's model is passed, so the solve reads the mesh in
        // place.
        geometry.mesh = &w.views().blockSection->model();
        geometry.infiniteNodes = w.state().survdata.infinitenodes;
        // A pool for this solve alone, as the solvers of the transformations keep none.
        WorkerPool pool(kBiCGStabMaxWorkers);
        const Expected<bool> done =
            EqLayerTransform(w.state().survdata, geometry, ask, &progress, &pool);
        // Cleared before the result is looked at, so the last stage text does not stay in the
        // status bar behind an error box.
        w.views().statusBar->setPanelText(kStagePanel, QString());
        // There are three outcomes: an error is shown, true redraws the graphs, and a plain false
        // ends quietly without a redraw.
        if (!done)
            w.prompter().error(TranslatedError(done.error()));
        else if (*done)
            replot();
    });

    auto smooth = [&w, replot](bool allLines) {
        return [&w, replot, allLines] {
            survey &s = w.state().survdata;
            if (SolveLock::running() || w.InversionRunning() || s.linepoints.empty())
                return;
            SolveLock lock(w);
            WindowQuestions ask(w.prompter());
            SmoothDataHooks hooks;
            // Lets SmoothData draw its intermediate results with the same redraw as the final one.
            hooks.showTrial = replot;
            // A line index of -1 stands for all lines; otherwise only the active line is smoothed.
            const Expected<bool> done =
                SmoothData(s, allLines ? -1 : s.activeline, ask, w.ldlSolver(), hooks);
            // No return after the error: the heights are rebuilt and the graphs redrawn on every
            // outcome, so a trial drawn through the hook does not remain on the screen.
            if (!done)
                w.prompter().error(TranslatedError(done.error()));
            // Runs before the redraw, so the graphs are drawn after the heights have been updated.
            w.commands().lineStore().ObsHeightsFromTopo();
            replot();
        };
    };
    menus.wire("Denoisedata1", smooth(false));
    menus.wire("smd2", smooth(true));
}

} // namespace kestrane
