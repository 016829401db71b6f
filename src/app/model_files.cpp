/*
 * Carries out the model-file commands of the main window's menus: each asks for a file through one
 * shared dialog function, then either turns the window's state into text and writes it, or reads a
 * file and puts its values into the mesh, the selection or the polygon chart. WireModelFiles must
 * run first, because it creates the object that holds the dialog function and binds the menu
 * items. Reading and writing return Expected values, and failures go to the window's prompter. An
 * empty file name means the user cancelled, and the command ends before touching the model.
 * Commands bound through unlessInverting do nothing while an inversion runs.
 */
#include "app/model_files.h"

#include <QAction>
#include <QComboBox>
#include <QCoreApplication>
#include <QFileDialog>
#include <QFileInfo>
#include <QLineEdit>

#include <memory>

#include "app/borehole_wiring.h"
#include "app/data_graphs.h"
#include "app/inversion_menus.h"
#include "app/main_commands.h"
#include "app/main_form.h"
#include "app/main_menu.h"
#include "app/main_window_views.h"
#include "app/polygon_drawing.h"
#include "app/project_commands.h"
#include "app/prompter.h"
#include "app/section_presentation.h"
#include "app/small_dialogs.h"
#include "charts/contour/pseudo_section.h"
#include "charts/plot/series.h"
#include "charts/polygon/polygon_chart.h"
#include "charts/section2d/mesh_section.h"
#include "charts/translated_error.h"
#include "interp/borehole_command.h"
#include "io/model_text.h"
#include "io/ui/data_projection_dialog.h"
#include "numerics/file_replace.h"
#include "numerics/interpolation.h"
#include "numerics/number_text.h"
#include "survey/data_projection.h"

