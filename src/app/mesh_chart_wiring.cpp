/*
 * Connects the block section to the rest of the main window. WireMeshChart gives the section a
 * host through which it can ask for the polygon chart's value range and the active method, and can
 * pass its margins to the contour section. The host looks those charts up at each call and does
 * nothing with one that is absent. Cursor readouts go to the status bar, and a menu command opens
 * the summarization dialog.
 */
#include "app/mesh_chart_wiring.h"

#include <QObject>

#include <algorithm>

#include "app/dialog_hub.h"
#include "app/main_form.h"
#include "app/main_menu.h"
#include "app/main_window_views.h"
#include "app/status_bar.h"
#include "charts/contour/pseudo_section.h"
#include "charts/polygon/polygon_chart.h"
#include "charts/section2d/cell_dialogs.h"
#include "charts/section2d/mesh_chart_host.h"
#include "charts/section2d/mesh_section.h"

namespace kestrane {

namespace {

// Lives as a child of the main window, as long as the block section it serves.
class MainMeshChartHost : public QObject, public MeshChartHost
{
public:
    explicit MainMeshChartHost(TMainForm &w) : QObject(&w), m_w(w) { }

    // The first readable value seeds both ends, so what the caller passed in is ignored: values 3,
    // 1, 5 give 1 to 5. On a false return both references are left untouched.
    bool polygonRange(double &minimum, double &maximum) const override
    {
        const TPolygonChart *chart = m_w.views().polygonChart;
        if (!chart || !chart->isVisible())
            return false;
        const int slot = activeMethod() == 1 ? kSlotSusceptibility : kSlotDensity;
        const AllSpolygon &groups = chart->model().polymodel;
        bool any = false;
        for (std::size_t g = 0; g < groups.size(); ++g)
            for (std::size_t p = 0; p < groups[g].size(); ++p) {
                if (g == 0 && p == 0)
                    continue; // the model frame
                const Expected<double> v = PropToDouble(groups[g][p].props[std::size_t(slot)]);
                if (!v.has_value())
                    continue;
                minimum = any ? std::min(minimum, *v) : *v;
                maximum = any ? std::max(maximum, *v) : *v;
                any = true;
            }
        return any;
    }
    int activeMethod() const override { return m_w.state().survdata.method == kMagnetics ? 1 : 0; }
    int layeredKind() const override { return activeMethod(); }
    void modelMarginsApplied(int left, int right) override
    {
        TPseudoSection2d *contour = m_w.views().contourSection;
        if (!contour)
            return;
        contour->data().MarginLeft = left;
        contour->data().MarginRight = right;
        contour->relayout();
        contour->update();
    }

private:
    TMainForm &m_w;
};

} // namespace

void WireMeshChart(TMainForm &w)
{
    TTModelSection2d *block = w.views().blockSection;
    // The window owns the host as its QObject parent, so nothing here deletes it. A second call
    // would create another host while the first stays until the window goes.
    block->setHost(new MainMeshChartHost(w));

    // The readout: position, value and edit mode on panels 1, 3 and 4.
    QObject::connect(block, &TTModelSection2d::cursorMove, block, [&w, block] {
        // The connection ends with block, its context object, so the captured pointer is not used
        // after the section is destroyed.
        MainStatusBar *bar = w.views().statusBar;
        bar->setPanelText(1, block->readoutpos);
        bar->setPanelText(3, block->readoutvalue);
        bar->setPanelText(4, block->readoutmode);
    });

    // "Model smooth/raster": the summarization window, kept once made; an undo step after it.
    w.views().menus->wire("Cellssummarzation1", [&w] {
        TTModelSection2d &section = *w.views().blockSection;
        CellsSummarizationDialog &d = w.dialogs().get<CellsSummarizationDialog>();
        d.SetSection(section);
        d.exec();
        // Reached once the dialog has closed, whatever result exec() gave.
        section.model().SaveUndo();
    });
}

} // namespace kestrane
