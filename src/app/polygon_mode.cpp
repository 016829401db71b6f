/*
 * Runs the polygon view: switching the pane between a section and the polygon chart, the editing
 * tools, undo, model size, copy and paste, exchange of values with the mesh, and the polygon
 * inversion. WirePolygonMode builds the PolygonMode, owned by the window and found again by its
 * object name; the free functions at the end go through it, so the wiring has to come first. The
 * mode buttons go through ModelFormController, which works on the window through WindowModelForms.
 * A typical edit changes the chart's model, rebuilds the shapes, saves an undo step and reports
 * the change, which recalculates the curves.
 */
#include "app/polygon_mode.h"

#include <QAction>
#include <QActionGroup>
#include <QCoreApplication>
#include <QCursor>
#include <QDialog>
#include <QEvent>
#include <QFormLayout>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenu>
#include <QMouseEvent>
#include <QObject>
#include <QPushButton>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>

#include <algorithm>
#include <array>
#include <optional>

#include "app/background_pictures.h"
#include "app/boundary_mode.h"
#include "app/main_commands.h"
#include "app/main_form.h"
#include "app/main_menu.h"
#include "app/model_commands.h"
#include "app/polygon_drawing.h"
#include "app/prompter.h"
#include "app/section_presentation.h"
#include "app/status_bar.h"
#include "charts/contour/pseudo_section.h"
#include "charts/plot/series.h"
#include "charts/polygon/polygon_chart.h"
#include "charts/section2d/mesh_section.h"
#include "charts/settings_text.h"
#include "charts/translated_error.h"
#include "engine/res_forward_invers.h"
#include "numerics/number_text.h"

#pragma push_macro("slots")
#undef slots
#include "engine/misfit.h"
#include "engine/polygon_inversion.h"
#include "interp/model_form.h"
#include "survey/polygon/polygon_geometry.h"
#include "survey/polygon/polygon_insert.h"
#include "survey/polygon/polygon_mesh_values.h"
#pragma pop_macro("slots")

// The polygon defaults have a member named "slots"; nothing here declares Qt slots.
#undef slots

namespace kestrane {

namespace {

// Has to equal the context written in the QT_TRANSLATE_NOOP marks below; with another name the
// lookup finds nothing and Qt gives back the English source.
constexpr const char *kContext = "PolygonMode";

QString text(const char *source)
{
    return QCoreApplication::translate(kContext, source);
}

// The polygon tool window's buttons: design name, hint, tool code.
struct ToolButtonRow {
    const char *name;
    const char *hint;
    int tool;
};
// The rows are also the order of the actions in the button group: PolygonToolButton finds a row
// here and takes the action at the same index.
constexpr std::array<ToolButtonRow, 12> kToolButtons = {{
    {"SpeedButton10", QT_TRANSLATE_NOOP("PolygonMode", "Add polygon"), 0},
    {"SpeedButton12", QT_TRANSLATE_NOOP("PolygonMode", "Add sub-polygon to other"), 1},
    {"SpeedButton14", QT_TRANSLATE_NOOP("PolygonMode", "Divide polygon"), 2},
    {"SpeedButton25", QT_TRANSLATE_NOOP("PolygonMode", "Join to nodes"), 3},
    {"SpeedButton18", QT_TRANSLATE_NOOP("PolygonMode", "Delete node\nCntrl+D"), 4},
    {"SpeedButton19", QT_TRANSLATE_NOOP("PolygonMode", "Move node\nCntrl+S"), 5},
    // The chart's tool 6 has no button of its own elsewhere: without one it could not be chosen.
    {"UncoupleNodesButton", QT_TRANSLATE_NOOP("PolygonMode", "Uncouple nodes"), 6},
    {"SpeedButton17", QT_TRANSLATE_NOOP("PolygonMode", "Add node\nCntrl+F"), 7},
    {"SpeedButton11", QT_TRANSLATE_NOOP("PolygonMode", "Delete sub-polygon"), 8},
    {"SpeedButton13", QT_TRANSLATE_NOOP("PolygonMode", "Uncouple sub-polygon from polygon"), 9},
    {"SpeedButton16", QT_TRANSLATE_NOOP("PolygonMode", "Move polygon"), 10},
    {"SpeedButton15", QT_TRANSLATE_NOOP("PolygonMode", "Move sub-polygon"), 11},
}};

// The modeller tool window's buttons: design name, hint, the mesh section's edit mode (0: the
// zoom button, -1: "Remove selection").
struct ModelToolRow {
    const char *name;
    const char *hint;
    int mode;
};
// The handlers keep references to these rows, so the array has to stay in static storage;
// syncModelTools pairs the rows with the toolbar's actions by index.
constexpr std::array<ModelToolRow, 10> kModelTools = {{
    {"b1", QT_TRANSLATE_NOOP("PolygonMode", "Edit mode"), 1},
    {"b4", QT_TRANSLATE_NOOP("PolygonMode", "Arbitrary selection mode"), 2},
    {"b5", QT_TRANSLATE_NOOP("PolygonMode", "Automatic selection mode"), 3},
    {"b3", QT_TRANSLATE_NOOP("PolygonMode", "Elleptical selection mode"), 4},
    {"b2", QT_TRANSLATE_NOOP("PolygonMode", "Rectangular selection mode"), 5},
    {"b7", QT_TRANSLATE_NOOP("PolygonMode", "Add mesh node mode"), 7},
    {"b9", QT_TRANSLATE_NOOP("PolygonMode", "Delete mesh node mode"), 8},
    {"b8", QT_TRANSLATE_NOOP("PolygonMode", "Resize mesh node mode"), 9},
    {"b6", QT_TRANSLATE_NOOP("PolygonMode", "Zoom mode"), 0},
    {"b10", QT_TRANSLATE_NOOP("PolygonMode", "Remove selection"), -1},
}};

// The six commands of the polygon inversion's menu, in the order of the engine's table.
constexpr std::array<const char *, 6> kInversionItems = {
    "Parametersinversion1", "Znodesinversion1", "Xnodesinversion1",
    "ZXnodesinversion1",    "PZinversion1",     "PZXinversion1"};

class PolygonMode;

// "Model setup": left, right and bottom of the polygon model's box as texts; however the dialog
// is closed the texts are read back.
bool ShowModelSizeDialog(QWidget *parent, std::array<QString, 3> &texts)
{
    QDialog d(parent);
    d.setObjectName(QStringLiteral("Tboxsetup111"));
    d.setWindowTitle(text(QT_TRANSLATE_NOOP("PolygonMode", "Model setup")));
    auto *form = new QFormLayout(&d);
    std::array<QLineEdit *, 3> edits {};
    const char *labels[] = {QT_TRANSLATE_NOOP("PolygonMode", "  Left, m"),
                            QT_TRANSLATE_NOOP("PolygonMode", " Right, m"),
                            QT_TRANSLATE_NOOP("PolygonMode", " Bottom, m")};
    for (std::size_t i = 0; i < edits.size(); ++i) {
        edits[i] = new QLineEdit(texts[i], &d);
        edits[i]->setObjectName(QStringLiteral("Edit%1").arg(i + 1));
        form->addRow(text(labels[i]), edits[i]);
    }
    auto *apply = new QPushButton(text(QT_TRANSLATE_NOOP("PolygonMode", "Apply")), &d);
    apply->setObjectName(QStringLiteral("Button1"));
    form->addRow(apply);
    QObject::connect(apply, &QPushButton::clicked, &d, &QDialog::accept);
    d.exec();
    for (std::size_t i = 0; i < edits.size(); ++i)
        texts[i] = edits[i]->text();
    return true;
}

// The window as the model-form switches see it.
class WindowModelForms final : public ModelFormView
{
public:
    // Only stores the reference: PolygonMode builds this member while it is itself still under
    // construction, so nothing may be called through it here.
    explicit WindowModelForms(PolygonMode &m) : m_mode(m) { }
    bool surveyReady() const override;
    bool polygonChartVisible() const override;
    ModelForm activeForm() const override;
    void storePolygonsInLine() override;
    void SetLayeredView(bool on, bool restore) override;
    void SetPolygonView(bool on) override;
    void resetPolygonUndo() override;
    void setModeButtons(ModelForm form) override;
    void PlotObsPoints() override;
    void showPolygonTools(bool shown) override;
    void hideMeshTools() override;
    void forward() override;
    void attachToVisibleChart() override;

private:
    PolygonMode &m_mode;
};

// Keeps the mode's state as long as the window.
class PolygonMode final : public QObject
{
public:
    // The window is the parent and deletes the mode. forms is declared before controller, because
    // the controller is built on it and members are set up in the order of their declaration.
    explicit PolygonMode(TMainForm &w) : QObject(&w), w(w), forms(*this), controller(forms)
    {
        setObjectName(QStringLiteral("PolygonMode"));
    }