namespace kestrane {

namespace {

// The text arrives as a variable, so the callers wrap their literals in QT_TRANSLATE_NOOP with the
// same "ModelFiles" context; without it the translation tools would not collect them.
QString translated(const char *text)
{
    return QCoreApplication::translate("ModelFiles", text);
}

// Keeps the dialog function per window instead of in a global. As a QObject child of the window it
// is deleted along with it. The class has no Q_OBJECT macro, so a typed findChild cannot tell it
// from other QObjects: the object name is what identifies it, and must stay unique among the
// window's direct children.
class ModelFilesHolder : public QObject
{
public:
    explicit ModelFilesHolder(TMainForm &w) : QObject(&w), m_w(w)
    {
        setObjectName(QStringLiteral("ModelFiles"));
        // The default dialog. It may capture the window by reference because the holder is that
        // window's child and does not outlive it.
        dialog = [&w](const QString &filters, bool save) {
            ModelFileChoice c;
            QString selected;
            c.file = save
                ? QFileDialog::getSaveFileName(&w, QString(), QString(), filters, &selected)
                : QFileDialog::getOpenFileName(&w, QString(), QString(), filters, &selected);
            // The filter is returned as its position in the ";;" list: with "MOD1D...;;MOD2D..."
            // the second choice gives 1. An unknown or empty selection gives -1, raised to 0.
            // Callers branch on this number, so reordering a filter string changes which format is
            // used.
            c.filter = std::max<int>(0, int(filters.split(QStringLiteral(";;")).indexOf(selected)));
            return c;
        };
    }
    TMainForm &m_w;
    // Replaceable through modelFileDialog. A replacement must return an empty file for a cancelled
    // choice and a zero-based filter index.
    ModelFileDialog dialog;
};

// Dereferences the lookup directly, so it may be called only after WireModelFiles has created the
// holder for this window.
ModelFilesHolder &holderOf(TMainForm &w)
{
    return *w.findChild<ModelFilesHolder *>(QStringLiteral("ModelFiles"),
                                            Qt::FindDirectChildrenOnly);
}

// Returns null when the active index is negative or past the end of the list, so callers have to
// test it. The pointer leads into the survey's own list and must not be kept across changes to
// that list.
tlinesd *activeLine(TMainForm &w)
{
    survey &s = w.state().survdata;
    if (s.activeline < 0 || std::size_t(s.activeline) >= s.lines.size())
        return nullptr;
    return &s.lines[std::size_t(s.activeline)];
}

// Shows the error if there is one and passes success on, so that a caller can write "if
// (!report(...)) return".
bool report(TMainForm &w, const Expected<void> &done)
{
    if (!done)
        w.prompter().error(TranslatedError(done.error()));
    return bool(done);
}

Expected<void> writeText(const std::filesystem::path &file, const std::string &bytes)
{
    return ReplaceFileContents(file, bytes);
}

std::filesystem::path pathOf(const QString &file)
{
    return std::filesystem::path(file.toStdString());
}

// Compares only the last suffix, in lower case and by containment: "a.MOD2D" holds "mod2d", while
// "a.mod2d.txt" does not. The part looked for must itself be lower case.
bool extensionHolds(const QString &file, const QString &part)
{
    return QFileInfo(file).suffix().toLower().contains(part);
}

// --- MOD2D and MOD1D ---------------------------------------------------------------------------

void saveModelText(TMainForm &w)
{
    // The order of the filters matters: position 0 takes the 1D branch below, position 1 falls
    // through to the 2D writer.
    const ModelFileChoice c = holderOf(w).dialog(
        translated(QT_TRANSLATE_NOOP("ModelFiles", "MOD1D file (*.mod1d);;MOD2D file (*.mod2d)")),
        true);
    if (c.file.isEmpty())
        return;
    MainWindowState &state = w.state();
    const int method = state.survdata.method;
    SectionPresentation &sections = *w.views().sections;
    sections.StorePalette();
    sections.Savefieldcol(method);
    // The line is stored before it is fetched below, because the 2D writer takes grids, limits and
    // flags from the line record and not from the mesh. The other order could write values from
    // before the store.
    if (auto *p = w.findChild<ProjectCommands *>(QStringLiteral("ProjectCommands")))
        p->storeActiveLine();
    const tlinesd *line = activeLine(w);
    const MeshModel &mesh = state.mesh;
    if (c.filter == 0) {
        bool ok = false;
        const QString answer = w.prompter().inputText(
            translated(QT_TRANSLATE_NOOP("ModelFiles", "Number of 1D models")), QString(),
            QStringLiteral("5"), &ok);
        if (!ok)
            return;
        // Cancelling the prompt ends quietly, while a count that is not accepted is reported. Both
        // happen before anything is written.
        const std::optional<int> count = SoundingCount(answer.trimmed().toStdString());
        if (!count) {
            w.prompter().error(
                translated(QT_TRANSLATE_NOOP(
                               "ModelFiles",
                               "The number of 1D models must be a whole number from 1 to %1."))
                    .arg(kMaxSoundings));
            return;
        }
        Mod1dWriteInput in;
        in.programName =
            QFileInfo(QCoreApplication::applicationFilePath()).fileName().toStdString();
        in.xnodes = mesh.xnodes;
        in.znodes = mesh.znodes;
        in.relief = mesh.relief;
        in.hasgrav = line && line->hasgrav;
        in.hasmag = line && line->hasmag;
        // The first mesh grid belongs to the current method and secondgrid to the other one. With
        // method 1, mag gets grids[0] and grav gets secondgrid; otherwise it is the reverse. With
        // no grids at all, secondgrid stands in for both.
        const ararofdoubleM &current = mesh.grids.empty() ? mesh.secondgrid : mesh.grids[0];
        (method == 1 ? in.mag : in.grav) = current;
        (method == 1 ? in.grav : in.mag) = mesh.secondgrid;
        // Plan coordinates need at least two polyline points and two x nodes to map a distance
        // between; otherwise planPoint stays unset. The function holds copies of the polyline and
        // the end distances, so it does not depend on the line or mesh afterwards.
        if (line && line->polyline.size() >= 2 && mesh.xnodes.size() >= 2) {
            const arofcomplexM polyline = line->polyline;
            const double x0 = mesh.xnodes.front(), xn = mesh.xnodes.back();
            in.planPoint = [polyline, x0, xn](double x) {
                return LinePosToXY(polyline, x0, xn, x);
            };
        }
        report(w, writeText(WithExtension(pathOf(c.file), ".mod1d"), Mod1dText(in, *count)));
        return;
    }
    Mod2dWriteInput in;
    // Without an active line these fields keep their defaults, and the mesh part is still filled
    // in.
    if (line) {
        in.geocoords = line->geocoords;
        in.hasgrav = line->hasgrav;
        in.hasmag = line->hasmag;
        in.grids = line->cellvalues;
        in.limits = line->celllimits;
    }
    in.topocoef = mesh.topocoef;
    in.xnodes = mesh.xnodes;
    in.znodes = mesh.znodes;
    in.relief = mesh.relief;
    // The display offset travels with the model, since loadModelAndMesh needs it to turn the
    // relief values back into levels.
    in.topoShift = w.views().blockSection->leftAxis().DisplayOffset;
    in.ranges = state.survdata.valuerange;
    report(w, writeText(WithExtension(pathOf(c.file), ".mod2d"), Mod2dText(in)));
}

// Returns nothing after the error has already been shown, so callers simply stop. On success the
// values have been through the unit conversion, which callers must not repeat.
std::optional<Mod2dReading> readMod2d(TMainForm &w, const QString &file)
{
    const Expected<std::string> bytes = ReadModelTextBytes(pathOf(file));
    if (!bytes) {
        w.prompter().error(TranslatedError(bytes.error()));
        return std::nullopt;
    }
    Mod2dReading r;
    // Preset with the window's present values, so that whatever the parser leaves untouched keeps
    // the current setting.
    r.topocoef = w.state().mesh.topocoef;
    r.topoShift = w.views().blockSection->leftAxis().DisplayOffset;
    if (!report(w, loadmodeltextformat(*bytes, r)))
        return std::nullopt;
    ConvertModelUnits(r);
    return r;
}

// Replaces the active line's mesh, relief and both grids by the file's.
void loadModelAndMesh(TMainForm &w, const Mod2dReading &r)
{
    // Checked before the first assignment, so a rejected file leaves the current model as it was.
    // The relief loop below also indexes xnodes by relief position, so there must be at least as
    // many x nodes as relief values.
    if (!report(w, CheckModelMesh(r)))
        return;
    MainWindowState &state = w.state();
    MeshModel &mesh = state.mesh;
    survey &s = state.survdata;
    const int method = s.method;
    TTModelSection2d &section = *w.views().blockSection;
    section.leftAxis().DisplayOffset = r.topoShift;
    // Relief values are counted down from the top level. With a topoShift of -100 the top is 100,
    // and a relief value of 5 becomes a level of 95.
    const double top = -r.topoShift;
    arofcomplexM relief;
    for (std::size_t i = 0; i < r.relief.size(); ++i)
        relief.push_back({r.xnodes[i], top - r.relief[i]});
    // The same relief goes to the survey, the active line and the mesh; the three copies have to
    // agree.
    s.relief = relief;
    mesh.topocoef = r.topocoef;
    if (tlinesd *line = activeLine(w)) {
        // The line's polygons and nodes were made for the model being replaced and would otherwise
        // outlive it in the line record.
        line->polygons.clear();
        line->nodes.clear();
        line->nodes2.clear();
        line->modelrelief = relief;
    }
    // The new mesh is set before any grid is copied, because place compares each file grid with
    // the mesh's arrays as they stand after this call.
    mesh.SetMesh(r.xnodes, r.znodes, relief, 0.0);
    // The forward matrix was computed for the former geometry, so it has to be marked as outdated.
    state.forward.matrixdirty = true;
    // Copies a grid only if its column count and the length of its first column match the target.
    // Other grids, and empty ones, are skipped and the target keeps its values. The remaining
    // columns are not compared, so grids are expected to be rectangular.
    const auto place = [](ararofdoubleM &target, const ararofdoubleM &grid) {
        if (target.size() == grid.size() && !grid.empty() && target[0].size() == grid[0].size())
            target = grid;
    };
    for (std::size_t k = 0; k < r.grids.size(); ++k) {
        const std::string &name = r.names[k];
        // The kind of grid is found by a case-sensitive search in its name, and names with neither
        // word are passed over. If both words occur, "mag" decides. With method 1, a name
        // containing "grav" is not the current method and goes to secondgrid.
        const bool mag = name.find("mag") != std::string::npos;
        const bool grav = name.find("grav") != std::string::npos;
        if (!mag && !grav)
            continue;
        const bool current = mag ? method == 1 : method == 0;
        if (current && !mesh.grids.empty())
            place(mesh.grids[0], r.grids[k]);
        else if (!current)
            place(mesh.secondgrid, r.grids[k]);
    }
    // Each station takes its height from the new relief at its own position, before the line store
    // is asked to work out observation heights from the topography.
    for (obs &p : s.linepoints)
        p.z = InterpPoints(relief, p.position);
    MainWindowCommands &commands = w.commands();
    commands.lineStore().ObsHeightsFromTopo();
    commands.RedrawModel();
    // Triggering the menu action runs whatever is bound to it, just as a click would; the action
    // may be absent, hence the test.
    if (QAction *remove = w.views().menus->action("Removeallpolygons1"))
        remove->trigger();
    mesh.layers.clear();
    // Marked again because a redraw and the triggered action have run since the first time, and
    // the points and the model are about to be drawn once more.
    state.forward.matrixdirty = true;
    commands.forwardService().PlotObsPoints();
    commands.RedrawModel();
    TPolygonChart &pc = *w.views().polygonChart;
    pc.model().nodelist.clear();
    pc.model().polymodel.clear();
    if (w.views().graphs)
        w.views().graphs->PlotGraphs();
}

void loadModelText(TMainForm &w)
{
    // The last two filters share one file pattern, so only the position tells them apart: 1 hands
    // the values to Load12dModel for the present mesh, 2 replaces the mesh as well through
    // loadModelAndMesh.
    const ModelFileChoice c = holderOf(w).dialog(
        translated(QT_TRANSLATE_NOOP(
            "ModelFiles",
            "MOD1D file (*.mod1d);;MOD2D file (*.mod2d);;MOD2D mod&mesh file (*.mod2d)")),
        false);
    if (c.file.isEmpty())
        return;
    MainWindowState &state = w.state();
    if (c.filter == 0) {
        // A file with another suffix is ignored without a message.
        if (!extensionHolds(c.file, QStringLiteral("mod1d")))
            return;
        const Expected<std::string> bytes = ReadModelTextBytes(pathOf(c.file));
        if (!bytes) {
            w.prompter().error(TranslatedError(bytes.error()));
            return;
        }
        const Expected<Mod1dFile> file = ReadMod1dText(*bytes);
        if (!file) {
            w.prompter().error(TranslatedError(file.error()));
            return;
        }
        const tlinesd *line = activeLine(w);
        // Redrawn only if the loader returns true. The magnetic flag counts as false when there is
        // no active line.
        if (Load1dModel1(*file, state.mesh, state.survdata.method, line && line->hasmag))
            w.commands().RedrawModel();
        return;
    }
    if (c.filter == 1 && !extensionHolds(c.file, QStringLiteral("mod2d")))
        return;
    const std::optional<Mod2dReading> r = readMod2d(w, c.file);
    // readMod2d has already shown the error, so nothing more is reported here.
    if (!r)
        return;
    if (c.filter == 1) {
        if (Load12dModel(*r, state.mesh, state.survdata.method))
            w.commands().RedrawModel();
        return;
    }
    loadModelAndMesh(w, *r);
}

void loadFocusGrid(TMainForm &w)
{
    MainWindowState &state = w.state();
    InversionSettings &settings = state.inversion;
    // Set before the dialog opens, so this choice and its menu mark stay even if the user cancels.
    settings.options.FocusedFilterSource = 2;
    ShowInversionMarks(*w.views().menus, settings);
    const ModelFileChoice c = holderOf(w).dialog(
        translated(QT_TRANSLATE_NOOP("ModelFiles", "MOD2D file (*.mod2d)")), false);
    if (c.file.isEmpty())
        return;
    if (extensionHolds(c.file, QStringLiteral("mod2d"))) {
        if (const std::optional<Mod2dReading> r = readMod2d(w, c.file)) {
            int chosen = 0;
            // The user is asked only when there is a choice to make; with a single parameter,
            // index 0 is used directly.
            if (r->paramCount >= 2) {
                QStringList names;
                for (const std::string &n : r->names)
                    names << QString::fromStdString(n);
                chosen = ParameterPicker::pick(names, &w);
            }
            // The focus grid is replaced only if a grid could be built for the current mesh;
            // otherwise the former one remains.
            if (std::optional<ararofdoubleM> grid = FocusGridFromModel(*r, chosen, state.mesh))
                state.focusgrid = std::move(*grid);
        }
    }
    settings.InversionStyle = 4;
    settings.options.focusref = 2;
}

// --- selections and 1D logs ---------------------------------------------------------------------

void saveSelection(TMainForm &w)
{
    const ModelFileChoice c = holderOf(w).dialog(
        translated(QT_TRANSLATE_NOOP("ModelFiles", "Selection files (*.sel)")), true);
    if (c.file.isEmpty())
        return;
    const MeshModel &mesh = w.state().mesh;
    if (mesh.grids.empty())
        return;
    // Empty text means there is nothing to save, and then no file is created or overwritten.
    const std::string text = SelectionText(mesh.grids[0], mesh.selected);
    if (!text.empty())
        report(w, writeText(WithExtension(pathOf(c.file), ".sel"), text));
}

void loadSelection(TMainForm &w)
{
    // An open dialog: a save dialog would offer to replace the very file to be read.
    const ModelFileChoice c = holderOf(w).dialog(
        translated(QT_TRANSLATE_NOOP("ModelFiles", "Selection files (*.sel)")), false);
    MeshModel &mesh = w.state().mesh;
    if (!c.file.isEmpty() && !mesh.grids.empty()) {
        const Expected<std::string> bytes = ReadModelTextBytes(pathOf(c.file));
        if (bytes)
            LoadSelectionText(*bytes, mesh.grids[0], mesh.selected);
        else
            w.prompter().error(TranslatedError(bytes.error()));
    }
    // Redrawn on every path, also after a cancelled dialog or a failed read.
    w.commands().RedrawModel();
}

void extractLog(TMainForm &w)
{
    const ModelFileChoice c =
        holderOf(w).dialog(translated(QT_TRANSLATE_NOOP("ModelFiles", "text files (*.txt)")), true);
    if (c.file.isEmpty())
        return;
    // The two distances become mesh column indices. A negative index is taken as no column, and
    // then nothing is written.
    const auto [low, high] = AskDistanceRange(w);
    const MeshModel &mesh = w.state().mesh;
    const int i0 = ColumnOfDistance(mesh.xnodes, low);
    const int i1 = ColumnOfDistance(mesh.xnodes, high);
    if (i0 < 0 || i1 < 0 || mesh.grids.empty())
        return;
    report(w,
           writeText(WithExtension(pathOf(c.file), ".txt"),
                     Extract1DLogText(mesh.grids[0], mesh.znodes, i0, i1)));
}

void loadLog(TMainForm &w)
{
    const ModelFileChoice c = holderOf(w).dialog(
        translated(QT_TRANSLATE_NOOP("ModelFiles", "text files (*.txt)")), false);
    if (c.file.isEmpty())
        return;
    // Read before the range is asked for, so an unreadable file ends the command without bothering
    // the user with a second dialog.
    const Expected<std::string> bytes = ReadModelTextBytes(pathOf(c.file));
    if (!bytes) {
        w.prompter().error(TranslatedError(bytes.error()));
        return;
    }
    const auto [low, high] = AskDistanceRange(w);
    MeshModel &mesh = w.state().mesh;
    const int i = ColumnOfDistance(mesh.xnodes, low);
    const int j = ColumnOfDistance(mesh.xnodes, high);
    // Both ends must lie in a column and the range must not be reversed; otherwise the grid is
    // left alone. Equal indices are allowed and address a single column.
    if (i >= 0 && j >= i && !mesh.grids.empty()) {
        Load1DLog(ReadLogRows(*bytes), mesh.grids[0], mesh.znodes, i, j);
        w.commands().RedrawModel();
    }
    // Comes after the grid has taken the log, and runs even if the range matched no column.
    mesh.SaveUndo();
}

// --- Geosoft table and polygons -----------------------------------------------------------------

void exportGeosoft(TMainForm &w)
{
    const ModelFileChoice c =
        holderOf(w).dialog(translated(QT_TRANSLATE_NOOP("ModelFiles", "DAT files (*.dat)")), true);
    if (c.file.isEmpty())
        return;
    // The line shown in the combo box is offered as the default name; if there is no such box the
    // prompt starts empty.
    QString shown;
    if (QComboBox *lines = w.views().menus->comboBox("ComboBox1"))
        shown = lines->currentText();
    bool ok = false;
    const QString name = w.prompter().inputText(
        translated(QT_TRANSLATE_NOOP("ModelFiles", "Line name")), QString(), shown, &ok);
    if (!ok)
        return;
    const MainWindowState &state = w.state();
    const MeshModel &mesh = state.mesh;
    GeosoftInput in;
    in.lineName = name.toStdString();
    in.magnetics = state.survdata.method == 1;
    in.xnodes = mesh.xnodes;
    // Sized by nodes and indexed x first: 3 x nodes and 4 z nodes make 3 rows of 4 values. The
    // heights are asked from the mesh one node at a time.
    in.nodeZ.assign(mesh.xnodes.size(), arofdoubleM(mesh.znodes.size(), 0.0));
    for (std::size_t i = 0; i < mesh.xnodes.size(); ++i)
        for (std::size_t j = 0; j < mesh.znodes.size(); ++j)
            in.nodeZ[i][j] = mesh.NodeZ(int(i), int(j));
    in.displayOffset = w.views().blockSection->leftAxis().DisplayOffset;
    if (!mesh.grids.empty())
        in.cells = mesh.grids[0];
    if (const tlinesd *line = activeLine(w))
        in.geocoords = line->geocoords;
    report(w, writeText(WithExtension(pathOf(c.file), ".dat"), GeosoftDatText(in)));
}

void savePolygons(TMainForm &w)
{
    const ModelFileChoice c = holderOf(w).dialog(
        translated(QT_TRANSLATE_NOOP("ModelFiles", "Polygon files (*.plg)")), true);
    if (c.file.isEmpty())
        return;
    // The chart writes the file itself; only its result passes through report.
    report(w,
           w.views().polygonChart->SavePolygons(WithExtension(pathOf(c.file), ".plg").string(), 0));
}

void loadPolygons(TMainForm &w)
{
    const ModelFileChoice c = holderOf(w).dialog(
        translated(QT_TRANSLATE_NOOP("ModelFiles", "Polygon files (*.plg)")), false);
    if (c.file.isEmpty())
        return;
    TPolygonChart &pc = *w.views().polygonChart;
    // A failed load returns before any shape is rebuilt or recoloured.
    if (!report(w, pc.LoadPolygons(c.file.toStdString())))
        return;
    pc.RebuildShapes();
    // With the menu option checked, colours from the section's scale replace those in the file. A
    // polygon for which no colour is found keeps its own.
    const QAction *fromScale = w.views().menus->action("ColorsframColorScale1");
    if (fromScale && fromScale->isChecked()) {
        const int method = w.state().survdata.method == 1 ? 1 : 0;
        for (SPolygon &group : pc.model().polymodel)
            for (Polygon &p : group)
                if (const std::optional<int> colour =
                        PolygonColorFromScale(p.props, *w.views().blockSection, true, method))
                    p.props[4] = *colour;
        // The first rebuild used the file's colours, so the shapes have to be built again to show
        // the new ones.
        pc.RebuildShapes();
    }
    pc.update();
}

void exportCad(TMainForm &w)
{
    // A save dialog: the drawing is a new file.
    const ModelFileChoice c =
        holderOf(w).dialog(translated(QT_TRANSLATE_NOOP("ModelFiles", "DXF files (*.dxf)")), true);
    if (c.file.isEmpty())
        return;
    // The result is an Expected<bool>, which report does not take, so the error is shown here
    // directly.
    const Expected<bool> written =
        w.views().polygonChart->ExportDXF(WithExtension(pathOf(c.file), ".dxf").string());
    if (!written)
        w.prompter().error(TranslatedError(written.error()));
}

// The projection dialog of the MOD1D boreholes, over the active line.
class Mod1dProjection : public DataProjection
{
public:
    explicit Mod1dProjection(TMainForm &w) : m_w(w) { }
    // The source holds functions rather than values, so the dialog reads the active line and the
    // mesh range at the moment it asks. An empty mesh gives the range 0 to 0, and a missing line
    // gives an empty polyline.
    std::optional<arofdoubleM> projectAndConfirm(const ProjectionTable &table) override
    {
        DataProjectionSource source;
        TMainForm &w = m_w;
        source.activePolyline = [&w] {
            const tlinesd *line = activeLine(w);
            return line ? line->polyline : arofcomplexM();
        };
        source.meshXRange = [&w] {
            const arofdoubleM &x = w.state().mesh.xnodes;
            return x.empty() ? std::pair<double, double>(0.0, 0.0)
                             : std::pair<double, double>(x.front(), x.back());
        };
        DataProjectionDialog dialog(source, &w);
        return dialog.projectAndConfirm(table);
    }
    // Offers no plan position for a distance: both coordinates are kMissing, so callers must test
    // for that.
    complexM linePosToXY(double) const override { return {kMissing, kMissing}; }
    arofcomplexM activePolyline() const override
    {
        const tlinesd *line = activeLine(m_w);
        return line ? line->polyline : arofcomplexM();
    }

private:
    TMainForm &m_w;
};

// The projection is a local object passed by address, so it may be used only during the call. The
// choose function turns the captions into a picker and returns the chosen index.
void loadBoreholeModel(TMainForm &w, const QString &file)
{
    Mod1dProjection projection(w);
    const auto choose = [&w](const std::vector<std::string> &captions) {
        QStringList names;
        for (const std::string &c : captions)
            names << QString::fromStdString(c);
        return ParameterPicker::pick(names, &w);
    };
    report(
        w,
        Load1dModelAsBoreholes(w.state(), w.commands().parts(), pathOf(file), &projection, choose));
}

} // namespace

// The caller owns the result, which refers to the window and must be destroyed before it.
std::unique_ptr<DataProjection> ActiveLineProjection(TMainForm &w)
{
    return std::make_unique<Mod1dProjection>(w);
}

// Returns a reference so that a caller can put in another function, for example one that answers
// without showing a window. Valid only after WireModelFiles.
ModelFileDialog &modelFileDialog(TMainForm &w)
{
    return holderOf(w).dialog;
}

ParameterPicker::ParameterPicker(const QStringList &names, QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("ParametersForm"));
    setWindowTitle(tr("Parameters"));
    setFixedSize(200, 150);
    parameterCombo = new QComboBox(this);
    parameterCombo->setObjectName(QStringLiteral("ComboBox1"));
    parameterCombo->setGeometry(25, 50, 150, parameterCombo->sizeHint().height());
    parameterCombo->addItems(names);
    // An empty list has no valid item, so the index is -1; pick turns that into 0.
    parameterCombo->setCurrentIndex(names.isEmpty() ? -1 : 0);
}

