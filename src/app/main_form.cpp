#include "app/main_form.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QProgressBar>
#include <QScreen>
#include <QSplitter>
#include <QStyle>
#include <QTimer>

#include <algorithm>

#include "charts/plot/chart_settings.h"
#include "app/chart_menus.h"
#include "app/data_graphs.h"
#include "app/inversion_menus.h"
#include "app/main_commands.h"
#include "app/main_menu.h"
#include "app/online_services.h"
#include "app/presentation_wiring.h"
#include "app/section_presentation.h"
#include "app/status_bar.h"
#include "app/transforms_wiring.h"
#include "charts/contour/pseudo_section.h"
#include "charts/plot/chart.h"
#include "charts/plot/series.h"
#include "charts/section2d/mesh_section.h"
#include "charts/settings_text.h"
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
    common = DefaultCommonSettings(m_context.env);
    common.LanguageIndex = m_context.LanguageIndex;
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

    // The components: data graph above the model section, the status bar, the timers.
    abcBiSplit1 = new QSplitter(Qt::Vertical, this);
    abcBiSplit1->setObjectName(QStringLiteral("abcBiSplit1"));
    abcBiSplit1->setChildrenCollapsible(false);
    PseudoSection2d1 = new TPseudoSection2d(abcBiSplit1);
    PseudoSection2d1->setObjectName(QStringLiteral("PseudoSection2d1"));
    // The model section's pane holds the block and the contour section, one of them shown.
    QWidget *sectionPane = MakeSectionPane(abcBiSplit1);
    TModelSection2d1 = new TTModelSection2d(sectionPane);
    TModelSection2d1->setObjectName(QStringLiteral("TModelSection2d1"));
    TModelSection2d1->setModel(state.mesh);
    PseudoSection2d3 = new TPseudoSection2d(sectionPane);
    PseudoSection2d3->setObjectName(QStringLiteral("PseudoSection2d3"));
    AddToSectionPane(sectionPane, {TModelSection2d1, PseudoSection2d3});
    abcBiSplit1->addWidget(PseudoSection2d1);
    abcBiSplit1->addWidget(sectionPane);
    abcBiSplit1->setStretchFactor(0, 1);
    abcBiSplit1->setStretchFactor(1, 1);
    setCentralWidget(abcBiSplit1);
    connect(abcBiSplit1, &QSplitter::splitterMoved, this, [this] {
        const QList<int> sizes = abcBiSplit1->sizes();
        const int total = sizes.value(0) + sizes.value(1);
        if (total > 0)
            m_splitShare[abcBiSplit1->orientation() == Qt::Vertical ? 0 : 1] =
                double(sizes.value(0)) / total;
    });
    StatusBar1 = new MainStatusBar(this);
    StatusBar1->setObjectName(QStringLiteral("StatusBar1"));
    setStatusBar(StatusBar1);
    CreateMenus();
    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    Timer1->setInterval(1000);
    Timer4 = new QTimer(this);
    Timer4->setObjectName(QStringLiteral("Timer4"));
    Timer4->setInterval(100);

    // The settings file is read once (a snapshot) for the whole creation.
    IniFile ini(m_settingsFile);
    common.baseurl = ini.readString(kCommonSection, "server", common.baseurl);

    setupDataGraph();
    CreatePresentation(*this, [this] { FormResize(); });

    // The LDLᵀ solver's pool, before the engine's.
    ldlsolver = std::make_unique<LdlSolver>(m_context.threads);

    // Colour ramps of the Euler-deconvolution solutions.
    redramp = InterpolateColors(100, {plot::kColorWhite, plot::kColorRed});
    blueramp = InterpolateColors(100, {plot::kColorWhite, plot::kColorBlue});

    state.survdata.infinitenodes = true;
    smoothpasses = 3;

    // Observation points on the block section: 3 x 3 circles, one colour per point.
    obspointseries = TModelSection2d1->data().addSeries<plot::PointSeries>();
    obspointseries->pointer.style = plot::PointerStyle::Circle;
    obspointseries->pointer.horizSize = 3;
    obspointseries->pointer.vertSize = 3;
    obspointseries->colorEachPoint = true;
    obspointseries->showInLegend = false;
    obspointseries->addValueList(QStringLiteral("TMPINT"));

    // The layers table of project files: three layers, 20 boundary subnodes.
    layerstructure.layers.assign(3, {});
    layerstructure.layers[0][6] = kMissing;
    layerstructure.layers[1][6] = 25;
    layerstructure.subnodes = 20;
    prjinfo.assign(100, QString());

    // Colour ranges per method at creation: gravity (g/cm³), magnetics (10⁻⁴ CGS units).
    const ValueLimits &limits = TModelSection2d1->model().valuelimits;
    state.survdata.valuerange = {limits.of(kGravity).colourRange,
                                 limits.of(kMagnetics).colourRange};

    // Depth labels and readouts show minus the depth: heights below the top of the model.
    TModelSection2d1->leftAxis().DisplayFactor = -1;

    // Half the height each.
    m_splitShare = {0.5, 0.5};

    // The engine starts its own pool; its events drive the gauge, the misfit and the redraw.
    engine = std::make_unique<ResForwardInvers>(m_context.threads);
    EngineFeedbackView view;
    view.gaugePosition = [this] { return StatusBar1->gauge()->value(); };
    view.setGauge = [this](int p) { StatusBar1->gauge()->setValue(p); };
    view.setMisfitText = [this](const std::string &text) {
        StatusBar1->setPanelText(MainStatusBar::kMisfitPanel, QString::fromStdString(text));
    };
    view.processMessages = [] { QCoreApplication::processEvents(); };
    view.plotGraphs = [this] { graphs->PlotGraphs(); };
    view.redrawModel = [this] { sections->RedrawModel(); };
    view.redrawsModel = [this] { return common.ParameterType == 0 || common.ModelType == 1; };
    m_feedback = std::make_unique<EngineFeedback>(state.survdata, std::move(view));
    m_feedback->bind(*engine);
    // Long calculations report on the status bar and stop through the state's one request.
    m_progress = std::make_unique<WindowProgress>(state.stop, StatusBar1);
    engine->showMessage = [this](const std::string &text) {
        m_prompter->inform(QString::fromStdString(text));
    };
    // A new mesh geometry makes the sensitivity matrix stale.
    connect(TModelSection2d1, &TTModelSection2d::changingGrid, this,
            [this] { state.forward.matrixdirty = true; });

    // The inversion defaults (the "Median" reference model included) are the fields' initial
    // values; the section title stands until the first redraw.
    TModelSection2d1->data().title.text = tr("velocity block-section");

    // Section "common", each key defaulting to the field's present value, then the limits
    // clamped.
    ReadCommonSettings(ini, common, state.inversion);
    // The news setting; the news themselves are shown by the online services.
    NewsEnabled = ReadNewsFlag(ini);

    ClampParameterLimits(state.inversion);
    ShowInversionMarks(*MainMenu1, state.inversion);
    LoadPresentationSettings(*this, ini);

    // The stored section and parameter types do not survive the start.
    common.ModelType = 1;
    common.ParameterType = 0;
    FormResize();
    ShowModelChart();
    Timer1->start();
    Timer4->start();
    AfterModelSetup();

    TModelSection2d1->leftAxis().titleCaption = QStringLiteral("z");
    TModelSection2d1->bottomAxis().titleCaption = QStringLiteral(" ");
    PseudoSection2d3->leftAxis().titleCaption = QStringLiteral("z");
    PseudoSection2d3->bottomAxis().titleCaption = QStringLiteral(" ");

    InitCharts();
    WireChartMenus({PseudoSection2d1, TModelSection2d1, PseudoSection2d3}, common.LanguageIndex);
    common.DataPlotType = 1;
    SetPlotEvents(*this);
    engine->InCalc = false;
    state.stop.clear();

    // Centred at a normal size, then maximised. The language was chosen by the start,
    // before any window existed.
    if (const QScreen *s = screen()) {
        const QRect area = s->availableGeometry();
        setGeometry(QStyle::alignedRect(Qt::LeftToRight, Qt::AlignCenter, area.size() * 0.8, area));
    }
    setWindowState(windowState() | Qt::WindowMaximized);

    // The rubber line of a boundary being drawn: kept by the window, on no chart.
    isoseries = std::make_unique<plot::LineSeries>();
    isoseries->pointer.visible = false;
    isoseries->marks.visible = false;

    TModelSection2d1->bottomAxis().titleCaption = kXTitle;
    PseudoSection2d1->bottomAxis().titleCaption = kXTitle;
    TModelSection2d1->leftAxis().titleCaption = kZTitle;
    PseudoSection2d1->leftAxis().titleCaption = kTimeTitle;
    PseudoSection2d3->bottomAxis().titleCaption = kXTitle;
    PseudoSection2d3->leftAxis().titleCaption = kZTitle;

    StatusBar1->setPanelText(MainStatusBar::kHintPanel,
                             tr("Use right click on mainmenu for hints"));

    // The Help menu's online services, and the news when due.
    online = StartOnlineServices(*this, {m_context.env, m_context.http, m_context.newsAtStart});

    // The commands last: they reach every component made above.
    CreateCommands();
    WireTransforms(*this);
}

