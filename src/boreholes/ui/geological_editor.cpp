/*
 * Builds a window in which the polygons of a geological section are edited over a background
 * picture and borehole columns. The chart PolygonChart1 holds the model (nodes, polygons, drawn
 * lines, relief, box) and the active tool code; the window's actions change that model or hand it
 * a new one, then rebuild the chart's shapes or lines from it. Models come from the main window,
 * from section or polygon files, or from two optional callbacks. The relief, picture corners and
 * transparency last taken are remembered here, because later resets, saves and background switches
 * need them. File choice, messages and picture settings go through replaceable function members,
 * set to real dialogs in the constructor.
 */
#include "boreholes/ui/geological_editor.h"

#include <QAction>
#include <QActionGroup>
#include <QBuffer>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QFileDialog>
#include <QFileInfo>
#include <QFormLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPainter>
#include <QPicture>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QPushButton>
#include <QStatusBar>
#include <QToolBar>
#include <QToolButton>

#include <algorithm>
#include <cmath>

#include "boreholes/crt_file.h"
#include "charts/picture_files.h"
#include "charts/plot/image_item.h"
#include "charts/polygon/polygon_chart.h"
#include "charts/section2d/borehole_overlay.h"
#include "charts/settings_text.h"
#include "charts/translated_error.h"
#include "numerics/arrays.h"
#include "numerics/file_replace.h"
#include "numerics/interpolation.h"
#include "numerics/number_text.h"

