#include "app/operations_wiring.h"
#include "app/small_dialogs.h"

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
#include "transforms/bicgstab.h"
#include "transforms/data_operations.h"
#include "transforms/equivalent_layer.h"
#include "transforms/smooth_data.h"
#include "transforms/transform_questions.h"

namespace kestrane {

namespace {

constexpr int kStagePanel = 7;

QString translated(const std::string &text)
{
    return QCoreApplication::translate(kMessagesContext, text.c_str());
}

// The main window's input and confirmation boxes answer the transformations' questions.
class WindowQuestions final : public TransformQuestions
{
public:
    explicit WindowQuestions(Prompter &prompter) : m_prompter(prompter) { }
    bool askYesNo(const std::string &text) override
    {
        return m_prompter.askYesNo(translated(text));
    }
    std::optional<std::string> inputText(const std::string &caption, const std::string &prompt,
                                         const std::string &value) override
    {
        bool ok = false;
        const QString answer = m_prompter.inputText(translated(caption), translated(prompt),
                                                    QString::fromStdString(value), &ok);
        if (!ok)
            return std::nullopt;
        return answer.trimmed().toStdString();
    }

private:
    Prompter &m_prompter;
};

// The status bar's stage panel shows how far a solve is; events are served meanwhile.
class StageProgress final : public Progress
{
public:
    explicit StageProgress(TMainForm &w) : m_w(w) { }
    void stage(std::string_view text) override
    {
        m_w.views().statusBar->setPanelText(kStagePanel,
                                            QString::fromUtf8(text.data(), qsizetype(text.size())));
    }
    void pump() override { QCoreApplication::processEvents(); }

private:
    TMainForm &m_w;
};

// While a solve runs the window's menus and tool bars are locked: the solvers are not
// re-entrant and the data they work on must not change under them.
class SolveLock
{
public:
    explicit SolveLock(TMainForm &w) : m_w(w)
    {
        lock(m_w.menuBar(), true);
        for (QToolBar *bar : m_w.findChildren<QToolBar *>())
            lock(bar, true);
        s_running = true;
    }
    ~SolveLock()
    {
        for (auto it = m_locked.rbegin(); it != m_locked.rend(); ++it)
            (*it)->setEnabled(true);
        s_running = false;
    }
    SolveLock(const SolveLock &) = delete;
    SolveLock &operator=(const SolveLock &) = delete;
    static bool running() { return s_running; }

private:
    void lock(QWidget *widget, bool /*on*/)
    {
        if (widget && widget->isEnabled()) {
            widget->setEnabled(false);
            m_locked.push_back(widget);
        }
    }
    TMainForm &m_w;
    std::vector<QWidget *> m_locked;
    static inline bool s_running = false;
};

} // namespace

void WireOperations(TMainForm &w)
{
    MainMenus &menus = *w.views().menus;
    auto replot = [&w] { w.commands().plotGraphs(); };

    // A command runs when no calculation or solve runs; it replots when it ran to its end.
    auto simple = [&w, &menus, replot](std::string_view name, std::function<bool(survey &)> op) {
        menus.wire(name, [&w, replot, op = std::move(op)] {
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
    simple("CalculatedObserved1", [&w](survey &s) {
        w.state().dataloaded = true;
        return CalculatedToObserved(s, S::Line);
    });
    simple("CalculatedObserved2", [&w](survey &s) {
        w.state().dataloaded = true;
        return CalculatedToObserved(s, S::AllLines);
    });
    auto bouguer = [&w](S scope) {
        return [&w, scope](survey &s) {
            Tbgfrm &d = w.dialogs().get<Tbgfrm>();
            if (d.exec() != QDialog::Accepted)
                return false;
            const std::string text = d.Edit1->text().trimmed().toStdString();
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
        SolveLock lock(w);
        WindowQuestions ask(w.prompter());
        StageProgress progress(w);
        EqLayerGeometry geometry;
        geometry.mesh = &w.views().blockSection->model();
        geometry.infiniteNodes = w.state().survdata.infinitenodes;
        // A pool for this solve alone, as the solvers of the transformations keep none.
        WorkerPool pool(kBiCGStabMaxWorkers);
        const Expected<bool> done =
            EqLayerTransform(w.state().survdata, geometry, ask, &progress, &pool);
        w.views().statusBar->setPanelText(kStagePanel, QString());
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
            hooks.showTrial = replot;
            const Expected<bool> done =
                SmoothData(s, allLines ? -1 : s.activeline, ask, w.ldlSolver(), hooks);
            if (!done)
                w.prompter().error(TranslatedError(done.error()));
            w.commands().lineStore().ObsHeightsFromTopo();
            replot();
        };
    };
    menus.wire("Denoisedata1", smooth(false));
    menus.wire("smd2", smooth(true));
}

} // namespace kestrane