void TMainForm::CreateCommands()
{
    CommandSurface surface;
    surface.action = [this](std::string_view name) { return MainMenu1->action(name); };
    surface.menu = [this](std::string_view name) { return MainMenu1->menu(name); };
    surface.comboBox = [this](std::string_view name) { return MainMenu1->comboBox(name); };
    surface.wire = [this](std::string_view name, std::function<void()> command) {
        if (MainMenu1->action(name))
            MainMenu1->wire(name, std::move(command));
    };
    surface.plotGraphs = [this] { graphs->PlotGraphs(); };
    surface.redrawModel = [this] { sections->RedrawModel(); };
    surface.switchMethodPalette = [this](int o, int n) { sections->SwitchMethodPalette(o, n); };
    surface.resetSectionRanges = [this] { sections->ResetSectionRanges(); };
    surface.attachCursorTool = [this](int method) {
        graphs->cursorSeries = method == kMagnetics ? Series3 : Series1;
    };
    commands = std::make_unique<MainWindowCommands>(*this, std::move(surface));
}

void TMainForm::setupDataGraph()
{
    plot::ChartData &graph = PseudoSection2d1->data();
    graph.title.visible = false;

    // Observed and calculated gravity (red) and magnetics (blue).
    Series1 = addDataSeries(graph, plot::kColorRed,
                            QStringLiteral("<font name=arial>G<font name=arial size=-2>o"), true);
    Series2 = addDataSeries(graph, plot::kColorRed,
                            QStringLiteral("<font name=arial>G<font name=arial size=-2>c"), false);
    Series3 = addDataSeries(graph, plot::kColorBlue,
                            QStringLiteral("<font name=arial>M<font name=arial size=-2>o"), true);
    lnsrsSeries4 =
        addDataSeries(graph, plot::kColorBlue,
                      QStringLiteral("<font name=arial>M<font name=arial size=-2>c"), false);

    // The derivative curves stay out of the legend.
    Series4 = graph.addSeries<plot::LineSeries>();
    Series5 = graph.addSeries<plot::LineSeries>();
    for (plot::LineSeries *s : {Series4, Series5}) {
        s->showInLegend = false;
        s->pointer.visible = false;
    }
}

