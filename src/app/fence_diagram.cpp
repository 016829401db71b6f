/*
 * Shows the survey's lines as sections in a 3D window and takes edited plan polylines back into
 * the survey. Each opening rebuilds the viewer's rows from the lines that have cell values, sets
 * up the window's controls, gathers boreholes and runs the window modally; the polylines are then
 * copied back through the line index stored in each row. The viewer state belongs to the main form
 * and is shared by the window, the multi-section view and the row builder. The wiring step gives
 * the window callbacks for survey data, file dialogs, map pictures, messages and printing, so it
 * has to run before the menu command is used.
 */
#include "app/fence_diagram.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QFileDialog>

#include <algorithm>

#include "app/dialog_hub.h"
#include "app/graphics_map_wiring.h"
#include "app/main_commands.h"
#include "app/main_form.h"
#include "app/main_menu.h"
#include "app/main_window_views.h"
#include "app/map_services_wiring.h"
#include "app/project_commands.h"
#include "app/prompter.h"
#include "app/section_windows.h"
#include "charts/contour/pseudo_section.h"
#include "charts/info_dialog.h"
#include "charts/plot/panel_preview.h"
#include "charts/translated_error.h"
#include "interp/main_window_state.h"
#include "io/ui/map_transport.h"
#include "numerics/ini_file.h"
#include "numerics/interpolation.h"
#include "views/sect3d.h"
#include "views/ui/chart3d.h"
#include "views/ui/sect3d_window.h"

namespace kestrane {

namespace {

// The context must stay equal to the one in the QT_TRANSLATE_NOOP marks of this file, because Qt
// looks a text up by context and source together.
QString ftr(const char *text)
{
    return QCoreApplication::translate("kestrane::FenceDiagram", text);
}

// One filled value set is enough: a line with gravity cells only still gets a row, with its other
// parameter empty.
bool hasGrid(const tlinesd &line)
{
    return !line.cellvalues[0].empty() || !line.cellvalues[1].empty();
}

// The window comes from the dialog hub and outlives this call, so its mode, viewer and pane
// visibility are set anew on each run.
void multiSections(TMainForm &w, Sect3dState &viewer)
{
    BufferSectionsWindow &window = w.dialogs().get<BufferSectionsWindow>();
    window.mode = BufferSectionsWindow::LinesSections;
    window.viewer = &viewer;
    for (TPseudoSection2d *pane : window.panes)
        pane->setVisible(false);
    window.ShowLineSections(1);
    window.exec();
    // The pointer is only good for the modal run; clearing it keeps the window from holding on to
    // a viewer between runs.
    window.viewer = nullptr;
}

} // namespace

// Both panels are described in code first, then the stored layout is loaded over them. The layout
// is saved again when the dialog ends, whatever way it was closed, since the result of exec is not
// looked at.
void PreviewFence(TMainForm &w, Sect3dWindow &viewer)
{
    InfoDialog &info = w.dialogs().get<InfoDialog>();
    plot::ChartPreview preview(info.pictures, info.questions, &viewer);
    preview.setWindowTitle(ftr(QT_TRANSLATE_NOOP("kestrane::FenceDiagram", "Print preview")));
    plot::PanelPreviewPage &page = preview.page();
    page.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Landscape, QMarginsF()));
    // The 3D chart as drawn on the screen, stretched over its place.
    plot::PreviewPanel &chart = page.addPanel();
    chart.name = viewer.windowTitle();
    chart.PanelNumber = 0;
    chart.IsPicture = true;
    chart.StretchPicture = true;
    // Only a chart that was shown has a picture (and an OpenGL context) to give.
    const QImage shot = viewer.view3d->isVisible() ? viewer.view3d->grabFramebuffer() : QImage();
    chart.Picture = shot;
    // The screen page draws a picture panel at the picture's own size: the screen-sized shot
    // would run over the panel and off the page. It prints as a chart does, filling its place
    // without keeping its proportions, on the screen page as on paper.
    chart.OnBeforePicture = [shot](plot::PreviewPanel &p) {
        // Scaling starts from the captured shot each time, not from the panel's last picture, so
        // repeated painting does not add up blur. A 1600 x 900 shot in a 1000 x 1000 place becomes
        // 1000 x 1000. Without a shot or a place the picture is left as it was.
        if (!shot.isNull() && !p.PagePlacement.isEmpty())
            p.Picture = shot.scaled(p.PagePlacement.size(), Qt::IgnoreAspectRatio,
                                    Qt::SmoothTransformation);
    };
    chart.margins = {5, 20, 5, 25};
    plot::PreviewPanel &table = page.addPanel();
    table.PanelNumber = kInfoTablePanel;
    table.PanelKind = plot::kPanelTable;
    table.IsPicture = true;
    table.margins = {1, 85, 1, 1};
    table.OnBeforePicture = [&info](plot::PreviewPanel &p) { info.PaintInfoPanel(p); };
    // The table is painted from the info dialog's current content, so after an edit a repaint of
    // the page is enough.
    table.OnTableEdit = [&info, &page](plot::PreviewPanel &) {
        info.EditInfo();
        page.update();
    };
    IniFile layouts(w.settingsFile());
    page.LoadPanels(layouts, kFencePreviewKey);
    page.update();
    preview.setWindowState(preview.windowState() | Qt::WindowMaximized);
    preview.exec();
    page.SavePanels(layouts, kFencePreviewKey);
    // A failed save is only reported; the preview has already ended and nothing is rolled back.
    if (auto saved = layouts.save(); !saved)
        w.prompter().error(TranslatedError(saved.error()));
}

