#pragma once
// The main window's own commands and their wiring: opening a data file (dialog, command line,
// recent files), the line selector and the "G" / "M" buttons, "Forward problem" with its misfit
// panel, "Run inversion" with its lock and stop, the inversion progress plot, the keys, the
// language items, the manual, "Edit file" and the menu states set when a menu opens. The
// calculation commands behind them are the headless ones of interp; this class is their window
// side and the window's view for them.
//
// Two guards beyond the commands' own rules: while an inversion runs (the engine is in its
// calculation) neither a file is opened nor a forward calculation made, since both would replace
// what the engine is working on.

#include <QIcon>
#include <QObject>
#include <QString>
#include <QStringList>

#include <array>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "app/file_commands.h"
#include "app/main_window_views.h"
#include "app/core/menu_states.h"
#include "app/core/settings.h"

#pragma push_macro("slots")
#undef slots
#include "engine/inversion_context.h"
#include "interp/command_runner.h"
#include "interp/forward_service.h"
#include "interp/inversion_command.h"
#include "interp/line_state.h"
#include "interp/main_window_state.h"
#pragma pop_macro("slots")

class QAction;
class QComboBox;
class QTimer;
class QMenu;

namespace kestrane {

class DialogHub;
struct ProjectFile;
class Prompter;
class ResForwardInvers;
class TFileMenuOpens;
class ProgressPlotWindow;

// What the commands work on: the program state, the settings, the window's data and views, and
// the window's services. The window hands it over at the commands' creation.
struct CommandContext {
    MainWindowState &state;
    CommonSettings &common;
    MainWindowData &data;
    const MainWindowViews &views;
    Prompter &prompter;
    Progress &progress;
    ResForwardInvers &engine;
    DialogHub &dialogs;
    QTimer &commandLineTimer; // the command-line file is tried once a second
    std::filesystem::path settingsFile;
    // Offers to save a changed project: false when the user cancelled or the save failed.
    std::function<bool()> askSave;
    // A calculation runs: the commands that would replace its data do nothing meanwhile.
    std::function<bool()> calculating;
    // "Send message to us" has a relay to send to.
    std::function<bool()> messagingConfigured;
};

// How the commands reach the window's controls and views made elsewhere. A lookup that finds
// nothing (or is unset) leaves that control out.
struct CommandSurface {
    std::function<QAction *(std::string_view)> action; // menu items and tool buttons by name
    std::function<QMenu *(std::string_view)> menu; // submenus and popup menus by name
    std::function<QComboBox *(std::string_view)> comboBox;
    // Connects an item's command and enables it; unset: the item's triggered signal is used.
    std::function<void(std::string_view, std::function<void()>)> wire;
    std::function<void()> plotGraphs; // the data graph's curves again
    std::function<void()> redrawModel; // the model section of the active method
    std::function<void(int oldMethod, int newMethod)> switchMethodPalette;
    std::function<void()> resetSectionRanges; // the section's ranges for the active method
    std::function<void(int method)> attachCursorTool; // the data graph's cursor readout
};

// The caption of the command that opens a data file, as the out-of-memory message names it.
inline constexpr const char *kOpenFileCommand = QT_TRANSLATE_NOOP("MainMenu", "Open file");

class MainWindowCommands : public QObject, public MainWindowView
{
    Q_OBJECT

public:
    MainWindowCommands(CommandContext context, CommandSurface surface, QObject *parent = nullptr);
    ~MainWindowCommands() override;

    // --- commands ----------------------------------------------------------------------------
    // The commands that would replace a running calculation's data go through one guard (interp's
    // CommandRunner) and do nothing while it runs.
    void openDataFile(); // "Open data file" (also "Open file")
    // Any other command the user starts (a menu or tool-bar item, a tool button, a popup item)
    // runs through the same guard whatever runs: an allocation that fails in it is told naming
    // the command, and the program goes on with what was open.
    void guard(CommandName name, const std::function<void()> &command) const;
    // Opens the file and shows its first line; false when nothing was opened. `command` names
    // the command that opens it when it runs out of memory.
    bool OpenData(const QString &fileName, const char *command = kOpenFileCommand);
    // The message of the values the data file just read could not read (once: it forgets them).
    void tellUnreadValues(const QString &fileName);
    void openRecentFile(const QString &fileName); // a recent-files item
    void openCommandLineFile(); // once a second until the command line's file is decided
    // A data file is being opened (with its dialogs: Line settings, the mesh constructor), or the
    // command line names one that its next check opens. What other matters have to say waits
    // meanwhile: the opening's dialogs would come up over it.
    bool openingDue() const;
    void forwardProblem(); // "Forward problem"
    void selectLine(int index, bool userChange); // "Active survey line"
    void showGravity(); // "G"
    void showMagnetics(); // "M"
    void pressRunInversion(); // "Run inversion"
    // "Run inversion" shows its busy picture (a press stops the run) or its idle one.
    void showRunButtonBusy(bool busy);
    // The drop-down mark of "Run inversion": its arrow opens the polygon inversion's menu.
    void showRunButtonMark(bool shown);
    void chooseRussian();
    void chooseEnglish();
    void openManual(); // "Manual"
    void editDataFile(); // "Edit file"
    // Forward, Run inversion, ED and the fast transformation are enabled while data are loaded.
    void updateDataCommands();
    // The states of a menu's items from the program's state, as when it opens.
    void ApplyMenuStates(std::string_view menu);
    MenuStateInputs menuStateInputs() const;

