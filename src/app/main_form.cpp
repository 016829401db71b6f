#include "app/main_form.h"
#include "app/submenu_states.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QProgressBar>
#include <QScreen>
#include <QSplitter>
#include <QStyle>
#include <QTimer>

#include <algorithm>

#include "charts/plot/chart_settings.h"
#include "app/background_pictures.h"
#include "app/chart_menus.h"
#include "app/data_graphs.h"
#include "app/inversion_menus.h"
#include "app/main_commands.h"
#include "app/main_menu.h"
#include "app/map_services_wiring.h"
#include "app/fence_diagram.h"
#include "app/graphics_map_wiring.h"
#include "app/line_layout_wiring.h"
#include "app/mesh_chart_wiring.h"
#include "app/model_commands.h"
#include "app/model_exports.h"
#include "app/surfer_sections.h"
#include "app/section_dialogs.h"
#include "app/observation_dialog.h"
#include "app/online_services.h"
#include "app/polygon_chart_adapter.h"
#include "app/cross_gradient_menu.h"
#include "app/polygon_mode.h"
#include "app/option_commands.h"
#include "app/presentation_wiring.h"
#include "app/project_commands.h"
#include "app/section_presentation.h"
#include "app/setup_form.h"
#include "app/small_dialogs.h"
#include "app/status_bar.h"
#include "app/stay_on_top.h"
#include "app/transforms_wiring.h"
#include "app/operations_wiring.h"
#include "app/borehole_wiring.h"
#include "app/sounding_wiring.h"
#include "app/model_files.h"
#include "app/boundary_mode.h"
#include "app/data_import.h"
#include "app/element_toolbox.h"
#include "app/scale_sync.h"
#include "app/buffer_commands.h"
#include "app/topography_commands.h"
#include "charts/contour/pseudo_section.h"
#include "charts/plot/chart.h"
#include "charts/plot/series.h"
#include "charts/polygon/polygon_chart.h"
#include "charts/section2d/mesh_section.h"
#include "charts/settings_text.h"
#include "charts/translated_error.h"
#include "engine/res_forward_invers.h"
#include "numerics/color_values.h"
#include "numerics/ldlt.h"