    TMainForm &w;
    WindowModelForms forms;
    ModelFormController controller;
    // Both bars are null until the wiring has made them, so code that may run earlier tests them
    // first.
    QToolBar *toolWindow = nullptr; // "abcToolWindow2"
    QToolBar *modtools = nullptr;
    QTimer *modtoolsTimer = nullptr; // "Timer4": the buttons follow the section while shown
    QActionGroup *tools = nullptr;
    bool firstView = true; // the next polygon view sets the defaults of new polygons
    // Turns away a second start while a run is going on; set and cleared by the Running guard in
    // invert.
    bool inverting = false;

    TPolygonChart &chart() const { return *w.views().polygonChart; }
    bool chartShown() const { return !chart().isHidden(); }
    int method() const { return w.state().survdata.method == 1 ? 1 : 0; }
    int valueSlot() const { return kSlotDensity + method(); }
    QWidget *sectionChart() const
    {
        // The section that shares the pane with the polygon chart depends on the model type, while
        // the station points and the colour scale stay with the block section in either case.
        if (w.common().ModelType == 1)
            return w.views().blockSection;
        return w.views().contourSection;
    }
    bool checked(std::string_view name) const
    {
        const QAction *a = w.views().menus->action(name);
        return a && a->isChecked();
    }
    void setChecked(std::string_view name, bool on) const
    {
        if (QAction *a = w.views().menus->action(name))
            a->setChecked(on);
    }
    void recalc()
    {
        if (chartShown())
            w.commands().forwardProblem();
    }

