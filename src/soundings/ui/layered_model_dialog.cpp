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
    CellCheck(Tkmpvset &dialog) : QStyledItemDelegate(&dialog), m_dialog(dialog) { }

    void setModelData(QWidget *editor, QAbstractItemModel *, const QModelIndex &index) const override
    {
        const auto *edit = qobject_cast<QLineEdit *>(editor);
        if (edit)
            m_dialog.AdvStringGrid1CellValidate(index.column(), index.row(), edit->text());
    }

private:
    Tkmpvset &m_dialog;
};

QString qtext(const std::string &s) { return QString::fromStdString(s); }
std::string text(const QString &s) { return s.trimmed().toStdString(); }

} // namespace

Tkmpvset::Tkmpvset(QWidget *parent) : QDialog(parent)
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
    addEdit(Edit1, "Edit1", tr("  Start thickness"),
            tr("Set the initial thickness of the first layer."), 0, 0);
    addEdit(Edit2, "Edit2", tr("  Thickness factor"),
            tr("Set the increment ratio of thickness of the next layer (1-5)."), 1, 0);
    addSpin(SpinEdit1, "SpinEdit1", tr("  Layers number"), kMinLayers, kMaxLayers, 3, 2, 0);
    addEdit(Edit3, "Edit3", tr("  Par value"),
            tr("The initial value of parameter in the first layer."), 3, 0);
    addSpin(SpinEdit3, "SpinEdit3", tr("  Geometry nodes"), kMinGeometryNodes, kMaxGeometryNodes,
            19, 0, 2);
    addSpin(SpinEdit6, "SpinEdit6", tr("  Par nodes 1 layer"), 1, kMaxFirstLayerNodes, 5, 1, 2);
    addSpin(SpinEdit4, "SpinEdit4", tr("  Par nodes 2-n layers"), 1, kMaxOtherLayerNodes, 3, 2, 2);

    ComboBox1 = new QComboBox(page);
    ComboBox1->setObjectName(QStringLiteral("ComboBox1"));
    ComboBox1->addItems({tr("Gravity"), tr("Magnetic"), tr("Velocity"), tr("Resistivity")});
    grid->addWidget(ComboBox1, 3, 2);
    CheckBox1 = new QCheckBox(tr("for Z"), page);
    CheckBox1->setObjectName(QStringLiteral("CheckBox1"));
    grid->addWidget(CheckBox1, 3, 3);
    SpeedButton1 = new QToolButton(page);
    SpeedButton1->setObjectName(QStringLiteral("SpeedButton1"));
    SpeedButton1->setText(tr("Build"));
    SpeedButton1->setToolTip(tr("Create new start model"));
    grid->addWidget(SpeedButton1, 4, 3);

    AdvStringGrid1 = new QTableWidget(1, kLayerGridColumns, page);
    AdvStringGrid1->setObjectName(QStringLiteral("AdvStringGrid1"));
    AdvStringGrid1->verticalHeader()->hide();
    AdvStringGrid1->setItemDelegate(new CellCheck(*this));
    AdvStringGrid1->setEditTriggers(QAbstractItemView::DoubleClicked
                                    | QAbstractItemView::EditKeyPressed
                                    | QAbstractItemView::AnyKeyPressed);
    grid->addWidget(AdvStringGrid1, 5, 0, 1, 4);

    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    outer->addWidget(buttons);

    connect(SpeedButton1, &QToolButton::clicked, this, &Tkmpvset::SpeedButton1Click);
    connect(ComboBox1, &QComboBox::currentIndexChanged, this, &Tkmpvset::ComboBox1Change);
    connect(CheckBox1, &QCheckBox::clicked, this, &Tkmpvset::CheckBox1Click);
    showView(m_model.LayersToGrid(0));
    m_model.ShownParameterKind = -1;
    resize(640, 420);
}

void Tkmpvset::CopyLayers(const alayers &source) { m_model.layers = source; }

void Tkmpvset::InitFromMain()
{
    m_model.InitFromMain();
    Edit1->setText(qtext(LayerValueText(m_model.startThickness)));
    Edit2->setText(qtext(LayerValueText(m_model.thicknessFactor)));
    SpinEdit1->setValue(m_model.layerCount);
}

