/*
 * Joins the sounding plot windows, the dataset commands and the engines behind them to the main
 * window. WireSoundingEngines creates one holder as a child of the form, publishes its engines to
 * the other commands, and connects the inversion callbacks and the menu items. The free accessors
 * find that holder by object name, so the wiring has to come first. The plots draw from the active
 * line whenever they are redrawn, and a recompute request from a plot goes back through the
 * layered model to the forward calculation, which works on these same engines.
 */
#include "app/sounding_wiring.h"

#include <QAction>
#include <QMenu>
#include <QCoreApplication>
#include <QFileDialog>
#include <QObject>
#include <QPointer>
#include <QSplitter>

#include "app/main_commands.h"
#include "app/main_form.h"
#include "app/main_menu.h"
#include "app/main_window_views.h"
#include "app/model_files.h"
#include "app/prompter.h"
#include "app/srt_questions.h"
#include "app/scale_sync.h"
#include "app/small_dialogs.h"
#include "app/status_bar.h"
#include "app/velocity_section.h"
#include "charts/contour/pseudo_section.h"
#include "charts/plot/chart.h"
#include "charts/section2d/mesh_section.h"
#include "charts/translated_error.h"
#include "engine/res_forward_invers.h"
#include "interp/forward_service.h"
#include "interp/layered_soundings.h"
#include "interp/sounding_commands.h"
#include "numerics/translatable.h"
#include "survey/data_projection.h"
#include "soundings/ui/sounding_plots.h"

namespace kestrane {

namespace {

// The engines with the four plot windows, made once with the main window.
class PlotSoundings final : public LayeredSoundings
{
public:
    // The slots must follow the values of SoundingPlot, because window() uses the enumerator as an
    // index and the loop below casts the index back. The windows are children of the form.
    explicit PlotSoundings(TMainForm &w) : m_w(w)
    {
        m_plots[0] = new SrtPlotWindow(&w);
        m_plots[1] = new TdemPlotWindow(&w);
        m_plots[2] = new VesPlotWindow(&w);
        m_plots[3] = new MtPlotWindow(&w);
        // The TDEM window keeps the TEM workers running while it exists.
        StartEMThreads();
        for (int k = 0; k < 4; ++k) {
            SoundingPlotWindow *p = m_plots[std::size_t(k)];
            // The line is looked up at each call, so a plot follows a change of the active line.
            // The lambdas capture this object, which is why its destructor deletes the windows.
            p->lineSource = [this]() -> const tlinesd * { return line().get(); };
            p->readout = [&w](const QString &text) {
                if (w.views().statusBar)
                    w.views().statusBar->setPanelText(1, text);
            };
            p->recompute = [this, k] { recompute(SoundingPlot(k)); };
        }
        m_plots[0]->matchScale = [this, &w] {
            SameScaleAsSection(w.views(), *m_plots[0]->PseudoSection2d1);
        };
        // The SRT window matches its contour section, while these two match the x scale of their
        // chart. The VES window, slot 2, gets no matchScale here.
        for (int k : {1, 3})
            m_plots[std::size_t(k)]->matchScale = [this, &w, k] {
                SameScaleXAsSection(w.views(), *m_plots[std::size_t(k)]->chart);
            };
    }

    // The windows go first, since the TDEM window needs the workers until it is gone. If the form
    // has already deleted a window, its QPointer is null and the delete does nothing.
    ~PlotSoundings() override
    {
        for (QPointer<SoundingPlotWindow> &p : m_plots)
            delete p.data();
        StopEMThreads();
    }

    SoundingPlotWindow *window(SoundingPlot plot) const { return m_plots[std::size_t(plot)].data(); }

    bool plotVisible(SoundingPlot plot) const override
    {
        const SoundingPlotWindow *p = window(plot);
        return p && p->isVisible();
    }

    void hidePlot(SoundingPlot plot) override
    {
        if (SoundingPlotWindow *p = window(plot))
            p->hide();
    }