// Rebuilds the rows from the survey. Row 0 is not a survey line; rows from 1 on are, and
// ReturnFencePolylines relies on that split.
void FillFenceRows(const survey &s, Sect3dState &viewer)
{
    // The index matches the order in which FenceDiagramClick fills the parameter combo: 0 for
    // gravity, 1 for magnetics.
    viewer.activeparam = s.method == kMagnetics ? 1 : 0;
    viewer.paramlog[0] = false;
    viewer.paramlog[1] = false;
    // Keeps row 0, or creates it when the list is empty, and drops the line rows of the previous
    // opening so that they do not pile up.
    viewer.rows.resize(1);
    for (std::size_t i = 0; i < s.lines.size(); ++i) {
        const tlinesd &line = s.lines[i];
        if (!hasGrid(line))
            continue;
        fdata row;
        row.nodes = line.nodes;
        row.polygons = line.polygons;
        row.layers = line.layers;
        row.xnodes = line.xnodes;
        row.znodes = line.znodes;
        row.relief = line.relief;
        row.topocoef = line.topocoefficient;
        row.params = {line.cellvalues[0], line.cellvalues[1]};
        row.rowkind = 0;
        // A line without a plan polyline is laid straight along the first axis between its end
        // nodes: nodes from 0 to 500 give (0, 0) to (500, 0). With no nodes either, the polyline
        // stays empty.
        if (!line.polyline.empty())
            row.polyline = line.polyline;
        else if (!line.xnodes.empty())
            row.polyline = {{line.xnodes.front(), 0.0}, {line.xnodes.back(), 0.0}};
        // The sign is turned in the row's copy only; the survey line is const here and keeps its
        // own relief.
        for (complexM &p : row.relief)
            p.im = -p.im;
        row.visible = true;
        // The way back to the survey: the row number cannot serve for this because lines may have
        // been skipped.
        row.surveyline = int(i);
        viewer.rows.push_back(std::move(row));
        const int r = int(viewer.rows.size()) - 1;
        // Both calls find the row by its index, so it must already be in the list. The local row
        // has been moved from and must not be used from here on.
        viewer.PrepareLine(r);
        viewer.BuildLineMesh(r);
    }
}

// Copies the polylines back into a survey that is not areal. There is no comparison with the
// earlier polyline, so a straight default made by FillFenceRows is stored as well.
void ReturnFencePolylines(survey &s, const Sect3dState &viewer)
{
    if (s.areal)
        return;
    for (std::size_t r = 1; r < viewer.rows.size(); ++r) {
        const fdata &row = viewer.rows[r];
        // The index may be negative or past the end of the lines, and fewer than two points do not
        // make a line; such rows leave the survey as it is.
        if (row.surveyline < 0 || std::size_t(row.surveyline) >= s.lines.size()
            || row.polyline.size() < 2)
            continue;
        s.lines[std::size_t(row.surveyline)].polyline = row.polyline;
    }
}