void Tkmpvset::BuildStartModel()
{
    m_model.layerCount = SpinEdit1->value();
    m_model.geometryNodes = SpinEdit3->value();
    m_model.firstLayerNodes = SpinEdit6->value();
    m_model.otherLayerNodes = SpinEdit4->value();
    m_model.BuildStartModel();
}

int Tkmpvset::ParameterKind() const { return std::max(ComboBox1->currentIndex(), 0); }

void Tkmpvset::SetParameterKind(int kind)
{
    const QSignalBlocker quiet(ComboBox1);
    ComboBox1->setCurrentIndex(std::clamp(kind, 0, kShownLayerKinds - 1));
}

LayerGridView Tkmpvset::readView() const
{
    LayerGridView v;
    v.startThickness = text(Edit1->text());
    v.factor = text(Edit2->text());
    v.startValue = text(Edit3->text());
    v.layerCount = SpinEdit1->value();
    v.geometryNodes = SpinEdit3->value();
    v.firstLayerNodes = SpinEdit6->value();
    v.otherLayerNodes = SpinEdit4->value();
    v.forZ = CheckBox1->isChecked();
    for (int r = 1; r < AdvStringGrid1->rowCount(); ++r) {
        LayerGridRow row;
        for (int c = 0; c < kLayerGridColumns; ++c)
            if (const QTableWidgetItem *item = AdvStringGrid1->item(r, c))
                row[std::size_t(c)] = text(item->text());
        v.rows.push_back(row);
    }
    return v;
}

void Tkmpvset::showView(const LayerGridView &v)
{
    m_showing = true;
    {
        const QSignalBlocker quiet(CheckBox1);
        CheckBox1->setChecked(v.forZ);
    }
    Edit1->setText(qtext(v.startThickness));
    Edit2->setText(qtext(v.factor));
    Edit3->setText(qtext(v.startValue));
    SpinEdit3->setValue(v.geometryNodes);
    SpinEdit6->setValue(v.firstLayerNodes);
    SpinEdit4->setValue(v.otherLayerNodes);
    SpinEdit1->setValue(v.layerCount);
    // The header row is the grid's first, fixed row, as is the numbering column.
    AdvStringGrid1->setRowCount(int(v.rows.size()) + 1);
    AdvStringGrid1->horizontalHeader()->hide();
    const auto put = [this](int r, int c, const std::string &s, bool fixed) {
        auto *item = new QTableWidgetItem(qtext(s));
        if (fixed)
            item->setFlags(item->flags() & ~Qt::ItemIsEditable);
        AdvStringGrid1->setItem(r, c, item);
    };
    for (int c = 0; c < kLayerGridColumns; ++c)
        put(0, c, v.headers[std::size_t(c)], true);
    for (std::size_t i = 0; i < v.rows.size(); ++i)
        for (int c = 0; c < kLayerGridColumns; ++c)
            put(int(i) + 1, c, v.rows[i][std::size_t(c)], c == 0);
    m_showing = false;
}

void Tkmpvset::LayersToGrid(int kind) { showView(m_model.LayersToGrid(kind)); }

void Tkmpvset::GridToLayers(int kind) { m_model.GridToLayers(kind, readView()); }

void Tkmpvset::pushToSection()
{
    if (m_model.mesh)
        kestrane::CopyLayers(m_model.layers, m_model.mesh->layers);
    if (onSectionChanged)
        onSectionChanged();
}

void Tkmpvset::SpeedButton1Click()
{
    const int k = ParameterKind();
    GridToLayers(k);
    m_model.BuildStartModel();
    LayersToGrid(k);
    GridToLayers(k);
    pushToSection();
}

void Tkmpvset::ComboBox1Change()
{
    if (!isVisible())
        return;
    const LayeredMainFacts f = m_model.facts ? m_model.facts() : LayeredMainFacts {};
    const int selected = ComboBox1->currentIndex();
    const int k = LayerKindFallback(selected, m_model.DensityGrid() != nullptr,
                                    m_model.MagneticGrid() != nullptr, f.srtloaded);
    if (k != selected)
        SetParameterKind(k);
    if (m_model.ShownParameterKind != -1)
        GridToLayers(m_model.ShownParameterKind);
    LayersToGrid(k);
}

