#include "app/main_commands.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QKeyEvent>
#include <QMenu>
#include <QStyle>
#include <QTimer>

#include <algorithm>

#include "app/core/command_line.h"
#include "app/data_graphs.h"
#include "app/key_commands.h"
#include "app/main_form.h"
#include "app/online_services.h"
#include "app/polygon_chart_adapter.h"
#include "app/progress_plot.h"
#include "app/recent_files_menu.h"
#include "app/status_bar.h"
#include "charts/contour/pseudo_section.h"
#include "charts/plot/chart.h"
#include "charts/plot/series.h"
#include "charts/section2d/mesh_section.h"
#include "engine/res_forward_invers.h"
#include "interp/open_data.h"
#include "survey/mesh_model.h"

namespace kestrane {

namespace {

// The translation context of the menu tables' captions.
constexpr const char *kMenuTextContext = "MainMenu";

// Status panels of the lock and the stage text.
constexpr int kSectionReadoutPanel = 4;
constexpr int kStagePanel = 7;

// Controls that an inversion run locks.
constexpr std::string_view kLockedDuringInversion[] = {"SpeedButton1", "SpeedButton4",
                                                       "SpeedButton6", "File1", "Options1"};

// Check marks of the menus that a mesh inversion run reads.
struct SwitchItem {
    std::string_view name;
    bool InversionSwitches::*field;
};
constexpr SwitchItem kSwitchItems[] = {
    {"Lognorm1", &InversionSwitches::Lognorm1},
    {"Limbasedinv1", &InversionSwitches::Limbasedinv1},
    {"withderivatives1", &InversionSwitches::withderivatives1},
    {"Invert1", &InversionSwitches::Invert1},
    {"Seismicdata2", &InversionSwitches::Seismicdata2},
    {"BGimage1", &InversionSwitches::BGimage1},
    {"Displayprocess1", &InversionSwitches::Displayprocess1},
    {"Median1", &InversionSwitches::Median1},
    {"N01", &InversionSwitches::N01},
    {"Previous1", &InversionSwitches::Previous1},
    {"Diagonalfilter1", &InversionSwitches::Diagonalfilter1},
    {"GCcriteria1", &InversionSwitches::GCcriteria1},
};

bool hasGradientCodes(const arofintM &codes)
{
    return std::any_of(codes.begin(), codes.end(), [](int c) { return c == 1 || c == 2; });
}

} // namespace

MainWindowCommands::MainWindowCommands(TMainForm &w, CommandSurface surface)
    : QObject(&w), m_w(w), m_surface(std::move(surface))
{
    setObjectName(QStringLiteral("MainWindowCommands"));
    m_parts.view = this;
    m_parts.engine = w.engine.get();
    m_parts.progress = &w.progress();
    m_parts.polygonChart = CreatePolygonChart(w, *this);
    m_forward = std::make_unique<ForwardService>(w.state, m_parts);
    m_lines = std::make_unique<LineStateStore>(w.state, m_parts, *m_forward);

    arguments = [] { return QCoreApplication::arguments().mid(1); };
    chooseOpenFile = [this] { return defaultChooseOpenFile(); };
    openUrl = SystemUrlOpener();

    prfrm = &w.dialogs().get<Tprfrm>();
    bindEngine();

    RunInversionHooks hooks;
    hooks.dataLoaded = [this] { return m_w.state.dataloaded; };
    hooks.polygonChartVisible = [this] { return polygonChartVisible(); };
    hooks.popupPolygonMenu = [this] {
        if (QMenu *m = m_surface.menu ? m_surface.menu("PopupMenu2") : nullptr)
            m->exec(QCursor::pos());
    };
    hooks.setLocked = [this](bool on) { setInterfaceLocked(on); };
    hooks.prepare = [this] { prepareInversion(); };
    hooks.run = [this]() -> Expected<void> {
        Expected<void> r = m_w.engine->RunInversion(
            m_w.state.inversion, m_w.TModelSection2d1->model(), m_w.progress());
        RedrawModel();
        m_w.state.modelchanged = true;
        plotGraphs();
        return r;
    };
    hooks.saveUndo = [this] { m_w.TModelSection2d1->model().SaveUndo(); };
    hooks.forward = [this] { return m_forward->ForwardProblem(); };
    m_run = std::make_unique<RunInversionCommand>(w.engine->InCalc, w.state.stop,
                                                  std::move(hooks));

    FileMenuOpens1 = new TFileMenuOpens(w.settingsFile(), this);
    FileMenuOpens1->SetMenus(m_surface.menu ? m_surface.menu("Recent1") : nullptr);
    if (const auto numbers = FileMenuOpens1->SetNumbers(kRecentFilesCount); !numbers)
        w.prompter().error(QString::fromStdString(numbers.error().message));
    FileMenuOpens1->SetOnAction([this](const QString &f) { FileMenuOpens1Action(f); });

    wireControls();
    connect(w.Timer1, &QTimer::timeout, this, &MainWindowCommands::Timer1Timer);
    qApp->installEventFilter(this);
}

MainWindowCommands::~MainWindowCommands()
{
    if (qApp)
        qApp->removeEventFilter(this);
}

QAction *MainWindowCommands::action(std::string_view name) const
{
    return m_surface.action ? m_surface.action(name) : nullptr;
}

void MainWindowCommands::bindEngine()
{
    InversionContext &c = m_w.engine->Context;
    c.data = &m_w.state.survdata;
    c.forward = &m_w.state.forward;
    c.forwardOptions = m_forward->meshOptions();
    c.iterations = &iterations;
    c.progressPlot = &prfrm->feed();
    c.meshShown = true;
}

void MainWindowCommands::wireControls()
{
    const auto wire = [this](std::string_view name, std::function<void()> command) {
        if (m_surface.wire) {
            m_surface.wire(name, std::move(command));
        } else if (QAction *a = action(name)) {
            connect(a, &QAction::triggered, this, std::move(command));
            a->setEnabled(true);
        }
    };
    wire("SpeedButton1", [this] { SpeedButton1Click(); });
    wire("Openfile1", [this] { SpeedButton1Click(); });
    wire("SpeedButton6", [this] { SpeedButton6Click(); });
    wire("SpeedButton7", [this] { SpeedButton7Click(); });
    wire("SpeedButton3", [this] { SpeedButton3Click(); });
    wire("abcToolbarButton1", [this] { abcToolbarButton1Click(); });
    wire("Russian1", [this] { Russian1Click(); });
    wire("English1", [this] { English1Click(); });
    wire("Context1", [this] { Context1Click(); });
    wire("Editfile1", [this] { Editfile1Click(); });
    if (QComboBox *lines = m_surface.comboBox ? m_surface.comboBox("ComboBox1") : nullptr)
        connect(lines, qOverload<int>(&QComboBox::activated), this,
                [this](int index) { ComboBox1Change(index, true); });
    if (m_surface.menu)
        for (std::string_view name : MenusWithStates())
            if (QMenu *m = m_surface.menu(name))
                connect(m, &QMenu::aboutToShow, this, [this, name] { ApplyMenuStates(name); });
}

void MainWindowCommands::showFailure(const Expected<void> &result)
{
    if (!result)
        m_w.prompter().error(QCoreApplication::translate(
            "kestrane::TMainForm", result.error().message.c_str()));
}

// --- open ---------------------------------------------------------------------------------

QString MainWindowCommands::defaultChooseOpenFile()
{
    // The kinds that can be opened: data files and Geosoft column files.
    const QStringList filters = {tr("Kestrane data file [*.gm] (*.gm)"),
                                 tr("Geosoft [*.xyz] (*.xyz)")};
    const int index = std::clamp(m_w.common.FilterIndex, 1, int(filters.size()));
    QString selected = filters[index - 1];
    const QString file = QFileDialog::getOpenFileName(
        &m_w, tr("Open"), QString::fromStdString(m_w.common.LastPath), filters.join(";;"),
        &selected);
    if (!file.isEmpty()) {
        m_w.common.LastPath = file.toStdString();
        m_w.common.FilterIndex = int(filters.indexOf(selected)) + 1;
    }
    return file;
}

void MainWindowCommands::SpeedButton1Click()
{
    if (m_w.engine->InCalc)
        return;
    const QString file = chooseOpenFile ? chooseOpenFile() : QString();
    if (file.isEmpty())
        return;
    if (!m_w.AskSave())
        return;
    if (!OpenData(file))
        return;
    m_w.PseudoSection2d1->bottomAxis().setAutomatic(true);
    m_w.TModelSection2d1->update();
    resetSectionRanges();
    if (const auto added = FileMenuOpens1->AddFile(QFileInfo(file).absoluteFilePath()); !added)
        m_w.prompter().error(QString::fromStdString(added.error().message));
}

bool MainWindowCommands::OpenData(const QString &fileName)
{
    if (m_w.engine->InCalc)
        return false;
    OpenDataInputs inputs;
    inputs.view = this;
    const Expected<bool> opened =
        OpenDataFile(fileName.toStdString(), m_w.state, datafilename, inputs);
    if (!opened || *opened)
        emit activeLineChanged();
    if (!opened) {
        m_w.prompter().error(
            QCoreApplication::translate("kestrane::TMainForm", opened.error().message.c_str()));
        // The lines are gone: nothing of the file before is shown.
        setLineSelector({}, -1, false);
        clearObsPoints();
        for (plot::LineSeries *s : {m_w.Series1, m_w.Series2, m_w.Series3, m_w.lnsrsSeries4})
            s->clear();
        m_w.PseudoSection2d1->update();
        return false;
    }
    if (!*opened)
        return false;

    m_w.surveyready = true;
    m_w.common.ParameterType = 0;
    const QString caption =
        QStringLiteral("Kestrane [%1]").arg(QFileInfo(fileName).fileName());
    m_w.setWindowTitle(caption);
    resetSectionRanges();
    // The section starts with the active method's default colour range.
    TTModelSection2d &section = *m_w.TModelSection2d1;
    section.view().minvalue = section.methodmin;
    section.view().maxvalue = section.methodmax;
    m_w.TModelSection2d1->model().SaveUndo();
    m_w.PseudoSection2d1->bottomAxis().setAutomatic(true);
    m_w.PseudoSection2d1->leftAxis().setAutomatic(true);

    QComboBox *lines = m_surface.comboBox ? m_surface.comboBox("ComboBox1") : nullptr;
    const int selected = lines && lines->currentIndex() >= 0 ? lines->currentIndex()
                                                             : m_w.state.survdata.activeline;
    ComboBox1Change(selected, false);
    m_w.TModelSection2d1->Redraw();
    plotGraphs();
    return true;
}

void MainWindowCommands::FileMenuOpens1Action(const QString &fileName)
{
    // A recent file opens without the save offer and keeps its place in the list.
    OpenData(fileName);
}

void MainWindowCommands::Timer1Timer()
{
    if (m_w.engine->InCalc)
        return;
    std::vector<std::string> args;
    for (const QString &a : arguments ? arguments() : QStringList())
        args.push_back(a.toStdString());
    const CommandLineFile f = CommandLineFileToOpen(args, RecentFileExists);
    if (f.action == CommandLineAction::Wait)
        return;
    m_w.Timer1->stop();
    if (f.action == CommandLineAction::Ignore)
        return;
    const QString name = QString::fromStdString(f.fileName);
    OpenData(name);
    resetSectionRanges();
    if (const auto added = FileMenuOpens1->AddFile(name); !added)
        m_w.prompter().error(QString::fromStdString(added.error().message));
}

void MainWindowCommands::resetSectionRanges()
{
    if (m_surface.resetSectionRanges)
        m_surface.resetSectionRanges();
}

// --- calculation commands -----------------------------------------------------------------

void MainWindowCommands::SpeedButton6Click()
{
    if (m_w.engine->InCalc)
        return;
    showFailure(m_forward->ForwardProblem());
}

void MainWindowCommands::ComboBox1Change(int index, bool userChange)
{
    if (m_w.engine->InCalc)
        return;
    const int before = m_w.state.survdata.activeline;
    showFailure(m_lines->ActiveLineChanged(index, userChange));
    if (m_w.state.survdata.activeline != before)
        emit activeLineChanged();
}

void MainWindowCommands::SpeedButton7Click()
{
    if (m_w.engine->InCalc)
        return;
    showFailure(m_lines->SwitchMethod(kGravity));
}

void MainWindowCommands::SpeedButton3Click()
{
    if (m_w.engine->InCalc)
        return;
    showFailure(m_lines->SwitchMethod(kMagnetics));
}

void MainWindowCommands::abcToolbarButton1Click()
{
    showFailure(m_run->press());
}

void MainWindowCommands::setInterfaceLocked(bool locked)
{
    for (std::string_view name : kLockedDuringInversion)
        if (QAction *a = action(name))
            a->setEnabled(!locked);
    if (QAction *run = action("abcToolbarButton1")) {
        // The start and stop pictures.
        run->setIcon(m_w.style()->standardIcon(locked ? QStyle::SP_MediaStop
                                                      : QStyle::SP_MediaPlay));
        run->setToolTip(tr(m_run ? m_run->hint() : "Start inversion"));
    }
    if (QWidget *panel = m_w.StatusBar1->panel(kSectionReadoutPanel))
        panel->setVisible(!locked);
    QCoreApplication::processEvents();
}

void MainWindowCommands::prepareInversion()
{
    m_w.common.ParameterType = 0;
    // The run's settings from where the window keeps them today: the settings of section
    // "common", the menus' check marks, the joint weights and the cell grouping.
    const CommonSettings &c = m_w.common;
    InversionSettings &s = m_w.state.inversion;
    s.minRMS = c.minRMS;
    s.useRms = c.useRms;
    s.RMSred = c.RMSred;
    s.UseRMSred = c.UseRMSred;
    s.IterNumb = c.IterNumb;
    s.UseIterNumb = c.UseIterNumb;
    s.minres0 = c.minres0;
    s.maxres0 = c.maxres0;
    s.minres1 = c.minres1;
    s.maxres1 = c.maxres1;
    s.InversionStyle = c.InversionStyle;
    s.DampingFac = c.DampingFac;
    s.es = c.es;
    s.alfa = c.alfa;
    s.FlatnessRatio = c.FlatnessRatio;
    s.robustweights = c.robustweights;
    s.startmodelasapriory = c.startmodelasapriory;
    s.correct = c.correct;
    s.SecondaryPotential = c.SecondaryPotential;
    s.msolver = c.msolver;
    for (const SwitchItem &item : kSwitchItems)
        if (const QAction *a = action(item.name))
            s.switches.*item.field = a->isChecked();
    s.wsrt = m_w.wsrt;
    s.wtdem = m_w.wtdem;
    s.wves = m_w.wves;
    s.wmt = m_w.wmt;
    s.cellgrouping = m_w.cellgrouping;
    s.cellgroups = m_w.cellgroups;
    const MeshModel &mesh = m_w.TModelSection2d1->model();
    if (!mesh.grids.empty() && !mesh.grids[0].empty()) {
        s.FitCellGroups(mesh.grids[0][0].size());
        m_w.cellgrouping = s.cellgrouping;
        m_w.cellgroups = s.cellgroups;
    }
    m_w.engine->Context.meshShown = !polygonChartVisible();
}

// --- language, manual, data file ----------------------------------------------------------

void MainWindowCommands::Russian1Click()
{
    m_w.common.LanguageIndex = 1;
    m_w.prompter().inform(QString::fromUtf8("Перезапустите приложение"));
}

void MainWindowCommands::English1Click()
{
    m_w.common.LanguageIndex = 0;
    m_w.prompter().inform(QStringLiteral("Reload application"));
}

void MainWindowCommands::Context1Click()
{
    OpenManual(InstalledDocDir(), QCoreApplication::applicationDirPath().toStdString(), openUrl,
               m_w.prompter());
}

void MainWindowCommands::Editfile1Click()
{
    EditDataFile(m_w.state.dataloaded, QString::fromStdString(datafilename), openUrl,
                 m_w.prompter());
}

// --- menu states --------------------------------------------------------------------------

MenuStateInputs MainWindowCommands::menuStateInputs() const
{
    MenuStateInputs in;
    const survey &s = m_w.state.survdata;
    const auto pressed = [this](std::string_view name, bool otherwise) {
        const QAction *a = action(name);
        return a ? a->isChecked() : otherwise;
    };
    in.LanguageIndex = m_w.common.LanguageIndex;
    in.layeredMode = pressed("SpeedButton21", false);
    in.polygonChartShown = polygonChartVisible();
    in.meshMode = pressed("SpeedButton20", !in.layeredMode && !in.polygonChartShown);
    in.ModelType = m_w.common.ModelType;
    in.ParameterType = m_w.common.ParameterType;
    in.smoothMode = m_w.TModelSection2d1->smoothmode;
    in.contourSectionShown = m_w.common.ModelType == 0;
    in.modelerToolsVisible = false;
    in.smoothpasses = m_w.smoothpasses;
    in.infiniteNodes = s.infinitenodes;
    in.activeLineExists = s.activeline >= 0 && std::size_t(s.activeline) < s.lines.size();
    if (in.activeLineExists) {
        const arofdoubleM &settings = s.lines[std::size_t(s.activeline)].linesettings;
        if (settings.size() > std::size_t(kSetHorizontalInfinity))
            in.horizontalInfinity = settings[std::size_t(kSetHorizontalInfinity)];
    }
    in.method = s.method;
    in.surveyPointCount = int(s.allpoints.size());
    in.limBasedInversion = pressed("Limbasedinv1", m_w.state.inversion.switches.Limbasedinv1);
    in.layeredTerm = m_w.state.inversion.options.LayeredTerm;
    in.gradientComponents = hasGradientCodes(m_w.state.readerstate.gravcomponents)
        || hasGradientCodes(m_w.state.readerstate.magcomponents);
    in.derivativeCurvePoints = m_w.Series4->count();
    in.gradientsMultiplier = m_w.state.inversion.switches.gradientsMultiplier;
    in.NewsEnabled = m_w.NewsEnabled;
    in.messagingConfigured = m_w.online && m_w.online->messagingConfigured();
    return in;
}

void MainWindowCommands::ApplyMenuStates(std::string_view menu)
{
    for (const MenuItemState &s : MenuStatesOnOpen(menu, menuStateInputs())) {
        QAction *a = action(s.name);
        if (!a)
            continue;
        if (s.visible)
            a->setVisible(*s.visible);
        if (s.enabled)
            a->setEnabled(*s.enabled);
        if (s.checked) {
            a->setCheckable(true);
            a->setChecked(*s.checked);
        }
        if (s.captionText)
            a->setText(QCoreApplication::translate(kMenuTextContext, s.captionText)
                       + QString::fromStdString(s.captionValue));
    }
}

// --- keys ---------------------------------------------------------------------------------

bool MainWindowCommands::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyRelease) {
        m_lastKeyPress = nullptr;
        // The cursor circle of the data graph shows only while the key is held.
        auto *widget = qobject_cast<QWidget *>(watched);
        if (widget && widget->window() == &m_w && m_w.graphs && m_w.graphs->cursorToolActive) {
            m_w.graphs->cursorToolActive = false;
            m_w.PseudoSection2d1->update();
        }
        return false;
    }
    if (event->type() != QEvent::KeyPress)
        return false;
    auto *widget = qobject_cast<QWidget *>(watched);
    if (!widget || widget->window() != &m_w)
        return false;
    // A key the focused control leaves travels on to its parents: it is handled once. (A
    // modifier's press may come at the same address just before: the key tells them apart.)
    const auto *key = static_cast<QKeyEvent *>(event);
    if (event == m_lastKeyPress && key->key() == m_lastKey)
        return false;
    m_lastKeyPress = event;
    m_lastKey = key->key();
    const bool textField = IsTextField(widget);

    switch (ShortcutCommandFor(key->key(), key->modifiers(), textField)) {
    case ShortcutCommand::ToggleZoom: {
        TTModelSection2d &section = *m_w.TModelSection2d1;
        section.AllowZoom = !section.AllowZoom;
        section.AllowPanning = section.AllowZoom;
        return true;
    }
    case ShortcutCommand::Repaint:
        m_w.TModelSection2d1->Redraw();
        m_w.PseudoSection2d3->update();
        m_w.PseudoSection2d1->update();
        return true;
    case ShortcutCommand::Undo:
        if (m_w.state.modelchanged && m_w.TModelSection2d1->model().Undo())
            DrawModel();
        return true;
    case ShortcutCommand::None:
        break;
    }

    KeyContext context;
    context.textFieldFocused = textField;
    context.blockSectionVisible = m_w.TModelSection2d1->isVisible();
    context.polygonChartVisible = polygonChartVisible();
    switch (KeyDownCommand(key->key(), key->modifiers(), context)) {
    case KeyCommand::Stop:
        m_w.state.stop.request(StopSource::Escape);
        break;
    case KeyCommand::Forward:
        SpeedButton6Click();
        break;
    default:
        // The block section and the polygon chart's node tools take their keys themselves.
        break;
    }
    return false;
}

