/*
 * Runs the program setup dialog, which edits the inversion settings and the table that groups mesh
 * rows. LoadSettings copies the settings into the controls and ApplySettings writes them back,
 * with SetupFields carrying them as text in both directions. The method, the grouping switch and
 * the cell groups work differently: they go into the shared state as soon as they change, and the
 * block picture and status bar counts follow through FillGroupTable. SyncCellGroups reads the
 * grouping check box, so it has to run after LoadSettings and before the table is filled.
 * WireProgramSetup connects the dialog to its two menu actions and restores the section view once
 * it closes.
 */
#include "app/setup_form.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLineEdit>
#include <QPainter>
#include <QStyledItemDelegate>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTableWidget>
#include <QVBoxLayout>

#include "app/main_commands.h"
#include "app/main_form.h"
#include "app/main_menu.h"
#include "app/main_window_views.h"
#include "app/prompter.h"
#include "app/section_overlays.h"
#include "app/status_bar.h"
#include "charts/polygon/polygon_chart.h"
#include "charts/section2d/mesh_section.h"
#include "charts/contour/pseudo_section.h"
#include "engine/res_forward_invers.h"
#include "numerics/number_text.h"

namespace kestrane {

namespace {

// These are indexes into the items of methodCombo, so the order of that list, these constants and
// kMethodHints must be changed together.
constexpr int kFocused = 4;
constexpr int kOccam = 1;
constexpr int kMarquardt = 2;

// Boxes are editable by default, so the listed items are only suggestions and any text can come
// back from text().
QComboBox *combo(QWidget *parent, const char *name, const QStringList &items, bool editable = true)
{
    auto *c = new QComboBox(parent);
    c->setObjectName(QString::fromLatin1(name));
    c->addItems(items);
    c->setEditable(editable);
    return c;
}

QLineEdit *edit(QWidget *parent, const char *name)
{
    auto *e = new QLineEdit(parent);
    e->setObjectName(QString::fromLatin1(name));
    return e;
}

std::string text(const QComboBox *c)
{
    return c->currentText().trimmed().toStdString();
}

std::string text(const QLineEdit *e)
{
    return e->text().trimmed().toStdString();
}

// setEditText has an effect only on an editable box. The method box is not editable and is set by
// index instead.
void showText(QComboBox *c, const std::string &s)
{
    c->setEditText(QString::fromStdString(s));
}

// The cells and group columns of the grouping table: spin editors, and a black line under every
// row whose group differs from the next row's.
class GroupTableDelegate : public QStyledItemDelegate
{
public:
    // Keeps a reference to the group list, not a copy, so painting sees each change at once. The
    // list object must outlive the delegate and may be altered but not replaced by another object.
    GroupTableDelegate(QObject *parent, const points &groups)
        : QStyledItemDelegate(parent), m_groups(groups)
    {
    }

    // Only columns 1 and 2, cells and group, get the spin box; the rest use the default editor.
    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &option,
                          const QModelIndex &index) const override
    {
        if (index.column() != 1 && index.column() != 2)
            return QStyledItemDelegate::createEditor(parent, option, index);
        auto *spin = new QSpinBox(parent);
        // Values the table refuses are taken by the editor and spring back in the table.
        spin->setRange(0, 100);
        spin->setAlignment(Qt::AlignCenter);
        return spin;
    }

