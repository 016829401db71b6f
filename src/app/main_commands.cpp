/*
 * Carries out the main window's commands and is at the same time the view through which the
 * calculation services show their results. Opening a file, the forward problem and the switches of
 * line and method pass through a command runner, which reports a failed allocation under the
 * command's caption. The work itself is done by the forward service, the line store and the run
 * command over one shared window state. They answer through the view methods, which fill
 * selectors, panels and colour ranges and ask for repaints. An event filter on the application
 * leads key presses to the same commands.
 */
#include "app/main_commands.h"
#include "app/main_menu.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QKeyEvent>
#include <QMenu>
#include <QProgressBar>
#include <QScopedValueRollback>
#include <QStyle>
#include <QTimer>
#include <QToolButton>

#include <algorithm>

#include "app/background_pictures.h"
#include "app/core/command_line.h"
#include "app/core/recent_files.h"
#include "app/data_graphs.h"
#include "app/key_commands.h"
#include "app/main_form.h"
#include "app/menu_hints.h"
#include "app/model_commands.h"
#include "app/online_services.h"
#include "app/open_messages.h"
#include "app/polygon_chart_adapter.h"
#include "app/polygon_mode.h"
#include "app/progress_plot.h"
#include "app/recent_files_menu.h"
#include "app/status_bar.h"
#include "charts/contour/pseudo_section.h"
#include "charts/plot/chart.h"
#include "charts/plot/series.h"
#include "charts/polygon/polygon_chart.h"
#include "charts/section2d/mesh_section.h"
#include "charts/translated_error.h"
#include "engine/misfit.h"
#include "engine/res_forward_invers.h"
#include "interp/open_data.h"
#include "io/project_file.h"
#include "survey/mesh_model.h"