void Tkmpvset::CheckBox1Click()
{
    m_model.ThicknessMode = !CheckBox1->isChecked();
    LayersToGrid(ParameterKind());
}

bool Tkmpvset::AdvStringGrid1CellValidate(int column, int row, const QString &edited)
{
    if (m_showing || row < 1 || row >= AdvStringGrid1->rowCount())
        return false;
    LayerGridView v = readView();
    const int kind = ParameterKind();
    if (!m_model.ValidateCell(kind, v, column, row - 1, text(edited)))
        return false;
    v.rows[std::size_t(row - 1)][std::size_t(column)] = text(edited);
    m_showing = true;
    for (int c = 1; c < kLayerGridColumns; ++c)
        if (QTableWidgetItem *item = AdvStringGrid1->item(row, c))
            item->setText(qtext(v.rows[std::size_t(row - 1)][std::size_t(c)]));
    m_showing = false;
    GridToLayers(kind);
    pushToSection();
    return true;
}

LayersExportFrame Tkmpvset::exportFrame() const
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

Expected<void> Tkmpvset::SaveLayersGrid(const std::string &fileName)
{
    return m_model.SaveLayersGrid(fileName, exportFrame());
}

Expected<void> Tkmpvset::SaveLayersBLN(const std::string &fileName)
{
    return m_model.SaveLayersBLN(fileName, exportFrame());
}

Expected<bool> Tkmpvset::ExportLayersDXF(const std::string &fileName)
{
    if (!section)
        return false;
    OutputScales scales;
    if (!Tcadoutp::instance(window()).edit(scales))
        return false;
    const Expected<void> written = kestrane::ExportLayersDXF(
        m_model, fileName, scales, *section, drawLabels && drawLabels(), ParameterKind());
    if (!written)
        return fail(written.error());
    return true;
}

Expected<void> Tkmpvset::GravMagForward(int layer, int node, const LayeredForwardContext &context)
{
    m_droppedParts = 0;
    if (!context.data)
        return {};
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

void Tkmpvset::joinEngines(const LayeredForwardContext &context)
{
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

Expected<void> Tkmpvset::ForwardAll(const LayeredMethodFlags &flags,
                                    const LayeredForwardContext &context)
{
    if (flags[kLayeredGravity] || flags[kLayeredMagnetics])
        if (auto done = GravMagForward(-1, -1, context); !done)
            return done;
    LayeredMethodFlags soundings = flags;
    soundings[kLayeredGravity] = soundings[kLayeredMagnetics] = false;
    if (std::none_of(soundings.begin(), soundings.end(), [](bool f) { return f; }))
        return {};
    joinEngines(context);
    return m_joint.ForwardAll(soundings, true);
}

Expected<void> Tkmpvset::JointInversion(const LayeredMethodFlags &flags,
                                        const LayeredInversionContext &context)
{
    joinEngines(context);
    m_joint.settings = context.settings;
    m_joint.hooks = context.hooks;
    if (!m_joint.hooks.pump)
        m_joint.hooks.pump = context.pump;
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
    for (const Error &e : m_joint.takeWarnings())
        if (context.warn)
            context.warn(e);
    return done;
}

arofdoubleM Tkmpvset::GatherGravMagData(const survey &s, int what) const
{
    const LayeredMainFacts f = m_model.facts ? m_model.facts() : LayeredMainFacts {};
    return kestrane::GatherGravMagData(s.linepoints, what, f.gravityCurveShown,
                                       f.magneticCurveShown);
}

arofintM Tkmpvset::GravMagDataMethods(const survey &s) const
{
    const LayeredMainFacts f = m_model.facts ? m_model.facts() : LayeredMainFacts {};
    return kestrane::GravMagDataMethods(s.linepoints, f.gravityCurveShown, f.magneticCurveShown);
}

} // namespace kestrane