    // --- what tests and the window reach -----------------------------------------------------
    TFileMenuOpens *recentFiles = nullptr;
    ProgressPlotWindow *progressPlot = nullptr; // "Inversion progress plot"
    std::string datafilename; // the last ".gm" file read
    alliter iterations; // the last inversion's accepted models ("View iterations")
    RunInversionCommand &runInversion() { return *m_run; }
    LineStateStore &lineStore() { return *m_lines; }
    ForwardService &forwardService() { return *m_forward; }
    MainWindowParts &parts() { return m_parts; } // the dialogs the commands open

    // The polygonal mode's share of the commands, set by its wiring; unset: no polygon view.
    struct PolygonViewHooks {
        std::function<bool()> shown; // the polygon chart is in the section's place
        std::function<void()> refresh; // the view again, for a new line or method
        std::function<void()> undo; // Ctrl+Z while the polygon chart is shown
        std::function<bool(int tool)> toolKey; // Ctrl+F, Ctrl+D, Ctrl+S: true when taken
        std::function<bool()> modelerToolsShown; // the modeller tool window is shown
    };
    PolygonViewHooks polygonViewHooks;

    // Seams for tests: the command-line arguments (the program's own name left out), the open
    // dialog's choice (empty: cancelled) and the system's program for a file.
    std::function<QStringList()> arguments;
    std::function<QString()> chooseOpenFile;
    UrlOpener openUrl;
    ViewerCheck pdfViewer; // the system has a program for the manual
    // The boreholes drawn on the visible sections (Drawc); set by the borehole wiring.
    std::function<void()> drawBoreholes;
    void Drawc() override
    {
        if (drawBoreholes)
            drawBoreholes();
    }

    // Before every inversion run, after the run's settings were gathered (the a priori
    // boundaries handed to the engine).
    std::function<void()> beforeInversion;

    // The window's steps of an open: before the file is read, after it was read (a project's settings given, null
    // for a data file), and after its first line is shown.
    std::function<void()> onOpening;
    std::function<void(const ProjectFile *project)> onLoaded;
    std::function<void()> onShown;

    // --- MainWindowView ----------------------------------------------------------------------
    void setLineSelector(const arofstrM &items, int index, bool shown) override;
    void hideComponentSelector() override;
    void showComponentSelector(const arofstrM &items, int index) override;
    void setBoreholeSelectorVisible(bool visible) override;
    void setMethodButtons(bool gravity, bool magnetics, int method) override;
    void plotGraphs() override;
    void setMisfitText(const std::string &text) override;
    void setStageText(const std::string &text) override;
    void processMessages() override;
    void showDataGraphs() override;
    void setObsPoints(const arofcomplexM &pointsPositionDepth) override;
    void clearObsPoints() override;
    void DrawModel() override;
    void RedrawModel() override;
    void setLineSelectorEnabled(bool enabled) override;
    void setDefaultColourRange(double low, double high) override;
    complexM colourRange() const override;
    void setColourRange(double low, double high) override;
    void SwitchMethodPalette(int oldMethod, int newMethod) override;
    bool observedSeriesHasPoints(int method) const override;
    void attachCursorTool(int method) override;
    void clearIterations() override;
    void clearAnnotations() override;
    bool chartVisible(SectionChart chart) const override;
    bool polygonMode() const override;
    bool polygonChartVisible() const override;
    void SetPolygonView() override;

Q_SIGNALS:
    // The active line changed, or the data were replaced (a refused file replaces nothing).
    void activeLineChanged();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QAction *action(std::string_view name) const;
    void fillSelector(std::string_view name, const arofstrM &items, int index, bool shown);
    void wireControls();
    void bindEngine();
    void setInterfaceLocked(bool locked);
    void prepareInversion();
    // "Run inversion" in the layered mode: the joint inversion of the flagged methods.
    Expected<void> runLayeredInversion();
    void showFailure(const Expected<void> &result);
    // A command that ran out of memory, by its caption (context "MainMenu" unless it names one).
    void tellOutOfMemory(CommandName command);
    QString defaultChooseOpenFile();
    void resetSectionRanges();
    // The commands' bodies, run by their public entries through the guard.
    void chooseAndOpenDataFile();
    bool openData(const QString &fileName);
    void openCommandLineFileNow();
    std::vector<std::string> commandLineArguments() const;
    void selectLineNow(int index, bool userChange);

    CommandContext m_c;
    CommandSurface m_surface;
    CommandRunner m_runner;
    bool m_opening = false; // a data file is being read (its progress serves events)
    bool m_openingShown = false; // an opening runs, up to its first line shown
    MainWindowParts m_parts;
    std::unique_ptr<ForwardService> m_forward;
    std::unique_ptr<LineStateStore> m_lines;
    std::unique_ptr<RunInversionCommand> m_run;
    QIcon m_runIdlePicture; // the picture "Run inversion" is made with
    const QEvent *m_lastKeyPress = nullptr; // a key press seen while it travels to the parents
    int m_lastKey = 0;
    bool m_commandLineMissingTold = false; // the command line's missing file was reported
    std::array<bool, 11> m_enabledBeforeLock {true, true, true, true, true,
                                               true, true, true, true, true, true};
};

} // namespace kestrane
