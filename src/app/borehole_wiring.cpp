/*
 * Connects the borehole commands of the main window's menu to the boreholes in the window state,
 * the three section charts and two editor windows. WireBoreholes creates one holder as a child of
 * the window, and the free functions find it again by its object name, so the wiring has to run
 * before any of them. The holder keeps one overlay per chart: after an edit the items are created
 * on all three, and then only the chart on show is drawn. Both editors are made on first request
 * and kept, and their messages go through the window's prompter.
 */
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
#include "boreholes/borehole_edit.h"
#include "boreholes/ui/borehole_editor.h"
#include "boreholes/ui/geological_editor.h"
#include "charts/contour/pseudo_section.h"
#include "charts/plot/colors.h"
#include "charts/polygon/polygon_chart.h"
#include "charts/section2d/borehole_overlay.h"
#include "charts/section2d/mesh_section.h"
#include "charts/translated_error.h"
#include "interp/borehole_command.h"
#include "interp/borehole_services.h"
#include "interp/line_state.h"
#include "charts/plot/image_item.h"
#include "charts/plot/series.h"
#include "numerics/interpolation.h"
#include "numerics/number_text.h"

namespace kestrane {

namespace {

// The geological editor's model as line switching stores and restores it.
class GeologicalEditorModel final : public GeologicalEditor
{
public:
    explicit GeologicalEditorModel(GeologicalEditorWindow &editor) : m_editor(editor) { }
    AllSpolygon &polygons() override { return m_editor.chart().model().polymodel; }
    Tnodes &nodes() override { return m_editor.chart().model().nodelist; }
    const lines &drawnLines() const override { return m_editor.chart().model().drawnlines; }
    // Polygons and nodes are handed out by reference and can change without a redraw; this setter
    // is the one that rebuilds the chart. Set it last, once the other two are in place.
    void setDrawnLines(const lines &l) override
    {
        m_editor.chart().model().drawnlines = l;
        m_editor.chart().RebuildShapes();
        m_editor.chart().RebuildLines();
    }

private:
    GeologicalEditorWindow &m_editor;
};

// Keeps the overlays and the file chooser as long as the window. The overlays go before the
// charts they draw on (the holder is destroyed with the window's children, and an overlay
// whose chart is already gone leaves it alone).
class BoreholeHolder : public QObject, public BoreholeViews
{
public:
    // The overlays are bound to the charts in the initialiser list, so the window's views must be
    // filled in before a holder is made.
    explicit BoreholeHolder(TMainForm &w)
        : QObject(&w), m_w(w), mesh(*w.views().blockSection),
          contour(*w.views().contourSection), polygon(*w.views().polygonChart)
    {
        // holderOf searches for this exact name; the two strings must stay equal.
        setObjectName(QStringLiteral("BoreholeCommands"));
        // The default chooser can be replaced through boreholeFileChooser. An empty result means
        // that nothing was chosen, and load stops there.
        choose = [&w] {
            return QFileDialog::getOpenFileName(&w, QString(), QString(),
                                                QObject::tr("Borehole data (*.crt *.mod1d)"));
        };
    }

    // CreateBoreholeSeries: every chart gets the items of the shown boreholes.
    void CreateBoreholeSeries(const arcar &boreholes) override
    {
        // Drawc draws on one overlay at a time, so the items are made for all three here and are
        // there after a switch of chart.
        for (BoreholeOverlay *o : {&mesh, &contour, &polygon})
            o->create(boreholes);
    }

    // Draws on the polygon chart when it is visible, otherwise on the contour section for
    // ModelType 0 and on the block section for other types. With no boreholes it returns before
    // touching an overlay, so removing old items is left to edit and remove.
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
        // One relief point gives no line to stand on, so the flag needs two.
        context.columnsOnRelief = state.survdata.relief.size() >= 2;
        context.method = state.survdata.method;
        // Palette, colour count and value colours come from the block section whichever chart is
        // drawn on, so a value keeps one colour on all of them.
        context.paletteColors = section.palette.ColorTable;
        context.colorSteps = section.colorcount;
        context.valueColor = [&section](double v) {
            return plot::toQColor(section.ValueToColor(v));
        };
        context.drawAfterSeries = polygonShown;
        auto drawOn = [&](plot::Chart &chart, BoreholeOverlay &overlay) {
            // The axis limits are read after the relayout, so that the columns are placed by the
            // range of the current layout.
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
        // The comparison is made in lower case, so a file ending in .MOD1D goes to the model
        // loader as well. Such a file never reaches LoadBoreholeData, also when no loader is set.
        if (file.toLower().contains(QStringLiteral("mod1d"))) {
            if (modelLoader)
                modelLoader(file);
            return;
        }
        const auto loaded = LoadBoreholeData(m_w.state(), m_w.commands().parts(),
                                             file.toStdString(), projection, LengthUnit::Metres);
        // A failed load shows its error and ends here. A successful one carries a list of
        // warnings, possibly empty, which are shown one by one as information.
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
        // The prompt offers the width of the first borehole, so the list must not be empty when
        // holes[0] is read.
        if (holes.empty())
            return;
        bool ok = false;
        const QString answer = m_w.prompter().inputText(
            QCoreApplication::translate("BoreholeCommands", "Set boreholes width,%"),
            QStringLiteral("0.1 .. 10"), QString::fromStdString(ValueToStr(holes[0].width, 2)),
            &ok);
        // The range in the prompt is only text at this point: the answer is passed on as typed,
        // without outer blanks, and is neither parsed nor limited here. A cancelled prompt changes
        // nothing.
        if (ok)
            SetColumnsWidth(m_w.state(), m_w.commands().parts(), answer.trimmed().toStdString());
    }