namespace kestrane {

namespace {

// The translation context of the menu tables' captions.
constexpr const char *kMenuTextContext = "MainMenu";

// The names the out-of-memory message gives the commands: their captions in the tool bar.
constexpr const char *kForwardCommand = QT_TRANSLATE_NOOP("MainMenu", "Forward problem");
constexpr const char *kLineCommand = QT_TRANSLATE_NOOP("MainMenu", "Active survey line");
constexpr const char *kGravityCommand = QT_TRANSLATE_NOOP("MainMenu", "Gravity mode");
constexpr const char *kMagneticsCommand = QT_TRANSLATE_NOOP("MainMenu", "Magnetic mode");
constexpr const char *kInversionCommand = QT_TRANSLATE_NOOP("MainMenu", "Run inversion");

// Status panels of the lock and the stage text.
constexpr int kSectionReadoutPanel = 4;
// The same number as WindowProgress::kStagePanel, so stage texts set through either way land in
// one panel.
constexpr int kStagePanel = 7;

// Controls that an inversion run locks.
constexpr std::string_view kLockedDuringInversion[] = {
    "SpeedButton1", "SpeedButton4", "SpeedButton6", "File1", "Options1",
    "SpeedButton9", "SpeedButton20", "SpeedButton8", "SpeedButton2", "SpeedButton24",
    "SpeedButton21"};
// setInterfaceLocked finds the saved state by the position in this list. A name added above
// therefore needs one more element in m_enabledBeforeLock, and this number has to follow.
static_assert(std::size(kLockedDuringInversion) == 11, "one saved state per locked control");

// True as soon as one component code is 1 or 2: the codes 0, 3, 2 give true at the third, and an
// empty list gives false.
bool hasGradientCodes(const arofintM &codes)
{
    return std::any_of(codes.begin(), codes.end(), [](int c) { return c == 1 || c == 2; });
}

} // namespace

// The runner asks about a calculation under way at the moment it needs to know: the context's own
// answer counts if there is one, otherwise the engine's InCalc flag. In the body the order
// matters. The view, engine and progress are put into m_parts before the services receive it, and
// bindEngine uses both the forward service and the progress plot, so these must exist first.
MainWindowCommands::MainWindowCommands(CommandContext context, CommandSurface surface,
                                       QObject *parent)
    : QObject(parent), m_c(std::move(context)), m_surface(std::move(surface)),
      m_runner([this] { return m_c.calculating ? m_c.calculating() : m_c.engine.InCalc; },
               [this](CommandName command) { tellOutOfMemory(command); })
{
    setObjectName(QStringLiteral("MainWindowCommands"));
    m_parts.view = this;
    m_parts.engine = &m_c.engine;
    m_parts.progress = &m_c.progress;
    m_parts.polygonChart = AdaptPolygonChart(m_c.views.polygonChart, *this);
    m_forward = std::make_unique<ForwardService>(m_c.state, m_parts);
    m_lines = std::make_unique<LineStateStore>(m_c.state, m_parts, *m_forward);

    // The first argument is the program's name, so it is dropped. This and the next three members
    // are defaults that can be replaced, which is why the first two are tested before they are
    // called.
    arguments = [] { return QCoreApplication::arguments().mid(1); };
    chooseOpenFile = [this] { return defaultChooseOpenFile(); };
    openUrl = SystemUrlOpener();
    pdfViewer = SystemPdfViewerCheck();

    progressPlot = &m_c.dialogs.get<ProgressPlotWindow>();
    bindEngine();

    // The run command knows the window only through these hooks. They look up the state when they
    // are called, not now, so a view or model chosen later is respected.
    RunInversionHooks hooks;
    hooks.dataLoaded = [this] { return m_c.state.dataloaded; };
    hooks.polygonChartVisible = [this] { return polygonChartVisible(); };
    hooks.popupPolygonMenu = [this] {
        if (QMenu *m = m_surface.menu ? m_surface.menu("PopupMenu2") : nullptr)
            m->exec(QCursor::pos());
    };
    hooks.setLocked = [this](bool on) { setInterfaceLocked(on); };
    hooks.prepare = [this] { prepareInversion(); };
    hooks.run = [this]() -> Expected<void> {
        // The layered inversion needs all three: a layered mesh, the polygon chart not shown, and
        // a layered model attached. If one is lacking, the engine inverts the block section's
        // model.
        if (m_c.state.mesh.layered && !polygonChartVisible() && m_parts.layeredModel)
            return runLayeredInversion();
        Expected<void> r = m_c.engine.RunInversion(
            m_c.state.inversion, m_c.views.blockSection->model(), m_c.progress);
        // The result is held back until the view is brought up to date, so the redraw and the
        // modelchanged mark also follow a run that ended in an error.
        RedrawModel();
        m_c.state.modelchanged = true;
        plotGraphs();
        return r;
    };
    hooks.saveUndo = [this] { m_c.views.blockSection->model().SaveUndo(); };
    hooks.forward = [this] { return m_forward->ForwardProblem(); };
    m_run = std::make_unique<RunInversionCommand>(m_c.engine.InCalc, m_c.state.stop,
                                                  std::move(hooks));

    recentFiles = new TFileMenuOpens(m_c.settingsFile, this);
    recentFiles->SetMenus(m_surface.menu ? m_surface.menu("Recent1") : nullptr);
    if (const auto numbers = recentFiles->SetNumbers(kRecentFilesCount); !numbers)
        m_c.prompter.error(TranslatedError(numbers.error()));
    recentFiles->SetOnAction([this](const QString &f) { openRecentFile(f); });

    wireControls();
    updateDataCommands();
    // The idle icon is kept here because showRunButtonBusy replaces it with the stop icon and has
    // to put it back after the run.
    if (QAction *run = action("abcToolbarButton1"))
        m_runIdlePicture = run->icon();
    connect(&m_c.commandLineTimer, &QTimer::timeout, this, &MainWindowCommands::openCommandLineFile);
    // Installed on the application, the filter sees events of all windows, so eventFilter has to
    // pick out those of the main window itself.
    qApp->installEventFilter(this);
}

MainWindowCommands::~MainWindowCommands()
{
    // qApp is null once the application object is gone, which can happen before this object is
    // destroyed.
    if (qApp)
        qApp->removeEventFilter(this);
}

QAction *MainWindowCommands::action(std::string_view name) const
{
    // Null when the surface has no lookup, so the result is tested before each use.
    return m_surface.action ? m_surface.action(name) : nullptr;
}

void MainWindowCommands::bindEngine()
{
    // The survey, the forward data, the iteration lists and the plot's feed are given by address.
    // They have to be changed in place and must not move or go away while the engine can run.
    InversionContext &c = m_c.engine.Context;
    c.data = &m_c.state.survdata;
    c.forward = &m_c.state.forward;
    c.forwardOptions = m_forward->meshOptions();
    c.iterations = &iterations;
    c.progressPlot = &progressPlot->feed();
    // Only a starting value: prepareInversion sets it again before a run from the chart then
    // shown.
    c.meshShown = true;
}

void MainWindowCommands::wireControls()
{
    // The surface's own wiring is used when there is one. Otherwise the action is connected
    // directly and marked with kWiredProperty. ApplyMenuStates reads that mark, and without it
    // would disable the item when its menu opens.
    const auto wire = [this](std::string_view name, std::function<void()> command) {
        if (m_surface.wire) {
            m_surface.wire(name, std::move(command));
        } else if (QAction *a = action(name)) {
            connect(a, &QAction::triggered, this, std::move(command));
            a->setProperty(kWiredProperty, true);
            a->setEnabled(true);
        }
    };
    wire("SpeedButton1", [this] { openDataFile(); });
    wire("Openfile1", [this] { openDataFile(); });
    wire("SpeedButton6", [this] { forwardProblem(); });
    wire("SpeedButton7", [this] { showGravity(); });
    wire("SpeedButton3", [this] { showMagnetics(); });
    wire("abcToolbarButton1", [this] { pressRunInversion(); });
    wire("Russian1", [this] { chooseRussian(); });
    wire("English1", [this] { chooseEnglish(); });
    wire("Context1", [this] { openManual(); });
    wire("Editfile1", [this] { editDataFile(); });
    // The activated signal is sent for a choice by the user, not when the program sets the index,
    // so true is passed as userChange.
    if (QComboBox *lines = m_surface.comboBox ? m_surface.comboBox("ComboBox1") : nullptr)
        connect(lines, qOverload<int>(&QComboBox::activated), this,
                [this](int index) { selectLine(index, true); });
    // The data layout of a line with surface and borehole sensors, and the emphasised field
    // component, each shown only when the line's data offer a choice.
    if (QComboBox *layouts = m_surface.comboBox ? m_surface.comboBox("ComboBox2") : nullptr)
        connect(layouts, qOverload<int>(&QComboBox::activated), this, [this](int index) {
            if (m_c.views.graphs)
                m_c.views.graphs->onGraphLayoutChosen(index);
        });
    if (QComboBox *components = m_surface.comboBox ? m_surface.comboBox("ComboBox4") : nullptr)
        connect(components, qOverload<int>(&QComboBox::activated), this, [this](int index) {
            if (m_c.views.graphs)
                m_c.views.graphs->onComponentChosen(index);
        });
    // Marks, captions and enabled states are worked out when a menu opens, so commands that change
    // the state need not refresh them. The name is captured as a view and not as a copy, so the
    // text behind it must outlive the connection.
    if (m_surface.menu)
        for (std::string_view name : MenusWithStates())
            if (QMenu *m = m_surface.menu(name))
                connect(m, &QMenu::aboutToShow, this, [this, name] { ApplyMenuStates(name); });
}

void MainWindowCommands::updateDataCommands()
{
    // Without data these buttons have nothing to work on: they would look ready and do nothing.
    for (std::string_view name : {"SpeedButton6", "abcToolbarButton1", "abcToolbarButton8"})
        if (QAction *a = action(name))
            a->setEnabled(m_c.state.dataloaded);
    // The fast transformation works on the cells: not while the polygonal mode is pressed.
    if (QAction *a = action("SpeedButton24")) {
        // A missing polygon button counts as not pressed, and then the loaded data alone decide.
        // With data loaded and the button checked, the fast transformation is disabled.
        const QAction *polygons = action("SpeedButton9");
        a->setEnabled(m_c.state.dataloaded && !(polygons && polygons->isChecked()));
    }
}

// Says nothing on success, so a caller can pass a result straight on without testing it.
void MainWindowCommands::showFailure(const Expected<void> &result)
{
    if (!result)
        m_c.prompter.error(TranslatedError(result.error()));
}

void MainWindowCommands::tellOutOfMemory(CommandName command)
{
    // A command name that brings no translation context is looked up among the menu captions,
    // where the names at the top of this namespace are marked for translation.
    const QString caption = QCoreApplication::translate(
        command.context ? command.context : kMenuTextContext, command.caption);
    m_c.prompter.error(tr("Not enough memory for the command \"%1\".").arg(PlainCaption(caption)));
}

void MainWindowCommands::guard(CommandName name, const std::function<void()> &command) const
{
    m_runner.guard(name, command);
}

// --- open ---------------------------------------------------------------------------------

QString MainWindowCommands::defaultChooseOpenFile()
{
    // The kinds that can be opened: data files and projects, Geosoft column files.
    const QStringList filters = {tr("Kestrane data file [*.gm] (*.gm *.gmp *.zgmp)"),
                                 tr("Geosoft [*.xyz] (*.xyz)")};
    // FilterIndex counts from 1 and comes from outside this function. With two filters a stored 0
    // becomes 1 and a stored 7 becomes 2, so the index less one stays inside the list.
    const int index = std::clamp(m_c.common.FilterIndex, 1, int(filters.size()));
    QString selected = filters[index - 1];
    const QString file = QFileDialog::getOpenFileName(
        m_c.views.window, tr("Open"), QString::fromStdString(m_c.common.LastPath), filters.join(";;"),
        &selected);
    // A cancelled dialog leaves the remembered path and filter alone. LastPath takes the whole
    // file name, from which Qt's dialog starts next time in the same folder. The position in the
    // list counts from 0, hence the 1 added.
    if (!file.isEmpty()) {
        m_c.common.LastPath = file.toStdString();
        m_c.common.FilterIndex = int(filters.indexOf(selected)) + 1;
    }
    return file;
}

void MainWindowCommands::openDataFile()
{
    m_runner.run(kOpenFileCommand, [this] { chooseAndOpenDataFile(); });
}

// The file is chosen first, so the user is asked about saving only when there is something to
// open. A cancelled choice, a refusal at the save question or a failed open ends the command, and
// only a file that was opened enters the recent list.
void MainWindowCommands::chooseAndOpenDataFile()
{
    const QString file = chooseOpenFile ? chooseOpenFile() : QString();
    if (file.isEmpty())
        return;
    // Without an askSave hook there is no question and the open goes on; an answer of false stops
    // it while the old data are still in place.
    if (!(!m_c.askSave || m_c.askSave()))
        return;
    if (!OpenData(file))
        return;
    // The open has reset the graph's range and then given it the section's: an automatic range
    // now would fit the graph to its curves, out of line with the section until the next replot.
    m_c.views.blockSection->update();
    resetSectionRanges();
    // Stored as an absolute path, so the entry does not depend on the working directory of a later
    // start.
    if (const auto added = recentFiles->AddFile(QFileInfo(file).absoluteFilePath()); !added)
        m_c.prompter.error(TranslatedError(added.error()));
}

bool MainWindowCommands::OpenData(const QString &fileName, const char *command)
{
    // Stays false when the runner does not carry the command out or the command breaks off, so the
    // caller sees that as a failed open.
    bool opened = false;
    m_runner.run(command, [&] { opened = openData(fileName); });
    return opened;
}

// Reads the file into the window's state and then brings the title, ranges, line selector, section
// and curves into line with it. Returns true only when data were loaded. A call during another
// open, a refused file and an open that ended without data all return false before the view is
// touched.
bool MainWindowCommands::openData(const QString &fileName)
{
    // The open serves events while it reads: a second open meanwhile would replace its survey.
    if (m_opening)
        return false;
    m_opening = true;
    // Up to the first line shown, whose mesh may be asked for in the mesh constructor.
    const QScopedValueRollback<bool> showing(m_openingShown, true);
    // Cleared however the open ends: an allocation that fails on the way (reported by the
    // command runner) must not leave every later open refused.
    const struct OpeningFlag {
        bool &flag;
        ~OpeningFlag() { flag = false; }
    } openingFlag{m_opening};
    // This and the project below are locals that the reader fills through pointers in inputs. They
    // last until this function returns, so the onLoaded hook has to copy what it wants to keep.
    RejectedLine rejected;
    OpenDataInputs inputs;
    inputs.view = this;
    inputs.layout = m_parts.lineLayout;
    inputs.progress = &m_c.progress;
    inputs.rejectedLine = &rejected;
    ProjectFile project;
    inputs.project = &project;
    const bool isProject = IsProjectFileName(fileName.toStdString());
    if (onOpening)
        onOpening();
    m_c.state.stop.clear(StopSource::Escape); // an earlier press does not stop this open
    // There are three outcomes: an error, which is told to the user; false, which ends the open
    // without a message; and true, for data that were loaded.
    const Expected<bool> opened =
        OpenDataFile(fileName.toStdString(), m_c.state, datafilename, inputs);
    // A press made during the read is dropped as well, so that it does not stop the next
    // calculation.
    m_c.state.stop.clear(StopSource::Escape);
    // The survey is complete here, so further opens need not be refused while the view is built.
    // openingFlag is there for the ways out that never reach this line.
    m_opening = false;
    // Sent before the title, the colour range and the curves are renewed, so a listener must read
    // the survey and not the view. selectLineNow below sends it once more only if the line index
    // changes again.
    if (opened && *opened)
        Q_EMIT activeLineChanged();
    updateDataCommands();
    if (!opened) {
        // A refused file changes nothing: the title, the lines, the model and the curves stay.
        m_c.prompter.error(OpenFailureText(fileName, opened.error(), rejected));
        return false;
    }
    if (!*opened)
        return false;
    // The parent is asked for its type because it may be something other than the main form. The
    // cast then gives null and the step is skipped.
    if (auto *window = qobject_cast<TMainForm *>(parent()))
        LeaveLayeredViewAfterLoad(*window); // new data are shown in the mesh mode
    if (auto *window = qobject_cast<TMainForm *>(parent()))
        LeavePolygonViewOnOpen(*window);
    // The hook gets the project's contents, or null for a plain data file, which has none.
    if (onLoaded)
        onLoaded(isProject ? &project : nullptr);
    // No range or zoom of the file before survives: the sections take the new line's extent.
    if (m_c.views.polygonChart)
        m_c.views.polygonChart->undoZoom();
    if (m_c.views.graphs)
        m_c.views.graphs->prepaxises();

    m_c.data.surveyready = true;
    m_c.common.ParameterType = 0;
    const QString caption =
        QStringLiteral("Kestrane [%1]").arg(QFileInfo(fileName).fileName());
    m_c.views.window->setWindowTitle(caption);
    resetSectionRanges();
    // The section starts with the active method's default colour range, a project with the range
    // it was saved with: the switch to the first line below takes the shown range for the user's
    // and stores it over the survey's.
    TTModelSection2d &section = *m_c.views.blockSection;
    // The saved ranges are indexed by method, and whatever is not kMagnetics takes the gravity
    // entry.
    const complexM saved = m_c.state.survdata.valuerange[std::size_t(
        m_c.state.survdata.method == kMagnetics ? kMagnetics : kGravity)];
    // A range whose ends are equal counts as never saved. A project with 0 and 0 therefore gets
    // the method's default range, while one with -0.3 and 0.5 keeps those limits.
    const bool keepSaved = isProject && saved.re != saved.im;
    section.view().minvalue = keepSaved ? saved.re : section.methodmin;
    section.view().maxvalue = keepSaved ? saved.im : section.methodmax;
    // Called after the load, so that the undo copy is taken from the new file's model.
    m_c.views.blockSection->model().SaveUndo();
    m_c.views.dataGraph->bottomAxis().setAutomatic(true);
    m_c.views.dataGraph->leftAxis().setAutomatic(true);

    QComboBox *lines = m_surface.comboBox ? m_surface.comboBox("ComboBox1") : nullptr;
    // The selector's row decides if it has one. Without a selector, or with no row chosen (index
    // -1), the active line of the survey is shown.
    const int selected = lines && lines->currentIndex() >= 0 ? lines->currentIndex()
                                                             : m_c.state.survdata.activeline;
    // The inner form is used because the open is already inside a command, and false says that the
    // switch is not the user's.
    selectLineNow(selected, false);
    m_c.views.blockSection->Redraw();
    plotGraphs();
    if (onShown)
        onShown();
    // Only data files are checked for values that could not be read; after a project the list of
    // faults is left as it is.
    if (!isProject)
        tellUnreadValues(fileName);
    return true;
}

void MainWindowCommands::tellUnreadValues(const QString &fileName)
{
    // Told once: the next open starts afresh.
    ReadFaults &faults = m_c.state.readerstate.readfaults;
    // The text is made before the list is emptied, since faults refers to the list in the reader's
    // state itself.
    const QString text = UnreadValuesText(fileName, faults);
    faults = {};
    if (!text.isEmpty())
        m_c.prompter.inform(text);
}

void MainWindowCommands::openRecentFile(const QString &fileName)
{
    // A recent file opens without the save offer and keeps its place in the list, also when it
    // has gone since the menu was built.
    if (!RecentFileExists(fileName.toStdString())) {
        m_c.prompter.error(FileNotFoundText(fileName));
        return;
    }
    OpenData(fileName);
}

void MainWindowCommands::openCommandLineFile()
{
    m_runner.run(kOpenFileCommand, [this] { openCommandLineFileNow(); });
}

// True from the start of an open until its first line has been shown, and also before that while
// the timer runs and the command line names a file that would be opened now. A file that is still
// missing gives Wait and not Open, so it does not count.
bool MainWindowCommands::openingDue() const
{
    return m_openingShown
        || (m_c.commandLineTimer.isActive()
            && CommandLineFileToOpen(commandLineArguments(), RecentFileExists).action
                == CommandLineAction::Open);
}

std::vector<std::string> MainWindowCommands::commandLineArguments() const
{
    // An unset hook gives an empty list; the texts are converted to UTF-8.
    std::vector<std::string> args;
    for (const QString &a : arguments ? arguments() : QStringList())
        args.push_back(a.toStdString());
    return args;
}

// Runs at each tick until the timer is stopped. Wait leaves the timer running, except when the
// argument is a folder. Ignore stops it without an open.
void MainWindowCommands::openCommandLineFileNow()
{
    const std::vector<std::string> args = commandLineArguments();
    const CommandLineFile f = CommandLineFileToOpen(args, RecentFileExists);
    if (f.action == CommandLineAction::Wait) {
        // A file being copied may still come: the search goes on, but the user hears of it once.
        // A folder never becomes a data file.
        const CommandLineProblem problem = CommandLineFileProblem(args);
        if (problem.kind == CommandLineProblem::Folder) {
            m_c.commandLineTimer.stop();
            m_c.prompter.error(FolderNotFileText(QString::fromStdString(problem.name)));
        } else if (problem.kind == CommandLineProblem::Missing && !m_commandLineMissingTold) {
            // Set before the message is shown: a dialog serves events, and a further tick
            // meanwhile would otherwise tell of the missing file again.
            m_commandLineMissingTold = true;
            m_c.prompter.error(FileNotFoundText(QString::fromStdString(problem.name)));
        }
        return;
    }
    // Stopped before the open begins, because reading serves events and another tick would come
    // back here for the same file.
    m_c.commandLineTimer.stop();
    if (f.action == CommandLineAction::Ignore)
        return;
    const QString name = QString::fromStdString(f.fileName);
    openData(name);
    resetSectionRanges();
    if (const auto added = recentFiles->AddFile(name); !added)
        m_c.prompter.error(TranslatedError(added.error()));
}

void MainWindowCommands::resetSectionRanges()
{
    if (m_surface.resetSectionRanges)
        m_surface.resetSectionRanges();
}

// --- calculation commands -----------------------------------------------------------------

void MainWindowCommands::forwardProblem()
{
    m_runner.run(kForwardCommand, [this] { showFailure(m_forward->ForwardProblem()); });
}

// The entry for callers that are not yet inside a command. openData, which is, calls selectLineNow
// directly.
void MainWindowCommands::selectLine(int index, bool userChange)
{
    m_runner.run(kLineCommand, [&] { selectLineNow(index, userChange); });
}

// Whether the signal is sent depends on the line index before and after, not on the result. A
// refused switch that kept the line sends nothing, and a switch that failed after changing it
// still tells the listeners.
void MainWindowCommands::selectLineNow(int index, bool userChange)
{
    const int before = m_c.state.survdata.activeline;
    showFailure(m_lines->ActiveLineChanged(index, userChange));
    if (m_c.state.survdata.activeline != before)
        Q_EMIT activeLineChanged();
    // The readout tells of the section now shown, not of the one the mouse last crossed.
    m_c.views.blockSection->RefreshReadout();
}

void MainWindowCommands::showGravity()
{
    m_runner.run(kGravityCommand, [this] {
        showFailure(m_lines->SwitchMethod(kGravity));
        m_c.views.blockSection->RefreshReadout();
    });
}

void MainWindowCommands::showMagnetics()
{
    m_runner.run(kMagneticsCommand, [this] {
        showFailure(m_lines->SwitchMethod(kMagnetics));
        m_c.views.blockSection->RefreshReadout();
    });
}

void MainWindowCommands::pressRunInversion()
{
    // The press must reach m_run also while an inversion is under way, since a second press of
    // this button asks the run to stop. That is why guard is used here, where the other commands
    // use run.
    m_runner.guard(kInversionCommand, [this] { showFailure(m_run->press()); });
}

// Lock and unlock must alternate. A second lock in a row would save the already disabled states,
// and the next unlock would then leave the controls disabled.
void MainWindowCommands::setInterfaceLocked(bool locked)
{
    // Unlocking gives each control back the state it had: a button whose command is not there
    // stays disabled.
    for (std::size_t i = 0; i < std::size(kLockedDuringInversion); ++i) {
        QAction *a = action(kLockedDuringInversion[i]);
        if (!a)
            continue;
        if (locked) {
            m_enabledBeforeLock[i] = a->isEnabled();
            a->setEnabled(false);
        } else {
            a->setEnabled(m_enabledBeforeLock[i]);
        }
    }
    showRunButtonBusy(locked);
    // The section readout is blank while a run changes the section; the panels stay in place.
    m_c.views.statusBar->setPanelShown(kSectionReadoutPanel, !locked);
    // Events are served once, so that the changed buttons and the hidden panel are painted before
    // the calculation takes the thread.
    m_c.progress.pump();
}

void MainWindowCommands::showRunButtonBusy(bool busy)
{
    QAction *run = action("abcToolbarButton1");
    if (!run)
        return;
    // While busy the same button stops the run, so both its icon and its hint change.
    run->setIcon(busy ? m_c.views.window->style()->standardIcon(QStyle::SP_MediaStop)
                      : m_runIdlePicture);
    run->setToolTip(
        QCoreApplication::translate(kMessagesContext, RunInversionCommand::hintFor(busy)));
    // Painted now: a run that follows at once may not return to the event loop before its first
    // step. (Pumping the queue instead would let a press meant for the menu start another.)
    for (QObject *o : run->associatedObjects())
        if (auto *button = qobject_cast<QToolButton *>(o); button && button->isVisible())
            button->repaint();
}

// Gives the run button a separate arrow part that opens the polygon menu, or takes it away. The
// action may sit on several tool buttons, so each of those associated with it is changed.
void MainWindowCommands::showRunButtonMark(bool shown)
{
    QAction *run = action("abcToolbarButton1");
    if (!run)
        return;
    run->setProperty("dropDownMark", shown);
    for (QObject *o : run->associatedObjects())
        if (auto *button = qobject_cast<QToolButton *>(o)) {
            // Without the mark the menu is removed as well: in DelayedPopup mode a button that
            // still had one would open it on a long press.
            button->setMenu(shown && m_surface.menu ? m_surface.menu("PopupMenu2") : nullptr);
            button->setPopupMode(shown ? QToolButton::MenuButtonPopup
                                       : QToolButton::DelayedPopup);
        }
}

Expected<void> MainWindowCommands::runLayeredInversion()
{
    MainWindowState &state = m_c.state;
    const survey &sv = state.survdata;
    // An active line of -1, or one beyond the list, gives null. The MT and VES flags below are
    // then false instead of reading past the lines.
    const tlinesd *line = sv.activeline >= 0 && std::size_t(sv.activeline) < sv.lines.size()
        ? &sv.lines[std::size_t(sv.activeline)]
        : nullptr;
    const auto checked = [this](std::string_view name) {
        const QAction *a = action(name);
        return a && a->isChecked();
    };
    const auto shownWithPoints = [](const plot::LineSeries *series) {
        return series && series->active && series->count() > 0;
    };
    LayeredMethodFlags flags {};
    // Gravity and magnetics take part when their observed curve is switched on and has points, so
    // hiding a curve also leaves its data out. The soundings need both their data and a check mark
    // in the menu.
    flags[kLayeredGravity] = shownWithPoints(m_c.views.observedGravity);
    flags[kLayeredMagnetics] = shownWithPoints(m_c.views.observedMagnetics);
    flags[kLayeredSeismic] = state.srtloaded && checked("InvertSRTdata1");
    flags[kLayeredTem] = state.tdemloaded && checked("InvertTDEMdata1");
    flags[kLayeredReserved] = false;
    flags[kLayeredMt] = line && !line->mtdata.empty() && checked("InvertMTdata1");
    flags[kLayeredVes] = line && !line->vesstations.empty() && checked("InvertVESdata1");

    LayeredInversionContext context;
    context.data = &state.survdata;
    context.verticalInfinity = state.vertinfinity;
    context.observationSettings = m_forward->meshOptions().observationSettings;
    context.pool = &m_forward->pool();
    context.pump = [this] { processMessages(); };
    context.engines = m_parts.soundings;
    const InversionSettings &inv = state.inversion;
    // A reference into the context, so the lines below fill the very settings that the inversion
    // receives.
    JointSettings &js = context.settings;
    js.IterNumb = inv.IterNumb;
    js.InversionStyle = inv.InversionStyle;
    js.DampingFac = inv.DampingFac;
    js.Median = inv.switches.Median1;
    js.ZeroReference = inv.switches.N01;
    js.StartModel = inv.startmodelasapriory;
    js.Previous = inv.switches.Previous1;
    // The switch is stored the other way round: limbasedoff false means that the limits are
    // applied.
    js.limBased = !inv.switches.limbasedoff;
    js.invertBoundaries = checked("Invertboundaries1");
    js.wsrt = inv.wsrt;
    js.wtdem = inv.wtdem;
    js.wves = inv.wves;
    js.wmt = inv.wmt;
    context.hooks.stage = [this](std::string_view text) { setStageText(std::string(text)); };
    context.hooks.gauge = [this](int percent) {
        // The status bar may have no gauge, and the percentage is then dropped.
        if (QProgressBar *g = m_c.views.statusBar->gauge())
            g->setValue(percent);
    };
    context.hooks.pump = context.pump;
    context.hooks.sectionChanged = [this] { RedrawModel(); };
    // Without sounding engines this hook stays empty. The pointer is captured by value, so the
    // engines must outlive the run.
    if (SoundingEngines *e = m_parts.soundings)
        context.hooks.temChannelHidden = [e](int channel) { return e->temChannelHidden(channel); };
    // Section, curves, open sounding plots and misfit are all renewed before events are served, so
    // what gets painted belongs to one iteration. The undo copy is taken after that, once for each
    // call.
    context.hooks.showIteration = [this] {
        RedrawModel();
        plotGraphs();
        if (m_parts.soundings)
            for (const SoundingPlot plot :
                 {SoundingPlot::Srt, SoundingPlot::Tem, SoundingPlot::Ves, SoundingPlot::Mt})
                if (m_parts.soundings->plotVisible(plot))
                    m_parts.soundings->redrawPlot(plot);
        setMisfitText(RMSText(m_c.state.survdata));
        processMessages();
        m_c.state.mesh.SaveUndo();
    };
    // The flag and the stop request are the ones the mesh inversion uses. Escape therefore stops
    // this run too, and commands that look at InCalc see it.
    context.inCalc = &m_c.engine.InCalc;
    context.stop = &state.stop;
    // Warnings are only collected during the run and told after the last redraw, so no message box
    // interrupts the calculation. The hook refers to this local list, so it must not be called
    // after this function has returned.
    std::vector<Error> notes;
    context.warn = [&notes](const Error &e) { notes.push_back(e); };
    Expected<void> r = m_parts.layeredModel->JointInversion(flags, context);
    RedrawModel();
    // Set whatever the result, because iterations finished before an error may have changed the
    // model.
    state.modelchanged = true;
    plotGraphs();
    for (const Error &e : notes)
        m_c.prompter.error(TranslatedError(e));
    return r;
}

void MainWindowCommands::prepareInversion()
{
    m_c.common.ParameterType = 0;
    // A cells grouping that does not fit the mesh rows becomes the ungrouped one.
    const MeshModel &mesh = m_c.state.mesh;
    // The first column of the first grid gives the number of rows. An empty mesh has no such
    // column, and the grouping is then left alone.
    if (!mesh.grids.empty() && !mesh.grids[0].empty())
        m_c.state.inversion.FitCellGroups(mesh.grids[0][0].size());
    // Taken anew for each run, as the user can change between the polygon chart and the mesh in
    // between.
    m_c.engine.Context.meshShown = !polygonChartVisible();
    HandPictureToEngine(m_c.views, m_c.engine.Picture, m_c.state.inversion.switches.BGimage1);
    // The hook comes last, so it finds the settings prepared and can still change them.
    if (beforeInversion)
        beforeInversion();
}

// --- language, manual, data file ----------------------------------------------------------

void MainWindowCommands::chooseRussian()
{
    m_c.common.LanguageIndex = 1;
    // Written in the language just chosen and not passed through tr, since the interface keeps the
    // old language until the next start.
    m_c.prompter.inform(QString::fromUtf8("Перезапустите приложение"));
}

void MainWindowCommands::chooseEnglish()
{
    m_c.common.LanguageIndex = 0;
    m_c.prompter.inform(QStringLiteral("Reload application"));
}

void MainWindowCommands::openManual()
{
    const std::filesystem::path programDir = QCoreApplication::applicationDirPath().toStdString();
    OpenManual(InstalledDocDir(programDir), programDir, openUrl, m_c.prompter, pdfViewer);
}

void MainWindowCommands::editDataFile()
{
    EditDataFile(m_c.state.dataloaded, QString::fromStdString(datafilename), openUrl,
                 m_c.prompter);
}

// --- menu states --------------------------------------------------------------------------

MenuStateInputs MainWindowCommands::menuStateInputs() const
{
    MenuStateInputs in;
    const survey &s = m_c.state.survdata;
    // The second argument is the answer for a button that does not exist, so a window without that
    // button still gives a usable state.
    const auto pressed = [this](std::string_view name, bool otherwise) {
        const QAction *a = action(name);
        return a ? a->isChecked() : otherwise;
    };
    in.LanguageIndex = m_c.common.LanguageIndex;
    in.layeredMode = pressed("SpeedButton21", false);
    in.polygonChartShown = polygonChartVisible();
    // Must follow the two lines above: without its button the mesh mode is deduced as neither
    // layered nor polygonal.
    in.meshMode = pressed("SpeedButton20", !in.layeredMode && !in.polygonChartShown);
    in.ModelType = m_c.common.ModelType;
    in.ParameterType = m_c.common.ParameterType;
    in.smoothMode = m_c.views.blockSection->smoothmode;
    in.contourSectionShown = m_c.common.ModelType == 0;
    in.modelerToolsVisible =
        polygonViewHooks.modelerToolsShown && polygonViewHooks.modelerToolsShown();
    in.smoothpasses = m_c.data.smoothpasses;
    in.infiniteNodes = s.infinitenodes;
    in.activeLineExists = s.activeline >= 0 && std::size_t(s.activeline) < s.lines.size();
    if (in.activeLineExists) {
        // A line may hold fewer settings than the index needs; horizontalInfinity then keeps its
        // initial value.
        const arofdoubleM &settings = s.lines[std::size_t(s.activeline)].linesettings;
        if (settings.size() > std::size_t(kSetHorizontalInfinity))
            in.horizontalInfinity = settings[std::size_t(kSetHorizontalInfinity)];
    }
    in.method = s.method;
    in.surveyPointCount = int(s.allpoints.size());
    in.limBasedInversion = !m_c.state.inversion.switches.limbasedoff;
    in.layeredTerm = m_c.state.inversion.options.LayeredTerm;
    in.gradientComponents = hasGradientCodes(m_c.state.readerstate.gravcomponents)
        || hasGradientCodes(m_c.state.readerstate.magcomponents);
    in.derivativeCurvePoints = m_c.views.horizontalDerivative->count();
    in.gradientsMultiplier = m_c.state.inversion.switches.gradientsMultiplier;
    in.NewsEnabled = m_c.data.NewsEnabled;
    in.messagingConfigured = m_c.messagingConfigured && m_c.messagingConfigured();
    in.dataloaded = m_c.state.dataloaded;
    in.modelchanged = m_c.state.modelchanged;
    in.boreholesShown = !m_c.state.shownboreholes.empty();
    in.layeredModelDialog = m_parts.layeredModel != nullptr;
    return in;
}

void MainWindowCommands::ApplyMenuStates(std::string_view menu)
{
    // Each property of a state is optional, and one that is not given leaves the item as it was.
    // Names without an action are passed over.
    for (const MenuItemState &s : MenuStatesOnOpen(menu, menuStateInputs())) {
        QAction *a = action(s.name);
        if (!a)
            continue;
        if (s.visible)
            a->setVisible(*s.visible);
        // An item without a command stays disabled whatever the program state.
        if (s.enabled)
            a->setEnabled(*s.enabled && a->property(kWiredProperty).toBool());
        // Only a checkable action can show a mark, so that comes first. setChecked sends toggled
        // but not triggered, so a command connected to triggered does not run because its menu was
        // opened.
        if (s.checked) {
            a->setCheckable(true);
            a->setChecked(*s.checked);
        }
        // The value is joined on after the translation, because the translation is found by the
        // fixed text alone.
        if (s.captionText)
            a->setText(QCoreApplication::translate(kMenuTextContext, s.captionText)
                       + QString::fromStdString(s.captionValue));
    }
}

// --- keys ---------------------------------------------------------------------------------

bool MainWindowCommands::eventFilter(QObject *watched, QEvent *event)
{
    // A release forgets the last press. The same key pressed again is then handled even if its
    // event happens to lie at the same address.
    if (event->type() == QEvent::KeyRelease) {
        m_lastKeyPress = nullptr;
        // The cursor circle of the data graph shows only while the key is held.
        auto *widget = qobject_cast<QWidget *>(watched);
        if (widget && widget->window() == m_c.views.window && m_c.views.graphs && m_c.views.graphs->cursorToolActive) {
            m_c.views.graphs->cursorToolActive = false;
            m_c.views.dataGraph->update();
        }
        return false;
    }
    if (event->type() != QEvent::KeyPress)
        return false;
    auto *widget = qobject_cast<QWidget *>(watched);
    // Objects that are not widgets and widgets of other windows are let through, so typing in a
    // dialog does not start commands of the main window.
    if (!widget || widget->window() != m_c.views.window)
        return false;
    // A key the focused control leaves travels on to its parents: it is handled once. (A
    // modifier's press may come at the same address just before: the key tells them apart.)
    const auto *key = static_cast<QKeyEvent *>(event);
    if (event == m_lastKeyPress && key->key() == m_lastKey)
        return false;
    m_lastKeyPress = event;
    m_lastKey = key->key();
    const bool textField = IsTextField(widget);

    // The Ctrl shortcuts come first and work over whichever section is shown. In a text field none
    // is returned, so Ctrl+A and Ctrl+Z keep their editing meaning there.
    switch (ShortcutCommandFor(key->key(), key->modifiers(), textField)) {
    case ShortcutCommand::ToggleZoom: {
        TTModelSection2d &section = *m_c.views.blockSection;
        section.AllowZoom = !section.AllowZoom;
        // Panning copies the zoom switch instead of being toggled by itself, so after the shortcut
        // the two agree.
        section.AllowPanning = section.AllowZoom;
        return true;
    }
    case ShortcutCommand::Repaint:
        m_c.views.blockSection->Redraw();
        m_c.views.contourSection->update();
        if (m_c.views.polygonChart)
            m_c.views.polygonChart->update();
        m_c.views.dataGraph->update();
        return true;
    case ShortcutCommand::Undo:
        // Over the polygon chart its own undo is used and the mesh model is left alone.
        if (polygonChartVisible() && polygonViewHooks.undo) {
            polygonViewHooks.undo();
            return true;
        }
        // The flag is tested first, so Undo is not called on an unchanged model, and the section
        // is redrawn only if Undo succeeded. The key is consumed in either case.
        if (m_c.state.modelchanged && m_c.views.blockSection->model().Undo())
            DrawModel();
        return true;
    case ShortcutCommand::None:
        break;
    }

    KeyContext context;
    context.textFieldFocused = textField;
    context.blockSectionVisible = m_c.views.blockSection->isVisible();
    context.polygonChartVisible = polygonChartVisible();
    switch (KeyDownCommand(key->key(), key->modifiers(), context)) {
    case KeyCommand::Stop:
        // Only records the request, which the calculation looks at in its own time. The key is not
        // consumed, so the focused control gets Escape as well.
        m_c.state.stop.request(StopSource::Escape);
        break;
    case KeyCommand::Forward:
        forwardProblem();
        // Space is the forward problem: the focused control (a selector would open its list, a
        // button would click) does not get it as well.
        return true;
    case KeyCommand::SectionKey:
        // The block section's model keys; a text field keeps its typing, and keys with Ctrl or
        // Alt are the window's shortcuts.
        if (!textField && !(key->modifiers() & (Qt::ControlModifier | Qt::AltModifier))
            && m_c.views.blockSection->ChartKeyDown(key->key()))
            return true;
        break;
    case KeyCommand::AddNode:
    case KeyCommand::DeleteNode:
    case KeyCommand::MoveNode: {
        // The three node keys share this branch and differ in the tool number: Ctrl+F gives 7,
        // Ctrl+D gives 4 and Ctrl+S gives 5. If no hook takes the tool, the key travels on to the
        // focused control.
        const KeyCommand k = KeyDownCommand(key->key(), key->modifiers(), context);
        const int tool = k == KeyCommand::AddNode ? 7 : k == KeyCommand::DeleteNode ? 4 : 5;
        if (polygonViewHooks.toolKey && polygonViewHooks.toolKey(tool))
            return true;
        break;
    }
    default:
        break;
    }
    return false;
}

bool MainWindowCommands::polygonChartVisible() const
{
    // Without the hook the answer is false, and the commands then treat the window as showing its
    // section.
    return polygonViewHooks.shown && polygonViewHooks.shown();
}

bool MainWindowCommands::polygonMode() const
{
    return polygonChartVisible();
}

void MainWindowCommands::SetPolygonView()
{
    if (polygonViewHooks.refresh)
        polygonViewHooks.refresh();
}

// --- the view of the calculation commands -------------------------------------------------

void MainWindowCommands::fillSelector(std::string_view name, const arofstrM &items, int index,
                                      bool shown)
{
    QComboBox *combo = m_surface.comboBox ? m_surface.comboBox(name) : nullptr;
    if (!combo)
        return;
    // Clearing and filling the list moves the current index. With the signals blocked, no listener
    // takes these steps for a choice.
    const QSignalBlocker block(combo);
    combo->clear();
    for (const std::string &item : items)
        combo->addItem(QString::fromStdString(item));
    // An index of -1 leaves no row chosen, a case for which openData turns to the survey's active
    // line.
    combo->setCurrentIndex(index);
    // A tool bar shows its controls through their actions.
    if (QAction *a = action(name))
        a->setVisible(shown);
    else
        combo->setVisible(shown);
}

void MainWindowCommands::setLineSelector(const arofstrM &items, int index, bool shown)
{
    fillSelector("ComboBox1", items, index, shown);
}

void MainWindowCommands::hideComponentSelector()
{
    if (QAction *a = action("ComboBox4"))
        a->setVisible(false);
    // The flag goes together with the visibility: left set, it would keep the curves of a
    // component emphasised that can no longer be chosen.
    if (m_c.views.graphs)
        m_c.views.graphs->componentChoiceShown = false;
}

void MainWindowCommands::showComponentSelector(const arofstrM &items, int index)
{
    fillSelector("ComboBox4", items, index, true);
    // The curves of the chosen component stand out while the selector shows.
    if (m_c.views.graphs)
        m_c.views.graphs->componentChoiceShown = true;
}

void MainWindowCommands::setBoreholeSelectorVisible(bool visible)
{
    if (QAction *a = action("ComboBox2"))
        a->setVisible(visible);
}

// Marks the button of the active method and enables those the data allow; the two are independent.
// Setting the mark does not send triggered, so no method switch starts from here.
void MainWindowCommands::setMethodButtons(bool gravity, bool magnetics, int method)
{
    if (QAction *g = action("SpeedButton7")) {
        g->setEnabled(gravity);
        g->setCheckable(true);
        g->setChecked(method == kGravity);
    }
    if (QAction *m = action("SpeedButton3")) {
        m->setEnabled(magnetics);
        m->setCheckable(true);
        m->setChecked(method == kMagnetics);
    }
}

void MainWindowCommands::plotGraphs()
{
    if (m_surface.plotGraphs)
        m_surface.plotGraphs();
    // The repaint is asked for even without a hook, since the series may have been changed
    // elsewhere.
    m_c.views.dataGraph->update();
}

void MainWindowCommands::setMisfitText(const std::string &text)
{
    m_c.views.statusBar->setPanelText(MainStatusBar::kMisfitPanel, QString::fromStdString(text));
}

void MainWindowCommands::setStageText(const std::string &text)
{
    m_c.views.statusBar->setPanelText(kStagePanel, TranslatedStageText(text));
}

void MainWindowCommands::processMessages()
{
    // Goes through the progress object and not straight to Qt, so that handlers run meanwhile can
    // tell that a calculation is being served.
    m_c.progress.pump();
}

void MainWindowCommands::showDataGraphs()
{
    m_c.views.dataGraph->setVisible(true);
}

// Replaces the station marks as a whole. The real part is the position and the imaginary part the
// depth, so the pair 12.5 and 0.4 becomes a point at x 12.5, y 0.4.
void MainWindowCommands::setObsPoints(const arofcomplexM &pointsPositionDepth)
{
    plot::PointSeries &series = *m_c.views.stationPoints;
    series.clear();
    for (const complexM &p : pointsPositionDepth)
        series.addXY(p.re, p.im, QString(), plot::kColorBlack);
    m_c.views.blockSection->update();
}

void MainWindowCommands::clearObsPoints()
{
    m_c.views.stationPoints->clear();
    m_c.views.blockSection->update();
}

void MainWindowCommands::DrawModel()
{
    m_c.views.blockSection->Redraw();
}

// Unlike DrawModel, this leaves the redraw to the surface when it has a hook for it, and falls
// back on the block section alone.
void MainWindowCommands::RedrawModel()
{
    if (m_surface.redrawModel)
        m_surface.redrawModel();
    else
        m_c.views.blockSection->Redraw();
}

void MainWindowCommands::setLineSelectorEnabled(bool enabled)
{
    if (QComboBox *combo = m_surface.comboBox ? m_surface.comboBox("ComboBox1") : nullptr)
        combo->setEnabled(enabled);
}

// Changes only the defaults, which openData applies to a file without a saved range. The range
// shown at the moment is set by setColourRange.
void MainWindowCommands::setDefaultColourRange(double low, double high)
{
    m_c.views.blockSection->methodmin = low;
    m_c.views.blockSection->methodmax = high;
}

complexM MainWindowCommands::colourRange() const
{
    const MeshView &v = m_c.views.blockSection->view();
    // The lower limit goes into the real part and the upper into the imaginary one, the same order
    // as in the survey's valuerange.
    return {v.minvalue, v.maxvalue};
}

void MainWindowCommands::setColourRange(double low, double high)
{
    MeshView &v = m_c.views.blockSection->view();
    v.minvalue = low;
    v.maxvalue = high;
}

void MainWindowCommands::SwitchMethodPalette(int oldMethod, int newMethod)
{
    if (m_surface.switchMethodPalette)
        m_surface.switchMethodPalette(oldMethod, newMethod);
}

bool MainWindowCommands::observedSeriesHasPoints(int method) const
{
    // A method other than kMagnetics is answered from the gravity series.
    return (method == kMagnetics ? m_c.views.observedMagnetics : m_c.views.observedGravity)->count() > 0;
}

void MainWindowCommands::attachCursorTool(int method)
{
    if (m_surface.attachCursorTool)
        m_surface.attachCursorTool(method);
}

void MainWindowCommands::clearIterations()
{
    // The lists are emptied in place, because the engine's context holds the address of
    // iterations.
    for (auto &list : iterations.lists)
        list.clear();
}

bool MainWindowCommands::chartVisible(SectionChart chart) const
{
    // The polygon chart takes the section's place; otherwise ModelType picks the section.
    if (polygonChartVisible())
        return chart == SectionChart::Polygon;
    // Without this test the comparison below would treat the polygon chart like the contour
    // section and call it visible for a ModelType of 0.
    if (chart == SectionChart::Polygon)
        return false;
    // True when both sides agree. With ModelType 1 the mesh gives true and the contour section
    // false; with ModelType 0 it is the other way round.
    return (m_c.common.ModelType == 1) == (chart == SectionChart::Mesh);
}

void MainWindowCommands::clearAnnotations()
{
    if (m_parts.annotations)
        m_parts.annotations->ClearElements();
}

} // namespace kestrane
