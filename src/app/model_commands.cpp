/*
 * Carries out the main window's commands for the layered model, the mesh mode, layer files and DXF
 * export, and wires them to their menu items. WireModelCommands has to run first, because it makes
 * the holder that the file choosers and the remembered section type are looked up in. Layers live
 * in two places, the settings dialog and the mesh: commands that edit them copy the mesh's layers
 * into the dialog, let it work, copy them back and redraw. Entering and leaving the layered view
 * both go through SetLayeredView, which keeps the menus, the section and the mesh flags in step.
 */
#include "app/model_commands.h"

#include <QAction>
#include <QCoreApplication>
#include <QFileDialog>
#include <QFileInfo>
#include <QMenu>
#include <QObject>

#include <memory>

#include "app/boundary_mode.h"
#include "app/dialog_hub.h"
#include "app/main_commands.h"
#include "app/main_form.h"
#include "app/main_menu.h"
#include "app/model_exports.h"
#include "app/mesh_constructor_dialog.h"
#include "app/polygon_mode.h"
#include "app/prompter.h"
#include "app/section_presentation.h"
#include "app/core/menu_states.h"
#include "app/start_model_dialog.h"
#include "charts/polygon/polygon_chart.h"
#include "charts/section2d/mesh_section.h"
#include "charts/translated_error.h"
#include "soundings/ui/layered_model_dialog.h"
#include "io/layers_file.h"
#include "numerics/number_text.h"

#pragma push_macro("slots")
#undef slots
#include "interp/mesh_command.h"
#pragma pop_macro("slots")