    void paint(QPainter *p, const QStyleOptionViewItem &option,
               const QModelIndex &index) const override
    {
        QStyledItemDelegate::paint(p, option, index);
        const std::size_t row = std::size_t(index.row());
        // For group indexes 0, 0, 1 the line goes under the second row, where the group changes.
        // The last row has no successor and gets no line, and the size test also covers a table
        // with more rows than the list.
        if ((index.column() == 1 || index.column() == 2) && row + 1 < m_groups.size()
            && m_groups[row].y != m_groups[row + 1].y) {
            p->save();
            p->setPen(QPen(Qt::black, 1));
            p->drawLine(option.rect.bottomLeft(), option.rect.bottomRight());
            p->restore();
        }
    }

private:
    const points &m_groups;
};

// One hint per entry of methodCombo, in the same order; onMethodChanged looks them up by index.
const char *const kMethodHints[] = {
    "(J^J+@C^C)dm = J^(d-f(m))",
    "(J^J+@C^C)dm = J^(d-f(m))-@C^C(m-m0)",
    "(J^J+@I)dm = J^(d-f(m)), not recommended  ",
    "(J^J+@I)dm = J^(d-f(m)),  use \"model smooth/raster\" before",
    "(J^J+@FR)m = J^d-@FRm",
};

} // namespace

