/*
 * Runs the main window's project commands: saving in several file types, adding a data file,
 * making a synthetic survey and importing topography. WireProjectCommands ties them to the menus
 * and sets the callbacks for a file being opened, loaded and shown. On a load, applyProject
 * spreads the project's settings over the window and ResetAfterLoad prepares the views; on a save,
 * storeActiveLine writes the shown line back into the survey and collectProject gathers the
 * window's state. The last applied project stays in m_kept, so that what the window cannot supply
 * still reaches the next file.
 */
#include "app/project_commands.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QLineEdit>
#include <QMainWindow>

#include <algorithm>
#include <array>
#include <cmath>
#include <string_view>

#include "app/data_graphs.h"
#include "app/graphics_map_wiring.h"
#include "app/inversion_menus.h"
#include "app/main_commands.h"
#include "app/main_form.h"
#include "app/main_menu.h"
#include "app/model_commands.h"
#include "app/model_exports.h"
#include "app/polygon_mode.h"
#include "app/open_messages.h"
#include "app/presentation_wiring.h"
#include "app/prompter.h"
#include "app/section_presentation.h"
#include "app/small_dialogs.h"
#include "app/status_bar.h"
#include "charts/contour/pseudo_section.h"
#include "charts/plot/series.h"
#include "charts/polygon/polygon_chart.h"
#include "charts/section2d/mesh_section.h"
#include "charts/section2d/mesh_settings_text.h"
#include "charts/settings_text.h"
#include "charts/translated_error.h"
#include "numerics/color_values.h"
#include "soundings/ui/layered_model_dialog.h"
#include "views/surfer_bridge.h"
#include "charts/plot/chart.h"
#include "views/ui/graphics_map.h"
#include "views/ui/plan_graphs_view.h"
#include "numerics/translatable.h"

#pragma push_macro("slots")
#undef slots
#include "interp/line_setup.h"
#include "interp/line_state.h"
#include "interp/open_data.h"
#include "interp/survey_commands.h"
#include "survey/gm_file.h"
#include "survey/survey_lines.h"
#pragma pop_macro("slots")