// Returns copies of the boreholes of all lines, with missing plan coordinates and elevations
// filled in where the line allows it. The survey's own boreholes keep their missing values.
arcar CollectViewerBoreholes(const survey &s)
{
    arcar all;
    for (const tlinesd &line : s.lines) {
        for (carotagedata b : line.boreholes) {
            // One missing coordinate is enough for both to be replaced, so a point never mixes a
            // given coordinate with a calculated one.
            if ((isMissing(b.planx) || isMissing(b.plany)) && line.xnodes.size() >= 2) {
                const double span = line.xnodes.back() - line.xnodes.front();
                // The position becomes a fraction of the node range: nodes from 100 to 500 and
                // position 200 give (200 - 100) / 400 = 0.25. It is not clamped, so a borehole
                // outside the nodes gives a value below 0 or above 1. A zero span gives 0 instead
                // of a division by zero.
                const double t = span != 0.0 ? (b.position - line.xnodes.front()) / span : 0.0;
                arofcomplexM polyline = line.polyline;
                // The same straight default as in FillFenceRows, so boreholes and sections agree
                // in plan.
                if (polyline.empty())
                    polyline = {{line.xnodes.front(), 0.0}, {line.xnodes.back(), 0.0}};
                const complexM p = PointAlongLine(polyline, t);
                b.planx = p.re;
                b.plany = p.im;
            }
            // Interpolated from the survey's relief with its original sign, not the turned one
            // held by the viewer rows. Without relief the elevation stays missing.
            if (isMissing(b.planz) && !line.relief.empty())
                b.planz = InterpPoints(line.relief, b.position);
            all.push_back(std::move(b));
        }
    }
    return all;
}

void FenceDiagramClick(TMainForm &w)
{
    // The rows are read from the survey's line list, so the active line is stored before they are
    // built.
    if (auto *p = w.findChild<ProjectCommands *>(QStringLiteral("ProjectCommands")))
        p->storeActiveLine();
    survey &s = w.state().survdata;
    Sect3dState &viewer = w.sect3d();
    Sect3dWindow &window = w.dialogs().get<Sect3dWindow>(viewer);
    FillFenceRows(s, viewer);
    window.FillLinesTable();
    // The window is reused between openings; without clearing, each one would add the two names
    // again.
    window.parameterCombo->clear();
    window.parameterCombo->addItems({ftr(QT_TRANSLATE_NOOP("kestrane::FenceDiagram", "Gravity")),
                                ftr(QT_TRANSLATE_NOOP("kestrane::FenceDiagram", "Magnetic"))});
    window.parameterCombo->setCurrentIndex(viewer.activeparam);
    window.parameterCombo->setVisible(true);
    viewer.activeparam = window.parameterCombo->currentIndex();
    // Extents and colour limits come after the rows and the active parameter are settled, and
    // before the plan and the slice are drawn.
    viewer.ComputeExtents();
    viewer.AutoColorLimits();
    window.DrawLinesPlan(-1);
    window.ApplyAxisScales();
    window.RebuildSlice();
    window.viewerboreholes = CollectViewerBoreholes(s);
    // The call returns when the user closes the window, so the polylines copied back next are the
    // final ones.
    window.exec();
    ReturnFencePolylines(s, viewer);
}

QString RememberedHandOverFolder(TMainForm &w)
{
    return QString::fromStdString(
        IniFile(w.settingsFile()).readString(kFenceSettingsSection, kHandOverFolderKey));
}

void RememberHandOverFolder(TMainForm &w, const QString &folder)
{
    IniFile settings(w.settingsFile());
    settings.writeString(kFenceSettingsSection, kHandOverFolderKey, folder.toStdString());
    if (auto saved = settings.save(); !saved)
        w.prompter().error(TranslatedError(saved.error()));
}