ProgramSetupDialog::ProgramSetupDialog(QWidget *parent, TMainForm &w) : QDialog(parent), m_w(w)
{
    setObjectName(QStringLiteral("SetupForm"));
    setWindowTitle(tr("Program setup"));
    auto *pages = new QTabWidget(this);

    auto *inversion = new QWidget(pages);
    auto *inv = new QFormLayout(inversion);
    methodCombo = combo(inversion, "ComboBox10",
                       {tr("Smoothness constrained"), tr("Occam"), tr("Marquardt"), tr("Blocks"),
                        tr("Focused")},
                       false);
    smoothingCombo =
        combo(inversion, "ComboBox6", {"0.005", "0.01", "0.02", "0.05", "0.1", "0.2", "1"});
    focusing = new QGroupBox(tr("Focusing parameters"), inversion);
    auto *focus = new QFormLayout(focusing);
    thresholdEdit = edit(focusing, "Edit7");
    sharpnessEdit = edit(focusing, "Edit1");
    focus->addRow(tr(" Threshold"), thresholdEdit);
    focus->addRow(tr(" Sharpness"), sharpnessEdit);
    auto *stop = new QGroupBox(tr("Stop criteria"), inversion);
    auto *stopForm = new QFormLayout(stop);
    iterationsCheck = new QCheckBox(tr("        Iterations"), stop);
    iterationsCheck->setObjectName(QStringLiteral("CheckBox1"));
    iterationsSpin = new QSpinBox(stop);
    iterationsSpin->setObjectName(QStringLiteral("SpinEdit3"));
    iterationsSpin->setRange(1, 50);
    rmsCheck = new QCheckBox(tr("        RMS error"), stop);
    rmsCheck->setObjectName(QStringLiteral("CheckBox2"));
    rmsCombo = combo(stop, "ComboBox3", {"5", "3", "2", "1"});
    stopForm->addRow(iterationsCheck, iterationsSpin);
    stopForm->addRow(rmsCheck, rmsCombo);
    depthSmoothingEdit = edit(inversion, "Edit2");
    inv->addRow(tr("Method"), methodCombo);
    inv->addRow(tr(" Smoothing factor"), smoothingCombo);
    inv->addRow(focusing);
    inv->addRow(stop);
    inv->addRow(tr(" Depth smoothing"), depthSmoothingEdit);
    pages->addTab(inversion, tr("Inversion"));

    auto *options = new QWidget(pages);
    auto *opt = new QVBoxLayout(options);
    groupingCheck = new QCheckBox(tr(" Cells grouping"), options);
    groupingCheck->setObjectName(QStringLiteral("CheckBox15"));
    groupingTable = new QTableWidget(0, 3, options);
    groupingTable->setObjectName(QStringLiteral("AdvStringGrid1"));
    groupingTable->setHorizontalHeaderLabels({tr("Row"), tr("Cells"), tr("Group")});
    groupingTable->verticalHeader()->setVisible(false);
    groupingTable->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    // Without this policy the table would not emit customContextMenuRequested, which opens the
    // width and height prompts.
    groupingTable->setContextMenuPolicy(Qt::CustomContextMenu);
    auto *model = new QGroupBox(tr("Model"), options);
    auto *modelForm = new QFormLayout(model);
    minDensityCombo = combo(model, "ComboBox1", {"-7", "-5", "-3", "-2", "-1", "0"});
    maxDensityCombo = combo(model, "ComboBox2", {"0", "1", "2", "3", "5", "7"});
    minSusceptibilityCombo =
        combo(model, "ComboBox5", {"-1000", "-500", "-100", "-50", "-10", "0"});
    maxSusceptibilityCombo = combo(model, "ComboBox7", {"0", "10", "50", "100", "500", "1000"});
    smoothnessRatioCombo = combo(model, "ComboBox4", {"1", "0.5", "0.1", "2", "10"});
    smoothnessEllipse = new SmoothnessEllipse(model);
    smoothnessEllipse->setObjectName(QStringLiteral("Shape1"));
    modelForm->addRow(tr(" Min density"), minDensityCombo);
    modelForm->addRow(tr(" Max density"), maxDensityCombo);
    modelForm->addRow(tr(" Min susceptibility"), minSusceptibilityCombo);
    modelForm->addRow(tr(" Max susceptibility"), maxSusceptibilityCombo);
    auto *ratio = new QHBoxLayout;
    ratio->addWidget(smoothnessRatioCombo);
    ratio->addWidget(smoothnessEllipse);
    modelForm->addRow(tr(" Smoothness ratio"), ratio);
    opt->addWidget(groupingCheck);
    opt->addWidget(groupingTable);
    opt->addWidget(model);
    pages->addTab(options, tr("Options"));

    applyButton = new QPushButton(tr("Apply"), this);
    applyButton->setObjectName(QStringLiteral("abcPicBtn1"));
    cancelButton = new QPushButton(tr("Cancel"), this);
    cancelButton->setObjectName(QStringLiteral("abcPicBtn2"));
    defaultButton = new QPushButton(tr("Default"), this);
    defaultButton->setObjectName(QStringLiteral("abcPicBtn3"));
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(defaultButton);
    buttons->addStretch();
    buttons->addWidget(applyButton);
    buttons->addWidget(cancelButton);
    auto *all = new QVBoxLayout(this);
    all->addWidget(pages);
    all->addLayout(buttons);

    connect(applyButton, &QPushButton::clicked, this, &ProgramSetupDialog::onApplyClicked);
    connect(cancelButton, &QPushButton::clicked, this, &QDialog::reject);
    connect(defaultButton, &QPushButton::clicked, this, &ProgramSetupDialog::onDefaultClicked);
    // activated is emitted for the user's choice only, so setting the index in LoadSettings does
    // not count as one.
    connect(methodCombo, &QComboBox::activated, this, [this] { onMethodChanged(true); });
    // toggled also fires when the code changes the box, but not when the state stays the same, so
    // LoadSettings sets the enabled state itself.
    connect(iterationsCheck, &QCheckBox::toggled, iterationsSpin, &QWidget::setEnabled);
    connect(rmsCheck, &QCheckBox::toggled, rmsCombo, &QWidget::setEnabled);
    // clicked is used here rather than toggled, so the setChecked calls in this handler and in
    // LoadSettings do not run it again.
    connect(groupingCheck, &QCheckBox::clicked, this, [this](bool on) {
        // Groups refer to rows of a loaded mesh, so without data the box springs back to unchecked
        // and the rest runs as for switching off.
        if (!m_w.state().dataloaded) {
            groupingCheck->setChecked(false);
            on = false;
        }
        InversionSettings &s = m_w.state().inversion;
        s.cellgrouping = on;
        if (on) {
            // Mesh lines and borders are hidden so that the coloured blocks stand out in the
            // section.
            m_w.views().blockSection->showmesh = false;
            m_w.views().blockSection->showborders = false;
        } else {
            s.cellgroups.clear();
        }
        SyncCellGroups();
        FillGroupTable();
    });
    // Follows each keystroke as well as a picked item, so the ellipse changes while the ratio is
    // being typed.
    connect(smoothnessRatioCombo, &QComboBox::editTextChanged, this,
            &ProgramSetupDialog::onSmoothnessRatioChanged);
    // An item view does not own its delegate; the table as parent does, and deletes it.
    groupingTable->setItemDelegate(new GroupTableDelegate(groupingTable, w.state().inversion.cellgroups));
    connect(groupingTable, &QTableWidget::cellChanged, this, &ProgramSetupDialog::tableEdited);
    connect(groupingTable, &QWidget::customContextMenuRequested, this, [this](const QPoint &p) {
        // The position is in viewport coordinates, as indexAt expects. A click below the last row
        // gives an invalid index.
        const QModelIndex at = groupingTable->indexAt(p);
        if (!at.isValid())
            return;
        if (at.column() == 1)
            askWidths(at.row());
        else if (at.column() == 2)
            askHeights(at.row());
    });
}