// --- the view of the calculation commands -------------------------------------------------

void MainWindowCommands::fillSelector(std::string_view name, const arofstrM &items, int index,
                                      bool shown)
{
    QComboBox *combo = m_surface.comboBox ? m_surface.comboBox(name) : nullptr;
    if (!combo)
        return;
    const QSignalBlocker block(combo);
    combo->clear();
    for (const std::string &item : items)
        combo->addItem(QString::fromStdString(item));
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
}

void MainWindowCommands::showComponentSelector(const arofstrM &items, int index)
{
    fillSelector("ComboBox4", items, index, true);
}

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
    m_w.PseudoSection2d1->update();
}

void MainWindowCommands::setMisfitText(const std::string &text)
{
    m_w.StatusBar1->setPanelText(MainStatusBar::kMisfitPanel, QString::fromStdString(text));
}

void MainWindowCommands::setStageText(const std::string &text)
{
    m_w.StatusBar1->setPanelText(kStagePanel, QString::fromStdString(text));
}

void MainWindowCommands::processMessages()
{
    QCoreApplication::processEvents();
}

void MainWindowCommands::showDataGraphs()
{
    m_w.PseudoSection2d1->setVisible(true);
}

void MainWindowCommands::setObsPoints(const arofcomplexM &pointsPositionDepth)
{
    plot::PointSeries &series = *m_w.obspointseries;
    series.clear();
    for (const complexM &p : pointsPositionDepth)
        series.addXY(p.re, p.im, QString(), plot::kColorBlack);
    m_w.TModelSection2d1->update();
}

