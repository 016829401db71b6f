#pragma once
// The main window: it owns the program state (the survey, the active line's mesh, the inversion
// settings), the inversion engine, the LDLᵀ solver's pool, the data graph above the model section
// and the settings of section "common". Its helpers get narrow references (the state, the views,
// the prompter), never the window's fields: it has none in public. Its creation builds and
// wires everything in a fixed order and reads the settings file; its close query refuses while an
// inversion runs or when the save offer is cancelled, then writes the settings back; its
// destruction stops the pools.

#include <QMainWindow>

#include <array>
#include <filesystem>
#include <functional>
#include <memory>
#include <vector>

#include "app/core/settings.h"
#include "app/dialog_hub.h"
#include "app/main_window_views.h"
#include "app/presentation_wiring.h"
#include "app/prompter.h"
#include "numerics/arrays.h"

// The polygon model (through the window state) has a member named "slots", which Qt's keyword
// macro would swallow.
#pragma push_macro("slots")
#undef slots
#include "app/window_progress.h"
#include "engine/engine_feedback.h"
#include "interp/main_window_state.h"
#include "views/sect3d.h"
#pragma pop_macro("slots")

class QAction;
class QSplitter;
class QTimer;

namespace kestrane {

class DataGraphs;
class HttpTransport;
class LdlSolver;
class MainMenus;
class MainWindowCommands;
class MainStatusBar;
class OnlineServices;
class ResForwardInvers;
class SectionPresentation;
class TPseudoSection2d;
class TTModelSection2d;

namespace plot {
class Chart;
class LineSeries;
class PointSeries;
} // namespace plot

// What the program's start (or a test) hands the main window.
struct MainFormContext {
    std::filesystem::path settingsFile;
    int LanguageIndex = 0; // read by the start before any window exists
    EnvLookup env = ProcessEnvironment(); // the deployment's configuration (map-service key)
    Prompter *prompter = nullptr; // questions and messages; message boxes when none is given
    // Saves the project; false when it was not saved (the writer has said why).
    std::function<bool()> saveProject;
    // Ends the program at once, without the close query (the settings reset).
    std::function<void()> terminate;
    int threads = 0; // workers of the engine and solver pools; 0: one per processor
    // The online services' transfers; empty: Qt Network with its defaults.
    std::shared_ptr<HttpTransport> http;
    // Fetch the news at creation when "Show news" is on: the program's start asks for it, a
    // window made for a test does not reach the network unless told to.
    bool newsAtStart = false;
    // A line shown for the first time asks for its mesh in the mesh constructor dialog (the
    // program's start sets it; a window made for a test makes its meshes without a window).
    bool meshDialogAtFirstVisit = false;
};

class TMainForm : public QMainWindow
{
    Q_OBJECT

public:
    explicit TMainForm(MainFormContext context, QWidget *parent = nullptr);
    ~TMainForm() override;

    // --- what the window's helpers and tests reach ---------------------------------------------
    // The survey, the active line's mesh and sensitivity matrix, the inversion settings and the
    // flags the calculation commands share.
    MainWindowState &state() { return m_state; }
    // Section "common" of the settings file without the inversion settings (state().inversion).
    CommonSettings &common() { return m_common; }
    MainWindowData &data() { return m_data; }
    const MainWindowViews &views() const { return m_views; }
    ResForwardInvers &engine() { return *m_engine; }
    LdlSolver &ldlSolver() { return *m_ldlsolver; }
    // The commands of the menus, tool buttons and keys: open, lines, forward, inversion.
    MainWindowCommands &commands() { return *m_commands; }
    OnlineServices *online() { return m_online; } // news, updates and messages of the Help menu
    QTimer &commandLineTimer() { return *m_commandLineTimer; } // the command-line file, each second
    DialogHub &dialogs() { return m_dialogs; }
    const std::filesystem::path &settingsFile() const { return m_settingsFile; }
    Prompter &prompter() { return *m_prompter; }
    // The status bar's stage text and gauge, the event loop, and the stop answers of state.stop.
    Progress &progress() { return *m_progress; }
    // What the data graph's and the sections' steps work on.
    PresentationContext presentation();
    // The 3D fence viewer's rows, colour scale and slice; one for the whole run.
    Sect3dState &sect3d() { return m_sect3d; }

    // True while an inversion runs: closing is refused then.
    bool InversionRunning() const;
    // True while a calculation that shows its progress runs (an inversion, a forward problem, a
    // transformation, the reading of a file) and serves events meanwhile: the commands that would
    // replace what it works on do nothing then, and what comes up from the event loop unasked
    // (the news) waits for its end.
    bool CalculationRunning() const;
    // Set by "Run inversion" while any of the inversions runs.
    void setInversionRunning(bool on) { m_inversionRunning = on; }

    // Offers to save a changed project: Yes saves, No goes on; false for Cancel and when the
    // save failed.
    bool AskSave();
    // Clears the views of a previous project before another is loaded.
    void removallprev();
    // Called by the model setup dialog's Apply; it has nothing to do.
    void AfterModelSetup() { }
    // Shows the section chart of ModelType.
    void ShowModelChart();
    // A right click on a main-menu item: its hint in "Help info" (nothing for an item without).
    void ShowMenuHint(QAction *item);

Q_SIGNALS:
    // The window closed (its close query allowed it): the program ends.
    void closed();

public Q_SLOTS:
    // "ERROR!!! Set default values": after a confirmation and the save offer, deletes the
    // settings file and ends the program without writing it again.
    void resetSettings();
    // "Bing maps api_key": the map-service key in a masked one-line input.
    void editMapServiceKey();

protected:
    void closeEvent(QCloseEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void FormCreate();
    void CreateMenus();
    void CreateCommands();
    void InitCharts();
    void setupDataGraph();
    bool FormCloseQuery();
    // The one system setting the window would restore (full-window dragging) has no counterpart
    // here.
    void FormClose() { }
    void FormDestroy();
    void FormResize();
    void writeSettings();

    MainFormContext m_context;
    std::filesystem::path m_settingsFile;
    std::unique_ptr<Prompter> m_ownPrompter;
    Prompter *m_prompter = nullptr;
    DialogHub m_dialogs {this};

    MainWindowState m_state;
    CommonSettings m_common;
    MainWindowData m_data;
    MainWindowViews m_views;
    Sect3dState m_sect3d;
    std::unique_ptr<ResForwardInvers> m_engine;
    std::unique_ptr<LdlSolver> m_ldlsolver;
    std::unique_ptr<MainWindowCommands> m_commands;
    OnlineServices *m_online = nullptr;
    QTimer *m_commandLineTimer = nullptr;

    bool m_inversionRunning = false;
    bool m_terminated = false; // the settings reset ended the program
    std::unique_ptr<EngineFeedback> m_feedback; // the engine's events: gauge, misfit, redraw
    std::unique_ptr<WindowProgress> m_progress;
    std::array<double, 2> m_splitShare {0.5, 0.5}; // data graph's share, bar horizontal / vertical
};

} // namespace kestrane