void TMainForm::InitCharts()
{
    TTModelSection2d &section = *TModelSection2d1;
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
    InitPresentationCharts(*this, IniFile(m_settingsFile));

    PseudoSection2d1->leftAxis().setAutomatic(true);
    PseudoSection2d1->bottomAxis().setAutomatic(true);
}

void TMainForm::ShowModelChart()
{
    sections->ShowModelChart();
}

bool TMainForm::InversionRunning() const
{
    return m_inversionRunning || (engine && engine->InCalc);
}

bool TMainForm::AskSave()
{
    if (!(state.modelchanged && state.dataloaded))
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
    sections->StorePalette();
    writeSettings();
    return true;
}

void TMainForm::writeSettings()
{
    IniFile ini(m_settingsFile);
    WriteCommonSettings(ini, common, state.inversion);
    SavePresentationSettings(*this, ini);
    if (common.ModelType == 1)
        SaveAxes(ini, TModelSection2d1->data(), kModelAxesSettings);
    // A refused write must not keep the window open: say so and close all the same.
    if (const auto saved = ini.save(); !saved)
        m_prompter->error(tr("The settings could not be written: %1")
                              .arg(QString::fromStdString(saved.error().message)));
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
    emit closed();
}

void TMainForm::FormDestroy()
{
    // The commands hold the engine and the window's state; they go first.
    commands.reset();
    // The state's mesh goes before the chart that shows it.
    TModelSection2d1->releaseModel();
    // The solver's pool stops before the engine, which stops its own.
    ldlsolver.reset();
    engine.reset();
}

void TMainForm::resizeEvent(QResizeEvent *event)
{
    QMainWindow::resizeEvent(event);
    FormResize();
}

void TMainForm::FormResize()
{
    // Both panes keep their share of the new size.
    const bool vertical = abcBiSplit1->orientation() == Qt::Vertical;
    const int total = vertical ? abcBiSplit1->height() : abcBiSplit1->width();
    if (total <= 0)
        return;
    const int first = int(total * m_splitShare[vertical ? 0 : 1] + 0.5);
    abcBiSplit1->setSizes({first, std::max(total - first, 0)});
}

void TMainForm::removallprev()
{
    // The background picture.
    TModelSection2d1->overlaytool->active = false;
    // A priori boundaries and the rubber line.
    for (plot::LineSeries *s : boundseries) {
        TModelSection2d1->data().removeSeries(s);
        PseudoSection2d1->data().removeSeries(s);
    }
    boundseries.clear();
    isoseries->clear();
    PseudoSection2d1->leftAxis().setAutomatic(true);
    PseudoSection2d1->bottomAxis().setAutomatic(true);
    TModelSection2d1->update();
    PseudoSection2d1->update();
}

void TMainForm::ERRORDefaultsettings1Click()
{
    // The reset ends the program: ask first, and offer to save the project it would lose.
    if (!m_prompter->askYesNo(tr("Reset all settings to their defaults? The program will close "
                                 "and start with the default settings next time.")))
        return;
    if (!AskSave())
        return;
    if (const auto deleted = DeleteSettingsFile(m_settingsFile); !deleted) {
        m_prompter->error(QString::fromStdString(deleted.error().message));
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

void TMainForm::Bingmapsaipkey1Click()
{
    // The key is a secret: masked in the input, never logged; it reaches the file at close.
    const QString key = m_prompter->inputSecret(QStringLiteral("API_KEY"), QString(),
                                                QString::fromStdString(common.MapServiceKey));
    common.MapServiceKey = key.toStdString();
}

} // namespace kestrane
