/*
 * Keeps the charts of the main window on matching x ranges and scales, and holds the list of
 * imported section windows. WireScaleSync makes the connections, so the views and menus must
 * already exist; from then on chart signals and menu actions drive the code. A zoom of the data
 * graph becomes a pixel rectangle on the visible section, while a zoom of the polygon chart writes
 * its bottom range into the data graph. Both directions do nothing unless the Synchronizedzoom1
 * action is checked. VisibleSectionChart decides which of the three section charts takes part.
 */
#include "app/scale_sync.h"

#include <QAction>
#include <QCoreApplication>
#include <QEvent>
#include <QMouseEvent>
#include <QPointer>
#include <QToolBar>

#include <algorithm>

#include "app/main_commands.h"
#include "app/main_form.h"
#include "app/main_menu.h"
#include "charts/contour/pseudo_section.h"
#include "charts/plot/chart.h"
#include "charts/plot/series.h"
#include "charts/polygon/polygon_chart.h"
#include "charts/section2d/imported_section.h"
#include "charts/section2d/mesh_section.h"

// The polygon defaults have a member named "slots"; nothing here declares Qt slots.
#undef slots

namespace kestrane {

namespace {

constexpr const char *kContext = "ScaleSync";

QString text(const char *source)
{
    return QCoreApplication::translate(kContext, source);
}

// The imported-section windows, tracked so that a window the user closed is never freed again.
class ImportedWindows final : public QObject
{
public:
    explicit ImportedWindows(QObject *parent) : QObject(parent)
    {
        setObjectName(QStringLiteral("ImportedSections"));
    }
    std::vector<QPointer<ImportedSectionWindow>> windows;

