/*
 * Moves settings and layer values between the controls and the working model m_model, and sends
 * accepted changes on to the section's mesh. Text goes in through readView and GridToLayers and
 * comes back through LayersToGrid and showView. A cell edit passes from the delegate to
 * validateCell, which applies it and calls pushToSection. The model's ShownParameterKind, -1 for
 * none, lets a kind change first read back the grid of the old kind. Calculations use the same
 * model: gravity and magnetics go through GravMagForward, the soundings through m_joint, which
 * joinEngines fills before each run.
 */
#include "soundings/ui/layered_model_dialog.h"

#include <algorithm>

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QSpinBox>
#include <QStyledItemDelegate>
#include <QTabWidget>
#include <QTableWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include <QDebug>

#include "charts/plot/chart.h"
#include "numerics/worker_pool.h"
#include "soundings/layered_gravmag.h"

namespace kestrane {

namespace {

// Hands every edited cell to the dialog's check before it reaches the grid.
class CellCheck : public QStyledItemDelegate
{
public:
    // The dialog is also the QObject parent and so deletes the delegate; a view does not take
    // ownership of its delegate.
    CellCheck(LayeredModelSettingsDialog &dialog) : QStyledItemDelegate(&dialog), m_dialog(dialog)
    { }

    // The base class is not called, so the editor's text never reaches the table from here.
    // validateCell writes the row itself once it accepts the text; after a refusal the cell simply
    // keeps its old content.
    void setModelData(QWidget *editor, QAbstractItemModel *, const QModelIndex &index) const override
    {
        const auto *edit = qobject_cast<QLineEdit *>(editor);
        if (edit)
            m_dialog.validateCell(index.column(), index.row(), edit->text());
    }

private:
    LayeredModelSettingsDialog &m_dialog;
};

QString qtext(const std::string &s) { return QString::fromStdString(s); }
std::string text(const QString &s) { return s.trimmed().toStdString(); }

} // namespace

// Signals are connected only after the controls are filled, so adding the kinds to the combo box
// does not run onKindChanged on a half-built dialog.
LayeredModelSettingsDialog::LayeredModelSettingsDialog(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("kmpvset"));
    setWindowTitle(tr("Settings"));
    auto *outer = new QVBoxLayout(this);
    auto *tabs = new QTabWidget(this);
    outer->addWidget(tabs);
    auto *page = new QWidget(tabs);
    page->setObjectName(QStringLiteral("TabSheet1"));
    tabs->addTab(page, tr("Start model"));
    auto *grid = new QGridLayout(page);

    // Both helpers take the member pointer by reference and set it. The caption goes to the given
    // column and the control to the next, so callers pass column 0 or 2.
    const auto addEdit = [&](QLineEdit *&edit, const char *name, const QString &caption,
                             const QString &hint, int row, int column) {
        edit = new QLineEdit(page);
        edit->setObjectName(QLatin1String(name));
        edit->setToolTip(hint);
        grid->addWidget(new QLabel(caption, page), row, column);
        grid->addWidget(edit, row, column + 1);
    };
    const auto addSpin = [&](QSpinBox *&spin, const char *name, const QString &caption, int low,
                             int high, int value, int row, int column) {
        spin = new QSpinBox(page);
        spin->setObjectName(QLatin1String(name));
        spin->setRange(low, high);
        spin->setValue(value);
        grid->addWidget(new QLabel(caption, page), row, column);
        grid->addWidget(spin, row, column + 1);
    };
    addEdit(startThicknessEdit, "Edit1", tr("  Start thickness"),
            tr("Set the initial thickness of the first layer."), 0, 0);
    addEdit(thicknessFactorEdit, "Edit2", tr("  Thickness factor"),
            tr("Set the increment ratio of thickness of the next layer (1-5)."), 1, 0);
    addSpin(layersSpin, "SpinEdit1", tr("  Layers number"), kMinLayers, kMaxLayers, 3, 2, 0);
    addEdit(startValueEdit, "Edit3", tr("  Par value"),
            tr("The initial value of parameter in the first layer."), 3, 0);
    addSpin(geometryNodesSpin, "SpinEdit3", tr("  Geometry nodes"), kMinGeometryNodes,
            kMaxGeometryNodes, 19, 0, 2);
    addSpin(firstLayerNodesSpin, "SpinEdit6", tr("  Par nodes 1 layer"), 1, kMaxFirstLayerNodes, 5,
            1, 2);
    addSpin(otherLayerNodesSpin, "SpinEdit4", tr("  Par nodes 2-n layers"), 1, kMaxOtherLayerNodes,
            3, 2, 2);

