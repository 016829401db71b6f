#include "app/borehole_wiring.h"

#include <QCoreApplication>
#include <QFileDialog>

#include <memory>

#include "app/main_commands.h"
#include "app/main_form.h"
#include "app/main_menu.h"
#include "app/main_window_views.h"
#include "app/prompter.h"
#include "app/section_presentation.h"
#include "charts/contour/pseudo_section.h"
#include "charts/plot/colors.h"
#include "charts/polygon/polygon_chart.h"
#include "charts/section2d/borehole_overlay.h"
#include "charts/section2d/mesh_section.h"
#include "charts/translated_error.h"
#include "interp/borehole_command.h"
#include "numerics/number_text.h"

namespace kestrane {

namespace {

// Keeps the overlays and the file chooser as long as the window. The overlays go before the
// charts they draw on (the holder is destroyed with the window's children, and an overlay
// whose chart is already gone leaves it alone).
class BoreholeHolder : public QObject, public BoreholeViews
{
public:
    explicit BoreholeHolder(TMainForm &w)
        : QObject(&w), m_w(w), mesh(*w.views().blockSection),
          contour(*w.views().contourSection), polygon(*w.views().polygonChart)
    {
        setObjectName(QStringLiteral("BoreholeCommands"));
        choose = [&w] {
            return QFileDialog::getOpenFileName(&w, QString(), QString(),
                                                QObject::tr("Borehole data (*.crt *.mod1d)"));
        };
    }

    // CreateBoreholeSeries: every chart gets the items of the shown boreholes.
    void CreateBoreholeSeries(const arcar &boreholes) override
    {
        for (BoreholeOverlay *o : {&mesh, &contour, &polygon})
            o->create(boreholes);
    }

    void Drawc()
    {
        MainWindowState &state = m_w.state();
        arcar &holes = state.shownboreholes;
        if (holes.empty())
            return;
        const bool polygonShown = m_w.commands().polygonChartVisible();
        TTModelSection2d &section = *m_w.views().blockSection;
        BoreholeDrawContext context;
        context.reliefDepth = [&state](double x) { return SectionReliefDepth(state.mesh, x); };
        context.columnsOnRelief = state.survdata.relief.size() >= 2;
        context.method = state.survdata.method;
        context.paletteColors = section.palette.ColorTable;
        context.colorSteps = section.colorcount;
        context.valueColor = [&section](double v) {
            return plot::toQColor(section.ValueToColor(v));
        };
        context.drawAfterSeries = polygonShown;
        auto drawOn = [&](plot::Chart &chart, BoreholeOverlay &overlay) {
            chart.relayout();
            const plot::Axis &h = chart.bottomAxis();
            overlay.draw(holes, h.Maximum, h.Minimum, context);
        };
        if (polygonShown)
            drawOn(*m_w.views().polygonChart, polygon);
        else if (m_w.common().ModelType == 0)
            drawOn(*m_w.views().contourSection, contour);
        else
            drawOn(section, mesh);
    }

    void load()
    {
        const QString file = choose ? choose() : QString();
        if (file.isEmpty())
            return;
        if (file.toLower().contains(QStringLiteral("mod1d"))) {
            if (modelLoader)
                modelLoader(file);
            return;
        }
        const auto loaded = LoadBoreholeData(m_w.state(), m_w.commands().parts(),
                                             file.toStdString(), projection, LengthUnit::Metres);
        if (!loaded) {
            m_w.prompter().error(TranslatedError(loaded.error()));
            return;
        }
        for (const Error &warning : *loaded)
            m_w.prompter().inform(TranslatedError(warning));
    }

    void setWidth()
    {
        arcar &holes = m_w.state().shownboreholes;
        if (holes.empty())
            return;
        bool ok = false;
        const QString answer = m_w.prompter().inputText(
            QCoreApplication::translate("BoreholeCommands", "Set boreholes width,%"),
            QStringLiteral("0.1 .. 10"), QString::fromStdString(ValueToStr(holes[0].width, 2)),
            &ok);
        if (ok)
            SetColumnsWidth(m_w.state(), m_w.commands().parts(), answer.trimmed().toStdString());
    }

    TMainForm &m_w;
    BoreholeOverlay mesh, contour, polygon;
    BoreholeFileChooser choose;
    ProjectionDialog *projection = nullptr;
    std::function<void(const QString &)> modelLoader;
};

BoreholeHolder &holderOf(TMainForm &w)
{
    return *static_cast<BoreholeHolder *>(
        w.findChild<QObject *>(QStringLiteral("BoreholeCommands"), Qt::FindDirectChildrenOnly));
}

} // namespace

BoreholeFileChooser &boreholeFileChooser(TMainForm &w) { return holderOf(w).choose; }

void SetBoreholeProjection(TMainForm &w, ProjectionDialog *dialog)
{
    holderOf(w).projection = dialog;
}

void SetBoreholeModelLoader(TMainForm &w, std::function<void(const QString &file)> loader)
{
    holderOf(w).modelLoader = std::move(loader);
}

BoreholeOverlay &boreholeOverlay(TMainForm &w, BoreholeChart chart)
{
    BoreholeHolder &h = holderOf(w);
    return chart == BoreholeChart::Mesh ? h.mesh : chart == BoreholeChart::Contour ? h.contour : h.polygon;
}

void WireBoreholes(TMainForm &w)
{
    auto *holder = new BoreholeHolder(w);
    w.commands().parts().boreholes = holder;
    w.commands().drawBoreholes = [holder] { holder->Drawc(); };
    // A switch between the block and the contour section shows the boreholes on the chart now
    // shown, once it has drawn its section.
    QObject::connect(w.views().sections, &SectionPresentation::sectionChartChanged, holder,
                     [holder] { holder->Drawc(); }, Qt::QueuedConnection);
    MainMenus &menus = *w.views().menus;
    menus.wire("Loadboreholedata1", [holder] { holder->load(); });
    menus.wire("Setcolumnswidth1", [holder] { holder->setWidth(); });
}

} // namespace kestrane