namespace kestrane {

namespace {

// A menu check the project keeps, and the field of a block of the file that holds it.
template <typename Block> struct MenuMark {
    // The key handed to MainMenus::action, so it must match the menu's spelling exactly. A name
    // the menu does not know raises no error: the mark is then neither set on loading nor read on
    // saving.
    std::string_view item;
    bool Block::*field;
};

// Menu checks the project keeps in its closing settings.
constexpr MenuMark<ProjectClosing> kClosingMarks[] = {
    {"Realtopocoordinates1", &ProjectClosing::Realtopocoordinates1},
    {"Smoothtopography1", &ProjectClosing::Smoothtopography1},
    {"Extendednodes1", &ProjectClosing::Extendednodes1},
    {"Smoothcontours1", &ProjectClosing::Smoothcontours1},
    {"Startmodel1", &ProjectClosing::Startmodel1},
    {"Normedsensitivity1", &ProjectClosing::Normedsensitivity1},
};

// The layered mode's menu checks the project keeps (from version 12348).
constexpr MenuMark<ProjectLayeredChecks> kLayeredMarks[] = {
    {"InvertTDEMdata1", &ProjectLayeredChecks::InvertTDEMdata1},
    {"InvertSRTdata1", &ProjectLayeredChecks::InvertSRTdata1},
    {"Invertboundaries1", &ProjectLayeredChecks::Invertboundaries1},
    {"ransparent1", &ProjectLayeredChecks::ransparent1},
    {"Editmode1", &ProjectLayeredChecks::Editmode1},
    {"Drawlabels1", &ProjectLayeredChecks::Drawlabels1},
};

// The text is kept untranslated, because the tables are compile-time constants; filterText
// translates it when a dialog needs it.
struct SaveFilter {
    int type;
    const char *text;
};
// The order here is the order of the filters in the save dialog, which turns a filter's position
// back into its type.
constexpr SaveFilter kSaveFilters[] = {
    {ProjectCommands::kSaveProject,
     QT_TRANSLATE_NOOP("kestrane::ProjectCommands", "Kestrane project data [*.gmp] (*.gmp)")},
    {ProjectCommands::kSaveProjectCalculated,
     QT_TRANSLATE_NOOP("kestrane::ProjectCommands",
                       "Kestrane project with calculated data [*.gmp] (*.gmp)")},
    {ProjectCommands::kSaveWorksheet,
     QT_TRANSLATE_NOOP("kestrane::ProjectCommands", "Worksheet [*.bmp] (*.bmp)")},
    {ProjectCommands::kSaveModelPicture,
     QT_TRANSLATE_NOOP("kestrane::ProjectCommands", "Model [*.bmp] (*.bmp)")},
    {ProjectCommands::kSaveGrid,
     QT_TRANSLATE_NOOP("kestrane::ProjectCommands", "Grid file [*.dat] (*.dat)")},
    {ProjectCommands::kSaveSectionFile,
     QT_TRANSLATE_NOOP("kestrane::ProjectCommands", "Section file [*.sec] (*.sec)")},
    {ProjectCommands::kSaveDataText,
     QT_TRANSLATE_NOOP("kestrane::ProjectCommands", "Save data as text (*.gm)")},
};
// With "zipped" the project types write, and so list, the compressed files.
constexpr SaveFilter kZippedSaveFilters[] = {
    {ProjectCommands::kSaveProject,
     QT_TRANSLATE_NOOP("kestrane::ProjectCommands", "Kestrane zipped project data [*.zgmp] (*.zgmp)")},
    {ProjectCommands::kSaveProjectCalculated,
     QT_TRANSLATE_NOOP("kestrane::ProjectCommands",
                       "Kestrane zipped project with calculated data [*.zgmp] (*.zgmp)")},
};

// The context must be the one given to QT_TRANSLATE_NOOP in the tables, or the translation is not
// found and the English text is shown.
QString filterText(const SaveFilter &f)
{
    return QCoreApplication::translate("kestrane::ProjectCommands", f.text);
}

// A type without a zipped entry falls through to the plain table, so kSaveGrid gives the same text
// with or without zipped. An unknown type gives an empty string.
QString filterText(int type, bool zipped)
{
    if (zipped)
        for (const SaveFilter &f : kZippedSaveFilters)
            if (f.type == type)
                return filterText(f);
    for (const SaveFilter &f : kSaveFilters)
        if (f.type == type)
            return filterText(f);
    return {};
}

// Replaces what follows the last dot, or appends when there is no suffix. With ".gmp", "a.zgmp"
// loses its four letters and the dot and becomes "a.gmp"; "line.1.dat" becomes "line.1.gmp" and
// "line" becomes "line.gmp".
QString withExtension(const QString &name, const QString &ext)
{
    const QFileInfo info(name);
    const QString base = info.suffix().isEmpty() ? name : name.left(name.size() - info.suffix().size() - 1);
    return base + ext;
}

std::string text(const QString &s) { return s.toStdString(); }
QString qtext(const std::string &s) { return QString::fromStdString(s); }

} // namespace

// The form is the QObject parent, so it deletes this object; the form must outlive every use of
// m_w.
ProjectCommands::ProjectCommands(TMainForm &form) : QObject(&form), m_w(form)
{
    setObjectName(QStringLiteral("ProjectCommands"));
    // Both file choosers are replaceable functions, set here to the real dialogs. Callers take an
    // empty function or an empty name as a cancelled choice.
    runSaveDialog = [this](const QString &preset) { return defaultSaveDialog(preset); };
    chooseTopographyFile = [this] {
        return QFileDialog::getOpenFileName(m_w.views().window, tr("Import 3D topography"));
    };
}

// --- save -----------------------------------------------------------------------------------

bool ProjectCommands::layeredGridSaving() const
{
    // True when the layered mode's button is down and there is a layered dialog to write from.
    // Otherwise saveFile exports the mesh model's grid.
    const QAction *layered = m_w.views().menus->action("SpeedButton21");
    return layered && layered->isChecked() && m_w.commands().parts().layeredModel;
}

// Returns the chosen file, or an empty string when cancelled. saveType and zipped are changed
// after acceptance, so a cancelled dialog leaves the last choice in place for the next save.
QString ProjectCommands::defaultSaveDialog(const QString &preset)
{
    QFileDialog d(m_w.views().window, tr("Save file"));
    d.setObjectName(QStringLiteral("SaveDialog1"));
    // The "zipped" box is added to the dialog's own grid layout and the name box is looked up as a
    // child widget; a native dialog offers neither.
    d.setOption(QFileDialog::DontUseNativeDialog);
    d.setAcceptMode(QFileDialog::AcceptSave);
    auto *chb = new QCheckBox(tr("zipped"), &d);
    chb->setObjectName(QStringLiteral("chb"));
    chb->setChecked(zipped);
    if (auto *grid = qobject_cast<QGridLayout *>(d.layout()))
        grid->addWidget(chb, grid->rowCount(), 0, 1, -1);

    // Entry i belongs to filter i in both the plain and the zipped list, so a position found in
    // one list names the same type in the other.
    std::vector<int> types;
    for (const SaveFilter &f : kSaveFilters)
        types.push_back(f.type);
    const auto filters = [&types](bool z) {
        QStringList out;
        for (const int type : types)
            out << filterText(type, z);
        return out;
    };
    // Finds the type by the filter's text, looked up in the list that fits the check box. If the
    // text is not found, the last saved type stands.
    const auto typeShown = [&]() {
        const qsizetype i = filters(chb->isChecked()).indexOf(d.selectedNameFilter());
        return i >= 0 ? types[std::size_t(i)] : saveType;
    };
    // The name in the dialog carries the extension its type and "zipped" give the file, so the
    // dialog's "replace?" question is asked of the file that will be written.
    const auto followType = [&, this] {
        // Choosing the grid type while "survey.gmp" is shown turns the name into "survey.dat".
        const int type = typeShown();
        const QString ext = SaveExtension(type, chb->isChecked());
        d.setDefaultSuffix(ext.mid(1));
        const QString shown = d.selectedFiles().value(0);
        // With no name typed, the dialog reports its folder as the selection; that must not be
        // given an extension.
        if (shown.isEmpty() || QFileInfo(shown).isDir())
            return;
        const QString proposed =
            ProposedSaveName(shown, type, chb->isChecked(), qtext(m_w.commands().datafilename));
        if (!proposed.isEmpty())
            d.selectFile(proposed);
        else if (auto *edit = d.findChild<QLineEdit *>(QStringLiteral("fileNameEdit")))
            edit->clear(); // selectFile() leaves the old name for an empty one
    };
    d.setNameFilters(filters(zipped));
    d.selectNameFilter(filterText(saveType, zipped));
    d.setDefaultSuffix(SaveExtension(saveType, zipped).mid(1));
    // A preset keeps its own folder when that still exists. With no preset the dialog opens in the
    // last used folder, if one is known.
    if (!preset.isEmpty()) {
        // A folder that has gone (an import's temporary one) leaves the name in the last folder.
        if (QFileInfo(preset).absoluteDir().exists())
            d.selectFile(preset);
        else {
            if (!m_w.common().LastPath.empty())
                d.setDirectory(QFileInfo(qtext(m_w.common().LastPath)).absolutePath());
            d.selectFile(QFileInfo(preset).fileName());
        }
    } else if (!m_w.common().LastPath.empty()) {
        d.setDirectory(QFileInfo(qtext(m_w.common().LastPath)).absolutePath());
    }
    connect(&d, &QFileDialog::filterSelected, &d, [&] { followType(); });
    connect(chb, &QCheckBox::toggled, &d, [&](bool z) {
        // The dialog still lists the filters of the state before the click, so the selected text
        // is looked up with the opposite of z. The zipped project texts would not be found in the
        // new list.
        const qsizetype i = filters(!z).indexOf(d.selectedNameFilter());
        const int type = i >= 0 ? types[std::size_t(i)] : saveType;
        // Keeps filterSelected from starting followType while the filter list is half exchanged.
        // It is called once below, when list, selection and check box agree.
        const QSignalBlocker quiet(&d);
        d.setNameFilters(filters(z));
        d.selectNameFilter(filterText(type, z));
        followType();
    });
    if (d.exec() != QDialog::Accepted || d.selectedFiles().isEmpty())
        return {};
    saveType = typeShown();
    zipped = chb->isChecked();
    return d.selectedFiles().front();
}

// The extension comes with its dot. Zipped affects the two project types alone, and an unknown
// type gives an empty string.
QString ProjectCommands::SaveExtension(int type, bool zipped)
{
    switch (type) {
    case kSaveProject:
    case kSaveProjectCalculated:
        return zipped ? QStringLiteral(".zgmp") : QStringLiteral(".gmp");
    case kSaveWorksheet:
    case kSaveModelPicture:
        return QStringLiteral(".bmp");
    case kSaveGrid:
        return QStringLiteral(".dat");
    case kSaveSectionFile:
        return QStringLiteral(".sec");
    case kSaveDataText:
        return QStringLiteral(".gm");
    default:
        return {};
    }
}

// Gives the name the save would write, or nothing when that is the data file itself. For the data
// file "a.gm" a project save proposes "a.gmp", while a data text save would land on "a.gm" again
// and so proposes nothing.
QString ProjectCommands::ProposedSaveName(const QString &name, int type, bool zipped,
                                          const QString &datafile)
{
    if (name.isEmpty())
        return {};
    const QString proposed = withExtension(name, SaveExtension(type, zipped));
    // The data file read last is never offered for replacement.
    if (!datafile.isEmpty()
        && QFileInfo(proposed).absoluteFilePath() == QFileInfo(datafile).absoluteFilePath())
        return {};
    return proposed;
}

// Brings the working state of the shown line back into the survey, for a save or before a file is
// added. Without a valid active line there is nothing to store.
void ProjectCommands::storeActiveLine()
{
    MainWindowState &st = m_w.state();
    survey &s = st.survdata;
    if (s.activeline < 0 || std::size_t(s.activeline) >= s.lines.size())
        return;
    const std::size_t active = std::size_t(s.activeline);
    // A line whose geometry changed would get a new mesh: the switch keeps the shown one, and the
    // flag stays for the next real switch.
    const bool changed = s.lines[active].geometrychanged;
    s.lines[active].geometrychanged = false;
    // The flag goes back to the value found here, not to false, so a caller that had already set
    // it keeps its setting.
    const bool quiet = st.nolineforward;
    st.nolineforward = true;
    const Expected<void> stored =
        m_w.commands().lineStore().SwitchLineState(s.activeline, true, s.method, false);
    st.nolineforward = quiet;
    // The index is checked again, since the switch works on the same survey, before the saved flag
    // is put back.
    if (active < s.lines.size())
        s.lines[active].geometrychanged = changed;
    // The failure is shown but not returned, so the caller goes on with what the survey holds.
    if (!stored)
        m_w.prompter().error(TranslatedError(stored.error()));
}

// Returns true when the chosen file was written, and false when there is nothing to save, the
// dialog is cancelled or the writing fails. Failures of the writers are reported here, so callers
// need not show them again.
bool ProjectCommands::saveFile()
{
    MainWindowState &st = m_w.state();
    if (!st.dataloaded && !st.modelchanged)
        return false;
    SectionPresentation &sections = *m_w.views().sections;
    // The palette, the field colours and the active line are stored before the dialog opens. They
    // are therefore stored even if the user then cancels.
    sections.StorePalette();
    sections.Savefieldcol(st.survdata.method);
    storeActiveLine();

    // The dialog proposes the last data file read, under the name the save gives it.
    const QString datafile = qtext(m_w.commands().datafilename);
    // This relies on the numeric order of the save types: those after kSaveModelPicture start
    // without a proposed name, as does any save while no data are loaded.
    const QString preset = saveType <= kSaveModelPicture && st.dataloaded
        ? ProposedSaveName(datafile, saveType, zipped, datafile)
        : QString();
    QString name = runSaveDialog ? runSaveDialog(preset) : QString();
    if (name.isEmpty())
        return false;

    switch (saveType) {
    case kSaveProject:
    case kSaveProjectCalculated: {
        // The writer gets a ".gmp" name in either case, so a chosen "a.zgmp" is passed on as
        // "a.gmp" with the zipped flag beside it. The name really written comes back in the
        // result. Saving with calculated data leaves the window title alone.
        name = withExtension(name, QStringLiteral(".gmp"));
        const Expected<std::string> written = WriteProjectFile(
            text(name), collectProject(), saveType == kSaveProjectCalculated, zipped);
        if (!written) {
            m_w.prompter().error(TranslatedError(written.error()) + QLatin1Char('\n')
                                 + QDir::toNativeSeparators(name));
            return false;
        }
        // The title names the file written (".zgmp" when zipped).
        if (saveType == kSaveProject)
            m_w.views().window->setWindowTitle(
                QStringLiteral("Kestrane [%1]").arg(QFileInfo(qtext(*written)).fileName()));
        return true;
    }
    case kSaveGrid: {
        name = withExtension(name, QStringLiteral(".dat"));
        LayeredModelDialog *layered = m_w.commands().parts().layeredModel;
        if (!layeredGridSaving() || !layered) {
            // The mesh model's node table, its blanking file and the contour levels.
            const Expected<void> exported = ExportGrid(text(name), gridExportInput());
            if (!exported) {
                m_w.prompter().error(TranslatedError(exported.error()));
                return false;
            }
            return true;
        }
        Expected<void> written = layered->SaveLayersGrid(text(name));
        // The blanking file lies beside the grid under the same base name: "a.dat" brings "a.bln".
        // It is tried after the grid has succeeded, so the error shown below is the first one met.
        const QString blanking = withExtension(name, QStringLiteral(".bln"));
        if (written)
            written = layered->SaveLayersBLN(text(blanking));
        if (!written) {
            m_w.prompter().error(TranslatedError(written.error()));
            return false;
        }
        return true;
    }
    case kSaveWorksheet:
    case kSaveModelPicture: {
        name = withExtension(name, QStringLiteral(".bmp"));
        // The last argument chooses between the model alone and the whole worksheet.
        const Expected<void> written = SaveBitmap(m_w, name, saveType == kSaveModelPicture);
        if (!written) {
            m_w.prompter().error(TranslatedError(written.error()));
            return false;
        }
        return true;
    }
    case kSaveSectionFile: {
        // The name goes on as the dialog returned it; the other types set their extension here
        // once more.
        const Expected<void> written = SaveSectionFile(m_w, name, ShownSectionChart(m_w));
        if (!written) {
            m_w.prompter().error(TranslatedError(written.error()));
            return false;
        }
        return true;
    }
    case kSaveDataText: {
        name = withExtension(name, QStringLiteral(".gm"));
        // No writes the calculated values in the place of the observed ones.
        const bool observed =
            m_w.prompter().askYesNo(tr("Would you like to save observed data?"));
        const Expected<void> written = WriteObsDataFile(text(name), st.survdata, observed);
        if (!written) {
            m_w.prompter().error(TranslatedError(written.error()) + QLatin1Char('\n')
                                 + QDir::toNativeSeparators(name));
            return false;
        }
        return true;
    }
    default:
        return false;
    }
}

// Collects what ExportGrid needs. The mesh and grid pointers lead into the block section's live
// model and are not copies, so the result must be used before that model changes.
GridExportInput ProjectCommands::gridExportInput()
{
    static const ararofdoubleM none;
    MainWindowState &st = m_w.state();
    const MainWindowViews &v = m_w.views();
    TTModelSection2d &block = *v.blockSection;
    const MeshModel &mesh = block.model();
    GridExportInput in;
    in.mesh = &mesh;
    const survey &s = st.survdata;
    // Null when no line is active. The grids are then exported without asking which data exist,
    // and the polyline and relief fields keep their defaults.
    const tlinesd *line = s.activeline >= 0 && std::size_t(s.activeline) < s.lines.size()
        ? &s.lines[std::size_t(s.activeline)]
        : nullptr;
    const ararofdoubleM &current = mesh.grids.empty() ? none : mesh.grids.front();
    const ararofdoubleM &other = mesh.dualmode ? mesh.secondgrid : none;
    // The first grid belongs to the active method and, in dual mode, secondgrid to the other one.
    // With method 1 the first is the magnetisation and the second the density; otherwise they
    // change places. Without dual mode the other grid is empty and its pointer is not set.
    const ararofdoubleM &density = s.method == 1 ? other : current;
    const ararofdoubleM &magnetisation = s.method == 1 ? current : other;
    // A line without data of a method carries no grid of it.
    if (!density.empty() && (!line || line->hasgrav))
        in.density = &density;
    if (!magnetisation.empty() && (!line || line->hasmag))
        in.magnetisation = &magnetisation;
    if (line) {
        in.polyline = line->polyline;
        in.hasRelief = !line->relief.empty();
    }
    const QAction *absolute = v.menus->action("Realtopocoordinates1");
    in.absolute = absolute && absolute->isChecked();
    in.displayOffset = block.leftAxis().DisplayOffset;
    const ContourSection &c = v.contourSection->section();
    // Level i takes band colour i + 1, so three levels use entries 1 to 3 and entry 0, below the
    // lowest level, is not exported. Where a colour list is too short the fill becomes white and
    // the line black.
    for (std::size_t i = 0; i < c.levels.size(); ++i) {
        SurferLevel l;
        l.value = c.levels[i];
        // A level fills the band above it.
        const int fill = i + 1 < c.bandcolors.size() ? c.bandcolors[i + 1] : 0xFFFFFF;
        const int stroke = i < c.linecolors.size() ? c.linecolors[i] : 0;
        // The mask clears the top byte and leaves the 24 colour bits.
        l.fillcolor = std::uint32_t(ColorToRGB(fill)) & 0xFFFFFFu;
        l.linecolor = std::uint32_t(ColorToRGB(stroke)) & 0xFFFFFFu;
        in.levels.push_back(l);
    }
    in.showisolines = c.showisolines;
    return in;
}

// Makes the dialog start with the project type and then restores the user's usual one. A type
// picked in this dialog applies to this save but is not remembered, whereas the zipped choice is.
bool ProjectCommands::saveForAskSave()
{
    const int before = saveType;
    saveType = kSaveProject;
    const bool saved = saveFile();
    saveType = before;
    return saved;
}

// --- the window's side of the project file ----------------------------------------------------

ProjectFile ProjectCommands::collectProject()
{
    MainWindowState &st = m_w.state();
    MainWindowData &data = m_w.data();
    const MainWindowViews &v = m_w.views();
    MainMenus &menus = *v.menus;

    // Starting from the last applied project carries through the fields the window has no value
    // for. The lines below overwrite the rest with the current state.
    ProjectFile p = m_kept;
    p.vertinfinity = st.vertinfinity;
    p.velmodel = st.velmodel;
    p.inversion = st.inversion;

    ProjectChartTexts c;
    c.palettetexts = {text(data.palettetexts[0]), text(data.palettetexts[1])};
    TTModelSection2d &block = *v.blockSection;
    c.meshMarkers = text(SeriesToStr(block.markerseries));
    c.meshSection = text(MeshSettingsToStr(block));
    c.meshLeftAxis = text(AxisToStr(block.leftAxis()));
    c.meshBottomAxis = text(AxisToStr(block.bottomAxis()));
    c.contourSection = v.contourSection->SettingsToStr();
    c.contourLeftAxis = text(AxisToStr(v.contourSection->leftAxis()));
    c.contourBottomAxis = text(AxisToStr(v.contourSection->bottomAxis()));
    c.dataLeftAxis = text(AxisToStr(v.dataGraph->leftAxis()));
    c.dataBottomAxis = text(AxisToStr(v.dataGraph->bottomAxis()));
    if (v.polygonChart) {
        QString polygon;
        v.polygonChart->SettingsToStr(polygon);
        c.polygonChart = text(polygon);
        c.polygonLeftAxis = text(AxisToStr(v.polygonChart->leftAxis()));
        c.polygonBottomAxis = text(AxisToStr(v.polygonChart->bottomAxis()));
    } else if (m_kept.charts) {
        // Without a polygon chart, the texts from the last project go back into the file instead
        // of empty ones.
        c.polygonChart = m_kept.charts->polygonChart;
        c.polygonLeftAxis = m_kept.charts->polygonLeftAxis;
        c.polygonBottomAxis = m_kept.charts->polygonBottomAxis;
    }
    c.dataSeries = {text(SeriesToStr(v.observedGravity)), text(SeriesToStr(v.calculatedGravity)),
                    text(SeriesToStr(v.observedMagnetics)),
                    text(SeriesToStr(v.calculatedMagnetics))};
    p.charts = std::move(c);

    // Reads a menu check, or returns the second argument when the action is missing or cannot be
    // checked. Passing the field's present value there keeps what the last project said.
    const auto mark = [&menus](std::string_view item, bool otherwise) {
        const QAction *a = menus.action(item);
        return a && a->isCheckable() ? a->isChecked() : otherwise;
    };
    p.Probabilityinversion1 = mark("Probabilityinversion1", p.Probabilityinversion1);
    p.Compactprobabilityinversion1 =
        mark("Compactprobabilityinversion1", p.Compactprobabilityinversion1);
    // A project without this value counts as false, and the saved file then always carries one.
    p.Downwarding1 = mark("Downwarding1", p.Downwarding1.value_or(false));
    p.pointSeries = text(SeriesToStr(v.stationPoints));
    if (GraphicsMap *map = GraphicsMapWindow(m_w)) {
        // The kept plan settings are copied first and used to refill the optional, so fields that
        // toProject does not set survive. Without the map window the block is skipped and the kept
        // settings stay as they are.
        ProjectPlanMap &plan = p.planmap.emplace(p.planmap.value_or(ProjectPlanMap{}));
        map->graphs().data().toProject(plan);
        plan.leftAxis = text(AxisToStr(map->chart().leftAxis()));
        plan.bottomAxis = text(AxisToStr(map->chart().bottomAxis()));
        plan.leftAxisValue = map->chart().leftAxis().EqualScale;
        plan.bottomAxisValue = map->chart().bottomAxis().EqualScale;
    }

    // The survey without the sensitivity matrix, which the file does not keep.
    ararofdoubleM matrix = std::move(st.survdata.forwardmatrix);
    // The copy has to stand between the two moves: the matrix is out of the survey while it is
    // copied and returns to it on the next line, without being duplicated.
    p.survdata = st.survdata;
    st.survdata.forwardmatrix = std::move(matrix);

    ProjectClosing &closing = p.closing;
    closing.layerSubnodes = data.layerstructure.subnodes;
    closing.layerstructure = data.layerstructure.layers;
    closing.polybackground = data.polybackground;
    // The minimum goes first and the maximum second; afterShown reads them back as re and im.
    closing.meshrange = {block.methodmin, block.methodmax};
    closing.spareints = data.reservedints;
    for (const auto &m : kClosingMarks)
        closing.*m.field = mark(m.item, closing.*m.field);
    // The layered mode's switches and start-model settings as the window has them now, not as
    // the last project opened had them.
    ProjectLayeredChecks &layered =
        closing.layered.emplace(closing.layered.value_or(ProjectLayeredChecks {}));
    for (const auto &m : kLayeredMarks)
        layered.*m.field = mark(m.item, layered.*m.field);
    // The cast gives null when there is no layered dialog or it is of another class. The thickness
    // and factor from the kept project are then written again.
    if (const auto *dialog =
            dynamic_cast<const LayeredModelSettingsDialog *>(m_w.commands().parts().layeredModel)) {
        layered.startThickness = dialog->model().startThickness;
        layered.thicknessFactor = dialog->model().thicknessFactor;
    }
    // The list came along with the kept project, so without clearing it the lines would be added a
    // second time.
    closing.prjinfo.clear();
    for (const QString &line : data.prjinfo)
        closing.prjinfo.push_back(text(line));
    return p;
}

// Spreads an opened project over the window's data, charts and menus. Optional parts missing from
// the file mostly leave the window as it is; the partner model is the exception and is emptied.
// The project is also remembered for the next collectProject.
void ProjectCommands::applyProject(const ProjectFile &project)
{
    MainWindowState &st = m_w.state();
    MainWindowData &data = m_w.data();
    const MainWindowViews &v = m_w.views();
    MainMenus &menus = *v.menus;
    // The survey, the inversion settings and the vertical infinity are the open's.

    if (project.charts) {
        const ProjectChartTexts &c = *project.charts;
        data.palettetexts[0] = qtext(c.palettetexts[0]);
        data.palettetexts[1] = qtext(c.palettetexts[1]);
        TTModelSection2d &block = *v.blockSection;
        // A text the parsers do not take leaves that setting as it was.
        StrToSeries(block.markerseries, qtext(c.meshMarkers));
        MeshStrToSettings(block, qtext(c.meshSection));
        (void)StrToAxis(block.leftAxis(), qtext(c.meshLeftAxis), true);
        (void)StrToAxis(block.bottomAxis(), qtext(c.meshBottomAxis), true);
        v.contourSection->StrToSettings(c.contourSection);
        (void)StrToAxis(v.contourSection->leftAxis(), qtext(c.contourLeftAxis), true);
        (void)StrToAxis(v.contourSection->bottomAxis(), qtext(c.contourBottomAxis), true);
        (void)StrToAxis(v.dataGraph->leftAxis(), qtext(c.dataLeftAxis), true);
        (void)StrToAxis(v.dataGraph->bottomAxis(), qtext(c.dataBottomAxis), true);
        if (v.polygonChart) {
            v.polygonChart->StrToSettings(qtext(c.polygonChart));
            (void)StrToAxis(v.polygonChart->leftAxis(), qtext(c.polygonLeftAxis), true);
            (void)StrToAxis(v.polygonChart->bottomAxis(), qtext(c.polygonBottomAxis), true);
        }
        // The texts are matched by position, so this order must stay the one collectProject uses
        // for dataSeries.
        plot::LineSeries *series[] = {v.observedGravity, v.calculatedGravity, v.observedMagnetics,
                                      v.calculatedMagnetics};
        for (std::size_t i = 0; i < 4; ++i)
            StrToSeries(series[i], qtext(c.dataSeries[i]));
    }
    // Checks are set without running their commands.
    const auto setMark = [&menus](std::string_view item, bool on) {
        if (QAction *a = menus.action(item); a && a->isCheckable()) {
            const QSignalBlocker quiet(a);
            a->setChecked(on);
        }
    };
    setMark("Probabilityinversion1", project.Probabilityinversion1);
    setMark("Compactprobabilityinversion1", project.Compactprobabilityinversion1);
    if (project.Downwarding1)
        setMark("Downwarding1", *project.Downwarding1);
    if (project.pointSeries)
        StrToSeries(v.stationPoints, qtext(*project.pointSeries));
    // If the map window does not exist, the plan settings are not lost: they stay in m_kept and go
    // into the next save.
    if (GraphicsMap *map = GraphicsMapWindow(m_w); map && project.planmap) {
        map->graphs().data().fromProject(*project.planmap);
        (void)StrToAxis(map->chart().leftAxis(), qtext(project.planmap->leftAxis), true);
        (void)StrToAxis(map->chart().bottomAxis(), qtext(project.planmap->bottomAxis), true);
        // The value stored for the left axis alone decides the equal scale of the whole map.
        map->setEqualScale(project.planmap->leftAxisValue != 0);
    }
    // Every project shows the observation points' markers.
    v.stationPoints->pointer.visible = true;
    v.stationPoints->active = true;

    const ProjectClosing &closing = project.closing;
    data.layerstructure.subnodes = closing.layerSubnodes;
    data.layerstructure.layers = closing.layerstructure;
    data.polybackground = closing.polybackground;
    data.reservedints = closing.spareints;
    for (const auto &m : kClosingMarks)
        setMark(m.item, closing.*m.field);
    // A file without the layered block leaves the layered marks, the picture and the dialog's
    // start values untouched.
    if (closing.layered) {
        for (const auto &m : kLayeredMarks)
            setMark(m.item, (*closing.layered).*m.field);
        // The picture follows its three marks, as their commands would have it.
        LayeredView &view = v.blockSection->layeredview;
        // Reads the menu after the marks above were set. A missing action counts as off, whatever
        // the file says.
        const auto checked = [&menus](std::string_view item) {
            const QAction *a = menus.action(item);
            return a && a->isChecked();
        };
        view.drawLabels = checked("Drawlabels1");
        view.transparent = checked("ransparent1");
        view.editMarks = checked("Editmode1");
        // A start model needs a thickness and a factor above 0; a file without them keeps the
        // dialog's.
        const auto usable = [](double v) { return std::isfinite(v) && v > 0.0; };
        if (auto *dialog =
                dynamic_cast<LayeredModelSettingsDialog *>(m_w.commands().parts().layeredModel)) {
            if (usable(closing.layered->startThickness))
                dialog->model().startThickness = closing.layered->startThickness;
            if (usable(closing.layered->thicknessFactor))
                dialog->model().thicknessFactor = closing.layered->thicknessFactor;
        }
    }
    data.prjinfo.clear();
    for (const std::string &line : closing.prjinfo)
        data.prjinfo.push_back(qtext(line));
    ShowInversionMarks(menus, st.inversion);
    // Not applied yet, because showing the line sets the line's own ranges; afterShown puts this
    // one in afterwards.
    m_projectRange = closing.meshrange;
    st.velmodel = project.velmodel.value_or(ararofdoubleM {});

    // The kept copy drops its survey, since collectProject takes the survey from the window's
    // state and a second one would just hold memory.
    m_kept = project;
    m_kept.survdata = survey();
}

// --- after a load -----------------------------------------------------------------------------

void ProjectCommands::ResetAfterLoad(bool setupLines)
{
    // Brings menus, axes and mode buttons to a common starting state. With setupLines true, as for
    // a synthetic survey, it also leaves the special views and builds the survey's lines; onLoaded
    // passes false and skips both.
    MainWindowState &st = m_w.state();
    const MainWindowViews &v = m_w.views();
    MainMenus &menus = *v.menus;
    // An open has left the layered and polygon views already, before its mode buttons are set
    // here; a synthetic survey leaves them now.
    if (setupLines) {
        LeaveLayeredViewAfterLoad(m_w);
        LeavePolygonViewOnOpen(m_w);
    }
    // An action with no command wired to it is not enabled, so the user cannot pick an entry that
    // does nothing.
    for (const std::string_view item : {"SpeedButton2", "Savefile1", "Exporttoexcel1",
                                        "Printpreview1"})
        if (QAction *a = menus.action(item); a && a->property(kWiredProperty).toBool())
            a->setEnabled(true);
    if (QAction *scale = menus.action("XZscale1"))
        scale->setChecked(false);
    v.dataGraph->bottomAxis().setAutomatic(true);
    v.dataGraph->leftAxis().setAutomatic(true);
    if (QAction *mesh = menus.action("SpeedButton20")) {
        // An action that is not checkable does not report itself as checked, so this has to
        // precede the next call.
        mesh->setCheckable(true);
        mesh->setChecked(true);
    }
    for (const std::string_view item : {"SpeedButton9", "SpeedButton21"})
        if (QAction *a = menus.action(item))
            a->setChecked(false);
    v.contourSection->leftAxis().setAutomatic(true);
    v.blockSection->leftAxis().setAutomatic(true);
    st.shownboreholes.clear();
    if (setupLines) {
        survey &s = st.survdata;
        // The lines are built from the reader's point table when it has entries. The same flag
        // goes to SetupSurveyLines, so the two calls agree on where the lines came from.
        const bool table = !st.readerstate.pointtable.empty();
        if (table)
            BuildSurveyLines(kReplaceLines, s, st.readerstate);
        SetupSurveyLines(s, st.readerstate, table, false, &m_w.commands(), nullptr);
        SortAllLines(s);
    }
    v.blockSection->overlaytool->active = false;
}

void ProjectCommands::showCounts()
{
    // Counted again whenever a calculation's stage text gives the panel back.
    const MainWindowState &state = m_w.state();
    // The callback reads the state at the time it is called, so the panel shows current numbers.
    // It holds the state by reference, and the state must outlive it.
    m_w.views().statusBar->setCounts([&state] {
        // A negative cell count is shown as 0.
        return CountsText((long long)state.survdata.linepoints.size(), std::max(state.mesh.cellcount, 0),
                          CountedParts::Blocks);
    });
}

void ProjectCommands::afterShown()
{
    // The project's default colour range of the section, once the line's own ranges are set.
    if (m_projectRange) {
        TTModelSection2d &block = *m_w.views().blockSection;
        block.methodmin = m_projectRange->re;
        block.methodmax = m_projectRange->im;
        // Used once: without the reset, a later showing would bring back this project's range over
        // the user's own.
        m_projectRange.reset();
    }
    showCounts();
}

void ProjectCommands::selectShownLine()
{
    const QComboBox *lines = m_w.views().menus->comboBox("ComboBox1");
    // The combo box decides when it has a selection, otherwise the active line. With neither, -1
    // is raised to 0 and the first line is chosen.
    const int selected = lines && lines->currentIndex() >= 0 ? lines->currentIndex()
                                                             : std::max(m_w.state().survdata.activeline, 0);
    m_w.commands().selectLine(selected, false);
}

// --- survey commands --------------------------------------------------------------------------

void ProjectCommands::Addtoproject1Click()
{
    const QString file = m_w.commands().chooseOpenFile ? m_w.commands().chooseOpenFile() : QString();
    if (file.isEmpty())
        return;
    addDataFile(file);
}

// Returns true when the file brought new lines. A failure is reported and gives false; a file that
// adds nothing gives false without a message from here.
bool ProjectCommands::addDataFile(const QString &file)
{
    // Must come before the import, which makes another line active and would leave the shown
    // line's changes unsaved in the survey.
    storeActiveLine();
    MainWindowState &st = m_w.state();
    RejectedLine rejected;
    OpenDataInputs inputs;
    inputs.view = &m_w.commands();
    inputs.layout = m_w.commands().parts().lineLayout;
    inputs.progress = &m_w.progress();
    inputs.rejectedLine = &rejected;
    const int linesBefore = int(st.survdata.lines.size());
    const Expected<bool> added =
        AddDataFile(text(file), st, m_w.commands().datafilename, inputs);
    if (!added) {
        m_w.prompter().error(OpenFailureText(file, added.error(), rejected));
        return false;
    }
    // Success alone does not prove that a line came in, so the line count is compared as well.
    if (!*added || int(st.survdata.lines.size()) == linesBefore)
        return false;
    CollectUsedComponents(st.survdata, st.readerstate);
    // The layout made the first line active with a new working copy: its stored model is shown.
    selectShownLine();
    m_w.commands().tellUnreadValues(file);
    return true;
}

void ProjectCommands::Synteticsurvey1Click()
{
    MainWindowState &st = m_w.state();
    const MainWindowViews &vw = m_w.views();
    SyntheticSurveyDialog &d = m_w.dialogs().get<SyntheticSurveyDialog>();
    // Tells the end of the function whether a survey was made. Cancelling the dialog still leads
    // to the forward calculation below, while refused input returns before it.
    bool made = false;
    if (d.exec() == QDialog::Accepted) {
        SyntheticSurveyInput in;
        in.minimum = d.minimum();
        in.maximum = d.maximum();
        in.points = d.pointsSpin->value();
        in.gravity = d.gravityCheck->isChecked();
        in.magnetics = d.magneticCheck->isChecked();
        // With neither method ticked there is nothing to calculate, so the command ends without a
        // message.
        if (!in.gravity && !in.magnetics)
            return;
        if (isMissing(in.minimum) || isMissing(in.maximum)) {
            m_w.prompter().error(tr("The line's minimum and maximum must be numbers."));
            return;
        }
        if (!MakeSyntheticSurvey(in, st))
            return;
        made = true;
        // The new survey must be in the state by now, since this call builds and sorts its lines.
        // The plots, ranges and undo state that follow rest on those lines.
        ResetAfterLoad(true);
        SetPlotEvents(m_w.presentation());
        vw.graphs->prepaxises();
        vw.blockSection->Redraw();
        m_w.removallprev();
        CollectUsedComponents(st.survdata, st.readerstate, false);
        vw.sections->ResetSectionRanges();
        vw.blockSection->model().SaveUndo();
        m_w.common().ParameterType = 0;
        const QString caption = QStringLiteral("Kestrane [Syntetic survey]");
        vw.window->setWindowTitle(caption);
        m_w.data().surveyready = true;
        vw.sections->RedrawModel();
        st.survdata.activeline = -1;
        m_w.commands().selectLine(0, false);
        // A synthetic survey does not count as loaded data. saveFile therefore accepts it once
        // modelchanged is set, and proposes no file name for it.
        st.dataloaded = false;
        m_w.commands().updateDataCommands();
        m_w.commands().plotGraphs();
        showCounts();
        vw.blockSection->Redraw();
    }
    // The old matrix may belong to another survey. It is dropped and marked dirty before the
    // forward calculation, so that stale values are not used.
    st.forward.forwardmatrix.clear();
    st.forward.matrixdirty = true;
    m_w.commands().forwardProblem();
    // The forward's stage text has gone from the panel the counts share.
    if (made)
        showCounts();
}

void ProjectCommands::Importtopography1Click()
{
    const QString file = chooseTopographyFile ? chooseTopographyFile() : QString();
    if (file.isEmpty())
        return;
    survey &s = m_w.state().survdata;
    const Expected<TopographyImport> done = ImportTopographyFile(text(file), s);
    if (!done) {
        m_w.prompter().error(TranslatedError(done.error()));
        return;
    }
    // Selecting the active line again shows it with the new topography. If the import applied
    // nothing, the view is left alone.
    if (done->applied)
        m_w.commands().selectLine(s.activeline, false);
}

// Creates the command object, which the form owns, and returns it for further use. The menus must
// exist already, because their actions are wired and dereferenced here.
ProjectCommands *WireProjectCommands(TMainForm &form, std::function<bool()> &saveProject)
{
    auto *p = new ProjectCommands(form);
    MainMenus &menus = *form.views().menus;
    menus.wire("SpeedButton2", [p] { p->saveFile(); });
    menus.wire("Savefile1", [p] { p->saveFile(); });
    menus.wire("Addtoproject1", [p] { p->Addtoproject1Click(); });
    menus.wire("Synteticsurvey1", [p] { p->Synteticsurvey1Click(); });
    menus.wire("Importtopography1", [p] { p->Importtopography1Click(); });
    // Saving has nothing to work on until data are loaded.
    for (const std::string_view item : {"SpeedButton2", "Savefile1"})
        menus.action(item)->setEnabled(false);
    MainWindowCommands &commands = form.commands();
    // The palette the user gave the active method goes on to the next file.
    commands.onOpening = [&form] {
        // Runs while the state still names the old method, so the colours are stored under the
        // method they belong to.
        if (form.state().dataloaded)
            form.views().sections->Savefieldcol(form.state().survdata.method);
    };
    commands.onLoaded = [p, &form](const ProjectFile *project) {
        // A null project means that plain data were opened and there are no window settings to
        // apply.
        if (project) {
            p->applyProject(*project);
        } else {
            // New data have no partner model for a joint or coupled inversion.
            InversionSwitches &switches = form.state().inversion.switches;
            switches.Invert1 = false;
            switches.Seismicdata2 = false;
            form.state().velmodel.clear();
            ShowInversionMarks(*form.views().menus, form.state().inversion);
        }
        // Runs after the project's settings are in place, so the automatic axes it sets win over
        // fixed ranges read from the file.
        p->ResetAfterLoad(false);
    };
    commands.onShown = [p] { p->afterShown(); };
    // A save function that the caller has already set is kept.
    if (!saveProject)
        saveProject = [p] { return p->saveForAskSave(); };
    return p;
}

} // namespace kestrane
