/*
 * Brings in data from other programs, either as the survey itself or as something to compare with
 * it. A table passes through TextImportDialog into a temporary data file, which is then opened or
 * added like any other. A comparison file goes by its extension to a curve on the data graph, to
 * section windows for a layered model, or to section windows for a mesh. The file is read and
 * checked before a window or curve is made, so a bad one leaves the screen as it was. ImportedData
 * belongs to the main window and remembers the current curve, so that a new import or
 * Removeimport1Click can take it away.
 */
#include "app/data_import.h"

#include <QAction>
#include <QCoreApplication>
#include <QDialog>
#include <QFileInfo>
#include <QMenu>
#include <QTemporaryDir>

#include <algorithm>
#include <filesystem>

#include "app/core/settings.h"
#include "app/main_commands.h"
#include "app/main_form.h"
#include "app/main_menu.h"
#include "app/main_window_views.h"
#include "app/model_files.h"
#include "app/project_commands.h"
#include "app/prompter.h"
#include "app/scale_sync.h"
#include "charts/contour/pseudo_section.h"
#include "charts/plot/chart_settings.h"
#include "charts/plot/series.h"
#include "charts/section2d/imported_section.h"
#include "charts/section2d/mesh_section.h"
#include "charts/settings_text.h"
#include "charts/translated_error.h"
#include "io/layers_file.h"
#include "io/model_text.h"
#include "io/ui/text_import_dialog.h"
#include "numerics/file_replace.h"
#include "numerics/ini_file.h"
#include "numerics/number_text.h"
#include "numerics/text_lines.h"
#include "survey/survey_lines.h"
#include "transforms/reduce_to_pole.h"