    // Draws before showing, so no stale curves appear. Without data for the method redrawn()
    // returns null and the window is left as it was, neither opened nor hidden.
    void showPlot(SoundingPlot plot) override
    {
        if (SoundingPlotWindow *p = redrawn(plot)) {
            p->show();
            p->raise();
        }
    }

    void redrawPlot(SoundingPlot plot) override
    {
        // Hidden and shown again, a window would be taken out of the window manager's care and
        // given back: what it kept of the window (staying on top) may be lost on the way, and
        // the window would come up over the other plots.
        if (plotVisible(plot))
            redrawn(plot);
    }

    // The plot drawn anew from the active line, aligned to the section; null when the line has
    // no data of its method.
    SoundingPlotWindow *redrawn(SoundingPlot plot)
    {
        SoundingPlotWindow *p = window(plot);
        const tlinesd *l = line().get();
        const MainWindowState &st = m_w.state();
        // SRT and TEM go by the loaded flags of the window state, VES and MT by the data of the
        // active line itself, which may be null here.
        const bool has = plot == SoundingPlot::Srt ? st.srtloaded
            : plot == SoundingPlot::Tem            ? st.tdemloaded
            : plot == SoundingPlot::Ves            ? l && !l->vesstations.empty()
                                                   : l && !l->mtdata.empty();
        if (!p || !has)
            return nullptr;
        if (plot == SoundingPlot::Srt) {
            // In the mesh mode the velocities of the last coupled inversion show under the
            // curves, half the window each; otherwise the curves take the whole window.
            const QAction *meshMode = m_w.views().menus->action("SpeedButton20");
            const bool velocities = meshMode && meshMode->isChecked();
            if (auto *split = p->findChild<QSplitter *>(QStringLiteral("Splitter1"))) {
                // QSplitter shares out its space in proportion to these numbers: {1, 1} gives two
                // halves and {1, 0} leaves nothing for the lower pane.
                split->setSizes(velocities ? QList<int> {1, 1} : QList<int> {1, 0});
                // Handle 1 is the one between the two panes. Disabling it keeps the user from
                // dragging open the empty pane when there are no velocities to show.
                if (QSplitterHandle *handle = split->handle(1))
                    handle->setEnabled(velocities);
            }
            if (velocities)
                drawVelocities(m_w.state().velmodel);
        }
        // The axis range and margins come first, so that DrawData draws the curves against the
        // section's range.
        alignToSection(*p->chart);
        p->DrawData();
        return p;
    }

    // The velocity grid as the SRT plot's contour section; nothing for a grid of another mesh.
    void drawVelocities(const ararofdoubleM &velocities)
    {
        // Reached from redrawn() and directly from the inversion's callback. The window may be
        // gone by then, so it is checked here again.
        SoundingPlotWindow *p = window(SoundingPlot::Srt);
        if (!p || !p->PseudoSection2d1)
            return;
        const QAction *smooth = m_w.views().menus->action("Smoothcontours1");
        // Zero passes when the smoothing item is absent or not ticked; otherwise the count comes
        // from the form's data.
        const int passes = smooth && smooth->isChecked() ? m_w.data().smoothpasses : 0;
        DrawCellSection(velocities, m_w.state().mesh, passes, *p->PseudoSection2d1,
                        &m_w.views().blockSection->leftAxis());
    }

    // The curves again, with the times the inversion computed.
    void redrawSeismicCurves()
    {
        // Only a visible plot is redrawn. The alignment and the velocity section are left alone,
        // since only the computed times have changed.
        if (SoundingPlotWindow *p = window(SoundingPlot::Srt); p && p->isVisible())
            p->DrawData();
    }