    void setView(bool on);
    void undoButton(bool left);
    void askModelSize();
    void setDefaultSize();
    void removeAllPolygons();
    void polygonsToMesh();
    void meshToPolygons();
    void copyPolygons();
    void pastePolygons();
    void colorsFromScale();
    void invert(std::size_t command);
    void modelToolClick(const ModelToolRow &row);
    void syncModelTools();
    void smoothContours();
};

PolygonMode &modeOf(TMainForm &w)
{
    // Needs WirePolygonMode to have run for this window; before that there is no such child and
    // nothing to refer to.
    return *w.findChild<PolygonMode *>(QStringLiteral("PolygonMode"), Qt::FindDirectChildrenOnly);
}

// --- the model-form steps --------------------------------------------------------------------

bool WindowModelForms::surveyReady() const
{
    return m_mode.w.data().surveyready && m_mode.w.state().dataloaded;
}

bool WindowModelForms::polygonChartVisible() const
{
    return m_mode.chartShown();
}

ModelForm WindowModelForms::activeForm() const
{
    // The buttons form an exclusive group, already switched by the click being handled: the
    // form in force is read from what is shown.
    if (m_mode.chartShown())
        return ModelForm::Polygon;
    if (m_mode.w.state().mesh.layered)
        return ModelForm::Layered;
    return ModelForm::Mesh;
}

void WindowModelForms::storePolygonsInLine()
{
    survey &s = m_mode.w.state().survdata;
    if (s.activeline < 0 || s.activeline >= int(s.lines.size()))
        return;
    tlinesd &line = s.lines[std::size_t(s.activeline)];
    line.polygons = CopyAllSpolygon(m_mode.chart().model().polymodel);
    line.nodes = CopyNodes(m_mode.chart().model().nodelist);
}

void WindowModelForms::SetLayeredView(bool on, bool restore)
{
    // The prefix picks the free function of the namespace; the bare name would find this member
    // first, which takes no window.
    kestrane::SetLayeredView(m_mode.w, on, restore);
}

void WindowModelForms::SetPolygonView(bool on)
{
    m_mode.setView(on);
}

void WindowModelForms::resetPolygonUndo()
{
    // The state saved straight after the reset becomes the first step, so the first edit has
    // something to go back to.
    m_mode.chart().model().ResetUndo();
    m_mode.chart().SaveUndo();
}

void WindowModelForms::setModeButtons(ModelForm form)
{
    m_mode.setChecked("SpeedButton20", form == ModelForm::Mesh);
    m_mode.setChecked("SpeedButton9", form == ModelForm::Polygon);
    m_mode.setChecked("SpeedButton21", form == ModelForm::Layered);
}

void WindowModelForms::PlotObsPoints()
{
    m_mode.w.commands().forwardService().PlotObsPoints();
}

void WindowModelForms::showPolygonTools(bool shown)
{
    if (m_mode.toolWindow)
        m_mode.toolWindow->setVisible(shown);
}

void WindowModelForms::hideMeshTools()
{
    LeaveBoundaryMode(m_mode.w);
    // The timer behind the bar is not stopped here: its next tick finds the bar hidden and stops
    // itself.
    if (m_mode.modtools)
        m_mode.modtools->hide();
    if (QAction *a = m_mode.w.views().menus->action("Showmodelertools1"))
        a->setChecked(false);
}

void WindowModelForms::forward()
{
    m_mode.w.commands().forwardProblem();
}

void WindowModelForms::attachToVisibleChart()
{
    // The Euler points and the element toolbox follow the section through their own commands;
    // the view only needs the visible chart drawn again.
    if (m_mode.chartShown())
        m_mode.chart().update();
}

// --- the polygon view ------------------------------------------------------------------------

void PolygonMode::setView(bool on)
{
    // Also called with on while the polygon chart is already shown, as a refresh. Then the chart
    // stands in for the section below, and the steps that copy axes, captions and margins from the
    // section or hide it fall away.
    TPolygonChart &pc = chart();
    const MainWindowViews &v = w.views();
    // The cursor readouts tell of the chart shown before (its cell, body or edit mode); the
    // chart shown now writes its own when the mouse moves over it.
    if (v.statusBar)
        for (int panel : {1, 3, 4})
            v.statusBar->setPanelText(panel, QString());
    if (QMenu *modeling = v.menus->menu("Modeling1"))
        modeling->menuAction()->setVisible(on);
    plot::PointSeries *points = v.stationPoints;
    if (on) {
        // The observation points go over to the polygon chart.
        if (points) {
            // The series itself changes hands and is not copied, so v.stationPoints goes on
            // pointing to it. When the section does not hold it, as on a refresh, nothing is
            // moved.
            if (auto taken = v.blockSection->data().takeSeries(points))
                pc.data().addSeries(std::move(taken));
        }
        QWidget *section = chartShown() ? static_cast<QWidget *>(&pc) : sectionChart();
        auto *sectionPlot = qobject_cast<plot::Chart *>(section);
        if (firstView) {
            // Later switches leave the defaults alone, so what was set for new polygons in the
            // meantime survives; LeavePolygonViewOnOpen arms this again.
            firstView = false;
            aaa &defaults = pc.model().defaultprops.slots;
            defaults[8] = 1;
            defaults[std::size_t(valueSlot())] = 0.0;
        }
        pc.data().title.visible = true;
        pc.data().title.text = text(QT_TRANSLATE_NOOP("PolygonMode", "Polygonal cross-section"));
        if (sectionPlot && section != &pc) {
            (void)CopyAxisSettings(sectionPlot->leftAxis(), pc.leftAxis());
            (void)CopyAxisSettings(sectionPlot->bottomAxis(), pc.bottomAxis());
        }
        PolygonSection &model = pc.model();
        if (model.nodelist.size() >= 4) {
            // Node 1 is taken as the lower left corner of the model and node 2 as its right edge:
            // nodes (-100, 50) and (300, 50) give a box from -100 to 300 and 0 to 50. This must
            // follow the axis copy above, whose range it replaces.
            const ModelBox box {model.nodelist[1].x, model.nodelist[2].x, 0.0, model.nodelist[1].z};
            model.xmin = box.xmin;
            model.xmax = box.xmax;
            model.zmin = box.zmin;
            model.zmax = box.zmax;
            pc.leftAxis().setMinMax(box.zmin, box.zmax);
            pc.bottomAxis().setMinMax(box.xmin, box.xmax);
        }
        // Depths read the same on both charts.
        pc.leftAxis().DisplayOffset = v.blockSection->leftAxis().DisplayOffset;
        pc.leftAxis().DisplayFactor = v.blockSection->leftAxis().DisplayFactor;
        // The menu check and the method are read when the chart asks for a colour, so a change of
        // either needs no new callback.
        pc.onpolygoncolour = [this](const aaa &props) -> std::optional<int> {
            return PolygonColorFromScale(props, *w.views().blockSection,
                                         checked("ColorsframColorScale1"), method());
        };
        if (section != &pc) {
            pc.leftAxis().titleCaption = v.blockSection->leftAxis().titleCaption;
            pc.bottomAxis().titleCaption = v.blockSection->bottomAxis().titleCaption;
            if (sectionPlot) {
                pc.data().MarginLeft = sectionPlot->data().MarginLeft;
                pc.data().MarginRight = sectionPlot->data().MarginRight;
                pc.data().MarginTop = sectionPlot->data().MarginTop;
                pc.data().MarginBottom = sectionPlot->data().MarginBottom;
            }
            // The polygon chart takes the section's place in the pane.
            pc.show();
            section->hide();
        }
        if (model.nodelist.empty()) {
            // No model yet: its box comes from the axes of the block section. min and max put the
            // limits in order, whichever way round an axis holds them.
            const plot::Axis &b = v.blockSection->bottomAxis();
            const plot::Axis &l = v.blockSection->leftAxis();
            const ModelBox box {std::min(b.Minimum, b.Maximum), std::max(b.Minimum, b.Maximum),
                                std::min(l.Minimum, l.Maximum), std::max(l.Minimum, l.Maximum)};
            const arofcomplexM &relief = w.state().survdata.relief;
            pc.NewModel(relief, !relief.empty(), box);
            if (!model.polymodel.empty() && !model.polymodel[0].empty())
                model.polymodel[0][0].props[std::size_t(valueSlot())] = 0.0;
        }
        pc.RebuildShapes();
        pc.ShowModelBox();
        pc.AdjustScale();
        SetupPolygonBackground(w);
        pc.update();
    } else {
        // A drawing under way is not carried over to the block section and back.
        if (chartShown() && (pc.view().editpending || !pc.view().drawpoints.empty()))
            pc.ResetTool();
        QWidget *section = sectionChart();
        auto *sectionPlot = qobject_cast<plot::Chart *>(section);
        if (points) {
            // The station points go back to the block section even when the contour section is the
            // one shown.
            if (auto taken = pc.data().takeSeries(points))
                v.blockSection->data().addSeries(std::move(taken));
        }
        if (sectionPlot) {
            (void)CopyAxisSettings(pc.leftAxis(), sectionPlot->leftAxis());
            (void)CopyAxisSettings(pc.bottomAxis(), sectionPlot->bottomAxis());
        }
        section->show();
        pc.hide();
        w.commands().RedrawModel();
    }
    w.commands().showRunButtonMark(on);
}

// --- undo ------------------------------------------------------------------------------------

void PolygonMode::undoButton(bool left)
{
    // One handler serves both presses: left undoes and right redoes, on the model of the chart
    // shown. Nothing happens until the model has been changed.
    if (!w.state().modelchanged)
        return;
    if (!chartShown()) {
        MeshModel &mesh = w.state().mesh;
        if (left ? mesh.Undo() : mesh.Redo())
            w.commands().DrawModel();
        w.state().forward.matrixdirty = true;
        return;
    }
    TPolygonChart &pc = chart();
    if (pc.view().editpending) {
        // With an edit half done, either press only drops that edit; stepping through the history
        // has to wait for the next press.
        pc.ClearEditState();
        return;
    }
    if (left ? pc.Undo() : pc.Redo())
        pc.DoChangeModel();
}

// --- the "Modeling" menu ---------------------------------------------------------------------

void PolygonMode::askModelSize()
{
    TPolygonChart &pc = chart();
    PolygonSection &model = pc.model();
    const double d = pc.leftAxis().DisplayOffset;
    const double f = pc.leftAxis().DisplayFactor;
    // The bottom is shown in display units, (zmax + d) * f, and turned back below by bottom / f -
    // d. With d = -200 and f = -1 a zmax of 150 shows as 50, and an entry of 20 becomes 180.
    std::array<QString, 3> texts = {
        QString::fromStdString(ValueToStr(model.xmin, 1, true)),
        QString::fromStdString(ValueToStr(model.xmax, 1, true)),
        QString::fromStdString(ValueToStr((model.zmax + d) * f, 1, true))};
    if (!ShowModelSizeDialog(&w, texts))
        return;
    const double left = StrToValue(texts[0].trimmed().toStdString());
    const double right = StrToValue(texts[1].trimmed().toStdString());
    const double bottom = StrToValue(texts[2].trimmed().toStdString());
    pc.AdjustScale();
    // Texts that are no numbers, a left edge not left of the right one, or a zero factor, which
    // could not be divided by, end the command without a message.
    if (isMissing(left) || isMissing(right) || left >= right || isMissing(bottom) || f == 0)
        return;
    const double zmax = bottom / f - d;
    if (!(zmax > 0))
        return;
    const ModelBox box {left, right, model.zmin, zmax};
    if (!NodesFitBox(model.nodelist, box)) {
        w.prompter().inform(
            text(QT_TRANSLATE_NOOP("PolygonMode", "Operation cant be applied for these sizes")));
        return;
    }
    pc.SetModelBox(false, box);
    // An undo step holds the state after an edit, so it is saved once the box has been set; the
    // state before it is the previous step.
    pc.SaveUndo();
    pc.DoChangeModel();
    pc.AdjustScale();
}

void PolygonMode::setDefaultSize()
{
    TPolygonChart &pc = chart();
    TTModelSection2d &mesh = *w.views().blockSection;
    // Both zooms are undone first, since the limits read below must be those of the whole section
    // and not of an enlarged part.
    pc.undoZoom();
    mesh.undoZoom();
    (void)CopyAxisSettings(mesh.leftAxis(), pc.leftAxis());
    (void)CopyAxisSettings(mesh.bottomAxis(), pc.bottomAxis());
    const plot::Axis &b = mesh.bottomAxis();
    const plot::Axis &l = mesh.leftAxis();
    // Starts from the present box so that zmin is kept; the other three limits come from the
    // section.
    ModelBox box = pc.model().box();
    box.xmin = std::min(b.Minimum, b.Maximum);
    box.xmax = std::max(b.Minimum, b.Maximum);
    box.zmax = std::max(l.Minimum, l.Maximum);
    pc.leftAxis().setMinMax(box.zmin, box.zmax);
    pc.bottomAxis().setMinMax(box.xmin, box.xmax);
    // The graph of the data gets the same range in x, which keeps the curves lined up with the
    // model.
    w.views().dataGraph->bottomAxis().setMinMax(box.xmin, box.xmax);
    w.views().dataGraph->update();
    // The box may shrink: the old nodes go first.
    pc.model().nodelist.clear();
    pc.model().polymodel.clear();
    const arofcomplexM &relief = w.state().survdata.relief;
    pc.NewModel(relief, !relief.empty(), box);
    // The two tests keep the write off an empty model; otherwise the first polygon of the first
    // group gets the background value in the slot of the present method.
    if (!pc.model().polymodel.empty() && !pc.model().polymodel[0].empty())
        pc.model().polymodel[0][0].props[std::size_t(valueSlot())] = w.data().polybackground;
    pc.RebuildShapes();
    pc.SaveUndo();
    pc.update();
}

void PolygonMode::removeAllPolygons()
{
    TPolygonChart &pc = chart();
    // The box is read before the model is emptied and used for the new one, so only the bodies go
    // and the size stays.
    const ModelBox box = pc.model().box();
    pc.model().nodelist.clear();
    pc.model().polymodel.clear();
    const arofcomplexM &relief = w.state().survdata.relief;
    pc.NewModel(relief, !relief.empty(), box);
    if (!pc.model().polymodel.empty() && !pc.model().polymodel[0].empty())
        pc.model().polymodel[0][0].props[std::size_t(valueSlot())] = w.data().polybackground;
    pc.RebuildShapes();
    pc.update();
}

void PolygonMode::polygonsToMesh()
{
    TPolygonChart &pc = chart();
    MeshModel &mesh = w.state().mesh;
    if (!PolygonsToMesh(pc.model().polymodel, pc.model().nodelist, method(), mesh))
        return;
    // Written cells are an edit of the mesh like any other: one undo step, drawn, and the project
    // marked as changed.
    mesh.SaveUndo();
    w.state().modelchanged = true;
    w.commands().RedrawModel();
}

void PolygonMode::meshToPolygons()
{
    TPolygonChart &pc = chart();
    MeshToPolygons(pc.model().polymodel, pc.model().nodelist, method(), w.state().mesh);
    pc.RebuildShapes();
    pc.SaveUndo();
    pc.DoChangeModel();
}

void PolygonMode::copyPolygons()
{
    const PolygonSection &model = chart().model();
    // The buffer takes copies, so later edits on the chart do not reach it. The box goes along
    // because pasting may have to widen the model to it.
    BUFPOL &b = polybuffer();
    b.polygons = CopyAllSpolygon(model.polymodel);
    b.nodes = CopyNodes(model.nodelist);
    b.box = model.box();
}

void PolygonMode::pastePolygons()
{
    TPolygonChart &pc = chart();
    const BUFPOL &b = polybuffer();
    if (!b.nodes.empty()) {
        const ModelBox present = pc.model().box();
        bool ok = false;
        const QString answer = w.prompter().inputText(
            text(QT_TRANSLATE_NOOP("PolygonMode", "Set horizontal shift")),
            text(QT_TRANSLATE_NOOP("PolygonMode", "Current/buffer min: "))
                + QString::fromStdString(ValueToStr(present.xmin, 0, true)) + "/"
                + QString::fromStdString(ValueToStr(b.box.xmin, 0, true)),
            QStringLiteral("0"), &ok);
        // A cancelled prompt counts as a shift of 0, like a text that is no number; the paste goes
        // on in both cases.
        double shift = ok ? StrToValue(answer.trimmed().toStdString()) : 0.0;
        if (isMissing(shift))
            shift = 0.0;
        // The shift is added to copies, so the buffer keeps its own positions and can be pasted
        // again with another shift.
        AllSpolygon polys = CopyAllSpolygon(b.polygons);
        Tnodes nodes = CopyNodes(b.nodes);
        for (tnode &n : nodes)
            n.x += shift;
        // The question is asked only when the shifted nodes do not fit the present box. A yes
        // widens the box to hold both extents; a no pastes with the present one.
        ModelBox box = present;
        if (!NodesFitBox(nodes, present)
            && w.prompter().askYesNo(text(QT_TRANSLATE_NOOP(
                "PolygonMode", "Cant normally insert polygons, change model size?"))))
            box = WidenedPasteBox(present, b.box, shift);
        const arofcomplexM &relief = w.state().survdata.relief;
        // Pasting replaces the model: a fresh frame is built first, and the copied bodies are
        // inserted into it only if they pass the check. If they fail, the bare frame remains.
        pc.model().nodelist.clear();
        pc.model().polymodel.clear();
        pc.NewModel(relief, !relief.empty(), box);
        if (!pc.model().polymodel.empty() && !pc.model().polymodel[0].empty())
            pc.model().polymodel[0][0].props[std::size_t(valueSlot())] = w.data().polybackground;
        if (CheckPolygonModel(nodes, polys))
            pc.InsertPolygons(nodes, polys);
        pc.SetModelBox(true, box);
        pc.AdjustScale();
        pc.RebuildShapes();
        // The copied polygons bring their colours along, which need not fit the scale in force
        // here.
        if (checked("ColorsframColorScale1"))
            colorsFromScale();
    }
    pc.SaveUndo();
    pc.DoChangeModel();
}

void PolygonMode::colorsFromScale()
{
    TPolygonChart &pc = chart();
    const TTModelSection2d &mesh = *w.views().blockSection;
    // This writes the colour into slot 4 of the model itself, while the onpolygoncolour callback
    // only answers with a colour. Polygons without a readable value keep the colour they have.
    for (SPolygon &group : pc.model().polymodel)
        for (Polygon &p : group)
            if (const std::optional<int> c = PolygonColorFromScale(p.props, mesh, true, method()))
                p.props[4] = *c;
    pc.RebuildShapes();
}

// --- the polygon inversion -------------------------------------------------------------------

void PolygonMode::invert(std::size_t command)
{
    if (inverting || !chartShown())
        return;
    // The index counts in kInversionItems and in the engine's table alike, so the two must list
    // the commands in the same order.
    const PolygonInversionCommand &what = kPolygonInversionCommands[command];
    TPolygonChart &pc = chart();
    MainWindowState &state = w.state();
    ResForwardInvers &engine = w.engine();
    PolygonInversionSettings settings;
    settings.IterNumb = state.inversion.IterNumb;
    settings.zNodes = what.zNodes;
    settings.parameters = what.parameters;
    settings.xNodes = what.xNodes;
    settings.gravityShown = w.views().observedGravity && w.views().observedGravity->active;
    settings.magneticsShown = w.views().observedMagnetics && w.views().observedMagnetics->active;
    settings.InversionStyle = state.inversion.InversionStyle;
    // Keeps the model from before the run as an undo step; modelUpdated adds another one for each
    // update.
    pc.SaveUndo();
    // The busy picture says that a press of the button now stops the run; its menu waits. Both
    // come back however the run ends.
    struct Running {
        PolygonMode &m;
        explicit Running(PolygonMode &mode) : m(mode)
        {
            m.inverting = true;
            m.w.setInversionRunning(true);
            m.w.commands().showRunButtonBusy(true);
            m.w.commands().showRunButtonMark(false);
        }
        // InCalc is cleared here too, so a run cut short by an exception does not leave it set;
        // the mark returns only if the polygon chart is still shown.
        ~Running()
        {
            m.inverting = false;
            m.w.setInversionRunning(false);
            m.w.engine().InCalc = false;
            m.w.commands().showRunButtonBusy(false);
            m.w.commands().showRunButtonMark(m.chartShown());
        }
    };
    // Held in an optional so that the run can be declared over before the result is drawn and an
    // error box opens; if InvertPolygons throws, the end of the scope does it instead.
    std::optional<Running> running(std::in_place, *this);
    ForwardService &forward = w.commands().forwardService();
    PolygonInversionContext context {
        forward.pool(),          w.ldlSolver(), w.progress(), {engine.InCalc, state.stop}, {},
        forward.polygonOptions()};
    // Called during the run: it shows the model reached so far, saves it as an undo step, redraws
    // the curves and gives the window a turn through pump.
    context.feedback.modelUpdated = [this, &pc](int) {
        pc.RebuildShapes();
        pc.SaveUndo();
        w.commands().plotGraphs();
        w.progress().pump();
    };
    context.feedback.showMisfit = [this](const std::string &text) {
        w.views().statusBar->setPanelText(MainStatusBar::kMisfitPanel,
                                          QString::fromStdString(text));
    };
    // Refers to the chart's own polygons and nodes: modelUpdated can draw them at once, and
    // nothing is copied back after the run.
    const PolygonModelRef model {pc.model().polymodel, pc.model().nodelist, pc.model().box(),
                                 state.mesh.reliefmax};
    const Expected<PolygonInversionResult> result =
        InvertPolygons(state.survdata, model, settings, context);
    running.reset();
    // Done after a failed run as well, since the model may already have been changed by earlier
    // updates; the message comes last, over an up-to-date picture.
    pc.RebuildShapes();
    pc.SaveUndo();
    w.commands().plotGraphs();
    w.views().statusBar->setPanelText(MainStatusBar::kMisfitPanel,
                                      QString::fromStdString(RMSText(state.survdata)));
    if (!result)
        w.prompter().error(TranslatedError(result.error()));
}

// --- the modeller tool window and the contour smoothing ------------------------------------------

void PolygonMode::modelToolClick(const ModelToolRow &row)
{
    TTModelSection2d &section = *w.views().blockSection;
    if (row.mode > 0) {
        section.view().editmode = row.mode;
    } else if (row.mode == 0) {
        section.view().editmode = 0;
        // A second press on the zoom button turns zooming off again, and panning goes with it.
        section.AllowZoom = !section.AllowZoom;
        section.AllowPanning = section.AllowZoom;
    } else {
        section.editor().RemoveSelection();
        section.update();
        section.DrawModel();
    }
    // Qt has already flipped the pressed button. Pressing the mode in force would leave it looking
    // released, so the buttons are set from the section's real state.
    syncModelTools();
}

void PolygonMode::syncModelTools()
{
    if (!modtools)
        return;
    const TTModelSection2d &section = *w.views().blockSection;
    const QList<QAction *> buttons = modtools->actions();
    for (int i = 0; i < buttons.size() && i < int(kModelTools.size()); ++i) {
        const ModelToolRow &row = kModelTools[std::size_t(i)];
        if (row.mode > 0)
            buttons[i]->setChecked(section.view().editmode == row.mode);
        else if (row.mode == 0)
            buttons[i]->setChecked(section.AllowZoom);
    }
}

void PolygonMode::smoothContours()
{
    const bool on = checked("Smoothcontours1");
    if (on) {
        bool ok = false;
        const QString answer =
            w.prompter().inputText(text(QT_TRANSLATE_NOOP("PolygonMode", "Set smoothness")),
                                   text(QT_TRANSLATE_NOOP("PolygonMode", "0..10")),
                                   QString::number(w.data().smoothpasses), &ok);
        // A text that is not a number keeps the passes; a number is held to the prompt's range.
        const double v = ok ? StrToValue(answer.trimmed().toStdString()) : kMissing;
        // An entry of 12.4 is rounded to 12 and then held to 10. A cancelled prompt keeps the
        // passes, and smoothing is still switched on.
        if (!isMissing(v))
            w.data().smoothpasses = int(std::clamp(roundHalfEven(v), 0.0, 10.0));
    }
    w.views().sections->smoothContours = on;
    w.commands().RedrawModel();
}

void makeModelerTools(PolygonMode &m)
{
    TMainForm &w = m.w;
    m.modtools = new QToolBar(&w);
    m.modtools->setObjectName(QStringLiteral("modtools"));
    m.modtools->setWindowTitle(text(QT_TRANSLATE_NOOP("PolygonMode", "Modeler tools")));
    w.addToolBar(Qt::LeftToolBarArea, m.modtools);
    m.modtools->hide();
    for (const ModelToolRow &row : kModelTools) {
        QAction *a = m.modtools->addAction(text(row.hint));
        a->setObjectName(QString::fromLatin1(row.name));
        a->setToolTip(text(row.hint));
        a->setCheckable(row.mode >= 0);
        QObject::connect(a, &QAction::triggered, &m, [&m, &row] {
            m.w.commands().guard({row.hint, kContext}, [&] { m.modelToolClick(row); });
        });
    }
    // The section's edit mode changes in many places (its menus, keys and gestures): while the
    // window is shown its buttons follow it every 100 ms.
    m.modtoolsTimer = new QTimer(&m);
    m.modtoolsTimer->setObjectName(QStringLiteral("Timer4"));
    m.modtoolsTimer->setInterval(100);
    QObject::connect(m.modtoolsTimer, &QTimer::timeout, &m, [&m] {
        // Stops itself however the bar came to be hidden; the menu command that shows the bar
        // starts it again.
        if (m.modtools->isHidden())
            m.modtoolsTimer->stop();
        else
            m.syncModelTools();
    });
}

// The undo button's right press redoes.
class RedoOnRightPress final : public QObject
{
public:
    RedoOnRightPress(PolygonMode &mode, QObject *parent) : QObject(parent), m_mode(mode) { }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::MouseButtonPress) {
            const auto *e = static_cast<QMouseEvent *>(event);
            if (e->button() == Qt::RightButton) {
                // A disabled button does not redo, yet the press is swallowed all the same, so the
                // button itself does not act on it.
                if (auto *b = qobject_cast<QToolButton *>(watched); b && b->isEnabled())
                    m_mode.undoButton(false);
                return true;
            }
        }
        return QObject::eventFilter(watched, event);
    }

private:
    PolygonMode &m_mode;
};