    // The chart the sections show now: the polygon chart, the contour or the mesh section.
    plot::Chart &visibleChart() const
    {
        // The tests stand in the same order as in Drawc, so that a picture is taken from the chart
        // the columns are drawn on. Change both together.
        if (m_w.commands().polygonChartVisible())
            return *m_w.views().polygonChart;
        if (m_w.common().ModelType == 0)
            return *m_w.views().contourSection;
        return *m_w.views().blockSection;
    }

    // The editor is a child of the window, which deletes it. Later calls return the same object
    // with whatever the last session left in it, which is why edit sets axes, relief, background
    // and boreholes each time.
    BoreholeEditor &editor()
    {
        if (!m_editor) {
            m_editor = new BoreholeEditor(&m_w);
            // Its questions and failures go where the window's do.
            m_editor->askYesNo = [this](const QString &q) { return m_w.prompter().askYesNo(q); };
            m_editor->showError = [this](const QString &m) { m_w.prompter().error(m); };
            m_editor->inform = [this](const QString &m) { m_w.prompter().inform(m); };
        }
        return *m_editor;
    }

    // "Create/Edit borehole data": the boreholes go to the editor as layer tables over a picture
    // of the section, and come back as layer steps however the editor is closed.
    void edit()
    {
        MainWindowState &state = m_w.state();
        // This test comes before the overlays are cleared, so a refused command leaves the charts
        // as they were.
        if (state.survdata.allpoints.empty())
            return;
        for (BoreholeOverlay *o : {&mesh, &contour, &polygon})
            o->clear();
        plot::Chart &chart = visibleChart();
        chart.relayout();
        const plot::Axis &h = chart.bottomAxis();
        const plot::Axis &v = chart.leftAxis();
        // Drawn with the boreholes cleared away, so that the picture shows the section alone,
        // at the size the editor gives it.
        const SectionCorners corners {h.Minimum, v.Minimum, h.Maximum, v.Maximum};
        BoreholeEditor &ed = editor();
        ed.setAxes(h.Minimum, h.Maximum, v.DisplayFactor, v.DisplayOffset);
        ed.writeContext.relief = state.survdata.relief;
        ed.reliefAt = [&state](double x) { return InterpPoints(state.survdata.relief, x); };
        // The editor calls this source with the size it wants. The corners are captured by value
        // because they are a local of this call, while the chart belongs to the window's views.
        ed.setBackgroundSource(
            [&chart, corners](QSize size) {
                return chart.GetAreaBitmap(corners.x1, corners.x2, corners.z1, corners.z2, size);
            },
            corners);
        ed.setBoreholes(state.shownboreholes);
        // A runner set through SetBoreholeEditorRunner takes the place of the modal loop. It must
        // return only when editing is over, since the boreholes are read back straight after it.
        if (runEditor)
            runEditor(ed);
        else
            ed.exec();
        // The picture stays as it was last drawn; the section gets its boreholes back below.
        ed.setBackground(ed.background()->image, corners);
        // The conversion works on a copy, so the editor's own model keeps its layer tables.
        arcar back = ed.model().boreholes;
        for (carotagedata &b : back)
            LayerTableToSteps(b);
        PrepareShownSamples(back);
        // The state is replaced only after all boreholes are converted and prepared. From here on
        // back has been moved from, so the series are built from the state.
        state.shownboreholes = std::move(back);
        CreateBoreholeSeries(state.shownboreholes);
        Drawc();
        // Needed also when no borehole came back: Drawc returns early then, and the chart still
        // has to lose the columns cleared above.
        chart.update();
    }

