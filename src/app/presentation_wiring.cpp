/*
 * Connects the main window's charts, menus and status bar to the two objects that draw them, and
 * carries their look to and from the ini file. CreatePresentation builds those objects and leaves
 * them in the views; the plotting, loading and saving functions reach them there, so it has to run
 * first. Settings are saved under the same section names they are loaded from, which lets a saved
 * look come back at the next start.
 */
#include "app/presentation_wiring.h"
#include "app/main_menu.h"

#include <QVBoxLayout>

#include "charts/plot/chart_settings.h"
#include "app/core/settings.h"
#include "app/data_graphs.h"
#include "app/main_window_views.h"
#include "app/prompter.h"
#include "app/section_presentation.h"
#include "app/status_bar.h"
#include "charts/contour/pseudo_section.h"
#include "charts/polygon/polygon_chart.h"
#include "charts/section2d/mesh_section.h"
#include "charts/section2d/mesh_settings_text.h"
#include "charts/settings_text.h"

namespace kestrane {

QWidget *MakeSectionPane(QWidget *parent)
{
    auto *pane = new QWidget(parent);
    pane->setObjectName(QStringLiteral("SectionPane"));
    auto *layout = new QVBoxLayout(pane);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    return pane;
}

// The pane needs its layout before this call, as MakeSectionPane gives it. The charts stack from
// top to bottom in list order, and the layout makes the pane their parent.
void AddToSectionPane(QWidget *pane, std::initializer_list<QWidget *> charts)
{
    for (QWidget *c : charts)
        pane->layout()->addWidget(c);
}

void CreatePresentation(const PresentationContext &w, std::function<void()> relayoutSplit)
{
    // The context is a caller's temporary: the callbacks keep what they need of it.
    const auto status = [bar = w.views.statusBar](int panel, const QString &text) {
        bar->setPanelText(panel, text);
    };
    DataGraphParts g;
    g.graph = w.views.dataGraph;
    g.series = {w.views.observedGravity, w.views.calculatedGravity, w.views.observedMagnetics, w.views.calculatedMagnetics};
    g.block = w.views.blockSection;
    g.contour = w.views.contourSection;
    g.polygon = w.views.polygonChart;
    g.split = w.views.split;
    g.window = &w.window;
    g.palettetexts = &w.data.palettetexts;
    g.status = status;
    g.onLayoutChanged = std::move(relayoutSplit);
    // Without a menu set, or without this popup in it, both the point menu and the wire callback
    // stay empty.
    g.pointMenu = w.views.menus ? w.views.menus->menu("PopupMenu3") : nullptr;
    if (g.pointMenu)
        g.wire = [menus = w.views.menus](std::string_view name, std::function<void()> command) {
            menus->wire(name, std::move(command));
        };
    // The parts are moved away here. The status callback was copied into them, so it is still good
    // for the sections below.
    w.views.graphs = new DataGraphs(w.state, std::move(g), &w.window);

    SectionParts p;
    p.block = w.views.blockSection;
    p.contour = w.views.contourSection;
    p.common = &w.common;
    p.palettetexts = &w.data.palettetexts;
    p.smoothpasses = &w.data.smoothpasses;
    p.surveyready = &w.data.surveyready;
    p.status = status;
    w.views.sections = new SectionPresentation(w.state, std::move(p), &w.window);

    TPseudoSection2d &contour = *w.views.contourSection;
    contour.leftAxis().DisplayFactor = -1;
    contour.gridpointseries->active = false;
    contour.section().gridpointsvisible = false;
    contour.section().showisolines = false;
    contour.section().levelcount = 30;
    contour.leftAxis().setLogarithmic(false);
    // The window is the connection's context, so Qt drops the connection when the window is
    // destroyed. The prompter is held by address and must live as long as these two callbacks.
    QObject::connect(&contour, &TPseudoSection2d::warning, &w.window,
                     [prompter = &w.prompter](const QString &text) { prompter->inform(text); });
    // The contour section's menu reports its failed exports through the window's prompter.
    contour.showError = [prompter = &w.prompter](const QString &text) { prompter->error(text); };
}

void InitPresentationCharts(const PresentationContext &w, const IniFile &ini)
{
    TPseudoSection2d &contour = *w.views.contourSection;
    TGradPalette standard;
    standard.SetDefault();
    contour.setPalette(standard);
    w.views.sections->InitPaletteTexts();
    // Taken before LoadAxes, so the stored defaults are the built-in axes and not the ones the
    // user saved.
    StoreAxesDefaults(contour.data());
    LoadAxes(ini, contour.data(), kModelAxesSettings);
    w.views.graphs->LoadAxisSettings(ini, kModelPaletteTextsSettings);
    LoadSeriesSettings(ini, kStationSeriesSettings, *w.views.dataGraph->stationseries);
    LoadSeriesSettings(ini, kElectrodeSeriesSettings, *w.views.dataGraph->electrodeseries);
    LoadSeriesSettings(ini, kGridSeriesSettings, *contour.gridpointseries);
    w.views.graphs->prepaxises();
}

void LoadPresentationSettings(const PresentationContext &w, const IniFile &ini)
{
    LoadMeshSettings(ini, *w.views.blockSection, kBlockSectionSettings);
    w.views.dataGraph->LoadSettings(ini, kDataGraphColorBarSettings);
}

void SetPlotEvents(const PresentationContext &w)
{
    w.views.graphs->SetPlotEvents(w.common.DataPlotType);
    w.views.sections->ApplyMethodPaletteText();
}

void RefreshPresentation(const PresentationContext &w)
{
    w.views.graphs->PlotGraphs();
    w.views.sections->RedrawModel();
}

// Choosing the method already active does nothing, not even a redraw.
void SwitchMethod(const PresentationContext &w, int method)
{
    const int old = w.state.survdata.method;
    if (method == old)
        return;
    // The palette is exchanged while the survey still names the old method; the new method is set
    // before the refresh, so both redraws work with it.
    w.views.sections->SwitchMethodPalette(old, method);
    w.state.survdata.method = method;
    RefreshPresentation(w);
}

void SavePresentationSettings(const PresentationContext &w, IniFile &ini)
{
    ini.writeString(kBlockSectionSettings, "params",
                    MeshSettingsToStr(*w.views.blockSection).toStdString());
    ini.writeString(ChartSectionName(kDataGraphColorBarSettings, "colorbar"), "params",
                    w.views.dataGraph->SettingsToStr());
    w.views.graphs->SaveAxisSettings(ini, kModelPaletteTextsSettings);
    // For model type 1 the contour axes are not written, so whatever the ini already holds for
    // them stays.
    if (w.common.ModelType != 1)
        SaveAxes(ini, w.views.contourSection->data(), kModelAxesSettings);
    SaveSeriesSettings(ini, kStationSeriesSettings, *w.views.dataGraph->stationseries);
    SaveSeriesSettings(ini, kElectrodeSeriesSettings, *w.views.dataGraph->electrodeseries);
    SaveSeriesSettings(ini, kGridSeriesSettings, *w.views.contourSection->gridpointseries);
}

} // namespace kestrane