    // The position in this list is the kind number passed to the model (0 gravity, 1 magnetic, 2
    // velocity, 3 resistivity), so the order of the items must not change on its own.
    kindCombo = new QComboBox(page);
    kindCombo->setObjectName(QStringLiteral("ComboBox1"));
    kindCombo->addItems({tr("Gravity"), tr("Magnetic"), tr("Velocity"), tr("Resistivity")});
    grid->addWidget(kindCombo, 3, 2);
    depthsCheck = new QCheckBox(tr("for Z"), page);
    depthsCheck->setObjectName(QStringLiteral("CheckBox1"));
    grid->addWidget(depthsCheck, 3, 3);
    buildButton = new QToolButton(page);
    buildButton->setObjectName(QStringLiteral("SpeedButton1"));
    buildButton->setText(tr("Build"));
    buildButton->setToolTip(tr("Create new start model"));
    grid->addWidget(buildButton, 4, 3);

    // Starts with the header row only; showView sets the real row count.
    layerGrid = new QTableWidget(1, kLayerGridColumns, page);
    layerGrid->setObjectName(QStringLiteral("AdvStringGrid1"));
    layerGrid->verticalHeader()->hide();
    layerGrid->setItemDelegate(new CellCheck(*this));
    layerGrid->setEditTriggers(QAbstractItemView::DoubleClicked
                                    | QAbstractItemView::EditKeyPressed
                                    | QAbstractItemView::AnyKeyPressed);
    grid->addWidget(layerGrid, 5, 0, 1, 4);

    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    outer->addWidget(buttons);

    connect(buildButton, &QToolButton::clicked, this, &LayeredModelSettingsDialog::onBuildClicked);
    connect(kindCombo, &QComboBox::currentIndexChanged, this,
            &LayeredModelSettingsDialog::onKindChanged);
    connect(depthsCheck, &QCheckBox::clicked, this, &LayeredModelSettingsDialog::onDepthsClicked);
    // This first filling only gives the grid its headers and rows. Setting the shown kind back to
    // -1 afterwards keeps the first kind change from reading this content into the model as if it
    // had been edited.
    showView(m_model.LayersToGrid(0));
    m_model.ShownParameterKind = -1;
    resize(640, 420);
}

// Replaces the working layers only. The grid and the mesh keep what they had until LayersToGrid
// and SaveToMesh are called.
void LayeredModelSettingsDialog::CopyLayers(const alayers &source) { m_model.layers = source; }

// Takes the start settings from the main window and shows three of them. The spin box clamps the
// layer count to its range, and BuildStartModel later reads the count from the box, not from the
// value set here.
void LayeredModelSettingsDialog::InitFromMain()
{
    m_model.InitFromMain();
    startThicknessEdit->setText(qtext(LayerValueText(m_model.startThickness)));
    thicknessFactorEdit->setText(qtext(LayerValueText(m_model.thicknessFactor)));
    layersSpin->setValue(m_model.layerCount);
}

// Reads just the four spin boxes. The texts for thickness, factor and start value are not read
// here; they travel in the view that GridToLayers hands over, which is why onBuildClicked calls
// that first.
void LayeredModelSettingsDialog::BuildStartModel()
{
    m_model.layerCount = layersSpin->value();
    m_model.geometryNodes = geometryNodesSpin->value();
    m_model.firstLayerNodes = firstLayerNodesSpin->value();
    m_model.otherLayerNodes = otherLayerNodesSpin->value();
    m_model.BuildStartModel();
}

int LayeredModelSettingsDialog::ParameterKind() const
{
    // A combo box without a selection has index -1, which counts as kind 0 here.
    return std::max(kindCombo->currentIndex(), 0);
}

void LayeredModelSettingsDialog::SetParameterKind(int kind)
{
    // Blocked so that a choice made by the program does not enter onKindChanged, which itself
    // calls this method.
    const QSignalBlocker quiet(kindCombo);
    kindCombo->setCurrentIndex(std::clamp(kind, 0, kShownLayerKinds - 1));
}