// Rows lie between nodes, so 11 nodes make 10 rows. Fewer than two nodes make none, which also
// avoids a negative count for an empty mesh.
int ProgramSetupDialog::meshRows() const
{
    const MeshModel &mesh = m_w.state().mesh;
    return mesh.znodes.size() >= 2 ? static_cast<int>(mesh.znodes.size()) - 1 : 0;
}

// Fills the controls from the stored settings. Signals alone would not bring dependent controls up
// to date, because setting an unchanged value emits nothing, so enabled states, method and ellipse
// are refreshed explicitly. Without data the stored grouping is switched off first.
void ProgramSetupDialog::LoadSettings()
{
    InversionSettings &s = m_w.state().inversion;
    if (!m_w.state().dataloaded)
        s.cellgrouping = false;
    groupingCheck->setChecked(s.cellgrouping);
    const SetupFields f = LoadSetupFields(s);
    methodCombo->setCurrentIndex(f.InversionStyle);
    showText(smoothingCombo, f.DampingFac);
    thresholdEdit->setText(QString::fromStdString(f.es));
    sharpnessEdit->setText(QString::fromStdString(f.sharpness));
    depthSmoothingEdit->setText(QString::fromStdString(f.alfa));
    showText(rmsCombo, f.minRMS);
    showText(minDensityCombo, f.minres0);
    showText(maxDensityCombo, f.maxres0);
    showText(minSusceptibilityCombo, f.minres1);
    showText(maxSusceptibilityCombo, f.maxres1);
    showText(smoothnessRatioCombo, f.FlatnessRatio);
    iterationsCheck->setChecked(f.UseIterNumb);
    rmsCheck->setChecked(f.useRms);
    iterationsSpin->setValue(f.IterNumb);
    iterationsSpin->setEnabled(f.UseIterNumb);
    rmsCombo->setEnabled(f.useRms);
    smoothnessRatioCombo->setEnabled(f.InversionStyle != kMarquardt);
    // Passing false keeps the stored smoothing factor as it is; only a choice by the user may
    // raise it.
    onMethodChanged(false);
    onSmoothnessRatioChanged();
}

// Redraws the ellipse for the typed ratio. Text that StrToValue does not turn into a value, as
// happens halfway through typing, leaves the last ellipse standing.
void ProgramSetupDialog::onSmoothnessRatioChanged()
{
    const double r = StrToValue(text(smoothnessRatioCombo), true, 0.001, 100);
    if (isMissing(r))
        return;
    // The longer side stays at 20 and the other one shrinks: a ratio of 2 gives 10 by 20, a ratio
    // of 0.5 gives 20 by 10.
    constexpr int kSide = 20;
    if (r > 1)
        smoothnessEllipse->ellipse = {roundToInt(kSide / r), kSide};
    else
        smoothnessEllipse->ellipse = {kSide, roundToInt(kSide * r)};
    smoothnessEllipse->update();
}

SmoothnessEllipse::SmoothnessEllipse(QWidget *parent) : QWidget(parent)
{
    // Leaves a margin of two pixels on each side of the 20-pixel ellipse, so its outline is not
    // cut off.
    setFixedSize(24, 24);
}