    // Closed windows leave null entries behind. These are dropped first, so the returned raw
    // pointers are all live at the time of the call, but they should not be kept past the next
    // return to the event loop.
    std::vector<ImportedSectionWindow *> alive()
    {
        std::vector<ImportedSectionWindow *> out;
        windows.erase(
            std::remove_if(windows.begin(), windows.end(),
                           [](const QPointer<ImportedSectionWindow> &p) { return p.isNull(); }),
            windows.end());
        for (const QPointer<ImportedSectionWindow> &p : windows)
            out.push_back(p.data());
        return out;
    }
};

// The holder is created on first use as a child of the form. The lookup goes by the object name
// that the constructor sets, so the two strings must stay equal.
ImportedWindows &importedOf(TMainForm &w)
{
    auto *found = w.findChild<ImportedWindows *>(QStringLiteral("ImportedSections"),
                                                 Qt::FindDirectChildrenOnly);
    return found ? *found : *new ImportedWindows(&w);
}

bool synchronised(const MainWindowViews &v)
{
    const QAction *a = v.menus->action("Synchronizedzoom1");
    // A missing action counts as switched off.
    return a && a->isChecked();
}

// The data graph's bottom axis takes the polygon chart's range.
void graphFollowsPolygonChart(TMainForm &w)
{
    const MainWindowViews &v = w.views();
    if (!synchronised(v))
        return;
    const plot::Axis &b = v.polygonChart->bottomAxis();
    // The limits go in ascending order even if the polygon chart's axis holds them reversed: 200
    // and 50 are passed as 50, 200.
    v.dataGraph->bottomAxis().setMinMax(std::min(b.Minimum, b.Maximum),
                                        std::max(b.Minimum, b.Maximum));
    v.dataGraph->relayout();
    v.dataGraph->update();
    w.commands().Drawc();
}

// A zoom of the data graph: the visible section shows the same x range over its full depth.
void sectionFollowsGraph(const MainWindowViews &v)
{
    if (!synchronised(v))
        return;
    plot::Chart *section = VisibleSectionChart(v);
    if (!section)
        return;
    TPseudoSection2d &graph = *v.dataGraph;
    // The graph's x range is read from the axis its first series is plotted against, which need
    // not be the bottom one. An empty graph falls back to the bottom axis.
    plot::AxisSide side = plot::AxisSide::Bottom;
    if (graph.data().seriesCount() > 0)
        side = graph.data().series(0)->horizAxis;
    const plot::Axis &gx = graph.data().axis(side);
    // The pixel positions below come from the section's layout, so it is brought up to date first.
    section->relayout();
    double p1 = section->bottomAxis().valueToPixel(gx.Minimum);
    double p2 = section->bottomAxis().valueToPixel(gx.Maximum);
    // A reversed axis gives the pixels in descending order, and the rectangle needs a width that
    // is not negative: 400 and 150 become a left edge at 150 and a width of 250.
    if (p1 > p2)
        std::swap(p1, p2);
    // The full depth: the pixels of the left axis's limits.
    const plot::Axis &depth = section->leftAxis();
    // Pixel y grows downwards, so the smaller of the two pixels is the top whichever way the depth
    // axis runs.
    const double top = std::min(depth.valueToPixel(depth.Minimum), depth.valueToPixel(depth.Maximum));
    const double bottom = std::max(depth.valueToPixel(depth.Minimum), depth.valueToPixel(depth.Maximum));
    section->data().zoomToPixels(QRectF(p1, top, p2 - p1, bottom - top));
    section->relayout();
    if (auto *pc = qobject_cast<TPolygonChart *>(section))
        pc->AdjustScale();
    section->update();
}

// The zoom button's right press puts the polygon chart back on its model box.
class ZoomButtonRightPress final : public QObject
{
public:
    ZoomButtonRightPress(TMainForm &w, QObject *parent) : QObject(parent), m_w(w) { }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // Any button but the left one counts, the middle one included. Returning true consumes the
        // press, so the button itself never sees it; left presses go on to the normal click
        // handling.
        if (event->type() == QEvent::MouseButtonPress
            && static_cast<QMouseEvent *>(event)->button() != Qt::LeftButton) {
            TPolygonChart &pc = *m_w.views().polygonChart;
            const PolygonSection &m = pc.model();
            pc.leftAxis().setMinMax(m.zmin, m.zmax);
            pc.bottomAxis().setMinMax(m.xmin, m.xmax);
            pc.AdjustScale();
            // The axes were set directly, so the data graph is brought along by an explicit call,
            // which still respects the synchronised setting.
            graphFollowsPolygonChart(m_w);
            return true;
        }
        return QObject::eventFilter(watched, event);
    }

private:
    TMainForm &m_w;
};

void addZoomButton(TMainForm &w)
{
    auto *tools = w.findChild<QToolBar *>(QStringLiteral("abcToolWindow2"));
    if (!tools)
        return;
    TPolygonChart &pc = *w.views().polygonChart;
    QAction *zoom = tools->addAction(text(QT_TRANSLATE_NOOP("ScaleSync", "Zoom mode")));
    zoom->setObjectName(QStringLiteral("abcToolbarButton7"));
    zoom->setToolTip(text(QT_TRANSLATE_NOOP("ScaleSync", "Zoom mode\nRigth click to undo zoom")));
    zoom->setCheckable(true);
    zoom->setChecked(pc.AllowZoom);
    // Qt has already flipped the check mark when triggered arrives. The chart's flag is the
    // authority, so the mark is set again from it; setChecked does not emit triggered, so this
    // cannot call itself. Panning is switched together with zooming.
    QObject::connect(zoom, &QAction::triggered, &pc, [&pc, zoom] {
        pc.AllowZoom = !pc.AllowZoom;
        pc.AllowPanning = pc.AllowZoom;
        zoom->setChecked(pc.AllowZoom);
    });
    // The filter is a child of the button and is deleted with it.
    if (QWidget *button = tools->widgetForAction(zoom))
        button->installEventFilter(new ZoomButtonRightPress(w, button));
}

void applyEqualScale(const MainWindowViews &v, bool on)
{
    // Hidden charts get the setting too, so the scale is already right when the user switches to
    // another section.
    for (plot::Chart *c : {static_cast<plot::Chart *>(v.blockSection),
                           static_cast<plot::Chart *>(v.contourSection),
                           static_cast<plot::Chart *>(v.polygonChart)}) {
        c->leftAxis().EqualScale = on;
        c->relayout();
        c->update();
    }
    v.polygonChart->AdjustScale();
}

} // namespace