    // Hiding a channel counts only while the TEM window is on screen. With the window closed the
    // answer is false for each channel, whatever was hidden in it before.
    bool temChannelHidden(int channel) const override
    {
        const SoundingPlotWindow *p = window(SoundingPlot::Tem);
        return p && p->isVisible() && p->channelHidden(channel);
    }

private:
    // The plot's x positions line up with the model section's.
    void alignToSection(plot::Chart &chart)
    {
        // Without a visible section there is nothing to align to, and the chart keeps its own
        // range and margins.
        plot::Chart *section = VisibleSectionChart(m_w.views());
        if (!section)
            return;
        const plot::Axis &from = section->bottomAxis();
        chart.bottomAxis().setMinMax(from.Minimum, from.Maximum);
        // Equal axis limits alone do not put the same x at the same pixel; the plot areas must
        // also be inset alike, so two margins are copied as well.
        for (int index : {0, 2})
            chart.data().setMargin(index, section->data().margin(index));
    }

    // The double click: the method's response of the layered model, the SRT one only in the
    // arbitrary layered mode.
    void recompute(SoundingPlot plot)
    {
        LayeredModelDialog *dialog = m_w.commands().parts().layeredModel;
        if (!dialog)
            return;
        // The flags start all false and the switch sets exactly one, so a request from one plot
        // computes the response of that method alone.
        LayeredMethodFlags flags {};
        switch (plot) {
        case SoundingPlot::Srt: {
            // A missing action counts as the mode being off, and the method returns before the
            // dialog's layers are touched.
            const QAction *mode = m_w.views().menus->action("SpeedButton21");
            if (!mode || !mode->isChecked())
                return;
            flags[kLayeredSeismic] = true;
            break;
        }
        case SoundingPlot::Tem: flags[kLayeredTem] = true; break;
        case SoundingPlot::Ves: flags[kLayeredVes] = true; break;
        case SoundingPlot::Mt: flags[kLayeredMt] = true; break;
        }
        // The section holds the layered model the user edits.
        dialog->CopyLayers(m_w.state().mesh.layers);
        ForwardService &forward = m_w.commands().forwardService();
        // The context only borrows: its pointers refer to the form's state, the forward service
        // and this object, and are needed for the length of the ForwardAll call.
        LayeredForwardContext context;
        context.data = &m_w.state().survdata;
        context.verticalInfinity = m_w.state().vertinfinity;
        context.observationSettings = forward.meshOptions().observationSettings;
        context.pool = &forward.pool();
        // Lets the calculation call back into the progress display while it runs.
        context.pump = [&forward] { forward.progress().pump(); };
        context.engines = this;
        // Only a failure is reported, translated for the user.
        if (Expected<void> done = dialog->ForwardAll(flags, context); !done)
            m_w.prompter().error(TranslatedError(done.error()));
    }