void SmoothnessEllipse::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing, false);
    p.setPen(Qt::black);
    p.setBrush(Qt::white);
    // Centred on the ratio box beside it.
    const QRect r((width() - ellipse.width()) / 2, (height() - ellipse.height()) / 2,
                  ellipse.width(), ellipse.height());
    p.drawEllipse(r);
}

// Collects the controls in the form that ApplySetupFields takes. The texts are trimmed but not
// checked here, so a new control has to be added both here and in LoadSettings.
SetupFields ProgramSetupDialog::fields() const
{
    SetupFields f;
    f.InversionStyle = methodCombo->currentIndex();
    f.DampingFac = text(smoothingCombo);
    f.es = text(thresholdEdit);
    f.sharpness = text(sharpnessEdit);
    f.alfa = text(depthSmoothingEdit);
    f.minRMS = text(rmsCombo);
    f.FlatnessRatio = text(smoothnessRatioCombo);
    f.minres0 = text(minDensityCombo);
    f.maxres0 = text(maxDensityCombo);
    f.minres1 = text(minSusceptibilityCombo);
    f.maxres1 = text(maxSusceptibilityCombo);
    f.IterNumb = iterationsSpin->value();
    f.UseIterNumb = iterationsCheck->isChecked();
    f.useRms = rmsCheck->isChecked();
    f.cellgrouping = groupingCheck->isChecked();
    return f;
}

void ProgramSetupDialog::ApplySettings()
{
    ApplySetupFields(fields(), m_w.state().inversion);
}

// The controls are loaded again after applying, so they hold the stored settings rather than the
// typed text when the dialog closes.
void ProgramSetupDialog::onApplyClicked()
{
    ApplySettings();
    LoadSettings();
    accept();
}

// Writes the defaults straight into the shared state, without waiting for Apply. LoadSettings must
// come before SyncCellGroups, which takes the grouping from the check box.
void ProgramSetupDialog::onDefaultClicked()
{
    DefaultSetup(m_w.state().inversion, m_w.state().dataloaded, meshRows());
    LoadSettings();
    // With data the grouping is on now: the table opens for editing.
    SyncCellGroups();
    FillGroupTable();
}

// Adapts the controls to the selected method and stores it at once. chosenByUser is true only when
// the choice came from the method box itself.
void ProgramSetupDialog::onMethodChanged(bool chosenByUser)
{
    InversionSettings &s = m_w.state().inversion;
    const int method = methodCombo->currentIndex();
    // Robust smoothing uses the focusing parameters as well, so they stay open for it whatever the
    // method.
    focusing->setEnabled(method == kFocused || s.options.RobustSmoothing);
    smoothingCombo->setEnabled(method == kOccam || method == kFocused);
    if (method >= 0 && method < 5)
        methodCombo->setToolTip(QString::fromLatin1(kMethodHints[method]));
    if (method == kFocused && chosenByUser) {
        const double damping = StrToValue(text(smoothingCombo));
        // Only an explicit choice of the focused method raises a small factor: 0.01 becomes 0.2,
        // while 0.1 stays. The change is made in the box and reaches the settings with Apply.
        if (isValid(damping) && damping < 0.1)
            smoothingCombo->setEditText(QStringLiteral("0.2"));
    }
    // Refilling the table also redraws the blocks and counts, so this is done only when the method
    // really changes.
    if (method != s.InversionStyle) {
        s.InversionStyle = method;
        FillGroupTable();
    }
    // The focused method is to run with N01 or Median1 switched on. If neither is, the menu action
    // itself is triggered, so whatever is connected to it runs as for a menu click. This applies
    // on loading too.
    if (method == kFocused && !s.switches.N01 && !s.switches.Median1)
        if (QAction *zero = m_w.views().menus->action("N01"))
            zero->trigger();
}