// The callbacks hold the main form and the window by reference, so both must outlive them. Survey
// values such as the zone are read when a callback runs, not when it is installed.
void WireFenceDiagram(TMainForm &w)
{
    Sect3dWindow &window = w.dialogs().get<Sect3dWindow>(w.sect3d());
    window.setWindowState(window.windowState() | Qt::WindowMaximized);
    window.arealData = [&w] { return w.state().survdata.areal; };
    window.multiSections = [&w] { multiSections(w, w.sect3d()); };
    window.printPreview = [&w, &window] { PreviewFence(w, window); };
    window.chooseBoreholeFile = [&window] {
        return QFileDialog::getOpenFileName(
            &window, ftr(QT_TRANSLATE_NOOP("kestrane::FenceDiagram", "Boreholes")), {},
            ftr(QT_TRANSLATE_NOOP("kestrane::FenceDiagram", "Boreholes"))
                + QStringLiteral(" (*.crt)"));
    };
    window.chooseProjectFile = [&window] {
        return QFileDialog::getOpenFileName(
            &window, ftr(QT_TRANSLATE_NOOP("kestrane::FenceDiagram", "Open data")), {},
            ftr(QT_TRANSLATE_NOOP("kestrane::FenceDiagram", "Project file"))
                + QStringLiteral(" (*.prj)"));
    };
    // The type works both ways: it comes in as the index of the filter to preselect and goes out
    // as the index of the one chosen. On cancel the result is empty and the type is untouched.
    window.chooseDataFile = [&window](const QString &preset, int &type) {
        QFileDialog d(&window, ftr(QT_TRANSLATE_NOOP("kestrane::FenceDiagram", "Save data")));
        d.setOption(QFileDialog::DontUseNativeDialog);
        d.setAcceptMode(QFileDialog::AcceptSave);
        // The order is part of the contract, since the index is the type handed back. Two entries
        // share *.dat, so the extension alone could not tell them apart.
        const QStringList filters = {
            ftr(QT_TRANSLATE_NOOP("kestrane::FenceDiagram", "Project file"))
                + QStringLiteral(" (*.prj)"),
            ftr(QT_TRANSLATE_NOOP("kestrane::FenceDiagram", "XY plane"))
                + QStringLiteral(" (*.dat)"),
            ftr(QT_TRANSLATE_NOOP("kestrane::FenceDiagram", "Voxler 3d grid"))
                + QStringLiteral(" (*.dat)"),
            ftr(QT_TRANSLATE_NOOP("kestrane::FenceDiagram", "kml files"))
                + QStringLiteral(" (*.kml)")};
        d.setNameFilters(filters);
        if (type >= 0 && type < filters.size())
            d.selectNameFilter(filters[type]);
        if (!preset.isEmpty())
            d.selectFile(preset);
        if (d.exec() != QDialog::Accepted || d.selectedFiles().isEmpty())
            return QString();
        // A filter text not found in the list gives -1, which is raised to 0, the project file.
        type = std::max(0, int(filters.indexOf(d.selectedNameFilter())));
        return d.selectedFiles().front();
    };
    window.chooseHandOverFolder = [&window](const QString &preset) {
        return QFileDialog::getExistingDirectory(
            &window,
            ftr(QT_TRANSLATE_NOOP("kestrane::FenceDiagram", "Folder for the Surfer files")), preset);
    };
    window.handOverFolder = RememberedHandOverFolder(w);
    window.rememberHandOverFolder = [&w](const QString &folder) { RememberHandOverFolder(w, folder); };
    // The aerial callback holds a shared pointer by value, which keeps the request object alive
    // after this function returns.
    auto requests = std::make_shared<MapRequests>(&w);
    window.askZone = [&w](int zone) {
        UtmZoneDialog &d = w.dialogs().get<UtmZoneDialog>();
        const int chosen = AskUtmZone(d, zone);
        return std::make_pair(chosen, d.kilometresCheck->isChecked());
    };
    window.zone = [&w] { return w.state().survdata.utmzone; };
    window.setZone = [&w](int zone) { w.state().survdata.utmzone = zone; };
    window.fetchAerial = [&w, requests](int width, int height, int zone, double x1, double y1,
                                        double x2, double y2) {
        return FetchAerialPicture(w, *requests, width, height, zone, x1, y1, x2, y2);
    };
    window.graphicsMap = [&w] { return GraphicsMapWindow(w); };
    window.showMessage = [&w](const QString &text) { w.prompter().inform(text); };
    window.showError = [&w](const QString &text) { w.prompter().error(text); };
    w.views().menus->wire("N3Dsections1", [&w] { FenceDiagramClick(w); });
}

} // namespace kestrane