// Returns the item current when the dialog closes, however it was closed; without a change this is
// the first one. An empty list also gives 0, so the caller has to make sure that index exists.
int ParameterPicker::pick(const QStringList &names, QWidget *parent)
{
    ParameterPicker d(names, parent);
    d.exec();
    return std::max(0, d.parameterCombo->currentIndex());
}

// Asks for two distances while a band on the visible chart follows the values. Both start at the
// middle of the block section's bottom axis: an axis from 0 to 200 gives 100 and 100, and unless
// changed that pair is returned.
std::pair<double, double> AskDistanceRange(TMainForm &w)
{
    const bool meshShown = w.commands().chartVisible(SectionChart::Mesh);
    plot::Chart &chart = meshShown ? static_cast<plot::Chart &>(*w.views().blockSection)
                                   : static_cast<plot::Chart &>(*w.views().contourSection);
    const plot::Axis &bottom = w.views().blockSection->bottomAxis();
    const double centre = (bottom.Minimum + bottom.Maximum) / 2.0;
    MinMaxValuesDialog d(&w);
    d.setWindowTitle(translated(QT_TRANSLATE_NOOP("ModelFiles", "Set min/max distanse, m")));
    const QString text = QString::fromStdString(ValueToStr(centre, 0, true));
    d.minimumEdit->setText(text);
    d.maximumEdit->setText(text);
    // These two numbers, not the edit texts, are what the function returns and what the band is
    // drawn from.
    d.lowvalue = d.highvalue = centre;

    // A temporary series that exists only while the dialog is open. The chart data owns it; the
    // pointer kept here is needed for the updates and for the removal.
    auto *band = chart.data().addSeries<plot::MapSeries>();
    band->showInLegend = false;
    band->NoAutoX = band->NoAutoY = true;
    band->NoClick = band->NoSettings = true;
    band->transparency = 50;
    const int shape = band->addShape();
    band->shapes[std::size_t(shape)].color = 0x00FF8000;
    // Draws a rectangle across the full height of the left axis, reading the limits at every call.
    // For low 50, high 80 and an axis from -100 to 0 the corners are (50,-100), (80,-100), (80,0)
    // and (50,0).
    const auto mark = [band, shape, &chart](double low, double high) {
        const plot::Axis &left = chart.leftAxis();
        band->shapes[std::size_t(shape)].points = {
            {low, left.Minimum}, {high, left.Minimum}, {high, left.Maximum}, {low, left.Maximum}};
        chart.update();
    };
    mark(centre, centre);
    d.OnValuesChange = [&mark](MinMaxValuesDialog &f) { mark(f.lowvalue, f.highvalue); };
    d.exec();
    // Removed only after exec has returned, because mark writes through this pointer on each
    // change of the values.
    chart.data().removeSeries(band);
    chart.update();
    return {d.lowvalue, d.highvalue};
}