    // On the first call this builds the window, restores the active line's drawing and registers
    // the model for line switching; after that it only returns the window.
    GeologicalEditorWindow &geological()
    {
        if (!m_geo) {
            m_geo = new GeologicalEditorWindow(&m_w);
            // The flag gives the editor a window of its own although it has a parent.
            m_geo->setWindowFlag(Qt::Window);
            m_geoModel = std::make_unique<GeologicalEditorModel>(*m_geo);
            // What the active line keeps of the editor comes in first.
            survey &s = m_w.state().survdata;
            // A negative index means no active line. It is tested before the cast to size_t, which
            // would turn -1 into a huge index.
            if (s.activeline >= 0 && s.activeline < int(s.lines.size())) {
                const tlinesd &line = s.lines[std::size_t(s.activeline)];
                if (!line.polygons2.empty()) {
                    m_geoModel->polygons() = line.polygons2;
                    m_geoModel->nodes() = line.nodes2;
                    // Comes after the polygons and nodes because it rebuilds the shapes from them.
                    m_geoModel->setDrawnLines(line.drawnlines);
                }
            }
            // Registered once the stored drawing is in, so a line switch finds a filled model. The
            // parts get a plain pointer; the holder keeps ownership.
            m_w.commands().parts().geologicalEditor = m_geoModel.get();
            // Collects one set of polygons of the active line for the editor: polygons3 and nodes3
            // when layered, polygons and nodes otherwise. No active line, or a set lacking
            // polygons or nodes, gives nullopt.
            auto fromLine = [this](bool layered) -> std::optional<LinePolygons> {
                MainWindowState &state = m_w.state();
                survey &s = state.survdata;
                if (s.activeline < 0 || s.activeline >= int(s.lines.size()))
                    return std::nullopt;
                // The plain set is stored into the line first, so that the current state of the
                // window is read and not an older one. The layered set is read as it stands.
                if (!layered)
                    m_w.commands().lineStore().StoreActiveLine();
                const tlinesd &line = s.lines[std::size_t(s.activeline)];
                LinePolygons out;
                out.polygons = layered ? line.polygons3 : line.polygons;
                out.nodes = layered ? line.nodes3 : line.nodes;
                if (out.polygons.empty() || out.nodes.empty())
                    return std::nullopt;
                out.relief = s.relief;
                out.box = m_w.views().polygonChart->model().box();
                return out;
            };
            m_geo->inform = [this](const QString &text) { m_w.prompter().inform(text); };
            m_geo->showError = [this](const QString &text) { m_w.prompter().error(text); };
            m_geo->modelingPolygons = [fromLine] { return fromLine(false); };
            m_geo->layeredPolygons = [fromLine] { return fromLine(true); };
        }
        return *m_geo;
    }

    // "Geological editor": the section's box, relief, axes and picture, and a copy of the
    // boreholes drawn above the polygons.
    void openGeological()
    {
        MainWindowState &state = m_w.state();
        GeologicalEditorWindow &ed = geological();
        TTModelSection2d &section = *m_w.views().blockSection;
        plot::Chart &chart = visibleChart();
        chart.relayout();
        // Box and display scale come from the block section whichever chart is shown; the
        // logarithmic flag and the picture come from the visible chart.
        const plot::Axis &b = section.bottomAxis();
        const plot::Axis &l = section.leftAxis();
        GeologicalSource source;
        // An axis may run either way, so its limits are sorted: Minimum 0 with Maximum -40 gives
        // zmin -40 and zmax 0.
        source.box = {std::min(b.Minimum, b.Maximum), std::max(b.Minimum, b.Maximum),
                      std::min(l.Minimum, l.Maximum), std::max(l.Minimum, l.Maximum)};
        source.relief = state.survdata.relief;
        source.displayFactor = l.DisplayFactor;
        source.displayOffset = l.DisplayOffset;
        source.logarithmic = chart.leftAxis().Logarithmic;
        // The picture without the boreholes: hidden while it is taken, then shown as they were.
        std::vector<std::pair<plot::ImageItem *, bool>> images;
        // Each item is kept with its own flag, so one that was already hidden stays hidden after
        // the restore.
        std::vector<std::pair<plot::Series *, bool>> series;
        for (BoreholeOverlay *o : {&mesh, &contour, &polygon})
            for (int i = 0; i < o->size(); ++i) {
                if (plot::ImageItem *img = o->image(i)) {
                    images.emplace_back(img, img->active);
                    img->active = false;
                }
                // The casts give both pointers one type for the list; either may be null and is
                // then skipped.
                for (plot::Series *sr : {static_cast<plot::Series *>(o->series(i)),
                                         static_cast<plot::Series *>(o->caption(i))})
                    if (sr) {
                        series.emplace_back(sr, sr->active);
                        sr->active = false;
                    }
            }
        // Must stay between hiding and restoring. A return added in between would leave the
        // boreholes invisible on the charts.
        source.picture = chart.GetAreaBitmap(source.box.xmin, source.box.xmax, source.box.zmin,
                                             source.box.zmax);
        for (auto &[img, on] : images)
            img->active = on;
        for (auto &[sr, on] : series)
            sr->active = on;
        // Corners go point by point, x and z of one and then of the other, while the box lists
        // both x limits before the z limits.
        source.corners = {source.box.xmin, source.box.zmin, source.box.xmax, source.box.zmax};
        ed.TakeModelFromMainWindow(source);
        ed.setBoreholes(state.shownboreholes);
        ed.show();
        ed.raise();
        TPolygonChart &pc = ed.chart();
        // The boreholes are drawn last, when the scale is set and the polygons and lines are
        // rebuilt.
        pc.AdjustScale();
        pc.RebuildShapes();
        pc.RebuildLines();
        ed.DrawBoreholes();
    }