namespace kestrane {

namespace {

QString translated(const char *text)
{
    // The context must be the same as in the QT_TRANSLATE_NOOP marks below; under another one the
    // lookup fails and Qt returns the source text.
    return QCoreApplication::translate("DataImport", text);
}

std::filesystem::path pathOf(const QString &file)
{
    return std::filesystem::path(file.toStdString());
}

// The colour-bar title of a parameter by its name; empty: the chart's default stays.
QString parameterTitle(const std::string &name)
{
    // Names are compared exactly, case included.
    if (name == "vel" || name == "v")
        return QStringLiteral("<font name=arial>V<font name=arial size=-3>m");
    if (name == "vp")
        return QStringLiteral("<font name=arial>V<font name=arial size=-3>p");
    if (name == "vs")
        return QStringLiteral("<font name=arial>V<font name=arial size=-3>s");
    // In the symbol font the letters s, r, h and c show as the Greek sigma, rho, eta and chi.
    if (name == "grav")
        return QStringLiteral("<font name=symbol>s<font name=arial size=-3>m");
    if (name == "rho")
        return QStringLiteral("<font name=symbol>r<font name=arial size=-3>m");
    if (name == "eta")
        return QStringLiteral("<font name=symbol>h<font name=arial size=-3>m");
    if (name == "mag")
        return QStringLiteral("<font name=symbol>c<font name=arial size=-3>m");
    return {};
}

// What every imported section takes from the main section: the palette with its key colours
// spread evenly, the smooth mode and the axes' display factors.
void styleLikeMain(TMainForm &w, TTModelSection2d &c, bool smooth)
{
    TTModelSection2d &main = *w.views().blockSection;
    c.data().MarginTop = 30;
    // The order matters: the palette is copied, its positions are dropped so that CheckPositions
    // sets new ones, and the colour table is built last because it comes from the palette.
    main.palette.CopyTo(c.palette);
    c.palette.Positions.clear();
    c.palette.CheckPositions();
    c.RebuildColorTable();
    c.view().standalone = true;
    // Any parameter of other software may be shown (resistivities, velocities): the bounds of
    // density and susceptibility do not apply.
    for (MethodValueLimits &limits : c.model().valuelimits.table)
        limits.bounds = {-1e300, 1e300};
    c.leftAxis().DisplayFactor = main.leftAxis().DisplayFactor;
    c.bottomAxis().DisplayFactor = main.bottomAxis().DisplayFactor;
    c.SetSmoothMode(smooth);
    // The colour bar's menu: "Smooth mode" offered, the half-space and cursor values not (the
    // window shows a model it cannot edit).
    if (c.colorbarmenu) {
        const QList<QAction *> bar = c.colorbarmenu->actions();
        // The entries are found by their place in the menu, and 11 is the highest place touched,
        // hence the size test. An entry inserted before them would make these lines act on the
        // wrong ones.
        if (bar.size() > 11) {
            bar[8]->setVisible(false);
            bar[9]->setVisible(false);
            bar[11]->setVisible(true);
        }
    }
}

} // namespace

// The window is the parent, so Qt deletes this object with it. The object name is the key
// importedData() searches for.
ImportedData::ImportedData(TMainForm &w) : QObject(&w), m_w(w)
{
    setObjectName(QStringLiteral("ImportedData"));
}

// WireDataImport must have run for this window, since the result of the search is dereferenced
// without a check.
ImportedData &importedData(TMainForm &w)
{
    return *w.findChild<ImportedData *>(QStringLiteral("ImportedData"), Qt::FindDirectChildrenOnly);
}

// --- observed data from a table --------------------------------------------------------------

void ImportedData::Exportfromtextexcel1Click()
{
    const ModelFileChoice c = modelFileDialog(m_w)(QString(), false);
    if (c.file.isEmpty())
        return;
    TextImportDialog &d = m_w.dialogs().get<TextImportDialog>();
    // The file is loaded before the dialog opens, so a file that cannot be read gives a message
    // and no dialog.
    const Expected<void> loaded = IsSpreadsheetName(c.file.toStdString())
        ? d.LoadSpreadsheet(c.file)
        : d.LoadTextFile(c.file);
    if (!loaded) {
        m_w.prompter().error(TranslatedError(loaded.error()));
        return;
    }
    if (d.exec() != QDialog::Accepted)
        return;
    MainWindowState &st = m_w.state();
    const std::optional<std::string> text = d.WriteImportedData(st.survdata.utmzone);
    if (!text)
        return;
    // The data file goes to a folder of this import's own, removed when the import ends: the
    // program's folder may be read-only or shared by other running copies.
    QTemporaryDir folder;
    if (!folder.isValid()) {
        m_w.prompter().error(
            translated(QT_TRANSLATE_NOOP("DataImport",
                                         "No temporary folder for the imported data: %1"))
                .arg(folder.errorString()));
        return;
    }
    // The folder goes when this method returns, by any path, so whatever opens the file must have
    // finished with it by then.
    const QString file = folder.filePath(QStringLiteral("tmp.gm"));
    if (const Expected<void> written = ReplaceFileContents(pathOf(file), *text); !written) {
        m_w.prompter().error(TranslatedError(written.error()));
        return;
    }
    // The question comes up just when there are lines to add to; an empty survey goes straight to
    // the replacing branch.
    const bool add = !st.survdata.lines.empty()
        && m_w.prompter().askYesNo(
            translated(QT_TRANSLATE_NOOP("DataImport", "Add data to existing project?")));
    if (add) {
        auto *project = m_w.findChild<ProjectCommands *>(QStringLiteral("ProjectCommands"));
        if (!project || !project->addDataFile(file))
            return;
    } else {
        // The imported table replaces the survey: a changed project is offered for saving first,
        // as opening a file does, and Cancel keeps it.
        if (!m_w.AskSave())
            return;
        if (!m_w.commands().OpenData(
                file, QT_TRANSLATE_NOOP("MainMenu", "Import data from text/excel")))
            return;
        m_w.views().blockSection->update();
    }
    // Reached after either way has succeeded. The used components and the derivatives depend on
    // the observations, so they are brought up to date once the new data are in; the earlier
    // returns skip this because nothing was loaded.
    CollectUsedComponents(st.survdata, st.readerstate);
    ClearDerivatives(st.survdata);
}

// --- comparison data ---------------------------------------------------------------------------

void ImportedData::Importdata1Click()
{
    // The main open dialog's filter and folder are not this dialog's: they stay as they were.
    const ModelFileChoice c = modelFileDialog(m_w)(
        translated(QT_TRANSLATE_NOOP("DataImport", "Import data (*.dat *.mod2d *.lay)")), false);
    if (c.file.isEmpty())
        return;
    // The case of the extension does not matter. Anything that is neither "dat" nor contains "lay"
    // is handed to the model reader, which reports text it cannot read.
    const QString ext = QFileInfo(c.file).suffix().toLower();
    if (ext == QLatin1String("dat")) {
        if (Openimportfile(c.file))
            ShowImportSeries(c.file);
    } else if (ext.contains(QLatin1String("lay"))) {
        ShowImportedLayers(c.file);
    } else {
        ImportModelWindow(c.file);
    }
}

bool ImportedData::Openimportfile(const QString &file)
{
    const Expected<std::string> bytes = ReadModelTextBytes(pathOf(file));
    if (!bytes) {
        m_w.prompter().error(TranslatedError(bytes.error()));
        return false;
    }
    // The points are gathered in a local list and moved into importpoints at the end, so a failed
    // import does not disturb the curve on show.
    arofcomplexM points;
    for (std::string_view line : TextLines(*bytes)) {
        const arofdoubleM v = ParseDoubleLine(line);
        // The first two numbers are the position and the value, and the rest of the line is
        // ignored: 12.5, 3 and 7 give the point (12.5, 3). Lines with fewer than two numbers are
        // skipped.
        if (v.size() >= 2)
            points.push_back({v[0], v[1]});
    }
    // A file of fewer than two points leaves the curve there is.
    if (points.size() < 2)
        return false;
    importpoints = std::move(points);
    return true;
}

// Reads the style from the living series, so it has to run before removeSeries.
void ImportedData::saveSeriesSettings()
{
    if (!importseries)
        return;
    IniFile ini(m_w.settingsFile());
    SaveSeriesSettings(ini, kImportedSeriesSettings, *importseries);
    if (const Expected<void> saved = ini.save(); !saved)
        m_w.prompter().error(TranslatedError(saved.error()));
}

void ImportedData::ShowImportSeries(const QString &file)
{
    TPseudoSection2d &graph = *m_w.views().dataGraph;
    // There is one imported curve at a time. The old one's style is saved before it goes, and the
    // new one loads it below, so changes made by the user carry over.
    if (importseries) {
        saveSeriesSettings();
        graph.data().removeSeries(importseries);
        importseries = nullptr;
    }
    auto *s = graph.data().addSeries<plot::LineSeries>();
    s->active = m_w.common().DataPlotType == 1;
    s->pointer.visible = true;
    s->pointer.style = plot::PointerStyle::Circle;
    s->pointer.color = plot::kColorWhite;
    s->color = 0x0000FF; // red
    s->marks.visible = true;
    s->marks.style = plot::MarksStyle::Label;
    s->marks.transparent = true;
    s->marks.font.color = plot::kColorBlack;
    s->marks.pen.visible = false;
    s->marks.arrowLength = 0;
    s->title = QStringLiteral("Import");
    s->showInLegend = false;
    s->vertAxis = plot::AxisSide::Right;
    // The defaults are recorded from the styling above, and the saved settings are then laid over
    // them. In the other order the saved style would be taken for the default.
    StoreDefaults(*s);
    LoadSeriesSettings(IniFile(m_w.settingsFile()), kImportedSeriesSettings, *s);
    importseries = s;
    // The file name labels the last point alone: with three points, the one at i = 2. Comparing i
    // + 1 with the size avoids subtracting from an unsigned zero.
    for (std::size_t i = 0; i < importpoints.size(); ++i)
        s->addXY(importpoints[i].re, importpoints[i].im,
                 i + 1 == importpoints.size() ? QFileInfo(file).fileName() : QString());
    graph.update();
}

void ImportedData::ImportModelWindow(const QString &file)
{
    const Expected<std::string> bytes = ReadModelTextBytes(pathOf(file));
    if (!bytes) {
        m_w.prompter().error(TranslatedError(bytes.error()));
        return;
    }
    TTModelSection2d &main = *m_w.views().blockSection;
    Mod2dReading r;
    // The reading starts out with the main section's topocoef and display offset.
    r.topocoef = m_w.state().mesh.topocoef;
    r.topoShift = main.leftAxis().DisplayOffset;
    if (const Expected<void> read = loadmodeltextformat(*bytes, r); !read) {
        m_w.prompter().error(TranslatedError(read.error()));
        return;
    }
    // Units are converted before the mesh check and before the outline and relief are worked out,
    // so all of them use the converted numbers.
    ConvertModelUnits(r);
    if (const Expected<void> mesh = CheckModelMesh(r); !mesh) {
        m_w.prompter().error(TranslatedError(mesh.error()));
        return;
    }
    arofcomplexM outline = r.cutting;
    // Outline and relief are brought to the same sign and origin. With a shift of 100, an outline
    // depth of 5 becomes -(5 + 100) = -105, and a relief of 5 becomes -100 - 5 = -105 as well.
    for (complexM &p : outline)
        p.im = -(p.im + r.topoShift);
    arofcomplexM relief;
    // The shorter of the two lists ends the loop, so a missing relief value is not read.
    for (std::size_t j = 0; j < r.xnodes.size() && j < r.relief.size(); ++j)
        relief.push_back({r.xnodes[j], -r.topoShift - r.relief[j]});
    const QString caption = QFileInfo(file).fileName();
    // Each parameter with values gets a window of its own; they all share the caption, mesh and
    // outline.
    for (int i = 0; i < r.paramCount && std::size_t(i) < r.grids.size(); ++i) {
        if (r.grids[std::size_t(i)].empty())
            continue;
        ImportedSectionWindow *form = NewImportedSection(m_w, caption);
        form->outline = outline;
        TTModelSection2d &c = *form->TModelSection2d1;
        // The lists of flags, names and ranges may be shorter than the number of parameters. A
        // parameter without an entry is shown on a linear scale, under the default title and with
        // the range 0 to 1.
        const bool log = std::size_t(i) < r.islog.size() && r.islog[std::size_t(i)];
        const std::string name = std::size_t(i) < r.names.size() ? r.names[std::size_t(i)] : "";
        if (const QString title = parameterTitle(name); !title.isEmpty())
            c.colorbartitle = title;
        styleLikeMain(m_w, c, main.smoothmode);
        c.leftAxis().DisplayOffset = r.topoShift;
        MeshModel &m = c.model();
        m.topocoef = r.topocoef;
        m.halfspace = 0.0;
        c.SetMesh(r.xnodes, r.znodes, relief, 0.0);
        // The window shows a single parameter, so its grid goes to place 0 whatever its number in
        // the file. It is put in after SetMesh has set up the model.
        if (!m.grids.empty())
            m.grids[0] = r.grids[std::size_t(i)];
        const complexM range = std::size_t(i) < r.ranges.size() ? r.ranges[std::size_t(i)]
                                                                 : complexM {0, 1};
        // The range keeps the low end in re and the high end in im, while SetRange takes the high
        // end first.
        c.SetRange(1, range.im, range.re);
        c.SetScaleType(log ? 1 : 0);
        c.Redraw();
        form->showCentred();
    }
}

void ImportedData::ShowImportedLayers(const QString &file)
{
    const Expected<std::string> bytes = ReadLayersFileBytes(pathOf(file));
    if (!bytes) {
        m_w.prompter().error(TranslatedError(bytes.error()));
        return;
    }
    const std::optional<ImportedLayers> read = ReadImportLayers(*bytes);
    // The top boundary supplies the x nodes, and two points are the least that span a section.
    if (!read || read->layers.empty() || read->layers.front().boundary.size() < 2)
        return;
    const QString caption = QFileInfo(file).fileName();
    const layer &top = read->layers.front();
    arofdoubleM xnodes;
    arofcomplexM relief;
    double highest = top.boundary.front().im;
    for (const complexM &b : top.boundary) {
        xnodes.push_back(b.re);
        relief.push_back({b.re, -read->topoShift - b.im});
        highest = std::max(highest, b.im);
    }
    // With 10 and 30 on the top boundary and the bottom at 200, highest is 30, the depth is 170
    // and the nodes are 0, 85 and 170. The layers themselves carry the values, so three nodes are
    // enough.
    const double depth = read->bottom - highest;
    const arofdoubleM znodes = {0.0, depth / 2, depth};
    for (int k = 0; k < kLayerParamKinds; ++k) {
        const std::string &name = read->names[std::size_t(k)];
        // An empty name means there is nothing to show for this kind, so no window opens.
        if (name.empty())
            continue;
        ImportedSectionWindow *form = NewImportedSection(m_w, caption);
        TTModelSection2d &c = *form->TModelSection2d1;
        // In a layers file "vp" takes the title of a plain velocity. A name without a symbol of
        // its own is written out as the title.
        QString title = parameterTitle(name == "vp" ? std::string("vel") : name);
        if (title.isEmpty())
            title = QStringLiteral("<font name=arial>%1<font name=arial size=-3>m")
                        .arg(QString::fromStdString(name));
        c.colorbartitle = title;
        styleLikeMain(m_w, c, true);
        c.palette.Stepped = false;
        // styleLikeMain built the table with the stepping copied from the main section, so it has
        // to be built again after Stepped changes.
        c.RebuildColorTable();
        c.showmesh = false;
        c.showborders = false;
        c.leftAxis().DisplayOffset = read->topoShift;
        MeshModel &m = c.model();
        m.topocoef = 0.0;
        m.halfspace = 1.0;
        // The window shows kind k as the layers' first kind.
        alayers shown = read->layers;
        // The changes are made to a copy, because the next kind needs the original parameters
        // again. The fixed flags and node count are set to the length of the copied values, so the
        // three agree.
        for (layer &l : shown) {
            l.params[0] = l.params[std::size_t(k)];
            l.paramfixed[0].assign(l.params[0].size(), false);
            l.nodecount = int(l.params[0].size());
        }
        c.SetMesh(xnodes, znodes, relief, 1.0);
        m.layers = std::move(shown);
        m.zbottom = read->bottom;
        m.layered = true;
        // The colour range spans the kind's values ("Automatic").
        double lo = 0, hi = 0;
        bool any = false;
        for (const layer &l : m.layers)
            for (double v : l.params[0]) {
                // The first value sets both ends, so the starting zeros do not count: 3 and 7 give
                // the range 3 to 7, not 0 to 7.
                lo = any ? std::min(lo, v) : v;
                hi = any ? std::max(hi, v) : v;
                any = true;
            }
        // A colour scale needs a width. If all values are 5 the range becomes 4 to 6, and with no
        // values at all it is 0 to 1.
        if (!any || hi <= lo) {
            lo = any ? lo - 1 : 0;
            hi = any ? hi + 1 : 1;
        }
        c.SetRange(1, hi, lo);
        // Scale type 1 is the logarithmic one, used here for "rho" alone.
        c.SetScaleType(name == "rho" ? 1 : 0);
        c.Redraw();
        form->showCentred();
    }
}

void ImportedData::Removeimport1Click()
{
    // Nothing is taken away before the first calculation.
    if (!m_w.state().modelchanged)
        return;
    if (importseries) {
        saveSeriesSettings();
        m_w.views().dataGraph->data().removeSeries(importseries);
        importseries = nullptr;
        m_w.views().dataGraph->update();
    }
    // Stands outside the test for the curve, so imported windows are closed even when no curve was
    // imported.
    RemoveImportedSections(m_w);
}

void WireDataImport(TMainForm &w)
{
    // The window owns the new object through its constructor, so the handlers can keep the plain
    // pointer and nothing here has to delete it.
    auto *d = new ImportedData(w);
    MainMenus &menus = *w.views().menus;
    menus.wire("Exportfromtextexcel1", [d] { d->Exportfromtextexcel1Click(); });
    menus.wire("Importdata1", [d] { d->Importdata1Click(); });
    menus.wire("Removeimport1", [d] { d->Removeimport1Click(); });
}

} // namespace kestrane