namespace kestrane {

namespace {

// The value the editing tools write until the user picks one from the colour bar.
constexpr double kNoCursorValue = -987654321.0;

const QString kXTitle = QStringLiteral("<font name=arial>X<font name=arial size=-2>m");
const QString kZTitle = QStringLiteral("<font name=arial>Z<font name=arial size=-2>m");
const QString kTimeTitle = QStringLiteral("<font name=arial>t<font name=arial size=-2>ms");

plot::LineSeries *addDataSeries(plot::ChartData &graph, int color, const QString &title,
                                bool observed)
{
    auto *s = graph.addSeries<plot::LineSeries>();
    s->color = color;
    s->title = title;
    s->linePen.color = color;
    if (observed) {
        s->linePen.width = 2;
        s->pointer.style = plot::PointerStyle::Circle;
        s->pointer.color = plot::kColorWhite;
        s->pointer.pen.color = color;
        // Lower and upper ends of the error bars.
        s->addValueList(QStringLiteral("StdError"));
        s->addValueList(QStringLiteral("StdError"));
        s->ErrorGates = true;
    } else {
        s->pointer.visible = false;
    }
    s->addValueList(QStringLiteral("TMPINT")); // index of the point in the active line
    return s;
}

} // namespace

TMainForm::TMainForm(MainFormContext context, QWidget *parent)
    : QMainWindow(parent), m_context(std::move(context)), m_settingsFile(m_context.settingsFile)
{
    if (m_context.prompter) {
        m_prompter = m_context.prompter;
    } else {
        m_ownPrompter = std::make_unique<MessageBoxPrompter>(this);
        m_prompter = m_ownPrompter.get();
    }
    m_common = DefaultCommonSettings(m_context.env);
    m_common.LanguageIndex = m_context.LanguageIndex;
    FormCreate();
}

TMainForm::~TMainForm()
{
    FormDestroy();
}

void TMainForm::FormCreate()
{
    setObjectName(QStringLiteral("MainForm"));
    setWindowTitle(QStringLiteral("Kestrane"));
    // The plot and tool windows stay on top of this window, never of its dialogs.
    KeepModalDialogsUncovered();

    // The components: data graph above the model section, the status bar, the timers.
    m_views.split = new QSplitter(Qt::Vertical, this);
    m_views.split->setObjectName(QStringLiteral("abcBiSplit1"));
    m_views.split->setChildrenCollapsible(false);
    m_views.dataGraph = new TPseudoSection2d(m_views.split);
    m_views.dataGraph->setObjectName(QStringLiteral("PseudoSection2d1"));
    // The model section's pane holds the block and the contour section, one of them shown.
    QWidget *sectionPane = MakeSectionPane(m_views.split);
    m_views.blockSection = new TTModelSection2d(sectionPane);
    m_views.blockSection->setObjectName(QStringLiteral("TModelSection2d1"));
    m_views.blockSection->setModel(m_state.mesh);
    // The section opens for editing (Ctrl+A lets the mouse zoom); its questions go to the prompter.
    m_views.blockSection->AllowZoom = false;
    m_views.blockSection->setQuestions(m_prompter);
    m_views.contourSection = new TPseudoSection2d(sectionPane);
    m_views.contourSection->setObjectName(QStringLiteral("PseudoSection2d3"));
    AddToSectionPane(sectionPane, {m_views.blockSection, m_views.contourSection});
    m_views.polygonChart = CreatePolygonChart(sectionPane, m_state, *m_prompter);
    ConnectPolygonQuickValue(*m_views.polygonChart, *m_views.blockSection, m_state);
    AddToSectionPane(sectionPane, {m_views.polygonChart});
    m_views.split->addWidget(m_views.dataGraph);
    m_views.split->addWidget(sectionPane);
    m_views.split->setStretchFactor(0, 1);
    m_views.split->setStretchFactor(1, 1);
    setCentralWidget(m_views.split);
    connect(m_views.split, &QSplitter::splitterMoved, this, [this] {
        const QList<int> sizes = m_views.split->sizes();
        const int total = sizes.value(0) + sizes.value(1);
        if (total > 0)
            m_splitShare[m_views.split->orientation() == Qt::Vertical ? 0 : 1] =
                double(sizes.value(0)) / total;
    });
    m_views.window = this;
    m_views.statusBar = new MainStatusBar(this);
    m_views.statusBar->setObjectName(QStringLiteral("StatusBar1"));
    setStatusBar(m_views.statusBar);
    CreateMenus();
    m_commandLineTimer = new QTimer(this);
    m_commandLineTimer->setObjectName(QStringLiteral("Timer1"));
    m_commandLineTimer->setInterval(1000);

    // The settings file is read once (a snapshot) for the whole creation.
    IniFile ini(m_settingsFile);
    m_common.baseurl = ini.readString(kCommonSection, "server", m_common.baseurl);

    setupDataGraph();
    CreatePresentation(presentation(), [this] { FormResize(); });

    // The LDLᵀ solver's pool, before the engine's.
    m_ldlsolver = std::make_unique<LdlSolver>(m_context.threads);

    // Colour ramps of the Euler-deconvolution solutions.
    m_data.redramp = InterpolateColors(100, {plot::kColorWhite, plot::kColorRed});
    m_data.blueramp = InterpolateColors(100, {plot::kColorWhite, plot::kColorBlue});

    m_state.survdata.infinitenodes = true;
    m_data.smoothpasses = 3;

    // Observation points on the block section: 3 x 3 circles, one colour per point.
    m_views.stationPoints = m_views.blockSection->data().addSeries<plot::PointSeries>();
    m_views.stationPoints->pointer.style = plot::PointerStyle::Circle;
    m_views.stationPoints->pointer.horizSize = 3;
    m_views.stationPoints->pointer.vertSize = 3;
    m_views.stationPoints->colorEachPoint = true;
    m_views.stationPoints->showInLegend = false;
    m_views.stationPoints->addValueList(QStringLiteral("TMPINT"));

    // The layers table of project files: three layers, 20 boundary subnodes.
    m_data.layerstructure.layers.assign(3, {});
    m_data.layerstructure.layers[0][6] = kMissing;
    m_data.layerstructure.layers[1][6] = 25;
    m_data.layerstructure.subnodes = 20;
    m_data.prjinfo.assign(100, QString());

    // Colour ranges per method at creation: gravity (g/cm³), magnetics (10⁻⁴ CGS units).
    const ValueLimits &limits = m_views.blockSection->model().valuelimits;
    m_state.survdata.valuerange = {limits.of(kGravity).colourRange,
                                 limits.of(kMagnetics).colourRange};

    // Depth labels and readouts show minus the depth: heights below the top of the model.
    m_views.blockSection->leftAxis().DisplayFactor = -1;

    // Half the height each.
    m_splitShare = {0.5, 0.5};

    // The engine starts its own pool; its events drive the gauge, the misfit and the redraw.
    m_engine = std::make_unique<ResForwardInvers>(m_context.threads);
    EngineFeedbackView view;
    view.gaugePosition = [this] { return m_views.statusBar->gauge()->value(); };
    view.setGauge = [this](int p) { m_views.statusBar->gauge()->setValue(p); };
    view.setMisfitText = [this](const std::string &text) {
        m_views.statusBar->setPanelText(MainStatusBar::kMisfitPanel, QString::fromStdString(text));
    };
    view.processMessages = [this] { m_progress->pump(); };
    view.plotGraphs = [this] { m_views.graphs->PlotGraphs(); };
    view.redrawModel = [this] { m_views.sections->RedrawModel(); };
    view.redrawsModel = [this] { return m_common.ParameterType == 0 || m_common.ModelType == 1; };
    m_feedback = std::make_unique<EngineFeedback>(m_state.survdata, std::move(view));
    m_feedback->bind(*m_engine);
    // Long calculations report on the status bar and stop through the state's one request.
    m_progress = std::make_unique<WindowProgress>(m_state.stop, m_views.statusBar);
    m_engine->showMessage = [this](const std::string &text) {
        m_prompter->inform(QCoreApplication::translate(kMessagesContext, text.c_str()));
    };
    // A new mesh geometry makes the sensitivity matrix stale.
    connect(m_views.blockSection, &TTModelSection2d::changingGrid, this,
            [this] { m_state.forward.matrixdirty = true; });

    // The inversion defaults (the "Median" reference model included) are the fields' initial
    // values; the section title stands until the first redraw.
    m_views.blockSection->data().title.text = tr("velocity block-section");

    // Section "common", each key defaulting to the field's present value, then the limits
    // clamped.
    ReadCommonSettings(ini, m_common, m_state.inversion);
    // The news setting; the news themselves are shown by the online services.
    m_data.NewsEnabled = ReadNewsFlag(ini);

    ClampParameterLimits(m_state.inversion);
    ShowInversionMarks(*m_views.menus, m_state.inversion);
    LoadPresentationSettings(presentation(), ini);

    // The stored section and parameter types do not survive the start.
    m_common.ModelType = 1;
    m_common.ParameterType = 0;
    FormResize();
    ShowModelChart();
    m_commandLineTimer->start();
    AfterModelSetup();

    m_views.blockSection->leftAxis().titleCaption = QStringLiteral("z");
    m_views.blockSection->bottomAxis().titleCaption = QStringLiteral(" ");
    m_views.contourSection->leftAxis().titleCaption = QStringLiteral("z");
    m_views.contourSection->bottomAxis().titleCaption = QStringLiteral(" ");

    InitCharts();
    WireChartMenus({m_views.dataGraph, m_views.blockSection, m_views.contourSection}, m_common.LanguageIndex);
    m_common.DataPlotType = 1;
    SetPlotEvents(presentation());
    m_engine->InCalc = false;
    m_state.stop.clear();

    // Centred at a normal size, then maximised. The language was chosen by the start,
    // before any window existed.
    if (const QScreen *s = screen()) {
        const QRect area = s->availableGeometry();
        setGeometry(QStyle::alignedRect(Qt::LeftToRight, Qt::AlignCenter, area.size() * 0.8, area));
    }
    setWindowState(windowState() | Qt::WindowMaximized);

    // The rubber line of a boundary being drawn: inactive until the boundary mode shows it.
    m_data.isoseries = m_views.blockSection->data().addSeries<plot::LineSeries>();
    m_data.isoseries->pointer.visible = false;
    m_data.isoseries->marks.visible = false;
    m_data.isoseries->active = false;
    m_data.isoseries->showInLegend = false;
    m_data.isoseries->NoAutoX = true;
    m_data.isoseries->NoAutoY = true;
    m_data.isoseries->NoClick = true;

    m_views.blockSection->bottomAxis().titleCaption = kXTitle;
    m_views.dataGraph->bottomAxis().titleCaption = kXTitle;
    m_views.blockSection->leftAxis().titleCaption = kZTitle;
    m_views.dataGraph->leftAxis().titleCaption = kTimeTitle;
    m_views.contourSection->bottomAxis().titleCaption = kXTitle;
    m_views.contourSection->leftAxis().titleCaption = kZTitle;

    m_views.statusBar->setPanelText(MainStatusBar::kHintPanel,
                             tr("Use right click on mainmenu for hints"));

    // The Help menu's online services, and the news when due.
    m_online = StartOnlineServices(*this, {m_context.env, m_context.http, m_context.newsAtStart});

    // The commands last: they reach every component made above.
    CreateCommands();
    WireTransforms(*this);
    WireOperations(*this);
    WireOptionCommands(*this);
    WireCrossGradientMenu(*this);
    InstallSeismicModeller(*this);
    WireObservationSettings(*this);
    WireMapServices(*this);
    WireSmallDialogs(*this);
    WireProgramSetup(*this);
    WireMeshChart(*this);
    WireModelCommands(*this, m_context.meshDialogAtFirstVisit);
    WirePolygonMode(*this);
    WireBackgroundPictures(*this);
    WireProjectCommands(*this, m_context.saveProject);
    WireBoreholes(*this);
    WireSoundingEngines(*this);
    WireModelFiles(*this);
    WireDataImport(*this);
    WireBoundaries(*this);
    WireElementToolbox(*this);
    WireGraphicsMap(*this);
    WireFenceDiagram(*this);
    WireLineLayout(*this);
    WireScaleSync(*this);
    WireBufferCommands(*this);
    WireTopography(*this);
    WireModelExports(*this);
    WireSurferSections(*this);
    WireSectionDialogs(*this);
    m_commands->updateDataCommands();
    // Last of all: a submenu with nothing that runs is disabled.
    FollowSubmenuStates(*m_views.menus);
}

void TMainForm::CreateCommands()
{
    CommandSurface surface;
    surface.action = [this](std::string_view name) { return m_views.menus->action(name); };
    surface.menu = [this](std::string_view name) { return m_views.menus->menu(name); };
    surface.comboBox = [this](std::string_view name) { return m_views.menus->comboBox(name); };
    surface.wire = [this](std::string_view name, std::function<void()> command) {
        if (m_views.menus->action(name))
            m_views.menus->wire(name, std::move(command));
    };
    surface.plotGraphs = [this] { m_views.graphs->PlotGraphs(); };
    surface.redrawModel = [this] { m_views.sections->RedrawModel(); };
    surface.switchMethodPalette = [this](int o, int n) { m_views.sections->SwitchMethodPalette(o, n); };
    surface.resetSectionRanges = [this] { m_views.sections->ResetSectionRanges(); };
    surface.attachCursorTool = [this](int method) {
        m_views.graphs->cursorSeries =
            method == kMagnetics ? m_views.observedMagnetics : m_views.observedGravity;
    };
    CommandContext context{m_state,    m_common,           m_data,
                           m_views,    *m_prompter,        *m_progress,
                           *m_engine,  m_dialogs,          *m_commandLineTimer,
                           m_settingsFile, [this] { return AskSave(); },
                           [this] { return CalculationRunning(); },
                           [this] { return m_online && m_online->messagingConfigured(); }};
    m_commands = std::make_unique<MainWindowCommands>(std::move(context), std::move(surface), this);
    // Every item of the menus and the tool bar runs through the commands' guard.
    m_views.menus->setCommandGuard(
        [this](const char *caption, const std::function<void()> &command) {
            m_commands->guard(caption, command);
        });
}

void TMainForm::setupDataGraph()
{
    plot::ChartData &graph = m_views.dataGraph->data();
    graph.title.visible = false;
    // The graph is a section chart, whose depth axis runs downwards: its values run upwards,
    // also before the first file sets its layout.
    graph.leftAxis().Inverted = false;

    // Observed and calculated gravity (red) and magnetics (blue).
    m_views.observedGravity = addDataSeries(graph, plot::kColorRed,
                            QStringLiteral("<font name=arial>G<font name=arial size=-2>o"), true);
    m_views.calculatedGravity = addDataSeries(graph, plot::kColorRed,
                            QStringLiteral("<font name=arial>G<font name=arial size=-2>c"), false);
    m_views.observedMagnetics = addDataSeries(graph, plot::kColorBlue,
                            QStringLiteral("<font name=arial>M<font name=arial size=-2>o"), true);
    m_views.calculatedMagnetics =
        addDataSeries(graph, plot::kColorBlue,
                      QStringLiteral("<font name=arial>M<font name=arial size=-2>c"), false);

    // The derivative curves stay out of the legend.
    m_views.horizontalDerivative = graph.addSeries<plot::LineSeries>();
    m_views.verticalDerivative = graph.addSeries<plot::LineSeries>();
    for (plot::LineSeries *s : {m_views.horizontalDerivative, m_views.verticalDerivative}) {
        s->showInLegend = false;
        s->pointer.visible = false;
    }
}

void TMainForm::InitCharts()
{
    TTModelSection2d &section = *m_views.blockSection;
    // The default palette, a linear scale, no editing value picked yet.
    section.palette.SetDefault();
    section.RebuildColorTable();
    section.view().scaletype = 0;
    section.view().cursorvalue = kNoCursorValue;

    // The per-method ranges are set up gravity first, magnetics last; the last stands until
    // the first redraw applies the active method's.
    const complexM magneticRange = section.model().valuelimits.of(kMagnetics).colourRange;
    section.view().minvalue = section.methodmin = magneticRange.re;
    section.view().maxvalue = section.methodmax = magneticRange.im;

    // The axes as built are their defaults; the stored ones replace them.
    StoreAxesDefaults(section.data());
    LoadAxes(IniFile(m_settingsFile), section.data(), kModelAxesSettings);
    InitPresentationCharts(presentation(), IniFile(m_settingsFile));

    m_views.dataGraph->leftAxis().setAutomatic(true);
    m_views.dataGraph->bottomAxis().setAutomatic(true);
}

void TMainForm::ShowModelChart()
{
    m_views.sections->ShowModelChart();
}

PresentationContext TMainForm::presentation()
{
    return {m_state, m_common, m_data, m_views, *m_prompter, *this};
}

bool TMainForm::InversionRunning() const
{
    return m_inversionRunning || (m_engine && m_engine->InCalc);
}

bool TMainForm::CalculationRunning() const
{
    return InversionRunning() || (m_progress && m_progress->serving());
}

bool TMainForm::AskSave()
{
    // Only a project that "Save file" can save is offered for saving.
    const QAction *saveFile = m_views.menus ? m_views.menus->action("Savefile1") : nullptr;
    if (!(saveFile && saveFile->isEnabled() && m_state.modelchanged && m_state.dataloaded))
        return true;
    switch (m_prompter->askYesNoCancel(tr("Save changes to project?"))) {
    case Prompter::Answer::Yes:
        // Going on after a failed save would lose the project.
        return m_context.saveProject && m_context.saveProject();
    case Prompter::Answer::No:
        return true;
    case Prompter::Answer::Cancel:
        break;
    }
    return false;
}

bool TMainForm::FormCloseQuery()
{
    if (InversionRunning())
        return false;
    if (!AskSave())
        return false;
    // The active method's palette text and colour range.
    m_views.sections->StorePalette();
    writeSettings();
    return true;
}

void TMainForm::writeSettings()
{
    IniFile ini(m_settingsFile);
    WriteCommonSettings(ini, m_common, m_state.inversion);
    SavePresentationSettings(presentation(), ini);
    if (m_common.ModelType == 1)
        SaveAxes(ini, m_views.blockSection->data(), kModelAxesSettings);
    // A refused write must not keep the window open: say so and close all the same.
    if (const auto saved = ini.save(); !saved)
        m_prompter->error(
            tr("The settings could not be written: %1").arg(TranslatedError(saved.error())));
}

void TMainForm::closeEvent(QCloseEvent *event)
{
    if (m_terminated) {
        event->accept();
        return;
    }
    if (!FormCloseQuery()) {
        event->ignore();
        return;
    }
    FormClose();
    event->accept();
    Q_EMIT closed();
}

void TMainForm::FormDestroy()
{
    // The commands hold the engine and the window's state; they go first.
    m_commands.reset();
    // The state's mesh goes before the chart that shows it.
    m_views.blockSection->releaseModel();
    // The solver's pool stops before the engine, which stops its own.
    m_ldlsolver.reset();
    m_engine.reset();
}

void TMainForm::resizeEvent(QResizeEvent *event)
{
    QMainWindow::resizeEvent(event);
    FormResize();
}

void TMainForm::FormResize()
{
    // Both panes keep their share of the new size.
    const bool vertical = m_views.split->orientation() == Qt::Vertical;
    const int total = vertical ? m_views.split->height() : m_views.split->width();
    if (total <= 0)
        return;
    const int first = int(total * m_splitShare[vertical ? 0 : 1] + 0.5);
    m_views.split->setSizes({first, std::max(total - first, 0)});
}

void TMainForm::removallprev()
{
    // The background picture.
    m_views.blockSection->overlaytool->active = false;
    // A priori boundaries and the rubber line.
    for (plot::LineSeries *s : m_data.boundseries) {
        m_views.blockSection->data().removeSeries(s);
        m_views.contourSection->data().removeSeries(s);
        m_views.dataGraph->data().removeSeries(s);
    }
    m_data.boundseries.clear();
    m_data.isoseries->clear();
    m_views.dataGraph->leftAxis().setAutomatic(true);
    m_views.dataGraph->bottomAxis().setAutomatic(true);
    m_views.blockSection->update();
    m_views.dataGraph->update();
    // The 3D viewer's rows belong to the previous project; its colour scale stays.
    m_sect3d.Clear();
}

void TMainForm::resetSettings()
{
    // The reset ends the program: ask first, and offer to save the project it would lose.
    if (!m_prompter->askYesNo(tr("Reset all settings to their defaults? The program will close "
                                 "and start with the default settings next time.")))
        return;
    if (!AskSave())
        return;
    if (const auto deleted = DeleteSettingsFile(m_settingsFile); !deleted) {
        m_prompter->error(TranslatedError(deleted.error()));
        return;
    }
    m_prompter->inform(tr("Reload software"));
    // No close query and no settings written: the next start begins with every default.
    m_terminated = true;
    if (m_context.terminate)
        m_context.terminate();
    else
        QCoreApplication::exit(0);
}

void TMainForm::editMapServiceKey()
{
    // The key is a secret: masked in the input, never logged; it reaches the file at close.
    const QString key = m_prompter->inputSecret(QStringLiteral("API_KEY"), QString(),
                                                QString::fromStdString(m_common.MapServiceKey));
    m_common.MapServiceKey = key.toStdString();
}

MainWindowData::MainWindowData() = default;
MainWindowData::~MainWindowData() = default;

} // namespace kestrane