void makeToolWindow(PolygonMode &m)
{
    TMainForm &w = m.w;
    m.toolWindow = new QToolBar(&w);
    m.toolWindow->setObjectName(QStringLiteral("abcToolWindow2"));
    m.toolWindow->setWindowTitle(text(QT_TRANSLATE_NOOP("PolygonMode", "Polygon tools")));
    w.addToolBar(Qt::LeftToolBarArea, m.toolWindow);
    m.toolWindow->hide();
    m.tools = new QActionGroup(m.toolWindow);
    // The optional policy lets a pressed button be released again, which leaves no tool chosen;
    // the plain exclusive one would keep one pressed for good.
    m.tools->setExclusionPolicy(QActionGroup::ExclusionPolicy::ExclusiveOptional);
    for (const ToolButtonRow &row : kToolButtons) {
        // Only the first line of the hint names the action: "Delete node" without its key, while
        // the tooltip keeps both lines.
        QAction *a = m.toolWindow->addAction(text(row.hint).section('\n', 0, 0));
        a->setObjectName(QString::fromLatin1(row.name));
        a->setToolTip(text(row.hint));
        a->setCheckable(true);
        m.tools->addAction(a);
        const int tool = row.tool;
        QObject::connect(a, &QAction::triggered, &m, [&m, a, tool, hint = row.hint] {
            m.w.commands().guard({hint, kContext}, [&] {
                TPolygonChart &pc = m.chart();
                if (a->isChecked()) {
                    pc.view().tool = tool;
                    pc.ResetTool();
                } else {
                    // Releasing the button is a change of tool too: an edit under way is dropped
                    // and the model goes back to its edit copy (a drag would stay half done).
                    pc.view().tool = -1;
                    pc.ResetTool();
                }
            });
        });
    }
}

} // namespace