// Snapshot of all controls as trimmed text and numbers. The headers are not filled in.
LayerGridView LayeredModelSettingsDialog::readView() const
{
    LayerGridView v;
    v.startThickness = text(startThicknessEdit->text());
    v.factor = text(thicknessFactorEdit->text());
    v.startValue = text(startValueEdit->text());
    v.layerCount = layersSpin->value();
    v.geometryNodes = geometryNodesSpin->value();
    v.firstLayerNodes = firstLayerNodesSpin->value();
    v.otherLayerNodes = otherLayerNodesSpin->value();
    v.forZ = depthsCheck->isChecked();
    // Grid row 0 holds the headers, so grid row r becomes rows[r - 1]. A cell without an item
    // stays an empty string.
    for (int r = 1; r < layerGrid->rowCount(); ++r) {
        LayerGridRow row;
        for (int c = 0; c < kLayerGridColumns; ++c)
            if (const QTableWidgetItem *item = layerGrid->item(r, c))
                row[std::size_t(c)] = text(item->text());
        v.rows.push_back(row);
    }
    return v;
}

void LayeredModelSettingsDialog::showView(const LayerGridView &v)
{
    // While this is set validateCell refuses every edit, so filling the grid cannot be taken for
    // input.
    m_showing = true;
    {
        const QSignalBlocker quiet(depthsCheck);
        depthsCheck->setChecked(v.forZ);
    }
    startThicknessEdit->setText(qtext(v.startThickness));
    thicknessFactorEdit->setText(qtext(v.factor));
    startValueEdit->setText(qtext(v.startValue));
    geometryNodesSpin->setValue(v.geometryNodes);
    firstLayerNodesSpin->setValue(v.firstLayerNodes);
    otherLayerNodesSpin->setValue(v.otherLayerNodes);
    layersSpin->setValue(v.layerCount);
    // The header row is the grid's first, fixed row, as is the numbering column.
    layerGrid->setRowCount(int(v.rows.size()) + 1);
    // Qt's own header stays hidden because row 0 of the table plays that part. Three layers thus
    // need four rows, with layer index i in row i + 1.
    layerGrid->horizontalHeader()->hide();
    const auto put = [this](int r, int c, const std::string &s, bool fixed) {
        auto *item = new QTableWidgetItem(qtext(s));
        if (fixed)
            item->setFlags(item->flags() & ~Qt::ItemIsEditable);
        // The table owns the new item and deletes the one it replaces.
        layerGrid->setItem(r, c, item);
    };
    for (int c = 0; c < kLayerGridColumns; ++c)
        put(0, c, v.headers[std::size_t(c)], true);
    // Column 0 carries the numbering and is made read-only like the header row.
    for (std::size_t i = 0; i < v.rows.size(); ++i)
        for (int c = 0; c < kLayerGridColumns; ++c)
            put(int(i) + 1, c, v.rows[i][std::size_t(c)], c == 0);
    m_showing = false;
}

void LayeredModelSettingsDialog::LayersToGrid(int kind) { showView(m_model.LayersToGrid(kind)); }

void LayeredModelSettingsDialog::GridToLayers(int kind) { m_model.GridToLayers(kind, readView()); }

void LayeredModelSettingsDialog::pushToSection()
{
    // The qualified name is needed: inside the class the member CopyLayers hides the free
    // function. The section gets its own copy, so later edits of the working model do not show
    // there before the next push.
    if (m_model.mesh)
        kestrane::CopyLayers(m_model.layers, m_model.mesh->layers);
    if (onSectionChanged)
        onSectionChanged();
}

void LayeredModelSettingsDialog::onBuildClicked()
{
    // The order matters. The first reading brings the typed settings into the model before it is
    // built; the second, after the new model is shown, makes the model take its values from the
    // text in the grid. Only then does the section get its copy.
    const int k = ParameterKind();
    GridToLayers(k);
    m_model.BuildStartModel();
    LayersToGrid(k);
    GridToLayers(k);
    pushToSection();
}

