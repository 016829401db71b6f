#include "app/presentation_wiring.h"

#include <QVBoxLayout>

#include "charts/plot/chart_settings.h"
#include "app/core/settings.h"
#include "app/data_graphs.h"
#include "app/main_form.h"
#include "app/section_presentation.h"
#include "app/status_bar.h"
#include "charts/contour/pseudo_section.h"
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

void AddToSectionPane(QWidget *pane, std::initializer_list<QWidget *> charts)
{
    for (QWidget *c : charts)
        pane->layout()->addWidget(c);
}

void CreatePresentation(TMainForm &w, std::function<void()> relayoutSplit)
{
    const auto status = [&w](int panel, const QString &text) {
        w.StatusBar1->setPanelText(panel, text);
    };
    DataGraphParts g;
    g.graph = w.PseudoSection2d1;
    g.series = {w.Series1, w.Series2, w.Series3, w.lnsrsSeries4};
    g.block = w.TModelSection2d1;
    g.contour = w.PseudoSection2d3;
    g.split = w.abcBiSplit1;
    g.window = &w;
    g.palettetexts = &w.palettetexts;
    g.status = status;
    g.onLayoutChanged = std::move(relayoutSplit);
    w.graphs = new DataGraphs(w.state, std::move(g), &w);

    SectionParts p;
    p.block = w.TModelSection2d1;
    p.contour = w.PseudoSection2d3;
    p.common = &w.common;
    p.palettetexts = &w.palettetexts;
    p.smoothpasses = &w.smoothpasses;
    p.surveyready = &w.surveyready;
    p.status = status;
    w.sections = new SectionPresentation(w.state, std::move(p), &w);

    TPseudoSection2d &contour = *w.PseudoSection2d3;
    contour.leftAxis().DisplayFactor = -1;
    contour.gridpointseries->active = false;
    contour.section().gridpointsvisible = false;
    contour.section().showisolines = false;
    contour.section().levelcount = 30;
    contour.leftAxis().setLogarithmic(false);
    QObject::connect(&contour, &TPseudoSection2d::warning, &w,
                     [&w](const QString &text) { w.prompter().inform(text); });
    // The contour section's menu reports its failed exports through the window's prompter.
    contour.showError = [&w](const QString &text) { w.prompter().error(text); };
}

void InitPresentationCharts(TMainForm &w, const IniFile &ini)
{
    TPseudoSection2d &contour = *w.PseudoSection2d3;
    TGradPalette standard;
    standard.SetDefault();
    contour.setPalette(standard);
    w.sections->InitPaletteTexts();
    StoreAxesDefaults(contour.data());
    LoadAxes(ini, contour.data(), kModelAxesSettings);
    w.graphs->LoadAxisSettings(ini, kModelPaletteTextsSettings);
    LoadSeriesSettings(ini, kStationSeriesSettings, *w.PseudoSection2d1->stationseries);
    LoadSeriesSettings(ini, kElectrodeSeriesSettings, *w.PseudoSection2d1->electrodeseries);
    LoadSeriesSettings(ini, kGridSeriesSettings, *contour.gridpointseries);
    w.graphs->prepaxises();
}

void LoadPresentationSettings(TMainForm &w, const IniFile &ini)
{
    LoadMeshSettings(ini, *w.TModelSection2d1, kBlockSectionSettings);
    w.PseudoSection2d1->LoadSettings(ini, kDataGraphColorBarSettings);
}

void SetPlotEvents(TMainForm &w)
{
    w.graphs->SetPlotEvents(w.common.DataPlotType);
    w.sections->ApplyMethodPaletteText();
}

void RefreshPresentation(TMainForm &w)
{
    w.graphs->PlotGraphs();
    w.sections->RedrawModel();
}

void SwitchMethod(TMainForm &w, int method)
{
    const int old = w.state.survdata.method;
    if (method == old)
        return;
    w.sections->SwitchMethodPalette(old, method);
    w.state.survdata.method = method;
    RefreshPresentation(w);
}

void SavePresentationSettings(TMainForm &w, IniFile &ini)
{
    ini.writeString(kBlockSectionSettings, "params",
                    MeshSettingsToStr(*w.TModelSection2d1).toStdString());
    ini.writeString(ChartSectionName(kDataGraphColorBarSettings, "colorbar"), "params",
                    w.PseudoSection2d1->SettingsToStr());
    w.graphs->SaveAxisSettings(ini, kModelPaletteTextsSettings);
    if (w.common.ModelType != 1)
        SaveAxes(ini, w.PseudoSection2d3->data(), kModelAxesSettings);
    SaveSeriesSettings(ini, kStationSeriesSettings, *w.PseudoSection2d1->stationseries);
    SaveSeriesSettings(ini, kElectrodeSeriesSettings, *w.PseudoSection2d1->electrodeseries);
    SaveSeriesSettings(ini, kGridSeriesSettings, *w.PseudoSection2d3->gridpointseries);
}

} // namespace kestrane