// Brings the group list in line with the check box: with data and grouping on it is fitted to the
// current number of mesh rows, otherwise it is emptied and the table disabled. It does not refill
// the table, so callers follow it with FillGroupTable.
void ProgramSetupDialog::SyncCellGroups()
{
    InversionSettings &s = m_w.state().inversion;
    if (m_w.state().dataloaded && groupingCheck->isChecked()) {
        groupingTable->setEnabled(true);
        CellGroupTable(s.cellgroups).Sync(meshRows());
    } else {
        s.cellgroups.clear();
        groupingTable->setEnabled(false);
    }
}

// Shows the stored groups in the table and then redraws the blocks and counts. Without data it
// returns at once and leaves all three as they are.
void ProgramSetupDialog::FillGroupTable()
{
    if (!m_w.state().dataloaded)
        return;
    const points &g = m_w.state().inversion.cellgroups;
    // Setting an item's text emits cellChanged. The flag makes tableEdited ignore these changes,
    // which would otherwise store the values again and call this method without end.
    m_filling = true;
    groupingTable->setRowCount(static_cast<int>(g.size()));
    for (int i = 0; i < static_cast<int>(g.size()); ++i) {
        // Rows and groups are shown from 1 but stored from 0: a first entry with x = 2 and y = 0
        // appears as 1, 2, 1. tableEdited takes the 1 off again.
        const int values[3] = {i + 1, g[std::size_t(i)].x, g[std::size_t(i)].y + 1};
        for (int c = 0; c < 3; ++c) {
            // Items are kept and their texts set: the table is refilled while an editor commits
            // into one of them.
            QTableWidgetItem *item = groupingTable->item(i, c);
            if (!item) {
                item = new QTableWidgetItem;
                item->setTextAlignment(Qt::AlignCenter);
                // The row number is only a label, so its item cannot be edited.
                if (c == 0)
                    item->setFlags(item->flags() & ~Qt::ItemIsEditable);
                groupingTable->setItem(i, c, item);
            }
            item->setText(QString::number(values[c]));
        }
    }
    m_filling = false;
    ShowBlocksAndCounts();
}

// Paints the inversion blocks over the section picture and hands the status bar a function that
// makes its counts.
void ProgramSetupDialog::ShowBlocksAndCounts()
{
    MainWindowState &state = m_w.state();
    const MainWindowViews &views = m_w.views();
    TTModelSection2d &section = *views.blockSection;
    const MeshModel &mesh = section.model();
    // With a layered model the section is redrawn only if the contour section is not hidden; the
    // counts are renewed in either case.
    if (!(mesh.layered && views.contourSection->isHidden())) {
        // The order matters: Redraw renews the picture, the blocks are painted into that image,
        // and update puts it on screen. A later Redraw would wipe the blocks out.
        section.Redraw();
        const int count = ShowInversionBlocks(m_w.engine(), state.inversion, mesh);
        if (count > 0)
            PaintInversionBlocks(section.modelimage->image, mesh, section.pictureMap(),
                                 m_w.engine().Blocks.CellBlock);
        section.update();
    }
    // Counted again whenever a calculation's stage text gives the panel back.
    TMainForm &w = m_w;
    // The function is kept and called later, so it captures the main form and not the dialog, and
    // reads the model, points and parameters anew at each call.
    views.statusBar->setCounts([&w] {
        const MeshModel &mesh = w.views().blockSection->model();
        const long long points = (long long)w.state().survdata.linepoints.size();
        // A layered model is counted in nodes, a visible polygon chart in polygons, and anything
        // else in blocks. The order decides when more than one applies.
        if (mesh.layered)
            return CountsText(points, LayeredNodeCount(mesh.layers), CountedParts::Nodes);
        if (w.commands().polygonChartVisible()) {
            int polygons = 0;
            for (const SPolygon &group : w.views().polygonChart->model().polymodel)
                polygons += static_cast<int>(group.size());
            // One less than the total is shown: groups of 3 and 2 polygons give 4.
            return CountsText(points, polygons - 1, CountedParts::Polygons);
        }
        return CountsText(points, w.engine().ParamCount, CountedParts::Blocks);
    });
}