namespace kestrane {

namespace {

// Keeps the commands as long as the window.
class ModelCommandsHolder : public QObject
{
public:
    // The window is the Qt parent and so deletes the holder. That is why the choosers can capture
    // the window by reference: they do not outlive it.
    ModelCommandsHolder(TMainForm &w)
        : QObject(&w),
          mesh(w.state(), w.commands().parts(), w.commands().forwardService(),
               w.commands().lineStore())
    {
        setObjectName(QStringLiteral("ModelCommands"));
        chooseDxfFile = [&w] {
            return QFileDialog::getSaveFileName(&w, QString(), QString(),
                                                QObject::tr("DXF files (*.dxf)"));
        };
        // True asks for a file to write, false for an existing one to read. A cancelled dialog
        // gives an empty string, which the callers take as the end of the command.
        chooseLayersFile = [&w](bool save) {
            const QString filter = QObject::tr("Layers data (*.lay)");
            return save ? QFileDialog::getSaveFileName(&w, QString(), QString(), filter)
                        : QFileDialog::getOpenFileName(&w, QString(), QString(), filter);
        };
    }
    MeshConstructorCommand mesh;
    LayersFileChooser chooseLayersFile;
    DxfFileChooser chooseDxfFile;
    int savedsectiontype = 1; // the section type shown when the layered view came on
};

ModelCommandsHolder &holderOf(TMainForm &w)
{
    // The search goes by object name among the window's direct children, and the cast relies on no
    // other child bearing that name. The result is dereferenced without a test, so the holder must
    // already exist.
    return *static_cast<ModelCommandsHolder *>(
        w.findChild<QObject *>(QStringLiteral("ModelCommands"), Qt::FindDirectChildrenOnly));
}

// A negative index and one past the last line both give null, so callers have a single test for
// having no line. The pointer leads into the survey's vector: use it at once and do not keep it
// across a change of the lines.
const tlinesd *activeLine(TMainForm &w)
{
    const survey &s = w.state().survdata;
    if (s.activeline < 0 || static_cast<std::size_t>(s.activeline) >= s.lines.size())
        return nullptr;
    return &s.lines[static_cast<std::size_t>(s.activeline)];
}

// An action the menus do not have counts as not pressed.
bool pressed(TMainForm &w, std::string_view name)
{
    const QAction *a = w.views().menus->action(name);
    return a && a->isChecked();
}

} // namespace

LayersFileChooser &layersFileChooser(TMainForm &w) { return holderOf(w).chooseLayersFile; }

// As with the layers chooser, the caller gets a reference to the stored function and can put
// another in its place, for instance one that returns a fixed name without opening a dialog.
DxfFileChooser &dxfFileChooser(TMainForm &w) { return holderOf(w).chooseDxfFile; }

// The exporter is settled before the file dialog opens. A visible polygon chart comes first, then
// the layered model if its button is down and its dialog exists, and otherwise the section is
// exported by ExportDXF.
void ExporttoDXF1Click(TMainForm &w)
{
    const bool polygons = w.commands().polygonChartVisible() && w.views().polygonChart;
    LayeredModelDialog *layered = w.commands().parts().layeredModel;
    const bool layeredMode = pressed(w, "SpeedButton21") && layered;
    QString name = holderOf(w).chooseDxfFile();
    if (name.isEmpty())
        return;
    const QFileInfo info(name);
    // Only the last suffix is replaced. For "model.txt" the suffix has 3 characters, so left(9 - 3
    // - 1) keeps "model" and the result is "model.dxf"; "a.b.txt" becomes "a.b.dxf", and a plain
    // "model" just gains the ending.
    name = (info.suffix().isEmpty() ? name : name.left(name.size() - info.suffix().size() - 1))
        + QStringLiteral(".dxf");
    const Expected<bool> written = polygons ? w.views().polygonChart->ExportDXF(name.toStdString())
        : layeredMode                       ? layered->ExportLayersDXF(name.toStdString())
                                            : ExportDXF(w, name);
    if (!written)
        w.prompter().error(TranslatedError(written.error()));
}

// Switches the layered view on or off. The restore flag matters only when switching off: true
// brings back the earlier kind of section and redraws, false changes just the menus and flags and
// leaves the picture to the caller.
void SetLayeredView(TMainForm &w, bool on, bool restore)
{
    MainMenus &menus = *w.views().menus;
    MainWindowState &state = w.state();
    MeshModel &mesh = state.mesh;
    TTModelSection2d &section = *w.views().blockSection;
    SectionPresentation &sections = *w.views().sections;
    QMenu *layeredMenu = menus.menu("Layered1");
    QMenu *modelMenu = menus.menu("Model1");
    if (on) {
        if (layeredMenu)
            layeredMenu->menuAction()->setVisible(true);
        // Noted before the click below, which can change the section type; read later, it would no
        // longer tell which view to return to.
        holderOf(w).savedsectiontype = w.common().ModelType;
        // The layered picture is drawn over the smooth section, so the click is skipped only when
        // type 1 is already shown with smoothing on.
        if (!(w.common().ModelType == 1 && section.smoothmode))
            sections.Smoothsection1Click();
        if (modelMenu)
            modelMenu->setEnabled(false);
        LayeredModelDialog *dialog = w.commands().parts().layeredModel;
        const int method = state.survdata.method;
        // A starting model is built only when the mesh has no layers, so layers already edited or
        // loaded survive a change of mode. The parameter kind is set before the model is built: 1
        // for method 1, 0 for any other method.
        if (dialog && mesh.layers.empty()) {
            dialog->SetParameterKind(method == 1 ? 1 : 0);
            dialog->InitFromMain();
            dialog->BuildStartModel();
            CopyLayers(dialog->layers(), mesh.layers);
        }
        if (dialog) {
            // The kind shown follows the data the line has.
            const tlinesd *line = activeLine(w);
            // With method 1, a line without gravity data and kind 0 showing, the kind becomes 1.
            // The next test is the mirror case for method 0, so at most one of the two applies.
            // Without an active line the kind stays as it is.
            if (line && method == 1 && !line->hasgrav && dialog->ParameterKind() == 0)
                dialog->SetParameterKind(1);
            if (line && method == 0 && !line->hasmag && dialog->ParameterKind() == 1)
                dialog->SetParameterKind(0);
        }
        mesh.layered = true;
        section.showcursormark = false;
        mesh.passive = true;
        w.commands().RedrawModel();
        return;
    }
    if (layeredMenu)
        layeredMenu->menuAction()->setVisible(false);
    if (modelMenu)
        modelMenu->setEnabled(true);
    mesh.layered = false;
    section.showcursormark = true;
    mesh.passive = false;
    // The flags are already reset here, so a caller that passes false still leaves the mesh in its
    // ordinary, non-layered state.
    if (!restore)
        return;
    if (holderOf(w).savedsectiontype == 1)
        sections.Blocksection1Click();
    else
        sections.Contoursection1Click();
    w.commands().RedrawModel();
}

namespace {

// The mesh and polygon tool windows and the a priori boundaries' drawing belong to the other
// modes.
void leaveOtherModesTools(TMainForm &w)
{
    // Only direct children of the window are searched, and a tool window that is not found is
    // passed over.
    for (const char *name : {"abcToolWindow2", "modtools", "abcToolWindow1"})
        if (auto *tools = w.findChild<QWidget *>(QLatin1String(name), Qt::FindDirectChildrenOnly))
            tools->hide();
    LeaveBoundaryMode(w);
}

// The element toolbox goes to the first visible of the mesh section, the contour section and the
// polygon chart. (The Euler points follow the section chart by themselves.)
void attachToolboxToVisibleChart(TMainForm &w)
{
    AnnotationToolbox *toolbox = w.commands().parts().annotations;
    if (!toolbox || !toolbox->visible())
        return;
    // The order of the list is the order of preference, and the search stops at the first visible
    // chart. With none visible the toolbox stays attached where it was.
    for (SectionChart chart : {SectionChart::Mesh, SectionChart::Contour, SectionChart::Polygon})
        if (w.commands().chartVisible(chart)) {
            toolbox->AttachChart(chart);
            return;
        }
}

} // namespace

void LayeredModeClick(TMainForm &w)
{
    MainMenus &menus = *w.views().menus;
    QAction *button = menus.action("SpeedButton21");
    // Only with a survey and the layered-model dialog, and not while an inversion works on the
    // section's model; otherwise the button stays as it was.
    if (!w.data().surveyready || !w.commands().parts().layeredModel || w.state().mesh.layered
        || w.InversionRunning()) {
        // A click has already flipped a checkable button by the time this runs, so a refused click
        // must put the mark back. A second click in layered mode ends here too and leaves the
        // button down.
        if (button)
            button->setChecked(w.state().mesh.layered);
        return;
    }
    // The polygons go to the line and the polygon view is left.
    LeavePolygonView(w);
    SetLayeredView(w, true, true);
    if (button)
        button->setChecked(true);
    for (const char *other : {"SpeedButton9", "SpeedButton20"})
        if (QAction *a = menus.action(other))
            a->setChecked(false);
    w.commands().forwardService().PlotObsPoints();
    leaveOtherModesTools(w);
    // Comes after SetLayeredView, so the computation starts with the layered flag set and any
    // starting layers already in the mesh.
    w.commands().forwardProblem();
    attachToolboxToVisibleChart(w);
}

// Leaves the layered view without choosing a section, redrawing or computing, unlike
// MeshModeClick. Those steps are left to the caller.
void LeaveLayeredViewAfterLoad(TMainForm &w)
{
    SetLayeredView(w, false, false);
    MainMenus &menus = *w.views().menus;
    if (QAction *a = menus.action("SpeedButton21"))
        a->setChecked(false);
    if (QAction *a = menus.action("SpeedButton20"))
        a->setChecked(true);
}

// Opens the layer editor on the mesh's current layers. It does nothing unless the model is marked
// as changed, the layered button is down, the polygon chart is hidden and no inversion is running.
void ModelConstructorClick(TMainForm &w)
{
    MainWindowState &state = w.state();
    LayeredModelDialog *dialog = w.commands().parts().layeredModel;
    if (!dialog || !state.modelchanged || !pressed(w, "SpeedButton21")
        || w.commands().polygonChartVisible() || w.InversionRunning())
        return;
    // Has to be read before CopyLayers fills the dialog. A dialog that held no layers takes its
    // kind from the survey method; otherwise the kind the user last worked with is kept.
    const bool hadModel = !dialog->layers().empty();
    dialog->CopyLayers(state.mesh.layers);
    dialog->ForgetShownKind();
    if (!hadModel)
        dialog->SetParameterKind(state.survdata.method == 1 ? 1 : 0);
    dialog->LayersToGrid(dialog->ParameterKind());
    dialog->ShowModal();
    // However the dialog was closed, its grid holds the user's model.
    dialog->GridToLayers(dialog->ParameterKind());
    CopyLayers(dialog->layers(), state.mesh.layers);
    w.commands().RedrawModel();
}

// The dialog reaches the mesh through the pointer it got from setMesh, so nothing is passed here.
// The command is refused during an inversion.
void SaveLayersToMesh(TMainForm &w)
{
    LayeredModelDialog *dialog = w.commands().parts().layeredModel;
    if (!dialog || w.InversionRunning())
        return;
    dialog->SaveToMesh();
    w.commands().RedrawModel();
}

void LoadLayersFromMesh(TMainForm &w)
{
    LayeredModelDialog *dialog = w.commands().parts().layeredModel;
    if (!dialog || w.InversionRunning())
        return;
    MeshModel &mesh = w.state().mesh;
    // The mesh's layers go into the dialog before it reads the mesh and come back afterwards, so
    // both copies agree when the section is redrawn.
    dialog->CopyLayers(mesh.layers);
    dialog->LoadFromMesh();
    CopyLayers(dialog->layers(), mesh.layers);
    w.commands().RedrawModel();
}

void MeshModeClick(TMainForm &w)
{
    MainMenus &menus = *w.views().menus;
    // Tested first because switching off also restores the remembered section type. Without the
    // test, a click in plain mesh mode would change the section to a type remembered from an
    // earlier visit.
    if (w.state().mesh.layered)
        SetLayeredView(w, false, true);
    if (QAction *a = menus.action("SpeedButton20"))
        a->setChecked(true);
    if (QAction *a = menus.action("SpeedButton21"))
        a->setChecked(false);
    if (w.state().dataloaded)
        w.commands().forwardProblem();
}

void UpdateLayeredCommands(TMainForm &w)
{
    const bool dialog = w.commands().parts().layeredModel != nullptr;
    // An item is enabled only if its state says so and a handler has been wired to it. A state
    // that gives no answer counts as disabled, and an action without the property reads as false.
    for (const MenuItemState &item : LayeredDialogItemStates(dialog))
        if (QAction *a = w.views().menus->action(item.name))
            a->setEnabled(item.enabled.value_or(false) && a->property(kWiredProperty).toBool());
}

void SaveLayers(TMainForm &w)
{
    const QString chosen = holderOf(w).chooseLayersFile(true);
    if (chosen.isEmpty())
        return;
    const MainWindowState &state = w.state();
    const MeshModel &mesh = state.mesh;
    LayersFileContext context;
    context.programName = QFileInfo(QCoreApplication::applicationFilePath()).fileName().toStdString();
    context.xnodes = mesh.xnodes;
    context.relief = mesh.relief;
    context.zbottom = mesh.zbottom;
    context.topoShift = w.views().blockSection->leftAxis().DisplayOffset;
    // Coordinates and the gravity and magnetic flags come from the active line. Without one, the
    // context keeps its initial values for them.
    if (const tlinesd *line = activeLine(w)) {
        context.geocoords = line->geocoords;
        context.density = line->hasgrav;
        context.susceptibility = line->hasmag;
    }
    context.resistivity = state.tdemloaded;
    context.velocity = state.srtloaded;
    const Expected<void> saved = SaveLayersFile(
        LayersFileName(std::filesystem::path(chosen.toStdString())), mesh.layers, context);
    if (!saved)
        w.prompter().error(TranslatedError(saved.error()));
}

void LoadLayers(TMainForm &w)
{
    const QString chosen = holderOf(w).chooseLayersFile(false);
    if (chosen.isEmpty())
        return;
    const Expected<std::string> bytes = ReadLayersFileBytes(chosen.toStdString());
    if (!bytes) {
        w.prompter().error(TranslatedError(bytes.error()));
        return;
    }
    // Checked before the shift is asked for, so a file that is not recognised ends the command
    // without a prompt.
    if (!IsLayersFileText(*bytes))
        return;
    bool ok = false;
    const QString answer =
        w.prompter().inputText(QObject::tr("Set coordinates shift"), QString(), "0", &ok);
    if (!ok)
        return;
    // A shift that is not a number ends the command: nothing is moved by an unknown amount.
    const double shift = StrToValue(answer.trimmed().toStdString());
    if (isMissing(shift))
        return;
    const Expected<LayersFileReading> read = ReadLayersText(*bytes, shift, w.state().mesh.layers);
    if (!read) {
        w.prompter().error(TranslatedError(read.error()));
        return;
    }
    // A reading can succeed and still carry an error in its stopped field. The section is redrawn
    // first, so the user sees the resulting model before the message appears.
    w.commands().RedrawModel();
    if (read->stopped)
        w.prompter().error(TranslatedError(*read->stopped));
}

// Builds the holder and the settings dialog, then connects the menu items. The menus and the block
// section must already exist, as both are dereferenced here. With dialogAtFirstVisit the mesh
// constructor is also published among the window's parts at once.
void WireModelCommands(TMainForm &w, bool dialogAtFirstVisit)
{
    auto *holder = new ModelCommandsHolder(w);
    // The layered model's settings dialog, one for the program's life.
    auto *layered = new LayeredModelSettingsDialog(&w);
    layered->setMesh(&w.state().mesh);
    // The dialog is given a function, not values, so each call reports the survey, limits and
    // curves as they are at that moment. Without an active line the two data flags keep their
    // initial values.
    layered->setFacts([&w] {
        const MainWindowState &state = w.state();
        LayeredMainFacts f;
        f.densityLimits = {state.inversion.minres0, state.inversion.maxres0};
        f.susceptibilityLimits = {state.inversion.minres1, state.inversion.maxres1};
        f.method = state.survdata.method;
        if (const tlinesd *line = activeLine(w)) {
            f.hasGravity = line->hasgrav;
            f.hasMagnetics = line->hasmag;
        }
        f.srtloaded = state.srtloaded;
        f.gravityCurveShown = w.views().observedGravity && w.views().observedGravity->active;
        f.magneticCurveShown =
            w.views().observedMagnetics && w.views().observedMagnetics->active;
        return f;
    });
    layered->onSectionChanged = [&w] { w.commands().RedrawModel(); };
    layered->section = w.views().blockSection;
    layered->drawLabels = [&w] { return pressed(w, "Drawlabels1"); };
    w.commands().parts().layeredModel = layered;
    MeshConstructorWindow &dialog = w.dialogs().get<MeshConstructorWindow>();
    holder->mesh.dialog = &dialog;
    holder->mesh.polygonModelBox = [&w] { AskPolygonModelSize(w); };
    if (dialogAtFirstVisit)
        w.commands().parts().meshConstructor = &dialog;

    MainMenus &menus = *w.views().menus;
    menus.wire("Newmodel2", [&w, holder] {
        MeshConstructorCommand::Mode mode;
        mode.layered = pressed(w, "SpeedButton21");
        mode.polygonal = pressed(w, "SpeedButton9");
        const Expected<void> result = holder->mesh.Newmodel2Click(mode);
        // Redrawn even when the command failed, and before the error is shown.
        w.commands().RedrawModel();
        if (!result)
            w.prompter().error(TranslatedError(result.error()));
    });

    // The "Layered" menu's marks: the layered picture's choices, and two settings the layered
    // inversion reads.
    TTModelSection2d &section = *w.views().blockSection;
    const auto mark = [&menus](std::string_view name) {
        const QAction *a = menus.action(name);
        return a && a->isChecked();
    };
    menus.wire("Drawlabels1", [&section, mark] {
        section.layeredview.drawLabels = mark("Drawlabels1");
        section.DrawModel();
    });
    menus.wire("ransparent1", [&section, mark] {
        section.layeredview.transparent = mark("ransparent1");
        section.DrawModel();
    });
    menus.wire("Editmode1", [&section, mark] {
        section.layeredview.editMarks = mark("Editmode1");
        section.DrawModel();
    });
    // The handlers above run only on a click, so the marks the menu starts with are copied once
    // here.
    section.layeredview.drawLabels = mark("Drawlabels1");
    section.layeredview.transparent = mark("ransparent1");
    section.layeredview.editMarks = mark("Editmode1");
    menus.wire("Invertboundaries1", [] { });
    menus.wire("InvertSRTdata1", [] { });
    menus.wire("Set1Dmodel1", [&w] {
        MainWindowState &state = w.state();
        MeshModel &mesh = state.mesh;
        // The first grid is read below, so there must be one, and two depth nodes are the fewest
        // that bound a layer.
        if (mesh.grids.empty() || mesh.znodes.size() < 2)
            return;
        const int method = state.survdata.method;
        StartModelDialog &d = w.dialogs().get<StartModelDialog>();
        if (!d.edit(method, mesh.znodes, mesh.grids[0], state.survdata.lines.size() > 1))
            return;
        ApplyStartModel(state, d.model, method, d.applyToAllLines());
        w.commands().RedrawModel();
    });
    menus.wire("SpeedButton21", [&w] { LayeredModeClick(w); });
    holder->mesh.layeredConstructor = [&w] { ModelConstructorClick(w); };
    menus.wire("Modelconstructor1", [&w] { ModelConstructorClick(w); });
    menus.wire("Savetomesh1", [&w] { SaveLayersToMesh(w); });
    menus.wire("Loadfrommesh1", [&w] { LoadLayersFromMesh(w); });
    UpdateLayeredCommands(w);
    menus.wire("Savelayers1", [&w] { SaveLayers(w); });
    menus.wire("ExporttoDXF1", [&w] { ExporttoDXF1Click(w); });
    menus.wire("Loadlayers1", [&w] { LoadLayers(w); });
}

} // namespace kestrane