    // "Remove borehole data".
    void remove()
    {
        for (BoreholeOverlay *o : {&mesh, &contour, &polygon})
            o->clear();
        m_w.state().shownboreholes.clear();
        // All three charts are repainted, since each overlay was cleared and not just the one on
        // show.
        for (plot::Chart *c : {static_cast<plot::Chart *>(m_w.views().blockSection),
                               static_cast<plot::Chart *>(m_w.views().contourSection),
                               static_cast<plot::Chart *>(m_w.views().polygonChart)})
            c->update();
    }

    TMainForm &m_w;
    // Null until editor is first called; the window owns the object. The same goes for m_geo and
    // geological.
    BoreholeEditor *m_editor = nullptr;
    GeologicalEditorWindow *m_geo = nullptr;
    std::unique_ptr<GeologicalEditorModel> m_geoModel;
    // Empty by default, and edit then runs the editor with exec.
    std::function<void(BoreholeEditor &)> runEditor;
    BoreholeOverlay mesh, contour, polygon;
    BoreholeFileChooser choose;
    // Not owned here; stays null until SetBoreholeProjection is called.
    ProjectionDialog *projection = nullptr;
    std::function<void(const QString &)> modelLoader;
};

// The holder class has no Q_OBJECT macro, so findChild looks for a QObject by name and the cast
// restores the type. The result is not tested: WireBoreholes must have run for this window.
BoreholeHolder &holderOf(TMainForm &w)
{
    return *static_cast<BoreholeHolder *>(
        w.findChild<QObject *>(QStringLiteral("BoreholeCommands"), Qt::FindDirectChildrenOnly));
}

} // namespace

// Gives a reference to the stored chooser, so that assigning to it replaces the file dialog.
BoreholeFileChooser &boreholeFileChooser(TMainForm &w) { return holderOf(w).choose; }

void SetBoreholeProjection(TMainForm &w, ProjectionDialog *dialog)
{
    holderOf(w).projection = dialog;
}

void SetBoreholeModelLoader(TMainForm &w, std::function<void(const QString &file)> loader)
{
    holderOf(w).modelLoader = std::move(loader);
}

// Creates the editor if it is not there yet, without showing it.
BoreholeEditor &boreholeEditor(TMainForm &w) { return holderOf(w).editor(); }

GeologicalEditorWindow &geologicalEditor(TMainForm &w) { return holderOf(w).geological(); }

void SetBoreholeEditorRunner(TMainForm &w, std::function<void(BoreholeEditor &)> run)
{
    holderOf(w).runEditor = std::move(run);
}

// Values other than Mesh and Contour select the polygon overlay.
BoreholeOverlay &boreholeOverlay(TMainForm &w, BoreholeChart chart)
{
    BoreholeHolder &h = holderOf(w);
    return chart == BoreholeChart::Mesh ? h.mesh : chart == BoreholeChart::Contour ? h.contour : h.polygon;
}

// Charts, commands, menus and section presentation must exist by now, as they are used at once.
// Call it once per window: of two holders with the same name, holderOf would find only one.
void WireBoreholes(TMainForm &w)
{
    auto *holder = new BoreholeHolder(w);
    w.commands().parts().boreholes = holder;
    // The captured pointer stays good because the holder is a child of the window and lives as
    // long.
    w.commands().drawBoreholes = [holder] { holder->Drawc(); };
    // A switch between the block and the contour section shows the boreholes on the chart now
    // shown, once it has drawn its section.
    QObject::connect(w.views().sections, &SectionPresentation::sectionChartChanged, holder,
                     [holder] { holder->Drawc(); }, Qt::QueuedConnection);
    MainMenus &menus = *w.views().menus;
    menus.wire("Loadboreholedata1", [holder] { holder->load(); });
    menus.wire("Setcolumnswidth1", [holder] { holder->setWidth(); });
    menus.wire("Createboreholedata1", [holder] { holder->edit(); });
    menus.wire("Removeboreholedata1", [holder] { holder->remove(); });
    menus.wire("Geologicaleditor1", [holder] { holder->openGeological(); });
}

} // namespace kestrane