// Stores a cell count or group typed into the table. Text that is not a whole number is not
// stored, and the refill brings the old value back.
void ProgramSetupDialog::tableEdited(int row, int column)
{
    if (m_filling || column == 0)
        return;
    bool ok = false;
    const int v = groupingTable->item(row, column)->text().trimmed().toInt(&ok);
    CellGroupTable table(m_w.state().inversion.cellgroups);
    if (ok) {
        if (column == 1)
            table.SetGroupCells(row, v);
        else
            table.SetGroupIndex(row, v - 1);
    }
    // The table shows what was stored: a refused value springs back.
    FillGroupTable();
}

// Asks for a width until SetWidths accepts it or the user cancels. Cancelling changes nothing, so
// the table is not refilled then.
void ProgramSetupDialog::askWidths(int row)
{
    // A reference is needed because the group table edits the shared list in place.
    points &g = m_w.state().inversion.cellgroups;
    if (row < 0 || row >= static_cast<int>(g.size()))
        return;
    for (;;) {
        bool ok = false;
        const QString answer = m_w.prompter().inputText(
            tr("Set widths"), QString(), QString::number(g[std::size_t(row)].x), &ok);
        if (!ok)
            return;
        bool integer = false;
        const int n = answer.trimmed().toInt(&integer);
        // A non-number and a refused number are treated alike: the prompt opens again with the
        // current width.
        if (integer && CellGroupTable(g).SetWidths(row, n))
            break;
    }
    FillGroupTable();
}

// Works like askWidths but for group heights, and offers 1 each time instead of a stored value.
void ProgramSetupDialog::askHeights(int row)
{
    points &g = m_w.state().inversion.cellgroups;
    if (row < 0 || row >= static_cast<int>(g.size()))
        return;
    for (;;) {
        bool ok = false;
        const QString answer =
            m_w.prompter().inputText(tr("Set heights"), QString(), QStringLiteral("1"), &ok);
        if (!ok)
            return;
        bool integer = false;
        const int k = answer.trimmed().toInt(&integer);
        if (integer && CellGroupTable(g).SetHeights(row, k))
            break;
    }
    FillGroupTable();
}

// Connects both menu actions to the same function. It holds the main form by reference, so the
// form must live as long as the actions can fire.
void WireProgramSetup(TMainForm &w)
{
    const auto open = [&w] {
        ProgramSetupDialog &d = w.dialogs().get<ProgramSetupDialog>(w);
        // Loaded at each opening, so the controls begin with the current state, and before the row
        // check below, because SyncCellGroups relies on the check box.
        d.LoadSettings();
        // A table made for another mesh (a new line or a new mesh since) follows this one.
        if (static_cast<int>(w.state().inversion.cellgroups.size()) != d.meshRows())
            d.SyncCellGroups();
        d.FillGroupTable();
        TTModelSection2d &view = *w.views().blockSection;
        // Both flags are kept and switched off while the dialog runs, so redraws made from it show
        // the blocks without lines. They are put back however the dialog ends, which also
        // overrides the grouping box's own changes to them.
        const bool mesh = view.showmesh;
        const bool borders = view.showborders;
        view.showmesh = false;
        view.showborders = false;
        d.exec();
        view.showmesh = mesh;
        view.showborders = borders;
        // The mesh lines come back and the blocks' borders go.
        view.Redraw();
        // A matrix marked as out of date is dropped before the action below is triggered, so that
        // it cannot be used again.
        if (w.state().forward.matrixdirty)
            w.state().forward.forwardmatrix.clear();
        // The result of exec is not consulted: the method and groups may have changed in the state
        // even if the dialog was cancelled, so the action runs after either button.
        if (w.state().dataloaded)
            if (QAction *forward = w.views().menus->action("SpeedButton6"))
                forward->trigger();
    };
    w.views().menus->wire("Programsetup1", open);
    w.views().menus->wire("SpeedButton4", open);
}

} // namespace kestrane