void LayeredModelSettingsDialog::onKindChanged()
{
    // Changes made while the dialog is closed are ignored; whoever opens it fills the grid through
    // LayersToGrid.
    if (!isVisible())
        return;
    const LayeredMainFacts f = m_model.facts ? m_model.facts() : LayeredMainFacts {};
    const int selected = kindCombo->currentIndex();
    // The chosen kind may be replaced by another, depending on which grids and SRT data are
    // present. The combo box then follows silently, so this method does not run a second time.
    const int k = LayerKindFallback(selected, m_model.DensityGrid() != nullptr,
                                    m_model.MagneticGrid() != nullptr, f.srtloaded);
    if (k != selected)
        SetParameterKind(k);
    // The grid still shows the old kind, so its values must be stored under that kind before the
    // new one overwrites them.
    if (m_model.ShownParameterKind != -1)
        GridToLayers(m_model.ShownParameterKind);
    LayersToGrid(k);
}

void LayeredModelSettingsDialog::onDepthsClicked()
{
    // Ticked means depths, unticked thicknesses. The grid is not read back first, since its text
    // is still in the former mode; accepted edits are in the model already.
    m_model.ThicknessMode = !depthsCheck->isChecked();
    LayersToGrid(ParameterKind());
}

bool LayeredModelSettingsDialog::validateCell(int column, int row, const QString &edited)
{
    // Row 0 is the header. Refusing while m_showing is set also stops a nested call during the
    // write-back below.
    if (m_showing || row < 1 || row >= layerGrid->rowCount())
        return false;
    // The check works on a snapshot with the old text still in the edited cell and gets the new
    // text separately. Its row index counts layers, so grid row 1 is passed as 0.
    LayerGridView v = readView();
    const int kind = ParameterKind();
    if (!m_model.ValidateCell(kind, v, column, row - 1, text(edited)))
        return false;
    // The new text is put into the snapshot, then the whole row except the numbering is written
    // from it. GridToLayers reads the controls again, so the grid must hold the new text before
    // that call.
    v.rows[std::size_t(row - 1)][std::size_t(column)] = text(edited);
    m_showing = true;
    for (int c = 1; c < kLayerGridColumns; ++c)
        if (QTableWidgetItem *item = layerGrid->item(row, c))
            item->setText(qtext(v.rows[std::size_t(row - 1)][std::size_t(c)]));
    m_showing = false;
    GridToLayers(kind);
    pushToSection();
    return true;
}

// Without a section chart the frame keeps its default values.
LayersExportFrame LayeredModelSettingsDialog::exportFrame() const
{
    LayersExportFrame frame;
    if (section) {
        const plot::Axis &depth = section->leftAxis();
        frame.offset = depth.DisplayOffset;
        frame.axisMinimum = depth.Minimum;
        frame.axisMaximum = depth.Maximum;
    }
    return frame;
}

Expected<void> LayeredModelSettingsDialog::SaveLayersGrid(const std::string &fileName)
{
    return m_model.SaveLayersGrid(fileName, exportFrame());
}

Expected<void> LayeredModelSettingsDialog::SaveLayersBLN(const std::string &fileName)
{
    return m_model.SaveLayersBLN(fileName, exportFrame());
}

Expected<bool> LayeredModelSettingsDialog::ExportLayersDXF(const std::string &fileName)
{
    // False without an error means that nothing was written: there is no section chart or the user
    // cancelled the scales. A failed write comes back as an error instead.
    if (!section)
        return false;
    OutputScales scales;
    if (!OutputScalesDialog::instance(window()).edit(scales))
        return false;
    // An unset drawLabels callback counts as labels off. The exported values are those of the kind
    // selected now.
    const Expected<void> written = kestrane::ExportLayersDXF(
        m_model, fileName, scales, *section, drawLabels && drawLabels(), ParameterKind());
    if (!written)
        return fail(written.error());
    return true;
}

