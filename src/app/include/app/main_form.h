#pragma once
// The main window: it owns the one survey, the inversion engine, the LDLᵀ solver's pool, the data
// graph above the model section, and the program-wide inversion settings. Its creation builds and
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
#include "app/prompter.h"
#include "numerics/arrays.h"

// The polygon model (through the window state) has a member named "slots", which Qt's keyword
// macro would swallow.
#pragma push_macro("slots")
#undef slots
#include "app/window_progress.h"
#include "engine/engine_feedback.h"
#include "interp/main_window_state.h"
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
};

// The layers table that project files carry: nine values per layer and the boundary subnodes.
struct LayerStructure {
    std::vector<std::array<double, 9>> layers;
    int subnodes = 0;
};

class TMainForm : public QMainWindow
{
    Q_OBJECT

public:
    explicit TMainForm(MainFormContext context, QWidget *parent = nullptr);
    ~TMainForm() override;

    // --- components ------------------------------------------------------------------------
    QSplitter *abcBiSplit1 = nullptr; // data graph above the model section
    TPseudoSection2d *PseudoSection2d1 = nullptr; // the data graph
    plot::LineSeries *Series1 = nullptr; // observed gravity
    plot::LineSeries *Series2 = nullptr; // calculated gravity
    plot::LineSeries *Series3 = nullptr; // observed magnetics
    plot::LineSeries *lnsrsSeries4 = nullptr; // calculated magnetics
    plot::LineSeries *Series4 = nullptr; // horizontal derivative
    plot::LineSeries *Series5 = nullptr; // vertical derivative
    TTModelSection2d *TModelSection2d1 = nullptr; // the block section and the mesh model
    TPseudoSection2d *PseudoSection2d3 = nullptr; // the model section as contours
    DataGraphs *graphs = nullptr; // the curves of the data graph and its mouse handling
    SectionPresentation *sections = nullptr; // section types, palettes and ranges per method
    MainStatusBar *StatusBar1 = nullptr;
    MainMenus *MainMenu1 = nullptr; // the main menu, the tool bar and the popup menus
    // The commands of the menus, tool buttons and keys: open, lines, forward, inversion.
    std::unique_ptr<MainWindowCommands> commands;
    OnlineServices *online = nullptr; // news, updates and messages of the Help menu
    QTimer *Timer1 = nullptr; // the command-line file, every second
    QTimer *Timer4 = nullptr; // the modeller tool buttons, every 100 ms

    // --- state -------------------------------------------------------------------------------
    // The survey, the active line's sensitivity matrix with its stale flag, and the flags the
    // calculation commands share (dataloaded, modelchanged, srtloaded, tdemloaded).
    MainWindowState state;
    std::unique_ptr<ResForwardInvers> engine;
    std::unique_ptr<LdlSolver> ldlsolver;
    // Section "common" of the settings file without the inversion settings (state.inversion):
    // language, server, paths, file filter and section types.
    CommonSettings common;
    bool NewsEnabled = true;
    int smoothpasses = 3;
    LayerStructure layerstructure;
    std::vector<QString> prjinfo;
    double polybackground = 0.0;
    std::array<QString, 4> palettetexts; // per method, then their start-up copies
    std::array<int, 2> reservedints {8, 4};
    arofintM redramp, blueramp; // white to red and white to blue, 101 colours each
    plot::PointSeries *obspointseries = nullptr; // observation points on the block section
    std::unique_ptr<plot::LineSeries> isoseries; // rubber line of a boundary being drawn
    std::vector<plot::LineSeries *> boundseries; // a priori boundaries on the section
    bool surveyready = false, boundmode = false;

    DialogHub &dialogs() { return m_dialogs; }
    const std::filesystem::path &settingsFile() const { return m_settingsFile; }
    Prompter &prompter() { return *m_prompter; }
    // The status bar's stage text and gauge, the event loop, and the stop answers of state.stop.
    Progress &progress() { return *m_progress; }

    // True while an inversion runs: closing is refused then.
    bool InversionRunning() const;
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

signals:
    // The window closed (its close query allowed it): the program ends.
    void closed();

public slots:
    // "ERROR!!! Set default values": after a confirmation and the save offer, deletes the
    // settings file and ends the program without writing it again.
    void ERRORDefaultsettings1Click();
    // "Bing maps api_key": the map-service key in a masked one-line input.
    void Bingmapsaipkey1Click();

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
    bool m_inversionRunning = false;
    bool m_terminated = false; // the settings reset ended the program
    std::unique_ptr<EngineFeedback> m_feedback; // the engine's events: gauge, misfit, redraw
    std::unique_ptr<WindowProgress> m_progress;
    std::array<double, 2> m_splitShare {0.5, 0.5}; // data graph's share, bar horizontal / vertical
};

} // namespace kestrane