BUFPOL &polybuffer()
{
    // One buffer for the whole program, created at the first call and tied to no window or
    // project. pastePolygons takes an empty node list in it as nothing to insert.
    static BUFPOL buffer;
    return buffer;
}

ModelBox WidenedPasteBox(const ModelBox &chart, const ModelBox &clipboard, double shift)
{
    // The clipboard's extent is shifted first, and only in x. A chart of 0 to 100 and depth 50
    // with a buffer of 20 to 90, depth 80 and shift 40 becomes 0 to 130 with depth 80; the top
    // stays the chart's.
    return {std::min(clipboard.xmin + shift, chart.xmin),
            std::max(clipboard.xmax + shift, chart.xmax), chart.zmin,
            std::max(clipboard.zmax, chart.zmax)};
}

QAction *PolygonToolButton(TMainForm &w, int tool)
{
    PolygonMode &m = modeOf(w);
    for (std::size_t i = 0; i < kToolButtons.size(); ++i)
        if (kToolButtons[i].tool == tool)
            return m.tools->actions().value(int(i));
    return nullptr;
}

void SetPolygonView(TMainForm &w, bool on)
{
    modeOf(w).setView(on);
}

void AskPolygonModelSize(TMainForm &w)
{
    modeOf(w).askModelSize();
}