    TMainForm &m_w;
    // QPointer, because the form owns the windows as well and may delete them before this object.
    // It then turns null, which the methods above check for.
    std::array<QPointer<SoundingPlotWindow>, 4> m_plots;
};

// "Stations positions", made at its first use.
class WindowStationPositions final : public StationPositionsDialog
{
public:
    explicit WindowStationPositions(TMainForm &w) : m_w(w) { }
    std::vector<Answer> confirm(const std::vector<Row> &rows) override
    {
        // The adapter is made for this one call, while the window it wraps is the form's shared
        // one and is filled anew by confirm().
        ModalStationPositions dialog(m_w.dialogs().get<StationPositionsWindow>());
        return dialog.confirm(rows);
    }

private:
    TMainForm &m_w;
};

// Lives as long as the window, which owns it.
class SoundingHolder : public QObject
{
public:
    // Parented to the form, so the form deletes it. The member initialisers run in declaration
    // order, and hooks() takes pointers to the members before commands.
    explicit SoundingHolder(TMainForm &w)
        : QObject(&w), engines(w), projection(ActiveLineProjection(w)), positions(w), srtQuestions(w.prompter()),
          commands(w.state(), hooks(w))
    {
        // holderOf() searches for exactly this name; changing one requires changing the other.
        setObjectName(QStringLiteral("soundingEngines"));
        chooseFiles = [&w](const QString &filter, bool several) {
            if (several)
                return QFileDialog::getOpenFileNames(&w, QString(), QString(), filter);
            const QString file = QFileDialog::getOpenFileName(&w, QString(), QString(), filter);
            // A cancelled single choice yields an empty string. Turning it into an empty list
            // gives the same answer as a cancelled choice of several files, instead of a list
            // holding one empty name.
            return file.isEmpty() ? QStringList() : QStringList{file};
        };
    }
    PlotSoundings engines;
    std::unique_ptr<DataProjection> projection;
    WindowStationPositions positions;
    PrompterSrtQuestions srtQuestions;
    std::function<QStringList(const QString &filter, bool several)> chooseFiles;
    // Has to stay below the members its hooks point to, so that it is built after them and
    // destroyed before them.
    SoundingDatasetCommands commands;

private:
    SoundingCommandHooks hooks(TMainForm &w)
    {
        SoundingCommandHooks h;
        // Goes through the chooseFiles member at each call instead of copying it, so a chooser set
        // later takes effect. It is also still empty when commands is built. An empty chooser
        // yields no files, as a cancel does.
        h.chooseFiles = [this](const std::string &filter, bool several) {
            std::vector<std::string> files;
            const QString translated = QCoreApplication::translate(kMessagesContext, filter.c_str());
            for (const QString &f : chooseFiles ? chooseFiles(translated, several) : QStringList())
                files.push_back(f.toStdString());
            return files;
        };
        // Keeps a cancel apart from an empty answer: Cancel gives nullopt, while OK on an empty
        // field gives an empty string.
        h.inputText = [&w](const std::string &caption, const std::string &defaultText) -> std::optional<std::string> {
            bool ok = false;
            const QString text = w.prompter().inputText(QCoreApplication::translate(kMessagesContext, caption.c_str()),
                                                        QString(), QString::fromStdString(defaultText), &ok);
            if (!ok)
                return std::nullopt;
            return text.toStdString();
        };
        h.error = [&w](const Error &e) { w.prompter().error(TranslatedError(e)); };
        h.warning = [&w](const Error &e) { w.prompter().warn(TranslatedError(e)); };
        h.inform = [&w](const Error &e) { w.prompter().inform(TranslatedError(e)); };
        // These are pointers into the holder, valid as long as the holder itself. The projection
        // stays owned by its unique_ptr.
        h.engines = &engines;
        h.projection = projection.get();
        h.stations = &positions;
        h.srtQuestions = &srtQuestions;
        return h;
    }
};

// Requires that WireSoundingEngines has run for this form. The assertion checks this in debug
// builds only.
SoundingHolder &holderOf(TMainForm &w)
{
    // SoundingHolder has no Q_OBJECT macro, so findChild cannot look for its type. It is found by
    // name as a plain QObject and then cast, which gives null for another kind of object with that
    // name.
    auto *holder = dynamic_cast<SoundingHolder *>(
        w.findChild<QObject *>(QStringLiteral("soundingEngines"), Qt::FindDirectChildrenOnly));
    Q_ASSERT(holder);
    return *holder;
}

} // namespace

// Converts the rows for the window, blocks until it is closed and converts the answers back. The
// result has one entry for each row in the same order. The outcome of exec() is not looked at, so
// closing the window by other means than OK also returns what the table holds.
std::vector<StationPositionsDialog::Answer>
ModalStationPositions::confirm(const std::vector<Row> &rows)
{
    std::vector<StationPositionsWindow::Station> stations;
    stations.reserve(rows.size());
    for (const Row &r : rows)
        stations.push_back({QString::fromStdString(r.name), r.position});
    m_dialog.fill(stations);
    m_dialog.exec();
    std::vector<Answer> out;
    for (const StationPositionsWindow::Answer &a : m_dialog.answers())
        out.push_back({a.position, a.use});
    return out;
}

LayeredSoundings &soundingEngines(TMainForm &w) { return holderOf(w).engines; }

// Replaces the file dialog for later loads, for instance with a function that returns fixed names.
// The filter it receives is already translated.
void SetSoundingFileChooser(TMainForm &w, std::function<QStringList(const QString &filter, bool several)> choose)
{
    holderOf(w).chooseFiles = std::move(choose);
}

SoundingPlotWindow *soundingPlot(TMainForm &w, SoundingPlot plot) { return holderOf(w).engines.window(plot); }

// Needs the form's menus, commands and inversion engine to exist already. A second call would
// create another holder under the same name, so it is meant to run once for a form.
void WireSoundingEngines(TMainForm &w)
{
    // Not a leak: the form is the parent and deletes the holder. The bare pointers e and c
    // captured below point into it and share its lifetime.
    auto *holder = new SoundingHolder(w);
    w.commands().parts().soundings = &holder->engines;
    PlotSoundings *e = &holder->engines;
    // A mesh inversion coupled with seismic picks hands each accepted velocity model to the
    // window, which keeps it, and to the SRT plot.
    InversionContext &coupled = w.engine().Context;
    coupled.velmodel = &w.state().velmodel;
    coupled.drawVelocityModel = [e](const ararofdoubleM &velocities) { e->drawVelocities(velocities); };
    coupled.redrawSeismicData = [e] { e->redrawSeismicCurves(); };
    MainMenus &menus = *w.views().menus;
    menus.wire("ShowSRTplot1", [e] { e->showPlot(SoundingPlot::Srt); });
    menus.wire("ShowTDEMdata1", [e] { e->showPlot(SoundingPlot::Tem); });
    menus.wire("ShowVESplot1", [e] { e->showPlot(SoundingPlot::Ves); });
    menus.wire("ShowMTplot1", [e] { e->showPlot(SoundingPlot::Mt); });
    SoundingDatasetCommands *c = &holder->commands;
    menus.wire("LoadSRTdata1", [c] { c->LoadSRTdata(); });
    menus.wire("LoadTDEMdata1", [c] { c->LoadTDEMdata(); });
    menus.wire("LoadVESdata1", [c] { c->LoadVESdata(); });
    menus.wire("LoadMTdata1", [c] { c->LoadMTdata(); });
    // Each submenu ticks its load item while the line has that dataset.
    const auto tick = [&menus](const char *submenu, const char *item, std::function<bool()> loaded) {
        // The tick is set when the submenu is about to open, so it shows the current state even if
        // a click on the checkable item toggled it or the active line changed. A submenu that is
        // not found is skipped.
        if (QMenu *m = menus.menu(submenu))
            QObject::connect(m, &QMenu::aboutToShow, m, [&menus, item, loaded] {
                if (QAction *a = menus.action(item))
                    a->setChecked(loaded());
            });
    };
    MainWindowState &st = w.state();
    tick("Seismicdata1", "LoadSRTdata1", [&st] { return st.srtloaded; });
    tick("DEMdata1", "LoadTDEMdata1", [&st] { return st.tdemloaded; });
    // Each step is checked before the next is used: the engine, then its station list, and only
    // then whether the list has entries.
    tick("VESdata1", "LoadVESdata1", [e] { return e->vesEngine() && e->vesEngine()->stations() && !e->vesEngine()->stations()->empty(); });
    tick("MTdata1", "LoadMTdata1", [&w] {
        const survey &s = w.state().survdata;
        // The sign is tested before the cast, since a negative index would turn into a huge
        // unsigned one. Without an active line the item is unticked.
        return s.activeline >= 0 && static_cast<std::size_t>(s.activeline) < s.lines.size()
               && !s.lines[static_cast<std::size_t>(s.activeline)].mtdata.empty();
    });
    menus.wire("SetweightofSRT1", [c] { c->SetWeight(SoundingDataset::Srt); });
    menus.wire("SetweightofTDEM1", [c] { c->SetWeight(SoundingDataset::Tdem); });
    menus.wire("SetweightofVES1", [c] { c->SetWeight(SoundingDataset::Ves); });
    menus.wire("SetweightofMT1", [c] { c->SetWeight(SoundingDataset::Mt); });
}

} // namespace kestrane