void MainWindowCommands::clearObsPoints()
{
    m_w.obspointseries->clear();
    m_w.TModelSection2d1->update();
}

void MainWindowCommands::DrawModel()
{
    m_w.TModelSection2d1->Redraw();
}

void MainWindowCommands::RedrawModel()
{
    if (m_surface.redrawModel)
        m_surface.redrawModel();
    else
        m_w.TModelSection2d1->Redraw();
}

void MainWindowCommands::setLineSelectorEnabled(bool enabled)
{
    if (QComboBox *combo = m_surface.comboBox ? m_surface.comboBox("ComboBox1") : nullptr)
        combo->setEnabled(enabled);
}

void MainWindowCommands::setDefaultColourRange(double low, double high)
{
    m_w.TModelSection2d1->methodmin = low;
    m_w.TModelSection2d1->methodmax = high;
}

complexM MainWindowCommands::colourRange() const
{
    const MeshView &v = m_w.TModelSection2d1->view();
    return {v.minvalue, v.maxvalue};
}

void MainWindowCommands::setColourRange(double low, double high)
{
    MeshView &v = m_w.TModelSection2d1->view();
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
    return (method == kMagnetics ? m_w.Series3 : m_w.Series1)->count() > 0;
}

void MainWindowCommands::attachCursorTool(int method)
{
    if (m_surface.attachCursorTool)
        m_surface.attachCursorTool(method);
}

void MainWindowCommands::clearIterations()
{
    for (auto &list : iterations.lists)
        list.clear();
}

} // namespace kestrane