void WireModelFiles(TMainForm &w)
{
    // Owned by the window through its QObject parent, so it is not deleted by hand. To be called
    // once per window: a second holder would carry the same name, and the lookup expects a single
    // one.
    new ModelFilesHolder(w);
    MainMenus &menus = *w.views().menus;
    // The loaders change the model a running inversion works on, and saving stores the line
    // first: they wait for its end.
    const auto unlessInverting = [&w](void (*command)(TMainForm &)) {
        // The running state is tested when the command is triggered, not when it is bound. The
        // function pointer is captured by value because the parameter is gone by then.
        return [&w, command] {
            if (!w.InversionRunning())
                command(w);
        };
    };
    menus.wire("SaveMOD2Dfile1", unlessInverting(saveModelText));
    menus.wire("LoadMOD2Dfile1", unlessInverting(loadModelText));
    menus.wire("Load1", unlessInverting(loadFocusGrid));
    menus.wire("Saveselection1", [&w] { saveSelection(w); });
    menus.wire("Loadselection1", unlessInverting(loadSelection));
    menus.wire("SaveZprofile1", [&w] { extractLog(w); });
    menus.wire("LoadZprofile1", unlessInverting(loadLog));
    menus.wire("Exportmodeltogeosoft1", [&w] { exportGeosoft(w); });
    menus.wire("Savepolygons1", [&w] { savePolygons(w); });
    menus.wire("Loadpolygons1", [&w] { loadPolygons(w); });
    menus.wire("ExporttoCAD1", [&w] { exportCad(w); });
    // Registered as a loader that receives the path, so the shared file dialog is not used for
    // boreholes.
    SetBoreholeModelLoader(w, [&w](const QString &file) { loadBoreholeModel(w, file); });
}

} // namespace kestrane