// Returns the first chart that is not hidden, in the order block, contour, polygon, or null if all
// are. isHidden is tested instead of isVisible because a chart inside a window that is not yet on
// screen is not visible, though nobody has hidden it.
plot::Chart *VisibleSectionChart(const MainWindowViews &views)
{
    for (plot::Chart *c : {static_cast<plot::Chart *>(views.blockSection),
                           static_cast<plot::Chart *>(views.contourSection),
                           static_cast<plot::Chart *>(views.polygonChart)})
        if (c && !c->isHidden())
            return c;
    return nullptr;
}

SameScaleSteps SameScaleAsSection(const MainWindowViews &views, plot::Chart &other)
{
    plot::Chart *r = VisibleSectionChart(views);
    // With no section showing, an empty set of steps is returned and the other chart is left
    // alone.
    return r ? samescale(*r, other) : SameScaleSteps {};
}

SameScaleSteps SameScaleXAsSection(const MainWindowViews &views, plot::Chart &other)
{
    plot::Chart *r = VisibleSectionChart(views);
    return r ? samescalex(*r, other) : SameScaleSteps {};
}

ImportedSectionWindow *NewImportedSection(TMainForm &w, const QString &caption)
{
    auto *form = new ImportedSectionWindow(&w);
    form->setWindowTitle(caption);
    // The reference chart is looked up at each call, so an imported window follows a later switch
    // between section types.
    form->referenceChart = [&w] { return VisibleSectionChart(w.views()); };
    importedOf(w).windows.emplace_back(form);
    return form;
}

std::vector<ImportedSectionWindow *> ImportedSections(TMainForm &w)
{
    return importedOf(w).alive();
}

void RemoveImportedSections(TMainForm &w)
{
    // The loop runs over the copy that alive returns. Each delete turns the matching tracked
    // pointer null, and the clear below drops those entries.
    for (ImportedSectionWindow *form : importedOf(w).alive())
        delete form;
    importedOf(w).windows.clear();
}

// Meant to run once per form, since each call would add another set of connections and another
// zoom button.
void WireScaleSync(TMainForm &w)
{
    const MainWindowViews &v = w.views();
    MainMenus &menus = *v.menus;
    importedOf(w);

    // The check mark is the setting: a load that clears it switches the mode off too.
    menus.wire("XZscale1", [] { });
    // toggled also fires when the program changes the check mark, whereas triggered needs a user
    // action.
    if (QAction *scale = menus.action("XZscale1"))
        QObject::connect(scale, &QAction::toggled, &w,
                         [&w](bool on) { applyEqualScale(w.views(), on); });

    QObject::connect(v.dataGraph, &plot::Chart::zoomed, &w, [&w] { sectionFollowsGraph(w.views()); });
    // Undoing the zoom reaches just the section showing at that moment, not the hidden ones.
    QObject::connect(v.dataGraph, &plot::Chart::unzoomed, &w, [&w] {
        if (!synchronised(w.views()))
            return;
        if (plot::Chart *section = VisibleSectionChart(w.views()))
            section->undoZoom();
    });
    for (auto signal : {&plot::Chart::zoomed, &plot::Chart::unzoomed})
        QObject::connect(v.polygonChart, signal, &w, [&w] { graphFollowsPolygonChart(w); });
    // A wheel zoom that leaves the bottom axis alone has nothing to pass to the data graph.
    QObject::connect(v.polygonChart, &TPolygonChart::wheelZoomed, &w, [&w](bool bottom) {
        if (bottom)
            graphFollowsPolygonChart(w);
    });
    addZoomButton(w);

    // The block section's cursor cell is drawn on every imported section shown.
    QObject::connect(v.blockSection, &TTModelSection2d::cursorCell, &w,
                     [&w](double br, double bl, double tr, double tl, double rx, double lx) {
                         // The list is fetched anew for each cursor move, so windows closed in the
                         // meantime are skipped.
                         for (ImportedSectionWindow *form : ImportedSections(w))
                             if (form->isVisible())
                                 form->TModelSection2d1->ShowCursorCell(br, bl, tr, tl, rx, lx);
                     });
}

} // namespace kestrane