void LeavePolygonViewOnOpen(TMainForm &w)
{
    // Looked up here rather than through modeOf, which needs the mode to exist; without one there
    // is nothing to leave.
    auto *found =
        w.findChild<PolygonMode *>(QStringLiteral("PolygonMode"), Qt::FindDirectChildrenOnly);
    if (!found)
        return;
    PolygonMode &m = *found;
    if (m.chartShown()) {
        m.setView(false);
        FreePolygonBackground(w);
    }
    m.forms.setModeButtons(ModelForm::Mesh);
    m.forms.showPolygonTools(false);
    m.firstView = true;
}

void LeavePolygonView(TMainForm &w)
{
    modeOf(w).controller.leavePolygonView();
}

void WirePolygonMode(TMainForm &w)
{
    auto *m = new PolygonMode(w);
    MainMenus &menus = *w.views().menus;
    TPolygonChart &pc = *w.views().polygonChart;
    // The tool windows come before the hooks, since toolKey and the menu commands use the bars
    // without testing for null.
    makeToolWindow(*m);
    makeModelerTools(*m);

    MainWindowCommands &commands = w.commands();
    commands.polygonViewHooks.shown = [m] { return m->chartShown(); };
    commands.polygonViewHooks.refresh = [m] { m->setView(true); };
    commands.polygonViewHooks.undo = [m] { m->undoButton(true); };
    commands.polygonViewHooks.toolKey = [m](int tool) {
        QAction *a = PolygonToolButton(m->w, tool);
        if (!a || m->toolWindow->isHidden())
            return false;
        // trigger flips a checkable action. The button is checked first, so the first trigger
        // releases it, which sets tool -1 and drops an edit under way, and the second one below
        // presses it again with the tool in force.
        a->setChecked(true);
        a->trigger();
        if (!a->isChecked())
            a->trigger(); // a pressed button stays pressed
        return true;
    };

    // Every committed edit recalculates the curves.
    QObject::connect(&pc, &TPolygonChart::changeModel, m, [m] { m->recalc(); });

    menus.wire("SpeedButton9", [m] {
        m->controller.enterPolygonMode();
        // The click has already switched the buttons, whether or not the controller changed the
        // form, so they are set again from what is really shown.
        m->forms.setModeButtons(m->forms.activeForm());
    });
    menus.wire("SpeedButton20", [m] {
        m->controller.enterMeshMode();
        m->forms.setModeButtons(m->forms.activeForm());
    });
    menus.wire("SpeedButton8", [m] { m->undoButton(true); });
    menus.wire("Showmodelertools1", [m] {
        m->modtools->show();
        m->syncModelTools();
        m->modtoolsTimer->start();
        // Choosing the entry again would uncheck it although the bar stays open, so the check is
        // set by hand.
        m->setChecked("Showmodelertools1", true);
    });
    commands.polygonViewHooks.modelerToolsShown = [m] { return !m->modtools->isHidden(); };
    menus.wire("Smoothcontours1", [m] { m->smoothContours(); });
    // Takes over the menu's present check without calling smoothContours, which would open its
    // prompt during the wiring.
    w.views().sections->smoothContours = m->checked("Smoothcontours1");
    // The filter is a child of the button's widget and goes with it; without a widget on ToolBar1
    // there is no redo by right press.
    if (QAction *undo = menus.action("SpeedButton8"))
        if (QWidget *b = menus.ToolBar1->widgetForAction(undo))
            b->installEventFilter(new RedoOnRightPress(*m, b));

    menus.wire("Setmodelsize1", [m] { m->askModelSize(); });
    menus.wire("Setdefaultsize1", [m] { m->setDefaultSize(); });
    menus.wire("Removeallpolygons1", [m] { m->removeAllPolygons(); });
    menus.wire("Setvaluestobackground1", [m] { m->polygonsToMesh(); });
    menus.wire("Getvaluesfrombackground1", [m] { m->meshToPolygons(); });
    menus.wire("Copypoygons1", [m] { m->copyPolygons(); });
    menus.wire("Pastepolygons1", [m] { m->pastePolygons(); });
    menus.wire("DisplayColorScale1", [m] { m->chart().update(); });
    menus.wire("ColorsframColorScale1", [m] {
        if (m->checked("ColorsframColorScale1"))
            m->colorsFromScale();
        else
            m->chart().RebuildShapes();
        m->chart().update();
    });
    for (std::size_t i = 0; i < kInversionItems.size(); ++i)
        menus.wire(kInversionItems[i], [m, i] { m->invert(i); });

    // The mode and undo buttons depend on loaded data, which is looked at again whenever the
    // active line changes; the call at the end sets the first state.
    QObject::connect(&commands, &MainWindowCommands::activeLineChanged, m,
                     [&w] { UpdatePolygonModeCommands(w); });

    WirePolygonDrawing(
        w, [m] { return m->checked("DisplayColorScale1"); },
        [m] { return m->checked("ColorsframColorScale1"); });
    UpdatePolygonModeCommands(w);
}

void UpdatePolygonModeCommands(TMainForm &w)
{
    const bool data = w.state().dataloaded;
    for (const char *name : {"SpeedButton9", "SpeedButton20", "SpeedButton8"})
        if (QAction *a = w.views().menus->action(name))
            a->setEnabled(data);
}

} // namespace kestrane