Expected<void> LayeredModelSettingsDialog::GravMagForward(int layer, int node,
                                                          const LayeredForwardContext &context)
{
    // Cleared first, so a run that fails or has no data does not leave the count of an earlier
    // one. Missing data is not an error.
    m_droppedParts = 0;
    if (!context.data)
        return {};
    // Stands in when the context brings no pool; it must outlive the call below, which gets it by
    // reference.
    WorkerPool serial(1);
    GravMagOptions options;
    options.verticalInfinity = context.verticalInfinity;
    options.observationSettings = context.observationSettings;
    options.pump = context.pump;
    const Expected<GravMagStats> done = kestrane::GravMagForward(
        m_model, *context.data, layer, node, context.pool ? *context.pool : serial, options);
    if (!done)
        return fail(done.error());
    m_droppedParts = done->droppedParts;
    if (m_droppedParts > 0)
        qDebug().noquote() << QStringLiteral(
                                  "Layered gravity and magnetic response (layer %1, node %2): "
                                  "%3 edge parts did not converge and were left out")
                                  .arg(layer)
                                  .arg(node)
                                  .arg(m_droppedParts);
    return {};
}

void LayeredModelSettingsDialog::joinEngines(const LayeredForwardContext &context)
{
    // m_joint keeps these pointers after the call, so they are set anew for every run. Without
    // engines all four become null, which drops those of an earlier context.
    m_joint.data = context.data;
    m_joint.pool = context.pool;
    m_joint.verticalInfinity = context.verticalInfinity;
    m_joint.observationSettings = context.observationSettings;
    m_joint.hooks.pump = context.pump;
    SoundingEngines *e = context.engines;
    m_joint.ves = e ? e->vesEngine() : nullptr;
    m_joint.mt = e ? e->mtStations() : nullptr;
    m_joint.srt = e ? e->travelTimes() : nullptr;
    m_joint.tem = e ? e->temStations() : nullptr;
}

Expected<void> LayeredModelSettingsDialog::ForwardAll(const LayeredMethodFlags &flags,
                                    const LayeredForwardContext &context)
{
    // An error here ends the call before any sounding method starts.
    if (flags[kLayeredGravity] || flags[kLayeredMagnetics])
        if (auto done = GravMagForward(-1, -1, context); !done)
            return done;
    // Gravity and magnetics are done, so their flags are cleared in a copy. With only gravity
    // requested no flag remains and the engines are not touched.
    LayeredMethodFlags soundings = flags;
    soundings[kLayeredGravity] = soundings[kLayeredMagnetics] = false;
    if (std::none_of(soundings.begin(), soundings.end(), [](bool f) { return f; }))
        return {};
    joinEngines(context);
    return m_joint.ForwardAll(soundings, true);
}

Expected<void> LayeredModelSettingsDialog::JointInversion(const LayeredMethodFlags &flags,
                                        const LayeredInversionContext &context)
{
    joinEngines(context);
    m_joint.settings = context.settings;
    // This assignment replaces the pump that joinEngines has just set, so the context's pump is
    // put back when the hooks bring none.
    m_joint.hooks = context.hooks;
    if (!m_joint.hooks.pump)
        m_joint.hooks.pump = context.pump;
    // The caller's callback is copied before the hook is replaced. It has precedence; the dialog's
    // own onSectionChanged is looked up at each call and used only without it.
    const std::function<void()> shown = context.hooks.sectionChanged;
    m_joint.hooks.sectionChanged = [this, shown] {
        if (shown)
            shown();
        else if (onSectionChanged)
            onSectionChanged();
    };
    m_joint.inCalc = context.inCalc;
    m_joint.stop = context.stop;
    const Expected<void> done = m_joint.JointInversion(flags);
    // Warnings are passed on before the result is returned, so they arrive after a failed run too.
    for (const Error &e : m_joint.takeWarnings())
        if (context.warn)
            context.warn(e);
    return done;
}

arofdoubleM LayeredModelSettingsDialog::GatherGravMagData(const survey &s, int what) const
{
    // Without a facts callback the default facts decide which curves count as shown.
    // GravMagDataMethods uses the same rule, which keeps both arrays matched.
    const LayeredMainFacts f = m_model.facts ? m_model.facts() : LayeredMainFacts {};
    return kestrane::GatherGravMagData(s.linepoints, what, f.gravityCurveShown,
                                       f.magneticCurveShown);
}

arofintM LayeredModelSettingsDialog::GravMagDataMethods(const survey &s) const
{
    const LayeredMainFacts f = m_model.facts ? m_model.facts() : LayeredMainFacts {};
    return kestrane::GravMagDataMethods(s.linepoints, f.gravityCurveShown, f.magneticCurveShown);
}

} // namespace kestrane