namespace kestrane {

namespace {

// The hint is kept untranslated and looked up in buildActions under the context GeologicalEditor,
// so the context must be the same in both places. The code becomes the chart's tool value and part
// of the action's object name, such as tool1001.
struct ToolRow {
    const char *hint;
    int code;
};
// The tool buttons in tool-bar order and the polygon chart's tools they choose.
const ToolRow kTools[] = {
    {QT_TRANSLATE_NOOP("GeologicalEditor", "Add polygon"), 0},
    {QT_TRANSLATE_NOOP("GeologicalEditor", "Add sub-polygon to other"), 1},
    {QT_TRANSLATE_NOOP("GeologicalEditor", "Divide polygon"), 2},
    {QT_TRANSLATE_NOOP("GeologicalEditor", "Couple nodes"), 3},
    {QT_TRANSLATE_NOOP("GeologicalEditor", "Delete node"), 4},
    {QT_TRANSLATE_NOOP("GeologicalEditor", "Move node"), 5},
    {QT_TRANSLATE_NOOP("GeologicalEditor", "UnCouple nodes"), 6},
    {QT_TRANSLATE_NOOP("GeologicalEditor", "Add node"), 7},
    {QT_TRANSLATE_NOOP("GeologicalEditor", "Delete sub-polygon"), 8},
    {QT_TRANSLATE_NOOP("GeologicalEditor", "Uncouple sub-polygon from polygon"), 9},
    {QT_TRANSLATE_NOOP("GeologicalEditor", "Move polygon"), 10},
    {QT_TRANSLATE_NOOP("GeologicalEditor", "Move sub-polygon"), 11},
    {QT_TRANSLATE_NOOP("GeologicalEditor", "Add line"), 1001},
    {QT_TRANSLATE_NOOP("GeologicalEditor", "Delete node"), 1002},
    {QT_TRANSLATE_NOOP("GeologicalEditor", "Move node"), 1003},
    {QT_TRANSLATE_NOOP("GeologicalEditor", "Add node"), 1004},
    {QT_TRANSLATE_NOOP("GeologicalEditor", "Delete line"), 1005},
    {QT_TRANSLATE_NOOP("GeologicalEditor", "Create polygon from two lines"), 1006},
    {QT_TRANSLATE_NOOP("GeologicalEditor", "Create polygon from two lines"), 1007},
    {QT_TRANSLATE_NOOP("GeologicalEditor", "Move line"), 1008},
};

// Replaces the last suffix or adds one where there is none: "data/a.old.txt" with ".plg" gives
// "data/a.old.plg". A bare "a" gives "./a.plg", as QFileInfo reports "." for a name without a
// folder.
QString withExtension(const QString &name, const QString &extension)
{
    const QFileInfo info(name);
    return info.path() + QLatin1Char('/') + info.completeBaseName() + extension;
}

// Polygons beyond the model frame: more than one group, or more than one sub-polygon in one.
bool hasOwnPolygons(const PolygonSection &m)
{
    // The first sub-polygon of the first group counts as the frame. An empty model has no own
    // polygons either, so TakeModelFromMainWindow builds a new one in both cases.
    return m.polymodel.size() > 1 || (m.polymodel.size() == 1 && m.polymodel[0].size() > 1);
}

// The frame's extent from its own nodes, whatever order they were written in.
std::optional<ModelBox> frameBox(const PolygonSection &m)
{
    if (m.polymodel.empty() || m.polymodel[0].empty())
        return std::nullopt;
    const arofintM &ring = m.polymodel[0][0].nodes;
    // The limits start inverted, so the first node sets them. zmin is left at 0 and not measured;
    // the caller takes xmin, xmax and zmax from the result and keeps its own zmin.
    ModelBox box{1e300, -1e300, 0.0, -1e300};
    for (int i : ring) {
        // One index outside the node list discards the whole box, since limits from the remaining
        // nodes could be too narrow.
        if (i < 0 || i >= int(m.nodelist.size()))
            return std::nullopt;
        const tnode &n = m.nodelist[std::size_t(i)];
        box.xmin = std::min(box.xmin, n.x);
        box.xmax = std::max(box.xmax, n.x);
        box.zmax = std::max(box.zmax, n.z);
    }
    // Also catches an empty ring, where xmin is still 1e300 and xmax -1e300, and a frame whose
    // nodes share one x.
    if (!(box.xmin < box.xmax))
        return std::nullopt;
    return box;
}

} // namespace

// The chart, the background item and the hint label are created before buildActions and newModel,
// which use them or connect handlers that do. The callbacks can be set earlier because they look
// up the chart when they are called.
GeologicalEditorWindow::GeologicalEditorWindow(QWidget *parent) : QMainWindow(parent)
{
    setObjectName(QStringLiteral("editboundfrm"));
    setWindowTitle(tr("Geological editor"));
    // Closing hides the window but keeps the object, so its model and boreholes are still there
    // when it is shown again.
    setAttribute(Qt::WA_DeleteOnClose, false);
    chooseFile = [this](bool save, const QString &filter) {
        QString selected;
        const QString name =
            save ? QFileDialog::getSaveFileName(this, QString(), QString(), filter, &selected)
                 : QFileDialog::getOpenFileName(this, QString(), QString(), filter, &selected);
        // The filter's place in the ";;" list tells the caller which format was chosen. A selected
        // filter that is not in the list gives -1, which is raised to 0, the first format.
        return FileChoice{name, std::max(0, int(filter.split(QStringLiteral(";;")).indexOf(selected)))};
    };
    askModelSize = [this](const std::array<QString, 3> &texts)
        -> std::optional<std::array<QString, 3>> {
        QDialog d(this);
        d.setWindowTitle(tr("Model setup"));
        auto *form = new QFormLayout(&d);
        std::array<QLineEdit *, 3> edits{};
        // Left, right, bottom: the same order as the texts coming in, the texts returned and the
        // arguments of SetModelSize.
        const QString labels[] = {tr("  Left, m"), tr(" Right, m"), tr(" Bottom, m")};
        for (std::size_t i = 0; i < 3; ++i) {
            edits[i] = new QLineEdit(texts[i], &d);
            form->addRow(labels[i], edits[i]);
        }
        auto *apply = new QPushButton(tr("Apply"), &d);
        form->addRow(apply);
        connect(apply, &QPushButton::clicked, &d, &QDialog::accept);
        // Leaving the dialog without Apply gives no value, and the model keeps its size. The texts
        // are not checked here; SetModelSize does that.
        if (d.exec() != QDialog::Accepted)
            return std::nullopt;
        return std::array<QString, 3>{edits[0]->text(), edits[1]->text(), edits[2]->text()};
    };
    outputSettings = [this] { PictureSettingsDialog::instance(this).exec(); };
    saveScaledBitmap = [this](const QString &file) {
        return bool(PictureSettingsDialog::instance(this).SaveScaledBitmap(file, *PolygonChart1));
    };
    automaticPicture = [this] {
        return PictureSettingsDialog::instance(this).settings().automatic;
    };
    runPreview = [](QPrintPreviewDialog &d) { d.exec(); };
    inform = [this](const QString &text) { QMessageBox::information(this, windowTitle(), text); };
    showError = [this](const QString &text) { QMessageBox::warning(this, windowTitle(), text); };

    PolygonChart1 = new TPolygonChart(this);
    PolygonChart1->setObjectName(QStringLiteral("PolygonChart1"));
    setCentralWidget(PolygonChart1);
    // One image item serves as background throughout; later code changes its picture, area and
    // active flag instead of adding items.
    m_background = PolygonChart1->data().addImage();
    m_background->active = false;
    m_overlay = std::make_unique<BoreholeOverlay>(*PolygonChart1);
    statusBar = new QStatusBar(this);
    setStatusBar(statusBar);
    toolHint = new QLabel(statusBar);
    toolHint->setObjectName(QStringLiteral("toolHint"));
    statusBar->addPermanentWidget(toolHint);
    connect(PolygonChart1, &TPolygonChart::cursorMove, this, [this] { showCursor(); });
    PolygonChart1->installEventFilter(this);
    buildActions();
    newModel({0, 1000, 0, 500}, {});
    resize(900, 600);
}

// Defined here because destroying the overlay through its unique pointer needs the complete type.
// Members are destroyed before the base class deletes the child widgets, so the overlay goes
// before the chart it was built on.
GeologicalEditorWindow::~GeologicalEditorWindow() = default;

void GeologicalEditorWindow::buildActions()
{
    toolBar = addToolBar(tr("Tools"));
    toolBar->setObjectName(QStringLiteral("ToolBar1"));
    tools = new QActionGroup(this);
    // ExclusiveOptional lets a click on the checked tool switch it off, which leaves no tool
    // active; a strictly exclusive group would not allow that.
    tools->setExclusionPolicy(QActionGroup::ExclusionPolicy::ExclusiveOptional);
    for (const ToolRow &row : kTools) {
        const QString hint = QCoreApplication::translate("GeologicalEditor", row.hint);
        QAction *a = toolBar->addAction(hint);
        a->setToolTip(hint);
        a->setCheckable(true);
        a->setObjectName(QStringLiteral("tool%1").arg(row.code));
        tools->addAction(a);
        m_codes[a] = row.code;
        // toggled is used rather than triggered because it also reports the button that loses its
        // check and changes made from code.
        connect(a, &QAction::toggled, this, [this, a](bool on) { toolToggled(a, on); });
    }
    undoButton = new QToolButton(toolBar);
    undoButton->setText(tr("UnDo"));
    undoButton->setToolTip(tr("UnDo"));
    undoButton->setObjectName(QStringLiteral("UnDo"));
    // A tool button sends clicked for the left button, so the right button's press, which means
    // redo, has to be caught in eventFilter.
    undoButton->installEventFilter(this);
    connect(undoButton, &QToolButton::clicked, this, [this] { undoClicked(Qt::LeftButton); });
    toolBar->addWidget(undoButton);
    lineLookAction = toolBar->addAction(tr("Line look"));
    lineLookAction->setObjectName(QStringLiteral("lineLook"));
    connect(lineLookAction, &QAction::triggered, this, [this] {
        // The look of the last drawn line's series becomes every new line's.
        const int last = int(PolygonChart1->model().drawnlines.size()) - 1;
        // With no drawn lines, last is -1 and series stays null, so the look for new lines is
        // unchanged.
        if (const plot::LineSeries *series = last >= 0 ? PolygonChart1->lineSeries(last) : nullptr)
            PolygonChart1->NewLineLook = SeriesToStr(series);
    });

    auto make = [this](const QString &text, auto handler) {
        auto *a = new QAction(text, this);
        connect(a, &QAction::triggered, this, handler);
        return a;
    };
    loadPolygonsAction = make(tr("Load polygons"), [this] { onLoadPolygons(); });
    savePolygonsAction = make(tr("Save polygons"), [this] { onSavePolygons(); });
    showBackgroundAction = make(tr("Show background"), [this] {
        // The polygons get back the transparency taken from the main window, so that the picture
        // can be seen through them. Without a picture the item stays inactive.
        PolygonChart1->shapeseries->transparency = m_transparency;
        m_background->active = !m_background->image.isNull();
        PolygonChart1->update();
    });
    removeBackgroundAction = make(tr("Remove background"), [this] {
        // The picture itself is kept and merely switched off, so Show background can bring it
        // back; the polygons become opaque again.
        PolygonChart1->shapeseries->transparency = 0;
        m_background->active = false;
        PolygonChart1->update();
    });
    printAction = make(tr("Print preview"), [this] {
        if (!PolygonChart1->isVisibleTo(this))
            return;
        // The boreholes are items of the chart, so the printed picture holds them.
        DrawBoreholes();
        QPrintPreviewDialog preview(this);
        // The preview can ask for its pages more than once, for instance after a change of page
        // layout, so PrintChart must be repeatable and change nothing in the chart.
        connect(&preview, &QPrintPreviewDialog::paintRequested, this,
                [this](QPrinter *printer) { PrintChart(*printer); });
        runPreview(preview);
    });
    printAction->setObjectName(QStringLiteral("printPreview"));
    exitAction = make(tr("Exit"), [this] { close(); });
    automaticScalingAction = make(tr("Automatic scaling"), [this] {
        // For a checkable action, triggered comes after the check has changed, so isChecked gives
        // the new state. The boreholes are drawn again because they are placed by the axes that
        // AdjustScale may have changed.
        PolygonChart1->SetClientAlign(automaticScalingAction->isChecked());
        PolygonChart1->AdjustScale();
        DrawBoreholes();
    });
    automaticScalingAction->setCheckable(true);
    // setChecked emits toggled but not triggered, so the handler above does not run during
    // construction.
    automaticScalingAction->setChecked(true);
    modelSizeAction = make(tr("Set model size"), [this] {
        const ModelBox b = PolygonChart1->model().box();
        const auto texts = askModelSize({QString::fromStdString(ValueToStr(b.xmin, 1)),
                                         QString::fromStdString(ValueToStr(b.xmax, 1)),
                                         QString::fromStdString(ValueToStr(b.zmax, 1))});
        if (texts)
            SetModelSize((*texts)[0], (*texts)[1], (*texts)[2]);
    });
    layeredAction = make(tr("Get from layered mode"), [this] { GetFromLayeredMode(); });
    savePlgAction = make(tr("Save polygons"), [this] {
        const FileChoice c = chooseFile(true, tr("Polygon files (*.plg)"));
        if (!c.name.isEmpty())
            PolygonChart1->SavePolygons(withExtension(c.name, QStringLiteral(".plg")).toStdString(), 0);
    });
    loadPlgAction = make(tr("Load polygons"), [this] {
        const FileChoice c = chooseFile(false, tr("Polygon files (*.plg)"));
        if (!c.name.isEmpty())
            loadPolygonFile(c.name);
    });
    loadBoreholesAction = make(tr("Load borehole data"), [this] {
        const FileChoice c = chooseFile(false, tr("Carotage (*.crt)"));
        if (!c.name.isEmpty())
            LoadBoreholeFile(c.name);
    });
    // An empty list makes DrawBoreholes clear the overlay instead of drawing.
    removeBoreholesAction = make(tr("Remove borehole data"), [this] { setBoreholes({}); });
    outputSettingsAction = make(tr("Output settings"), [this] {
        if (outputSettings)
            outputSettings();
    });
    removeAllAction = make(tr("Remove all polygons"), [this] { RemoveAllPolygons(); });
    modelingAction = make(tr("Get from modeling"), [this] { GetFromModeling(); });

    QMenu *file = menuBar()->addMenu(tr("File"));
    for (QAction *a : {loadPolygonsAction, savePolygonsAction, showBackgroundAction,
                       removeBackgroundAction, printAction, exitAction})
        file->addAction(a);
    QMenu *options = menuBar()->addMenu(tr("Options"));
    for (QAction *a : {automaticScalingAction, modelSizeAction, layeredAction, savePlgAction,
                       loadPlgAction, loadBoreholesAction, removeBoreholesAction,
                       outputSettingsAction, removeAllAction, modelingAction})
        options->addAction(a);
}

// Searches the map backwards, from code to action. The codes in kTools are all different, so at
// most one action matches; an unknown code gives null.
QAction *GeologicalEditorWindow::toolAction(int code) const
{
    for (const auto &[a, c] : m_codes)
        if (c == code)
            return a;
    return nullptr;
}

int GeologicalEditorWindow::tool() const { return PolygonChart1->view().tool; }

QString GeologicalEditorWindow::ToolHintText(int code)
{
    switch (code) {
    // -1 stands for no tool, and the empty text clears the hint label.
    case -1: return {};
    case 0: return tr("Left click: next point; right click: last point, closes the polygon");
    case 1001: return tr("Left click: next point; right click: last point, ends the line");
    default: return tr("A right click completes the edit");
    }
}

void GeologicalEditorWindow::toolToggled(QAction *action, bool on)
{
    if (on) {
        PolygonChart1->view().tool = m_codes.at(action);
        PolygonChart1->ResetTool();
    } else if (!tools->checkedAction()) {
        // When the user changes tools, two buttons signal. An off signal clears the tool only
        // while the group has no checked action, so whichever signal comes first, the newly
        // checked tool's code is the one that remains.
        PolygonChart1->view().tool = -1;
        PolygonChart1->ResetTool();
    }
    // A polygon stays open, and out of the model, until the right click that closes it.
    toolHint->setText(ToolHintText(PolygonChart1->view().tool));
    PolygonChart1->update();
}

void GeologicalEditorWindow::undoClicked(Qt::MouseButton button)
{
    TPolygonChart &pc = *PolygonChart1;
    // While an edit is pending, either button just drops it, and neither Undo nor Redo is called.
    // Otherwise the right button redoes and the left one undoes.
    if (pc.view().editpending) {
        pc.ClearEditState();
    } else if (button == Qt::RightButton) {
        pc.Redo();
    } else {
        pc.Undo();
    }
    // The drawn shapes and lines are built from the model, so they are rebuilt after each of the
    // three branches.
    pc.RebuildShapes();
    pc.RebuildLines();
    pc.update();
}

bool GeologicalEditorWindow::eventFilter(QObject *watched, QEvent *event)
{
    // A new size of the chart: its scale, and the boreholes' bands on the new axes, once the
    // resize is done.
    if (watched == PolygonChart1 && event->type() == QEvent::Resize)
        QMetaObject::invokeMethod(
            this,
            [this] {
                // The scale comes first because DrawBoreholes reads the limits of the bottom axis.
                PolygonChart1->AdjustScale();
                DrawBoreholes();
            },
            Qt::QueuedConnection);
    if (watched == undoButton && event->type() == QEvent::MouseButtonPress &&
        static_cast<QMouseEvent *>(event)->button() == Qt::RightButton) {
        undoClicked(Qt::RightButton);
        // Ends the handling of the right press here; the resize above is not consumed and still
        // reaches the chart.
        return true;
    }
    return QMainWindow::eventFilter(watched, event);
}

void GeologicalEditorWindow::keyPressEvent(QKeyEvent *event)
{
    // Escape ends the edit in progress and keeps the chosen tool.
    if (event->key() == Qt::Key_Escape) {
        PolygonChart1->ClearEditState();
        PolygonChart1->ResetTool();
        PolygonChart1->update();
        event->accept();
        return;
    }
    QMainWindow::keyPressEvent(event);
}

void GeologicalEditorWindow::closeEvent(QCloseEvent *event)
{
    // Each drawn line keeps the look its series has now.
    TPolygonChart &pc = *PolygonChart1;
    lines &drawn = pc.model().drawnlines;
    for (std::size_t i = 0; i < drawn.size(); ++i)
        if (const plot::LineSeries *series = pc.lineSeries(int(i)))
            drawn[i].look = SeriesToStr(series).toStdString();
    // Sent after the looks are stored, so a directly connected slot finds them in the model. The
    // Exit action calls close and so comes through here too.
    Q_EMIT closed();
    QMainWindow::closeEvent(event);
}

// Starts an empty model with the given box and relief. The drawn lines are not cleared here;
// callers that want them gone, such as RemoveAllPolygons, clear them first.
void GeologicalEditorWindow::newModel(const ModelBox &box, const arofcomplexM &relief)
{
    TPolygonChart &pc = *PolygonChart1;
    pc.model().nodelist.clear();
    pc.model().polymodel.clear();
    // A relief needs at least two points to form a line, so with none or one the flag is false.
    pc.NewModel(relief, relief.size() >= 2, box);
    pc.RebuildShapes();
    pc.RebuildLines();
    pc.ShowModelBox();
    pc.update();
}

// Takes over the main window's section without losing polygons drawn here. A model with nothing
// but its frame is replaced; one with own polygons gets the new relief, axis display and picture
// but keeps its nodes, polygons and lines.
void GeologicalEditorWindow::TakeModelFromMainWindow(const GeologicalSource &s)
{
    TPolygonChart &pc = *PolygonChart1;
    ModelBox box = s.box;
    if (hasOwnPolygons(pc.model())) {
        if (const auto frame = frameBox(pc.model())) {
            // The existing frame wins over the source's box. If the source spans 0 to 1000 down to
            // 500 and the frame 100 to 900 down to 300, the box becomes 100 to 900 down to 300,
            // with the source's zmin.
            box.xmin = frame->xmin;
            box.xmax = frame->xmax;
            box.zmax = frame->zmax;
        }
    }
    // Remembered because RemoveAllPolygons and OpenSectionFile build their models on this relief
    // later.
    m_relief = s.relief;
    pc.leftAxis().DisplayFactor = s.displayFactor;
    pc.leftAxis().DisplayOffset = s.displayOffset;
    pc.leftAxis().setLogarithmic(s.logarithmic);
    m_transparency = s.transparency;
    pc.shapeseries->transparency = s.transparency;
    if (!hasOwnPolygons(pc.model())) {
        newModel(box, m_relief);
    } else {
        // NewModel sets the chart up anew, so the user's work is copied out before the call and
        // put back after it. The copies must be complete, as the nodes and the polygons that index
        // them belong together.
        const Tnodes nodes = CopyNodes(pc.model().nodelist);
        const AllSpolygon polys = CopyAllSpolygon(pc.model().polymodel);
        const lines drawn = CopyLines(pc.model().drawnlines);
        pc.NewModel(m_relief, m_relief.size() >= 2, box);
        pc.model().nodelist = nodes;
        pc.model().polymodel = polys;
        pc.model().drawnlines = drawn;
        pc.RebuildShapes();
        pc.RebuildLines();
    }
    m_background->image = s.picture;
    m_background->setArea(s.corners.x1, s.corners.z1, s.corners.x2, s.corners.z2);
    m_background->active = !s.picture.isNull();
    m_corners = s.corners;
    // It holds the main window's section now, whatever section file it showed before.
    setWindowTitle(tr("Geological editor"));
    pc.setWindowTitle(QString());
    toolBar->setEnabled(true);
    pc.ShowModelBox();
    pc.AdjustScale();
    pc.update();
}

void GeologicalEditorWindow::takePolygons(const std::optional<LinePolygons> &from,
                                          const QString &whyNot)
{
    if (!from) {
        if (inform)
            inform(whyNot);
        return;
    }
    TPolygonChart &pc = *PolygonChart1;
    // The new model is set up first, then its polygons and nodes are replaced together, since the
    // polygons refer to nodes by index. SaveUndo follows when the taken polygons are in place.
    pc.NewModel(from->relief, from->relief.size() >= 2, from->box);
    pc.model().polymodel = CopyAllSpolygon(from->polygons);
    pc.model().nodelist = CopyNodes(from->nodes);
    pc.RebuildShapes();
    pc.SaveUndo();
    pc.update();
}

void GeologicalEditorWindow::GetFromModeling()
{
    // The source is an optional callback; without one the command does nothing.
    if (modelingPolygons)
        takePolygons(modelingPolygons(), tr("The active line has no polygon model."));
}

void GeologicalEditorWindow::GetFromLayeredMode()
{
    if (layeredPolygons)
        takePolygons(layeredPolygons(), tr("The active line has no polygons of the layered mode."));
}

void GeologicalEditorWindow::RemoveAllPolygons()
{
    TPolygonChart &pc = *PolygonChart1;
    // A copy, not a reference: newModel takes the box by reference while it resets the very model
    // the box comes from.
    const ModelBox box = pc.model().box();
    pc.model().drawnlines.clear();
    newModel(box, m_relief);
}

bool GeologicalEditorWindow::SetModelSize(const QString &left, const QString &right,
                                          const QString &bottom)
{
    const double l = StrToValue(left.toStdString());
    const double r = StrToValue(right.toStdString());
    const double b = StrToValue(bottom.toStdString());
    // Refuses missing numbers, a left edge not below the right one, and a bottom at or above zero,
    // before the chart is touched. "0", "800", "300" pass; "800", "0", "300" do not.
    if (isMissing(l) || isMissing(r) || !(l < r) || isMissing(b) || !(b > 0.0))
        return false;
    TPolygonChart &pc = *PolygonChart1;
    pc.AdjustScale();
    const ModelBox box = pc.model().box();
    // The top of the box is not asked for, so the present zmin is handed back unchanged.
    const bool done = pc.ResizeModelBox(0, l, r, box.zmin, b);
    pc.AdjustScale();
    pc.RebuildShapes();
    pc.update();
    return done;
}

bool GeologicalEditorWindow::OpenSectionFile(const QString &file)
{
    const auto section = ReadSectionFile(file.toStdString());
    if (!section) {
        // A file that is no section file is refused without a message; the caller learns it from
        // the false result.
        if (showError && section.error().code != kNoSectionFile)
            showError(TranslatedError(section.error()));
        return false;
    }
    // The picture is read before anything in the window changes, so a failure up to here leaves
    // the present model and background as they were.
    const Expected<QImage> read = ReadPictureImage(QString::fromStdString(section->picture.string()));
    if (!read) {
        if (showError)
            showError(TranslatedError(read.error()));
        return false;
    }
    const QImage picture = *read;
    TPolygonChart &pc = *PolygonChart1;
    m_picturePath = QString::fromStdString(section->picture.string());
    m_corners = section->corners;
    const SectionCorners &c = m_corners;
    // The corners may come in either order, but a box needs its smaller value first: x1 = 800 and
    // x2 = 200 give 200 to 800. The background below still gets the corners in their own order.
    const ModelBox cornerBox{std::min(c.x1, c.x2), std::max(c.x1, c.x2), std::min(c.z1, c.z2),
                             std::max(c.z1, c.z2)};
    // The block is fitted into the chart's box: the box of the picture it was drawn over. Its
    // depths are taken from its own top line and laid under the chart's relief, which the block
    // never replaces: the chart keeps the relief of the line the editor was opened on, or the
    // nodes would rise by the relief's depth.
    pc.model().drawnlines.clear();
    newModel(cornerBox, m_relief);
    if (pc.LoadPolygons(file.toStdString())) {
        pc.SetModelBox(true, pc.model().box());
        pc.RebuildShapes();
        pc.RebuildLines();
    } else {
        // A picture alone: an empty model over it.
        newModel(cornerBox, {});
    }
    m_background->image = picture;
    m_background->setArea(c.x1, c.z1, c.x2, c.z2);
    m_background->active = true;
    setWindowTitle(tr("Section editor ") + file);
    pc.setWindowTitle(QFileInfo(file).fileName());
    toolBar->setEnabled(true);
    pc.ShowModelBox();
    pc.AdjustScale();
    pc.update();
    return true;
}

// Writes a pair of files with one base name: "north.sec" goes with "north.bmp". Without a
// background picture just the section file is written, and it names the picture path known so far.
bool GeologicalEditorWindow::SaveFile(const QString &file)
{
    const QString name = withExtension(file, QStringLiteral(".sec"));
    const QString picture = withExtension(file, QStringLiteral(".bmp"));
    // Both files are replaced whole, so a full disk or a crash keeps the old ones.
    if (!m_background->image.isNull()) {
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        // The picture is encoded in memory first, so a failed encoding does not touch the file on
        // disk. It is written before the section, so that the section text cannot name a new
        // picture that failed to save.
        if (!m_background->image.save(&buffer, "BMP")
            || !ReplaceFileContents(picture.toStdString(),
                                    std::string_view(bytes.constData(), std::size_t(bytes.size()))))
            return false;
        m_picturePath = picture;
    }
    const SectionCorners c{m_background->x1, m_background->y1, m_background->x2,
                           m_background->y2};
    // The section's lines and the polygon block in one write.
    const std::string text =
        SectionFileText(m_picturePath.toStdString(), c, PolygonChart1->PolygonBlock());
    if (!ReplaceFileContents(name.toStdString(), text))
        return false;
    // Updated once the section file is written, so a failed save leaves the remembered corners
    // alone.
    m_corners = c;
    return true;
}

bool GeologicalEditorWindow::SaveMFFile(const QString &file)
{
    // A name ending in .emf or .svg asks for a vector picture, which is written as SVG: "map.emf"
    // becomes "map.svg". Other names become .bmp.
    const bool vector = file.endsWith(QStringLiteral(".emf"), Qt::CaseInsensitive) ||
                        file.endsWith(QStringLiteral(".svg"), Qt::CaseInsensitive);
    // Bitmaps go through the scaled output of the picture settings unless these are automatic;
    // then the chart is grabbed at its screen size. An unset automaticPicture counts as not
    // automatic.
    if (!vector && !(automaticPicture && automaticPicture()))
        return saveScaledBitmap && saveScaledBitmap(withExtension(file, QStringLiteral(".bmp")));
    if (!vector)
        return bool(SaveBitmapFile(PolygonChart1->grab().toImage(),
                                   withExtension(file, QStringLiteral(".bmp"))));
    QPicture picture;
    {
        // The inner block ends the painter, which completes the recording before the picture is
        // used below.
        QPainter p(&picture);
        PolygonChart1->render(&p);
    }
    const QSize size = PolygonChart1->size();
    return bool(SavePictureSvg(picture, QRectF(QPointF(0, 0), QSizeF(size)), size,
                               withExtension(file, QStringLiteral(".svg"))));
}

void GeologicalEditorWindow::onLoadPolygons()
{
    const FileChoice c =
        chooseFile(false, tr("Section files [*.sec] (*.sec);;Polygon files[*.plg] (*.plg)"));
    if (c.name.isEmpty())
        return;
    // The chosen filter decides how the file is read, not the extension of its name.
    if (c.filter == 0)
        OpenSectionFile(c.name);
    else
        loadPolygonFile(c.name);
}

void GeologicalEditorWindow::loadPolygonFile(const QString &file)
{
    const Expected<void> loaded = PolygonChart1->LoadPolygons(file.toStdString());
    // After a failed load the error is shown and the chart's shapes and lines are not rebuilt.
    if (!loaded) {
        if (showError)
            showError(TranslatedError(loaded.error()));
        return;
    }
    PolygonChart1->RebuildShapes();
    PolygonChart1->RebuildLines();
    PolygonChart1->update();
}

void GeologicalEditorWindow::onSavePolygons()
{
    if (!PolygonChart1->isVisibleTo(this))
        return;
    const FileChoice c = chooseFile(
        true, tr("Section files [*.sec] (*.sec);;Picture (*.svg *.bmp);;Polygon files (*.plg)"));
    if (c.name.isEmpty())
        return;
    if (c.filter == 0)
        SaveFile(c.name);
    else if (c.filter == 1)
        SaveMFFile(c.name);
    else
        PolygonChart1->SavePolygons(withExtension(c.name, QStringLiteral(".plg")).toStdString(), 0);
}

// Replaces the boreholes and prepares them in the order drawing needs: layer steps for each, then
// the shown samples, then the overlay's items. DrawBoreholes can then be repeated on a resize
// without this preparation.
void GeologicalEditorWindow::setBoreholes(const arcar &boreholes)
{
    m_boreholes = boreholes;
    for (carotagedata &b : m_boreholes)
        MakeLayerSteps(b);
    PrepareShownSamples(m_boreholes);
    m_overlay->create(m_boreholes);
    DrawBoreholes();
}

bool GeologicalEditorWindow::LoadBoreholeFile(const QString &file)
{
    CrtReadContext context;
    const auto read = ReadCrtFile(file.toStdString(), context);
    if (!read) {
        if (showError)
            showError(TranslatedError(read.error()));
        return false;
    }
    // Warnings do not stop the load; each is reported before the boreholes appear. A read error
    // above returns earlier and keeps the boreholes already shown.
    if (inform)
        for (const Error &warning : read->warnings)
            inform(TranslatedError(warning));
    setBoreholes(read->boreholes);
    return true;
}

void GeologicalEditorWindow::DrawBoreholes()
{
    if (m_boreholes.empty()) {
        m_overlay->clear();
        PolygonChart1->update();
        return;
    }
    TPolygonChart &pc = *PolygonChart1;
    pc.relayout();
    BoreholeDrawContext context;
    // The relief is copied and the function captures its own copy, so it does not depend on the
    // model staying unchanged. With fewer than two points there is nothing to interpolate, and the
    // depth is 0.
    const arofcomplexM relief = pc.model().relief;
    context.reliefDepth = [relief](double x) {
        return relief.size() >= 2 ? InterpPoints(relief, x) : 0.0;
    };
    context.columnsOnRelief = relief.size() >= 2;
    // The columns lie above the polygons.
    context.drawAfterSeries = true;
    m_overlay->draw(m_boreholes, pc.bottomAxis().Maximum, pc.bottomAxis().Minimum, context);
    pc.update();
}

void GeologicalEditorWindow::PrintChart(QPrinter &printer)
{
    QPainter p(&printer);
    const QRect page = p.viewport();
    const QSize size = PolygonChart1->size();
    // An empty chart has nothing to print, and its zero width or height would be a divisor below.
    if (size.isEmpty())
        return;
    // The chart as on the screen, scaled to fit the page.
    const double k = std::min(double(page.width()) / size.width(),
                              double(page.height()) / size.height());
    // One factor for both directions keeps the proportions. A 900 by 600 chart on an 1800 by 2400
    // page has ratios 2 and 4; the smaller, 2, gives 1800 by 1200 and leaves the rest of the page
    // blank.
    p.scale(k, k);
    PolygonChart1->render(&p);
}

void GeologicalEditorWindow::showCursor()
{
    const PolygonView &v = PolygonChart1->view();
    const plot::Axis &h = PolygonChart1->bottomAxis();
    const plot::Axis &z = PolygonChart1->leftAxis();
    // The offset is added before the factor is applied: a cursor at 100 with offset -20 and factor
    // 0.5 shows 40. Depth follows the same rule, with the factor and offset taken from the main
    // window.
    const double x = (v.cursorx + h.DisplayOffset) * h.DisplayFactor;
    const double d = (v.cursorz + z.DisplayOffset) * z.DisplayFactor;
    statusBar->showMessage(QString::fromStdString(ValueToStrFixed(x, 1) + " " +
                                                  ValueToStrFixed(d, 1)));
}

} // namespace kestrane
